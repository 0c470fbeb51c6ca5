using VantuEngine;

// Character positions laid out like printing: caret stops with their indexes, character boxes
// for hit testing, the quads of a caret and of a selection, and the character under a point.
// Each character band is PointSize x GlyphScale high below its line's top.
public static partial class UITextLayout
{
    private static float BandHeight
    {
        get { return PointSize * GlyphScale; }
    }

    // The width of the character at i (a symbol's whole advance), 0 for none.
    private static float WidthAt(string text, int i, int previous, out UIFontSymbol symbol)
    {
        symbol = SymbolsActive ? FindSymbolAt(text, i, text.Length) : null;
        if (symbol != null)
            return symbol.advance * GlyphScale;
        return GlyphAdvance(text[i], previous);
    }

    private static bool SkipTag(string text, ref int i)
    {
        if (!MarkupEnabled)
            return false;
        int j = i;
        if (!ReadMarkupTag(text, ref j))
            return false;
        i = j - 1;
        return true;
    }

    private static void AlignFinishedLine(BetterList<Vector3> list, ref int lineStart, float x)
    {
        if (LineAlignment != HorizontalAlign.Left && lineStart < list.count)
        {
            AlignLine(list, lineStart, x - ScaledSpacingX);
            lineStart = list.count;
        }
    }

    // A stop on the middle of the character band before every index the walk visits, and one
    // after every character with width (index + 1), so a caret between two characters has two
    // stops at one place.
    public static void EmitCharacterAnchors(string text, BetterList<Vector3> verts, BetterList<int> indexes)
    {
        if (string.IsNullOrEmpty(text))
            text = Placeholder;
        RequestGlyphs(text);
        float half = BandHeight * 0.5f;
        float x = 0f, y = 0f;
        int previous = 0;
        int lineStart = verts.count;
        for (int i = 0; i < text.Length; ++i)
        {
            char ch = text[i];
            verts.Add(new Vector3(x, -y - half, 0f));
            indexes.Add(i);
            if (ch == '\n')
            {
                AlignFinishedLine(verts, ref lineStart, x);
                x = 0f;
                y += LineAdvance;
                previous = 0;
                continue;
            }
            if (ch < ' ')
            {
                previous = 0;
                continue;
            }
            if (SkipTag(text, ref i))
                continue;
            UIFontSymbol symbol;
            float width = WidthAt(text, i, previous, out symbol);
            if (width == 0f)
                continue;
            float w = width + ScaledSpacingX;
            if (Mathf.RoundToInt(x + w) > WrapWidth)
            {
                if (x == 0f)
                    return;
                AlignFinishedLine(verts, ref lineStart, x);
                x = w;
                y += LineAdvance;
            }
            else
            {
                x += w;
            }
            verts.Add(new Vector3(x, -y - half, 0f));
            indexes.Add(i + 1);
            previous = ch;
            if (symbol != null)
            {
                i += symbol.length - 1;
                previous = 0;
            }
        }
        AlignFinishedLine(verts, ref lineStart, x);
    }

    // Two vertices (lower-left, upper-right) and one index per laid-out character; a character
    // that overflows is laid out again on the next line, so its box is emitted once.
    public static void EmitCharacterBoxes(string text, BetterList<Vector3> verts, BetterList<int> indexes)
    {
        if (string.IsNullOrEmpty(text))
            text = Placeholder;
        RequestGlyphs(text);
        float fs = BandHeight;
        float x = 0f, y = 0f;
        int previous = 0;
        int lineStart = verts.count;
        for (int i = 0; i < text.Length; ++i)
        {
            char ch = text[i];
            if (ch == '\n')
            {
                AlignFinishedLine(verts, ref lineStart, x);
                x = 0f;
                y += LineAdvance;
                previous = 0;
                continue;
            }
            if (ch < ' ')
            {
                previous = 0;
                continue;
            }
            if (SkipTag(text, ref i))
                continue;
            UIFontSymbol symbol;
            float width = WidthAt(text, i, previous, out symbol);
            if (width == 0f)
                continue;
            float w = width + ScaledSpacingX;
            if (Mathf.RoundToInt(x + w) > WrapWidth)
            {
                if (x == 0f)
                    return;
                AlignFinishedLine(verts, ref lineStart, x);
                x = 0f;
                y += LineAdvance;
                previous = 0;
                --i;
                continue;
            }
            indexes.Add(i);
            verts.Add(new Vector3(x, -y - fs, 0f));
            verts.Add(new Vector3(x + w, -y, 0f));
            x += w;
            previous = ch;
            if (symbol != null)
            {
                i += symbol.length - 1;
                previous = 0;
            }
        }
        AlignFinishedLine(verts, ref lineStart, x);
    }

    // The walk state of EmitCaretAndSelection.
    private struct CaretWalk
    {
        public int lo;
        public int hi;
        public int caretStart;
        public int highlightStart;
        public bool caretInUse;
        public bool caretPlaced;
        public bool highlightOpen;
        public float lastX;
        public float lastBottom;
        public float lastTop;
    }

    // Appends the caret quad (two units wide, a band high, centred on the pen before character
    // end) and one highlight quad per run of selected characters on a line, from the left edge of
    // the first to the right edge of the last; start greater than end selects the same.
    public static void EmitCaretAndSelection(string text, int start, int end, BetterList<Vector3> caret,
                                             BetterList<Vector3> highlight)
    {
        if (string.IsNullOrEmpty(text))
            text = Placeholder;
        RequestGlyphs(text);
        float fs = BandHeight;
        CaretWalk c = new CaretWalk();
        c.lo = Mathf.Min(start, end);
        c.hi = Mathf.Max(start, end);
        c.caretStart = caret != null ? caret.count : 0;
        c.highlightStart = highlight != null ? highlight.count : 0;
        c.caretInUse = caret != null;
        float x = 0f, y = 0f;
        int length = text.Length;
        int previous = 0;
        for (int i = 0; i < length; ++i)
        {
            char ch = text[i];
            if (c.caretInUse && !c.caretPlaced && end <= i)
            {
                AddBandQuad(caret, x - 1f, x + 1f, y, fs);
                c.caretPlaced = true;
            }
            if (ch == '\n')
            {
                EndCaretLine(ref c, i, x, y, fs, caret, highlight);
                x = 0f;
                y += LineAdvance;
                previous = 0;
                continue;
            }
            if (ch < ' ')
            {
                previous = 0;
                continue;
            }
            if (SkipTag(text, ref i))
                continue;
            // A symbol's further characters are laid out one by one here.
            UIFontSymbol symbol;
            float w = WidthAt(text, i, previous, out symbol);
            if (w == 0f)
                continue;
            float left = x, right = x + w, bottom = -y - fs, top = -y;
            if (Mathf.RoundToInt(right + ScaledSpacingX) > WrapWidth)
            {
                if (x == 0f)
                    return;
                EndCaretLine(ref c, i, x, y, fs, caret, highlight);
                left -= x;
                right -= x;
                bottom -= LineAdvance;
                top -= LineAdvance;
                x = 0f;
                y += LineAdvance;
            }
            x += w + ScaledSpacingX;
            if (highlight != null)
            {
                if (i < c.lo || i >= c.hi)
                {
                    if (c.highlightOpen)
                    {
                        CloseRun(ref c, highlight);
                    }
                }
                else if (!c.highlightOpen)
                {
                    highlight.Add(new Vector3(left, bottom, 0f));
                    highlight.Add(new Vector3(left, top, 0f));
                    c.highlightOpen = true;
                }
            }
            c.lastX = right;
            c.lastBottom = bottom;
            c.lastTop = top;
            previous = ch;
        }
        if (c.caretInUse)
        {
            if (!c.caretPlaced)
                AddBandQuad(caret, x - 1f, x + 1f, y, fs);
            if (LineAlignment != HorizontalAlign.Left)
                AlignLine(caret, c.caretStart, x - ScaledSpacingX);
        }
        if (highlight != null)
        {
            if (c.highlightOpen)
                CloseRun(ref c, highlight);
            else if (c.lo < length && c.hi == length)
                AddBandQuad(highlight, x, x + 2f, y, fs);
            if (LineAlignment != HorizontalAlign.Left && c.highlightStart < highlight.count)
                AlignLine(highlight, c.highlightStart, x - ScaledSpacingX);
        }
    }

    // Ending a line (a line break, or an overflow that moves a character on), before the pen
    // moves: the caret's line is aligned and the caret list left alone from then on; an open run
    // is closed, or a selected line end gets a marker two units wide.
    private static void EndCaretLine(ref CaretWalk c, int i, float x, float y, float fs, BetterList<Vector3> caret,
                                     BetterList<Vector3> highlight)
    {
        if (c.caretInUse && c.caretPlaced)
        {
            if (LineAlignment != HorizontalAlign.Left)
                AlignLine(caret, c.caretStart, x - ScaledSpacingX);
            c.caretInUse = false;
        }
        if (highlight == null)
            return;
        if (c.highlightOpen)
            CloseRun(ref c, highlight);
        else if (c.lo <= i && i < c.hi)
            AddBandQuad(highlight, x, x + 2f, y, fs);
        if (LineAlignment != HorizontalAlign.Left && c.highlightStart < highlight.count)
        {
            AlignLine(highlight, c.highlightStart, x - ScaledSpacingX);
            c.highlightStart = highlight.count;
        }
    }

    private static void CloseRun(ref CaretWalk c, BetterList<Vector3> highlight)
    {
        highlight.Add(new Vector3(c.lastX, c.lastTop, 0f));
        highlight.Add(new Vector3(c.lastX, c.lastBottom, 0f));
        c.highlightOpen = false;
    }

    private static void AddBandQuad(BetterList<Vector3> list, float left, float right, float y, float fs)
    {
        list.Add(new Vector3(left, -y - fs, 0f));
        list.Add(new Vector3(left, -y, 0f));
        list.Add(new Vector3(right, -y, 0f));
        list.Add(new Vector3(right, -y - fs, 0f));
    }

    // The index of the first box (edges included) that holds the point, or 0. Lists of unequal
    // length are read as far as both reach.
    public static int GetCharacterIndexAt(BetterList<Vector3> vertices, BetterList<int> indexes, Vector2 point)
    {
        for (int k = 0; k < indexes.count && 2 * k + 1 < vertices.count; ++k)
        {
            Vector3 a = vertices.items[2 * k];
            Vector3 b = vertices.items[2 * k + 1];
            if (a.x <= point.x && point.x <= b.x && a.y <= point.y && point.y <= b.y)
                return indexes.items[k];
        }
        return 0;
    }

    // The nearest line wins first, then the nearest stop on it, then the first of equals; 0 for
    // empty lists.
    public static int GetNearestCharacterIndex(BetterList<Vector3> vertices, BetterList<int> indexes, Vector2 point)
    {
        int n = Mathf.Min(vertices.count, indexes.count);
        if (n == 0)
            return 0;
        float minY = float.MaxValue, minX = float.MaxValue;
        int chosen = 0;
        for (int k = 0; k < n; ++k)
        {
            float dy = Mathf.Abs(point.y - vertices.items[k].y);
            if (dy > minY)
                continue;
            float dx = Mathf.Abs(point.x - vertices.items[k].x);
            if (dy < minY)
            {
                minY = dy;
                minX = dx;
                chosen = k;
            }
            else if (dx < minX)
            {
                minX = dx;
                chosen = k;
            }
        }
        return indexes.items[chosen];
    }
}
