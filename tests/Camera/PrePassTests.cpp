// The prepass lighting path on Mesa, with the built-in hidden shaders of Content/ and the light
// volume meshes of the content tool: a lit sphere as the forward path lights it, a point light
// reaching only its range, objects without a prepass subshader drawn forward, the fallback to
// forward; the stencil layer table; the camera's depth and depth-normals textures read back.
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "Core/Objects/GameObjectTestSupport.h"
#include "Player/Serialize/SerializeTestSupport.h"
#include "Rendering/RendererTestSupport.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TemporaryRenderTexturePool.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Tools/ContentTool/PrimitiveMeshes.h"

namespace
{
const bool g_PrePassRealClasses =
    UseRealClassForTests(ClassID_Camera, &RegisterClass_Camera) &&
    UseRealClassForTests(ClassID_TextAsset, &RegisterClass_TextAsset) &&
    UseRealClassForTests(ClassID_Shader, &RegisterClass_Shader) &&
    UseRealClassForTests(ClassID_Material, &RegisterClass_Material) &&
    UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh) &&
    UseRealClassForTests(ClassID_Renderer, &RegisterClass_Renderer) &&
    UseRealClassForTests(ClassID_MeshRenderer, &RegisterClass_MeshRenderer) &&
    UseRealClassForTests(ClassID_MeshFilter, &RegisterClass_MeshFilter) &&
    UseRealClassForTests(ClassID_Light, &RegisterClass_Light) &&
    UseRealClassForTests(ClassID_RenderTexture, &RegisterClass_RenderTexture) &&
    UseRealClassForTests(ClassID_ScriptMapper, &RegisterClass_ScriptMapper) &&
    UseRealClassForTests(ClassID_QualitySettings, &RegisterClass_QualitySettings) &&
    UseRealClassForTests(ClassID_Texture2D, &RegisterClass_Texture2D);

using Vantu::GameObject;

int Channel(uint32_t pixel, int c)
{
    return int((pixel >> (8 * c)) & 0xFF);
}

std::string ReadContentShader(const char* file)
{
    std::ifstream in(std::string(VANTU_CONTENT_SOURCES) + "/Shaders/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// GLSL of one pass: `vertex` and `fragment` are the bodies of the two main functions; the
// vertex stage has n (world normal) and clip (clip position), both stages v_A and v_B.
std::string Pass(const char* lightMode, const char* state, const char* vertex, const char* fragment)
{
    return std::string("Pass { Tags { \"LightMode\"=\"") + lightMode + "\" } " + state +
           " Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex Bind \"normal\" Normal "
           "\"#ifdef VERTEX\nattribute vec4 _glesVertex; attribute vec3 _glesNormal;\nuniform highp mat4 "
           "glstate_matrix_mvp; uniform highp mat4 _Object2World;\nuniform highp vec4 _LightColor0; uniform "
           "highp vec4 _WorldSpaceLightPos0;\nvarying highp vec4 v_A; varying highp vec4 v_B;\nvoid main() { "
           "highp vec4 clip = glstate_matrix_mvp * _glesVertex; gl_Position = clip; highp vec3 n = "
           "normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz); " +
           vertex +
           " }\n#endif\n#ifdef FRAGMENT\nvarying highp vec4 v_A; varying highp vec4 v_B;\nuniform sampler2D "
           "_LightBuffer; uniform highp sampler2D _CameraDepthTexture; uniform sampler2D "
           "_CameraDepthNormalsTexture; uniform sampler2D _CameraNormalsTexture;\nvoid main() { " +
           fragment + " }\n#endif\n\" } } Program \"fp\" { SubProgram \"gles \" { \"\" } } }";
}

const char* const kScreenPosition = "v_B = vec4((clip.xy + clip.ww) * 0.5, 0.0, clip.w);";

// The prepass form of the forward test shader: normals in the base pass, the light buffer (2^-light
// of twice the light) in the final pass.
std::string PrePassLitShader()
{
    const std::string base =
        Pass("PrePassBase", "", "v_A = vec4(n * 0.5 + 0.5, 1.0);", "gl_FragColor = v_A;");
    const std::string final = Pass("PrePassFinal", "ZWrite Off ZTest LEqual", kScreenPosition,
                                   "highp vec4 light = -log2(texture2D(_LightBuffer, v_B.xy / v_B.w)); "
                                   "gl_FragColor = vec4(light.rgb * 0.5, 1.0);");
    return "Shader \"Test/PrePassLit\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } " + base + final +
           " } }";
}

// The same with a pass that casts shadows.
std::string PrePassCasterShader()
{
    std::string text = PrePassLitShader();
    const std::string caster = Pass("ShadowCaster", "Cull Off ZWrite On ZTest LEqual", "v_A = vec4(0.0);",
                                    "gl_FragColor = vec4(1.0);");
    text.insert(text.size() - 4, caster);
    return text;
}

std::string ForwardLitShader()
{
    return "Shader \"Test/ForwardLit\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } " +
           Pass("ForwardBase", "",
                "v_A = vec4(_LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)), 1.0);",
                "gl_FragColor = v_A;") +
           " } }";
}

// The prepass lit shader whose caster pass writes, for a point light's cube, the distance from
// the light over its range in four 8-bit steps.
std::string PrePassCubeCasterShader()
{
    std::string text = PrePassLitShader();
    const std::string caster =
        "Pass { Name \"ShadowCaster\" Tags { \"LightMode\"=\"ShadowCaster\" } Cull Off ZWrite On ZTest "
        "LEqual "
        "Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex \"#ifdef VERTEX\nattribute vec4 "
        "_glesVertex;\nuniform highp mat4 glstate_matrix_mvp; uniform highp mat4 _Object2World;\nvarying "
        "highp vec3 v_World;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; v_World = "
        "(_Object2World * _glesVertex).xyz; }\n#endif\n#ifdef FRAGMENT\nuniform highp vec4 "
        "_LightPositionRange;\nvarying highp vec3 v_World;\nvoid main() { highp float d = length(v_World - "
        "_LightPositionRange.xyz) * _LightPositionRange.w; highp vec4 e = fract(vec4(1.0, 255.0, 65025.0, "
        "16581375.0) * d); e -= e.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0); gl_FragColor = e; "
        "}\n#endif\n\" } } Program \"fp\" { SubProgram \"gles \" { \"\" } } }";
    text.insert(text.size() - 4, caster);
    return text;
}

class PrePassDrawTests : public RendererDrawFixture
{
  protected:
    void SetUp() override
    {
        RendererDrawFixture::SetUp();
        InitializeShaderSystem();
        // The player computes this once its device is up; the fixture makes its device itself.
        m_SavedPrePassSupport = GetGraphicsCaps().supportsPrePassLighting;
        ComputePrePassSupport(GetGraphicsCaps());
        if (!GetTemporaryRenderTexturePool())
        {
            CreateTemporaryRenderTexturePool();
            m_OwnPool = true;
        }
        m_SavedMapper = GlobalManagerTable::GetSlot(kScriptMapperSlot);
        m_Mapper = static_cast<ScriptMapper*>(Make(ClassID_ScriptMapper));
        GlobalManagerTable::SetSlot(kScriptMapperSlot, m_Mapper);
        for (const char* file : {"Internal-PrePassLighting.shader", "Internal-PrePassCollectShadows.shader",
                                 "Camera-DepthTexture.shader", "Camera-DepthNormalTexture.shader",
                                 "Internal-CombineDepthNormals.shader"})
        {
            Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
            ASSERT_TRUE(shader->SetScript(ReadContentShader(file))) << file;
            ASSERT_TRUE(shader->IsSupported()) << file;
            m_Mapper->AddShader(shader, shader->GetShaderName());
        }
        for (const char* name : {"icosahedron", "icosphere", "pyramid"})
        {
            MeshGeometry geometry;
            ASSERT_TRUE(GeneratePrimitiveMesh(name, geometry));
            Mesh* mesh = static_cast<Mesh*>(Make(ClassID_Mesh));
            ASSERT_TRUE(BuildMeshFromGeometry(geometry, *mesh));
            g_Shapes[std::string(name) + ".fbx"] = mesh;
        }
        SetLightShapeMeshGetter(
            [](const char* name) -> Mesh*
            {
                auto found = g_Shapes.find(name);
                ++g_ShapeLookups[name];
                return found == g_Shapes.end() ? nullptr : found->second;
            });
    }
    void TearDown() override
    {
        CleanupPrePassResources();
        SetLightShapeMeshGetter(nullptr);
        g_Shapes.clear();
        g_ShapeLookups.clear();
        GlobalManagerTable::SetSlot(kScriptMapperSlot, m_SavedMapper);
        GetCurrentShaderKeywordSet().Reset();
        RenderTexture::SetActive(nullptr);
        // The pool's textures free their surfaces through the device, which goes next.
        if (m_OwnPool)
            DestroyTemporaryRenderTexturePool();
        RendererDrawFixture::TearDown();
        ShutdownShaderSystem();
        GetGraphicsCaps().supportsPrePassLighting = m_SavedPrePassSupport;
    }

    // Perspective, at z = -5 looking down +z, into a 32 x 32 texture with depth and stencil.
    Camera* NewPerspectiveCamera(int path)
    {
        Camera* camera = NewCamera();
        camera->SetOrthographic(false);
        camera->SetFieldOfView(60);
        camera->SetNear(0.5f);
        camera->SetFar(20);
        camera->SetRenderingPath(path);
        m_Target = static_cast<RenderTexture*>(Make(ClassID_RenderTexture));
        m_Target->Reset();
        m_Target->SetWidth(DeviceSession::kSize);
        m_Target->SetHeight(DeviceSession::kSize);
        m_Target->SetDepthFormat(2);
        camera->SetTargetTexture(m_Target);
        return camera;
    }

    Vantu::Material* MaterialFrom(const std::string& text)
    {
        Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
        EXPECT_TRUE(shader->SetScript(text)) << text;
        Vantu::Material* material = Vantu::Material::CreateMaterial(*shader, 0);
        created.push_back(material->GetInstanceID());
        return material;
    }

    Mesh* Primitive(const char* name, float scale)
    {
        MeshGeometry geometry;
        EXPECT_TRUE(GeneratePrimitiveMesh(name, geometry));
        for (float& v : geometry.positions)
            v *= scale;
        // The quad faces +z: turned half round y it faces the cameras here.
        if (std::string(name) == "quad")
            for (std::vector<float>* values : {&geometry.positions, &geometry.normals})
                for (size_t i = 0; i < values->size(); i += 3)
                {
                    (*values)[i] = -(*values)[i];
                    (*values)[i + 2] = -(*values)[i + 2];
                }
        Mesh* mesh = static_cast<Mesh*>(Make(ClassID_Mesh));
        EXPECT_TRUE(BuildMeshFromGeometry(geometry, *mesh));
        return mesh;
    }

    void RenderTarget()
    {
        GetRenderPipelineInterface().UpdateChangedRenderers();
        GetRenderPipelineInterface().RenderOffscreenCameras();
        GetRenderPipelineInterface().UpdateVisibilityStates();
    }

    // Reads the colour of the target texture through a framebuffer of the test's own.
    uint32_t TargetPixel(int x, int y) const
    {
        GLuint framebuffer = 0;
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               GetGLTextureNameGLES(m_Target->GetTextureID()), 0);
        uint8_t rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        glDeleteFramebuffers(1, &framebuffer);
        return RGBA(rgba[0], rgba[1], rgba[2], rgba[3]);
    }

    // The texture entry of the lighting material the path made for itself.
    static const Prismel::TexEnv* LightingMaterialEntry(const char* property)
    {
        for (const auto& [id, object] : *Object::GetIDToObjectMap())
        {
            auto* material = dynamic_cast<Vantu::Material*>(object);
            Shader* shader = material ? material->GetShader() : nullptr;
            if (shader && shader->GetShaderName() == "Hidden/Internal-PrePassLighting" &&
                material->GetProperties())
                return material->GetProperties()->GetTexEnv(FastPropertyName(property).index);
        }
        return nullptr;
    }

    // The value of a global shader vector (a built-in one or a property of the global sheet).
    static Vector4f GlobalVector(const char* name)
    {
        const FastPropertyName property(name);
        if (property.IsBuiltinVector())
        {
            const auto& v =
                Prismel::GetBuiltinParamValues().GetVectorParam(property.index & ~kPropertyTagMask);
            return Vector4f(v.x, v.y, v.z, v.w);
        }
        const Prismel::PropertySheet* globals = Prismel::GetGlobalProperties();
        const float* v = globals ? globals->GetVector(property.index) : nullptr;
        return v ? Vector4f(v[0], v[1], v[2], v[3]) : Vector4f(NAN, NAN, NAN, NAN);
    }

    static inline std::map<std::string, Mesh*> g_Shapes;
    static inline std::map<std::string, int> g_ShapeLookups;
    RenderTexture* m_Target = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    GameManager* m_SavedMapper = nullptr;
    bool m_OwnPool = false;
    bool m_SavedPrePassSupport = false;
};

// Pixels along the middle row and column.
std::vector<uint32_t> Samples(const std::function<uint32_t(int, int)>& pixel)
{
    std::vector<uint32_t> out;
    for (int i = 4; i < DeviceSession::kSize; i += 4)
    {
        out.push_back(pixel(i, 16));
        out.push_back(pixel(16, i));
    }
    return out;
}

void ExpectClose(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(Channel(a[i], c), Channel(b[i], c), tolerance) << "sample " << i << " channel " << c;
}

TEST_F(PrePassDrawTests, ADirectionalLightLightsASphereAsTheForwardPathDoes)
{
    ASSERT_TRUE(GetGraphicsCaps().supportsPrePassLighting);
    Camera* camera = NewPerspectiveCamera(kRenderPathForward);
    Mesh* sphere = Primitive("sphere", 4.0f);
    MeshRenderer* renderer = NewMeshObject(sphere, MaterialFrom(ForwardLitShader()), Vector3f(0, 0, 0));
    // Shining along +x and a little down: the lit side is on the left.
    Light* light = NewLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(20, 70, 0));
    light->SetColor(ColorRGBAf{1, 0.5f, 0.25f, 1});
    light->SetIntensity(0.8f);
    RenderTarget();
    const std::vector<uint32_t> forward = Samples([&](int x, int y) { return TargetPixel(x, y); });
    EXPECT_GT(Channel(TargetPixel(6, 16), 0), 100);
    EXPECT_EQ(Channel(TargetPixel(26, 16), 0), 0);

    camera->SetRenderingPath(kRenderPathPrePass);
    renderer->SetMaterial(MaterialFrom(PrePassLitShader()), 0);
    RenderTarget();
    ExpectClose(Samples([&](int x, int y) { return TargetPixel(x, y); }), forward, 8);
    // The light buffer, the normals and the depth went back to the pool with the frame.
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetTakenCount(), 0);
}

TEST_F(PrePassDrawTests, APointLightsVolumeLightsOnlyWhatLiesWithinItsRange)
{
    Camera* camera = NewPerspectiveCamera(kRenderPathPrePass);
    (void)camera;
    // A wall facing the camera filling the view, the light just in front of its centre.
    NewMeshObject(Primitive("quad", 12.0f), MaterialFrom(PrePassLitShader()), Vector3f(0, 0, 0));
    Light* light = NewLight(kLightPoint, Vector3f(0, 0, -0.5f));
    light->SetRange(1.5f);
    light->SetIntensity(3.0f);
    RenderTarget();
    // The wall spans about 5.8 units across the view at its depth: 5.5 pixels a unit.
    const uint32_t centre = TargetPixel(16, 16), inside = TargetPixel(20, 16), outside = TargetPixel(27, 16);
    EXPECT_GT(Channel(centre, 0), 120);
    EXPECT_GT(Channel(inside, 0), 0);
    EXPECT_LT(Channel(inside, 0), Channel(centre, 0));
    EXPECT_EQ(outside, RGBA(0, 0, 0, 255));
    EXPECT_EQ(TargetPixel(16, 27), RGBA(0, 0, 0, 255));
    // Small on screen, the light is drawn with the coarse volume.
    EXPECT_EQ(g_ShapeLookups["icosahedron.fbx"], 1);

    // Up close the light fills most of the view: the finer volume, the same lighting inside.
    light->SetRange(4.0f);
    RenderTarget();
    EXPECT_GT(g_ShapeLookups["icosphere.fbx"], 0);
    EXPECT_GT(Channel(TargetPixel(27, 16), 0), 0);
}

TEST_F(PrePassDrawTests, ObjectsWithoutAPrePassSubshaderAreDrawnForwardAmongTheOthers)
{
    NewPerspectiveCamera(kRenderPathPrePass);
    // Left a forward-only sphere, right a prepass one, both lit from the front.
    NewMeshObject(Primitive("sphere", 2.0f), MaterialFrom(ForwardLitShader()), Vector3f(-1.3f, 0, 0));
    NewMeshObject(Primitive("sphere", 2.0f), MaterialFrom(PrePassLitShader()), Vector3f(1.3f, 0, 0));
    // Shining along +z, onto the sides the camera sees.
    NewLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    RenderTarget();
    const uint32_t forward = TargetPixel(9, 16), prepass = TargetPixel(22, 16);
    EXPECT_GT(Channel(forward, 0), 150);
    EXPECT_NEAR(Channel(forward, 0), Channel(prepass, 0), 8);
}

TEST_F(PrePassDrawTests, WithoutPrePassSupportOrATextureTargetTheCameraDrawsForward)
{
    Camera* camera = NewPerspectiveCamera(kRenderPathPrePass);
    NewMeshObject(Primitive("sphere", 4.0f), MaterialFrom(ForwardLitShader()), Vector3f(0, 0, 0));
    NewLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    GraphicsCapabilities& caps = GetGraphicsCaps();
    const bool saved = caps.supportsPrePassLighting;
    caps.supportsPrePassLighting = false;
    EXPECT_EQ(camera->CalculateRenderingPath(), kRenderPathForward);
    RenderTarget();
    caps.supportsPrePassLighting = saved;
    EXPECT_GT(Channel(TargetPixel(16, 16), 0), 150);

    // On the back buffer the prepass has no texture to share its depth with.
    camera->SetTargetTexture(nullptr);
    EXPECT_EQ(camera->CalculateRenderingPath(), kRenderPathPrePass);
    DrawFrame();
    EXPECT_GT(Channel(Pixel(16, 16), 0), 150);
}

// One quality level with hard shadows the test controls, restored with the slot afterwards.
class PrePassShadowQuality
{
  public:
    explicit PrePassShadowQuality(QualitySettings* settings) : m_Settings(settings)
    {
        m_Previous = GlobalManagerTable::GetSlot(kQualitySettingsSlot);
        settings->GetLevelsForEditing().assign(1, QualitySetting());
        settings->SetCurrentIndexForEditing(0);
        Level().shadows = 1;
        Level().shadowDistance = 15;
        Level().shadowProjection = 0;
        GlobalManagerTable::SetSlot(kQualitySettingsSlot, settings);
    }
    ~PrePassShadowQuality()
    {
        GlobalManagerTable::SetSlot(kQualitySettingsSlot, m_Previous);
        GetCurrentShaderKeywordSet().Reset();
    }
    QualitySetting& Level() { return m_Settings->GetLevelsForEditing()[0]; }

  private:
    QualitySettings* m_Settings;
    GameManager* m_Previous = nullptr;
};

TEST_F(PrePassDrawTests, TheMainDirectionalLightsShadowIsCollectedOnScreenAndDarkensByItsStrength)
{
    PrePassShadowQuality quality(static_cast<QualitySettings*>(Make(ClassID_QualitySettings)));
    NewPerspectiveCamera(kRenderPathPrePass);
    // A wall at z = 0 facing the camera, a cube in front of it to the left, the light shining
    // along (0.71, 0, 0.71): the cube's shadow falls on the middle of the wall.
    NewMeshObject(Primitive("quad", 12.0f), MaterialFrom(PrePassLitShader()), Vector3f(0, 0, 0));
    MeshRenderer* cube =
        NewMeshObject(Primitive("cube", 0.8f), MaterialFrom(PrePassCasterShader()), Vector3f(-1, 0, -1));
    Light* light = NewLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, 45, 0));
    light->GetShadows().m_Type = 1;
    light->GetShadows().m_Strength = 0.6f;
    RenderTarget();
    // Lit: 0.71 of the light; in the shadow 0.4 of that.
    const int lit = Channel(TargetPixel(27, 16), 0);
    EXPECT_NEAR(lit, 181, 8);
    EXPECT_NEAR(Channel(TargetPixel(16, 16), 0), lit * 0.4, 10);
    EXPECT_EQ(Channel(TargetPixel(16, 27), 0), lit);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetTakenCount(), 0);

    // No shadows from a caster that casts none, a light without shadows or a quality level
    // without them.
    cube->SetCastShadows(false);
    RenderTarget();
    EXPECT_EQ(Channel(TargetPixel(16, 16), 0), lit);
    cube->SetCastShadows(true);
    light->GetShadows().m_Type = 0;
    RenderTarget();
    EXPECT_EQ(Channel(TargetPixel(16, 16), 0), lit);
    light->GetShadows().m_Type = 1;
    quality.Level().shadows = 0;
    RenderTarget();
    EXPECT_EQ(Channel(TargetPixel(16, 16), 0), lit);
}

TEST_F(PrePassDrawTests, ASpotLightIsShadowedThroughItsOwnMap)
{
    PrePassShadowQuality quality(static_cast<QualitySettings*>(Make(ClassID_QualitySettings)));
    NewPerspectiveCamera(kRenderPathPrePass);
    NewMeshObject(Primitive("quad", 12.0f), MaterialFrom(PrePassLitShader()), Vector3f(0, 0, 0));
    // The spot at the left aims at the wall's centre over a cube half-way.
    MeshRenderer* cube =
        NewMeshObject(Primitive("cube", 0.6f), MaterialFrom(PrePassCasterShader()), Vector3f(-1, 0, -1.5f));
    Light* light = NewLight(kLightSpot, Vector3f(-2, 0, -3), Vector3f(0, 33.7f, 0));
    light->SetRange(10);
    light->SetSpotAngle(90);
    light->SetIntensity(4);
    // A white cookie with mipmaps: the whole cone is lit.
    Texture2D* white = static_cast<Texture2D*>(Make(ClassID_Texture2D));
    white->Reset();
    ASSERT_TRUE(white->InitTexture(4, 4, kTexFormatRGBA32));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            white->SetPixel(0, x, y, ColorRGBAf{1, 1, 1, 1});
    white->Apply(true, false);
    light->SetCookie(white);
    light->GetShadows().m_Type = 1;
    light->GetShadows().m_Strength = 1;
    RenderTarget();
    const int shadowed = Channel(TargetPixel(16, 16), 0), beside = Channel(TargetPixel(16, 23), 0);
    EXPECT_GT(beside, 60);
    EXPECT_LT(shadowed, beside / 4);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetTakenCount(), 0);
    // The cookie is sampled at its finest level wherever the volume is drawn.
    const Prismel::TexEnv* cookie = LightingMaterialEntry("_LightTexture0");
    ASSERT_NE(cookie, nullptr);
    EXPECT_EQ(cookie->m_MipBias, -8.0f);

    cube->SetCastShadows(false);
    RenderTarget();
    EXPECT_GT(Channel(TargetPixel(16, 16), 0), beside);
}

TEST_F(PrePassDrawTests, APointLightIsShadowedThroughItsCubeOfCasterDistances)
{
    PrePassShadowQuality quality(static_cast<QualitySettings*>(Make(ClassID_QualitySettings)));
    NewPerspectiveCamera(kRenderPathPrePass);
    NewMeshObject(Primitive("quad", 12.0f), MaterialFrom(PrePassLitShader()), Vector3f(0, 0, 0));
    // The light at the left, a cube half-way between it and the wall's centre.
    MeshRenderer* cube = NewMeshObject(Primitive("cube", 0.6f), MaterialFrom(PrePassCubeCasterShader()),
                                       Vector3f(-1, 0, -1.5f));
    Light* light = NewLight(kLightPoint, Vector3f(-2, 0, -3));
    light->SetRange(10);
    light->SetIntensity(4);
    light->GetShadows().m_Type = 1;
    light->GetShadows().m_Strength = 0.5f;
    RenderTarget();
    const int shadowed = Channel(TargetPixel(16, 16), 0), beside = Channel(TargetPixel(16, 23), 0);
    EXPECT_GT(beside, 60);
    EXPECT_LT(shadowed, beside * 3 / 4);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetTakenCount(), 0);

    cube->SetCastShadows(false);
    RenderTarget();
    EXPECT_NEAR(Channel(TargetPixel(16, 16), 0), shadowed * 2, 12);
}

TEST(PrePassStencilTests, TheFirstFourExcludedLayersGetStencilBitsInAscendingOrder)
{
    LayerStencilTable table;
    BuildLayerStencilBits((1u << 2) | (1u << 5) | (1u << 9) | (1u << 17) | (1u << 30), table);
    EXPECT_EQ(table.count, 5);
    EXPECT_EQ(table.bit[2], 3);
    EXPECT_EQ(table.bit[5], 2);
    EXPECT_EQ(table.bit[9], 1);
    EXPECT_EQ(table.bit[17], 0);
    EXPECT_EQ(table.bit[30], -1);
    EXPECT_EQ(table.bit[0], -1);
    BuildLayerStencilBits(0, table);
    EXPECT_EQ(table.count, 0);
}

// The sign of the winding of each triangle seen from outside (the centre at the origin, or at
// `inside`), and the nearest any triangle's plane comes to that point.
struct Winding
{
    int outwards = 0, inwards = 0;
    float nearestPlane = 1e9f;
};
Winding MeasureWinding(const MeshGeometry& g, const Vector3f& inside)
{
    Winding w;
    auto at = [&](uint32_t i)
    { return Vector3f(g.positions[3 * i], g.positions[3 * i + 1], g.positions[3 * i + 2]); };
    const std::vector<uint32_t>& indices = g.parts[0].indices;
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
    {
        const Vector3f a = at(indices[t]), b = at(indices[t + 1]), c = at(indices[t + 2]);
        const Vector3f n = Normalize(Cross(b - a, c - a));
        const float d = Dot(n, a - inside);
        (d > 0 ? w.outwards : w.inwards)++;
        w.nearestPlane = std::min(w.nearestPlane, std::fabs(d));
    }
    return w;
}

TEST(LightVolumeMeshTests, TheBuiltInShapesShowTheirFrontToTheSideTheirNormalsPointTo)
{
    // The same reckoning as the light volumes: a face is front from where its corners run
    // counter-clockwise (right-handed), which back-face culling keeps.
    for (const char* name : {"quad", "plane", "cube", "sphere", "cylinder", "capsule"})
    {
        SCOPED_TRACE(name);
        MeshGeometry g;
        ASSERT_TRUE(GeneratePrimitiveMesh(name, g));
        auto at = [&](const std::vector<float>& v, uint32_t i)
        { return Vector3f(v[3 * i], v[3 * i + 1], v[3 * i + 2]); };
        int front = 0, back = 0;
        const std::vector<uint32_t>& indices = g.parts[0].indices;
        for (size_t t = 0; t + 2 < indices.size(); t += 3)
        {
            const Vector3f a = at(g.positions, indices[t]), b = at(g.positions, indices[t + 1]),
                           c = at(g.positions, indices[t + 2]);
            const Vector3f normal =
                at(g.normals, indices[t]) + at(g.normals, indices[t + 1]) + at(g.normals, indices[t + 2]);
            // The rings at the poles have no area.
            const Vector3f face = Cross(b - a, c - a);
            if (Magnitude(face) < 1e-6f)
                continue;
            (Dot(face, normal) > 0 ? front : back)++;
        }
        EXPECT_EQ(back, 0);
        EXPECT_GT(front, 0);
    }
    // A closed cube shows its outside.
    MeshGeometry cube;
    ASSERT_TRUE(GeneratePrimitiveMesh("cube", cube));
    const Winding w = MeasureWinding(cube, Vector3f(0, 0, 0));
    EXPECT_EQ(w.inwards, 0);
    EXPECT_EQ(w.outwards, 12);
}

TEST(LightVolumeMeshTests, TheVolumesEncloseTheLightsReachWithTheirFrontFacesOutside)
{
    // Front faces are counter-clockwise seen from outside in this right-handed reckoning: the
    // light passes cull back faces, so a volume wound the other way lights nothing.
    const struct
    {
        const char* name;
        Vector3f inside;
        float reach; // the distance every face keeps from `inside`
    } cases[] = {{"icosahedron", Vector3f(0, 0, 0), 1.0f},
                 {"icosphere", Vector3f(0, 0, 0), 1.0f},
                 {"pyramid", Vector3f(0, 0, 0.5f), 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshGeometry g;
        ASSERT_TRUE(GeneratePrimitiveMesh(c.name, g));
        const Winding w = MeasureWinding(g, c.inside);
        EXPECT_EQ(w.inwards, 0);
        EXPECT_GT(w.outwards, 0);
        EXPECT_GE(w.nearestPlane, c.reach - 1e-4f);
    }
    // The pyramid's base at the spot light's range holds the whole cone (radius 1 there).
    MeshGeometry pyramid;
    ASSERT_TRUE(GeneratePrimitiveMesh("pyramid", pyramid));
    float minX = 0, maxZ = 0;
    for (size_t i = 0; i < pyramid.positions.size(); i += 3)
    {
        minX = std::min(minX, pyramid.positions[i]);
        maxZ = std::max(maxZ, pyramid.positions[i + 2]);
    }
    EXPECT_FLOAT_EQ(minX, -1.0f);
    EXPECT_FLOAT_EQ(maxZ, 1.0f);
}

// A screen-filling square in front of everything, drawn last, showing a texture's channels.
std::string ShowTextureShader(const char* fragment)
{
    return std::string("Shader \"Test/Show\" { SubShader { Tags { \"Queue\"=\"Transparent\" } ") +
           Pass("Always", "ZTest Always ZWrite Off Cull Off", kScreenPosition, fragment) + " } }";
}

TEST_F(PrePassDrawTests, TheDepthTextureHoldsTheDepthOrderOfTheScene)
{
    for (int path : {kRenderPathForward, kRenderPathPrePass})
    {
        SCOPED_TRACE(path);
        Camera* camera = NewPerspectiveCamera(path);
        camera->SetDepthTextureMode(1);
        Vantu::Material* lit =
            MaterialFrom(path == kRenderPathForward ? ForwardLitShader() : PrePassLitShader());
        std::vector<MeshRenderer*> objects = {
            NewMeshObject(Primitive("quad", 3.0f), lit, Vector3f(-1.5f, 0, -1)),
            NewMeshObject(Primitive("quad", 3.0f), lit, Vector3f(1.5f, 0, 3)),
            NewMeshObject(Primitive("quad", 4.0f),
                          MaterialFrom(ShowTextureShader(
                              "gl_FragColor = vec4(texture2D(_CameraDepthTexture, v_B.xy / v_B.w).r);")),
                          Vector3f(0, 0, -4))};
        RenderTarget();
        const int nearer = Channel(TargetPixel(8, 16), 0), farther = Channel(TargetPixel(24, 16), 0),
                  nothing = Channel(TargetPixel(16, 30), 0);
        EXPECT_LT(nearer, farther);
        EXPECT_LT(farther, nothing);
        EXPECT_GE(nothing, 254);
        for (MeshRenderer* object : objects)
            object->GetGameObject()->Deactivate(0);
        camera->GetGameObject()->Deactivate(0);
    }
}

TEST_F(PrePassDrawTests, TheDepthNormalsTextureHoldsViewNormalsAndLinearDepth)
{
    for (int path : {kRenderPathForward, kRenderPathPrePass})
    {
        SCOPED_TRACE(path);
        Camera* camera = NewPerspectiveCamera(path);
        camera->SetDepthTextureMode(2);
        Vantu::Material* lit =
            MaterialFrom(path == kRenderPathForward ? ForwardLitShader() : PrePassLitShader());
        // Left facing the camera; right turned 45 degrees about y.
        std::vector<MeshRenderer*> objects = {
            NewMeshObject(Primitive("quad", 3.0f), lit, Vector3f(-1.5f, 0, 0)),
            NewMeshObject(Primitive("quad", 3.0f), lit, Vector3f(1.5f, 0, 0), Vector3f(0, 45, 0)),
            NewMeshObject(Primitive("quad", 4.0f),
                          MaterialFrom(ShowTextureShader(
                              "gl_FragColor = texture2D(_CameraDepthNormalsTexture, v_B.xy / v_B.w);")),
                          Vector3f(0, 0, -4))};
        // Inside the player's frame, where the combining blit draws into the active texture.
        m_Device->BeginFrame();
        RenderTarget();
        m_Device->EndFrame();
        const uint32_t facing = TargetPixel(8, 16), turned = TargetPixel(24, 16), empty = TargetPixel(16, 30);
        // Facing the camera: the view normal (0, 0, 1) encodes as (0.5, 0.5).
        EXPECT_NEAR(Channel(facing, 0), 128, 3);
        EXPECT_NEAR(Channel(facing, 1), 128, 3);
        EXPECT_GT(std::abs(Channel(turned, 0) - 128), 20);
        // Linear depth 5 / 20 in the high byte.
        EXPECT_NEAR(Channel(facing, 2), 64, 4);
        // Nothing drawn: the clear value.
        EXPECT_EQ(empty, RGBA(128, 128, 255, 255));
        for (MeshRenderer* object : objects)
            object->GetGameObject()->Deactivate(0);
        camera->GetGameObject()->Deactivate(0);
    }
}
} // namespace

namespace
{
struct FinalFilterSeen
{
    int frameTemporaries = -1;
    bool handedAFrameTexture = false;
};
FinalFilterSeen g_FinalFilterSeen;

// A final filter that takes a temporary of its own, of the size and format of the combined
// depth-normals texture, while that texture may still be read.
void TakeTemporaryFilter(Object& owner, RenderTexture*, RenderTexture*)
{
    RenderLoop& loop = static_cast<Camera&>(owner).GetRenderLoop();
    g_FinalFilterSeen.frameTemporaries = loop.frameTemporaryCount;
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    RenderTexture* own = pool->GetTempBuffer(DeviceSession::kSize, DeviceSession::kSize, 0, 0, 0, 1, 1);
    for (int i = 0; i < loop.frameTemporaryCount; ++i)
        g_FinalFilterSeen.handedAFrameTexture |= loop.frameTemporaries[i] == own;
    pool->ReleaseTempBuffer(own);
}
} // namespace

TEST_F(PrePassDrawTests, TheFramesTexturesStayTakenWhileTheFinalFiltersRun)
{
    ASSERT_TRUE(GetGraphicsCaps().supportsPrePassLighting);
    Camera* camera = NewPerspectiveCamera(kRenderPathPrePass);
    camera->SetDepthTextureMode(2);
    NewMeshObject(Primitive("sphere", 2.0f), MaterialFrom(PrePassLitShader()), Vector3f(0, 0, 0));
    NewLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(20, 70, 0));
    const ImageFilter filter{camera->GetInstanceID(), &TakeTemporaryFilter, false, false};
    GetCameraImageFilters(*camera).AttachImageFilter(filter);
    g_FinalFilterSeen = {};
    RenderTarget();
    GetCameraImageFilters(*camera).DetachImageFilter(filter);
    EXPECT_GT(g_FinalFilterSeen.frameTemporaries, 0);
    EXPECT_FALSE(g_FinalFilterSeen.handedAFrameTexture);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetTakenCount(), 0);
}

namespace
{
// The lightmap fade the lights and the final pass see is the shadow fade of the camera with full
// strength: (0, far / d, 1 / (0.2 d), ...) with d the shadow distance held to the far plane, z
// and w 1 without dual lightmaps; the fade centre and type go beside it.
TEST_F(PrePassDrawTests, TheLightmapFadeIsTheCamerasShadowFade)
{
    ASSERT_TRUE(GetGraphicsCaps().supportsPrePassLighting);
    PrePassShadowQuality quality(static_cast<QualitySettings*>(Make(ClassID_QualitySettings)));
    for (float distance : {15.0f, 150.0f})
    {
        SCOPED_TRACE(distance);
        quality.Level().shadowDistance = distance;
        Camera* camera = NewPerspectiveCamera(kRenderPathPrePass);
        MeshRenderer* sphere =
            NewMeshObject(Primitive("sphere", 4.0f), MaterialFrom(PrePassLitShader()), Vector3f(0, 0, 0));
        NewLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(20, 70, 0));
        RenderTarget();
        float data[4], center[4];
        CalculateShadowFadeParams(*camera, 1.0f, data, center);
        const float d = std::min(distance, camera->GetFar());
        EXPECT_FLOAT_EQ(data[0], 0.0f);
        EXPECT_FLOAT_EQ(data[1], camera->GetFar() / d);
        const Vector4f fade = GlobalVector("vantu_LightmapFade");
        EXPECT_FLOAT_EQ(fade.x, data[0]);
        EXPECT_FLOAT_EQ(fade.y, data[1]);
        EXPECT_FLOAT_EQ(fade.z, 1.0f);
        EXPECT_FLOAT_EQ(fade.w, 1.0f);
        const Vector4f fadeCenter = GlobalVector("vantu_ShadowFadeCenterAndType");
        EXPECT_FLOAT_EQ(fadeCenter.x, center[0]);
        EXPECT_FLOAT_EQ(fadeCenter.y, center[1]);
        EXPECT_FLOAT_EQ(fadeCenter.z, center[2]);
        EXPECT_FLOAT_EQ(fadeCenter.w, center[3]);
        sphere->GetGameObject()->Deactivate(0);
        camera->GetGameObject()->Deactivate(0);
    }
}

// A prepass shader whose final pass draws white only where the stencil's covered bit equals the
// material's "_Ref".
std::string PrePassStencilledShader()
{
    const std::string base =
        Pass("PrePassBase", "", "v_A = vec4(n * 0.5 + 0.5, 1.0);", "gl_FragColor = v_A;");
    const std::string final =
        Pass("PrePassFinal", "Stencil { Ref [_Ref] ReadMask 128 Comp Equal } ZWrite Off ZTest LEqual",
             kScreenPosition, "gl_FragColor = vec4(1.0);");
    return "Shader \"Test/PrePassStencilled\" { Properties { _Ref (\"r\", Float) = 0 } SubShader { " + base +
           final + " } }";
}

// A one-frame renderer's own values reach the pass state of the final pass as a scene renderer's
// do: with the material's reference its square is not drawn, with its own it is.
TEST_F(PrePassDrawTests, AOneFrameRenderersOwnValuesReachThePassState)
{
    ASSERT_TRUE(GetGraphicsCaps().supportsPrePassLighting);
    Camera* camera = NewPerspectiveCamera(kRenderPathPrePass);
    Vantu::Material* material = MaterialFrom(PrePassStencilledShader());
    Mesh* quad = Primitive("quad", 6.0f);
    const int32_t ref = FastPropertyName("_Ref").index;
    for (bool own : {false, true})
    {
        SCOPED_TRACE(own);
        MeshIntermediateRenderer* renderer =
            AddMeshIntermediateRenderer(Matrix4x4f(), quad, material, 0, false, false, 0, camera);
        ASSERT_NE(renderer, nullptr);
        if (own)
        {
            renderer->GetOrCreateCustomProperties().AddPropertyFloat(ref, 128);
            renderer->UpdateCustomPropertiesHash();
        }
        RenderTarget();
        if (own)
            EXPECT_EQ(TargetPixel(16, 16), RGBA(255, 255, 255, 255));
        else
            EXPECT_NE(TargetPixel(16, 16), RGBA(255, 255, 255, 255));
    }
}

// Renderers of one combined mesh draw their parts in one call in the base and in the final pass;
// with a material each they draw one call each there.
TEST_F(PrePassDrawTests, StaticallyBatchedRenderersShareTheirDrawsInTheBaseAndFinalPasses)
{
    ASSERT_TRUE(GetGraphicsCaps().supportsPrePassLighting);
    NewPerspectiveCamera(kRenderPathPrePass);
    MeshGeometry geometry;
    ASSERT_TRUE(GeneratePrimitiveMesh("quad", geometry));
    // Two squares side by side facing the camera, one part each.
    MeshGeometry combined;
    const size_t vertices = geometry.positions.size() / 3;
    combined.parts.resize(2);
    for (int side = 0; side < 2; ++side)
    {
        for (size_t i = 0; i < vertices; ++i)
        {
            const float* p = &geometry.positions[3 * i];
            combined.positions.insert(combined.positions.end(),
                                      {-2 * p[0] + (side ? 1.5f : -1.5f), 2 * p[1], 0});
            combined.normals.insert(combined.normals.end(), {0, 0, -1});
        }
        // Turned half round y as the fixture's quads are: x mirrored, the winding kept.
        for (uint32_t index : geometry.parts[0].indices)
            combined.parts[size_t(side)].indices.push_back(index + uint32_t(side * vertices));
    }
    Mesh* mesh = static_cast<Mesh*>(Make(ClassID_Mesh));
    ASSERT_TRUE(BuildMeshFromGeometry(combined, *mesh));
    Vantu::Material* shared = MaterialFrom(PrePassLitShader());
    Vantu::Material* other = MaterialFrom(PrePassLitShader());
    MeshRenderer* left = NewMeshObject(mesh, shared);
    MeshRenderer* right = NewMeshObject(mesh, shared);
    left->SetSubsetIndex(0, 0);
    right->SetSubsetIndex(0, 1);
    NewLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    auto calls = [&]
    {
        GetRenderPipelineInterface().UpdateChangedRenderers();
        m_Device->GetFrameStats().ResetFrame();
        RenderTarget();
        return m_Device->GetFrameStats().GetDrawStats().calls;
    };
    const int together = calls();
    // Both squares lit straight on, alike.
    const uint32_t lit = TargetPixel(8, 16);
    EXPECT_GT(Channel(lit, 0), 100);
    EXPECT_EQ(TargetPixel(24, 16), lit);
    right->SetMaterial(other, 0);
    EXPECT_EQ(calls(), together + 2);
    EXPECT_EQ(TargetPixel(8, 16), lit);
    EXPECT_EQ(TargetPixel(24, 16), lit);
}
} // namespace

namespace
{
// Under deferred lighting the cull lists each object's lights only when some renderer is drawn
// forward (its shader has no deferred subshader); the lights that cast shadows in the view are
// listed when the quality level has shadows.
TEST_F(PrePassDrawTests, TheCullListsObjectLightsOnlyForObjectsDrawnForward)
{
    ASSERT_TRUE(GetGraphicsCaps().supportsPrePassLighting);
    PrePassShadowQuality quality(static_cast<QualitySettings*>(Make(ClassID_QualitySettings)));
    Camera* camera = NewPerspectiveCamera(kRenderPathPrePass);
    NewMeshObject(Primitive("sphere", 2.0f), MaterialFrom(PrePassLitShader()), Vector3f(-1, 0, 0));
    Light* light = NewLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(20, 70, 0));
    light->GetShadows().m_Type = 1;
    GetRenderPipelineInterface().UpdateChangedRenderers();
    {
        CullOutput output;
        camera->Cull(output);
        EXPECT_FALSE(output.setup.perObjectLightsWanted);
        EXPECT_FALSE(output.hasObjectLights);
        ASSERT_EQ(output.activeLights.lights.size(), 1u);
        EXPECT_EQ(output.shadowLightIndices, std::vector<int32_t>{0});
        EXPECT_EQ(output.activeLights.lights[0].shadowData, &output.shadowLightIndices[0]);
    }
    NewMeshObject(Primitive("sphere", 2.0f), MaterialFrom(ForwardLitShader()), Vector3f(1, 0, 0));
    GetRenderPipelineInterface().UpdateChangedRenderers();
    quality.Level().shadows = 0;
    CullOutput output;
    camera->Cull(output);
    EXPECT_TRUE(output.hasObjectLights);
    ASSERT_EQ(output.visibleEntries.size(), 2u);
    for (const VisibleEntry& entry : output.visibleEntries)
        EXPECT_EQ(entry.lightsCount, 1u);
    EXPECT_TRUE(output.shadowLightIndices.empty());
    EXPECT_EQ(output.activeLights.lights[0].shadowData, nullptr);
}
} // namespace

namespace
{
// The loop as the driver calls it: every output starts empty, the forward-only object comes back
// as a leftover, and the lights it is given are the lights it draws.
TEST_F(PrePassDrawTests, TheLoopDrawsTheActiveLightsItIsGivenAndFillsItsOutputs)
{
    ASSERT_TRUE(GetGraphicsCaps().supportsPrePassLighting);
    Camera* camera = NewPerspectiveCamera(kRenderPathPrePass);
    Vantu::Material* forward = MaterialFrom(ForwardLitShader());
    NewMeshObject(Primitive("sphere", 2.0f), forward, Vector3f(-1.3f, 0, 0));
    NewMeshObject(Primitive("sphere", 2.0f), MaterialFrom(PrePassLitShader()), Vector3f(1.3f, 0, 0));
    NewLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    RenderTarget();
    const int lit = Channel(TargetPixel(22, 16), 0);
    ASSERT_GT(lit, 150);
    CullOutput output;
    camera->Cull(output);
    ASSERT_EQ(output.activeLights.lights.size(), 1u);
    const ActiveLights none;
    for (const ActiveLights* lights : {static_cast<const ActiveLights*>(&output.activeLights), &none})
    {
        camera->SetCurrentTarget(m_Target);
        camera->SetupRenderForCurrent();
        RenderLoop loop(*camera);
        loop.worldToCamera = camera->GetWorldToCameraMatrix();
        loop.cullOutput = &output;
        loop.shadowCullData = &output.shadowCullData;
        BuildRenderObjectLists(loop, output);
        ASSERT_EQ(loop.opaque.size(), 2u);
        // What the caller's variables held before: all of it is replaced.
        RenderObjectList leftovers(3);
        RenderTexture *depthTarget = m_Target, *depthNormalsTexture = m_Target, *shadowTexture = m_Target;
        bool depthRenderedSeparately = true;
        ASSERT_TRUE(PrePassRenderLoop(loop, loop.opaque, leftovers, depthTarget, depthNormalsTexture, shadowTexture,
                                      *lights, false, depthRenderedSeparately));
        ASSERT_EQ(leftovers.size(), 1u);
        EXPECT_EQ(leftovers[0].material, forward);
        EXPECT_NE(depthTarget, nullptr);
        EXPECT_NE(depthTarget, m_Target);
        EXPECT_EQ(depthNormalsTexture, nullptr) << "the camera asked for none";
        EXPECT_EQ(shadowTexture, nullptr) << "the light casts no shadows";
        const int red = Channel(TargetPixel(22, 16), 0);
        if (lights == &none)
            EXPECT_LT(red, lit / 2) << "unlit";
        else
            EXPECT_NEAR(red, lit, 8);
    }
}
} // namespace
