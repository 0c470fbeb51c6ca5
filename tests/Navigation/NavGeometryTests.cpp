/*
 * Checks the flat geometry helpers of navigation against answers worked out by hand on a right
 * triangle and a unit square. Most tests run a small table of cases through one helper and compare
 * its return value and out parameters. The helpers work in the x-z plane, so several cases carry
 * an odd y to show that height does not change the answer. The shared shapes are constants, which
 * leaves the tests independent of each other and of their order.
 */
#include <gtest/gtest.h>

#include "Runtime/Navigation/NavGeometry.h"

namespace
{
// A right triangle with legs of 2 along x and z at height 0; its long side bc lies on the line x +
// z = 2, which is why (2, 0, 2) projects to (1, 0, 1).
const float kA[3] = {0, 0, 0}, kB[3] = {2, 0, 0}, kC[3] = {0, 0, 2};
// A unit square in the winding the mesh stores.
const float kSquare[12] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};
} // namespace

TEST(NavGeometry, ClosestPointOnTriangleRegions)
{
    struct Case
    {
        float p[3];
        float expected[3];
    };
    const Case cases[] = {
        {{0.5f, 3, 0.5f}, {0.5f, 0, 0.5f}}, // above the interior: its projection
        {{-1, 0, -1}, {0, 0, 0}},           // beyond a
        {{3, 1, -0.5f}, {2, 0, 0}},         // beyond b: b exactly
        {{-1, 0, 3}, {0, 0, 2}},            // beyond c
        {{1, 0, -1}, {1, 0, 0}},            // beside edge ab
        {{-1, 0, 1}, {0, 0, 1}},            // beside edge ac
        {{2, 0, 2}, {1, 0, 1}},             // beside edge bc
    };
    for (const Case& c : cases)
    {
        float out[3];
        closestPointOnTriangle(out, c.p, kA, kB, kC);
        for (int a = 0; a < 3; ++a)
            EXPECT_FLOAT_EQ(out[a], c.expected[a]) << c.p[0] << "," << c.p[2];
    }
}

TEST(NavGeometry, HeightOnTriangle)
{
    // These corners span the plane y = 1 + x + 2z, so the point (0.25, 0.25) has height 1 + 0.25 +
    // 0.5 = 1.75. The 9 in its y plays no part.
    const float a[3] = {0, 1, 0}, b[3] = {1, 2, 0}, c[3] = {0, 3, 1};
    struct Case
    {
        float p[3];
        bool inside;
        float height;
    };
    const Case cases[] = {
        {{0.25f, 9, 0.25f}, true, 1.0f + 0.25f * 2 + 0.25f * 1},
        {{0.5f, 0, -0.00005f}, true, 1.0f + 0.5f - 0.0001f}, // just outside ab: within the tolerance
        {{0.5f, 0, -0.01f}, false, 0},
        {{0.6f, 0, 0.6f}, false, 0},
    };
    for (const Case& k : cases)
    {
        float h = -99;
        EXPECT_EQ(heightOnTriangle(k.p, a, b, c, h), k.inside) << k.p[0] << "," << k.p[2];
        if (k.inside)
            EXPECT_NEAR(h, k.height, 1e-4f);
    }
    float h;
    EXPECT_FALSE(heightOnTriangle(a, a, a, a, h)); // degenerate: never inside
}

TEST(NavGeometry, DistPointSegment)
{
    // t receives the position along the segment, held to 0..1. The point (3, 1) lies past b, so it
    // measures to b: 1 + 1 = 2 with t = 1. With both ends at a, the distance is to that point, 9 +
    // 1 = 10, and t is 0.
    float t;
    const float above[3] = {1, 10, 0};
    EXPECT_FLOAT_EQ(distPointSegmentSqr2D(above, kA, kB, t), 0.0f);
    EXPECT_FLOAT_EQ(t, 0.5f);
    const float beyond[3] = {3, 0, 1};
    EXPECT_FLOAT_EQ(distPointSegmentSqr2D(beyond, kA, kB, t), 2.0f);
    EXPECT_FLOAT_EQ(t, 1.0f);
    EXPECT_FLOAT_EQ(distPointSegmentSqr2D(beyond, kA, kA, t), 10.0f);
    EXPECT_FLOAT_EQ(t, 0.0f);
}

TEST(NavGeometry, PointInPolygonTests)
{
    struct Case
    {
        float p[3];
        bool inside;
    };
    // The corner (0, 0, 0) counts as inside, while 0.001 past a side is already outside: this test
    // has no tolerance.
    const Case cases[] = {{{0.5f, 0, 0.5f}, true},
                          {{0, 0, 0}, true},
                          {{1, 5, 0.5f}, true},
                          {{1.001f, 0, 0.5f}, false},
                          {{0.5f, 0, -0.001f}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(pointInConvexPolygon2D(c.p, kSquare, 4), c.inside) << c.p[0] << "," << c.p[2];

    // One squared distance and one parameter per edge, edge i running from vertex i to the next.
    // They are filled for an outside point as well.
    float dist[4], t[4];
    const float inside[3] = {0.25f, 0, 0.5f};
    EXPECT_TRUE(pointInPolygonWithEdgeDistances2D(inside, kSquare, 4, dist, t));
    EXPECT_FLOAT_EQ(dist[0], 0.0625f); // edge 0: x = 0
    EXPECT_FLOAT_EQ(t[0], 0.5f);
    const float outside[3] = {2, 0, 0.5f};
    EXPECT_FALSE(pointInPolygonWithEdgeDistances2D(outside, kSquare, 4, dist, t));
    EXPECT_FLOAT_EQ(dist[2], 1.0f); // edge 2: x = 1
}

TEST(NavGeometry, ClipSegmentByPolygon)
{
    float tmin, tmax;
    int emin, emax;
    const float p0[3] = {0.2f, 0, 0.5f}, p1[3] = {0.8f, 0, 0.5f};
    EXPECT_TRUE(clipSegmentByPolygon2D(p0, p1, kSquare, 4, tmin, tmax, emin, emax));
    EXPECT_EQ(tmin, 0.0f);
    EXPECT_EQ(tmax, 1.0f);
    EXPECT_EQ(emin, -1);
    EXPECT_EQ(emax, -1);

    // Here x = -1 + 4t, so the segment reaches x = 0 at t = 0.25 and x = 1 at t = 0.5.
    const float q0[3] = {-1, 0, 0.5f}, q1[3] = {3, 0, 0.5f};
    EXPECT_TRUE(clipSegmentByPolygon2D(q0, q1, kSquare, 4, tmin, tmax, emin, emax));
    EXPECT_FLOAT_EQ(tmin, 0.25f);
    EXPECT_FLOAT_EQ(tmax, 0.5f);
    EXPECT_EQ(emin, 0); // enters through x = 0 (from vertex 0 to vertex 1)
    EXPECT_EQ(emax, 2); // leaves through x = 1

    const float r0[3] = {-1, 0, 2}, r1[3] = {3, 0, 2};
    EXPECT_FALSE(clipSegmentByPolygon2D(r0, r1, kSquare, 4, tmin, tmax, emin, emax));
}

TEST(NavGeometry, ConvexPolygonsOverlap)
{
    float shifted[12];
    // At offset 1 the squares share just the side x = 1, and touching is no overlap; at 0.999 they
    // overlap by 0.001.
    for (float offset : {1.0f, 0.999f})
    {
        for (int i = 0; i < 4; ++i)
        {
            shifted[i * 3] = kSquare[i * 3] + offset;
            shifted[i * 3 + 1] = 0;
            shifted[i * 3 + 2] = kSquare[i * 3 + 2];
        }
        EXPECT_EQ(convexPolygonsOverlap2D(kSquare, 4, shifted, 4), offset < 1.0f) << offset;
    }
}

TEST(NavGeometry, SideOfBounds)
{
    const float bmin[3] = {0, 0, 0}, bmax[3] = {1, 1, 1};
    struct Case
    {
        float x, z;
        uint8_t side;
    };
    // Sides are numbered in eighths of a turn from +x towards +z, and 0xFF means inside. The upper
    // bounds count as outside and the lower ones as inside: x = 1 gives side 0, but (0, 0) gives
    // 0xFF.
    const Case cases[] = {{0.5f, 0.5f, 0xFF}, {1, 0.5f, 0}, {1, 1, 1},        {0.5f, 1, 2}, {-0.1f, 1, 3},
                          {-0.1f, 0.5f, 4},   {-1, -1, 5},  {0.5f, -0.1f, 6}, {2, -1, 7},   {0, 0, 0xFF}};
    for (const Case& c : cases)
    {
        const float p[3] = {c.x, 0, c.z};
        EXPECT_EQ(sideOfBounds(p, bmin, bmax), c.side) << c.x << "," << c.z;
    }
}
