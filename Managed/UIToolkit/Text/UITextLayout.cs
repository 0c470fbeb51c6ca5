using VantuEngine;

// Where one glyph goes relative to the pen, and where its picture is in the font texture.
public class UIGlyphPlacement
{
    public Vector2 LowerLeft;
    public Vector2 UpperRight;
    // Bitmap font: texture pixels, y counted from the top of the texture. Engine font: texture
    // coordinates.
    public Vector2 TexLowerLeft;
    public Vector2 TexUpperRight;
    // Without the extra spacing.
    public float Advance;
    // 0 and 15 mean all channels.
    public int Channel;
    // The texture's x runs along the glyph's height.
    public bool TexRotated;
}

// The interface's text layout: one process-wide state of settings that callers set before
// Refresh, then operations that measure, wrap, print and locate characters in a bitmap font
// (which wins when both are set) or a dynamic engine font. x grows to the right from the box's
// left edge, y grows upward, the first line's top is at y = 0 and each further line lies
// LineAdvance lower. Main thread only; nothing here is re-entrant.
public static partial class UITextLayout
{
    public enum HorizontalAlign
    {
        // Callers resolve it before setting LineAlignment.
        FromPivot = 0,
        Left = 1,
        Center = 2,
        Right = 3,
        Justified = 4,
    }

    public enum SymbolMode
    {
        Off = 0,
        // White with the text's alpha.
        White = 1,
        // In the current text colour.
        Tinted = 2,
    }

    // Settings. Nothing restores them: a caller that does not set one inherits the last value.
    public static UIBitmapFont ActiveBitmapFont;
    public static Font ActiveEngineFont;
    public static int PointSize = 16;
    public static float GlyphScale = 1f;
    // Engine-font characters are rasterised at PointSize / density and scaled back up.
    public static float DensityFactor = 1f;
    public static FontStyle EngineFontStyle = FontStyle.Normal;
    public static HorizontalAlign LineAlignment = HorizontalAlign.Left;
    public static Color TintColor = Color.white;
    public static int BoxWidth = 1000000;
    public static int BoxHeight = 1000000;
    public static int WrapWidth = 1000000;
    public static int WrapHeight = 1000000;
    // 0 or less: no limit.
    public static int LineLimit = 0;
    public static bool GradientEnabled = false;
    public static Color GradientLowColor = Color.white;
    public static Color GradientHighColor = Color.white;
    public static bool MarkupEnabled = false;
    // Unscaled pixels.
    public static float ExtraSpacingX = 0f;
    public static float ExtraSpacingY = 0f;
    public static bool PremultiplyAlpha = false;
    public static SymbolMode SymbolDrawing = SymbolMode.Off;

    // Derived by Refresh.
    public static int RequestSize;
    public static float ScaledSpacingX;
    public static float LineAdvance;
    public static bool SymbolsActive;
    public static float BaselineShift;

    // Working state, reused by every call so that laying out allocates nothing per character.
    public static UIGlyphPlacement SharedGlyph = new UIGlyphPlacement();
    public static CharacterInfo CharInfoScratch;
    public static BetterList<Color> ColorStack = new BetterList<Color>();
    public static float AlphaFactor = 1f;
    public static Color ClearColor = new Color(0f, 0f, 0f, 0f);
    public static BetterList<float> AdvanceScratch = new BetterList<float>();
    public static Color32 GradientCornerLow;
    public static Color32 GradientCornerHigh;
    // Four (x, y) shifts of the bold copies, a quarter unit each way.
    public static float[] BoldShifts = { -0.25f, 0f, 0.25f, 0f, 0f, -0.25f, 0f, 0.25f };

    private const char ThinSpace = '\u2009';
    // The bar glyphs are wanted by underline and strike-through; ')' measures the baseline.
    private const string BaselineProbe = ")_-";
    private const string FallbackProbe = "A";

    // A density of 0, a negative one or one that is not a finite number would make nonsense of
    // the request size and the glyph scale: such a density counts as 1.
    private static float Density
    {
        get
        {
            float d = DensityFactor;
            return d > 0f && !float.IsInfinity(d) ? d : 1f;
        }
    }

    public static void Refresh()
    {
        Refresh(true);
    }

    // Recomputes the derived values; with an engine font and requestGlyphs, also measures the
    // shift that puts the font's glyphs inside the line box. A fitting loop that changes only
    // the size passes false, so the font is not asked to rasterise for every trial size.
    public static void Refresh(bool requestGlyphs)
    {
        RequestSize = Mathf.RoundToInt(PointSize / Density);
        ScaledSpacingX = ExtraSpacingX * GlyphScale;
        LineAdvance = (PointSize + ExtraSpacingY) * GlyphScale;
        SymbolsActive = ActiveBitmapFont != null && ActiveBitmapFont.HasSymbols && MarkupEnabled &&
                        SymbolDrawing != SymbolMode.Off;
        if (ActiveEngineFont == null || !requestGlyphs)
            return;
        ActiveEngineFont.RequestCharactersInTexture(BaselineProbe, RequestSize, EngineFontStyle);
        bool found = ActiveEngineFont.GetCharacterInfo(')', out CharInfoScratch, RequestSize, EngineFontStyle);
        if (!found || CharInfoScratch.vert.height == 0f)
        {
            ActiveEngineFont.RequestCharactersInTexture(FallbackProbe, RequestSize, EngineFontStyle);
            if (!ActiveEngineFont.GetCharacterInfo('A', out CharInfoScratch, RequestSize, EngineFontStyle))
            {
                BaselineShift = 0f;
                return;
            }
        }
        float y0 = CharInfoScratch.vert.y;
        float y1 = y0 + CharInfoScratch.vert.height;
        BaselineShift = Mathf.Round(y1 + (RequestSize - y1 + y0) * 0.5f);
    }

    public static void RequestGlyphs(string text)
    {
        if (ActiveEngineFont != null && text != null)
            ActiveEngineFont.RequestCharactersInTexture(text, RequestSize, EngineFontStyle);
    }

    public static UIFontSymbol FindSymbolAt(string text, int index, int length)
    {
        if (ActiveBitmapFont == null)
            return null;
        return ActiveBitmapFont.MatchSymbol(text, index, length);
    }

    private static BMGlyph BitmapGlyph(int ch)
    {
        UIFontGlyphData data = ActiveBitmapFont.GlyphData;
        if (data == null)
            return null;
        return data.GetGlyph(ch == ThinSpace ? ' ' : ch);
    }

    // The scaled advance of ch after previous; 0 when the font has no glyph for it.
    public static float GlyphAdvance(int ch, int previous)
    {
        if (ActiveBitmapFont != null)
        {
            BMGlyph glyph = BitmapGlyph(ch);
            if (glyph == null)
                return 0f;
            int a = glyph.advance;
            // A thin space is the space glyph at half its advance.
            if (ch == ThinSpace)
                a >>= 1;
            if (previous != 0)
                a += glyph.GetKerning(previous);
            return GlyphScale * a;
        }
        if (ActiveEngineFont != null)
        {
            if (ActiveEngineFont.GetCharacterInfo((char)ch, out CharInfoScratch, RequestSize, EngineFontStyle))
                return CharInfoScratch.width * GlyphScale * Density;
            return 0f;
        }
        return 0f;
    }

    // SharedGlyph filled for ch (every call overwrites it), or null when the font has no glyph.
    public static UIGlyphPlacement PlaceGlyph(int ch, int previous)
    {
        if (ActiveBitmapFont != null)
            return PlaceBitmapGlyph(ch, previous);
        if (ActiveEngineFont != null)
            return PlaceEngineGlyph(ch);
        return null;
    }

    private static UIGlyphPlacement PlaceBitmapGlyph(int ch, int previous)
    {
        BMGlyph glyph = BitmapGlyph(ch);
        if (glyph == null)
            return null;
        int k = previous != 0 ? glyph.GetKerning(previous) : 0;
        int advance = ch == ThinSpace ? glyph.advance >> 1 : glyph.advance;
        UIGlyphPlacement g = SharedGlyph;
        g.LowerLeft.x = glyph.offsetX + k;
        g.UpperRight.y = -glyph.offsetY;
        g.UpperRight.x = g.LowerLeft.x + glyph.width;
        g.LowerLeft.y = g.UpperRight.y - glyph.height;
        g.TexLowerLeft = new Vector2(glyph.x, glyph.y + glyph.height);
        g.TexUpperRight = new Vector2(glyph.x + glyph.width, glyph.y);
        g.Advance = k + advance;
        g.Channel = glyph.channel;
        g.TexRotated = false;
        if (GlyphScale != 1f)
            Scale(g, GlyphScale);
        return g;
    }

    // The engine font has no kerning here.
    private static UIGlyphPlacement PlaceEngineGlyph(int ch)
    {
        if (!ActiveEngineFont.GetCharacterInfo((char)ch, out CharInfoScratch, RequestSize, EngineFontStyle))
            return null;
        Rect vert = CharInfoScratch.vert;
        Rect uv = CharInfoScratch.uv;
        UIGlyphPlacement g = SharedGlyph;
        g.LowerLeft.x = vert.x;
        g.UpperRight.x = g.LowerLeft.x + vert.width;
        g.LowerLeft.y = vert.y + vert.height - BaselineShift;
        g.UpperRight.y = g.LowerLeft.y - vert.height;
        g.TexLowerLeft = new Vector2(uv.x, uv.y);
        g.TexUpperRight = new Vector2(uv.x + uv.width, uv.y + uv.height);
        g.Advance = CharInfoScratch.width;
        g.Channel = 0;
        g.TexRotated = CharInfoScratch.flipped;
        g.LowerLeft.x = Mathf.Round(g.LowerLeft.x);
        g.LowerLeft.y = Mathf.Round(g.LowerLeft.y);
        g.UpperRight.x = Mathf.Round(g.UpperRight.x);
        g.UpperRight.y = Mathf.Round(g.UpperRight.y);
        float s = GlyphScale * Density;
        if (s != 1f)
            Scale(g, s);
        return g;
    }

    private static void Scale(UIGlyphPlacement g, float s)
    {
        g.LowerLeft *= s;
        g.UpperRight *= s;
        g.Advance *= s;
    }

    public static bool IsBreakSpace(int ch)
    {
        return ch == ' ' || ch == '\u2009' || ch == '\u200A' || ch == '\u200B';
    }

    // Moves the x of the line's vertices (from firstIndex on) by LineAlignment. lineWidth is the
    // printed width of the line. Each glyph quad is lower-left, upper-left, upper-right,
    // lower-right, so vertices 0 and 1 carry its left x and 2 and 3 its right x.
    public static void AlignLine(BetterList<Vector3> verts, int firstIndex, float lineWidth)
    {
        switch (LineAlignment)
        {
            case HorizontalAlign.Right:
            {
                float pad = BoxWidth - lineWidth;
                if (pad < 0f)
                    return;
                Shift(verts, firstIndex, pad);
                break;
            }
            case HorizontalAlign.Center:
            {
                float pad = (BoxWidth - lineWidth) * 0.5f;
                if (pad < 0f)
                    return;
                // Half a unit more when exactly one of the free space and the box is odd, so
                // that the line lands on whole pixels.
                int d = Mathf.RoundToInt(BoxWidth - lineWidth);
                int w = Mathf.RoundToInt(BoxWidth);
                if (((d & 1) == 1) != ((w & 1) == 1))
                    pad += 0.5f * GlyphScale;
                Shift(verts, firstIndex, pad);
                break;
            }
            case HorizontalAlign.Justified:
                Justify(verts, firstIndex, lineWidth);
                break;
        }
    }

    private static void Shift(BetterList<Vector3> verts, int firstIndex, float pad)
    {
        for (int i = firstIndex; i < verts.count; ++i)
            verts.items[i].x += pad;
    }

    // The first glyph stays; the others move from their own place toward their place stretched
    // to the box, the last one the whole way; each keeps its width.
    private static void Justify(BetterList<Vector3> verts, int firstIndex, float lineWidth)
    {
        if (lineWidth < BoxWidth * 0.65f)
            return;
        float pad = (BoxWidth - lineWidth) * 0.5f;
        if (pad < 1f)
            return;
        int n = (verts.count - firstIndex) / 4;
        if (n < 1)
            return;
        float step = 1f / (n - 1);
        float scale = BoxWidth / lineWidth;
        for (int g = 1;; ++g)
        {
            int i = firstIndex + 4 * g;
            if (i + 3 >= verts.count)
                break;
            float x0 = verts.items[i].x;
            float x1 = verts.items[i + 2].x;
            float w = x1 - x0;
            float t = g * step;
            float left = Mathf.Round(Mathf.Lerp(x0 * scale, x1 * scale - w, t));
            float right = Mathf.Round(Mathf.Lerp(x0 * scale + w, x1 * scale, t));
            verts.items[i].x = left;
            verts.items[i + 1].x = left;
            verts.items[i + 2].x = right;
            verts.items[i + 3].x = right;
        }
    }
}
