using System;
using System.Collections.Generic;
using Game;
using VantuEngine;

namespace VantuTests.GameBoard
{
    public class EventLogTests
    {
        private sealed class Analytics : IAnalytics
        {
            public readonly List<string> sent = new List<string>();
            public string Area { get; set; }
            public void DesignEvent(string id, float? value)
            {
                sent.Add(id + (value.HasValue ? "=" + value.Value : "") + " in " + Area);
            }
            public void BusinessEvent(string id, string currency, int amount)
            {
                sent.Add(id + " " + amount + " " + currency + " in " + Area);
            }
            public void UserEvent(string a, string b, string c, string d, string e)
            {
                sent.Add("user " + a + b + c + d + e);
            }
            public void SendQueue()
            {
                sent.Add("send");
            }
        }

        private sealed class Social : ISocialNetwork
        {
            public double logged = -1;
            public bool LoggedIn { get { return true; } }
            public string UserId { get { return "u1"; } }
            public void LogPurchase(double amount) { logged = amount; }
        }

        private sealed class Player : IPlayerProgress
        {
            public bool optedOut;
            public bool HasPlayerData { get { return true; } }
            public bool EventsDisabled { get { return optedOut; } }
            public int Stage { get { return 11; } }
            public int TierUnlockStage { get { return 0; } }
            public int LevelCount { get { return 0; } }
            public bool CanAddToSecondBalance(int amount) { return false; }
        }

        // Runs body with the event log's services in place, and puts them back.
        private static void WithServices(Action<Analytics, Player> body)
        {
            Analytics analytics = new Analytics();
            Player player = new Player();
            analytics.Area = "menu";
            EventLog.Analytics = analytics;
            BoardServices.Progress = player;
            LevelContext.currentLevelIndex = 6;
            try
            {
                body(analytics, player);
            }
            finally
            {
                EventLog.Analytics = null;
                EventLog.Social = null;
                EventLog.RequestExchangeRate = null;
                BoardServices.Reset();
                LevelContext.Clear();
            }
        }

        [Test]
        public void EventIdsComposeFromTheirParts()
        {
            WithServices((analytics, player) =>
            {
                // current, part, detail, id
                object[,] cases = {
                    { true, "Block", "Points", "Level:Block007:Points" }, { true, "", "", "Level007" },
                    { false, "Shop", "", "Progress:Shop012" }, { false, "", "Won", "Progress012:Won" },
                };
                for (int i = 0; i < cases.GetLength(0); i++)
                    Assert.AreEqual(cases[i, 3], EventLog.ComposeEventName((bool)cases[i, 0], (string)cases[i, 1], (string)cases[i, 2]),
                                    "case " + i);
                Assert.AreEqual("Gem x3", EventLog.DescribeItem("Gem", 3, true), "an item with its count");
                Assert.AreEqual("Gem", EventLog.DescribeItem("Gem", 3, false), "without");
            });
        }

        [Test]
        public void AnEventWithADetailGoesOutTwiceInTheLevelsArea()
        {
            WithServices((analytics, player) =>
            {
                EventLog.SendDesignEventFloat(true, "Block", "Points", 20f);
                Assert.AreEqual(2, analytics.sent.Count, "two events");
                Assert.AreEqual("Level:Block:Points007=20 in Area007", analytics.sent[0], "the detail before the level");
                Assert.AreEqual("Level:Block007:Points=20 in Area007", analytics.sent[1], "and after it");
                Assert.AreEqual("menu", analytics.Area, "the area is restored");
                EventLog.SendDesignEvent(true, "Start", "");
                Assert.AreEqual("Level:Start007 in Area007", analytics.sent[2], "no detail: once");
            });
        }

        [Test]
        public void OptedOutPlayersSendNothing()
        {
            WithServices((analytics, player) =>
            {
                player.optedOut = true;
                Social social = new Social();
                EventLog.Social = social;
                EventLog.SendDesignEvent(true, "Block", "Points");
                EventLog.SendPurchase(true, "Buy", new StoreProduct());
                EventLog.SendUserDetails("a", "b", "c", "d", "e");
                EventLog.ReportError("oops");
                Assert.AreEqual(0, analytics.sent.Count, "nothing reaches the analytics service");
            });
        }

        [Test]
        public void APurchaseIsReportedAndConvertedForTheSocialNetwork()
        {
            WithServices((analytics, player) =>
            {
                Social social = new Social();
                EventLog.Social = social;
                string askedFor = null;
                EventLog.RequestExchangeRate = (currency, done) =>
                {
                    askedFor = currency;
                    done(true, 0.5f);
                };
                StoreProduct product = new StoreProduct();
                product.identifier = "gems";
                product.currencyCode = "EUR";
                product.price = 1.99m;
                EventLog.SendPurchase(true, "Shop", product);
                Assert.AreEqual("Level:Shop:gems007 199 EUR in Area012", analytics.sent[0], "the business event");
                Assert.AreEqual("send", analytics.sent[1], "then the queue is sent");
                Assert.AreEqual("EUR", askedFor, "the rate of the product's currency");
                Assert.IsTrue(Math.Abs(social.logged - 99.5) < 1e-9, "the converted amount: " + social.logged);

                social.logged = -1;
                EventLog.RequestExchangeRate = (currency, done) => done(false, 0f);
                EventLog.SendPurchase(true, "Shop", product);
                Assert.AreEqual(-1.0, social.logged, "a failed rate request sends nothing more");
            });
        }

        [Test]
        public void DestroyedBlocksReportTheirRewards()
        {
            WithServices((analytics, player) =>
            {
                IPlayerProgress progress = BoardServices.Progress;
                using (BoardFixture f = new BoardFixture(1))
                {
                    BoardServices.Progress = progress;
                    Game.Board board = f.Plain(2, 2, false);
                    BlockType gem = f.Type("Gem", null);
                    gem.points = 5;
                    gem.resourceRewards = new[] { 0, 2 };
                    Block block = Block.Create(f.Group("Gems", gem), null, 0, 0, board);
                    block.Hit(new PendingHit());
                    Assert.IsTrue(analytics.sent.Contains("Level:Block007:Points=5 in Area007"), "the points");
                    Assert.IsTrue(analytics.sent.Contains("Level:Block007:Resource1=2 in Area007"), "the resource");
                    Assert.AreEqual(4, analytics.sent.Count, "nothing for the empty resource");
                }
            });
        }

        private sealed class Reporter : ICrashReporter
        {
            public readonly List<string> crumbs = new List<string>();
            public void LeaveBreadcrumb(string text) { crumbs.Add(text); }
            public void SetValue(string key, string value) { }
            public void SetUserName(string name) { }
        }

        [Test]
        public void EachSenderReportsItsEvents()
        {
            // sender, the events it sends (joined by " | ")
            object[,] cases = {
                { (Action)(() => EventLog.SendTimeState(30)), "Level:Coins:Earned007=30 in Area007 | Level:Coins007:Earned=30 in Area007" },
                { (Action)(() => EventLog.SendCurrencySpent(4)), "Level:Coins:Spent007=4 in Area007 | Level:Coins007:Spent=4 in Area007" },
                { (Action)(() => EventLog.SendCounterAdded(2, 5)),
                  "Level:CounterAdded:Amount5007=2 in Area007 | Level:CounterAdded007:Amount5=2 in Area007" },
                { (Action)(() => EventLog.SendResourceSpent(1, 3)),
                  "Level:ResourceSpent:Amount3007=1 in Area007 | Level:ResourceSpent007:Amount3=1 in Area007" },
                { (Action)(() => EventLog.SendItemUsed("Hammer", 2)),
                  "Level:ItemUsed:Hammer007=2 in Area007 | Level:ItemUsed007:Hammer=2 in Area007 | " +
                  "Level:ItemUsed:Hammer x2007 in Area007 | Level:ItemUsed007:Hammer x2 in Area007" },
                { (Action)(() => EventLog.SendProgress(3, 2)), "Progress:Stage:From2012=3 in Area012 | Progress:Stage012:From2=3 in Area012" },
                { (Action)(() => EventLog.SendPurchaseCompleted("gems")), "Progress:PurchaseCompleted:gems012 in Area012" },
                { (Action)(() => EventLog.SendPurchaseFailed("gems")), "Progress:PurchaseFailed:gems012 in Area012" },
                { (Action)(() => EventLog.SendPurchaseCancelled(null)), "Progress:PurchaseCancelled:012 in Area012" },
                { (Action)(() => EventLog.SendOutOfMovesShown(5)),
                  "Level:Screen:OutOfMoves007=5 in Area007 | Level:Screen007:OutOfMoves=5 in Area007" },
                { (Action)(() => EventLog.SendEventReward()), "Level:Reward:Event007 in Area007 | Level:Reward007:Event in Area007" },
                { (Action)(() => EventLog.SendItemGranted("Knight", 3)),
                  "Level:Reward:Item:Knight x3007 in Area007 | Level:Reward007:Item:Knight x3 in Area007" },
                { (Action)(() => EventLog.SendLevelStart(new[] { new KeyValuePair<string, int>("Bomb", 1) })),
                  "Level:Start007 in Area007 | Level:StartItem:Bomb007=1 in Area007 | Level:StartItem007:Bomb=1 in Area007 | " +
                  "Level:StartItem:Bomb x1007 in Area007 | Level:StartItem007:Bomb x1 in Area007" },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                WithServices((analytics, player) =>
                {
                    ((Action)cases[i, 0])();
                    Assert.AreEqual(cases[i, 1], string.Join(" | ", analytics.sent.ToArray()), "case " + i);
                    Assert.AreEqual("menu", analytics.Area, "the area is restored, case " + i);
                    analytics.sent.Clear();
                    player.optedOut = true;
                    ((Action)cases[i, 0])();
                    Assert.AreEqual(0, analytics.sent.Count, "an opted-out player sends nothing, case " + i);
                });
            }
        }

        [Test]
        public void TheLevelEndReportsItsResultsAndLeavesAnUnsetFractionOut()
        {
            WithServices((analytics, player) =>
            {
                Reporter reporter = new Reporter();
                EventLog.CrashReporter = reporter;
                try
                {
                    var counts = new[] { new KeyValuePair<string, int>("Fire", 12) };
                    var goals = new[] { new KeyValuePair<string, float>("Fire", 0.5f) };
                    EventLog.SendLevelEnd(true, 20, 61.5f, counts, 3.5f, 2, 4, 1, 0.75f, -1f, goals);
                    List<string> sent = analytics.sent;
                    Assert.AreEqual("Level:Outcome:Won007 in Area007", sent[0], "the outcome first");
                    Assert.IsTrue(sent.Contains("Level:End007 in Area007"), "the generic end");
                    Assert.IsTrue(sent.Contains("Level:Won007 in Area007"), "the outcome's own event");
                    Assert.IsTrue(sent.Contains("Level:End007:Won=1 in Area007") && sent.Contains("Level:End007:Lost=0 in Area007"),
                                  "the won and lost values");
                    Assert.IsTrue(sent.Contains("Level:Element007:Fire=12 in Area007"), "an element's count");
                    Assert.IsTrue(sent.Contains("Level:Goal007:Fire=0.5 in Area007"), "a goal's fraction");
                    Assert.IsTrue(sent.Contains("Level:End007:Seconds=61.5 in Area007"), "the play time");
                    Assert.IsTrue(!sent.Exists(e => e.Contains("EnemyFraction")), "no enemy fraction without enemies");
                    // The values of the end: won and lost, two results, then three further and one more.
                    List<string> values = new List<string>();
                    foreach (string e in sent)
                        if (e.StartsWith("Level:End007:"))
                            values.Add(e.Substring("Level:End007:".Length, e.IndexOf('=') - "Level:End007:".Length));
                    Assert.AreEqual("Won Lost MoveLimit Seconds ScorePerMove EnemiesDefeated BoardActions MoveFraction",
                                    string.Join(" ", values.ToArray()), "the end's values, in order");
                    Assert.AreEqual("Level end 7 won yes", reporter.crumbs[reporter.crumbs.Count - 1], "the closing breadcrumb");

                    sent.Clear();
                    EventLog.SendLevelEnd(false, 20, 1f, null, 0f, 0, 0, 0, 1f, 0.5f, null);
                    Assert.IsTrue(sent.Contains("Level:End007:EnemyFraction=0.5 in Area007"), "a set enemy fraction");
                    Assert.IsTrue(sent.Contains("Level:Lost007 in Area007"), "the lost outcome");

                    EventLog.SendPurchaseFailed("gems");
                    Assert.AreEqual("Purchase failed: gems at level 12", reporter.crumbs[reporter.crumbs.Count - 1],
                                    "a purchase outcome's breadcrumb names the product and the progress level");
                }
                finally
                {
                    EventLog.CrashReporter = null;
                }
            });
        }

        [Test]
        public void APriceTooLargeForCentsIsHeldToTheLargestAmount()
        {
            WithServices((analytics, player) =>
            {
                // price, cents reported
                object[,] cases = {
                    { 1.99m, 199 }, { 30000000m, int.MaxValue }, { decimal.MaxValue, int.MaxValue },
                    { -30000000m, int.MinValue }, { 21474836.47m, int.MaxValue }, { 21474836.46m, 2147483646 },
                };
                for (int i = 0; i < cases.GetLength(0); i++)
                {
                    analytics.sent.Clear();
                    StoreProduct product = new StoreProduct { identifier = "big", currencyCode = "EUR", price = (decimal)cases[i, 0] };
                    EventLog.SendPackPurchase(product);
                    Assert.AreEqual("Progress:PackBought:big012 " + cases[i, 1] + " EUR in Area012", analytics.sent[0], "case " + i);
                }
            });
        }
    }
}
