using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // One party member's panel in the heads-up display.
    [System.Serializable]
    public class PartySlotView
    {
        public Component root;
        public UISprite portrait;
        public UISprite gaugeA;
        public UISprite gaugeB;
        public Component detailsObject;
        public UIWidget accentB1;
        public UIWidget accentB2;
        public UIWidget accentA;
        public UISprite frame;
        // Taken on the first frame: the click forwarder of the slot's root.
        [System.NonSerialized] public UIEventForwarder button;
        public UITextLabel debugLabel;
        public UITextLabel nameLabel;
        public UITextLabel levelLabel;
        public UITextLabel powerLabel;
        [System.NonSerialized] public BoardCharacter member;
    }

    // The colours and frame of one party slot's panel.
    [System.Serializable]
    public class PartySlotScheme
    {
        public Color colorA = Color.white;
        public Color colorB = Color.white;
        public Color colorC = Color.white;
        public Color colorD = Color.black;
        public IconRef frame = new IconRef();
    }

    // The enemy's marker, bars and health text, the party panel, the marker on a board target
    // and the hint pointer.
    public partial class LevelHud
    {
        public const string HealthFormat = "{0}/{1}";
        public const string EmptySlotLevel = "-";
        public const string EmptySlotNameKey = "PartySlotEmpty";
        public const string DebugLevelPrefix = "L";
        public const string DebugEmpty = "--";

        // Shows the characters' debug values over the panels.
        public static bool debugOverlay;

        private static BoardCharacterManager Characters
        {
            get { return BoardCharacterManager.instance; }
        }

        public static float MaxHealthOf(BoardCharacter c)
        {
            OpponentCharacter o = c as OpponentCharacter;
            return o != null && o.levelData != null ? o.levelData.maxHealth : 0f;
        }

        public static float HealthOf(BoardCharacter c)
        {
            OpponentCharacter o = c as OpponentCharacter;
            return o != null ? o.health : 0f;
        }

        public static float GaugeAOf(BoardCharacter c)
        {
            OpponentCharacter o = c as OpponentCharacter;
            if (o != null)
                return o.fillNow;
            TeamCharacter t = c as TeamCharacter;
            return t != null ? t.fillFrom : 0f;
        }

        public static float GaugeBOf(BoardCharacter c)
        {
            OpponentCharacter o = c as OpponentCharacter;
            if (o != null)
                return o.fillPreview;
            TeamCharacter t = c as TeamCharacter;
            return t != null ? t.fillTo : 0f;
        }

        public static Vector3 MarkerOffsetOf(BoardCharacter c)
        {
            OpponentCharacter o = c as OpponentCharacter;
            return o != null && o.opponentDefinition != null ? o.opponentDefinition.markerOffset : Vector3.zero;
        }

        // The bar's width for a maximum health: from the minimum at healthBarOffset and below to
        // the maximum at healthBarOffset + healthBarRange, easing out.
        public float HealthBarWidth(float maxHealth)
        {
            float t = healthBarRange != 0f ? Mathf.Max(0f, Mathf.Min(healthBarRange, maxHealth - healthBarOffset)) / healthBarRange : 1f;
            float e = (1f - t) * (1f - t);
            return maxHealthBarWidth - (maxHealthBarWidth - minHealthBarWidth) * e;
        }

        private void UpdateEnemyPanel(GameFlow flow)
        {
            BoardCharacterManager characters = Characters;
            if (characters == null)
                return;
            BoardCharacter enemy = characters.GetFirstOpponent();
            if (enemy == null || enemy.slot == null || characters.IsShifting())
            {
                if ((enemyHealthBar != null && enemyHealthBar.gameObject.activeSelf) ||
                    (enemyDropIcon != null && enemyDropIcon.gameObject.activeSelf))
                {
                    shownEnemy = null;
                    SetObjectActive(enemyHealthBar, false);
                    SetObjectActive(enemyDropIcon, false);
                    SetObjectActive(enemyLabelParent, false);
                    if (enemyDropIcon != null && enemyDropIcon.transform.childCount > 0)
                        enemyDropIcon.transform.GetChild(0).gameObject.SetActive(true);
                }
                return;
            }
            if (enemy != shownEnemy)
            {
                shownEnemy = enemy;
                Vector3 offset = MarkerOffsetOf(enemy);
                Vector3 p;
                FloatingEffects effects = flow != null ? flow.goalEffects as FloatingEffects : null;
                if (effects != null)
                {
                    p = effects.GetItemScreenPosition(flow.enemiesDefeated, offset) -
                        new Vector3(Screen.width * 0.5f, Screen.height * 0.5f, 0f);
                }
                else
                {
                    Vector3 w = enemy.transform.position, s = enemy.transform.lossyScale;
                    p = new Vector3(w.x + s.x * offset.x, w.y + s.y * offset.y, 0f);
                }
                if (enemyMarker != null)
                    enemyMarker.transform.localPosition = p * hudScale;
                if (enemyHealthBar != null)
                {
                    // A bar of no x scale keeps its width.
                    float scaleX = enemyHealthBar.transform.localScale.x;
                    if (scaleX != 0f)
                        enemyHealthBar.Width = (int)(HealthBarWidth(MaxHealthOf(enemy)) / scaleX);
                }
                SetObjectActive(enemyHealthBar, true);
                SetObjectActive(enemyLabelParent, true);
                IconRef icon = NextDropIconOf(enemy);
                if (icon != null && enemyDropIcon != null)
                {
                    enemyDropIcon.gameObject.SetActive(true);
                    enemyDropIcon.Atlas = icon.atlas;
                    enemyDropIcon.SpriteName = icon.spriteName;
                }
                else
                {
                    SetObjectActive(enemyDropIcon, false);
                }
            }
            if (enemyBarA != null)
                enemyBarA.Value = GaugeAOf(enemy);
            if (enemyBarB != null)
                enemyBarB.Value = GaugeBOf(enemy);
            if (enemyDetailsLabel == null)
                return;
            if (debugOverlay)
            {
                enemyDetailsLabel.gameObject.SetActive(true);
                enemyDetailsLabel.Text = enemy.name + " " + GaugeAOf(enemy).ToString("0.00") + "/" +
                                         GaugeBOf(enemy).ToString("0.00") + " " + HealthOf(enemy) + " " +
                                         (flow != null ? flow.movesUsed : 0);
            }
            else if (detailsShown)
            {
                enemyDetailsLabel.gameObject.SetActive(true);
                enemyDetailsLabel.Text = string.Format(HealthFormat, (int)HealthOf(enemy), MaxHealthOf(enemy));
            }
            else
            {
                enemyDetailsLabel.gameObject.SetActive(false);
            }
        }

        private static IconRef NextDropIconOf(BoardCharacter enemy)
        {
            OpponentCharacter o = enemy as OpponentCharacter;
            return o != null ? o.GetNextDropIcon() : null;
        }

        private void UpdatePartyPanel()
        {
            BoardCharacterManager characters = Characters;
            if (characters == null || partySlots == null)
                return;
            if (!partyPanelReady)
            {
                partyPanelReady = true;
                for (int j = 0; j < partySlots.Length; j++)
                    FillPartySlot(characters, j);
            }
            for (int k = 0; k < partySlots.Length; k++)
            {
                PartySlotView slot = partySlots[k];
                if (slot == null)
                    continue;
                BoardCharacter m = slot.member;
                TeamCharacter team = m as TeamCharacter;
                bool onField = m != null && m.gameObject.activeInHierarchy && (team == null || !team.hidden);
                SetObjectActive(slot.portrait, onField || detailsShown || debugOverlay);
                bool lit = m != null || debugOverlay;
                SetEnabled(slot.portrait, lit);
                SetEnabled(slot.accentB2, lit);
                SetEnabled(slot.accentA, lit);
                SetEnabled(slot.levelLabel, lit);
                SetEnabled(slot.accentB1, lit);
                if (m != null)
                {
                    if (slot.gaugeA != null)
                        slot.gaugeA.FillAmount = GaugeAOf(m);
                    if (slot.gaugeB != null)
                        slot.gaugeB.FillAmount = GaugeBOf(m);
                }
                if (debugOverlay && slot.debugLabel != null)
                    slot.debugLabel.Text = DebugTextOf(k, m);
            }
        }

        // The board's debug value of the slot when it is above 0, else the member's level.
        private static string DebugTextOf(int slot, BoardCharacter m)
        {
            Board board = Board.Instance;
            float[] values = board != null ? board.slotDebugValues : null;
            float value = values != null && slot < values.Length ? values[slot] : 0f;
            if (value > 0f)
                return value.ToString("0.00");
            return m != null ? DebugLevelPrefix + m.level : DebugEmpty;
        }

        private void FillPartySlot(BoardCharacterManager characters, int j)
        {
            PartySlotView slot = partySlots[j];
            if (slot == null)
                return;
            TeamCharacter member = characters.GetTeamCharacterForSlot(j);
            slot.member = member;
            SetObjectActive(slot.portrait, true);
            PartySlotScheme scheme = characters.slotSchemes != null && j < characters.slotSchemes.Length
                                         ? characters.slotSchemes[j] : new PartySlotScheme();
            float power;
            if (member != null)
            {
                TeamCharacterDefinition definition = member.teamDefinition;
                IconRef portrait = definition != null ? definition.portrait : null;
                if (portrait != null)
                {
                    SetIcon(slot.portrait, portrait);
                    SetIcon(slot.gaugeA, portrait);
                    SetIcon(slot.gaugeB, portrait);
                }
                if (slot.gaugeA != null)
                    slot.gaugeA.FillAmount = 0f;
                if (slot.gaugeB != null)
                    slot.gaugeB.FillAmount = 0f;
                PowerCurve curve = characters.powerCurve ?? new PowerCurve();
                power = (curve.@base + member.level * curve.perLevel) *
                        (definition != null ? definition.powerMultiplier : 1f);
                if (slot.levelLabel != null)
                    slot.levelLabel.Text = member.level.ToString();
                if (slot.nameLabel != null)
                    slot.nameLabel.Text = definition != null && definition.nameText != null ? definition.nameText.Get() : "";
            }
            else
            {
                SetEnabled(slot.gaugeA, false);
                SetEnabled(slot.gaugeB, false);
                power = characters.defaultPower;
                if (slot.levelLabel != null)
                    slot.levelLabel.Text = EmptySlotLevel;
                if (slot.nameLabel != null)
                    slot.nameLabel.Text = Localization.Get(EmptySlotNameKey);
            }
            if (slot.powerLabel != null)
                slot.powerLabel.Text = Mathf.RoundToInt(power).ToString();
            Transform anchor = j < (characters.elementSlots != null ? characters.elementSlots.Count : 0) &&
                               characters.elementSlots[j] != null ? characters.elementSlots[j].anchor : null;
            if (anchor != null && slot.root != null)
            {
                Vector3 w = anchor.position;
                slot.root.transform.localPosition = new Vector3(
                    w.x * hudScale, (w.y + anchor.lossyScale.y * characters.panelHeightOffset) * hudScale, anchor.localPosition.z);
            }
            if (slot.debugLabel != null)
            {
                slot.debugLabel.gameObject.SetActive(debugOverlay);
                slot.debugLabel.Text = "";
                slot.debugLabel.Color = scheme.colorA;
            }
            SetColor(slot.accentB2, scheme.colorB);
            SetColor(slot.accentA, scheme.colorA);
            SetColor(slot.levelLabel, scheme.colorD);
            SetIcon(slot.frame, scheme.frame);
            if (slot.powerLabel != null)
            {
                slot.powerLabel.Color = scheme.colorC;
                slot.powerLabel.EffectColor = scheme.colorD;
            }
            if (slot.root != null)
            {
                slot.button = UIEventForwarder.Get(slot.root.gameObject);
                if (m_DetailsHandler != null)
                {
                    slot.button.onClick -= m_DetailsHandler;
                    slot.button.onClick += m_DetailsHandler;
                }
            }
            SetColor(slot.accentB1, scheme.colorB);
            SetObjectActive(slot.detailsObject, detailsShown);
        }

        private static void SetIcon(UISprite sprite, IconRef icon)
        {
            if (sprite == null || icon == null)
                return;
            sprite.Atlas = icon.atlas;
            sprite.SpriteName = icon.spriteName;
        }

        private static void SetColor(UIWidget widget, Color color)
        {
            if (widget != null)
                widget.Color = color;
        }

        private static void SetEnabled(Behaviour b, bool on)
        {
            if (b != null)
                b.enabled = on;
        }

        public void SelectEnemyLabel(int chainLength)
        {
            Board board = Board.Instance;
            ChainTier tier = board != null ? board.GetTierFor(chainLength) : null;
            if (tier == null && board != null && board.tiers != null && board.tiers.Count > 0)
                tier = board.tiers[0];
            if (enemyHealthLabel != null && tier == enemyLabelTier)
                return;
            enemyLabelTier = tier;
            string kept = enemyHealthLabel != null ? enemyHealthLabel.Text : "";
            if (enemyHealthLabel != null)
                Object.Destroy(enemyHealthLabel.gameObject);
            enemyHealthLabel = null;
            if (tier == null || tier.labelPrefab == null || enemyLabelParent == null)
                return;
            UITextLabel label = Object.Instantiate(tier.labelPrefab) as UITextLabel;
            if (label == null)
                return;
            label.transform.parent = enemyLabelParent.transform;
            label.transform.localScale = Vector3.one;
            label.transform.localPosition = Vector3.zero;
            // The copy woke up outside the display: it moves to the display's panel.
            label.ParentHasChanged();
            label.Text = kept;
            enemyHealthLabel = label;
        }

        private string HealthText(int health)
        {
            BoardCharacterManager characters = Characters;
            BoardCharacter enemy = characters != null ? characters.GetFirstOpponent() : null;
            if (enemy != null)
                return string.Format(HealthFormat, health, MaxHealthOf(enemy));
            return health.ToString();
        }

        public void SetEnemyHealthText(int health, int chainLength)
        {
            if (enemyHealthLabel == null)
                return;
            enemyHealthLabel.Text = health < 1 ? "" : HealthText(health);
            SelectEnemyLabel(chainLength);
        }

        public void PunchEnemyHealthText(int ignored, int health, int chainLength)
        {
            SelectEnemyLabel(chainLength);
            if (enemyHealthLabel == null)
                return;
            enemyHealthLabel.Text = HealthText(health);
            UIScaleTween punch = enemyHealthLabel.GetComponent<UIScaleTween>();
            if (punch != null)
            {
                punch.Factor = 0f;
                punch.enabled = true;
            }
        }

        public void PunchDropIcon()
        {
            UIScaleTween punch = enemyDropIcon != null ? enemyDropIcon.GetComponent<UIScaleTween>() : null;
            if (punch == null || punch.enabled)
                return;
            punch.Factor = 0f;
            punch.enabled = true;
        }

        public void PlaceMarkerAt(Component target)
        {
            if (targetMarkerTween != null)
            {
                targetMarkerTween.enabled = true;
                targetMarkerTween.Factor = 0f;
            }
            if (target == null)
                return;
            if (targetMarker != null)
            {
                targetMarker.enabled = true;
                targetMarker.transform.localPosition = target.transform.position * hudScale;
            }
            if (targetMarkerSecond != null)
                targetMarkerSecond.enabled = true;
        }

        public void DisableMarker()
        {
            if (targetMarkerSecond != null)
                targetMarkerSecond.enabled = false;
            if (targetMarker != null)
                targetMarker.enabled = false;
        }

        public void ShowHint(List<Vector3> path)
        {
            GameFlow flow = Flow;
            LevelDefinition level = Level;
            int used = flow != null ? flow.movesUsed : 0;
            if (level != null && used < level.guidedMoves && hintPointer != null)
            {
                hintPath = path;
                hintStep = 0;
                hintPointer.gameObject.SetActive(true);
                hintPointer.AddOnFinished(NextHintLeg);
                NextHintLeg();
            }
            if (used >= 1 && Instance != null)
                Instance.CheckTutorials();
        }

        public void NextHintLeg()
        {
            if (hintPointer == null || !hintPointer.gameObject.activeSelf)
                return;
            // Nothing to point along: the pointer goes.
            if (hintPath == null || hintPath.Count == 0)
            {
                HideCountedObject();
                return;
            }
            if (hintStep >= hintPath.Count)
                hintStep = 0;
            Vector3 a = hintPath[hintStep];
            Vector3 b = hintStep + 1 < hintPath.Count ? hintPath[hintStep + 1] : a;
            hintPointer.from = new Vector3(a.x * hudScale, a.y * hudScale, 0f);
            hintPointer.to = new Vector3(b.x * hudScale, b.y * hudScale, 0f);
            hintPointer.duration = 0.5f;
            hintPointer.startDelay = hintStep == 0 ? 1f : 0f;
            hintPointer.Factor = 0f;
            hintPointer.ResetToStart();
            hintPointer.PlayForward();
            hintStep++;
        }

        public void HideCountedObject()
        {
            SetObjectActive(hintPointer, false);
            hintStep = 0;
        }

        // The pointer's look: the first widget on its object.
        private UIWidget PointerVisual
        {
            get { return hintPointer != null ? hintPointer.GetComponent<UIWidget>() : null; }
        }

        public void SuspendHintPointer()
        {
            SetEnabled(PointerVisual, false);
        }

        public void ResumeHintPointer()
        {
            CheckTutorials();
            SetEnabled(PointerVisual, true);
            if (hintPointer != null && hintPointer.gameObject.activeSelf)
            {
                hintStep = 0;
                NextHintLeg();
            }
        }

        public void CheckTutorials()
        {
            TipsOverlay overlay = TipsOverlay.instance;
            if (overlay == null)
                return;
            foreach (TipTrigger trigger in GetComponentsInChildren<TipTrigger>(true))
                if (trigger != null && overlay.TryShow(trigger.tip) == TipsOverlay.ResultShown)
                    return;
        }
    }
}
