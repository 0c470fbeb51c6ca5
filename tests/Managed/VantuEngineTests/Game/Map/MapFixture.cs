using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameProfile;
using VantuTests.GameStartup;
using Object = VantuEngine.Object;

namespace VantuTests.GameMap
{
    // The services the map and its screens read: a profile with its player data, an input
    // blocker, a bootstrap and a game config that never woke (their settings only), and the
    // level selection; every global put back at the end.
    public sealed class MapFixture : IDisposable
    {
        public readonly ProfileFixture profile = new ProfileFixture();
        public readonly StartupFixture startup = new StartupFixture();
        public readonly Persons persons;
        public readonly AppBootstrap boot;
        public readonly GameConfig config;
        public readonly InputBlocker blocker;
        private readonly AppBootstrap m_Boot = AppBootstrap.Instance;
        private readonly int m_LastShown = SceneViewController.LastShownLevel;
        private readonly bool m_PlayingNew = LevelContext.playingNewLevel;
        private readonly TipRecord m_Tip = TipsOverlay.current;

        public MapFixture()
        {
            blocker = startup.Blocker(null);
            persons = profile.Profile(null);
            GameObject b = startup.Prefab("Bootstrap");
            boot = b.AddComponent<AppBootstrap>();
            AppBootstrap.Instance = boot;
            config = startup.Woken<GameConfig>("Config", null);
            LevelContext.currentLevelDef = null;
            LevelContext.currentLevelIndex = -1;
        }

        public PlayerData Data { get { return persons.saveManager.playerData; } }

        // A character of a category, owned at a level.
        public TeamCharacterDefinition Own(string name, int category, int level)
        {
            ElementType element = profile.Asset<ElementType>(name + "Element");
            ItemReward item = profile.Item(name, element);
            item.target.category = category;
            Data.AddItemRecord(item, level);
            return item.target;
        }

        public void Dispose()
        {
            startup.Dispose();
            profile.Dispose();
            AppBootstrap.Instance = m_Boot;
            SceneViewController.LastShownLevel = m_LastShown;
            LevelContext.playingNewLevel = m_PlayingNew;
            TipsOverlay.current = m_Tip;
        }
    }
}
