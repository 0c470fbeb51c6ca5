using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.GameMap
{
    public class RewardTableTests
    {
        // A live reward table over the map fixture's profile, with a fallback coin reward.
        private sealed class Table : IDisposable
        {
            public readonly MapFixture m = new MapFixture();
            public readonly RewardTable table;
            public readonly CoinReward fallback;
            private readonly RewardTable m_Previous = RewardTable.Instance;

            public Table(params RewardGroup[] groups)
            {
                RewardTable.Instance = null;
                fallback = m.profile.Asset<CoinReward>("Fallback");
                table = m.startup.Woken<RewardTable>("Table", t =>
                {
                    t.fallbackItem = fallback;
                    t.groups = groups;
                });
            }

            public void Dispose()
            {
                m.Dispose();
                RewardTable.Instance = m_Previous;
            }
        }

        private static RewardGroup Group(int rolls, params RewardEntry[] entries)
        {
            return new RewardGroup { rolls = rolls, entries = entries };
        }

        private static string Names(Reward[] rewards)
        {
            List<string> names = new List<string>();
            foreach (Reward r in rewards)
                names.Add(r.item.name + "x" + r.amount);
            names.Sort();
            return string.Join(",", names.ToArray());
        }

        [Test]
        public void DrawsPadAndDiscardToTheCount()
        {
            using (Table t = new Table(Group(2, new RewardEntry { item = null }), new RewardGroup { rolls = 1, chance = 0f }))
            {
                Assert.AreEqual("Fallbackx1,Fallbackx1,Fallbackx1,Fallbackx1", Names(t.table.Draw(4)), "groups that yield nothing");
                Assert.AreEqual(0, t.table.Draw(0).Length, "count 0");
                Assert.AreEqual(0, t.table.Draw(-3).Length, "a negative count draws none");
                t.table.fallbackItem = null;
                Assert.AreEqual(0, t.table.Draw(3).Length, "without a fallback item no padding");
            }
            using (Table t = new Table())
            {
                t.m.persons.saveManager.SetStage(1);
                CoinReward coins = t.m.profile.Asset<CoinReward>("Coins");
                t.table.groups = new[] { Group(5, new RewardEntry { item = coins, minAmount = 3, maxAmount = 3 }) };
                Assert.AreEqual("Coinsx3,Coinsx3", Names(t.table.Draw(2)), "spread 0, amounts 3: discarded down to the count");
            }
        }

        [Test]
        public void AmountsFollowTheLevelRoundedHalfToEven()
        {
            // level, min and max level and amount, spread value; amount.
            var cases = new[] {
                new { level = 1f, minL = 1f, maxL = 5f, minA = 2f, maxA = 10f, spread = 0f, amount = 2 },
                new { level = 3f, minL = 1f, maxL = 5f, minA = 2f, maxA = 10f, spread = 0f, amount = 6 },
                new { level = 9f, minL = 1f, maxL = 5f, minA = 2f, maxA = 10f, spread = 0f, amount = 18 },
                new { level = 2f, minL = 1f, maxL = 1f, minA = 7f, maxA = 4f, spread = 0f, amount = 4 },
                new { level = 1f, minL = 1f, maxL = 3f, minA = 2.5f, maxA = 9f, spread = 0f, amount = 2 },
                new { level = 1f, minL = 1f, maxL = 3f, minA = 3.5f, maxA = 9f, spread = 0f, amount = 4 },
                new { level = 1f, minL = 1f, maxL = 3f, minA = 1.4f, maxA = 9f, spread = 0f, amount = 1 },
                new { level = 1f, minL = 1f, maxL = 3f, minA = 0f, maxA = 9f, spread = 0f, amount = 1 },
                new { level = 1f, minL = 1f, maxL = 3f, minA = -5f, maxA = 9f, spread = 0f, amount = 1 },
                new { level = 1f, minL = 1f, maxL = 1f, minA = 10f, maxA = 10f, spread = 0.25f, amount = 12 },
                new { level = 1f, minL = 1f, maxL = 1f, minA = 10f, maxA = 10f, spread = -0.25f, amount = 8 },
            };
            foreach (var c in cases)
            {
                RewardEntry e = new RewardEntry { minLevel = c.minL, maxLevel = c.maxL, minAmount = c.minA, maxAmount = c.maxA };
                Assert.AreEqual(c.amount, RewardGroup.Amount(e, c.level, c.spread), "level " + c.level + " from " + c.minA);
            }
        }

        [Test]
        public void CandidatesFollowLevelsAndOfferRules()
        {
            using (Table t = new Table())
            {
                t.m.persons.saveManager.SetStage(3);
                CoinReward early = t.m.profile.Asset<CoinReward>("Early");
                CoinReward late = t.m.profile.Asset<CoinReward>("Late");
                CoinReward never = t.m.profile.Asset<CoinReward>("Never");
                t.table.groups = new[] { Group(3,
                    new RewardEntry { item = early, minLevel = 1, maxLevel = 3 },
                    new RewardEntry { item = late, minLevel = 4 },
                    new RewardEntry { item = never, chance = -1f }) };
                Assert.AreEqual("Earlyx1,Earlyx1,Earlyx1", Names(t.table.Draw(3)), "at 3 completed levels only the early entry");
                t.m.persons.saveManager.SetStage(4);
                Assert.AreEqual("Latex1,Latex1,Latex1", Names(t.table.Draw(3)), "at 4 only the late one");

                // Two groups offering one unique character: the second sees the first's reward.
                ItemReward unique = t.m.profile.Item("Hero", t.m.profile.Asset<ElementType>("Red"));
                RewardEntry e = new RewardEntry { item = unique };
                t.table.groups = new[] { Group(2, e), Group(1, e) };
                Assert.AreEqual("Fallbackx1,Fallbackx1,Herox1", Names(t.table.Draw(3)), "one unique reward a draw");
                t.m.Data.AddItemRecord(unique, 1);
                Assert.AreEqual("Fallbackx1,Fallbackx1,Fallbackx1", Names(t.table.Draw(3)), "an owned unique reward is not offered");

                // Balance rewards wait for room under the capped maximum; special rewards never come.
                CappedBalanceReward balance = t.m.profile.Asset<CappedBalanceReward>("Balance");
                SpecialRewardItem special = t.m.profile.Asset<SpecialRewardItem>("Special");
                t.table.groups = new[] { Group(1, new RewardEntry { item = balance }, new RewardEntry { item = special }) };
                t.m.Data.SetMaximum(5);
                t.m.Data.cappedBalance = 5;
                Assert.AreEqual("Fallbackx1", Names(t.table.Draw(1)), "a full capped balance");
                t.m.Data.cappedBalance = 4;
                Assert.AreEqual("Balancex1", Names(t.table.Draw(1)), "room for one more");

                // The limited kinds ask the config's grant limits.
                CountedCoinReward limited = t.m.profile.Asset<CountedCoinReward>("Limited");
                CappedMaximumReward raise = t.m.profile.Asset<CappedMaximumReward>("Raise");
                t.table.groups = new[] { Group(1, new RewardEntry { item = limited }, new RewardEntry { item = raise }) };
                IPlayerTallies tallies = GameConfig.Tallies;
                try
                {
                    GameConfig.Tallies = t.m.Data;
                    Assert.AreEqual("Fallbackx1", Names(t.table.Draw(1)), "no limits configured: nothing offered");
                    t.m.config.raiseLimits.Add(new LevelEntry { level = 1, value = 1 });
                    Assert.AreEqual("Raisex1", Names(t.table.Draw(1)), "below the raise limit");
                }
                finally
                {
                    GameConfig.Tallies = tallies;
                }
            }
        }

        [Test]
        public void ALaterTableDestroysItself()
        {
            using (Table t = new Table())
            {
                RewardTable second = t.m.startup.Woken<RewardTable>("Second", null);
                Assert.IsTrue(RewardTable.Instance == t.table && second == null, "the first table stays");
            }
        }
    }
}
