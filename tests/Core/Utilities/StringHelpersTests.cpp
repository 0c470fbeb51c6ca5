#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Utilities/HexText.h"
#include "Runtime/Core/Utilities/NumberText.h"
#include "Runtime/Core/Utilities/StringHelpers.h"

TEST(StringHelpers, Comparisons)
{
    EXPECT_LT(StrICmp("ABC", "abd"), 0);
    EXPECT_EQ(StrICmp("MiXeD", "mixed"), 0);
    EXPECT_EQ(StrICmp("abc", "ab"), 'c');
    EXPECT_EQ(StrICmp("[", "{"), '[' - '{'); // only letters fold
    EXPECT_EQ(StrICmp("\xc9", "\xe9"), -32); // bytes above 127 do not fold and are negative
    EXPECT_GT(StrCmp("abc", "ABC"), 0);
    EXPECT_LT(StrCmp("\xff", "a"), 0);
    EXPECT_EQ(StrCmp("same", "same"), 0);

    EXPECT_TRUE(StartsWith("prefix.rest", "prefix"));
    EXPECT_TRUE(StartsWith("any", ""));
    EXPECT_FALSE(StartsWith("pre", "prefix"));
    EXPECT_TRUE(StartsWith(std::string("-flag"), std::string("-")));
}

TEST(StringHelpers, ConcatAndSplit)
{
    EXPECT_EQ(StringConcat("ab", "cd"), "abcd");
    EXPECT_EQ(StringConcat(std::string("x\0y", 3), "z"), std::string("x\0yz", 4));

    const char text[] = "a\n\nb\n";
    EXPECT_EQ(SplitString(text, text + 5, '\n'), (std::vector<std::string>{"a", "b"}));
    const char commas[] = ",one,,two,three";
    EXPECT_EQ(SplitString(commas, commas + sizeof(commas) - 1, ','),
              (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_TRUE(SplitString(commas, commas, ',').empty());
}

TEST(NumberText, IntegersAsText)
{
    EXPECT_EQ(FormatInt(-42), "-42");
    EXPECT_EQ(FormatInt(0), "0");
    EXPECT_EQ(StringToInt("  -17xyz"), -17);
    EXPECT_EQ(StringToInt("+8"), 8);
    EXPECT_EQ(StringToInt("abc"), 0);
    EXPECT_EQ(StringToInt("99999999999"), INT32_MAX);
    EXPECT_EQ(StringToInt(std::string("-99999999999")), INT32_MIN);
}

TEST(NumberText, SimpleFloats)
{
    struct Case
    {
        const char* text;
        float value;
        int consumed;
    } cases[] = {
        {"-1.25x", -1.25f, 5}, {"abc", 0.0f, 0}, {"+3", 3.0f, 2}, {"7.", 7.0f, 2},        {".5", 0.5f, 2},
        {"0.1", 0.1f, 3},      {"1e5", 1.0f, 1}, {"-", 0.0f, 1},  {"12.345", 12.345f, 6}, {"", 0.0f, 0},
    };
    for (const Case& c : cases)
    {
        int consumed = -1;
        EXPECT_FLOAT_EQ(ParseSimpleFloat(c.text, &consumed), c.value) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
    EXPECT_FLOAT_EQ(ParseSimpleFloat("2.5"), 2.5f);
}

TEST(HexText, RoundTripAndBadDigits)
{
    const uint8_t bytes[] = {0x00, 0x7f, 0xa5, 0xff};
    EXPECT_EQ(BytesToHex(bytes, 4), "007fa5ff");
    EXPECT_EQ(BytesToHex(bytes, 0), "");

    uint8_t out[4] = {1, 1, 1, 1};
    EXPECT_TRUE(HexToBytes("007fa5ff", 4, out));
    EXPECT_EQ(0, memcmp(out, bytes, 4));
    EXPECT_TRUE(HexToBytes("A5", 1, out));
    EXPECT_EQ(out[0], 0xa5);
    EXPECT_FALSE(HexToBytes("g1zz", 2, out));
    EXPECT_EQ(out[0], 0x01);
    EXPECT_EQ(out[1], 0x00);
    EXPECT_FALSE(HexToBytes("abc", 3, out)); // ends early: the rest is 0
    EXPECT_EQ(out[0], 0xab);
    EXPECT_EQ(out[1], 0xc0);
    EXPECT_EQ(out[2], 0x00);
}
