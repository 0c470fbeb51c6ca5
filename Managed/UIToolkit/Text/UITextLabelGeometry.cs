using VantuEngine;

// The label's geometry (glyphs with shadow or outline copies), the caret and selection of a
// text field, and the hit tests: which character, word or link lies under a point, and where
// the caret goes on a navigation key.
public partial class UITextLabel
{
    public override void OnFill(BetterList<Vector3> verts, BetterList<Vector2> uvs, BetterList<Color32> cols)
    {
        if (!HasFont)
            return;
        int start = verts.count;
        Color c = color;
        c.a = finalAlpha;
        bool premultiply = bitmapFont != null && bitmapFont.PremultipliedAlphaShader;
        if (premultiply)
            c = UITools.PremultiplyAlpha(c);
        if (QualitySettings.activeColorSpace == ColorSpace.Linear)
        {
            c.r = Mathf.Pow(c.r, 2.2f);
            c.g = Mathf.Pow(c.g, 2.2f);
            c.b = Mathf.Pow(c.b, 2.2f);
        }
        string shown = ProcessedText;
        int textStart = verts.count;
        ApplyLayoutSettings();
        UITextLayout.TintColor = c;
        UITextLayout.EmitGlyphs(shown, verts, uvs, cols);
        ClearLayoutFonts();
        ApplyPivotOffset(verts, textStart);

        // A packed font keeps a glyph in each colour channel: copies would mix them.
        if (bitmapFont != null && bitmapFont.PackedFontShader)
            return;

        if (effectKind != EffectKind.None)
        {
            float ex = effectOffset.x, ey = effectOffset.y;
            int end = verts.count;
            AddEffectCopy(verts, uvs, cols, start, end, ex, -ey);
            if (effectKind == EffectKind.Outline)
            {
                start = end;
                end = verts.count;
                AddEffectCopy(verts, uvs, cols, start, end, -ex, ey);
                start = end;
                end = verts.count;
                AddEffectCopy(verts, uvs, cols, start, end, ex, ey);
                start = end;
                end = verts.count;
                AddEffectCopy(verts, uvs, cols, start, end, -ex, -ey);
            }
        }
        if (onFilled != null)
            onFilled(this, start, verts, uvs, cols);
    }

    // The block [start, end) is copied to the end of the lists; the block itself moves by the
    // offset and takes the effect colour, so the copies drawn later cover it.
    public void AddEffectCopy(BetterList<Vector3> verts, BetterList<Vector2> uvs, BetterList<Color32> cols, int start,
                              int end, float x, float y)
    {
        bool premultiply = bitmapFont != null && bitmapFont.PremultipliedAlphaShader;
        Color e = effectColor;
        e.a *= finalAlpha;
        if (premultiply)
            e = UITools.PremultiplyAlpha(e);
        Color32 e32 = e;
        for (int i = start; i < end; ++i)
        {
            verts.Add(verts.items[i]);
            uvs.Add(uvs.items[i]);
            cols.Add(cols.items[i]);
            Vector3 v = verts.items[i];
            v.x += x;
            v.y += y;
            verts.items[i] = v;
            Color32 own = cols.items[i];
            if (own.a == 255)
            {
                cols.items[i] = e32;
            }
            else
            {
                Color fc = effectColor;
                fc.a = own.a / 255f * effectColor.a * finalAlpha;
                if (premultiply)
                    fc = UITools.PremultiplyAlpha(fc);
                cols.items[i] = fc;
            }
        }
    }

    public void FillCaretAndSelection(int start, int end, UIGeometryBuffer caret, UIGeometryBuffer highlight,
                                      Color caretColor, Color highlightColor)
    {
        caret.Clear();
        if (highlight != null)
            highlight.Clear();
        if (!HasFont)
            return;
        string shown = ProcessedText;
        ApplyLayoutSettings();
        int caretStart = caret.verts.count;
        Vector2 uv = new Vector2(0.5f, 0.5f);
        float a = finalAlpha;
        if (highlight != null && start != end)
        {
            int selStart = highlight.verts.count;
            UITextLayout.EmitCaretAndSelection(shown, start, end, caret.verts, highlight.verts);
            if (highlight.verts.count > selStart)
            {
                ApplyPivotOffset(highlight.verts, selStart);
                Color32 sc = new Color(highlightColor.r, highlightColor.g, highlightColor.b, highlightColor.a * a);
                for (int i = selStart; i < highlight.verts.count; ++i)
                {
                    highlight.uvs.Add(uv);
                    highlight.cols.Add(sc);
                }
            }
        }
        else
        {
            UITextLayout.EmitCaretAndSelection(shown, start, end, caret.verts, null);
        }
        ApplyPivotOffset(caret.verts, caretStart);
        Color32 cc = new Color(caretColor.r, caretColor.g, caretColor.b, caretColor.a * a);
        for (int i = caretStart; i < caret.verts.count; ++i)
        {
            caret.uvs.Add(uv);
            caret.cols.Add(cc);
        }
        ClearLayoutFonts();
    }

    // ---- Hit tests ----

    public int CharIndexAtPoint(Vector3 worldPoint, bool precise = false)
    {
        Vector3 local = CachedTransform.InverseTransformPoint(worldPoint);
        return CharIndexAtPoint(new Vector2(local.x, local.y), precise);
    }

    public int CharIndexAtPoint(Vector2 localPoint, bool precise = false)
    {
        if (!HasFont)
            return 0;
        string shown = ProcessedText;
        if (string.IsNullOrEmpty(shown))
            return 0;
        ApplyLayoutSettings();
        if (precise)
            UITextLayout.EmitCharacterBoxes(shown, scratchVerts, scratchIndices);
        else
            UITextLayout.EmitCharacterAnchors(shown, scratchVerts, scratchIndices);
        int result = 0;
        if (scratchVerts.count > 0)
        {
            ApplyPivotOffset(scratchVerts, 0);
            result = precise ? UITextLayout.GetCharacterIndexAt(scratchVerts, scratchIndices, localPoint)
                             : UITextLayout.GetNearestCharacterIndex(scratchVerts, scratchIndices, localPoint);
        }
        scratchVerts.Clear();
        scratchIndices.Clear();
        ClearLayoutFonts();
        return result;
    }

    public string WordAtPoint(Vector3 worldPoint)
    {
        return WordAtCharIndex(CharIndexAtPoint(worldPoint, true));
    }

    public string WordAtPoint(Vector2 localPoint)
    {
        return WordAtCharIndex(CharIndexAtPoint(localPoint, true));
    }

    public string LinkAtPoint(Vector3 worldPoint)
    {
        return LinkAtCharIndex(CharIndexAtPoint(worldPoint, true));
    }

    public string LinkAtPoint(Vector2 localPoint)
    {
        return LinkAtCharIndex(CharIndexAtPoint(localPoint, true));
    }

    public string WordAtCharIndex(int index)
    {
        string raw = text;
        if (index < 0 || raw == null || index >= raw.Length)
            return null;
        int first = Mathf.Max(raw.LastIndexOf(' ', index), raw.LastIndexOf('\n', index)) + 1;
        int last = raw.IndexOfAny(WordEnds, index);
        if (last == -1)
            last = raw.Length;
        // On a space or a line feed the word would start past its end: there is no word there.
        if (first >= last)
            return null;
        return UITextLayout.RemoveMarkup(raw.Substring(first, last - first));
    }

    public string LinkAtCharIndex(int index)
    {
        string raw = text;
        if (index < 0 || raw == null || index >= raw.Length - 6)
            return null;
        int linkStart;
        if (string.CompareOrdinal(raw, index, LinkOpen, 0, LinkOpen.Length) == 0)
            linkStart = index;
        else
        {
            // The last marker that starts at or before the index, so an index inside the marker
            // itself finds it too.
            int from = Mathf.Min(index + LinkOpen.Length - 1, raw.Length - 1);
            linkStart = raw.LastIndexOf(LinkOpen, from, System.StringComparison.Ordinal);
        }
        if (linkStart == -1)
            return null;
        int addressStart = linkStart + LinkOpen.Length;
        int bracket = raw.IndexOf(']', addressStart);
        if (bracket == -1)
            return null;
        int close = raw.IndexOf(LinkClose, bracket, System.StringComparison.Ordinal);
        if (close == -1 || index <= close)
            return raw.Substring(addressStart, bracket - addressStart);
        return null;
    }

    public int StepCharIndex(int current, KeyCode key)
    {
        if (!HasFont)
            return current;
        string shown = ProcessedText;
        if (string.IsNullOrEmpty(shown))
            return 0;
        int size = DefaultFontSize;
        ApplyLayoutSettings();
        UITextLayout.EmitCharacterAnchors(shown, scratchVerts, scratchIndices);
        if (scratchVerts.count > 0)
        {
            ApplyPivotOffset(scratchVerts, 0);
            for (int i = 0; i < scratchIndices.count; ++i)
            {
                if (scratchIndices.items[i] != current)
                    continue;
                Vector2 p = scratchVerts.items[i];
                if (key == KeyCode.UpArrow)
                    p.y += lineSpacing + size;
                else if (key == KeyCode.DownArrow)
                    p.y -= lineSpacing + size;
                else if (key == KeyCode.Home)
                    p.x -= 1000f;
                else if (key == KeyCode.End)
                    p.x += 1000f;
                int n = UITextLayout.GetNearestCharacterIndex(scratchVerts, scratchIndices, p);
                if (n != current)
                {
                    scratchVerts.Clear();
                    scratchIndices.Clear();
                    ClearLayoutFonts();
                    return n;
                }
                break;
            }
        }
        scratchVerts.Clear();
        scratchIndices.Clear();
        ClearLayoutFonts();
        if (key == KeyCode.UpArrow || key == KeyCode.Home)
            return 0;
        if (key == KeyCode.DownArrow || key == KeyCode.End)
            return shown.Length;
        return current;
    }
}
