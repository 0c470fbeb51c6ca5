using System.Text;
using VantuEngine;

// Measuring a text's printed size, wrapping it into the wrap region within a height and a line
// limit, and the tail of a one-line text that still fits its width. A character below U+0020
// other than the line break has no width and is skipped.
public static partial class UITextLayout
{
    // Stands for an empty text, so that an empty field still gets a line and a caret stop.
    private const string Placeholder = " ";

    // The printed width and height; the wrap width starts a new line at the character that
    // overflows (no word wrapping: a text wrapped first does not overflow).
    public static Vector2 MeasureText(string text)
    {
        if (string.IsNullOrEmpty(text))
            return Vector2.zero;
        if (MarkupEnabled)
            text = RemoveMarkup(text);
        RequestGlyphs(text);
        float x = 0f, y = 0f, widest = 0f;
        int previous = 0;
        int length = text.Length;
        for (int i = 0; i < length; ++i)
        {
            char ch = text[i];
            if (ch == '\n')
            {
                if (x > widest)
                    widest = x;
                x = 0f;
                y += LineAdvance;
                continue;
            }
            if (ch < ' ')
                continue;
            UIFontSymbol symbol = SymbolsActive ? FindSymbolAt(text, i, length) : null;
            float w;
            if (symbol == null)
            {
                w = GlyphAdvance(ch, previous);
                if (w == 0f)
                    continue;
                w += ScaledSpacingX;
            }
            else
            {
                w = ScaledSpacingX + symbol.advance * GlyphScale;
            }
            if (Mathf.RoundToInt(x + w) > WrapWidth)
            {
                if (x > widest)
                    widest = x - ScaledSpacingX;
                x = w;
                y += LineAdvance;
            }
            else
            {
                x += w;
            }
            if (symbol == null)
            {
                previous = ch;
            }
            else
            {
                i += symbol.length - 1;
                previous = 0;
            }
        }
        return new Vector2(x > widest ? x - ScaledSpacingX : widest, y + LineAdvance);
    }

    public static bool BreakIntoLines(string text, out string result)
    {
        return BreakIntoLines(text, out result, false);
    }

    // Breaks the text at blanks (or inside a word longer than a line) so that it fits the wrap
    // width, within the wrap height and the line limit. With keepCharCount the result holds the
    // input's characters one for one: only blanks turn into line breaks. False when a word had
    // to be cut, or when the text did not fit the lines.
    public static bool BreakIntoLines(string text, out string result, bool keepCharCount)
    {
        if (WrapWidth < 1 || WrapHeight < 1 || LineAdvance < 1f)
        {
            result = "";
            return false;
        }
        float height = LineLimit > 0 ? Mathf.Min(WrapHeight, LineAdvance * LineLimit) : WrapHeight;
        int cap = LineLimit > 0 ? LineLimit : 1000000;
        cap = Mathf.FloorToInt(Mathf.Min(cap, height / LineAdvance) + 0.01f);
        if (cap == 0)
        {
            result = "";
            return false;
        }
        if (string.IsNullOrEmpty(text))
            text = Placeholder;
        RequestGlyphs(text);

        StringBuilder builder = new StringBuilder();
        float remaining = WrapWidth;
        int length = text.Length;
        int start = 0, i = 0, lines = 1, previous = 0;
        bool lineEmpty = true, fitted = true, noBlanks = false;
        for (; i < length; ++i)
        {
            char ch = text[i];
            // Text in scripts without blanks between words: from here on blanks are no break
            // points, and a character moved to the next line does not count as a cut.
            if (ch > '\u2FFF')
                noBlanks = true;
            if (ch == '\n')
            {
                if (lines == cap)
                    break;
                remaining = WrapWidth;
                if (start < i)
                    builder.Append(text, start, i - start + 1);
                else
                    builder.Append(ch);
                lineEmpty = true;
                ++lines;
                start = i + 1;
                previous = 0;
                continue;
            }
            if (MarkupEnabled)
            {
                int j = i;
                if (ReadMarkupTag(text, ref j))
                {
                    i = j - 1;
                    continue;
                }
            }
            UIFontSymbol symbol = SymbolsActive ? FindSymbolAt(text, i, length) : null;
            float glyphWidth;
            if (symbol == null)
            {
                float w = GlyphAdvance(ch, previous);
                if (w == 0f)
                    continue;
                glyphWidth = ScaledSpacingX + w;
            }
            else
            {
                glyphWidth = ScaledSpacingX + symbol.advance * GlyphScale;
            }
            remaining -= glyphWidth;

            if (IsBreakSpace(ch) && !noBlanks && start < i)
            {
                int n = i - start + 1;
                // The blank that ends the last allowed line is not copied.
                if (lines == cap && remaining <= 0f && i < length)
                    --n;
                builder.Append(text, start, n);
                lineEmpty = false;
                start = i + 1;
                previous = ch;
            }

            if (Mathf.RoundToInt(remaining) < 0)
            {
                if (lineEmpty || lines == cap)
                {
                    // No break point on this line (or no further line): the word is cut here.
                    if (i > start)
                        builder.Append(text, start, i - start);
                    if (!IsBreakSpace(ch) && !noBlanks)
                        fitted = false;
                    bool wasLast = lines == cap;
                    ++lines;
                    if (wasLast)
                    {
                        start = i;
                        break;
                    }
                    EndLine(builder, keepCharCount);
                    lineEmpty = true;
                    if (IsBreakSpace(ch))
                    {
                        start = i + 1;
                        remaining = WrapWidth;
                    }
                    else
                    {
                        // The character opens the new line.
                        start = i;
                        remaining = WrapWidth - glyphWidth;
                    }
                    previous = 0;
                }
                else
                {
                    // The word goes to the next line and is laid out again from its start.
                    lineEmpty = true;
                    remaining = WrapWidth;
                    i = start - 1;
                    previous = 0;
                    bool wasLast = lines == cap;
                    ++lines;
                    if (wasLast)
                        break;
                    EndLine(builder, keepCharCount);
                    continue;
                }
            }
            else
            {
                previous = ch;
            }
            if (symbol != null)
            {
                i += symbol.length - 1;
                previous = 0;
            }
        }
        if (start < i)
            builder.Append(text, start, i - start);
        result = builder.ToString();
        if (!fitted)
            return false;
        if (i == length)
            return true;
        return lines <= Mathf.Min(LineLimit, cap);
    }

    private static void EndLine(StringBuilder builder, bool keepCharCount)
    {
        if (keepCharCount)
            TurnTrailingSpaceIntoBreak(ref builder);
        else
            FinishLine(ref builder);
    }

    // A trailing blank becomes the line break; otherwise one is appended.
    public static void FinishLine(ref StringBuilder builder)
    {
        int n = builder.Length;
        if (n >= 2 && IsBreakSpace(builder[n - 1]))
            builder[n - 1] = '\n';
        else
            builder.Append('\n');
    }

    // Like FinishLine, but never appends.
    public static void TurnTrailingSpaceIntoBreak(ref StringBuilder builder)
    {
        int n = builder.Length;
        if (n >= 2 && IsBreakSpace(builder[n - 1]))
            builder[n - 1] = '\n';
    }

    // The index of the first character of the longest tail that fits the wrap width (0 when the
    // whole text fits). Every character gets an entry, 0 for those without width (control
    // characters, characters the font lacks, a symbol's further characters), so that the count
    // of entries is a character index of the text. Markup is measured like any other text.
    public static int FitTailOffset(string text)
    {
        if (string.IsNullOrEmpty(text) || WrapWidth < 1)
            return 0;
        RequestGlyphs(text);
        int previous = 0;
        int length = text.Length;
        for (int i = 0; i < length; ++i)
        {
            UIFontSymbol symbol = SymbolsActive ? FindSymbolAt(text, i, length) : null;
            if (symbol != null)
            {
                AdvanceScratch.Add(ScaledSpacingX + symbol.advance * GlyphScale);
                for (int k = 1; k < symbol.length; ++k)
                    AdvanceScratch.Add(0f);
                i += symbol.length - 1;
                previous = 0;
                continue;
            }
            float w = GlyphAdvance(text[i], previous);
            AdvanceScratch.Add(w != 0f ? ScaledSpacingX + w : 0f);
            previous = text[i];
        }
        float remaining = WrapWidth;
        int count = AdvanceScratch.count;
        while (count > 0 && remaining > 0f)
            remaining -= AdvanceScratch.items[--count];
        AdvanceScratch.Clear();
        if (remaining < 0f)
            ++count;
        return count;
    }

    public static string FitTail(string text)
    {
        if (string.IsNullOrEmpty(text))
            return text;
        return text.Substring(FitTailOffset(text));
    }
}
