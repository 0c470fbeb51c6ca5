// The height grid: clamped reads, the cell triangles, Sobel normals, the patch layout and its
// vertices, the packed kit samples and the check of loaded grids.
#include <limits>
#include <cmath>
#include <cstring>

#include "LogCapture.h"
#include "Terrain/TerrainTestSupport.h"

namespace
{
int16_t Flat(int32_t, int32_t)
{
    return 1000;
}

TEST_F(TerrainFixture, HeightReadsClampAndInterpolateOnTheCellTriangles)
{
    // Every sample distinct: x * 100 + z * 7 + x * z.
    TerrainData* data = NewTerrainData(
        0, [](int32_t x, int32_t z) { return int16_t(x * 100 + z * 7 + x * z); }, Vector3f(2, 32766, 3));
    const Heightmap& map = data->GetHeightmap();
    EXPECT_EQ(map.GetHeight(-5, 17 + 3), map.GetHeight(0, 16));
    EXPECT_EQ(map.GetHeight(0, 16), float(16 * 7));

    // A non-planar cell (x 3..4, z 5..6): h00 335, h10 455, h01 345, h11 468.
    const float h00 = 3 * 100 + 5 * 7 + 15, h10 = 4 * 100 + 5 * 7 + 20, h01 = 3 * 100 + 6 * 7 + 18,
                h11 = 4 * 100 + 6 * 7 + 24;
    struct Case
    {
        float fx, fz, expected;
    } cases[] = {
        {0.7f, 0.2f, h00 + 0.7f * (h10 - h00) + 0.2f * (h11 - h10)},
        {0.2f, 0.7f, h00 + 0.7f * (h01 - h00) + 0.2f * (h11 - h01)},
        {0.5f, 0.5f, h00 + 0.5f * (h01 - h00) + 0.5f * (h11 - h01)}, // the tie: second triangle
    };
    for (const Case& c : cases)
        EXPECT_NEAR(map.SampleHeight((3 + c.fx) / 16, (5 + c.fz) / 16), c.expected, 1e-3f)
            << c.fx << " " << c.fz;
    // Off the grid and NaN read the nearest edge instead of leaving it.
    EXPECT_EQ(map.SampleHeight(-1, 0), map.GetHeight(0, 0));
    EXPECT_EQ(map.SampleHeight(NAN, 2), map.GetHeight(0, 16));
    EXPECT_EQ(map.GetWorldSize(), Vector3f(32, 32766, 48));

    TerrainData* full = NewTerrainData(
        0, [](int32_t, int32_t) { return int16_t(32766); }, Vector3f(1, 600, 1));
    EXPECT_EQ(full->GetHeightmap().GetHeight(3, 3), 600.0f);

    // A sample times (scale / 32766), the factor the drawn vertices use, to the last bit.
    TerrainData* tall = NewTerrainData(
        0, [](int32_t x, int32_t z) { return int16_t(x * 1931 + z * 7 + x * z); }, Vector3f(1, 600, 1));
    const float factor = 600.0f / 32766.0f;
    for (int32_t z = 0; z <= 16; ++z)
        for (int32_t x = 0; x <= 16; ++x)
            EXPECT_EQ(tall->GetHeightmap().GetHeight(x, z), float(x * 1931 + z * 7 + x * z) * factor)
                << x << " " << z;
}

TEST_F(TerrainFixture, SobelNormalsOfFlatAndSlopedGrids)
{
    TerrainData* flat = NewTerrainData(0, &Flat, Vector3f(1, 100, 1));
    for (int32_t p : {0, 8, 16})
        EXPECT_EQ(flat->GetHeightmap().GetSobelNormal(p, 16 - p), Vector3f(0, 1, 0));
    EXPECT_EQ(flat->GetHeightmap().SampleNormal(0.3f, 0.6f), Vector3f(0, 1, 0));
    TerrainData* slope = NewTerrainData(
        0, [](int32_t x, int32_t) { return int16_t(x * 300); }, Vector3f(1, 100, 1));
    const Vector3f n = slope->GetHeightmap().GetSobelNormal(8, 8);
    EXPECT_LT(n.x, 0);
    EXPECT_FLOAT_EQ(n.z, 0);
    EXPECT_NEAR(Magnitude(n), 1, 1e-6f);
    EXPECT_LT(slope->GetHeightmap().SampleNormal(0.5f, 0.5f).x, 0);
}

TEST_F(TerrainFixture, PatchLayoutBoundsAndSharedBorders)
{
    const int32_t counts[] = {1, 5, 21, 85, 341};
    for (int32_t levels = 0; levels <= 4; ++levels)
    {
        TerrainData* data = NewTerrainData(levels, &Flat, Vector3f(1, 1, 1));
        const Heightmap& map = data->GetHeightmap();
        EXPECT_EQ(map.GetPatchCount(), counts[levels]) << levels;
        EXPECT_EQ(map.GetPatchIndex(0, 0, levels), counts[levels] - 1) << levels;
        if (levels > 0)
        {
            EXPECT_EQ(map.GetPatchIndex(1, 1, 0), 1 + (1 << levels)) << levels;
            EXPECT_EQ(map.GetPatchIndex(0, 0, 1), 1 << (2 * levels)) << levels;
        }
    }

    TerrainData* data = NewTerrainData(
        1, [](int32_t x, int32_t z) { return int16_t((x * 37 + z * 11) % 2000); }, Vector3f(2, 50, 3));
    Heightmap& map = data->GetHeightmap();
    // Patch (1, 0) of level 0 has index 1; its range 0.25..0.75 and error 0.5.
    map.GetMinMaxPatchHeights()[2] = 0.25f;
    map.GetMinMaxPatchHeights()[3] = 0.75f;
    map.GetPrecomputedError()[1] = 0.5f;
    const AABB bounds = map.GetPatchBounds(1, 0, 0);
    EXPECT_EQ(bounds.m_Center, Vector3f(48, 25, 24));
    EXPECT_EQ(bounds.m_Extent, Vector3f(16, 12.5f, 24));
    EXPECT_EQ(map.GetPatchError(1, 0, 0), 0.5f);
    EXPECT_EQ(map.GetPatchError(2, 0, 0), 0.0f); // outside the layout

    // Patches (0, 0) and (1, 0) of level 0 share the column u = 16 of the first and u = 0 of
    // the second; the level-1 patch samples every second point.
    Vector3f p0[289], p1[289], n0[289], n1[289], top[289];
    Vector2f uv0[289];
    map.FillPatchVertices(0, 0, 0, p0, sizeof(Vector3f), n0, sizeof(Vector3f), uv0, sizeof(Vector2f));
    map.FillPatchVertices(1, 0, 0, p1, sizeof(Vector3f), n1, sizeof(Vector3f), nullptr, 0);
    map.FillPatchVertices(0, 0, 1, top, sizeof(Vector3f), nullptr, 0, nullptr, 0);
    for (int32_t i = 0; i < 17; ++i)
    {
        EXPECT_EQ(memcmp(&p0[16 * 17 + i], &p1[i], sizeof(Vector3f)), 0) << i;
        EXPECT_EQ(memcmp(&n0[16 * 17 + i], &n1[i], sizeof(Vector3f)), 0) << i;
    }
    EXPECT_EQ(p0[17 + 2], Vector3f(2, map.GetHeight(1, 2), 6));
    EXPECT_EQ(top[17 + 2], Vector3f(4, map.GetHeight(2, 4), 12));
    EXPECT_EQ(uv0[16 * 17 + 16].x, 0.5f);
    EXPECT_EQ(uv0[16 * 17 + 16].y, 0.5f);
}

TEST_F(TerrainFixture, PackedSamplesCarryTheMaterialIndex)
{
    TerrainData* data = NewTerrainData(
        0, [](int32_t, int32_t) { return int16_t(-2); }, Vector3f(1, 1, 1));
    PhysicMaterial* material = NewMaterial(0.5f, 0, 0, 0);
    material->AdoptKitMaterial(130);
    data->GetHeightmap().SetDefaultPhysicMaterial(material);
    EXPECT_EQ(data->GetHeightmap().GetDefaultMaterialIndex(), 130);
    const uint32_t sample = data->GetHeightmap().GetPackedSample(3, 4);
    EXPECT_EQ(sample & 0xFFFF, 0xFFFEu);
    EXPECT_EQ((sample >> 16) & 0x7F, 2u);
    EXPECT_EQ((sample >> 24) & 0x7F, 2u);
    EXPECT_EQ((sample >> 23) & 1, 1u);
    EXPECT_EQ(sample >> 31, 0u);
    data->GetHeightmap().SetDefaultPhysicMaterial(PPtr<PhysicMaterial>());
    EXPECT_EQ(data->GetHeightmap().GetDefaultMaterialIndex(), 0);
}

TEST_F(TerrainFixture, MalformedGridsAnswerAsEmptyAndAreReportedOnce)
{
    struct Case
    {
        const char* what;
        int32_t width, height, levels;
        size_t samples, errors, ranges;
    } cases[] = {
        {"samples short", 17, 17, 0, 17 * 17 - 1, 1, 2},      {"not square", 17, 33, 0, 17 * 33, 1, 2},
        {"size not of the levels", 33, 33, 0, 33 * 33, 1, 2}, {"width 1", 1, 1, 0, 1, 1, 2},
        {"negative levels", 17, 17, -1, 17 * 17, 1, 2},       {"huge levels", 17, 17, 40, 17 * 17, 1, 2},
        {"error table short", 33, 33, 1, 33 * 33, 4, 10},     {"range table short", 33, 33, 1, 33 * 33, 5, 9},
    };
    for (const Case& c : cases)
    {
        TerrainData* data = static_cast<TerrainData*>(Make(ClassID_TerrainData));
        terrainData.push_back(data->GetInstanceID());
        Heightmap& map = data->GetHeightmap();
        map.GetPrecomputedError().assign(c.errors, 0.0f);
        map.GetMinMaxPatchHeights().assign(c.ranges, 0.0f);
        LogCapture log;
        map.SetGrid(c.width, c.height, c.levels, std::vector<int16_t>(c.samples, 500), Vector3f(1, 1, 1));
        map.Validate(data->GetInstanceID());
        EXPECT_EQ(log.Take().size(), 1u) << c.what;
        EXPECT_FALSE(map.IsValid()) << c.what;
        EXPECT_EQ(map.GetHeight(0, 0), 0.0f) << c.what;
        EXPECT_EQ(map.SampleHeight(0.5f, 0.5f), 0.0f) << c.what;
        EXPECT_EQ(map.GetSobelNormal(1, 1), Vector3f(0, 1, 0)) << c.what;
        EXPECT_EQ(map.GetPatchCount(), 0) << c.what;
        EXPECT_EQ(map.GetHeightField(), nullptr) << c.what;
    }
    // The empty grid of a new asset is no failure.
    TerrainData* empty = static_cast<TerrainData*>(Make(ClassID_TerrainData));
    terrainData.push_back(empty->GetInstanceID());
    LogCapture log;
    empty->AwakeAfterLoad(0);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(empty->GetHeightmap().GetHeight(-1, -1), 0.0f);
    EXPECT_EQ(empty->GetHeightmap().GetHeightField(), nullptr);
}
} // namespace

// A scale that is not finite, or one whose world size would overflow its squares, makes the grid
// unusable like the other faults of its stored form: it draws nothing, has no collider and no
// world size, so nothing placed on it goes to a transform that is not finite.
TEST_F(TerrainFixture, AScaleThatIsNotAFiniteSizeIsRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Vector3f scales[] = {{nan, 1, 1},  {1, nan, 1},   {1, 1, nan},    {inf, 1, 1},
                               {1, -inf, 1}, {1e30f, 1, 1}, {1, 1, -1e30f}, {1, 1e30f, 1}};
    for (const Vector3f& scale : scales)
    {
        SCOPED_TRACE(::testing::Message() << scale.x << " " << scale.y << " " << scale.z);
        LogCapture log;
        TerrainData* data = NewTerrainData(
            0, [](int32_t, int32_t) { return int16_t(100); }, scale);
        Heightmap& map = data->GetHeightmap();
        EXPECT_FALSE(map.IsValid());
        EXPECT_TRUE(log.Saw("The terrain heightmap cannot be used: its scale is not a finite size"));
        const Vector3f size = map.GetWorldSize();
        EXPECT_TRUE(std::isfinite(size.x) && std::isfinite(size.y) && std::isfinite(size.z));
        EXPECT_EQ(map.SampleHeight(0.5f, 0.5f), 0.0f);
        EXPECT_EQ(map.GetHeightField(), nullptr);
    }
    // Large but finite sizes stay usable.
    TerrainData* wide = NewTerrainData(
        0, [](int32_t, int32_t) { return int16_t(100); }, Vector3f(1e6f, 1e6f, 1e6f));
    EXPECT_TRUE(wide->GetHeightmap().IsValid());
}
