/*
 * Places text glyph by glyph into four vertices per character, and gathers index lists per
 * material, cursor positions, advances and line records. LayoutText first calls Prepare, which
 * resets the state, parses the markup and has the font cache the glyphs. Run then walks the
 * characters, lets ApplyRuns change the format stack, and hands each one to Tab, Space, LineEnd or
 * Character. These share the pen, whose y grows downward, and the marks for the current line and
 * word. Character i owns vertices 4i to 4i + 3, so placed text can be shifted by index when a line
 * wraps or is aligned.
 */
#include "Runtime/Text/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Text/Font.h"

namespace
{
void AppendIndices(dynamic_array<uint16_t>& indices, const uint16_t (&quad)[6])
{
    for (uint16_t index : quad)
        indices.push_back(index);
}
} // namespace

// Vertex indices are 16 bit, and there is one extra slot for the implied line end. 16382
// characters need 4 * 16382 + 4 = 65532 vertices; one more needs 65536, so longer text is cut. The
// 64-bit product keeps a huge length from overflowing the test.
int ClampedTextLength(int length)
{
    if (length < 0)
        return 0;
    return 4 * int64_t(length) + 4 > 65535 ? 16382 : length;
}

TextLayout::TextLayout(const UTF16* text, int length, Font& font, const TextLayoutSettings& settings,
                       dynamic_array<TextVertex>& output)
    : m_Text(text, length), m_Font(font), m_Settings(settings), m_Vertices(output)
{
    if (m_Settings.tabSize < 1)
        m_Settings.tabSize = 1; // a tab stop every pixel rather than a division by zero
    m_Count = ClampedTextLength(m_Text.Length());
    // Sizes read from a file may be anything: keep the pixel size within what a glyph can be.
    const float size = std::clamp(m_Settings.scale * float(m_Settings.size ? m_Settings.size : font.GetFontSize()),
                                  -65536.0f, 65536.0f);
    m_PixelSize = size > 0 ? int(std::floor(size + 0.5f)) : int(std::ceil(size - 0.5f));
}

float TextLayout::Round(float v) const
{
    return m_Settings.pixelCorrect ? std::floor(v + 0.5f) : v;
}

float TextLayout::LineHeightOf(int size) const
{
    return Round(m_Font.GetLineSpacing(size) * m_Settings.lineSpacing);
}

void TextLayout::SetIndexStorage(int material, uint16_t* storage, size_t capacity)
{
    if (material < 0 || material >= kMaxTextMaterials || !storage)
        return;
    m_Indices[material].assign_external(storage, capacity);
    m_Indices[material].resize(0);
}

// Returns whether the box holds at least one base line; the state is ready for Run either way.
bool TextLayout::Prepare()
{
    m_Runs.clear();
    if (m_Settings.richText)
        RichText::Parse(m_Text.Data(), m_Count, m_Runs, m_Settings.scale);
    m_MaterialCount = 1;
    for (TextFormatChange& run : m_Runs)
    {
        if (run.flags & kFormatClose)
            continue;
        if (run.flags & (kFormatMaterial | kFormatQuad))
        {
            // The material later indexes m_Indices in ApplyRuns and Character, so it must be in
            // range before Run starts; a bad one is reported and becomes 0.
            if (run.material >= kMaxTextMaterials || run.material < 0)
            {
                ErrorString(FormatString("Only %d materials are allowed per TextMesh.", kMaxTextMaterials).c_str());
                run.material = 0;
            }
            m_MaterialCount = std::max(m_MaterialCount, run.material + 1);
        }
        if (run.flags & kFormatSize)
        {
            // The parse already scaled the tag, and the smallest size is scaled once more; 0
            // keeps the layout's size. The product is rounded as the pixel size is (the rounding
            // of this product is left open) and held where the int conversion is defined.
            int pixels = m_PixelSize;
            if (run.size == 0)
                run.size = m_PixelSize;
            else
                pixels = int(
                    std::clamp(std::floor(float(run.size) * m_Settings.scale + 0.5f), -65536.0f, 65536.0f));
            m_SmallestRunSize = std::min(m_SmallestRunSize, pixels);
        }
    }
    // Closing runs carry the same size as their opening run.
    m_CharactersInTexture =
        m_Font.CacheFontForText(m_Text.Data(), m_Count, m_PixelSize, m_Settings.style, &m_Runs);

    // The smallest size in use sets the base height. With text at 20 and one size tag of 10 at
    // scale 1 it comes from size 10, and taller lines make up the difference as they finish.
    m_BaseLineHeight = Round(m_Font.GetLineSpacing(std::min(m_PixelSize, m_SmallestRunSize)) * m_Settings.lineSpacing);
    m_LineHeight = m_BaseLineHeight;
    m_PenX = m_PenY = 0;
    m_CharLineHeights.clear();
    m_CursorPositions.assign(size_t(m_Count) + 1, Vector2f(0, 0));
    m_Advances.assign(size_t(m_Count) + 1, 0.0f);
    m_Vertices.resize(size_t(4) * (size_t(m_Count) + 1));
    for (dynamic_array<uint16_t>& indices : m_Indices)
        indices.clear();
    m_LineStarts.clear();
    m_LineHeights.clear();
    m_Stack.assign(1, FormatEntry{m_Settings.style, m_Settings.color, m_PixelSize, 0});
    m_NextRun = 0;
    m_VertexCount = 0;
    m_LineStart = m_WordStart = 0;
    m_LineWidth = m_WordWidth = m_PendingSpace = m_LineEndX = m_WordStartX = 0;
    m_Widest = m_FirstLineOffset = 0;
    m_FirstLine = true;
    m_Previous = -1;
    return m_Settings.extents.y >= m_BaseLineHeight;
}

bool TextLayout::LayoutText(bool fitRequired)
{
    const bool fits = Prepare();
    if (fits || !fitRequired)
        return Run();
    return false;
}

// Gives an invisible character a quad of zero size at the pen and adds no indices, which keeps
// vertex and character positions in step.
void TextLayout::Collapsed(int index)
{
    const FormatEntry& top = m_Stack.back();
    for (int k = 0; k < 4; ++k)
        m_Vertices[size_t(4 * index + k)] = TextVertex{m_PenX, m_PenY, 0, top.color, 0, 0};
    m_VertexCount = std::max(m_VertexCount, 4 * index + 4);
}

// Moves vertices only; cursor positions stay put, unlike in MoveCharacters. The end index is
// included and held to the slot of the implied line end.
void TextLayout::MoveDown(int from, int to, float dy)
{
    if (dy == 0)
        return;
    const int last = std::min(to, m_Count);
    for (int i = from; i <= last; ++i)
        for (int k = 0; k < 4; ++k)
            m_Vertices[size_t(4 * i + k)].y += dy;
}

void TextLayout::MoveCharacters(int from, int to, float dx, float dy)
{
    const int last = std::min(to, m_Count);
    for (int i = from; i <= last; ++i)
    {
        for (int k = 0; k < 4; ++k)
        {
            m_Vertices[size_t(4 * i + k)].x += dx;
            m_Vertices[size_t(4 * i + k)].y += dy;
        }
        m_CursorPositions[size_t(i)].x += dx;
        m_CursorPositions[size_t(i)].y += dy;
    }
}

// Lines are laid out from x 0 and shifted once their width is known, so that x 0 becomes the
// centre or right edge. A centred width of 101 moves by -50.5, or by floor(-50.5 + 0.5) = -50 when
// pixel correct.
void TextLayout::AlignLine(int from, int count, float width)
{
    float dx = 0;
    if (m_Settings.alignment == 1)
        dx = m_Settings.pixelCorrect ? std::floor(-width / 2 + 0.5f) : -width / 2;
    else if (m_Settings.alignment == 2)
        dx = -width;
    if (dx != 0 && count > 0)
        MoveCharacters(from, from + count - 1, dx, 0);
}

// Takes every run that starts at or before i and moves i past its markup. It loops because
// adjacent tags become due as soon as i reaches them.
void TextLayout::ApplyRuns(int& i)
{
    while (m_NextRun < m_Runs.size() && m_Runs[m_NextRun].position <= i)
    {
        const TextFormatChange& run = m_Runs[m_NextRun++];
        const int first = std::max(i, run.position);
        const int end = run.position + run.length; // first index after the markup
        // Each markup character still gets a cursor, a quad and a line height. m_CharLineHeights
        // is filled by appending, so leaving one out would shift the height of every later
        // character.
        for (int k = first; k < end && k < m_Count; ++k)
        {
            m_CursorPositions[size_t(k)] = Vector2f(m_PenX, m_PenY);
            Collapsed(k);
            m_CharLineHeights.push_back(m_LineHeight);
        }
        i = std::min(std::max(i, end), m_Count);
        if (run.flags & kFormatClose)
        {
            if (m_Stack.size() > 1)
                m_Stack.pop_back();
            continue;
        }
        FormatEntry entry = m_Stack.back();
        entry.style |= run.flags & (kFormatBold | kFormatItalic);
        if (run.flags & kFormatColor)
            entry.color = run.color;
        if (run.flags & kFormatSize)
            entry.size = run.size;
        if (run.flags & (kFormatMaterial | kFormatQuad))
            entry.material = run.material;
        m_Stack.push_back(entry);
        if ((run.flags & kFormatQuad) && run.length > 0)
        {
            const int j = end;
            const int fontSize = m_Font.GetFontSize();
            const int s = entry.size ? entry.size : fontSize;
            const float ascent = m_Font.GetAscent();
            // The quad is as tall as the ascent scaled to the current size, and its width follows
            // the aspect of quadRect: ascent 16 at font size 16 and size 32 gives b = 32, and a
            // rectangle 1 by 0.5 gives t = 64.
            const float b = fontSize ? ascent * float(s) / float(fontSize) : ascent;
            const Rectf& q = run.quadRect;
            const float t = q.height != 0 ? b * (q.width / q.height) : 0;
            const float x = m_PenX, y = m_PenY;
            TextVertex* v = &m_Vertices[size_t(4 * (j - 1))];
            v[0] = TextVertex{x, y + ascent - b, 0, entry.color, q.x, q.y + q.height};
            v[1] = TextVertex{x + t, y + ascent - b, 0, entry.color, q.x + q.width, q.y + q.height};
            v[2] = TextVertex{x + t, y + ascent, 0, entry.color, q.x + q.width, q.y};
            v[3] = TextVertex{x, y + ascent, 0, entry.color, q.x, q.y};
            const float width = Round(t);
            m_PenX = x + width;
            m_LineWidth = m_PenX;
            m_LineHeight = std::max(m_LineHeight, t);
            const uint16_t base = uint16_t(4 * j);
            const uint16_t quad[6] = {uint16_t(base - 3), uint16_t(base - 2), uint16_t(base - 4),
                                      uint16_t(base - 2), uint16_t(base - 1), uint16_t(base - 4)};
            AppendIndices(m_Indices[entry.material], quad);
        }
    }
}

void TextLayout::Space(int i)
{
    const FormatEntry& top = m_Stack.back();
    Collapsed(i);
    const float advance = m_Font.GetCharacterWidth(32, top.size, top.style);
    m_Advances[size_t(i)] = advance;
    // The first space after a word marks where the line would end if it broke here, so trailing
    // spaces do not affect the alignment of a wrapped line.
    if (m_PendingSpace == 0)
        m_LineEndX = m_PenX;
    m_PendingSpace += advance;
    m_WordStart = i + 1;
    m_WordWidth = 0;
    m_PenX += advance;
    m_WordStartX = m_PenX;
}

void TextLayout::Tab(int i)
{
    if (m_PendingSpace == 0)
        m_LineEndX = m_PenX;
    m_PendingSpace = 0;
    const float tab = float(m_Settings.tabSize);
    // Goes to the next stop strictly after the pen: with stops every 4, a pen at 10 goes to 12 and
    // one at 12 goes to 16.
    const float next = tab * (std::floor(m_PenX / tab) + 1);
    // A stop beyond the box ends the line, and the new one starts at the first stop. An extents.x
    // of 0 or less means no width limit.
    if (m_Settings.extents.x > 0 && next > m_Settings.extents.x)
    {
        Collapsed(i);
        m_Advances[size_t(i)] = 0;
        AlignLine(m_LineStart, i - m_LineStart, m_LineWidth);
        m_LineStarts.push_back(m_LineStart);
        m_LineHeights.push_back(m_LineHeight);
        m_LineHeight = m_BaseLineHeight;
        m_PenY += m_BaseLineHeight;
        m_LineWidth = m_PenX = tab;
        m_LineStart = m_WordStart = i + 1;
        m_Widest = std::max(m_Widest, tab);
        return;
    }
    m_PenX = m_LineWidth = next;
    Collapsed(i);
    m_WordStart = i + 1;
    m_WordWidth = 0;
    m_WordStartX = m_PenX;
}

bool TextLayout::LineEnd(int i)
{
    Collapsed(i);
    m_Advances[size_t(i)] = 0;
    AlignLine(m_LineStart, i - m_LineStart + 1, m_LineWidth);
    float recorded;
    if (m_Font.IsDynamic() && m_FirstLine)
    {
        // A dynamic font's first line drops by the ascent times its growth over the font's line
        // spacing: ascent 16, spacing 20 and line height 40 give 16 * (2 - 1) = 16.
        const float spacing = m_Font.GetLineSpacingField();
        m_FirstLineOffset = spacing != 0 ? Round(m_Font.GetAscent() * (m_LineHeight / spacing - 1)) : 0;
        MoveDown(m_LineStart, i, m_FirstLineOffset);
        m_FirstLine = false;
        recorded = m_FirstLineOffset + m_BaseLineHeight;
    }
    else
    {
        if (m_LineHeight > m_BaseLineHeight)
            MoveDown(m_LineStart, i, m_LineHeight - m_BaseLineHeight);
        recorded = m_LineHeight;
        if (!m_FirstLine && m_LineHeight == m_BaseLineHeight && size_t(i) < m_CharLineHeights.size())
            recorded = m_CharLineHeights[size_t(i)];
    }
    m_PenY += recorded;
    m_LineStarts.push_back(m_LineStart);
    m_LineHeights.push_back(recorded);
    m_LineHeight = m_BaseLineHeight;
    m_Widest = std::max(m_Widest, m_LineWidth);
    // Stops when another base line would not fit, leaving the first line's offset out of the
    // count. With a box 50 high and lines of 20, the second line ends at 40, and 40 + 20 is too
    // much.
    if (m_PenY + m_BaseLineHeight - m_FirstLineOffset > m_Settings.extents.y)
        return false;
    m_PenX = m_LineWidth = m_PendingSpace = 0;
    m_LineStart = m_WordStart = i + 1;
    return true;
}

bool TextLayout::Character(int i, UTF16 c)
{
    const FormatEntry top = m_Stack.back();
    Rectf vert, uv;
    bool flipped = false;
    m_Font.GetCharacterRenderInfo(c, top.size, top.style, vert, uv, flipped);
    float advance = m_Font.GetCharacterWidth(c, top.size, top.style);
    if (m_Settings.pixelCorrect)
    {
        advance = Round(advance);
        vert = Rectf(Round(vert.x), Round(vert.y), Round(vert.width), Round(vert.height));
    }
    m_Advances[size_t(i)] = advance;

    const Font::KerningValues& kerning = m_Font.GetKerningValues();
    if (!kerning.empty() && m_Previous >= 0)
    {
        // The table compares only the low 8 bits of each character.
        const auto found = kerning.find(Font::KerningPair(uint16_t(m_Previous), uint16_t(c)));
        if (found != kerning.end())
        {
            float k = found->second;
            // Kerning is scaled from the font's size to the layout's: -2 at font size 16 becomes
            // -4 at 32. A size tag does not change it.
            if (m_PixelSize != 0 && m_Font.GetFontSize() != 0)
                k = Round(k * float(m_PixelSize) / float(m_Font.GetFontSize()));
            m_PenX += k;
        }
    }

    const float x = m_PenX, y = m_PenY;
    TextVertex* v = &m_Vertices[size_t(4 * i)];
    v[0] = TextVertex{x + vert.x, y - vert.y, 0, top.color, 0, 0};
    v[1] = TextVertex{x + vert.x + vert.width, y - vert.y, 0, top.color, 0, 0};
    v[2] = TextVertex{x + vert.x + vert.width, y - (vert.y + vert.height), 0, top.color, 0, 0};
    v[3] = TextVertex{x + vert.x, y - (vert.y + vert.height), 0, top.color, 0, 0};
    if (!flipped)
    {
        v[0].u = uv.x, v[0].v = uv.y + uv.height;
        v[1].u = uv.x + uv.width, v[1].v = uv.y + uv.height;
        v[2].u = uv.x + uv.width, v[2].v = uv.y;
        v[3].u = uv.x, v[3].v = uv.y;
    }
    else
    {
        // A flipped glyph exchanges the texture corners of vertices 0 and 2 and keeps those of 1
        // and 3, which mirrors its image across that diagonal.
        v[0].u = uv.x + uv.width, v[0].v = uv.y;
        v[1].u = uv.x + uv.width, v[1].v = uv.y + uv.height;
        v[2].u = uv.x, v[2].v = uv.y + uv.height;
        v[3].u = uv.x, v[3].v = uv.y;
    }
    m_VertexCount = std::max(m_VertexCount, 4 * i + 4);
    const uint16_t base = uint16_t(4 * i);
    const uint16_t quad[6] = {uint16_t(base + 1), uint16_t(base + 2), base,
                              uint16_t(base + 2), uint16_t(base + 3), base};
    AppendIndices(m_Indices[top.material], quad);
    if (size_t(i) < m_CharLineHeights.size())
        m_LineHeight = std::max(m_LineHeight, m_CharLineHeights[size_t(i)]);

    // The glyph is placed before the width test, so a wrap moves the whole current word with it.
    // In a box 100 wide, with the word starting at 80, pen 95 and advance 10, the sum 105
    // overflows; the word shifts left by 80 and the pen goes to 15.
    if (m_Settings.extents.x > 0 && m_PenX + advance > m_Settings.extents.x)
    {
        // With no break point earlier in the line, the word is split at this character.
        if (m_WordStart == m_LineStart)
        {
            m_WordStart = i;
            m_WordWidth = 0;
            m_LineEndX = m_WordStartX = m_PenX;
        }
        auto largest = [this](int from, int to, float fallback) {
            float h = 0;
            bool any = false;
            for (int k = from; k < to && size_t(k) < m_CharLineHeights.size(); ++k)
                h = std::max(h, m_CharLineHeights[size_t(k)]), any = true;
            return any ? h : fallback;
        };
        // Only characters that stay on the finished line count here; the word about to move sets
        // the height of the next line below.
        const float finished = largest(m_LineStart, m_WordStart, m_BaseLineHeight);
        if (m_Font.IsDynamic() && m_FirstLine)
        {
            const float spacing = m_Font.GetLineSpacingField();
            m_FirstLineOffset = spacing != 0 ? Round(m_Font.GetAscent() * (finished / spacing - 1)) : 0;
            MoveDown(m_LineStart, i, m_FirstLineOffset);
            m_PenY += m_FirstLineOffset;
            m_FirstLine = false;
        }
        else if (finished > m_BaseLineHeight)
        {
            MoveDown(m_LineStart, i, finished - m_BaseLineHeight);
            m_PenY += finished - m_BaseLineHeight;
        }
        m_LineHeight = largest(m_WordStart, i + 1, m_BaseLineHeight);
        m_LineStarts.push_back(m_LineStart);
        m_LineHeights.push_back(m_LineHeight);
        AlignLine(m_LineStart, m_WordStart - m_LineStart, m_LineEndX);
        m_Widest = std::max(m_Widest, m_WordStartX);
        m_PenY += m_LineHeight;
        if (m_PenY + m_LineHeight - m_FirstLineOffset > m_Settings.extents.y)
        {
            // Cuts the vertex count back to the end of the finished line, so the word that found
            // no room is not counted.
            m_VertexCount = 4 * m_WordStart;
            return false;
        }
        MoveCharacters(m_WordStart, i, -m_WordStartX, m_LineHeight);
        m_PenX -= m_WordStartX;
        m_LineWidth = m_WordWidth;
        m_LineStart = m_WordStart;
        m_WordStartX = 0;
        m_PendingSpace = 0;
    }
    m_WordWidth += advance;
    m_PenX += advance;
    m_LineWidth += advance + m_PendingSpace;
    m_PendingSpace = 0;
    m_Previous = c;
    return true;
}

bool TextLayout::Run()
{
    // Runs one step past the text: the extra step acts as a line feed and closes the last line.
    for (int i = 0; i <= m_Count; ++i)
    {
        ApplyRuns(i);
        m_CharLineHeights.push_back(LineHeightOf(m_Stack.back().size));
        m_CursorPositions[size_t(i)] = Vector2f(m_PenX, m_PenY);
        const UTF16 c = i == m_Count ? UTF16(10) : m_Text.Data()[i];
        if (c == 9)
            Tab(i);
        else if (c == 32)
            Space(i);
        else if (c == 10)
        {
            // LineEnd reports no room for a further line. After the last line none is needed, so
            // that counts as success; at a real line feed the rest of the text is left out.
            if (!LineEnd(i))
                return i == m_Count;
        }
        else if (!Character(i, c))
            return false;
    }
    return true;
}

Rectf TextLayout::GetTextRect() const
{
    const float w = Round(m_Widest);
    // The first line's drop is left out of the height, as in the fit tests.
    const float height = m_PenY - m_FirstLineOffset;
    switch (m_Settings.alignment)
    {
    case 1: return Rectf(m_Settings.pixelCorrect ? -std::floor(w / 2 + 0.5f) : -w / 2, 0, w, height);
    case 2: return Rectf(-w, 0, std::fabs(w), height);
    default: return Rectf(0, 0, w, height);
    }
}
