using System;
using System.Collections;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // One vertical picker of a party slot: the slot's characters as options, owned ones first;
    // the option at the centre is the party member taken into the level.
    [Serializable]
    public class SlotPicker
    {
        public UIScrollArea scrollView;
        public UIChildCentrer centering;
        public UICellGrid grid;
        public ElementType slotKey;
        [NonSerialized] public List<KeyValuePair<GameObject, TeamCharacterDefinition>> options =
            new List<KeyValuePair<GameObject, TeamCharacterDefinition>>();
        [NonSerialized] public GameObject selected;
        public UIWidget background;
        public UIWidget tintWidget;
        public Behaviour noneIndicator;
        public Behaviour previousArrow;
        public Behaviour nextArrow;

        public float Spacing { get { return grid != null ? grid.CellSizeY : 0f; } }
    }

    // The name, level and power of the centred character.
    [Serializable]
    public class ItemInfoPanel
    {
        public UITextLabel label;
        public UISprite icon;
        public Object unused;
        public UITweenBase tween;
    }

    // The screen before a level: its title, goals, moves, cost and theme picture, a picker per
    // party slot (built a frame after the screen shows), and the play button that spends the
    // cost and loads the level.
    public class LevelStartScreen : ScreenBase
    {
        public Component playButton;
        public UITextLabel hintLabel;
        public UITextLabel titleLabel;
        public UITextLabel costLabel;
        public UITextLabel moveLimitLabel;
        public UITextLabel instructionLabel;
        public UITextureWidget themePicture;
        public GameObject optionPrefab;
        public Behaviour selectionGate;
        public UISprite[] goalIcons = new UISprite[0];
        public UICellGrid goalLayout;
        public Component pickerArea;
        public SlotPicker[] pickers = new SlotPicker[0];
        public float[] tierScales;
        public ItemInfoPanel infoPanel = new ItemInfoPanel();
        public Color emptyPickerTint = new Color(0.5f, 0.5f, 0.5f, 1f);
        public float presetFactor = 0.6f;
        // Game data: the texts of the screen.
        public string titleKey = "levelstart.title";
        public string hintKey = "levelstart.hint";
        public string infoKey = "levelstart.info";
        public string chooseKey = "levelstart.choose";
        public string fixedKey = "levelstart.fixed";

        private static UIPanelSpringMover.FinishedCallback s_SaveProfile;
        // Set once play spent the cost: the level scene replaces this one only at the end of the
        // frame, and a second tap meanwhile would spend again.
        private bool m_Spent;
        // Set while a modal popup holds the screen's root off and the picker area is put away.
        private bool m_PickersCovered;

        public override void Show()
        {
            base.Show();
            m_Spent = false;
            RefreshTexts();
            if (playButton != null)
            {
                UIEventForwarder f = UIEventForwarder.Get(playButton.gameObject);
                f.onClick -= OnPlayClicked;
                f.onClick += OnPlayClicked;
            }
            if (Persons.Instance != null)
                StartCoroutine(BuildPickers());
            else if (pickerArea != null)
                pickerArea.gameObject.SetActive(false);
            FillGoalIcons();
            if (goalLayout != null)
                goalLayout.LayOut();
        }

        public override void Hide()
        {
            if (playButton != null)
                UIEventForwarder.Get(playButton.gameObject).onClick -= OnPlayClicked;
            base.Hide();
        }

        // Without a current level the icons stay as they are; icons are filled only while there
        // are icons to fill.
        private void FillGoalIcons()
        {
            LevelDefinition level = LevelContext.currentLevelDef;
            if (level == null)
                return;
            LevelGoals g = level.goals;
            int i = 0;
            int icons = goalIcons != null ? goalIcons.Length : 0;
            if (g != null && g.defeatAllEnemies && icons > 0)
            {
                SetCount(goalIcons[0], level.opponents != null ? level.opponents.Length : 0);
                i = 1;
            }
            SetText(moveLimitLabel, level.moveLimit.ToString());
            if (g != null && g.entries != null)
                foreach (LevelGoalEntry entry in g.entries)
                {
                    if (i >= icons)
                        break;
                    if (entry == null)
                        continue;
                    UISprite icon = goalIcons[i];
                    if (icon != null && entry.element != null && entry.element.icon != null)
                    {
                        icon.atlas = entry.element.icon.atlas;
                        icon.SpriteName = entry.element.icon.spriteName;
                    }
                    SetCount(icon, entry.required);
                    i++;
                }
            for (; i < icons; i++)
                if (goalIcons[i] != null)
                    goalIcons[i].gameObject.SetActive(false);
        }

        private static void SetCount(UISprite icon, int count)
        {
            UITextLabel label = icon != null ? icon.GetComponentInChildren<UITextLabel>() : null;
            SetText(label, count.ToString());
        }

        public void RefreshTexts()
        {
            LevelDefinition level = LevelContext.currentLevelDef;
            if (level == null)
                return;
            SetText(titleLabel, Localization.Get(titleKey, (LevelContext.currentLevelIndex + 1).ToString(), level.title));
            SetText(costLabel, LevelContext.GetScaledCost().ToString());
            SetText(hintLabel, Localization.Get(hintKey));
        }

        private void Update()
        {
            HidePickersUnderModal();
            if (pickers == null)
                return;
            foreach (SlotPicker picker in pickers)
            {
                if (picker == null || picker.scrollView == null)
                    continue;
                float spacing = picker.Spacing;
                float offset = picker.scrollView.transform.localPosition.y;
                foreach (KeyValuePair<GameObject, TeamCharacterDefinition> pair in picker.options)
                {
                    UISprite sprite = pair.Key != null ? pair.Key.GetComponent<UISprite>() : null;
                    if (sprite == null)
                        continue;
                    // Without a spacing there is no distance to fade by.
                    sprite.Alpha = spacing != 0f ? 1f - Mathf.Abs(pair.Key.transform.localPosition.y + offset) / spacing : 1f;
                }
            }
        }

        // A modal popup over the screen (the refill popup when the cost cannot be paid) turns the
        // screen's root panel off, but the pickers' own clipping panels would go on drawing the
        // party's portraits over it: the picker area is put away while the popup is up.
        private void HidePickersUnderModal()
        {
            bool covered = ModalCount(FindOwnerInParents()) > 0;
            if (covered == m_PickersCovered || pickerArea == null)
                return;
            m_PickersCovered = covered;
            pickerArea.gameObject.SetActive(!covered);
        }

        public void OnPlayClicked(GameObject clicked)
        {
            PlayerData data = PlayerDataOrNull();
            if (m_Spent || data == null || !data.TrySpendCurrency())
                return;
            m_Spent = true;
            Persons.Instance.saveManager.SavePlayerData();
            if (AudioManager.Exists())
                AudioManager.Play(actionSound);
            Application.LoadLevel(AppBootstrap.Instance != null ? AppBootstrap.Instance.gameSceneName : "");
        }

        public static void SaveProfile()
        {
            if (Persons.Instance != null && Persons.Instance.saveManager != null)
                Persons.Instance.saveManager.SavePlayerData();
        }

        private IEnumerator BuildPickers()
        {
            yield return new WaitForEndOfFrame();
            LevelDefinition level = LevelContext.currentLevelDef;
            LevelTheme theme = level != null ? level.environment : null;
            if (themePicture != null && theme != null)
                themePicture.MainTexture = theme.introTexture;
            PlayerData data = PlayerDataOrNull();
            AppBootstrap boot = AppBootstrap.Instance;
            if (data == null || boot == null)
                yield break;
            bool unlocked = LevelContext.currentLevelIndex + 1 > boot.partySelectionFromLevel;
            if (selectionGate != null)
                selectionGate.enabled = unlocked;
            int maxOwned = 0;
            CharacterSlot[] slots = boot.characterSlots ?? new CharacterSlot[0];
            // Slots beyond the pickers get none.
            int count = Math.Min(slots.Length, pickers != null ? pickers.Length : 0);
            for (int p = 0; p < count; p++)
            {
                SlotPicker picker = pickers[p];
                if (picker == null || slots[p] == null)
                    continue;
                picker.options.Clear();
                int owned = BuildOptions(picker, slots[p], data, unlocked);
                if (owned == 1 && !unlocked && picker.scrollView != null)
                    picker.scrollView.enabled = false;
                if (owned == 0)
                {
                    if (picker.noneIndicator != null)
                        picker.noneIndicator.enabled = true;
                    if (picker.tintWidget != null)
                        picker.tintWidget.Color = emptyPickerTint;
                    foreach (KeyValuePair<GameObject, TeamCharacterDefinition> pair in picker.options)
                    {
                        UITextureWidget picture = Picture(pair.Key);
                        if (picture != null)
                            picture.enabled = false;
                    }
                    if (picker.scrollView != null)
                        picker.scrollView.enabled = false;
                }
                else if (picker.noneIndicator != null)
                    picker.noneIndicator.enabled = false;
                SetupPicker(picker, data);
                if (picker.background != null)
                    picker.background.Height = (int)(picker.Spacing * CharacterCount(slots[p]));
                maxOwned = Math.Max(maxOwned, owned);
            }
            SetText(instructionLabel, Localization.Get(maxOwned > 1 ? chooseKey : fixedKey));
        }

        private static int CharacterCount(CharacterSlot slot)
        {
            return slot.characters != null ? slot.characters.Length : 0;
        }

        private int BuildOptions(SlotPicker picker, CharacterSlot slot, PlayerData data, bool unlocked)
        {
            int owned = 0, position = 0;
            for (int pass = 0; pass < 2; pass++)
                foreach (ItemReward entry in slot.characters ?? new ItemReward[0])
                {
                    TeamCharacterDefinition t = entry != null ? entry.target : null;
                    if (t == null || (data.IndexOfItem(t) >= 0) != (pass == 0))
                        continue;
                    GameObject option = CreateOptionView(picker.grid != null ? picker.grid.transform : null, t, data);
                    if (option == null)
                        continue;
                    UIScrollForwarder drag = option.GetComponentInChildren<UIScrollForwarder>();
                    if (drag != null)
                        drag.ScrollArea = picker.scrollView;
                    UISprite sprite = option.GetComponent<UISprite>();
                    if (sprite != null && t.abilityIcon != null)
                    {
                        sprite.atlas = t.abilityIcon.atlas;
                        sprite.SpriteName = t.abilityIcon.spriteName;
                    }
                    option.transform.localPosition = new Vector3(0f, -position * picker.Spacing, 0f);
                    position++;
                    picker.options.Add(new KeyValuePair<GameObject, TeamCharacterDefinition>(option, t));
                    int index = data.IndexOfItem(t);
                    int tier = 0;
                    if (index >= 0)
                        tier = data.ownedRecords[index].level / 5;
                    else if (sprite != null)
                        sprite.enabled = false;
                    UITextureWidget picture = Picture(option);
                    if (tierScales != null && tier < tierScales.Length && picture != null)
                        picture.transform.localScale *= tierScales[tier];
                    if (data.HasItem(t))
                        owned++;
                    else if (picture != null)
                    {
                        if (unlocked)
                            picture.Color = new Color(0f, 0f, 0f, 1f);
                        else
                            picture.enabled = false;
                    }
                }
            return owned;
        }

        private static UITextureWidget Picture(GameObject option)
        {
            return option != null ? option.GetComponentInChildren<UITextureWidget>() : null;
        }

        public GameObject CreateOptionView(Transform parent, TeamCharacterDefinition t, PlayerData data)
        {
            if (optionPrefab == null)
                return null;
            GameObject option = (GameObject)Object.Instantiate(optionPrefab);
            option.SetActive(true);
            option.transform.parent = parent;
            option.transform.localScale = Vector3.one;
            int level = data.GetLevelOfTarget(t);
            UITextureWidget picture = Picture(option);
            if (picture != null)
                picture.MainTexture = t.GetLevelTexture(Math.Max(1, level));
            return option;
        }

        // A saved choice that is not among the picker's characters selects nothing.
        public void SetupPicker(SlotPicker picker, PlayerData data)
        {
            ItemRecord current = data.GetLineupRecordForGroup(picker.slotKey);
            TeamCharacterDefinition chosen = current != null && current.asset != null ? current.asset.target : null;
            int i = chosen != null ? picker.options.FindIndex(pair => pair.Value == chosen) : -1;
            if (i >= 0)
            {
                picker.selected = picker.options[i].Key;
                if (picker.scrollView != null)
                {
                    picker.scrollView.transform.localPosition = new Vector3(0f, i * picker.Spacing, 0f);
                    UIPanel panel = picker.scrollView.GetComponent<UIPanel>();
                    if (panel != null)
                        panel.RegionOffset = new Vector2(0f, -i * picker.Spacing);
                }
            }
            UpdateArrows(picker);
            if (picker.centering != null)
            {
                picker.centering.OnCenter = centred => OnPickerCentered(picker, centred, data);
                if (s_SaveProfile == null)
                    s_SaveProfile = SaveProfile;
                picker.centering.OnFinished = s_SaveProfile;
            }
        }

        public void OnPickerCentered(SlotPicker picker, GameObject centred, PlayerData data)
        {
            TeamCharacterDefinition t = FindPairByKey(picker.options, centred).Value;
            int k = t != null ? data.IndexOfItem(t) : -1;
            if (k < 0)
            {
                GameObject remembered = null;
                foreach (KeyValuePair<GameObject, TeamCharacterDefinition> pair in picker.options)
                {
                    if (pair.Key == centred && remembered != null)
                        break;
                    if (pair.Value != null && data.IndexOfItem(pair.Value) >= 0)
                        remembered = pair.Key;
                }
                if (remembered != null && picker.centering != null)
                    picker.centering.FocusOn(remembered.transform);
                UpdateArrows(picker);
                return;
            }
            ShowItemInfo(k, t);
            if (centred == picker.selected)
                return;
            // A group whose stored lineup entry was dropped has no slot to give up.
            if (data.IsGroupInLineup(picker.slotKey))
                data.RemoveFromLineup(picker.slotKey);
            data.AddToLineupAt(k);
            picker.selected = centred;
            UpdateArrows(picker);
        }

        public void UpdateArrows(SlotPicker picker)
        {
            if (picker.previousArrow != null)
                picker.previousArrow.enabled = false;
            if (picker.nextArrow != null)
                picker.nextArrow.enabled = false;
            if (picker.selected == null)
                return;
            PlayerData data = PlayerDataOrNull();
            int i = 0;
            for (; i < picker.options.Count; i++)
            {
                if (picker.options[i].Key == picker.selected)
                    break;
                if (picker.previousArrow != null)
                    picker.previousArrow.enabled = true;
            }
            if (i >= picker.options.Count - 1)
                return;
            TeamCharacterDefinition next = picker.options[i + 1].Value;
            if (picker.nextArrow != null && data != null && next != null && data.HasItem(next))
                picker.nextArrow.enabled = true;
        }

        // The power curve comes from the character settings, which live for the whole run; without
        // them the power text stays empty.
        public void ShowItemInfo(int k, TeamCharacterDefinition t)
        {
            PlayerData data = PlayerDataOrNull();
            if (data == null || k < 0 || k >= data.ownedRecords.Count)
                return;
            int level = data.ownedRecords[k].level;
            CharacterSettings settings = CharacterSettings.instance;
            string power = "";
            if (settings != null && settings.powerCurve != null)
                power = ((int)Math.Round((settings.powerCurve.@base + level * settings.powerCurve.perLevel) * t.powerMultiplier)).ToString();
            if (infoPanel == null)
                return;
            if (infoPanel.tween != null)
            {
                infoPanel.tween.factor = 0f;
                infoPanel.tween.enabled = true;
            }
            SetText(infoPanel.label, Localization.Get(infoKey, t.nameText != null ? t.nameText.Get() : "", level.ToString(), power));
            if (infoPanel.icon != null && t.element != null && t.element.icon != null)
            {
                infoPanel.icon.atlas = t.element.icon.atlas;
                infoPanel.icon.SpriteName = t.element.icon.spriteName;
            }
        }

        public static KeyValuePair<GameObject, TeamCharacterDefinition> FindPairByKey(
            List<KeyValuePair<GameObject, TeamCharacterDefinition>> options, GameObject option)
        {
            foreach (KeyValuePair<GameObject, TeamCharacterDefinition> pair in options)
                if (pair.Key == option)
                    return pair;
            return new KeyValuePair<GameObject, TeamCharacterDefinition>(null, null);
        }

        public static KeyValuePair<GameObject, TeamCharacterDefinition> FindPairByValue(
            List<KeyValuePair<GameObject, TeamCharacterDefinition>> options, TeamCharacterDefinition character)
        {
            foreach (KeyValuePair<GameObject, TeamCharacterDefinition> pair in options)
                if (pair.Value == character)
                    return pair;
            return new KeyValuePair<GameObject, TeamCharacterDefinition>(null, null);
        }

        private static PlayerData PlayerDataOrNull()
        {
            return LevelGateScreen.CurrentPlayerData();
        }

        private static void SetText(UITextLabel label, string text)
        {
            if (label != null)
                label.Text = text;
        }
    }
}
