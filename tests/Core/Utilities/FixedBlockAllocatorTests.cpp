/*
 * Exercises an allocator that cuts fixed-size blocks out of larger chunks, taking a new chunk when
 * the current ones are used up. The tests pin the block size and the requests it refuses, the
 * order in which new and freed blocks are handed out, and what remains after ReleaseAll. Each test
 * builds its own allocator, so chunk counts don't carry over from one to the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "LogCapture.h"
#include "Runtime/Core/Utilities/FixedBlockAllocator.h"

TEST(FixedBlockAllocator, BlocksHoldAtLeastAPointer)
{
    LogCapture log;
    FixedBlockAllocator allocator("test", 3, 4096, kMemPoolAlloc);
    // The 3 bytes asked for are raised to the size of a pointer. The message expected below names
    // 9 and 8, so it holds where pointers have 8 bytes.
    EXPECT_EQ(allocator.GetBlockSize(), sizeof(void*));
    EXPECT_NE(allocator.Allocate(sizeof(void*)), nullptr);
    EXPECT_EQ(allocator.Allocate(sizeof(void*) + 1), nullptr);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{
                                  "requested larger amount than block size! requested: 9, blocksize: 8"});
    EXPECT_NE(allocator.Allocate(), nullptr); // still usable
}

TEST(FixedBlockAllocator, ChunksOf341TwelveByteBlocks)
{
    FixedBlockAllocator allocator("test", 12, 4096, kMemPoolAlloc);
    // 4096 / 12 gives 341 whole blocks, with 4 bytes left over.
    EXPECT_EQ(allocator.GetBlocksPerChunk(), 341u);
    std::vector<char*> blocks;
    for (int i = 0; i < 341; ++i)
        blocks.push_back(static_cast<char*>(allocator.Allocate(12)));
    EXPECT_EQ(allocator.GetChunkCount(), 1u);
    for (int i = 1; i < 341; ++i)
        EXPECT_EQ(blocks[i], blocks[i - 1] + 12); // handed out in address order
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[0]) % 16, 0u);

    for (char* block : blocks)
        memset(block, 0xab, 12); // every byte of every block is the user's
    char* next = static_cast<char*>(allocator.Allocate());
    EXPECT_EQ(allocator.GetChunkCount(), 2u);
    EXPECT_TRUE(next < blocks.front() || next >= blocks.back() + 12);
}

TEST(FixedBlockAllocator, FreedBlocksComeBackFirst)
{
    FixedBlockAllocator allocator("test", 16, 256, kMemPoolAlloc);
    void* a = allocator.Allocate();
    void* b = allocator.Allocate();
    allocator.Deallocate(nullptr);
    allocator.Deallocate(a);
    EXPECT_EQ(allocator.Allocate(), a);
    allocator.Deallocate(a);
    allocator.Deallocate(b);
    // Last freed, first returned: b was freed after a.
    EXPECT_EQ(allocator.Allocate(), b);
    EXPECT_EQ(allocator.Allocate(), a);

    allocator.ReleaseAll();
    EXPECT_EQ(allocator.GetChunkCount(), 0u);
    std::set<void*> fresh;
    for (int i = 0; i < 40; ++i) // more than one chunk again
        fresh.insert(allocator.Allocate());
    EXPECT_EQ(fresh.size(), 40u);
    // 256 / 16 is 16 blocks a chunk, so 40 blocks take 16 + 16 + 8.
    EXPECT_EQ(allocator.GetChunkCount(), 3u);
}

TEST(FixedBlockAllocator, ChunkSmallerThanABlockStillHoldsOne)
{
    FixedBlockAllocator allocator("test", 64, 16, kMemPoolAlloc);
    void* a = allocator.Allocate();
    void* b = allocator.Allocate();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    memset(a, 0, 64);
    memset(b, 0, 64);
}
