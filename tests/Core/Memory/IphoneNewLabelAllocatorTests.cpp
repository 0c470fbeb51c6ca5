/*
 * Checks the CHeap functions, which keep a registry of the blocks they hand out, and the allocator
 * built on them. The registry answers by exact start address: an unknown pointer has size 0 and is
 * refused by free and reallocate. That answer is what lets the allocator tell its own blocks from
 * foreign ones in Contains. The threaded test fills and empties the registry from several threads
 * at once.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/CHeap/CHeap.h"
#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

TEST(CHeap, SizeIsZeroForAnythingItDidNotHandOut)
{
    char* mine = static_cast<char*>(CHeapAllocate(100, 16));
    ASSERT_NE(mine, nullptr);
    EXPECT_GE(CHeapBlockSize(mine), 100u);
    // An address inside a live block is not a block: only the pointer that was returned counts.
    EXPECT_EQ(CHeapBlockSize(mine + 16), 0u);
    void* foreign = malloc(100);
    int local = 0;
    EXPECT_EQ(CHeapBlockSize(foreign), 0u);
    EXPECT_EQ(CHeapBlockSize(&local), 0u);
    EXPECT_EQ(CHeapBlockSize(nullptr), 0u);
    EXPECT_FALSE(CHeapFree(foreign));
    EXPECT_EQ(CHeapReallocate(foreign, 200, 16), nullptr);
    // CHeapFree refused this block, so the C library still owns it and must release it.
    free(foreign);
    EXPECT_TRUE(CHeapFree(mine));
    EXPECT_EQ(CHeapBlockSize(mine), 0u);
    EXPECT_FALSE(CHeapFree(mine)); // a second free is refused
}

TEST(CHeap, ZeroBytesAndLargeAlignments)
{
    void* empty = CHeapAllocate(0, 16);
    // A zero-byte request still gets a registered block with a nonzero size, so it can be told
    // from an unknown pointer and freed.
    EXPECT_NE(CHeapBlockSize(empty), 0u);
    CHeapFree(empty);
    for (size_t alignment : {32, 64, 4096})
    {
        void* p = CHeapAllocate(10, alignment);
        EXPECT_EQ(uintptr_t(p) % alignment, 0u);
        char* q = static_cast<char*>(CHeapReallocate(p, 5000, alignment));
        EXPECT_EQ(uintptr_t(q) % alignment, 0u);
        // After the reallocation the old address must have left the registry; only the new one has
        // a size.
        EXPECT_EQ(CHeapBlockSize(p), 0u);
        EXPECT_GE(CHeapBlockSize(q), 5000u);
        CHeapFree(q);
    }
    // 48 is a multiple of 16 but not a power of two, and such alignments are refused.
    EXPECT_EQ(CHeapAllocate(10, 48), nullptr);
}

TEST(CHeap, ReallocateKeepsTheBytes)
{
    char* p = static_cast<char*>(CHeapAllocate(10, 16));
    memcpy(p, "0123456789", 10);
    p = static_cast<char*>(CHeapReallocate(p, 100000, 16));
    EXPECT_EQ(memcmp(p, "0123456789", 10), 0);
    // Shrinking to 4 bytes keeps just the first four, so only those are compared.
    p = static_cast<char*>(CHeapReallocate(p, 4, 16));
    EXPECT_EQ(memcmp(p, "0123", 4), 0);
    CHeapFree(p);
}

TEST(CHeap, RegistryGrowsAndShrinksAcrossThreads)
{
    constexpr int kThreads = 4;
    struct Work
    {
        bool ok = true;
    } work[kThreads];
    Thread threads[kThreads];
    for (int t = 0; t < kThreads; ++t)
        threads[t].Run(
            [](void* user) -> void*
            {
                Work& w = *static_cast<Work*>(user);
                std::vector<void*> blocks;
                // Up to 4 x 5000 blocks are registered at once; repeating the round makes the
                // registry grow again after it has emptied.
                for (int round = 0; round < 3; ++round)
                {
                    for (int i = 0; i < 5000; ++i)
                        blocks.push_back(CHeapAllocate(size_t(1 + i % 300), 16));
                    // The same formula gives the size requested for blocks[i], because the list is
                    // cleared after each round and indexes start at 0 again.
                    for (size_t i = 0; i < blocks.size(); ++i)
                        w.ok = w.ok && CHeapBlockSize(blocks[i]) >= 1 + i % 300;
                    // (A freed address may be handed to another thread at once, so whether it
                    // still counts afterwards is not this thread's to check.)
                    for (void* p : blocks)
                        w.ok = w.ok && CHeapFree(p);
                    blocks.clear();
                }
                return nullptr;
            },
            &work[t]);
    for (int t = 0; t < kThreads; ++t)
    {
        threads[t].WaitForExit();
        EXPECT_TRUE(work[t].ok) << t;
    }
}

TEST(IphoneNewLabelAllocator, OwnsWhatTheCHeapHandsOut)
{
    IphoneNewLabelAllocator allocator("IOS test");
    void* p = allocator.Allocate(24, 16);
    EXPECT_TRUE(allocator.Contains(p));
    // The size of a block comes from the CHeap itself, which may round up, hence the lower bound
    // in the next check.
    EXPECT_EQ(allocator.GetPtrSize(p), allocator.MallocSize(p));
    EXPECT_GE(allocator.GetPtrSize(p), 24u);
    void* foreign = malloc(24);
    EXPECT_FALSE(allocator.Contains(foreign));
    free(foreign);
    p = allocator.Reallocate(p, 2400, 16);
    EXPECT_TRUE(allocator.Contains(p));
    allocator.Deallocate(p);
    EXPECT_FALSE(allocator.Contains(p));
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    // The peak is 0 although 2400 bytes were live a moment ago: this allocator keeps no totals, so
    // these counters cannot reveal a leak.
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetReservedSizeTotal(), 0u);
    EXPECT_EQ(allocator.GetAllocationHeader(p), nullptr);
}
