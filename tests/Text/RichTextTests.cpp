// The markup parser: tag recognition, values, quads and the nesting check that throws every
// run away; the colour parser's forms.
#include <gtest/gtest.h>

#include <array>

#include "Runtime/Text/RichText.h"
#include "Text/TextTestSupport.h"

namespace
{
// Returns the runs of one markup text. The literal is turned into UTF-16 units first, so positions
// and lengths count those units, and a text whose tags are rejected gives an empty vector.
std::vector<TextFormatChange> Parse(const char* text, float scale = 1.0f)
{
    const std::vector<UTF16> units = TextTest::Units(text);
    std::vector<TextFormatChange> runs;
    RichText::Parse(units.data(), int(units.size()), runs, scale);
    return runs;
}

struct RunCase
{
    const char* text;
    // (position, length, flags) of every run, in order.
    std::vector<std::array<int, 3>> runs;
};

// A run covers the tag itself, not the text it applies to. In "a<b>bold</b>c" the opening tag
// starts at 1 and takes 3 units, the letters fill 4 to 7, and the closing tag starts at 8 with 4
// units. The quad tag takes 23 units, and its closing run has length 0 at the same position
// because the text holds no closing tag for it.
TEST(RichText, TagsBecomeRunsOrNothingWhenTheyDoNotNest)
{
    const RunCase cases[] = {
        {"a<b>bold</b>c", {{1, 3, kFormatBold}, {8, 4, kFormatBold | kFormatClose}}},
        {"<I>x</i>", {{0, 3, kFormatItalic}, {4, 4, kFormatItalic | kFormatClose}}},
        {"<color=red>x</color>", {{0, 11, kFormatColor}, {12, 8, kFormatColor | kFormatClose}}},
        {"<b><i>x</i></b>",
         {{0, 3, kFormatBold}, {3, 3, kFormatItalic}, {7, 4, kFormatItalic | kFormatClose},
          {11, 4, kFormatBold | kFormatClose}}},
        // Wrongly nested, unclosed, a stray close, an attribute name used as a tag.
        {"<b>x</i>", {}},
        {"<b>x", {}},
        {"x</b>", {}},
        {"<x>a", {}},
        // A closing tag with a value is no tag: the rest still nests.
        {"<color=red>x</color=red></color>",
         {{0, 11, kFormatColor}, {24, 8, kFormatColor | kFormatClose}}},
        // Not tags at all.
        {"a < b > c", {}},
        {"<", {}},
        {"<bold>", {}},
        // A quad closes itself.
        {"a<quad width=2 height=1>b", {{1, 23, kFormatQuad}, {1, 0, kFormatQuad | kFormatClose}}},
    };
    for (const RunCase& c : cases)
    {
        const std::vector<TextFormatChange> runs = Parse(c.text);
        // The count is asserted before the loop because the loop indexes the expected runs by k
        // and would read past their end if the parser returned more. For the cases with an empty
        // list this is the whole check.
        ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
        for (size_t k = 0; k < runs.size(); ++k)
        {
            EXPECT_EQ(runs[k].position, c.runs[k][0]) << c.text << " run " << k;
            EXPECT_EQ(runs[k].length, c.runs[k][1]) << c.text << " run " << k;
            EXPECT_EQ(runs[k].flags, c.runs[k][2]) << c.text << " run " << k;
        }
    }
}

TEST(RichText, ValuesSetColourSizeAndMaterial)
{
    // White is expected both for an unknown colour name and for runs that set no colour, so this
    // field alone does not tell the two apart.
    const ColorRGBA red(255, 0, 0, 255), white(255, 255, 255, 255);
    struct Case
    {
        const char* text;
        ColorRGBA color;
        int size;
        int material;
        // Multiplies the value of a size tag during the parse: 20 at 0.5 gives 10.
        float scale;
    } cases[] = {
        {"<color=#f00>x</color>", red, 0, 0, 1},
        {"<color=#FF0000FF>x</color>", red, 0, 0, 1},
        {"<color=\"red\">x</color>", red, 0, 0, 1},
        {"<color='RED'>x</color>", red, 0, 0, 1},
        {"<color=nosuch>x</color>", white, 0, 0, 1},
        {"<size=20>x</size>", white, 20, 0, 1},
        {"<size=20>x</size>", white, 10, 0, 0.5f},
        {"<material=3>x</material>", white, 0, 3, 1},
    };
    for (const Case& c : cases)
    {
        const std::vector<TextFormatChange> runs = Parse(c.text, c.scale);
        ASSERT_EQ(runs.size(), 2u) << c.text;
        EXPECT_EQ(runs[0].color, c.color) << c.text;
        EXPECT_EQ(runs[0].size, c.size) << c.text;
        EXPECT_EQ(runs[0].material, c.material) << c.text;
    }
}

TEST(RichText, QuadAttributesAreReadUnscaled)
{
    // At this scale of 0.5 a size tag would turn 20 into 10; the same value as a quad attribute
    // stays 20.
    const std::vector<TextFormatChange> runs =
        Parse("<quad material=2 size=20 color=#00ff00 x=0.5 y=0.25 width=0.5 height=0.75 junk=1>", 0.5f);
    ASSERT_EQ(runs.size(), 2u);
    // Compared for equality, not bit by bit: x, y, width, height and the unknown junk attribute
    // add no flag, and junk does not make the parser drop the tag.
    EXPECT_EQ(runs[0].flags, kFormatQuad | kFormatMaterial | kFormatSize | kFormatColor);
    EXPECT_EQ(runs[0].size, 20);
    EXPECT_EQ(runs[0].material, 2);
    EXPECT_EQ(runs[0].color, ColorRGBA(0, 255, 0, 255));
    EXPECT_FLOAT_EQ(runs[0].quadRect.x, 0.5f);
    EXPECT_FLOAT_EQ(runs[0].quadRect.y, 0.25f);
    EXPECT_FLOAT_EQ(runs[0].quadRect.width, 0.5f);
    EXPECT_FLOAT_EQ(runs[0].quadRect.height, 0.75f);
}

TEST(RichText, ColourForms)
{
    // Short forms repeat each digit, so the 8 of #f008 becomes 0x88, which is 136, while the 80 of
    // #0000ff80 is 128 as it stands. Without alpha digits alpha is 255. A wrong number of digits
    // or a character that is not hexadecimal gives opaque white.
    struct Case
    {
        const char* text;
        ColorRGBA expected;
    } cases[] = {
        {"#f00", {255, 0, 0, 255}},      {"#f008", {255, 0, 0, 136}},       {"#00FF00", {0, 255, 0, 255}},
        {"#0000ff80", {0, 0, 255, 128}}, {"#12345", {255, 255, 255, 255}}, {"#zzz", {255, 255, 255, 255}},
        {"#", {255, 255, 255, 255}},     {"Navy", {0, 0, 128, 255}},        {"lightblue", {173, 216, 230, 255}},
        {"", {255, 255, 255, 255}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RichText::ParseColour(c.text), c.expected) << c.text;
}
} // namespace
