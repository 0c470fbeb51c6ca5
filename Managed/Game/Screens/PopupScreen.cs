using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // A narrow stand-in for the popup bases that the shops derive from: a popup that announces
    // its hiding, and a store popup that hands one purchase's outcome to its hooks while it is
    // shown.
    public class PopupScreen : ScreenBase
    {
        public const string PopupHiddenMessage = "OnPopupHidden";

        public override void Hide()
        {
            base.Hide();
            GameUtils.BroadcastToChildren(PopupHiddenMessage, this);
        }
    }

    public class StorePopup : PopupScreen
    {
        public string analyticsName = "StorePopup";
        private IPurchasePackage m_Listening;

        public override void Show()
        {
            base.Show();
            OnShown();
        }

        public override void Hide()
        {
            UnsubscribePurchaseEvents();
            base.Hide();
        }

        public virtual void OnPurchaseCancelled(StoreProduct item) {}
        public virtual void OnPurchaseFailed(StoreProduct item) {}
        public virtual void OnPurchaseSucceeded(StoreProduct purchase) {}
        public virtual void OnShown() {}

        public void PurchaseById(string productId)
        {
            PurchaseService service = PurchaseService.Instance;
            if (service == null)
            {
                Debug.LogError("No purchase service: " + productId + " cannot be bought");
                return;
            }
            UnsubscribePurchaseEvents();
            m_Listening = PurchaseService.Package ?? GameServices.Store;
            if (m_Listening != null)
                m_Listening.PurchaseEnded += OnPackagePurchaseEnded;
            service.Purchase(productId);
        }

        public void UnsubscribePurchaseEvents()
        {
            if (m_Listening != null)
                m_Listening.PurchaseEnded -= OnPackagePurchaseEnded;
            m_Listening = null;
        }

        private void OnPackagePurchaseEnded(string productId, StoreOutcome outcome, string error)
        {
            UnsubscribePurchaseEvents();
            StoreProduct item = new StoreProduct { identifier = productId ?? "" };
            if (outcome == StoreOutcome.Completed)
                OnPurchaseSucceeded(item);
            else if (outcome == StoreOutcome.Cancelled)
                OnPurchaseCancelled(item);
            else
                OnPurchaseFailed(item);
        }

        protected override void OnDestroy()
        {
            base.OnDestroy();
            UnsubscribePurchaseEvents();
        }
    }
}

namespace Game
{
    // What the message popup tells every root when one of its buttons is pressed.
    public class MessageButtonResult
    {
        public string key;
        public ScreenBase popup;
        public int index;
    }
}
