// The font asset: character mapping with case conversion, the two lookups, overrides on static
// fonts, the stored form, and the awake steps.
#include <cmath>
#include <cstring>

#include "Text/TextTestSupport.h"

namespace
{
// Builds fonts entry by entry, without a font file, and checks which entry a lookup returns by its
// width. Tests either start from the two-letter static font made here or reset a bare font and
// fill it themselves. Entries go in through AddCharacterInfo, or straight into the rect list,
// which then needs RebuildCharacterLookup before it is queried. Fields that count as loaded data
// take effect at AwakeAfterLoad, so those tests set everything first and awake last.
struct FontTests : TextFixture
{
    Font* StaticFont(int convertCase)
    {
        Font* font = static_cast<Font*>(Make(ClassID_Font));
        font->Reset();
        font->SetConvertCase(convertCase);
        // The widths 8 and 6 differ on purpose: they tell which of the two letters a converted
        // character ended up at.
        font->AddCharacterInfo('A', Rectf(0.1f, 0, 0.1f, 0.1f), Rectf(0, 0, 8, -8), 8, false, 0, 0);
        font->AddCharacterInfo('a', Rectf(0.2f, 0, 0.1f, 0.1f), Rectf(0, 0, 6, -6), 6, false, 0, 0);
        return font;
    }
};

TEST_F(FontTests, CaseConversionMapsThroughTheLowByte)
{
    struct Case
    {
        // Mode 0 looks the code up unchanged, 1 goes to upper case and 2 to lower case, so 'a' in
        // mode 1 gives 8, the width of 'A'.
        int convertCase;
        // 0x141 has the low byte 0x41, which is 'A': mode 1 finds it with width 8, while mode 0
        // keeps the full code and finds nothing.
        int character;
        float width; // 0: not found
    } cases[] = {
        {0, 'a', 6},   {0, 'A', 8},   {1, 'a', 8},   {1, 'A', 8}, {2, 'A', 6},
        {1, 0x141, 8}, {1, 0xE9, 0},  {0, 0x141, 0}, {2, 'z', 0},
    };
    for (const Case& c : cases)
    {
        Font* font = StaticFont(c.convertCase);
        EXPECT_FLOAT_EQ(font->GetCharacterWidth(c.character), c.width)
            << "mode " << c.convertCase << " character " << c.character;
        EXPECT_EQ(font->HasCharacter(c.character), c.width != 0) << "character " << c.character;
    }
}

TEST_F(FontTests, RebuildGivesUnindexedRectsTheirPositionAndKeepsTheFirstOfEqualEntries)
{
    Font* font = static_cast<Font*>(Make(ClassID_Font));
    font->Reset();
    // Edits through this reference do not pass through AddCharacterInfo, so the lookups are only
    // queried after the rebuild below.
    std::vector<CharacterInfo>& rects = font->GetCharacterRectsForEdit();
    CharacterInfo info;
    info.width = 3; // index -1: its position, 0
    rects.push_back(info);
    info.index = 'x', info.width = 4;
    rects.push_back(info);
    info.width = 5; // the same index and no override: the later one wins in the direct table
    rects.push_back(info);
    // 300 lies beyond the direct table, so this pair exercises the sorted list, where the rule for
    // duplicates is the opposite one.
    info.index = 300, info.width = 7;
    rects.push_back(info);
    info.width = 9; // equal in the sorted list: the first one stays
    rects.push_back(info);
    font->RebuildCharacterLookup();
    // The position is written into the rect itself, not just used as a lookup key.
    EXPECT_EQ(font->GetCharacterRects()[0].index, 0u);
    EXPECT_FLOAT_EQ(font->GetCharacterWidth(0), 3);
    EXPECT_FLOAT_EQ(font->GetCharacterWidth('x'), 5);
    EXPECT_FLOAT_EQ(font->GetCharacterWidth(300), 7);
}

TEST_F(FontTests, OverridesOnAStaticFontAreReportedAndDropped)
{
    Font* font = StaticFont(0);
    font->AddCharacterInfo('B', Rectf(), Rectf(0, 0, 1, -1), 11, false, 20, 0);
    // Size 20 and style 1 are both dropped, so the plain 'A' answers with 8.
    EXPECT_FLOAT_EQ(font->GetCharacterWidth('A', 20, 1), 8);
    EXPECT_TRUE(Logged("Font size and style overrides are only supported for dynamic fonts."));
    // An entry made at size 20 is only found at size 20, which a static font never asks for.
    EXPECT_FALSE(font->HasCharacterInTexture('B', 0, 0));
}

TEST_F(FontTests, SizedEntriesAreFoundAtTheirSizeAndTheFontsOwnSizeIsNoOverride)
{
    Font* font = static_cast<Font*>(Make(ClassID_Font));
    font->Reset();
    font->SetConvertCase(kDynamicFontConvertCase);
    // Set before the entries are added, because an entry's size is compared with it: 20 becomes 0,
    // 14 stays.
    font->SetFontSize(20);
    font->AddCharacterInfo('q', Rectf(), Rectf(0, 0, 1, -1), 12, false, 14, 0);
    font->AddCharacterInfo('r', Rectf(), Rectf(0, 0, 1, -1), 13, false, 20, 0); // stored as size 0
    EXPECT_FALSE(font->HasCharacterInTexture('q', 0, 0));
    EXPECT_TRUE(font->HasCharacterInTexture('q', 14, 0));
    EXPECT_TRUE(font->HasCharacterInTexture('r', 0, 0));
    EXPECT_TRUE(font->HasCharacterInTexture('r', 20, 0));
    // The size matches the font's own, but the style still counts as an override.
    EXPECT_FALSE(font->HasCharacterInTexture('r', 20, kFontStyleBold));
    // A dynamic font has every printable character, made on demand.
    EXPECT_TRUE(font->HasCharacter(0x4E2D));
    EXPECT_FALSE(font->HasCharacter(31));
    // Spacing scales with the requested size over the font's own: 40 / 20 = 2.
    EXPECT_FLOAT_EQ(font->GetLineSpacing(40), 2 * font->GetLineSpacingField());
}

TEST_F(FontTests, NamesCanOnlyBeSetOnDynamicFonts)
{
    Font* font = StaticFont(0);
    font->SetFontNames({"Other"});
    EXPECT_TRUE(Logged("Font.names can only be set for dynamic fonts."));
    EXPECT_TRUE(font->GetFontNames().empty());
}

TEST_F(FontTests, StoredFormRoundTripsAndTruncatesTheSize)
{
    Font* font = StaticFont(1);
    font->SetName("Boxes");
    font->SetFontSize(12);
    font->GetKerningValuesForEdit()[Font::KerningPair('A', 'V')] = -2.5f;
    // Written through the edit accessor because SetFontNames refuses a font that is not dynamic.
    font->GetFontNamesForEdit() = {"One", "Two"};
    dynamic_array<uint8_t> bytes = TextTest::WriteToBytes(*font);

    Font* copy = static_cast<Font*>(Make(ClassID_Font));
    TextTest::ReadFromBytes(*copy, bytes);
    copy->AwakeAfterLoad(1);
    EXPECT_STREQ(copy->GetName(), "Boxes");
    EXPECT_EQ(copy->GetConvertCase(), 1);
    EXPECT_EQ(copy->GetFontSize(), 12);
    // The answer 8 needs both the entries and the case mode to survive: 'a' is mapped to 'A'.
    EXPECT_FLOAT_EQ(copy->GetCharacterWidth('a'), 8);
    EXPECT_FLOAT_EQ(copy->GetKerningValues().at(Font::KerningPair('A', 'V')), -2.5f);
    EXPECT_EQ(copy->GetFontNames(), (std::vector<std::string>{"One", "Two"}));

    // The size is stored as a float and read back toward zero: find its bytes by a change of
    // size and store 12.9 there.
    font->SetFontSize(0);
    dynamic_array<uint8_t> plain = TextTest::WriteToBytes(*font);
    font->SetFontSize(1234567);
    const dynamic_array<uint8_t> marked = TextTest::WriteToBytes(*font);
    // Offsets can only be compared if the size change leaves the layout alone.
    ASSERT_EQ(plain.size(), marked.size());
    size_t at = 0;
    while (at < plain.size() && plain[at] == marked[at])
        ++at;
    ASSERT_LT(at, plain.size());
    // The first differing byte may lie inside the float, so step back to its four-byte boundary.
    at -= at % 4;
    const float stored = 12.9f;
    memcpy(&plain[at], &stored, 4);
    TextTest::ReadFromBytes(*copy, plain);
    // Rounding to nearest would give 13.
    EXPECT_EQ(copy->GetFontSize(), 12);
}

TEST_F(FontTests, OldPixelScaleIsConvertedOnLoad)
{
    Font* font = StaticFont(0);
    Texture2D* texture = static_cast<Texture2D*>(Make(ClassID_Texture2D));
    texture->Reset();
    // The texture's side is the divisor in the conversion, so it must exist before the awake.
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatAlpha8, 0, 1));
    font->SetTexture(PPtr<Texture>(texture));
    font->SetPixelScale(-8); // old data: the scale becomes 8 / 64
    font->SetLineSpacing(1.5f);
    font->AwakeAfterLoad(1);
    EXPECT_FLOAT_EQ(font->GetPixelScale(), 0.125f);
    // The line spacing is multiplied by the old scale's magnitude: 1.5 x 8 = 12.
    EXPECT_FLOAT_EQ(font->GetLineSpacingField(), 12);
    // The advance is divided by the new scale: 8 / 0.125 = 64. The rectangle below still comes
    // back as 8 by -8.
    EXPECT_FLOAT_EQ(font->GetCharacterWidth('A'), 64);
    Rectf vert, uv;
    bool flipped;
    font->GetCharacterRenderInfo('A', 0, 0, vert, uv, flipped);
    EXPECT_EQ(vert, Rectf(0, 0, 8, -8));
}

TEST_F(FontTests, ADynamicFontWithoutNamesIsToldSoAndUsesArial)
{
    Font* font = static_cast<Font*>(Make(ClassID_Font));
    font->Reset();
    font->SetConvertCase(kDynamicFontConvertCase);
    font->AwakeAfterLoad(1);
    EXPECT_TRUE(Logged("Font does not contain font names!"));
    // The fallback is stored in the font's own name list.
    EXPECT_EQ(font->GetFontNames(), (std::vector<std::string>{"Arial"}));
}
} // namespace
