using System;
using VantuEngine;

namespace Game
{
    // The level being played, set by the level flow when a level is chosen and started.
    public static class LevelContext
    {
        public static LevelDefinition currentLevelDef;
        public static int currentLevelIndex = -1;
        public static int chosenLevelIndex = -1;
        public static int shownLevelIndex = -1;
        // True while the level being played has not been won before; set by the level flow.
        public static bool playingNewLevel;
        // What the last finished level earned, for the result scene.
        public static int lastEarnedCurrency;
        public static int lastEarnedKeys;
        public static int[] lastRewardCounts;

        // The price of playing the level: the price table's value scaled by the level's
        // multiplier, rounded to the nearest integer with halves to even. 0 without a level.
        public static int GetScaledCost()
        {
            if (currentLevelDef == null)
                return 0;
            float cost = GameConfig.GetTableValue(currentLevelIndex) * currentLevelDef.priceMultiplier;
            return (int)Math.Round(cost, MidpointRounding.ToEven);
        }

        public static void Clear()
        {
            currentLevelDef = null;
            currentLevelIndex = chosenLevelIndex = shownLevelIndex = -1;
        }
    }
}
