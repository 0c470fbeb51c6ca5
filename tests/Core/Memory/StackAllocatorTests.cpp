/*
 * Exercises a stack allocator that bumps through one fixed block and turns to the process heap
 * when a request does not fit. Allocations form a chain from newest to oldest; a block freed below
 * the top is merely flagged, and its space returns once everything above it is gone. The fixture
 * supplies a 1024-byte stack and a heap reading taken before the test body, so a test can tell by
 * address and by heap usage whether a block overflowed. The tests also cover reallocation of
 * linked blocks, refused requests and what destruction gives back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/StackAllocator.h"

namespace
{
// Overflow blocks come from the default heap ("TempOverflow" is not routed elsewhere).
BaseAllocator& OverflowHeap()
{
    return *GetProcessAllocator().GetAllocator(kMemTempOverflow);
}

struct StackAllocatorFixture : ::testing::Test
{
    static constexpr size_t kBlockSize = 1024;
    StackAllocator stack{kBlockSize, "ALLOC_TEMP_TEST"};
    const char* block = stack.GetBlock();
    // Members initialise in declaration order, so this reading comes after the stack took its own
    // block. Later differences therefore stem from overflow blocks.
    const size_t heapBefore = OverflowHeap().GetAllocatedMemorySize();

    bool InBlock(const void* p) const
    {
        // Half-open range: the address one past the block counts as outside.
        return static_cast<const char*>(p) >= block && static_cast<const char*>(p) < block + kBlockSize;
    }
};
} // namespace

TEST(StackAllocatorLayout, HeaderAreaIsAMultipleOfTheAlignment)
{
    // The header itself takes 24 bytes, so alignment 16 needs two units and alignment 32 or 64
    // needs one.
    EXPECT_EQ(StackAllocator::HeaderAreaSize(16), 32u);
    EXPECT_EQ(StackAllocator::HeaderAreaSize(32), 32u);
    EXPECT_EQ(StackAllocator::HeaderAreaSize(64), 64u);
}

TEST_F(StackAllocatorFixture, AllocationsBumpFromTheBlockStart)
{
    EXPECT_EQ(stack.Allocate(100, 16), block + 32);
    // The first request consumes (100 + 16 + 32 - 1) & -16 = 144 bytes, so the second payload
    // starts at 144 + 32 = 176.
    EXPECT_EQ(stack.Allocate(10, 16), block + 176);
    void* aligned = stack.Allocate(8, 64);
    EXPECT_EQ(uintptr_t(aligned) % 64, 0u);
    EXPECT_TRUE(InBlock(aligned));
    EXPECT_EQ(stack.GetPtrSize(aligned), 8u);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 118u);
    // 100 + 10 + 8 requested bytes plus a 24-byte header for each of the three blocks; alignment
    // padding is not part of this figure.
    EXPECT_EQ(stack.GetAllocatorSizeTotalUsed(), 118u + 3 * 24);
    EXPECT_EQ(stack.GetReservedSizeTotal(), kBlockSize);
}

TEST_F(StackAllocatorFixture, SpaceComesBackOnlyFromTheTop)
{
    void* first = stack.Allocate(100, 16);
    void* second = stack.Allocate(100, 16);
    stack.Deallocate(first);
    EXPECT_EQ(stack.GetLastAlloc(), second);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 200u); // flagged, still on the chain
    stack.Deallocate(second);
    // Freeing the top also unwinds the block flagged earlier, so the chain is empty and the next
    // request gets the address of the first again.
    EXPECT_EQ(stack.GetLastAlloc(), nullptr);
    EXPECT_EQ(stack.Allocate(100, 16), first);
    stack.Deallocate(nullptr);
}

TEST_F(StackAllocatorFixture, ExactFitOverflowsToTheHeap)
{
    // total = (size + 16 + 32 - 1) & -16 must stay strictly below the space left.
    void* exact = stack.Allocate(kBlockSize - 47, 16);
    EXPECT_FALSE(InBlock(exact));
    // The request is 977 bytes and its total (977 + 47) & -16 = 1024, which is not below the 1024
    // bytes left. The heap is charged with that total, not with the 977 requested.
    EXPECT_EQ(OverflowHeap().GetAllocatedMemorySize(), heapBefore + kBlockSize);
    stack.Deallocate(exact);
    // 960 bytes need (960 + 47) & -16 = 992, which is below 1024 and stays in the block.
    EXPECT_TRUE(InBlock(stack.Allocate(kBlockSize - 48 - 16, 16)));
    EXPECT_EQ(OverflowHeap().GetAllocatedMemorySize(), heapBefore);
}

TEST_F(StackAllocatorFixture, EverythingAboveAnOverflowBlockOverflows)
{
    void* inside = stack.Allocate(16, 16);
    void* big = stack.Allocate(4000, 16);
    // Eight bytes would fit in the block, but the newest allocation lies on the heap and there is
    // no position in the block to bump from. Staying on the heap keeps the order of release
    // intact.
    void* small = stack.Allocate(8, 16);
    EXPECT_TRUE(InBlock(inside));
    EXPECT_FALSE(InBlock(big));
    EXPECT_FALSE(InBlock(small));
    // Contains has to follow the chain, since an address comparison with the block would miss
    // these two.
    EXPECT_TRUE(stack.Contains(big));
    EXPECT_TRUE(stack.Contains(small));
    int local = 0;
    EXPECT_FALSE(stack.Contains(&local));
    stack.Deallocate(small);
    stack.Deallocate(big);
    EXPECT_TRUE(InBlock(stack.Allocate(8, 16)));
    EXPECT_EQ(OverflowHeap().GetAllocatedMemorySize(), heapBefore);
}

TEST_F(StackAllocatorFixture, ReallocateInPlaceWhenItFits)
{
    char* p = static_cast<char*>(stack.Allocate(100, 16));
    memset(p, 7, 100);
    // As the newest block it can simply be extended, and the next allocation has to start behind
    // the new end.
    EXPECT_EQ(stack.Reallocate(p, 300, 16), p);
    EXPECT_EQ(stack.GetPtrSize(p), 300u);
    char* next = static_cast<char*>(stack.Allocate(10, 16));
    EXPECT_GE(next, p + 300);
    // Not the newest: shrinking stays, growing moves and keeps the bytes.
    EXPECT_EQ(stack.Reallocate(p, 50, 16), p);
    char* grown = static_cast<char*>(stack.Reallocate(p, 120, 16));
    EXPECT_NE(grown, p);
    // The block had shrunk to 50 bytes, so byte 49 is the last one the move has to preserve.
    EXPECT_EQ(grown[49], 7);
    EXPECT_EQ(stack.GetLastAlloc(), grown);
}

TEST_F(StackAllocatorFixture, ReallocatedOverflowBlocksStayLinked)
{
    void* inside = stack.Allocate(16, 16);
    char* lower = static_cast<char*>(stack.Allocate(2000, 16));
    char* upper = static_cast<char*>(stack.Allocate(2000, 16));
    memset(lower, 3, 2000);
    memset(upper, 4, 2000);
    // Another overflow block sits above this one. When the heap moves it, the link from that upper
    // neighbour has to be redirected, or unwinding later would follow a stale address.
    char* movedLower = static_cast<char*>(stack.Reallocate(lower, 200000, 16));
    ASSERT_NE(movedLower, nullptr);
    EXPECT_EQ(movedLower[1999], 3);
    char* movedUpper = static_cast<char*>(stack.Reallocate(upper, 100000, 16));
    ASSERT_NE(movedUpper, nullptr);
    EXPECT_EQ(movedUpper[1999], 4);
    EXPECT_EQ(stack.GetLastAlloc(), movedUpper);
    EXPECT_TRUE(stack.Contains(movedLower));
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 16u + 200000 + 100000);
    stack.Deallocate(movedUpper);
    stack.Deallocate(movedLower);
    // Reaching the block allocated first shows that the chain survived both moves.
    EXPECT_EQ(stack.GetLastAlloc(), inside);
    EXPECT_EQ(OverflowHeap().GetAllocatedMemorySize(), heapBefore);
}

TEST_F(StackAllocatorFixture, RefusesWhatItCannotServe)
{
    // Adding 47 to this size wraps around to 38, which would look like a tiny request that fits,
    // so the overflow has to be caught before the rounding.
    EXPECT_EQ(stack.Allocate(SIZE_MAX - 8, 16), nullptr);
    // 24 is not a power of two, so masking with its negative would not round to a multiple of it.
    EXPECT_EQ(stack.Allocate(16, 24), nullptr);
    EXPECT_EQ(stack.GetLastAlloc(), nullptr);
}

TEST(StackAllocatorLifetime, DestructorReturnsOverflowBlocks)
{
    const size_t before = OverflowHeap().GetAllocatedMemorySize();
    {
        StackAllocator stack(256, "ALLOC_TEMP_TEST");
        stack.Allocate(100, 16);
        stack.Allocate(5000, 16);
        // Nothing is freed by hand: the destructor has to walk the chain and return both heap
        // blocks as well as its own.
        stack.Allocate(6000, 16);
        EXPECT_GT(OverflowHeap().GetAllocatedMemorySize(), before);
    }
    EXPECT_EQ(OverflowHeap().GetAllocatedMemorySize(), before);
}

TEST(StackAllocatorLifetime, CanBeCreatedWithOperatorNew)
{
    StackAllocator* strings = new StackAllocator(32768, "ALLOC_TEMP_STRINGS");
    EXPECT_STREQ(strings->GetName(), "ALLOC_TEMP_STRINGS");
    EXPECT_NE(strings->Allocate(1000, 16), nullptr);
    delete strings;
}
