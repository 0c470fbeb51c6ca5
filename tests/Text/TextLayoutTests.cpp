// The layout on a box-glyph font whose metrics can be worked out by hand: wrapping, tab
// stops, alignment, line spacing, kerning, markup (well-formed and not), the height limit.
#include "Text/TextTestSupport.h"

namespace
{
struct TextLayoutTests : TextFixture
{
    void SetUp() override
    {
        TextFixture::SetUp();
        font = BoxFont();
    }
    TextTest::Laid Lay(const char* text, float wrap = 0, int alignment = 0, bool pixelCorrect = false,
                       bool richText = false, float lineSpacing = 1, float height = 1e9f)
    {
        TextLayoutSettings settings;
        settings.extents = Vector2f(wrap, height);
        settings.alignment = alignment;
        settings.pixelCorrect = pixelCorrect;
        settings.richText = richText;
        settings.lineSpacing = lineSpacing;
        return TextTest::Layout(*font, text, settings);
    }
    Font* font = nullptr;
};

struct CursorCase
{
    const char* name;
    const char* text;
    float wrap;
    int index;    // a character of the text
    Vector2f pen; // its cursor position
};

TEST_F(TextLayoutTests, CursorPositions)
{
    const CursorCase cases[] = {
        {"second character", "ab", 0, 1, {10, 0}},
        {"after a space", "a b", 0, 2, {15, 0}},
        {"line feed", "ab\ncd", 0, 4, {10, 12}},
        {"tab from 5 to 8", ".\tx", 0, 2, {8, 0}},
        {"tab from 8 to 12", ",,\tx", 0, 3, {12, 0}},
        {"tab from 0 to 4", "\tx", 0, 1, {4, 0}},
        // Two 60-pixel words at width 100: the second starts the second line.
        {"word wrap", "aaaaaa bbbbbb", 100, 7, {0, 12}},
        {"word wrap keeps the word", "aaaaaa bbbbbb", 100, 12, {50, 12}},
        // One word wider than the width breaks before the character that crosses it.
        {"long word", "aaaaaaaaaaaa", 100, 10, {0, 12}},
        {"long word, before the break", "aaaaaaaaaaaa", 100, 9, {90, 0}},
        {"tab past the width wraps", "aaaaaaaaa\tb", 91, 10, {4, 12}},
        {"markup is skipped", "a<b>b</b>c", 0, 8, {20, 0}},
    };
    for (const CursorCase& c : cases)
    {
        const TextTest::Laid laid = Lay(c.text, c.wrap, 0, false, true);
        ASSERT_LT(size_t(c.index), laid.cursors.size()) << c.name;
        EXPECT_FLOAT_EQ(laid.cursors[size_t(c.index)].x, c.pen.x) << c.name;
        EXPECT_FLOAT_EQ(laid.cursors[size_t(c.index)].y, c.pen.y) << c.name;
    }
}

TEST_F(TextLayoutTests, TheFinishedLineExcludesItsTrailingSpace)
{
    // Centred: the first line (60 wide, the space left out) moves by -30.
    const TextTest::Laid laid = Lay("aaaaaa bbbbbb", 100, 1);
    EXPECT_FLOAT_EQ(laid.vertices[0].x, -30);
    ASSERT_GE(laid.lineStarts.size(), 2u);
    EXPECT_EQ(laid.lineStarts[0], 0);
    EXPECT_EQ(laid.lineStarts[1], 7);
    // The widest line counts up to where the wrapped word started.
    EXPECT_FLOAT_EQ(laid.rect.width, 65);
    EXPECT_FLOAT_EQ(laid.rect.height, 24);
}

TEST_F(TextLayoutTests, AlignmentMovesEachLineAroundZero)
{
    struct Case
    {
        const char* text;
        int alignment;
        bool pixelCorrect;
        float firstX; // left edge of the first quad
        float rectX;
    } cases[] = {
        {"abc", 0, false, 0, 0},
        {"abc", 1, false, -15, -15},
        {"abc", 2, false, -30, -30},
        {"W", 1, true, -50, -51},   // floor(-50.5 + 0.5) for the line, -(floor(50.5 + 0.5)) for the box
        {"W", 1, false, -50.5f, -50.5f},
    };
    for (const Case& c : cases)
    {
        const TextTest::Laid laid = Lay(c.text, 0, c.alignment, c.pixelCorrect);
        EXPECT_FLOAT_EQ(laid.vertices[0].x, c.firstX) << c.text << " alignment " << c.alignment;
        EXPECT_FLOAT_EQ(laid.rect.x, c.rectX) << c.text << " alignment " << c.alignment;
    }
}

TEST_F(TextLayoutTests, LineSpacingScalesTheLineHeight)
{
    const float spacings[] = {1, 2, 0.5f};
    for (float spacing : spacings)
    {
        const TextTest::Laid laid = Lay("a\nb\nc", 0, 0, false, false, spacing);
        EXPECT_FLOAT_EQ(laid.cursors[4].y, 24 * spacing) << spacing;
        EXPECT_FLOAT_EQ(laid.rect.height, 36 * spacing) << spacing;
        ASSERT_EQ(laid.lineHeights.size(), 3u);
        EXPECT_FLOAT_EQ(laid.lineHeights[1], 12 * spacing);
    }
}

TEST_F(TextLayoutTests, UnderAScaleTheSmallestSizeRunIsScaledAgain)
{
    // m_FontSize 16 and line spacing 16 at scale 0.5 give pixel size 8. A size tag is scaled by
    // the parse and its pixel size by the scale once more; a quad's size only by the latter.
    font->SetFontSize(16);
    font->SetLineSpacing(16);
    struct Case
    {
        const char* text;
        float scale;
        float baseLine;
    };
    const Case cases[] = {
        {"<size=20>a</size>", 0.5f, 5},
        {"<size=12>a</size>", 0.5f, 3},
        {"<quad size=4 x=0 y=0 width=1 height=1>", 0.5f, 2},
        {"<size=20>a</size>", 1.0f, 16},
        {"<size=0>a</size>", 0.5f, 8},
    };
    for (const Case& c : cases)
    {
        TextLayoutSettings settings;
        settings.extents = Vector2f(0, 1e9f);
        settings.richText = true;
        settings.scale = c.scale;
        UTF16String units(c.text);
        dynamic_array<TextVertex> out;
        TextLayout layout(units.Data(), units.Length(), *font, settings, out);
        layout.LayoutText(false);
        EXPECT_FLOAT_EQ(layout.GetBaseLineHeight(), c.baseLine) << c.text << " at " << c.scale;
    }
}

TEST_F(TextLayoutTests, AnEmptyTextIsOneLineEnd)
{
    const TextTest::Laid laid = Lay("");
    EXPECT_EQ(laid.vertices.size(), 4u);
    EXPECT_EQ(laid.vertexCount, 4);
    EXPECT_FLOAT_EQ(laid.cursors[0].x, 0);
    EXPECT_FLOAT_EQ(laid.rect.height, 12);
    EXPECT_FLOAT_EQ(laid.rect.width, 0);
}

TEST_F(TextLayoutTests, KerningAppliesAcrossSpacesByTheLowByte)
{
    font->GetKerningValuesForEdit()[Font::KerningPair('A', 'V')] = -3;
    EXPECT_FLOAT_EQ(Lay("AV").cursors[2].x, 17);
    EXPECT_FLOAT_EQ(Lay("A V").vertices[8].x, 12);
    // U+0141 (not in the font: no advance) has the low byte 'A'.
    EXPECT_FLOAT_EQ(Lay("\xC5\x81V").vertices[4].x, -3);
    EXPECT_FLOAT_EQ(Lay("VA").cursors[2].x, 20);

    // A pair stored with codes above 255 is matched by its low bytes too, and the low bytes with
    // the high bit set (signed) sit beside the others in one table.
    font->GetKerningValuesForEdit().clear();
    font->GetKerningValuesForEdit()[Font::KerningPair(0x141, 0x156)] = -3; // low bytes 'A', 'V'
    font->GetKerningValuesForEdit()[Font::KerningPair(0xC1, 'V')] = -5;    // U+00C1, low byte 0xC1
    EXPECT_FLOAT_EQ(Lay("AV").cursors[2].x, 17);
    EXPECT_FLOAT_EQ(Lay("\xC5\x81V").vertices[4].x, -3);
    EXPECT_FLOAT_EQ(Lay("\xC3\x81V").vertices[4].x, -5) << "U+00C1 V";
    EXPECT_FLOAT_EQ(Lay("\xC7\x81V").vertices[4].x, -5) << "U+01C1 V";
}

TEST_F(TextLayoutTests, HalfPixelAdvancesAccumulateUnlessPixelCorrect)
{
    font->AddCharacterInfo('h', Rectf(), Rectf(0, 0, 1, -1), 0.5f, false, 0, 0);
    EXPECT_FLOAT_EQ(Lay("hhhh").cursors[4].x, 2);
    // Rounded per character: floor(0.5 + 0.5) = 1 each.
    EXPECT_FLOAT_EQ(Lay("hhhh", 0, 0, true).cursors[4].x, 4);
}

TEST_F(TextLayoutTests, MarkupIsSkippedWhenItNestsAndDrawnWhenItDoesNot)
{
    // a<b>bold</b>c: the tags' quads collapse, the letters advance.
    TextTest::Laid laid = Lay("a<b>bold</b>c", 0, 0, false, true);
    EXPECT_FLOAT_EQ(laid.cursors[12].x, 50);
    for (int k : {1, 2, 3, 8, 9, 10, 11})
        EXPECT_FLOAT_EQ(laid.vertices[size_t(4 * k)].x, laid.vertices[size_t(4 * k + 1)].x) << k;
    // <b>x</i> does not nest: every character is drawn, the tags included.
    laid = Lay("<b>x</i>", 0, 0, false, true);
    EXPECT_FLOAT_EQ(laid.cursors[8].x, 80);
    // Without rich text the tags are text.
    EXPECT_FLOAT_EQ(Lay("<b>x</b>").cursors[8].x, 80);
}

TEST_F(TextLayoutTests, ColourTagsColourTheirCharacters)
{
    const TextTest::Laid laid = Lay("a<color=#00ff00>b</color>c", 0, 0, false, true);
    EXPECT_EQ(laid.vertices[0].color, ColorRGBA(255, 255, 255, 255));
    EXPECT_EQ(laid.vertices[4 * 16].color, ColorRGBA(0, 255, 0, 255));
    EXPECT_EQ(laid.vertices[4 * 25].color, ColorRGBA(255, 255, 255, 255));
}

TEST_F(TextLayoutTests, TooManyMaterialsAreReportedAndDrawWithTheFirst)
{
    TextLayoutSettings settings;
    settings.richText = true;
    settings.extents = Vector2f(0, 1e9f);
    UTF16String text("<material=9>x</material>");
    dynamic_array<TextVertex> vertices;
    TextLayout layout(text.Data(), text.Length(), *font, settings, vertices);
    layout.LayoutText(false);
    EXPECT_TRUE(Logged("Only 8 materials are allowed per TextMesh."));
    EXPECT_EQ(layout.GetMaterialCount(), 1);
    EXPECT_EQ(layout.GetIndices(0).size(), 6u);
}

TEST_F(TextLayoutTests, TheHeightLimitStopsTheLayout)
{
    // Room for two lines of 12: the third line's characters are not laid out.
    const TextTest::Laid laid = Lay("a\nb\nc", 0, 0, false, false, 1, 25);
    EXPECT_FALSE(laid.complete);
    EXPECT_EQ(laid.lineStarts.size(), 2u);
    // Wrapped text stops at the word that would start the line past the limit.
    const TextTest::Laid wrapped = Lay("aaaa bbbb cccc", 50, 0, false, false, 1, 25);
    EXPECT_FALSE(wrapped.complete);
    EXPECT_EQ(wrapped.vertexCount, 4 * 10);
    // A limit below one line fails the fit check.
    TextLayoutSettings settings;
    settings.extents = Vector2f(0, 5);
    UTF16String text("a");
    dynamic_array<TextVertex> vertices;
    TextLayout layout(text.Data(), text.Length(), *font, settings, vertices);
    EXPECT_FALSE(layout.LayoutText(true));
}

TEST_F(TextLayoutTests, VeryLongTextsStopAtTheSixteenBitIndexLimit)
{
    std::string text(20000, 'a');
    const TextTest::Laid laid = Lay(text.c_str());
    EXPECT_EQ(laid.cursors.size(), 16383u);
    EXPECT_EQ(laid.vertices.size(), 4u * 16383u);
}
} // namespace
