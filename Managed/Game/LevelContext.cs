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
        // The result is held to 0 .. cappedMaximum, which the unheld rule leaves out: a negative
        // or non-numeric multiplier read from the content would pay the player (unsafe handling
        // of outside input), and a cost above the capped maximum could never be paid, since the
        // capped balance never exceeds it, so the level could never be played (a wrong result).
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
