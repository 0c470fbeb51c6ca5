using System;
using System.Globalization;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The balances of the profile as the map and the popups show them. Each counter reads the
    // player data every frame and touches its labels only when a shown value changed; without a
    // profile holder (or before its first load) it shows nothing.
    public static class BalanceSource
    {
        public static PlayerData Data
        {
            get
            {
                Persons persons = Persons.Instance;
                SaveManager manager = persons != null ? persons.saveManager : null;
                return manager != null ? manager.playerData : null;
            }
        }

        public static void SetText(UITextLabel label, string text)
        {
            if (label != null)
                label.Text = text;
        }

        // One step of a smooth count towards target: at least MinimumSpeed units a second, and
        // twice the remaining gap a second when that is more; a value below 0 (nothing shown yet)
        // jumps to the target.
        public static float Step(float shown, float target, float deltaTime)
        {
            if (shown == target)
                return shown;
            if (shown < 0f)
                return target;
            float speed = Math.Max(MinimumSpeed, Math.Abs(shown - target) * 2f);
            if (shown < target)
                return Math.Min(target, shown + deltaTime * speed);
            return Math.Max(target, shown - deltaTime * speed);
        }

        public const float MinimumSpeed = 20f;

        public static string Whole(float value)
        {
            return ((int)Math.Round(value, MidpointRounding.AwayFromZero)).ToString(CultureInfo.InvariantCulture);
        }

        public static void SetButtonInteractive(UIClickButton button, bool interactive)
        {
            if (button != null)
                button.IsEnabled = interactive;
        }
    }

    // The capped balance with its maximum and the time to its next unit; a tap opens the refill
    // popup.
    public class BalanceCounter : MonoBehaviour
    {
        public const string CountFormatKey = "balance.count";

        public UITextLabel countLabel;
        public UIClickButton button;
        public UITextLabel timeLabel;
        public bool frozen;
        public int shownCount = -1;
        public int shownMaximum = -1;
        public int shownSeconds = -1;

        public void Start()
        {
            if (button != null)
                UIEventForwarder.Get(button.gameObject).onClick += OnClicked;
        }

        public void OnDestroy()
        {
            if (button != null)
                UIEventForwarder.Get(button.gameObject).onClick -= OnClicked;
        }

        public void Update()
        {
            PlayerData data = BalanceSource.Data;
            if (data == null)
                return;
            if (!frozen && (data.cappedBalance != shownCount || data.cappedMaximum != shownMaximum))
                UpdateCount();
            int seconds = (int)data.secondsToNextUnit;
            if (seconds == shownSeconds)
                return;
            shownSeconds = seconds;
            BalanceSource.SetText(timeLabel, data.cappedBalance < data.cappedMaximum && seconds > 0 ? data.FormatTimeText() : "");
        }

        public void UpdateCount()
        {
            PlayerData data = BalanceSource.Data;
            if (data == null)
                return;
            shownCount = data.cappedBalance;
            shownMaximum = data.cappedMaximum;
            BalanceSource.SetText(countLabel, Localization.Get(CountFormatKey, shownCount, shownMaximum));
        }

        public void OnClicked(GameObject clicked)
        {
            if (button == null || clicked != button.gameObject)
                return;
            ShopScenes.Open(AppBootstrap.Instance != null ? AppBootstrap.Instance.refillScene : "");
        }

        public void EnableButton()
        {
            BalanceSource.SetButtonInteractive(button, true);
        }

        public void DisableButton()
        {
            BalanceSource.SetButtonInteractive(button, false);
        }
    }

    // The coins, counting smoothly to a changed balance; a tap opens the coin shop.
    public class SecondCurrencyCounter : MonoBehaviour
    {
        public UITextLabel label;
        public UIClickButton button;
        public bool frozen;
        public float shownValue = -1f;

        public void Start()
        {
            if (button != null)
                UIEventForwarder.Get(button.gameObject).onClick += OnClicked;
        }

        public void OnDestroy()
        {
            if (button != null)
                UIEventForwarder.Get(button.gameObject).onClick -= OnClicked;
        }

        public void Update()
        {
            PlayerData data = BalanceSource.Data;
            if (frozen || data == null || shownValue == data.coins)
                return;
            shownValue = BalanceSource.Step(shownValue, data.coins, Time.deltaTime);
            BalanceSource.SetText(label, BalanceSource.Whole(shownValue));
        }

        public void OnClicked(GameObject clicked)
        {
            if (button == null || clicked != button.gameObject)
                return;
            CurrencyShopPopup.missingAmount = 0;
            ShopScenes.Open(AppBootstrap.Instance != null ? AppBootstrap.Instance.currencyShopScene : "");
        }

        // Counts again from delta below the balance (a reward animated into the counter); a delta
        // of 0 before anything was shown shows the balance at once on the next frame.
        public void SetFrom(float delta)
        {
            PlayerData data = BalanceSource.Data;
            if (delta == 0f && shownValue <= 0f)
                shownValue = -1f;
            else if (data != null)
                shownValue = data.coins - delta;
        }

        public void Snap()
        {
            PlayerData data = BalanceSource.Data;
            if (data == null)
                return;
            shownValue = data.coins;
            BalanceSource.SetText(label, BalanceSource.Whole(shownValue));
        }

        public void EnableButton()
        {
            BalanceSource.SetButtonInteractive(button, true);
        }

        public void DisableButton()
        {
            BalanceSource.SetButtonInteractive(button, false);
        }
    }

    // The counts of the first two item kinds, counting as the coins do.
    public class ItemCounters : MonoBehaviour
    {
        public UITextLabel firstLabel;
        public UITextLabel secondLabel;
        public bool frozen;
        public float shownFirst = -1f;
        public float shownSecond = -1f;

        public static int Count(PlayerData data, int kind)
        {
            return data != null && data.resourceCounts != null && kind < data.resourceCounts.Length ? data.resourceCounts[kind] : 0;
        }

        public void Update()
        {
            PlayerData data = BalanceSource.Data;
            if (frozen || data == null)
                return;
            float dt = Time.deltaTime;
            int first = Count(data, 0);
            if (shownFirst != first)
            {
                shownFirst = BalanceSource.Step(shownFirst, first, dt);
                BalanceSource.SetText(firstLabel, BalanceSource.Whole(shownFirst));
            }
            int second = Count(data, 1);
            if (shownSecond != second)
            {
                shownSecond = BalanceSource.Step(shownSecond, second, dt);
                BalanceSource.SetText(secondLabel, BalanceSource.Whole(shownSecond));
            }
        }

        public void SetFrom(float delta, int which)
        {
            if (which != 0 && which != 1)
                return;
            PlayerData data = BalanceSource.Data;
            float shown = which == 0 ? shownFirst : shownSecond;
            if (delta == 0f && shown <= 0f)
                shown = -1f;
            else if (data != null)
                shown = Count(data, which) - delta;
            else
                return;
            if (which == 0)
                shownFirst = shown;
            else
                shownSecond = shown;
        }

        public void Snap()
        {
            PlayerData data = BalanceSource.Data;
            if (data == null)
                return;
            shownFirst = Count(data, 0);
            shownSecond = Count(data, 1);
            BalanceSource.SetText(firstLabel, BalanceSource.Whole(shownFirst));
            BalanceSource.SetText(secondLabel, BalanceSource.Whole(shownSecond));
        }
    }

    // One scene-set reference for the screens that look it up; it does nothing itself.
    public class ReferenceHolder : MonoBehaviour
    {
        public Object reference;
    }
}
