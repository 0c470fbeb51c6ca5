// Shadows: the shadow keywords and when the device and quality level allow shadows; the shadow
// culling data, fade values and caster-culling planes; caster collection and cascade masks;
// map sizes and cascade splits; a cube's shadow on a plane drawn on Mesa; the blur's screen
// factor and its materials.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "Core/Objects/GameObjectTestSupport.h"
#include "Rendering/RendererTestSupport.h"
#include "Runtime/Camera/CullOutput.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/SceneRegistry.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsHelper.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TemporaryRenderTexturePool.h"

namespace
{
const bool g_ShadowRealClasses =
    UseRealClassForTests(ClassID_Camera, &RegisterClass_Camera) &&
    UseRealClassForTests(ClassID_TextAsset, &RegisterClass_TextAsset) &&
    UseRealClassForTests(ClassID_Shader, &RegisterClass_Shader) &&
    UseRealClassForTests(ClassID_Material, &RegisterClass_Material) &&
    UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh) &&
    UseRealClassForTests(ClassID_Renderer, &RegisterClass_Renderer) &&
    UseRealClassForTests(ClassID_MeshRenderer, &RegisterClass_MeshRenderer) &&
    UseRealClassForTests(ClassID_MeshFilter, &RegisterClass_MeshFilter) &&
    UseRealClassForTests(ClassID_Light, &RegisterClass_Light) &&
    UseRealClassForTests(ClassID_QualitySettings, &RegisterClass_QualitySettings) &&
    UseRealClassForTests(ClassID_ScriptMapper, &RegisterClass_ScriptMapper);

using Vantu::GameObject;

bool KeywordOn(const char* name)
{
    return GetCurrentShaderKeywordSet().IsEnabled(ShaderKeyword::Create(name));
}

// One quality level the test controls, in the global slot, and the capability record restored.
class ShadowSettingsScope
{
  public:
    explicit ShadowSettingsScope(QualitySettings* settings) : m_Settings(settings), m_Caps(GetGraphicsCaps())
    {
        m_Previous = GlobalManagerTable::GetSlot(kQualitySettingsSlot);
        settings->GetLevelsForEditing().assign(1, QualitySetting());
        settings->SetCurrentIndexForEditing(0);
        Level().shadows = 1;
        Level().shadowDistance = 15;
        Level().shadowProjection = 0;
        GlobalManagerTable::SetSlot(kQualitySettingsSlot, settings);
    }
    ~ShadowSettingsScope()
    {
        GlobalManagerTable::SetSlot(kQualitySettingsSlot, m_Previous);
        GetGraphicsCaps() = m_Caps;
        GetCurrentShaderKeywordSet().Reset();
    }
    QualitySetting& Level() { return m_Settings->GetLevelsForEditing()[0]; }

  private:
    QualitySettings* m_Settings;
    GameManager* m_Previous = nullptr;
    GraphicsCapabilities m_Caps;
};

class ShadowDrawTests : public RendererDrawFixture
{
  protected:
    void SetUp() override
    {
        RendererDrawFixture::SetUp();
        CreateTemporaryRenderTexturePool();
        scope = std::make_unique<ShadowSettingsScope>(
            static_cast<QualitySettings*>(Make(ClassID_QualitySettings)));
    }
    void TearDown() override
    {
        scope.reset();
        DestroyTemporaryRenderTexturePool();
        ReleaseShadowBlurMaterials();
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

    // The receiver's base pass: white, darkened to _LightShadowData.x where the shadow map says
    // the point is behind a caster; a caster pass that writes depth only. Native shadow maps
    // are sampled through the 2.0 extension, or through the 3.0 language on the 3.0 device.
    // With a scaled caster the caster pass scales its vertices by "_CasterScale".
    // With additionalLight the shadowed white is drawn by the additional-light pass instead,
    // added over a black base pass.
    std::string ShadowedShader(bool scaledCaster = false, bool additionalLight = false) const
    {
        const bool gles3 = m_Device->GetRenderer() == 11;
        const std::string native3 =
            "SubProgram \"gles \" { Keywords { \"SHADOWS_SCREEN\" \"SHADOWS_NATIVE\" } Bind \"vertex\" "
            "Vertex "
            "SetTexture 0 [_ShadowMapTexture] 2D \"#version 300 es\n#ifdef VERTEX\nin vec4 "
            "_glesVertex;\nuniform "
            "highp mat4 glstate_matrix_mvp; uniform highp mat4 _Object2World; uniform highp mat4 "
            "_World2Shadow;\nout highp vec4 v_Shadow;\nvoid main() { gl_Position = glstate_matrix_mvp * "
            "_glesVertex; "
            "v_Shadow = _World2Shadow * (_Object2World * _glesVertex); }\n#endif\n#ifdef FRAGMENT\nuniform "
            "highp "
            "sampler2DShadow _ShadowMapTexture;\nuniform highp vec4 _LightShadowData;\nin highp vec4 "
            "v_Shadow;\nout "
            "mediump vec4 fragColor;\nvoid main() { highp float lit = texture(_ShadowMapTexture, "
            "vec3(v_Shadow.xy, "
            "v_Shadow.z - 0.005)); fragColor = vec4(vec3(mix(_LightShadowData.x, 1.0, lit)), 1.0); "
            "}\n#endif\n\" } ";
        const std::string vertex =
            "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp; uniform "
            "highp mat4 "
            "_Object2World; uniform highp mat4 _World2Shadow;\nvarying highp vec4 v_Shadow;\nvoid main() { "
            "gl_Position = glstate_matrix_mvp * _glesVertex; v_Shadow = _World2Shadow * (_Object2World * "
            "_glesVertex); }\n#endif\n";
        auto base = [&](const char* keywords, const char* head, const char* term)
        {
            return std::string("SubProgram \"gles \" { Keywords { ") + keywords +
                   " } Bind \"vertex\" Vertex SetTexture 0 [_ShadowMapTexture] 2D \"" + vertex +
                   "#ifdef FRAGMENT\n" + head +
                   "\nuniform highp vec4 _LightShadowData;\nvarying highp vec4 v_Shadow;\nvoid main() { "
                   "highp "
                   "float lit = " +
                   term +
                   "; gl_FragColor = vec4(vec3(mix(_LightShadowData.x, 1.0, lit)), 1.0); }\n#endif\n\" } ";
        };
        const std::string blackPass =
            "Pass { Tags { \"LightMode\"=\"ForwardBase\" } Cull Off Program \"vp\" { SubProgram \"gles \" { "
            "Bind \"vertex\" Vertex \"" +
            std::string(gles3 ? "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;"
                              : "#ifdef VERTEX\nattribute vec4 _glesVertex;") +
            " uniform highp mat4 glstate_matrix_mvp;\nvoid main() { gl_Position = glstate_matrix_mvp * "
            "_glesVertex; "
            "}\n#endif\n#ifdef FRAGMENT\n" +
            std::string(
                gles3 ? "out mediump vec4 fragColor;\nvoid main() { fragColor = vec4(0.0, 0.0, 0.0, 1.0); }"
                      : "void main() { gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0); }") +
            "\n#endif\n\" } } Program \"fp\" { SubProgram \"gles \" { \"\" } } }";
        const std::string litPassHead =
            additionalLight
                ? "Pass { Tags { \"LightMode\"=\"ForwardAdd\" } Cull Off ZWrite Off Blend One One "
                : "Pass { Tags { \"LightMode\"=\"ForwardBase\" } Cull Off ";
        const std::string basePass =
            litPassHead + "Program \"vp\" { " + base("\"SHADOWS_OFF\"", "", "1.0") +
            base("\"SHADOWS_SCREEN\"", "uniform highp sampler2D _ShadowMapTexture;",
                 "texture2D(_ShadowMapTexture, v_Shadow.xy).r < v_Shadow.z - 0.005 ? 0.0 : 1.0") +
            (gles3 ? native3
                   : base("\"SHADOWS_SCREEN\" \"SHADOWS_NATIVE\"",
                          "#extension GL_EXT_shadow_samplers : require\nuniform highp sampler2DShadow "
                          "_ShadowMapTexture;",
                          "shadow2DEXT(_ShadowMapTexture, vec3(v_Shadow.xy, v_Shadow.z - 0.005))")) +
            "} Program \"fp\" { SubProgram \"gles \" { \"\" } } }";
        const std::string casterPass =
            "Pass { Name \"ShadowCaster\" Tags { \"LightMode\"=\"ShadowCaster\" } Cull Off ZWrite On ZTest "
            "LEqual "
            "Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex \"#ifdef VERTEX\nattribute vec4 "
            "_glesVertex; uniform highp mat4 glstate_matrix_mvp;\n" +
            std::string(scaledCaster ? "uniform highp float _CasterScale;\nvoid main() { gl_Position = "
                                       "glstate_matrix_mvp * vec4(_glesVertex.xyz * _CasterScale, 1.0); }"
                                     : "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }") +
            "\n#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n\" "
            "} } "
            "Program \"fp\" { SubProgram \"gles \" { \"\" } } }";
        return "Shader \"Test/Shadowed\" { SubShader { " + (additionalLight ? blackPass : std::string()) +
               basePass + casterPass + " } }";
    }

    Mesh* BoxMesh(float half)
    {
        Mesh* mesh = static_cast<Mesh*>(Make(ClassID_Mesh));
        std::vector<Vector3f> positions;
        std::vector<uint32_t> indices;
        for (int axis = 0; axis < 3; ++axis)
            for (float side : {-1.0f, 1.0f})
            {
                const uint32_t first = uint32_t(positions.size());
                for (int corner = 0; corner < 4; ++corner)
                {
                    Vector3f p;
                    const float u = (corner == 1 || corner == 2) ? half : -half,
                                v = corner >= 2 ? half : -half;
                    p[axis] = side * half;
                    p[(axis + 1) % 3] = u;
                    p[(axis + 2) % 3] = v;
                    positions.push_back(p);
                }
                indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
            }
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        EXPECT_TRUE(
            mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0, kMeshTopologyTriangles, 0));
        return mesh;
    }
    Mesh* SquareMesh(float half)
    {
        Mesh* mesh = static_cast<Mesh*>(Make(ClassID_Mesh));
        const Vector3f positions[4] = {
            {-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
        mesh->SetVertices(positions, 4);
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh->SetTriangles(indices, 6, 0, kMeshTopologyTriangles, 0));
        return mesh;
    }
    Light* NewDirectionalLight(const Vector3f& euler, int shadowType, float strength)
    {
        GameObject* go = NewGameObject("light", nullptr, {}, false);
        go->GetTransform()->SetLocalEulerAngles(euler);
        Light* light = MakeReset<Light>(ClassID_Light);
        go->AddComponentInternal(light);
        light->SetType(kLightDirectional);
        light->GetShadows().m_Type = shadowType;
        light->GetShadows().m_Strength = strength;
        go->Activate();
        return light;
    }

    // A plane at z = 0 filling the view, a cube in front of it at x = -1, and a light shining
    // along (0.71, 0, 0.71): the cube's shadow falls on the plane around x = 0.
    void BuildScene(int shadowType, float strength)
    {
        Vantu::Material* material = MaterialFrom(ShadowedShader());
        NewMeshObject(SquareMesh(2.0f), material, Vector3f(0, 0, 0));
        caster = NewMeshObject(BoxMesh(0.4f), material, Vector3f(-1, 0, -1));
        light = NewDirectionalLight(Vector3f(0, 45, 0), shadowType, strength);
    }

    std::unique_ptr<ShadowSettingsScope> scope;
    MeshRenderer* caster = nullptr;
    Light* light = nullptr;
};

int Red(uint32_t pixel)
{
    return int(pixel & 0xFF);
}

TEST_F(ShadowDrawTests, ACubeShadowsThePlaneByTheShadowStrengthAndLeavesTheRestLit)
{
    NewCamera();
    BuildScene(1, 0.6f);
    DrawFrame();
    // Behind the cube from the light, not hidden by it from the camera.
    EXPECT_NEAR(Red(At(0.2f, 0)), 255 * 0.4, 12);
    EXPECT_NEAR(Red(At(0.6f, 0.2f)), 255 * 0.4, 12);
    // Beside the shadow and above it.
    EXPECT_EQ(Red(At(1.5f, 0)), 255);
    EXPECT_EQ(Red(At(0.2f, 1.2f)), 255);
    EXPECT_GT(m_Device->GetFrameStats().GetStateStats().shadowCasters, 0);

    // A caster that casts no shadows leaves the plane lit.
    caster->SetCastShadows(false);
    DrawFrame();
    EXPECT_EQ(Red(At(0.2f, 0)), 255);
    caster->SetCastShadows(true);

    // A lightmapped caster has its shadow baked: it casts none, unless the scene's dual
    // lightmaps are used in forward.
    caster->SetLightmapIndexInt(0);
    DrawFrame();
    EXPECT_EQ(Red(At(0.2f, 0)), 255);
    caster->SetLightmapIndexInt(-1);

    // A light without shadows, and a quality level without them, draw no shadow at all.
    light->GetShadows().m_Type = 0;
    DrawFrame();
    EXPECT_EQ(Red(At(0.2f, 0)), 255);
    light->GetShadows().m_Type = 1;
    scope->Level().shadows = 0;
    DrawFrame();
    EXPECT_EQ(Red(At(0.2f, 0)), 255);
    EXPECT_EQ(m_Device->GetFrameStats().GetStateStats().shadowCasters, 0);
}

// Two casters of one material and mesh, one of them collapsed by its own caster scale: each
// draws its shadow with its own overrides, though their keys would batch them.
TEST_F(ShadowDrawTests, ACastersPropertyBlockReachesItsCasterPassAlone)
{
    NewCamera();
    Vantu::Material* material = MaterialFrom(ShadowedShader(true));
    const int32_t scaleID = FastPropertyName("_CasterScale").index;
    material->SetFloat(scaleID, 1);
    NewMeshObject(SquareMesh(2.0f), material, Vector3f(0, 0, 0));
    Mesh* box = BoxMesh(0.4f);
    NewMeshObject(box, material, Vector3f(-1, 0, -1));
    MeshRenderer* collapsed = NewMeshObject(box, material, Vector3f(-1, -1.2f, -1));
    collapsed->GetOrCreateCustomProperties().AddPropertyFloat(scaleID, 0);
    collapsed->UpdateCustomPropertiesHash();
    light = NewDirectionalLight(Vector3f(0, 45, 0), 1, 0.6f);
    DrawFrame();
    EXPECT_NEAR(Red(At(0.2f, 0)), 255 * 0.4, 12);
    EXPECT_EQ(Red(At(0.2f, -1.2f)), 255);
}

// The additional pass of a spot light: white, darkened to _LightShadowData.x behind a caster
// in the spot's depth map (read as a plain depth texture); the base pass draws black. Without
// `addReadsShadows` the additional pass is plain white and offers no shadow variants.
std::string SpotShadowedShader(bool addReadsShadows = true)
{
    const std::string vertex =
        "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp; uniform highp "
        "mat4 "
        "_Object2World; uniform highp mat4 _World2Shadow;\nvarying highp vec4 v_Shadow;\nvoid main() { "
        "gl_Position = glstate_matrix_mvp * _glesVertex; v_Shadow = _World2Shadow * (_Object2World * "
        "_glesVertex); }\n#endif\n";
    auto variant = [&](const char* keywords, const char* head, const char* term)
    {
        return std::string("SubProgram \"gles \" { Keywords { ") + keywords +
               " } Bind \"vertex\" Vertex SetTexture 0 [_ShadowMapTexture] 2D \"" + vertex +
               "#ifdef FRAGMENT\n" + head +
               "\nuniform highp vec4 _LightShadowData;\nvarying highp vec4 v_Shadow;\nvoid main() { highp "
               "vec3 s = "
               "v_Shadow.xyz / v_Shadow.w; highp float lit = " +
               term + "; gl_FragColor = vec4(vec3(mix(_LightShadowData.x, 1.0, lit)), 1.0); }\n#endif\n\" } ";
    };
    const std::string flat =
        "Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex \"#ifdef VERTEX\n"
        "attribute vec4 _glesVertex; uniform highp mat4 glstate_matrix_mvp;\nvoid main() { "
        "gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n#ifdef FRAGMENT\nvoid "
        "main() { gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0); }\n#endif\n\" } } Program \"fp\" "
        "{ SubProgram \"gles \" { \"\" } }";
    const std::string basePass = "Pass { Tags { \"LightMode\"=\"ForwardBase\" } Cull Off " + flat + " }";
    const std::string white =
        "SubProgram \"gles \" { Bind \"vertex\" Vertex \"#ifdef VERTEX\nattribute vec4 _glesVertex; "
        "uniform highp mat4 glstate_matrix_mvp;\nvoid main() { gl_Position = glstate_matrix_mvp * "
        "_glesVertex; }\n#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n\" } ";
    const std::string addPass =
        "Pass { Tags { \"LightMode\"=\"ForwardAdd\" } Cull Off ZWrite Off Blend One One Program \"vp\" { " +
        (addReadsShadows ? variant("\"SHADOWS_OFF\"", "", "1.0") +
                               variant("\"SHADOWS_DEPTH\"", "uniform highp sampler2D _ShadowMapTexture;",
                                       "texture2D(_ShadowMapTexture, s.xy).r < s.z - 0.005 ? 0.0 : 1.0")
                         : white) +
        "} Program \"fp\" { SubProgram \"gles \" { \"\" } } }";
    const std::string casterPass = "Pass { Name \"ShadowCaster\" Tags { \"LightMode\"=\"ShadowCaster\" } "
                                   "Cull Off ZWrite On ZTest LEqual " +
                                   flat + " }";
    return "Shader \"Test/SpotShadowed\" { SubShader { " + basePass + addPass + casterPass + " } }";
}

TEST_F(ShadowDrawTests, ASpotLightsAdditionalPassIsShadowedByItsOwnMap)
{
    NewCamera();
    GetGraphicsCaps().noNativeShadowsForSpotLights = true;
    Vantu::Material* material = MaterialFrom(SpotShadowedShader());
    MeshRenderer* plane = NewMeshObject(SquareMesh(2.0f), material, Vector3f(0, 0, 0));
    // A spot light 4 units in front of the plane shining at it, a small cube halfway: its
    // shadow covers the plane out to about 0.44 from the middle, the cone out to 1.07.
    caster = NewMeshObject(BoxMesh(0.2f), material, Vector3f(0, 0, -2));
    light = NewLight(kLightSpot, Vector3f(0, 0, -4));
    light->SetRenderMode(kLightRenderImportant);
    light->GetShadows().m_Type = 1;
    light->GetShadows().m_Strength = 0.6f;
    DrawFrame();
    EXPECT_NEAR(Red(At(0.3f, 0)), 255 * 0.4, 12);
    EXPECT_NEAR(Red(At(0, -0.3f)), 255 * 0.4, 12);
    EXPECT_EQ(Red(At(0.8f, 0)), 255);
    EXPECT_EQ(Red(At(-0.6f, 0.6f)), 255);
    EXPECT_GT(m_Device->GetFrameStats().GetStateStats().shadowCasters, 0);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetTakenCount(), 0);

    // A receiver that takes no shadows, and a light without them, are lit all over.
    plane->SetReceiveShadows(false);
    DrawFrame();
    EXPECT_EQ(Red(At(0.3f, 0)), 255);
    plane->SetReceiveShadows(true);
    light->GetShadows().m_Type = 0;
    DrawFrame();
    EXPECT_EQ(Red(At(0.3f, 0)), 255);
    EXPECT_EQ(m_Device->GetFrameStats().GetStateStats().shadowCasters, 0);
}

// An additional pass that cannot read a shadow map gets none made for it: the spot light lights
// the plane all over and no caster is drawn.
TEST_F(ShadowDrawTests, AnAdditionalPassWithoutShadowSupportWantsNoShadowMap)
{
    NewCamera();
    GetGraphicsCaps().noNativeShadowsForSpotLights = true;
    Vantu::Material* material = MaterialFrom(SpotShadowedShader(false));
    NewMeshObject(SquareMesh(2.0f), material, Vector3f(0, 0, 0));
    caster = NewMeshObject(BoxMesh(0.2f), material, Vector3f(0, 0, -2));
    light = NewLight(kLightSpot, Vector3f(0, 0, -4));
    light->SetRenderMode(kLightRenderImportant);
    light->GetShadows().m_Type = 1;
    DrawFrame();
    EXPECT_EQ(Red(At(0.3f, 0)), 255);
    EXPECT_EQ(m_Device->GetFrameStats().GetStateStats().shadowCasters, 0);
}

// Only the main light's shadows keep casters out of a batch: two casters far outside a shadowed
// spot light's cone draw their one base pass as one batch whether they cast or not.
TEST_F(ShadowDrawTests, AnAdditionalLightsShadowsLeaveCastersOutsideItBatched)
{
    NewCamera();
    Vantu::Material* material = MaterialFrom(SpotShadowedShader());
    NewMeshObject(SquareMesh(2.0f), material, Vector3f(0, 0, 0));
    caster = NewMeshObject(BoxMesh(0.2f), material, Vector3f(0, 0, -2));
    Mesh* corner = BoxMesh(0.1f);
    MeshRenderer* left = NewMeshObject(corner, material, Vector3f(-1.7f, 1.7f, -3.9f));
    MeshRenderer* right = NewMeshObject(corner, material, Vector3f(1.7f, 1.7f, -3.9f));
    light = NewLight(kLightSpot, Vector3f(0, 0, -4));
    light->SetRenderMode(kLightRenderImportant);
    light->GetShadows().m_Type = 1;
    DrawFrame();
    ASSERT_GT(m_Device->GetFrameStats().GetStateStats().shadowCasters, 0);
    int calls[2] = {0, 0};
    for (bool cast : {false, true})
    {
        left->SetCastShadows(cast);
        right->SetCastShadows(cast);
        calls[cast] = DrawFrame();
    }
    EXPECT_EQ(calls[1], calls[0]);
}

// A caster that draws nothing and notes the in-shadow-pass counter each time it is drawn.
class CounterProbe : public BaseRenderer
{
  public:
    CounterProbe(Vantu::Material& material, const Vector3f& position) : BaseRenderer(0), m_Material(material)
    {
        m_TransformInfo.worldMatrix.SetTranslate(position);
        m_TransformInfo.worldAABB = AABB(position, Vector3f(0.2f, 0.2f, 0.2f));
        m_TransformInfo.localAABB = AABB(Vector3f::zero, Vector3f(0.2f, 0.2f, 0.2f));
    }
    void Render(int, const ChannelAssigns&) override { seen.push_back(GetInShadowPassCounter()); }
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    Vantu::Material* GetMaterial(int) const override { return &m_Material; }
    void SetSceneHandle(int h) override { handle = h; }

    Vantu::Material& m_Material;
    std::vector<int> seen;
    int handle = -1;
};

// A second directional light drawn per pixel in the additional pass gets a shadow map of its
// own; the main light's map is rendered inside the in-shadow-pass counter, the others outside.
TEST_F(ShadowDrawTests, ASecondDirectionalLightsAdditionalPassIsShadowedByItsOwnMap)
{
    NewCamera();
    scope->Level().pixelLightCount = 2;
    Vantu::Material* material = MaterialFrom(ShadowedShader(false, true));
    NewMeshObject(SquareMesh(2.0f), material, Vector3f(0, 0, 0));
    caster = NewMeshObject(BoxMesh(0.4f), material, Vector3f(-1, 0, -1));
    // The main light shines straight at the plane, so its shadow lies behind the cube.
    Light* sun = NewDirectionalLight(Vector3f(0, 0, 0), 1, 0.6f);
    sun->SetIntensity(2);
    light = NewDirectionalLight(Vector3f(0, 45, 0), 1, 0.6f);
    light->SetRenderMode(kLightRenderImportant);
    CounterProbe probe(*material, Vector3f(1.5f, -1.5f, -0.5f));
    probe.handle = GetSceneRegistryPtr()->AddRendererToScene(probe);
    DrawFrame();
    GetSceneRegistryPtr()->RemoveRenderer(probe.handle);
    EXPECT_EQ(GetInShadowPassCounter(), 0);
    // Drawn into the main light's map, the other light's map and the view.
    EXPECT_EQ(std::count(probe.seen.begin(), probe.seen.end(), 1), 1);
    EXPECT_GE(std::count(probe.seen.begin(), probe.seen.end(), 0), 2);
    EXPECT_NEAR(Red(At(0.2f, 0)), 255 * 0.4, 12);
    EXPECT_NEAR(Red(At(0.6f, 0.2f)), 255 * 0.4, 12);
    EXPECT_EQ(Red(At(1.5f, 0)), 255);
    EXPECT_EQ(Red(At(0.2f, 1.2f)), 255);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetTakenCount(), 0);

    light->GetShadows().m_Type = 0;
    DrawFrame();
    EXPECT_EQ(Red(At(0.2f, 0)), 255);
}

// On a device that reads shadows in screen space, the directional light's map is collected by
// the receivers' collector passes (here a constant quarter) and the base pass reads that
// texture at its own pixel; the map and the collected texture go back to the pool.
TEST_F(ShadowDrawTests, ADeviceThatReadsShadowsInScreenSpaceGetsThemCollectedByTheReceivers)
{
    GetGraphicsCaps().hasScreenSpaceShadows = true; // the scope restores the capabilities
    auto program = [](const char* keywords, const char* head, const char* color)
    {
        return std::string("SubProgram \"gles \" { ") + keywords +
               " Bind \"vertex\" Vertex SetTexture 0 [_ShadowMapTexture] 2D \"#ifdef VERTEX\nattribute vec4 "
               "_glesVertex; uniform highp mat4 glstate_matrix_mvp; varying highp vec4 v_Clip;\nvoid main() "
               "{ "
               "gl_Position = glstate_matrix_mvp * _glesVertex; v_Clip = gl_Position; }\n#endif\n#ifdef "
               "FRAGMENT\n" +
               head + "\nvarying highp vec4 v_Clip;\nvoid main() { gl_FragColor = " + color +
               "; }\n#endif\n\" } ";
    };
    const std::string fp = " Program \"fp\" { SubProgram \"gles \" { \"\" } } }";
    const std::string text =
        "Shader \"Test/Collected\" { SubShader { Pass { Tags { \"LightMode\"=\"ForwardBase\" } Cull Off "
        "Program \"vp\" { " +
        program("Keywords { \"SHADOWS_OFF\" }", "", "vec4(1.0)") +
        program("Keywords { \"SHADOWS_SCREEN\" }", "uniform highp sampler2D _ShadowMapTexture;",
                "vec4(texture2D(_ShadowMapTexture, v_Clip.xy / v_Clip.w * 0.5 + 0.5).rrr, 1.0)") +
        "}" + fp +
        " Pass { Name \"ShadowCollector\" Tags { \"LightMode\"=\"ShadowCollector\" } Cull Off Program \"vp\" "
        "{ " +
        program("", "", "vec4(0.25)") + "}" + fp +
        " Pass { Name \"ShadowCaster\" Tags { \"LightMode\"=\"ShadowCaster\" } Cull Off Program \"vp\" { " +
        program("", "", "vec4(1.0)") + "}" + fp + " } }";
    NewCamera();
    Vantu::Material* material = MaterialFrom(text);
    NewMeshObject(SquareMesh(2.0f), material, Vector3f(0, 0, 0));
    NewMeshObject(BoxMesh(0.4f), material, Vector3f(-1, 0, -1));
    NewDirectionalLight(Vector3f(0, 45, 0), 1, 0.6f);
    DrawFrame();
    EXPECT_NEAR(Red(At(1.5f, 0)), 64, 2);
    EXPECT_NEAR(Red(At(0.2f, 1.2f)), 64, 2);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetTakenCount(), 0);
}

TEST_F(ShadowDrawTests, WithoutDepthTexturesTheDeviceMakesNoShadows)
{
    NewCamera();
    BuildScene(1, 0.6f);
    GetGraphicsCaps().hasNativeDepthTexture = false;
    EXPECT_FALSE(DeviceSupportsShadows());
    DrawFrame();
    EXPECT_EQ(Red(At(0.2f, 0)), 255);
    EXPECT_EQ(m_Device->GetFrameStats().GetStateStats().shadowCasters, 0);
    EXPECT_TRUE(KeywordOn("SHADOWS_OFF"));
}

TEST_F(ShadowDrawTests, StableFitDrawsTheSameShadowInsideTheFadeSphere)
{
    NewCamera();
    BuildScene(1, 0.6f);
    scope->Level().shadowProjection = 1;
    DrawFrame();
    EXPECT_NEAR(Red(At(0.2f, 0)), 255 * 0.4, 12);
    EXPECT_EQ(Red(At(1.5f, 0)), 255);
}

TEST_F(ShadowDrawTests, KeywordsFollowTheLightTypeShadowTypeAndDevice)
{
    struct Case
    {
        int type, shadowType;
        bool screen, soft;
        int projection;
        bool nativeMaps;
        const char* on[4];
    };
    const Case cases[] = {
        // A hard directional light under stable fit gets split spheres but not soft.
        {1, 1, false, true, 1, false, {"SHADOWS_DEPTH", "SHADOWS_SPLIT_SPHERES"}},
        {1, 1, false, true, 0, false, {"SHADOWS_DEPTH"}},
        // A soft spot light with soft shadows refused.
        {0, 2, false, false, 1, true, {"SHADOWS_DEPTH", "SHADOWS_NATIVE"}},
        {0, 2, false, true, 1, false, {"SHADOWS_DEPTH", "SHADOWS_SOFT"}},
        // A point light never samples natively.
        {2, 2, false, true, 0, true, {"SHADOWS_CUBE", "SHADOWS_SOFT"}},
        {1,
         2,
         true,
         true,
         1,
         true,
         {"SHADOWS_SCREEN", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"}},
    };
    const char* all[] = {"SHADOWS_OFF",  "SHADOWS_DEPTH",         "SHADOWS_SCREEN", "SHADOWS_CUBE",
                         "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"};
    for (const Case& c : cases)
    {
        scope->Level().shadowProjection = c.projection;
        GetGraphicsCaps().hasNativeShadowMap = c.nativeMaps;
        SetShadowsKeywords(c.type, c.shadowType, c.screen, c.soft);
        for (const char* name : all)
        {
            bool expected = false;
            for (const char* on : c.on)
                expected |= on && std::string(on) == name;
            EXPECT_EQ(KeywordOn(name), expected)
                << name << " for type " << c.type << " shadows " << c.shadowType;
        }
        SetNoShadowsKeywords();
        for (const char* name : all)
            EXPECT_EQ(KeywordOn(name), std::string(name) == "SHADOWS_OFF") << name;
    }
}

TEST_F(ShadowDrawTests, SoftShadowsNeedTheQualityLevelAndADeviceThatAllowsThem)
{
    scope->Level().shadows = 2;
    // The 2.0 device refuses soft shadows, the 3.0 device allows them.
    EXPECT_EQ(SoftShadowsEnabled(), m_Device->GetRenderer() != 8);
    GetGraphicsCaps().noSoftShadows = false;
    EXPECT_TRUE(SoftShadowsEnabled());
    scope->Level().shadows = 1;
    EXPECT_FALSE(SoftShadowsEnabled());
    scope->Level().shadows = 2;
    scope->Level().shadowDistance = 0;
    EXPECT_FALSE(SoftShadowsEnabled());
}

// ---- Culling data ----

class ShadowCullTests : public ShadowDrawTests
{
  protected:
    Camera* PerspectiveCamera(float farClip)
    {
        Camera* camera = NewCamera();
        camera->SetOrthographic(false);
        camera->SetFieldOfView(60);
        camera->SetNear(0.5f);
        camera->SetFar(farClip);
        return camera;
    }
};

TEST_F(ShadowCullTests, TheShadowDistanceIsClampedByTheFarClipButTheFadeSphereIsNot)
{
    Camera* camera = PerspectiveCamera(10);
    scope->Level().shadowDistance = 20;
    ShadowCullData data;
    SetupShadowCullData(*camera, camera->GetPosition(), nullptr, 0, false, nullptr, data);
    EXPECT_FLOAT_EQ(data.shadowDistance, 10);
    EXPECT_FLOAT_EQ(data.shadowRangeRatio, 1);
    EXPECT_FALSE(data.useFadeSphere);
    EXPECT_NEAR(data.viewDirection.z, 1, 1e-5f);
    // The far shadow plane lies at the shadow distance in front of the camera (z = -5 + 10).
    EXPECT_NEAR(data.shadowPlanes[5].GetDistanceToPoint(Vector3f(0, 0, 4.9f)), 0.1f, 1e-4f);
    EXPECT_TRUE(IsShadowReceiverInRange(data, AABB(Vector3f(0, 0, 4.5f), Vector3f(0.1f, 0.1f, 0.1f))));
    EXPECT_FALSE(IsShadowReceiverInRange(data, AABB(Vector3f(0, 0, 6), Vector3f(0.1f, 0.1f, 0.1f))));

    // Close fit: (1 - s, far / c, 1 / (0.2 c), -4), type 0.
    float shadow[4], fade[4];
    CalculateShadowFadeParams(*camera, 0.75f, shadow, fade);
    EXPECT_FLOAT_EQ(shadow[0], 0.25f);
    EXPECT_FLOAT_EQ(shadow[1], 1);
    EXPECT_FLOAT_EQ(shadow[2], 0.5f);
    EXPECT_FLOAT_EQ(shadow[3], -4);
    EXPECT_EQ(fade[3], 0);

    // Stable fit: k = (1 - 60 / 180) x 0.4, the sphere from the unclamped distance 20.
    scope->Level().shadowProjection = 1;
    SetupShadowCullData(*camera, camera->GetPosition(), nullptr, 0, false, nullptr, data);
    const float k = (2.0f / 3.0f) * 0.4f;
    EXPECT_TRUE(data.useFadeSphere);
    EXPECT_NEAR(data.fadeRadius, (1 - k) * 20, 1e-4f);
    EXPECT_NEAR(data.fadeCenter.z, -5 + k * 20, 1e-4f);
    CalculateShadowFadeParams(*camera, 0.75f, shadow, fade);
    EXPECT_EQ(fade[3], 1);
    EXPECT_NEAR(shadow[3], -((1 - k) * 20 - 2) / 2, 1e-4f);
}

TEST_F(ShadowCullTests, AnObliqueProjectionGetsShadowPlanesFromItsStandardProjection)
{
    Camera* camera = PerspectiveCamera(30);
    Matrix4x4f oblique = camera->GetProjectionMatrix();
    // Tilt the near plane: the frustum edges no longer meet at the camera.
    oblique.Get(2, 0) = 0.5f;
    camera->SetProjectionMatrix(oblique);
    ShadowCullData data;
    SetupShadowCullData(*camera, camera->GetPosition(), nullptr, 0, false, nullptr, data);
    Matrix4x4f standard, expected;
    standard.SetPerspective(60, camera->GetAspect(), 0.5f, 30);
    MultiplyMatrices4x4(&standard, &camera->GetWorldToCameraMatrix(), &expected);
    EXPECT_TRUE(CompareApproximately(data.shadowClip, expected, 1e-4f));
    camera->ResetProjectionMatrix();
    SetupShadowCullData(*camera, camera->GetPosition(), nullptr, 0, false, nullptr, data);
    EXPECT_TRUE(CompareApproximately(data.shadowClip, camera->GetWorldToClipMatrix(), 1e-6f));
}

TEST_F(ShadowCullTests, CullPlanesKeepEveryCasterThatCanShadowTheViewAndNeverExceedTen)
{
    Camera* camera = PerspectiveCamera(10);
    ShadowCullData data;
    SetupShadowCullData(*camera, camera->GetPosition(), nullptr, 0, false, nullptr, data);
    struct Case
    {
        int type;
        Vector3f vector;
        Vector3f inside, outside;
    };
    // The view runs from z = -4.5 to z = 5 around the z axis.
    const Case cases[] = {
        // Shining down -y: a caster far above the view still shadows it; one beside it does not.
        {kLightDirectional, Vector3f(0, -1, 0), Vector3f(0, 50, 0), Vector3f(40, 0, 0)},
        // Shining along +z from behind the camera.
        {kLightDirectional, Vector3f(0, 0, 1), Vector3f(0, 0, -30), Vector3f(0, 0, 30)},
        // A point light above the view: between it and the view casts, behind it does not.
        {kLightPoint, Vector3f(0, 20, 0), Vector3f(0, 10, 0), Vector3f(0, 30, 0)},
    };
    const bool noSkip[6] = {};
    for (const Case& c : cases)
    {
        ShadowCullPlanes planes;
        SetupShadowCullPlanes(data.shadowPlanes, data.shadowClipInverse, data.position, 1,
                              data.shadowRangeRatio, c.type, c.vector, noSkip, planes);
        EXPECT_GT(planes.count, 0);
        EXPECT_LE(planes.count, 10);
        const Vector3f small(0.1f, 0.1f, 0.1f);
        EXPECT_FALSE(IsBoxOutsidePlanes(AABB(c.inside, small), planes.planes, planes.count)) << c.type;
        EXPECT_TRUE(IsBoxOutsidePlanes(AABB(c.outside, small), planes.planes, planes.count)) << c.type;
        EXPECT_FALSE(IsBoxOutsidePlanes(AABB(Vector3f(0, 0, 2), small), planes.planes, planes.count));
    }
    // A point light exactly on the left plane adds it but makes no edge plane from it.
    const Plane& left = data.shadowPlanes[0];
    const Vector3f onLeft = Vector3f(0, 0, 2) - left.normal * left.GetDistanceToPoint(Vector3f(0, 0, 2));
    ShadowCullPlanes planes;
    SetupShadowCullPlanes(data.shadowPlanes, data.shadowClipInverse, data.position, 1, data.shadowRangeRatio,
                          kLightPoint, onLeft, noSkip, planes);
    EXPECT_EQ(planes.count, 6);
    // Directional light straight along the view direction: the four side edges are parallel to
    // it in no case, but no more than ten planes come out in total.
    SetupShadowCullPlanes(data.shadowPlanes, data.shadowClipInverse, data.position, 1, data.shadowRangeRatio,
                          kLightDirectional, Normalize(Vector3f(0.3f, 0.2f, 1)), noSkip, planes);
    EXPECT_LE(planes.count, 10);
}

TEST_F(ShadowCullTests, CasterCandidatesFollowFlagsMasksAndLayerDistances)
{
    Camera* camera = PerspectiveCamera(100);
    Vantu::Material* material = MaterialFrom(ShadowedShader());
    MeshRenderer* renderer = NewMeshObject(SquareMesh(0.5f), material, Vector3f(0, 0, 0));
    ShadowCullData data;
    SetupShadowCullData(*camera, camera->GetPosition(), nullptr, 0, false, nullptr, data);
    SceneEntry entry;
    entry.renderer = renderer;
    entry.layer = 3;
    const AABB near(Vector3f(0, 0, 5), Vector3f(1, 1, 1)), far(Vector3f(0, 0, 60), Vector3f(1, 1, 1));
    ShadowCasterContext context{&data, false, 0xFFFFFFFFu};
    EXPECT_TRUE(IsShadowCasterCandidate(context, entry, far)); // distance 0 never rejects
    data.layerCullDistances[3] = 20;
    EXPECT_TRUE(IsShadowCasterCandidate(context, entry, near));
    EXPECT_FALSE(IsShadowCasterCandidate(context, entry, far));
    data.layerCullSpherical = true;
    EXPECT_FALSE(IsShadowCasterCandidate(context, entry, far));
    EXPECT_TRUE(IsShadowCasterCandidate(context, entry, near));
    context.cullingMask = ~(1u << 3);
    EXPECT_FALSE(IsShadowCasterCandidate(context, entry, near));
    context.cullingMask = 0xFFFFFFFFu;
    // A lightmapped renderer is skipped only when the exclude flag is set.
    renderer->SetLightmapIndexInt(2);
    EXPECT_TRUE(IsShadowCasterCandidate(context, entry, near));
    context.excludeLightmapped = true;
    EXPECT_FALSE(IsShadowCasterCandidate(context, entry, near));
    context.excludeLightmapped = false;
    renderer->SetCastShadows(false);
    EXPECT_FALSE(IsShadowCasterCandidate(context, entry, near));
}

TEST_F(ShadowCullTests, OnlySlotsWithACasterPassMakePartsAndOnlyCastersInViewGrowTheBounds)
{
    Camera* camera = PerspectiveCamera(100);
    Vantu::Material* withPass = MaterialFrom(ShadowedShader());
    Vantu::Material* without = MaterialFrom(RendererTest::ColorShader("Test/NoCaster", "vec4(1.0)"));
    MeshRenderer* both = NewMeshObject(SquareMesh(0.5f), withPass, Vector3f(0, 0, 0));
    both->SetMaterialCount(2);
    both->SetMaterial(without, 0);
    both->SetMaterial(withPass, 1);
    NewMeshObject(SquareMesh(0.5f), without, Vector3f(1, 0, 0));
    // Outside the view, yet in the light's way.
    NewMeshObject(SquareMesh(0.5f), withPass, Vector3f(0, 30, 2));
    Light* sun = NewDirectionalLight(Vector3f(90, 0, 0), 1, 1);
    GetRenderPipelineInterface().UpdateChangedRenderers();
    CullOutput output;
    camera->Cull(output);
    ShadowVisibleList lists;
    CullShadowCasters(*sun, output.shadowCullData, false, lists);
    MinMaxAABB bounds;
    dynamic_array<ShadowCaster> casters(kMemTempAlloc);
    dynamic_array<ShadowCasterPart> parts(kMemTempAlloc);
    GenerateShadowCasterParts(*sun, output.shadowCullData, lists, bounds, casters, parts);
    ASSERT_EQ(casters.size(), 2u);
    ASSERT_EQ(parts.size(), 2u);
    const ShadowCaster& two = casters[0].entry->renderer == both ? casters[0] : casters[1];
    ASSERT_EQ(two.entry->renderer, both);
    ASSERT_EQ(two.endPart - two.firstPart, 1);
    EXPECT_EQ(parts[size_t(two.firstPart)].subsetIndex, both->GetSubsetIndex(1));
    EXPECT_EQ(parts[size_t(two.firstPart)].material, withPass);
    // Only the caster in view grows the bounds.
    EXPECT_NEAR(bounds.m_Max.y, 0.5f, 1e-4f);
    for (const ShadowCaster& c : casters)
        EXPECT_EQ(c.visibleMask, 1u);
}

TEST_F(ShadowCullTests, CasterDrawingCountsOnlyThePartsWithTheBitBeyondItsStackRoom)
{
    Camera* camera = PerspectiveCamera(100);
    NewMeshObject(SquareMesh(0.5f), MaterialFrom(ShadowedShader()), Vector3f(0, 0, 0));
    Light* sun = NewDirectionalLight(Vector3f(90, 0, 0), 1, 1);
    GetRenderPipelineInterface().UpdateChangedRenderers();
    CullOutput output;
    camera->Cull(output);
    ShadowVisibleList lists;
    CullShadowCasters(*sun, output.shadowCullData, false, lists);
    MinMaxAABB bounds;
    dynamic_array<ShadowCaster> casters(kMemTempAlloc);
    dynamic_array<ShadowCasterPart> parts(kMemTempAlloc);
    GenerateShadowCasterParts(*sun, output.shadowCullData, lists, bounds, casters, parts);
    ASSERT_EQ(casters.size(), 1u);
    // 200 casters of the one part (more than the items kept on the stack); every fourth lacks bit 1.
    const ShadowCaster one = casters[0];
    for (int i = 1; i < 200; ++i)
        casters.push_back(one);
    for (size_t i = 0; i < casters.size(); ++i)
        casters[i].visibleMask = i % 4 ? 3u : 1u;
    int32_t& drawn = GetGfxDevice()->GetFrameStats().GetStateStats().shadowCasters;
    const int32_t before = drawn;
    RenderShadowCasters(1, casters, parts, output.shadowCullData);
    EXPECT_EQ(drawn - before, 150);
}

TEST_F(ShadowCullTests, ADirectionalLightLooksAlongItsBackAxisAndAsksTheOcclusionQueryWithData)
{
    Camera* camera = PerspectiveCamera(100);
    Vantu::Material* withPass = MaterialFrom(ShadowedShader());
    NewMeshObject(SquareMesh(0.5f), withPass, Vector3f(0, 0, 0));
    // Far behind the camera: outside the light's caster planes.
    MeshRenderer* behind = NewMeshObject(SquareMesh(0.5f), withPass, Vector3f(0, 0, -300));
    Light* sun = NewDirectionalLight(Vector3f(90, 0, 0), 1, 1);
    GetRenderPipelineInterface().UpdateChangedRenderers();
    CullOutput output;
    camera->Cull(output);
    // Turned 90 degrees about x the light shines down: its local (0, 0, -1) points up.
    const CullSetup setup = ShadowCasterCullSetup(*sun, output.shadowCullData);
    EXPECT_NEAR(setup.lightDirection.x, 0, 1e-5f);
    EXPECT_NEAR(setup.lightDirection.y, 1, 1e-5f);
    EXPECT_NEAR(setup.lightDirection.z, 0, 1e-5f);
    EXPECT_EQ(setup.layerCullMode, kLayerCullNone);
    auto listed = [&](const ShadowVisibleList& lists)
    {
        int count = 0;
        bool sawBehind = false;
        for (int l = 0; l < kCullListCount; ++l)
            for (int32_t i : lists[l])
            {
                ++count;
                sawBehind |= output.setup.lists[l].entries[i].renderer == behind;
            }
        return std::make_pair(count, sawBehind);
    };
    ShadowVisibleList lists;
    CullShadowCasters(*sun, output.shadowCullData, false, lists);
    EXPECT_EQ(listed(lists), std::make_pair(1, false));
    // With occlusion data the kit chooses the casters (here: every box it is given) instead of
    // the planes.
    output.setup.useOcclusion = true;
    CullShadowCasters(*sun, output.shadowCullData, false, lists);
    EXPECT_EQ(listed(lists), std::make_pair(2, true));
}

TEST_F(ShadowCullTests, StableFitCascadesDropCastersOutsideTheirSpheres)
{
    Camera* camera = PerspectiveCamera(100);
    scope->Level().shadowProjection = 1;
    ShadowCullData data;
    SetupShadowCullData(*camera, camera->GetPosition(), nullptr, 0, false, nullptr, data);
    ShadowCascade cascades[4];
    for (int i = 0; i < 4; ++i)
    {
        cascades[i].inUse = true;
        cascades[i].sphereCenter = Vector3f(0, 0, -5 + float(2 << (2 * i)));
        cascades[i].sphereRadius = float(1 << (2 * i));
        cascades[i].splitNear = i == 0 ? 0.5f : float(2 << (2 * i)) - float(1 << (2 * i));
        cascades[i].splitFar = float(2 << (2 * i)) + float(1 << (2 * i));
    }
    // The camera is at z = -5: the first sphere is around z = -3, the last around z = 123.
    AABB farBox(Vector3f(0, 0, 115), Vector3f(0.5f, 0.5f, 0.5f)),
        nearBox(Vector3f(0.5f, 0, -3), Vector3f(0.2f, 0.2f, 0.2f));
    dynamic_array<ShadowCaster> casters(kMemTempAlloc);
    ASSERT_TRUE(casters.resize(2));
    casters[0].bounds = &farBox;
    casters[1].bounds = &nearBox;
    // Light shining down -y: light-space x-y is the world x-z plane.
    Matrix4x4f rotation;
    rotation.SetIdentity();
    rotation.Get(1, 1) = 0, rotation.Get(2, 1) = -1, rotation.Get(1, 2) = 1, rotation.Get(2, 2) = 0;
    CullCascadedShadowCasters(casters, cascades, 4, rotation, Vector3f(0, -1, 0), data);
    EXPECT_EQ(casters[0].visibleMask & 0x7u, 0u);
    EXPECT_EQ(casters[1].visibleMask & 1u, 1u);
    // Close fit with one cascade leaves every mask alone.
    scope->Level().shadowProjection = 0;
    casters[0].visibleMask = 1;
    CullCascadedShadowCasters(casters, cascades, 1, rotation, Vector3f(0, -1, 0), data);
    EXPECT_EQ(casters[0].visibleMask, 1u);
}

// Under stable fit a point-like light casts shadows only when its sphere reaches the fade sphere
// and its bounds may receive shadows, though its nearest depth lies within the shadow distance.
TEST_F(ShadowCullTests, UnderTheFadeSphereOnlyLightsReachingItCastShadows)
{
    Camera* camera = PerspectiveCamera(100);
    scope->Level().shadowDistance = 20;
    struct Case
    {
        int projection;
        Vector3f position;
        bool shadows;
    } cases[] = {
        // The fade sphere is centred 5.33 ahead of the camera with radius 14.67.
        {1, Vector3f(0, 0, 16), true},
        {1, Vector3f(10.5f, 0, 16), false},
        {0, Vector3f(10.5f, 0, 16), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.projection << " " << c.position.x);
        scope->Level().shadowProjection = c.projection;
        Light* light = RendererDrawFixture::NewLight(kLightPoint, c.position);
        light->SetRange(2);
        GetRenderPipelineInterface().UpdateChangedRenderers();
        CullOutput output;
        camera->Cull(output);
        ASSERT_EQ(output.activeLights.lights.size(), 1u);
        EXPECT_TRUE(output.activeLights.lights[0].onScreen);
        EXPECT_EQ(output.activeLights.lights[0].castsShadows, c.shadows);
        light->GetGameObject()->Deactivate(0);
    }
}

TEST_F(ShadowCullTests, DepthKeysClampBehindTheNearPlaneAndBeyondTheFarPlane)
{
    Camera* camera = PerspectiveCamera(10);
    const Matrix4x4f& clip = camera->GetWorldToClipMatrix();
    EXPECT_EQ(ShadowCasterDepthKey(clip, Vector3f(0, 0, -4.8f)), 0u);
    EXPECT_EQ(ShadowCasterDepthKey(clip, Vector3f(0, 0, 20)), 0x3fffu);
    const uint32_t nearer = ShadowCasterDepthKey(clip, Vector3f(0, 0, -3));
    EXPECT_LT(nearer, ShadowCasterDepthKey(clip, Vector3f(0, 0, 3)));
}

// RenderShadowMap called directly with one camera's cull, for each kind of light.
class ShadowMapTests : public ShadowCullTests
{
  protected:
    void SetUp() override
    {
        ShadowCullTests::SetUp();
        camera = PerspectiveCamera(20);
        material = MaterialFrom(ShadowedShader());
        NewMeshObject(SquareMesh(0.5f), material, Vector3f(0, 0, 0));
    }
    Light* NewLight(int type, const Vector3f& position, const Vector3f& euler)
    {
        GameObject* go = NewGameObject("light", nullptr, {}, false);
        go->GetTransform()->SetPosition(position);
        go->GetTransform()->SetLocalEulerAngles(euler);
        Light* light = MakeReset<Light>(ClassID_Light);
        go->AddComponentInternal(light);
        light->SetType(type);
        light->SetRange(20);
        light->GetShadows().m_Type = 1;
        go->Activate();
        return light;
    }
    RenderTexture* Render(Light& light, const MinMaxAABB& receivers, Matrix4x4f matrices[4])
    {
        GetRenderPipelineInterface().UpdateChangedRenderers();
        camera->Cull(output);
        static_cast<ShadowCullData&>(info) = output.shadowCullData;
        ActiveLight active;
        active.light = &light;
        active.screenRect = Rectf(0, 0, 1, 1);
        return RenderShadowMap(info, active, receivers, matrices);
    }
    Camera* camera = nullptr;
    Vantu::Material* material = nullptr;
    CullOutput output;
    ShadowCascadeInfo info;
    const MinMaxAABB plane{Vector3f(-2, -2, 1), Vector3f(2, 2, 1)};
};

TEST_F(ShadowMapTests, ASpotLightGetsADepthMapAndAPerspectiveShadowMatrix)
{
    Light* spot = NewLight(kLightSpot, Vector3f(0, 0, -3), Vector3f::zero);
    Matrix4x4f matrices[4];
    RenderTexture* map = Render(*spot, plane, matrices);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->GetColorFormat() == kRTFormatShadowMap || map->GetColorFormat() == kRTFormatDepth);
    EXPECT_EQ(map->GetWidth(), map->GetHeight());
    // A point on the spot's axis lands in the middle of the map.
    const Vector3f p(0, 0, 2);
    const float w = matrices[0].Get(3, 2) * p.z + matrices[0].Get(3, 3);
    const Vector3f t = matrices[0].MultiplyPoint3(p) / w;
    EXPECT_NEAR(t.x, 0.5f, 1e-4f);
    EXPECT_NEAR(t.y, 0.5f, 1e-4f);
    EXPECT_GT(m_Device->GetFrameStats().GetStateStats().shadowCasters, 0);
    GetTemporaryRenderTexturePool()->ReleaseTempBuffer(map);
}

TEST_F(ShadowMapTests, WhatCannotBeMadeReturnsNullAndKeepsNoTexture)
{
    Light* point = NewLight(kLightPoint, Vector3f(0, 0, -3), Vector3f::zero);
    Light* spot = NewLight(kLightSpot, Vector3f(0, 0, -3), Vector3f::zero);
    TemporaryRenderTexturePool& pool = *GetTemporaryRenderTexturePool();
    Matrix4x4f matrices[4];
    // A point light draws into a cube map of six faces.
    RenderTexture* cube = Render(*point, plane, matrices);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetDimension(), kTexDimCUBE);
    pool.ReleaseTempBuffer(cube);
    const int taken = pool.GetTakenCount();
    // Without cube maps, with empty receivers, or with no caster there is no map.
    GetGraphicsCaps().hasRenderToCubemap = false;
    EXPECT_EQ(Render(*point, plane, matrices), nullptr);
    GetGraphicsCaps().hasRenderToCubemap = true;
    EXPECT_EQ(Render(*spot, MinMaxAABB(), matrices), nullptr);
    material->SetShader(static_cast<Shader*>(nullptr));
    EXPECT_EQ(Render(*spot, plane, matrices), nullptr);
    EXPECT_EQ(pool.GetTakenCount(), taken);
}

TEST_F(ShadowMapTests, TheMemoryBudgetCountsUploadedTexturesBesideRenderTargets)
{
    Light* spot = NewLight(kLightSpot, Vector3f(0, 0, -3), Vector3f::zero);
    Matrix4x4f matrices[4];
    GraphicsCapabilities& caps = GetGraphicsCaps();
    struct RestoreMemory
    {
        float& memory;
        float saved;
        ~RestoreMemory() { memory = saved; }
    } restore{caps.videoMemoryMB, caps.videoMemoryMB};
    // One megabyte above what the render targets take: room for a small map.
    const int megabytes = int(RenderTexture::GetRenderTextureMemory() / (1024 * 1024)) + 1;
    caps.videoMemoryMB = float(megabytes);
    RenderTexture* map = Render(*spot, plane, matrices);
    ASSERT_NE(map, nullptr);
    GetTemporaryRenderTexturePool()->ReleaseTempBuffer(map);
    // A texture as large as the whole video memory leaves no room at all.
    std::vector<uint8_t> pixels(size_t(megabytes) * 1024 * 1024, 0);
    const TextureID texture = m_Device->CreateTextureID();
    m_Device->UploadTexture2D(texture, kTexDim2D, pixels.data(), int(pixels.size()), 512, 512 * megabytes, 4,
                              1, 0);
    EXPECT_EQ(Render(*spot, plane, matrices), nullptr);
    m_Device->DeleteTexture(texture);
}

TEST_F(ShadowMapTests, ADirectionalLightGetsOneCascadeOnTheseDevices)
{
    Light* sun = NewLight(kLightDirectional, Vector3f::zero, Vector3f(0, 20, 0));
    scope->Level().shadowCascades = 4;
    Matrix4x4f matrices[4];
    RenderTexture* map = Render(*sun, plane, matrices);
    ASSERT_NE(map, nullptr);
    // Both OpenGL ES devices make one cascade; the cascades above it stay zero.
    EXPECT_EQ(info.cascadeCount, 1);
    EXPECT_EQ(matrices[1].Get(0, 0), 0);
    EXPECT_FALSE(CompareApproximately(matrices[0], Matrix4x4f(), 1e-6f));
    // Splits beyond the one cascade grow by 1.1 a step; the unused spheres stay at -infinity.
    EXPECT_NEAR(info.splitDistances[2], info.splitDistances[1] * 1.1f, 1e-4f);
    EXPECT_EQ(info.splitSpheres[0][3], 1e18f);
    EXPECT_EQ(info.splitSpheres[1][3], -std::numeric_limits<float>::infinity());
    GetTemporaryRenderTexturePool()->ReleaseTempBuffer(map);
}

// The built-in blur shaders, found by name through the script mapper.
class ShadowBlurTests : public ShadowDrawTests
{
  protected:
    void SetUp() override
    {
        ShadowDrawTests::SetUp();
        mapper = static_cast<ScriptMapper*>(Make(ClassID_ScriptMapper));
        GlobalManagerTable::SetSlot(kScriptMapperSlot, mapper);
    }
    void TearDown() override
    {
        GlobalManagerTable::SetSlot(kScriptMapperSlot, nullptr);
        ShadowDrawTests::TearDown();
    }
    void AddBuiltinShader(const char* file, const char* name)
    {
        std::ifstream in(std::string(VANTU_CONTENT_SOURCES) + "/Shaders/" + file);
        std::stringstream text;
        text << in.rdbuf();
        Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
        ASSERT_TRUE(shader->SetScript(text.str())) << file;
        ASSERT_TRUE(shader->IsSupported()) << file;
        mapper->AddShader(shader, name);
    }
    // A camera-sized collected texture: shadow term 0.5, depth 0.
    RenderTexture* Collected()
    {
        RenderTexture* source =
            GetTemporaryRenderTexturePool()->GetTempBuffer(-1, -1, 0, kRTFormatARGB32, 0, 1, 1);
        EXPECT_TRUE(RenderTexture::SetActive(source));
        const float color[4] = {0.5f, 0, 0, 1};
        m_Device->Clear(1, color, 1, 0);
        return source;
    }
    ScriptMapper* mapper = nullptr;
};

TEST_F(ShadowBlurTests, TheRotatedBlurSpreadsFourFifthsOfTheSoftnessAndThePlainBlurAllOfIt)
{
    Camera* camera = NewCamera();
    AddBuiltinShader("Shadow-ScreenBlur.shader", "Hidden/Shadow-ScreenBlur");
    DrawFrame(); // makes the camera current, with its 32 x 32 viewport
    TemporaryRenderTexturePool& pool = *GetTemporaryRenderTexturePool();
    RenderTexture* source = Collected();
    const float texel = source->GetTexelSizeX();
    const int taken = pool.GetTakenCount();
    RenderTexture* blurred = BlurScreenShadowMap(source, 0, camera->GetFar(), 4, 1);
    ASSERT_NE(blurred, nullptr);
    EXPECT_NE(blurred, source);
    // The source went back to the pool; the result is taken instead.
    EXPECT_EQ(pool.GetTakenCount(), taken);
    // A uniform term stays what it was.
    RenderTexture::SetActive(blurred); // false when it is active already
    uint8_t rgba[4] = {};
    ASSERT_TRUE(m_Device->CaptureScreenshot(16, 16, 1, 1, rgba));
    EXPECT_NEAR(rgba[0], 128, 3);
    // Without the rotated shader the plain blur takes the whole softness (screen factor 1).
    Vantu::Material* plain = GetShadowBlurMaterialForTests(false);
    ASSERT_NE(plain, nullptr);
    EXPECT_NEAR(plain->GetColor(FastPropertyName("_BlurOffsets0").index).r, -0.957152f * 4 * texel, 1e-6f);
    EXPECT_EQ(GetShadowBlurMaterialForTests(true), nullptr);
    pool.ReleaseTempBuffer(blurred);

    // The rotated shader is looked for again and, once found, used with 0.8 of the softness.
    AddBuiltinShader("Shadow-ScreenBlurRotated.shader", "Hidden/Shadow-ScreenBlurRotated");
    blurred = BlurScreenShadowMap(Collected(), 0, camera->GetFar(), 4, 1);
    Vantu::Material* rotated = GetShadowBlurMaterialForTests(true);
    ASSERT_NE(rotated, nullptr);
    EXPECT_NEAR(rotated->GetColor(FastPropertyName("_BlurOffsets0").index).r, -0.957152f * 3.2f * texel,
                1e-6f);
    RenderTexture::SetActive(blurred); // false when it is active already
    ASSERT_TRUE(m_Device->CaptureScreenshot(16, 16, 1, 1, rgba));
    EXPECT_NEAR(rgba[0], 128, 3);
    RenderTexture::SetActive(nullptr);
    pool.ReleaseTempBuffer(blurred);
}

TEST_F(ShadowBlurTests, TheCollectShadowsShaderBuildsOnTheDevice)
{
    AddBuiltinShader("Internal-PrePassCollectShadows.shader", "Hidden/Internal-PrePassCollectShadows");
    EXPECT_NE(mapper->FindShader("Hidden/Internal-PrePassCollectShadows"), nullptr);
}

// ---- Sizes, splits and the blur ----

TEST(ShadowMapSizeTests, SizesFollowTheViewTheLightAndTheMemory)
{
    GraphicsCapabilities& caps = GetGraphicsCaps();
    const GraphicsCapabilities saved = caps;
    caps.maxRenderTextureSize = caps.maxCubeMapSize = 16384;
    struct Case
    {
        int type;
        float w, h, sx, sy;
        int shift;
        float memory;
        int size;
    };
    const Case cases[] = {
        {kLightDirectional, 1136, 640, 1, 1, 0, 256, 2048},
        {kLightDirectional, 1136, 640, 1, 1, 0, 512, 4096},
        {kLightDirectional, 1136, 640, 1, 1, 3, 256, 1024},
        {kLightSpot, 1024, 768, 0.1f, 0.1f, 0, 256, 256},
        {kLightSpot, 100, 100, 0.01f, 0.01f, 0, 256, 16},
        {kLightPoint, 1024, 768, 1, 1, 0, 256, 512},
        {kLightArea, 1024, 768, 1, 1, 0, 256, 128},
    };
    for (const Case& c : cases)
    {
        caps.videoMemoryMB = c.memory;
        EXPECT_EQ(CalculateShadowMapSize(c.type, c.w, c.h, c.sx, c.sy, c.shift), c.size)
            << c.type << " " << c.w;
    }
    caps.videoMemoryMB = 512;
    caps.maxRenderTextureSize = 2048;
    EXPECT_EQ(CalculateShadowMapSize(kLightDirectional, 1136, 640, 1, 1, 0), 2048);
    caps = saved;
}

TEST(ShadowMapSizeTests, CascadeSplitsDivideTheShadowRange)
{
    struct Case
    {
        int count;
        float fractions[5];
    };
    const Case cases[] = {{1, {0, 1}}, {2, {0, 1.0f / 3, 1}}, {4, {0, 1.0f / 15, 0.2f, 7.0f / 15, 1}}};
    for (const Case& c : cases)
    {
        float distances[5], fractions[5];
        CalculateCascadeSplits(1, 31, c.count, distances, fractions);
        for (int i = 0; i <= c.count; ++i)
        {
            EXPECT_NEAR(fractions[i], c.fractions[i], 1e-6f) << c.count << " " << i;
            EXPECT_NEAR(distances[i], 1 + 30 * c.fractions[i], 1e-5f) << c.count << " " << i;
        }
    }
}

TEST(ShadowMapSizeTests, TheBlurScreenFactorStaysBetweenOneAndTwo)
{
    EXPECT_FLOAT_EQ(ShadowBlurScreenFactor(480, 320), 1);
    EXPECT_FLOAT_EQ(ShadowBlurScreenFactor(800, 600), (800.0f / 640) * (600.0f / 480));
    EXPECT_FLOAT_EQ(ShadowBlurScreenFactor(1136, 640), 2);
}
} // namespace
