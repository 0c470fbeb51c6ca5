using System;
using System.Collections.Generic;
using VantuEngine;

namespace Game
{
    // The social network client. Only its off behaviour is here: the start-up callback comes in
    // the next frame, not logged in; log-in and graph requests answer with NotConfiguredText; the
    // purchase log is dropped.
    public sealed class SocialClient : ISocialNetwork
    {
        public const string NotConfiguredText = "The social network is not configured";
        public const int MaxResultLength = 64 * 1024;

        private Action<bool> m_HideGame;

        public bool LoggedIn { get; private set; }
        public string UserId { get; private set; }
        public string AccessToken { get; private set; }
        public int DroppedPurchases { get; private set; }

        public SocialClient()
        {
            UserId = "";
            AccessToken = "";
        }

        public void Init(Action started, Action<bool> hideGame)
        {
            m_HideGame = hideGame;
            ServiceRequest.Defer(() =>
            {
                if (started != null)
                    started();
            });
        }

        // The hide-game callback, raised only from tests: the stand-in shows nothing over the game.
        public void RaiseHideGame(bool shown)
        {
            if (m_HideGame != null)
                m_HideGame(shown);
        }

        public void LogIn(string scope, Action<string> done)
        {
            ServiceRequest.Defer(() =>
            {
                if (done != null)
                    done(NotConfiguredText);
            });
        }

        public void LogOut()
        {
            LoggedIn = false;
            UserId = "";
            AccessToken = "";
        }

        // The callback gets (result text, error text).
        public void GraphRequest(string query, Action<string, string> done)
        {
            ServiceRequest.Defer(() =>
            {
                if (done != null)
                    done("", NotConfiguredText);
            });
        }

        public void DebugLog(string text)
        {
            Debug.Log("Social: " + text);
        }

        public void LogPurchase(double amount)
        {
            DroppedPurchases++;
        }
    }

    // The store's outcome of a purchase or restore.
    public enum StoreOutcome
    {
        Completed,
        Cancelled,
        Failed
    }

    // The in-app purchase client. Only its off behaviour is here: start reports state 2 (not
    // ready), purchasing is not available, there are no products, and a purchase or restore ends
    // with one failure in the next frame.
    public sealed class StoreClient : IStoreProducts
    {
        public const int NotReady = 2;
        public const string NotConfiguredText = "The store is not configured";

        private readonly Dictionary<string, StoreProduct> m_Products = new Dictionary<string, StoreProduct>();

        public event Action<int> Ready;
        public event Action<string, StoreOutcome, string> PurchaseEnded;
        public event Action<bool> RestoreEnded;

        public bool PurchasingAvailable { get { return false; } }

        public void Start()
        {
            ServiceRequest.Defer(() =>
            {
                if (Ready != null)
                    Ready(NotReady);
            });
        }

        public StoreProduct Product(string productId)
        {
            StoreProduct product;
            return productId != null && m_Products.TryGetValue(productId, out product) ? product : null;
        }

        public string PriceText(string productId)
        {
            return "";
        }

        public void Purchase(string productId, string payload)
        {
            ServiceRequest.Defer(() =>
            {
                if (PurchaseEnded != null)
                    PurchaseEnded(productId, StoreOutcome.Failed, NotConfiguredText);
            });
        }

        public void Restore()
        {
            ServiceRequest.Defer(() =>
            {
                if (RestoreEnded != null)
                    RestoreEnded(false);
            });
        }
    }
}
