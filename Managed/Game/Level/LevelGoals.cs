using System;
using VantuEngine;

namespace Game
{
    // A number of blocks of one element to collect.
    [Serializable]
    public class LevelGoalEntry
    {
        public ElementType element;
        public int required;
    }

    // What a level asks of the player: the elements to collect and whether every enemy must go.
    [Serializable]
    public class LevelGoals
    {
        public LevelGoalEntry[] entries = new LevelGoalEntry[0];
        public bool defeatAllEnemies;
    }
}
