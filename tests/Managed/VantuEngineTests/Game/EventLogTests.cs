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
    }
}
