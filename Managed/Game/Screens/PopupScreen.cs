using System;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // A screen that tells the whole scene when it goes away: after the normal hide every root
    // object hears the popup-hidden message with the popup as its argument.
    public class PopupScreen : ScreenBase
    {
        public const string PopupHiddenMessage = "OnPopupHidden";

        public override void Hide()
        {
            base.Hide();
            GameUtils.BroadcastToChildren(PopupHiddenMessage, this);
        }
    }

    // The base of the popups that sell through the platform store. Showing it reports the
    // popup-shown event; a purchase started here listens to the package's outcome for as long as
    // it runs and hands the outcome to one of the hooks. Stopping to listen is one of the popup's
    // exit steps, so a popup closed or destroyed with its scene while a purchase runs never hears
    // the outcome and leaves the purchase service's own handler to release the input lock.
    public class StorePopup : PopupScreen
    {
        public const string DefaultAnalyticsName = "StorePopup";
        public const string CompletedText = "Store popup: purchase completed: ";
        public const string FailedText = "Store popup: purchase failed: ";
        public const string CancelledText = "Store popup: purchase cancelled: ";

        public string analyticsName;

        // The package whose outcome event the popup listens to while a purchase runs.
        private IPurchasePackage m_Listening;

        public StorePopup()
        {
            analyticsName = DefaultAnalyticsName;
        }

        public override void Show()
        {
            base.Show();
            EventLog.LogPopupShown(analyticsName);
            OnShown();
        }

        public override void Hide()
        {
            UnsubscribePurchaseEvents();
            base.Hide();
        }

        public virtual void OnPurchaseCancelled(StoreProduct item)
        {
        }

        public virtual void OnPurchaseFailed(StoreProduct item)
        {
        }

        public virtual void OnPurchaseSucceeded(StoreProduct purchase)
        {
        }

        public virtual void OnShown()
        {
        }

        public void PurchaseById(string productId)
        {
            PurchaseItem(GameConfig.GetItem(productId));
        }

        public void PurchaseItem(StoreProduct item)
        {
            if (AudioManager.Exists())
                AudioManager.Play(actionSound);
            PurchaseService service = PurchaseService.Instance;
            if (service == null)
            {
                Debug.LogError("No purchase service: " + Identifier(item) + " cannot be bought");
                return;
            }
            // One listener however often the buttons are tapped: a purchase that failed before
            // it reached the store never sends an outcome, so the last listener may still be on.
            UnsubscribePurchaseEvents();
            m_Listening = PurchaseService.CurrentPackage;
            if (m_Listening != null)
                m_Listening.PurchaseEnded += OnPackagePurchaseEnded;
            service.Purchase(item != null ? item.identifier : null);
        }

        public void UnsubscribePurchaseEvents()
        {
            if (m_Listening != null)
                m_Listening.PurchaseEnded -= OnPackagePurchaseEnded;
            m_Listening = null;
        }

        // The package reports the three outcomes through one event; each goes to its handler.
        private void OnPackagePurchaseEnded(string productId, StoreOutcome outcome, string error)
        {
            if (this == null)
            {
                // Destroyed without its exit steps (never shown): stop listening, run nothing.
                UnsubscribePurchaseEvents();
                return;
            }
            StoreProduct item = GameConfig.GetItem(productId) ?? new StoreProduct { identifier = productId ?? "" };
            if (outcome == StoreOutcome.Completed)
                HandlePurchaseCompleted(item);
            else if (outcome == StoreOutcome.Cancelled)
                HandlePurchaseCancelled(item);
            else
                HandlePurchaseFailed(item);
        }

        public void HandlePurchaseCompleted(StoreProduct purchase)
        {
            Debug.Log(CompletedText + Identifier(purchase));
            UnsubscribePurchaseEvents();
            OnPurchaseSucceeded(purchase);
        }

        public void HandlePurchaseFailed(StoreProduct item)
        {
            Debug.LogWarning(FailedText + Identifier(item));
            UnsubscribePurchaseEvents();
            OnPurchaseFailed(item);
        }

        public void HandlePurchaseCancelled(StoreProduct item)
        {
            Debug.Log(CancelledText + Identifier(item));
            UnsubscribePurchaseEvents();
            OnPurchaseCancelled(item);
        }

        protected override void OnDestroy()
        {
            base.OnDestroy();
            UnsubscribePurchaseEvents();
        }

        private static string Identifier(StoreProduct item)
        {
            return item != null ? item.identifier : "(unknown product)";
        }
    }
}
