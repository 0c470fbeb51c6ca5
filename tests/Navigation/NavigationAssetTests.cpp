/*
 * Tests the navigation objects that wrap the runtime mesh: layer costs, the mesh asset, the scene
 * settings and the height query. Objects are made through the object system, filled by setters or
 * by reading serialized bytes, and then awakened or checked as after a load, which is when the
 * runtime mesh and its queries are built from the stored tile bytes. Terrain and loading services
 * are replaced by local doubles registered globally, so each test takes them out again before they
 * leave scope.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <thread>

#include "Core/Objects/ObjectTestSupport.h"
#include "LogCapture.h"
#include "NavigationTestSupport.h"
#include "Runtime/Core/Objects/PersistentManagerInterface.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshLayers.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Serialize/TypeTree.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

namespace
{
// Set up during static initialisation, so the three real classes are chosen before a test here
// first asks for an object. The && stops at the first one that fails.
const bool g_RealNavigationClasses =
    UseRealClassForTests(ClassID_NavMeshLayers, &RegisterClass_NavMeshLayers) &&
    UseRealClassForTests(ClassID_NavMesh, &RegisterClass_NavMesh) &&
    UseRealClassForTests(ClassID_NavMeshSettings, &RegisterClass_NavMeshSettings);

// The cast is not checked: classID has to name the class T, or a base of it must be asked for. The
// caller owns the object and ends it with Object::DestroyAndFree.
template <class T> T* Produce(int32_t classID)
{
    EnsureObjectModelForTests();
    return static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault));
}

// Counts the lines that contain the text; a line that has it twice still counts once.
int CountLines(const std::vector<std::string>& lines, const char* text)
{
    int n = 0;
    for (const std::string& line : lines)
        n += line.find(text) != std::string::npos;
    return n;
}

// A stand-in terrain manager: every TerrainData answers the same height.
struct FlatTerrains : ITerrainManager
{
    float height = 0;
    bool GetHeightAt(Object* terrainData, const float* position, const float* point,
                     float& outHeight) override
    {
        // The point is ignored, so this terrain covers every position, including those outside the
        // mesh.
        outHeight = position[1] + height;
        return true;
    }
};
} // namespace

TEST(NavMeshLayers, CostsDefaultsAndTypeTree)
{
    NavMeshLayers* layers = Produce<NavMeshLayers>(ClassID_NavMeshLayers);
    ASSERT_NE(layers, nullptr);
    layers->GetLayer(5).name = "Mine";
    // Reset restores the built-in layers but leaves the name of a user layer as it was.
    layers->Reset();
    EXPECT_EQ(layers->GetLayer(0).name, "Default");
    EXPECT_EQ(layers->GetLayer(1).name, "Not Walkable");
    EXPECT_EQ(layers->GetLayer(5).name, "Mine");
    const float costs[] = {1, 1, 2, 1, 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(layers->GetLayerCost(uint32_t(i)), costs[i]);
    EXPECT_EQ(layers->GetLayerCost(31), 1.0f);
    {
        LogCapture log;
        // Layers run from 0 to 31. As a uint32_t, -1 becomes 4294967295, so it fails the same
        // upper bound as 32 and 100. Each bad index costs 0 and logs one line.
        for (int64_t index : {32, 100, -1})
            EXPECT_EQ(layers->GetLayerCost(uint32_t(index)), 0.0f);
        EXPECT_EQ(CountLines(log.Take(), "Index out of bounds"), 3);
    }

    TypeTree tree;
    BuildTypeTreeOfObject(*layers, tree, 0);
    const TypeTree* builtin1 = nullptr;
    const TypeTree* user0 = nullptr;
    for (const TypeTree& child : tree.m_Children)
    {
        if (std::string(child.m_Name.c_str()) == "Built-in Layer 1")
            builtin1 = &child;
        if (std::string(child.m_Name.c_str()) == "User Layer 0")
            user0 = &child;
    }
    ASSERT_NE(builtin1, nullptr);
    ASSERT_NE(user0, nullptr);
    EXPECT_EQ(std::string(builtin1->m_Type.c_str()), "NavMeshLayerData");
    // Looks up a field by name and keeps just the two flag bits under test. A missing field gives
    // 0xFFFFFFFF, which no masked value can equal, so a renamed field fails the check instead of
    // passing as 0.
    auto flagOf = [](const TypeTree& entry, const char* name)
    {
        for (const TypeTree& child : entry.m_Children)
            if (std::string(child.m_Name.c_str()) == name)
                return child.m_MetaFlag & 0x11;
        return 0xFFFFFFFFu;
    };
    // The flags follow each layer's editType: name and cost are marked on a built-in layer and
    // unmarked on a user layer, while editType itself is marked on both counts.
    EXPECT_EQ(flagOf(*builtin1, "name"), 0x10u); // editType 0
    EXPECT_EQ(flagOf(*builtin1, "cost"), 0x10u);
    EXPECT_EQ(flagOf(*user0, "name"), 0u); // editType 3
    EXPECT_EQ(flagOf(*user0, "cost"), 0u);
    EXPECT_EQ(flagOf(*user0, "editType"), 0x11u);

    // The binary form reads back.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // The copy is a fresh object that was never reset, so the name and the cost of 2 can only have
    // come from the bytes.
    WriteObjectToBuffer(*layers, bytes, kReadWriteFromSerializedFile);
    NavMeshLayers* copy = Produce<NavMeshLayers>(ClassID_NavMeshLayers);
    ReadObjectFromBuffer(*copy, bytes, kReadWriteFromSerializedFile);
    EXPECT_EQ(copy->GetLayer(5).name, "Mine");
    EXPECT_EQ(copy->GetLayerCost(2), 2.0f);
    Object::DestroyAndFree(copy);
    Object::DestroyAndFree(layers);
}

// Costs read from content reach the path search finite and not negative: each other one is held
// with a warning naming its layer.
TEST(NavMeshLayers, CostsAreHeldAtLoad)
{
    NavMeshLayers* layers = Produce<NavMeshLayers>(ClassID_NavMeshLayers);
    ASSERT_NE(layers, nullptr);
    layers->Reset();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN and everything below zero are held at 0, and positive infinity at the largest cost. Zero
    // and 3.5 are in range and pass unchanged.
    const struct
    {
        int layer;
        float cost, held;
    } cases[] = {
        {2, std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {3, -2.0f, 0.0f},
        {4, inf, NavMeshLayers::kMaxLayerCost},
        {5, -inf, 0.0f},
        {6, 0.0f, 0.0f},
        {7, 3.5f, 3.5f},
    };
    for (const auto& c : cases)
        layers->GetLayer(c.layer).cost = c.cost;
    // The costs travel through the serialized form, so the second object gets them as it would
    // from content, not through a setter.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*layers, bytes, kReadWriteFromSerializedFile);
    NavMeshLayers* loaded = Produce<NavMeshLayers>(ClassID_NavMeshLayers);
    ReadObjectFromBuffer(*loaded, bytes, kReadWriteFromSerializedFile);
    // Capture begins after the read, so the lines counted below are those of CheckConsistency
    // alone.
    LogCapture log;
    loaded->CheckConsistency();
    const std::vector<std::string> lines = log.Take();
    for (const auto& c : cases)
        EXPECT_EQ(loaded->GetLayerCost(uint32_t(c.layer)), c.held) << c.layer;
    // Four of the six costs are out of range; the two good ones must not be reported.
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_EQ(CountLines(lines, "The navigation layer 2 (\"Jump\") has the cost nan; it is held at 0"), 1);
    Object::DestroyAndFree(loaded);
    Object::DestroyAndFree(layers);
}

TEST(NavMeshAsset, RuntimeFromTheMeshData)
{
    // Each case says what the mesh data should give: a runtime mesh with its query, a height
    // query, and the number of failure lines over both builds.
    struct Case
    {
        const char* name;
        std::vector<uint8_t> data;
        bool heightmaps;
        bool runtime, heightQuery;
        int failures;
    };
    // Dropping the last ten bytes leaves the final tile entry longer than the data that remains.
    std::vector<uint8_t> cut = TileSetBytes(FourSquares());
    cut.resize(cut.size() - 10);
    // A set without tiles gives no runtime mesh but is no error either, just like empty data.
    NavSourceSet noTiles = FourSquares();
    noTiles.tiles.clear();
    const Case cases[] = {
        {"empty", {}, false, false, false, 0},
        {"plain", TileSetBytes(FourSquares()), false, true, false, 0},
        {"plain with terrains", TileSetBytes(FourSquares()), true, true, true, 0},
        {"height mesh", TileSetBytes(StackedSurfaces()), false, true, true, 0},
        {"no tiles", TileSetBytes(noTiles), false, false, false, 0},
        {"cut short", cut, false, false, false, 2},
    };
    for (const Case& c : cases)
    {
        NavMesh* mesh = Produce<NavMesh>(ClassID_NavMesh);
        mesh->SetName("Floor");
        mesh->SetMeshData(c.data);
        // One heightmap entry is enough to call for a height query, even though its terrain
        // reference is null.
        if (c.heightmaps)
            mesh->GetHeightmaps().push_back(HeightmapData{Vector3f(0, 0, 0), PPtr<Object>()});
        LogCapture log;
        // The mesh is built twice, here and by CreateRuntime below, so the cut data reports 2
        // failures.
        mesh->AwakeAfterLoad(0);
        mesh->CreateRuntime(); // as the scene's settings rebuild it: each failed build reports
        EXPECT_EQ(mesh->GetRuntimeNavMesh() != nullptr, c.runtime) << c.name;
        EXPECT_EQ(mesh->GetQuery() != nullptr, c.runtime) << c.name;
        EXPECT_EQ(mesh->GetHeightMeshQuery() != nullptr, c.heightQuery) << c.name;
        // The path query has to point at the mesh's own height query, or its heights would ignore
        // the detail surfaces and terrains.
        if (c.heightQuery)
            EXPECT_EQ(mesh->GetQuery()->heightQuery, mesh->GetHeightMeshQuery()) << c.name;
        const std::vector<std::string> lines = log.Take();
        EXPECT_EQ(CountLines(lines, "Creating NavMesh failed"), c.failures) << c.name;
        // The error is the bare text; the next line names the asset and why its mesh cannot be made.
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find("Creating NavMesh failed") != std::string::npos)
            {
                EXPECT_EQ(lines[i].find("Floor"), std::string::npos) << lines[i];
                // Guards the access to the next line: the failure text might be the last line
                // captured.
                ASSERT_LT(i + 1, lines.size()) << c.name;
                EXPECT_NE(
                    lines[i + 1].find(
                        "The NavMesh \"Floor\" cannot be made: a tile entry runs past the end of the data"),
                    std::string::npos)
                    << lines[i + 1];
            }
        Object::DestroyAndFree(mesh);
    }
}

TEST(NavMeshAsset, SettingsRebuildTheirMesh)
{
    NavMesh* mesh = Produce<NavMesh>(ClassID_NavMesh);
    mesh->SetMeshData(TileSetBytes(Islands()));
    NavMeshSettings* settings = Produce<NavMeshSettings>(ClassID_NavMeshSettings);
    // Without a mesh the settings answer null and false rather than reaching through a missing
    // runtime.
    EXPECT_EQ(settings->GetRuntimeNavMesh(), nullptr);
    EXPECT_FALSE(settings->SetOffMeshUserValue(1, 3));
    settings->SetNavMesh(mesh);
    // The mesh is never awakened by itself in this test; its runtime comes from awakening the
    // settings that refer to it.
    settings->AwakeAfterLoad(0);
    dtNavMesh* runtime = settings->GetRuntimeNavMesh();
    ASSERT_NE(runtime, nullptr);
    const NavPolyRef link = runtime->polyRefOfStaticOffMesh(0, 0);
    EXPECT_TRUE(settings->SetOffMeshUserValue(link, 12));
    uint32_t value = 0;
    runtime->getOffMeshUserValue(link, value);
    EXPECT_EQ(value, 12u);
    settings->SetOffMeshActivated(link, false);
    EXPECT_EQ(runtime->slotOfRef(link)->polygons[runtime->polyIndexOfRef(link)].polyFlags, 0u);
    settings->AwakeAfterLoad(0); // rebuilt from the stored bytes
    // The rebuild replaces the runtime mesh, so the earlier pointer must not be used again. The
    // link's reference still resolves in the new one, whose flags are back to 1 << 2: the
    // deactivation lived in the runtime and not in the stored bytes.
    runtime = settings->GetRuntimeNavMesh();
    EXPECT_EQ(runtime->slotOfRef(link)->polygons[runtime->polyIndexOfRef(link)].polyFlags, 1u << 2);
    Object::DestroyAndFree(settings);
    Object::DestroyAndFree(mesh);
}

TEST(HeightMeshQuery, StackedSurfacesAndTerrains)
{
    NavMesh* mesh = Produce<NavMesh>(ClassID_NavMesh);
    mesh->SetMeshData(TileSetBytes(StackedSurfaces()));
    mesh->CreateRuntime();
    HeightMeshQuery* heights = mesh->GetHeightMeshQuery();
    ASSERT_NE(heights, nullptr);
    // The query keeps a pointer to the asset's list, which is why heightmaps added further down
    // are seen without another Init. The second argument is the offset added to a point's y before
    // distances are compared.
    heights->Init(&mesh->GetHeightmaps(), 0.5f);
    const dtMeshTile* tile = mesh->GetRuntimeNavMesh()->slotAtIndex(0);
    const NavPolygon* poly = &tile->polygons[0];
    struct Case
    {
        float p[3];
        NavStatus status;
        float height;
    };
    // The surfaces lie at 0 and 3. For y = 1.1 the raised point is 1.6, which is 1.6 from the
    // lower and 1.4 from the upper, so 3 wins. For y = 0.1 it is 0.6, nearer the lower.
    const Case cases[] = {
        {{0.5f, 2.9f, 0.5f}, kNavSuccess, 3.0f}, // 0.1 below the upper surface
        {{0.5f, 0.1f, 0.5f}, kNavSuccess, 0.0f}, // 0.1 above the lower one
        {{0.5f, 1.1f, 0.5f}, kNavSuccess, 3.0f}, // raised by the offset: nearer the upper
        {{5.0f, 1.5f, 5.0f}, kNavFailure, 1.5f}, // outside everything: its own y
    };
    for (const Case& c : cases)
    {
        // Starts at a value no case expects, so a height that was not written shows up, also where
        // the call fails.
        float h = -99;
        EXPECT_EQ(heights->getHeight(tile, poly, c.p, &h), c.status) << c.p[1];
        EXPECT_FLOAT_EQ(h, c.height) << c.p[1];
    }
    // Through the query: the surface under a point picks the nearer one.
    const float p[3] = {0.5f, 2.8f, 0.5f};
    float h;
    // Takes the path query's way to the same heights, with a polygon reference instead of tile and
    // polygon pointers.
    EXPECT_EQ(mesh->GetQuery()->polygonHeight(mesh->GetRuntimeNavMesh()->tileRefOf(tile), p, &h),
              kNavSuccess);
    EXPECT_FLOAT_EQ(h, 3.0f);

    // Terrains: a missing or non-terrain reference gives nothing; at equal distances the terrain wins.
    FlatTerrains terrains;
    terrains.height = 1.0f; // as far from q (0.5 + 0.5) as the lower surface
    SetTerrainManager(&terrains);
    Object* notTerrain = Produce<Object>(ClassID_NavMeshLayers);
    // Both entries are skipped without failing the call: one has no object, the other an object
    // that is not a terrain.
    mesh->GetHeightmaps().push_back(HeightmapData{Vector3f(0, 0, 0), PPtr<Object>()});
    mesh->GetHeightmaps().push_back(HeightmapData{Vector3f(0, 0, 0), PPtr<Object>(notTerrain)});
    const float q[3] = {0.5f, 0.0f, 0.5f};
    EXPECT_EQ(heights->getHeight(tile, poly, q, &h), kNavSuccess);
    EXPECT_FLOAT_EQ(h, 0.0f);
    Object* terrain = Produce<Object>(ClassID_TerrainData);
    ASSERT_NE(terrain, nullptr);
    mesh->GetHeightmaps().push_back(HeightmapData{Vector3f(0, 0, 0), PPtr<Object>(terrain)});
    // The raised point is at 0.5, so the surface at 0 and the terrain at 1 are each 0.5 away, and
    // the tie goes to the terrain.
    EXPECT_EQ(heights->getHeight(tile, poly, q, &h), kNavSuccess);
    EXPECT_FLOAT_EQ(h, 1.0f);
    const float outside[3] = {5.0f, 0.0f, 5.0f};
    // The detail triangles do not reach this point. Where the mesh alone failed in the table
    // above, a terrain turns the answer into a success.
    EXPECT_EQ(heights->getHeight(tile, poly, outside, &h), kNavSuccess); // the terrain alone
    EXPECT_FLOAT_EQ(h, 1.0f);
    // The manager is a local of this test, so the global pointer to it is cleared before it goes.
    SetTerrainManager(nullptr);
    Object::DestroyAndFree(terrain);
    Object::DestroyAndFree(notTerrain);
    Object::DestroyAndFree(mesh);
}

// The crowd asks for heights from its worker threads: a terrain reference not in memory is then
// loaded through the other threads' load, never the main thread's.
TEST(HeightMeshQuery, WorkerThreadsResolveTerrainsThroughTheThreadedLoad)
{
    // Both loads hand back the same terrain, so the height would be right either way and only the
    // counters tell which one was used. They are atomic because the worker thread raises them.
    struct Loads : PersistentManagerInterface
    {
        Object* terrain = nullptr;
        std::atomic<int> main{0}, threaded{0};
        Object* LoadObject(int32_t) override
        {
            ++main;
            return terrain;
        }
        Object* LoadObjectThreaded(int32_t) override
        {
            ++threaded;
            return terrain;
        }
    } loads;
    NavMesh* mesh = Produce<NavMesh>(ClassID_NavMesh);
    mesh->SetMeshData(TileSetBytes(StackedSurfaces()));
    mesh->CreateRuntime();
    HeightMeshQuery* heights = mesh->GetHeightMeshQuery();
    ASSERT_NE(heights, nullptr);
    loads.terrain = Produce<Object>(ClassID_TerrainData);
    const int32_t notInMemory = 987654; // no live object has it
    ASSERT_EQ(Object::IDToPointer(notInMemory), nullptr);
    // The reference is made from an instance id with no live object behind it, so resolving it has
    // to go through a load.
    mesh->GetHeightmaps().push_back(HeightmapData{Vector3f(0, 0, 0), PPtr<Object>(notInMemory)});
    heights->Init(&mesh->GetHeightmaps(), 0.5f);
    FlatTerrains terrains;
    terrains.height = 7.0f;
    // Both doubles are registered before the worker starts, as it reaches them through the
    // globals.
    SetTerrainManager(&terrains);
    SetPersistentManagerInterface(&loads);
    const dtMeshTile* tile = mesh->GetRuntimeNavMesh()->slotAtIndex(0);
    const float p[3] = {5.0f, 6.0f, 5.0f}; // outside the detail triangles: the terrain alone
    float h = 0;
    NavStatus status = 0;
    std::thread worker([&] { status = heights->getHeight(tile, &tile->polygons[0], p, &h); });
    // Status and height are plain locals written by the worker; joining first makes them readable
    // here.
    worker.join();
    SetPersistentManagerInterface(nullptr);
    SetTerrainManager(nullptr);
    EXPECT_EQ(status, kNavSuccess);
    // The terrain's position has y = 0, so its answer is 0 + 7.
    EXPECT_FLOAT_EQ(h, 7.0f);
    EXPECT_EQ(loads.main.load(), 0);
    // One heightmap entry asked for once gives exactly one threaded load.
    EXPECT_EQ(loads.threaded.load(), 1);
    Object::DestroyAndFree(loads.terrain);
    Object::DestroyAndFree(mesh);
}
