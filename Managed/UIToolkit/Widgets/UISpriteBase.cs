using VantuEngine;

public enum UISpriteType
{
    Simple = 0,
    Sliced = 1,
    Tiled = 2,
    Filled = 3,
    Advanced = 4,
}

public enum UISpriteFlip
{
    Nothing = 0,
    Horizontally = 1,
    Vertically = 2,
    Both = 3,
}

public enum UIPartFill
{
    Invisible = 0,
    Sliced = 1,
    Tiled = 2,
}

// The base of the widgets that draw a rectangle of a texture: turns the drawing rectangle, the
// texture rectangles the subclass chooses, a border and the colour into quads.
public abstract partial class UISpriteBase : UIWidget
{
    public enum UIFillDirection
    {
        Horizontal = 0,
        Vertical = 1,
        Radial90 = 2,
        Radial180 = 3,
        Radial360 = 4,
    }

    public UISpriteType spriteType = UISpriteType.Simple;
    public UIFillDirection fillDirection = UIFillDirection.Radial360;
    public float fillAmount = 1f;
    public bool invertFill = false;
    public UISpriteFlip flip = UISpriteFlip.Nothing;
    [System.NonSerialized] public Rect innerUV = new Rect();
    [System.NonSerialized] public Rect outerUV = new Rect();
    public UIPartFill centerPart = UIPartFill.Sliced;
    public UIPartFill leftPart = UIPartFill.Sliced;
    public UIPartFill rightPart = UIPartFill.Sliced;
    public UIPartFill bottomPart = UIPartFill.Sliced;
    public UIPartFill topPart = UIPartFill.Sliced;

    public static Vector2[] scratchPositions = new Vector2[4];
    public static Vector2[] scratchUVs = new Vector2[4];

    public virtual float PixelSize
    {
        get { return 1f; }
    }

    public virtual bool PremultipliedAlpha
    {
        get { return false; }
    }

    // The setter is declared first: the setter's slot comes before the getter's.
    public virtual UISpriteType Type
    {
        set
        {
            if (spriteType != value)
            {
                spriteType = value;
                MarkAsChanged();
            }
        }
        get { return spriteType; }
    }

    public UISpriteFlip Flip
    {
        get { return flip; }
        set
        {
            if (flip != value)
            {
                flip = value;
                MarkAsChanged();
            }
        }
    }

    public UIFillDirection FillDirection
    {
        get { return fillDirection; }
        set
        {
            if (fillDirection != value)
            {
                fillDirection = value;
                changed = true;
            }
        }
    }

    public float FillAmount
    {
        get { return fillAmount; }
        set
        {
            float v = Mathf.Clamp01(value);
            if (fillAmount != v)
            {
                fillAmount = v;
                changed = true;
            }
        }
    }

    public bool Invert
    {
        get { return invertFill; }
        set
        {
            if (invertFill != value)
            {
                invertFill = value;
                changed = true;
            }
        }
    }

    // The border is scaled by the pixel size side by side before the two sides are added, so
    // the sum rounded is the one the drawn border spans.
    private int MinimumFor(float scaledSides)
    {
        if (spriteType != UISpriteType.Sliced && spriteType != UISpriteType.Advanced)
            return 2;
        int m = Mathf.RoundToInt(scaledSides);
        if ((m & 1) == 1)
            ++m;
        return Mathf.Max(2, m);
    }

    public override int MinWidth
    {
        get
        {
            Vector4 b = Border * PixelSize;
            return MinimumFor(b.x + b.z);
        }
    }

    public override int MinHeight
    {
        get
        {
            Vector4 b = Border * PixelSize;
            return MinimumFor(b.y + b.w);
        }
    }

    public bool HasBorder
    {
        get
        {
            Vector4 b = Border;
            return b.x != 0f || b.y != 0f || b.z != 0f || b.w != 0f;
        }
    }

    public Vector4 GetDrawingUVs()
    {
        Rect o = outerUV;
        switch (flip)
        {
            case UISpriteFlip.Horizontally:
                return new Vector4(o.xMax, o.yMin, o.xMin, o.yMax);
            case UISpriteFlip.Vertically:
                return new Vector4(o.xMin, o.yMax, o.xMax, o.yMin);
            case UISpriteFlip.Both:
                return new Vector4(o.xMax, o.yMax, o.xMin, o.yMin);
            default:
                return new Vector4(o.xMin, o.yMin, o.xMax, o.yMax);
        }
    }

    // Colours are kept unclamped: in linear space a channel is clamped to 0..1 before it is
    // raised, as a negative one has no power.
    public Color32 GetDrawingColor()
    {
        Color c = color;
        c.a = finalAlpha;
        if (PremultipliedAlpha)
            c = UITools.PremultiplyAlpha(c);
        if (QualitySettings.activeColorSpace == ColorSpace.Linear)
        {
            c.r = Mathf.Pow(Mathf.Clamp01(c.r), 2.2f);
            c.g = Mathf.Pow(Mathf.Clamp01(c.g), 2.2f);
            c.b = Mathf.Pow(Mathf.Clamp01(c.b), 2.2f);
        }
        return c;
    }

    public void Fill(BetterList<Vector3> verts, BetterList<Vector2> uvs, BetterList<Color32> cols, Rect outer,
                     Rect inner)
    {
        outerUV = outer;
        innerUV = inner;
        switch (Type)
        {
            case UISpriteType.Simple:
                SimpleFill(verts, uvs, cols);
                break;
            case UISpriteType.Sliced:
                SlicedFill(verts, uvs, cols);
                break;
            case UISpriteType.Tiled:
                FillTiled(verts, uvs, cols);
                break;
            case UISpriteType.Filled:
                FillFilled(verts, uvs, cols);
                break;
            case UISpriteType.Advanced:
                FillAdvanced(verts, uvs, cols);
                break;
        }
    }

    private void SimpleFill(BetterList<Vector3> verts, BetterList<Vector2> uvs, BetterList<Color32> cols)
    {
        Vector4 v = DrawingDimensions;
        Vector4 u = GetDrawingUVs();
        Color32 c = GetDrawingColor();
        verts.Add(new Vector3(v.x, v.y));
        verts.Add(new Vector3(v.x, v.w));
        verts.Add(new Vector3(v.z, v.w));
        verts.Add(new Vector3(v.z, v.y));
        uvs.Add(new Vector2(u.x, u.y));
        uvs.Add(new Vector2(u.x, u.w));
        uvs.Add(new Vector2(u.z, u.w));
        uvs.Add(new Vector2(u.z, u.y));
        cols.Add(c);
        cols.Add(c);
        cols.Add(c);
        cols.Add(c);
    }

    private void SlicedFill(BetterList<Vector3> verts, BetterList<Vector2> uvs, BetterList<Color32> cols)
    {
        Vector4 b = Border * PixelSize;
        if (b.x == 0f && b.y == 0f && b.z == 0f && b.w == 0f)
        {
            SimpleFill(verts, uvs, cols);
            return;
        }
        Color32 c = GetDrawingColor();
        Vector4 v = DrawingDimensions;
        Vector2[] P = scratchPositions;
        Vector2[] U = scratchUVs;
        SliceCorners(v, b);
        for (int x = 0; x < 3; ++x)
        {
            int x2 = x + 1;
            for (int y = 0; y < 3; ++y)
            {
                if (centerPart == UIPartFill.Invisible && x == 1 && y == 1)
                    continue;
                int y2 = y + 1;
                verts.Add(new Vector3(P[x].x, P[y].y));
                verts.Add(new Vector3(P[x].x, P[y2].y));
                verts.Add(new Vector3(P[x2].x, P[y2].y));
                verts.Add(new Vector3(P[x2].x, P[y].y));
                uvs.Add(new Vector2(U[x].x, U[y].y));
                uvs.Add(new Vector2(U[x].x, U[y2].y));
                uvs.Add(new Vector2(U[x2].x, U[y2].y));
                uvs.Add(new Vector2(U[x2].x, U[y].y));
                cols.Add(c);
                cols.Add(c);
                cols.Add(c);
                cols.Add(c);
            }
        }
    }

    public static void AddQuad(BetterList<Vector3> verts, BetterList<Vector2> uvs, BetterList<Color32> cols, float x0,
                               float x1, float y0, float y1, float s0, float s1, float t0, float t1, Color color)
    {
        AppendQuad(verts, uvs, cols, x0, y0, x1, y1, s0, t0, s1, t1, color);
    }
}
