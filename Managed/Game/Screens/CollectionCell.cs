using System;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The colours a collection cell tweens its picture and portrait to.
    [Serializable]
    public class CellColors
    {
        public Color pictureNormal = Color.white;
        public Color pictureDimmed = new Color(0.5f, 0.5f, 0.5f, 1f);
        public Color pictureLocked = Color.black;
        public Color portraitNormal = Color.white;
        public Color portraitDimmed = new Color(0.5f, 0.5f, 0.5f, 1f);
        public Color portraitLocked = Color.black;
    }

    // One character of the collection: its picture at its level (level 1 in black while not
    // owned), portrait, name, level and badges, and the two buttons the collection wires.
    public class CollectionCell : MonoBehaviour
    {
        public const string LockedLevelText = "?";

        public UISprite portrait;
        public UITextureWidget picture;
        public UITextLabel levelLabel;
        public UITextLabel nameLabel;
        public UIWidget levelBadge;
        public UIWidget frameWidget;
        public UIClickButton openUpgradeButton;
        public UIClickButton openCardButton;
        public Component ownedDecoration;
        public Behaviour upgradeBadge;
        public UIWidget newMarker;
        public TeamCharacterDefinition character;
        public string portraitSpriteName = "";
        public CellColors colors = new CellColors();
        public UIColorTween pictureTween;
        public UIColorTween portraitTween;
        public ItemRecord entry;
        public int newMarkerSlot;
        public int levelBadgeSlot;
        public int frameSlot;
        public float tweenDuration = 0.5f;
        public float baseWidth;
        public float baseHeight;
        public Vector3 basePosition;
        public bool locked;
        public bool dimmed;

        public ItemRecord Entry { get { return entry; } set { entry = value; } }
        public bool Locked { get { return locked; } set { locked = value; } }
        public bool Dimmed { get { return dimmed; } set { dimmed = value; } }

        public void Setup(TeamCharacterDefinition character, ItemRecord entry, UISpriteAtlas atlas, string portraitSpriteName,
                          bool portraitMode, CellColors colors, float tweenDuration)
        {
            this.character = character;
            this.entry = entry;
            this.portraitSpriteName = portraitSpriteName;
            this.colors = colors ?? new CellColors();
            this.tweenDuration = tweenDuration;
            if (portrait != null)
            {
                portrait.Atlas = atlas;
                portrait.SpriteName = portraitSpriteName;
                // The overflow mode is a text label's, and the portrait is a sprite, which has none:
                // the type cannot take it. Its mode 1 or 0 goes to the widget's own int-valued
                // mode, the aspect source: 1 (BasedOnWidth) keeps the portrait's proportions as its
                // width changes, 0 (Free) lets it stretch.
                portrait.keepAspectRatio = portraitMode ? UIWidget.AspectRatioSource.BasedOnWidth : UIWidget.AspectRatioSource.Free;
            }
            if (nameLabel != null && character != null)
                nameLabel.Text = character.nameText != null ? character.nameText.Get() : "";
            Refresh();
            if (!string.IsNullOrEmpty(portraitSpriteName) && portrait != null)
            {
                portraitTween = TweenOn(portrait.gameObject);
                portraitTween.enabled = locked;
            }
            if (locked)
                PlayColorTweens(this.colors.pictureLocked, this.colors.pictureLocked, this.colors.portraitLocked, this.colors.portraitLocked, 0f);
            else
                PlayColorTweens(this.colors.pictureNormal, this.colors.pictureNormal, this.colors.portraitNormal, this.colors.portraitNormal, 0f);
            if (newMarker != null)
            {
                PlayerData data = LevelGateScreen.CurrentPlayerData();
                bool isNew = entry != null && data != null && data.IsNewCharacter(entry);
                newMarker.gameObject.SetActive(isNew);
                if (isNew && character != null)
                    newMarker.Color = ElementType.GetColorKeepingAlpha(character.element, newMarkerSlot, newMarker.Color);
            }
        }

        public void Refresh()
        {
            if (levelLabel != null)
                levelLabel.Text = entry != null ? entry.level.ToString() : LockedLevelText;
            if (picture != null && baseWidth == 0f && baseHeight == 0f)
            {
                baseWidth = picture.Width;
                baseHeight = picture.Height;
                basePosition = picture.transform.localPosition;
            }
            if (character == null)
            {
                SetCollider(false);
                SetActive(levelBadge, false);
                SetActive(frameWidget, false);
                return;
            }
            locked = entry == null;
            SetActive(ownedDecoration, !locked);
            int level = locked ? 1 : entry.level;
            Texture texture = character.GetLevelTexture(level);
            if (picture != null)
            {
                pictureTween = TweenOn(picture.gameObject);
                pictureTween.enabled = locked;
                picture.MainTexture = texture;
                SetCollider(!locked);
                Resize(texture);
            }
            ElementType colorSet = character.element;
            if (levelBadge != null)
                levelBadge.Color = ElementType.GetColorKeepingAlpha(colorSet, levelBadgeSlot, levelBadge.Color);
            if (frameWidget != null)
                frameWidget.Color = ElementType.GetColorKeepingAlpha(colorSet, frameSlot, frameWidget.Color);
            SetActive(levelBadge, !locked);
            SetActive(frameWidget, true);
        }

        // The picture follows the size of the level's texture relative to the reference size,
        // keeping its bottom edge; without a texture or a reference size it keeps its base size.
        private void Resize(Texture texture)
        {
            CharacterSettings settings = CharacterSettings.instance;
            float refWidth = settings != null ? settings.pictureReferenceWidth : 0f;
            float refHeight = settings != null ? settings.pictureReferenceHeight : 0f;
            int width = (int)baseWidth;
            int height = (int)baseHeight;
            if (texture != null && refWidth > 0f && refHeight > 0f)
            {
                width = (int)(texture.width / refWidth * baseWidth);
                height = (int)(texture.height / refHeight * baseHeight);
            }
            picture.Width = width;
            picture.Height = height;
            picture.transform.localPosition = new Vector3(basePosition.x, basePosition.y - (baseHeight - height) * 0.5f, basePosition.z);
        }

        public void SetDimmed(bool value)
        {
            if (locked || value == dimmed)
                return;
            dimmed = value;
            if (value)
                PlayColorTweens(colors.pictureNormal, colors.pictureDimmed, colors.portraitNormal, colors.portraitDimmed, tweenDuration);
            else
                PlayColorTweens(colors.pictureDimmed, colors.pictureNormal, colors.portraitDimmed, colors.portraitNormal, tweenDuration);
        }

        public void PlayColorTweens(Color pictureFrom, Color pictureTo, Color portraitFrom, Color portraitTo, float duration)
        {
            Play(pictureTween, pictureFrom, pictureTo, duration);
            Play(portraitTween, portraitFrom, portraitTo, duration);
        }

        private static void Play(UIColorTween tween, Color from, Color to, float duration)
        {
            if (tween == null)
                return;
            tween.from = from;
            tween.to = to;
            tween.duration = duration;
            tween.ResetToStart();
            tween.PlayForward();
            if (duration <= 0f)
                tween.Value = to;
        }

        private static UIColorTween TweenOn(GameObject go)
        {
            UIColorTween tween = go.GetComponent<UIColorTween>();
            return tween != null ? tween : go.AddComponent<UIColorTween>();
        }

        private void SetCollider(bool on)
        {
            Collider c = picture != null ? picture.GetComponent<Collider>() : null;
            if (c != null)
                c.enabled = on;
        }

        private static void SetActive(Component c, bool active)
        {
            if (c != null)
                c.gameObject.SetActive(active);
        }
    }
}
