/*
 * Checks ComputeSHA1Hex against fixed lowercase digests for inputs of 0, 3, 55, 56 and 64 bytes,
 * naming the length when one fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Player/WebFiles/SHA1Hex.h"

TEST(SHA1Hex, KnownDigests)
{
    // Lengths around the padding boundaries (55, 56 and 64 bytes) take one or two tail blocks.
    const struct
    {
        // Padding adds at least 9 bytes: 55 + 9 = 64 still fits one block, while 56 spills into a
        // second.
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
        {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.digest, ComputeSHA1Hex(c.text.data(), c.text.size())) << c.text.size();
}
