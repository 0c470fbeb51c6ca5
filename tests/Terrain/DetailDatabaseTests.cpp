// The detail database: the generator and its seeding, the prototypes' prepared geometry and
// their atlas rectangles, the patch grid's checks, and patch meshes from the stored counts
// (the instance count rule with its vertex limit, the render modes, determinism).
#include <cmath>
#include <cstring>
#include <limits>

#include <thread>

#include "LogCapture.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Textures/TextureFormat.h"
#include "Terrain/TerrainTestSupport.h"

namespace
{
// Registered during static initialization. The mesh prefab test asserts this value first, because
// it casts what Make returns to Mesh and builds real renderers and materials.
const bool g_RealMesh = UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh) &&
                        UseRealClassForTests(ClassID_MeshFilter, &RegisterClass_MeshFilter) &&
                        UseRealClassForTests(ClassID_MeshRenderer, &RegisterClass_MeshRenderer) &&
                        UseRealClassForTests(ClassID_Material, &RegisterClass_Material);

// Builds small detail terrains by writing the database's fields directly, so a test can choose
// patch counts, layers and prepared geometry without loading anything. Meshes, textures and
// materials made here are remembered by instance id and deleted before the base fixture is torn
// down.
struct DetailDatabaseTests : TerrainFixture
{
    void TearDown() override
    {
        // Ids are kept instead of pointers: an object that is already gone resolves to null and is
        // skipped, where a stored pointer would be deleted twice.
        for (int32_t id : objects)
            if (Object* object = Object::IDToPointer(id))
                Object::Delete(object);
        objects.clear();
        TerrainFixture::TearDown();
    }

    // The pixels can be filled only after InitTexture has given the texture its storage. The grey
    // value goes into all four channels, alpha included, so NewTexture(8, 100) writes 256 bytes of
    // 100.
    Texture2D* NewTexture(int size, uint8_t grey)
    {
        Texture2D* texture = static_cast<Texture2D*>(Make(ClassID_Texture2D));
        objects.push_back(texture->GetInstanceID());
        texture->Reset();
        texture->AwakeAfterLoad(kAwakeAfterAddOrCopy);
        texture->InitTexture(size, size, kTexFormatRGBA32, 0);
        std::memset(texture->GetRawImageData(), grey, size_t(size) * size_t(size) * 4);
        return texture;
    }

    // A terrain with one patch grid of `patches` a side and `samples` cells a patch side.
    TerrainData* NewDetailTerrain(int32_t patches, int32_t samples)
    {
        TerrainData* data = NewTerrainData(
            0, [](int32_t x, int32_t z) { return int16_t(x * 100 + z); }, Vector3f(2, 10, 2));
        DetailDatabase& details = data->GetDetailDatabase();
        details.patchCount = patches;
        details.patchSamples = samples;
        // The grid is square and stored as one list: 2 patches a side make 4 entries. The tests
        // below use entry 0 as patch (0, 0) and entry 1 as patch (1, 0).
        details.patches.resize(size_t(patches) * size_t(patches));
        return data;
    }

    // A prototype with prepared geometry of `vertices` vertices (and as many indices).
    static DetailPrototype& AddPrepared(DetailDatabase& details, int32_t mode, size_t vertices)
    {
        // The returned reference points into the prototypes vector, so the next call may move the
        // element and leave it dangling. Use it before adding another prototype.
        details.prototypes.emplace_back();
        DetailPrototype& prototype = details.prototypes.back();
        prototype.renderMode = mode;
        prototype.vertices.assign(vertices, Vector3f(0, 0.5f, 0));
        prototype.normals.assign(vertices, Vector3f(0, 1, 0));
        prototype.uvs.assign(vertices, Vector2f(0.5f, 0.5f));
        prototype.colors.assign(vertices, ColorRGBA(255, 255, 255, 255));
        // Two triangles over the first vertices.
        for (size_t i : {0, 1, 2, 2, 3, 0})
            prototype.triangles.push_back(uint16_t(i % vertices));
        return prototype;
    }

    // Layer `prototype` in patch (0, 0) with `count` objects in cell `cell` (others empty).
    static void SetCells(DetailDatabase& details, size_t patch,
                         std::vector<std::pair<int, std::vector<uint8_t>>> layers)
    {
        // Counts are stored layer after layer, so with 2 samples a side the second layer's cells
        // start at index 4. Nothing here checks the number of counts; the test of unusable grids
        // passes three on purpose.
        DetailPatch& p = details.patches[patch];
        p.layerIndices.clear();
        p.numberOfObjects.clear();
        for (auto& [prototype, counts] : layers)
        {
            p.layerIndices.push_back(uint8_t(prototype));
            p.numberOfObjects.insert(p.numberOfObjects.end(), counts.begin(), counts.end());
        }
    }

    // A prefab of a quad mesh with uvs only (no colours, no normals), drawn with one material
    // per given texture.
    Vantu::GameObject* NewMeshPrefab(std::initializer_list<Texture2D*> textures)
    {
        // The number of textures decides the number of materials on the renderer, and so whether
        // RefreshPrototypes accepts the prefab: one material is drawable, two are not.
        Mesh* mesh = static_cast<Mesh*>(Make(ClassID_Mesh));
        objects.push_back(mesh->GetInstanceID());
        const Vector3f corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        const Vector2f uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        mesh->SetVertices(corners, 4);
        mesh->SetUVs(0, uvs, 4);
        const uint32_t indices[6] = {0, 1, 2, 2, 3, 0};
        // The submesh has to exist before triangles can be assigned to index 0.
        mesh->SetSubMeshCount(1);
        mesh->SetTriangles(indices, 6, 0, kMeshTopologyTriangles, 0);
        Vantu::GameObject* go = NewGameObject("stone", nullptr, {}, false);
        MeshFilter* filter = MakeReset<MeshFilter>(ClassID_MeshFilter);
        go->AddComponentInternal(filter);
        filter->SetSharedMesh(mesh);
        MeshRenderer* renderer = MakeReset<MeshRenderer>(ClassID_MeshRenderer);
        go->AddComponentInternal(renderer);
        // The slots are made first, since SetMaterial below fills them by index.
        renderer->SetMaterialCount(int(textures.size()));
        int slot = 0;
        for (Texture2D* texture : textures)
        {
            Vantu::Material* material = Vantu::Material::NewMaterial(4, kMemShader);
            objects.push_back(material->GetInstanceID());
            // The texture is written straight into the material's saved properties by instance id,
            // so _MainTex is present whatever shader the material has.
            material->GetSavedProperties().m_TexEnvs[FastPropertyName("_MainTex")].m_Texture.m_InstanceID =
                texture->GetInstanceID();
            renderer->SetMaterial(material, slot++);
        }
        return go;
    }

    // Builds with a fixed terrain size of 32 x 10 x 32 and hands a resulting mesh to TearDown.
    // Null is an ordinary answer, meaning that the patch has nothing to draw in this mode.
    Mesh* Build(DetailDatabase& details, int32_t mode, float density, int32_t px = 0, int32_t py = 0)
    {
        Mesh* mesh = details.BuildPatchMesh(px, py, Vector3f(32, 10, 32), -1, mode, density);
        if (mesh)
            objects.push_back(mesh->GetInstanceID());
        return mesh;
    }

    std::vector<int32_t> objects;
};

TEST_F(DetailDatabaseTests, TheGeneratorStartsInSeedZeroAndSteps)
{
    TerrainData* data = NewDetailTerrain(1, 8);
    DetailDatabase& details = data->GetDetailDatabase();
    // These words follow from seed 0 by multiplying the previous word by 1812433253 and adding 1
    // in 32 bits: 0, 1, 1812433254, 1900727103. Patch meshes depend on this sequence, so a change
    // here moves the details of existing terrains.
    const uint32_t fresh[4] = {0, 1, 1812433254u, 1900727103u};
    EXPECT_EQ(std::memcmp(details.GetRandomState(), fresh, sizeof fresh), 0);
    // With a first word of 0 the step reduces to the last word xor itself shifted right by 19:
    // 1900727103 ^ 3625 = 1900725526.
    EXPECT_EQ(details.NextRandom(), 1900725526u);
    EXPECT_EQ(details.NextRandom(), 1900725046u);
    EXPECT_EQ(details.NextRandom(), 559298752u);
    details.Seed(1013);
    EXPECT_EQ(details.NextRandom(), 2951654944u);
    EXPECT_EQ(details.NextRandom(), 1135997067u);
    details.Seed(0);
    // Seeding with 0 again returns to the fresh state, so the float comes from the first number
    // above. Its low 23 bits, 4900118, divided by 8388607 give about 0.584; since the divisor is
    // the largest masked value, both 0 and 1 can occur.
    EXPECT_FLOAT_EQ(details.RandomValue(), float(1900725526u & 0x7FFFFF) * (1.0f / 8388607.0f));
}

TEST_F(DetailDatabaseTests, TexturePrototypesGetTheQuadAndShareARectanglePerTexture)
{
    TerrainData* data = NewDetailTerrain(1, 8);
    DetailDatabase& details = data->GetDetailDatabase();
    Texture2D* grass = NewTexture(8, 100);
    Texture2D* flower = NewTexture(8, 200);
    // Prototypes 0 and 2 share a texture and 1 has its own, so the uvs can be compared for both
    // the shared and the separate case.
    details.prototypes.resize(4);
    details.prototypes[0].prototypeTexture = grass;
    details.prototypes[1].prototypeTexture = flower;
    details.prototypes[2].prototypeTexture = grass;
    details.prototypes[3].usePrototypeMesh = 1; // no game object: not drawn
    details.RefreshPrototypes();
    EXPECT_FALSE(details.IsDirty());
    ASSERT_NE(details.GetAtlas(), nullptr);
    const DetailPrototype& quad = details.prototypes[0];
    const std::vector<Vector3f> corners = {{-0.5f, 0, 0}, {-0.5f, 1, 0}, {0.5f, 1, 0}, {0.5f, 0, 0}};
    EXPECT_EQ(quad.vertices, corners);
    const std::vector<uint16_t> triangles = {0, 1, 2, 2, 3, 0};
    EXPECT_EQ(quad.triangles, triangles);
    ASSERT_EQ(quad.colors.size(), 4u);
    // Corner 0 is at the foot of the quad and corner 1 at its top: the foot is darker with alpha
    // 0, the top white with alpha 255.
    EXPECT_EQ(quad.colors[0], ColorRGBA(160, 160, 160, 0));
    EXPECT_EQ(quad.colors[1], ColorRGBA(255, 255, 255, 255));
    // One normal a vertex, pointing up.
    EXPECT_EQ(quad.normals, std::vector<Vector3f>(4, Vector3f(0, 1, 0)));
    // The uvs span the texture's rectangle; the same texture gives the same rectangle.
    const Vector2f low = quad.uvs[0], high = quad.uvs[2];
    EXPECT_LT(low.x, high.x);
    EXPECT_LT(low.y, high.y);
    EXPECT_GE(low.x, 0);
    EXPECT_LE(high.x, 1);
    EXPECT_EQ(details.prototypes[2].uvs, quad.uvs);
    EXPECT_NE(details.prototypes[1].uvs, quad.uvs);
    // A prototype that cannot be drawn keeps its place with empty geometry, so the prototype
    // numbers stored in patch layers still match.
    EXPECT_TRUE(details.prototypes[3].vertices.empty());
    EXPECT_TRUE(details.prototypes[3].normals.empty());
}

TEST_F(DetailDatabaseTests, MeshPrototypesTakeTheirMeshOrNothing)
{
    // Without the real classes the casts in NewMeshPrefab would be applied to objects of another
    // type, so the test stops here.
    ASSERT_TRUE(g_RealMesh);
    TerrainData* data = NewDetailTerrain(1, 8);
    DetailDatabase& details = data->GetDetailDatabase();
    Texture2D* stone = NewTexture(16, 100);
    Texture2D* moss = NewTexture(16, 200);
    details.prototypes.resize(2);
    details.prototypes[0].usePrototypeMesh = 1;
    details.prototypes[0].prototype = NewMeshPrefab({stone});
    details.prototypes[1].usePrototypeMesh = 1;
    details.prototypes[1].prototype = NewMeshPrefab({moss, stone}); // two materials: not drawn
    details.RefreshPrototypes();

    const DetailPrototype& mesh = details.prototypes[0];
    ASSERT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.colors, std::vector<ColorRGBA>(4, ColorRGBA(255, 255, 255, 255))) << "no colours: white";
    EXPECT_EQ(mesh.normals, std::vector<Vector3f>(4, Vector3f(0, 1, 0))) << "no normals: up";
    const std::vector<uint16_t> triangles = {0, 1, 2, 2, 3, 0};
    EXPECT_EQ(mesh.triangles, triangles);
    EXPECT_GT(mesh.uvs[2].x, mesh.uvs[0].x) << "the uvs span the material's texture in the atlas";

    EXPECT_TRUE(details.prototypes[1].vertices.empty());
    EXPECT_TRUE(details.prototypes[1].triangles.empty());
    // Only the drawable prototype's texture is packed: the atlas is that one texture's size.
    ASSERT_NE(details.GetAtlas(), nullptr);
    // The area is compared rather than the sides. Packing the moss texture as well would need at
    // least 2 * 256 pixels.
    EXPECT_EQ(details.GetAtlas()->GetDataWidth() * details.GetAtlas()->GetDataHeight(), 16 * 16);
}

TEST_F(DetailDatabaseTests, AnAtlasPackedOnTheLoadingThreadIsKeptWithItsRectangles)
{
    TerrainData* data = NewDetailTerrain(1, 8);
    DetailDatabase& details = data->GetDetailDatabase();
    Texture2D* grass = NewTexture(8, 100);
    Texture2D* flower = NewTexture(16, 200);
    // The preload list has the same order as the prototypes below, which lets the loop at the end
    // compare rects[i] with prototype i.
    details.preloadTextureAtlasData = {PPtr<Texture2D>(grass), PPtr<Texture2D>(flower)};
    details.prototypes.resize(2);
    details.prototypes[0].prototypeTexture = grass;
    details.prototypes[1].prototypeTexture = flower;
    std::thread loading([&] { details.SetupPreloadedAtlas(); });
    // Joined before the atlas is read, so the two threads never use the database at the same time.
    loading.join();
    Texture2D* atlas = details.GetAtlas();
    ASSERT_NE(atlas, nullptr);
    // Copied before RefreshPrototypes runs, so the uvs are compared with the loading thread's
    // rectangles even if the refresh were to replace the stored ones.
    const std::vector<Rectf> rects = details.GetAtlasRects();
    ASSERT_EQ(rects.size(), 2u);

    details.RefreshPrototypes();
    EXPECT_EQ(details.GetAtlas(), atlas) << "no second packing";
    EXPECT_NE(atlas->GetInstanceID(), 0);
    EXPECT_FALSE(details.IsDirty());
    for (size_t i = 0; i < 2; ++i)
    {
        // The quad's uv (1, 1) lands on the far corner of the loading thread's rectangle.
        const Vector2f far = details.prototypes[i].uvs[2];
        EXPECT_FLOAT_EQ(far.x, rects[i].x + rects[i].width) << i;
        EXPECT_FLOAT_EQ(far.y, rects[i].y + rects[i].height) << i;
    }
    // A preload texture the loading thread cannot find leaves the packing to the main thread.
    TerrainData* other = NewDetailTerrain(1, 8);
    DetailDatabase& later = other->GetDetailDatabase();
    // The second entry refers to no texture. One such entry is enough to give up the whole atlas:
    // neither a texture nor a partial list of rectangles may remain.
    later.preloadTextureAtlasData = {PPtr<Texture2D>(grass), PPtr<Texture2D>()};
    later.SetupPreloadedAtlas();
    EXPECT_EQ(later.GetAtlas(), nullptr);
    EXPECT_TRUE(later.GetAtlasRects().empty());
}

TEST_F(DetailDatabaseTests, CountsFollowTheDitherRuleAndTheVertexLimit)
{
    TerrainData* data = NewDetailTerrain(2, 2);
    DetailDatabase& details = data->GetDetailDatabase();
    // The layers below name these prototypes by position: 0 has 4 vertices, 1 has 400 and 2 has 3,
    // each in a render mode of its own.
    AddPrepared(details, kDetailBillboard, 4);
    AddPrepared(details, kDetailMeshGrass, 400);
    AddPrepared(details, kDetailMeshLit, 3);
    const DetailPatch& patch = details.patches[0];
    int32_t v = 0, i = 0;
    // Counts in one patch add up over its cells: 1 + 7 + 0 + 3 is 11 objects, 44 vertices for a
    // 4-vertex prototype. The 400-vertex case stops after 125 objects, 50000 vertices, although
    // its first cell alone asks for 200. In the last case layer 7 has no prototype, but its four
    // counts must still be stepped over; reading them for layer 2 would give 36 objects instead of
    // 4.
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, std::vector<uint8_t>>> layers;
        int32_t mode;
        float density;
        int32_t vertices;
        int32_t perInstance;
    } cases[] = {
        {"another mode only", {{0, {5, 5, 5, 5}}}, kDetailMeshGrass, 1, 0, 400},
        {"zero counts", {{1, {0, 0, 0, 0}}}, kDetailMeshGrass, 1, 0, 400},
        {"density 0", {{0, {9, 9, 9, 9}}}, kDetailBillboard, 0, 0, 4},
        {"density 1 gives the counts", {{0, {1, 7, 0, 3}}}, kDetailBillboard, 1, 4 * 11, 4},
        {"200 billboards", {{0, {200, 0, 0, 0}}}, kDetailBillboard, 1, 800, 4},
        {"400-vertex meshes stop at the limit", {{1, {200, 9, 9, 9}}}, kDetailMeshGrass, 1, 125 * 400, 400},
        {"a layer naming no prototype is skipped",
         {{7, {9, 9, 9, 9}}, {2, {1, 1, 1, 1}}},
         kDetailMeshLit,
         1,
         12,
         3},
    };
    for (Case& c : cases)
    {
        SetCells(details, 0, c.layers);
        // The count and the built mesh are checked against the same expectation, so a change to
        // the instance rule in one and not the other shows up here.
        details.CountPatchGeometry(patch, c.mode, c.density, v, i);
        EXPECT_EQ(v, c.vertices) << c.what;
        // Dividing by the prototype's vertex count gives the objects, each with six indices: 50000
        // / 400 * 6 = 750.
        EXPECT_EQ(i, c.vertices / c.perInstance * 6) << c.what;
        Mesh* mesh = Build(details, c.mode, c.density);
        EXPECT_EQ(mesh != nullptr, c.vertices > 0) << c.what;
        if (mesh)
            EXPECT_EQ(int32_t(mesh->GetVertexCount()), c.vertices) << c.what;
    }
}

TEST_F(DetailDatabaseTests, APatchIsBuiltTheSameEveryTimeOnTheGround)
{
    TerrainData* data = NewDetailTerrain(2, 4);
    DetailDatabase& details = data->GetDetailDatabase();
    // The spread is set through the returned reference at once, before the next AddPrepared can
    // move the prototype.
    AddPrepared(details, kDetailMeshLit, 3).noiseSpread = 0.3f;
    AddPrepared(details, kDetailBillboard, 4);
    // Patch 1 holds two layers of 16 cells, two objects a cell for the lit mesh and one for the
    // billboard. A build uses only the layers whose prototype has the requested mode.
    SetCells(details, 1, {{0, std::vector<uint8_t>(16, 2)}, {1, std::vector<uint8_t>(16, 1)}});
    SetCells(details, 0, {{0, std::vector<uint8_t>(16, 3)}});
    auto positions = [](Mesh& mesh)
    {
        std::vector<Vector3f> out(mesh.GetVertexCount());
        mesh.CopyVertices(out.data());
        return out;
    };
    auto colors = [](Mesh& mesh)
    {
        // The vector is sized first because CopyColors32 writes into memory the caller provides.
        // Reading each colour as one 32-bit word compares its four channels together.
        std::vector<ColorRGBA> out(mesh.GetVertexCount());
        mesh.CopyColors32(out.data());
        return std::vector<uint32_t>(reinterpret_cast<uint32_t*>(out.data()),
                                     reinterpret_cast<uint32_t*>(out.data()) + out.size());
    };
    Mesh* first = Build(details, kDetailMeshLit, 1, 1, 0);
    ASSERT_NE(first, nullptr);
    // This build draws numbers from the generator, so the next one matches the first only if the
    // sequence depends on the patch and not on what was built before it.
    Build(details, kDetailMeshLit, 1, 0, 0); // another patch in between
    Mesh* second = Build(details, kDetailMeshLit, 1, 1, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(positions(*first), positions(*second));
    EXPECT_EQ(colors(*first), colors(*second));
    // The objects stand inside patch (1, 0) of the 32 x 32 terrain, on its ground.
    const Heightmap& ground = data->GetHeightmap();
    for (const Vector3f& p : positions(*first))
    {
        // With two patches a side on 32 units, patch (1, 0) covers x from 16 to 32 and z from 0 to
        // 16; the bounds allow 2.1 units beyond that.
        EXPECT_GE(p.x, 16 - 2.1f);
        EXPECT_LE(p.x, 32 + 2.1f);
        EXPECT_LE(p.z, 16 + 2.1f);
    }
    // A billboard's vertices all sit on its base point on the ground, its box widened above.
    Mesh* billboards = Build(details, kDetailBillboard, 1, 1, 0);
    ASSERT_NE(billboards, nullptr);
    const std::vector<Vector3f> bases = positions(*billboards);
    // 16 cells with one object each, four vertices an object. The lit layer of the same patch adds
    // nothing in billboard mode.
    ASSERT_EQ(bases.size(), 16u * 4u);
    EXPECT_EQ(bases[0], bases[3]);
    // SampleHeight takes positions as fractions of the terrain, hence the division by its size of
    // 32.
    EXPECT_NEAR(bases[0].y, ground.SampleHeight(bases[0].x / 32, bases[0].z / 32), 1e-3f);
    // The stored positions are ground points only, so a box made from them alone would miss the
    // part of the billboard that rises above the ground and could be culled too early.
    EXPECT_GT(billboards->GetBounds().GetMax().y, bases[0].y + 0.9f);
}

TEST_F(DetailDatabaseTests, UnusableGridsAreReportedOnceAndDrawNothing)
{
    LogCapture log;
    // Each case breaks one rule: 2 * 2 patches need 4 entries and get 3, a count of -1 squares to
    // a harmless-looking 1, and 0 samples leave a patch without cells.
    struct Case
    {
        const char* what;
        int32_t patches, samples;
        size_t stored;
    } cases[] = {
        {"patch list shorter than count squared", 2, 2, 3},
        {"negative patch count", -1, 2, 0},
        {"no samples", 1, 0, 1},
    };
    for (const Case& c : cases)
    {
        TerrainData* data = NewDetailTerrain(1, 2);
        DetailDatabase& details = data->GetDetailDatabase();
        details.patchCount = c.patches;
        details.patchSamples = c.samples;
        details.patches.resize(c.stored);
        AddPrepared(details, kDetailBillboard, 4);
        // Each stored patch asks for objects, so a null mesh below is due to the refused grid and
        // not to empty cells.
        for (DetailPatch& patch : details.patches)
            patch = DetailPatch{AABB(), {0}, {9, 9, 9, 9}};
        log.Take();
        data->AwakeAfterLoad(kAwakeCreatedFromCode);
        // Waking the same data a second time must not repeat the message, which is why exactly one
        // is expected.
        data->AwakeAfterLoad(kAwakeCreatedFromCode);
        EXPECT_FALSE(details.IsValid()) << c.what;
        EXPECT_EQ(log.Messages().size(), 1u) << c.what;
        EXPECT_EQ(Build(details, kDetailBillboard, 1), nullptr) << c.what;
        // With a negative count there is no stored patch at all, so the query has to answer before
        // it reads the list.
        EXPECT_TRUE(details.IsPatchEmpty(0, 0)) << c.what;
    }
    // Counts that do not fit their layers leave that patch empty; a billboard prototype with
    // more than four vertices is not drawn as one.
    TerrainData* data = NewDetailTerrain(2, 2);
    DetailDatabase& details = data->GetDetailDatabase();
    AddPrepared(details, kDetailBillboard, 6);
    AddPrepared(details, kDetailBillboard, 4);
    // Two samples a side need four counts for a layer; this patch has three.
    SetCells(details, 0, {{1, {9, 9, 9}}});
    // These counts are correct, but they name the prototype with six vertices. The patch is
    // therefore not empty, yet building it as billboards gives null.
    SetCells(details, 1, {{0, {9, 9, 9, 9}}});
    log.Take();
    data->AwakeAfterLoad(kAwakeCreatedFromCode);
    // One bad patch does not disable the grid: it is emptied and reported, and the others stay
    // usable.
    EXPECT_TRUE(details.IsValid());
    EXPECT_TRUE(log.Saw(
        "The terrain detail patches cannot be used: a patch's object counts do not match its layers"));
    EXPECT_TRUE(details.IsPatchEmpty(0, 0));
    EXPECT_EQ(Build(details, kDetailBillboard, 1, 0, 0), nullptr);
    EXPECT_FALSE(details.IsPatchEmpty(1, 0));
    EXPECT_EQ(Build(details, kDetailBillboard, 1, 1, 0), nullptr);
}
} // namespace

#include "Runtime/Terrain/DetailRenderer.h"

namespace
{
// The patch window: the camera's patch, widened by the distance in patches plus one, each bound
// clamped into the grid; no window without a size or a finite distance.
TEST(DetailPatchWindowTests, TheWindowAroundTheCameraIsClampedIntoTheGrid)
{
    // 16 patches over 1000 x 1000, distance 80: the camera's patch 8, two patches each side
    // of the distance's ceil(1.28) = 2, plus one: 5..11.
    DetailPatchWindow window =
        ComputeDetailPatchWindow(16, Vector3f(500, 0, 500), Vector3f(1000, 50, 1000), 80);
    EXPECT_EQ(window.minX, 5);
    EXPECT_EQ(window.maxX, 11);
    EXPECT_EQ(window.minZ, 5);
    EXPECT_EQ(window.maxZ, 11);
    // The bounds are inclusive: (5, 11) is a corner of the window, while column 4 lies just
    // outside.
    EXPECT_TRUE(window.Contains(5, 11));
    EXPECT_FALSE(window.Contains(4, 8));

    // Far beyond the terrain on -x: clamped to the first column, z still around the camera.
    window = ComputeDetailPatchWindow(16, Vector3f(-5000, 0, 500), Vector3f(1000, 50, 1000), 80);
    // The camera is at patch -80, so both bounds are negative and clamp to 0. The window keeps one
    // column instead of becoming empty.
    EXPECT_EQ(window.minX, 0);
    EXPECT_EQ(window.maxX, 0);
    EXPECT_EQ(window.minZ, 5);
    EXPECT_EQ(window.maxZ, 11);

    // Beyond +z: the last row.
    window = ComputeDetailPatchWindow(16, Vector3f(500, 0, 9000), Vector3f(1000, 50, 1000), 80);
    // z 9000 lies at patch 144, so both bounds clamp to the last of the 16 rows.
    EXPECT_EQ(window.minZ, 15);
    EXPECT_EQ(window.maxZ, 15);
}

TEST(DetailPatchWindowTests, NoSizeOrNoFiniteDistanceGivesNoWindow)
{
    for (const Vector3f& size : {Vector3f(0, 50, 1000), Vector3f(1000, 50, 0), Vector3f(-1, 50, 1000)})
    {
        const DetailPatchWindow window = ComputeDetailPatchWindow(16, Vector3f(10, 0, 10), size, 80);
        EXPECT_FALSE(window.Contains(0, 0));
        // An empty window has its minimum above its maximum, so a loop from minX to maxX runs zero
        // times without a separate check.
        EXPECT_GT(window.minX, window.maxX);
    }
    for (float distance : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_FALSE(ComputeDetailPatchWindow(16, Vector3f(10, 0, 10), Vector3f(100, 5, 100), distance)
                         .Contains(0, 0));
    EXPECT_FALSE(ComputeDetailPatchWindow(0, Vector3f(10, 0, 10), Vector3f(100, 5, 100), 80).Contains(0, 0));
    // A camera position that is not a number has no patch, and converting NaN to an integer is
    // undefined in C++, so it must be caught before the conversion.
    EXPECT_FALSE(ComputeDetailPatchWindow(4, Vector3f(NAN, 0, 10), Vector3f(100, 5, 100), 80).Contains(0, 0));
}
} // namespace

// The density and every stored number of a detail prototype, not a number, infinite, huge or
// negative: the counts stay defined (density not a number or negative is 0, above 1 is 1) and
// every vertex and its billboard corner is finite.
TEST_F(DetailDatabaseTests, HostileDensitiesAndPrototypeNumbersKeepCountsAndPlacesFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float hostile[] = {nan, inf, -inf, 1e30f, -1e30f, -1.0f};
    struct Density
    {
        float density;
        int32_t vertices;
    };
    TerrainData* data = NewDetailTerrain(2, 2);
    DetailDatabase& details = data->GetDetailDatabase();
    AddPrepared(details, kDetailBillboard, 4);
    SetCells(details, 0, {{0, {1, 7, 0, 3}}});
    // Infinity and 1e30 count as density 1 and give the stored 1 + 7 + 0 + 3 objects, 44 vertices.
    for (const Density& d :
         {Density{nan, 0}, Density{-inf, 0}, Density{-1, 0}, Density{inf, 4 * 11}, Density{1e30f, 4 * 11}})
    {
        SCOPED_TRACE(d.density);
        // Starting from -1 shows that the call writes both results; a 0 cannot be left over from
        // before.
        int32_t v = -1, i = -1;
        details.CountPatchGeometry(details.patches[0], kDetailBillboard, d.density, v, i);
        EXPECT_EQ(v, d.vertices);
        Mesh* mesh = Build(details, kDetailBillboard, d.density);
        // No mesh counts as 0 vertices, so the densities that draw nothing share this check with
        // the others.
        EXPECT_EQ(mesh ? int32_t(mesh->GetVertexCount()) : 0, d.vertices);
    }

    // Pairs a name for the failure trace with a function that returns the address of one member,
    // so the loops below can spoil one number at a time in an otherwise ordinary prototype.
    struct Field
    {
        const char* name;
        float* (*of)(DetailPrototype&);
    } fields[] = {
        {"min width", [](DetailPrototype& p) { return &p.minWidth; }},
        {"max width", [](DetailPrototype& p) { return &p.maxWidth; }},
        {"min height", [](DetailPrototype& p) { return &p.minHeight; }},
        {"max height", [](DetailPrototype& p) { return &p.maxHeight; }},
        {"noise spread", [](DetailPrototype& p) { return &p.noiseSpread; }},
        {"healthy red", [](DetailPrototype& p) { return &p.healthyColor.r; }},
        {"dry alpha", [](DetailPrototype& p) { return &p.dryColor.a; }},
    };
    for (const int32_t mode : {int32_t(kDetailBillboard), int32_t(kDetailMeshLit)})
        for (const Field& field : fields)
            for (const float value : hostile)
            {
                SCOPED_TRACE(::testing::Message() << mode << " " << field.name << " " << value);
                // The list is emptied on each round, so the prototype under test is number 0, as
                // the layer below expects, and no earlier bad value remains.
                details.prototypes.clear();
                DetailPrototype& prototype = AddPrepared(details, mode, 4);
                *field.of(prototype) = value;
                SetCells(details, 0, {{0, {2, 2, 2, 2}}});
                Mesh* mesh = Build(details, mode, 1);
                // Bad numbers must not suppress the patch: 4 cells with 2 objects of 4 vertices
                // still give 32 vertices. The assertion also guards the uses of the pointer that
                // follow.
                ASSERT_NE(mesh, nullptr);
                ASSERT_EQ(mesh->GetVertexCount(), 8u * 4u);
                std::vector<Vector3f> positions(mesh->GetVertexCount());
                mesh->CopyVertices(positions.data());
                for (const Vector3f& p : positions)
                    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
                // The bounds are checked separately because they can cover more than the stored
                // positions, as they do for billboards.
                const AABB bounds = mesh->GetBounds();
                EXPECT_TRUE(std::isfinite(bounds.m_Extent.x) && std::isfinite(bounds.m_Extent.y));
            }
}
