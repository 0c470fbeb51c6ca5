using System;
using System.Globalization;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // One row of the missing-items popup: an item kind with what is missing of it and its price.
    [Serializable]
    public class MissingItemEntry
    {
        public ResourceReward item;
        public Component icon;
        public UITextLabel countLabel;
        public Component extra;
        public int missingCount;
        public int cost;

        public int MissingCount { get { return missingCount; } set { missingCount = value; } }
        public int Cost { get { return cost; } set { cost = value; } }
    }

    // Offers the items an upgrade lacks for coins, at the price curve of each item kind, and on
    // confirmation spends the total and adds the missing items. The request is the item record
    // whose upgrade failed: its character's requirement table, at the record's level, gives the
    // count needed of each kind.
    public class MissingItemsPopup : PopupScreen
    {
        public static ItemRecord context;

        public Component buyButton;
        public UITextLabel totalCostLabel;
        public MissingItemEntry[] entries = new MissingItemEntry[0];
        public UICellGrid entryGrid;
        public int totalCost;

        // Set once the items are bought, so that a second tap before the popup goes spends
        // nothing more.
        private bool m_Bought;

        public int TotalCost { get { return totalCost; } set { totalCost = value; } }

        public static void SetContext(ItemRecord request)
        {
            context = request;
        }

        public override void Show()
        {
            base.Show();
            totalCost = 0;
            m_Bought = false;
            if (context == null)
            {
                Debug.LogWarning("The missing-items popup has no request to show: it closes");
                Close();
                return;
            }
            if (buyButton != null)
                UIEventForwarder.Get(buyButton.gameObject).onClick += OnBuyClicked;
            GameConfig config = GameConfig.Instance;
            foreach (MissingItemEntry row in entries ?? new MissingItemEntry[0])
            {
                if (row == null)
                    continue;
                row.missingCount = MissingCountFor(row.item, context);
                // Nothing is bought of a kind that is not missing, whatever its curve says.
                row.cost = row.missingCount > 0 ? Math.Max(0, ItemCost(config, row.item, row.missingCount)) : 0;
                totalCost = PlayerData.Saturate((long)totalCost + row.cost);
                if (row.missingCount < 1)
                {
                    SetActive(row.icon, false);
                    SetActive(row.countLabel, false);
                    SetActive(row.extra, false);
                }
                else
                    BalanceSource.SetText(row.countLabel, row.missingCount.ToString(CultureInfo.InvariantCulture));
            }
            if (entryGrid != null)
                entryGrid.LayOut();
            BalanceSource.SetText(totalCostLabel, totalCost.ToString(CultureInfo.InvariantCulture));
        }

        private static void SetActive(Component component, bool active)
        {
            if (component != null)
                component.gameObject.SetActive(active);
        }

        private static int ItemCost(GameConfig config, ResourceReward item, int count)
        {
            if (config == null || item == null || config.curves == null || item.resourceIndex < 0 ||
                item.resourceIndex >= config.curves.Count || config.curves[item.resourceIndex] == null)
                return 0;
            return config.EvaluateCurve(item.resourceIndex, count);
        }

        public override void Hide()
        {
            base.Hide();
            if (buyButton != null)
                UIEventForwarder.Get(buyButton.gameObject).onClick -= OnBuyClicked;
        }

        // What the request needs of the item's kind minus what the player holds (0 or below when
        // enough are held); -1 when the request's table does not list the kind.
        public static int MissingCountFor(ResourceReward item, ItemRecord request)
        {
            if (item == null || request == null || request.asset == null || request.asset.target == null)
                return -1;
            int required = request.asset.target.GetRequirement(item.resourceIndex, request.level);
            if (required == -1)
                return -1;
            PlayerData data = BalanceSource.Data;
            int held = data != null ? ItemCounters.Count(data, item.resourceIndex) : 0;
            return PlayerData.Saturate((long)required - held);
        }

        public void OnBuyClicked(GameObject clicked)
        {
            PlayerData data = BalanceSource.Data;
            if (m_Bought || data == null)
                return;
            if (!data.TrySpendCoins(totalCost))
                return;
            m_Bought = true;
            foreach (MissingItemEntry row in entries ?? new MissingItemEntry[0])
                if (row != null && row.item != null && row.missingCount > 0)
                    data.AddToCounter(row.item.resourceIndex, row.missingCount);
            ScreenScenes.Save();
            Close();
            GameUtils.BroadcastToChildren(PlayerData.ChangedMessage, data);
            EventLog.LogItemsPurchase(context);
        }
    }
}
