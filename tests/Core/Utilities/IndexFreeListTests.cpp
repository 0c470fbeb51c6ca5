/*
 * Pins the order in which indices are handed out: the last one released comes first, and a new
 * number follows only when none is free.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "Runtime/Core/Utilities/IndexFreeList.h"

TEST(IndexFreeList, CountsUpFromOneAndReusesTheLastReleased)
{
    IndexFreeList list;
    EXPECT_EQ(list.Allocate(), 1u);
    EXPECT_EQ(list.Allocate(), 2u);
    EXPECT_EQ(list.Allocate(), 3u);
    list.Release(2);
    EXPECT_EQ(list.Allocate(), 2u);
    EXPECT_EQ(list.Allocate(), 4u);
    list.Release(1);
    list.Release(3);
    // 3 was released after 1, so it returns first; then 1, then the new number 5.
    EXPECT_EQ(list.Allocate(), 3u);
    EXPECT_EQ(list.Allocate(), 1u);
    EXPECT_EQ(list.Allocate(), 5u);
}

TEST(IndexFreeList, RefusesIndicesItNeverHandedOut)
{
    LogCapture log;
    IndexFreeList list;
    list.Allocate();
    list.Release(0);
    list.Release(2);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"IndexFreeList: cannot release index 0",
                                                        "IndexFreeList: cannot release index 2"}));
    EXPECT_EQ(list.Allocate(), 2u);
}
