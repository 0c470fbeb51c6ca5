using VantuEngine;

namespace Game
{
    // The default game's language files through the interface's translations: the first run
    // shows the stored (or default) language and switches to French; a later run with the same
    // preferences starts in French.
    public class LanguageScript : MonoBehaviour
    {
        private const string S = "LanguageScript";

        void Start()
        {
            ScenarioLog.Line(S, Localization.Language + " \"" + Localization.Get("Greeting") + "\" \"" +
                                Localization.Get("Title") + "\" \"" + Localization.Get("Progress", 3, 10) + "\"");
            if (Localization.Language == "English")
            {
                Localization.Language = "French";
                PlayerPrefs.Save();
                ScenarioLog.Line(S, "switched to " + Localization.Language);
            }
        }
    }
}
