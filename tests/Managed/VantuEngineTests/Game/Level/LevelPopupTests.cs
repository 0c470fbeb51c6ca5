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
    // A running level flow with a profile, a price of 5 for the first level and a display with
    // one party button: what the level popups work on.
    public sealed class LevelPopupFixture : IDisposable
    {
        public readonly ProfileFixture profile = new ProfileFixture();
        public readonly ScreensFixture s = new ScreensFixture();
        public readonly FlowFixture flow;
        public readonly PlayerData data;
        public readonly GameConfig config;
        public readonly GameObject partyButton;
        private readonly float m_TimeScale = Time.timeScale;

        public LevelPopupFixture()
        {
            data = profile.Profile(null).saveManager.playerData;
            config = s.f.Woken<GameConfig>("Config", c =>
            {
                c.priceTable.Add(new LevelEntry { level = 1, value = 5 });
                c.extraMovesProductId = "moves";
                c.extraMovesCount = 5;
                c.bonusMovesCount = 2;
            });
            flow = new FlowFixture(0, 0);
            flow.bootstrap.refillScene = "Refill Scene";
            flow.bootstrap.gameSceneName = "Level Scene";
            flow.level.title = "Meadow";
            s.texts.table["level.title"] = "Level %1: %2";
            GameObject hudObject = s.f.Prefab("Hud");
            LevelHud hud = hudObject.AddComponent<LevelHud>();
            partyButton = s.Child("Party button", hudObject.transform);
            hud.partySlots = new[] { new PartySlotView { root = partyButton.transform } };
            hudObject.SetActive(true);
            hud.partySlots[0].button = UIEventForwarder.Get(partyButton);
            partyButton.SetActive(false);
        }

        public GameFlow Start()
        {
            GameFlow started = flow.Start();
            flow.scenes.loads.Clear();
            return started;
        }

        public string Loads()
        {
            List<string> names = new List<string>();
            foreach (string load in flow.scenes.loads)
                names.Add(load.Substring(0, load.IndexOf(" @")));
            flow.scenes.loads.Clear();
            return string.Join(",", names.ToArray());
        }

        public PausePopup Pause()
        {
            return s.Screen<PausePopup>(s.Root("Pause scene", 0), p =>
            {
                p.restartButton = s.Button("Restart", p);
                p.restartCostLabel = s.Label("Cost", p);
                p.resumeButton = s.Button("Resume", p);
                p.resumeButtonAlt = s.Button("Resume too", p);
                p.quitButton = s.Button("Quit", p);
                p.optionButtonA = s.Button("Option A", p);
                p.optionButtonB = s.Button("Option B", p);
                p.optionButtonC = s.Button("Option C", p);
                p.levelTitleLabel = s.Label("Title", p);
                p.CloseButton = s.Button("Close", p);
            });
        }

        public static void Click(Component control)
        {
            UIEventForwarder forwarder = UIEventForwarder.Get(control.gameObject);
            if (forwarder.onClick != null)
                forwarder.onClick(control.gameObject);
        }

        public void Dispose()
        {
            flow.Dispose();
            s.Dispose();
            profile.Dispose();
            Time.timeScale = m_TimeScale;
        }
    }

    public class LevelPopupTests
    {
        [Test]
        public void ThePauseStopsTheClockUntilItEndsHoweverItEnds()
        {
            // How the popup ends; then the flow's state, the scenes loaded and the party button.
            object[][] rows =
            {
                new object[] { "resume", GameFlowState.Playing, "", true },
                new object[] { "resume too", GameFlowState.Playing, "", true },
                new object[] { "quit", GameFlowState.Quit, "load Failed Scene", false },
                new object[] { "close button", GameFlowState.Paused, "", false },
                new object[] { "destroyed", GameFlowState.Paused, "", false },
            };
            foreach (object[] row in rows)
                using (LevelPopupFixture p = new LevelPopupFixture())
                {
                    string way = (string)row[0];
                    GameFlow flow = p.Start();
                    flow.SetState(GameFlowState.Paused);
                    p.flow.Step(1);
                    Assert.AreEqual("add Pause Scene", p.Loads(), way + ": the pause scene is added");
                    PausePopup popup = p.Pause();
                    popup.Show();
                    Assert.IsTrue(Time.timeScale == 0f && popup.savedTimeScale == 1f, way + ": the clock stands while open");
                    Assert.AreEqual("Level 1: Meadow", popup.levelTitleLabel.text, way + ": the level's title");
                    Assert.AreEqual("5", popup.restartCostLabel.text, way + ": the restart's price");
                    Assert.IsTrue(!popup.optionButtonA.gameObject.activeSelf && !popup.optionButtonB.gameObject.activeSelf &&
                                  !popup.optionButtonC.gameObject.activeSelf, way + ": the option controls never show");
                    if (way == "resume")
                        LevelPopupFixture.Click(popup.resumeButton);
                    else if (way == "resume too")
                        LevelPopupFixture.Click(popup.resumeButtonAlt);
                    else if (way == "quit")
                        LevelPopupFixture.Click(popup.quitButton);
                    else if (way == "close button")
                        LevelPopupFixture.Click(popup.CloseButton);
                    else
                        Object.DestroyImmediate(popup.FindOwnerInParents().gameObject);
                    Assert.AreEqual(1f, Time.timeScale, way + ": the clock runs again");
                    p.flow.Step(2);
                    Assert.AreEqual(row[1], flow.state, way + ": the flow's state");
                    Assert.AreEqual(row[2], p.Loads(), way + ": scenes");
                    Assert.AreEqual(row[3], p.partyButton.activeSelf, way + ": the party buttons");
                }
        }

        [Test]
        public void ARestartIsPaidOnceOrOpensTheRefill()
        {
            // Capped balance; then the state, the scenes, the refill shops opened and the balance after two taps.
            object[][] rows =
            {
                new object[] { 12, GameFlowState.Restart, "load Restart Scene", 0, 7 },
                new object[] { 3, GameFlowState.Paused, "", 2, 3 },
            };
            foreach (object[] row in rows)
                using (LevelPopupFixture p = new LevelPopupFixture())
                {
                    string what = "balance " + row[0];
                    GameFlow flow = p.Start();
                    flow.SetState(GameFlowState.Paused);
                    p.flow.Step(1);
                    p.Loads();
                    PausePopup popup = p.Pause();
                    popup.Show();
                    p.data.cappedBalance = (int)row[0];
                    StartupFixture.Logged(() =>
                    {
                        LevelPopupFixture.Click(popup.restartButton);
                        LevelPopupFixture.Click(popup.restartButton);
                        // Once paid, the other controls no longer answer either.
                        if ((int)row[3] == 0)
                            LevelPopupFixture.Click(popup.resumeButton);
                    });
                    p.flow.Step(2);
                    Assert.AreEqual(row[1], flow.state, what + ": the flow's state");
                    Assert.AreEqual(row[2], p.Loads(), what + ": scenes");
                    Assert.AreEqual(row[3], ShopScenes.opened.Count, what + ": refill shops");
                    Assert.AreEqual(row[4], p.data.cappedBalance, what + ": the balance");
                    Assert.IsTrue((int)row[3] > 0 || Time.timeScale == 1f, what + ": the next scene's clock runs");
                }
        }

        private static OutOfMovesPopup OutOfMoves(LevelPopupFixture p, int rows)
        {
            return p.s.Screen<OutOfMovesPopup>(p.s.Root("Out of moves scene", 0), o =>
            {
                o.buyButton = p.s.Button("Buy", o);
                o.offerLabel = p.s.Label("Offer", o);
                o.priceLabel = p.s.Label("Price", o);
                o.offerGroup = p.s.Child("Offer group", o).transform;
                o.giveUpButton = p.s.Button("Give up", o);
                o.titleLabel = p.s.Label("Title", o);
                o.messageLabel = p.s.Label("Message", o);
                o.goalRows = new UISprite[rows];
                for (int i = 0; i < rows; i++)
                {
                    o.goalRows[i] = p.s.Child("Row " + i, o).AddComponent<UISprite>();
                    UITextLabel count = p.s.Label("Count", o.goalRows[i]);
                    count.text = "?";
                    UISprite check = p.s.Child("Check", count).AddComponent<UISprite>();
                    check.enabled = false;
                    check.gameObject.AddComponent<UIScaleTween>().enabled = false;
                }
            });
        }

        private static string Rows(OutOfMovesPopup popup)
        {
            List<string> rows = new List<string>();
            foreach (UISprite row in popup.goalRows)
            {
                if (!row.gameObject.activeSelf)
                {
                    rows.Add("hidden");
                    continue;
                }
                UITextLabel count = GameUtils.FirstInChildren<UITextLabel>(row.gameObject);
                UISprite check = GameUtils.FirstInChildren<UISprite>(count.gameObject);
                rows.Add((row.spriteName ?? "") + ":" + count.text + (check.enabled ? "+" : ""));
            }
            return string.Join(",", rows.ToArray());
        }

        [Test]
        public void TheOutOfMovesRowsShowWhatIsMissing()
        {
            using (LevelPopupFixture p = new LevelPopupFixture())
            {
                ElementType water = p.flow.Make<ElementType>("Water"), earth = p.flow.Make<ElementType>("Earth");
                p.flow.fire.icon = new IconRef { spriteName = "fire" };
                water.icon = new IconRef { spriteName = "water" };
                earth.icon = new IconRef { spriteName = "earth" };
                p.flow.Goal(p.flow.fire, 10);
                p.flow.Goal(water, 4);
                p.flow.Goal(earth, 3);
                GameFlow flow = p.Start();
                flow.goalCounts[p.flow.fire] = 12;
                flow.goalCounts[water] = 1;
                OutOfMovesPopup popup = OutOfMoves(p, 4);
                popup.Show();
                Assert.AreEqual("fire:+,water:3,earth:3,hidden", Rows(popup), "three goals in four rows; 12 of 10 is done");
                Assert.IsTrue(!popup.offerLabel.gameObject.activeSelf && !popup.offerGroup.gameObject.activeSelf &&
                              UIEventForwarder.Get(popup.buyButton.gameObject).onClick == null,
                              "moves left: no offer, no buy handler");
                Assert.AreEqual("outofmoves.giveup", popup.messageLabel.text, "the give-up message");
                popup.Close();

                p.flow.level.opponents = new OpponentEntry[3];
                p.flow.level.goals.defeatAllEnemies = true;
                p.flow.level.goals.entries = new[] { p.flow.level.goals.entries[1], p.flow.level.goals.entries[2] };
                flow.enemiesDefeated = 1;
                flow.movesUsed = flow.moveLimit;
                p.s.texts.table["outofmoves.offer"] = "%1 more moves";
                OutOfMovesPopup offer = OutOfMoves(p, 3);
                offer.goalRows[0].spriteName = "enemy";
                offer.Show();
                Assert.AreEqual("enemy:2,water:3,earth:3", Rows(offer), "the enemies in row 0, then the two elements");
                Assert.IsTrue(offer.offerLabel.text == "5 more moves" && offer.messageLabel.text == "outofmoves.message" &&
                              UIEventForwarder.Get(offer.buyButton.gameObject).onClick != null, "no moves left: the offer");
                Assert.AreEqual("", offer.priceLabel.text, "no price known: the line under the buy button stays empty");
                LevelPopupFixture.Click(offer.giveUpButton);
                p.flow.Step(2);
                Assert.IsTrue(flow.state == GameFlowState.Failed && offer.closed && p.Loads() == "load Failed Scene",
                              "giving up fails the level");
            }
        }

        [Test]
        public void WithoutALevelOnlyTheLevelFreeTextsAreSet()
        {
            using (LevelPopupFixture p = new LevelPopupFixture())
            {
                LevelContext.currentLevelDef = null;
                OutOfMovesPopup popup = OutOfMoves(p, 2);
                popup.titleLabel.text = "as authored";
                popup.Show();
                Assert.IsTrue(popup.titleLabel.text == "as authored" && popup.messageLabel.text == "outofmoves.giveup", "the title stays");
                Assert.AreEqual("hidden,hidden", Rows(popup), "no goals to show");
                OutOfMovesPopup noRows = OutOfMoves(p, 0);
                noRows.Show();
                Assert.IsTrue(noRows.goalRows.Length == 0, "no rows, nothing filled");
            }
        }

        [Test]
        public void BoughtOrBonusMovesGoOnAndAReplayIsPaidOnce()
        {
            using (LevelPopupFixture p = new LevelPopupFixture())
            {
                ScriptedPackage package = new ScriptedPackage();
                PurchaseService.Package = package;
                IStoreProducts store = GameConfig.Store;
                GameConfig.Store = new ProductList();
                PurchaseService saved = PurchaseService.Instance;
                PurchaseService.Instance = null;
                PurchaseService service = p.s.f.Woken<PurchaseService>("Purchases", null);
                try
                {
                    GameFlow flow = p.Start();
                    flow.movesUsed = flow.moveLimit;
                    flow.SetState(GameFlowState.OutOfMoves);
                    OutOfMovesPopup popup = OutOfMoves(p, 0);
                    popup.Show();
                    Assert.AreEqual("$0.99", popup.priceLabel.text, "the store's price under the buy button");
                    LevelPopupFixture.Click(popup.buyButton);
                    Assert.AreEqual("buy moves ''", package.requests[package.requests.Count - 1], "the extra moves are bought");
                    package.End("moves", StoreOutcome.Completed);
                    Assert.IsTrue(flow.moveLimit == 25 && flow.state == GameFlowState.Playing && popup.closed, "five more moves, play goes on");

                    OutOfMovesPopup bonus = OutOfMoves(p, 0);
                    bonus.Show();
                    bonus.AddBonusMoves();
                    Assert.IsTrue(flow.moveLimit == 27 && bonus.closed, "the bonus moves");

                    OutOfMovesPopup replay = OutOfMoves(p, 0);
                    replay.Show();
                    p.data.cappedBalance = 12;
                    List<string> lines = StartupFixture.Logged(() => { replay.ReplayLevel(); replay.ReplayLevel(); });
                    Assert.IsTrue(p.data.cappedBalance == 7 && StartupFixture.Count(lines, "'Level Scene'") == 1, "one price, one load");
                }
                finally
                {
                    Object.DestroyImmediate(service.gameObject);
                    PurchaseService.Instance = saved;
                    PurchaseService.Package = null;
                    GameConfig.Store = store;
                }
            }
        }
    }
}
