using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // One pack slot of the coin shop.
    [Serializable]
    public class ShopEntryView
    {
        public Component root;
        public UIClickButton button;
        public UITextLabel amountLabel;
        public UITextLabel priceLabel;
    }

    // The store popup that sells the coin packs. Opened for a failed spend (missingAmount above
    // 0) it shows the shortage and counts it down as packs are bought; a purchase window that is
    // used up refuses further purchases with a message.
    public class CurrencyShopPopup : StorePopup
    {
        public const string PurchaseLimitKey = "shop.limit";
        public const string CurrencyChangedMessage = "OnCurrencyChanged";
        public const string PackBoughtText = "Coin pack bought: ";
        public const float CountSeconds = 1f;

        public static int missingAmount;

        public ShopEntryView[] entries = new ShopEntryView[0];
        public int[] displayOrder = new int[0];
        public UITextLabel balanceLabel;
        public string shortageTitleKey = "shop.shortage";
        public UITextLabel titleLabel;
        public ParticleSystem purchaseParticles;
        public SoundEffect purchaseSound;
        public UITweenBase countEffect;
        public ReferenceHolder focus;

        private string m_NormalTitleKey;

        private static List<CurrencyPack> Packs
        {
            get
            {
                GameConfig config = GameConfig.Instance;
                return config != null && config.currencyPacks != null ? config.currencyPacks : new List<CurrencyPack>();
            }
        }

        private static string Number(int value)
        {
            return value.ToString(CultureInfo.InvariantCulture);
        }

        public override void OnShown()
        {
            PlayerData data = BalanceSource.Data;
            if (missingAmount < 1)
                BalanceSource.SetText(balanceLabel, Number(data != null ? data.coins : 0));
            else
            {
                // The title's own localization takes the shortage key while the shortage lasts,
                // so that its start or a change of language does not put the normal title back.
                UILocalizedValue localized = titleLabel != null ? titleLabel.GetComponent<UILocalizedValue>() : null;
                if (localized != null && localized.key != shortageTitleKey)
                {
                    m_NormalTitleKey = localized.key;
                    localized.key = shortageTitleKey;
                }
                BalanceSource.SetText(titleLabel, Localization.Get(shortageTitleKey));
                BalanceSource.SetText(balanceLabel, Number(missingAmount));
            }
            ShopEntryView[] views = entries ?? new ShopEntryView[0];
            Vector3[] positions = new Vector3[views.Length];
            for (int i = 0; i < views.Length; i++)
                positions[i] = views[i] != null && views[i].root != null ? views[i].root.transform.localPosition : Vector3.zero;
            List<CurrencyPack> packs = Packs;
            GameConfig config = GameConfig.Instance;
            for (int i = 0; i < views.Length; i++)
            {
                ShopEntryView view = views[i];
                if (view == null)
                    continue;
                if (i < packs.Count && packs[i] != null)
                {
                    if (view.button != null)
                        view.button.gameObject.SetActive(true);
                    BalanceSource.SetText(view.priceLabel, config != null ? config.GetItemText(packs[i].productId) : "");
                    BalanceSource.SetText(view.amountLabel, Number(packs[i].amount));
                }
                else if (view.root != null)
                    view.root.gameObject.SetActive(false);
            }
            // An order entry naming no entry is skipped.
            if (displayOrder != null)
                for (int j = 0; j < displayOrder.Length && j < views.Length; j++)
                {
                    int index = displayOrder[j];
                    if (index >= 0 && index < views.Length && views[index] != null && views[index].root != null)
                        views[index].root.transform.localPosition = positions[j];
                }
            for (int i = 0; i < views.Length; i++)
                SetClickable(views[i], true);
        }

        private void SetClickable(ShopEntryView view, bool clickable)
        {
            if (view == null || view.button == null)
                return;
            if (!clickable)
            {
                view.button.ClickHandlers.Clear();
                return;
            }
            GameObject clicked = view.button.gameObject;
            UIEventCallback.Set(view.button.ClickHandlers, () => OnEntryClicked(clicked));
        }

        public void OnEntryClicked(GameObject clicked)
        {
            PlayerData data = BalanceSource.Data;
            if (data != null && !data.CanEarnCoins())
            {
                MessagePopup.Show(PurchaseLimitKey, new object[0]);
                return;
            }
            List<CurrencyPack> packs = Packs;
            for (int i = 0; i < entries.Length && i < packs.Count; i++)
                if (entries[i] != null && entries[i].button != null && entries[i].button.gameObject == clicked)
                {
                    PurchaseById(packs[i].productId);
                    return;
                }
        }

        public override void OnPurchaseSucceeded(StoreProduct purchase)
        {
            string productId = purchase != null ? purchase.identifier : "";
            CurrencyPack pack = Packs.Find(p => p != null && p.productId == productId);
            // A product no pack lists credits nothing: the player paid for something this shop
            // does not sell. Taking the lookup's -1 as the amount would take a coin and grow the
            // shortage instead. The remaining steps still run, so that the purchase is recorded.
            int amount = 0;
            if (pack == null)
                Debug.LogError("The coin shop sells no pack of the product " + productId + ": nothing is credited");
            else
                amount = pack.amount;
            Debug.Log(PackBoughtText + amount);
            PlayerData data = BalanceSource.Data;
            if (data != null)
            {
                data.AddCoins(amount, true);
                ScreenScenes.Save();
            }
            GameUtils.BroadcastToChildren(CurrencyChangedMessage, null);
            if (purchaseParticles != null)
                purchaseParticles.Play();
            if (AudioManager.Exists())
                AudioManager.Play(purchaseSound);
            if (missingAmount > 0)
                missingAmount = Math.Max(missingAmount - amount, 0);
            StopAllCoroutines();
            if (missingAmount < 1)
            {
                UILocalizedValue normal = titleLabel != null ? titleLabel.GetComponent<UILocalizedValue>() : null;
                if (normal != null)
                {
                    if (m_NormalTitleKey != null)
                        normal.key = m_NormalTitleKey;
                    m_NormalTitleKey = null;
                    BalanceSource.SetText(titleLabel, Localization.Get(normal.key));
                }
                StartCoroutine(CountTo(data != null ? data.coins : 0, CountSeconds));
            }
            else
                StartCoroutine(CountTo(missingAmount, CountSeconds));
            EventLog.SendPackPurchase(purchase);
        }

        // Only the focused entry and its partner in the row of two answer clicks (a guided step
        // points at one of them).
        public void RestrictToFocusedEntry()
        {
            int f = IndexOfFocusedEntry();
            ShopEntryView[] views = entries ?? new ShopEntryView[0];
            for (int i = 0; i < views.Length; i++)
            {
                bool partner = f == i || (i % 2 == 0 && f == i + 1) || (i % 2 == 1 && f == i - 1);
                SetClickable(views[i], partner);
            }
        }

        public int IndexOfFocusedEntry()
        {
            GameObject target = focus != null ? GameUtils.AsGameObject(focus.reference) : null;
            if (target == null || entries == null)
                return -1;
            for (int i = 0; i < entries.Length; i++)
            {
                ShopEntryView view = entries[i];
                if (view == null)
                    continue;
                if ((view.root != null && view.root.gameObject == target) || (view.button != null && view.button.gameObject == target))
                    return i;
            }
            return -1;
        }

        // Counts the label from the number it shows to target; a label that shows no number
        // counts from 0.
        public IEnumerator CountTo(int target, float duration)
        {
            if (countEffect != null)
            {
                countEffect.playStyle = UITweenStyle.PingPong;
                countEffect.enabled = true;
            }
            float progress = 0f;
            int start;
            if (balanceLabel == null || !int.TryParse(balanceLabel.Text, NumberStyles.Integer, CultureInfo.InvariantCulture, out start))
                start = 0;
            yield return null;
            while (true)
            {
                progress = Math.Min(duration, progress + Time.deltaTime);
                float t = duration > 0f ? progress / duration : 1f;
                BalanceSource.SetText(balanceLabel, Number((int)Mathf.Lerp(start, target, t)));
                if (progress >= duration)
                    break;
                yield return null;
            }
            if (countEffect != null)
                countEffect.playStyle = UITweenStyle.Once;
        }
    }
}
