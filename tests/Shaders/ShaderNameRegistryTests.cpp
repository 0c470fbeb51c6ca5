// The registries the parser names things with, and the message list.
#include <gtest/gtest.h>

#include "Prismel/PrismelTestSupport.h"

namespace
{
class ShaderNameRegistryTests : public PrismelTest
{
};

TEST_F(ShaderNameRegistryTests, PropertyNamesGetSequenceNumbers)
{
    // The numbers run on over the whole process, so this checks them relative to the first.
    FastPropertyName a, b, again;
    a.Init("_MainTex");
    b.Init("_Color");
    again.Init("_MainTex");
    EXPECT_GE(a.index, 0);
    EXPECT_EQ(b.index, a.index + 1);
    EXPECT_EQ(again.index, a.index);
    EXPECT_STREQ(FastPropertyName::GetName(b.index), "_Color");
    EXPECT_STREQ(FastPropertyName::GetName(-1), "<noninit>");
    EXPECT_STREQ(FastPropertyName::GetName(b.index + 7), "<noninit>");

    // Freeing the names does not start the sequence again: an ID kept from before never names
    // another property.
    FastPropertyName::Cleanup();
    EXPECT_STREQ(FastPropertyName::GetName(a.index), "<noninit>");
    FastPropertyName other("_Other"), mainTex("_MainTex");
    EXPECT_EQ(other.index, b.index + 1);
    EXPECT_EQ(mainTex.index, b.index + 2);
    EXPECT_STREQ(FastPropertyName::GetName(a.index), "<noninit>");
}

TEST_F(ShaderNameRegistryTests, TagsIgnoreLetterCase)
{
    EXPECT_EQ(GetShaderTagID("LightMode"), 0);
    EXPECT_EQ(GetShaderTagID("Vertex"), 1);
    EXPECT_EQ(GetShaderTagID("LIGHTMODE"), 0);
    EXPECT_STREQ(GetShaderTagName(0), "LightMode");
    EXPECT_STREQ(GetShaderTagName(5), "<unknown tag>");
}

TEST_F(ShaderNameRegistryTests, KeywordsStartWithTheBuiltInOnes)
{
    EXPECT_EQ(ShaderKeyword::Create("HDR_LIGHT_PREPASS_ON"), 18);
    EXPECT_EQ(ShaderKeyword::Create("SPOT"), 0);
    EXPECT_EQ(ShaderKeyword::Create("MY_FIRST"), 19);
    ShaderKeywordSet set;
    set.Enable(64);
    set.Enable(-1);
    EXPECT_EQ(set.m_Bits[0] | set.m_Bits[1], 0u);
    set.Enable(33);
    EXPECT_TRUE(set.IsEnabled(33));
    EXPECT_EQ(set.m_Bits[1], 2u);
}

TEST_F(ShaderNameRegistryTests, MessagesAreOrderedAndNotRepeated)
{
    Prismel::ShaderErrors errors;
    errors.Add("w", 1, true, false);
    errors.Add("b", 9, false, false);
    errors.Add("a", 9, false, true);
    errors.Add("c", 2, false, false);
    errors.Add("c", 2, false, false);
    EXPECT_EQ(DumpShaderErrors(errors), "E2 c\nE9 a\nE9 b\nW1 w\n");
    EXPECT_TRUE(errors.HasErrors());
    errors.ClearAllButProgramErrors();
    EXPECT_EQ(DumpShaderErrors(errors), "E9 a\n");
    Prismel::ShaderErrors warnings;
    warnings.Add("w", 1, true, false);
    EXPECT_FALSE(warnings.HasErrors());
}
} // namespace
