using System;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // One value row of the character card: its icon and value text.
    [Serializable]
    public class CardStatRow
    {
        public UISprite icon;
        public UITextLabel valueLabel;
        public Component extra;
    }

    // An owned character as a card: preview, name, level, description, power and the ability of
    // its level, tinted with its colour set.
    public class CharacterCardPopup : ScreenBase
    {
        public const string TitleKey = "card.title";
        public const string NewTitleKey = "card.title.new";
        public const string InfoLanguage = "English";

        public Component previewParent;
        public UIWidget frameWidget;
        public UIWidget innerFrameWidget;
        public UITextLabel nameLabel;
        public UITextLabel levelLabel;
        public UIWidget decorWidgetA;
        public UIWidget decorWidgetB;
        public UIClickButton infoButton;
        public LocalizedText infoCharacterText = new LocalizedText();
        public UITextLabel descriptionLabel;
        public CardStatRow powerRow = new CardStatRow();
        public CardStatRow abilityRow = new CardStatRow();
        public BoardCharacter preview;
        public ItemRecord entry;
        public int frameSlot;
        public int innerFrameSlot;
        public int nameSlot;
        public int nameGradientTopSlot;
        public int nameGradientBottomSlot;
        public int levelSlot;
        public int decorSlotA;
        public int decorSlotB;
        public int descriptionSlot;
        public int rowTextSlot;

        private static UIEventCallback.Callback s_InfoCallback;

        public ItemRecord Entry { get { return entry; } set { entry = value; } }

        // A slot from 1 to 9 is the set's colour at full opacity; any other slot is white.
        public static Color SlotColor(ElementType colors, int slot)
        {
            if (colors == null || slot < 1 || slot > 9)
                return Color.white;
            Color c = colors.GetColor(slot);
            return new Color(c.r, c.g, c.b, 1f);
        }

        // The character's power at a level: (base + level × per level) × its factor, to the
        // nearest integer (halves to the even one), from the run's character settings.
        public static int Power(TeamCharacterDefinition def, int level)
        {
            CharacterSettings settings = CharacterSettings.instance;
            PowerCurve curve = settings != null && settings.powerCurve != null ? settings.powerCurve : new PowerCurve();
            float factor = def != null ? def.powerMultiplier : 1f;
            return (int)Math.Round((curve.@base + level * curve.perLevel) * factor);
        }

        public static string Text(LocalizedText text)
        {
            return text != null ? text.Get() : "";
        }

        public void ShowCard(ItemRecord entry, bool newCharacter, Action onClosed)
        {
            UIClickButton close = CloseButton != null ? CloseButton.GetComponent<UIClickButton>() : null;
            if (close != null && onClosed != null)
                UIEventCallback.Add(close.ClickHandlers, () => onClosed());
            ShowCard(entry, newCharacter);
        }

        public void ShowCard(ItemRecord entry, bool newCharacter)
        {
            this.entry = entry;
            TeamCharacterDefinition def = entry != null && entry.asset != null ? entry.asset.target : null;
            if (def == null)
            {
                Debug.LogWarning("The character card has no character to show");
                return;
            }
            ElementType colors = def.element;
            if (infoButton != null)
            {
                if (s_InfoCallback == null)
                    s_InfoCallback = OnInfoClicked;
                UIEventCallback.Set(infoButton.ClickHandlers, s_InfoCallback);
                bool marked = def.nameText != null && infoCharacterText != null && def.nameText.key == infoCharacterText.key;
                infoButton.gameObject.SetActive(marked && Localization.Language == InfoLanguage);
            }
            Tint(frameWidget, colors, frameSlot);
            Tint(innerFrameWidget, colors, innerFrameSlot);
            if (nameLabel != null)
            {
                nameLabel.Text = new LocalizedText(newCharacter ? NewTitleKey : TitleKey).Format(Text(def.nameText));
                nameLabel.Color = SlotColor(colors, nameSlot);
                nameLabel.GradientTop = SlotColor(colors, nameGradientTopSlot);
                nameLabel.GradientBottom = SlotColor(colors, nameGradientBottomSlot);
            }
            if (levelLabel != null)
            {
                levelLabel.Text = entry.level.ToString();
                levelLabel.Color = SlotColor(colors, levelSlot);
            }
            Tint(decorWidgetA, colors, decorSlotA);
            Tint(decorWidgetB, colors, decorSlotB);
            DestroyPreview();
            preview = def.CreatePreview(entry.level, previewParent, CharacterSettings.instance);
            if (descriptionLabel != null)
            {
                descriptionLabel.Text = Text(def.descriptionText);
                descriptionLabel.Color = SlotColor(colors, descriptionSlot);
                descriptionLabel.gameObject.SetActive(true);
            }
            if (powerRow != null)
            {
                if (powerRow.valueLabel != null)
                {
                    powerRow.valueLabel.Color = SlotColor(colors, rowTextSlot);
                    powerRow.valueLabel.Text = Power(def, entry.level).ToString();
                }
                SetIcon(powerRow.icon, colors != null ? colors.icon : null);
            }
            if (abilityRow != null)
            {
                if (abilityRow.valueLabel != null)
                {
                    abilityRow.valueLabel.Color = SlotColor(colors, rowTextSlot);
                    abilityRow.valueLabel.Text = Text(def.GetAbilityText(entry.level));
                }
                SetIcon(abilityRow.icon, def.abilityIcon);
            }
        }

        public override void Hide()
        {
            base.Hide();
            DestroyPreview();
        }

        public static void OnInfoClicked()
        {
            if (AppBootstrap.Instance != null && !string.IsNullOrEmpty(AppBootstrap.Instance.infoScene))
                Application.LoadLevelAdditive(AppBootstrap.Instance.infoScene);
        }

        private void DestroyPreview()
        {
            if (preview != null)
                preview.RemoveAndDestroy();
            preview = null;
        }

        public static void SetIcon(UISprite sprite, IconRef icon)
        {
            if (sprite == null || icon == null)
                return;
            sprite.Atlas = icon.atlas;
            sprite.SpriteName = icon.spriteName;
        }

        private static void Tint(UIWidget widget, ElementType colors, int slot)
        {
            if (widget != null)
                widget.Color = SlotColor(colors, slot);
        }
    }
}
