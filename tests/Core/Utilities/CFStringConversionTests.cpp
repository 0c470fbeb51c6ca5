#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Utilities/CFStringConversion.h"

namespace
{
std::string Convert(const std::u16string& units)
{
    Platform::StringRef string = Platform::CreateStringWithCharacters(units.data(), units.size());
    std::string text = CFStringToString(string);
    Platform::ReleaseString(string);
    return text;
}
} // namespace

TEST(CFStringToString, ConvertsToUTF8)
{
    EXPECT_EQ(CFStringToString(nullptr), "");
    EXPECT_EQ(Convert(u""), "");
    EXPECT_EQ(Convert(u"plain"), "plain");
    EXPECT_EQ(Convert(u"\u00e9\u20ac\U0001F600"), "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
}

TEST(CFStringToString, LongTextsUseTheHeap)
{
    // 700 units may need 2100 bytes: past the stack buffer.
    std::u16string units(700, u'\u20ac');
    std::string expected;
    for (int i = 0; i < 700; ++i)
        expected += "\xe2\x82\xac";
    EXPECT_EQ(Convert(units), expected);
    EXPECT_EQ(Convert(std::u16string(661, u'x')), std::string(661, 'x')); // 1983 bytes at most: stack
}

TEST(CFStringToString, UnpairedSurrogatesGiveNothing)
{
    EXPECT_EQ(Convert(std::u16string{u'a', char16_t(0xd800)}), "");
    EXPECT_EQ(Convert(std::u16string{char16_t(0xdc00), u'a'}), "");
    EXPECT_EQ(Convert(std::u16string{char16_t(0xd83d), u'a'}), "");
}
