using System;
using System.Collections;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The count of one item kind that the next upgrade needs.
    [Serializable]
    public class UpgradeRequirementView
    {
        public ResourceReward item;
        public Behaviour icon;
        public UITextLabel countLabel;
        public Behaviour extra;
    }

    // A milestone level on the upgrade screen's bar, with the character's picture of that level.
    [Serializable]
    public class UpgradeMilestoneRow
    {
        public UIWidget frame;
        public UIWidget innerWidget;
        public UITextLabel levelText;
        public UITextureWidget picture;
        public Behaviour reachedMark;
        public int level;
        public float progress;
    }

    // One owned character with what its next level costs and brings; the upgrade spends the items
    // and plays a timed show of the bar, a reached milestone, the level, the power and the ability.
    public class CharacterUpgradeScreen : ScreenBase
    {
        public const string levelUpKey = "upgrade.levelup";
        public const string powerUpKey = "upgrade.powerup";
        public const string newAbilityKey = "upgrade.ability";
        public const string PowerSeparator = " +";

        public Component floatingTextParent;
        public UITextLabel nameLabel;
        public UITextLabel levelLabel;
        public UIWidget levelWidgetA;
        public UIWidget levelWidgetB;
        public UISprite powerIcon;
        public Component powerEffectParent;
        public UIWidget powerFrame;
        public UITextLabel powerLabel;
        public UIWidget powerBackground;
        public Component unusedReference;
        public UISprite abilityIcon;
        public UITextLabel roleLabel;
        public UIWidget roleBackground;
        public Component fadeGroupA;
        public UIClickButton upgradeButton;
        public UITextLabel nextLabel;
        public Behaviour maxLevelBadge;
        public Behaviour missingItemsHint;
        public UpgradeRequirementView[] requirementViews = new UpgradeRequirementView[0];
        public string nextLevelTextKey = "";
        public string nextMilestoneTextKey = "";
        public Component fadeGroupB;
        public UpgradeMilestoneRow[] milestoneRows = new UpgradeMilestoneRow[0];
        public UIWidget progressBack;
        public WidthBar progressBar;
        public UIWidthTween progressTween;
        public UISprite progressEndIcon;
        public string maxLevelSpriteName = "";
        public UIWidget headerWidgetA;
        public UIWidget headerWidgetB;
        public Component previewParent;
        public SoundEffect milestoneSound;
        public SoundEffect stepSound;
        public SoundEffect upgradeSound;
        public UITweenBase glowTween;
        public GameObject upgradeEffectPrefab;
        public ParticleSystem sparklePrefab;
        public UITextLabel floatingTextPrefab;
        public UITweenBase[] levelTweens = new UITweenBase[0];
        public UITweenBase[] powerTweens = new UITweenBase[0];
        public UITweenBase[] abilityTweens = new UITweenBase[0];
        public BoardCharacter preview;
        public ItemRecord pendingEntry;
        public int powerFrameSlot;
        public int powerTextSlot;
        public int roleTextSlot;
        public float milestoneDelay = 0.1f;
        public float growScale = 1.4f;
        public float fadeDuration = 0.4f;
        public float growWait = 0.75f;
        public float holdWait = 1.0f;
        public int effectRenderQueue = 4000;
        public float effectWait = 0.2f;
        public float rebuildWait = 2.0f;
        public int reachedFrameSlot;
        public int lockedFrameSlot;
        public int lockedLabelSlot;
        public int reachedInnerSlot;
        public int lockedInnerSlot;
        public int floatingTextSlot;
        public int floatingTextEffectSlot;
        public int headerSlotA;
        public int headerSlotB;
        public int nameGradientBottomSlot;
        public int nameGradientTopSlot;
        public int levelSlotA;
        public int levelSlotB;

        // Without character settings (a scene loaded on its own) the settings' own default stands
        // in, where reading the missing settings would throw out of every show.
        private static int MaxLevel
        {
            get { return CharacterSettings.instance != null ? CharacterSettings.instance.maxItemLevel : 20; }
        }

        private static TeamCharacterDefinition DefOf(ItemRecord entry)
        {
            return entry != null && entry.asset != null ? entry.asset.target : null;
        }

        private static PlayerData Data
        {
            get { return LevelGateScreen.CurrentPlayerData(); }
        }

        private static Color Own(ElementType colors, int slot, UIWidget widget)
        {
            return ElementType.GetColorKeepingAlpha(colors, slot, widget != null ? widget.Color : Color.white);
        }

        public void ShowCharacter(ItemRecord entry)
        {
            TeamCharacterDefinition def = DefOf(entry);
            if (def == null)
            {
                Debug.LogWarning("The upgrade screen has no character to show");
                return;
            }
            ElementType colors = def.element;
            pendingEntry = null;
            if (headerWidgetA != null)
                headerWidgetA.Color = CharacterCardPopup.SlotColor(colors, headerSlotA);
            if (headerWidgetB != null)
                headerWidgetB.Color = CharacterCardPopup.SlotColor(colors, headerSlotB);
            if (nameLabel != null)
            {
                nameLabel.Text = CharacterCardPopup.Text(def.nameText);
                nameLabel.GradientTop = CharacterCardPopup.SlotColor(colors, nameGradientTopSlot);
                nameLabel.GradientBottom = CharacterCardPopup.SlotColor(colors, nameGradientBottomSlot);
            }
            if (levelLabel != null)
                levelLabel.Text = entry.level.ToString();
            if (levelWidgetA != null)
                levelWidgetA.Color = Own(colors, levelSlotA, levelWidgetA);
            if (levelWidgetB != null)
                levelWidgetB.Color = Own(colors, levelSlotB, levelWidgetB);
            if (glowTween != null)
                glowTween.enabled = false;
            // A show over a shown character replaces its preview: kept, the two would stand on
            // top of each other.
            DestroyPreview();
            preview = def.CreatePreview(entry.level, previewParent, CharacterSettings.instance);
            CharacterCardPopup.SetIcon(powerIcon, colors != null ? colors.icon : null);
            if (powerLabel != null)
            {
                powerLabel.Text = CharacterCardPopup.Power(def, entry.level).ToString();
                powerLabel.Color = Own(colors, powerTextSlot, powerLabel);
            }
            if (powerFrame != null)
                powerFrame.Color = ElementType.GetColorKeepingAlpha(colors, powerFrameSlot, powerLabel != null ? powerLabel.Color : Color.white);
            if (powerBackground != null)
                powerBackground.Color = WithAlphaOf(ElementType.GetColor(colors, 3, Color.white), powerBackground);
            CharacterCardPopup.SetIcon(abilityIcon, def.abilityIcon);
            if (roleLabel != null)
            {
                roleLabel.Color = ElementType.GetColorKeepingAlpha(colors, roleTextSlot, powerLabel != null ? powerLabel.Color : Color.white);
                roleLabel.Text = CharacterCardPopup.Text(def.roleText);
            }
            if (roleBackground != null)
                roleBackground.Color = WithAlphaOf(ElementType.GetColor(colors, 3, Color.white), roleBackground);
            if (progressBar != null)
                progressBar.SetValue(MilestoneProgress(entry.level, milestoneRows));
            if (progressBack != null)
                progressBack.Color = Color.black;
            if (progressEndIcon != null)
                progressEndIcon.Color = WithAlphaOf(ElementType.GetColor(colors, 2, Color.white), progressEndIcon);
            UpdateNextText(entry);
            UpdateMilestones(entry);
            UpdateRequirements(entry);
            RefreshUpgradeButton(entry);
            // One action for the shown character: each show takes back the action the one before
            // added, or one tap would upgrade every character shown before; what else the button
            // calls stays.
            if (upgradeButton != null)
            {
                if (shownUpgradeAction != null)
                    UIEventCallback.Remove(upgradeButton.ClickHandlers, shownUpgradeAction);
                shownUpgradeAction = () => TryUpgrade(entry);
                UIEventCallback.Add(upgradeButton.ClickHandlers, shownUpgradeAction);
            }
        }

        private UIEventCallback.Callback shownUpgradeAction;

        public override void Hide()
        {
            base.Hide();
            DestroyPreview();
        }

        private void DestroyPreview()
        {
            if (preview != null)
                preview.RemoveAndDestroy();
            preview = null;
        }

        // The bar's position at a level between the milestones around it. No rows give 0, a level
        // below the first row that row's progress and two rows of one level the lower row's.
        public static float MilestoneProgress(int level, UpgradeMilestoneRow[] rows)
        {
            if (rows == null || rows.Length == 0)
                return 0f;
            UpgradeMilestoneRow last = rows[rows.Length - 1];
            if (last.level == level)
                return last.progress;
            int lower = -1;
            for (int i = 0; i < rows.Length; i++)
                if (rows[i].level <= level)
                    lower = i;
            if (lower < 0)
                return rows[0].progress;
            if (lower == rows.Length - 1)
                return last.progress;
            UpgradeMilestoneRow a = rows[lower];
            UpgradeMilestoneRow b = rows[lower + 1];
            if (b.level == a.level)
                return a.progress;
            return a.progress + (b.progress - a.progress) * (level - a.level) / (b.level - a.level);
        }

        public static UpgradeMilestoneRow FindMilestone(int level, UpgradeMilestoneRow[] rows)
        {
            if (rows != null)
                foreach (UpgradeMilestoneRow row in rows)
                    if (row != null && row.level == level)
                        return row;
            return null;
        }

        public static Color WithAlphaOf(Color color, UIWidget widget)
        {
            return new Color(color.r, color.g, color.b, widget != null ? widget.Color.a : color.a);
        }

        public void UpdateNextText(ItemRecord entry)
        {
            if (nextLabel == null)
                return;
            string key = FindMilestone(entry.level + 1, milestoneRows) != null ? nextMilestoneTextKey : nextLevelTextKey;
            nextLabel.Text = new LocalizedText(key).Get();
        }

        public void UpdateRequirements(ItemRecord entry)
        {
            TeamCharacterDefinition def = DefOf(entry);
            if (missingItemsHint != null)
                missingItemsHint.enabled = false;
            if (requirementViews == null || def == null)
                return;
            bool atMax = entry.level >= MaxLevel;
            PlayerData data = Data;
            foreach (UpgradeRequirementView view in requirementViews)
            {
                if (view == null)
                    continue;
                int kind = view.item != null ? view.item.resourceIndex : -1;
                int count = Math.Max(0, def.GetRequirement(kind, entry.level));
                if (atMax)
                {
                    SetEnabled(view.icon, false);
                    SetEnabled(view.countLabel, false);
                    SetEnabled(view.extra, false);
                    continue;
                }
                SetEnabled(view.icon, true);
                SetEnabled(view.countLabel, true);
                SetEnabled(view.extra, true);
                if (view.countLabel != null)
                    view.countLabel.Text = count.ToString();
                if (Persons.Instance != null && data != null && !data.HasItemCount(kind, count) && missingItemsHint != null)
                    missingItemsHint.enabled = true;
            }
        }

        public void UpdateMilestones(ItemRecord entry)
        {
            TeamCharacterDefinition def = DefOf(entry);
            if (milestoneRows == null || def == null)
                return;
            ElementType colors = def.element;
            foreach (UpgradeMilestoneRow row in milestoneRows)
            {
                if (row == null)
                    continue;
                if (row.picture != null)
                    row.picture.MainTexture = def.GetLevelTexture(row.level);
                if (row.levelText != null)
                    row.levelText.Text = row.level.ToString();
                if (row.level > entry.level)
                {
                    if (row.picture != null)
                        row.picture.Color = Color.black;
                    if (row.frame != null)
                        row.frame.Color = Own(colors, lockedFrameSlot, row.frame);
                    if (row.levelText != null)
                        row.levelText.Color = Own(colors, lockedLabelSlot, row.levelText);
                    if (row.innerWidget != null)
                        row.innerWidget.Color = Own(colors, lockedInnerSlot, row.innerWidget);
                    SetEnabled(row.reachedMark, false);
                }
                else
                    MarkMilestoneReached(row, colors);
            }
        }

        public void MarkMilestoneReached(UpgradeMilestoneRow row, ElementType colors)
        {
            if (row.picture != null)
                row.picture.Color = Color.white;
            if (row.frame != null)
                row.frame.Color = Own(colors, reachedFrameSlot, row.frame);
            SetEnabled(row.levelText, false);
            if (row.innerWidget != null)
                row.innerWidget.Color = Own(colors, reachedInnerSlot, row.innerWidget);
            SetEnabled(row.reachedMark, true);
        }

        public void RefreshUpgradeButton(ItemRecord entry)
        {
            bool atMax = entry.level >= MaxLevel;
            SetEnabled(maxLevelBadge, atMax);
            if (atMax)
            {
                if (upgradeButton != null)
                    upgradeButton.IsEnabled = false;
                if (nextLabel != null)
                    nextLabel.gameObject.SetActive(false);
                if (progressEndIcon != null)
                    progressEndIcon.SpriteName = maxLevelSpriteName;
            }
            else if (upgradeButton != null)
                upgradeButton.IsEnabled = true;
        }

        public void TryUpgrade(ItemRecord entry)
        {
            PlayerData data = Data;
            if (data == null || entry == null)
                return;
            if (data.Upgrade(entry))
            {
                Persons.Instance.saveManager.SavePlayerData();
                RefreshUpgradeButton(entry);
                UpdateRequirements(entry);
                StartCoroutine(PlayUpgradeSequence(entry));
            }
            else
                pendingEntry = entry;
        }

        // The services' change message after the missing items were bought: the waiting upgrade
        // is tried once more when everything it needs is held now.
        public void OnPlayerDataChanged(object value)
        {
            if (pendingEntry == null)
                return;
            ItemRecord entry = pendingEntry;
            pendingEntry = null;
            PlayerData data = Data;
            if (data != null && data.CanUpgrade(entry))
                TryUpgrade(entry);
        }

        private static void SetEnabled(Behaviour b, bool on)
        {
            if (b != null)
                b.enabled = on;
        }

        // ---- The upgrade show ----

        private void SetButtons(bool interactive)
        {
            UIClickButton close = CloseButton != null ? CloseButton.GetComponent<UIClickButton>() : null;
            if (close != null)
                close.IsEnabled = interactive;
            if (upgradeButton != null)
                upgradeButton.IsEnabled = interactive;
        }

        private static void PlaySound(SoundEffect sound)
        {
            if (AudioManager.Exists())
                AudioManager.Play(sound);
        }

        public IEnumerator PlayUpgradeSequence(ItemRecord entry)
        {
            SetButtons(false);
            TeamCharacterDefinition def = DefOf(entry);
            ElementType colors = def != null ? def.element : null;
            PlaySound(upgradeSound);
            if (progressBar != null)
                progressBar.PlayTo(MilestoneProgress(entry.level, milestoneRows), progressTween);
            yield return new WaitForSeconds(progressTween != null ? progressTween.duration : 0f);

            bool reached = false;
            UpgradeMilestoneRow row = FindMilestone(entry.level, milestoneRows);
            if (row != null)
            {
                MarkMilestoneReached(row, colors);
                reached = true;
                PlaySound(milestoneSound);
                yield return new WaitForSeconds(milestoneDelay);
                PlayGrowTweens();
                yield return new WaitForSeconds(growWait);
                yield return new WaitForSeconds(holdWait);
                SpawnUpgradeEffect();
                yield return new WaitForSeconds(effectWait);
                RebuildPreview(entry, row);
                if (row.picture != null)
                    row.picture.Color = Color.white;
                yield return new WaitForSeconds(rebuildWait);
                PlayShrinkTweens();
                yield return new WaitForSeconds(fadeDuration);
            }

            UpdateNextText(entry);
            PlaySound(stepSound);
            Sparkle(levelLabel != null ? RootOf(levelLabel) : null);
            if (levelLabel != null)
                levelLabel.Text = entry.level.ToString();
            float d = PlayTweenGroup(levelTweens);
            SpawnFloatingText(new LocalizedText(levelUpKey).Get(), colors);
            yield return new WaitForSeconds(d);

            PlaySound(stepSound);
            Sparkle(powerEffectParent != null ? powerEffectParent.transform : null);
            d = PlayTweenGroup(powerTweens);
            int before = CharacterCardPopup.Power(def, entry.level - 1);
            int after = CharacterCardPopup.Power(def, entry.level);
            StartCoroutine(CountUp(before, after, powerLabel, d));
            SpawnFloatingText(new LocalizedText(powerUpKey).Get() + PowerSeparator + (after - before), colors);
            yield return new WaitForSeconds(d);

            if (reached)
            {
                PlaySound(stepSound);
                d = PlayTweenGroup(abilityTweens);
                Sparkle(abilityIcon != null ? RootOf(abilityIcon) : null);
                SpawnFloatingText(new LocalizedText(newAbilityKey).Get(), colors);
                yield return new WaitForSeconds(d);
            }
            SetButtons(true);
            RefreshUpgradeButton(entry);
        }

        private static Transform RootOf(UIRectBase rect)
        {
            UIRoot root = rect.Root;
            return root != null ? root.transform : rect.transform;
        }

        private void Sparkle(Transform parent)
        {
            if (sparklePrefab == null || parent == null)
                return;
            GameObject go = GameUtils.AsGameObject(Object.Instantiate(sparklePrefab.gameObject));
            if (go == null)
                return;
            go.transform.parent = parent;
            go.transform.localPosition = Vector3.zero;
            go.transform.localScale = Vector3.one;
        }

        // Counts the label up one by one so that the count ends a little before the duration.
        public IEnumerator CountUp(int from, int to, UITextLabel label, float duration)
        {
            // Counting up from above to would never meet it (four billion waits): a fall is shown
            // at once instead.
            if (to < from)
            {
                if (powerLabel != null)
                    powerLabel.Text = to.ToString();
                yield break;
            }
            float step = duration / (to - from + 3);
            int value = from;
            while (value != to)
            {
                value += 1;
                if (powerLabel != null)
                    powerLabel.Text = value.ToString();
                yield return new WaitForSeconds(step);
            }
        }

        public float PlayTweenGroup(UITweenBase[] tweens)
        {
            float longest = 0f;
            if (tweens == null)
                return longest;
            foreach (UITweenBase tween in tweens)
            {
                if (tween == null)
                    continue;
                longest = Math.Max(longest, tween.duration);
                UIColorTween color = tween as UIColorTween;
                if (color != null)
                {
                    UIWidget widget = color.GetComponent<UIWidget>();
                    if (widget != null)
                        color.from = widget.Color;
                }
                tween.Factor = 0f;
                tween.enabled = true;
            }
            return longest;
        }

        public T AddTween<T>(GameObject target, bool forward) where T : UITweenBase
        {
            T tween = target.GetComponent<T>();
            if (tween == null)
            {
                tween = target.AddComponent<T>();
                tween.duration = fadeDuration;
            }
            tween.enabled = true;
            if (forward)
                tween.PlayForward();
            else
                tween.PlayReverse();
            tween.ResetToStart();
            return tween;
        }

        public void FadeOut(GameObject target, bool forward)
        {
            if (target == null)
                return;
            AddTween<UIAlphaTween>(target, forward).to = 0f;
        }

        private IEnumerable<GameObject> FadedObjects()
        {
            Component[] all = { CloseButton, nextLabel, floatingTextParent, fadeGroupA, fadeGroupB };
            foreach (Component c in all)
                if (c != null)
                    yield return c.gameObject;
        }

        public void PlayGrowTweens()
        {
            AddTween<UIScaleTween>(gameObject, true).to = new Vector3(growScale, growScale, growScale);
            foreach (GameObject go in FadedObjects())
                FadeOut(go, true);
            SetPreviewHidden(true);
            if (glowTween != null)
            {
                glowTween.enabled = true;
                glowTween.ResetToStart();
                glowTween.PlayForward();
            }
        }

        public void PlayShrinkTweens()
        {
            AddTween<UIScaleTween>(gameObject, false);
            foreach (GameObject go in FadedObjects())
                FadeOut(go, false);
        }

        // The hidden setter of a team character only changes which clip plays, and a preview has no
        // manager to give it the hidden clip: without its renderers turned off (those of parts not
        // active yet too) it would stay in sight under the burst.
        private void SetPreviewHidden(bool hidden)
        {
            if (preview == null)
                return;
            TeamCharacter character = preview as TeamCharacter;
            if (character != null)
                character.SetHidden(hidden);
            foreach (Renderer r in preview.GetComponentsInChildren<Renderer>(true))
                r.enabled = !hidden;
        }

        public void SpawnUpgradeEffect()
        {
            if (glowTween != null)
                glowTween.enabled = false;
            if (upgradeEffectPrefab == null)
                return;
            Vector3 at = (preview != null ? preview.transform.position : transform.position) + new Vector3(0f, 0.25f, 0f);
            GameObject effect = GameUtils.AsGameObject(Object.Instantiate(upgradeEffectPrefab, at, Quaternion.identity));
            if (effect == null)
                return;
            Renderer[] renderers = effect.GetComponentsInChildren<Renderer>();
            for (int i = 0; i < renderers.Length; i++)
                if (renderers[i].material != null)
                    renderers[i].material.renderQueue = effectRenderQueue + i;
        }

        public void RebuildPreview(ItemRecord entry, UpgradeMilestoneRow row)
        {
            DestroyPreview();
            TeamCharacterDefinition def = DefOf(entry);
            if (def != null)
                preview = def.CreatePreview(entry.level, previewParent, CharacterSettings.instance);
        }

        public void SpawnFloatingText(string text, ElementType colors)
        {
            if (floatingTextPrefab == null || floatingTextParent == null)
                return;
            GameObject go = GameUtils.AsGameObject(Object.Instantiate(floatingTextPrefab.gameObject));
            if (go == null)
                return;
            // The scenes hold the floating text's template inactive beside the screen (content has
            // no separate prefab files), so a copy left as cloned would never show its text.
            go.SetActive(true);
            UITextLabel label = go.GetComponent<UITextLabel>();
            go.transform.parent = floatingTextParent.transform;
            label.Text = text;
            label.Color = ElementType.GetColorKeepingAlpha(colors, floatingTextSlot, label.Color);
            label.EffectColor = ElementType.GetColorKeepingAlpha(colors, floatingTextEffectSlot, label.EffectColor);
            go.transform.localScale = Vector3.one;
        }
    }
}
