// The scripts' text generator record: box placement by anchor and pivot, the no-limit mode's
// extents, the size searches of the fitting modes, and the colour conversion.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Runtime/Text/TextGenerator.h"
#include "Text/TextTestSupport.h"

namespace
{
struct TextGeneratorTests : TextFixture
{
    bool Populate(TextGenerator& generator, Font* font, const char* text, int wrapMode, int anchor,
                  Vector2f box, Vector2f pivot = {0, 1}, int size = 0)
    {
        return generator.Populate(UTF16String(text), font, ColorRGBA(255, 255, 255, 255), size, 0, false,
                                  wrapMode, anchor, box, pivot);
    }
    // The size the layout used: the advance of the first character of a dynamic font.
    float FirstAdvance(const TextGenerator& generator) { return generator.characters[0].advance; }
};

TEST_F(TextGeneratorTests, NoFontGivesNoResult)
{
    TextGenerator generator;
    EXPECT_FALSE(Populate(generator, nullptr, "x", 0, 0, {100, 100}));
    EXPECT_FALSE(generator.valid);
}

TEST_F(TextGeneratorTests, AnchorAndPivotPlaceTheBlock)
{
    Font* font = BoxFont();
    struct Case
    {
        int anchor;
        Vector2f pivot;
        Vector2f firstCursor; // after the flip: y up
    } cases[] = {
        {0, {0, 1}, {0, 0}},
        {4, {0.5f, 0.5f}, {-10, 6}}, // 20 x 12 text centred on the origin of a 100 x 50 box
        {8, {0, 1}, {80, -38}},
        {6, {0, 0}, {0, 12}},
    };
    for (const Case& c : cases)
    {
        TextGenerator generator;
        ASSERT_TRUE(Populate(generator, font, "ab", 0, c.anchor, {100, 50}, c.pivot)) << c.anchor;
        EXPECT_FLOAT_EQ(generator.characters[0].x, c.firstCursor.x) << c.anchor;
        EXPECT_FLOAT_EQ(generator.characters[0].y, c.firstCursor.y) << c.anchor;
        EXPECT_EQ(generator.vertexCount, 12);
        ASSERT_EQ(generator.lines.size(), 1u);
        EXPECT_EQ(generator.lines[0].height, 12);
        // The result's arrays are the text code's memory.
        EXPECT_EQ(generator.vertices.label(), kMemUTF16String);
        EXPECT_EQ(generator.characters.label(), kMemUTF16String);
        EXPECT_EQ(generator.lines.label(), kMemUTF16String);
    }
}

TEST_F(TextGeneratorTests, TheFreeModeReportsTheTextsRoundedSize)
{
    Font* font = BoxFont();
    font->AddCharacterInfo('h', Rectf(), Rectf(0, 0, 1, -1), 0.5f, false, 0, 0);
    font->SetLineSpacing(12.6f);
    TextGenerator generator;
    ASSERT_TRUE(Populate(generator, font, std::string(119, 'h').c_str(), 1, 0, {10, 10}));
    // 119 half-pixel advances: 59.5 rounds to 60; 12.6 to 13.
    EXPECT_FLOAT_EQ(generator.extents.x, 60);
    EXPECT_FLOAT_EQ(generator.extents.y, 13);
}

TEST_F(TextGeneratorTests, FittingModesSearchTheSize)
{
    Font* font = DynamicFont(TextTest::kSansPath, 16);
    // The width of "MMMM" at each size, to build boxes that fit up to a known size.
    auto widthAt = [&](int size)
    {
        TextGenerator g;
        EXPECT_TRUE(Populate(g, font, "MMMM", 1, 0, {0, 0}, {0, 1}, size));
        return g.extents.x;
    };
    const float fitsTen = (widthAt(10) + widthAt(11)) / 2;
    const float fitsThirteen = (widthAt(13) + widthAt(14)) / 2;
    // Room for one line of sizes up to 16 but not for two of size 10 or more: a text that
    // wraps does not fit.
    const float kOneLine = 1.15f * 16 * 1.05f;
    auto sizeOf = [&](const TextGenerator& g)
    {
        // The first glyph's quad (its height and its line's offset) differs at every size.
        for (int size = 1; size < 40; ++size)
        {
            TextGenerator probe;
            Populate(probe, font, "MMMM", 0, 0, g.extents, {0, 1}, size);
            if (probe.vertices[0].y - probe.vertices[3].y == g.vertices[0].y - g.vertices[3].y &&
                probe.characters[4].x == g.characters[4].x)
                return size;
        }
        return -1;
    };
    TextGenerator shrink, grow, staticGrow;
    ASSERT_TRUE(Populate(shrink, font, "MMMM", 2, 0, {fitsTen, kOneLine}, {0, 1}, 14));
    EXPECT_EQ(sizeOf(shrink), 10);
    ASSERT_TRUE(Populate(grow, font, "MMMM", 3, 0, {fitsThirteen, kOneLine}, {0, 1}, 10));
    EXPECT_EQ(sizeOf(grow), 13);
    TextGenerator best;
    ASSERT_TRUE(Populate(best, font, "MMMM", 4, 0, {fitsThirteen, kOneLine}, {0, 1}, 10));
    EXPECT_EQ(sizeOf(best), 13);
    // Nothing fits a box too narrow for one character at size 1: no result.
    TextGenerator never;
    EXPECT_FALSE(Populate(never, font, "MMMM", 2, 0, {0.5f, 0.5f}, {0, 1}, 5));
    EXPECT_FALSE(never.valid);
    // A static font lays out once at the given size whatever the mode.
    Font* box = BoxFont();
    ASSERT_TRUE(Populate(staticGrow, box, "ab", 3, 0, {1000, 1000}));
    EXPECT_FLOAT_EQ(staticGrow.characters[1].x, 10);
}

TEST_F(TextGeneratorTests, GrowingStopsAtTheLastSizeWhoseCharactersFitTheTexture)
{
    // In a box of unbounded height the text always fits its box: the size grows until the
    // characters of a size no longer fit the font's texture, and that size does not fit.
    Font* font = DynamicFont(TextTest::kSansPath, 16);
    TextGenerator grow;
    ASSERT_TRUE(Populate(grow, font, "MW", 3, 0, {1e6f, std::numeric_limits<float>::max()}, {0, 1}, 1500));
    size_t textureErrors = 0;
    for (const std::string& line : log.GetLines())
        textureErrors += line.find("Failed to generate dynamic font texture") != std::string::npos;
    EXPECT_EQ(textureErrors, 1u) << "one texture error for the whole search";
    EXPECT_GT(FirstAdvance(grow), 1500 * 0.8f) << "it grew from 1500";
    EXPECT_LT(FirstAdvance(grow), 2500 * 0.8f) << "and stopped long before the largest size";
    // The result's characters are in the texture: their quads cover some of it.
    ASSERT_GE(grow.vertices.size(), 8u);
    for (int c = 0; c < 2; ++c)
    {
        float lo = 1, hi = 0;
        for (int k = 0; k < 4; ++k)
            lo = std::min(lo, grow.vertices[size_t(4 * c + k)].u),
            hi = std::max(hi, grow.vertices[size_t(4 * c + k)].u);
        EXPECT_GT(hi - lo, 0.1f) << c;
    }
}

TEST_F(TextGeneratorTests, ScriptColoursAreClampedAndRounded)
{
    EXPECT_EQ(ColorFromScriptFloats(2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f),
              ColorRGBA(255, 0, 0, 128));
    EXPECT_EQ(ColorFromScriptFloats(1.0f, 0.0f, 0.2f, 0.998f), ColorRGBA(255, 0, 51, 254));
}
} // namespace
