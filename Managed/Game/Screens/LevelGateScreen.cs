using System;
using System.Collections;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // A gate on the map: the player must own a number of characters (of one category, counted
    // from 1, or any for 0 or less) and have that many at or above a character level.
    [Serializable]
    public class LevelGate
    {
        public LocalizedText nameText = new LocalizedText();
        public int levelNumber;
        public int category;
        public int requiredCount;
        public int requiredLevel;
    }

    // The popup of a closed gate: the two requirements and which are met, and the ways on: open
    // for free once both are met, open at once for coins, or go and get characters. Opening
    // stores the gate's level as the opened mark, saves, tells the scene and closes 2 s later.
    public class LevelGateScreen : ScreenBase
    {
        public UITextLabel titleLabel;
        public Component closedDecoration;
        public UIClickButton continueButton;
        public Component continueGroup;
        public UIClickButton payButton;
        public Component payGroup;
        public UITextLabel priceLabel;
        public Component buttonsRoot;
        public GameObject openedEffect;
        public SoundEffect unlockSound;
        public UITextLabel countLabel;
        public Component countMetMark;
        public UIClickButton countHelpButton;
        public UITextLabel levelLabel;
        public Component levelMetMark;
        public UIClickButton levelHelpButton;
        public string[] categoryNames = new string[0];
        public LevelGate gate;
        public Color unmetColor = Color.red;
        public bool countMet;
        public bool levelMet;
        public int price;
        public int gateIndex;
        // Game data: the requirement texts and the message that tells the scene of an open gate.
        public string countAnyKey = "gate.count.any";
        public string countCategoryKey = "gate.count.category";
        public string levelKey = "gate.level";
        public string gateOpenedMessage = "OnGateOpened";

        // A level is behind a closed gate while a gate stands at it above the opened mark.
        public static bool IsGateLocked(int levelNumber)
        {
            AppBootstrap boot = AppBootstrap.Instance;
            PlayerData data = CurrentPlayerData();
            if (boot == null || boot.levelGates == null)
                return false;
            int opened = data != null ? data.markerIndex : -1;
            foreach (LevelGate g in boot.levelGates)
                if (g != null && g.levelNumber == levelNumber && opened < g.levelNumber)
                    return true;
            return false;
        }

        public override void Show()
        {
            base.Show();
            gate = null;
            gateIndex = 0;
            LevelGate[] gates = AppBootstrap.Instance != null ? AppBootstrap.Instance.levelGates : null;
            if (gates != null)
                for (int i = 0; i < gates.Length; i++)
                    if (gates[i] != null && gates[i].levelNumber == LevelContext.currentLevelIndex)
                    {
                        gate = gates[i];
                        gateIndex = i;
                    }
            if (gate == null)
            {
                // Nothing to show: the screen would only stand in the way.
                Debug.LogError("No gate stands at level " + LevelContext.currentLevelIndex + ": the gate screen closes");
                Close();
                return;
            }
            EvaluateRequirements();
            SetText(titleLabel, gate.nameText != null ? gate.nameText.Get() : "");
            SetText(priceLabel, price.ToString());
            Forward(continueButton, Forwarded(ref m_ContinueForward, OnContinueClicked), true);
            Forward(payButton, Forwarded(ref m_PayForward, OnPayClicked), true);
            Forward(countHelpButton, Forwarded(ref m_CountHelpForward, OnCountHelpClicked), true);
            Forward(levelHelpButton, Forwarded(ref m_LevelHelpForward, OnLevelHelpClicked), true);
            if (continueButton != null)
                continueButton.IsEnabled = levelMet;
            if (payButton != null)
                payButton.IsEnabled = !levelMet;
            SetActive(continueGroup, levelMet);
            SetActive(payGroup, !levelMet);
            SetActive(countMetMark, countMet);
            SetActive(levelMetMark, levelMet);
            SetActive(countHelpButton, !countMet);
            SetActive(levelHelpButton, !levelMet);
            SetActive(closedDecoration, !levelMet);
            SetActive(CloseButton, !levelMet);
            if (!countMet && countLabel != null)
                countLabel.Color = unmetColor;
            if (!levelMet && levelLabel != null)
                levelLabel.Color = unmetColor;
            string count = gate.requiredCount.ToString();
            if (gate.category < 1)
                SetText(countLabel, Localization.Get(countAnyKey, count));
            else
                SetText(countLabel, Localization.Get(countCategoryKey, count, CategoryName(gate.category)));
            SetText(levelLabel, Localization.Get(levelKey, count, gate.requiredLevel.ToString()));
            SetActive(levelLabel, gate.requiredLevel > 0);
            if (openedEffect != null)
                openedEffect.SetActive(false);
        }

        public override void Hide()
        {
            Forward(continueButton, Forwarded(ref m_ContinueForward, OnContinueClicked), false);
            Forward(payButton, Forwarded(ref m_PayForward, OnPayClicked), false);
            Forward(countHelpButton, Forwarded(ref m_CountHelpForward, OnCountHelpClicked), false);
            Forward(levelHelpButton, Forwarded(ref m_LevelHelpForward, OnLevelHelpClicked), false);
            base.Hide();
        }

        // A category without a name is shown as the empty text.
        private string CategoryName(int category)
        {
            int i = category - 1;
            return categoryNames != null && i >= 0 && i < categoryNames.Length && categoryNames[i] != null ? categoryNames[i] : "";
        }

        public void EvaluateRequirements()
        {
            price = 0;
            int owned = 0, leveled = 0;
            PlayerData data = CurrentPlayerData();
            if (data != null && data.ownedRecords != null)
                foreach (ItemRecord entry in data.ownedRecords)
                {
                    TeamCharacterDefinition t = entry != null && entry.asset != null ? entry.asset.target : null;
                    int category = t != null ? t.category : 0;
                    if (entry == null || (gate.category > 0 && category != gate.category))
                        continue;
                    owned++;
                    if (entry.level >= gate.requiredLevel)
                        leveled++;
                }
            countMet = owned >= gate.requiredCount;
            levelMet = leveled >= gate.requiredCount;
            GameConfig config = GameConfig.Instance;
            int basePrice = config != null ? config.gateBasePrice : 0;
            float step = config != null ? config.gatePriceStep : 0f;
            if (!countMet)
                price += basePrice;
            if (!levelMet)
                price += basePrice;
            double scaled = Math.Round((double)(price * (1f + gateIndex * step)), MidpointRounding.ToEven);
            // A negative step or base would make a price that pays the player for opening.
            price = scaled > 0 ? (int)Math.Min(scaled, int.MaxValue) : 0;
        }

        public void OnContinueClicked()
        {
            if (levelMet)
                OpenGate();
        }

        public void OnPayClicked()
        {
            PlayerData data = CurrentPlayerData();
            if (!levelMet && data != null && data.TrySpendCoins(price))
                OpenGate();
        }

        public void OpenGate()
        {
            PlayerData data = CurrentPlayerData();
            SaveManager save = Persons.Instance != null ? Persons.Instance.saveManager : null;
            if (data != null)
                data.SetMarkerIndex(gate.levelNumber);
            if (save != null)
                save.SavePlayerData();
            GameUtils.BroadcastToChildren(gateOpenedMessage, save);
            foreach (UIClickButton b in new[] { continueButton, payButton, countHelpButton, levelHelpButton })
                if (b != null)
                    b.IsEnabled = false;
            UIClickButton close = CloseButton != null ? CloseButton.GetComponent<UIClickButton>() : null;
            if (close != null)
                close.IsEnabled = false;
            SetCloseButtonsEnabled(false);
            if (openedEffect != null)
                openedEffect.SetActive(true);
            SetActive(buttonsRoot, false);
            if (AudioManager.Exists())
                AudioManager.Play(unlockSound);
            StartCoroutine(CloseAfterDelay());
        }

        public IEnumerator CloseAfterDelay()
        {
            yield return new WaitForSeconds(2.0f);
            Close();
        }

        public void OnCountHelpClicked()
        {
            Application.LoadLevel(AppBootstrap.Instance != null ? AppBootstrap.Instance.gateCountScene : "");
        }

        public void OnLevelHelpClicked()
        {
            Application.LoadLevelAdditive(AppBootstrap.Instance != null ? AppBootstrap.Instance.gateLevelScene : "");
            Close();
        }

        public static PlayerData CurrentPlayerData()
        {
            Persons persons = Persons.Instance;
            return persons != null && persons.saveManager != null ? persons.saveManager.playerData : null;
        }

        // The forwarder's click delegate passes the clicked object, which the handlers do not take:
        // one adapter per handler, made once, so that the same delegate is removed as was added.
        private UIEventForwarder.ObjectCallback m_ContinueForward, m_PayForward, m_CountHelpForward, m_LevelHelpForward;

        private static UIEventForwarder.ObjectCallback Forwarded(ref UIEventForwarder.ObjectCallback adapter, Action handler)
        {
            if (adapter == null)
                adapter = delegate (GameObject clicked) { handler(); };
            return adapter;
        }

        private static void Forward(Component control, UIEventForwarder.ObjectCallback handler, bool add)
        {
            if (control == null)
                return;
            UIEventForwarder forwarder = UIEventForwarder.Get(control.gameObject);
            forwarder.onClick -= handler;
            if (add)
                forwarder.onClick += handler;
        }

        private static void SetActive(Component c, bool active)
        {
            if (c != null)
                c.gameObject.SetActive(active);
        }

        private static void SetText(UITextLabel label, string text)
        {
            if (label != null)
                label.Text = text;
        }
    }
}
