using System;
using VantuEngine;

namespace Game
{
    // A horizontal bar of three sprites made at start (a left cap, a stretched middle and a right
    // cap, all as high as the bar's own widget): the caps fill instead of squeezing, so that the
    // rounded ends keep their shape at any fill. Other components set fill.
    public class FillBar : MonoBehaviour
    {
        public const string LeftCapName = "Fill left cap";
        public const string MiddleName = "Fill middle";
        public const string RightCapName = "Fill right cap";
        // The share of the left cap shown for the smallest fill above 0.
        public const float SmallestLeftFill = 0.4f;

        public IconRef leftCap;
        public IconRef middle;
        public IconRef rightCap;
        public UISprite[] parts = new UISprite[3];
        public float fill = 1f;

        void Start()
        {
            UIWidget bar = GetComponent<UIWidget>();
            if (bar == null)
            {
                Debug.LogError(name + ": a fill bar needs a widget of its own");
                return;
            }
            if (parts == null || parts.Length < 3)
                parts = new UISprite[3];
            int w = bar.width;
            int h = bar.height;
            UISprite left = MakePart(LeftCapName, leftCap, bar, UIWidget.Pivot.Left, 1);
            SizeCap(left, leftCap, h);
            left.spriteType = UISpriteType.Filled;
            left.fillDirection = UISpriteBase.UIFillDirection.Horizontal;
            left.fillAmount = 1f;
            left.transform.localPosition = new Vector3(1f, 0f, 0f);

            UISprite mid = MakePart(MiddleName, middle, bar, UIWidget.Pivot.Left, 2);
            mid.spriteType = UISpriteType.Sliced;
            mid.Width = w;
            mid.transform.localPosition = new Vector3(left.width - 1, 0f, 0f);

            UISprite right = MakePart(RightCapName, rightCap, bar, UIWidget.Pivot.Right, 1);
            SizeCap(right, rightCap, h);
            right.spriteType = UISpriteType.Filled;
            right.fillDirection = UISpriteBase.UIFillDirection.Horizontal;
            right.fillAmount = 1f;
            right.transform.localPosition = new Vector3(w - 3, 0f, 0f);

            parts[0] = left;
            parts[1] = mid;
            parts[2] = right;
        }

        private UISprite MakePart(string partName, IconRef source, UIWidget bar, UIWidget.Pivot pivot, int depthOffset)
        {
            GameObject go = new GameObject(partName);
            go.layer = gameObject.layer;
            go.transform.parent = transform;
            go.transform.localScale = Vector3.one;
            go.transform.localPosition = Vector3.zero;
            UISprite sprite = go.AddComponent<UISprite>();
            sprite.pivot = pivot;
            // A reference the atlas lacks leaves the part without a sprite: it draws nothing.
            if (source != null && source.atlas != null && source.atlas.GetSprite(source.spriteName) != null)
            {
                sprite.Atlas = source.atlas;
                sprite.SpriteName = source.spriteName;
            }
            else
                Debug.LogWarning(name + ": the fill bar's sprite " + (source != null ? source.spriteName : "(none)") +
                                 " is not in its atlas: the part stays empty");
            sprite.Height = bar.height;
            sprite.Depth = bar.depth + depthOffset;
            sprite.Color = bar.color;
            return sprite;
        }

        // A cap keeps the atlas sprite's proportions at the bar's height; a sprite without a
        // height (or none) leaves the cap at the size it has.
        private static void SizeCap(UISprite cap, IconRef source, int h)
        {
            UISpriteData data = source != null && source.atlas != null ? source.atlas.GetSprite(source.spriteName) : null;
            if (data == null || data.height <= 0)
                return;
            cap.Width = (int)Math.Round((double)data.width * h / data.height, MidpointRounding.AwayFromZero);
        }

        void Update()
        {
            fill = Mathf.Clamp01(fill);
            UIWidget bar = GetComponent<UIWidget>();
            UISprite left = parts != null && parts.Length > 0 ? parts[0] : null;
            UISprite mid = parts != null && parts.Length > 1 ? parts[1] : null;
            UISprite right = parts != null && parts.Length > 2 ? parts[2] : null;
            // A bar without width has no shares to show: the parts keep their sizes.
            if (bar == null || left == null || mid == null || right == null || bar.width <= 0)
                return;
            float w = bar.width;
            float r = right.width / w;
            float e = (fill - (1f - r)) / r;
            if (e > 0f)
            {
                right.enabled = true;
                right.FillAmount = e;
                right.transform.localPosition = new Vector3(bar.width - 2, 0f, 0f);
                mid.Width = bar.width - left.width - right.width;
            }
            else
            {
                right.enabled = false;
                mid.Width = (int)Math.Round(fill * w - left.width, MidpointRounding.AwayFromZero);
            }
            float l = left.width / w;
            if (fill >= l)
            {
                left.FillAmount = 1f;
                mid.enabled = true;
            }
            else
            {
                float share = fill / l;
                left.FillAmount = share > 0f ? Math.Max(share, SmallestLeftFill) : 0f;
                mid.enabled = false;
            }
        }
    }
}
