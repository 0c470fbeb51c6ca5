/*
 * Tests a two-level segregated-fit pool that lives entirely inside memory handed over by the
 * caller. Walk turns the pool into a list of block sizes and states, which lets the tests check
 * splitting, joining and leftovers exactly instead of through pointers alone. Each block costs a
 * 4-byte size word besides its payload, and that cost recurs in the expected sizes.
 * tlsf_check_heap serves as a second opinion on the internal links, with 0 meaning consistent.
 * Freeing everything has to lead back to a single free block of the usable size.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Core/Memory/TlsfPool.h"

namespace
{
struct Block
{
    size_t size;
    bool used;
    bool operator==(const Block& other) const { return size == other.size && used == other.used; }
};

// Found by GoogleTest through argument-dependent lookup, so a failed comparison prints entries
// such as "used 12" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Block& block)
{
    return out << (block.used ? "used " : "free ") << block.size;
}

// Collects the blocks in the order the pool visits them, which is by address, so index 0 is the
// first block in the pool. The vector travels through the user pointer because a lambda with
// captures does not convert to a plain callback.
std::vector<Block> Walk(tlsf_pool pool)
{
    std::vector<Block> blocks;
    tlsf_walk_heap(
        pool,
        [](void*, size_t size, int used, void* user) {
            static_cast<std::vector<Block>*>(user)->push_back({size, used != 0});
        },
        &blocks);
    return blocks;
}

struct TlsfPoolFixture : ::testing::Test
{
    static constexpr size_t kBytes = 64 * 1024;
    // The 64-bit elements give the pool an aligned start. The copy form is needed here:
    // parentheses are not allowed in a member initialiser, and braces would create a vector with
    // one element.
    std::vector<uint64_t> memory = std::vector<uint64_t>(kBytes / 8);
    // Has to be declared after memory, since members initialise in that order and the pool is
    // built inside it.
    tlsf_pool pool = tlsf_create(memory.data(), kBytes);
    const size_t usable = kBytes - TlsfPool::kPoolOverhead;
};
} // namespace

TEST(TlsfPool, CreateRefusesSizesOutsideTheLimits)
{
    std::vector<uint64_t> memory(4096);
    testing::internal::CaptureStdout();
    // One byte below the minimum; the exact minimum is accepted further down.
    EXPECT_EQ(tlsf_create(memory.data(), 3207), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "tlsf_create: Pool size must be between 3208 and 1073745020 bytes.\n");

    tlsf_pool pool = tlsf_create(memory.data(), 3208);
    ASSERT_NE(pool, nullptr);
    // The smallest pool holds a single block of the minimum size, 12 bytes, so the other 3196
    // bytes are control data.
    EXPECT_EQ(Walk(pool), (std::vector<Block>{{12, false}}));
    EXPECT_EQ(tlsf_check_heap(pool), 0);
}

TEST(TlsfPool, CreateRefusesMoreThanTheLargestBlock)
{
    char byte = 0;
    testing::internal::CaptureStdout();
    // Four bytes over the limit. The pointer refers to a single byte, so a pool that wrote its
    // control data before checking would corrupt the stack.
    EXPECT_EQ(tlsf_create(&byte, 1073745024), nullptr); // the size check comes before any write
    EXPECT_NE(testing::internal::GetCapturedStdout().find("between 3208 and 1073745020"), std::string::npos);
}

TEST(TlsfPool, ClassMapping)
{
    // Below 128 bytes the first index is 0 and the second is size / 4, so 100 gives 25. From there
    // on each power of two is one first index cut into 32 slices: 200 lies in 128 to 255 with
    // slices of 4 bytes, giving 1 and (200 - 128) / 4 = 18.
    struct Case
    {
        size_t size;
        bool search;
        int first, second;
    } cases[] = {
        {100, false, 0, 25},
        {100, true, 0, 25},
        {200, true, 1, 18},
        {12, false, 0, 3},
        {127, false, 0, 31},
        {128, false, 1, 0},
        {255, false, 1, 31},
        {256, false, 2, 0},
        {256, true, 2, 0},
        {257, true, 2, 1},
        {(size_t(1) << 30) - 4, false, 23, 31},
    };
    for (const Case& c : cases)
    {
        int first = -1, second = -1;
        // A search rounds up to the next slice, an insert rounds down. For 257 the slice is 8
        // bytes wide, so the list for 256 to 263 may hold a block of 256, which is too small;
        // searching from second index 1 makes any block found large enough.
        if (c.search)
            TlsfPool::MapSearch(c.size, first, second);
        else
            TlsfPool::MapInsert(c.size, first, second);
        EXPECT_EQ(first, c.first) << c.size;
        EXPECT_EQ(second, c.second) << c.size;
    }
}

TEST_F(TlsfPoolFixture, StartsAsOneFreeBlock)
{
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(Walk(pool), (std::vector<Block>{{usable, false}}));
}

TEST_F(TlsfPoolFixture, RequestsAreAdjusted)
{
    // Zero bytes yield null here, not a minimum-size block.
    EXPECT_EQ(tlsf_malloc(pool, 0), nullptr);
    EXPECT_EQ(tlsf_malloc(pool, size_t(1) << 30), nullptr);
    void* one = tlsf_malloc(pool, 1);
    void* odd = tlsf_malloc(pool, 13);
    ASSERT_TRUE(one && odd);
    EXPECT_EQ(uintptr_t(one) % 4, 0u);
    const std::vector<Block> blocks = Walk(pool);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0], (Block{12, true}));
    // 13 is rounded up to a multiple of 4; the single byte above it is raised to the 12-byte
    // minimum instead.
    EXPECT_EQ(blocks[1], (Block{16, true}));
    // The first block's size word is already part of the pool overhead, so two splits cost two
    // further words, 8 bytes.
    EXPECT_EQ(blocks[2], (Block{usable - 12 - 16 - 8, false}));
    EXPECT_EQ(static_cast<char*>(odd) - static_cast<char*>(one), 12 + 4);
}

TEST_F(TlsfPoolFixture, NeighboursCoalesce)
{
    void* a = tlsf_malloc(pool, 40);
    void* b = tlsf_malloc(pool, 60);
    void* c = tlsf_malloc(pool, 80);
    tlsf_free(pool, a);
    tlsf_free(pool, b);
    std::vector<Block> blocks = Walk(pool);
    ASSERT_EQ(blocks.size(), 3u);
    // The size word between the two joined blocks becomes payload: 40 + 4 + 60 = 104.
    EXPECT_EQ(blocks[0], (Block{40 + 60 + 4, false}));
    EXPECT_EQ(blocks[1], (Block{80, true}));
    EXPECT_EQ(tlsf_check_heap(pool), 0);

    tlsf_free(pool, c); // joins both neighbours
    // Joining on both sides returns the 104 free bytes, the 80 just released and two size words to
    // the remaining space.
    EXPECT_EQ(Walk(pool), (std::vector<Block>{{usable, false}}));
    EXPECT_EQ(tlsf_check_heap(pool), 0);
}

TEST_F(TlsfPoolFixture, ExhaustionFailsAndLeavesThePoolIntact)
{
    std::vector<void*> blocks;
    while (void* p = tlsf_malloc(pool, 1000))
        blocks.push_back(p);
    // Each block takes 1000 + 4 bytes. With 65536 - 3196 = 62340 usable bytes that makes 62
    // blocks, and the 92 bytes left are too few for another.
    EXPECT_EQ(blocks.size(), usable / 1004);
    const std::vector<Block> before = Walk(pool);
    EXPECT_EQ(tlsf_malloc(pool, 1000), nullptr);
    // A failed request must not split or unlink anything on its way to returning null.
    EXPECT_EQ(Walk(pool), before);
    for (void* p : blocks)
        tlsf_free(pool, p);
    EXPECT_EQ(Walk(pool), (std::vector<Block>{{usable, false}}));
}

TEST_F(TlsfPoolFixture, ReallocGrowsInPlaceIntoAFreeSuccessor)
{
    void* a = tlsf_malloc(pool, 64);
    void* b = tlsf_malloc(pool, 64);
    tlsf_free(pool, b);
    memset(a, 0x5A, 64);
    // The freed neighbour has joined the space behind it, so there is room to extend the block
    // without copying.
    EXPECT_EQ(tlsf_realloc(pool, a, 100), a);
    EXPECT_EQ(Walk(pool)[0], (Block{100, true}));
    EXPECT_EQ(static_cast<unsigned char*>(a)[63], 0x5A);
    // Shrinking gives the tail back, joined with the free space after it.
    EXPECT_EQ(tlsf_realloc(pool, a, 20), a);
    // The cut-off tail needs a size word of its own, hence the 4 bytes missing from the free
    // block.
    EXPECT_EQ(Walk(pool), (std::vector<Block>{{20, true}, {usable - 20 - 4, false}}));
    EXPECT_EQ(tlsf_check_heap(pool), 0);
}

TEST_F(TlsfPoolFixture, ReallocMovesWhenTheSuccessorIsUsed)
{
    char* a = static_cast<char*>(tlsf_malloc(pool, 32));
    // Keeps the first block from growing in place and, once that one has moved away, from joining
    // the free space behind.
    void* b = tlsf_malloc(pool, 32);
    for (int i = 0; i < 32; ++i)
        a[i] = char(i);
    char* moved = static_cast<char*>(tlsf_realloc(pool, a, 200));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, a);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(moved[i], char(i));
    EXPECT_EQ(Walk(pool)[0], (Block{32, false}));

    // Too large for any pool: refused, the block stays.
    EXPECT_EQ(tlsf_realloc(pool, moved, size_t(1) << 30), nullptr);
    // This size is within the general limit but more than the pool can offer while other blocks
    // are live, so it fails for a different reason than the line above.
    EXPECT_EQ(tlsf_realloc(pool, moved, usable), nullptr);
    EXPECT_EQ(moved[31], char(31));
    // Null means success here and failure in the two calls above; a caller has to know the size it
    // passed to tell them apart.
    EXPECT_EQ(tlsf_realloc(pool, b, 0), nullptr); // size 0 frees
    EXPECT_EQ(tlsf_check_heap(pool), 0);
}

TEST_F(TlsfPoolFixture, RandomWorkloadStaysConsistent)
{
    struct Live
    {
        unsigned char* p;
        size_t size;
        // A byte value repeated through the block, so an overlap with another block shows up as a
        // foreign byte.
        unsigned char fill;
    };
    std::vector<Live> live;
    std::mt19937 random(1234);
    for (int step = 0; step < 20000; ++step)
    {
        const unsigned action = random() % 3;
        // An empty list forces an allocation, which also keeps the modulo by live.size() below
        // from dividing by zero.
        if (action == 0 || live.empty())
        {
            // About one request in eight ranges up to 4000 bytes, the rest up to 200, which mixes
            // large gaps with small fragments.
            const size_t size = 1 + random() % (random() % 8 == 0 ? 4000 : 200);
            if (auto* p = static_cast<unsigned char*>(tlsf_malloc(pool, size)))
            {
                const unsigned char fill = static_cast<unsigned char>(random());
                memset(p, fill, size);
                live.push_back({p, size, fill});
            }
            continue;
        }
        const size_t index = random() % live.size();
        Live& block = live[index];
        ASSERT_EQ(block.p[0], block.fill);
        ASSERT_EQ(block.p[block.size - 1], block.fill);
        if (action == 1)
        {
            tlsf_free(pool, block.p);
            // The last entry fills the hole, so removal needs no shifting; the order of the list
            // carries no meaning.
            live[index] = live.back();
            live.pop_back();
        }
        else
        {
            const size_t size = 1 + random() % 600;
            // A null result leaves the old block valid, so its entry is kept as it is.
            if (auto* p = static_cast<unsigned char*>(tlsf_realloc(pool, block.p, size)))
            {
                // After shrinking from 500 to 80 the first 80 bytes count, after growing from 80
                // to 500 again the first 80.
                for (size_t i = 0; i < std::min(size, block.size); ++i)
                    ASSERT_EQ(p[i], block.fill);
                memset(p, block.fill, size);
                block.p = p;
                block.size = size;
            }
        }
        if (step % 1000 == 0)
        {
            ASSERT_EQ(tlsf_check_heap(pool), 0) << step;
        }
    }
    EXPECT_EQ(tlsf_check_heap(pool), 0);
    for (const Live& block : live)
        tlsf_free(pool, block.p);
    // Had a size word gone missing or two free neighbours stayed apart, the walk would show a
    // smaller or a second block.
    EXPECT_EQ(Walk(pool), (std::vector<Block>{{usable, false}}));
}

TEST_F(TlsfPoolFixture, CheckCountsBrokenConditions)
{
    void* a = tlsf_malloc(pool, 40);
    // Stays allocated so that the freed block cannot join the space behind it and keeps its own
    // size word.
    tlsf_malloc(pool, 40);
    tlsf_free(pool, a);
    ASSERT_EQ(tlsf_check_heap(pool), 0);
    // Clear the free bit of the free block: its list entry and its successor's
    // previous-free bit no longer agree with it.
    uint32_t* sizeWord = reinterpret_cast<uint32_t*>(static_cast<char*>(a) - 4);
    *sizeWord &= ~1u;
    // The result is negative when conditions are broken. The flag is restored right after, and the
    // check has to return to 0.
    EXPECT_LT(tlsf_check_heap(pool), 0);
    *sizeWord |= 1u;
    EXPECT_EQ(tlsf_check_heap(pool), 0);
}

TEST_F(TlsfPoolFixture, DefaultWalkerPrintsEveryBlock)
{
    void* a = tlsf_malloc(pool, 16);
    testing::internal::CaptureStdout();
    tlsf_walk_heap(pool, nullptr, nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    char expected[128];
    // Sizes are printed in hexadecimal, so 16 bytes appear as 10. The block address in brackets
    // lies 8 bytes before the payload, although a block adds 4 bytes: the word ahead of the size
    // word overlaps the end of the preceding block.
    snprintf(expected, sizeof(expected), "\t%p used size: 10 (%p)\n", a,
             static_cast<void*>(static_cast<char*>(a) - 8));
    // The line for the first block has to open the output, as the walk starts at the lowest
    // address.
    EXPECT_EQ(out.rfind(expected, 0), 0u) << out;
    EXPECT_NE(out.find(" free size: "), std::string::npos);
}
