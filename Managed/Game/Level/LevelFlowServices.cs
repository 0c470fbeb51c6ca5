using System.Collections.Generic;
using VantuEngine;

namespace Game
{
    // The level's heads-up display as the level flow reaches it: its goal slots to refresh and
    // the popups of amounts that fly to their counters.
    public interface ILevelHud
    {
        void MarkGoalsDirty();
        // kind 0: the score, 1: the first reward kind's counter, 2: the others', 3: bonus drops.
        void ShowFlyingReward(int amount, float x, float y, float z, int kind);
    }

    // The floating effects above the board, as the level flow drives them.
    public interface IGoalEffects
    {
        void PlayCompletion();
        // The next item of the effects scene, for the enemy coming on (none: for a goal block).
        void ShowNext(BoardCharacter next);
    }

    // Makes the floating effects of a theme with an effects prefab.
    public interface IGoalEffectsFactory
    {
        IGoalEffects Create(LevelTheme theme, int[] segments);
    }

    // The level-start hints of the hint catalog: 0 the first level's hint, 1 to 3 the hints of
    // the three hint levels. True when the hint was shown.
    public interface ILevelStartHints
    {
        bool TryShow(int hint);
    }

    // Scene changes: replacing the current scene, or adding one to it.
    public interface ISceneLoader
    {
        void Load(string scene);
        void LoadAdditive(string scene);
    }

    public sealed class ApplicationSceneLoader : ISceneLoader
    {
        public void Load(string scene)
        {
            Application.LoadLevel(scene);
        }

        public void LoadAdditive(string scene)
        {
            Application.LoadLevelAdditive(scene);
        }
    }

    // The player's progress as the level flow reads and writes it: the stage (the count of
    // completed levels), the save, the room left for keys and the items the player holds.
    public interface IFlowProfile
    {
        bool Exists { get; }
        int GetStage();
        void SetStage(int stage);
        void Save();
        int GetFreeCapacity(int amount);
        IList<KeyValuePair<string, int>> Items();
    }

    // The profile of the running game, while one is loaded.
    public sealed class SaveManagerProfile : IFlowProfile
    {
        private static SaveManager Manager
        {
            get { return Persons.Instance != null ? Persons.Instance.saveManager : null; }
        }

        public bool Exists { get { return Manager != null; } }

        public int GetStage()
        {
            SaveManager m = Manager;
            return m != null && m.ownStageRecord != null ? m.GetOwnStage() : 0;
        }

        public void SetStage(int stage)
        {
            SaveManager m = Manager;
            if (m != null && m.ownStageRecord != null)
                m.SetStage(stage);
        }

        public void Save()
        {
            SaveManager m = Manager;
            if (m == null)
                return;
            if (m.playerData != null)
                m.SavePlayerData();
            m.SaveProfile();
        }

        public int GetFreeCapacity(int amount)
        {
            SaveManager m = Manager;
            return m != null && m.playerData != null ? m.playerData.GetFreeCapacity(amount) : 0;
        }

        // The owned items with their levels.
        public IList<KeyValuePair<string, int>> Items()
        {
            List<KeyValuePair<string, int>> items = new List<KeyValuePair<string, int>>();
            SaveManager m = Manager;
            if (m != null && m.playerData != null && m.playerData.ownedRecords != null)
                foreach (ItemRecord r in m.playerData.ownedRecords)
                    if (r != null && r.asset != null)
                        items.Add(new KeyValuePair<string, int>(r.asset.name, r.level));
            return items;
        }
    }

    // What the level flow reaches beyond the board, one narrow interface each. The heads-up
    // display and the effects have none until their screens fill them; the hints come from the
    // hint catalogue. Tests put their
    // own in place and restore the defaults with Reset.
    public static class LevelFlowServices
    {
        public static ILevelHud Hud;
        public static IGoalEffectsFactory Effects;
        public static ILevelStartHints Hints = new CatalogLevelStartHints();
        public static ISceneLoader Scenes = new ApplicationSceneLoader();
        public static IFlowProfile Profile = new SaveManagerProfile();

        public static void Reset()
        {
            Hud = null;
            Effects = null;
            Hints = new CatalogLevelStartHints();
            Scenes = new ApplicationSceneLoader();
            Profile = new SaveManagerProfile();
        }
    }
}
