using VantuEngine;

namespace Game
{
    // Where an axis of a fitted object takes its size from.
    public enum FitSource
    {
        StartScale = 0,
        Fixed = 1,
        FixedTimesBase = 2,
        TextureSize = 3,
        Screen = 4,
        MatchOther = 5,
    }

    // The screen point an object is pinned to: 0 none, then the rows top, middle, bottom from
    // left to right.
    public enum FitAnchor
    {
        None = 0,
        TopLeft = 1,
        TopCentre = 2,
        TopRight = 3,
        MiddleLeft = 4,
        Centre = 5,
        MiddleRight = 6,
        BottomLeft = 7,
        BottomCentre = 8,
        BottomRight = 9,
    }

    // Sizes and places a flat object once, at start, in a world laid out in screen pixels around
    // the origin: each axis from one of six sources, scaled from a design screen to the real one,
    // then optionally pinned to an anchor of the screen (or of the parent's scale).
    public class ScreenFit : MonoBehaviour
    {
        public bool PositionInScreenFractions;
        public FitSource WidthSource;
        public FitSource HeightSource;
        public Vector2 FixedSize;
        // A zero axis switches the scaling of that axis off.
        public Vector2 ReferenceSize;
        public FitAnchor Anchor;
        public bool UseParentScale;
        public bool AnchorByCentre;
        [System.NonSerialized]
        public Vector3 startScale;

        public static void SetScale2D(float x, float y, Transform transform)
        {
            transform.localScale = new Vector3(x, y, transform.localScale.z);
        }

        public static void SetScale2D(Vector3 size, Transform transform)
        {
            SetScale2D(size.x, size.y, transform);
        }

        void Awake()
        {
            startScale = transform.lossyScale;
        }

        void Start()
        {
            Transform own = transform;
            Vector3 screen = new Vector3(Screen.width, Screen.height, 1f);
            Vector3 b = UseParentScale && own.parent != null ? own.parent.lossyScale : screen;

            Vector2 size = new Vector2(AxisSize(WidthSource, 0, b), AxisSize(HeightSource, 1, b));
            if (ReferenceSize.x != 0f)
                size.x *= Screen.width / ReferenceSize.x;
            if (ReferenceSize.y != 0f)
                size.y *= Screen.height / ReferenceSize.y;
            if (WidthSource == FitSource.MatchOther)
                size.x = size.y;
            if (HeightSource == FitSource.MatchOther)
                size.y = size.x;
            SetScale2D(size.x, size.y, own);

            Vector3 p = own.position;
            if (PositionInScreenFractions)
                p = new Vector3(p.x * Screen.width, p.y * Screen.height, p.z);
            int anchor = (int)Anchor;
            if (anchor != 0)
            {
                Vector3 l = own.lossyScale;
                float hx = AnchorByCentre ? 0f : l.x / 2f, hy = AnchorByCentre ? 0f : l.y / 2f;
                // Values above the range act as the right column and the bottom row.
                int column = anchor > 9 ? 2 : (anchor - 1) % 3, row = anchor > 9 ? 2 : (anchor - 1) / 3;
                p.x = column == 0 ? -b.x / 2f + hx : column == 1 ? 0f : b.x / 2f - hx;
                p.y = row == 0 ? b.y / 2f - hy : row == 1 ? 0f : -b.y / 2f + hy;
            }
            own.position = p;
        }

        private float AxisSize(FitSource source, int axis, Vector3 b)
        {
            switch (source)
            {
            case FitSource.StartScale:
                return axis == 0 ? startScale.x : startScale.y;
            case FitSource.Fixed:
                return axis == 0 ? FixedSize.x : FixedSize.y;
            case FitSource.FixedTimesBase:
                return axis == 0 ? FixedSize.x * b.x : FixedSize.y * b.y;
            case FitSource.TextureSize:
                return TextureAxis(axis);
            case FitSource.Screen:
                return axis == 0 ? Screen.width : Screen.height;
            default:
                return 0f;
            }
        }

        // The main texture's pixel size on that axis; 0 with one error line without one.
        private float TextureAxis(int axis)
        {
            Renderer renderer = GetComponent<Renderer>();
            Material material = renderer != null ? renderer.sharedMaterial : null;
            Texture texture = material != null ? material.mainTexture : null;
            if (texture == null)
            {
                Debug.LogError("ScreenFit on " + name + " takes its size from a texture, but it has none");
                return 0f;
            }
            return axis == 0 ? texture.width : texture.height;
        }
    }
}
