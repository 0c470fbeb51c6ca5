using System;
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
                                        product.currencyCode, (int)(product.price * 100m));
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
            if (CrashReporter != null && Social != null && Social.LoggedIn)
                CrashReporter.SetUserName(Social.UserId);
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

        public static void ReportError(string text)
        {
            if (IsOptedOut())
                return;
            SendDesignEvent(true, "Error", text);
            if (CrashReporter != null)
            {
                CrashReporter.LeaveBreadcrumb("Error: " + text);
                CrashReporter.SetValue("LastError", text);
            }
        }

        public static void SendProgress()
        {
            if (IsOptedOut())
                return;
            SendDesignEvent(false, "", "");
            if (CrashReporter != null)
            {
                string level = LevelNumber(false).ToString(CultureInfo.InvariantCulture);
                CrashReporter.LeaveBreadcrumb("Reached level " + level);
                CrashReporter.SetValue("ProgressLevel", level);
            }
        }
    }
}
