using System;
using System.Collections.Generic;
using System.Globalization;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The player's profile in memory: the capped balance that refills over time, coins earned in a
    // daily window, the second balance, the resource counters, the unlocked ids, the owned items
    // and the lineup. The progress store keeps most of it, the wallet store the balance, its timer
    // and the coin window, which never travel to the cloud.
    public partial class PlayerData : IPlayerTallies, IBalanceTimer
    {
        public const string VersionKey = "Profile.Version";
        public const string UnlockedIdPrefix = "id:";
        public const string ResourceCountKey = "Profile.Resource";
        public const string ResourceTallyKey = "Profile.Tally";
        public const string OwnedRecordsKey = "Profile.Owned";
        public const string LineupKey = "Profile.Lineup";
        public const string EventsDisabledKey = "Profile.EventsDisabled";
        public const string ProgressFlag1Key = "Profile.ProgressFlag1";
        public const string ProgressFlag2Key = "Profile.ProgressFlag2";
        public const string SecondPromptDoneKey = "Profile.SecondPromptDone";
        public const string WalletFlag1Key = "Wallet.Flag1";
        public const string WalletFlag2Key = "Wallet.Flag2";
        public const string CoinsKey = "Profile.Coins";
        public const string CoinGrantCountKey = "Profile.CoinGrants";
        public const string CappedMaximumKey = "Profile.CappedMaximum";
        public const string SecondBalanceKey = "Profile.SecondBalance";
        public const string SecondMaximumKey = "Profile.SecondMaximum";
        public const string CappedBalanceKey = "Wallet.CappedBalance";
        public const string RefillStartKey = "Wallet.RefillStart";
        public const string MaximumRaiseCountKey = "Profile.MaximumRaises";
        public const string CappedResetCounterKey = "Profile.CappedResets";
        public const string CoinWindowStartKey = "Wallet.CoinWindowStart";
        public const string CoinsInWindowKey = "Wallet.CoinsInWindow";
        public const string MarkerIndexKey = "Profile.MarkerIndex";

        public const string LegacyVersion = "1";
        public const string CurrentVersion = "2";
        public const string LegacyUnlockPrefix = "Unlocked.";
        public const string RefillMessage = "OnCappedBalanceRefilled";
        public const string TimeTextKey = "refill.time";
        public const string TimeFormat = "00";

        public static bool DebugLog;

        public int[] resourceCounts;
        public int[] resourceTallies;
        public List<ItemRecord> ownedRecords;
        public List<ItemReward> lineupAssets;
        public List<ItemRecord> lineupRecords;
        public List<string> unlockedIds = new List<string>();
        public bool eventsDisabled;
        public bool progressFlag1;
        public bool progressFlag2;
        public bool secondPromptDone;
        public bool walletFlag1;
        public bool walletFlag2;
        public int coins;
        public int coinGrantCount;
        public int cappedMaximum;
        public int secondBalance;
        public int secondMaximum;
        public int cappedBalance;
        public DateTime refillStart;
        public int maximumRaiseCount;
        public int cappedResetCounter;
        public DateTime coinWindowStart = DateTime.MinValue;
        public int coinsInWindow;
        public float secondsToNextUnit;
        public bool legacyProfile;
        public int markerIndex;
        public int initialCappedMaximum;

        // Set while the last load found a profile of an earlier version but could not convert its
        // legacy unlocks (no catalogue to name them): the next save then keeps the stored version
        // label instead of writing the current one, so that a later load still converts them.
        // Stamping the current label here would lose those unlocks for good.
        private bool conversionPending;

        public PlayerData()
        {
            cappedBalance = -1;
            markerIndex = -1;
            AppBootstrap bootstrap = AppBootstrap.Instance;
            int kinds = bootstrap != null ? Math.Max(0, bootstrap.rewardKindCount) : DefaultResourceKinds;
            resourceCounts = new int[kinds];
            resourceTallies = new int[kinds];
            ownedRecords = new List<ItemRecord>();
            lineupAssets = new List<ItemReward>();
            lineupRecords = new List<ItemRecord>();
            initialCappedMaximum = Settings.initialCappedMaximum;
            cappedMaximum = initialCappedMaximum;
        }

        public const int DefaultResourceKinds = 4;
        public const int MaxRefillSteps = 100;

        // The tuning values: the scene's config, or its defaults when there is none.
        public struct Tuning
        {
            public int startingCoins, coinWindowCap, coinWindowLength, secondReserve, startingSecondMaximum,
                       initialCappedMaximum, refillPeriod;
        }

        public static Tuning Settings
        {
            get
            {
                GameConfig c = GameConfig.Instance;
                if (c != null)
                    return new Tuning { startingCoins = c.startingCoins, coinWindowCap = c.coinWindowCap,
                                        coinWindowLength = c.coinWindowLength, secondReserve = c.secondReserve,
                                        startingSecondMaximum = c.startingSecondMaximum,
                                        initialCappedMaximum = c.initialCappedMaximum, refillPeriod = c.refillPeriod };
                return new Tuning { startingCoins = 50, coinWindowCap = 40000, coinWindowLength = 86400, secondReserve = 3,
                                    startingSecondMaximum = 6, initialCappedMaximum = 20, refillPeriod = 1200 };
            }
        }

        // Sums saturate at the 32-bit limits instead of wrapping.
        public static int Saturate(long value)
        {
            return value > int.MaxValue ? int.MaxValue : value < int.MinValue ? int.MinValue : (int)value;
        }

        // The largest count a stored balance or counter keeps, and where the coins and resource
        // counters stop growing: far above what play earns, and small enough that every count
        // stays in range through the single-precision arithmetic of the counters that show it (a
        // float near 2^31 rounds past the 32-bit range).
        public const int MaxStoredCount = 1000000000;

        // A stored value outside its range (a damaged or foreign profile) is clamped into it, with
        // a warning naming the key.
        public static int ClampStored(string key, int value, int minimum, int maximum)
        {
            if (value >= minimum && value <= maximum)
                return value;
            int clamped = value < minimum ? minimum : maximum;
            Debug.LogWarning("The stored value " + value + " of \"" + key + "\" is outside " + minimum + ".." + maximum +
                             "; it is taken as " + clamped);
            return clamped;
        }

        private static string Indexed(string key, int index)
        {
            return key + index.ToString(CultureInfo.InvariantCulture);
        }

        // ---- Load and save ----

        public void Load(Persistence progress, Persistence wallet)
        {
            Debug.Log("Loading the player data");
            AppBootstrap bootstrap = AppBootstrap.Instance;
            Tuning settings = Settings;
            if (progress != null)
            {
                Migrate(progress);
                eventsDisabled = progress.Get(EventsDisabledKey, false);
                progressFlag1 = progress.Get(ProgressFlag1Key, false);
                progressFlag2 = progress.Get(ProgressFlag2Key, false);
                secondPromptDone = progress.Get(SecondPromptDoneKey, false);
                unlockedIds = progress.Get<List<string>>("UnlockedIds", null) ?? new List<string>();
                if (unlockedIds.RemoveAll(string.IsNullOrEmpty) > 0)
                    Debug.LogWarning("The stored unlocked ids (UnlockedIds) hold empty entries: they are left out");
                legacyProfile = progress.Get("LegacyProfile", false);
                cappedMaximum = ClampStored(CappedMaximumKey, progress.Get(CappedMaximumKey, initialCappedMaximum), 0, MaxStoredCount);
                maximumRaiseCount = progress.Get(MaximumRaiseCountKey, 0);
                cappedResetCounter = progress.Get(CappedResetCounterKey, 0);
                secondBalance = progress.Get(SecondBalanceKey, 0);
                secondMaximum = progress.Get(SecondMaximumKey, settings.startingSecondMaximum);
                coinGrantCount = progress.Get(CoinGrantCountKey, 0);
                coins = ClampStored(CoinsKey, progress.Get(CoinsKey, settings.startingCoins), 0, MaxStoredCount);
                secondBalance = ClampStored(SecondBalanceKey, secondBalance, 0, MaxStoredCount);
                for (int i = 0; i < resourceCounts.Length; i++)
                {
                    resourceCounts[i] = ClampStored(Indexed(ResourceCountKey, i), progress.Get(Indexed(ResourceCountKey, i), 0), 0, MaxStoredCount);
                    resourceTallies[i] = ClampStored(Indexed(ResourceTallyKey, i), progress.Get(Indexed(ResourceTallyKey, i), 0), 0, MaxStoredCount);
                }
                markerIndex = progress.Get(MarkerIndexKey, -1);
                ownedRecords = progress.Get<List<ItemRecord>>(OwnedRecordsKey, null) ?? new List<ItemRecord>();
                lineupAssets = progress.Get<List<ItemReward>>(LineupKey, null) ?? new List<ItemReward>();
                newCharacters = progress.Get<List<ItemRecord>>(NewCharactersKey, null) ?? new List<ItemRecord>();
                ClampOwnedLevels();
                DropUnresolved();
                RebuildLineup();
                if (bootstrap != null)
                {
                    GrantStarter(bootstrap.firstStarterReward as ItemReward);
                    Persons persons = Persons.Instance;
                    if (persons != null && persons.saveManager != null && persons.saveManager.GetOwnStage() > 4)
                        GrantStarter(bootstrap.secondStarterReward as ItemReward);
                }
            }
            if (wallet != null)
            {
                cappedBalance = ClampStored(CappedBalanceKey, wallet.Get(CappedBalanceKey, cappedMaximum), 0, Math.Max(0, cappedMaximum));
                refillStart = wallet.Get(RefillStartKey, ProfileClock.Now);
                coinsInWindow = wallet.Get(CoinsInWindowKey, 0);
                coinWindowStart = wallet.Get(CoinWindowStartKey, DateTime.MinValue);
                walletFlag1 = wallet.Get(WalletFlag1Key, false);
                walletFlag2 = wallet.Get(WalletFlag2Key, false);
            }
        }

        // An owned character's stored level outside 1..the highest level would show and play as
        // that level (its power wrapping past the 32-bit range); it is held into them like the
        // other stored counts, before any record is dropped, so that the warning's key is the
        // record's stored one.
        private void ClampOwnedLevels()
        {
            for (int i = 0; i < ownedRecords.Count; i++)
                if (ownedRecords[i] != null)
                    ownedRecords[i].level = ClampStored(Persistence.FieldKey(Persistence.ElementKey(OwnedRecordsKey, i), nameof(ItemRecord.level)),
                                                        ownedRecords[i].level, 1, MaxItemLevel);
        }

        // A stored record whose item the catalogue no longer holds has no target to ask about:
        // it is left out, as is a lineup slot without an owned record, so that the two lineup
        // lists stay one slot each. A damaged profile can list thousands: one line tells of them.
        private void DropUnresolved()
        {
            int records = ownedRecords.RemoveAll(r => r == null || r.asset == null || r.asset.target == null);
            if (records > 0)
                Debug.LogWarning(records + " owned item record(s) of the stored profile (" + OwnedRecordsKey +
                                 ") have no item of the catalogue: they are left out");
            int slots = lineupAssets.RemoveAll(a => a == null || IndexOfAsset(a) < 0);
            if (slots > 0)
                Debug.LogWarning(slots + " stored lineup slot(s) have no owned record: they are left out");
        }

        private void RebuildLineup()
        {
            lineupRecords = new List<ItemRecord>(lineupAssets.Count);
            foreach (ItemReward asset in lineupAssets)
            {
                int index = IndexOfAsset(asset);
                if (index >= 0)
                    lineupRecords.Add(ownedRecords[index]);
            }
        }

        private void GrantStarter(ItemReward starter)
        {
            if (starter == null || starter.target == null || HasItem(starter.target))
                return;
            AddItemRecord(starter, 1);
        }

        private void Migrate(Persistence progress)
        {
            conversionPending = false;
            string version = progress.Get(VersionKey, "");
            if (string.IsNullOrEmpty(version) && progress.Get(CappedMaximumKey, -1) != -1)
            {
                Debug.Log("A stored profile without a version: it is of the legacy format");
                progress.Set(VersionKey, LegacyVersion);
            }
            version = progress.Get(VersionKey, CurrentVersion);
            if (version == CurrentVersion)
                return;
            Debug.Log("Converting a profile of version " + version + " to version " + CurrentVersion);
            HintCatalog catalogue = HintCatalog.Instance;
            if (catalogue == null)
            {
                Debug.LogWarning("No legacy item catalogue in the scene: the profile's legacy unlocks are not converted");
                conversionPending = true;
                return;
            }
            // Added to what is stored, so that ids a later version stored are kept.
            List<string> ids = progress.Get<List<string>>("UnlockedIds", null) ?? new List<string>();
            foreach (HintEntry item in catalogue.AllHints)
            {
                if (item == null || string.IsNullOrEmpty(item.id))
                    continue;
                string id = UnlockedIdPrefix + item.id;
                if (PlayerPrefs.GetInt(LegacyUnlockPrefix + item.id, 0) != 0 && !ids.Contains(id))
                    ids.Add(id);
            }
            progress.Set("UnlockedIds", ids);
            progress.Set("LegacyProfile", true);
        }

        public void Save(Persistence progress, Persistence wallet)
        {
            Debug.Log("Saving the player data");
            if (progress != null)
            {
                if (!conversionPending)
                    progress.Set(VersionKey, CurrentVersion);
                progress.Set("UnlockedIds", unlockedIds);
                progress.Set("LegacyProfile", legacyProfile);
                progress.Set(EventsDisabledKey, eventsDisabled);
                progress.Set(ProgressFlag1Key, progressFlag1);
                progress.Set(ProgressFlag2Key, progressFlag2);
                progress.Set(SecondPromptDoneKey, secondPromptDone);
                progress.Set(SecondBalanceKey, secondBalance);
                progress.Set(SecondMaximumKey, secondMaximum);
                progress.Set(CoinsKey, coins);
                progress.Set(CoinGrantCountKey, coinGrantCount);
                progress.Set(MaximumRaiseCountKey, maximumRaiseCount);
                progress.Set(CappedResetCounterKey, cappedResetCounter);
                progress.Set(CappedMaximumKey, cappedMaximum);
                for (int i = 0; i < resourceCounts.Length; i++)
                {
                    progress.Set(Indexed(ResourceCountKey, i), resourceCounts[i]);
                    progress.Set(Indexed(ResourceTallyKey, i), resourceTallies[i]);
                }
                progress.Set(MarkerIndexKey, markerIndex);
                progress.Set(OwnedRecordsKey, ownedRecords);
                progress.Set(LineupKey, lineupAssets);
                progress.Set(NewCharactersKey, newCharacters);
                progress.Save();
            }
            if (wallet != null)
            {
                wallet.Set(CappedBalanceKey, cappedBalance);
                wallet.Set(RefillStartKey, refillStart);
                wallet.Set(CoinsInWindowKey, coinsInWindow);
                wallet.Set(CoinWindowStartKey, coinWindowStart);
                wallet.Set(WalletFlag1Key, walletFlag1);
                wallet.Set(WalletFlag2Key, walletFlag2);
                wallet.Save();
            }
        }

        public void ResetAll(Persistence progress, Persistence wallet)
        {
            Debug.Log("Resetting the whole player data");
            if (progress != null)
            {
                progress.Delete<List<string>>("UnlockedIds");
                progress.Delete<bool>("LegacyProfile");
                progress.Delete<bool>(EventsDisabledKey);
                progress.Delete<int>(CoinsInWindowKey);
                progress.Delete<bool>(ProgressFlag2Key);
                progress.Delete<bool>(SecondPromptDoneKey);
                progress.Delete<bool>(ProgressFlag1Key);
                progress.Delete<int>(CappedMaximumKey);
                progress.Delete<int>(MaximumRaiseCountKey);
                progress.Delete<int>(CappedResetCounterKey);
                progress.Delete<int>(SecondBalanceKey);
                progress.Delete<int>(SecondMaximumKey);
                progress.Delete<int>(CoinsKey);
                progress.Delete<int>(CoinGrantCountKey);
                for (int i = 0; i < resourceCounts.Length; i++)
                {
                    progress.Delete<int>(Indexed(ResourceCountKey, i));
                    progress.Delete<int>(Indexed(ResourceTallyKey, i));
                }
                progress.Delete<int>(MarkerIndexKey);
                progress.Delete<List<ItemRecord>>(OwnedRecordsKey);
                progress.Delete<List<ItemReward>>(LineupKey);
            }
            if (wallet != null)
            {
                wallet.Delete<int>(CappedBalanceKey);
                wallet.Delete<DateTime>(RefillStartKey);
                wallet.Delete<bool>(WalletFlag1Key);
                wallet.Delete<bool>(WalletFlag2Key);
            }
            Load(progress, wallet);
            Save(progress, wallet);
        }

        public void ResetUnlockedIds(Persistence progress)
        {
            if (progress != null)
            {
                progress.Delete<List<string>>("UnlockedIds");
                progress.Delete<bool>("LegacyProfile");
            }
            Load(progress, null);
            Save(progress, null);
        }

        public void ResetLineup(Persistence progress)
        {
            if (progress != null)
            {
                progress.Delete<List<ItemRecord>>(OwnedRecordsKey);
                progress.Delete<List<ItemReward>>(LineupKey);
            }
            Load(progress, null);
            Save(progress, null);
        }

        // ---- The capped balance ----

        public int GetCappedMaximum()
        {
            return cappedMaximum;
        }

        public void AddToMaximum(int delta, bool fill)
        {
            if (delta != 0)
                cappedMaximum = Saturate((long)cappedMaximum + delta);
            if (fill)
                cappedBalance = cappedMaximum;
            if (cappedBalance < cappedMaximum && cappedBalance >= (long)cappedMaximum - delta)
                StartRefillTimer();
        }

        public void SetMaximum(int value)
        {
            AddToMaximum(Saturate((long)value - cappedMaximum), false);
        }

        public bool TrySpendCurrency()
        {
            int cost = LevelContext.GetScaledCost(cappedMaximum);
            if (cappedBalance < cost)
            {
                RefillPopup.closeAfterPurchase = true;
                ShopScenes.Open(AppBootstrap.Instance != null ? AppBootstrap.Instance.refillScene : "");
                return false;
            }
            AddToCappedBalance(-cost);
            return true;
        }

        public void AddToCappedBalance(int delta)
        {
            long sum = (long)cappedBalance + delta;
            cappedBalance = (int)Math.Max(0L, Math.Min(sum, cappedMaximum));
            if (cappedBalance < cappedMaximum && (long)cappedBalance - delta >= cappedMaximum)
                StartRefillTimer();
        }

        public void Refill()
        {
            AddToCappedBalance(Saturate((long)cappedMaximum - cappedBalance));
        }

        public void ResetCappedBalance()
        {
            AddToCappedBalance(-cappedMaximum);
            SetMaximum(initialCappedMaximum);
            maximumRaiseCount = 0;
            cappedResetCounter = 0;
        }

        public void StartRefillTimer()
        {
            refillStart = ProfileClock.Now;
        }

        public void UpdateRefill()
        {
            if (cappedBalance == cappedMaximum || cappedBalance == -1)
                return;
            int period = Math.Max(1, Settings.refillPeriod);
            DateTime now = ProfileClock.Now;
            TimeSpan elapsed = now - refillStart;
            bool changed = false;
            if (elapsed.TotalSeconds < -600.0)
            {
                refillStart = now;
                elapsed = now - refillStart;
                changed = true;
            }
            // One unit per whole period offline, up to the maximum. A very long absence (or a
            // damaged stored maximum) is not walked unit by unit past the first units: the rest
            // is added at once, with the same end state.
            long units = Math.Min((long)Math.Floor(elapsed.TotalSeconds / period), (long)cappedMaximum - cappedBalance);
            for (long k = 0; k < units; k++)
            {
                changed = true;
                if (k == MaxRefillSteps)
                {
                    long rest = units - k;
                    AddToCappedBalance(Saturate(rest));
                    refillStart = refillStart.AddSeconds((double)rest * period);
                    GameUtils.BroadcastToChildren(RefillMessage, null);
                    break;
                }
                AddToCappedBalance(1);
                refillStart = refillStart.AddSeconds(period);
                GameUtils.BroadcastToChildren(RefillMessage, null);
            }
            elapsed = now - refillStart;
            secondsToNextUnit = cappedBalance >= cappedMaximum ? 0f : (float)(period - elapsed.TotalSeconds);
            if (changed && Persons.Instance != null && Persons.Instance.saveManager != null)
                Persons.Instance.saveManager.SavePlayerData();
        }

        public void UpdateRefillIfBelowMaximum()
        {
            if (cappedBalance < cappedMaximum)
                UpdateRefill();
            else
                secondsToNextUnit = 0f;
        }

        public float GetSecondsUntilFull()
        {
            if (secondsToNextUnit <= 0f)
                return 0f;
            long next = (long)cappedBalance + 1;
            long n = next < cappedMaximum ? cappedMaximum - next : 0;
            return secondsToNextUnit + n * Settings.refillPeriod;
        }

        public string FormatTimeText()
        {
            int minutes = (int)(secondsToNextUnit / 60f);
            int seconds = (int)(secondsToNextUnit % 60f);
            return Localization.Get(TimeTextKey, minutes.ToString(TimeFormat, CultureInfo.InvariantCulture),
                                    seconds.ToString(TimeFormat, CultureInfo.InvariantCulture));
        }

        // ---- The second balance ----

        public bool TrySpendSecondBalance(int amount)
        {
            if (amount < 0)
            {
                Debug.LogError("A negative spend of the second balance is refused: " + amount);
                return false;
            }
            if (amount == 0)
                return true;
            if ((long)secondBalance - amount < 0)
                return false;
            secondBalance -= amount;
            return true;
        }

        public void AddToSecondBalance(int amount)
        {
            if (amount != 0)
                secondBalance = Saturate(Math.Min((long)secondBalance + amount, secondMaximum));
        }

        public void SetSecondBalance(int value)
        {
            long d = (long)value - secondBalance;
            if (d > 0)
                AddToSecondBalance(Saturate(d));
            else if (d < 0)
                TrySpendSecondBalance(Saturate(-d));
        }

        public void ClearSecondBalance()
        {
            TrySpendSecondBalance(secondBalance);
        }

        public bool CanAddToSecondBalance(int amount)
        {
            return (long)secondBalance + amount < (long)secondMaximum - Settings.secondReserve;
        }

        public int GetFreeCapacity(int amount)
        {
            AppBootstrap bootstrap = AppBootstrap.Instance;
            int levels = bootstrap != null ? bootstrap.levelCount : 0;
            long limit = LevelContext.currentLevelIndex == levels - 1 ? 1 : Settings.secondReserve;
            long room = (long)secondMaximum - ((long)secondBalance + amount);
            return (int)Math.Max(Math.Min(limit, room), 0L);
        }

        // ---- Coins ----

        public bool TrySpendCoins(int amount)
        {
            if (amount < 0)
            {
                Debug.LogError("A negative spend of coins is refused: " + amount);
                return false;
            }
            if (amount == 0)
                return true;
            long left = (long)coins - amount;
            if (left < 0)
            {
                CurrencyShopPopup.missingAmount = Saturate(-left);
                ShopScenes.Open(AppBootstrap.Instance != null ? AppBootstrap.Instance.currencyShopScene : "");
                return false;
            }
            coins = (int)left;
            EventLog.SendCurrencySpent(amount);
            return true;
        }

        // The whole seconds since the window's start, in 64 bits: from the minimum date-time they
        // are far beyond a 32-bit count.
        private long SecondsInWindow()
        {
            return (long)Math.Floor((ProfileClock.Now - coinWindowStart).TotalSeconds);
        }

        public void AddCoins(int amount, bool track)
        {
            if (amount < 0)
            {
                Debug.LogError("Adding a negative amount of coins changes nothing: " + amount);
                return;
            }
            if (amount == 0)
                return;
            coins = (int)Math.Min((long)coins + amount, MaxStoredCount);
            EventLog.SendTimeState(amount);
            if (!track)
                return;
            if (SecondsInWindow() >= Settings.coinWindowLength)
            {
                coinWindowStart = ProfileClock.Now;
                coinsInWindow = amount;
            }
            else
                coinsInWindow = Saturate((long)coinsInWindow + amount);
        }

        public bool CanEarnCoins()
        {
            Tuning settings = Settings;
            return SecondsInWindow() >= settings.coinWindowLength || coinsInWindow <= settings.coinWindowCap;
        }

        public void SetCoins(int value)
        {
            long d = (long)value - coins;
            if (d > 0)
                AddCoins(Saturate(d), false);
            else if (d < 0)
                TrySpendCoins(Saturate(-d));
        }

        public void ClearCoins()
        {
            TrySpendCoins(coins);
            coinGrantCount = 0;
        }

        // ---- Resources (index -1 is the coins) ----

        public bool TrySpendResource(int index, int amount, ItemRecord record)
        {
            if (index == -1)
                return TrySpendCoins(amount);
            if (amount < 0)
            {
                Debug.LogError("A negative spend of resource " + index + " is refused: " + amount);
                return false;
            }
            if (resourceCounts[index] < amount)
            {
                MissingItemsPopup.context = record;
                ShopScenes.Open(AppBootstrap.Instance != null ? AppBootstrap.Instance.missingItemsScene : "");
                return false;
            }
            resourceCounts[index] -= amount;
            EventLog.SendResourceSpent(index, amount);
            return true;
        }

        public void AddToCounter(int index, int amount)
        {
            if (index == -1)
            {
                AddCoins(amount, false);
                return;
            }
            if (amount < 0)
            {
                Debug.LogError("Adding a negative amount to resource " + index + " changes nothing: " + amount);
                return;
            }
            resourceCounts[index] = (int)Math.Min((long)resourceCounts[index] + amount, MaxStoredCount);
            EventLog.SendCounterAdded(index, amount);
        }

        public int GetResource(int index)
        {
            return index == -1 ? coins : resourceCounts[index];
        }

        public bool HasItemCount(int index, int amount)
        {
            return GetResource(index) >= amount;
        }

        public void ClearResources()
        {
            for (int i = 0; i < resourceCounts.Length; i++)
                resourceCounts[i] = 0;
            for (int i = 0; i < resourceTallies.Length; i++)
                resourceTallies[i] = 0;
        }

        // ---- Unlocked ids ----

        public bool HasUnlockedId(string id)
        {
            return unlockedIds.Contains(UnlockedIdPrefix + id);
        }

        public void AddUnlockedId(string id)
        {
            SetUnlockedId(id, true);
        }

        public void SetUnlockedId(string id, bool unlocked)
        {
            string entry = UnlockedIdPrefix + id;
            if (unlocked)
            {
                if (!unlockedIds.Contains(entry))
                    unlockedIds.Add(entry);
            }
            else
                unlockedIds.Remove(entry);
        }

        public void SetMarkerIndex(int index)
        {
            markerIndex = index;
        }

        // The config's view of the counts it limits.
        public int CoinGrantCount { get { return coinGrantCount; } }
        public int MaximumRaiseCount { get { return maximumRaiseCount; } }

        public int ResourceTally(int kind)
        {
            return kind >= 0 && kind < resourceTallies.Length ? resourceTallies[kind] : 0;
        }
    }
}
