// Terrain ground drawn by a real camera on Mesa with the content's terrain shaders: a 65 x 65
// terrain of two solid splats split by its alphamap, seen from above, near (splat materials),
// far (the base map), from far away (only the top patch) and after a lost context.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Rendering/RendererTestSupport.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Textures/TextureFormat.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Terrain/TerrainTestSupport.h"

namespace
{
const bool g_RealClasses = UseRealClassForTests(ClassID_Camera, &RegisterClass_Camera) &&
                           UseRealClassForTests(ClassID_TextAsset, &RegisterClass_TextAsset) &&
                           UseRealClassForTests(ClassID_Shader, &RegisterClass_Shader) &&
                           UseRealClassForTests(ClassID_Material, &RegisterClass_Material) &&
                           UseRealClassForTests(ClassID_Texture2D, &RegisterClass_Texture2D) &&
                           UseRealClassForTests(ClassID_ScriptMapper, &RegisterClass_ScriptMapper);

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
        } shaders[] = {{"Nature-Terrain-Diffuse.shader", "Nature/Terrain/Diffuse"},
                       {"TerrainEngine-Splatmap-AddPass.shader", "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"},
                       {"Diffuse.shader", "Diffuse"}};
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

    PatchLodTree* Tree()
    {
        return m_Terrain.cameraRenderers.empty() ? nullptr : m_Terrain.cameraRenderers[0].patchTree.get();
    }

    TerrainData* m_Data = nullptr;
    Vantu::GameObject* m_TerrainObject = nullptr;
    SceneTerrain m_Terrain;
    Camera* m_Camera = nullptr;
    GameManager* m_PreviousMapper = nullptr;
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
