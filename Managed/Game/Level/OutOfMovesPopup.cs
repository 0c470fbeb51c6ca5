using System;
using System.Collections.Generic;
using System.Globalization;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The popup the level flow opens when the last move is used, also the give-up dialog while
    // moves remain: the level's goals with what is still missing, and, with no moves left, extra
    // moves for real money. A purchase adds the moves and the level goes on; giving up fails it.
    public class OutOfMovesPopup : StorePopup
    {
        public const string giveUpMessageKey = "outofmoves.giveup";
        public const string outOfMovesMessageKey = "outofmoves.message";
        public const string offerKey = "outofmoves.offer";

        public Component buyButton;
        public UITextLabel offerLabel;
        public UITextLabel priceLabel;
        public Component offerGroup;
        public Component referenceA;
        public Component referenceB;
        public Component giveUpButton;
        public UITextLabel titleLabel;
        public UITextLabel messageLabel;
        public UISprite[] goalRows;

        // Set once a paid replay went through: the scene is replaced, the price is taken once.
        private bool m_Leaving;

        public override void OnShown()
        {
            Forwarder(giveUpButton, OnGiveUpClicked, true);
            string title = LevelTitle.Text();
            if (titleLabel != null && title != null)
                titleLabel.text = title;
            GameFlow flow = GameFlow.Instance;
            bool movesLeft = flow != null && flow.movesUsed < flow.moveLimit;
            GameConfig config = GameConfig.Instance;
            if (movesLeft || flow == null)
            {
                // Without a running level there is nothing to offer moves for.
                if (offerLabel != null)
                    offerLabel.gameObject.SetActive(false);
                if (offerGroup != null)
                    offerGroup.gameObject.SetActive(false);
                if (messageLabel != null)
                    messageLabel.text = new LocalizedText(giveUpMessageKey).Get();
            }
            else
            {
                Forwarder(buyButton, OnBuyClicked, true);
                if (messageLabel != null)
                    messageLabel.text = new LocalizedText(outOfMovesMessageKey).Get();
                if (offerLabel != null)
                    offerLabel.text = new LocalizedText(offerKey).Format(config != null ? config.extraMovesCount : 0);
                // The price line stands under the buy button's own caption: an unknown price
                // leaves it empty rather than repeating the caption.
                if (priceLabel != null)
                    priceLabel.text = config != null ? config.GetKnownItemText(config.extraMovesProductId) : "";
            }
            FillGoalRows(flow);
        }

        private void FillGoalRows(GameFlow flow)
        {
            int rows = goalRows != null ? goalRows.Length : 0;
            int k = 0;
            LevelDefinition level = LevelContext.currentLevelDef;
            LevelGoals goals = level != null ? level.goals : null;
            if (flow != null && goals != null)
            {
                if (goals.defeatAllEnemies && k < rows)
                {
                    int enemies = level.opponents != null ? level.opponents.Length : 0;
                    FillRow(goalRows[k], enemies - flow.enemiesDefeated);
                    k++;
                }
                if (goals.entries != null)
                    foreach (LevelGoalEntry entry in goals.entries)
                    {
                        if (k >= rows)
                            break;
                        if (entry == null)
                            continue;
                        UISprite row = goalRows[k];
                        if (row != null && entry.element != null && entry.element.icon != null)
                        {
                            row.Atlas = entry.element.icon.atlas;
                            row.SpriteName = entry.element.icon.spriteName;
                        }
                        int collected;
                        if (entry.element == null || flow.goalCounts == null || !flow.goalCounts.TryGetValue(entry.element, out collected))
                            collected = 0;
                        FillRow(row, entry.required - collected);
                        k++;
                    }
            }
            for (int i = k; i < rows; i++)
                if (goalRows[i] != null)
                    goalRows[i].gameObject.SetActive(false);
        }

        private static void FillRow(UISprite row, int remaining)
        {
            if (row == null)
                return;
            UITextLabel label = GameUtils.FirstInChildren<UITextLabel>(row.gameObject);
            if (label == null)
                return;
            label.text = remaining < 1 ? "" : remaining.ToString(CultureInfo.InvariantCulture);
            Behaviour check = CheckMarkOf(label);
            if (check == null)
                return;
            check.enabled = remaining < 1;
            if (remaining >= 1)
                return;
            UITweenBase tween = check.GetComponent<UITweenBase>();
            if (tween != null)
            {
                tween.ResetToStart();
                tween.PlayForward();
            }
        }

        // The check mark is the sprite under the row's label.
        private static Behaviour CheckMarkOf(UITextLabel label)
        {
            foreach (Component found in label.gameObject.GetComponentsInChildren(typeof(UISprite), true))
                if (found != null && found.gameObject != label.gameObject)
                    return (Behaviour)found;
            return null;
        }

        public override void Hide()
        {
            base.Hide();
            Forwarder(giveUpButton, OnGiveUpClicked, false);
            Forwarder(buyButton, OnBuyClicked, false);
        }

        private static void Forwarder(Component control, UIEventForwarder.ObjectCallback handler, bool add)
        {
            if (control == null)
                return;
            UIEventForwarder forwarder = UIEventForwarder.Get(control.gameObject);
            forwarder.onClick -= handler;
            if (add)
                forwarder.onClick += handler;
        }

        public void OnBuyClicked(GameObject clicked)
        {
            GameConfig config = GameConfig.Instance;
            PurchaseById(config != null ? config.extraMovesProductId : null);
        }

        public override void OnPurchaseSucceeded(StoreProduct purchase)
        {
            GameConfig config = GameConfig.Instance;
            if (GameFlow.Instance != null)
                GameFlow.Instance.AddMoves(config != null ? config.extraMovesCount : 0);
            SavePlayerData();
            Close();
            if (purchase != null)
                EventLog.SendMovesPurchase(purchase);
        }

        public void OnGiveUpClicked(GameObject clicked)
        {
            if (GameFlow.Instance != null)
                GameFlow.Instance.SetState(GameFlowState.Failed);
            Close();
        }

        public void AddBonusMoves()
        {
            GameConfig config = GameConfig.Instance;
            if (GameFlow.Instance != null)
                GameFlow.Instance.AddMoves(config != null ? config.bonusMovesCount : 0);
            SavePlayerData();
            Close();
        }

        public void ReplayLevel()
        {
            if (m_Leaving)
                return;
            SaveManager saves = Persons.Instance != null ? Persons.Instance.saveManager : null;
            if (saves == null || !saves.playerData.TrySpendCurrency())
                return;
            m_Leaving = true;
            saves.SavePlayerData();
            Application.LoadLevel(AppBootstrap.Instance != null ? AppBootstrap.Instance.gameSceneName : "");
        }

        private static void SavePlayerData()
        {
            if (Persons.Instance != null && Persons.Instance.saveManager != null)
                Persons.Instance.saveManager.SavePlayerData();
        }
    }
}
