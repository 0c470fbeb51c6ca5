using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;
using Random = VantuEngine.Random;

namespace Game
{
    // A reward drawn from the table: what it grants and how much.
    public class Reward
    {
        public RewardAsset item;
        public int amount;

        public Reward()
        {
        }

        public Reward(RewardAsset item, int amount)
        {
            this.item = item;
            this.amount = amount;
        }

        public void Grant()
        {
            if (item != null)
                item.Grant(amount);
        }
    }

    // A candidate of a group: its item, the levels it is offered at, the amount at both ends of
    // that range, its chance of taking part and the relative spread of its amount.
    [Serializable]
    public class RewardEntry
    {
        public RewardAsset item;
        public float minLevel = 1f;
        public float maxLevel = 1000f;
        public float minAmount = 1f;
        public float maxAmount = 1f;
        public float chance = 1f;
        public float spread;
    }

    // A weighted list of candidates rolled a number of times; each roll adds exactly one reward.
    [Serializable]
    public class RewardGroup
    {
        public RewardEntry[] entries = new RewardEntry[0];
        public float chance = 1f;
        public int rolls = 1;

        public void AddRewards(List<Reward> list, float level)
        {
            level += 1f;
            RewardAsset fallbackItem = RewardTable.Instance != null ? RewardTable.Instance.fallbackItem : null;
            List<RewardEntry> candidates = new List<RewardEntry>();
            if (entries != null)
                foreach (RewardEntry e in entries)
                    if (e != null && level >= e.minLevel && e.maxLevel >= level &&
                        e.chance >= Random.Range(0f, 1f) && CanOffer(e.item, list))
                        candidates.Add(e);
            for (int roll = 0; roll < rolls; roll++)
            {
                if (candidates.Count == 0 || chance < Random.Range(0f, 1f))
                {
                    list.Add(new Reward(fallbackItem, 1));
                    continue;
                }
                int index = Random.Range(0, candidates.Count);
                RewardEntry e = candidates[index];
                // Drawn for every roll, a spread of 0 included: each reward takes its draws from
                // the shared generator in the same order.
                float spreadValue = Random.Range(-e.spread, e.spread);
                list.Add(new Reward(e.item, Amount(e, level, spreadValue)));
                if (e.item is ItemReward)
                    candidates.RemoveAt(index);
            }
        }

        // The entry's amount at the level: linear between its two ends (not clamped), moved by
        // the spread's share of itself, rounded half to even and at least 1.
        public static int Amount(RewardEntry e, float level, float spreadValue)
        {
            float v = e.maxAmount;
            if (e.minLevel != e.maxLevel && e.maxAmount != e.minAmount)
                v = e.minAmount + (e.maxAmount - e.minAmount) * (level - e.minLevel) / (e.maxLevel - e.minLevel);
            v = v + v * spreadValue;
            return Math.Max(1, Mathf.RoundToInt(v));
        }

        public bool CanOffer(RewardAsset item, List<Reward> list)
        {
            if (item == null)
                return false;
            PlayerData data = RewardTable.CurrentPlayerData();
            GameConfig pricing = GameConfig.Instance;
            if (item is CappedBalanceReward)
                return data == null || !(data.cappedBalance >= data.GetCappedMaximum() && data.GetCappedMaximum() > 0);
            if (item is CappedMaximumReward)
                return pricing != null && pricing.IsBelowRaiseLimit();
            if (item is CountedCoinReward)
                return pricing != null && pricing.IsBelowCoinGrantLimit();
            if (item is CountedResourceReward)
                return pricing != null && pricing.IsBelowTallyLimit(((CountedResourceReward)item).resourceIndex);
            if (item is SpecialRewardItem)
                return false;
            ItemReward unique = item as ItemReward;
            if (unique == null)
                return true;
            if (list != null)
                foreach (Reward r in list)
                {
                    ItemReward other = r != null ? r.item as ItemReward : null;
                    if (other != null && other.target == unique.target)
                        return false;
                }
            return data == null || !data.HasItem(unique.target);
        }
    }

    // Draws random rewards whose amounts grow with the player's progress. One table lives for
    // the whole run; a later one destroys itself.
    public class RewardTable : MonoBehaviour
    {
        public const string DrawPrefix = "Reward table: drawing at level ";

        public RewardAsset fallbackItem;
        public RewardGroup[] groups = new RewardGroup[0];

        public static RewardTable Instance;

        private void Awake()
        {
            if (Instance != null && Instance != this)
            {
                Object.DestroyImmediate(gameObject);
                return;
            }
            Instance = this;
            Object.DontDestroyOnLoad(gameObject);
        }

        private void OnDestroy()
        {
            if (Instance == this)
                Instance = null;
        }

        public static PlayerData CurrentPlayerData()
        {
            Persons persons = Persons.Instance;
            return persons != null && persons.saveManager != null ? persons.saveManager.playerData : null;
        }

        private static int CompletedLevels()
        {
            Persons persons = Persons.Instance;
            return persons != null && persons.saveManager != null ? persons.saveManager.GetOwnStage() : 0;
        }

        // count rewards drawn without replacement from what the groups yield, padded with the
        // fallback item; without a fallback item there is no padding (fewer rewards), and a
        // count below 0 draws none.
        public Reward[] Draw(int count)
        {
            if (count < 0)
                count = 0;
            float level = CompletedLevels() - 1;
            Debug.Log(DrawPrefix + level);
            List<Reward> list = new List<Reward>();
            if (groups != null)
                foreach (RewardGroup g in groups)
                {
                    if (g == null)
                        continue;
                    g.AddRewards(list, level);
                }
            // A fallback of no item grants nothing and has nothing to show.
            list.RemoveAll(r => r == null || r.item == null);
            while (list.Count > count)
                list.RemoveAt(Random.Range(0, list.Count));
            while (list.Count < count && fallbackItem != null)
                list.Add(new Reward(fallbackItem, 1));
            Reward[] result = new Reward[list.Count];
            for (int i = 0; i < result.Length; i++)
            {
                int pick = Random.Range(0, list.Count);
                result[i] = list[pick];
                list.RemoveAt(pick);
            }
            return result;
        }
    }
}
