// Per-draw property blocks: appends keep duplicates, replaces overwrite the first match of the
// same shape, a shape mismatch is refused, colours convert only in linear space.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "LogCapture.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/GfxDevice/CustomPropertyBlock.h"

TEST(CustomPropertyBlockTests, AddsKeepDuplicatesAndFindsMatchTheShape)
{
    CustomPropertyBlock block;
    const float v[4] = {1, 2, 3, 4};
    block.AddPropertyFloat(7, 1.0f);
    block.AddPropertyFloat(7, 2.0f);
    block.AddPropertyVector(8, v);
    block.AddPropertyTexture(9, 2, 0xdeadbeefu);
    ASSERT_NE(block.FindFloat(7), nullptr);
    EXPECT_EQ(*block.FindFloat(7), 1.0f);
    EXPECT_EQ(block.FindFloat(8), nullptr);
    EXPECT_EQ(block.FindVector(8)[2], 3.0f);
    EXPECT_EQ(block.GetDescriptors().size(), 4u);
    EXPECT_EQ(block.GetDescriptors()[3].textureDimension, 2u);
    EXPECT_EQ(block.GetFloats().size(), 7u);
}

TEST(CustomPropertyBlockTests, ReplacesOverwriteInPlaceOrAppendAndRefuseOtherShapes)
{
    LogCapture log;
    CustomPropertyBlock block;
    block.ReplacePartialFloatProperty(5, 9.0f, 4, 2);
    const float* added = block.FindVector(5);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added[0], 0.0f);
    EXPECT_EQ(added[2], 9.0f);
    const float v[4] = {1, 1, 1, 1};
    block.ReplacePropertyVector(5, v);
    EXPECT_EQ(block.FindVector(5)[2], 1.0f);
    block.ReplacePropertyFloat(5, 3.0f); // a vector is stored under 5
    EXPECT_EQ(block.FindVector(5)[0], 1.0f);
    EXPECT_EQ(block.GetDescriptors().size(), 1u);
    bool reported = false;
    for (const std::string& line : log.GetLines())
        reported |= line.find("The material property is different from already stored property.") !=
                    std::string::npos;
    EXPECT_TRUE(reported);
    block.ReplacePropertyTexture(6, 2, 1);
    block.ReplacePropertyTexture(6, 4, 2);
    EXPECT_EQ(block.GetDescriptors().size(), 2u);
    EXPECT_EQ(block.GetDescriptors()[1].textureDimension, 4u);
}

TEST(CustomPropertyBlockTests, ColoursConvertOnlyInLinearSpace)
{
    const float gray[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    for (int32_t space : {0, 1})
    {
        static int32_t s_Space;
        s_Space = space;
        SetColorSpaceQuery([]() { return s_Space; });
        CustomPropertyBlock block;
        block.AddPropertyColor(3, gray);
        const float expected = space == 1 ? 0.214041f : 0.5f;
        EXPECT_NEAR(block.FindVector(3)[0], expected, 1e-5f);
        EXPECT_EQ(block.FindVector(3)[3], 0.5f);
        float back[4];
        ASSERT_TRUE(block.GetColor(3, back));
        EXPECT_NEAR(back[0], 0.5f, 1e-3f);
        // A partial colour value converts whatever its component, alpha included.
        block.ReplacePartialFloatColorProperty(4, 0.5f, 4, 3);
        EXPECT_NEAR(block.FindVector(4)[3], expected, 1e-5f);
    }
    SetColorSpaceQuery(nullptr);
}
