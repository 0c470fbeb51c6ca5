/*
 * Tests a heap that forwards to a low-level system allocator and records the start of its live
 * blocks in an address bitmap, so that Contains can answer for arbitrary pointers. The fixture
 * uses the normal low-level allocator and checks accounting, alignment, lookup and the growth and
 * release of bitmap tables. ScarceLowLevelAllocator replaces it where reallocation has to survive
 * a lack of memory for those tables. Its switches are static and shared by all heaps of that type,
 * so a test sets them right before the call it examines and resets them right after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Core/Memory/AddressBitmap.h"
#include "Runtime/Core/Memory/VantuDefaultAllocatorDefinitions.h"

namespace
{
// A system heap whose realloc always moves the block and that runs out of memory for the
// address tables on demand: from the start, or only once the block has moved.
struct ScarceLowLevelAllocator
{
    enum class Scarcity
    {
        None,
        Always,
        AfterMove
    };
    // Starts at None, so a heap can be created and its first block allocated before the shortage
    // is switched on.
    static inline Scarcity s_Scarcity = Scarcity::None;
    static inline bool s_Moved = false;

    static void* Malloc(size_t size) { return LowLevelAllocator::Malloc(size); }
    static void* Calloc(size_t count, size_t size)
    {
        // The shortage hits zeroed allocations alone. Malloc goes through, so a block can still be
        // moved while its tables cannot be created.
        if (s_Scarcity == Scarcity::Always || (s_Scarcity == Scarcity::AfterMove && s_Moved))
            return nullptr;
        return LowLevelAllocator::Calloc(count, size);
    }
    // Needs a non-null block that came from LowLevelAllocator. On failure the old block stays
    // allocated, as with the standard realloc; moving on every call makes sure that the heap has
    // to mark a new address.
    static void* Realloc(void* p, size_t size)
    {
        void* moved = LowLevelAllocator::Malloc(size);
        if (!moved)
            return nullptr;
        // The old size is read from the word 16 bytes before the block. It bounds the copy, as
        // growing from 40 to 5000 bytes must not read 5000 from the old block.
        const uint32_t oldSize = *reinterpret_cast<const uint32_t*>(static_cast<char*>(p) - 16);
        memcpy(moved, p, std::min<size_t>(oldSize, size));
        LowLevelAllocator::Free(p);
        s_Moved = true;
        return moved;
    }
    static void Free(void* p) { LowLevelAllocator::Free(p); }
};

struct VantuDefaultAllocatorFixture : ::testing::Test
{
    VantuDefaultAllocator<LowLevelAllocator> heap{"ALLOC_TEST"};
};

constexpr size_t kLeafBytes = sizeof(AddressBitmap::Leaf);
// The tables a fresh bitmap creates for its first block: root, one table per level, a leaf.
constexpr size_t kFirstTables = sizeof(AddressBitmap::Level1) + sizeof(AddressBitmap::Level2) +
                                sizeof(AddressBitmap::Level3) + kLeafBytes;
} // namespace

TEST_F(VantuDefaultAllocatorFixture, AllocateAccountsForTheBlock)
{
    EXPECT_EQ(kLeafBytes, 68u);
    void* p = heap.Allocate(100, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(uintptr_t(p) % 16, 0u);
    EXPECT_EQ(heap.GetPtrSize(p), 100u);
    EXPECT_EQ(heap.GetAllocationHeader(p), p);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 100u);
    // A 100-byte block at alignment 16 carries 19 bytes of overhead, and the first block also pays
    // for its bitmap tables.
    EXPECT_EQ(heap.GetBookKeepingMemoryUsage(), 19u + kFirstTables);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 119u);
    // Tables count towards the memory in use but not towards the reserved size above, which covers
    // blocks with their overhead: 100 + 19.
    EXPECT_EQ(heap.GetAllocatorSizeTotalUsed(), 119u + kFirstTables);
    EXPECT_EQ(heap.GetAllocationCount(), 1);
    heap.Deallocate(p);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 0u);
    // The peak outlives the block, while the current figures return to zero.
    EXPECT_EQ(heap.GetPeakAllocatedMemorySize(), 100u);
    EXPECT_EQ(heap.GetAllocationCount(), 0);
}

TEST_F(VantuDefaultAllocatorFixture, ContainsAnswersByGranuleOfLiveBlocks)
{
    char* p = static_cast<char*>(heap.Allocate(256, 16));
    EXPECT_TRUE(heap.Contains(p));
    // One bit stands for a 16-byte granule, so addresses up to 15 bytes past the start share the
    // answer of the block's first byte.
    EXPECT_TRUE(heap.Contains(p + 15));
    // The block is 256 bytes long, yet the granule of its start is the one marked. Contains
    // therefore recognises block starts and not pointers into the middle.
    EXPECT_FALSE(heap.Contains(p + 16));
    EXPECT_FALSE(heap.Contains(p - 16));
    EXPECT_FALSE(heap.Contains(nullptr));
    EXPECT_FALSE(heap.Contains(reinterpret_cast<void*>(uintptr_t(1) << 50)));
    int local = 0;
    EXPECT_FALSE(heap.Contains(&local));
    heap.Deallocate(p);
    // The mark has to go with the block, or a later free of the same address would still look
    // valid.
    EXPECT_FALSE(heap.Contains(p));
    heap.Deallocate(nullptr);
}

TEST_F(VantuDefaultAllocatorFixture, LastBlockOfALeafTakesTheLeafWithIt)
{
    void* p = heap.Allocate(100, 16);
    const size_t withLeaf = heap.GetBookKeepingMemoryUsage();
    heap.Deallocate(p);
    // Freeing removes the 19 bytes of block overhead and the 68-byte leaf. The higher tables stay
    // for the next block.
    EXPECT_EQ(heap.GetBookKeepingMemoryUsage(), withLeaf - 19 - kLeafBytes);
    void* again = heap.Allocate(100, 16);
    EXPECT_EQ(heap.GetBookKeepingMemoryUsage(), withLeaf); // only the leaf is created again
    heap.Deallocate(again);
}

TEST_F(VantuDefaultAllocatorFixture, ReallocateKeepsTheBytesWhateverThePadding)
{
    for (int alignment : {16, 64, 256})
    {
        unsigned char* p = static_cast<unsigned char*>(heap.Allocate(40, alignment));
        for (int i = 0; i < 40; ++i)
            p[i] = static_cast<unsigned char>(i * 7);
        size_t size = 40;
        // None of these sizes is below 40, so the whole pattern has to survive growing and
        // shrinking alike.
        for (size_t next : {1000, 70, 300000, 41})
        {
            // The new system block may lie differently relative to the alignment, which changes
            // the padding in front of the payload. The bytes then have to be shifted inside the
            // block after the system has copied them.
            p = static_cast<unsigned char*>(heap.Reallocate(p, next, alignment));
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(uintptr_t(p) % alignment, 0u);
            ASSERT_TRUE(heap.Contains(p));
            for (size_t i = 0; i < std::min<size_t>(size, 40); ++i)
                ASSERT_EQ(p[i], static_cast<unsigned char>(i * 7)) << alignment << " " << next;
            EXPECT_EQ(heap.GetPtrSize(p), next);
            size = std::min(size, next);
        }
        heap.Deallocate(p);
    }
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetAllocationCount(), 0);
}

TEST_F(VantuDefaultAllocatorFixture, RequestsTheSizeWordCannotHoldFail)
{
    EXPECT_EQ(heap.Allocate(size_t(1) << 31, 16), nullptr);
    void* p = heap.Allocate(10, 16);
    // A refused reallocation leaves the old block in place: still found, still counted with 10
    // bytes, still to be freed by the caller.
    EXPECT_EQ(heap.Reallocate(p, size_t(1) << 31, 16), nullptr);
    EXPECT_TRUE(heap.Contains(p));
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 10u);
    heap.Deallocate(p);
    // Without an old block the call acts as an allocation.
    void* fresh = heap.Reallocate(nullptr, 10, 16);
    EXPECT_TRUE(heap.Contains(fresh));
    heap.Deallocate(fresh);
}

TEST_F(VantuDefaultAllocatorFixture, ManyBlocksAcrossManyLeaves)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 2000; ++i)
        blocks.push_back(heap.Allocate(size_t(16 + (i % 50) * 40), 16));
    for (void* p : blocks)
        ASSERT_TRUE(heap.Contains(p));
    // Every second block goes while its neighbours stay, so clearing one mark must leave the
    // others in the same leaf alone and must not release a leaf still in use.
    for (size_t i = 0; i < blocks.size(); i += 2)
        heap.Deallocate(blocks[i]);
    // No allocation happens in between, so a freed address cannot have been handed out again and
    // has to be reported as absent.
    for (size_t i = 0; i < blocks.size(); ++i)
        ASSERT_EQ(heap.Contains(blocks[i]), i % 2 == 1);
    for (size_t i = 1; i < blocks.size(); i += 2)
        heap.Deallocate(blocks[i]);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
}

// Instantiates the members for this allocator type, so all of them have to compile against its
// four functions.
template class VantuDefaultAllocator<ScarceLowLevelAllocator>;

// A reallocation never loses the caller's block to a lack of memory for the address tables:
// refused before the move it keeps the old block; after the move it is marked from tables
// held back for it.
TEST(VantuDefaultAllocator, ReallocateWithoutMemoryForTablesKeepsTheBlock)
{
    using Scarcity = ScarceLowLevelAllocator::Scarcity;
    // With Always the tables are refused before the move, and the call has to fail with the
    // 40-byte block intact. With AfterMove they can be obtained beforehand but not afterwards, and
    // the call has to succeed using what it already holds.
    for (Scarcity scarcity : {Scarcity::Always, Scarcity::AfterMove})
    {
        VantuDefaultAllocator<ScarceLowLevelAllocator> heap("ALLOC_TEST_SCARCE");
        unsigned char* p = static_cast<unsigned char*>(heap.Allocate(40, 16));
        ASSERT_NE(p, nullptr);
        for (int i = 0; i < 40; ++i)
            p[i] = static_cast<unsigned char>(i * 3);
        ScarceLowLevelAllocator::s_Scarcity = scarcity;
        // Cleared for each round, because the flag would otherwise still be set from an earlier
        // move and AfterMove would behave like Always.
        ScarceLowLevelAllocator::s_Moved = false;
        unsigned char* moved = static_cast<unsigned char*>(heap.Reallocate(p, 5000, 16));
        // Reset before the checks, so an assertion that leaves the test early does not carry the
        // shortage into later ones.
        ScarceLowLevelAllocator::s_Scarcity = Scarcity::None;
        // Whichever outcome applies, exactly one block is live, and the checks below run on that
        // one.
        unsigned char* live = moved ? moved : p;
        EXPECT_EQ(moved == nullptr, scarcity == Scarcity::Always);
        EXPECT_TRUE(heap.Contains(live));
        EXPECT_EQ(heap.GetPtrSize(live), moved ? 5000u : 40u);
        // The count has to follow the outcome: 5000 after a move, 40 after a refusal, and not the
        // sum of both.
        EXPECT_EQ(heap.GetAllocatedMemorySize(), moved ? 5000u : 40u);
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(live[i], static_cast<unsigned char>(i * 3)) << i;
        heap.Deallocate(live);
        EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
        EXPECT_EQ(heap.GetAllocationCount(), 0);
    }
}
