using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameProfile;
using VantuTests.GameScreens;
using VantuTests.GameStartup;
using Object = VantuEngine.Object;

namespace VantuTests.GameLevel
{
    // A profile, the screens' fixture and the level statics the flow hands over, put back after.
    public sealed class ResultsFixture : IDisposable
    {
        public readonly ProfileFixture profile = new ProfileFixture();
        public readonly ScreensFixture s = new ScreensFixture();
        public readonly PlayerData data;
        public readonly SaveManager saves;
        public readonly RewardFxSettings fx;
        private readonly bool m_New = LevelContext.playingNewLevel;
        private readonly int m_Currency = LevelContext.lastEarnedCurrency, m_Keys = LevelContext.lastEarnedKeys;
        private readonly int[] m_Counts = LevelContext.lastRewardCounts;

        public ResultsFixture()
        {
            saves = profile.Profile(null).saveManager;
            data = saves.playerData;
            s.bootstrap.mapScene = "map scene";
            s.bootstrap.specialScene = "special scene";
            s.bootstrap.gameSceneName = "level scene";
            s.bootstrap.refillScene = "refill scene";
            fx = profile.Asset<RewardFxSettings>("Fx");
            // Active itself under a sleeping holder: it never plays, its copies do.
            GameObject carrier = s.Child("Carrier", s.f.Prefab("Carrier holder").transform);
            UIPositionTween carry = carrier.AddComponent<UIPositionTween>();
            carry.useRealTime = false;
            carry.duration = 0.1f;
            fx.flyPrefab = carrier;
            fx.stepDelay = 0.1f;
            LevelDefinition level = profile.Asset<LevelDefinition>("Level");
            level.title = "Meadow";
            LevelContext.currentLevelDef = level;
            LevelContext.currentLevelIndex = 0;
            s.texts.table["level.title"] = "Level %1: %2";
        }

        public void Hand(int currency, int keys, int[] counts)
        {
            LevelContext.lastEarnedCurrency = currency;
            LevelContext.lastEarnedKeys = keys;
            LevelContext.lastRewardCounts = counts;
        }

        public UITextLabel Label(Component parent, string name, string text)
        {
            UITextLabel label = s.Label(name, parent);
            label.text = text;
            return label;
        }

        public UISprite Icon(Component parent, string name)
        {
            GameObject go = s.Child(name, parent);
            go.transform.localPosition = new Vector3(100, 100, 0);
            return go.AddComponent<UISprite>();
        }

        // A results screen under its own root, shown as its starter would.
        public LevelResultsScreen Results()
        {
            ScreenRoot root = s.Root("Results", 0);
            return s.Screen<LevelResultsScreen>(root, r =>
            {
                r.continueButton = s.Button("Continue", r);
                r.levelTitleLabel = Label(r, "Title", "");
                r.earnedKeysLabel = Label(r, "Keys", "-");
                r.earnedCurrencyLabel = Label(r, "Currency", "-");
                r.earnedItemLabelA = Label(r, "Item A", "-");
                r.earnedItemLabelB = Label(r, "Item B", "-");
                r.secondCurrencyLabel = Label(r, "Wallet", "-");
                r.itemCounterLabelA = Label(r, "Counter A", "-");
                r.itemCounterLabelB = Label(r, "Counter B", "-");
                r.iconA = Icon(r, "Icon A");
                r.iconB = Icon(r, "Icon B");
                r.iconC = Icon(r, "Icon C");
                r.targetA = r.secondCurrencyLabel;
                r.targetB = r.itemCounterLabelA;
                r.targetC = r.itemCounterLabelB;
                r.unlockObjects1 = s.Child("Unlock 1", r);
                r.unlockObjects1b = s.Child("Unlock 1b", r);
                r.unlockObjects2 = s.Child("Unlock 2", r);
                r.unlockObjects3 = s.Child("Unlock 3", r);
                r.unlockObjects4 = s.Child("Unlock 4", r);
                r.fx = fx;
            });
        }

        public int Carriers()
        {
            int n = 0;
            foreach (Object found in Object.FindObjectsOfType(typeof(UIPositionTween)))
                if (((UIPositionTween)found).gameObject.activeInHierarchy)
                    n++;
            return n;
        }

        public void Dispose()
        {
            s.Dispose();
            profile.Dispose();
            LevelContext.playingNewLevel = m_New;
            LevelContext.lastEarnedCurrency = m_Currency;
            LevelContext.lastEarnedKeys = m_Keys;
            LevelContext.lastRewardCounts = m_Counts;
        }
    }

    public class LevelResultsTests
    {
        private static string Balances(PlayerData data)
        {
            return data.coins + "," + data.secondBalance + "," + data.resourceCounts[0] + "," + data.resourceCounts[1];
        }

        [Test]
        public void TheResultsGrantOnceAndFlyWhatWasEarned()
        {
            // Handed currency, keys and counts; then the flights, what the earned labels show and
            // the change of the balances.
            object[][] rows =
            {
                new object[] { 0, 0, new[] { 0, 0 }, 0, "0,0,0,0", "0,0,0,0" },
                new object[] { 30, 2, new[] { 4, 5 }, 3, "2,30,4,5", "30,2,4,5" },
                new object[] { 7, 0, new[] { 3 }, 2, "0,7,3,0", "7,0,3,0" },
                new object[] { 9, 1, null, 1, "-,-,-,-", "9,1,0,0" },
            };
            foreach (object[] row in rows)
                using (ResultsFixture r = new ResultsFixture())
                {
                    int[] counts = (int[])row[2];
                    string what = row[0] + " currency, " + row[1] + " keys, counts " + (counts == null ? "none" : string.Join("/", Array.ConvertAll(counts, c => c.ToString())));
                    r.data.secondMaximum = 10;
                    string before = Balances(r.data);
                    r.Hand((int)row[0], (int)row[1], counts);
                    LevelResultsScreen screen = r.Results();
                    screen.Show();
                    Assert.AreEqual("Level 1: Meadow", screen.levelTitleLabel.text, what + ": the title");
                    Assert.AreEqual(row[4], screen.earnedKeysLabel.text + "," + screen.earnedCurrencyLabel.text + "," +
                                            screen.earnedItemLabelA.text + "," + screen.earnedItemLabelB.text, what + ": earned");
                    string[] b = before.Split(','), g = ((string)row[5]).Split(',');
                    Assert.AreEqual(b[0] + "," + b[2] + "," + b[3], screen.secondCurrencyLabel.text + "," + screen.itemCounterLabelA.text + "," + screen.itemCounterLabelB.text,
                                    what + ": the balances before the grant");
                    string granted = (int.Parse(b[0]) + int.Parse(g[0])) + "," + (int.Parse(b[1]) + int.Parse(g[1])) + "," +
                                     (int.Parse(b[2]) + int.Parse(g[2])) + "," + (int.Parse(b[3]) + int.Parse(g[3]));
                    Assert.AreEqual(granted, Balances(r.data), what + ": granted at once");
                    Assert.IsTrue(LevelContext.lastEarnedCurrency == 0 && LevelContext.lastEarnedKeys == 0 &&
                                  (counts == null || Array.TrueForAll(counts, c => c == 0)), what + ": the handed results are taken");
                    int flights = 0;
                    for (int i = 0; i < 90; i++)
                    {
                        StartupFixture.Step(1);
                        flights = Math.Max(flights, r.Carriers());
                    }
                    Assert.IsTrue(((int)row[3] == 0) == (flights == 0), what + ": flights seen " + flights);
                    Assert.AreEqual(r.data.coins + "," + r.data.resourceCounts[0] + "," + r.data.resourceCounts[1],
                                    screen.secondCurrencyLabel.text + "," + screen.itemCounterLabelA.text + "," + screen.itemCounterLabelB.text,
                                    what + ": the labels counted up to the balances");
                    LevelResultsScreen again = r.Results();
                    again.Show();
                    Assert.AreEqual(granted, Balances(r.data), what + ": a second results screen grants nothing");
                    List<string> lines = StartupFixture.Logged(() => screen.OnContinueClicked(screen.continueButton.gameObject));
                    Assert.AreEqual(1, StartupFixture.Count(lines, "'map scene'"), what + ": continue leads to the map");
                }
        }

        [Test]
        public void FeatureLevelsHideTheirObjectsAndTheSpecialSceneFollowsOnce()
        {
            using (ResultsFixture r = new ResultsFixture())
            {
                r.s.bootstrap.featureLevel1 = 3;
                r.s.bootstrap.featureLevel2 = 1;
                r.s.bootstrap.featureLevel3 = 2;
                r.s.bootstrap.featureLevel4 = 9;
                LevelResultsScreen screen = r.Results();
                screen.Show();
                Assert.AreEqual("False,False,True,False,False", string.Join(",", new[] {
                    screen.unlockObjects1.activeSelf.ToString(), screen.unlockObjects1b.activeSelf.ToString(), screen.unlockObjects2.activeSelf.ToString(),
                    screen.unlockObjects3.activeSelf.ToString(), screen.unlockObjects4.activeSelf.ToString() }), "level 1: only the second feature's objects");
            }
            // Progress stage, level index, a new level; then whether continuing leads to the special scene (threshold 3).
            object[][] rows =
            {
                new object[] { 5, 4, true, "special scene" },
                new object[] { 5, 4, false, "map scene" },
                new object[] { 1, 4, true, "map scene" },
                new object[] { 5, 1, true, "map scene" },
                new object[] { 2, 2, true, "special scene" },
            };
            foreach (object[] row in rows)
                using (ResultsFixture r = new ResultsFixture())
                {
                    string what = "stage " + row[0] + ", level " + row[1] + ", new " + row[2];
                    r.s.bootstrap.specialSceneLevel = 3;
                    r.saves.SetStage((int)row[0]);
                    LevelContext.currentLevelIndex = (int)row[1];
                    LevelContext.playingNewLevel = (bool)row[2];
                    LevelResultsScreen screen = r.Results();
                    screen.Show();
                    List<string> lines = StartupFixture.Logged(() => screen.OnContinueClicked(null));
                    Assert.AreEqual(1, StartupFixture.Count(lines, "'" + row[3] + "'"), what + ": " + row[3]);
                }
            // No scene named: logged, nothing loaded.
            using (ResultsFixture r = new ResultsFixture())
            {
                r.s.bootstrap.mapScene = "";
                LevelResultsScreen screen = r.Results();
                screen.Show();
                List<string> lines = StartupFixture.Logged(() => screen.OnContinueClicked(null));
                Assert.AreEqual(1, StartupFixture.Count(lines, LevelResultsScreen.NoSceneLine), "no scene: logged");
                Assert.AreEqual(0, StartupFixture.Count(lines, "''"), "no scene: nothing loaded");
            }
        }

        [Test]
        public void TheWonPanelGrantsOnceAndReplaysForOnePrice()
        {
            using (ResultsFixture r = new ResultsFixture())
            {
                r.Hand(0, 0, new[] { 0, 0 });
                GameConfig config = r.s.f.Woken<GameConfig>("Config", c => c.priceTable.Add(new LevelEntry { level = 1, value = 5 }));
                try
                {
                    ScreenRoot root = r.s.Root("Won", 0);
                    GameObject go = r.s.Child("Panel", root);
                    go.SetActive(false);
                    LevelWonPanel panel = go.AddComponent<LevelWonPanel>();
                    panel.replayButton = r.s.Button("Replay", panel);
                    panel.mapButton = r.s.Button("Map", panel);
                    panel.replayCostLabel = r.Label(panel, "Cost", "");
                    panel.walletLabel = r.Label(panel, "Wallet", "-");
                    panel.fx = r.fx;
                    go.SetActive(true);
                    StartupFixture.Step(1);
                    Assert.AreEqual("5", panel.replayCostLabel.text, "the level's price");
                    Assert.IsTrue(r.Carriers() == 0 && panel.walletLabel.text == r.data.coins.ToString(), "no earnings: no flight");
                    r.data.cappedBalance = 3;
                    List<string> lines = StartupFixture.Logged(() => panel.OnReplayClicked(null));
                    Assert.IsTrue(r.data.cappedBalance == 3 && ShopScenes.opened.Count == 1 && StartupFixture.Count(lines, "'level scene'") == 0,
                                  "too little: the refill shop opens, the panel stays");
                    r.data.cappedBalance = 12;
                    lines = StartupFixture.Logged(() => { panel.OnReplayClicked(null); panel.OnReplayClicked(null); });
                    Assert.IsTrue(r.data.cappedBalance == 7 && StartupFixture.Count(lines, "'level scene'") == 1, "two taps: one price, one load");
                    lines = StartupFixture.Logged(() => panel.OnMapClicked(null));
                    Assert.AreEqual(1, StartupFixture.Count(lines, "'map scene'"), "the map");
                }
                finally
                {
                    Object.DestroyImmediate(config.gameObject);
                }
            }
        }

        [Test]
        public void TheTipsPanelShowsATipOfTheLevelAndPlaysOnce()
        {
            using (ResultsFixture r = new ResultsFixture())
            {
                ScreenRoot root = r.s.Root("Restart", 0);
                GameObject go = r.s.Child("Tips", root);
                go.SetActive(false);
                LevelTipsPanel panel = go.AddComponent<LevelTipsPanel>();
                panel.tipLabel = r.Label(panel, "Tip", "as authored");
                panel.playButton = r.s.Button("Play", panel);
                panel.levelTips.Add(new LevelTips { label = "1", tips = new LocalizedText[] { "tip.only" } });
                panel.levelTips.Add(new LevelTips { label = "2", tips = new LocalizedText[0] });
                // Level index; then the tip shown.
                object[][] rows = { new object[] { 0, "tip.only" }, new object[] { 1, "as authored" }, new object[] { 5, "as authored" } };
                foreach (object[] row in rows)
                {
                    LevelContext.currentLevelIndex = (int)row[0];
                    panel.tipLabel.text = "as authored";
                    for (int i = 0; i < 3; i++)
                    {
                        go.SetActive(true);
                        Assert.AreEqual(row[1], panel.tipLabel.text, "level " + row[0] + ": the tip");
                        go.SetActive(false);
                    }
                }
                go.SetActive(true);
                List<string> lines = StartupFixture.Logged(() => { panel.OnPlayClicked(null); panel.OnPlayClicked(null); });
                Assert.AreEqual(1, StartupFixture.Count(lines, "'level scene'"), "play loads the level once");
            }
        }
    }
}
