// The render loop driver and the forward and vertex-lit paths on Mesa: queue lists, sort modes,
// transparent objects back to front over opaque ones, the skybox between them, replacement
// subshaders by tag, the LOD fade keyword; lights: the light component, light culling, per-object
// selection and the constants the lit passes read.
#include <cmath>
#include <limits>

#include "Core/Objects/GameObjectTestSupport.h"
#include "Player/Serialize/SerializeTestSupport.h"
#include "Rendering/RendererTestSupport.h"
#include "Runtime/Camera/CullOutput.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightProbeInterpolation.h"
#include "Runtime/Camera/LightSelection.h"
#include "Runtime/Camera/ObjectRenderState.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneRegistry.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Camera/ReplacementRender.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/ParticleSystemInterface.h"
#include "Runtime/Player/Loading/BuiltinResourceManager.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/GfxDevice/CustomPropertyBlock.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/Textures/LightmapSettings.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"

namespace
{
const bool g_RenderLoopRealClasses =
    UseRealClassForTests(ClassID_Camera, &RegisterClass_Camera) &&
    UseRealClassForTests(ClassID_TextAsset, &RegisterClass_TextAsset) &&
    UseRealClassForTests(ClassID_Shader, &RegisterClass_Shader) &&
    UseRealClassForTests(ClassID_Material, &RegisterClass_Material) &&
    UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh) &&
    UseRealClassForTests(ClassID_Renderer, &RegisterClass_Renderer) &&
    UseRealClassForTests(ClassID_MeshRenderer, &RegisterClass_MeshRenderer) &&
    UseRealClassForTests(ClassID_MeshFilter, &RegisterClass_MeshFilter) &&
    UseRealClassForTests(ClassID_Light, &RegisterClass_Light) &&
    UseRealClassForTests(ClassID_Texture2D, &RegisterClass_Texture2D) &&
    UseRealClassForTests(ClassID_LightmapSettings, &RegisterClass_LightmapSettings) &&
    UseRealClassForTests(ClassID_RenderSettings, &RegisterClass_RenderSettings) &&
    UseRealClassForTests(ClassID_RenderTexture, &RegisterClass_RenderTexture);

using Vantu::GameObject;

const uint32_t kRenderLoopBlack = RGBA(0, 0, 0, 255);

int Channel(uint32_t pixel, int c)
{
    return int((pixel >> (8 * c)) & 0xFF);
}

// One pass: GLSL with position, normal and vertex colour; `vertex` computes v_Color.
std::string PassText(const char* tags, const char* state, const char* vertex)
{
    return std::string("Pass { Tags { ") + tags + " } " + state +
           " Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex Bind \"normal\" Normal Bind "
           "\"color\" Color \"#ifdef VERTEX\nattribute vec4 _glesVertex; attribute vec3 _glesNormal; "
           "attribute "
           "vec4 _glesColor;\nuniform mat4 glstate_matrix_mvp; uniform mat4 _Object2World;\nuniform vec4 "
           "_LightColor0; uniform vec4 _WorldSpaceLightPos0; uniform vec4 vantu_LightColor0;\nvarying lowp "
           "vec4 "
           "v_Color;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; vec3 n = "
           "normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz); " +
           vertex +
           " }\n#endif\n#ifdef FRAGMENT\nvarying lowp vec4 v_Color;\nvoid main() { gl_FragColor = v_Color; "
           "}\n#endif\n\" } } Program \"fp\" { SubProgram \"gles \" { \"\" } } }";
}

std::string ShaderText(const char* name, const char* subTags, const std::string& passes)
{
    return std::string("Shader \"") + name + "\" { SubShader { Tags { " + subTags + " } " + passes + " } }";
}

class RenderLoopDrawTests : public RendererDrawFixture
{
  protected:
    void TearDown() override
    {
        GetCurrentShaderKeywordSet().Reset();
        RendererDrawFixture::TearDown();
    }

    Vantu::Material* MaterialFrom(const std::string& text)
    {
        Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
        EXPECT_TRUE(shader->SetScript(text)) << text;
        Vantu::Material* material = Vantu::Material::CreateMaterial(*shader, 0);
        created.push_back(material->GetInstanceID());
        return material;
    }
    // A shader of one constant colour (vertex colour times `color`), in the queue, with the state.
    Vantu::Material* ColorMaterial(const char* queue, const char* state, const char* color)
    {
        const std::string vertex = std::string("v_Color = ") + color + ";";
        return MaterialFrom(ShaderText("Test/Loop", (std::string("\"Queue\"=\"") + queue + "\"").c_str(),
                                       PassText("", state, vertex.c_str())));
    }

    // A square of the given half size facing the camera (normals towards -z) at z = 0 locally.
    Mesh* SquareMesh(float half)
    {
        Mesh* mesh = static_cast<Mesh*>(Make(ClassID_Mesh));
        const Vector3f positions[4] = {
            {-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
        const Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
        ColorRGBA colors[4];
        for (ColorRGBA& c : colors)
            c = ColorRGBA(255, 255, 255, 255);
        mesh->SetVertices(positions, 4);
        mesh->SetNormals(normals, 4);
        mesh->SetColors32(colors, 4);
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh->SetTriangles(indices, 6, 0, kMeshTopologyTriangles, 0));
        return mesh;
    }
    // A sphere of radius r around the origin, normals outwards.
    Mesh* SphereMesh(float r)
    {
        const int rings = 24, segments = 32;
        std::vector<Vector3f> positions, normals;
        std::vector<ColorRGBA> colors;
        for (int i = 0; i <= rings; ++i)
            for (int j = 0; j <= segments; ++j)
            {
                const float theta = 3.14159265f * float(i) / rings, phi = 6.2831853f * float(j) / segments;
                const Vector3f n(std::sin(theta) * std::cos(phi), std::cos(theta),
                                 std::sin(theta) * std::sin(phi));
                positions.push_back(n * r);
                normals.push_back(n);
                colors.push_back(ColorRGBA(255, 255, 255, 255));
            }
        std::vector<uint32_t> indices;
        for (int i = 0; i < rings; ++i)
            for (int j = 0; j < segments; ++j)
            {
                const uint32_t a = uint32_t(i * (segments + 1) + j), b = a + uint32_t(segments + 1);
                indices.insert(indices.end(), {a, b, a + 1, a + 1, b, b + 1});
            }
        Mesh* mesh = static_cast<Mesh*>(Make(ClassID_Mesh));
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        mesh->SetNormals(normals.data(), uint32_t(normals.size()));
        mesh->SetColors32(colors.data(), uint32_t(colors.size()));
        EXPECT_TRUE(
            mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0, kMeshTopologyTriangles, 0));
        return mesh;
    }
};

TEST_F(RenderLoopDrawTests, TransparentObjectsDrawBackToFrontOverOpaqueOnes)
{
    Camera* camera = NewCamera();
    const char* blend = "Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha";
    // Made first and nearest, yet drawn after the opaque square that hides its lower half.
    Vantu::Material* red = ColorMaterial("Transparent", blend, "vec4(1.0, 0.0, 0.0, 0.5)");
    Vantu::Material* blue = ColorMaterial("Transparent", blend, "vec4(0.0, 0.0, 1.0, 0.5)");
    Vantu::Material* green = ColorMaterial("Geometry", "Cull Off", "vec4(0.0, 1.0, 0.0, 1.0)");
    Mesh* square = SquareMesh(1.0f);
    NewMeshObject(square, red, Vector3f(0, 0.5f, -1));
    NewMeshObject(square, blue, Vector3f(0, 0.5f, 1));
    Mesh* wide = SquareMesh(2.0f);
    NewMeshObject(wide, green, Vector3f(0, -2.0f, -2));
    for (int mode : {0, 1, 2})
    {
        SCOPED_TRACE(mode);
        camera->SetTransparencySortMode(mode);
        DrawFrame();
        // Blue first, then red over it: (0, 0, 127) then half red.
        const uint32_t both = At(0, 1.2f);
        EXPECT_NEAR(Channel(both, 0), 128, 3);
        EXPECT_NEAR(Channel(both, 2), 64, 3);
        // The opaque square in front of both hides them.
        EXPECT_EQ(At(0, -0.2f), RGBA(0, 255, 0, 255));
    }
}

TEST_F(RenderLoopDrawTests, ListsSplitAtQueue2500AndSkipWhatCannotBeDrawn)
{
    Camera* camera = NewCamera();
    Mesh* square = SquareMesh(0.5f);
    Vantu::Material* at2500 = ColorMaterial("Geometry", "", "vec4(1.0)");
    at2500->SetCustomRenderQueue(2500);
    Vantu::Material* at2501 = ColorMaterial("Geometry", "", "vec4(1.0)");
    at2501->SetCustomRenderQueue(2501);
    NewMeshObject(square, at2500, Vector3f(-1, 0, 0));
    NewMeshObject(square, at2501, Vector3f(1, 0, 0));
    MeshRenderer* flat = NewMeshObject(square, at2500, Vector3f(0, 1, 0));
    GetRenderPipelineInterface().UpdateChangedRenderers();
    CullOutput output;
    camera->Cull(output);
    // What a zero-scaled object has: an infinite inverse scale.
    for (VisibleEntry& entry : output.visibleEntries)
        if (entry.renderer == static_cast<BaseRenderer*>(flat))
            entry.transform.invScale = INFINITY;
    RenderLoop loop(*camera);
    loop.worldToCamera = camera->GetWorldToCameraMatrix();
    BuildRenderObjectLists(loop, output);
    ASSERT_EQ(loop.opaque.size(), 1u);
    ASSERT_EQ(loop.transparent.size(), 1u);
    EXPECT_EQ(loop.opaque[0].queue, 2500);
    EXPECT_EQ(loop.transparent[0].queue, 2501);
    // In front of the camera (at z = -5 looking down +z) by 5.
    EXPECT_FLOAT_EQ(loop.opaque[0].viewDepth, 5.0f);
}

TEST_F(RenderLoopDrawTests, AReplacementShaderDrawsOnlyTheTaggedObjectsWithItsMatchingSubshader)
{
    Camera* camera = NewCamera();
    Mesh* square = SquareMesh(0.5f);
    Vantu::Material* opaque = MaterialFrom(ShaderText("Test/Opaque", "\"RenderType\"=\"Opaque\"",
                                                      PassText("", "Cull Off", "v_Color = vec4(1.0);")));
    Vantu::Material* cutout = MaterialFrom(ShaderText("Test/Cutout", "\"RenderType\"=\"Cutout\"",
                                                      PassText("", "Cull Off", "v_Color = vec4(1.0);")));
    Vantu::Material* untagged = ColorMaterial("Geometry", "Cull Off", "vec4(1.0)");
    NewMeshObject(square, opaque, Vector3f(-1.2f, 0, 0));
    NewMeshObject(square, cutout, Vector3f(0, 0, 0));
    NewMeshObject(square, untagged, Vector3f(1.2f, 0, 0));
    Shader* replacement = static_cast<Shader*>(Make(ClassID_Shader));
    ASSERT_TRUE(replacement->SetScript(
        std::string("Shader \"Test/Replace\" { SubShader { Tags { \"RenderType\"=\"Cutout\" } ") +
        PassText("", "Cull Off", "v_Color = vec4(0.0, 0.0, 1.0, 1.0);") +
        " } SubShader { Tags { \"RenderType\"=\"Opaque\" } " +
        PassText("", "Cull Off", "v_Color = vec4(1.0, 0.0, 0.0, 1.0);") + " } }"));

    camera->SetBackgroundColor(ColorRGBAf{0, 0, 0, 1});
    // Inside the player's frame, as a script's call would be. The device state is left as the
    // render made it: putting it back rebinds the device's back buffer, which is not where this
    // headless context draws.
    m_Device->BeginFrame();
    DrawFrame();
    EXPECT_EQ(At(1.2f, 0), RGBA(255, 255, 255, 255));
    camera->ExplicitRender(kRenderFlagDontRestoreState, replacement, "RenderType");
    EXPECT_EQ(At(-1.2f, 0), RGBA(255, 0, 0, 255));
    EXPECT_EQ(At(0, 0), RGBA(0, 0, 255, 255));
    EXPECT_EQ(At(1.2f, 0), kRenderLoopBlack);
    // Without a tag every object draws with the first subshader.
    camera->ExplicitRender(kRenderFlagDontRestoreState, replacement, "");
    EXPECT_EQ(At(1.2f, 0), RGBA(0, 0, 255, 255));
    EXPECT_EQ(At(-1.2f, 0), RGBA(0, 0, 255, 255));
    // Straight from a cull's visible entries, as depth textures are drawn: over what is there.
    CullOutput output;
    camera->Cull(output);
    camera->SetupRenderForCurrent();
    RenderSceneShaderReplacement(output.visibleEntries, replacement, "RenderType");
    EXPECT_EQ(At(-1.2f, 0), RGBA(255, 0, 0, 255));
    EXPECT_EQ(At(0, 0), RGBA(0, 0, 255, 255));
    // The two steps on their own: an item per tagged slot, drawn by subshader before distance.
    std::vector<ReplacementItem> items;
    for (const VisibleEntry& entry : output.visibleEntries)
        AddReplacementItem(items, entry.renderer->GetMaterial(0), *replacement, false,
                           GetShaderTagID("RenderType"), entry, 0, entry.renderer->GetSortingWord(),
                           entry.transform.worldAABB.m_Center.x);
    ASSERT_EQ(items.size(), 2u);
    camera->SetupRenderForCurrent();
    RenderReplacementItems(camera->GetWorldToCameraMatrix(), items);
    EXPECT_EQ(items[0].subShader, 0);
    EXPECT_EQ(items[0].material, cutout);
    EXPECT_EQ(items[1].subShader, 1);
    EXPECT_EQ(items[1].material, opaque);
    m_Device->EndFrame();
}

TEST_F(RenderLoopDrawTests, ObjectsWhoseLODFadesDifferByLessThanASixteenthBatchTogether)
{
    Camera* camera = NewCamera();
    Vantu::Material* material = ColorMaterial("Geometry", "Cull Off", "vec4(1.0)");
    Mesh* square = SquareMesh(0.25f);
    NewMeshObject(square, material, Vector3f(-1, 0, 0));
    NewMeshObject(square, material, Vector3f(1, 0, 0));
    GetRenderPipelineInterface().UpdateChangedRenderers();
    for (auto [second, calls] : {std::pair{0.55f, 1}, {0.6f, 2}})
    {
        CullOutput output;
        camera->Cull(output);
        ASSERT_EQ(output.visibleEntries.size(), 2u);
        output.visibleEntries[0].lodFade = 0.5f;
        output.visibleEntries[1].lodFade = second;
        RenderLoop loop(*camera);
        loop.worldToCamera = camera->GetWorldToCameraMatrix();
        loop.cullOutput = &output;
        loop.shadowCullData = &output.shadowCullData;
        BuildRenderObjectLists(loop, output);
        m_Device->GetFrameStats().ResetFrame();
        EXPECT_TRUE(RenderForwardLoop(loop, loop.opaque, true, false, nullptr, false, false));
        EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().calls, calls) << second;
    }
}

// The camera's clear turns the scissor off; the scissor the forward loop gives back is the one
// it found before that clear, so a caller's scissor keeps cutting what is drawn afterwards.
TEST_F(RenderLoopDrawTests, TheForwardLoopGivesBackTheScissorItFoundBeforeClearing)
{
    Camera* camera = NewCamera();
    NewMeshObject(SquareMesh(0.25f), ColorMaterial("Geometry", "Cull Off", "vec4(1.0)"));
    GetRenderPipelineInterface().UpdateChangedRenderers();
    CullOutput output;
    camera->Cull(output);
    camera->SetupRenderForCurrent();
    RenderLoop loop(*camera);
    loop.worldToCamera = camera->GetWorldToCameraMatrix();
    loop.cullOutput = &output;
    BuildRenderObjectLists(loop, output);
    m_Device->SetScissorRect(0, 0, 8, 8);
    EXPECT_TRUE(RenderForwardLoop(loop, loop.opaque, true, false, nullptr, false, true));
    EXPECT_TRUE(m_Device->IsScissorEnabled());
    int rect[4];
    m_Device->GetScissorRect(rect);
    EXPECT_EQ(std::vector<int>(rect, rect + 4), (std::vector<int>{0, 0, 8, 8}));
    // A clear after the loop reaches only the scissor's corner.
    const float green[4] = {0, 1, 0, 1};
    m_Device->Clear(kGfxClearColor, green, 1.0f, 0);
    m_Device->DisableScissor();
    EXPECT_EQ(Pixel(2, 2), RGBA(0, 255, 0, 255));
    EXPECT_EQ(Pixel(16, 16), RGBA(255, 255, 255, 255));
    EXPECT_EQ(Pixel(24, 24), RGBA(0, 0, 0, 255));
}

TEST_F(RenderLoopDrawTests, LODFadeOf0999AloneDisablesTheFadeKeyword)
{
    const int keyword = ShaderKeyword::Create("ENABLE_LOD_FADE");
    for (float fade : {0.0f, 0.998f, 1.0f, 0.999f})
    {
        SetLODFadeAndScale(*m_Device, fade, 2.0f);
        EXPECT_EQ(GetCurrentShaderKeywordSet().IsEnabled(keyword), fade != 0.999f) << fade;
    }
}

TEST_F(RenderLoopDrawTests, AnObjectWithoutALightmapGetsTheOffKeywords)
{
    ShaderKeywordSet& keywords = GetCurrentShaderKeywordSet();
    const int on = ShaderKeyword::Create("LIGHTMAP_ON"), off = ShaderKeyword::Create("LIGHTMAP_OFF");
    const int dirOff = ShaderKeyword::Create("DIRLIGHTMAP_OFF");
    const float scaleOffset[4] = {1, 1, 0, 0};
    for (int index : {255, 0, 3})
    {
        keywords.Enable(on);
        EXPECT_FALSE(SetupObjectLightmaps(nullptr, index, scaleOffset, true)) << index;
        EXPECT_FALSE(keywords.IsEnabled(on));
        EXPECT_TRUE(keywords.IsEnabled(off));
        EXPECT_TRUE(keywords.IsEnabled(dirOff));
    }
}

TEST_F(RenderLoopDrawTests, TheForwardPassesOfALightmappedObjectReadItsLightmapRectangle)
{
    // A 4 x 4 lightmap: red on the left half, green on the right.
    Texture2D* texture = static_cast<Texture2D*>(Make(ClassID_Texture2D));
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texture->SetPixel(0, x, y, x < 2 ? ColorRGBAf{1, 0, 0, 1} : ColorRGBAf{0, 1, 0, 1});
    texture->SetFilterMode(0);
    texture->Apply(false, false);
    LightmapSettings* settings = static_cast<LightmapSettings*>(Make(ClassID_LightmapSettings));
    LightmapData data;
    data.m_Lightmap = texture;
    settings->SetLightmaps({data});
    GameManager* saved = GlobalManagerTable::GetSlot(kLightmapSettingsSlot);
    GlobalManagerTable::SetSlot(kLightmapSettingsSlot, settings);

    NewCamera();
    // The square's own coordinates (0 to 1 across) through the lightmap rectangle.
    const std::string sample =
        "\"#ifdef VERTEX\nattribute vec4 _glesVertex; uniform mat4 glstate_matrix_mvp; uniform vec4 "
        "vantu_LightmapST;\nvarying mediump vec2 v_UV;\nvoid main() { gl_Position = glstate_matrix_mvp * "
        "_glesVertex; v_UV = (_glesVertex.xy + 0.5) * vantu_LightmapST.xy + vantu_LightmapST.zw; }\n#endif\n"
        "#ifdef FRAGMENT\nuniform sampler2D vantu_Lightmap;\nvarying mediump vec2 v_UV;\nvoid main() { "
        "gl_FragColor = texture2D(vantu_Lightmap, v_UV); }\n#endif\n\"";
    for (const char* mode : {"ForwardBase", "Always"})
    {
        SCOPED_TRACE(mode);
        Vantu::Material* material = MaterialFrom(
            std::string("Shader \"Test/Lightmapped\" { SubShader { Pass { Tags { \"LightMode\"=\"") + mode +
            "\" } Cull Off Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex " + sample +
            " } } Program \"fp\" { SubProgram \"gles \" { \"\" } } } } }");
        MeshRenderer* left = NewMeshObject(SquareMesh(0.5f), material, Vector3f(-1, 0, 0));
        MeshRenderer* right = NewMeshObject(SquareMesh(0.5f), material, Vector3f(1, 0, 0));
        const float leftHalf[4] = {0.5f, 1, 0, 0}, rightHalf[4] = {0.5f, 1, 0.5f, 0};
        for (MeshRenderer* r : {left, right})
        {
            r->SetLightmapIndexInt(0);
            r->SetLightmapTilingOffset(r == left ? leftHalf : rightHalf);
        }
        DrawFrame();
        EXPECT_EQ(At(-1, 0), RGBA(255, 0, 0, 255));
        EXPECT_EQ(At(1, 0), RGBA(0, 255, 0, 255));
        left->GetGameObject()->Deactivate(0);
        right->GetGameObject()->Deactivate(0);
    }
    GlobalManagerTable::SetSlot(kLightmapSettingsSlot, saved);
}

TEST_F(RenderLoopDrawTests, TheReflectionMatrixIsTheCameraFlippedUpsideDown)
{
    NewCamera();
    // Unturned camera: camera-to-world times scale (1, -1, 1) has -1 in its second diagonal slot.
    NewMeshObject(
        SquareMesh(0.5f),
        MaterialFrom(
            "Shader \"Test/Reflection\" { SubShader { Pass { Cull Off Program \"vp\" { SubProgram "
            "\"gles \" { Bind \"vertex\" Vertex \"#ifdef VERTEX\nattribute vec4 _glesVertex; uniform "
            "mat4 glstate_matrix_mvp; uniform mat4 _Reflection;\nvarying lowp vec4 v_Color;\nvoid "
            "main() { gl_Position = glstate_matrix_mvp * _glesVertex; v_Color = vec4(-_Reflection[1][1], "
            "_Reflection[0][0], 0.0, 1.0); }\n#endif\n#ifdef FRAGMENT\nvarying lowp vec4 v_Color;\nvoid "
            "main() { gl_FragColor = v_Color; }\n#endif\n\" } } Program \"fp\" { SubProgram \"gles \" { "
            "\"\" } } } } }"),
        Vector3f(0, 0, 0));
    DrawFrame();
    EXPECT_EQ(At(0, 0), RGBA(255, 255, 0, 255));
}

TEST_F(RenderLoopDrawTests, ObjectsWithDifferentPerObjectValuesAreNotBatched)
{
    Camera* camera = NewCamera();
    Vantu::Material* material = MaterialFrom(
        "Shader \"Test/Tint\" { Properties { _Color (\"c\", Color) = (1,0,0,1) } SubShader { Pass { Cull Off "
        "Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex \"#ifdef VERTEX\nattribute vec4 "
        "_glesVertex; uniform mat4 glstate_matrix_mvp;\nvoid main() { gl_Position = glstate_matrix_mvp * "
        "_glesVertex; }\n#endif\n#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nvoid main() { gl_FragColor = "
        "_Color; }\n#endif\n\" } } Program \"fp\" { SubProgram \"gles \" { \"\" } } } } }");
    const uint32_t kRed = RGBA(255, 0, 0, 255), kGreen = RGBA(0, 255, 0, 255);
    const float green[4] = {0, 1, 0, 1};
    const float tiled[4] = {0.5f, 0.5f, 0, 0};
    struct Case
    {
        const char* name;
        bool leftGreen, rightGreen; // a property block colour on the square
        bool rightTiled;            // another lightmap scale and offset on the right square
        int calls;
    } cases[] = {
        {"no overrides", false, false, false, 1},
        {"one colour override", false, true, false, 2},
        {"equal overrides", true, true, false, 1},
        {"another lightmap rectangle", false, false, true, 2},
    };
    Mesh* square = SquareMesh(0.5f);
    for (int path : {kRenderPathForward, kRenderPathVertexLit})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (path == kRenderPathForward ? " forward" : " vertex-lit"));
            camera->SetRenderingPath(path);
            MeshRenderer* left = NewMeshObject(square, material, Vector3f(-1, 0, 0));
            MeshRenderer* right = NewMeshObject(square, material, Vector3f(1, 0, 0));
            for (MeshRenderer* r : {left, right})
                if (r == left ? c.leftGreen : c.rightGreen)
                {
                    r->GetOrCreateCustomProperties().AddPropertyColor(FastPropertyName("_Color").index,
                                                                      green);
                    r->UpdateCustomPropertiesHash();
                }
            if (c.rightTiled)
                right->SetLightmapTilingOffset(tiled);
            EXPECT_EQ(DrawFrame(), c.calls);
            EXPECT_EQ(At(-1, 0), c.leftGreen ? kGreen : kRed);
            EXPECT_EQ(At(1, 0), c.rightGreen ? kGreen : kRed);
            left->GetGameObject()->Deactivate(0);
            right->GetGameObject()->Deactivate(0);
        }
}

TEST_F(RenderLoopDrawTests, ARenderersOwnValuesReachThePassState)
{
    // The stencil reference is a value of the pass state, read from the material at draw time.
    Camera* camera = NewCamera();
    Vantu::Material* material = MaterialFrom(
        "Shader \"Test/Stencilled\" { Properties { _Ref (\"r\", Float) = 1 } SubShader { Pass { Cull Off "
        "Stencil { Ref [_Ref] Comp Always Pass Keep } Program \"vp\" { SubProgram \"gles \" { Bind "
        "\"vertex\" "
        "Vertex \"#ifdef VERTEX\nattribute vec4 _glesVertex; uniform mat4 glstate_matrix_mvp;\nvoid main() { "
        "gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n#ifdef FRAGMENT\nvoid main() { "
        "gl_FragColor = vec4(1.0); }\n#endif\n\" } } Program \"fp\" { SubProgram \"gles \" { \"\" } } } } }");
    const int32_t ref = FastPropertyName("_Ref").index;
    for (int path : {kRenderPathForward, kRenderPathVertexLit})
    {
        SCOPED_TRACE(path == kRenderPathForward ? "forward" : "vertex-lit");
        camera->SetRenderingPath(path);
        material->SetFloat(ref, 1);
        MeshRenderer* renderer = NewMeshObject(SquareMesh(0.5f), material, Vector3f(0, 0, 0));
        renderer->GetOrCreateCustomProperties().AddPropertyFloat(ref, 5);
        renderer->UpdateCustomPropertiesHash();
        DrawFrame();
        EXPECT_EQ(At(0, 0), RGBA(255, 255, 255, 255));
        EXPECT_EQ(material->GetFloat(ref), 5.0f);
        renderer->GetGameObject()->Deactivate(0);
    }
}

// Lighting.

// A renderer that switches a light on when it first becomes visible.
class LightWakingRenderer : public BaseRenderer
{
  public:
    explicit LightWakingRenderer(GameObject& light) : BaseRenderer(0), m_Light(light) {}
    void Render(int, const ChannelAssigns&) override {}
    void UpdateTransformInfo() override
    {
        m_TransformInfo.worldAABB = AABB(Vector3f::zero, Vector3f(1, 1, 1));
    }
    void BecameVisible() override
    {
        BaseRenderer::BecameVisible();
        m_Light.Activate();
    }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    Vantu::Material* GetMaterial(int) const override { return nullptr; }
    void SetSceneHandle(int h) override { handle = h; }
    int handle = -1;

  private:
    GameObject& m_Light;
};

// A cull finds the lights before it tells renderers they became visible: a light switched on by
// that notification lights the view from the next cull on.
TEST_F(RenderLoopDrawTests, LightsAreCulledBeforeRenderersHearTheyBecameVisible)
{
    Camera* camera = NewCamera();
    Light* light = NewLight(kLightDirectional, Vector3f(0, 0, 0));
    GameObject& lightObject = *light->GetGameObject();
    lightObject.Deactivate(0);
    LightWakingRenderer renderer(lightObject);
    SceneRegistry& registry = *GetSceneRegistryPtr();
    registry.AddRendererToScene(renderer);
    CullOutput first;
    camera->Cull(first);
    EXPECT_TRUE(renderer.IsVisible());
    EXPECT_TRUE(lightObject.IsActive());
    EXPECT_TRUE(first.activeLights.lights.empty());
    CullOutput second;
    camera->Cull(second);
    EXPECT_EQ(second.activeLights.lights.size(), 1u);
    registry.RemoveRenderer(renderer.handle);
}

TEST_F(RenderLoopDrawTests, ADirectionalLightBrightensTheSideOfASphereItFaces)
{
    Camera* camera = NewCamera();
    Vantu::Material* lit = MaterialFrom(ShaderText(
        "Test/Lit", "",
        PassText("\"LightMode\"=\"ForwardBase\"", "",
                 "v_Color = vec4(_LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)), 1.0);")));
    NewMeshObject(SphereMesh(1.5f), lit, Vector3f(0, 0, 0));
    // Shining along +x: the light is on the left (-x) side.
    Light* light = NewLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, 90, 0));
    light->SetColor(ColorRGBAf{1, 0.5f, 0.25f, 1});
    light->SetIntensity(0.8f);
    DrawFrame();
    // At world (-1.2, 0) the normal is (-0.8, 0, -0.6): the light colour x intensity x 0.8.
    const uint32_t left = At(-1.2f, 0), right = At(1.2f, 0);
    EXPECT_NEAR(Channel(left, 0), 255 * 0.8 * 0.8, 12);
    EXPECT_NEAR(Channel(left, 1), 255 * 0.4 * 0.8, 12);
    EXPECT_NEAR(Channel(left, 2), 255 * 0.2 * 0.8, 12);
    EXPECT_EQ(Channel(right, 0), 0);
    // Facing the camera the normal is perpendicular to the light.
    EXPECT_LE(Channel(At(0, 0), 0), 40);
    // An orthographic camera cannot take the prepass path: it draws the same through the forward
    // path.
    camera->SetRenderingPath(kRenderPathPrePass);
    DrawFrame();
    EXPECT_EQ(At(-1.2f, 0), left);
    // Without the light the base pass gets no colour.
    light->GetGameObject()->Deactivate(0);
    DrawFrame();
    EXPECT_EQ(At(-1.2f, 0), kRenderLoopBlack);
}

TEST_F(RenderLoopDrawTests, FlushingRendererUpdatesWaitsForTheParticlesThenUpdatesTheRenderers)
{
    struct Particles : ParticleSystemInterface
    {
        int countAtSync = -1;
        void SyncJobs() override { countAtSync = GetSceneRegistryPtr()->GetCount(); }
    } particles;
    ParticleSystemInterface* saved = &GetParticleSystemInterface();
    SetParticleSystemInterface(&particles);
    const int before = GetSceneRegistryPtr()->GetCount();
    NewMeshObject(SquareMesh(0.5f), ColorMaterial("Geometry", "", "vec4(1.0)"), Vector3f::zero);
    GetRenderPipelineInterface().FlushRendererUpdates();
    SetParticleSystemInterface(saved);
    EXPECT_EQ(particles.countAtSync, before);
    EXPECT_EQ(GetSceneRegistryPtr()->GetCount(), before + 1);
}

// The loop holds the cull output and its shadow culling data while it draws, and neither after.
TEST_F(RenderLoopDrawTests, TheLoopHoldsTheCullOutputAndItsShadowDataOnlyWhileItDraws)
{
    Camera* camera = NewCamera();
    struct Probe : Renderable
    {
        RenderLoop* loop = nullptr;
        const CullOutput* output = nullptr;
        const ShadowCullData* shadowData = nullptr;
        void RenderRenderable(const CullOutput& drawn) override
        {
            output = loop->cullOutput;
            shadowData = loop->shadowCullData;
            EXPECT_EQ(output, &drawn);
        }
    } probe;
    probe.loop = &camera->GetRenderLoop();
    GetCameraManagerPtr()->AddRenderable(&probe, 3000);
    DrawFrame();
    GetCameraManagerPtr()->RemoveRenderable(&probe);
    ASSERT_NE(probe.output, nullptr);
    EXPECT_EQ(probe.shadowData, &probe.output->shadowCullData);
    EXPECT_EQ(probe.loop->cullOutput, nullptr);
    EXPECT_EQ(probe.loop->shadowCullData, nullptr);
}

// A script's render of a camera mid-frame waits for the particle jobs as the player's render
// does: what their end brings into the scene (here a renderer that joins) is culled and drawn.
TEST_F(RenderLoopDrawTests, AnExplicitRenderWaitsForTheParticleJobsBeforeItCulls)
{
    Camera* camera = NewCamera();
    MeshRenderer* square =
        NewMeshObject(SquareMesh(0.5f), ColorMaterial("Geometry", "Cull Off", "vec4(1.0)"));
    square->GetGameObject()->Deactivate(0);
    m_Device->BeginFrame();
    DrawFrame();
    EXPECT_EQ(At(0, 0), kRenderLoopBlack);
    struct Particles : ParticleSystemInterface
    {
        GameObject* joining = nullptr;
        void SyncJobs() override
        {
            if (joining)
                joining->Activate();
            joining = nullptr;
        }
    } particles;
    particles.joining = square->GetGameObject();
    ParticleSystemInterface* saved = &GetParticleSystemInterface();
    SetParticleSystemInterface(&particles);
    camera->ExplicitRender(kRenderFlagDontRestoreState, nullptr, std::string());
    SetParticleSystemInterface(saved);
    EXPECT_EQ(particles.joining, nullptr);
    EXPECT_EQ(At(0, 0), RGBA(255, 255, 255, 255));
    m_Device->EndFrame();
}

// A view at the origin looking down +z whose projection divides x and y by the depth.
ShadowCullData DepthDividingView()
{
    ShadowCullData view;
    view.position = Vector3f(0, 0, 0);
    view.viewDirection = Vector3f(0, 0, 1);
    view.cameraNear = 0.3f;
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = 0;
    m.Get(0, 0) = m.Get(1, 1) = m.Get(2, 2) = 1;
    m.Get(3, 2) = 1;
    view.cameraClip = m;
    return view;
}

TEST_F(RenderLoopDrawTests, ALightsScreenRectangleReachesPastTheScreenWithTheLight)
{
    // The cube x 3..5, y -1..1, z 4..6 projects to x 0.5..1.25 and y -0.25..0.25.
    Light* point = NewLight(kLightPoint, Vector3f(4, 0, 5));
    point->SetRange(1);
    Matrix4x4f lightToWorld;
    lightToWorld.SetTranslate(Vector3f(4, 0, 5));
    Rectf rect;
    ASSERT_TRUE(ComputeLightScreenRect(DepthDividingView(), *point, lightToWorld, rect));
    EXPECT_FLOAT_EQ(rect.x, 0.75f);
    EXPECT_FLOAT_EQ(rect.width, 0.375f);
    EXPECT_FLOAT_EQ(rect.y, 0.375f);
    EXPECT_FLOAT_EQ(rect.height, 0.25f);
    // Behind the near plane nothing is left.
    lightToWorld.SetTranslate(Vector3f(0, 0, -5));
    EXPECT_FALSE(ComputeLightScreenRect(DepthDividingView(), *point, lightToWorld, rect));
}

// A base pass that shows the first vertex light in green, an additional pass that adds its
// light in red.
class LightSwitchTests : public RenderLoopDrawTests
{
  protected:
    Vantu::Material* SwitchMaterial()
    {
        return MaterialFrom(ShaderText(
            "Test/Switch", "",
            PassText("\"LightMode\"=\"ForwardBase\"", "Cull Off",
                     "v_Color = vec4(0.0, min(vantu_LightColor0.g, 1.0), 0.0, 1.0);") +
                PassText("\"LightMode\"=\"ForwardAdd\"", "Cull Off Blend One One ZWrite Off ZTest LEqual",
                         "v_Color = vec4(_LightColor0.r, 0.0, 0.0, 1.0);")));
    }
};

TEST_F(LightSwitchTests, AnImportantLightIsPerPixelAndANotImportantOnePerVertex)
{
    NewCamera();
    NewMeshObject(SquareMesh(0.5f), SwitchMaterial(), Vector3f(0, 0, 0));
    Light* point = NewLight(kLightPoint, Vector3f(0, 0, -1));
    point->SetRange(4);
    point->SetIntensity(0.5f);
    point->SetRenderMode(kLightRenderImportant);
    DrawFrame();
    EXPECT_NEAR(Channel(At(0, 0), 0), 128, 2);
    EXPECT_EQ(Channel(At(0, 0), 1), 0);
    point->SetRenderMode(kLightRenderNotImportant);
    DrawFrame();
    // The vertex colour is twice the intensity.
    EXPECT_EQ(At(0, 0), RGBA(0, 255, 0, 255));
}

TEST_F(LightSwitchTests, TheVertexLitPathLightsTheDeviceLightsAndDrawsNoAdditionalPass)
{
    Camera* camera = NewCamera();
    camera->SetRenderingPath(kRenderPathVertexLit);
    Vantu::Material* material = MaterialFrom(
        ShaderText("Test/VertexLit", "",
                   PassText("\"LightMode\"=\"Vertex\"", "Cull Off",
                            "v_Color = vec4(0.0, vantu_LightColor0.g, 0.0, 1.0);") +
                       PassText("\"LightMode\"=\"ForwardAdd\"", "Cull Off Blend One One ZWrite Off",
                                "v_Color = vec4(1.0, 0.0, 0.0, 1.0);")));
    NewMeshObject(SquareMesh(0.5f), material, Vector3f(0, 0, 0));
    Light* point = NewLight(kLightPoint, Vector3f(0, 0, -1));
    point->SetIntensity(0.5f);
    point->SetRenderMode(kLightRenderImportant);
    DrawFrame();
    EXPECT_EQ(Channel(At(0, 0), 0), 0);
    EXPECT_NEAR(Channel(At(0, 0), 1), 128, 2);
}

TEST_F(LightSwitchTests, ObjectsWithAnAdditionalPassAreNotBatched)
{
    NewCamera();
    Vantu::Material* material = SwitchMaterial();
    Mesh* square = SquareMesh(0.25f);
    NewMeshObject(square, material, Vector3f(-0.5f, 0, 0));
    NewMeshObject(square, material, Vector3f(0.5f, 0, 0));
    Light* point = NewLight(kLightPoint, Vector3f(0, 0, -1));
    point->SetRange(4);
    point->SetRenderMode(kLightRenderNotImportant);
    // One base pass each, lit per vertex by the same light: one batch.
    EXPECT_EQ(DrawFrame(), 1);
    // Base and additional pass each, none batched.
    point->SetRenderMode(kLightRenderImportant);
    EXPECT_EQ(DrawFrame(), 4);
}

TEST_F(LightSwitchTests, APointLightReachesOnlyObjectsWithinItsRange)
{
    NewCamera();
    Vantu::Material* material = SwitchMaterial();
    Mesh* square = SquareMesh(0.25f);
    NewMeshObject(square, material, Vector3f(-1.5f, 0, 0));
    NewMeshObject(square, material, Vector3f(1.5f, 0, 0));
    Light* point = NewLight(kLightPoint, Vector3f(-1.5f, 0, -0.5f));
    point->SetRenderMode(kLightRenderImportant);
    point->SetRange(1.5f);
    DrawFrame();
    EXPECT_EQ(Channel(At(-1.5f, 0), 0), 255);
    EXPECT_EQ(At(1.5f, 0), kRenderLoopBlack);
    point->SetRange(4.0f);
    DrawFrame();
    EXPECT_EQ(Channel(At(1.5f, 0), 0), 255);
}

// A spot light without a cookie of its own binds the scene's cookie, else the built-in soft
// disc, in place of whatever texture the light drawn before it left bound.
TEST_F(RenderLoopDrawTests, ASpotLightWithoutACookieBindsTheDefaultCookie)
{
    InitializeShaderSystem();
    RenderSettings* settings = static_cast<RenderSettings*>(Make(ClassID_RenderSettings));
    settings->Reset();
    GameManager* savedSettings = GlobalManagerTable::GetSlot(kRenderSettingsSlot);
    GlobalManagerTable::SetSlot(kRenderSettingsSlot, settings);
    // A free local file ID stands in for the soft disc's own.
    int32_t softID = 0;
    for (int32_t local = 10001;; local += 100000)
    {
        GetBuiltinResourceManager().Clear();
        softID = GetBuiltinResourceManager().RegisterBuiltinResource(local, "Soft.psd", "Texture2D");
        if (!Object::IDToPointer(softID) || local > 10001 + 100000 * 1000)
            break;
    }
    GetBuiltinResourceManager().SortEntries();
    Texture2D* soft = static_cast<Texture2D*>(
        Object::Produce(ClassID_Texture2D, softID, kMemTexture, kCreateObjectDefault));
    created.push_back(softID);
    Texture2D* stale = static_cast<Texture2D*>(Make(ClassID_Texture2D));
    const int32_t cookieID = FastPropertyName("_LightTexture0").index;
    Prismel::PropertySheet* globals = Prismel::GetGlobalProperties();
    ASSERT_NE(globals, nullptr);
    auto bound = [&]() -> const TexEnvTexture*
    {
        const Prismel::PropertySheet::TextureEntry* entry = globals->GetTextureEntry(cookieID);
        return entry && entry->texEnv ? entry->texEnv->m_Texture : nullptr;
    };

    EXPECT_EQ(settings->GetDefaultSpotCookie(), soft);
    globals->SetTexture(cookieID, stale);
    Light* spot = NewLight(kLightSpot, Vector3f::zero);
    spot->Precompute();
    spot->SetLightColorAndTexture(1);
    EXPECT_EQ(bound(), static_cast<const TexEnvTexture*>(soft));

    // The soft disc, once gone, is looked up again: a missing resource is said so, not kept.
    Object::Delete(soft);
    EXPECT_EQ(settings->GetDefaultSpotCookie(), nullptr);
    m_Log.Take();

    GetBuiltinResourceManager().Clear();
    globals->SetTexture(cookieID, nullptr);
    GlobalManagerTable::SetSlot(kRenderSettingsSlot, savedSettings);
}

// The loops write sRGB in linear colour space only, and there to the back buffer or to a
// render texture marked sRGB.
TEST_F(RenderLoopDrawTests, SRGBWritesFollowTheColourSpaceAndTheTarget)
{
    RenderTexture* plain = MakeReset<RenderTexture>(ClassID_RenderTexture);
    RenderTexture* sRGB = MakeReset<RenderTexture>(ClassID_RenderTexture);
    // A render texture keeps its sRGB mark only in linear colour space.
    SetColorSpaceQuery([]() -> int32_t { return 1; });
    sRGB->SetSRGBReadWrite(true);
    SetColorSpaceQuery(nullptr);
    const struct
    {
        bool linear;
        RenderTexture* target;
        bool writes;
    } cases[] = {{true, nullptr, true},   {true, sRGB, true},   {true, plain, false},
                 {false, nullptr, false}, {false, sRGB, false}, {false, plain, false}};
    for (const auto& c : cases)
        EXPECT_EQ(WritesSRGB(c.linear, c.target), c.writes) << c.linear << " "
                                                            << (c.target == sRGB ? "sRGB"
                                                                : c.target       ? "plain"
                                                                                 : "back buffer");
}

TEST_F(RenderLoopDrawTests, LightsClampWhatTheyAreGivenAndSayWhenTheyCanRender)
{
    Light* light = NewLight(kLightSpot, Vector3f::zero);
    light->SetIntensity(12);
    EXPECT_EQ(light->GetIntensity(), 8.0f);
    for (float range : {-5.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        light->SetRange(range);
        EXPECT_EQ(light->GetRange(), 0.0f) << range;
    }
    for (auto [given, kept] : {std::pair{0.0f, 1.0f}, {180.0f, 179.0f}, {45.0f, 45.0f}})
    {
        light->SetSpotAngle(given);
        light->CheckConsistency();
        EXPECT_EQ(light->GetSpotAngle(), kept);
    }
    struct Case
    {
        int type;
        float range;
        bool valid;
    } cases[] = {{kLightSpot, 0.0005f, false},
                 {kLightSpot, 0.001f, true},
                 {kLightPoint, 1e-9f, false},
                 {kLightPoint, 1e-8f, true},
                 {kLightDirectional, 0, true}};
    for (const Case& c : cases)
    {
        light->SetType(c.type);
        light->SetRange(c.range);
        EXPECT_EQ(light->IsValidToRender(), c.valid) << c.type << " " << c.range;
    }
    EXPECT_NEAR(LightAttenuationCurve(0.64f), 1.0f / 17.0f, 1e-6);
    EXPECT_EQ(LightAttenuationCurve(1.0f), 0.0f);
    EXPECT_EQ(LightAttenuationCurve(0.0f), 1.0f);
}

TEST_F(RenderLoopDrawTests, ALightRoundTripsItsSerializedFields)
{
    Light* source = MakeReset<Light>(ClassID_Light);
    source->SetType(kLightSpot);
    source->SetColor(ColorRGBAf{0.25f, 0.5f, 0.75f, 1});
    source->SetIntensity(2);
    source->SetRange(7);
    source->SetSpotAngle(50);
    source->GetShadows().m_Type = 2;
    source->GetShadows().m_Softness = 3;
    source->SetRenderMode(kLightRenderNotImportant);
    source->SetCullingMask(0xF0F0u);
    source->SetLightmapping(2);
    source->SetActuallyLightmapped(true);
    dynamic_array<uint8_t> bytes = WriteToBytes(*source);
    Light* copy = MakeReset<Light>(ClassID_Light);
    EXPECT_EQ(ReadFromBytes(*copy, bytes), bytes.size());
    EXPECT_EQ(copy->GetType(), kLightSpot);
    EXPECT_FLOAT_EQ(copy->GetColor().b, 0.75f);
    EXPECT_FLOAT_EQ(copy->GetIntensity(), 2);
    EXPECT_FLOAT_EQ(copy->GetRange(), 7);
    EXPECT_FLOAT_EQ(copy->GetSpotAngle(), 50);
    EXPECT_EQ(copy->GetShadows().m_Type, 2);
    EXPECT_FLOAT_EQ(copy->GetShadows().m_Softness, 3);
    EXPECT_EQ(copy->GetRenderMode(), kLightRenderNotImportant);
    EXPECT_EQ(copy->GetCullingMask(), 0xF0F0u);
    EXPECT_EQ(copy->GetLightmapping(), 2);
    EXPECT_TRUE(copy->GetActuallyLightmapped());
}

// Light culling and selection as tables, through a perspective camera's cull.
TEST_F(LightSwitchTests, ASpotLightLightsTheSquareUnderIt)
{
    NewCamera();
    NewMeshObject(SquareMesh(0.25f), SwitchMaterial(), Vector3f(0, 0, 0));
    Light* spot = NewLight(kLightSpot, Vector3f(0, 0, -1));
    spot->SetRenderMode(kLightRenderImportant);
    spot->SetSpotAngle(60);
    spot->SetRange(4);
    DrawFrame();
    EXPECT_EQ(Channel(At(0, 0), 0), 255);
}

class LightCullTests : public RenderLoopDrawTests
{
  protected:
    void SetUp() override
    {
        RenderLoopDrawTests::SetUp();
        m_Camera = NewCamera();
        m_Camera->SetOrthographic(false);
        m_Camera->SetFieldOfView(60);
    }
    const ActiveLights& Cull()
    {
        GetRenderPipelineInterface().UpdateChangedRenderers();
        m_Output = CullOutput();
        m_Camera->Cull(m_Output);
        return m_Output.activeLights;
    }
    Camera* m_Camera = nullptr;
    CullOutput m_Output;
};

TEST_F(LightCullTests, NoLightsGiveNothing)
{
    const ActiveLights& lights = Cull();
    EXPECT_TRUE(lights.lights.empty());
    EXPECT_FALSE(lights.hasMainLight);
    EXPECT_EQ(lights.numDirLights + lights.numSpotLights + lights.numPointLights +
                  lights.numOffScreenSpotLights + lights.numOffScreenPointLights,
              0);
}

TEST_F(LightCullTests, TheMainLightIsTheBrightestImportantDirectionalLightAndComesFirst)
{
    Light* point = NewLight(kLightPoint, Vector3f(0, 0, 0));
    Light* dim = NewLight(kLightDirectional, Vector3f::zero);
    dim->SetIntensity(0.5f);
    Light* first = NewLight(kLightDirectional, Vector3f::zero);
    Light* equal = NewLight(kLightDirectional, Vector3f::zero);
    Light* notImportant = NewLight(kLightDirectional, Vector3f::zero);
    notImportant->SetIntensity(4);
    notImportant->SetRenderMode(kLightRenderNotImportant);
    Light* faint = NewLight(kLightDirectional, Vector3f::zero);
    faint->SetIntensity(0.009f);
    const ActiveLights& lights = Cull();
    ASSERT_TRUE(lights.hasMainLight);
    EXPECT_EQ(lights.numDirLights, 4);
    EXPECT_EQ(lights.numPointLights, 1);
    ASSERT_EQ(lights.lights.size(), 5u);
    EXPECT_EQ(lights.lights[0].light, first);
    EXPECT_EQ(lights.lights[1].light, dim);
    EXPECT_EQ(lights.lights[2].light, equal);
    EXPECT_EQ(lights.lights[3].light, notImportant);
    EXPECT_EQ(lights.lights[4].light, point);
    EXPECT_TRUE(lights.lights[4].onScreen);
    (void)faint;
}

TEST_F(LightCullTests, PointLightsOutsideTheViewFadeWithTheirDistanceAndGoPastTwoRadii)
{
    // The camera at z = -5 looks down +z; the far plane is at z = 995.
    struct Case
    {
        float beyondFar; // distance of the centre behind the far plane, in radii
        bool active;
        float fade;
    } cases[] = {
        {0.5f, true, 1.0f}, {1.5f, true, 0.5f}, {1.9f, true, 0.1f}, {2.0f, false, 0}, {3.0f, false, 0}};
    m_Camera->SetFar(100);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.beyondFar);
        Light* light = NewLight(kLightPoint, Vector3f(0, 0, 95 + 2 * c.beyondFar));
        light->SetRange(2);
        const ActiveLights& lights = Cull();
        ASSERT_EQ(lights.lights.size(), c.active ? 1u : 0u);
        if (c.active && c.beyondFar > 1)
        {
            EXPECT_EQ(lights.numOffScreenPointLights, 1);
            EXPECT_NEAR(lights.lights[0].fade, c.fade, 1e-4);
            EXPECT_FALSE(lights.lights[0].onScreen);
        }
        light->GetGameObject()->Deactivate(0);
    }
}

TEST_F(LightCullTests, ASpotLightTouchesTheBoxesInsideItsConeOnly)
{
    // The light at the origin shines down +z; small squares 2 units ahead, one on the axis and
    // one a little outside the cone's side.
    Vantu::Material* material = ColorMaterial("Geometry", "", "vec4(1.0)");
    Mesh* square = SquareMesh(0.05f);
    for (float angle : {10.0f, 60.0f, 120.0f})
    {
        SCOPED_TRACE(angle);
        const float side = 2 * std::tan(angle * 0.5f * 3.14159265f / 180);
        MeshRenderer* inside = NewMeshObject(square, material, Vector3f(0, 0, 2));
        MeshRenderer* outside = NewMeshObject(square, material, Vector3f(side + 0.2f, 0, 2));
        Light* spot = NewLight(kLightSpot, Vector3f::zero);
        spot->SetSpotAngle(angle);
        spot->SetRange(10);
        Cull();
        ASSERT_EQ(m_Output.activeLights.lights.size(), 1u);
        int checked = 0;
        for (const VisibleEntry& entry : m_Output.visibleEntries)
            if (entry.renderer == inside || entry.renderer == outside)
            {
                EXPECT_EQ(entry.lightsCount, entry.renderer == inside ? 1u : 0u);
                ++checked;
            }
        EXPECT_EQ(checked, 2);
        inside->GetGameObject()->Deactivate(0);
        outside->GetGameObject()->Deactivate(0);
        spot->GetGameObject()->Deactivate(0);
    }
}

TEST_F(LightCullTests, ASpotLightMeetsAnObjectsOwnBoxNotItsWorldBox)
{
    // A 30-degree spot at the origin shining down +z, range 10, and a thin stick (2 x 0.05 x
    // 0.05) turned 45 degrees about y. Centred at (3, 0, 5) every point of the stick is outside
    // the cone, though a corner of its world box, (1.55, 0, 6.45), is inside; at (0, 0, 5) the
    // stick crosses the axis.
    Light* spot = NewLight(kLightSpot, Vector3f::zero);
    spot->SetSpotAngle(30);
    spot->SetRange(10);
    ActiveLights lights;
    ActiveLight active;
    active.light = spot;
    active.type = kLightSpot;
    active.cullingMask = 0xFFFFFFFFu;
    active.bounds = AABB(Vector3f(0, 0, 5), Vector3f(3, 3, 5));
    lights.lights.push_back(active);
    const float c = std::cos(3.14159265f / 4), s = std::sin(3.14159265f / 4);
    struct Case
    {
        float x;
        size_t lit;
    } cases[] = {{3, 0}, {0, 1}};
    for (const Case& one : cases)
    {
        SCOPED_TRACE(one.x);
        VisibleEntry object;
        Matrix4x4f& m = object.transform.worldMatrix;
        m.Get(0, 0) = c, m.Get(0, 2) = -s, m.Get(2, 0) = s, m.Get(2, 2) = c;
        m.Get(0, 3) = one.x, m.Get(2, 3) = 5;
        const AABB local(Vector3f::zero, Vector3f(2, 0.05f, 0.05f));
        const AABB world(Vector3f(one.x, 0, 5), Vector3f(2 * c + 0.05f * s, 0.05f, 2 * s + 0.05f * c));
        std::vector<int32_t> out;
        GetObjectLights(lights, world, local, object, 1, 1, 1u, false, false, out);
        EXPECT_EQ(out.size(), one.lit);
    }
}

TEST_F(LightCullTests, AMovedLightFollowsItsTransformBeforeAnyCull)
{
    Light* point = NewLight(kLightPoint, Vector3f(1, 2, 3));
    GfxVertexLight record;
    point->SetDeviceLight(0, 1); // builds the fixed-function record
    point->GetGameObject()->GetTransform()->SetPosition(Vector3f(7, 2, 3));
    EXPECT_NEAR(point->GetWorldPosition().x, 7, 1e-5);
    point->GetDeviceLight(record);
    EXPECT_NEAR(record.position[0], 7, 1e-5);
    // A light that is not listed keeps its values until it is listed again.
    point->SetEnabled(false);
    point->GetGameObject()->GetTransform()->SetPosition(Vector3f(-4, 2, 3));
    EXPECT_NEAR(point->GetWorldPosition().x, 7, 1e-5);
    point->SetEnabled(true);
    EXPECT_NEAR(point->GetWorldPosition().x, -4, 1e-5);
}

TEST_F(LightCullTests, BakedOnlyLightsAreNeverActive)
{
    Light* baked = NewLight(kLightPoint, Vector3f(0, 0, 0));
    baked->SetActuallyLightmapped(true);
    baked->SetLightmapping(2);
    EXPECT_TRUE(Cull().lights.empty());
    baked->SetLightmapping(1);
    const ActiveLights& lights = Cull();
    ASSERT_EQ(lights.lights.size(), 1u);
    EXPECT_EQ(lights.lights[0].lightmapMode, 1);
}

// ComputeForwardLights over hand-made active lights.
class LightSelectionTests : public RenderLoopDrawTests
{
  protected:
    ActiveLight Active(Light* light, int renderMode)
    {
        ActiveLight a;
        a.light = light;
        a.type = light->GetType();
        a.renderMode = renderMode;
        a.cullingMask = 0xFFFFFFFFu;
        a.onScreen = true;
        return a;
    }
    const ForwardLightsBlock& Select(const ActiveLights& lights, int maxPixelLights, bool noAddPass = false,
                                     bool lightmapped = false, bool dualLightmaps = false)
    {
        std::vector<int32_t> indices;
        for (size_t i = 0; i < lights.lights.size(); ++i)
            indices.push_back(int32_t(i));
        m_Buffer.clear();
        ComputeForwardLights(GetLightManager(), m_Buffer, indices.data(), int(indices.size()), lights,
                             m_Object, lightmapped, dualLightmaps, false, maxPixelLights, noAddPass,
                             ColorRGBAf{0.5f, 0.25f, 0, 1});
        return *reinterpret_cast<const ForwardLightsBlock*>(m_Buffer.data());
    }
    void SetUp() override
    {
        RenderLoopDrawTests::SetUp();
        m_Renderer =
            NewMeshObject(SquareMesh(0.5f), ColorMaterial("Geometry", "", "vec4(1.0)"), Vector3f::zero);
        m_Object.renderer = m_Renderer;
        m_Object.transform.worldAABB = AABB(Vector3f::zero, Vector3f(0.5f, 0.5f, 0));
    }
    // A point light whose importance for an object at the origin is `importance` (white, range
    // 10, at distance d: 1 / (1 + 0.25 d^2)).
    Light* PointOfImportance(float importance)
    {
        const float d = std::sqrt((1 / importance - 1) / 0.25f);
        Light* light = NewLight(kLightPoint, Vector3f(d, 0, 0));
        return light;
    }
    std::vector<uint8_t> m_Buffer;
    VisibleEntry m_Object;
    MeshRenderer* m_Renderer = nullptr;
};

TEST_F(LightSelectionTests, NoLightsLeaveTheAmbientInTheFirstCoefficient)
{
    ActiveLights lights;
    const ForwardLightsBlock& block = Select(lights, 4);
    EXPECT_NEAR(block.sh[0][0], 0.5f * 3.5449078f, 1e-5);
    EXPECT_NEAR(block.sh[0][1], 0.25f * 3.5449078f, 1e-5);
    for (int i = 1; i < 9; ++i)
        EXPECT_EQ(block.sh[i][0], 0.0f);
    EXPECT_EQ(block.mainLight, nullptr);
    EXPECT_EQ(block.pixelLightCount + block.vertexLightCount, 0);
}

TEST_F(LightSelectionTests, OneDirectionalLightIsTheMainLightAndNothingElse)
{
    ActiveLights lights;
    lights.lights.push_back(Active(NewLight(kLightDirectional, Vector3f::zero), 0));
    lights.hasMainLight = true;
    const ForwardLightsBlock& block = Select(lights, 4);
    EXPECT_EQ(block.mainLight, &lights.lights[0]);
    EXPECT_EQ(block.pixelLightCount, 0);
    EXPECT_EQ(block.vertexLightCount, 0);
    EXPECT_NEAR(block.sh[1][0], 0.0f, 1e-6);
}

TEST_F(LightSelectionTests, PixelVertexAndSHLightsFollowImportanceAndTheirModes)
{
    ActiveLights lights;
    Light* a = PointOfImportance(0.5f);
    Light* b = PointOfImportance(0.3f);
    Light* c = PointOfImportance(0.1f);
    lights.lights = {Active(a, 0), Active(b, 0), Active(c, 0)};
    {
        // One pixel light: the most important; the fade of its position 0 is not computed.
        const ForwardLightsBlock& block = Select(lights, 1);
        ASSERT_EQ(block.pixelLightCount, 1);
        EXPECT_EQ(block.GetLights()[0]->light, a);
        EXPECT_EQ(block.lastPixelLightFade, 1.0f);
        ASSERT_EQ(block.vertexLightCount, 2);
        EXPECT_EQ(block.GetLights()[1]->light, b);
        EXPECT_EQ(block.GetLights()[2]->light, c);
    }
    {
        // Important is per pixel with no pixel lights allowed; not important never is.
        lights.lights[2].renderMode = kLightRenderImportant;
        lights.lights[0].renderMode = kLightRenderNotImportant;
        const ForwardLightsBlock& block = Select(lights, 0);
        ASSERT_EQ(block.pixelLightCount, 1);
        EXPECT_EQ(block.GetLights()[0]->light, c);
        EXPECT_EQ(block.vertexLightCount, 2);
    }
    {
        // A lightmapped object keeps its pixel lights only.
        const ForwardLightsBlock& block = Select(lights, 0, false, true);
        EXPECT_EQ(block.pixelLightCount, 1);
        EXPECT_EQ(block.vertexLightCount, 0);
    }
}

// The scene's probes for one test: one cell whose four probes all hold R 2 in coefficient 0 and
// G 1 in coefficient 1, so that any point blends to exactly that.
struct SceneProbesForTest
{
    LightProbes probes;
    SceneProbesForTest()
    {
        probes.positions.assign(4, Vector3f::zero);
        probes.hullRays.assign(4, Vector3f::zero);
        probes.coefficients.assign(4 * 27, 0.0f);
        for (int k = 0; k < 4; ++k)
        {
            probes.coefficients[size_t(k * 27 + 0)] = 2;
            probes.coefficients[size_t(k * 27 + 4)] = 1;
        }
        probes.tetrahedra = {ProbeTetrahedron{{0, 1, 2, 3}, {-1, -1, -1, -1}, {}}};
        SetLightProbes(&probes);
    }
    ~SceneProbesForTest() { SetLightProbes(nullptr); }
};

TEST_F(LightSelectionTests, AProbeLitObjectAddsTheProbesAndLeavesTheirMainLightOut)
{
    SceneProbesForTest scene;
    ActiveLights lights;
    // The culled main light is automatic (its light is in the probes); a brighter directional
    // light comes next.
    ActiveLight baked = Active(NewLight(kLightDirectional, Vector3f::zero), 0);
    baked.lightmapMode = 1;
    Light* bright = NewLight(kLightDirectional, Vector3f::zero);
    bright->SetIntensity(2);
    lights.lights = {baked, Active(bright, 0)};
    lights.hasMainLight = true;
    const float ambientR = 0.5f * 3.5449078f, ambientG = 0;
    m_Renderer->SetLightProbeTetrahedron(-1);
    {
        // Not probe-lit: the culled main light is the block's, the other one a pixel light.
        const ForwardLightsBlock& block = Select(lights, 4);
        EXPECT_EQ(block.mainLight, &lights.lights[0]);
        EXPECT_EQ(block.pixelLightCount, 1);
        EXPECT_NEAR(block.sh[0][0], ambientR, 1e-5);
        EXPECT_EQ(m_Renderer->GetLightProbeTetrahedron(), -1);
    }
    m_Renderer->SetUseLightProbes(true);
    {
        // Probe-lit: the culled main light is left to the probes, the brighter light becomes the
        // main light in the walk and the culled one is then skipped; the probes add their SH.
        const ForwardLightsBlock& block = Select(lights, 4);
        EXPECT_EQ(block.mainLight, &lights.lights[1]);
        EXPECT_EQ(block.pixelLightCount, 0);
        EXPECT_NEAR(block.sh[0][0], ambientR + 2, 1e-5);
        EXPECT_NEAR(block.sh[1][1], ambientG + 1, 1e-5);
        // The renderer remembers the cell the search found.
        EXPECT_EQ(m_Renderer->GetLightProbeTetrahedron(), 0);
    }
    {
        // With dual lightmaps the automatic light is lit in real time near the camera.
        const ForwardLightsBlock& block = Select(lights, 4, false, false, true);
        EXPECT_EQ(block.mainLight, &lights.lights[0]);
        EXPECT_NEAR(block.sh[0][0], ambientR + 2, 1e-5);
    }
    m_Renderer->SetUseLightProbes(false);
}

TEST_F(LightSelectionTests, WithoutAnAdditionalPassTheFifthPointLightGoesToTheSH)
{
    ActiveLights lights;
    for (float importance : {0.9f, 0.8f, 0.7f, 0.6f, 0.5f})
        lights.lights.push_back(Active(PointOfImportance(importance), 0));
    const ForwardLightsBlock& block = Select(lights, 4, true);
    EXPECT_EQ(block.pixelLightCount, 0);
    EXPECT_EQ(block.vertexLightCount, 4);
    // The fifth light is on +x: the SH gains a -x coefficient (k = 3 holds -0.4886 x).
    EXPECT_LT(block.sh[3][0], 0.0f);
}

TEST_F(LightSelectionTests, TheLastVertexLightFadesBetweenItsNeighbours)
{
    ActiveLights lights;
    for (float importance : {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f})
        lights.lights.push_back(Active(PointOfImportance(importance), 0));
    // Positions: 0 pixel, 1-4 vertex; the last vertex light is at 4 between 0.6 and 0.4.
    const ForwardLightsBlock& block = Select(lights, 1);
    EXPECT_EQ(block.vertexLightCount, 4);
    EXPECT_NEAR(block.lastVertexLightFade, (0.5f - 0.4f) / (0.6f - 0.4f + 0.001f), 1e-3);

    // One pixel and two vertex lights: no light follows the last vertex light, which keeps a
    // fade of 1 (the rule, where an example of the same case gives the fade of position 1).
    ActiveLights three;
    for (float importance : {0.5f, 0.3f, 0.1f})
        three.lights.push_back(Active(PointOfImportance(importance), 0));
    const ForwardLightsBlock& few = Select(three, 1);
    EXPECT_EQ(few.vertexLightCount, 2);
    EXPECT_EQ(few.lastVertexLightFade, 1.0f);
}
} // namespace
