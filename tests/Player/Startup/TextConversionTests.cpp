/*
 * Exercises the UTF-8 to UTF-16 converters and the ASCII lowercasing helper on byte strings chosen
 * at the edges of the encoding. The low-level tests go through one helper that owns the target
 * buffer and reports the result code, the units written and the source bytes consumed, so each
 * case can state where conversion stopped. The count and array forms are called directly, because
 * they differ in how they treat bad and cut-off input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Player/Startup/TextConversion.h"

namespace
{
struct Conversion
{
    UTF8ConversionResult result;
    std::vector<uint16_t> units;
    size_t consumed;
};

Conversion Convert(const std::vector<uint8_t>& bytes, size_t room, bool lenient)
{
    // One unit beyond the room holds a marker; a converter that writes past its end changes it and
    // fails the check below.
    std::vector<uint16_t> target(room + 1, 0xBEEF);
    const uint8_t* source = bytes.data();
    uint16_t* out = target.data();
    Conversion c;
    c.result = ConvertUTF8toUTF16(&source, bytes.data() + bytes.size(), &out, target.data() + room, lenient);
    // The converter moves both pointers, so out marks the end of the written units and source the
    // first byte not consumed.
    c.units.assign(target.data(), out);
    c.consumed = size_t(source - bytes.data());
    EXPECT_EQ(target[room], 0xBEEF) << "wrote past the target end";
    return c;
}
} // namespace

TEST(TextConversionTests, ToLowerAsciiFoldsOnlyAsciiLetters)
{
    // '@' and '[' sit directly beside 'A' and 'Z' in ASCII, so a range that is off by one would
    // alter them.
    std::string text = "ABC xyZ[@]\xC4\xD6";
    ToLowerAscii(text);
    EXPECT_EQ(text, "abc xyz[@]\xC4\xD6");
}

TEST(TextConversionTests, ConvertsByTheReferenceRules)
{
    const struct
    {
        std::vector<uint8_t> bytes;
        bool lenient;
        UTF8ConversionResult result;
        std::vector<uint16_t> units;
        size_t consumed;
    } cases[] = {
        {{'A', 0xC3, 0xA9, 0xE2, 0x82, 0xAC}, false, kConversionOK, {0x41, 0xE9, 0x20AC}, 6},
        {{0xF0, 0x9F, 0x98, 0x80}, false, kConversionOK, {0xD83D, 0xDE00}, 4},
        {{'a', 0xC0, 0x80}, true, kSourceIllegal, {0x61}, 1},       // overlong
        {{'a', 0xED, 0xA0, 0x80}, true, kSourceIllegal, {0x61}, 1}, // encoded surrogate
        {{0xE0, 0x80, 0x80}, true, kSourceIllegal, {}, 0},
        {{0xF4, 0x90, 0x80, 0x80}, true, kSourceIllegal, {}, 0}, // beyond U+10FFFF
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, true, kSourceIllegal, {}, 0},
        {{0xC3, 0x28}, true, kSourceIllegal, {}, 0}, // bad trailing byte
        {{0x80}, true, kSourceIllegal, {}, 0},
        {{'a', 0xE2, 0x82}, true, kSourceExhausted, {0x61}, 1},
        {{0xEF, 0xBF, 0xBF}, false, kConversionOK, {0xFFFF}, 3},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Conversion c = Convert(cases[i].bytes, 8, cases[i].lenient);
        EXPECT_EQ(c.result, cases[i].result) << i;
        EXPECT_EQ(c.units, cases[i].units) << i;
        EXPECT_EQ(c.consumed, cases[i].consumed) << i;
    }
}

TEST(TextConversionTests, ATargetWithoutRoomStopsBeforeTheCodePoint)
{
    // 'a' fills one of two units and the emoji needs a surrogate pair, so neither half is written
    // and its four bytes stay unconsumed.
    Conversion c = Convert({'a', 0xF0, 0x9F, 0x98, 0x80}, 2, false);
    EXPECT_EQ(c.result, kTargetExhausted);
    EXPECT_EQ(c.units, std::vector<uint16_t>{0x61});
    EXPECT_EQ(c.consumed, 1u);
    c = Convert({'a', 'b'}, 1, false);
    EXPECT_EQ(c.result, kTargetExhausted);
    EXPECT_EQ(c.consumed, 1u);
}

TEST(TextConversionTests, CountAndArrayConvertLeniently)
{
    uint16_t buffer[8];
    int32_t count = -1;
    EXPECT_TRUE(ConvertUTF8toUTF16Count("\xF0\x9F\x98\x80!", 5, buffer, count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(buffer[2], '!');
    // Illegal input resets the count to 0 although 'x' came first, while a sequence merely cut off
    // at the end keeps the units before it.
    EXPECT_FALSE(ConvertUTF8toUTF16Count("x\xC0\x80", 3, buffer, count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(ConvertUTF8toUTF16Count("ab\xE2\x82", 4, buffer, count));
    EXPECT_EQ(count, 2);

    dynamic_array<uint16_t> units;
    EXPECT_TRUE(ConvertUTF8toUTF16Array("h\xC3\xA9llo", units));
    EXPECT_EQ(std::vector<uint16_t>(units.begin(), units.end()),
              (std::vector<uint16_t>{'h', 0xE9, 'l', 'l', 'o'}));
    EXPECT_FALSE(ConvertUTF8toUTF16Array("ok\x80", units));
    EXPECT_EQ(units.size(), 0u);
}
