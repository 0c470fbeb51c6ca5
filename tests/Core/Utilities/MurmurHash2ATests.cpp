#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Core/Utilities/MurmurHash2A.h"

// Expected values worked out from the algorithm's description: seed, 4-byte little-endian
// words, the tail as one word, the length, then the 13/15 avalanche.
TEST(MurmurHash2A, KnownValues)
{
    struct Case
    {
        const char* text;
        uint32_t seed;
        uint32_t hash;
    } cases[] = {
        {"", 0, 0x00000000},
        {"", 0x9747b28c, 0xe37c4f59},
        {"a", 0, 0x0803888b},
        {"ab", 0x9747b28c, 0x2c0e0366},
        {"abc", 0xd00dd00d, 0xf02b3ccb},
        {"abcd", 0, 0x5c193c47},
        {"hello world", 0x9747b28c, 0xd9dcf393},
        {"The quick brown fox jumps over the lazy dog", 0xd00dd00d, 0xfbeaaa5c},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MurmurHash2A(c.text, int32_t(strlen(c.text)), c.seed), c.hash) << c.text;
}

TEST(MurmurHash2A, ReadsOnlyTheGivenBytesWhateverTheirAlignment)
{
    char buffer[16] = "xhello worldyy";
    EXPECT_EQ(MurmurHash2A(buffer + 1, 11, 0x9747b28c), 0xd9dcf393u);
}
