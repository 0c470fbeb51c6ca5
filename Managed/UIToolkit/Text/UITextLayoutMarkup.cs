using System.Text;
using VantuEngine;

// Inline markup in square brackets (colour push and pop, alpha, bold, italic, underline,
// strike-through, plain colour, sub- and superscript, links) and the hexadecimal colour codes
// that tags and other components use. A bracketed text that matches no form is ordinary text.
public static partial class UITextLayout
{
    // The fixed tag texts, one table per tag length, each made on its first lookup and kept.
    // Each table in the order of the flags it sets: bold, italic, underline, strike-through,
    // plain colour.
    private static string[] styleOnTags;
    private static string[] styleOffTags;
    // Subscript, superscript.
    private static string[] scriptOnTags;
    // The two script ends, then the link's end.
    private static string[] sixCharacterTags;

    private static string[] StyleOnTags
    {
        get { return styleOnTags ?? (styleOnTags = new[] { "[b]", "[i]", "[u]", "[s]", "[c]" }); }
    }

    private static string[] StyleOffTags
    {
        get { return styleOffTags ?? (styleOffTags = new[] { "[/b]", "[/i]", "[/u]", "[/s]", "[/c]" }); }
    }

    private static string[] ScriptOnTags
    {
        get { return scriptOnTags ?? (scriptOnTags = new[] { "[sub]", "[sup]" }); }
    }

    private static string[] SixCharacterTags
    {
        get { return sixCharacterTags ?? (sixCharacterTags = new[] { "[/sub]", "[/sup]", "[/url]" }); }
    }

    private const string LinkStart = "url=";
    private const float ByteToUnit = 1f / 255f;

    private static int FindTag(string[] table, string text, int index)
    {
        for (int k = 0; k < table.Length; ++k)
            if (string.CompareOrdinal(text, index, table[k], 0, table[k].Length) == 0)
                return k;
        return -1;
    }

    // With no colour stack, premultiply off and flags that are thrown away: only index (and,
    // for an alpha tag, AlphaFactor) changes.
    public static bool ReadMarkupTag(string text, ref int index)
    {
        int script = 0;
        bool bold = false, italic = false, underline = false, strike = false, plainColor = false;
        return ReadMarkupTag(text, ref index, null, false, ref script, ref bold, ref italic, ref underline, ref strike,
                             ref plainColor);
    }

    // True when a tag starts at index: index then points past it and the tag's effect is
    // applied. False leaves index and every flag unchanged.
    public static bool ReadMarkupTag(string text, ref int index, BetterList<Color> colorStack, bool premultiply,
                                     ref int script, ref bool bold, ref bool italic, ref bool underline, ref bool strike,
                                     ref bool plainColor)
    {
        if (text == null)
            return false;
        int n = text.Length;
        int i = index;
        if (i < 0 || i + 3 > n || text[i] != '[')
            return false;
        int k;
        if (text[i + 2] == ']')
        {
            if (text[i + 1] == '-')
            {
                // The bottom entry is never popped.
                if (colorStack != null && colorStack.count > 1)
                    colorStack.RemoveAt(colorStack.count - 1);
                index = i + 3;
                return true;
            }
            k = FindTag(StyleOnTags, text, i);
            if (k >= 0)
            {
                SetStyle(k, true, ref bold, ref italic, ref underline, ref strike, ref plainColor);
                index = i + 3;
                return true;
            }
        }
        if (i + 4 > n)
            return false;
        if (text[i + 3] == ']')
        {
            k = FindTag(StyleOffTags, text, i);
            if (k >= 0)
            {
                SetStyle(k, false, ref bold, ref italic, ref underline, ref strike, ref plainColor);
                index = i + 4;
                return true;
            }
            if (IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2]))
            {
                AlphaFactor = (UIMath.HexDigitValue(text[i + 1]) * 16 + UIMath.HexDigitValue(text[i + 2])) / 255f;
                index = i + 4;
                return true;
            }
        }
        if (i + 5 > n)
            return false;
        if (text[i + 4] == ']')
        {
            k = FindTag(ScriptOnTags, text, i);
            if (k >= 0)
            {
                script = k + 1;
                index = i + 5;
                return true;
            }
        }
        if (i + 6 > n)
            return false;
        if (text[i + 5] == ']')
        {
            k = FindTag(SixCharacterTags, text, i);
            if (k >= 0)
            {
                if (k < 2)
                    script = 0;
                index = i + 6;
                return true;
            }
        }
        if (string.CompareOrdinal(text, i + 1, LinkStart, 0, LinkStart.Length) == 0)
        {
            int close = text.IndexOf(']', i + 4);
            index = close >= 0 ? close + 1 : n;
            return true;
        }
        if (i + 8 > n)
            return false;
        if (text[i + 7] == ']')
        {
            Color c = ReadHexColor24(text, i + 1);
            // Re-encoding differs from the characters when any of them is not a digit.
            if (WriteHexColor24(c) != text.Substring(i + 1, 6).ToUpperInvariant())
                return false;
            if (colorStack != null)
            {
                // A six-digit colour keeps the current alpha.
                if (colorStack.count > 0)
                    c.a = colorStack.items[colorStack.count - 1].a;
                if (premultiply && c.a != 1f)
                    c = Color.Lerp(ClearColor, c, c.a);
                colorStack.Add(c);
            }
            index = i + 8;
            return true;
        }
        if (i + 10 > n)
            return false;
        if (text[i + 9] == ']')
        {
            Color c = ReadHexColor32(text, i + 1);
            if (WriteHexColor32(c) != text.Substring(i + 1, 8).ToUpperInvariant())
                return false;
            if (colorStack != null)
            {
                if (premultiply && c.a != 1f)
                    c = Color.Lerp(ClearColor, c, c.a);
                colorStack.Add(c);
            }
            index = i + 10;
            return true;
        }
        return false;
    }

    private static void SetStyle(int k, bool on, ref bool bold, ref bool italic, ref bool underline, ref bool strike,
                                 ref bool plainColor)
    {
        switch (k)
        {
            case 0: bold = on; break;
            case 1: italic = on; break;
            case 2: underline = on; break;
            case 3: strike = on; break;
            default: plainColor = on; break;
        }
    }

    // Tags that follow one another are all removed; null stays null.
    public static string RemoveMarkup(string text)
    {
        if (text == null)
            return null;
        StringBuilder kept = null;
        int copied = 0;
        for (int i = 0; i < text.Length;)
        {
            int j = i;
            if (text[i] == '[' && ReadMarkupTag(text, ref j))
            {
                if (kept == null)
                    kept = new StringBuilder(text.Length);
                kept.Append(text, copied, i - copied);
                copied = j;
                i = j;
            }
            else
            {
                ++i;
            }
        }
        if (kept == null)
            return text;
        kept.Append(text, copied, text.Length - copied);
        return kept.ToString();
    }

    public static bool IsHexDigit(char ch)
    {
        return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
    }

    // A character the text does not have counts as a non-digit (15), as every other
    // non-digit does, so that a short text reads without an error.
    private static int DigitAt(string text, int index)
    {
        if (text == null || index < 0 || index >= text.Length)
            return 15;
        return UIMath.HexDigitValue(text[index]);
    }

    private static float PairAt(string text, int index)
    {
        return (DigitAt(text, index) * 16 + DigitAt(text, index + 1)) * ByteToUnit;
    }

    // The two digits follow the character at index.
    public static float ReadHexAlpha(string text, int index)
    {
        return Mathf.Clamp01((DigitAt(text, index + 1) * 16 + DigitAt(text, index + 2)) / 255f);
    }

    public static Color ReadHexColor24(string text, int index)
    {
        return new Color(PairAt(text, index), PairAt(text, index + 2), PairAt(text, index + 4), 1f);
    }

    public static Color ReadHexColor(string text, int index)
    {
        return ReadHexColor24(text, index);
    }

    public static Color ReadHexColor32(string text, int index)
    {
        return new Color(PairAt(text, index), PairAt(text, index + 2), PairAt(text, index + 4), PairAt(text, index + 6));
    }

    public static string WriteHexColor24(Color c)
    {
        return UIMath.FormatHex24Bit((UIMath.PackColor(c) >> 8) & 0xFFFFFF);
    }

    public static string WriteHexColor(Color c)
    {
        return WriteHexColor24(c);
    }

    public static string WriteHexColor32(Color c)
    {
        return UIMath.FormatHex32Bit(UIMath.PackColor(c));
    }

    public static string WriteHexAlpha(float a)
    {
        return UIMath.FormatHex8Bit(Mathf.Clamp(Mathf.RoundToInt(a * 255f), 0, 255));
    }
}
