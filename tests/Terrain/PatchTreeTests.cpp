// The ground's patch tree: the stitched index lists, level selection by screen error, the
// neighbour rule inside a terrain and across joined terrains, and what a drawn patch uploads.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>

#include "LogCapture.h"
#include "Runtime/Core/Math/TriangleStrips.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/TriangleStripifier.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Terrain/PatchIndexCache.h"
#include "Runtime/Terrain/PatchLodTree.h"
#include "Runtime/Terrain/SplatMaterialSet.h"
#include "Terrain/TerrainTestSupport.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct Point
{
    double x, z;
};

Point At(uint16_t vertex)
{
    return {double(vertex / 17), double(vertex % 17)};
}

// Twice the signed area in the (x, z) plane.
double Cross(uint16_t a, uint16_t b, uint16_t c)
{
    const Point p = At(a), q = At(b), r = At(c);
    return (q.x - p.x) * (r.z - p.z) - (q.z - p.z) * (r.x - p.x);
}

bool Inside(const Point& s, uint16_t a, uint16_t b, uint16_t c)
{
    const Point p = At(a), q = At(b), r = At(c);
    auto side = [](const Point& u, const Point& v, const Point& w)
    { return (v.x - u.x) * (w.z - u.z) - (v.z - u.z) * (w.x - u.x); };
    const double d1 = side(p, q, s), d2 = side(q, r, s), d3 = side(r, p, s);
    return (d1 < 0 && d2 < 0 && d3 < 0) || (d1 > 0 && d2 > 0 && d3 > 0);
}

std::array<uint16_t, 3> Canonical(uint16_t a, uint16_t b, uint16_t c)
{
    // The same triangle in the same winding, starting at its smallest index.
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

TEST(PatchIndexCacheTests, EveryMaskCoversThePatchOnceWithOneWindingAndTheStripDrawsTheSameTriangles)
{
    RegisterTriangleStripifier();
    for (int32_t mask = 0; mask < 16; ++mask)
    {
        SCOPED_TRACE(mask);
        const std::vector<uint16_t> list = PatchIndexCache::BuildTriangles(mask);
        ASSERT_EQ(list.size() % 3, 0u);
        double area = 0;
        std::set<std::array<uint16_t, 3>> triangles;
        for (size_t t = 0; t < list.size(); t += 3)
        {
            const double cross = Cross(list[t], list[t + 1], list[t + 2]);
            // Wound like the interior quads, none degenerate.
            EXPECT_LT(cross, 0) << "triangle " << t / 3;
            area += -cross / 2;
            EXPECT_TRUE(triangles.insert(Canonical(list[t], list[t + 1], list[t + 2])).second) << "duplicate";
            // A coarser side uses only every second vertex of its border.
            for (size_t k = 0; k < 3; ++k)
            {
                const Point p = At(list[t + k]);
                const bool odd = (int(p.z) & 1) != 0, oddX = (int(p.x) & 1) != 0;
                if (!(mask & 1) && p.x == 0)
                    EXPECT_FALSE(odd);
                if (!(mask & 2) && p.x == 16)
                    EXPECT_FALSE(odd);
                if (!(mask & 4) && p.z == 16)
                    EXPECT_FALSE(oddX);
                if (!(mask & 8) && p.z == 0)
                    EXPECT_FALSE(oddX);
            }
        }
        EXPECT_DOUBLE_EQ(area, 256.0);
        // Points off every edge of the layout lie in exactly one triangle.
        for (int i = 0; i < 32; ++i)
            for (int j = 0; j < 32; ++j)
            {
                const Point s{i * 0.5 + 0.0731, j * 0.5 + 0.3173};
                int hits = 0;
                for (size_t t = 0; t < list.size(); t += 3)
                    hits += Inside(s, list[t], list[t + 1], list[t + 2]) ? 1 : 0;
                ASSERT_EQ(hits, 1) << s.x << " " << s.z;
            }
        if (mask == 15)
            EXPECT_EQ(list.size(), 512u * 3);

        int32_t count = 0;
        const uint16_t* indices = PatchIndexCache::GetIndices(mask, count);
        ASSERT_EQ(PatchIndexCache::GetTopology(mask), 1);
        std::vector<uint16_t> unrolled(size_t(CountTrianglesInStrip(indices, size_t(count))) * 3);
        DestripifyIndices(indices, size_t(count), unrolled.data());
        std::set<std::array<uint16_t, 3>> drawn;
        for (size_t t = 0; t < unrolled.size(); t += 3)
            drawn.insert(Canonical(unrolled[t], unrolled[t + 1], unrolled[t + 2]));
        EXPECT_EQ(drawn, triangles);
    }
}

// Buffer writes of a patch, counted.
struct UploadCounts
{
    int vertices = 0, indices = 0, draws = 0;
    int lastIndexCount = 0;
};

class CountingVBO : public VBO
{
  public:
    explicit CountingVBO(UploadCounts& counts) : m_Counts(counts) {}
    void SetVertexData(const VertexBufferData& data) override
    {
        ++m_Counts.vertices;
        EXPECT_EQ(data.vertexCount, 289);
    }
    void SetIndexData(const IndexBufferData& data) override
    {
        ++m_Counts.indices;
        m_Counts.lastIndexCount = data.count;
    }
    void Draw(const ChannelAssigns&, uint32_t, uint32_t, int, uint32_t, uint32_t) override { ++m_Counts.draws; }
    void DrawWithIndices(const ChannelAssigns&, const uint16_t*, int, int, int, int, int) override {}
    bool MapStream(VertexStreamMapping&, int) override { return false; }
    void UnmapStream(int) override {}
    bool VertexBufferLost() const override { return false; }
    int GetAllocatedSize() const override { return 0; }

  private:
    UploadCounts& m_Counts;
};

struct PatchTreeTests : TerrainFixture
{
    // A flat terrain of the levels; every patch error as given by `error(x, z, level)`.
    TerrainData* NewTerrain(int32_t levels, const std::function<float(int32_t, int32_t, int32_t)>& error)
    {
        TerrainData* data = NewTerrainData(levels, [](int32_t, int32_t) { return int16_t(0); }, Vector3f(1, 10, 1));
        Heightmap& map = data->GetHeightmap();
        for (int32_t level = 0; level <= levels; ++level)
        {
            const int32_t side = 1 << (levels - level);
            for (int32_t z = 0; z < side; ++z)
                for (int32_t x = 0; x < side; ++x)
                    map.GetPrecomputedError()[size_t(map.GetPatchIndex(x, z, level))] = error(x, z, level);
        }
        return data;
    }

    static std::vector<const TerrainPatch*> Drawn(PatchLodTree& tree)
    {
        std::vector<const TerrainPatch*> drawn;
        for (const TerrainPatch& patch : tree.GetPatches())
            if (patch.state == kPatchDrawn)
                drawn.push_back(&patch);
        return drawn;
    }

    // Drawn patches cover the terrain once and touch drawn patches at most one level coarser.
    static void ExpectCoverAndRule(PatchLodTree& tree)
    {
        const int32_t side = 16 << tree.GetLevels();
        std::vector<int32_t> level(size_t(side / 16) * size_t(side / 16), -1);
        for (const TerrainPatch* patch : Drawn(tree))
        {
            const int32_t span = 1 << patch->level;
            for (int32_t x = patch->x * span; x < (patch->x + 1) * span; ++x)
                for (int32_t z = patch->z * span; z < (patch->z + 1) * span; ++z)
                {
                    int32_t& cell = level[size_t(x) * size_t(side / 16) + size_t(z)];
                    EXPECT_EQ(cell, -1) << "covered twice";
                    cell = patch->level;
                }
        }
        const int32_t cells = side / 16;
        for (int32_t x = 0; x < cells; ++x)
            for (int32_t z = 0; z < cells; ++z)
            {
                const int32_t here = level[size_t(x) * size_t(cells) + size_t(z)];
                ASSERT_GE(here, 0) << "not covered";
                if (x + 1 < cells)
                    EXPECT_LE(std::abs(here - level[size_t(x + 1) * size_t(cells) + size_t(z)]), 1);
                if (z + 1 < cells)
                    EXPECT_LE(std::abs(here - level[size_t(x) * size_t(cells) + size_t(z + 1)]), 1);
            }
    }
};

TEST_F(PatchTreeTests, LevelsFollowTheScreenErrorAndTheMaximumLevel)
{
    LogCapture log;
    // One level: the top patch (error 0.5, 32 x 32 on the ground, heights 0..10) over four.
    TerrainData* data = NewTerrain(1, [](int32_t, int32_t, int32_t level) { return level == 1 ? 0.5f : 0.0f; });
    PatchLodTree tree(*data, Vector3f(0, 0, 0), -1);
    ASSERT_EQ(tree.GetPatches().size(), 5u);
    tree.SelectLevels(Vector3f(16, 10, 16), 60, 0.3f, 768, 0, 5, 1000);
    EXPECT_NEAR(tree.GetErrorFactor(), 133.02f, 0.01f);
    // 0.5 x 133.02 = 66.51: nearer splits, farther draws the top patch.
    struct Case
    {
        float above;
        int32_t maximumLOD;
        float pixelError;
        size_t drawn;
        int32_t drawnLevel;
    } cases[] = {
        {66.0f, 0, 5, 4, 0},       {67.0f, 0, 5, 1, 1},
        {0.0f, 0, 5, 4, 0},        // inside the bounds: distance 0 always splits
        {0.0f, 1, 5, 1, 1},        // the maximum level is the top: never split
        {0.0f, 7, 5, 1, 1},        // beyond the levels: the top
        {-5.0f, -1, 5, 4, 0},      // a negative maximum means level 0
        {1000.0f, 0, 0, 4, 0},     // no pixel error: the finest allowed level
        {1000.0f, 0, -2, 1, 1},    // a negative error: a negative factor, its square as usual
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.above);
        tree.SelectLevels(Vector3f(16, 10 + c.above, 16), 60, 0.3f, 768, c.maximumLOD, c.pixelError, 1000);
        const auto drawn = Drawn(tree);
        ASSERT_EQ(drawn.size(), c.drawn);
        for (const TerrainPatch* patch : drawn)
            EXPECT_EQ(patch->level, c.drawnLevel);
    }
    // Without a field of view the factor is infinite; without a near plane (0/0) it is NaN.
    // Either way the finest allowed level.
    tree.SelectLevels(Vector3f(16, 1000, 16), 0, 0.3f, 768, 0, 5, 1000);
    EXPECT_EQ(tree.GetErrorFactor(), kInfinity);
    EXPECT_EQ(Drawn(tree).size(), 4u);
    tree.SelectLevels(Vector3f(16, 1000, 16), 60, 0, 768, 0, 5, 1000);
    EXPECT_TRUE(std::isnan(tree.GetErrorFactor()));
    EXPECT_EQ(Drawn(tree).size(), 4u);
    // A viewport 0 pixels high gives factor 0: the top patch from anywhere outside its box.
    tree.SelectLevels(Vector3f(16, 10.5f, 16), 60, 0.3f, 0, 0, 5, 1000);
    EXPECT_EQ(tree.GetErrorFactor(), 0);
    ASSERT_EQ(Drawn(tree).size(), 1u);
    EXPECT_EQ(Drawn(tree)[0]->level, 1);
    // The basemap distance marks the near patches.
    tree.SelectLevels(Vector3f(-10, 0, 16), 60, 0.3f, 768, 0, 0, 20);
    int nearCount = 0;
    for (const TerrainPatch* patch : Drawn(tree))
        nearCount += (patch->flags & kPatchNearerThanBasemap) ? 1 : 0;
    EXPECT_EQ(nearCount, 2); // x 0..16 within 20, x 16..32 beyond
}

TEST_F(PatchTreeTests, TheNeighbourRuleSplitsATwoLevelStep)
{
    // Three levels: the top, level-2 patch (0, 0) and inside it level-1 patch (1, 0) split;
    // everything else is drawn where it is first reached. Level-0 patch (3, 0) then touches
    // level-2 patch (1, 0), two levels coarser.
    TerrainData* data = NewTerrain(3,
                                   [](int32_t x, int32_t z, int32_t level)
                                   {
                                       const bool split = level == 3 || (level == 2 && x == 0 && z == 0) ||
                                                          (level == 1 && x == 1 && z == 0);
                                       return split ? kInfinity : 0.0f;
                                   });
    PatchLodTree tree(*data, Vector3f(0, 0, 0), -1);
    tree.SelectLevels(Vector3f(64, 5000, 64), 60, 0.3f, 768, 0, 5, 1000);
    TerrainPatch* coarse = tree.FindPatch(1, 0, 2);
    ASSERT_NE(coarse, nullptr);
    EXPECT_EQ(coarse->state, kPatchDrawn);
    EXPECT_EQ(tree.FindPatch(3, 0, 0)->state, kPatchDrawn);
    // A coarser neighbour clears the mask bit of its side.
    EXPECT_EQ(tree.ComputeEdgeMask(*tree.FindPatch(3, 0, 0)), 15 & ~2);

    tree.EnforceNeighbourRule();
    EXPECT_EQ(coarse->state, kPatchSplit);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(tree.FindPatch(2 + (i & 1), i >> 1, 1)->state, kPatchDrawn) << i;
    ExpectCoverAndRule(tree);
}

TEST_F(PatchTreeTests, JoinedTerrainsStitchAndAnUnselectedNeighbourIsForcedFromItsTop)
{
    // Left terrain: finest everywhere. Right terrain: never selected, so all its patches are in
    // state 0; forcing its parent chain reaches its top patch, which is then drawn.
    TerrainData* left = NewTerrain(2, [](int32_t, int32_t, int32_t) { return kInfinity; });
    TerrainData* right = NewTerrain(2, [](int32_t, int32_t, int32_t) { return 0.0f; });
    PatchLodTree a(*left, Vector3f(0, 0, 0), -1), b(*right, Vector3f(64, 0, 0), -1);
    a.SetNeighbours(nullptr, &b, nullptr, nullptr);
    b.SetNeighbours(nullptr, nullptr, nullptr, &a);
    a.SelectLevels(Vector3f(32, 100, 32), 60, 0.3f, 768, 0, 5, 1000);
    // A border patch of the left terrain sees the right terrain's level-0 patch in state 0.
    EXPECT_EQ(a.FindPatch(4, 0, 0), b.FindPatch(0, 0, 0));
    EXPECT_EQ(a.ComputeEdgeMask(*a.FindPatch(3, 0, 0)), 15 & ~2);
    a.EnforceNeighbourRule();
    // The right terrain now steps down to level 1 along the border (level 0 in the left).
    EXPECT_EQ(b.GetTopPatch().state, kPatchSplit);
    for (int32_t z = 0; z < 2; ++z)
        EXPECT_EQ(b.FindPatch(0, z, 1)->state, kPatchDrawn) << z;
    ExpectCoverAndRule(b);

    // Border vertices of the two terrains: identical positions (in world space) and normals.
    std::vector<Vector3f> pa(289), na(289), pb(289), nb(289);
    const Heightmap& ha = left->GetHeightmap();
    const Heightmap& hb = right->GetHeightmap();
    ha.FillPatchVertices(3, 1, 0, pa.data(), sizeof(Vector3f), na.data(), sizeof(Vector3f), nullptr, 0, &a);
    hb.FillPatchVertices(0, 1, 0, pb.data(), sizeof(Vector3f), nb.data(), sizeof(Vector3f), nullptr, 0, &b);
    for (int32_t i = 0; i < 17; ++i)
    {
        const Vector3f worldA = pa[16 * 17 + i], worldB = pb[i] + Vector3f(64, 0, 0);
        EXPECT_EQ(worldA, worldB) << i;
        EXPECT_EQ(na[16 * 17 + i], nb[i]) << i;
    }
}

TEST_F(PatchTreeTests, SobelNormalsReadAcrossJoinedTerrains)
{
    // A ramp rising along +x over two terrains: without the neighbour the border normal is
    // that of a clamped (flatter) slope; with it, the same as inside the ramp.
    auto ramp = [](int32_t offset)
    { return [offset](int32_t x, int32_t) { return int16_t((x + offset) * 100); }; };
    TerrainData* left = NewTerrainData(0, ramp(0), Vector3f(1, 32766, 1));
    TerrainData* right = NewTerrainData(0, ramp(16), Vector3f(1, 32766, 1));
    PatchLodTree a(*left, Vector3f(0, 0, 0), -1), b(*right, Vector3f(16, 0, 0), -1);
    a.SetNeighbours(nullptr, &b, nullptr, nullptr);
    const Heightmap& map = left->GetHeightmap();
    const Vector3f inside = map.GetSobelNormal(8, 8);
    EXPECT_NE(map.GetSobelNormal(16, 8), inside);
    EXPECT_EQ(map.GetSobelNormalAcrossNeighbours(16, 8, &a), inside);
    EXPECT_EQ(map.GetHeightAcrossNeighbours(17, 8, &a), right->GetHeightmap().GetHeight(1, 8));
    EXPECT_EQ(map.GetHeightAcrossNeighbours(-1, 8, &a), map.GetHeight(0, 8));
}

TEST_F(PatchTreeTests, ADrawnPatchUploadsIndicesOnAMaskChangeAndVerticesEveryFrameWhenItsErrorIsInfinite)
{
    LogCapture log;
    TerrainData* data = NewTerrain(1, [](int32_t, int32_t, int32_t level) { return level == 1 ? 1.0f : 0.0f; });
    PatchLodTree tree(*data, Vector3f(0, 0, 0), -1);
    UploadCounts counts;
    // Level-0 patch (0, 0) stays drawn; its mask changes when its neighbour's state does.
    tree.SelectLevels(Vector3f(8, 0, 8), 60, 0.3f, 768, 0, 5, 1000);
    TerrainPatch* patch = tree.FindPatch(0, 0, 0);
    ASSERT_EQ(patch->state, kPatchDrawn);
    tree.Render(nullptr, 0, false, nullptr);
    patch->buffer = new CountingVBO(counts);
    QuadTreeNodeRenderer* renderer = new QuadTreeNodeRenderer(&tree, patch);
    ChannelAssigns channels;
    renderer->Render(0, channels);
    EXPECT_EQ(counts.vertices, 1);
    EXPECT_EQ(counts.indices, 1);
    EXPECT_GT(counts.lastIndexCount, 0);
    renderer->Render(0, channels);
    EXPECT_EQ(counts.vertices, 1) << "nothing stale, nothing written";
    EXPECT_EQ(counts.draws, 2);

    // A neighbour that becomes covered (coarser) changes only the mask: indices only.
    tree.SelectLevels(Vector3f(8, 0, 8), 60, 0.3f, 768, 0, 5, 1000);
    tree.FindPatch(1, 0, 0)->state = kPatchCovered;
    tree.Render(nullptr, 0, false, nullptr);
    renderer->Render(0, channels);
    EXPECT_EQ(counts.vertices, 1);
    EXPECT_EQ(counts.indices, 2);

    // An infinite error re-uploads the vertices every frame the patch is drawn.
    data->GetHeightmap().GetPrecomputedError()[size_t(data->GetHeightmap().GetPatchIndex(0, 0, 0))] = kInfinity;
    tree.RefreshErrors();
    for (int frame = 0; frame < 3; ++frame)
    {
        tree.SelectLevels(Vector3f(8, 0, 8), 60, 0.3f, 768, 0, 5, 1000);
        tree.Render(nullptr, 0, false, nullptr);
        renderer->Render(0, channels);
    }
    EXPECT_EQ(counts.vertices, 4);
    EXPECT_EQ(counts.indices, 3) << "the mask went back once";

    // Vertices written again bring the patch's bounds along with the heights as they are now.
    Heightmap& map = data->GetHeightmap();
    map.GetMinMaxPatchHeights()[size_t(map.GetPatchIndex(0, 0, 0)) * 2 + 1] = 0.5f;
    tree.SelectLevels(Vector3f(8, 0, 8), 60, 0.3f, 768, 0, 5, 1000);
    tree.Render(nullptr, 0, false, nullptr);
    renderer->Render(0, channels);
    EXPECT_EQ(counts.vertices, 5);
    EXPECT_FLOAT_EQ(patch->localBounds.GetMax().y, 5.0f);
    delete renderer;

    // Releasing every buffer (a lost device) marks the patches stale; the pool is emptied.
    tree.ReleaseAllBuffers();
    EXPECT_EQ(patch->buffer, nullptr);
    EXPECT_EQ(tree.GetPooledBufferCount(), 0u);
    EXPECT_TRUE(patch->flags & kPatchVerticesStale);
    EXPECT_TRUE(patch->flags & kPatchIndicesStale);
}
// A buffer that remembers the patch whose renderer last wrote vertices into it.
class OwnedVBO : public VBO
{
  public:
    explicit OwnedVBO(const TerrainPatch*& writer) : m_Writer(writer) {}
    void SetVertexData(const VertexBufferData&) override { holder = m_Writer; }
    void SetIndexData(const IndexBufferData&) override {}
    void Draw(const ChannelAssigns&, uint32_t, uint32_t, int, uint32_t, uint32_t) override {}
    void DrawWithIndices(const ChannelAssigns&, const uint16_t*, int, int, int, int, int) override {}
    bool MapStream(VertexStreamMapping&, int) override { return false; }
    void UnmapStream(int) override {}
    bool VertexBufferLost() const override { return false; }
    int GetAllocatedSize() const override { return 0; }
    const TerrainPatch* holder = nullptr;

  private:
    const TerrainPatch*& m_Writer;
};

TEST_F(PatchTreeTests, PatchesDrawnAgainAfterTheirParentWasDrawnWriteTheirOwnVertices)
{
    LogCapture log;
    // The top patch (error 0.5) splits within about 66.5 of its bounds.
    TerrainData* data = NewTerrain(1, [](int32_t, int32_t, int32_t level) { return level == 1 ? 0.5f : 0.0f; });
    PatchLodTree tree(*data, Vector3f(0, 0, 0), -1);
    const TerrainPatch* writer = nullptr;
    ChannelAssigns channels;
    // Near, far, near, near: after each frame every drawn patch's buffer holds its own vertices.
    for (float height : {10.0f, 1000.0f, 10.0f, 10.0f})
    {
        SCOPED_TRACE(height);
        tree.SelectLevels(Vector3f(16, height, 16), 60, 0.3f, 768, 0, 5, 1000);
        tree.EnforceNeighbourRule();
        tree.Render(nullptr, 0, false, nullptr);
        for (TerrainPatch& patch : tree.GetPatches())
            if (patch.state == kPatchDrawn)
            {
                // What the device would hand out when the pool is empty.
                if (!patch.buffer && tree.GetPooledBufferCount() == 0)
                    patch.buffer = new OwnedVBO(writer);
                writer = &patch;
                QuadTreeNodeRenderer* renderer = new QuadTreeNodeRenderer(&tree, &patch);
                renderer->Render(0, channels);
                delete renderer;
                ASSERT_NE(patch.buffer, nullptr);
                EXPECT_EQ(static_cast<OwnedVBO*>(patch.buffer)->holder, &patch)
                    << "patch (" << patch.x << ", " << patch.z << ", level " << patch.level << ")";
            }
    }
    tree.ReleaseAllBuffers();
}
} // namespace
