/*
 * Lays a script's text into a box and turns the result into vertices, character records and line
 * records measured from the box's pivot with y up. Populate builds a fresh TextLayout for each
 * font size it tries, and all tries write into the same vertices array, so only the last one
 * survives. Wrap modes that search for a size loop until one is chosen; the others produce on the
 * first pass. The valid flag is cleared on entry and set as the last step, so an early return
 * leaves the record marked unusable.
 */
#include "Runtime/Text/TextGenerator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Text/Font.h"

namespace
{
constexpr int kMaxGrownSize = 4096;

uint8_t ChannelByte(float c)
{
    // Written as a negated comparison so that NaN, which fails every ordering test, is caught
    // before the int conversion. 0.5 gives int(127.5 + 0.5) = 128.
    if (!(c >= 0))
        return 0;
    if (c > 1)
        return 255;
    return uint8_t(int(c * 255.0f + 0.5f));
}
} // namespace

ColorRGBA ColorFromScriptFloats(float r, float g, float b, float a)
{
    return ColorRGBA(ChannelByte(r), ChannelByte(g), ChannelByte(b), ChannelByte(a));
}

bool TextGenerator::Populate(const UTF16String& text, Font* font, ColorRGBA color, int size, int style,
                             bool richText, int wrapMode, int anchor, Vector2f box, Vector2f pivot)
{
    valid = false;
    if (!font)
        return false;
    if (!font->IsDynamic() &&
        (wrapMode == kTextWrapShrink || wrapMode == kTextWrapGrow || wrapMode == kTextWrapBestFit))
        wrapMode = kTextWrapBox;
    // Anchors run row by row: 5 is column 2 and row 1, right and middle. Values outside 0 to 8
    // count as top left.
    const int column = anchor >= 0 && anchor <= 8 ? anchor % 3 : 0;
    if (wrapMode == kTextWrapNone)
        box = Vector2f(std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    const int S = size ? size : font->GetFontSize();
    vertices.resize(size_t(4) * size_t(ClampedTextLength(text.Length())) + 4);

    TextLayoutSettings settings;
    settings.color = color;
    settings.size = S;
    settings.extents = box;
    settings.richText = richText;
    settings.style = style;
    settings.lineSpacing = 1.0f;
    settings.alignment = column;
    settings.tabSize = 4;
    settings.pixelCorrect = false;

    // The size search: shrink until it fits, grow while it fits, or decide by the first try.
    // A size whose characters do not fit the font's texture does not fit either; the texture
    // error it gives is logged once for the whole search.
    struct TextureErrorOnce
    {
        Font& font;
        explicit TextureErrorOnce(Font& f) : font(f) { font.BeginTextureErrorOnce(); }
        ~TextureErrorOnce() { font.EndTextureErrorOnce(); }
    } textureErrorOnce(*font);
    int current = S;
    int attempt = 0;
    int mode = wrapMode;
    bool settled = false;
    for (;;)
    {
        settings.scale = S != 0 && current != 0 ? float(current) / float(S) : 1.0f;
        TextLayout layout(text.Data(), text.Length(), *font, settings, vertices);
        // When a fit is required, a box too short for one line fails before anything is laid out.
        // Grow's first try does not require it, since that layout is used even if it does not fit.
        bool fitRequired = false;
        if (mode == kTextWrapShrink || mode == kTextWrapBestFit)
            fitRequired = true;
        else if (mode == kTextWrapGrow)
            fitRequired = attempt > 0;
        const bool fitted = layout.LayoutText(fitRequired) && layout.AreCharactersInTexture();
        bool produce = false;
        if (mode == kTextWrapBestFit)
        {
            // The first try only picks a direction. If 14 fits, growing starts at 15, and attempt
            // is already 1, so a failing 15 falls back to 14.
            mode = fitted ? kTextWrapGrow : kTextWrapShrink;
            current += fitted ? 1 : -1;
            if (mode == kTextWrapShrink && current <= 0)
                return false;
            ++attempt;
            continue;
        }
        if (mode == kTextWrapShrink)
        {
            if (fitted)
                produce = true;
            else if (--current <= 0)
                return false;
        }
        else if (mode == kTextWrapGrow && !settled)
        {
            // A text that fits at every size (an empty one) stops growing at the largest
            // size a glyph can be made at.
            if (fitted && current < kMaxGrownSize)
                ++current;
            else if (fitted)
                produce = true;
            else if (attempt == 0)
                produce = true;
            else
            {
                // The failed try has overwritten the vertices, so the last size that fitted is
                // laid out again and accepted without another test.
                --current;
                settled = true;
            }
        }
        else
            produce = true;
        ++attempt;
        if (!produce)
            continue;

        int row = anchor >= 0 && anchor <= 8 ? anchor / 3 : 0;
        if (layout.GetBaseLineHeight() > box.y && row > 0)
            row = 0;
        const Rectf rect = layout.GetTextRect();
        extents = box;
        if (wrapMode == kTextWrapNone)
            extents = Vector2f(std::floor(rect.width + 0.5f), std::floor(rect.height + 0.5f));
        const float W = extents.x, H = extents.y;
        const float D = std::max(H - rect.height, 0.0f);
        // The layout has already centred its lines on x 0 or ended them there, so the column adds
        // half or all of the width before the pivot is taken off. For y, a box 100 high with text
        // 40 high, middle row and pivot 0.5 gives 30 - 50 = -20, and the text spans 20 to -20 once
        // negated.
        const float ox = (column == 0 ? 0 : column == 1 ? W / 2 : W) - W * pivot.x;
        const float oy = (row == 0 ? 0 : row == 1 ? D / 2 : D) - H * (1 - pivot.y);
        for (TextVertex& v : vertices)
        {
            v.x += ox;
            v.y = -(oy + v.y);
        }
        const std::vector<Vector2f>& cursors = layout.GetCursorPositions();
        const std::vector<float>& advances = layout.GetAdvances();
        const std::vector<int>& starts = layout.GetLineStarts();
        const std::vector<float>& heights = layout.GetLineHeights();
        // The arrays report memory they could not get instead of throwing: the record then stays
        // invalid rather than being written past its end (a crash).
        if (!characters.resize(cursors.size()) || !lines.resize(starts.size()))
            return false;
        for (size_t k = 0; k < cursors.size(); ++k)
            characters[k] = TextCharacterRecord{cursors[k].x + ox, -(oy + cursors[k].y), advances[k]};
        for (size_t k = 0; k < starts.size(); ++k)
            lines[k] = TextLineRecord{starts[k], int32_t(std::clamp(heights[k], -1e9f, 1e9f))};
        vertexCount = layout.GetVertexCount();
        valid = true;
        return true;
    }
}
