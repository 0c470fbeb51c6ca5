using System;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The in-app purchase package as the purchase service calls it: start with the products,
    // a ready event (0 ready, 1 ready with problems, 2 not ready), availability, one purchase by
    // product id with its outcome event, a restore with its event. The store client is one.
    public interface IPurchasePackage
    {
        event Action<int> Ready;
        // Product id, outcome, the failure's text.
        event Action<string, StoreOutcome, string> PurchaseEnded;
        event Action<bool> RestoreEnded;
        bool PurchasingAvailable { get; }
        void Start(params string[] productIds);
        void Purchase(string productId, string payload);
        void Restore();
    }

    // Between the shop screens and the purchase package: purchases and restores run with input
    // locked behind the busy overlay until their outcome arrives; outcomes go to the event log and,
    // for a failure, to the player as a message of the message catalogue. Every purchase holds one overlay lock, released by the one outcome
    // the package sends for it, so two purchases at once hold two locks and leave none.
    public class PurchaseService : MonoBehaviour
    {
        public static PurchaseService Instance;
        // The package; null takes the game's store client.
        public static IPurchasePackage Package;

        // The catalogue's messages of a store that cannot sell and of a purchase that failed.
        public const string UnavailableMessageKey = "purchase.unavailable";
        public const string FailedMessageKey = "purchase.failed";

        // The popups of a store that cannot sell and of a purchase that failed, opened by reference;
        // a scene that sets none shows the catalogue's message of the same purpose instead.
        public Object UnavailablePopup;
        public Object FailedPopup;
        // The products the package is started with.
        public string[] ProductIds = new string[0];
        public bool busy;

        private IPurchasePackage m_Started;
        private int m_Running;

        // The package purchases go to; store popups listen to its outcome event.
        public static IPurchasePackage CurrentPackage
        {
            get { return Package ?? GameServices.Store; }
        }

        private void Awake()
        {
            if (Instance != null)
            {
                Object.DestroyImmediate(gameObject);
                return;
            }
            Instance = this;
            Object.DontDestroyOnLoad(gameObject);
        }

        private void Start()
        {
            m_Started = CurrentPackage;
            if (m_Started == null)
            {
                Debug.LogWarning("No purchase package to start");
                return;
            }
            m_Started.Ready += OnBillerReady;
            m_Started.Start(ProductIds ?? new string[0]);
        }

        private void OnDestroy()
        {
            IPurchasePackage package = CurrentPackage;
            if (package != null)
            {
                package.PurchaseEnded -= OnPurchaseEnded;
                package.RestoreEnded -= OnTransactionsRestored;
            }
            if (m_Started != null)
                m_Started.Ready -= OnBillerReady;
        }

        public void OnBillerReady(int state)
        {
            if (m_Started != null)
                m_Started.Ready -= OnBillerReady;
            if (state == 0)
                Debug.Log("The store is ready");
            else if (state == 1)
                Debug.LogWarning("The store is ready, but some products are missing");
            else if (state == 2)
                Debug.LogWarning("The store is not ready");
        }

        public bool IsAvailable()
        {
            return IsAvailable(false);
        }

        public bool IsAvailable(bool showMessage)
        {
            IPurchasePackage package = CurrentPackage;
            if (package != null && package.PurchasingAvailable)
                return true;
            if (showMessage)
                OpenPopup(UnavailablePopup, UnavailableMessageKey);
            return false;
        }

        private static void OpenPopup(Object popup, string messageKey)
        {
            if (popup != null)
                PopupOpener.Open(popup);
            else
                MessagePopup.Show(messageKey, null);
        }

        public void Purchase(string productId)
        {
            busy = true;
            InputBlocker.Lock(true);
            IPurchasePackage package = CurrentPackage;
            if (m_Running++ == 0 && package != null)
                package.PurchaseEnded += OnPurchaseEnded;
            if (IsAvailable(false))
                package.Purchase(productId, "");
            else
                OnPurchaseFailed(productId);
        }

        private void OnPurchaseEnded(string productId, StoreOutcome outcome, string error)
        {
            if (outcome == StoreOutcome.Completed)
                OnPurchaseComplete(productId);
            else if (outcome == StoreOutcome.Cancelled)
                OnPurchaseCancelled(productId);
            else
            {
                if (!string.IsNullOrEmpty(error))
                    Debug.LogWarning("The purchase of " + productId + " failed: " + error);
                OnPurchaseFailed(productId);
            }
        }

        // Ends one running purchase: its lock goes, and the outcome handler with the last one.
        private void EndPurchase()
        {
            if (m_Running > 0 && --m_Running == 0)
            {
                IPurchasePackage package = CurrentPackage;
                if (package != null)
                    package.PurchaseEnded -= OnPurchaseEnded;
            }
            busy = m_Running > 0;
            InputBlocker.Unlock(true);
        }

        public void OnPurchaseComplete(string purchase)
        {
            EndPurchase();
            EventLog.SendPurchaseCompleted(purchase);
        }

        public void OnPurchaseFailed(string productId)
        {
            EndPurchase();
            OpenPopup(FailedPopup, FailedMessageKey);
            EventLog.SendPurchaseFailed(productId);
        }

        public void OnPurchaseCancelled(string productId)
        {
            EndPurchase();
            EventLog.SendPurchaseCancelled(productId);
        }

        public void RestorePurchases()
        {
            Debug.Log("Restoring purchases");
            InputBlocker.Lock(true);
            IPurchasePackage package = CurrentPackage;
            if (package == null)
            {
                OnTransactionsRestored(false);
                return;
            }
            package.RestoreEnded += OnTransactionsRestored;
            package.Restore();
        }

        public void OnTransactionsRestored(bool success)
        {
            IPurchasePackage package = CurrentPackage;
            if (package != null)
                package.RestoreEnded -= OnTransactionsRestored;
            if (success)
                Debug.Log("Purchases restored");
            else
                Debug.LogWarning("Purchases could not be restored");
            InputBlocker.Unlock(true);
        }
    }
}
