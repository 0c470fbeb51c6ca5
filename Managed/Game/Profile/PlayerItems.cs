using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // An owned item: its reward asset and its level.
    [PersistentClass]
    public class ItemRecord
    {
        public ItemReward asset;
        public int level;
    }

    public class ItemLevelComparer : IComparer<ItemRecord>
    {
        public int Compare(ItemRecord a, ItemRecord b)
        {
            return a.level < b.level ? -1 : a.level > b.level ? 1 : 0;
        }
    }

    // The owned items and the lineup, at most one record per element, that the board's team is
    // made of.
    public partial class PlayerData
    {
        public const string UpgradedMessage = "OnItemUpgraded";

        private static TeamCharacterDefinition TargetOf(ItemRecord record)
        {
            return record != null && record.asset != null ? record.asset.target : null;
        }

        private static ElementType GroupOf(ItemRecord record)
        {
            TeamCharacterDefinition target = TargetOf(record);
            return target != null ? target.element : null;
        }

        public ItemRecord AddItemRecord(ItemReward asset, int level)
        {
            if (DebugLog)
                Debug.Log("Adding the item " + asset.name + " to the owned items");
            ItemRecord record = new ItemRecord { asset = asset, level = level };
            ownedRecords.Add(record);
            if (GetLineupRecordForGroup(asset.target.element) == null)
                AddToLineup(record);
            AppBootstrap bootstrap = AppBootstrap.Instance;
            if (bootstrap != null && bootstrap.itemAchievements != null)
                foreach (ItemAchievement pair in bootstrap.itemAchievements)
                    if (pair != null && pair.item == asset.target.element)
                    {
                        bootstrap.UnlockAchievement(pair.achievementId);
                        break;
                    }
            return record;
        }

        public int IndexOfItem(TeamCharacterDefinition target)
        {
            for (int i = 0; i < ownedRecords.Count; i++)
                if (TargetOf(ownedRecords[i]) == target)
                    return i;
            return -1;
        }

        public bool HasItem(TeamCharacterDefinition target)
        {
            return IndexOfItem(target) != -1;
        }

        public int GetLevelOfTarget(TeamCharacterDefinition target)
        {
            int i = IndexOfItem(target);
            return i != -1 ? ownedRecords[i].level : -1;
        }

        public int IndexOfAsset(ItemReward asset)
        {
            for (int i = 0; i < ownedRecords.Count; i++)
                if (ownedRecords[i] != null && ownedRecords[i].asset == asset)
                    return i;
            return -1;
        }

        public void RemoveAllForTarget(TeamCharacterDefinition target)
        {
            for (int i = ownedRecords.Count - 1; i >= 0; i--)
                if (TargetOf(ownedRecords[i]) == target)
                    ownedRecords.RemoveAt(i);
            for (int i = lineupAssets.Count - 1; i >= 0; i--)
                if (lineupAssets[i] != null && lineupAssets[i].target == target)
                    lineupAssets.RemoveAt(i);
            for (int i = lineupRecords.Count - 1; i >= 0; i--)
                if (TargetOf(lineupRecords[i]) == target)
                    lineupRecords.RemoveAt(i);
        }

        public ItemRecord GetTopRecordForTarget(TeamCharacterDefinition target)
        {
            List<ItemRecord> found = new List<ItemRecord>();
            foreach (ItemRecord record in ownedRecords)
                if (TargetOf(record) == target)
                    found.Add(record);
            if (found.Count == 0)
                return null;
            found.Sort(new ItemLevelComparer());
            return found[found.Count - 1];
        }

        public List<ItemRecord> GetRecordsForGroup(ElementType group)
        {
            List<ItemRecord> found = new List<ItemRecord>();
            foreach (ItemRecord record in ownedRecords)
                if (GroupOf(record) == group)
                    found.Add(record);
            found.Sort(new ItemLevelComparer());
            return found;
        }

        public List<ItemRecord> GetTopRecordsForGroup(ElementType group)
        {
            List<TeamCharacterDefinition> targets = new List<TeamCharacterDefinition>();
            foreach (ItemRecord record in ownedRecords)
                if (GroupOf(record) == group && !targets.Contains(TargetOf(record)))
                    targets.Add(TargetOf(record));
            List<ItemRecord> top = new List<ItemRecord>();
            foreach (TeamCharacterDefinition target in targets)
                top.Add(GetTopRecordForTarget(target));
            top.Sort(new ItemLevelComparer());
            return top;
        }

        public List<ItemRecord> GetTopRecordsOfAllGroups(bool sort)
        {
            List<ElementType> groups = new List<ElementType>();
            foreach (ItemRecord record in ownedRecords)
                if (!groups.Contains(GroupOf(record)))
                    groups.Add(GroupOf(record));
            List<ItemRecord> all = new List<ItemRecord>();
            foreach (ElementType group in groups)
                all.AddRange(GetTopRecordsForGroup(group));
            if (sort)
                all.Sort(new ItemLevelComparer());
            return all;
        }

        public ItemRecord FindRecordWithSameKind(ItemRecord record)
        {
            TeamCharacterDefinition target = TargetOf(record);
            if (target == null)
                return null;
            foreach (ItemRecord owned in ownedRecords)
            {
                TeamCharacterDefinition other = TargetOf(owned);
                if (other != null && other.kindKey == target.kindKey)
                    return owned;
            }
            return null;
        }

        public TeamCharacterDefinition GetTarget(ItemRecord record)
        {
            return TargetOf(record);
        }

        public TeamCharacterDefinition GetTargetOfAsset(ItemReward asset)
        {
            return asset != null ? asset.target : null;
        }

        public bool HaveSameTarget(ItemRecord a, ItemRecord b)
        {
            return TargetOf(a) == TargetOf(b);
        }

        // ---- The lineup ----

        public void AddToLineupAt(int ownedIndex)
        {
            ItemRecord record = ownedRecords[ownedIndex];
            if (DebugLog)
                Debug.Log("Lineup: adding " + record.asset.name + " for " + NameOf(GroupOf(record)) + " at level " + record.level);
            lineupAssets.Add(record.asset);
            lineupRecords.Add(record);
        }

        public void AddToLineup(ItemRecord record)
        {
            AddToLineupAt(ownedRecords.IndexOf(record));
        }

        // A group without a lineup record has nothing to remove or cycle: the operation is
        // refused with an error and nothing changes.
        private int LineupIndexOrRefuse(ElementType group, string operation)
        {
            int i = IndexInLineupByGroup(group);
            if (i < 0 || i >= lineupRecords.Count || lineupRecords[i] == null)
            {
                Debug.LogError("Lineup: " + operation + " is refused: the group " + NameOf(group) + " has no lineup record");
                return -1;
            }
            return i;
        }

        public void RemoveFromLineup(ElementType group)
        {
            int i = LineupIndexOrRefuse(group, "removing");
            if (i < 0)
                return;
            if (DebugLog)
                Debug.Log("Lineup: removing " + NameOf(group));
            lineupAssets.RemoveAt(i);
            lineupRecords.RemoveAt(i);
        }

        // Walks the owned records after the lineup's own record to the next one of its group,
        // wrapping round; with no other record of the group nothing changes.
        public void CycleLineupSlot(ElementType group)
        {
            int slot = LineupIndexOrRefuse(group, "cycling");
            if (slot < 0)
                return;
            int count = ownedRecords.Count;
            int a = ownedRecords.IndexOf(lineupRecords[slot]);
            if (a < 0)
            {
                Debug.LogError("Lineup: cycling is refused: the lineup record of " + NameOf(group) + " is not owned");
                return;
            }
            int c = (a + 1) % count;
            while (c != a)
            {
                if (GroupOf(ownedRecords[c]) == group)
                    break;
                c = (c + 1) % count;
            }
            if (c == a)
                return;
            RemoveFromLineup(group);
            AddToLineupAt(c);
        }

        public int IndexInLineup(ItemRecord record)
        {
            for (int i = 0; i < lineupAssets.Count; i++)
                if (record != null && lineupAssets[i] == record.asset)
                    return i;
            return -1;
        }

        public bool ContainsEntry(ItemRecord record)
        {
            return IndexInLineup(record) != -1;
        }

        public int IndexInLineupByGroup(ElementType group)
        {
            for (int i = 0; i < lineupAssets.Count; i++)
                if (lineupAssets[i] != null && lineupAssets[i].target != null && lineupAssets[i].target.element == group)
                    return i;
            return -1;
        }

        public bool IsGroupInLineup(ElementType group)
        {
            return IndexInLineupByGroup(group) != -1;
        }

        public ItemRecord GetLineupRecordForGroup(ElementType group)
        {
            int i = IndexInLineupByGroup(group);
            return i != -1 ? lineupRecords[i] : null;
        }

        // ---- Upgrades ----

        private static int MaxItemLevel
        {
            get { return CharacterSettings.instance != null ? CharacterSettings.instance.maxItemLevel : 20; }
        }

        public bool IsBelowMaxLevel(ItemRecord record)
        {
            return record.level < MaxItemLevel;
        }

        // The requirements of the record's next upgrade, or null when there is no such entry or
        // the record is at the maximum level.
        private static TeamLevelEntry NextEntry(ItemRecord record)
        {
            TeamCharacterDefinition target = TargetOf(record);
            if (target == null || target.levelTable == null || record.level >= MaxItemLevel)
                return null;
            int index = record.level - 1;
            if (index < 0 || index >= target.levelTable.Length)
                return null;
            return target.levelTable[index];
        }

        // The amount of every resource the entry asks, summed per resource, so that two
        // requirements of one resource are paid together or not at all.
        private static Dictionary<int, long> Totals(TeamLevelEntry entry)
        {
            Dictionary<int, long> totals = new Dictionary<int, long>();
            if (entry.requirements == null)
                return totals;
            foreach (LevelRequirement requirement in entry.requirements)
            {
                if (requirement == null)
                    continue;
                long sum;
                totals.TryGetValue(requirement.resource, out sum);
                totals[requirement.resource] = sum + requirement.amount;
            }
            return totals;
        }

        public bool CanUpgrade(ItemRecord record)
        {
            TeamLevelEntry entry = NextEntry(record);
            if (entry == null)
                return false;
            foreach (KeyValuePair<int, long> total in Totals(entry))
                if (total.Value < 0 || GetResource(total.Key) < total.Value)
                    return false;
            return true;
        }

        public bool Upgrade(ItemRecord record)
        {
            TeamCharacterDefinition target = TargetOf(record);
            if (DebugLog)
                Debug.Log("Upgrading " + (record.asset != null ? record.asset.name : "nothing") + " at level " + record.level +
                          " of " + (target != null ? target.name : "no target"));
            TeamLevelEntry entry = NextEntry(record);
            if (entry == null)
            {
                Debug.LogWarning("The record cannot be upgraded: no entry for level " + record.level + " or at the maximum level");
                return false;
            }
            if (!CanUpgrade(record))
            {
                MissingItemsPopup.context = record;
                ShopScenes.Open(AppBootstrap.Instance != null ? AppBootstrap.Instance.missingItemsScene : "");
                return false;
            }
            foreach (LevelRequirement requirement in entry.requirements)
                if (requirement != null)
                    TrySpendResource(requirement.resource, requirement.amount, record);
            record.level += 1;
            GameUtils.BroadcastToChildren(UpgradedMessage, record);
            EventLog.SendItemUsed(target.name, record.level);
            return true;
        }

        public bool CanUpgradeNow(ItemRecord record)
        {
            if (record == null || record.level >= MaxItemLevel)
                return false;
            TeamCharacterDefinition target = TargetOf(record);
            bool all = true;
            for (int i = 0; i < resourceCounts.Length; i++)
                if (!HasItemCount(i, target.GetRequirement(i, record.level)))
                    all = false;
            return all;
        }

        public int CountUpgradeable(ElementType group)
        {
            int n = 0;
            foreach (ItemRecord record in ownedRecords)
                if (CanUpgradeNow(record) && (group == null || GroupOf(record) == group))
                    n++;
            return n;
        }

        private static string NameOf(Object o)
        {
            return o != null ? o.name : "none";
        }
    }
}
