using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.GameProfile
{
    public class PlayerDataTests
    {
        private static PlayerData Fresh(ProfileFixture f, out Persistence progress, out Persistence wallet, NamedObjectGroup[] catalogue)
        {
            progress = new Persistence("P", catalogue);
            wallet = new Persistence("W");
            PlayerData data = new PlayerData();
            data.Load(progress, wallet);
            return data;
        }

        [Test]
        public void BalancesSpendAddAndOpenTheirShops()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                Persistence p, w;
                PlayerData data = Fresh(f, out p, out w, null);
                Assert.IsTrue(data.cappedBalance == 20 && data.cappedMaximum == 20 && data.coins == 50 && data.secondMaximum == 6, "a fresh profile");
                Assert.IsTrue(data.refillStart == f.now && data.coinWindowStart == DateTime.MinValue, "its timers");

                Assert.IsTrue(!data.TrySpendCoins(60) && data.coins == 50 && CurrencyShopPopup.missingAmount == 10, "a lack of coins records the missing amount");
                Assert.IsTrue(data.TrySpendCoins(30) && data.coins == 20 && f.analytics.Count("Coins:Spent") > 0, "a spend of coins is reported");
                List<string> lines = ProfileFixture.Logged(() =>
                {
                    Assert.IsTrue(!data.TrySpendCoins(-5) && data.coins == 20, "a negative spend of coins is refused");
                    Assert.IsTrue(!data.TrySpendSecondBalance(-1) && data.secondBalance == 0, "a negative spend of the second balance");
                    Assert.IsTrue(!data.TrySpendResource(0, -3, null) && data.resourceCounts[0] == 0, "a negative spend of a resource");
                    data.AddCoins(-7, true);
                    data.AddToCounter(1, -2);
                });
                Assert.IsTrue(data.coins == 20 && data.resourceCounts[1] == 0 && ProfileFixture.Count(lines, "Error") == 5, "negative adds change nothing, with an error each");
                data.AddCoins(int.MaxValue, false);
                Assert.AreEqual(PlayerData.MaxStoredCount, data.coins, "coin sums saturate at the stored bound");
                data.SetCoins(5);
                Assert.AreEqual(5, data.coins, "set through a spend");

                data.AddToSecondBalance(10);
                Assert.AreEqual(6, data.secondBalance, "the second balance stops at its maximum");
                Assert.IsTrue(!data.TrySpendSecondBalance(7) && data.TrySpendSecondBalance(2) && data.secondBalance == 4, "second balance spends");
                LevelContext.currentLevelIndex = 5;
                Assert.IsTrue(!data.CanAddToSecondBalance(0) && data.GetFreeCapacity(0) == 2, "capacity with the reserve");
                LevelContext.currentLevelIndex = -1;
                Assert.AreEqual(1, data.GetFreeCapacity(0), "the last level's limit (no level count: level -1 is the last)");

                data.AddToCounter(2, 4);
                Assert.IsTrue(!data.TrySpendResource(2, 5, null) && data.resourceCounts[2] == 4, "a lack of a resource");
                ItemRecord pending = new ItemRecord();
                data.TrySpendResource(2, 9, pending);
                Assert.IsTrue(MissingItemsPopup.context == pending && data.TrySpendResource(2, 4, null) && data.resourceCounts[2] == 0, "the record waits in the shop");
                data.AddToCounter(-1, 3);
                Assert.IsTrue(data.GetResource(-1) == 8 && data.HasItemCount(-1, 8) && !data.HasItemCount(-1, 9), "index -1 is the coins");
                data.AddToCounter(0, int.MaxValue);
                data.AddToCounter(0, 5);
                Assert.AreEqual(PlayerData.MaxStoredCount, data.resourceCounts[0], "counter sums saturate at the stored bound");
                Assert.AreEqual(3, ShopScenes.opened.Count, "one shop per lack");
            }
        }

        [Test]
        public void PlayingALevelSpendsItsScaledPrice()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                GameObject holder = f.Object("Config");
                holder.SetActive(false);
                GameConfig config = holder.AddComponent<GameConfig>();
                config.priceTable = new List<LevelEntry> { new LevelEntry { level = 1, value = 5 } };
                config.refillPeriod = 60;
                holder.SetActive(true);
                LevelDefinition level = f.Asset<LevelDefinition>("Level");
                level.priceMultiplier = 1.5f;
                LevelContext.currentLevelDef = level;
                LevelContext.currentLevelIndex = 0;
                Persistence p, w;
                PlayerData data = Fresh(f, out p, out w, null);
                Assert.IsTrue(data.TrySpendCurrency() && data.cappedBalance == 12, "the table's price times the level's multiplier, halves to even");
                data.AddToCappedBalance(-10);
                Assert.IsTrue(!data.TrySpendCurrency() && data.cappedBalance == 2 && RefillPopup.closeAfterPurchase && ShopScenes.opened.Count == 1, "a lack opens the refill shop");
                f.now = f.now.AddSeconds(61);
                data.UpdateRefill();
                Assert.AreEqual(3, data.cappedBalance, "the config's refill period");
                level.priceMultiplier = -3f;
                Assert.IsTrue(data.TrySpendCurrency() && data.cappedBalance == 3, "a negative price pays nothing back");
                level.priceMultiplier = 1e30f;
                Assert.IsTrue(!data.TrySpendCurrency() && data.cappedBalance == 3, "a price beyond any integer is the maximum");
                data.Refill();
                Assert.IsTrue(data.TrySpendCurrency() && data.cappedBalance == 0, "which a full balance pays");
                LevelContext.currentLevelDef = null;
            }
        }

        [Test]
        public void TheCappedBalanceRefillsByWholePeriods()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                Persistence p, w;
                PlayerData data = Fresh(f, out p, out w, null);
                DateTime t0 = f.now;
                data.AddToCappedBalance(-1);
                Assert.IsTrue(data.cappedBalance == 19 && data.refillStart == t0, "the first spend starts the timer");
                f.now = t0.AddSeconds(100);
                data.AddToCappedBalance(-1);
                Assert.AreEqual(t0, data.refillStart, "a spend below the maximum does not restart it");
                f.now = t0.AddSeconds(1300);
                data.UpdateRefill();
                Assert.IsTrue(data.cappedBalance == 19 && data.refillStart == t0.AddSeconds(1200), "one period: one unit, the start advanced by one period");
                Assert.IsTrue(SceneHelperFixtureNear(data.secondsToNextUnit, 1100f) && SceneHelperFixtureNear(data.GetSecondsUntilFull(), 1100f), "seconds to the next unit and until full");
                Assert.AreEqual(Localization.Get(PlayerData.TimeTextKey, "18", "20"), data.FormatTimeText(), "the time text's minutes and seconds");
                data.AddToCappedBalance(-10);
                f.now = t0.AddSeconds(1200 + 3 * 1200 + 5);
                data.UpdateRefill();
                Assert.IsTrue(data.cappedBalance == 12 && data.refillStart == t0.AddSeconds(4800), "three periods offline: three units");
                f.now = t0.AddSeconds(1200 * 100);
                data.UpdateRefill();
                Assert.IsTrue(data.cappedBalance == 20 && data.secondsToNextUnit == 0f && data.GetSecondsUntilFull() == 0f, "capped at the maximum");

                data.AddToCappedBalance(-5);
                DateTime start = data.refillStart;
                f.now = start.AddSeconds(-599);
                data.UpdateRefill();
                Assert.AreEqual(start, data.refillStart, "the clock back by 599 s keeps the start");
                f.now = start.AddSeconds(-601);
                data.UpdateRefill();
                Assert.AreEqual(start.AddSeconds(-601), data.refillStart, "back by 601 s restarts the interval at now");

                data.AddToCappedBalance(int.MaxValue);
                Assert.AreEqual(20, data.cappedBalance, "a large grant fills, never wraps");
                data.AddToMaximum(int.MaxValue, false);
                Assert.AreEqual(int.MaxValue, data.cappedMaximum, "the maximum saturates");
                data.ResetCappedBalance();
                Assert.IsTrue(data.cappedBalance == 0 && data.cappedMaximum == 20 && data.maximumRaiseCount == 0, "the balance's reset");
                data.Refill();
                Assert.AreEqual(20, data.cappedBalance, "a refill fills");
                LevelContext.currentLevelDef = null;
                data.cappedBalance = -1;
                data.UpdateRefill();
                Assert.AreEqual(-1, data.cappedBalance, "an unloaded balance does not refill");
            }
        }

        private static bool SceneHelperFixtureNear(float a, float b)
        {
            return Math.Abs(a - b) < 0.01f;
        }

        [Test]
        public void TheCoinWindowOpensCountsAndRestarts()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                Persistence p, w;
                PlayerData data = Fresh(f, out p, out w, null);
                DateTime t0 = f.now;
                data.AddCoins(30000, true);
                Assert.IsTrue(data.coinWindowStart == t0 && data.coinsInWindow == 30000, "the first tracked earning opens a window");
                f.now = t0.AddSeconds(3600);
                data.AddCoins(10001, true);
                Assert.IsTrue(data.coinsInWindow == 40001 && !data.CanEarnCoins(), "past the cap inside the window");
                data.AddCoins(5, false);
                Assert.AreEqual(40001, data.coinsInWindow, "untracked coins do not count");
                f.now = t0.AddSeconds(86400);
                Assert.IsTrue(data.CanEarnCoins(), "the window's length passed");
                data.AddCoins(7, true);
                Assert.IsTrue(data.coinWindowStart == f.now && data.coinsInWindow == 7, "a new window");
                data.AddCoins(40000 - 7, true);
                Assert.IsTrue(data.CanEarnCoins(), "at the cap exactly it may still earn");
            }
        }

        [Test]
        public void MigrationAndResetsKeepWhatTheyShould()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                GameObject catalogueObject = f.Object("Catalogue");
                catalogueObject.SetActive(false);
                HintCatalog catalogue = catalogueObject.AddComponent<HintCatalog>();
                catalogue.hint1 = new HintEntry { id = "h1" };
                catalogue.firstLevelHint = new HintEntry { id = "h2" };
                catalogue.hintA = new HintEntry { id = "h3" };
                catalogueObject.SetActive(true);
                PlayerPrefs.SetInt(PlayerData.LegacyUnlockPrefix + "h1", 1);
                PlayerPrefs.SetInt(PlayerData.LegacyUnlockPrefix + "h3", 2);
                Persistence p, w;

                PlayerData fresh = Fresh(f, out p, out w, null);
                Assert.IsTrue(!fresh.legacyProfile && fresh.unlockedIds.Count == 0, "no version and no stored maximum: a fresh profile is not converted");
                fresh.Save(p, w);
                Assert.AreEqual(PlayerData.CurrentVersion, PlayerPrefs.GetString(PlayerData.VersionKey, ""), "a save writes the current label");
                PlayerData again = Fresh(f, out p, out w, null);
                Assert.IsTrue(!again.legacyProfile, "the current label is not converted");

                ProfileFixture.ClearPreferences();
                PlayerPrefs.SetInt(PlayerData.LegacyUnlockPrefix + "h1", 1);
                PlayerPrefs.SetInt(PlayerData.LegacyUnlockPrefix + "h3", 2);
                PlayerPrefs.SetInt(PlayerData.CappedMaximumKey, 25);
                PlayerData legacy = Fresh(f, out p, out w, null);
                Assert.IsTrue(legacy.legacyProfile && string.Join(",", legacy.unlockedIds.ToArray()) == "id:h1,id:h3", "no version and a stored maximum: converted once");
                Assert.IsTrue(legacy.HasUnlockedId("h1") && !legacy.HasUnlockedId("h2") && legacy.cappedMaximum == 25, "the converted ids");

                ProfileFixture.ClearPreferences();
                PlayerPrefs.SetInt(PlayerData.LegacyUnlockPrefix + "h3", 1);
                PlayerPrefs.SetString(PlayerData.VersionKey, "9");
                p = new Persistence("P");
                p.Set("UnlockedIds", new List<string> { "id:later" });
                PlayerData later = Fresh(f, out p, out w, null);
                Assert.AreEqual("id:later,id:h3", string.Join(",", later.unlockedIds.ToArray()), "another label: converted ids are added, stored ids kept");

                VantuEngine.Object.DestroyImmediate(catalogueObject);
                ProfileFixture.ClearPreferences();
                PlayerPrefs.SetString(PlayerData.VersionKey, PlayerData.LegacyVersion);
                PlayerPrefs.SetInt(PlayerData.LegacyUnlockPrefix + "h1", 1);
                List<string> lines = null;
                PlayerData none = null;
                lines = ProfileFixture.Logged(() => none = Fresh(f, out p, out w, null));
                Assert.IsTrue(!none.legacyProfile && none.unlockedIds.Count == 0 && ProfileFixture.Count(lines, "No legacy item catalogue") == 1, "no catalogue: nothing converted, one warning");
                none.Save(p, w);
                Assert.AreEqual(PlayerData.LegacyVersion, PlayerPrefs.GetString(PlayerData.VersionKey, ""), "an unconverted profile keeps its label through a save");
                GameObject lateObject = f.Object("LateCatalogue");
                lateObject.SetActive(false);
                lateObject.AddComponent<HintCatalog>().hint1 = new HintEntry { id = "h1" };
                lateObject.SetActive(true);
                PlayerData late = Fresh(f, out p, out w, null);
                Assert.IsTrue(late.legacyProfile && string.Join(",", late.unlockedIds.ToArray()) == "id:h1", "a later load with the catalogue converts");
                late.Save(p, w);
                Assert.AreEqual(PlayerData.CurrentVersion, PlayerPrefs.GetString(PlayerData.VersionKey, ""), "the converted profile is saved at the current label");
                VantuEngine.Object.DestroyImmediate(lateObject);

                ProfileFixture.ClearPreferences();
                PlayerData data = Fresh(f, out p, out w, null);
                data.AddCoins(100, true);
                data.AddToCappedBalance(-3);
                data.walletFlag1 = data.progressFlag1 = true;
                data.AddUnlockedId("x");
                data.Save(p, w);
                DateTime window = data.coinWindowStart;
                data.ResetAll(p, w);
                Assert.IsTrue(data.coins == 50 && data.cappedBalance == 20 && !data.walletFlag1 && !data.progressFlag1 && data.unlockedIds.Count == 0, "the whole reset");
                Assert.IsTrue(data.coinWindowStart == window && data.coinsInWindow == 0, "it keeps the window's start and clears its coins across the stores");
                data.AddUnlockedId("y");
                data.AddToCounter(0, 3);
                data.Save(p, w);
                data.ResetUnlockedIds(p);
                Assert.IsTrue(data.unlockedIds.Count == 0 && data.resourceCounts[0] == 3, "the unlocked ids' reset keeps the rest");
            }
        }

        [Test]
        public void ItemsAndTheLineupStayInStep()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                ElementType fire = f.Asset<ElementType>("Fire"), water = f.Asset<ElementType>("Water");
                ItemReward a = f.Item("A", fire), b = f.Item("B", fire), c = f.Item("C", water), d = f.Item("D", fire);
                NamedObjectGroup[] catalogue = ProfileFixture.Catalogue(a, b, c, d);
                Persistence p, w;
                PlayerData data = Fresh(f, out p, out w, catalogue);
                ItemRecord a1 = data.AddItemRecord(a, 1);
                ItemRecord c1 = data.AddItemRecord(c, 2);
                ItemRecord b1 = data.AddItemRecord(b, 1);
                Assert.IsTrue(data.ContainsEntry(a1) && data.ContainsEntry(c1) && !data.ContainsEntry(b1), "the first record of a group joins the lineup, the second does not");
                ItemRecord a3 = data.AddItemRecord(a, 3);
                data.AddItemRecord(a, 2);
                data.AddItemRecord(d, 1);
                Assert.IsTrue(data.GetTopRecordForTarget(a.target) == a3 && data.GetLevelOfTarget(a.target) == 1 && data.IndexOfItem(c.target) == 1, "the top record of a target owned at levels 1, 3, 2");
                Assert.AreEqual(5, data.GetRecordsForGroup(fire).Count, "records of a group");
                List<ItemRecord> tops = data.GetTopRecordsForGroup(fire);
                Assert.IsTrue(tops.Count == 3 && tops[2] == a3, "the top records of a group, sorted");
                List<ItemRecord> all = data.GetTopRecordsOfAllGroups(false);
                Assert.IsTrue(all.Count == 4 && all[3] == c1, "groups in first-occurrence order when unsorted");
                Assert.IsTrue(data.GetTopRecordsOfAllGroups(true)[3] == a3, "sorted over all groups");
                Assert.IsTrue(data.FindRecordWithSameKind(b1) == a1 && data.HaveSameTarget(a1, a3) && !data.HaveSameTarget(a1, b1), "same kind and same target");

                // Owned: a1, c1, b1, a3, a2, d1. The fire slot holds a1 (index 0).
                List<string> walk = new List<string>();
                for (int i = 0; i < 5; i++)
                {
                    data.CycleLineupSlot(fire);
                    ItemRecord r = data.GetLineupRecordForGroup(fire);
                    walk.Add(r.asset.name + r.level);
                    Assert.IsTrue(data.lineupAssets.Count == data.lineupRecords.Count && data.lineupAssets[data.IndexInLineupByGroup(fire)] == r.asset, "the two lineup lists in step");
                }
                Assert.AreEqual("B1,A3,A2,D1,A1", string.Join(",", walk.ToArray()), "the cycle walks from the slot's own record and wraps");
                data.CycleLineupSlot(water);
                Assert.IsTrue(data.GetLineupRecordForGroup(water) == c1, "a single record of a group stays");

                data.Save(p, w);
                PlayerData back = new PlayerData();
                back.Load(new Persistence("P", catalogue), new Persistence("W"));
                Assert.IsTrue(back.ownedRecords.Count == 6 && back.lineupRecords.Count == 2 && back.lineupRecords[0].asset == c && back.lineupRecords[1].asset == a, "the lineup comes back from its assets");
                List<string> lines = ProfileFixture.Logged(() =>
                {
                    back = new PlayerData();
                    back.Load(new Persistence("P", ProfileFixture.Catalogue(a, b, d)), new Persistence("W"));
                });
                Assert.IsTrue(back.ownedRecords.Count == 5 && back.lineupAssets.Count == 1 && back.lineupRecords.Count == 1, "an item the catalogue lost is left out, and its lineup slot");
                Assert.IsTrue(ProfileFixture.Count(lines, "\"C\"") >= 1, "the warning names the stored text");

                data.RemoveAllForTarget(a.target);
                Assert.IsTrue(!data.HasItem(a.target) && !data.IsGroupInLineup(fire) && data.lineupRecords.Count == 1, "removing a target from all three lists");
            }
        }

        [Test]
        public void UpgradesPayWholeOrNothing()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                ElementType fire = f.Asset<ElementType>("Fire");
                ItemReward a = f.Item("A", fire);
                a.target.levelTable = new[] {
                    new TeamLevelEntry { requirements = new[] { new LevelRequirement { resource = 0, amount = 3 }, new LevelRequirement { resource = -1, amount = 10 } } },
                    new TeamLevelEntry { requirements = new[] { new LevelRequirement { resource = 1, amount = 2 }, new LevelRequirement { resource = 1, amount = 2 } } },
                };
                Persistence p, w;
                PlayerData data = Fresh(f, out p, out w, ProfileFixture.Catalogue(a));
                ItemRecord r = data.AddItemRecord(a, 1);
                data.AddToCounter(0, 3);
                Assert.IsTrue(data.CanUpgrade(r) && data.Upgrade(r), "the first upgrade");
                Assert.IsTrue(r.level == 2 && data.resourceCounts[0] == 0 && data.coins == 40, "it spends every requirement, coins included, and rises by one");
                data.AddToCounter(1, 3);
                Assert.IsTrue(!data.CanUpgrade(r) && !data.Upgrade(r), "two requirements of one resource are summed");
                Assert.IsTrue(r.level == 2 && data.resourceCounts[1] == 3 && MissingItemsPopup.context == r, "nothing spent, the record pending");
                data.AddToCounter(1, 1);
                Assert.IsTrue(data.Upgrade(r) && r.level == 3 && data.resourceCounts[1] == 0, "both paid together");
                ShopScenes.Reset();
                Assert.IsTrue(!data.CanUpgrade(r) && !data.Upgrade(r) && MissingItemsPopup.context == null, "no entry for the level: no upgrade, no shop");
                r.level = 20;
                Assert.IsTrue(!data.CanUpgradeNow(r) && !data.CanUpgrade(r) && !data.IsBelowMaxLevel(r), "at the maximum level");
                r.level = 0;
                Assert.IsTrue(!data.CanUpgrade(r), "a level below the first entry");
                Assert.IsTrue(f.analytics.Count("ItemUsed") > 0, "the upgrade is reported");
            }
        }

        // A stored count that names missing elements reads them as empty entries, which are left
        // out (one warning), and the next save writes only the others; a count that is no count
        // reads as no list; a lineup entry the catalogue does not know is dropped with a warning
        // naming it, the others kept.
        [Test]
        public void DamagedStoredListsKeepWhatIsStored()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                ElementType fire = f.Asset<ElementType>("Fire"), water = f.Asset<ElementType>("Water");
                ItemReward a = f.Item("A", fire), c = f.Item("C", water);
                NamedObjectGroup[] catalogue = ProfileFixture.Catalogue(a, c);
                Persistence p, w;
                PlayerData data = Fresh(f, out p, out w, catalogue);
                data.AddItemRecord(a, 1);
                data.AddItemRecord(c, 2);
                data.AddUnlockedId("x");
                data.AddUnlockedId("y");
                data.Save(p, w);
                string lineup0 = Persistence.ElementKey(PlayerData.LineupKey, 0), lineup1 = Persistence.ElementKey(PlayerData.LineupKey, 1);
                object[][] cases = {
                    new object[] { "a count of a million", (Action)(() => PlayerPrefs.SetInt(Persistence.CountKey(PlayerData.OwnedRecordsKey), 1000000)), "AC", null },
                    new object[] { "unlocks counted past their entries", (Action)(() => PlayerPrefs.SetInt(Persistence.CountKey("UnlockedIds"), 5)), "AC", null },
                    new object[] { "a lineup counted past its entries", (Action)(() => PlayerPrefs.SetInt(Persistence.CountKey(PlayerData.LineupKey), 7)), "AC", null },
                    new object[] { "an unknown lineup entry", (Action)(() => PlayerPrefs.SetString(lineup0, "No Such Item")), "C", "No Such Item" },
                    new object[] { "a lineup count of -1", (Action)(() => PlayerPrefs.SetInt(Persistence.CountKey(PlayerData.LineupKey), -1)), "", null },
                    new object[] { "a lineup count of text", (Action)(() => PlayerPrefs.SetString(Persistence.CountKey(PlayerData.LineupKey), "two")), "", "Profile.Lineup" },
                    new object[] { "a lineup entry of odd bytes", (Action)(() => PlayerPrefs.SetString(lineup1, "\uFFFE\uFFFF")), "A", "Profile.Lineup#1" },
                };
                foreach (object[] row in cases)
                {
                    string what = (string)row[0];
                    data.Save(p, w);
                    ((Action)row[1])();
                    PlayerData back = null;
                    List<string> lines = ProfileFixture.Logged(() =>
                    {
                        back = new PlayerData();
                        back.Load(new Persistence("P", catalogue), new Persistence("W"));
                    });
                    Assert.AreEqual(2, back.ownedRecords.Count, what + ": the owned records");
                    Assert.AreEqual("x,y", string.Join(",", back.unlockedIds.ToArray()).Replace(PlayerData.UnlockedIdPrefix, ""), what + ": the unlocks");
                    string kept = "";
                    foreach (ItemRecord r in back.lineupRecords)
                        kept += r.asset.name;
                    Assert.AreEqual((string)row[2], kept, what + ": the lineup");
                    Assert.IsTrue(row[3] == null || ProfileFixture.Count(lines, (string)row[3]) >= 1, what + ": a warning names " + row[3] + " in " + string.Join(" | ", lines.ToArray()));
                    back.Save(new Persistence("P", catalogue), new Persistence("W"));
                    Assert.AreEqual(2, PlayerPrefs.GetInt(Persistence.CountKey(PlayerData.OwnedRecordsKey), -9), what + ": the saved owned count");
                    Assert.AreEqual(2, PlayerPrefs.GetInt(Persistence.CountKey("UnlockedIds"), -9), what + ": the saved unlocks count");
                    Assert.AreEqual(kept.Length, PlayerPrefs.GetInt(Persistence.CountKey(PlayerData.LineupKey), -9), what + ": the saved lineup count");
                    Assert.IsTrue(!PlayerPrefs.HasKey(Persistence.ElementKey(PlayerData.LineupKey, kept.Length)), what + ": no element past the saved count");
                    // No operation on the lineup it was given throws.
                    back.CycleLineupSlot(fire);
                    back.RemoveFromLineup(water);
                    back.RemoveFromLineup(water);
                }
            }
        }

        // A stored level outside 1..the highest level is held into them on load with a warning
        // naming its key, and saved back so; the highest level is the character settings' one.
        [Test]
        public void StoredLevelsAreHeldIntoTheCharactersLevels()
        {
            CharacterSettings previous = CharacterSettings.instance;
            using (ProfileFixture f = new ProfileFixture())
            {
                try
                {
                    CharacterSettings.instance = null;
                    f.Object("Characters").AddComponent<CharacterSettings>().maxItemLevel = 12;
                    ElementType fire = f.Asset<ElementType>("Fire"), water = f.Asset<ElementType>("Water");
                    ItemReward a = f.Item("A", fire), c = f.Item("C", water);
                    NamedObjectGroup[] catalogue = ProfileFixture.Catalogue(a, c);
                    Persistence p, w;
                    PlayerData data = Fresh(f, out p, out w, catalogue);
                    data.AddItemRecord(a, 1);
                    data.AddItemRecord(c, 1);
                    data.Save(p, w);
                    string key0 = "~$Profile.Owned#0.level", key1 = "~$Profile.Owned#1.level";
                    int[][] cases = { new[] { int.MaxValue, 12 }, new[] { -1, 1 }, new[] { 0, 1 }, new[] { 13, 12 }, new[] { 12, 12 }, new[] { 1, 1 } };
                    foreach (int[] row in cases)
                    {
                        PlayerPrefs.SetInt(key0, row[0]);
                        PlayerPrefs.SetInt(key1, 7);
                        PlayerData back = null;
                        List<string> lines = ProfileFixture.Logged(() =>
                        {
                            back = new PlayerData();
                            back.Load(new Persistence("P", catalogue), new Persistence("W"));
                        });
                        Assert.IsTrue(back.ownedRecords[0].level == row[1] && back.ownedRecords[1].level == 7, "level " + row[0]);
                        Assert.IsTrue(back.lineupRecords[0].level == row[1], "level " + row[0] + ": the lineup's record");
                        Assert.AreEqual(row[0] == row[1] ? 0 : 1, ProfileFixture.Count(lines, "of \"" + key0 + "\" is outside 1..12"), "level " + row[0] + " told");
                        Assert.AreEqual(0, ProfileFixture.Count(lines, key1), "level 7 untold");
                        back.Save(new Persistence("P", catalogue), new Persistence("W"));
                        Assert.AreEqual(row[1], PlayerPrefs.GetInt(key0, -9), "level " + row[0] + " saved back");
                    }
                }
                finally
                {
                    CharacterSettings.instance = previous;
                }
            }
        }

        // A group without a lineup record refuses the cycle and the removal with an error and
        // changes nothing.
        [Test]
        public void LineupOperationsOnAGroupWithoutARecordAreRefused()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                ElementType fire = f.Asset<ElementType>("Fire"), water = f.Asset<ElementType>("Water");
                ItemReward a = f.Item("A", fire), b = f.Item("B", fire), c = f.Item("C", water);
                Persistence p, w;
                PlayerData data = Fresh(f, out p, out w, ProfileFixture.Catalogue(a, b, c));
                data.AddItemRecord(a, 1);
                data.AddItemRecord(b, 1);
                data.AddItemRecord(c, 1);
                data.RemoveFromLineup(fire);
                Action[] refused = { () => data.CycleLineupSlot(fire), () => data.RemoveFromLineup(fire) };
                foreach (Action operation in refused)
                {
                    List<string> lines = ProfileFixture.Logged(operation);
                    Assert.IsTrue(ProfileFixture.Count(lines, "has no lineup record") == 1, "refused with an error: " + string.Join(" | ", lines.ToArray()));
                    Assert.IsTrue(data.lineupAssets.Count == 1 && data.lineupRecords.Count == 1 && data.lineupAssets[0] == c, "nothing changed");
                }
            }
        }

        // Stored balances and counters outside their ranges are clamped on load with a warning;
        // additions saturate.
        [Test]
        public void StoredBalancesAreClampedAndAdditionsSaturate()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                PlayerPrefs.SetInt(PlayerData.CoinsKey, int.MaxValue);
                PlayerPrefs.SetInt(PlayerData.CappedMaximumKey, int.MaxValue);
                PlayerPrefs.SetInt(PlayerData.CappedBalanceKey, -1);
                PlayerPrefs.SetInt(PlayerData.ResourceCountKey + "0", -5);
                PlayerPrefs.SetInt(PlayerData.SecondBalanceKey, int.MinValue);
                PlayerData data = null;
                List<string> lines = ProfileFixture.Logged(() =>
                {
                    data = new PlayerData();
                    data.Load(new Persistence("P"), new Persistence("W"));
                });
                Assert.IsTrue(data.coins == PlayerData.MaxStoredCount && data.cappedMaximum == PlayerData.MaxStoredCount, "coins and maximum held to the bound");
                Assert.IsTrue(data.cappedBalance == 0 && data.resourceCounts[0] == 0 && data.secondBalance == 0, "a negative balance and counters held to 0");
                foreach (string key in new[] { PlayerData.CoinsKey, PlayerData.CappedMaximumKey, PlayerData.CappedBalanceKey, PlayerData.ResourceCountKey + "0", PlayerData.SecondBalanceKey })
                    Assert.IsTrue(ProfileFixture.Count(lines, "\"" + key + "\"") == 1, "a warning names " + key);
                PlayerPrefs.SetInt(PlayerData.CappedMaximumKey, 20);
                PlayerPrefs.SetInt(PlayerData.CappedBalanceKey, 25);
                data.Load(new Persistence("P"), new Persistence("W"));
                Assert.AreEqual(20, data.cappedBalance, "a balance above its maximum is held to it");
                data.coins = PlayerData.MaxStoredCount - 1;
                data.AddCoins(5, false);
                data.AddToCounter(0, int.MaxValue);
                data.AddToCounter(0, int.MaxValue);
                Assert.IsTrue(data.coins == PlayerData.MaxStoredCount && data.resourceCounts[0] == PlayerData.MaxStoredCount, "coins and counters saturate at the bound");
                GameFlow flow = f.Object("Flow").AddComponent<GameFlow>();
                flow.rewardCounts = new int[2];
                flow.AddReward(1, int.MaxValue);
                flow.AddReward(1, int.MaxValue);
                flow.AddEarnedCurrency(int.MaxValue);
                flow.AddEarnedCurrency(1);
                Assert.IsTrue(flow.rewardCounts[1] == int.MaxValue && flow.earnedCurrency == int.MaxValue, "level counters saturate");
            }
        }
    }
}
