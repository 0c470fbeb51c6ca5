/*
 * Checks the merging of vertices that share a position. The vertex array and the indices are
 * rewritten in place, and remap receives the new index of each old vertex. The call returns true
 * only if something was merged, so false stands both for nothing to do and for refused input; a
 * refusal also logs a message. The fixture hooks the console output around each test and collects
 * it in a global string, so that the tests can search for that message.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Core/Math/VertexWelding.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
// Global because the hook is a plain function that is handed no pointer to the fixture.
std::string g_Log;

int CaptureLog(int, const char* format, va_list args)
{
    char buffer[1024];
    // Longer messages are cut to fit the buffer and still end with a terminator.
    vsnprintf(buffer, sizeof(buffer), format, args);
    g_Log += buffer;
    return 0;
}

struct WeldFixture : ::testing::Test
{
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> indices;
    dynamic_array<uint16_t> remap;

    void SetUp() override
    {
        g_Log.clear();
        SetConsolePrintHook(CaptureLog);
    }
    // Without this the hook would stay installed for whatever test runs next.
    void TearDown() override { SetConsolePrintHook(nullptr); }

    void Set(std::initializer_list<Vector3f> v, std::initializer_list<uint16_t> i)
    {
        vertices.assign(v.begin(), v.end());
        indices.assign(i.begin(), i.end());
    }
    std::vector<Vector3f> Vertices() const { return {vertices.begin(), vertices.end()}; }
    std::vector<uint16_t> Indices() const { return {indices.begin(), indices.end()}; }
    std::vector<uint16_t> Remap() const { return {remap.begin(), remap.end()}; }
};
} // namespace

TEST_F(WeldFixture, CubeWithSplitFacesWeldsToEightCorners)
{
    // Four vertices per face, as a mesh with per-face normals stores them.
    const int faces[6][4][3] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}},
    };
    for (int f = 0; f < 6; ++f)
    {
        for (const auto& c : faces[f])
            vertices.push_back(Vector3f(float(c[0]), float(c[1]), float(c[2])));
        for (int k : {0, 1, 2, 0, 2, 3})
            indices.push_back(uint16_t(4 * f + k));
    }
    // The positions are looked up before welding, because the call overwrites both arrays.
    std::vector<Vector3f> corners;
    for (uint16_t i : indices)
        corners.push_back(vertices[i]);

    ASSERT_TRUE(WeldVertices(vertices, indices, remap));
    // Each corner belongs to three faces, so 24 vertices shrink to 24 / 3 = 8, while the 36
    // indices keep their number.
    EXPECT_EQ(vertices.size(), 8u);
    EXPECT_EQ(remap.size(), 24u);
    ASSERT_EQ(indices.size(), 36u);
    for (size_t k = 0; k < indices.size(); ++k)
    {
        // Stops the test at a bad index, which the next line would use to read past the end of the
        // array.
        ASSERT_LT(indices[k], 8);
        EXPECT_EQ(vertices[indices[k]], corners[k]); // every triangle keeps its positions
    }
}

TEST_F(WeldFixture, FirstOccurrenceOrderAndFirstVertexWins)
{
    Set({{1, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, {2, 0, 0}}, {0, 1, 2, 2, 3, 4});
    ASSERT_TRUE(WeldVertices(vertices, indices, remap));
    EXPECT_EQ(Vertices(), (std::vector<Vector3f>{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
    // New numbers are given out in order of first appearance: (3, 0, 0) is the third distinct
    // position and moves from 3 to 2. The index list 0, 1, 2, 2, 3, 4 passed through this table
    // gives the one below.
    EXPECT_EQ(Remap(), (std::vector<uint16_t>{0, 1, 0, 2, 1}));
    EXPECT_EQ(Indices(), (std::vector<uint16_t>{0, 1, 0, 0, 2, 1}));
}

TEST_F(WeldFixture, DistinctPositionsAreLeftAlone)
{
    Set({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 1, 2, 1, 3, 2});
    EXPECT_FALSE(WeldVertices(vertices, indices, remap));
    EXPECT_EQ(Vertices(), (std::vector<Vector3f>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    EXPECT_EQ(Indices(), (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
    // Even when nothing merges, remap is filled with the identity mapping, so callers can apply it
    // regardless of the result.
    EXPECT_EQ(Remap(), (std::vector<uint16_t>{0, 1, 2, 3}));
}

TEST_F(WeldFixture, SignedZerosMergeAndNaNMergesWithNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Zero and minus zero compare equal although their bits differ, so a lookup based on raw bits
    // would miss the pair. A NaN is not equal even to itself, so both of those vertices survive.
    Set({{0, 0, 0}, {-0.0f, 0, -0.0f}, {nan, 0, 0}, {nan, 0, 0}}, {0, 1, 2, 1, 2, 3});
    ASSERT_TRUE(WeldVertices(vertices, indices, remap));
    EXPECT_EQ(vertices.size(), 3u);
    EXPECT_EQ(Remap(), (std::vector<uint16_t>{0, 0, 1, 2}));
}

TEST_F(WeldFixture, EmptyAndSingleVertex)
{
    EXPECT_FALSE(WeldVertices(vertices, indices, remap));
    EXPECT_TRUE(remap.empty());
    Set({{1, 2, 3}}, {0, 0, 0});
    EXPECT_FALSE(WeldVertices(vertices, indices, remap));
    EXPECT_EQ(Remap(), (std::vector<uint16_t>{0}));
}

TEST_F(WeldFixture, ManyVerticesAcrossBuckets)
{
    // A 150 x 150 grid where every point appears twice: 22500 distinct positions.
    for (int copy = 0; copy < 2; ++copy)
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 150; ++x)
                vertices.push_back(Vector3f(x * 0.25f, y * -0.5f, 3.0f));
    // The 45000 vertices still fit 16-bit indices. The second copy starts at 22500, so vertex
    // 22500 + i must fold onto vertex i.
    ASSERT_TRUE(WeldVertices(vertices, indices, remap));
    EXPECT_EQ(vertices.size(), 22500u);
    for (size_t i = 0; i < 22500; ++i)
    {
        ASSERT_EQ(remap[i], i);
        ASSERT_EQ(remap[22500 + i], i);
    }
}

TEST_F(WeldFixture, RefusesWhatSixteenBitIndicesCannotExpress)
{
    // Index 2 does not exist. The two positions are equal, so the unchanged size of 2 shows that
    // the indices are checked before any vertex is merged.
    Set({{0, 0, 0}, {0, 0, 0}}, {0, 1, 2});
    EXPECT_FALSE(WeldVertices(vertices, indices, remap));
    EXPECT_NE(g_Log.find("past the end"), std::string::npos);
    EXPECT_EQ(vertices.size(), 2u);
    EXPECT_EQ(Indices(), (std::vector<uint16_t>{0, 1, 2}));

    g_Log.clear();
    // The last of 65537 vertices would have index 65536, one more than a uint16_t can hold. The
    // index list is cleared so that only the vertex count can cause the refusal.
    vertices.resize(65537);
    indices.clear();
    EXPECT_FALSE(WeldVertices(vertices, indices, remap));
    EXPECT_NE(g_Log.find("65536"), std::string::npos);
    EXPECT_EQ(vertices.size(), 65537u);
}
