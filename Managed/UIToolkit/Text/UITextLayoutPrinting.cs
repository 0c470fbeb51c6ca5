using VantuEngine;

// Printing a text into vertex, texture-coordinate and colour buffers: one quad per visible
// character (four when bold) and per underline or strike-through segment, each lower-left,
// upper-left, upper-right, lower-right, with the tint, the colour tags, the gradient and symbols.
public static partial class UITextLayout
{
    // The pen state and effect flags of one EmitGlyphs call.
    private struct PrintState
    {
        public float x;
        public float y;
        public int lineStart;
        public int previous;
        public Color32 color;
        public Color gradLow;
        public Color gradHigh;
        public int script;
        public bool bold;
        public bool italic;
        public bool underline;
        public bool strike;
        public bool plainColor;
        public float sizeD;
        public Rect rect;
        public float invX;
        public float invY;
    }

    // Appends to the buffers (texture coordinates and colours may be null). A character that does
    // not fit the wrap width even at a line's start stops printing: what was appended stays.
    // The colour stack is empty on every return.
    public static void EmitGlyphs(string text, BetterList<Vector3> verts, BetterList<Vector2> uvs, BetterList<Color32> cols)
    {
        if (string.IsNullOrEmpty(text))
            return;
        RequestGlyphs(text);
        ColorStack.Add(Color.white);
        AlphaFactor = 1f;
        PrintState p = new PrintState();
        p.lineStart = verts.count;
        p.gradLow = TintColor * GradientLowColor;
        p.gradHigh = TintColor * GradientHighColor;
        p.color = TintColor;
        p.sizeD = RequestSize * Density;
        UIBitmapFont bitmap = ActiveBitmapFont;
        if (bitmap != null)
        {
            p.rect = bitmap.UVRect;
            p.invX = p.rect.width / bitmap.TexWidth;
            p.invY = p.rect.height / bitmap.TexHeight;
        }
        int length = text.Length;
        for (int i = 0; i < length; ++i)
        {
            char ch = text[i];
            if (ch == '\n')
            {
                if (LineAlignment != HorizontalAlign.Left)
                {
                    AlignLine(verts, p.lineStart, p.x - ScaledSpacingX);
                    p.lineStart = verts.count;
                }
                p.x = 0f;
                p.y += LineAdvance;
                p.previous = 0;
                continue;
            }
            if (ch < ' ')
            {
                p.previous = ch;
                continue;
            }
            if (MarkupEnabled)
            {
                int j = i;
                if (ReadMarkupTag(text, ref j, ColorStack, PremultiplyAlpha, ref p.script, ref p.bold, ref p.italic,
                                  ref p.underline, ref p.strike, ref p.plainColor))
                {
                    ApplyTagColor(ref p);
                    i = j - 1;
                    continue;
                }
            }
            UIFontSymbol symbol = SymbolsActive ? FindSymbolAt(text, i, length) : null;
            bool going = symbol == null ? EmitCharacter(ch, ref p, verts, uvs, cols)
                                        : EmitSymbol(symbol, ref p, verts, uvs, cols);
            if (!going)
            {
                ColorStack.Clear();
                return;
            }
            if (symbol != null)
                i += symbol.length - 1;
        }
        if (LineAlignment != HorizontalAlign.Left && p.lineStart < verts.count)
            AlignLine(verts, p.lineStart, p.x - ScaledSpacingX);
        ColorStack.Clear();
    }

    // The colours after a tag, from the top of the stack. The alphas of the entries below the two
    // topmost reach the gradient colours only.
    private static void ApplyTagColor(ref PrintState p)
    {
        Color top = ColorStack.items[ColorStack.count - 1];
        Color c;
        if (!p.plainColor)
        {
            c = TintColor * top;
            c.a *= AlphaFactor;
        }
        else
        {
            c = top;
            c.a = top.a * AlphaFactor * TintColor.a;
        }
        p.color = c;
        for (int k = 0; k < ColorStack.count - 2; ++k)
            c.a *= ColorStack.items[k].a;
        if (GradientEnabled)
        {
            p.gradLow = GradientLowColor * c;
            p.gradHigh = GradientHighColor * c;
        }
    }

    // Ends the line for a quad that does not fit: false when it does not fit at a line's start.
    private static bool WrapForOverflow(ref PrintState p, BetterList<Vector3> verts)
    {
        if (p.x == 0f)
            return false;
        if (LineAlignment != HorizontalAlign.Left && p.lineStart < verts.count)
        {
            AlignLine(verts, p.lineStart, p.x - ScaledSpacingX);
            p.lineStart = verts.count;
        }
        return true;
    }

    private static bool EmitCharacter(char ch, ref PrintState p, BetterList<Vector3> verts, BetterList<Vector2> uvs,
                                      BetterList<Color32> cols)
    {
        UIGlyphPlacement g = PlaceGlyph(ch, p.previous);
        if (g == null)
            return true;
        p.previous = ch;
        if (p.script != 0)
        {
            g.LowerLeft *= 0.75f;
            g.UpperRight *= 0.75f;
            float drop = p.script == 1 ? GlyphScale * PointSize * 0.4f : -GlyphScale * PointSize * 0.05f;
            g.LowerLeft.y -= drop;
            g.UpperRight.y -= drop;
        }
        float left = g.LowerLeft.x + p.x;
        float right = g.UpperRight.x + p.x;
        float bottom = g.LowerLeft.y - p.y;
        float top = g.UpperRight.y - p.y;
        float startX = p.x;

        // Negative spacing narrows the test; positive spacing does not widen it.
        float w = g.Advance;
        if (ScaledSpacingX < 0f)
            w += ScaledSpacingX;
        if (Mathf.RoundToInt(p.x + w) > WrapWidth)
        {
            if (!WrapForOverflow(ref p, verts))
                return false;
            left -= p.x;
            right -= p.x;
            bottom -= LineAdvance;
            top -= LineAdvance;
            p.x = 0f;
            p.y += LineAdvance;
            startX = 0f;
        }

        // A blank under an underline or a strike-through is drawn as the bar's own glyph.
        char drawn = ch;
        if (IsBreakSpace(ch))
        {
            if (p.underline)
                drawn = '_';
            else if (p.strike)
                drawn = '-';
        }
        float advance = ScaledSpacingX + g.Advance;
        if (p.script != 0)
            advance *= 0.75f;
        p.x += advance;
        if (IsBreakSpace(drawn))
            return true;

        int copies = p.bold ? 4 : 1;
        if (uvs != null)
        {
            Vector2 l = TexturePoint(g.TexLowerLeft, ref p);
            Vector2 u = TexturePoint(g.TexUpperRight, ref p);
            for (int k = 0; k < copies; ++k)
            {
                if (g.TexRotated)
                {
                    uvs.Add(new Vector2(l.x, l.y));
                    uvs.Add(new Vector2(u.x, l.y));
                    uvs.Add(new Vector2(u.x, u.y));
                    uvs.Add(new Vector2(l.x, u.y));
                }
                else
                {
                    uvs.Add(new Vector2(l.x, l.y));
                    uvs.Add(new Vector2(l.x, u.y));
                    uvs.Add(new Vector2(u.x, u.y));
                    uvs.Add(new Vector2(u.x, l.y));
                }
            }
        }
        if (cols != null)
        {
            if (g.Channel == 0 || g.Channel == 15)
                AddGlyphColors(cols, ref p, g.LowerLeft.y, g.UpperRight.y, copies);
            else
                AddRepeated(cols, PackedChannelColor(p.color, g.Channel), 4 * copies);
        }

        // The top edge leans right and the bottom edge left by a tenth of the glyph's height,
        // taken as a share of the point size; at size 0 that share is 0/0, so its limit is used.
        float slant = 0f;
        if (p.italic)
            slant = PointSize != 0 ? PointSize * 0.1f * ((top - bottom) / PointSize) : 0.1f * (top - bottom);
        for (int k = 0; k < copies; ++k)
        {
            float dx = p.bold ? BoldShifts[2 * k] : 0f;
            float dy = p.bold ? BoldShifts[2 * k + 1] : 0f;
            verts.Add(new Vector3(left + dx - slant, bottom + dy, 0f));
            verts.Add(new Vector3(left + dx + slant, top + dy, 0f));
            verts.Add(new Vector3(right + dx + slant, top + dy, 0f));
            verts.Add(new Vector3(right + dx - slant, bottom + dy, 0f));
        }

        if (p.underline || p.strike)
            EmitBar(ch, startX, ref p, verts, uvs, cols, copies);
        return true;
    }

    // The bar spans the character's whole advance, spacing included, so that it joins the next
    // character's bar; it is drawn from one texture column in the middle of the dash glyph.
    private static void EmitBar(char ch, float startX, ref PrintState p, BetterList<Vector3> verts,
                                BetterList<Vector2> uvs, BetterList<Color32> cols, int copies)
    {
        UIGlyphPlacement d = PlaceGlyph(p.strike ? '-' : '_', ch);
        if (d == null)
            return;
        if (uvs != null)
        {
            Vector2 l = TexturePoint(d.TexLowerLeft, ref p);
            Vector2 u = TexturePoint(d.TexUpperRight, ref p);
            float cx = (l.x + u.x) * 0.5f;
            for (int k = 0; k < copies; ++k)
            {
                uvs.Add(new Vector2(cx, l.y));
                uvs.Add(new Vector2(cx, u.y));
                uvs.Add(new Vector2(cx, u.y));
                uvs.Add(new Vector2(cx, l.y));
            }
        }
        float lineBottom = d.LowerLeft.y - p.y;
        float lineTop = d.UpperRight.y - p.y;
        for (int k = 0; k < copies; ++k)
        {
            float dx = p.bold ? BoldShifts[2 * k] : 0f;
            float dy = p.bold ? BoldShifts[2 * k + 1] : 0f;
            verts.Add(new Vector3(startX + dx, lineBottom + dy, 0f));
            verts.Add(new Vector3(startX + dx, lineTop + dy, 0f));
            verts.Add(new Vector3(p.x + dx, lineTop + dy, 0f));
            verts.Add(new Vector3(p.x + dx, lineBottom + dy, 0f));
        }
        if (cols != null)
            AddGlyphColors(cols, ref p, d.LowerLeft.y, d.UpperRight.y, copies);
    }

    // A bitmap font's texture pixels (y from the top) become coordinates inside its glyph area.
    private static Vector2 TexturePoint(Vector2 t, ref PrintState p)
    {
        if (ActiveBitmapFont == null)
            return t;
        return new Vector2(p.rect.x + p.invX * t.x, p.rect.y + p.rect.height - p.invY * t.y);
    }

    // The gradient runs from the line's top (high) down to sizeD below it (low), by the glyph's
    // own y without the line offset.
    private static void AddGlyphColors(BetterList<Color32> cols, ref PrintState p, float lowY, float highY, int copies)
    {
        if (!GradientEnabled)
        {
            AddRepeated(cols, p.color, 4 * copies);
            return;
        }
        GradientCornerLow = Color.Lerp(p.gradLow, p.gradHigh, GradientAt(lowY, p.sizeD));
        GradientCornerHigh = Color.Lerp(p.gradLow, p.gradHigh, GradientAt(highY, p.sizeD));
        for (int k = 0; k < copies; ++k)
        {
            cols.Add(GradientCornerLow);
            cols.Add(GradientCornerHigh);
            cols.Add(GradientCornerHigh);
            cols.Add(GradientCornerLow);
        }
    }

    // A font that packs glyphs into single texture channels: the colour at 0.49, and the
    // channel's component raised by 0.51, which its shader decodes.
    private static Color32 PackedChannelColor(Color32 color, int channel)
    {
        Color c = color;
        c *= 0.49f;
        switch (channel)
        {
            case 1: c.b += 0.51f; break;
            case 2: c.g += 0.51f; break;
            case 4: c.r += 0.51f; break;
            case 8: c.a += 0.51f; break;
        }
        return c;
    }

    private static void AddRepeated(BetterList<Color32> cols, Color32 c, int n)
    {
        for (int k = 0; k < n; ++k)
            cols.Add(c);
    }

    // Where a corner at y lies in the gradient, 0 (low) to 1 (high). Over a size of 0 the blend
    // has no length: a corner below the line's top takes the low end, one at or above it the
    // high end, as the blend does at its limit, rather than dividing by 0.
    private static float GradientAt(float y, float sizeD)
    {
        if (sizeD == 0f)
            return y < 0f ? 0f : 1f;
        return Mathf.Clamp01((sizeD + y / GlyphScale) / sizeD);
    }

    // Symbols ignore bold, italic, underline, strike-through, script and gradient.
    private static bool EmitSymbol(UIFontSymbol s, ref PrintState p, BetterList<Vector3> verts, BetterList<Vector2> uvs,
                                   BetterList<Color32> cols)
    {
        float left = p.x + s.offsetX * GlyphScale;
        float right = left + s.width * GlyphScale;
        float top = -(p.y + s.offsetY * GlyphScale);
        float bottom = top - s.height * GlyphScale;
        if (Mathf.RoundToInt(p.x + s.advance * GlyphScale) > WrapWidth)
        {
            if (!WrapForOverflow(ref p, verts))
                return false;
            left -= p.x;
            right -= p.x;
            top -= LineAdvance;
            bottom -= LineAdvance;
            p.x = 0f;
            p.y += LineAdvance;
        }
        verts.Add(new Vector3(left, bottom, 0f));
        verts.Add(new Vector3(left, top, 0f));
        verts.Add(new Vector3(right, top, 0f));
        verts.Add(new Vector3(right, bottom, 0f));
        p.x += ScaledSpacingX + s.advance * GlyphScale;
        p.previous = 0;
        if (uvs != null)
        {
            Rect r = s.uvRect;
            uvs.Add(new Vector2(r.x, r.y));
            uvs.Add(new Vector2(r.x, r.y + r.height));
            uvs.Add(new Vector2(r.x + r.width, r.y + r.height));
            uvs.Add(new Vector2(r.x + r.width, r.y));
        }
        if (cols != null)
        {
            Color32 c = p.color;
            if (SymbolDrawing != SymbolMode.Tinted)
                c = new Color32(255, 255, 255, c.a);
            AddRepeated(cols, c, 4);
        }
        return true;
    }
}
