using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.GameMap
{
    public class LevelGateTests
    {
        private sealed class Gate : IDisposable
        {
            public readonly MapFixture m = new MapFixture();
            public LevelGateScreen screen;

            public Gate(LevelGate gate, int index)
            {
                m.boot.levelGates = new LevelGate[index + 1];
                for (int i = 0; i < index; i++)
                    m.boot.levelGates[i] = new LevelGate { levelNumber = 100 + i };
                m.boot.levelGates[index] = gate;
                m.config.gateBasePrice = 10;
                m.config.gatePriceStep = 0.25f;
                m.Data.ownedRecords.Clear();
                m.Data.markerIndex = -1;
                LevelContext.currentLevelIndex = gate.levelNumber;
            }

            public LevelGateScreen Show()
            {
                GameObject root = m.startup.Object("GateRoot");
                root.AddComponent<UIPanel>();
                GameObject go = m.startup.Object("Gate");
                go.transform.parent = root.transform;
                screen = go.AddComponent<LevelGateScreen>();
                screen.continueButton = Child<UIClickButton>(go, "Continue");
                screen.payButton = Child<UIClickButton>(go, "Pay");
                screen.countHelpButton = Child<UIClickButton>(go, "CountHelp");
                screen.levelHelpButton = Child<UIClickButton>(go, "LevelHelp");
                screen.countLabel = Child<UITextLabel>(go, "Count");
                screen.levelLabel = Child<UITextLabel>(go, "Level");
                screen.CloseButton = Child<UIClickButton>(go, "Close");
                screen.unmetColor = Color.red;
                screen.categoryNames = new[] { "Knights" };
                screen.Show();
                return screen;
            }

            private T Child<T>(GameObject parent, string name) where T : Component
            {
                GameObject go = new GameObject(name);
                go.transform.parent = parent.transform;
                if (typeof(T) == typeof(UIClickButton))
                    go.AddComponent<BoxCollider>();
                return typeof(T) == typeof(Transform) ? (T)(Component)go.transform : go.AddComponent<T>();
            }

            public void Dispose()
            {
                m.Dispose();
            }
        }

        [Test]
        public void ThePriceAndTheWaysFollowTheRequirements()
        {
            // owned (category, level) pairs; the gate; its index; price, count met, level met.
            var cases = new[] {
                new { owned = new[] { 1, 5, 1, 6 }, category = 1, count = 2, level = 5, index = 0, price = 0, countMet = true, levelMet = true },
                new { owned = new[] { 1, 5, 1, 2 }, category = 1, count = 2, level = 5, index = 2, price = 15, countMet = true, levelMet = false },
                new { owned = new[] { 1, 5, 1, 2 }, category = 1, count = 2, level = 5, index = 1, price = 12, countMet = true, levelMet = false },
                new { owned = new[] { 2, 9 }, category = 1, count = 1, level = 1, index = 0, price = 20, countMet = false, levelMet = false },
                new { owned = new[] { 2, 1, 3, 1 }, category = 0, count = 2, level = 0, index = 0, price = 0, countMet = true, levelMet = true },
            };
            foreach (var c in cases)
            {
                string what = "case " + string.Join(",", Array.ConvertAll(c.owned, x => x.ToString())) + " index " + c.index;
                using (Gate g = new Gate(new LevelGate { levelNumber = 2, category = c.category, requiredCount = c.count, requiredLevel = c.level }, c.index))
                {
                    for (int i = 0; i < c.owned.Length; i += 2)
                        g.m.Own("c" + i, c.owned[i], c.owned[i + 1]);
                    LevelGateScreen s = g.Show();
                    Assert.AreEqual(c.price, s.price, what + ": price");
                    Assert.IsTrue(s.countMet == c.countMet && s.levelMet == c.levelMet, what + ": requirements");
                    Assert.IsTrue(s.continueButton.IsEnabled == c.levelMet && s.payButton.IsEnabled == !c.levelMet, what + ": one way interactive");
                    Assert.AreEqual(!c.levelMet, s.CloseButton.gameObject.activeSelf, what + ": a free gate has no close button");
                    Assert.AreEqual(c.level > 0, s.levelLabel.gameObject.activeSelf, what + ": the level line");
                    Assert.AreEqual(!c.countMet, s.countLabel.Color == Color.red, what + ": the unmet colour");
                }
            }
        }

        [Test]
        public void OpeningPaysOnlyTheWayOnOffer()
        {
            using (Gate g = new Gate(new LevelGate { levelNumber = 2, requiredCount = 1, requiredLevel = 5 }, 0))
            {
                g.m.Own("a", 1, 1);
                g.m.Data.coins = 25;
                LevelGateScreen s = g.Show();
                Assert.AreEqual(10, s.price, "the level is unmet: one base price");
                s.OnContinueClicked();
                Assert.IsTrue(g.m.Data.markerIndex == -1 && LevelGateScreen.IsGateLocked(2), "continue does nothing while the level is unmet");
                s.OnPayClicked();
                Assert.IsTrue(g.m.Data.coins == 15 && g.m.Data.markerIndex == 2 && !LevelGateScreen.IsGateLocked(2), "paid and opened");
                Assert.IsTrue(!s.payButton.IsEnabled && !s.continueButton.IsEnabled, "the buttons stop answering");
                Assert.IsTrue(!s.CloseButton.GetComponent<UIClickButton>().IsEnabled, "the close button stops answering too");
            }
            using (Gate g = new Gate(new LevelGate { levelNumber = 2, requiredCount = 1, requiredLevel = 1 }, 0))
            {
                g.m.Own("a", 1, 1);
                g.m.Data.coins = 25;
                LevelGateScreen s = g.Show();
                s.OnPayClicked();
                Assert.IsTrue(g.m.Data.coins == 25 && g.m.Data.markerIndex == -1, "pay does nothing once the gate is free");
                // Through the button's forwarder, as a tap reaches it.
                UIEventForwarder.ObjectCallback click = UIEventForwarder.Get(s.continueButton.gameObject).onClick;
                Assert.IsTrue(click != null, "the continue button forwards its clicks");
                click(s.continueButton.gameObject);
                Assert.AreEqual(2, g.m.Data.markerIndex, "opened for free");
            }
        }

        [Test]
        public void ANegativeStepNeverPaysThePlayer()
        {
            using (Gate g = new Gate(new LevelGate { levelNumber = 3, requiredCount = 1, requiredLevel = 1 }, 3))
            {
                g.m.config.gatePriceStep = -1f;
                LevelGateScreen s = g.Show();
                Assert.AreEqual(0, s.price, "the price stays at 0");
            }
        }

        [Test]
        public void IsGateLockedReadsTheGatesAndTheOpenedMark()
        {
            using (Gate g = new Gate(new LevelGate { levelNumber = 4 }, 1))
            {
                Assert.IsTrue(LevelGateScreen.IsGateLocked(4) && !LevelGateScreen.IsGateLocked(5), "a gate at 4, none at 5");
                g.m.Data.markerIndex = 4;
                Assert.IsTrue(!LevelGateScreen.IsGateLocked(4), "at the opened mark: open");
                g.m.Data.markerIndex = 6;
                Assert.IsTrue(!LevelGateScreen.IsGateLocked(4), "below the opened mark: open");
            }
        }

        [Test]
        public void AScreenWithoutAGateClosesItself()
        {
            using (Gate g = new Gate(new LevelGate { levelNumber = 4 }, 0))
            {
                LevelContext.currentLevelIndex = 7;
                List<string> lines = GameStartup.StartupFixture.Logged(() => g.Show());
                Assert.AreEqual(1, GameStartup.StartupFixture.Count(lines, "Error: No gate stands at level 7"), "logged");
                Assert.IsTrue(g.screen.closed && !InputBlocker.IsLocked(), "closed, its lock given back");
            }
        }
    }
}
