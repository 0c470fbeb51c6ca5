// Terrain ground drawn by a real camera on Mesa with the content's terrain shaders: a 65 x 65
// terrain of two solid splats split by its alphamap, seen from above, near (splat materials),
// far (the base map), from far away (only the top patch) and after a lost context.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "Rendering/RendererTestSupport.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Utilities/FixedBlockAllocator.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TreeImposterRenderer.h"
#include "Runtime/Terrain/TreeLayerRenderer.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/GfxDevice/CustomPropertyBlock.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Terrain/SplatMaterialSet.h"
#include "Runtime/Shaders/Textures/TextureFormat.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Terrain/TerrainTestSupport.h"

namespace
{
const bool g_TerrainDrawRealClasses =
    UseRealClassForTests(ClassID_Camera, &RegisterClass_Camera) &&
    UseRealClassForTests(ClassID_TextAsset, &RegisterClass_TextAsset) &&
    UseRealClassForTests(ClassID_Shader, &RegisterClass_Shader) &&
    UseRealClassForTests(ClassID_Material, &RegisterClass_Material) &&
    UseRealClassForTests(ClassID_Texture2D, &RegisterClass_Texture2D) &&
    UseRealClassForTests(ClassID_ScriptMapper, &RegisterClass_ScriptMapper) &&
    UseRealClassForTests(ClassID_TimeManager, &RegisterClass_TimeManager) &&
    UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh) &&
    UseRealClassForTests(ClassID_MeshFilter, &RegisterClass_MeshFilter) &&
    UseRealClassForTests(ClassID_MeshRenderer, &RegisterClass_MeshRenderer) &&
    UseRealClassForTests(ClassID_Light, &RegisterClass_Light) &&
    UseRealClassForTests(ClassID_RenderTexture, &RegisterClass_RenderTexture);

std::string ReadContentShader(const char* file)
{
    std::ifstream in(std::string(VANTU_CONTENT_SOURCES) + "/Shaders/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Near(uint32_t pixel, uint32_t expected)
{
    const int tolerance = 6;
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((pixel >> shift) & 255) - int((expected >> shift) & 255)) > tolerance)
            return false;
    return true;
}

class TerrainDrawTests : public RendererDrawFixture
{
  protected:
    void SetUp() override
    {
        RendererDrawFixture::SetUp();
        if (!m_Started)
            return;
        CreateTerrainManager();
        m_PreviousMapper = GlobalManagerTable::GetSlot(kScriptMapperSlot);
        Object* mapper = Make(ClassID_ScriptMapper);
        GlobalManagerTable::SetSlot(kScriptMapperSlot, static_cast<GameManager*>(mapper));
        const struct
        {
            const char* file;
            const char* name;
        } shaders[] = {
            {"Nature-Terrain-Diffuse.shader", "Nature/Terrain/Diffuse"},
            {"TerrainEngine-Splatmap-AddPass.shader", "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"},
            {"Diffuse.shader", "Diffuse"},
            {"TerrainEngine-Details-BillboardWavingDoublePass.shader",
             "Hidden/TerrainEngine/Details/BillboardWavingDoublePass"},
            {"TerrainEngine-Details-Vertexlit.shader", "Hidden/TerrainEngine/Details/Vertexlit"},
            {"TerrainEngine-Details-WavingDoublePass.shader",
             "Hidden/TerrainEngine/Details/WavingDoublePass"},
            {"Nature-Terrain-Tree.shader", "Nature/Terrain/Tree"},
            {"TerrainEngine-BillboardTree.shader", "Hidden/TerrainEngine/BillboardTree"},
            {"TerrainEngine-TreeImposter.shader", "Hidden/TerrainEngine/TreeImposter"}};
        for (const auto& entry : shaders)
        {
            Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
            ASSERT_TRUE(shader->SetScript(ReadContentShader(entry.file))) << entry.file;
            GetScriptMapper()->AddShader(shader, entry.name);
        }
        m_Data = MakeTestTerrainData(
            2, [](int32_t, int32_t) { return int16_t(0); }, Vector3f(4.0f / 64, 1, 4.0f / 64));
        created.push_back(m_Data->GetInstanceID());
        SplatDatabase& splats = m_Data->GetSplatDatabase();
        for (uint32_t color : {RGBA(255, 0, 0, 255), RGBA(0, 0, 255, 255)})
        {
            SplatPrototype splat;
            splat.texture = SolidTexture(color);
            splat.tileSize = Vector2f(4, 4);
            splats.splats.push_back(splat);
        }
        // One alphamap: the first layer where x < 0 (u below one half), the second beyond.
        splats.alphamapResolution = 16;
        splats.baseMapResolution = 32;
        Texture2D* alphamap = splats.AddAlphaTexture(ColorRGBAf{1, 0, 0, 0});
        created.push_back(alphamap->GetInstanceID());
        uint8_t* data = alphamap->GetRawImageData();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                uint8_t* texel = data + (size_t(y) * 16 + size_t(x)) * 4; // A, R, G, B
                texel[0] = 0;
                texel[1] = x < 8 ? 255 : 0;
                texel[2] = x < 8 ? 0 : 255;
                texel[3] = 0;
            }
        alphamap->UpdateImageData();
        splats.alphaTextures.push_back(alphamap);
        m_Data->AwakeAfterLoad(kAwakeCreatedFromCode);

        m_TerrainObject = NewGameObject("terrain", nullptr, {}, false);
        m_TerrainObject->GetTransform()->SetPosition(Vector3f(-2, 0, -2));
        m_TerrainObject->Activate();
        m_Terrain.terrainData = m_Data;
        m_Terrain.gameObject = m_TerrainObject;
        m_Terrain.position = Vector3f(-2, 0, -2);
        m_Terrain.heightmapPixelError = 5;
        m_Terrain.renderFlags = kTerrainRenderAll;
        GetTerrainManager()->AddTerrain(&m_Terrain);

        m_Camera = NewCamera();
        m_Camera->GetGameObject()->GetTransform()->SetPosition(Vector3f(0, 10, 0));
        m_Camera->GetGameObject()->GetTransform()->SetLocalEulerAngles(Vector3f(90, 0, 0));
    }
    void TearDown() override
    {
        if (m_Started)
        {
            GetTerrainManager()->RemoveTerrain(&m_Terrain);
            m_Terrain.FlushCameraRenderers();
            GlobalManagerTable::SetSlot(kScriptMapperSlot, m_PreviousMapper);
        }
        RendererDrawFixture::TearDown();
        DestroyTerrainManager();
    }

    Texture2D* SolidTexture(uint32_t color)
    {
        Texture2D* texture = static_cast<Texture2D*>(Make(ClassID_Texture2D));
        created.push_back(texture->GetInstanceID());
        texture->Reset();
        texture->AwakeAfterLoad(kAwakeAfterAddOrCopy);
        texture->InitTexture(4, 4, kTexFormatRGBA32, 0);
        uint8_t* data = texture->GetRawImageData();
        for (int i = 0; i < 16; ++i)
            std::memcpy(data + i * 4, &color, 4);
        texture->UpdateImageDataDontTouchMipmap();
        return texture;
    }

    void ExpectHalves(const char* what)
    {
        SCOPED_TRACE(what);
        const uint32_t red = RGBA(255, 0, 0, 255), blue = RGBA(0, 0, 255, 255);
        for (float z : {-1.5f, 0.0f, 1.5f})
        {
            EXPECT_PRED2(Near, At(-1.5f, z), red) << std::hex << At(-1.5f, z);
            EXPECT_PRED2(Near, At(-0.5f, z), red) << std::hex << At(-0.5f, z);
            EXPECT_PRED2(Near, At(0.5f, z), blue) << std::hex << At(0.5f, z);
            EXPECT_PRED2(Near, At(1.5f, z), blue) << std::hex << At(1.5f, z);
        }
    }

    DetailRenderer* Details()
    {
        return m_Terrain.cameraRenderers.empty() ? nullptr
                                                 : m_Terrain.cameraRenderers[0].detailRenderer.get();
    }

    // One green grass layer over the whole terrain: `patches` a side of 8 x 8 cells of `count`
    // objects, white healthy and dry colours under a neutral tint, drawn in `mode`.
    void PlantGrass(int32_t mode, uint8_t count, int32_t patches = 1)
    {
        DetailDatabase& details = m_Data->GetDetailDatabase();
        DetailPrototype prototype;
        prototype.prototypeTexture = SolidTexture(RGBA(0, 255, 0, 255));
        prototype.renderMode = mode;
        prototype.minWidth = prototype.maxWidth = 0.5f;
        prototype.minHeight = prototype.maxHeight = 1;
        prototype.healthyColor = prototype.dryColor = ColorRGBAf{1, 1, 1, 1};
        details.prototypes.assign(1, prototype);
        details.wavingGrassTint = ColorRGBAf{0.5f, 0.5f, 0.5f, 1};
        details.wavingGrassAmount = 0;
        details.patchCount = patches;
        details.patchSamples = 8;
        details.patches.assign(size_t(patches) * size_t(patches), DetailPatch());
        for (DetailPatch& patch : details.patches)
        {
            patch.layerIndices = {0};
            patch.numberOfObjects.assign(64, count);
        }
        ASSERT_TRUE(details.Validate());
        details.SetDirty();
    }

    // A tree prefab (inactive): a flat square of `half` a side at height 1 in the colour given,
    // as prototype 0, with one tree per position (fractions of the terrain).
    void PlantTrees(uint32_t color, float half, const std::vector<Vector3f>& positions,
                    const char* shader = "Nature/Terrain/Tree")
    {
        Mesh* mesh = static_cast<Mesh*>(Make(ClassID_Mesh));
        created.push_back(mesh->GetInstanceID());
        const Vector3f corners[4] = {{-half, 1, -half}, {half, 1, -half}, {half, 1, half}, {-half, 1, half}};
        const Vector3f up[4] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
        mesh->SetVertices(corners, 4);
        mesh->SetNormals(up, 4);
        const uint32_t indices[6] = {0, 1, 2, 2, 3, 0};
        mesh->SetSubMeshCount(1);
        mesh->SetTriangles(indices, 6, 0, kMeshTopologyTriangles, 0);
        mesh->RecalculateBounds();
        PlantMeshTrees(mesh, color, positions, shader);
    }

    // The same with a box of `half` a side from the ground up to `height` as the tree.
    void PlantBoxTrees(uint32_t color, float half, float height, const std::vector<Vector3f>& positions,
                       const char* shader = "Nature/Terrain/Tree")
    {
        Mesh* mesh = static_cast<Mesh*>(Make(ClassID_Mesh));
        created.push_back(mesh->GetInstanceID());
        std::vector<Vector3f> corners, normals;
        for (int i = 0; i < 8; ++i)
        {
            corners.emplace_back(i & 1 ? half : -half, i & 2 ? height : 0.0f, i & 4 ? half : -half);
            normals.emplace_back(0, 1, 0);
        }
        mesh->SetVertices(corners.data(), 8);
        mesh->SetNormals(normals.data(), 8);
        const uint32_t indices[36] = {0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                      2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 3, 7, 1, 7, 5};
        mesh->SetSubMeshCount(1);
        mesh->SetTriangles(indices, 36, 0, kMeshTopologyTriangles, 0);
        mesh->RecalculateBounds();
        PlantMeshTrees(mesh, color, positions, shader);
    }

    void PlantMeshTrees(Mesh* mesh, uint32_t color, const std::vector<Vector3f>& positions,
                        const char* shader = "Nature/Terrain/Tree")
    {
        Vantu::Material* material =
            Vantu::Material::CreateMaterial(*GetScriptMapper()->FindShader(shader), 0);
        created.push_back(material->GetInstanceID());
        m_TreeMaterial = material;
        const float rgba[4] = {float(color & 255) / 255, float((color >> 8) & 255) / 255,
                               float((color >> 16) & 255) / 255, 1};
        material->SetColor(FastPropertyName("_Color").index,
                           MaterialColor{rgba[0], rgba[1], rgba[2], rgba[3]});
        material->SetTexture(FastPropertyName("_MainTex").index,
                             SolidTexture(RGBA(255, 255, 255, 255))->GetInstanceID());
        MeshRenderer* prefab = NewMeshObject(mesh, material);
        prefab->GetGameObject()->Deactivate(Vantu::kNormalDeactivate);
        TreeInstanceStore& trees = m_Data->GetTreeDatabase();
        trees.prototypes.assign(1, TreePrototype());
        trees.prototypes[0].prefab = prefab->GetGameObject();
        trees.instances.clear();
        for (const Vector3f& position : positions)
        {
            TreeInstance tree;
            tree.position = position;
            trees.instances.push_back(tree);
        }
        trees.RefreshPrototypes();
    }

    TreeLayerRenderer* Trees()
    {
        return m_Terrain.cameraRenderers.empty() ? nullptr : m_Terrain.cameraRenderers[0].treeRenderer.get();
    }

    // The camera looking down at 45 degrees towards the terrain's middle.
    void LookObliquely()
    {
        Transform* transform = m_Camera->GetGameObject()->GetTransform();
        transform->SetPosition(Vector3f(0, 5, -5));
        transform->SetLocalEulerAngles(Vector3f(45, 0, 0));
    }

    PatchLodTree* Tree()
    {
        return m_Terrain.cameraRenderers.empty() ? nullptr : m_Terrain.cameraRenderers[0].patchTree.get();
    }

    TerrainData* m_Data = nullptr;
    Vantu::GameObject* m_TerrainObject = nullptr;
    SceneTerrain m_Terrain;
    Camera* m_Camera = nullptr;
    GameManager* m_PreviousMapper = nullptr;
    // The material of the last tree prefab planted.
    Vantu::Material* m_TreeMaterial = nullptr;
};

TEST_F(TerrainDrawTests, TheGroundShowsItsTwoSplatsNearAndFarAndAfterALostContext)
{
    ASSERT_TRUE(m_Started);
    m_Terrain.basemapDistance = 1000;
    DrawFrame();
    ASSERT_NE(Tree(), nullptr);
    ExpectHalves("splat materials");

    // The base map everywhere: the same colours, pre-blended.
    m_Terrain.basemapDistance = 0;
    DrawFrame();
    ExpectHalves("base map");

    // A lost context: buffers and textures come back, the same pixels.
    m_Device->ReloadResources();
    DrawFrame();
    ExpectHalves("after a lost context");
    EXPECT_FALSE(m_Log.Saw("Unable to find shaders"));
}

TEST_F(TerrainDrawTests, AFarCameraDrawsOnlyTheTopPatchOncePerMaterial)
{
    ASSERT_TRUE(m_Started);
    m_Terrain.basemapDistance = 1e9f;
    m_Camera->SetFar(100000);
    m_Camera->GetGameObject()->GetTransform()->SetPosition(Vector3f(0, 50000, 0));
    const int calls = DrawFrame();
    ASSERT_NE(Tree(), nullptr);
    int drawn = 0;
    for (const TerrainPatch& patch : Tree()->GetPatches())
        drawn += patch.state == kPatchDrawn ? 1 : 0;
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(Tree()->GetTopPatch().state, kPatchDrawn);
    EXPECT_EQ(calls, 1); // two splats: one pass material
    ExpectHalves("from far away");
}
} // namespace

namespace
{
int32_t TextureOf(Vantu::Material* material, const char* property)
{
    return material->GetTextureInstanceID(FastPropertyName(property).index);
}

TEST_F(TerrainDrawTests, SplatPassesFollowTheSplatCount)
{
    ASSERT_TRUE(m_Started);
    std::vector<SplatPrototype> splats;
    for (int i = 0; i < 8; ++i)
    {
        SplatPrototype splat;
        splat.texture = SolidTexture(RGBA(uint8_t(30 * i), 0, 0, 255));
        splat.tileSize = Vector2f(2, 2);
        splats.push_back(splat);
    }
    struct Case
    {
        int32_t splats, passes;
    } cases[] = {{0, 1}, {4, 1}, {5, 2}, {6, 2}, {8, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.splats);
        m_Data->GetSplatDatabase().splats.assign(splats.begin(), splats.begin() + c.splats);
        SplatMaterialSet set(*m_Data);
        int32_t count = 0;
        Vantu::Material* const* materials = set.GetSplatMaterials(nullptr, count);
        ASSERT_EQ(count, c.passes);
        EXPECT_EQ(materials[0]->GetShader()->GetShaderName(), "Nature/Terrain/Diffuse");
        EXPECT_EQ(materials[0]->GetRenderQueue(), 1900);
        EXPECT_EQ(TextureOf(materials[0], "_Control"),
                  c.splats > 0 ? m_Data->GetSplatDatabase().alphaTextures[0].GetInstanceID() : 0);
        EXPECT_EQ(TextureOf(materials[0], "_Splat0"), c.splats > 0 ? splats[0].texture.GetInstanceID() : 0);
        if (c.passes == 2)
        {
            EXPECT_EQ(materials[1]->GetShader()->GetShaderName(),
                      "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass");
            EXPECT_EQ(materials[1]->GetRenderQueue(), 1901 + 1);
            EXPECT_EQ(TextureOf(materials[1], "_Splat0"), splats[4].texture.GetInstanceID());
            EXPECT_EQ(TextureOf(materials[1], "_Splat1"),
                      c.splats > 5 ? splats[5].texture.GetInstanceID() : 0);
        }
        Vantu::Material* basemap = set.GetBasemapMaterial(nullptr);
        ASSERT_NE(basemap, nullptr);
        EXPECT_EQ(basemap->GetShader()->GetShaderName(), "Diffuse");
        EXPECT_EQ(TextureOf(basemap, "_MainTex"), m_Data->GetSplatDatabase().GetBasemap()->GetInstanceID());
    }
    m_Data->GetSplatDatabase().splats.assign(splats.begin(), splats.begin() + 2);
}

TEST_F(TerrainDrawTests, ATemplateGivesTheShadersAndAChangedTemplateDestroysTheOldMaterials)
{
    ASSERT_TRUE(m_Started);
    SplatMaterialSet set(*m_Data);
    // A template whose shader has no "SplatCount" tag: one pass, nothing splat-like set.
    Vantu::Material* plain = Vantu::Material::CreateMaterial(*GetScriptMapper()->FindShader("Diffuse"), 0);
    created.push_back(plain->GetInstanceID());
    int32_t count = 0;
    Vantu::Material* const* materials = set.GetSplatMaterials(plain, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(materials[0]->GetShader()->GetShaderName(), "Diffuse");
    EXPECT_EQ(TextureOf(materials[0], "_Control"), 0);
    EXPECT_EQ(TextureOf(materials[0], "_Splat0"), 0);
    const int32_t first = materials[0]->GetInstanceID();
    const int32_t firstBasemap = set.GetBasemapMaterial(plain)->GetInstanceID();

    // Another template: the old materials are gone before the new ones are made.
    Vantu::Material* terrain =
        Vantu::Material::CreateMaterial(*GetScriptMapper()->FindShader("Nature/Terrain/Diffuse"), 0);
    created.push_back(terrain->GetInstanceID());
    materials = set.GetSplatMaterials(terrain, count);
    EXPECT_EQ(Object::IDToPointer(first), nullptr);
    EXPECT_EQ(Object::IDToPointer(firstBasemap), nullptr);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(materials[0]->GetShader()->GetShaderName(), "Nature/Terrain/Diffuse");
    // The add-pass and base-map shaders come from the template's dependencies.
    EXPECT_EQ(set.GetAddPassShader()->GetShaderName(), "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass");
    EXPECT_EQ(set.GetBasemapShader()->GetShaderName(), "Diffuse");
}

TEST_F(TerrainDrawTests, MoreThan128SplatsDrawThirtyTwoPassesAndSaySoOnce)
{
    ASSERT_TRUE(m_Started);
    m_Data->GetSplatDatabase().splats.resize(130);
    SplatMaterialSet set(*m_Data);
    int32_t count = 0;
    set.GetSplatMaterials(nullptr, count);
    EXPECT_EQ(count, 32);
    EXPECT_TRUE(m_Log.Saw("A terrain has more than 128 splat layers"));
    m_Log.Clear();
    set.GetSplatMaterials(nullptr, count);
    EXPECT_FALSE(m_Log.Saw("A terrain has more than 128 splat layers"));
    m_Data->GetSplatDatabase().splats.resize(2);
}

TEST_F(TerrainDrawTests, CameraRecordsFollowLayersMovesAndUse)
{
    ASSERT_TRUE(m_Started);
    // A layer the camera does not see: no record, nothing drawn.
    m_TerrainObject->SetLayer(8);
    m_Camera->SetCullingMask(~(1u << 8));
    DrawFrame();
    EXPECT_TRUE(m_Terrain.cameraRenderers.empty());
    EXPECT_EQ(At(0.5f, 0), RGBA(0, 0, 0, 255));
    m_Camera->SetCullingMask(~0u);
    DrawFrame();
    ASSERT_EQ(m_Terrain.cameraRenderers.size(), 1u);
    ExpectHalves("seen");

    // A moved terrain drops its records and is drawn where it is now.
    // A tree is built at the terrain's position and never moved: a tree at the new place is
    // a new record's.
    ASSERT_FALSE(Tree()->GetPosition() == Vector3f(-1, 0, -2));
    m_TerrainObject->GetTransform()->SetPosition(Vector3f(-1, 0, -2));
    DrawFrame();
    ASSERT_NE(Tree(), nullptr);
    EXPECT_EQ(Tree()->GetPosition(), Vector3f(-1, 0, -2));
    EXPECT_EQ(m_Terrain.position, Vector3f(-1, 0, -2));
    EXPECT_EQ(At(-1.5f, 0), RGBA(0, 0, 0, 255));
    EXPECT_PRED2(Near, At(-0.5f, 0), RGBA(255, 0, 0, 255));
    m_TerrainObject->GetTransform()->SetPosition(Vector3f(-2, 0, -2));

    // Unused for 100 frames the record stays; one more and it goes.
    DrawFrame();
    m_Terrain.cameraRenderers[0].lastUsedFrame -= SceneTerrain::kStaleFrames;
    m_Terrain.DropStaleCameraRenderers();
    ASSERT_EQ(m_Terrain.cameraRenderers.size(), 1u);
    m_Terrain.cameraRenderers[0].lastUsedFrame -= 1;
    m_Terrain.DropStaleCameraRenderers();
    EXPECT_TRUE(m_Terrain.cameraRenderers.empty());

    // Render flags 1 (ground only) draw the splats at any distance; 3 use the basemap distance.
    m_Terrain.basemapDistance = 0;
    for (int32_t flags : {1, 3})
    {
        m_Terrain.renderFlags = TerrainRenderFlags(flags);
        DrawFrame();
        ASSERT_NE(Tree(), nullptr);
        for (const TerrainPatch& patch : Tree()->GetPatches())
            if (patch.state == kPatchDrawn)
                EXPECT_EQ((patch.flags & kPatchNearerThanBasemap) != 0, flags == kTerrainRenderHeightmap)
                    << flags;
    }

    // Released device resources come back when the patches are drawn.
    GetTerrainManager()->ReleaseGpuResources();
    GetTerrainManager()->RestoreGpuResources();
    DrawFrame();
    ExpectHalves("after the resources were released");
}

// Neighbours are linked to every patch tree they have for the camera, also when it was not
// selected in this pass (a neighbour that draws no ground).
TEST_F(TerrainDrawTests, NeighbourTreesAreLinkedWhetherOrNotTheyDrawTheirGround)
{
    ASSERT_TRUE(m_Started);
    Vantu::GameObject* eastObject = NewGameObject("east", nullptr, {}, false);
    eastObject->GetTransform()->SetPosition(Vector3f(2, 0, -2));
    eastObject->Activate();
    SceneTerrain east;
    east.terrainData = m_Data;
    east.gameObject = eastObject;
    east.position = Vector3f(2, 0, -2);
    east.renderFlags = kTerrainRenderTrees;
    east.left = &m_Terrain;
    m_Terrain.right = &east;
    GetTerrainManager()->AddTerrain(&east);
    DrawFrame();
    ASSERT_NE(Tree(), nullptr);
    ASSERT_EQ(east.cameraRenderers.size(), 1u);
    PatchLodTree* eastTree = east.cameraRenderers[0].patchTree.get();
    EXPECT_EQ(Tree()->GetNeighbour(PatchLodTree::kRight), eastTree);
    EXPECT_EQ(Tree()->GetNeighbour(PatchLodTree::kLeft), nullptr);
    // The neighbour that draws no ground links nothing of its own.
    EXPECT_EQ(eastTree->GetNeighbour(PatchLodTree::kLeft), nullptr);
    m_Terrain.right = nullptr;
    GetTerrainManager()->RemoveTerrain(&east);
    GetTerrainManager()->AddTerrain(&m_Terrain);
}
} // namespace

namespace
{
bool IsGreen(uint32_t pixel)
{
    const int r = int(pixel & 255), g = int((pixel >> 8) & 255), b = int((pixel >> 16) & 255);
    return g > 100 && r < 40 && b < 40;
}

TEST_F(TerrainDrawTests, GrassStandsOnTheGroundWithinTheDetailDistance)
{
    ASSERT_TRUE(m_Started);
    m_Terrain.basemapDistance = 1000;
    LookObliquely();
    PlantGrass(kDetailMeshGrass, 15);

    // No detail distance: the ground only.
    m_Terrain.detailObjectDistance = 0;
    DrawFrame();
    EXPECT_FALSE(IsGreen(Pixel(16, 16))) << std::hex << Pixel(16, 16);

    // Within the distance the grass covers the middle of the picture, one cached mesh drawn.
    m_Terrain.detailObjectDistance = 80;
    DrawFrame();
    ASSERT_NE(Details(), nullptr);
    EXPECT_TRUE(IsGreen(Pixel(16, 16))) << std::hex << Pixel(16, 16);
    const auto& cache = Details()->GetCache(kDetailMeshGrass);
    ASSERT_EQ(cache.size(), 1u);
    EXPECT_TRUE(cache.begin()->second.visible);
    EXPECT_NE(cache.begin()->second.mesh, nullptr);
    EXPECT_TRUE(Details()->GetCache(kDetailBillboard).begin()->second.empty);
    EXPECT_FALSE(m_Log.Saw("Unable to find shaders"));

    // A lost context: the same grass.
    m_Device->ReloadResources();
    DrawFrame();
    EXPECT_TRUE(IsGreen(Pixel(16, 16))) << std::hex << Pixel(16, 16);

    // Drawing trees and details off: the ground again.
    m_Terrain.drawTreesAndDetails = false;
    DrawFrame();
    EXPECT_FALSE(IsGreen(Pixel(16, 16))) << std::hex << Pixel(16, 16);
}

// The render loops tell renderers apart by their properties hash: each queued grass draw
// carries the hash of the block it was given, and the terrain's lightmap index.
TEST_F(TerrainDrawTests, QueuedGrassCarriesItsBlocksHashAndTheLightmapIndex)
{
    ASSERT_TRUE(m_Started);
    m_Terrain.basemapDistance = 1000;
    LookObliquely();
    PlantGrass(kDetailMeshGrass, 15);
    m_Terrain.detailObjectDistance = 80;
    DrawFrame();
    ASSERT_NE(Details(), nullptr);
    // The cache nodes come from the shared pool of one-node blocks.
    const FixedBlockAllocator* pool = GetDetailCacheNodePool();
    ASSERT_NE(pool, nullptr);
    EXPECT_GE(pool->GetChunkCount(), 1u);
    EXPECT_EQ(pool->GetBlocksPerChunk(), 32768u / pool->GetBlockSize());

    TransientRendererList& list = m_Camera->GetIntermediateRenderers();
    for (const int32_t index : {-1, 3, 254, 300})
    {
        SCOPED_TRACE(index);
        Details()->SetLightmapIndex(index);
        // An index a byte cannot hold is none.
        const int expected = index == 300 ? -1 : index;
        EXPECT_EQ(Details()->GetLightmapIndex(), expected);
        list.Clear(0);
        Details()->Render(*m_Camera, 80, 0, 1, false);
        ASSERT_GT(list.GetCount(), 0);
        for (int i = 0; i < list.GetCount(); ++i)
        {
            BaseRenderer* renderer = list.GetEntries()[i].renderer;
            const uint32_t stored = renderer->GetCustomPropertiesHash();
            EXPECT_NE(stored, 0u);
            EXPECT_EQ(stored, renderer->UpdateCustomPropertiesHash());
            EXPECT_EQ(renderer->GetLightmapIndexInt(), expected);
        }
    }
    list.Clear(0);
}

TEST_F(TerrainDrawTests, BillboardGrassIsDrawnNearAndNotFar)
{
    ASSERT_TRUE(m_Started);
    m_Terrain.basemapDistance = 1000;
    m_Terrain.detailObjectDistance = 80;
    LookObliquely();
    PlantGrass(kDetailBillboard, 15);
    // One draw for the ground, one for the billboards.
    m_Terrain.detailObjectDistance = 0;
    EXPECT_EQ(DrawFrame(), 1);
    m_Terrain.detailObjectDistance = 80;
    EXPECT_EQ(DrawFrame(), 2);
    ASSERT_NE(Details(), nullptr);
    // The quads stand on the ground facing the camera: grass in the middle of the picture.
    EXPECT_TRUE(IsGreen(Pixel(16, 16))) << std::hex << Pixel(16, 16);
    EXPECT_TRUE(Details()->GetCache(kDetailBillboard).begin()->second.visible);
    EXPECT_NE(Details()->GetCache(kDetailBillboard).begin()->second.mesh, nullptr);

    // A camera 200 units away along its view: beyond the distance, no patch is visible.
    m_Camera->SetFar(1000);
    Transform* transform = m_Camera->GetGameObject()->GetTransform();
    transform->SetPosition(Vector3f(0, 150, -150));
    DrawFrame();
    EXPECT_FALSE(Details()->GetCache(kDetailBillboard).begin()->second.visible);
    EXPECT_FALSE(IsGreen(Pixel(16, 16))) << std::hex << Pixel(16, 16);
}
} // namespace

namespace
{
double g_DetailClock = 10;
double DetailClock()
{
    return g_DetailClock;
}

// The detail renderer's frame counter and wind time: they advance on every render, also with no
// patches; the wind (0.05 x strength x delta time) only while the simulation runs.
TEST_F(TerrainDrawTests, WithoutPatchesTheCounterAndTheWindStillAdvance)
{
    ASSERT_TRUE(m_Started);
    SetTimeManagerClock(&DetailClock);
    TimeManager* time = static_cast<TimeManager*>(Make(ClassID_TimeManager));
    time->Reset();
    time->AwakeAfterLoad(0);
    GameManager* previousTime = GlobalManagerTable::GetSlot(kTimeManagerSlot);
    GlobalManagerTable::SetSlot(kTimeManagerSlot, time);
    for (int i = 0; i < 3; ++i)
    {
        g_DetailClock += 0.02;
        time->Update();
    }
    ASSERT_NEAR(time->GetDeltaTime(), 0.02f, 1e-6f);
    const bool wasRunning = IsSimulationRunning();
    SetSimulationRunning(true);

    m_Terrain.detailObjectDistance = 80;
    EXPECT_EQ(DrawFrame(), 1); // the ground only
    ASSERT_NE(Details(), nullptr);
    EXPECT_EQ(Details()->GetFrameCounter(), 1);
    EXPECT_NEAR(Details()->GetWindTime(), 0.02f * 0.5f * 0.05f, 1e-7f);
    // No patches: the materials get no atlas.
    for (int mode = 0; mode < DetailRenderer::kModeCount; ++mode)
    {
        ASSERT_NE(Details()->GetMaterial(mode), nullptr);
        EXPECT_EQ(TextureOf(Details()->GetMaterial(mode), "_MainTex"), 0) << mode;
    }
    DrawFrame();
    EXPECT_EQ(Details()->GetFrameCounter(), 2);
    EXPECT_NEAR(Details()->GetWindTime(), 2 * 0.02f * 0.5f * 0.05f, 1e-7f);

    // A paused simulation: the counter goes on, the wind stands still.
    SetSimulationRunning(false);
    DrawFrame();
    EXPECT_EQ(Details()->GetFrameCounter(), 3);
    EXPECT_NEAR(Details()->GetWindTime(), 2 * 0.02f * 0.5f * 0.05f, 1e-7f);
    for (int mode = 0; mode < DetailRenderer::kModeCount; ++mode)
        EXPECT_TRUE(Details()->GetCache(mode).empty()) << mode;

    // A stored strength that is not a number, or one whose wind overflows, starts the wind's
    // time again rather than stopping the grass for good.
    SetSimulationRunning(true);
    DetailDatabase& details = m_Data->GetDetailDatabase();
    for (const float strength :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3e38f})
    {
        details.wavingGrassStrength = strength;
        DrawFrame();
        DrawFrame();
        EXPECT_TRUE(std::isfinite(Details()->GetWindTime())) << strength;
    }
    details.wavingGrassStrength = 0.5f;

    SetSimulationRunning(wasRunning);
    GlobalManagerTable::SetSlot(kTimeManagerSlot, previousTime);
    SetTimeManagerClock(nullptr);
    Object::Delete(time);
}

// 4 x 4 patches of one unit; distance 0.5 gives a window of two patches each side of the
// camera's patch, so from in front of the terrain (z = -3 relative) only the first row.
TEST_F(TerrainDrawTests, TrimmingKeepsOnlyThePatchesNearTheCamera)
{
    ASSERT_TRUE(m_Started);
    m_Terrain.basemapDistance = 1000;
    m_Terrain.detailObjectDistance = 0.5f;
    m_Terrain.detailCacheTrimming = true;
    LookObliquely();
    PlantGrass(kDetailMeshGrass, 2, 4);
    DrawFrame();
    ASSERT_NE(Details(), nullptr);
    const auto& grass = Details()->GetCache(kDetailMeshGrass);
    ASSERT_EQ(grass.size(), 4u);
    std::vector<int32_t> firstRow;
    for (const auto& [key, entry] : grass)
    {
        EXPECT_EQ(entry.y, 0);
        ASSERT_NE(entry.mesh, nullptr);
        firstRow.push_back(entry.meshID);
    }

    // The camera leaves to beyond the far side: the last row is built, the first destroyed.
    m_Camera->SetFar(1000);
    m_Camera->GetGameObject()->GetTransform()->SetPosition(Vector3f(0, 5, 500));
    DrawFrame();
    ASSERT_EQ(grass.size(), 4u);
    for (const auto& [key, entry] : grass)
    {
        EXPECT_EQ(entry.y, 3);
        EXPECT_FALSE(entry.visible); // too far to be drawn
    }
    for (int32_t id : firstRow)
        EXPECT_EQ(Object::IDToPointer(id), nullptr);

    // Without trimming every patch is kept.
    m_Terrain.detailCacheTrimming = false;
    DrawFrame();
    EXPECT_EQ(grass.size(), 16u);
}
} // namespace

namespace
{
// The start and cross-fade of trees for a few billboard, tree and cross-fade distances.
TEST(TreeDistanceTests, StartAndCrossFadeFollowTheDistances)
{
    TreeDistances d = ComputeTreeDistances(50, 60, 30, true);
    EXPECT_FLOAT_EQ(d.start, 50);
    EXPECT_FLOAT_EQ(d.crossFade, 10);
    EXPECT_FLOAT_EQ(d.tree, 60);
    d = ComputeTreeDistances(50, 200, 30, true);
    EXPECT_FLOAT_EQ(d.start, 50);
    EXPECT_FLOAT_EQ(d.crossFade, 30);
    // A tree at 65: u = 0.5, fade 0.5 (its squash 0.5 + 0.5 x 0.04 = 0.52).
    const float fade = ComputeTreeFade(65 * 65, d.start + d.crossFade, d.crossFade);
    EXPECT_FLOAT_EQ(fade, 0.5f);
    EXPECT_FLOAT_EQ(fade + (1 - fade) * 0.04f, 0.52f);
    EXPECT_FLOAT_EQ(ComputeTreeFade(10 * 10, d.start + d.crossFade, d.crossFade), 1);
    EXPECT_FLOAT_EQ(ComputeTreeFade(90 * 90, d.start + d.crossFade, d.crossFade), 0);
    d = ComputeTreeDistances(300, 200, 30, true); // B > T
    EXPECT_FLOAT_EQ(d.start, 200);
    EXPECT_FLOAT_EQ(d.crossFade, 0);
    d = ComputeTreeDistances(50, 200, -1, true);
    EXPECT_FLOAT_EQ(d.crossFade, 0);
    EXPECT_FLOAT_EQ(ComputeTreeFade(49 * 49, d.start + d.crossFade, d.crossFade), 1);
    // Without billboards: meshes up to the billboard distance, no cross-fade.
    d = ComputeTreeDistances(50, 200, 30, false);
    EXPECT_FLOAT_EQ(d.tree, 50);
    EXPECT_FLOAT_EQ(d.start, 50);
    EXPECT_FLOAT_EQ(d.crossFade, 0);
}

TEST_F(TerrainDrawTests, AMeshTreeStandsOnTheTerrainAndIsHandedToCulling)
{
    ASSERT_TRUE(m_Started);
    m_Terrain.basemapDistance = 1000;
    PlantTrees(RGBA(255, 255, 0, 255), 0.5f, {Vector3f(0.5f, 0, 0.5f)});
    DrawFrame();
    ASSERT_NE(Trees(), nullptr);
    EXPECT_FALSE(Trees()->IsInert());
    EXPECT_EQ(Trees()->GetRendererCount(), 1);
    ASSERT_EQ(Trees()->GetMeshList(), std::vector<int32_t>{0});
    const uint32_t yellow = RGBA(255, 255, 0, 255);
    EXPECT_PRED2(Near, At(0, 0), yellow) << std::hex << At(0, 0);
    EXPECT_PRED2(Near, At(-1.5f, 0), RGBA(255, 0, 0, 255)) << std::hex << At(-1.5f, 0);
    std::vector<SceneEntry> entries;
    std::vector<AABB> bounds;
    GetTerrainManager()->CollectTreeRenderers(entries, bounds);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].renderer, Trees()->GetRenderer(0));
    EXPECT_NEAR(bounds[0].m_Center.y, 1, 1e-5f);
    EXPECT_FALSE(m_Log.Saw("Unable to find shaders"));

    // Beyond the billboard distance and the cross-fade the tree is a billboard: no mesh is
    // handed to culling.
    m_Terrain.treeBillboardDistance = 0.5f;
    m_Terrain.treeCrossFadeLength = 0.5f;
    m_Camera->GetGameObject()->GetTransform()->SetPosition(Vector3f(1.5f, 10, 0));
    DrawFrame();
    EXPECT_TRUE(Trees()->GetMeshList().empty());
    EXPECT_EQ(Trees()->GetCrossFadeList(), std::vector<int32_t>{0});
    entries.clear();
    bounds.clear();
    GetTerrainManager()->CollectTreeRenderers(entries, bounds);
    EXPECT_TRUE(entries.empty());

    // Trees off: nothing handed over.
    m_Terrain.treeBillboardDistance = 50;
    m_Terrain.drawTreesAndDetails = false;
    DrawFrame();
    GetTerrainManager()->CollectTreeRenderers(entries, bounds);
    EXPECT_TRUE(entries.empty());
}

// Mesh trees of one prototype share its materials, so each tree's renderer carries the hash
// of its own values: the render loops take renderers of equal hashes and material as drawing
// alike and do not set the pass up again. A blue and a red tree each show their own tint,
// frame after frame.
TEST_F(TerrainDrawTests, MeshTreesOfOnePrototypeShowTheirOwnTints)
{
    ASSERT_TRUE(m_Started);
    m_Terrain.basemapDistance = 1000;
    PlantTrees(RGBA(255, 255, 255, 255), 0.4f, {Vector3f(0.25f, 0, 0.5f), Vector3f(0.75f, 0, 0.5f)});
    TreeInstanceStore& trees = m_Data->GetTreeDatabase();
    // The ground is red on the left half and blue on the right: the first tints are those of
    // the other half.
    const uint32_t tints[2][2] = {{RGBA(0, 0, 255, 255), RGBA(255, 0, 0, 255)},
                                  {RGBA(0, 255, 0, 255), RGBA(255, 255, 0, 255)}};
    for (const auto& tint : tints)
    {
        for (size_t i = 0; i < 2; ++i)
            std::memcpy(&trees.instances[i].color, &tint[i], 4);
        DrawFrame();
        ASSERT_NE(Trees(), nullptr);
        ASSERT_EQ(Trees()->GetMeshList().size(), 2u);
        for (int32_t i = 0; i < 2; ++i)
        {
            TreeMeshIntermediateRenderer& renderer = *Trees()->GetRenderer(i);
            const uint32_t hash = renderer.GetCustomPropertiesHash();
            EXPECT_EQ(hash, renderer.UpdateCustomPropertiesHash()) << "tree " << i << " kept an old hash";
        }
        EXPECT_NE(Trees()->GetRenderer(0)->GetCustomPropertiesHash(),
                  Trees()->GetRenderer(1)->GetCustomPropertiesHash());
        EXPECT_PRED2(Near, At(-1, 0), tint[0]) << std::hex << At(-1, 0);
        EXPECT_PRED2(Near, At(1, 0), tint[1]) << std::hex << At(1, 0);
    }
}

// The renderer's "_Cutoff" is one half over the prepared inverse, so it gives back the
// material's own cutoff, 0 and negative ones too; with cutoff 0 a texel of alpha 0 is drawn.
TEST_F(TerrainDrawTests, TheTreeCutoffIsTheMaterialsOwn)
{
    ASSERT_TRUE(m_Started);
    m_Terrain.basemapDistance = 1000;
    const FastPropertyName cutoff("_Cutoff"), mainTex("_MainTex");
    const struct
    {
        float cutoff, inverse;
        bool drawn;
    } cases[] = {{0.0f, std::numeric_limits<float>::infinity(), true},
                 {0.25f, 2.0f, false},
                 {-0.5f, -1.0f, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cutoff);
        PlantTrees(RGBA(255, 255, 0, 255), 0.5f, {Vector3f(0.5f, 0, 0.5f)});
        TreeInstanceStore& trees = m_Data->GetTreeDatabase();
        Vantu::Material* material = m_TreeMaterial;
        material->SetFloat(cutoff.index, c.cutoff);
        material->SetTexture(mainTex.index, SolidTexture(RGBA(255, 255, 255, 0))->GetInstanceID());
        trees.RefreshPrototypes();
        EXPECT_EQ(trees.prepared[0]->inverseCutoffs[0], c.inverse);
        m_Terrain.FlushCameraRenderers();
        DrawFrame();
        ASSERT_NE(Trees(), nullptr);
        ASSERT_EQ(Trees()->GetRendererCount(), 1);
        const float* value = Trees()->GetRenderer(0)->GetCustomProperties()->FindFloat(cutoff.index);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, c.cutoff);
        EXPECT_EQ(Near(At(-0.25f, 0), RGBA(255, 255, 0, 255)), c.drawn) << std::hex << At(-0.25f, 0);
    }
}

// The mesh trees' renderers are blocks of the tree layer's pool, in chunks of 8192 bytes: a
// reload destroys them all and gives the chunks back, none comes from the one-frame renderers.
TEST_F(TerrainDrawTests, MeshTreeRenderersComeFromTheTreeLayersPool)
{
    ASSERT_TRUE(m_Started);
    m_Terrain.basemapDistance = 1000;
    const size_t oneFrame = GetMeshIntermediateRendererBlockCount();
    const uint32_t perChunk = 8192 / uint32_t(sizeof(TreeMeshIntermediateRenderer));
    ASSERT_GT(perChunk, 0u);
    PlantTrees(RGBA(255, 255, 0, 255), 0.05f, std::vector<Vector3f>(perChunk + 1, Vector3f(0.5f, 0, 0.5f)));
    DrawFrame();
    ASSERT_NE(Trees(), nullptr);
    EXPECT_EQ(Trees()->GetRendererCount(), int32_t(perChunk + 1));
    EXPECT_EQ(Trees()->GetRendererPool().GetBlocksPerChunk(), perChunk);
    EXPECT_EQ(Trees()->GetRendererPool().GetChunkCount(), 2u);
    EXPECT_EQ(GetMeshIntermediateRendererBlockCount(), oneFrame);
    m_Data->GetTreeDatabase().instances.clear();
    Trees()->Reload();
    EXPECT_EQ(Trees()->GetRendererCount(), 0);
    EXPECT_EQ(Trees()->GetRendererPool().GetChunkCount(), 0u);
}

// A tree layer renderer is made from a store. Without a usable prototype it is inert; one of a
// terrain data takes the data's trees at a reload; and it lets go of the store when the terrain
// data it lives in is destroyed first.
TEST_F(TerrainDrawTests, ATreeLayerRendererFollowsItsStoreAndTheStoresOwner)
{
    ASSERT_TRUE(m_Started);
    TreeInstanceStore lone(nullptr);
    EXPECT_EQ(lone.owner, nullptr);
    TreeLayerRenderer alone(lone, Vector3f(0, 0, 0), -1);
    EXPECT_TRUE(alone.IsInert());

    TreeInstanceStore& store = m_Data->GetTreeDatabase();
    EXPECT_EQ(store.owner, m_Data);
    TreeLayerRenderer trees(store, Vector3f(-2, 0, -2), -1);
    EXPECT_TRUE(trees.IsInert());
    PlantTrees(RGBA(255, 255, 0, 255), 0.5f, {Vector3f(0.25f, 0, 0.5f), Vector3f(0.75f, 0, 0.5f)});
    trees.Reload();
    ASSERT_FALSE(trees.IsInert());
    ASSERT_NE(trees.GetRoot(), nullptr);
    EXPECT_EQ(trees.GetRoot()->store, &store);
    EXPECT_EQ(trees.GetRendererCount(), 2);

    std::vector<Light*> lights;
    Object::Delete(m_Data);
    m_Data = nullptr;
    EXPECT_TRUE(trees.IsInert());
    trees.Render(*m_Camera, lights, 50, 100, 5, 0);
    EXPECT_TRUE(trees.GetMeshList().empty());
    trees.Reload();
    EXPECT_TRUE(trees.IsInert());
    EXPECT_EQ(trees.GetRendererCount(), 0);
}

// Tree numbers of stored content that are not numbers, infinite or huge (a scale, a place, the
// bend of the wind) leave the drawn tree's matrix, box and wind finite once the terrain data is
// checked.
TEST_F(TerrainDrawTests, HostileTreeNumbersLeaveTheDrawnTreeFinite)
{
    ASSERT_TRUE(m_Started);
    m_Terrain.basemapDistance = 1000;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const float value : {nan, inf, -inf, 1e30f})
    {
        SCOPED_TRACE(value);
        PlantTrees(RGBA(255, 255, 0, 255), 0.5f, {Vector3f(0.5f, 0, 0.5f)});
        TreeInstanceStore& trees = m_Data->GetTreeDatabase();
        trees.prototypes[0].bendFactor = value;
        trees.instances[0].position.x = value;
        trees.instances[0].widthScale = value;
        trees.instances[0].heightScale = value;
        m_Data->CheckConsistency();
        trees.RefreshPrototypes();
        ASSERT_EQ(trees.prepared.size(), 1u);
        EXPECT_TRUE(std::isfinite(trees.prepared[0]->bendFactor));
        m_Terrain.FlushCameraRenderers();
        DrawFrame();
        ASSERT_NE(Trees(), nullptr);
        EXPECT_EQ(Trees()->GetRendererCount(), 1) << "the tree is still drawn";
        for (int32_t i = 0; i < Trees()->GetRendererCount(); ++i)
        {
            const TransformInfo& info = Trees()->GetRenderer(i)->GetTransformInfo();
            for (int k = 0; k < 16; ++k)
                ASSERT_TRUE(std::isfinite(info.worldMatrix.m_Data[k])) << k;
            EXPECT_TRUE(std::isfinite(info.worldAABB.m_Center.x) && std::isfinite(info.worldAABB.m_Extent.y));
        }
    }
}

TEST_F(TerrainDrawTests, TwoLightsLeaveTheOtherLightColoursZero)
{
    ASSERT_TRUE(m_Started);
    PlantTrees(RGBA(255, 255, 0, 255), 0.5f, {Vector3f(0.5f, 0, 0.5f)});
    Prismel::PropertySheet* globals = Prismel::GetGlobalProperties();
    ASSERT_NE(globals, nullptr);
    const float earlier[4] = {9, 9, 9, 0};
    globals->SetVector(FastPropertyName("_TerrainTreeLightDirections2").index, earlier);
    globals->SetVector(FastPropertyName("_TerrainTreeLightColors2").index, earlier);
    Light* first = NewLight(kLightDirectional, Vector3f(0, 5, 0), Vector3f(90, 0, 0));
    Light* second = NewLight(kLightDirectional, Vector3f(0, 5, 0), Vector3f(0, 0, 0));
    first->SetIntensity(0.5f);
    DrawFrame();
    ASSERT_NE(Trees(), nullptr);
    auto vector = [&](const char* name)
    {
        const float* v = globals->GetVector(FastPropertyName(name).index);
        return v ? Vector4f(v[0], v[1], v[2], v[3]) : Vector4f(-1, -1, -1, -1);
    };
    // The first light shines down: its direction towards the light is up.
    const Vector4f d0 = vector("_TerrainTreeLightDirections0");
    EXPECT_NEAR(d0.y, 1, 1e-5f);
    EXPECT_NEAR(d0.w, 0, 1e-5f);
    EXPECT_NEAR(vector("_TerrainTreeLightColors0").x, 0.5f * second->GetColor().r, 1e-5f);
    EXPECT_NEAR(vector("_TerrainTreeLightDirections1").z, -1, 1e-5f);
    EXPECT_EQ(vector("_TerrainTreeLightColors2"), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(vector("_TerrainTreeLightColors3"), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(vector("_TerrainTreeLightDirections2"), Vector4f(9, 9, 9, 0));

    // In a linear colour space the colours are converted from gamma.
    SetColorSpaceQuery([]() -> int32_t { return 1; });
    DrawFrame();
    SetColorSpaceQuery(nullptr);
    const float c = 0.5f * second->GetColor().r;
    const float linear = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    EXPECT_NEAR(vector("_TerrainTreeLightColors0").x, linear, 1e-5f);
    EXPECT_NEAR(vector("_TerrainTreeLightColors0").w, 0.5f * second->GetColor().a, 1e-5f);
}

// The partition: more than 500 trees split on the wider axis; 1000 at one point stay one leaf.
TEST_F(TerrainDrawTests, TheTreePartitionSplitsSpreadTreesOnly)
{
    ASSERT_TRUE(m_Started);
    PlantTrees(RGBA(255, 255, 0, 255), 0.01f, std::vector<Vector3f>(1000, Vector3f(0.25f, 0, 0.5f)));
    DrawFrame();
    ASSERT_NE(Trees(), nullptr);
    ASSERT_NE(Trees()->GetRoot(), nullptr);
    EXPECT_TRUE(Trees()->GetRoot()->IsLeaf());
    EXPECT_EQ(Trees()->GetRoot()->trees.size(), 1000u);
    EXPECT_EQ(Trees()->GetRoot()->prototypes, std::vector<int32_t>{0});

    std::vector<Vector3f> spread;
    for (int i = 0; i < 1000; ++i)
        spread.push_back(Vector3f(float(i % 50) / 49, 0, float(i / 50) / 99));
    PlantTrees(RGBA(255, 255, 0, 255), 0.01f, spread);
    m_Terrain.dirtyFlags |= 2;
    m_Terrain.ApplyDirtyFlags();
    const TreeClusterNode* root = Trees()->GetRoot();
    ASSERT_FALSE(root->IsLeaf());
    EXPECT_EQ(root->normal, Vector3f(1, 0, 0)); // x spreads over 1, z over about 0.2
    std::function<size_t(const TreeClusterNode&)> count = [&](const TreeClusterNode& node) -> size_t
    {
        if (node.IsLeaf())
        {
            EXPECT_LE(node.trees.size(), 500u);
            return node.trees.size();
        }
        return count(*node.left) + count(*node.right);
    };
    EXPECT_EQ(count(*root), 1000u);
    EXPECT_EQ(Trees()->GetRendererCount(), 1000);
}
} // namespace

namespace
{
// A billboard shader the device cannot use: billboard layers are skipped (no mesh is built for
// them), the other modes still draw.
TEST_F(TerrainDrawTests, AnUnsupportedBillboardShaderSkipsTheBillboardsOnly)
{
    ASSERT_TRUE(m_Started);
    Shader* billboard =
        GetScriptMapper()->FindShader("Hidden/TerrainEngine/Details/BillboardWavingDoublePass");
    ASSERT_NE(billboard, nullptr);
    EXPECT_FALSE(billboard->SetScript("Shader \"Hidden/TerrainEngine/Details/BillboardWavingDoublePass\" {"));
    ASSERT_FALSE(billboard->IsSupported());
    m_Terrain.basemapDistance = 1000;
    m_Terrain.detailObjectDistance = 80;
    LookObliquely();
    PlantGrass(kDetailMeshGrass, 15);
    DrawFrame();
    ASSERT_NE(Details(), nullptr);
    EXPECT_TRUE(Details()->GetCache(kDetailBillboard).empty());
    ASSERT_EQ(Details()->GetCache(kDetailMeshGrass).size(), 1u);
    EXPECT_TRUE(Details()->GetCache(kDetailMeshGrass).begin()->second.visible);
    EXPECT_TRUE(IsGreen(Pixel(16, 16))) << std::hex << Pixel(16, 16);
}
} // namespace

namespace
{
// A tree whose prototype index names no prototype gets no renderer (and is never drawn); the
// others keep theirs.
TEST_F(TerrainDrawTests, ATreeWithABadPrototypeIndexGetsNoRenderers)
{
    ASSERT_TRUE(m_Started);
    PlantTrees(RGBA(255, 255, 0, 255), 0.5f, {Vector3f(0.5f, 0, 0.5f), Vector3f(0.25f, 0, 0.25f)});
    m_Data->GetTreeDatabase().instances[1].index = 7;
    DrawFrame();
    ASSERT_NE(Trees(), nullptr);
    EXPECT_EQ(Trees()->GetTreeRenderers(0), std::make_pair(0, 1));
    EXPECT_EQ(Trees()->GetTreeRenderers(1), std::make_pair(-1, 0));
    EXPECT_EQ(Trees()->GetRendererCount(), 1);
    std::vector<SceneEntry> entries;
    std::vector<AABB> bounds;
    GetTerrainManager()->CollectTreeRenderers(entries, bounds);
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_PRED2(Near, At(0, 0), RGBA(255, 255, 0, 255)) << std::hex << At(0, 0);
}
} // namespace

namespace
{
// A vertex-lit detail layer from a prefab's mesh (a flat square half a unit up) in the texture
// of its material: seen from above it covers the ground in that texture's colour.
TEST_F(TerrainDrawTests, DetailMeshesShowTheirPrefabsTexture)
{
    ASSERT_TRUE(m_Started);
    m_Terrain.basemapDistance = 1000;
    m_Terrain.detailObjectDistance = 80;
    Mesh* mesh = static_cast<Mesh*>(Make(ClassID_Mesh));
    created.push_back(mesh->GetInstanceID());
    const Vector3f corners[4] = {
        {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}};
    const Vector2f uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh->SetVertices(corners, 4);
    mesh->SetUVs(0, uvs, 4);
    const uint32_t indices[6] = {0, 1, 2, 2, 3, 0};
    mesh->SetSubMeshCount(1);
    mesh->SetTriangles(indices, 6, 0, kMeshTopologyTriangles, 0);
    mesh->RecalculateBounds();
    Vantu::Material* material = Vantu::Material::CreateMaterial(*GetScriptMapper()->FindShader("Diffuse"), 0);
    created.push_back(material->GetInstanceID());
    material->SetTexture(FastPropertyName("_MainTex").index,
                         SolidTexture(RGBA(0, 255, 255, 255))->GetInstanceID());
    MeshRenderer* prefab = NewMeshObject(mesh, material);
    prefab->GetGameObject()->Deactivate(Vantu::kNormalDeactivate);

    PlantGrass(kDetailMeshLit, 15);
    DetailDatabase& details = m_Data->GetDetailDatabase();
    details.prototypes[0].prototypeTexture = PPtr<Texture2D>();
    details.prototypes[0].prototype = prefab->GetGameObject();
    details.prototypes[0].usePrototypeMesh = 1;
    details.SetDirty();
    DrawFrame();
    ASSERT_NE(Details(), nullptr);
    ASSERT_EQ(Details()->GetCache(kDetailMeshLit).size(), 1u);
    EXPECT_TRUE(Details()->GetCache(kDetailMeshLit).begin()->second.visible);
    const uint32_t cyan = RGBA(0, 255, 255, 255);
    EXPECT_PRED2(Near, At(0, 0), cyan) << std::hex << At(0, 0);
    EXPECT_PRED2(Near, At(-1, 1), cyan) << std::hex << At(-1, 1);
    // The grass and billboard modes have nothing of this layer.
    EXPECT_TRUE(Details()->GetCache(kDetailMeshGrass).begin()->second.empty);
}
} // namespace

namespace
{
// The imposter strip of three prototypes of aspects 1, 0.5 and 2: 643 texels of images, whose
// nearest power of two is 512; each share of the strip is its image's, less a texel each side.
TEST(TreeImposterLayoutTests, ThreeAspectsShareA512TexelStrip)
{
    const TreeImposterLayout layout = ComputeTreeImposterLayout({1, 0.5f, 2}, 256, 2048);
    EXPECT_FLOAT_EQ(layout.sum, 643);
    EXPECT_EQ(layout.width, 512);
    ASSERT_EQ(layout.rectangles.size(), 3u);
    const float widths[3] = {256.0f / 643, 128.0f / 643, 256.0f / 643};
    float x = 0;
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(layout.rectangles[i].x, x + 1.0f / 512, 1e-6f);
        EXPECT_NEAR(layout.rectangles[i].width, widths[i] - 2.0f / 512, 1e-6f);
        EXPECT_EQ(layout.rectangles[i].y, 0);
        EXPECT_EQ(layout.rectangles[i].height, 1);
        x += widths[i];
    }
    // The nearest power of two, ties going up, and never wider than the largest width.
    struct Case
    {
        std::vector<float> aspects;
        int32_t width;
    } cases[] = {{{1}, 256}, {{1, 1}, 512}, {{1, 1, 1}, 1024}, {std::vector<float>(12, 1.0f), 2048}, {{}, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ComputeTreeImposterLayout(c.aspects, 256, 2048).width, c.width) << c.aspects.size();
}

// The quads of a leaf are ordered back to front from the side the camera is on; over the box
// the order is the leaf's own.
TEST(TreeViewOrderTests, TheNineRegionsAroundABox)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    struct Case
    {
        float x, z;
        int32_t order;
    } cases[] = {{-2, 2, 0}, {0, 2, 1},   {2, 2, 2},  {-2, 0, 3}, {0, 0, 4},
                 {2, 0, 5},  {-2, -2, 6}, {0, -2, 7}, {2, -2, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(ComputeTreeViewOrder(box, Vector3f(c.x, 50, c.z)), c.order) << c.x << ", " << c.z;
}

bool IsYellow(uint32_t pixel)
{
    const int r = int(pixel & 255), g = int((pixel >> 8) & 255), b = int((pixel >> 16) & 255);
    return r > 180 && g > 180 && b < 60;
}

class TreeBillboardTests : public TerrainDrawTests
{
  protected:
    // The strip's texels, read back from the device.
    std::vector<uint32_t> StripPixels(TreeImposterRenderer& imposter)
    {
        RenderTexture* texture = imposter.GetTexture();
        if (!texture)
            return {};
        RenderTexture::SetActive(texture);
        if (RenderTexture::GetActive() != texture)
            return {};
        std::vector<uint32_t> pixels = ReadTestPixels(texture->GetWidth(), texture->GetHeight());
        RenderTexture::SetActive(nullptr);
        return pixels;
    }
    void Turn(float pitch, float yaw)
    {
        m_Camera->GetGameObject()->GetTransform()->SetLocalEulerAngles(Vector3f(pitch, yaw, 0));
    }
};

// Seen from above, a tree near the camera is its mesh and one beyond the billboard distance
// a single billboard of the cross-fade band, in the strip's picture of the tree; with the whole
// leaf beyond the distance the leaf is one batch mesh of billboards.
TEST_F(TreeBillboardTests, AFarTreeIsABillboardInItsPictureFromTheStrip)
{
    ASSERT_TRUE(m_Started);
    m_Terrain.basemapDistance = 1000;
    m_Terrain.treeBillboardDistance = 1;
    m_Terrain.treeCrossFadeLength = 0;
    PlantBoxTrees(RGBA(255, 255, 0, 255), 0.25f, 0.5f, {Vector3f(0.5f, 0, 0.5f), Vector3f(0.875f, 0, 0.5f)});
    DrawFrame();
    ASSERT_NE(Trees(), nullptr);
    ASSERT_NE(Trees()->GetImposter(), nullptr);
    ASSERT_TRUE(Trees()->GetImposter()->IsEnabled());
    ASSERT_NE(Trees()->GetBillboardMaterial(), nullptr);
    EXPECT_EQ(Trees()->GetBillboardMaterial()->GetShader()->GetShaderName(),
              "Hidden/TerrainEngine/BillboardTree");
    EXPECT_EQ(TextureOf(Trees()->GetBillboardMaterial(), "_MainTex"),
              Trees()->GetImposter()->GetTexture()->GetInstanceID());
    EXPECT_EQ(Trees()->GetImposter()->GetTexture()->GetName(), std::string("Tree Imposter Texture"));
    EXPECT_EQ(Trees()->GetImposter()->GetCamera()->GetGameObject()->GetName(),
              std::string("Imposter Camera"));
    EXPECT_EQ(Trees()->GetMeshList(), std::vector<int32_t>{0});
    EXPECT_EQ(Trees()->GetCrossFadeList(), std::vector<int32_t>{1});
    EXPECT_TRUE(Trees()->GetLeafList().empty());
    EXPECT_TRUE(IsYellow(At(0, 0))) << std::hex << At(0, 0);
    EXPECT_TRUE(IsYellow(At(1.5f, 0))) << std::hex << At(1.5f, 0);
    EXPECT_PRED2(Near, At(1.5f, 1.5f), RGBA(0, 0, 255, 255)) << std::hex << At(1.5f, 1.5f);
    EXPECT_FALSE(m_Log.Saw("Unable to find shaders"));

    // The far tree alone: its leaf lies beyond the distance, one batch mesh draws it.
    m_Data->GetTreeDatabase().instances.erase(m_Data->GetTreeDatabase().instances.begin());
    m_Terrain.dirtyFlags |= 2;
    DrawFrame();
    EXPECT_TRUE(Trees()->GetMeshList().empty());
    EXPECT_TRUE(Trees()->GetCrossFadeList().empty());
    ASSERT_EQ(Trees()->GetLeafList().size(), 1u);
    Mesh* batch = Trees()->GetLeafList()[0]->GetBatchMesh();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->GetName(), std::string("tree billboard"));
    EXPECT_EQ(batch->GetVertexCount(), 4u);
    EXPECT_TRUE(IsYellow(At(1.5f, 0))) << std::hex << At(1.5f, 0);
    EXPECT_FALSE(IsYellow(At(0, 0))) << std::hex << At(0, 0);

    // Trees beyond the tree distance are not drawn at all; the leaf's batch mesh goes.
    const int32_t batchID = batch->GetInstanceID();
    m_Terrain.treeDistance = 1.1f;
    DrawFrame();
    EXPECT_TRUE(Trees()->GetLeafList().empty());
    EXPECT_EQ(Object::IDToPointer(batchID), nullptr);
    EXPECT_PRED2(Near, At(1.5f, 0), RGBA(0, 0, 255, 255)) << std::hex << At(1.5f, 0);
}

// A leaf's batch quads run back to front from the camera's side, and are re-sorted when the
// camera crosses to another side; the cross-fade billboards are sorted farthest first.
TEST_F(TreeBillboardTests, BillboardsAreOrderedBackToFront)
{
    ASSERT_TRUE(m_Started);
    m_Terrain.treeBillboardDistance = 1;
    m_Terrain.treeCrossFadeLength = 0;
    m_Camera->SetFar(1000);
    m_Camera->SetOrthographicSize(4);
    // Three trees along x near the terrain's +x edge, seen from -x then from +x.
    PlantBoxTrees(RGBA(255, 255, 0, 255), 0.1f, 0.2f,
                  {Vector3f(0.8f, 0, 0.5f), Vector3f(1.0f, 0, 0.5f), Vector3f(0.9f, 0, 0.5f)});
    Transform* transform = m_Camera->GetGameObject()->GetTransform();
    transform->SetPosition(Vector3f(-1.5f, 10, 0));
    transform->SetLocalEulerAngles(Vector3f(90, 0, 0));
    DrawFrame();
    ASSERT_NE(Trees(), nullptr);
    ASSERT_EQ(Trees()->GetLeafList().size(), 1u);
    EXPECT_EQ(Trees()->GetLeafList()[0]->order, 3);
    auto quadOrder = [&]()
    {
        std::vector<int32_t> order;
        Mesh* mesh = Trees()->GetLeafList()[0]->GetBatchMesh();
        const uint16_t* indices = mesh ? mesh->GetSubMeshIndices(0) : nullptr;
        for (uint32_t i = 0; indices && i < mesh->GetSubMesh(0).indexCount; i += 6)
            order.push_back(indices[i] / 4);
        return order;
    };
    // From -x the farthest is the tree at 1.0 (index 1), then 0.9 (2), then 0.8 (0).
    EXPECT_EQ(quadOrder(), (std::vector<int32_t>{1, 2, 0}));
    const int32_t batchID = Trees()->GetLeafList()[0]->GetBatchMesh()->GetInstanceID();

    // Still on the -x side: the same mesh, no new order.
    transform->SetPosition(Vector3f(-1, 10, 0.05f));
    DrawFrame();
    ASSERT_EQ(Trees()->GetLeafList().size(), 1u);
    EXPECT_EQ(Trees()->GetLeafList()[0]->GetBatchMesh()->GetInstanceID(), batchID);
    EXPECT_EQ(Trees()->GetLeafList()[0]->previousOrder, 3);

    // From beyond +x: the nearest is now 1.0, drawn last.
    transform->SetPosition(Vector3f(4, 10, 0));
    DrawFrame();
    ASSERT_EQ(Trees()->GetLeafList().size(), 1u);
    EXPECT_EQ(Trees()->GetLeafList()[0]->order, 5);
    EXPECT_EQ(quadOrder(), (std::vector<int32_t>{0, 2, 1}));

    // Within the leaf's reach the trees are single billboards, farthest first.
    m_Terrain.treeBillboardDistance = 0.05f;
    transform->SetPosition(Vector3f(1.7f, 10, 0));
    DrawFrame();
    EXPECT_TRUE(Trees()->GetLeafList().empty());
    EXPECT_EQ(Trees()->GetCrossFadeList(), (std::vector<int32_t>{0, 1, 2}));
    ASSERT_NE(Trees()->GetCrossFadeMesh(), nullptr);
    EXPECT_EQ(Trees()->GetCrossFadeMesh()->GetVertexCount(), 12u);
}

// The strip follows the camera's turns of a tenth of a degree or more: a turn of 1 degree draws
// new pictures, 0.05 degrees per frame only every second frame; the pitch gives the fades.
TEST_F(TreeBillboardTests, TheStripIsRedrawnOnlyForTurnsOfATenthOfADegree)
{
    ASSERT_TRUE(m_Started);
    PlantBoxTrees(RGBA(255, 255, 0, 255), 0.25f, 1.0f, {Vector3f(0.5f, 0, 0.5f)});
    TreeImposterRenderer imposter(&m_Data->GetTreeDatabase());
    ASSERT_TRUE(imposter.IsEnabled());
    ASSERT_EQ(imposter.GetRectangles().size(), 1u);
    // One image of aspect 0.475 (0.95 / 2): 122.6 texels, nearest 128.
    EXPECT_EQ(imposter.GetTexture()->GetWidth(), 128);
    EXPECT_EQ(imposter.GetTexture()->GetHeight(), 256);
    Turn(30, 10);
    imposter.UpdateImposters(*m_Camera);
    const std::vector<uint32_t> first = StripPixels(imposter);
    ASSERT_FALSE(first.empty());
    // The tree's picture in the middle of its image, the background at the strip's corner.
    EXPECT_TRUE(IsYellow(first[128 * 128 + 64])) << std::hex << first[128 * 128 + 64];
    EXPECT_EQ(first[0] & 0xFFFFFFu, RGBA(51, 51, 51, 0) & 0xFFFFFFu) << std::hex << first[0];
    const auto fade30 = imposter.GetBillboardFade();
    EXPECT_NEAR(fade30.first, 1 - std::cos(30 * 3.14159265f / 180), 1e-4f);
    EXPECT_NEAR(fade30.second, 0.1f, 1e-6f);

    Turn(30, 10.05f);
    const Matrix4x4f before = imposter.GetViewMatrix();
    imposter.UpdateImposters(*m_Camera);
    EXPECT_EQ(StripPixels(imposter), first);
    EXPECT_TRUE(std::equal(before.GetPtr(), before.GetPtr() + 16, imposter.GetViewMatrix().GetPtr()));
    // The second 0.05 degrees reach the tenth since the last render.
    Turn(30, 10.1001f);
    imposter.UpdateImposters(*m_Camera);
    EXPECT_FALSE(std::equal(before.GetPtr(), before.GetPtr() + 16, imposter.GetViewMatrix().GetPtr()));

    Turn(30, 11.1f);
    imposter.UpdateImposters(*m_Camera);
    EXPECT_NE(StripPixels(imposter), first);

    Turn(65, 11.1f);
    imposter.UpdateImposters(*m_Camera);
    EXPECT_NEAR(imposter.GetBillboardFade().second, 0.5f, 1e-4f);
    Turn(90, 11.1f);
    imposter.UpdateImposters(*m_Camera);
    EXPECT_NEAR(imposter.GetBillboardFade().first, 1, 1e-4f);
    EXPECT_NEAR(imposter.GetBillboardFade().second, 1, 1e-4f);
    // Looking up is the same as looking down by as much.
    Turn(-65, 11.1f);
    imposter.UpdateImposters(*m_Camera);
    EXPECT_NEAR(imposter.GetBillboardFade().second, 0.5f, 1e-4f);

    // A linear colour space wants an sRGB strip: a new texture for the camera, the old one gone.
    const int32_t gamma = imposter.GetTexture()->GetInstanceID();
    SetColorSpaceQuery([]() -> int32_t { return 1; });
    const bool recreated = imposter.UpdateImposters(*m_Camera);
    SetColorSpaceQuery(nullptr);
    EXPECT_TRUE(recreated);
    EXPECT_EQ(Object::IDToPointer(gamma), nullptr);
    ASSERT_NE(imposter.GetTexture(), nullptr);
    EXPECT_TRUE(imposter.GetTexture()->GetSRGBReadWrite());
    EXPECT_EQ(imposter.GetTexture()->GetWidth(), 128);
    EXPECT_EQ(imposter.GetCamera()->GetTargetTexture(), imposter.GetTexture());
}

// Between the billboard distance and the end of the cross-fade a mesh tree fades: at 65 of
// (F, B, T) = (30, 50, 200) it is halfway, squashed to 0.52 towards the plane facing the camera
// and casts no shadow; near it is whole and casts shadows. Looking straight down, the plane's
// offset is the full half width.
TEST_F(TreeBillboardTests, AMeshTreeInTheCrossFadeBandIsSquashedWithoutShadows)
{
    ASSERT_TRUE(m_Started);
    m_Terrain.treeBillboardDistance = 50;
    m_Terrain.treeDistance = 200;
    m_Terrain.treeCrossFadeLength = 30;
    m_Camera->SetFar(1000);
    PlantTrees(RGBA(255, 255, 0, 255), 0.5f, {Vector3f(0.5f, 0, 0.5f)});
    Transform* transform = m_Camera->GetGameObject()->GetTransform();
    transform->SetPosition(Vector3f(65, 10, 0));
    DrawFrame();
    ASSERT_NE(Trees(), nullptr);
    ASSERT_EQ(Trees()->GetMeshList(), std::vector<int32_t>{0});
    TreeMeshIntermediateRenderer* renderer = Trees()->GetRenderer(0);
    auto value = [&](const char* name, int component)
    {
        const CustomPropertyBlock& block = *renderer->GetCustomProperties();
        const float* v = component < 0 ? block.FindFloat(FastPropertyName(name).index)
                                       : block.FindVector(FastPropertyName(name).index);
        return v ? v[std::max(component, 0)] : -1.0f;
    };
    EXPECT_NEAR(value("_SquashAmount", -1), 0.52f, 1e-5f);
    EXPECT_NEAR(value("_SquashPlaneNormal", 3), 0.5f * 0.95f, 1e-5f);
    EXPECT_FALSE(renderer->GetCastShadows());
    EXPECT_FALSE(renderer->GetReceiveShadows());

    transform->SetPosition(Vector3f(10, 10, 0));
    DrawFrame();
    EXPECT_NEAR(value("_SquashAmount", -1), 1, 1e-6f);
    EXPECT_TRUE(renderer->GetCastShadows());
}

// Without render-texture support there is no strip: trees are meshes up to the billboard
// distance and none beyond; once render textures come back the strip is made and the far tree
// is a billboard again.
TEST_F(TreeBillboardTests, WithoutRenderTexturesTreesAreMeshesUpToTheBillboardDistance)
{
    ASSERT_TRUE(m_Started);
    m_Terrain.basemapDistance = 1000;
    m_Terrain.treeBillboardDistance = 1;
    m_Terrain.treeCrossFadeLength = 0;
    PlantBoxTrees(RGBA(255, 255, 0, 255), 0.25f, 0.5f, {Vector3f(0.5f, 0, 0.5f), Vector3f(0.875f, 0, 0.5f)});
    bool& supported = GetGraphicsCaps().hasRenderToTexture;
    const bool saved = supported;
    supported = false;
    DrawFrame();
    supported = saved;
    ASSERT_NE(Trees(), nullptr);
    ASSERT_NE(Trees()->GetImposter(), nullptr);
    EXPECT_FALSE(Trees()->GetImposter()->IsEnabled());
    EXPECT_EQ(Trees()->GetImposter()->GetTexture(), nullptr);
    EXPECT_EQ(Trees()->GetImposter()->GetCamera(), nullptr);
    EXPECT_EQ(Trees()->GetMeshList(), std::vector<int32_t>{0});
    EXPECT_TRUE(Trees()->GetCrossFadeList().empty());
    EXPECT_TRUE(IsYellow(At(0, 0))) << std::hex << At(0, 0);
    EXPECT_PRED2(Near, At(1.5f, 0), RGBA(0, 0, 255, 255)) << std::hex << At(1.5f, 0);

    DrawFrame();
    ASSERT_TRUE(Trees()->GetImposter()->IsEnabled());
    EXPECT_EQ(TextureOf(Trees()->GetBillboardMaterial(), "_MainTex"),
              Trees()->GetImposter()->GetTexture()->GetInstanceID());
    EXPECT_EQ(Trees()->GetCrossFadeList(), std::vector<int32_t>{1});
    EXPECT_TRUE(IsYellow(At(1.5f, 0))) << std::hex << At(1.5f, 0);
}

// Without the billboard shader the billboards are drawn with "Diffuse", and every tree renderer
// that finds the shader missing logs the error, not only the first of the process.
TEST_F(TreeBillboardTests, WithoutTheBillboardShaderTheBillboardMaterialUsesDiffuse)
{
    ASSERT_TRUE(m_Started);
    Object::Delete(GetScriptMapper()->FindShader("Hidden/TerrainEngine/BillboardTree"));
    ASSERT_EQ(GetScriptMapper()->FindShader("Hidden/TerrainEngine/BillboardTree"), nullptr);
    PlantBoxTrees(RGBA(255, 255, 0, 255), 0.25f, 0.5f, {Vector3f(0.5f, 0, 0.5f)});
    const auto errors = [&]
    {
        const std::vector<std::string> messages = m_Log.Messages();
        return std::count(messages.begin(), messages.end(), std::string(kMissingTerrainShadersMessage));
    };
    DrawFrame();
    ASSERT_NE(Trees(), nullptr);
    ASSERT_NE(Trees()->GetBillboardMaterial(), nullptr);
    EXPECT_EQ(Trees()->GetBillboardMaterial()->GetShader()->GetShaderName(), "Diffuse");
    EXPECT_EQ(TextureOf(Trees()->GetBillboardMaterial(), "_MainTex"),
              Trees()->GetImposter()->GetTexture()->GetInstanceID());
    EXPECT_EQ(errors(), 1);
    // The camera's record made again: a new tree renderer, which reports again.
    m_Terrain.FlushCameraRenderers();
    DrawFrame();
    ASSERT_NE(Trees(), nullptr);
    EXPECT_EQ(errors(), 2);
}

// A pass that no path draws into the strip (here a shadow caster drawing red over everything)
// is left out of the tree's picture.
TEST_F(TreeBillboardTests, OnlyThePassesOfTheRenderPathDrawIntoTheStrip)
{
    ASSERT_TRUE(m_Started);
    auto pass = [](const char* tags, const char* color)
    {
        return std::string("Pass { ") + tags +
               " Cull Off ZTest Always ZWrite Off Program \"vp\" { SubProgram \"gles \" { \"#ifdef VERTEX\n"
               "attribute vec4 _glesVertex; uniform highp mat4 glstate_matrix_mvp;\nvoid main() { "
               "gl_Position = "
               "glstate_matrix_mvp * _glesVertex; }\n#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = " +
               color + "; }\n#endif\n\" } } Program \"fp\" { SubProgram \"gles \" { \"\" } } } ";
    };
    Shader* imposter = static_cast<Shader*>(Make(ClassID_Shader));
    ASSERT_TRUE(imposter->SetScript(
        "Shader \"Test/ImposterWithShadow\" { SubShader { " + pass("", "vec4(1.0, 1.0, 0.0, 1.0)") +
        pass("Tags { \"LightMode\"=\"ShadowCaster\" }", "vec4(1.0, 0.0, 0.0, 1.0)") + "} }"));
    GetScriptMapper()->AddShader(imposter, "Test/ImposterWithShadow");
    std::string tree = ReadContentShader("Nature-Terrain-Tree.shader");
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"\"Nature/Terrain/Tree\"", "\"Test/TreeWithShadow\""},
          {"\"Hidden/TerrainEngine/TreeImposter\"", "\"Test/ImposterWithShadow\""}})
        tree.replace(tree.find(from), from.size(), to);
    Shader* treeShader = static_cast<Shader*>(Make(ClassID_Shader));
    ASSERT_TRUE(treeShader->SetScript(tree));
    GetScriptMapper()->AddShader(treeShader, "Test/TreeWithShadow");

    PlantBoxTrees(RGBA(255, 255, 0, 255), 0.25f, 1.0f, {Vector3f(0.5f, 0, 0.5f)}, "Test/TreeWithShadow");
    const PreparedTreePrototype& prepared = *m_Data->GetTreeDatabase().prepared[0];
    ASSERT_EQ(prepared.billboardMaterials.size(), 1u);
    ASSERT_EQ(prepared.billboardMaterials[0]->GetShader(), imposter);
    ASSERT_EQ(prepared.billboardMaterials[0]->GetPassCount(), 2);
    TreeImposterRenderer renderer(&m_Data->GetTreeDatabase());
    Turn(30, 0);
    renderer.UpdateImposters(*m_Camera);
    const std::vector<uint32_t> strip = StripPixels(renderer);
    ASSERT_EQ(strip.size(), 128u * 256u);
    EXPECT_PRED2(Near, strip[128 * 128 + 64], RGBA(255, 255, 0, 255)) << std::hex << strip[128 * 128 + 64];
}

// A tree whose prototype index names no prototype has no billboard: it is neither a single
// billboard nor a quad of its leaf's batch, and nothing is drawn where it stands.
TEST_F(TreeBillboardTests, ATreeOfABadPrototypeIndexHasNoBillboard)
{
    ASSERT_TRUE(m_Started);
    m_Terrain.basemapDistance = 1000;
    m_Terrain.treeBillboardDistance = 1;
    m_Terrain.treeCrossFadeLength = 0;
    PlantBoxTrees(RGBA(255, 255, 0, 255), 0.25f, 0.5f, {Vector3f(0.5f, 0, 0.5f), Vector3f(0.875f, 0, 0.5f)});
    m_Data->GetTreeDatabase().instances[1].index = 7;
    DrawFrame();
    ASSERT_NE(Trees(), nullptr);
    EXPECT_TRUE(Trees()->GetCrossFadeList().empty());
    EXPECT_PRED2(Near, At(1.5f, 0), RGBA(0, 0, 255, 255)) << std::hex << At(1.5f, 0);

    // Alone in a far leaf with a good tree: the leaf's batch has both quads, only one indexed.
    m_Data->GetTreeDatabase().instances[0].position = Vector3f(0.875f, 0, 0.375f);
    m_Terrain.dirtyFlags |= 2;
    DrawFrame();
    ASSERT_EQ(Trees()->GetLeafList().size(), 1u);
    Mesh* batch = Trees()->GetLeafList()[0]->GetBatchMesh();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->GetVertexCount(), 8u);
    EXPECT_EQ(batch->GetSubMesh(0).indexCount, 6u);
    EXPECT_TRUE(IsYellow(At(1.5f, -0.5f))) << std::hex << At(1.5f, -0.5f);
    EXPECT_PRED2(Near, At(1.5f, 0), RGBA(0, 0, 255, 255)) << std::hex << At(1.5f, 0);
}

// A mesh has at most 65535 vertices: a leaf of more trees at one point than one batch can hold
// draws the first 16383 of them.
TEST_F(TreeBillboardTests, ALeafBatchHoldsAtMostOneMeshOfBillboards)
{
    ASSERT_TRUE(m_Started);
    m_Terrain.treeBillboardDistance = 1;
    m_Terrain.treeCrossFadeLength = 0;
    PlantBoxTrees(RGBA(255, 255, 0, 255), 0.25f, 0.5f,
                  std::vector<Vector3f>(TreeLayerRenderer::kMaxBillboards + 10, Vector3f(0.875f, 0, 0.5f)));
    DrawFrame();
    ASSERT_NE(Trees(), nullptr);
    ASSERT_EQ(Trees()->GetLeafList().size(), 1u);
    Mesh* batch = Trees()->GetLeafList()[0]->GetBatchMesh();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->GetVertexCount(), 4u * TreeLayerRenderer::kMaxBillboards);
    EXPECT_EQ(batch->GetSubMesh(0).indexCount, 6u * TreeLayerRenderer::kMaxBillboards);
    EXPECT_TRUE(IsYellow(At(1.5f, 0))) << std::hex << At(1.5f, 0);
}
} // namespace
