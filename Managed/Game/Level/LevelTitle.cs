using System.Globalization;
using VantuEngine;

namespace Game
{
    // The level's number and name as the level screens title it.
    internal static class LevelTitle
    {
        public const string levelTitleKey = "level.title";

        // The title of the level being played; null when no level is set.
        public static string Text()
        {
            LevelDefinition level = LevelContext.currentLevelDef;
            if (level == null)
                return null;
            string number = (LevelContext.currentLevelIndex + 1).ToString(CultureInfo.InvariantCulture);
            return new LocalizedText(levelTitleKey).Format(number, level.title ?? "");
        }
    }
}
