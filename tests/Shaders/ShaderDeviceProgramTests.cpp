// Shaders drawing through the device's own GLSL programs: the variants are made by the device
// program factory, their values packed from property sheets through the program services, and
// the pixels read back on the context of either API version.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "GfxDevice/GLES/ProgramDeviceFixture.h"
#include "GfxDevice/GLESTestContext.h"
#include "LogCapture.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Runtime/GfxDevice/GLES/FixedFunctionStateGLES.h"
#include "Runtime/GfxDevice/GLES/GLESQueries.h"
#include "Runtime/GfxDevice/GLES/GLSLUtilitiesGLES.h"
#include "Runtime/GfxDevice/GLES/GpuProgram.h"
#include "Runtime/GfxDevice/GLES30/GfxDeviceGLES30.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Prismel/PrismelTestSupport.h"
#include "Runtime/Shaders/Prismel/PrismelGrabPass.h"
#include "Runtime/Shaders/Prismel/PrismelProgram.h"
#include "Runtime/Shaders/Prismel/PrismelRuntimeShader.h"
#include "Runtime/Shaders/Prismel/PrismelShaderBuilder.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderDevicePrograms.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/TexEnvTexture.h"

namespace
{
// A pass whose vertex program carries both stages; `uniforms` and `color` are GLSL ES 1.00
// declarations and the fragment colour expression (v_UV holds the texture coordinates).
std::string ProgramShader(const std::string& uniforms, const std::string& color,
                          const std::string& state = "")
{
    return "Shader \"Test/DeviceProgram\" {\n"
           "Properties { _Tint (\"Tint\", Color) = (1,0,1,1) }\n"
           "SubShader { Pass {\n Cull Off " +
           state +
           "\n Program \"vp\" { SubProgram \"gles \" { \"#ifdef VERTEX\n"
           "attribute vec4 _glesVertex; attribute vec4 _glesMultiTexCoord0;\n"
           "uniform highp mat4 glstate_matrix_mvp; varying mediump vec2 v_UV;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; v_UV = _glesMultiTexCoord0.xy; }\n"
           "#endif\n#ifdef FRAGMENT\n" +
           uniforms + "\nvarying mediump vec2 v_UV;\nvoid main() { gl_FragColor = " + color +
           "; }\n#endif\n\" } }\n"
           " Program \"fp\" { SubProgram \"gles \" { \"\" } }\n"
           "} }\n}\n";
}

// The device fixture's device, also installed as the process's device, with the shader
// system's program services and factory.
class ShaderDeviceProgramTest : public ProgramDeviceTest
{
  protected:
    void SetUp() override
    {
        ResetShaderRegistries();
        ProgramDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        SetGfxDevice(m_Device.get());
        InitializeShaderSystem();
        InstallShaderProgramServices();
    }

    void TearDown() override
    {
        m_Shaders.clear();
        RemoveShaderProgramServices();
        ShutdownShaderSystem();
        SetGfxDevice(nullptr);
        ProgramDeviceTest::TearDown();
        ResetShaderRegistries();
    }

    // Two triangles over the target wound as the device faces front, texture coordinates 0..1.
    void DrawQuad(const float color[4])
    {
        m_Device->ImmediateBegin(kPrimitiveTriangles);
        m_Device->ImmediateColor(color[0], color[1], color[2], color[3]);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int i : {0, 3, 2, 0, 2, 1})
        {
            m_Device->ImmediateTexCoordAll(corners[i][0] * 0.5f + 0.5f, corners[i][1] * 0.5f + 0.5f, 0);
            m_Device->ImmediateVertex(corners[i][0], corners[i][1], 0);
        }
        m_Device->ImmediateEnd();
    }

    GfxThreadableDevice& Threadable() { return static_cast<GfxThreadableDevice&>(*m_Device); }

    std::string Console() const
    {
        std::string all;
        for (const std::string& line : m_Log.GetLines())
            all += line + "\n";
        return all;
    }

    Prismel::Pass* BuildPass(const std::string& text)
    {
        Prismel::ShaderErrors errors;
        m_Shaders.emplace_back(
            ParseAndBuildShader(text, int(m_Device->GetRenderer()), errors));
        const auto& shader = m_Shaders.back();
        EXPECT_NE(shader, nullptr) << DumpShaderErrors(errors) << Console();
        if (!shader || shader->m_SubShaders.empty() || shader->m_SubShaders[0]->GetPassCount() == 0)
            return nullptr;
        return shader->m_SubShaders[0]->GetPass(0);
    }

    // Applies the pass with the sheet and draws a quad; answers the pixel at (x, 16).
    uint32_t DrawWith(Prismel::Pass& pass, const Prismel::PropertySheet* sheet, int x = 16)
    {
        ClearTo(0, 0, 0, 1);
        pass.Apply(GetCurrentShaderKeywordSet(), sheet, nullptr);
        const float white[4] = {1, 1, 1, 1};
        DrawQuad(white);
        return Pixel(x, 16);
    }

    std::vector<std::unique_ptr<Prismel::RuntimeShader>> m_Shaders;
};

TEST_F(ShaderDeviceProgramTest, VariantsAreTheDevicesProgramsWithTheirParameters)
{
    Prismel::Pass* pass = BuildPass(ProgramShader("uniform lowp vec4 _Tint;", "_Tint"));
    ASSERT_NE(pass, nullptr);
    const Prismel::Program* vertex = pass->GetProgram(kShaderVertex);
    ASSERT_NE(vertex, nullptr);
    ASSERT_EQ(vertex->GetSubProgramCount(), 1u);
    const Prismel::SubProgram* variant = vertex->GetSubProgram(0);
    ASSERT_NE(variant->GetGpuProgram(), nullptr);
    EXPECT_EQ(variant->GetGpuProgram()->GetImplType(), kGpuProgramImplGLSLES);
    ASSERT_NE(variant->GetParameters(), nullptr);
    // The tint is a value the sheet fills; the matrix is the device's own.
    ASSERT_EQ(variant->GetParameters()->GetValueParams().size(), 1u);
    EXPECT_EQ(variant->GetParameters()->GetValueParams()[0].name, FastPropertyName("_Tint").index);
    // The channels come from the attributes the program reads.
    EXPECT_EQ(variant->GetChannels().GetSourceForTarget(VertexComponent(5)), kShaderChannelTexCoord0);
    // Also when the text binds a channel of its own: what the device found in the program wins.
    std::string bound = ProgramShader("uniform lowp vec4 _Tint;", "_Tint");
    const std::string variantStart = "SubProgram \"gles \" { ";
    bound.insert(bound.find(variantStart) + variantStart.size(), "Bind \"normal\" texcoord0 ");
    Prismel::Pass* boundPass = BuildPass(bound);
    ASSERT_NE(boundPass, nullptr);
    const Prismel::SubProgram* boundVariant = boundPass->GetProgram(kShaderVertex)->GetSubProgram(0);
    EXPECT_EQ(boundVariant->GetChannels().GetSourceForTarget(VertexComponent(5)), kShaderChannelTexCoord0);

    // The device builds a fog variant of the asset's program into the parameters the variant
    // keeps for that mode; the fog uniforms are the device's, so the sheet's values stay the same.
    auto* mutableVariant = const_cast<Prismel::SubProgram*>(variant);
    EXPECT_EQ(Threadable().CreateShaderParameters(mutableVariant, kFogExp), int(kFogExp));
    const GpuProgramParameters* fogged = mutableVariant->GetParametersForFog(kFogExp);
    ASSERT_NE(fogged, nullptr);
    EXPECT_NE(fogged, variant->GetParameters());
    ASSERT_EQ(fogged->GetValueParams().size(), 1u);
    EXPECT_EQ(fogged->GetValueParams()[0].name, FastPropertyName("_Tint").index);
    EXPECT_EQ(mutableVariant->GetParametersForFog(0), variant->GetParameters());
    EXPECT_EQ(Threadable().CreateShaderParameters(mutableVariant, 0), 0);
    // A variant the device did not make has no parts to give.
    Prismel::SubProgram foreign(variant->GetGpuProgram(), true);
    EXPECT_EQ(Threadable().CreateShaderParameters(&foreign, kFogExp), 0);
}

// The device destroys a variant it is handed, with the program the variant owns, and frees it.
TEST_F(ShaderDeviceProgramTest, TheDeviceDestroysAndFreesTheVariantsItIsHanded)
{
    struct WatchedProgram : GpuProgram
    {
        explicit WatchedProgram(bool& destroyed) : destroyed(destroyed) {}
        ~WatchedProgram() override { destroyed = true; }
        void Apply() override {}
        bool& destroyed;
    };
    bool destroyed = false;
    auto* variant =
        new Prismel::SubProgram(new WatchedProgram(destroyed), new GpuProgramParameters(), true, true);
    m_Device->DestroyGpuProgram(variant);
    EXPECT_TRUE(destroyed);
    m_Device->DestroyGpuProgram(nullptr);
}

// The uniform blocks of the generated 3.0 programs are named at start-up, as the shader system
// names every property.
TEST_F(ShaderDeviceProgramTest, StartUpNamesTheFixedFunctionUniformBlocks)
{
    EXPECT_STREQ(FastPropertyName::GetName(GetFFTransformPropertyID()), "_ffTransform");
    EXPECT_STREQ(FastPropertyName::GetName(GetFFUVTransformPropertyID()), "_ffUVTransform");
    EXPECT_EQ(GetFFTransformPropertyID(), FastPropertyName("_ffTransform").index);
}

TEST_F(ShaderDeviceProgramTest, ValuesComeFromTheSheetTheGlobalsAndTheDefaults)
{
    const int32_t tint = FastPropertyName("_Tint").index;
    const int32_t level = FastPropertyName("_Level").index;
    struct Case
    {
        const char* name;
        const char* uniforms;
        const char* color;
        float sheetTint[4];  // alpha 0: not set
        float globalTint[4]; // alpha 0: not set
        float sheetLevel;    // below 0: not set
        uint32_t expected;
    } cases[] = {
        {"the material's value",
         "uniform lowp vec4 _Tint;",
         "_Tint",
         {0, 1, 0, 1},
         {1, 0, 0, 1},
         -1,
         RGBA(0, 255, 0, 255)},
        {"the global value when the material has none",
         "uniform lowp vec4 _Tint;",
         "_Tint",
         {0, 0, 0, 0},
         {0, 0, 1, 1},
         -1,
         RGBA(0, 0, 255, 255)},
        {"a float property in a scalar uniform",
         "uniform lowp float _Level;",
         "vec4(_Level, 0.0, 0.0, 1.0)",
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         0.5f,
         RGBA(128, 0, 0, 255)},
        {"zero for a property set nowhere",
         "uniform lowp vec4 _Tint;",
         "_Tint + vec4(0.0, 0.0, 0.0, 1.0)",
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         -1,
         RGBA(0, 0, 0, 255)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Prismel::Pass* pass = BuildPass(ProgramShader(c.uniforms, c.color));
        ASSERT_NE(pass, nullptr);
        Prismel::PropertySheet sheet;
        if (c.sheetTint[3] > 0)
            sheet.SetVector(tint, c.sheetTint);
        if (c.sheetLevel >= 0)
            sheet.SetFloat(level, c.sheetLevel);
        if (c.globalTint[3] > 0)
            Prismel::GetGlobalProperties()->SetVector(tint, c.globalTint);
        EXPECT_TRUE(CloseColor(DrawWith(*pass, &sheet), c.expected)) << std::hex << Pixel(16, 16);
        const float none[4] = {0, 0, 0, 0};
        Prismel::GetGlobalProperties()->SetVector(tint, none);
    }
}

TEST_F(ShaderDeviceProgramTest, ASheetsTextureIsBoundToTheSampler)
{
    Prismel::Pass* pass =
        BuildPass(ProgramShader("uniform sampler2D _MainTex;", "texture2D(_MainTex, v_UV)"));
    ASSERT_NE(pass, nullptr);
    const TextureID texture = MakeTexture(RGBA(255, 0, 0, 255), RGBA(0, 0, 255, 255));
    Prismel::PropertySheet sheet;
    sheet.SetTextureWithScaleOffset(FastPropertyName("_MainTex").index, int32_t(texture), 2, 2, 0.5f, 0.5f, 1,
                                    1);
    EXPECT_TRUE(CloseColor(DrawWith(*pass, &sheet, 4), RGBA(255, 0, 0, 255))) << std::hex << Pixel(4, 16);
    EXPECT_TRUE(CloseColor(Pixel(28, 16), RGBA(0, 0, 255, 255))) << std::hex << Pixel(28, 16);
}

TEST_F(ShaderDeviceProgramTest, PassFogIsPatchedIntoTheDevicesProgram)
{
    // Linear fog that ends before the quad's depth 0: every fragment is fully fogged.
    const std::string fog = "Fog { Mode Linear Color (1,1,0,1) Range -1, -0.5 }";
    Prismel::Pass* fogged = BuildPass(ProgramShader("uniform lowp vec4 _Tint;", "_Tint", fog));
    Prismel::Pass* plain = BuildPass(ProgramShader("uniform lowp vec4 _Tint;", "_Tint"));
    ASSERT_NE(fogged, nullptr);
    ASSERT_NE(plain, nullptr);
    Prismel::PropertySheet sheet;
    const float blue[4] = {0, 0, 1, 1};
    sheet.SetVector(FastPropertyName("_Tint").index, blue);
    EXPECT_TRUE(CloseColor(DrawWith(*plain, &sheet), RGBA(0, 0, 255, 255))) << std::hex << Pixel(16, 16);
    EXPECT_TRUE(CloseColor(DrawWith(*fogged, &sheet), RGBA(255, 255, 0, 255))) << std::hex << Pixel(16, 16);
    // A mode from a property: the material's value when the pass is drawn.
    Prismel::Pass* chosen = BuildPass(ProgramShader(
        "uniform lowp vec4 _Tint;", "_Tint", "Fog { Mode [_FogMode] Color (1,1,0,1) Range -1, -0.5 }"));
    ASSERT_NE(chosen, nullptr);
    const int fogMode = FastPropertyName("_FogMode").index;
    sheet.SetFloat(fogMode, float(kFogLinear));
    EXPECT_TRUE(CloseColor(DrawWith(*chosen, &sheet), RGBA(255, 255, 0, 255))) << std::hex << Pixel(16, 16);
    sheet.SetFloat(fogMode, float(kFogDisabled));
    EXPECT_TRUE(CloseColor(DrawWith(*chosen, &sheet), RGBA(0, 0, 255, 255))) << std::hex << Pixel(16, 16);
}

TEST_F(ShaderDeviceProgramTest, ColoursOfTheShaderTextAreLinearisedInTheLinearColourSpace)
{
    const std::string fog = "Fog { Mode Linear Color (0.5,0.5,0,1) Range -1, -0.5 }";
    Prismel::Pass* pass = BuildPass(ProgramShader("uniform lowp vec4 _Tint;", "_Tint", fog));
    ASSERT_NE(pass, nullptr);
    struct Case
    {
        int32_t space;
        uint32_t expected;
    } cases[] = {{0, RGBA(128, 128, 0, 0)}, {1, RGBA(55, 55, 0, 0)}}; // the unset tint leaves alpha 0
    for (const Case& c : cases)
    {
        static int32_t space;
        space = c.space;
        SetColorSpaceQuery([] { return space; });
        const uint32_t pixel = DrawWith(*pass, nullptr);
        SetColorSpaceQuery(nullptr);
        EXPECT_TRUE(CloseColor(pixel, c.expected)) << c.space << " " << std::hex << pixel;
    }
}

TEST_F(ShaderDeviceProgramTest, TheStateHashFollowsWhatTheProgramsRead)
{
    // 130 vectors: more than the hash keeps on the stack.
    std::string many, sum = "vec4(0.0)";
    for (int i = 0; i < 130; ++i)
    {
        many += "uniform lowp vec4 _U" + std::to_string(i) + ";\n";
        sum += " + _U" + std::to_string(i);
    }
    const char* shapes[] = {"small", "large"};
    Prismel::Pass* passes[] = {
        BuildPass(ProgramShader("uniform lowp vec4 _Tint; uniform lowp vec4 _U129;", "_Tint + _U129")),
        BuildPass(ProgramShader(many + "uniform lowp vec4 _Tint;", sum + " + _Tint"))};
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(shapes[k]);
        ASSERT_NE(passes[k], nullptr);
        const uint32_t extra[2] = {1, 2}, otherExtra[2] = {1, 3};
        const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
        Prismel::PropertySheet a, b, c;
        a.SetVector(FastPropertyName("_Tint").index, red);
        b.SetVector(FastPropertyName("_Tint").index, red);
        c.SetVector(FastPropertyName("_Tint").index, red);
        c.SetVector(FastPropertyName("_U129").index, blue);
        const uint32_t hash = passes[k]->ComputeStateHash(extra, &a, nullptr);
        EXPECT_EQ(hash, passes[k]->ComputeStateHash(extra, &b, nullptr));
        EXPECT_NE(hash, passes[k]->ComputeStateHash(otherExtra, &a, nullptr));
        EXPECT_NE(hash, passes[k]->ComputeStateHash(extra, &c, nullptr));
        EXPECT_NE(hash, passes[1 - k]->ComputeStateHash(extra, &a, nullptr));
    }
}

// A pass without programs: the device draws its texture stages with its own combiner programs.
TEST_F(ShaderDeviceProgramTest, TextureStagesDrawThroughTheDevicesCombiners)
{
    const int32_t mainTex = FastPropertyName("_MainTex").index;
    const int32_t constant = FastPropertyName("_Const").index;
    struct Case
    {
        const char* stage;
        uint32_t left, right;
    } cases[] = {
        {"SetTexture [_MainTex] { combine texture }", RGBA(255, 0, 0, 255), RGBA(0, 0, 255, 255)},
        {"SetTexture [_MainTex] { constantColor (0,1,0,1) combine constant }", RGBA(0, 255, 0, 255),
         RGBA(0, 255, 0, 255)},
        {"SetTexture [_MainTex] { constantColor [_Const] combine texture + constant }",
         RGBA(255, 255, 0, 255), RGBA(0, 255, 255, 255)},
    };
    const TextureID texture = MakeTexture(RGBA(255, 0, 0, 255), RGBA(0, 0, 255, 255));
    Prismel::PropertySheet sheet;
    sheet.SetTextureWithScaleOffset(mainTex, int32_t(texture), 2, 2, 0.5f, 0.5f, 1, 1);
    const float green[4] = {0, 1, 0, 1};
    sheet.SetVector(constant, green);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stage);
        const std::string text =
            "Shader \"Test/Stages\" { SubShader { Pass { Cull Off " + std::string(c.stage) + " } } }";
        Prismel::ShaderErrors errors;
        Prismel::ParserShader* parsed = PrismelParseShader(text.data(), text.size(), kApiGLES20, errors);
        ASSERT_NE(parsed, nullptr) << DumpShaderErrors(errors);
        Prismel::SubShader* sub = BuildSubShaderForTest(*parsed->m_SubShaders[0], errors);
        delete parsed;
        ASSERT_NE(sub, nullptr);
        Prismel::Pass* pass = sub->GetPass(0);
        ASSERT_EQ(pass->m_Stages.size(), 1u);
        // The device's own support check for fixed-function passes makes the combiners.
        ASSERT_TRUE(pass->IsSupported(&sheet, true));
        ASSERT_NE(pass->GetTextureCombiners(), nullptr);
        EXPECT_TRUE(CloseColor(DrawWith(*pass, &sheet, 4), c.left)) << std::hex << Pixel(4, 16);
        EXPECT_TRUE(CloseColor(Pixel(28, 16), c.right)) << std::hex << Pixel(28, 16);
        pass->ReleaseDeviceObjects();
        EXPECT_EQ(pass->GetTextureCombiners(), nullptr);
        delete sub;
    }
}

// Vertex channels of passes without programs, by their state and their stages' coordinate
// generation in the sheet.
TEST_F(ShaderDeviceProgramTest, ChannelBindingsFollowTheStagesCoordinateGeneration)
{
    const int32_t a = FastPropertyName("_A").index, b = FastPropertyName("_B").index;
    const VertexComponent stage0 = VertexComponent(kVertexCompTexCoord0),
                          stage1 = VertexComponent(kVertexCompTexCoord0 + 1);
    struct Case
    {
        const char* state;
        int32_t texGenA, texGenB; // -1: the property is set nowhere
        std::vector<std::pair<VertexComponent, ShaderChannel>> bound;
        std::vector<VertexComponent> unbound;
    } cases[] = {
        {"",
         0,
         0,
         {{kVertexCompVertex, kShaderChannelVertex},
          {stage0, kShaderChannelTexCoord0},
          {stage1, kShaderChannelTexCoord0}},
         {kVertexCompNormal, kVertexCompColor}},
        {"", 1, 2, {{kVertexCompNormal, kShaderChannelNormal}}, {stage0, stage1}},
        {"",
         3,
         -1,
         {{stage0, kShaderChannelTexCoord0}, {stage1, kShaderChannelTexCoord0}},
         {kVertexCompNormal}},
        {"Lighting On ColorMaterial AmbientAndDiffuse",
         0,
         0,
         {{kVertexCompNormal, kShaderChannelNormal}, {kVertexCompColor, kShaderChannelColor}},
         {}},
        {"BindChannels { Bind \"vertex\", vertex Bind \"texcoord1\", texcoord }",
         0,
         4,
         {{kVertexCompVertex, kShaderChannelVertex}, {stage0, kShaderChannelTexCoord1}},
         {stage1, kVertexCompTexCoord}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.state) + " " + std::to_string(c.texGenA) + " " +
                     std::to_string(c.texGenB));
        const std::string text =
            "Shader \"Test/Channels\" { SubShader { Pass { " + std::string(c.state) +
            " SetTexture [_A] { combine texture } SetTexture [_B] { combine texture * previous } } } }";
        Prismel::ShaderErrors errors;
        std::unique_ptr<Prismel::ParserShader> parsed(
            PrismelParseShader(text.data(), text.size(), kApiGLES20, errors));
        ASSERT_NE(parsed, nullptr) << DumpShaderErrors(errors);
        std::unique_ptr<Prismel::SubShader> sub(BuildSubShaderForTest(*parsed->m_SubShaders[0], errors));
        ASSERT_NE(sub, nullptr);
        Prismel::PropertySheet sheet;
        for (auto [id, texGen] : {std::pair{a, c.texGenA}, std::pair{b, c.texGenB}})
            if (texGen >= 0)
            {
                sheet.SetTextureWithScaleOffset(id, 1, 2, 2, 0.5f, 0.5f, 1, 1);
                sheet.GetTexEnv(id)->SetTexGen(texGen);
            }
        Prismel::Pass* pass = sub->GetPass(0);
        const int32_t mask = pass->BuildChannelAssigns(&sheet);
        for (const auto& [target, source] : c.bound)
        {
            EXPECT_EQ(pass->m_Channels.GetSourceForTarget(target), source) << target;
            EXPECT_NE(mask & (1 << source), 0) << source;
        }
        for (VertexComponent target : c.unbound)
            EXPECT_EQ(pass->m_Channels.GetSourceForTarget(target), kShaderChannelNone) << target;
    }
}

// A pass drawn by a fragment program alone: each texture parameter of each variant binds the
// coordinates its texture's generation asks for, parameter i in the place of stage i.
TEST_F(ShaderDeviceProgramTest, AFragmentProgramAloneBindsCoordinatesForItsTextureParameters)
{
    struct RestoreFactories
    {
        Prismel::GpuProgramFactory gpu = Prismel::GetGpuProgramFactory();
        Prismel::DeviceProgramFactory device = Prismel::GetDeviceProgramFactory();
        ~RestoreFactories()
        {
            Prismel::SetGpuProgramFactory(gpu);
            Prismel::SetDeviceProgramFactory(device);
        }
    } restore;
    Prismel::SetGpuProgramFactory(nullptr);
    // A program that draws nothing and fills no list: the builder enters the declared textures.
    Prismel::SetDeviceProgramFactory(
        [](const Prismel::ParserSubProgram&, int slot, Prismel::ShaderErrors&)
        {
            EXPECT_EQ(slot, 2) << "the device is asked for a fragment program";
            struct NothingToApply : GpuProgram
            {
                void Apply() override {}
            };
            Prismel::DeviceProgram made;
            made.program = new NothingToApply;
            made.supported = true;
            return made;
        });
    const std::string text = "Shader \"Test/FragmentOnly\" { SubShader { Pass { Program \"fp\" { SubProgram "
                             "\"gles \" { SetTexture 0 [_A] 2D SetTexture 1 [_B] 2D SetTexture 2 [_C] 2D "
                             "\"void main() {}\" } } } } }";
    Prismel::ShaderErrors errors;
    std::unique_ptr<Prismel::ParserShader> parsed(
        PrismelParseShader(text.data(), text.size(), kApiGLES20, errors));
    ASSERT_NE(parsed, nullptr) << DumpShaderErrors(errors);
    std::unique_ptr<Prismel::SubShader> sub(BuildSubShaderForTest(*parsed->m_SubShaders[0], errors));
    ASSERT_NE(sub, nullptr);
    Prismel::PropertySheet sheet;
    // _A generates nothing, _B a sphere map, _C object-linear coordinates.
    const int32_t generation[3][2] = {{FastPropertyName("_A").index, 0},
                                      {FastPropertyName("_B").index, 1},
                                      {FastPropertyName("_C").index, 2}};
    for (const auto& [id, texGen] : generation)
    {
        sheet.SetTextureWithScaleOffset(id, 1, 2, 2, 0.5f, 0.5f, 1, 1);
        sheet.GetTexEnv(id)->SetTexGen(texGen);
    }
    Prismel::Pass* pass = sub->GetPass(0);
    ASSERT_NE(pass->GetProgram(kShaderFragment), nullptr);
    ASSERT_EQ(pass->GetProgram(kShaderVertex), nullptr);
    pass->BuildChannelAssigns(&sheet);
    const ChannelAssigns& channels = pass->m_Channels;
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompVertex), kShaderChannelVertex);
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompTexCoord0), kShaderChannelTexCoord0);
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompNormal), kShaderChannelNormal);
    EXPECT_EQ(channels.GetSourceForTarget(VertexComponent(kVertexCompTexCoord0 + 1)), kShaderChannelNone);
    EXPECT_EQ(channels.GetSourceForTarget(VertexComponent(kVertexCompTexCoord0 + 2)), kShaderChannelNone);

    // A variant built on its own learns its program type from the block it was parsed in.
    const auto& pass0 = static_cast<const Prismel::ParserPass&>(*parsed->m_SubShaders[0]->m_Passes[0]);
    std::set<int32_t> referenced;
    std::unique_ptr<Prismel::SubProgram> variant(
        Prismel::BuildSubProgram(*pass0.m_Programs[2]->m_SubPrograms[0], errors, referenced));
    ASSERT_NE(variant->GetParameters(), nullptr);
    EXPECT_EQ(variant->GetParameters()->GetTextureParams().size(), 3u);
}

// The text's own parameter declarations are entered in each of a variant's lists, unless the
// device's GLSL program filled them from what it linked.
TEST_F(ShaderDeviceProgramTest, TheTextsParameterDeclarationsAreEnteredInTheVariantsLists)
{
    struct RestoreFactories
    {
        Prismel::GpuProgramFactory gpu = Prismel::GetGpuProgramFactory();
        Prismel::DeviceProgramFactory device = Prismel::GetDeviceProgramFactory();
        int units = GetGraphicsCaps().maxTexImageUnits;
        ~RestoreFactories()
        {
            Prismel::SetGpuProgramFactory(gpu);
            Prismel::SetDeviceProgramFactory(device);
            GetGraphicsCaps().maxTexImageUnits = units;
        }
    } restore;
    Prismel::SetGpuProgramFactory(nullptr);
    // A device that wants a list per fog mode and fills none itself.
    Prismel::SetDeviceProgramFactory(
        [](const Prismel::ParserSubProgram&, int, Prismel::ShaderErrors&)
        {
            struct NothingToApply : GpuProgram
            {
                void Apply() override {}
            };
            Prismel::DeviceProgram made;
            made.program = new NothingToApply;
            made.separateLists = true;
            made.supported = true;
            return made;
        });
    const std::string text =
        "Shader \"Test/Declared\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" {\n"
        " Vector 0 [_Tint] Matrix 4 [_Spin] SetTexture 1 [_Ramp] 2D 3\n"
        " ConstBuffer \"Lights\" 20 Vector 0 [_LightA]\n"
        " ConstBuffer \"Unbound\" 32 Float 16 [_Power]\n"
        " BindCB \"Other\" 7 BindCB \"Lights\" 3 SetBuffer 2 [_Data]\n"
        " \"void main() {}\" } } } } }";
    Prismel::ShaderErrors errors;
    std::unique_ptr<Prismel::ParserShader> parsed(
        PrismelParseShader(text.data(), text.size(), kApiGLES20, errors));
    ASSERT_NE(parsed, nullptr) << DumpShaderErrors(errors);
    const auto& parsedPass = static_cast<const Prismel::ParserPass&>(*parsed->m_SubShaders[0]->m_Passes[0]);
    const Prismel::ParserSubProgram& declared = *parsedPass.m_Programs[kShaderVertex]->m_SubPrograms[0];
    std::set<int32_t> referenced;
    std::unique_ptr<Prismel::SubProgram> variant(Prismel::BuildSubProgram(declared, errors, referenced));
    ASSERT_TRUE(variant->HasSeparateParameterLists());
    for (int mode = 0; mode < Prismel::SubProgram::kParameterLists; ++mode)
    {
        SCOPED_TRACE(mode);
        const GpuProgramParameters* list = variant->GetParameterList(mode);
        for (int other = 0; other < mode; ++other)
            EXPECT_NE(list, variant->GetParameterList(other));
        const auto& values = list->GetValueParams();
        ASSERT_EQ(values.size(), 2u);
        EXPECT_EQ(values[0].name, FastPropertyName("_Tint").index);
        EXPECT_EQ(values[0].index, 0);
        EXPECT_EQ(values[0].colCount, 4);
        EXPECT_EQ(values[1].name, FastPropertyName("_Spin").index);
        EXPECT_EQ(values[1].index, 4);
        EXPECT_EQ(values[1].rowCount, 4);
        ASSERT_EQ(list->GetTextureParams().size(), 1u);
        EXPECT_EQ(list->GetTextureParams()[0].name, FastPropertyName("_Ramp").index);
        EXPECT_EQ(list->GetTextureParams()[0].index, 1);
        EXPECT_EQ(list->GetTextureParams()[0].samplerIndex, 3);
        EXPECT_EQ(list->GetTextureParams()[0].dimension, kTexDim2D);
        // Sizes in whole 16-byte registers; the bind index found by the buffer's name.
        const auto& buffers = list->GetConstantBuffers();
        ASSERT_EQ(buffers.size(), 2u);
        EXPECT_EQ(buffers[0].name, FastPropertyName("Lights").index);
        EXPECT_EQ(buffers[0].size, 32);
        EXPECT_EQ(buffers[0].bindIndex, 3);
        ASSERT_EQ(buffers[0].valueParams.size(), 1u);
        EXPECT_EQ(buffers[0].valueParams[0].name, FastPropertyName("_LightA").index);
        EXPECT_EQ(buffers[1].size, 32);
        EXPECT_EQ(buffers[1].bindIndex, -1);
        ASSERT_EQ(buffers[1].valueParams.size(), 1u);
        EXPECT_EQ(buffers[1].valueParams[0].index, 16);
        EXPECT_EQ(buffers[1].valueParams[0].colCount, 1);
        ASSERT_EQ(list->GetBufferParams().size(), 1u);
        EXPECT_EQ(list->GetBufferParams()[0].name, FastPropertyName("_Data").index);
        EXPECT_EQ(list->GetBufferParams()[0].index, 2);
    }
    // The device learnt each buffer's size (the 3.0 device keeps a uniform buffer per name and size).
    if (ConstantBuffersGLES* blocks = GetActiveConstantBuffers())
    {
        EXPECT_GE(blocks->FindIndex(FastPropertyName("Lights").index, -1, 32), 0);
        EXPECT_GE(blocks->FindIndex(FastPropertyName("Unbound").index, -1, 32), 0);
    }
    // More declared textures than the device has units: the variant cannot run.
    GetGraphicsCaps().maxTexImageUnits = 0;
    std::unique_ptr<Prismel::SubProgram> tooMany(Prismel::BuildSubProgram(declared, errors, referenced));
    EXPECT_FALSE(tooMany->IsSupported());

    // The device's own GLSL program: its list is what it linked, whatever the text declares.
    Prismel::SetDeviceProgramFactory(restore.device);
    GetGraphicsCaps().maxTexImageUnits = restore.units;
    std::string glsl = ProgramShader("uniform lowp vec4 _Tint;", "_Tint");
    const std::string variantStart = "SubProgram \"gles \" { ";
    glsl.insert(glsl.find(variantStart) + variantStart.size(), "Vector 3 [_Tint] SetTexture 0 [_Absent] 2D ");
    Prismel::Pass* pass = BuildPass(glsl);
    ASSERT_NE(pass, nullptr);
    const Prismel::SubProgram* linked = pass->GetProgram(kShaderVertex)->GetSubProgram(0);
    ASSERT_EQ(linked->GetParameters()->GetValueParams().size(), 1u);
    EXPECT_NE(linked->GetParameters()->GetValueParams()[0].index, 3);
    EXPECT_TRUE(linked->GetParameters()->GetTextureParams().empty());
    EXPECT_TRUE(linked->HasSeparateParameterLists());
}

// The renderer's side of grab passes, recorded: a camera when `hasCamera`, temporary textures
// by number, each grab and each return.
struct GrabRecorder
{
    struct Texture : TexEnvTexture
    {
        int32_t id = 0;
        int32_t GetInstanceID() const override { return id; }
        int32_t GetDimension() const override { return 2; }
        int32_t GetDataWidth() const override { return 4; }
        int32_t GetDataHeight() const override { return 4; }
        float GetTexelSizeX() const override { return 0.25f; }
        float GetTexelSizeY() const override { return 0.25f; }
        float GetUVScaleX() const override { return 1; }
        float GetUVScaleY() const override { return 1; }
        uint32_t GetDeviceTexture() const override { return uint32_t(id); }
        void AddTexEnvUser(Prismel::TexEnv*) override {}
        void RemoveTexEnvUser(Prismel::TexEnv*) override {}
    };
    static GrabRecorder*& Current()
    {
        static GrabRecorder* current = nullptr;
        return current;
    }
    GrabRecorder()
    {
        Current() = this;
        Prismel::GrabPassServices services;
        services.currentCamera = [](Prismel::GrabPassCamera& out)
        {
            out.pixelWidth = 31.6f;
            out.pixelHeight = 20.2f;
            out.hdr = Current()->hdr;
            return Current()->hasCamera;
        };
        services.getTempBuffer = [](int width, int height, int, int format)
        {
            GrabRecorder& r = *Current();
            r.textures.push_back(std::make_unique<Texture>());
            r.textures.back()->id = int32_t(r.textures.size());
            r.log += "get " + std::to_string(width) + "x" + std::to_string(height) + " " +
                     std::to_string(format) + ";";
            return static_cast<TexEnvTexture*>(r.textures.back().get());
        };
        services.releaseTempBuffer = [](TexEnvTexture* texture)
        { Current()->log += "release " + std::to_string(texture->GetInstanceID()) + ";"; };
        services.grabPixels = [](TexEnvTexture* texture, const GfxRect&)
        { Current()->log += "grab " + std::to_string(texture->GetInstanceID()) + ";"; };
        services.setFilterMode = [](TexEnvTexture* texture, int mode)
        { Current()->log += "filter " + std::to_string(texture->GetInstanceID()) + " " + std::to_string(mode) + ";"; };
        services.renderTextureFlipped = [] { return Current()->flipped; };
        Prismel::SetGrabPassServices(services);
        Prismel::ResetGrabTextures();
    }
    ~GrabRecorder()
    {
        Prismel::ResetGrabTextures();
        Prismel::SetGrabPassServices(Prismel::GrabPassServices());
        Current() = nullptr;
    }
    bool hasCamera = true, hdr = false, flipped = false;
    std::string log;
    std::vector<std::unique_ptr<Texture>> textures;
};

TEST_F(ShaderDeviceProgramTest, GrabPassesGrabOncePerFrameAndNameAndPublishTheTexture)
{
    const std::string text = "Shader \"Test/Grab\" { SubShader { GrabPass { } GrabPass { } "
                             "GrabPass { \"_Named\" } GrabPass { \"_Named\" } } }";
    Prismel::ShaderErrors errors;
    std::unique_ptr<Prismel::ParserShader> parsed(
        PrismelParseShader(text.data(), text.size(), kApiGLES20, errors));
    ASSERT_NE(parsed, nullptr) << DumpShaderErrors(errors);
    std::unique_ptr<Prismel::SubShader> sub(BuildSubShaderForTest(*parsed->m_SubShaders[0], errors));
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->GetPassCount(), 4u);
    auto applyAll = [&]
    {
        for (size_t i = 0; i < sub->GetPassCount(); ++i)
            EXPECT_EQ(sub->GetPass(i)->Apply(GetCurrentShaderKeywordSet(), nullptr, nullptr), nullptr);
    };
    {
        GrabRecorder recorder;
        recorder.hasCamera = false;
        applyAll();
        EXPECT_EQ(recorder.log, "");
    }
    GrabRecorder recorder;
    recorder.hdr = true;
    applyAll();
    // The camera's pixel size rounded; the unnamed texture is returned before the next is taken;
    // the second pass of a name reuses the first's grab, and sets its filter again.
    EXPECT_EQ(recorder.log, "get 32x20 9;grab 1;filter 1 1;release 1;get 32x20 9;grab 2;filter 2 1;get 32x20 9;grab "
                            "3;filter 3 1;filter 3 1;");
    recorder.log.clear();
    Prismel::ReleaseGrabTextures();
    EXPECT_EQ(recorder.log, "release 2;release 3;");
    recorder.log.clear();
    recorder.hdr = false;
    sub->GetPass(3)->Apply(GetCurrentShaderKeywordSet(), nullptr, nullptr);
    EXPECT_EQ(recorder.log, "get 32x20 7;grab 4;filter 4 1;");

    // Published in the global sheet with eye-linear generation into texture space.
    struct Case
    {
        const char* name;
        bool flipped;
        float y;
    } cases[] = {{"_GrabTexture", false, -0.5f}, {"_GrabTexture", true, 0.5f}, {"_Named", false, -0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + (c.flipped ? " flipped" : ""));
        recorder.flipped = c.flipped;
        sub->GetPass(c.name[1] == 'N' ? 2 : 0)->Apply(GetCurrentShaderKeywordSet(), nullptr, nullptr);
        const Prismel::TexEnv* env =
            Prismel::GetGlobalProperties()->GetTexEnv(FastPropertyName(c.name).index);
        ASSERT_NE(env, nullptr);
        EXPECT_EQ(env->m_TexGen, 3);
        EXPECT_FLOAT_EQ(env->m_Matrix[0], 0.5f);
        EXPECT_FLOAT_EQ(env->m_Matrix[5], c.y);
        EXPECT_FLOAT_EQ(env->m_Matrix[12], 0.5f);
        EXPECT_FLOAT_EQ(env->m_Matrix[13], 0.5f);
    }
    Prismel::ReleaseGrabTextures();
    // The global environments stop showing the recorder's textures before they go.
    for (const char* name : {"_GrabTexture", "_Named"})
        Prismel::GetGlobalProperties()->SetTexture(FastPropertyName(name).index, nullptr);
}

std::string ContentShader(const char* file)
{
    std::ifstream in(std::string(VANTU_CONTENT_SOURCES) + "/Shaders/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shaders the default game and the engine ship, as the player builds them: each draws a
// white quad over opaque black with its tint and its textures, each texture one of three
// uniform ones (white, orange, white at half alpha), so that what the shader takes from each
// shows in the pixel.
TEST_F(ShaderDeviceProgramTest, TheShippedShadersDraw)
{
    enum Fill
    {
        White,
        Orange,
        HalfAlpha
    };
    const uint32_t fills[] = {RGBA(255, 255, 255, 255), RGBA(255, 128, 0, 255), RGBA(255, 255, 255, 128)};
    TextureID textures[3];
    for (int i = 0; i < 3; ++i)
        textures[i] = MakeTexture(fills[i], fills[i]);
    const struct
    {
        const char* file;
        float tint[4];
        Fill main;  // _MainTex and the flare texture
        Fill other; // the halo falloff and the GUI clip texture
        uint32_t expected;
    } cases[] = {
        {"Game-Tinted.shader", {0, 1, 0, 1}, White, White, RGBA(0, 255, 0, 255)},
        {"Internal-ErrorShader.shader", {0, 1, 0, 1}, White, White, RGBA(255, 0, 255, 255)},
        // Blended by the tint's alpha over the opaque black behind it (alpha blends alike).
        {"Sprites-Default.shader", {0, 1, 1, 0.5f}, White, White, RGBA(0, 128, 128, 191)},
        // The vertex colour, whatever the material holds.
        {"Internal-Clear.shader", {0, 0, 1, 1}, White, White, RGBA(255, 255, 255, 255)},
        // The source as it is.
        {"Internal-BlitCopy.shader", {0, 0, 1, 1}, Orange, White, RGBA(255, 128, 0, 255)},
        // An even collected term stays what it was under either blur.
        {"Shadow-ScreenBlur.shader", {0, 0, 1, 1}, Orange, White, RGBA(255, 128, 0, 255)},
        {"Shadow-ScreenBlurRotated.shader", {0, 0, 1, 1}, Orange, White, RGBA(255, 128, 0, 255)},
        // Added to the black: the flare texture, and the vertex colour by the falloff's alpha.
        {"Internal-Flare.shader", {0, 0, 1, 1}, Orange, White, RGBA(255, 128, 0, 255)},
        {"Internal-Halo.shader", {0, 0, 1, 1}, White, HalfAlpha, RGBA(128, 128, 128, 255)},
        // GUI textures: blended by the texture's alpha, or copied with it.
        {"Internal-GUITexture.shader", {0, 0, 1, 1}, HalfAlpha, White, RGBA(128, 128, 128, 191)},
        {"Internal-GUITextureBlit.shader", {0, 0, 1, 1}, HalfAlpha, White, RGBA(255, 255, 255, 128)},
        // Clipped by the clip texture's alpha; text takes only the font texture's alpha.
        {"Internal-GUITextureClip.shader", {0, 0, 1, 1}, Orange, HalfAlpha, RGBA(128, 64, 0, 191)},
        {"Internal-GUITextureClipText.shader", {0, 0, 1, 1}, Orange, HalfAlpha, RGBA(128, 128, 128, 191)},
        // The tinted vertex colour by the glyphs' coverage.
        {"Font.shader", {0, 1, 1, 1}, HalfAlpha, White, RGBA(0, 128, 128, 191)},
    };
    for (const auto& c : cases)
    {
        Prismel::Pass* pass = BuildPass(ContentShader(c.file));
        ASSERT_NE(pass, nullptr) << c.file;
        Prismel::PropertySheet sheet;
        sheet.SetVector(FastPropertyName("_Color").index, c.tint);
        for (const char* name : {"_MainTex", "_FlareTexture"})
            sheet.SetTextureWithScaleOffset(FastPropertyName(name).index, int32_t(textures[c.main]), 2, 2,
                                            0.5f, 0.5f, 1, 1);
        for (const char* name : {"_HaloFalloff", "_GUIClipTexture"})
            sheet.SetTextureWithScaleOffset(FastPropertyName(name).index, int32_t(textures[c.other]), 2, 2,
                                            0.5f, 0.5f, 1, 1);
        EXPECT_TRUE(CloseColor(DrawWith(*pass, &sheet), c.expected))
            << c.file << " " << std::hex << Pixel(16, 16);
    }
}

// The OpenGL ES devices run vertex and fragment programs only: a variant of a further stage
// ("gp") is never made, even from a text that would compile, and its pass cannot run, so the
// subshader holding it gives way to the next one.
TEST_F(ShaderDeviceProgramTest, VariantsOfAProgramTypeTheDeviceCannotRunAreNeverMade)
{
    struct RestoreFactory
    {
        Prismel::DeviceProgramFactory device = Prismel::GetDeviceProgramFactory();
        ~RestoreFactory() { Prismel::SetDeviceProgramFactory(device); }
    } restore;
    static std::vector<int> asked;
    asked.clear();
    Prismel::SetDeviceProgramFactory(
        [](const Prismel::ParserSubProgram& variant, int slot, Prismel::ShaderErrors& errors)
        {
            asked.push_back(slot);
            return CreateDeviceProgram(variant, slot, errors);
        });
    // The pass of ProgramShader, once more with its vertex text as a "gp" program as well.
    const std::string plain = ProgramShader("", "vec4(1.0)");
    const size_t begin = plain.find("Program \"vp\"");
    const size_t fp = plain.find(" Program \"fp\"");
    const std::string vp = plain.substr(begin, fp - begin);
    std::string gp = vp;
    gp.replace(gp.find("\"vp\""), 4, "\"gp\"");
    const std::string fpBlock = plain.substr(fp, plain.find('\n', fp) + 1 - fp);
    const std::string text = "Shader \"Test/GeometryStage\" {\nSubShader { Pass {\n Cull Off\n " + vp + gp +
                             fpBlock + "} }\n" + plain.substr(plain.find("SubShader"));
    Prismel::ShaderErrors errors;
    m_Shaders.emplace_back(ParseAndBuildShader(text, int(m_Device->GetRenderer()), errors));
    const auto& shader = m_Shaders.back();
    ASSERT_NE(shader, nullptr) << DumpShaderErrors(errors) << text;
    EXPECT_EQ(std::count(asked.begin(), asked.end(), 3), 0);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), int(kShaderVertex)), 2) << "one per subshader";
    EXPECT_EQ(shader->m_SubShaders.size(), 1u) << "the subshader with the geometry program is dropped";
}

TEST_F(ShaderDeviceProgramTest, AProgramThatDoesNotCompileMakesThePassUnsupported)
{
    const std::string text = ProgramShader("", "undeclared_value");
    Prismel::ShaderErrors errors;
    std::unique_ptr<Prismel::RuntimeShader> shader(
        ParseAndBuildShader(text, int(m_Device->GetRenderer()), errors));
    EXPECT_EQ(shader, nullptr);
    EXPECT_NE(DumpShaderErrors(errors).find("No subshaders can run on this graphics card"), std::string::npos)
        << DumpShaderErrors(errors);
}
} // namespace
