using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // A flight of a reward sprite to its counter, in progress.
    public class PendingReward
    {
        public UISprite sprite;
        public int kind;
        public int amount;
    }

    // The heads-up display of a level, over the board: the moves left with their warnings, the
    // goal slots, the reward counters and flights, the enemy's marker and the party panel, the
    // hint pointer, the pause and details buttons, the level-complete banner and the labels on
    // which the board shows its chain messages. Positions the board hands over are pixels of a
    // 480-pixel-high screen; the display multiplies them by hudScale.
    public partial class LevelHud : MonoBehaviour, ILevelHud
    {
        public const string SecondHudMessage = "A level's heads-up display is already live in this scene";

        private static LevelHud s_Instance;

        public static LevelHud Instance
        {
            get { return s_Instance; }
        }

        public UIRectBase tweenOriginWidget;
        public Component lowMovesWarning;
        public Component criticalMovesWarning;
        public UITextLabel movesLabel;
        public UIPositionTween positionTween;
        public UITweenBase secondTween;
        public UITextLabel levelCompleteBanner;
        public UITextLabel messageLabel;
        public UITextLabel multiplierLabel;
        public UISprite[] goalSlots = new UISprite[0];
        public Component rewardAnchor;
        public GoalsBanner goalsPanel;
        public Component pauseButton;
        public UIPositionTween hintPointer;
        [System.NonSerialized] public List<Vector3> hintPath;
        public Component counterObjectA;
        public UITextLabel counterLabelA;
        public Component counterTargetA;
        public Component counterObjectB;
        public UITextLabel counterLabelB;
        public Component counterTargetB;
        public Component counterObjectC;
        public UITextLabel counterLabelC;
        public Component counterTargetC;
        public Component counterObjectD;
        public UITextLabel counterLabelD;
        public Component counterTargetD;
        [System.NonSerialized] public BoardCharacter shownEnemy;
        public Component enemyMarker;
        public UIWidget enemyHealthBar;
        public UIValueBar enemyBarA;
        public UIValueBar enemyBarB;
        public UITextLabel enemyDetailsLabel;
        public Component enemyLabelParent;
        [System.NonSerialized] public UITextLabel enemyHealthLabel;
        public Behaviour targetMarker;
        public UISprite enemyDropIcon;
        public Behaviour targetMarkerSecond;
        public UITweenBase targetMarkerTween;
        public PartySlotView[] partySlots = new PartySlotView[0];
        public Component detailsOverlay;
        public Component detailsButton;
        public UISprite[] flyingRewardPool = new UISprite[0];
        [System.NonSerialized] public List<PendingReward> pendingRewards = new List<PendingReward>(8);
        [System.NonSerialized] public ChainTier enemyLabelTier;
        [System.NonSerialized] public int lastMovesLeft = -1;
        public int lowMovesThreshold = 5;
        public int criticalMovesThreshold = 3;
        [System.NonSerialized] public int hintStep;
        [System.NonSerialized] public int shownA, targetA, shownB, targetB, shownC, targetC, shownD, targetD;
        [System.NonSerialized] public float timerA, timerB, timerC, timerD;
        public int minHealthBarWidth = 40;
        public int maxHealthBarWidth = 225;
        public float healthBarOffset = 100f;
        public float healthBarRange = 6000f;
        [System.NonSerialized] public bool partyPanelReady;
        public float counterShowTime = 1.5f;
        public float flightBaseDuration = 1.2f;
        [System.NonSerialized] public float hudScale = 1f;
        private bool goalsDirty;
        private bool detailsShown;
        // The board's attention tween and the hold flag the hint finder reads.
        public UITweenBase attentionTween;
        [System.NonSerialized] public bool holdingInput;

        private UIEventForwarder.ObjectCallback m_PauseHandler;
        private UIEventForwarder.ObjectCallback m_DetailsHandler;
        private UIEventCallback.Callback[] m_GoalPops = new UIEventCallback.Callback[0];

        public bool GoalsDirty
        {
            get { return goalsDirty; }
            set { goalsDirty = value; }
        }

        public bool DetailsShown
        {
            get { return detailsShown; }
            set { detailsShown = value; }
        }

        public GoalsBanner GoalsPanel
        {
            get { return goalsPanel; }
            set { goalsPanel = value; }
        }

        public void MarkGoalsDirty()
        {
            goalsDirty = true;
        }

        private static GameFlow Flow
        {
            get { return GameFlow.Instance; }
        }

        private static GameFlowState FlowState
        {
            get { return GameFlow.Instance != null ? GameFlow.Instance.state : GameFlowState.Playing; }
        }

        private static LevelDefinition Level
        {
            get { return LevelContext.currentLevelDef; }
        }

        private static int EnemyCount(LevelDefinition level)
        {
            return level != null && level.opponents != null ? level.opponents.Length : 0;
        }

        public void Awake()
        {
            if (s_Instance != null)
                throw new System.InvalidOperationException(SecondHudMessage);
            s_Instance = this;
            LevelFlowServices.Hud = this;
            // The level flow makes the theme's effects scene through this.
            if (LevelFlowServices.Effects == null)
                LevelFlowServices.Effects = new FloatingEffectsFactory();
        }

        // 480 over the screen's height; 1 for a screen of no height.
        public static float ComputeHudScale(int screenHeight)
        {
            return screenHeight > 0 ? 480f / screenHeight : 1f;
        }

        public void Start()
        {
            // The display is no screen root, so a modal popup does not switch it off: its
            // controls ignore taps while one is up.
            m_PauseHandler = go => { if (!ScreenBase.ModalShown) OnPauseClicked(); };
            m_DetailsHandler = go => { if (!ScreenBase.ModalShown) ToggleDetails(); };
            if (pauseButton != null)
                UIEventForwarder.Get(pauseButton.gameObject).onClick += m_PauseHandler;
            hudScale = ComputeHudScale(Screen.height);
            SetObjectActive(levelCompleteBanner, false);
            SetObjectActive(messageLabel, false);
            SetObjectActive(multiplierLabel, false);
            SetObjectActive(positionTween, false);
            SetObjectActive(secondTween, false);
            HideCountedObject();

            StartGoalSlots();
            goalsDirty = false;
            if (goalsPanel != null)
                goalsPanel.Show(Level);

            Component[] counters = { counterObjectA, counterObjectB, counterObjectC, counterObjectD };
            foreach (Component c in counters)
                SetObjectActive(c, false);
            shownA = targetA = shownB = targetB = shownC = targetC = shownD = targetD = 0;
            UITextLabel[] labels = { counterLabelA, counterLabelB, counterLabelC, counterLabelD };
            foreach (UITextLabel l in labels)
                if (l != null)
                    l.Text = "0";
            if (flyingRewardPool != null)
                foreach (UISprite s in flyingRewardPool)
                    SetObjectActive(s, false);

            SetObjectActive(enemyHealthBar, false);
            SetObjectActive(enemyLabelParent, false);
            shownEnemy = null;
            SetObjectActive(enemyDropIcon, false);
            if (targetMarker != null)
                targetMarker.enabled = false;
            if (targetMarkerSecond != null)
                targetMarkerSecond.enabled = false;
            detailsShown = false;
            if (partySlots != null)
                foreach (PartySlotView slot in partySlots)
                    if (slot != null)
                        SetObjectActive(slot.portrait, false);

            if (detailsButton != null)
                UIEventForwarder.Get(detailsButton.gameObject).onClick += m_DetailsHandler;
            SetObjectActive(detailsOverlay, false);
            partyPanelReady = false;
        }

        // One pop callback per slot, whatever the number of slots.
        private void StartGoalSlots()
        {
            int count = goalSlots != null ? goalSlots.Length : 0;
            m_GoalPops = new UIEventCallback.Callback[count];
            for (int k = 0; k < count; k++)
            {
                int slot = k;
                m_GoalPops[k] = () => ResetGoalPop(slot);
            }
            LevelDefinition level = Level;
            LevelGoals goals = level != null ? level.goals : null;
            int i = 0;
            if (goals != null && goals.defeatAllEnemies && i < count)
            {
                PrepareGoalSlot(0, EnemyCount(level));
                i = 1;
            }
            if (goals != null && goals.entries != null)
            {
                for (int j = 0; j < goals.entries.Length && i < count; j++)
                {
                    LevelGoalEntry entry = goals.entries[j];
                    UISprite sprite = goalSlots[i];
                    ElementType element = entry != null ? entry.element : null;
                    if (sprite != null && element != null && element.hudIcon != null)
                    {
                        sprite.Atlas = element.hudIcon.atlas;
                        sprite.SpriteName = element.hudIcon.spriteName;
                    }
                    PrepareGoalSlot(i, entry != null ? entry.required : 0);
                    i++;
                }
            }
            for (; i < count; i++)
                SetObjectActive(goalSlots[i], false);
        }

        private void PrepareGoalSlot(int i, int count)
        {
            UISprite sprite = goalSlots[i];
            if (sprite == null)
                return;
            UITextLabel label = FirstInChildren<UITextLabel>(sprite);
            if (label != null)
            {
                label.Text = count.ToString();
                UIScaleTween pop = label.GetComponent<UIScaleTween>();
                if (pop != null)
                    pop.AddOnFinished(m_GoalPops[i]);
            }
            GoalMark mark = FirstInChildren<GoalMark>(sprite);
            if (mark != null)
                mark.enabled = false;
        }

        public void OnDestroy()
        {
            if (pauseButton != null && m_PauseHandler != null)
                UIEventForwarder.Get(pauseButton.gameObject).onClick -= m_PauseHandler;
            if (detailsButton != null && m_DetailsHandler != null)
                UIEventForwarder.Get(detailsButton.gameObject).onClick -= m_DetailsHandler;
            if (partySlots != null && m_DetailsHandler != null)
                foreach (PartySlotView slot in partySlots)
                    if (slot != null && slot.button != null)
                        UIEventForwarder.Get(slot.button.gameObject).onClick -= m_DetailsHandler;
            if (s_Instance == this)
                s_Instance = null;
            if (LevelFlowServices.Hud == (ILevelHud)this)
                LevelFlowServices.Hud = null;
            if (LevelFlowServices.Effects is FloatingEffectsFactory)
                LevelFlowServices.Effects = null;
        }

        public void Update()
        {
            GameFlow flow = Flow;
            UpdateMoves(flow);
            if (FlowState == GameFlowState.Won && levelCompleteBanner != null && !levelCompleteBanner.gameObject.activeSelf)
            {
                OnLevelWon();
                SetObjectActive(lowMovesWarning, false);
                SetObjectActive(criticalMovesWarning, false);
            }
            if (goalsDirty)
            {
                RefreshGoalSlots(flow);
                goalsDirty = false;
            }
            UpdateCounters();
            UpdateEnemyPanel(flow);
            UpdatePartyPanel();
        }

        private void UpdateMoves(GameFlow flow)
        {
            if (flow == null)
                return;
            int movesLeft = flow.moveLimit - flow.movesUsed;
            if (movesLeft == lastMovesLeft)
                return;
            lastMovesLeft = movesLeft;
            if (movesLabel != null)
                movesLabel.Text = movesLeft.ToString();
            LevelDefinition level = Level;
            int levelLimit = level != null ? level.moveLimit : flow.moveLimit;
            float d;
            Component shown;
            GameFlowState state = flow.state;
            if (movesLeft > lowMovesThreshold || (movesLeft > 0 && levelLimit <= lowMovesThreshold) ||
                state == GameFlowState.Bonus || state == GameFlowState.Won)
            {
                SetObjectActive(lowMovesWarning, false);
                SetObjectActive(criticalMovesWarning, false);
                return;
            }
            if (movesLeft > criticalMovesThreshold)
            {
                SetObjectActive(lowMovesWarning, true);
                SetObjectActive(criticalMovesWarning, false);
                shown = lowMovesWarning;
                d = LowPulse(movesLeft);
            }
            else
            {
                SetObjectActive(criticalMovesWarning, true);
                SetObjectActive(lowMovesWarning, false);
                shown = criticalMovesWarning;
                d = CriticalPulse(movesLeft);
            }
            if (shown == null)
                return;
            UIScaleTween scale = shown.GetComponent<UIScaleTween>();
            if (scale != null)
                scale.duration = d;
            UITweenBase[] tweens = shown.GetComponents<UITweenBase>();
            if (tweens.Length > 2 && tweens[2] != null)
                tweens[2].duration = d;
        }

        // The pulse from 1.3 s at the low threshold to 0.9 s at the critical one; equal thresholds
        // take the slow end.
        public float LowPulse(int movesLeft)
        {
            int range = lowMovesThreshold - criticalMovesThreshold;
            if (range == 0)
                return 1.3f;
            return 0.9f + 0.4f * (movesLeft - criticalMovesThreshold) / range;
        }

        // The pulse from 0.9 s at the critical threshold to 0.3 s at 0; a critical threshold of 0
        // takes the fast end.
        public float CriticalPulse(int movesLeft)
        {
            if (criticalMovesThreshold == 0)
                return 0.3f;
            return 0.3f + 0.6f * movesLeft / criticalMovesThreshold;
        }

        private void RefreshGoalSlots(GameFlow flow)
        {
            LevelDefinition level = Level;
            LevelGoals goals = level != null ? level.goals : null;
            int count = goalSlots != null ? goalSlots.Length : 0;
            if (goals == null || flow == null)
                return;
            int i = 0;
            if (goals.defeatAllEnemies && i < count)
            {
                int remaining = EnemyCount(level) - flow.enemiesDefeated;
                RefreshGoalSlot(0, remaining, flow.enemiesDefeated > 0);
                i = 1;
            }
            if (goals.entries == null)
                return;
            for (int j = 0; j < goals.entries.Length && i < count; j++)
            {
                LevelGoalEntry entry = goals.entries[j];
                int required = entry != null ? entry.required : 0;
                int collected = 0;
                if (entry != null && entry.element != null && flow.goalCounts != null)
                    flow.goalCounts.TryGetValue(entry.element, out collected);
                int remaining = required - collected;
                RefreshGoalSlot(i, remaining, required != remaining);
                i++;
            }
        }

        private void RefreshGoalSlot(int i, int remaining, bool mayPop)
        {
            UISprite sprite = goalSlots[i];
            if (sprite == null)
                return;
            UITextLabel label = FirstInChildren<UITextLabel>(sprite);
            if (label != null)
            {
                string text = Mathf.Max(0, remaining).ToString();
                bool changed = label.Text != text;
                label.Text = text;
                UIScaleTween pop = label.GetComponent<UIScaleTween>();
                if (changed && mayPop && pop != null && pop.Factor == 0f && remaining > 0)
                {
                    pop.enabled = true;
                    pop.PlayForward();
                    pop.Factor = 0f;
                    pop.ResetToStart();
                }
            }
            GoalMark mark = FirstInChildren<GoalMark>(sprite);
            if (remaining < 1 && mark != null && !mark.enabled)
            {
                mark.enabled = true;
                UIScaleTween markTween = mark.GetComponent<UIScaleTween>();
                if (markTween != null)
                {
                    markTween.ResetToStart();
                    markTween.PlayForward();
                }
                if (label != null)
                    label.enabled = false;
            }
        }

        public void ResetGoalPop(int slot)
        {
            if (goalSlots == null || slot < 0 || slot >= goalSlots.Length || goalSlots[slot] == null)
                return;
            UITextLabel label = FirstInChildren<UITextLabel>(goalSlots[slot]);
            if (label == null)
                return;
            label.transform.localScale = Vector3.one;
            UIScaleTween pop = label.GetComponent<UIScaleTween>();
            if (pop != null)
            {
                pop.enabled = false;
                pop.Factor = 0f;
            }
        }

        public void OnPauseClicked()
        {
            GameFlow flow = Flow;
            if (flow == null || flow.state != GameFlowState.Playing)
            {
                Debug.Log("LevelHud: pause ignored outside play");
                return;
            }
            flow.SetState(GameFlowState.Paused);
            SetPartyButtonsActive(false);
            if (detailsShown)
                ToggleDetails();
        }

        public void ShowPartyButtons()
        {
            SetPartyButtonsActive(true);
        }

        private void SetPartyButtonsActive(bool on)
        {
            if (partySlots == null)
                return;
            foreach (PartySlotView slot in partySlots)
                if (slot != null)
                    SetObjectActive(slot.button, on);
        }

        public void SetDetailsShown(bool shown)
        {
            if (shown == detailsShown)
                return;
            detailsShown = shown;
            if (partySlots != null)
            {
                foreach (PartySlotView slot in partySlots)
                {
                    if (slot == null)
                        continue;
                    SetObjectActive(slot.detailsObject, shown);
                    if (slot.debugLabel != null)
                        slot.debugLabel.enabled = !shown;
                }
            }
            SetObjectActive(detailsOverlay, shown);
        }

        public void ToggleDetails()
        {
            AppBootstrap bootstrap = AppBootstrap.Instance;
            int from = bootstrap != null ? bootstrap.detailsFromLevel : 0;
            if (FlowState != GameFlowState.Won && LevelContext.currentLevelIndex >= from - 1)
                SetDetailsShown(!detailsShown);
        }

        public void ShowStyledText(string text, ChainTier style)
        {
            if (messageLabel == null)
                return;
            messageLabel.gameObject.SetActive(true);
            messageLabel.Text = text;
            GameFlow flow = Flow;
            if (style != null)
                SetLabelColors(messageLabel, style.topColor, style.bottomColor, style.effectColor);
            else if (flow != null && flow.goalsComplete && levelCompleteBanner != null)
                SetLabelColors(messageLabel, levelCompleteBanner.GradientTop, levelCompleteBanner.GradientBottom,
                               levelCompleteBanner.EffectColor);
            else
                SetLabelColors(messageLabel, Color.white, Color.white, Color.black);
            UIPositionTween move = messageLabel.GetComponent<UIPositionTween>();
            if (move != null)
            {
                move.Factor = 0f;
                move.ResetToStart();
                move.PlayForward();
                move.AddOnFinished(HideMessage);
            }
            UIScaleTween scale = messageLabel.GetComponent<UIScaleTween>();
            if (scale != null)
            {
                scale.PlayForward();
                scale.Factor = 0f;
                scale.ResetToStart();
            }
            UITweenBase third = ThirdTween(messageLabel);
            if (third != null)
            {
                third.Factor = 0f;
                third.ResetToStart();
                third.PlayForward();
            }
        }

        private void HideMessage()
        {
            SetObjectActive(messageLabel, false);
        }

        public void ShowLocalizedStyledText(ChainTier style)
        {
            if (multiplierLabel == null)
                return;
            if (style == null || string.IsNullOrEmpty(style.labelKey))
            {
                multiplierLabel.gameObject.SetActive(false);
                return;
            }
            multiplierLabel.gameObject.SetActive(true);
            multiplierLabel.Text = Localization.Get(style.labelKey, style.scoreMultiplier);
            SetLabelColors(multiplierLabel, style.topColor, style.bottomColor, style.effectColor);
            float s = 1f + (style.scoreMultiplier - 1f) * 0.5f;
            UIScaleTween scale = multiplierLabel.GetComponent<UIScaleTween>();
            if (scale != null)
            {
                scale.to = new Vector3(s, s, 1f);
                scale.duration = s * 0.5f;
            }
        }

        public void PlayPositionTween(float x, float y, float ignored, float endTime, float startTime)
        {
            if (positionTween == null)
                return;
            positionTween.gameObject.SetActive(true);
            Vector3 start = Vector3.zero;
            if (tweenOriginWidget != null)
            {
                start = tweenOriginWidget.transform.localPosition;
                UIRoot root = tweenOriginWidget.Root;
                if (root != null)
                    start += root.transform.localPosition;
            }
            positionTween.from = start;
            positionTween.to = new Vector3(x * hudScale, y * hudScale, 0f);
            positionTween.startDelay = startTime;
            positionTween.duration = endTime - startTime;
            positionTween.Factor = 0f;
            positionTween.ResetToStart();
            positionTween.PlayForward();
        }

        public void HidePositionTweenObject()
        {
            SetObjectActive(positionTween, false);
        }

        public void ShowSecondTweenObject()
        {
            SetObjectActive(secondTween, true);
        }

        public float GetSecondTweenEndTime()
        {
            return secondTween != null ? secondTween.startDelay + secondTween.duration : 0f;
        }

        // The attention tween from its start, unless it is running already.
        public void StartAttentionTween()
        {
            if (attentionTween == null || (attentionTween.enabled && attentionTween.gameObject.activeInHierarchy))
                return;
            attentionTween.Factor = 0f;
            attentionTween.enabled = true;
        }

        private static void SetLabelColors(UITextLabel label, Color top, Color bottom, Color effect)
        {
            label.GradientTop = top;
            label.GradientBottom = bottom;
            label.EffectColor = effect;
        }

        // The third tween of a widget's object: the first two are its position and scale tweens.
        private static UITweenBase ThirdTween(Component c)
        {
            if (c == null)
                return null;
            UITweenBase[] tweens = c.GetComponents<UITweenBase>();
            return tweens.Length > 2 ? tweens[2] : null;
        }

        // The first component of the type at or under c, on active and inactive objects alike.
        private static T FirstInChildren<T>(Component c) where T : Component
        {
            if (c == null)
                return null;
            T[] all = c.GetComponentsInChildren<T>(true);
            return all.Length > 0 ? all[0] : null;
        }

        private static void SetObjectActive(Component c, bool on)
        {
            if (c != null)
                c.gameObject.SetActive(on);
        }
    }

    // The completion mark of a goal slot: a sprite shown (enabled) when the goal is reached.
    public class GoalMark : UISprite
    {
    }
}
