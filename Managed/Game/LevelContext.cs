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
        // multiplier, rounded to the nearest integer with halves to even, held to 0 ..
        // cappedMaximum (a cost the balance could never hold would lock the level, and a
        // negative one would pay the player). 0 without a level.
        public static int GetScaledCost(int cappedMaximum)
        {
            if (currentLevelDef == null)
                return 0;
            float cost = GameConfig.GetTableValue(currentLevelIndex) * currentLevelDef.priceMultiplier;
            double rounded = Math.Round(cost, MidpointRounding.ToEven);
            // Written so that NaN takes the lower end.
            if (!(rounded > 0.0) || cappedMaximum <= 0)
                return 0;
            return rounded >= cappedMaximum ? cappedMaximum : (int)rounded;
        }

        // The price held to the kept profile's capped maximum (without a profile, to what an
        // integer holds).
        public static int GetScaledCost()
        {
            Persons persons = Persons.Instance;
            PlayerData data = persons != null && persons.saveManager != null ? persons.saveManager.playerData : null;
            return GetScaledCost(data != null ? data.GetCappedMaximum() : int.MaxValue);
        }

        public static void Clear()
        {
            currentLevelDef = null;
            currentLevelIndex = chosenLevelIndex = shownLevelIndex = -1;
        }
    }
}
