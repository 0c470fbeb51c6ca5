using System;
using System.Collections;
using System.Globalization;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The store popup of the capped balance: the balance on a three-part bar in one of three
    // looks (empty, partly full, full) with the time to the next unit, a full refill sold through
    // the store and a permanent rise of the maximum sold for coins. The game runs at time scale 1
    // while it is shown. Opened because a level could not be paid (closeAfterPurchase), it closes
    // itself after a refill has counted up.
    //
    // Putting back the time scale and clearing closeAfterPurchase are exit steps: they run once
    // however the popup ends (its close control, the count-up's close, or its scene going away),
    // so a popup over the pause popup never leaves the paused level running.
    public class RefillPopup : StorePopup
    {
        public const string BalanceKey = "refill.balance";
        public const string TimerKey = "refill.timer";
        public const string PartlyFullStateKey = "refill.state";
        public const string FullStateKey = "refill.state.full";
        public const string OfferKey = "refill.offer";
        public const string BalanceSeparator = "/";
        public const string BalanceChangedMessage = "OnBalanceChanged";
        public const string RefillBoughtText = "Refill bought: ";

        public static bool closeAfterPurchase;

        public GameConfig config;
        public UIClickButton buyRefillButton;
        public UITextLabel stateLabel;
        public UITextLabel refillPriceLabel;
        public CapacityOffer capacityOffer;
        public UIClickButton buyCapacityButton;
        public UITextLabel capacityAmountLabel;
        public UITextLabel capacityPriceLabel;
        public UITextLabel balanceLabel;
        public UITextLabel timerLabel;
        public UITextLabel stateTitleLabel;
        public string[] stateTitleKeys = new string[3];
        public UIWidget[] tintedWidgets = new UIWidget[0];
        public Component[] stateObjects = new Component[3];
        public Behaviour fullStateBehaviour;
        public FillBar balanceBar;
        public UITweenBase countEffect;
        public Color emptyColor = Color.red;
        public Color partialColor = Color.yellow;
        public Color fullColor = Color.green;
        public float countStepSeconds = 0.02f;
        public float countEndDelay = 0.5f;
        public int lastLook = -1;
        public int displayedBalance;
        public bool counting;
        public float savedTimeScale;

        public override void OnShown()
        {
            savedTimeScale = Time.timeScale;
            Time.timeScale = 1f;
            config = GameConfig.Instance;
            capacityOffer = config != null ? config.GetCapacityOffer() : null;
            BalanceSource.SetText(refillPriceLabel, config != null ? config.GetItemText(config.refillProductId) : "");
            if (buyRefillButton != null)
                UIEventForwarder.Get(buyRefillButton.gameObject).onClick += OnBuyRefillClicked;
            if (buyCapacityButton != null)
                UIEventForwarder.Get(buyCapacityButton.gameObject).onClick += OnBuyCapacityClicked;
            RefreshOffer();
            RefreshBalance();
        }

        public override void Hide()
        {
            Time.timeScale = savedTimeScale;
            base.Hide();
            closeAfterPurchase = false;
            if (buyRefillButton != null)
                UIEventForwarder.Get(buyRefillButton.gameObject).onClick -= OnBuyRefillClicked;
            if (buyCapacityButton != null)
                UIEventForwarder.Get(buyCapacityButton.gameObject).onClick -= OnBuyCapacityClicked;
        }

        // Every purchase and spend broadcasts the balance-changed message: the popup shows the
        // new balance, maximum and offer at once.
        public void OnBalanceChanged()
        {
            if (closed)
                return;
            RefreshOffer();
            RefreshBalance();
        }

        // Units come back with time: the balance, its look and the timer follow them (the timer
        // text once a second).
        void Update()
        {
            PlayerData data = BalanceSource.Data;
            if (data == null || closed || lastLook < 0)
                return;
            int seconds = (int)data.secondsToNextUnit;
            if (data.cappedBalance != m_ShownBalance || data.cappedMaximum != m_ShownMaximum || seconds != m_ShownSeconds)
                RefreshBalance();
        }

        private int m_ShownBalance = -1, m_ShownMaximum = -1, m_ShownSeconds = -1;

        public void RefreshBalance()
        {
            PlayerData data = BalanceSource.Data;
            if (data == null)
                return;
            int maximum = data.cappedMaximum;
            m_ShownBalance = data.cappedBalance;
            m_ShownMaximum = maximum;
            m_ShownSeconds = (int)data.secondsToNextUnit;
            if (!counting)
                displayedBalance = data.cappedBalance;
            BalanceSource.SetText(balanceLabel, Localization.Get(BalanceKey,
                displayedBalance.ToString(CultureInfo.InvariantCulture) + BalanceSeparator + maximum.ToString(CultureInfo.InvariantCulture)));
            bool belowMaximum = data.cappedBalance < maximum;
            if (timerLabel != null)
            {
                timerLabel.enabled = belowMaximum;
                if (belowMaximum)
                    timerLabel.Text = Localization.Get(TimerKey, data.FormatTimeText());
            }
            BalanceSource.SetButtonInteractive(buyRefillButton, belowMaximum);
            int look = displayedBalance == 0 ? 0 : displayedBalance < maximum ? 1 : 2;
            if (look != lastLook)
                ApplyLook(look);
            // An empty maximum has nothing to show a share of.
            if (balanceBar != null)
                balanceBar.fill = maximum > 0 ? (float)displayedBalance / maximum : 0f;
        }

        private void ApplyLook(int look)
        {
            if (stateObjects != null)
                for (int i = 0; i < stateObjects.Length; i++)
                    if (stateObjects[i] != null)
                        stateObjects[i].gameObject.SetActive(i == look);
            if (fullStateBehaviour != null)
                fullStateBehaviour.enabled = look == 2;
            BalanceSource.SetText(stateLabel, Localization.Get(look == 2 ? FullStateKey : PartlyFullStateKey));
            Color colour = look == 0 ? emptyColor : look == 1 ? partialColor : fullColor;
            if (tintedWidgets != null)
                foreach (UIWidget widget in tintedWidgets)
                    if (widget != null)
                        widget.Color = colour;
            string titleKey = stateTitleKeys != null && look < stateTitleKeys.Length ? stateTitleKeys[look] : null;
            BalanceSource.SetText(stateTitleLabel, string.IsNullOrEmpty(titleKey) ? "" : Localization.Get(titleKey));
            lastLook = look;
        }

        // Without an offer for the player's progress there is nothing to buy: the button does not
        // answer and no price shows.
        public void RefreshOffer()
        {
            PlayerData data = BalanceSource.Data;
            bool available = capacityOffer != null && data != null && capacityOffer.limit > data.cappedResetCounter;
            BalanceSource.SetText(capacityAmountLabel, capacityOffer != null ? Localization.Get(OfferKey, capacityOffer.amount) : "");
            BalanceSource.SetText(capacityPriceLabel, capacityOffer != null ? capacityOffer.cost.ToString(CultureInfo.InvariantCulture) : "");
            BalanceSource.SetButtonInteractive(buyCapacityButton, available);
            if (capacityPriceLabel != null)
                capacityPriceLabel.gameObject.SetActive(available);
        }

        public void OnBuyRefillClicked(GameObject clicked)
        {
            if (config == null)
            {
                Debug.LogError("No game config: the refill has no product to buy");
                return;
            }
            PurchaseById(config.refillProductId);
        }

        public void OnBuyCapacityClicked(GameObject clicked)
        {
            PlayerData data = BalanceSource.Data;
            if (capacityOffer == null || data == null)
                return;
            if (data.TrySpendCoins(capacityOffer.cost))
            {
                data.AddToMaximum(capacityOffer.amount, true);
                data.cappedResetCounter = PlayerData.Saturate((long)data.cappedResetCounter + 1);
                ScreenScenes.Save();
                capacityOffer = config != null ? config.GetCapacityOffer() : null;
                RefreshOffer();
                EventLog.LogCapacityPurchase();
            }
            GameUtils.BroadcastToChildren(BalanceChangedMessage, null);
        }

        public override void OnPurchaseSucceeded(StoreProduct purchase)
        {
            Debug.Log(RefillBoughtText + (purchase != null ? purchase.identifier : ""));
            PlayerData data = BalanceSource.Data;
            if (data != null)
            {
                data.AddToCappedBalance(data.cappedMaximum);
                ScreenScenes.Save();
            }
            // The count shows the refill from the old balance up: the broadcast that reaches this
            // popup too leaves the displayed balance to it.
            counting = true;
            GameUtils.BroadcastToChildren(BalanceChangedMessage, null);
            if (countEffect != null)
                countEffect.enabled = true;
            StartCoroutine(CountUp(closeAfterPurchase ? (Action)Close : null));
            EventLog.SendRefillPurchase(purchase);
        }

        // Counts the shown balance up to the balance one unit a step; the texts, the bar and the
        // look follow each step.
        public IEnumerator CountUp(Action callback)
        {
            if (countEffect != null)
            {
                countEffect.playStyle = UITweenStyle.PingPong;
                countEffect.enabled = true;
            }
            counting = true;
            while (BalanceSource.Data != null && displayedBalance < BalanceSource.Data.cappedBalance)
            {
                displayedBalance++;
                RefreshBalance();
                yield return new WaitForSeconds(countStepSeconds);
            }
            counting = false;
            if (countEffect != null)
                countEffect.playStyle = UITweenStyle.Once;
            RefreshBalance();
            yield return new WaitForSeconds(countEndDelay);
            if (callback != null)
                callback();
        }
    }
}
