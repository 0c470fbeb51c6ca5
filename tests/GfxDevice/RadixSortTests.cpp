#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/ChunkedArray.h"
#include "Runtime/GfxDevice/RadixSort.h"

TEST(RadixSort, StableAndRefinedBySuccessiveSorts)
{
    // Sorting by the minor key first and the major key last gives (major, minor) order.
    const uint32_t minor[6] = {3, 1, 2, 1, 0x10000, 0};
    const uint32_t major[6] = {0x01000000, 7, 7, 0x01000000, 7, 0x01000000};
    RadixSort sorter;
    ASSERT_TRUE(sorter.Sort(minor, 6));
    ASSERT_TRUE(sorter.Sort(major, 6));
    const std::vector<uint32_t> ranks(sorter.GetRanks(), sorter.GetRanks() + 6);
    EXPECT_EQ(ranks, (std::vector<uint32_t>{1, 2, 4, 5, 3, 0}));

    // Equal keys keep their order; a new count starts again from the identity.
    const uint32_t equal[3] = {5, 5, 5};
    ASSERT_TRUE(sorter.Sort(equal, 3));
    EXPECT_EQ(std::vector<uint32_t>(sorter.GetRanks(), sorter.GetRanks() + 3),
              (std::vector<uint32_t>{0, 1, 2}));
}

TEST(ChunkedArray, AppendsAcrossChunksAndCollapses)
{
    ChunkedArray array;
    EXPECT_EQ(array.Collapse(), nullptr);
    for (uint32_t i = 0; i < 5000; ++i) // beyond the first two chunks
        ASSERT_TRUE(array.Append(i * 3));
    ASSERT_EQ(array.GetSize(), 5000u);
    const uint32_t* block = array.Collapse();
    ASSERT_NE(block, nullptr);
    for (uint32_t i = 0; i < 5000; ++i)
        ASSERT_EQ(block[i], i * 3);
    ASSERT_TRUE(array.Append(7));
    EXPECT_EQ(array.Collapse()[5000], 7u);
}
