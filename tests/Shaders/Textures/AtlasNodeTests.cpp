// The atlas's space-partition tree: placements, the fit tolerance, alignment and reset.
#include <gtest/gtest.h>

#include "Runtime/Shaders/Textures/AtlasNode.h"

namespace
{

TEST(AtlasNodeTests, FourQuadrants)
{
    AtlasNode root;
    root.width = root.height = 512;
    float seen[4][2];
    for (int i = 0; i < 4; ++i)
    {
        AtlasNode* node = root.Insert(256, 256, 0, false);
        ASSERT_NE(node, nullptr) << i;
        EXPECT_EQ(node->width, 256);
        EXPECT_EQ(node->height, 256);
        seen[i][0] = node->x;
        seen[i][1] = node->y;
    }
    EXPECT_EQ(root.Insert(1, 1, 0, false), nullptr);
    const float expected[4][2] = {{0, 0}, {256, 0}, {0, 256}, {256, 256}};
    for (int i = 0; i < 4; ++i)
    {
        bool found = false;
        for (int k = 0; k < 4; ++k)
            found |= seen[k][0] == expected[i][0] && seen[k][1] == expected[i][1];
        EXPECT_TRUE(found) << i;
    }
    root.Reset();
    EXPECT_EQ(root.child[0], nullptr);
    EXPECT_NE(root.Insert(512, 512, 0, false), nullptr);
}

TEST(AtlasNodeTests, FitToleranceAndPadding)
{
    AtlasNode root;
    root.width = 64;
    root.height = 64;
    // As wide as the leaf minus the padding, with half a pixel to spare.
    EXPECT_NE(root.Insert(62.4f, 62.4f, 2, false), nullptr);
    AtlasNode other;
    other.width = other.height = 64;
    EXPECT_EQ(other.Insert(62.6f, 10, 2, false), nullptr);
    // Hostile arguments end: a negative padding counts as none, a size that is not a number fits nowhere.
    EXPECT_NE(other.Insert(10, 10, -1, false), nullptr);
    EXPECT_EQ(other.Insert(__builtin_nanf(""), 1, 0, false), nullptr);
}

TEST(AtlasNodeTests, AlignedSplitsLandOnMultiplesOfFour)
{
    AtlasNode root;
    root.width = 64;
    root.height = 16;
    AtlasNode* first = root.Insert(6, 16, 0, true);
    ASSERT_NE(first, nullptr);
    AtlasNode* second = root.Insert(6, 16, 0, true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->x, 8);
}
} // namespace
