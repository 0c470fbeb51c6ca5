/*
 * Checks a random generator's exact output and how many steps the range functions take. Equal
 * seeds give equal streams, so a second generator mirrors the first and supplies the raw number
 * from which each result is recomputed. A range function that drew more or fewer numbers would put
 * the two out of step and fail the comparisons that follow.
 */
#include "Runtime/Core/Math/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

TEST(Rand, SeedingAndTheFirstSteps)
{
    // State and outputs worked out apart from this code, from the written recurrences.
    struct Case
    {
        uint32_t seed;
        // Each word is the one before times 1812433253 plus 1, modulo 2^32, starting from the
        // seed: 0, 1, 1812433254.
        uint32_t state[4];
        uint32_t outputs[4];
    } cases[] = {
        {0u, {0u, 1u, 1812433254u, 1900727103u}, {0x714ac516u, 0x714ac336u, 0x215638c0u, 0x06621ce6u}},
        {12345u,
         {12345u, 2003863422u, 878305975u, 684417332u},
         {0x294b1decu, 0xdaf324ccu, 0x2144297fu, 0x52f52ea2u}},
    };
    for (const Case& c : cases)
    {
        Rand rand(c.seed);
        EXPECT_EQ(rand.x, c.state[0]);
        EXPECT_EQ(rand.y, c.state[1]);
        EXPECT_EQ(rand.z, c.state[2]);
        EXPECT_EQ(rand.w, c.state[3]);
        for (uint32_t output : c.outputs)
            EXPECT_EQ(rand.Get(), output) << "seed " << c.seed;
        rand.SetSeed(c.seed);
        EXPECT_EQ(rand.Get(), c.outputs[0]) << "seeding again starts over";
    }
}

TEST(Rand, UnitValuesReachBothEnds)
{
    EXPECT_EQ(Rand::GetFloatFromInt(0), 0.0f);
    EXPECT_EQ(Rand::GetFloatFromInt(0x7FFFFFu), 1.0f);
    EXPECT_EQ(Rand::GetFloatFromInt(0xFF800000u), 0.0f) << "only the low 23 bits count";
    uint32_t bits;
    std::memcpy(&bits, &Rand::kUnitScale, sizeof bits);
    // One float step above 2^-23. With exactly 2^-23 the largest input would give 1 - 2^-23, while
    // this factor makes the product round to 1.
    EXPECT_EQ(bits, 0x34000001u);
    EXPECT_LT(Rand::GetFloatFromInt(0x7FFFFEu), 1.0f);
}

TEST(Rand, RangesAndTheStepsTheyTake)
{
    // An empty int range draws nothing.
    Rand rand(7), reference(7);
    EXPECT_EQ(RandomRangeInt(rand, 5, 5), 5);
    // Equal next values show that the call above took no step.
    EXPECT_EQ(rand.Get(), reference.Get());

    struct Case
    {
        int32_t a, b;
    } cases[] = {{0, 10}, {10, 0}, {-5, 5}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}, {0, 1}};
    for (const Case& c : cases)
    {
        Rand drawn(99), mirror(99);
        for (int i = 0; i < 200; ++i)
        {
            const int32_t value = RandomRangeInt(drawn, c.a, c.b);
            const uint32_t word = mirror.Get();
            if (c.a < c.b)
            {
                EXPECT_GE(value, c.a);
                EXPECT_LT(value, c.b);
                // The subtraction is unsigned because INT_MAX - INT_MIN does not fit in an
                // int32_t.
                EXPECT_EQ(uint32_t(value) - uint32_t(c.a), word % (uint32_t(c.b) - uint32_t(c.a)));
            }
            else
            {
                // A reversed range counts down from a and still excludes b: a word ending in 3
                // gives 3 for (0, 10) but 7 for (10, 0).
                EXPECT_LE(value, c.a);
                EXPECT_GT(value, c.b);
                EXPECT_EQ(uint32_t(c.a) - uint32_t(value), word % (uint32_t(c.a) - uint32_t(c.b)));
            }
        }
    }

    // a * u + b * (1 - u): u = 0 gives b, so the arguments may come in either order.
    Rand floats(3), floatMirror(3);
    for (int i = 0; i < 200; ++i)
    {
        const float u = floatMirror.GetFloat();
        const float value = RandomRangeFloat(floats, 2.0f, -3.0f);
        EXPECT_EQ(value, 2.0f * u + -3.0f * (1.0f - u));
        EXPECT_GE(value, -3.0f);
        EXPECT_LE(value, 2.0f);
    }
}
