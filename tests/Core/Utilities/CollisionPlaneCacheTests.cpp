#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "Runtime/Core/Utilities/CollisionPlaneCache.h"

TEST(MurmurHash64A, PublishedValues)
{
    struct Case
    {
        const char* text;
        uint64_t seed;
        uint64_t hash;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"a", 0, 0x071717d2d36b6b11ull},
        {"abcdefg", 0, 0x241aa52b0a62005dull},  // tail only
        {"abcdefgh", 0, 0xafdb0257ff41aa98ull}, // one block, no tail
        {"Hello, world!", 0, 0xa0fe1b7e284d2b19ull},
        {"Hello, world!", 0xDEADBEEF186726FEull, 0xf76d63104b6c7d50ull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MurmurHash64A(c.text, int(std::strlen(c.text)), c.seed), c.hash) << c.text;

    EXPECT_EQ(CollisionPlaneCache::HashCell(0, 0, 0), 0x463564b6713e957bull);
    EXPECT_EQ(CollisionPlaneCache::HashCell(1, -2, 3), 0xd2ad8be2b102975aull);
}

TEST(CollisionPlaneCache, DirectionFaces)
{
    struct Case
    {
        Vector3f direction;
        int face;
    };
    const Case cases[] = {
        {{1, 1, 0}, 0},    {{-2, 1, 1}, 1},    {{0, 0, 0}, 1}, // x wins ties; a zero x counts as negative
        {{0, 3, 1}, 2},    {{0, -1, -1}, 3},                   // y wins ties over z
        {{0.1f, 0, 5}, 4}, {{0, 0.5f, -1}, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CollisionPlaneCache::DirectionFace(c.direction), c.face)
            << c.direction.x << " " << c.direction.y << " " << c.direction.z;
}

TEST(CollisionPlaneCache, CellsAreFourTimesAsTallAsWide)
{
    uint64_t a, b, c;
    const Vector3f up(0, 1, 0);
    ASSERT_TRUE(CollisionPlaneCache::ComputeKey(Vector3f(0.1f, 0.1f, 0.1f), up, 0.5f, a));
    ASSERT_TRUE(CollisionPlaneCache::ComputeKey(Vector3f(0.4f, 1.9f, 0.4f), up, 0.5f, b));
    EXPECT_EQ(a, b);
    // Close in y but on either side of 4 * 0.5.
    ASSERT_TRUE(CollisionPlaneCache::ComputeKey(Vector3f(0.4f, 2.01f, 0.4f), up, 0.5f, c));
    EXPECT_NE(b, c);
    EXPECT_EQ(c, CollisionPlaneCache::HashCell(0, 1, 0) ^ 2u);
    ASSERT_TRUE(CollisionPlaneCache::ComputeKey(Vector3f(-0.1f, -0.1f, 0.6f), up, 0.5f, c));
    EXPECT_EQ(c, CollisionPlaneCache::HashCell(-1, -1, 1) ^ 2u);
}

namespace
{
struct CacheFixture : ::testing::Test
{
    CollisionPlaneCache cache;
    float plane[4] = {9, 9, 9, 9};
    int32_t value0 = -7, value1 = -7;

    bool Insert(const Vector3f& p, const Vector3f& d, float a, int32_t v0, int32_t v1, float cell = 1.0f)
    {
        const float stored[4] = {a, a + 1, a + 2, a + 3};
        return cache.Insert(p, d, stored, v0, v1, cell);
    }
    bool Lookup(const Vector3f& p, const Vector3f& d, float cell = 1.0f)
    {
        return cache.Lookup(p, d, cell, plane, value0, value1);
    }
};
} // namespace

TEST_F(CacheFixture, SameCellAndFaceReplaces)
{
    ASSERT_TRUE(Insert(Vector3f(5.2f, 9, 3.1f), Vector3f(0, 0, 1), 1.0f, 10, 11));
    ASSERT_TRUE(Insert(Vector3f(5.9f, 11, 3.7f), Vector3f(0.2f, 0.1f, 3), 2.0f, 20, 21));
    EXPECT_EQ(cache.GetRecordCount(), 1u);
    ASSERT_TRUE(Lookup(Vector3f(5.5f, 10, 3.5f), Vector3f(0, 0, 1)));
    EXPECT_EQ(plane[0], 2.0f);
    EXPECT_EQ(plane[3], 5.0f);
    EXPECT_EQ(value0, 20);
    EXPECT_EQ(value1, 21);
}

TEST_F(CacheFixture, MissLeavesOutputsUntouched)
{
    ASSERT_TRUE(Insert(Vector3f(5, 5, 5), Vector3f(0, 0, 1), 1.0f, 1, 2));
    EXPECT_FALSE(Lookup(Vector3f(5, 5, 5), Vector3f(0, 0, -1))); // other face
    EXPECT_FALSE(Lookup(Vector3f(7, 5, 5), Vector3f(0, 0, 1)));  // other cell
    EXPECT_EQ(plane[0], 9.0f);
    EXPECT_EQ(value0, -7);
    EXPECT_EQ(value1, -7);
}

TEST_F(CacheFixture, KeysEqualToTheTableReservedKeysAreStored)
{
    // Cell (0, 0, 0) facing +x has exactly the deleted key; the saturated cell
    // (0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF) facing +x the empty key.
    const Vector3f origin(0.5f, 0.5f, 0.5f), far(3e9f, 1.2e10f, 3e9f), plusX(1, 0, 0);
    uint64_t key;
    ASSERT_TRUE(CollisionPlaneCache::ComputeKey(origin, plusX, 1.0f, key));
    EXPECT_EQ(key, CollisionPlaneCache::DeletedKey());
    ASSERT_TRUE(CollisionPlaneCache::ComputeKey(far, plusX, 1.0f, key));
    EXPECT_EQ(key, CollisionPlaneCache::EmptyKey());

    EXPECT_FALSE(Lookup(origin, plusX));
    EXPECT_FALSE(Lookup(far, plusX));
    ASSERT_TRUE(Insert(origin, plusX, 1.0f, 1, 2));
    ASSERT_TRUE(Insert(far, plusX, 5.0f, 5, 6));
    for (int i = 0; i < 500; ++i) // grow the table around them
        ASSERT_TRUE(Insert(Vector3f(float(i), 0, 2), Vector3f(0, 1, 0), float(i), i, -i));
    ASSERT_TRUE(Insert(origin, plusX, 3.0f, 3, 4)); // replaced like any record
    EXPECT_EQ(cache.GetRecordCount(), 502u);

    ASSERT_TRUE(Lookup(origin, plusX));
    EXPECT_EQ(plane[0], 3.0f);
    EXPECT_EQ(value0, 3);
    ASSERT_TRUE(Lookup(far, plusX));
    EXPECT_EQ(plane[0], 5.0f);
    EXPECT_EQ(value1, 6);
    EXPECT_FALSE(Lookup(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(-1, 0, 0)));
    for (int i = 0; i < 500; ++i)
    {
        ASSERT_TRUE(Lookup(Vector3f(float(i) + 0.5f, 3, 2.5f), Vector3f(0, 1, 0)));
        ASSERT_EQ(value1, -i);
    }
}

TEST_F(CacheFixture, UnusableKeysAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Insert(Vector3f(nan, 0, 0), Vector3f(1, 0, 0), 1.0f, 1, 1));
    EXPECT_FALSE(Insert(Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1.0f, 1, 1, 0.0f)); // 0 / 0
    EXPECT_FALSE(Lookup(Vector3f(nan, 0, 0), Vector3f(1, 0, 0)));
    EXPECT_EQ(cache.GetRecordCount(), 0u);

    // Infinite coordinates saturate to the outermost cells.
    const float inf = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(Insert(Vector3f(-inf, 1, 1), Vector3f(1, 0, 0), 1.0f, 1, 1));
    EXPECT_TRUE(Lookup(Vector3f(-1e20f, 1, 1), Vector3f(1, 0, 0)));
}
