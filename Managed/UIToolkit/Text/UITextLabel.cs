using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

// How a label's shadow or outline is drawn: copies of its glyphs in the effect colour.
public enum EffectKind
{
    None = 0,
    Shadow = 1,
    Outline = 2,
}

// The widget that shows text in a bitmap font asset or an engine dynamic font. It holds the
// text and its settings and the cached result of laying it out (the processed text and its
// printed size), and keeps the glyphs of its dynamic font present in the font's texture. The
// layout work itself is in UITextLabelLayout.cs.
public partial class UITextLabel : UIWidget
{
    public enum OverflowRule
    {
        Shrink = 0,
        Clamp = 1,
        GrowBoth = 2,
        GrowHeight = 3,
    }

    // Part of the shader names of the kit that expect premultiplied colours.
    public const string PremultipliedMarker = UITextureWidget.PremultipliedMarker;
    public const string ProgressValueFormat = "F2";
    public const string PercentSuffix = "%";

    public Font dynamicFont;
    public UIBitmapFont bitmapFont;
    public string text = "";
    public Material material;
    [NonSerialized] private Font activeFont;
    [NonSerialized] private string processedText;
    public int crispMode = 1;
    public int fontSize = 16;
    public FontStyle fontStyle = FontStyle.Normal;
    public int alignment = 0;
    public bool parseMarkup = true;
    public int maxLines = 0;
    public EffectKind effectKind = EffectKind.None;
    public Color effectColor = Color.black;
    public int symbolMode = 1;
    public Vector2 effectOffset = Vector2.one;
    public OverflowRule overflow = OverflowRule.Shrink;
    public bool useGradient = false;
    public Color gradientTop = Color.white;
    public Color gradientBottom = new Color(0.7f, 0.7f, 0.7f, 1f);
    public int charSpacing = 0;
    public int lineSpacing = 0;
    public bool legacyShrink = false;
    public int legacyLineWidth = 0;
    public int legacyLineHeight = 0;
    public float legacyLineWidthF = 0f;
    public bool maxLinesUpgraded = true;
    [NonSerialized] private float lastPixelDensity = 1f;
    [NonSerialized] private bool needsProcessing = true;
    [NonSerialized] private bool premultipliedShader = false;
    [NonSerialized] private Vector2 printedSize = Vector2.zero;
    [NonSerialized] private float scale = 1f;
    [NonSerialized] private int finalFontSize = 0;
    [NonSerialized] private int lastWidth = 0;
    [NonSerialized] private int lastHeight = 0;

    // Every enabled label, for the rebuild of dynamic-font textures.
    public static BetterList<UITextLabel> Registry = new BetterList<UITextLabel>();
    // How many enabled labels hold each dynamic font.
    public static Dictionary<Font, int> FontUseCount = new Dictionary<Font, int>();
    private static BetterList<Vector3> scratchVerts = new BetterList<Vector3>();
    private static BetterList<int> scratchIndices = new BetterList<int>();

    // The rebuild callback can be re-entered: a glyph request that does not fit makes the engine
    // rebuild the texture and call it again before the request returns.
    private static bool rebuilding;
    private static bool rebuildRequested;

    // ---- Fonts ----

    public UIBitmapFont BitmapFont
    {
        get { return bitmapFont; }
        set
        {
            if (bitmapFont == value)
                return;
            RemoveFromPanel();
            bitmapFont = value;
            dynamicFont = null;
            MarkAsChanged();
        }
    }

    public UIBitmapFont FontAsset
    {
        get { return BitmapFont; }
        set { BitmapFont = value; }
    }

    public Font DynamicFont
    {
        get
        {
            if (dynamicFont != null)
                return dynamicFont;
            return bitmapFont != null ? bitmapFont.DynamicFont : null;
        }
        set
        {
            if (dynamicFont == value)
                return;
            SetActiveFont(null);
            RemoveFromPanel();
            dynamicFont = value;
            NeedsProcessing = true;
            bitmapFont = null;
            SetActiveFont(value);
            RefreshText();
            if (activeFont != null)
                MarkAsChanged();
        }
    }

    public Object AnyFont
    {
        get
        {
            if (bitmapFont != null)
                return bitmapFont;
            return dynamicFont;
        }
        set
        {
            UIBitmapFont asset = value as UIBitmapFont;
            if (asset != null)
                BitmapFont = asset;
            else
                DynamicFont = value as Font;
        }
    }

    public bool HasFont
    {
        get { return bitmapFont != null || dynamicFont != null; }
    }

    public int DefaultFontSize
    {
        get
        {
            if (DynamicFont != null)
                return fontSize;
            return bitmapFont != null ? bitmapFont.DefaultSize : 16;
        }
    }

    public bool KeepsCrisp
    {
        get { return DynamicFont != null && crispMode == 2; }
    }

    public override Material Material
    {
        get
        {
            if (material != null)
                return material;
            if (bitmapFont != null)
                return bitmapFont.Material;
            return dynamicFont != null ? dynamicFont.material : null;
        }
        set
        {
            if (material == value)
                return;
            RemoveFromPanel();
            material = value;
            MarkAsChanged();
        }
    }

    // ---- Text and settings ----

    public string Text
    {
        get { return text; }
        set
        {
            if (text == value)
                return;
            if (string.IsNullOrEmpty(value))
            {
                if (!string.IsNullOrEmpty(text))
                {
                    text = "";
                    MarkAsChanged();
                    RefreshText();
                }
            }
            else if (text != value)
            {
                text = value;
                MarkAsChanged();
                RefreshText();
            }
            if (autoResizeBoxCollider)
                ResizeCollider();
        }
    }

    public int FontSize
    {
        get { return fontSize; }
        set
        {
            value = Mathf.Clamp(value, 0, 256);
            if (fontSize == value)
                return;
            fontSize = value;
            NeedsProcessing = true;
            RefreshText();
        }
    }

    public FontStyle FontStyle
    {
        get { return fontStyle; }
        set
        {
            if (fontStyle == value)
                return;
            fontStyle = value;
            NeedsProcessing = true;
            RefreshText();
        }
    }

    public int Alignment
    {
        get { return alignment; }
        set
        {
            if (alignment == value)
                return;
            alignment = value;
            NeedsProcessing = true;
            RefreshText();
        }
    }

    public bool ParseMarkup
    {
        get { return parseMarkup; }
        set
        {
            if (parseMarkup == value)
                return;
            parseMarkup = value;
            NeedsProcessing = true;
        }
    }

    public int SymbolMode
    {
        get { return symbolMode; }
        set
        {
            if (symbolMode == value)
                return;
            symbolMode = value;
            NeedsProcessing = true;
        }
    }

    public OverflowRule Overflow
    {
        get { return overflow; }
        set
        {
            if (overflow == value)
                return;
            overflow = value;
            NeedsProcessing = true;
        }
    }

    public EffectKind EffectKind
    {
        get { return effectKind; }
        set
        {
            if (effectKind == value)
                return;
            effectKind = value;
            NeedsProcessing = true;
        }
    }

    public Vector2 EffectOffset
    {
        get { return effectOffset; }
        set
        {
            if (effectOffset.x == value.x && effectOffset.y == value.y)
                return;
            effectOffset = value;
            NeedsProcessing = true;
        }
    }

    public int MaxLines
    {
        get { return maxLines; }
        set
        {
            if (maxLines == value)
                return;
            maxLines = Mathf.Max(value, 0);
            NeedsProcessing = true;
            if (overflow == OverflowRule.Shrink)
                MakePixelPerfect();
        }
    }

    public Color EffectColor
    {
        get { return effectColor; }
        set
        {
            if (effectColor == value)
                return;
            effectColor = value;
            if (effectKind != EffectKind.None)
                NeedsProcessing = true;
        }
    }

    public bool UseGradient
    {
        get { return useGradient; }
        set
        {
            if (useGradient == value)
                return;
            useGradient = value;
            MarkAsChanged();
        }
    }

    public int CharSpacing
    {
        get { return charSpacing; }
        set
        {
            if (charSpacing == value)
                return;
            charSpacing = value;
            MarkAsChanged();
        }
    }

    public int LineSpacing
    {
        get { return lineSpacing; }
        set
        {
            if (lineSpacing == value)
                return;
            lineSpacing = value;
            MarkAsChanged();
        }
    }

    public Color GradientTop
    {
        get { return gradientTop; }
        set
        {
            if (gradientTop == value)
                return;
            gradientTop = value;
            if (useGradient)
                MarkAsChanged();
        }
    }

    public Color GradientBottom
    {
        get { return gradientBottom; }
        set
        {
            if (gradientBottom == value)
                return;
            gradientBottom = value;
            if (useGradient)
                MarkAsChanged();
        }
    }

    public bool IsMultiline
    {
        get { return maxLines != 1; }
        set
        {
            if ((maxLines != 1) == value)
                return;
            maxLines = value ? 0 : 1;
            NeedsProcessing = true;
        }
    }

    public bool ShrinksToFit
    {
        get { return overflow == OverflowRule.Shrink; }
        set
        {
            if (value)
                Overflow = OverflowRule.Shrink;
        }
    }

    public int LineWidth
    {
        get { return Width; }
        set { Width = value; }
    }

    public int LineHeight
    {
        get { return Height; }
        set { Height = value; }
    }

    public bool NeedsProcessing
    {
        get { return needsProcessing; }
        set
        {
            if (value)
            {
                changed = true;
                needsProcessing = true;
            }
            else
            {
                needsProcessing = false;
            }
        }
    }

    public string ProcessedText
    {
        get
        {
            if (lastWidth != width || lastHeight != height)
            {
                lastWidth = width;
                lastHeight = height;
                needsProcessing = true;
            }
            if (needsProcessing)
                ProcessText();
            return processedText;
        }
    }

    public Vector2 PrintedSize
    {
        get
        {
            if (needsProcessing)
                ProcessText();
            return printedSize;
        }
    }

    // What the last processing settled on: the size used and the shrink factor.
    public int FinalFontSize
    {
        get { return finalFontSize; }
    }

    public float Scale
    {
        get { return scale; }
    }

    public void RefreshText()
    {
        if (AnyFont != null)
            ProcessText();
    }

    // ---- Widget operations ----

    public override void OnStart()
    {
        base.OnStart();
        if (legacyLineWidthF > 0f)
        {
            legacyLineWidth = Mathf.RoundToInt(legacyLineWidthF);
            legacyLineWidthF = 0f;
        }
        if (!maxLinesUpgraded)
        {
            maxLines = 1;
            maxLinesUpgraded = true;
        }
        premultipliedShader = material != null && material.shader != null &&
                              material.shader.name.Contains(PremultipliedMarker);
        RefreshText();
    }

    public override void OnAnchor()
    {
        if (overflow == OverflowRule.GrowBoth)
        {
            if (IsFullyAnchored)
                overflow = OverflowRule.Shrink;
        }
        else if (overflow == OverflowRule.GrowHeight)
        {
            if (topAnchor.target != null && bottomAnchor.target != null)
                overflow = OverflowRule.Shrink;
        }
        base.OnAnchor();
    }

    public override void OnDisable()
    {
        SetActiveFont(null);
        Registry.Remove(this);
        base.OnDisable();
    }

    public override void OnInit()
    {
        base.OnInit();
        Registry.Add(this);
        SetActiveFont(DynamicFont);
    }

    public override Vector3[] GetSides(Transform relativeTo)
    {
        if (needsProcessing)
            ProcessText();
        return base.GetSides(relativeTo);
    }

    public override Vector3[] WorldCorners
    {
        get
        {
            if (needsProcessing)
                ProcessText();
            return base.WorldCorners;
        }
    }

    public override Vector3[] LocalCorners
    {
        get
        {
            if (needsProcessing)
                ProcessText();
            return base.LocalCorners;
        }
    }

    public override bool IsAnchoredVertically
    {
        get
        {
            return base.IsAnchoredVertically || overflow == OverflowRule.GrowBoth ||
                   overflow == OverflowRule.GrowHeight;
        }
    }

    public override bool IsAnchoredHorizontally
    {
        get { return base.IsAnchoredHorizontally || overflow == OverflowRule.GrowBoth; }
    }

    public override void MakePixelPerfect()
    {
        if (!HasFont)
        {
            base.MakePixelPerfect();
            return;
        }
        Transform t = CachedTransform;
        Vector3 pos = t.localPosition;
        t.localPosition = new Vector3(Mathf.RoundToInt(pos.x), Mathf.RoundToInt(pos.y), Mathf.RoundToInt(pos.z));
        t.localScale = Vector3.one;
        if (overflow == OverflowRule.GrowBoth)
        {
            FitToText();
            return;
        }
        int w = width, h = height;
        OverflowRule rule = overflow;
        if (rule != OverflowRule.GrowHeight)
            width = 100000;
        height = 100000;
        overflow = OverflowRule.Shrink;
        ProcessText(false, true);
        overflow = rule;
        int minX = Mathf.Max(Mathf.RoundToInt(printedSize.x), 2);
        int minY = Mathf.Max(Mathf.RoundToInt(printedSize.y), 2);
        width = Mathf.Max(w, minX);
        height = Mathf.Max(h, minY);
        MarkAsChanged();
    }

    public override void UpgradeFromScale()
    {
        ProcessText(true, true);
        if (legacyShrink)
        {
            overflow = OverflowRule.Shrink;
            maxLines = 0;
        }
        if (legacyLineWidth != 0)
        {
            width = legacyLineWidth;
            overflow = maxLines > 0 ? OverflowRule.GrowHeight : OverflowRule.Shrink;
        }
        else
        {
            overflow = OverflowRule.GrowBoth;
        }
        if (legacyLineHeight != 0)
            height = legacyLineHeight;
        if (bitmapFont != null)
        {
            int size = bitmapFont.DefaultSize;
            if (height < size)
                height = size;
            fontSize = size;
        }
        legacyLineWidth = 0;
        legacyLineHeight = 0;
        legacyShrink = false;
        UITools.FitWidgetCollider(gameObject, true);
    }

    public override void MarkAsChanged()
    {
        NeedsProcessing = true;
        base.MarkAsChanged();
    }

    public override Vector4 DrawingDimensions
    {
        get
        {
            if (needsProcessing)
                ProcessText();
            return base.DrawingDimensions;
        }
    }

    public override Vector2 LocalSize
    {
        get
        {
            if (needsProcessing)
                ProcessText();
            return base.LocalSize;
        }
    }

    // The natural size of the text, made even so that a centred label stays on whole pixels.
    public void FitToText()
    {
        if (!HasFont)
            return;
        width = 100000;
        height = 100000;
        ProcessText(false, true);
        width = Mathf.RoundToInt(printedSize.x);
        height = Mathf.RoundToInt(printedSize.y);
        if ((width & 1) == 1)
            ++width;
        if ((height & 1) == 1)
            ++height;
        MarkAsChanged();
    }

    // ---- Dynamic-font bookkeeping ----

    public void SetActiveFont(Font font)
    {
        if (activeFont == font)
            return;
        if (activeFont != null)
        {
            int count;
            if (FontUseCount.TryGetValue(activeFont, out count))
            {
                count = Mathf.Max(0, count - 1);
                if (count == 0)
                {
                    activeFont.textureRebuildCallback = null;
                    FontUseCount.Remove(activeFont);
                }
                else
                {
                    FontUseCount[activeFont] = count;
                }
            }
            else
            {
                activeFont.textureRebuildCallback = null;
            }
        }
        activeFont = font;
        if (activeFont != null)
        {
            int count;
            if (!FontUseCount.TryGetValue(activeFont, out count))
                activeFont.textureRebuildCallback = OnFontTextureRebuilt;
            FontUseCount[activeFont] = count + 1;
        }
    }

    // Every label of a dynamic font asks for its characters again, then rebuilds its geometry
    // with the new glyph positions. A rebuild that happens inside (a request that did not fit)
    // only asks for one more round of requests, so that every label has its characters in the
    // final texture; the labels are then rebuilt once.
    public static void OnFontTextureRebuilt()
    {
        if (rebuilding)
        {
            rebuildRequested = true;
            return;
        }
        rebuilding = true;
        try
        {
            rebuildRequested = false;
            RequestAllCharacters();
            if (rebuildRequested)
            {
                rebuildRequested = false;
                RequestAllCharacters();
            }
            for (int i = 0; i < Registry.count; ++i)
            {
                UITextLabel label = Registry.items[i];
                if (label == null)
                    continue;
                Font font = label.DynamicFont;
                if (font == null)
                    continue;
                label.RemoveFromPanel();
                label.CreatePanel();
            }
        }
        finally
        {
            rebuilding = false;
            rebuildRequested = false;
        }
    }

    private static void RequestAllCharacters()
    {
        for (int i = 0; i < Registry.count; ++i)
        {
            UITextLabel label = Registry.items[i];
            if (label == null)
                continue;
            Font font = label.DynamicFont;
            if (font != null)
                font.RequestCharactersInTexture(label.text, label.finalFontSize, label.fontStyle);
        }
    }

    // ---- Showing a control's value ----

    public void ShowProgressValue()
    {
        if (UIValueBar.Current != null)
            Text = UIValueBar.Current.Value.ToString(ProgressValueFormat);
    }

    public void ShowProgressPercent()
    {
        if (UIValueBar.Current != null)
            Text = Mathf.RoundToInt(UIValueBar.Current.Value * 100f) + PercentSuffix;
    }

    public void ShowChoice()
    {
        UIDropdownList list = UIDropdownList.Current;
        if (list == null)
            return;
        string value = list.Value;
        Text = list.TranslateEntries ? Localization.Lookup(value) : value;
    }
}
