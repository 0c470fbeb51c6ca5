/*
 * Checks a heap that carves blocks out of fixed-size pools and gives big requests a reservation of
 * their own. The fixture builds a fresh heap with 1 MiB pools for each test, so counts and sizes
 * can be compared with absolute numbers. Most tests allocate, inspect the pool count and the
 * reserved and allocated totals, then free everything and expect the pools to be gone. The last
 * test builds its own heap with a split size, which the fixture sets to 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Core/Memory/DynamicHeapAllocator.h"
#include "LogCapture.h"

namespace
{
struct DynamicHeapFixture : ::testing::Test
{
    static constexpr size_t kPoolSize = 1048576;
    DynamicHeapAllocator<LowLevelAllocator> heap{kPoolSize, 0, true, "ALLOC_TEST_DYNAMIC"};
};
} // namespace

TEST_F(DynamicHeapFixture, APoolLivesAsLongAsItHoldsABlock)
{
    void* p = heap.Allocate(1000, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(heap.GetPoolCount(), 1);
    EXPECT_EQ(heap.GetReservedSizeTotal(), kPoolSize);
    EXPECT_EQ(heap.GetPtrSize(p), 1000u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 1000u);
    // The overhead is 19 bytes on top of the 1000 requested; the same 19 turn 100 bytes into the
    // raw 119 in BlockHistograms.
    EXPECT_EQ(heap.GetBookKeepingMemoryUsage(), 19u);
    EXPECT_TRUE(heap.Contains(p));
    void* q = heap.Allocate(3000, 16);
    EXPECT_EQ(heap.GetPoolCount(), 1);
    // q still sits in the pool, so freeing p alone must not release it.
    heap.Deallocate(p);
    EXPECT_EQ(heap.GetPoolCount(), 1);
    heap.Deallocate(q);
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 0u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_FALSE(heap.Contains(p));
}

TEST_F(DynamicHeapFixture, AQuarterPoolOrMoreIsALargeBlock)
{
    // The limit is 1048576 / 4 = 262144 bytes: 262143 still comes from a pool, 262144 does not.
    void* pooled = heap.Allocate(kPoolSize / 4 - 1, 16);
    EXPECT_EQ(heap.GetPoolCount(), 1);
    void* large = heap.Allocate(kPoolSize / 4, 16);
    EXPECT_EQ(heap.GetPoolCount(), 1);
    // A large block reserves exactly its own size, here 1048576 + 262144, and leaves the pool
    // count alone.
    EXPECT_EQ(heap.GetReservedSizeTotal(), kPoolSize + kPoolSize / 4);
    EXPECT_TRUE(heap.Contains(large));
    // A large block is recognised by its start address only, so an address inside it is not found.
    EXPECT_FALSE(heap.Contains(static_cast<char*>(large) + 16));
    heap.Deallocate(large);
    EXPECT_EQ(heap.GetReservedSizeTotal(), kPoolSize);
    EXPECT_FALSE(heap.Contains(large));
    heap.Deallocate(pooled);
}

TEST_F(DynamicHeapFixture, FullPoolsAddPoolsAndReleaseThemAgain)
{
    std::vector<void*> blocks;
    // 300 blocks of 10000 bytes need 3000000 bytes, more than two pools (2097152) and less than
    // three (3145728).
    for (int i = 0; i < 300; ++i)
        blocks.push_back(heap.Allocate(10000, 16));
    EXPECT_EQ(heap.GetPoolCount(), 3);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 3 * kPoolSize);
    EXPECT_TRUE(heap.CheckIntegrity());
    for (void* p : blocks)
        heap.Deallocate(p);
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 0u);
}

TEST_F(DynamicHeapFixture, UnknownAddressesAreReportedAndNotFreed)
{
    LogCapture log;
    void* p = heap.Allocate(100, 16);
    int local = 0;
    heap.Deallocate(&local);
    EXPECT_EQ(heap.Reallocate(&local, 10, 16), nullptr);
    const std::vector<std::string> lines = log.Take();
    // One line from Deallocate and one from Reallocate; the real block's 100 bytes stay counted.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Could not find reallocpointer in LargeAllocationlist", 0), 0u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 100u);
    EXPECT_EQ(local, 0);
    heap.Deallocate(p);
}

TEST_F(DynamicHeapFixture, ReallocateKeepsTheBytes)
{
    for (int alignment : {16, 64})
    {
        unsigned char* p = static_cast<unsigned char*>(heap.Allocate(50, alignment));
        for (int i = 0; i < 50; ++i)
            p[i] = static_cast<unsigned char>(i + 1);
        // In the pool, out to a large block, and back into a pool.
        for (size_t next : {500, 120, 400000, 60})
        {
            p = static_cast<unsigned char*>(heap.Reallocate(p, next, alignment));
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(uintptr_t(p) % alignment, 0u);
            ASSERT_TRUE(heap.Contains(p));
            for (int i = 0; i < 50; ++i)
                ASSERT_EQ(p[i], static_cast<unsigned char>(i + 1)) << next;
            EXPECT_EQ(heap.GetPtrSize(p), next);
        }
        heap.Deallocate(p);
    }
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 0u);
}

TEST_F(DynamicHeapFixture, AlignedBlocks)
{
    std::vector<void*> blocks;
    for (int alignment : {16, 32, 64, 128, 4096})
        for (size_t size : {1, 24, 1000})
        {
            void* p = heap.Allocate(size, alignment);
            EXPECT_EQ(uintptr_t(p) % alignment, 0u);
            // Filling every requested byte would damage neighbouring bookkeeping if a block were
            // too short, which CheckIntegrity below would then detect.
            memset(p, 0xEE, size);
            blocks.push_back(p);
        }
    EXPECT_TRUE(heap.CheckIntegrity());
    for (void* p : blocks)
        heap.Deallocate(p);
    EXPECT_EQ(heap.GetPoolCount(), 0);
}

TEST_F(DynamicHeapFixture, BlockHistograms)
{
    void* a = heap.Allocate(100, 16); // raw 119, rounded to 120
    void* b = heap.Allocate(1000, 16);
    int counts[12];
    heap.GetFreeBlockHistogram(counts, 12);
    // Buckets go by powers of two: 120 falls in bucket 6 (64 to 127) and 1024 in bucket 10. Nearly
    // 1 MiB is beyond the twelve buckets and is counted in the last.
    EXPECT_EQ(counts[11], 1); // the rest of the pool, in the last bucket
    int total = 0;
    for (int count : counts)
        total += count;
    EXPECT_EQ(total, 1);
    memset(counts, 0, sizeof(counts));
    heap.GetUsedBlockHistogram(counts, 12);
    EXPECT_EQ(counts[6], 1);  // 120 bytes
    EXPECT_EQ(counts[10], 1); // 1024 bytes
    heap.Deallocate(a);
    heap.Deallocate(b);
}

TEST(DynamicHeapAllocator, SplitSizeSeparatesSmallAndLargeRequests)
{
    DynamicHeapAllocator<LowLevelAllocator> heap(65536, 256, false, "ALLOC_TEST_SPLIT");
    void* small = heap.Allocate(64, 16);
    void* big = heap.Allocate(1024, 16);
    // One 65536-byte pool could hold both blocks, but 64 is below the split of 256 and 1024 above
    // it, so each gets its own pool.
    EXPECT_EQ(heap.GetPoolCount(), 2);
    heap.Deallocate(small);
    EXPECT_EQ(heap.GetPoolCount(), 1);
    heap.Deallocate(big);
    EXPECT_EQ(heap.GetPoolCount(), 0);
}
