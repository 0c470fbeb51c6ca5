using System;
using System.Collections.Generic;
using System.Globalization;
using VantuEngine;

namespace Game
{
    // The outside analytics service, as the event log calls it.
    public interface IAnalytics
    {
        string Area { get; set; }
        void DesignEvent(string id, float? value);
        void BusinessEvent(string id, string currency, int amount);
        void UserEvent(string a, string b, string c, string d, string e);
        void SendQueue();
    }

    // The crash reporter: only the phone's player reaches one.
    public interface ICrashReporter
    {
        void LeaveBreadcrumb(string text);
        void SetValue(string key, string value);
        void SetUserName(string name);
    }

    public interface ISocialNetwork
    {
        bool LoggedIn { get; }
        string UserId { get; }
        void LogPurchase(double amount);
    }

    // A store product as the purchase reports read it.
    public class StoreProduct
    {
        public string identifier = "";
        public string currencyCode = "";
        public decimal price;
    }

    // Asks for the rate from a currency to the fixed target; calls back with success and rate.
    public delegate void ExchangeRateRequest(string fromCurrency, Action<bool, float> done);

    // What the player does, reported to the outside services. An event id is built from fixed
    // parts, the level number and an optional detail. Nothing is sent while the player has opted
    // out, or when no service is plugged in.
    public static class EventLog
    {
        public const string PartPrefixCurrent = "Level:";
        public const string PartPrefixProgress = "Progress:";
        public const string PlainPrefixCurrent = "Level";
        public const string PlainPrefixProgress = "Progress";
        public const string Separator = ":";
        public const string LevelFormat = "000";
        public const string AreaPrefix = "Area";
        public const string CountFormat = " x{0}";
        public const string TargetCurrency = "USD";
        public const string PopupShownPrefix = "Popup:";
        public const string PopupShownSuffix = ":Shown";

        public static IAnalytics Analytics;
        public static ICrashReporter CrashReporter;
        public static ISocialNetwork Social;
        public static ExchangeRateRequest RequestExchangeRate;

        public static bool IsOptedOut()
        {
            IPlayerProgress progress = BoardServices.Progress;
            return progress != null && progress.HasPlayerData && progress.EventsDisabled;
        }

        public static int LevelNumber(bool current)
        {
            if (current)
                return LevelContext.currentLevelIndex + 1;
            IPlayerProgress progress = BoardServices.Progress;
            return (progress != null && progress.HasPlayerData ? progress.Stage : 0) + 1;
        }

        public static string BuildEventId(bool current)
        {
            return LevelNumber(current).ToString(LevelFormat, CultureInfo.InvariantCulture);
        }

        public static string ComposeEventName(bool current, string part, string detail)
        {
            string name;
            if (!string.IsNullOrEmpty(part))
                name = (current ? PartPrefixCurrent : PartPrefixProgress) + part + BuildEventId(current);
            else
                name = (current ? PlainPrefixCurrent : PlainPrefixProgress) + BuildEventId(current);
            if (!string.IsNullOrEmpty(detail))
                name += Separator + detail;
            return name;
        }

        public static void SendDesignEvent(bool current, string part, string detail)
        {
            Design(current, part, detail, null);
        }

        public static void SendDesignEventFloat(bool current, string part, string detail, float value)
        {
            Design(current, part, detail, value);
        }

        // An event with a detail goes out twice: the detail before the level number, then after.
        private static void Design(bool current, string part, string detail, float? value)
        {
            if (IsOptedOut() || Analytics == null)
                return;
            string area = Analytics.Area;
            Analytics.Area = AreaPrefix + BuildEventId(current);
            try
            {
                if (!string.IsNullOrEmpty(detail))
                    Analytics.DesignEvent(ComposeEventName(current, part + Separator + detail, null), value);
                Analytics.DesignEvent(ComposeEventName(current, part, detail), value);
            }
            finally
            {
                Analytics.Area = area;
            }
        }

        // An owned item by the name of the character it stands for, and its level as its count.
        public static string DescribeItem(ItemRecord item, bool withCount)
        {
            string name = item != null && item.asset != null && item.asset.target != null ? item.asset.target.name : "";
            return DescribeItem(name, item != null ? item.level : 0, withCount);
        }

        public static string DescribeItem(string definitionName, int count, bool withCount)
        {
            string text = definitionName ?? "";
            if (withCount)
                text += string.Format(CultureInfo.InvariantCulture, CountFormat, count);
            return text;
        }

        public static void SendPurchase(bool current, string part, StoreProduct product)
        {
            if (IsOptedOut() || Analytics == null || product == null)
                return;
            string area = Analytics.Area;
            Analytics.Area = AreaPrefix + BuildEventId(false);
            try
            {
                Analytics.BusinessEvent(ComposeEventName(current, part + Separator + product.identifier, null),
                                        product.currencyCode, PriceInCents(product.price));
            }
            finally
            {
                Analytics.Area = area;
            }
            Analytics.SendQueue();
            if (RequestExchangeRate == null)
                return;
            decimal price = product.price;
            RequestExchangeRate(product.currencyCode, (ok, rate) =>
            {
                if (ok && Social != null)
                    Social.LogPurchase(rate * (double)price * 100.0);
            });
        }

        // The business event carries a 32-bit amount: a price whose cents do not fit is held to the
        // nearest amount that does, rather than ending the report with an overflow.
        public static int PriceInCents(decimal price)
        {
            if (price >= int.MaxValue / 100m)
                return int.MaxValue;
            if (price <= int.MinValue / 100m)
                return int.MinValue;
            return (int)(price * 100m);
        }

        public static void SendUserDetails(string a, string b, string c, string d, string e)
        {
            if (IsOptedOut() || Analytics == null)
                return;
            string area = Analytics.Area;
            Analytics.Area = AreaPrefix + BuildEventId(false);
            try
            {
                Analytics.UserEvent(a, b, c, d, e);
            }
            finally
            {
                Analytics.Area = area;
            }
            ICrashReporter reporter = Reporter;
            if (reporter != null && Social != null && Social.LoggedIn)
                reporter.SetUserName(Social.UserId);
        }

        // The board's senders.
        public static void SendBlockPoints(int points)
        {
            SendDesignEventFloat(true, "Block", "Points", points);
        }

        public static void SendBlockResource(int index, int amount)
        {
            SendDesignEventFloat(true, "Block", "Resource" + index.ToString(CultureInfo.InvariantCulture), amount);
        }

        // Breadcrumbs, values and the user name reach the crash reporter only on the phone's player.
        private static ICrashReporter Reporter
        {
            get { return Application.platform == RuntimePlatform.IPhonePlayer ? CrashReporter : null; }
        }

        private static string Number(int value)
        {
            return value.ToString(CultureInfo.InvariantCulture);
        }

        public static void ReportError(string text)
        {
            if (IsOptedOut())
                return;
            SendDesignEvent(true, "Error", text);
            ICrashReporter reporter = Reporter;
            if (reporter != null)
            {
                reporter.LeaveBreadcrumb("Error: " + text);
                reporter.SetValue("LastError", text);
            }
        }

        // The stage changed: the event carries the new stage as its value and the old one in its
        // detail.
        public static void SendProgress(int stage, int oldStage)
        {
            if (IsOptedOut())
                return;
            SendDesignEventFloat(false, "Stage", "From" + Number(oldStage), stage);
            ICrashReporter reporter = Reporter;
            if (reporter != null)
            {
                string level = Number(LevelNumber(false));
                reporter.LeaveBreadcrumb("Reached level " + level + " (stage " + Number(stage) + ", was " + Number(oldStage) + ")");
                reporter.SetValue("ProgressLevel", level);
            }
        }

        // The player's wallet and counters.
        public static void SendTimeState(int amount)
        {
            SendDesignEventFloat(true, "Coins", "Earned", amount);
        }

        public static void SendCurrencySpent(int amount)
        {
            SendDesignEventFloat(true, "Coins", "Spent", amount);
        }

        // The counter's index is the value; the detail names the amount added.
        public static void SendCounterAdded(int index, int amount)
        {
            SendDesignEventFloat(true, "CounterAdded", "Amount" + Number(amount), index);
        }

        public static void SendResourceSpent(int index, int amount)
        {
            SendDesignEventFloat(true, "ResourceSpent", "Amount" + Number(amount), index);
        }

        // A booster taken into a level, and an item used up by an upgrade.
        public static void SendBoosterUsed(string definitionName, int count)
        {
            SendUsed("BoosterUsed", definitionName, count);
        }

        public static void SendItemUsed(string definitionName, int count)
        {
            SendUsed("ItemUsed", definitionName, count);
        }

        private static void SendUsed(string part, string definitionName, int count)
        {
            if (IsOptedOut())
                return;
            SendDesignEventFloat(true, part, DescribeItem(definitionName, count, false), count);
            SendDesignEvent(true, part, DescribeItem(definitionName, count, true));
        }

        // The screens' purchase reports: currency packs and the refill for the progress level, the
        // extra moves of a level for the current one.
        public static void SendPackPurchase(StoreProduct product)
        {
            SendPurchase(false, "PackBought", product);
        }

        public static void SendRefillPurchase(StoreProduct product)
        {
            SendPurchase(false, "RefillBought", product);
        }

        public static void SendMovesPurchase(StoreProduct product)
        {
            SendPurchase(true, "MovesBought", product);
        }

        // A rise of the capped maximum bought for coins, with a breadcrumb counting them this run.
        private static int s_CapacityPurchases;

        public static void LogCapacityPurchase()
        {
            if (IsOptedOut())
                return;
            s_CapacityPurchases++;
            SendDesignEvent(false, "CapacityBought", "");
            ICrashReporter reporter = Reporter;
            if (reporter != null)
                reporter.LeaveBreadcrumb("Capacity bought, " + s_CapacityPurchases.ToString(CultureInfo.InvariantCulture) + " this run");
        }

        // Missing upgrade items bought for coins, with the item and the level they were for (a
        // detailed event goes out twice).
        public static void LogItemsPurchase(ItemRecord request)
        {
            SendDesignEvent(false, "ItemsBought", DescribeItem(request, true));
        }

        // The purchase service's outcomes, by the product's identifier.
        public static void SendPurchaseCompleted(string productId)
        {
            SendPurchaseOutcome("PurchaseCompleted", "Purchase completed: ", productId);
        }

        public static void SendPurchaseFailed(string productId)
        {
            SendPurchaseOutcome("PurchaseFailed", "Purchase failed: ", productId);
        }

        public static void SendPurchaseCancelled(string productId)
        {
            SendPurchaseOutcome("PurchaseCancelled", "Purchase cancelled: ", productId);
        }

        private static void SendPurchaseOutcome(string part, string crumb, string productId)
        {
            if (IsOptedOut())
                return;
            productId = productId ?? "";
            SendDesignEvent(false, part + Separator + productId, "");
            ICrashReporter reporter = Reporter;
            if (reporter != null)
                reporter.LeaveBreadcrumb(crumb + productId + " at level " + Number(LevelNumber(false)));
        }

        // A popup came up: one design event named by the popup.
        public static void LogPopupShown(string name)
        {
            SendDesignEvent(false, PopupShownPrefix + (name ?? "") + PopupShownSuffix, "");
        }

        // The level flow's screens.
        public static void SendLevelStartShown()
        {
            SendDesignEvent(false, "Screen", "LevelStart");
        }

        public static void SendGateShown()
        {
            SendDesignEvent(false, "Screen", "Gate");
        }

        public static void SendOutOfMovesShown(int movesOffered)
        {
            SendDesignEventFloat(true, "Screen", "OutOfMoves", movesOffered);
        }

        // One sender per kind of reward.
        public static void SendItemGranted(string definitionName, int level)
        {
            SendDesignEvent(true, "Reward", "Item:" + DescribeItem(definitionName, level, true));
        }

        public static void SendEventReward()
        {
            SendDesignEvent(true, "Reward", "Event");
        }

        public static void SendCappedBalanceGranted(int amount)
        {
            SendDesignEventFloat(true, "Reward", "Balance", amount);
        }

        public static void SendMaximumRaised(int amount)
        {
            SendDesignEventFloat(true, "Reward", "Maximum", amount);
        }

        public static void SendResourceGranted(int index, int amount)
        {
            SendDesignEventFloat(true, "Reward", "Resource" + Number(index), amount);
        }

        public static void SendCoinsGranted(int amount)
        {
            SendDesignEventFloat(true, "Reward", "Coins", amount);
        }

        // The start of a level with the items the player took into it (definition name, count).
        public static void SendLevelStart(IList<KeyValuePair<string, int>> items)
        {
            if (IsOptedOut())
                return;
            SendDesignEvent(true, "Start", "");
            if (items != null)
            {
                foreach (KeyValuePair<string, int> item in items)
                {
                    SendDesignEventFloat(true, "StartItem", DescribeItem(item.Key, item.Value, false), item.Value);
                    SendDesignEvent(true, "StartItem", DescribeItem(item.Key, item.Value, true));
                }
            }
            ICrashReporter reporter = Reporter;
            if (reporter != null)
                reporter.LeaveBreadcrumb("Level start " + Number(LevelNumber(true)));
        }

        // The end of a level: its outcome, its results and the counts of every element collected.
        // An enemy fraction of -1 (no enemies to defeat) is left out. After the element counts
        // the report holds three values and one more, where the level flow passes five results:
        // the score per move, the enemies defeated and the board characters' actions, then the
        // move fraction. The field characters' actions are not reported (which of the five goes
        // is left open).
        public static void SendLevelEnd(bool won, int moveLimit, float playSeconds,
                                        IEnumerable<KeyValuePair<string, int>> elementCounts, float scorePerMove,
                                        int enemiesDefeated, int boardActions, int fieldActions, float moveFraction,
                                        float enemyFraction, IEnumerable<KeyValuePair<string, float>> goalFractions)
        {
            if (IsOptedOut())
                return;
            string outcome = won ? "Won" : "Lost";
            SendDesignEvent(true, "Outcome", outcome);
            SendDesignEvent(true, "End", "");
            SendDesignEvent(true, outcome, "");
            SendDesignEventFloat(true, "End", "Won", won ? 1 : 0);
            SendDesignEventFloat(true, "End", "Lost", won ? 0 : 1);
            SendDesignEventFloat(true, "End", "MoveLimit", moveLimit);
            SendDesignEventFloat(true, "End", "Seconds", playSeconds);
            if (elementCounts != null)
                foreach (KeyValuePair<string, int> count in elementCounts)
                    SendDesignEventFloat(true, "Element", count.Key, count.Value);
            SendDesignEventFloat(true, "End", "ScorePerMove", scorePerMove);
            SendDesignEventFloat(true, "End", "EnemiesDefeated", enemiesDefeated);
            SendDesignEventFloat(true, "End", "BoardActions", boardActions);
            SendDesignEventFloat(true, "End", "MoveFraction", moveFraction);
            if (enemyFraction != -1f)
                SendDesignEventFloat(true, "End", "EnemyFraction", enemyFraction);
            if (goalFractions != null)
                foreach (KeyValuePair<string, float> fraction in goalFractions)
                    SendDesignEventFloat(true, "Goal", fraction.Key, fraction.Value);
            ICrashReporter reporter = Reporter;
            if (reporter != null)
                reporter.LeaveBreadcrumb("Level end " + Number(LevelNumber(true)) + " won " + (won ? "yes" : "no"));
        }
    }
}
