#include <gtest/gtest.h>

#include <cstdint>

#include "Runtime/Player/Utilities/ChunkAllocator.h"

namespace
{
uintptr_t Address(void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}
} // namespace

TEST(ChunkAllocatorTests, AllocationsFollowEachOtherWithPaddingToTheAlignment)
{
    ChunkAllocator allocator(64, kMemDefault);
    uint8_t* first = static_cast<uint8_t*>(allocator.Allocate(3, 1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Address(first) % 16, 0u);
    EXPECT_EQ(allocator.Allocate(5, 1), first + 3);
    EXPECT_EQ(allocator.Allocate(4, 4), first + 8); // 8 is already a multiple of 4
    EXPECT_EQ(allocator.Allocate(1, 1), first + 12);
    EXPECT_EQ(allocator.Allocate(4, 4), first + 16);
    EXPECT_EQ(allocator.Allocate(8, 16), first + 32);
    EXPECT_EQ(allocator.GetChunkCount(), 1u);

    // 40 + 3 bytes used: an aligned allocation that no longer fits starts a new chunk.
    EXPECT_EQ(allocator.Allocate(3, 1), first + 40);
    void* fresh = allocator.Allocate(21, 4); // 1 byte of padding + 21 > the 21 left
    EXPECT_EQ(allocator.GetChunkCount(), 2u);
    EXPECT_EQ(Address(fresh) % 16, 0u);
}

TEST(ChunkAllocatorTests, LargeAllocationsGetAChunkOfTheirOwn)
{
    ChunkAllocator allocator(64, kMemDefault);
    allocator.Allocate(8, 8);
    uint8_t* large = static_cast<uint8_t*>(allocator.Allocate(200, 8));
    EXPECT_EQ(allocator.GetChunkCount(), 2u);
    for (int i = 0; i < 200; ++i)
        large[i] = uint8_t(i); // the whole range is usable (the sanitizer checks)
    // The large chunk is exactly full: the next allocation starts another.
    allocator.Allocate(1, 1);
    EXPECT_EQ(allocator.GetChunkCount(), 3u);
}

TEST(ChunkAllocatorTests, ResetKeepingTheFirstChunkRewindsIt)
{
    ChunkAllocator allocator(64, kMemDefault);
    void* first = allocator.Allocate(48, 16);
    allocator.Allocate(48, 16);
    allocator.Allocate(100, 16);
    EXPECT_EQ(allocator.GetChunkCount(), 3u);
    allocator.Reset(true);
    EXPECT_EQ(allocator.GetChunkCount(), 1u);
    EXPECT_EQ(allocator.Allocate(4, 4), first);
    allocator.Reset(false);
    EXPECT_EQ(allocator.GetChunkCount(), 0u);
    EXPECT_NE(allocator.Allocate(4, 4), nullptr);
}
