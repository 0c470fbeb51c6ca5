// The gaitrix allocators: in-place carving with its bounds, the chained blocks with their
// capacities, reset and reserve.
#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "Runtime/Gaitrix/Allocator.h"

using gaitrix::memory::ChainedAllocator;
using gaitrix::memory::InPlaceAllocator;

// Allocate and Deallocate are the interface's only two slots.
static_assert(!std::has_virtual_destructor_v<gaitrix::memory::Allocator>);

TEST(GaitrixAllocator, InPlaceAllocatorStaysWithinItsBuffer)
{
    alignas(16) uint8_t buffer[64];
    InPlaceAllocator allocator(buffer, sizeof(buffer));
    EXPECT_EQ(allocator.Allocate(48, 16), buffer);
    EXPECT_EQ(allocator.Allocate(32, 16), nullptr);
    allocator.Deallocate(buffer);
    // The cursor stayed after the first allocation: 16 bytes are left, and a size that would
    // wrap the address space around is refused.
    EXPECT_EQ(allocator.Allocate(16, 4), buffer + 48);
    EXPECT_EQ(allocator.Allocate(SIZE_MAX - 8, 1), nullptr);
}

TEST(GaitrixAllocator, ChainedAllocatorChainsBlocksOfTheirRealCapacity)
{
    ChainedAllocator allocator(4096);
    allocator.Reset(); // nothing to free yet
    EXPECT_EQ(allocator.GetFirstBlock(), nullptr);

    void* big = allocator.Allocate(5000, 16);
    ASSERT_NE(big, nullptr);
    const ChainedAllocator::Block* first = allocator.GetFirstBlock();
    // The first block has the block size; 5000 bytes do not fit and get a block of their own.
    EXPECT_NE(allocator.GetCurrentBlock(), first);
    const ChainedAllocator::Block* large = allocator.GetCurrentBlock();
    EXPECT_GE(large->capacity, 5000u);
    EXPECT_LT(large->capacity, 5000u + ChainedAllocator::kBlockOverhead);
    EXPECT_EQ(big, large->data);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(large->data) % 16, 0u);

    const uint8_t* cursor = allocator.GetCursor();
    allocator.Deallocate(big);
    EXPECT_EQ(allocator.GetCursor(), cursor);

    // Fill what is left of the large block, then the next allocation starts a 4096 block.
    const size_t left = size_t(large->data + large->capacity - cursor);
    if (left)
        ASSERT_NE(allocator.Allocate(left, 1), nullptr);
    void* small = allocator.Allocate(64, 16);
    ASSERT_NE(small, nullptr);
    const ChainedAllocator::Block* next = allocator.GetCurrentBlock();
    EXPECT_EQ(large->next, next);
    EXPECT_GE(next->capacity, 4096u);

    // Every block's data can be written to its last byte (the sanitizer checks the bounds).
    for (const ChainedAllocator::Block* block = allocator.GetFirstBlock(); block; block = block->next)
        memset(block->data, 0xAB, block->capacity);

    allocator.Reset();
    EXPECT_EQ(allocator.GetFirstBlock(), nullptr);
    EXPECT_EQ(allocator.GetCursor(), nullptr);
    EXPECT_EQ(allocator.GetBlockSize(), 4096u);
}

TEST(GaitrixAllocator, ReserveSizesOnlyTheFirstBlockToTheLength)
{
    ChainedAllocator allocator(4096);
    ASSERT_TRUE(allocator.Reserve(0));
    EXPECT_EQ(allocator.GetCurrentBlock(), nullptr);
    ASSERT_TRUE(allocator.Reserve(100));
    const ChainedAllocator::Block* first = allocator.GetCurrentBlock();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->capacity, 100u);
    ASSERT_TRUE(allocator.Reserve(100));
    EXPECT_EQ(allocator.GetCurrentBlock()->capacity, 4096u);
}

TEST(GaitrixAllocator, ReserveMakesRoomForTheWholeLength)
{
    ChainedAllocator allocator(256);
    ASSERT_TRUE(allocator.Reserve(10000));
    const ChainedAllocator::Block* block = allocator.GetCurrentBlock();
    EXPECT_GE(block->capacity, 10000u);
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(allocator.Allocate(96, 16), nullptr);
    EXPECT_EQ(allocator.GetCurrentBlock(), block);
    memset(block->data, 0, block->capacity);
}
