using VantuEngine;

// The working half of the label: its text laid out into its rectangle (wrapped, cut or shrunk;
// growing labels resized), its geometry with shadow or outline copies, the caret and selection
// of a text field, and the hit tests. The shared text layout holds the settings of one label at
// a time; each operation clears the layout's fonts when done, so that it keeps none alive.
public partial class UITextLabel
{
    public const int Unbounded = 1000000;
    // Characters that end a word found under a point.
    private static readonly char[] WordEnds = { ' ', '\n', ',', '.' };
    private const string LinkOpen = "[url=";
    private const string LinkClose = "[/url]";

    private static void ClearLayoutFonts()
    {
        UITextLayout.ActiveBitmapFont = null;
        UITextLayout.ActiveEngineFont = null;
    }

    // A crisp label renders at the pixel density of its root; without a root that is 1, so
    // that its text does not depend on the label laid out before it.
    private float CrispDensity()
    {
        UIRoot r = Root;
        return r != null ? r.PixelSizeAdjustment : 1f;
    }

    private float BitmapGlyphScale()
    {
        return (float)fontSize / bitmapFont.DefaultSize * scale;
    }

    private void ApplyBoxSettings()
    {
        UITextLayout.BoxWidth = width;
        UITextLayout.BoxHeight = height;
        UITextLayout.WrapWidth = Mathf.RoundToInt(width * (drawRegion.z - drawRegion.x));
        UITextLayout.WrapHeight = Mathf.RoundToInt(height * (drawRegion.w - drawRegion.y));
    }

    public void ApplyLayoutSettings()
    {
        bool dynamic = DynamicFont != null;
        UITextLayout.PointSize = finalFontSize;
        UITextLayout.EngineFontStyle = fontStyle;
        ApplyBoxSettings();
        UITextLayout.GradientEnabled = useGradient && (bitmapFont == null || !bitmapFont.PackedFontShader);
        UITextLayout.GradientHighColor = gradientTop;
        UITextLayout.GradientLowColor = gradientBottom;
        UITextLayout.MarkupEnabled = parseMarkup;
        UITextLayout.PremultiplyAlpha = premultipliedShader;
        UITextLayout.SymbolDrawing = (UITextLayout.SymbolMode)symbolMode;
        UITextLayout.LineLimit = maxLines;
        UITextLayout.ExtraSpacingX = charSpacing;
        UITextLayout.ExtraSpacingY = lineSpacing;
        UITextLayout.GlyphScale = dynamic || bitmapFont == null ? scale : BitmapGlyphScale();

        if (bitmapFont != null)
        {
            UIBitmapFont last = bitmapFont;
            while (last.replacement != null)
                last = last.replacement;
            UITextLayout.ActiveBitmapFont = last;
            if (last.IsDynamic)
            {
                UITextLayout.ActiveEngineFont = last.DynamicFont;
                UITextLayout.ActiveBitmapFont = null;
            }
            else
            {
                UITextLayout.ActiveEngineFont = null;
            }
        }
        else
        {
            UITextLayout.ActiveEngineFont = dynamicFont;
            UITextLayout.ActiveBitmapFont = null;
        }

        UITextLayout.DensityFactor = dynamic && KeepsCrisp ? CrispDensity() : 1f;
        if (lastPixelDensity != UITextLayout.DensityFactor)
        {
            ProcessText(false, false);
            ApplyBoxSettings();
        }

        int align = alignment;
        if (align == 0)
        {
            int column = (int)pivot % 3;
            align = column == 0 ? 1 : column == 2 ? 3 : 2;
        }
        UITextLayout.LineAlignment = (UITextLayout.HorizontalAlign)align;
        UITextLayout.Refresh(true);
    }

    public void ProcessText()
    {
        ProcessText(false, true);
    }

    public void ProcessText(bool legacy, bool full)
    {
        if (!HasFont)
            return;
        changed = true;
        needsProcessing = false;
        float rx = drawRegion.z - drawRegion.x;
        float ry = drawRegion.w - drawRegion.y;
        UITextLayout.BoxWidth = legacy ? (legacyLineWidth != 0 ? legacyLineWidth : Unbounded) : width;
        UITextLayout.BoxHeight = legacy ? (legacyLineHeight != 0 ? legacyLineHeight : Unbounded) : height;
        UITextLayout.WrapWidth = rx == 1f ? UITextLayout.BoxWidth : Mathf.RoundToInt(UITextLayout.BoxWidth * rx);
        UITextLayout.WrapHeight = ry == 1f ? UITextLayout.BoxHeight : Mathf.RoundToInt(UITextLayout.BoxHeight * ry);
        finalFontSize = Mathf.Abs(legacy ? Mathf.RoundToInt(CachedTransform.localScale.x) : DefaultFontSize);
        scale = 1f;

        // A region without width has no room for text. One without height still serves a label
        // that grows to its text, unless its draw region has no height: the grown size is divided
        // by that fraction.
        bool growsHeight = overflow == OverflowRule.GrowBoth || overflow == OverflowRule.GrowHeight;
        if (UITextLayout.WrapWidth < 1 || UITextLayout.WrapHeight < 0 || (growsHeight && ry <= 0f))
        {
            processedText = "";
            return;
        }

        bool dynamic = DynamicFont != null;
        bool crisp = dynamic && KeepsCrisp;
        lastPixelDensity = crisp ? CrispDensity() : 1f;
        if (full)
            ApplyLayoutSettings();

        if (overflow == OverflowRule.GrowBoth)
        {
            UITextLayout.BoxWidth = Unbounded;
            UITextLayout.WrapWidth = Unbounded;
        }
        if (growsHeight)
        {
            UITextLayout.BoxHeight = Unbounded;
            UITextLayout.WrapHeight = Unbounded;
        }

        if (finalFontSize <= 0)
        {
            CachedTransform.localScale = Vector3.one;
            processedText = "";
            scale = 1f;
        }
        else
        {
            int initial = finalFontSize;
            for (int ps = initial; ps > 0;)
            {
                if (crisp)
                {
                    finalFontSize = ps;
                    UITextLayout.PointSize = ps;
                }
                else
                {
                    scale = (float)ps / initial;
                    UITextLayout.GlyphScale = dynamic ? scale : BitmapGlyphScale();
                }
                UITextLayout.Refresh(false);
                bool fits = UITextLayout.BreakIntoLines(text, out processedText, true);
                if (overflow == OverflowRule.Shrink && !fits)
                {
                    if (--ps <= 1)
                        break;
                    --ps;
                    continue;
                }
                printedSize = UITextLayout.MeasureText(processedText);
                if (overflow == OverflowRule.GrowBoth)
                {
                    width = Mathf.Max(MinWidth, Mathf.RoundToInt(printedSize.x));
                    if (rx != 1f)
                        width = Mathf.RoundToInt(width / rx);
                    if ((width & 1) == 1)
                        ++width;
                }
                if (overflow == OverflowRule.GrowBoth || overflow == OverflowRule.GrowHeight)
                {
                    height = Mathf.Max(MinHeight, Mathf.RoundToInt(printedSize.y));
                    if (ry != 1f)
                        height = Mathf.RoundToInt(height / ry);
                    if ((height & 1) == 1)
                        ++height;
                }
                if (legacy)
                {
                    Width = Mathf.RoundToInt(printedSize.x);
                    Height = Mathf.RoundToInt(printedSize.y);
                    CachedTransform.localScale = Vector3.one;
                }
                break;
            }
        }
        if (full)
            ClearLayoutFonts();
    }

    public Vector2 ApplyPivotOffset(BetterList<Vector3> verts, int start)
    {
        Vector2 po = GetPivotOffset();
        float fx = Mathf.Round(Mathf.Lerp(0f, -width, po.x));
        float fy = Mathf.Round(Mathf.Lerp(height, 0f, po.y) + Mathf.Lerp(printedSize.y - height, 0f, po.y));
        for (int i = start; i < verts.count; ++i)
        {
            verts.items[i].x += fx;
            verts.items[i].y += fy;
        }
        return new Vector2(fx, fy);
    }

    public int OffsetToFit(string value)
    {
        ApplyLayoutSettings();
        UITextLayout.MarkupEnabled = false;
        UITextLayout.SymbolDrawing = UITextLayout.SymbolMode.Off;
        // The switches changed what the layout derives.
        UITextLayout.Refresh(false);
        int offset = UITextLayout.FitTailOffset(value);
        ClearLayoutFonts();
        return offset;
    }

    public bool Wrap(string value, out string result)
    {
        return Wrap(value, out result, Unbounded);
    }

    public bool Wrap(string value, out string result, int wrapHeight)
    {
        ApplyLayoutSettings();
        UITextLayout.BoxHeight = wrapHeight;
        UITextLayout.WrapHeight = wrapHeight;
        bool fits = UITextLayout.BreakIntoLines(value, out result, false);
        ClearLayoutFonts();
        return fits;
    }
}
