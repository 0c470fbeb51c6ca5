using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.GameProfile
{
    // The profile's tests: preferences cleared before and after, the clock set by the test, the
    // shop stand-ins and every seam the profile fills put back; the event log recorded.
    public sealed class ProfileFixture : IDisposable
    {
        public sealed class Analytics : IAnalytics
        {
            public readonly List<string> sent = new List<string>();
            public string Area { get; set; }
            public void DesignEvent(string id, float? value) { sent.Add(id + (value.HasValue ? "=" + value.Value : "")); }
            public void BusinessEvent(string id, string currency, int amount) { sent.Add(id); }
            public void UserEvent(string a, string b, string c, string d, string e) { sent.Add("user " + a + "|" + b + "|" + c); }
            public void SendQueue() {}

            public int Count(string part)
            {
                int n = 0;
                foreach (string s in sent)
                    if (s.Contains(part))
                        n++;
                return n;
            }
        }

        public readonly List<Object> made = new List<Object>();
        public readonly Analytics analytics = new Analytics();
        public DateTime now = new DateTime(2024, 5, 6, 10, 0, 0);

        private readonly IPlayerProgress m_Progress = BoardServices.Progress;
        private readonly IPlayerTallies m_Tallies = GameConfig.Tallies;
        private readonly ITipProfile m_Tips = TipServices.Profile;
        private readonly IBalanceTimer m_Timer = AppBootstrap.BalanceTimer;
        private readonly IAnalytics m_Analytics = EventLog.Analytics;
        private readonly ISocialNetwork m_Social = EventLog.Social;
        private readonly int m_Level = LevelContext.currentLevelIndex;
        private readonly LevelDefinition m_LevelDef = LevelContext.currentLevelDef;
        private readonly float m_TimeScale = Time.timeScale;

        public ProfileFixture()
        {
            ClearPreferences();
            ShopScenes.Reset();
            ProfileClock.Override = () => now;
            EventLog.Analytics = analytics;
            SocialLogin.Client = null;
            PlayerData.DebugLog = false;
        }

        // Every key the profile's stores can write, with list elements and the legacy unlocks of
        // the tests' catalogues.
        public static void ClearPreferences()
        {
            Persistence store = new Persistence((string)null);
            List<string> keys = new List<string> {
                PlayerData.VersionKey, PlayerData.EventsDisabledKey, PlayerData.ProgressFlag1Key, PlayerData.ProgressFlag2Key, PlayerData.SecondPromptDoneKey,
                PlayerData.WalletFlag1Key, PlayerData.WalletFlag2Key, PlayerData.CoinsKey, PlayerData.CoinGrantCountKey,
                PlayerData.CappedMaximumKey, PlayerData.SecondBalanceKey, PlayerData.SecondMaximumKey, PlayerData.CappedBalanceKey,
                PlayerData.MaximumRaiseCountKey, PlayerData.CappedResetCounterKey, PlayerData.CoinsInWindowKey,
                PlayerData.MarkerIndexKey, "LegacyProfile", ProfileBase.UserIdKey, SaveManager.RecordObjectIdKey,
                SaveManager.ProgressObjectIdKey, "k", "b", "i", "f", "s",
            };
            for (int i = 0; i < 8; i++)
            {
                keys.Add(PlayerData.ResourceCountKey + i);
                keys.Add(PlayerData.ResourceTallyKey + i);
                keys.Add(PlayerData.LegacyUnlockPrefix + "h" + i);
            }
            foreach (string key in keys)
                PlayerPrefs.DeleteKey(key);
            foreach (string key in new[] { PlayerData.RefillStartKey, PlayerData.CoinWindowStartKey, "d" })
            {
                PlayerPrefs.DeleteKey(key);
                store.DeleteDateTime(key);
            }
            foreach (string key in new[] { PlayerData.OwnedRecordsKey, PlayerData.LineupKey, "UnlockedIds", "list", "k" })
            {
                PlayerPrefs.DeleteKey(Persistence.CountKey(key));
                for (int i = 0; i < 64; i++)
                {
                    string element = Persistence.ElementKey(key, i);
                    PlayerPrefs.DeleteKey(element);
                    store.DeleteFields(element, typeof(ItemRecord));
                }
            }
            foreach (string key in new[] { ProfileBase.StageKey, "o", "k" })
                store.DeleteFields(key, typeof(StageRecord));
            PlayerPrefs.Save();
        }

        public GameObject Object(string name)
        {
            GameObject go = new GameObject(name);
            made.Add(go);
            return go;
        }

        public T Asset<T>(string name) where T : ScriptableObject
        {
            T asset = ScriptableObject.CreateInstance<T>();
            asset.name = name;
            made.Add(asset);
            return asset;
        }

        // An item reward over a new team character of the element.
        public ItemReward Item(string name, ElementType element)
        {
            TeamCharacterDefinition target = Asset<TeamCharacterDefinition>(name + "Character");
            target.element = element;
            target.kindKey = element;
            ItemReward item = Asset<ItemReward>(name);
            item.target = target;
            return item;
        }

        public static NamedObjectGroup[] Catalogue(params Object[] objects)
        {
            NamedObjectGroup group = new NamedObjectGroup { name = "all", entries = new NamedObjectEntry[objects.Length] };
            for (int i = 0; i < objects.Length; i++)
                group.entries[i] = new NamedObjectEntry { name = objects[i].name, target = objects[i] };
            return new[] { group };
        }

        // A profile singleton with the catalogue, after its first frame (its first load).
        public Persons Profile(NamedObjectGroup[] catalogue)
        {
            GameObject go = Object("Persons");
            Persons persons = go.AddComponent<Persons>();
            persons.namedObjectCatalogue = catalogue ?? new NamedObjectGroup[0];
            Step(1);
            return persons;
        }

        // The start-up tests' frame step and log capture, shared.
        public static void Step(int frames)
        {
            GameStartup.StartupFixture.Step(frames);
        }

        public static List<string> Logged(Action action)
        {
            return GameStartup.StartupFixture.Logged(action);
        }

        public static int Count(List<string> lines, string text)
        {
            return GameStartup.StartupFixture.Count(lines, text);
        }

        public void Dispose()
        {
            for (int i = made.Count - 1; i >= 0; i--)
                if (made[i] != null)
                    VantuEngine.Object.DestroyImmediate(made[i]);
            made.Clear();
            BoardServices.Progress = m_Progress;
            GameConfig.Tallies = m_Tallies;
            TipServices.Profile = m_Tips;
            AppBootstrap.BalanceTimer = m_Timer;
            EventLog.Analytics = m_Analytics;
            EventLog.Social = m_Social;
            LevelContext.currentLevelIndex = m_Level;
            LevelContext.currentLevelDef = m_LevelDef;
            Time.timeScale = m_TimeScale;
            SocialLogin.Client = null;
            ProfileClock.Override = null;
            PlayerData.DebugLog = false;
            ShopScenes.Reset();
            CloudBackend.ResetForTests();
            ClearPreferences();
        }
    }
}
