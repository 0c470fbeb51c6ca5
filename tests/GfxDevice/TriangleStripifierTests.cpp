#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Core/Math/TriangleStripifierInterface.h"
#include "Runtime/Core/Math/TriangleStrips.h"
#include "Runtime/GfxDevice/TriangleStripifier.h"

namespace
{
typedef std::vector<uint32_t> Indices;

// Runs the stripifier and returns its single joined strip; empty when it fails.
Indices Stripify(const Indices& triangles)
{
    TriangleStripifier stripifier;
    StripifyResult result;
    if (!stripifier.Init(uint32_t(triangles.size() / 3), triangles.data()) || !stripifier.Compute(result))
        return {};
    EXPECT_EQ(result.stripCount, 1u);
    return Indices(result.stripVertices, result.stripVertices + result.stripLengths[0]);
}

// Triangles as a sorted list of rotations that start with the smallest index, so that two
// lists with the same triangles and windings compare equal.
std::vector<Indices> Canonical(const Indices& triangles)
{
    std::vector<Indices> out;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
    {
        Indices t{triangles[i], triangles[i + 1], triangles[i + 2]};
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        out.push_back(t);
    }
    std::sort(out.begin(), out.end());
    return out;
}

Indices Unroll(const Indices& strip)
{
    Indices triangles(3 * CountTrianglesInStrip32(strip.data(), strip.size()));
    DestripifyIndices32(strip.data(), strip.size(), triangles.data());
    return triangles;
}

// A w x h grid of quads, two consistently wound triangles each.
Indices Grid(uint32_t w, uint32_t h)
{
    Indices triangles;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
        {
            const uint32_t a = y * (w + 1) + x, b = a + 1, c = a + w + 1, d = c + 1;
            triangles.insert(triangles.end(), {a, b, c, c, b, d});
        }
    return triangles;
}
} // namespace

TEST(TriangleStripifier, SmallCases)
{
    EXPECT_EQ(Stripify({4, 5, 6}), (Indices{6, 4, 5}));
    EXPECT_EQ(Stripify({0, 1, 2, 2, 1, 3}), (Indices{3, 2, 1, 0}));
    // Disjoint: the join repeats 1 and 5, and 5 once more to keep the parity.
    EXPECT_EQ(Stripify({0, 1, 2, 3, 4, 5}), (Indices{2, 0, 1, 1, 5, 5, 5, 3, 4}));
}

TEST(TriangleStripifier, InconsistentWindingIsNotChained)
{
    // Both triangles run the shared edge 1 -> 2.
    const Indices triangles{0, 1, 2, 1, 2, 3};
    const Indices strip = Stripify(triangles);
    EXPECT_GT(strip.size(), 4u);
    EXPECT_EQ(Canonical(Unroll(strip)), Canonical(triangles));
}

TEST(TriangleStripifier, RefusesNonManifoldEdgesAndComputeWithoutInit)
{
    TriangleStripifier stripifier;
    StripifyResult result;
    EXPECT_FALSE(stripifier.Compute(result));
    const Indices fan{0, 1, 2, 1, 0, 3, 0, 1, 4}; // edge 0-1 in three triangles
    EXPECT_FALSE(stripifier.Init(3, fan.data()));
    EXPECT_FALSE(stripifier.Compute(result));
    const uint16_t narrow[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(stripifier.Init(2, narrow));
    ASSERT_TRUE(stripifier.Compute(result));
    EXPECT_EQ(Indices(result.stripVertices, result.stripVertices + result.stripLengths[0]),
              (Indices{3, 2, 1, 0}));
}

TEST(TriangleStripifier, MeshesKeepTheirTrianglesAndWinding)
{
    std::vector<Indices> meshes = {Grid(1, 1), Grid(3, 2), Grid(8, 8), Grid(40, 25)};
    // Two separate grids, and a grid with some triangles removed.
    Indices pair = Grid(2, 2);
    for (uint32_t i : Grid(3, 1))
        pair.push_back(i + 100);
    meshes.push_back(pair);
    Indices holes = Grid(6, 6);
    for (size_t t = holes.size() / 3; t-- > 0;)
        if (t % 7 == 3)
            holes.erase(holes.begin() + 3 * t, holes.begin() + 3 * t + 3);
    meshes.push_back(holes);

    for (const Indices& mesh : meshes)
    {
        const Indices strip = Stripify(mesh);
        ASSERT_FALSE(strip.empty());
        EXPECT_EQ(Canonical(Unroll(strip)), Canonical(mesh)) << "mesh of " << mesh.size() / 3 << " triangles";
    }
    // A strip through a plain grid needs far fewer indices than the list.
    EXPECT_LT(Stripify(Grid(40, 25)).size(), Grid(40, 25).size() / 2);
}

TEST(TriangleStripifier, PluggedIntoStripifyTriangles)
{
    RegisterTriangleStripifier();
    const Indices mesh = Grid(5, 4);
    Indices withPartial = mesh;
    withPartial.push_back(3); // a trailing partial triangle is ignored
    dynamic_array<uint32_t> strip(kMemTempAlloc);
    ASSERT_TRUE(StripifyTriangles(withPartial.data(), withPartial.size(), strip));
    EXPECT_EQ(strip.capacity(), strip.size());
    const Indices copy(strip.begin(), strip.end());
    EXPECT_EQ(copy, Stripify(mesh));
    EXPECT_EQ(Canonical(Unroll(copy)), Canonical(mesh));

    const Indices fan{0, 1, 2, 1, 0, 3, 0, 1, 4};
    EXPECT_FALSE(StripifyTriangles(fan.data(), fan.size(), strip));
    EXPECT_TRUE(strip.empty());
    EXPECT_FALSE(StripifyTriangles(mesh.data(), 2, strip)); // no whole triangle
    SetTriangleStripifierFactory(nullptr);
}
