using VantuEngine;

namespace Game
{
    // The settings of the map and the screens around it: scene names, progress thresholds
    // (level numbers counted from 1 unless said otherwise) and the level gates.
    public partial class AppBootstrap
    {
        // The scene a fresh launch begins with (the start screen); none: the first scene plays.
        public string startScene = "";
        public LevelGate[] levelGates = new LevelGate[0];
        public int releasedLevelCount = 1000;
        public int partySelectionFromLevel;
        public int charactersFromLevel = 1000;
        public int cardsFromLevel = 1000;
        public int mapHintLevelA = -1;
        public int mapHintLevelB = -1;
        public int mapHintLevelC = -1;
        public int[] connectPromptLevels;
        public int[] secondPromptLevels;
        public string levelStartScene = "";
        public string gateScene = "";
        public string gateCountScene = "";
        public string gateLevelScene = "";
        public string comingSoonScene = "";
        public string connectPromptScene = "";
        public string secondPromptScene = "";
        public string settingsScene = "";
        public string charactersScene = "";
        public string cardsScene = "";
        public string settingsSceneA = "";
        public string settingsSceneB = "";
        public string cloudSaveScene = "";
    }
}

namespace Game
{
    // One party slot of the level start screen: the characters it offers, in display order.
    [System.Serializable]
    public class CharacterSlot
    {
        public ItemReward[] characters = new ItemReward[0];
    }

    public partial class AppBootstrap
    {
        public CharacterSlot[] characterSlots = new CharacterSlot[0];
    }
}
