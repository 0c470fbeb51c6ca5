// Fixed-function emulation: the generated text for a table of states, every generated program
// compiled and linked on the live context, and draws through them read back.
#include <cstring>

#include "GfxDevice/GLES/ProgramDeviceFixture.h"
#include "Runtime/GfxDevice/GLES/FixedFunctionProgramGLES.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GLES20/DeviceStateGLES20.h"
#include "Runtime/GfxDevice/RenderSurface.h"

namespace
{
// Multiplies the texture by the vertex colour; the generated line is (texture).rgba *
// (v_color).rgba.
const uint32_t kModulate = MakeCombinerCode(1, kCombinerSourceTexture, kCombinerSourcePrimary);
// Operation 0 passes its first source through, so the second source does not show in the generated
// text.
const uint32_t kReplaceTexture = MakeCombinerCode(0, kCombinerSourceTexture, kCombinerSourcePrevious);

// What of the device state feeds the key, written into a device state block by KeyOf.
struct KeyInputs
{
    // The default combiner codes equal the value that the key holds for stages not in use.
    struct Unit
    {
        uint32_t colorCombiner = 0xFFFFFFFFu;
        uint32_t alphaCombiner = 0xFFFFFFFFu;
        int dimension = 0; // 4 = cube
        int texGen = 0;
        bool identityMatrix = true;
        bool projectedMatrix = false;
    };
    Unit units[8];
    // KeyOf writes this one number to both the active unit count and the combiner stage count.
    int textureStageCount = 0;
    int lightCount = 0;
    // Type 1 is directional and type 2 a point light, as the generated text in
    // StatesGiveTheirLines shows. Lights are directional unless a test changes them.
    int lightTypes[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    bool lighting = false;
    bool specular = false;
    int colorMaterial = 0; // 0 none, 1 emission, 2 ambient and diffuse
    // With 255 the fragment shader contains no alpha test, as the minimal shader text below shows.
    int alphaFunc = 255;
    bool hasVertexColors = true;
    int primitiveType = 0; // 5 = points
};

// Runs the real key builder on a filled device state, so the tests cover the step from state to
// key as well as the generators that read the key.
FixedFunctionStateGLES KeyOf(const KeyInputs& inputs, int fog = 0)
{
    DeviceStateGLES20 state;
    state.activeTextureUnits = state.combinerStageCount = inputs.textureStageCount;
    // All eight units are written, also those beyond the stage count.
    // KeysOfEqualStatesAreEqualBytes relies on this to put a stray code into an unused unit.
    for (int i = 0; i < 8; ++i)
    {
        TextureUnitStateGLES& unit = state.textureUnits[i];
        // Reset has to come before the assignments, so that fields without a counterpart in
        // KeyInputs have a defined value and the inputs are not overwritten.
        unit.Reset();
        unit.colorCombiner = int(inputs.units[i].colorCombiner);
        unit.alphaCombiner = int(inputs.units[i].alphaCombiner);
        unit.dimension = TextureDimension(inputs.units[i].dimension);
        SetTexGen(unit, inputs.units[i].texGen);
        unit.identityMatrix = inputs.units[i].identityMatrix;
        unit.projectedMatrix = inputs.units[i].projectedMatrix;
    }
    state.lightCount = inputs.lightCount;
    // The size is that of the destination, so both arrays must keep the same element type and
    // length.
    std::memcpy(state.lightTypes, inputs.lightTypes, sizeof(state.lightTypes));
    state.lightingEnabled = inputs.lighting;
    state.separateSpecular = inputs.specular;
    state.colorMaterialMode = uint8_t(inputs.colorMaterial);
    state.alphaFunc = uint8_t(inputs.alphaFunc);
    state.hasVertexColors = inputs.hasVertexColors;
    SetPrimitiveType(state, inputs.primitiveType);
    FixedFunctionStateGLES key;
    GfxFogParams params;
    params.fogMode = fog;
    BuildFixedFunctionStateGLES(state, params, key);
    return key;
}

// Unit 0 gets a 2D texture with the two codes; lighting, alpha test and the rest keep the defaults
// of KeyInputs.
KeyInputs OneStage(uint32_t color, uint32_t alpha)
{
    KeyInputs state;
    state.textureStageCount = 1;
    state.units[0].colorCombiner = color;
    state.units[0].alphaCombiner = alpha;
    state.units[0].dimension = kTexDim2D;
    return state;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The capability flags the generators read, restored afterwards.
struct GeneratorCaps
{
    explicit GeneratorCaps(bool uniformBuffers)
    {
        // Starting from the defaults keeps flags set by an earlier test or device out of the
        // generated text.
        GetGraphicsCaps().ResetToDefaults();
        GetGraphicsCaps().gles.hasUniformBuffers = uniformBuffers;
    }
    // Puts back the defaults, not the values found on construction. This also clears flags that a
    // test sets while the object lives, such as hasAlphaTestQCOM.
    ~GeneratorCaps() { GetGraphicsCaps().ResetToDefaults(); }
};
} // namespace

TEST(FixedFunctionGLESText, PlainColourKeyGivesTheMinimalShaders)
{
    GeneratorCaps caps(false);
    const FixedFunctionStateGLES key = KeyOf(KeyInputs());
    // The whole text is compared, so indentation and declaration order count too. The normal is
    // declared although nothing in main reads it.
    EXPECT_EQ(GenerateFixedFunctionVertexShaderGLSL(key, 200),
              "    uniform highp mat4 glstate_matrix_mvp;\n"
              "attribute highp vec4 _glesVertex;\n"
              "attribute mediump vec3 _glesNormal;\n"
              "attribute lowp vec4 _glesColor;\n"
              "varying lowp vec4 v_color;\n"
              "\nvoid main()\n"
              "{\n"
              "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
              "    vec4 vertexColor = _glesColor;\n"
              "    v_color = vertexColor;\n"
              "}\n");
    // Without a texture stage the vertex colour goes straight to the output.
    EXPECT_EQ(GenerateFixedFunctionFragmentShaderGLSL(key, 200), "varying lowp vec4 v_color;\n"
                                                                 "\nvoid main()\n"
                                                                 "{\n"
                                                                 "    lowp vec4 color = v_color;\n"
                                                                 "    gl_FragColor = color;\n"
                                                                 "}\n");
}

TEST(FixedFunctionGLESText, Version300UsesBlocksInOutAndItsOwnOutput)
{
    GeneratorCaps caps(true);
    const FixedFunctionStateGLES key = KeyOf(OneStage(kModulate, kModulate));
    // GLSL ES 3.00 wants the version directive on the first line, so nothing may be emitted before
    // it. With uniform buffers the matrix moves into the _ffTransform block but keeps its name,
    // which leaves main the same for both kinds of declaration.
    EXPECT_EQ(GenerateFixedFunctionVertexShaderGLSL(key, 300),
              "#version 300 es\n"
              "uniform _ffTransform {\n"
              "     highp mat4 glstate_matrix_mvp;\n"
              "};\n"
              "in highp vec4 _glesVertex;\n"
              "in mediump vec3 _glesNormal;\n"
              "in lowp vec4 _glesColor;\n"
              "out lowp vec4 v_color;\n"
              "in mediump vec4 _glesMultiTexCoord0;\n"
              "out mediump vec2 v_texCoord0;\n"
              "\nvoid main()\n"
              "{\n"
              "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
              "    vec4 vertexColor = _glesColor;\n"
              "    v_texCoord0 = _glesMultiTexCoord0.xy;\n"
              "    v_color = vertexColor;\n"
              "}\n");
    // Version 300 has no gl_FragColor, hence the declared output. The first stage has no
    // predecessor, so its prev is the vertex colour. Equal colour and alpha codes collapse into a
    // single .rgba line, and the constant colour is declared even though this combiner does not
    // use it.
    EXPECT_EQ(GenerateFixedFunctionFragmentShaderGLSL(key, 300),
              "#version 300 es\n"
              "in lowp vec4 v_color;\n"
              "in mediump vec2 v_texCoord0;\n"
              "uniform sampler2D u_sampler0;\n"
              "uniform lowp vec4 _glesTextureEnvColor0;\n"
              "out lowp vec4 _glesFragColor;\n"
              "\nvoid main()\n"
              "{\n"
              "    lowp vec4 color = v_color;\n"
              "    {\n        /* Combiner 0 */\n"
              "        lowp vec4 texture = texture(u_sampler0, v_texCoord0);\n"
              "        lowp vec4 prev = v_color;\n"
              "        color = (texture).rgba * (v_color).rgba;\n"
              "    }\n"
              "    _glesFragColor = color;\n"
              "}\n");
}

TEST(FixedFunctionGLESText, StatesGiveTheirLines)
{
    GeneratorCaps caps(false);
    const uint32_t dot3 = MakeCombinerCode(6, kCombinerSourceTexture, kCombinerSourcePrimary);
    // Operation 2 adds; 1 << 2 on the second source selects its alpha, printed as .aaaa, and the
    // last argument becomes the factor float(2.0).
    const uint32_t addScaled =
        MakeCombinerCode(2, kCombinerSourceTexture, kCombinerSourcePrevious | 1 << 2, 2);
    KeyInputs threeDirectional;
    threeDirectional.lighting = true;
    threeDirectional.lightCount = 3;
    // The copy keeps lighting enabled, so only the light count and the type of light 0 differ.
    KeyInputs pointLight = threeDirectional;
    pointLight.lightCount = 1;
    pointLight.lightTypes[0] = 2;
    KeyInputs points;
    points.primitiveType = kPrimitivePoints;
    KeyInputs never, greater;
    never.alphaFunc = kFuncNever;
    greater.alphaFunc = kFuncGreater;

    // Each row names a state, the shader stage to generate and the text to look for. The dot3 row
    // flips one bit of the alpha code: the codes then differ, yet colour and alpha must still be
    // written together in one vec4. The alpha test rows expect the inverse comparison, because the
    // shader discards what fails: greater becomes a discard on <=. The row with three directional
    // lights looks for light2, the last one, and for no modelview matrix, as only the point light
    // needs an eye position.
    const struct
    {
        const char* label;
        FixedFunctionStateGLES key;
        // Chooses the vertex or the fragment generator for the text that is searched.
        bool vertex;
        std::string present;
        std::string absent;
    } cases[] = {
        {"different codes", KeyOf(OneStage(kModulate, kReplaceTexture)), false,
         "        color.rgb = (texture).rgb * (v_color).rgb;\n        color.a = (texture).a;\n", ""},
        {"dot3 colour, dot3 alpha", KeyOf(OneStage(dot3, dot3 ^ 1)), false,
         "        color = vec4(vec3(4.0 * dot((texture).rgb - vec3(0.5), (v_color).rgb - vec3(0.5))), "
         "(texture).a);\n"
         "    }\n",
         "color.a"},
        {"scale and alpha modifier", KeyOf(OneStage(addScaled, addScaled)), false,
         "        color = ((texture).rgba + (prev).aaaa) * float(2.0);\n", ""},
        {"never", KeyOf(never), false, "    gl_FragColor = color;\n        discard;\n", "if (color.a"},
        {"greater", KeyOf(greater), false, "    if (color.a <=_glesAlphaTestReference)\n        discard;\n",
         ""},
        {"points", KeyOf(points), true, "    gl_PointSize = 1.0;\n", ""},
        {"directional lights", KeyOf(threeDirectional), true,
         "color += computeDirLight(light2, eyeNormal, vertexColor);", "glstate_matrix_modelview0"},
        {"point light", KeyOf(pointLight), true,
         "    highp vec4 eyePosition  = glstate_matrix_modelview0 * _glesVertex;\n", ""},
        {"exp2 fog", KeyOf(KeyInputs(), kFogExp2), true, "    _patchFog = _patchFog * _patchFog;\n", ""},
        {"exp fog", KeyOf(KeyInputs(), kFogExp), true, "_glesFogParams.y * gl_Position.z",
         "_patchFog * _patchFog"},
        {"fog output", KeyOf(KeyInputs(), kFogLinear), false,
         "    gl_FragColor = color * _glesFogVar + _glesFogColorPreMul;\n", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::string text = c.vertex ? GenerateFixedFunctionVertexShaderGLSL(c.key, 200)
                                          : GenerateFixedFunctionFragmentShaderGLSL(c.key, 200);
        EXPECT_TRUE(Contains(text, c.present)) << text;
        // An empty search string is found in any text, so the check runs only for rows that name
        // something to exclude.
        if (!c.absent.empty())
            EXPECT_FALSE(Contains(text, c.absent)) << text;
    }

    // With the driver's own alpha test the shader tests nothing.
    GetGraphicsCaps().gles.hasAlphaTestQCOM = true;
    // The same state gave a discard in the table above. The flag is read while the text is
    // generated, so setting it this late still takes effect.
    EXPECT_FALSE(Contains(GenerateFixedFunctionFragmentShaderGLSL(KeyOf(greater), 200), "discard"));
}

TEST(FixedFunctionGLESText, KeysOfEqualStatesAreEqualBytes)
{
    GeneratorCaps caps(false);
    KeyInputs state = OneStage(kModulate, kModulate);
    state.units[1].colorCombiner = 123; // beyond the stage count: not part of the key
    const FixedFunctionStateGLES a = KeyOf(state);
    const FixedFunctionStateGLES b = KeyOf(OneStage(kModulate, kModulate));
    // A byte comparison includes any padding, so the key builder must leave no byte undefined.
    // Otherwise equal states could end up with different keys.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(a)), 0);
    EXPECT_EQ(a.colorCombiners[1], 0xFFFFFFFFu);
    // With lighting off the key ignores the eight light types that KeyOf passed in and holds all
    // ones.
    EXPECT_EQ(a.lightTypes, 0xFFFFFFFFu);
    // Keys that differ only in fragment fields share the vertex shader.
    FixedFunctionStateGLES c = b;
    c.alphaFunc = kFuncLess;
    // Neither key orders before the other, which an ordered container treats as the same key: both
    // states use one vertex shader. The program order below must still tell them apart, as their
    // fragment shaders differ.
    EXPECT_FALSE(FixedFunctionVertexKeyLess()(b, c) || FixedFunctionVertexKeyLess()(c, b));
    EXPECT_TRUE(FixedFunctionProgramKeyLess()(b, c) || FixedFunctionProgramKeyLess()(c, b));
}

// Adds a way to set texture stages on the fixture's live device. The tests then draw quads and
// read pixels back, so they check the generated programs together with the uniforms and textures
// the device feeds them.
class FixedFunctionGLESTest : public ProgramDeviceTest
{
  protected:
    // Codes and textures need count entries each. Without colours, each stage gets a constant
    // colour of zero. A code is used for both colour and alpha.
    void UseStages(int count, const uint32_t* codes, const TextureID* textures,
                   const float (*colors)[4] = nullptr)
    {
        TextureCombinersGLES* combiners = CreateTextureCombinersGLES(count, nullptr);
        // A fatal assertion leaves only this helper; the calling test goes on and draws with
        // whatever stages were set before.
        ASSERT_NE(combiners, nullptr);
        std::vector<TexEnvData> data(static_cast<size_t>(count));
        std::vector<float[4]> envColors(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            combiners->colorCombiners[i] = combiners->alphaCombiners[i] = codes[i];
            data[size_t(i)].texture = textures[i];
            data[size_t(i)].flags = uint16_t(kTexDim2D | 1 << 8);
            for (int k = 0; k < 4; ++k)
                envColors[size_t(i)][k] = colors ? colors[i][k] : 0.0f;
        }
        m_Device->SetTextureCombinersThreadable(combiners, data.data(), envColors.data());
        TextureCombinersHandle* handle = combiners;
        // The combiners are deleted before the caller draws, so the draw has to work from what the
        // device stored when they were set.
        m_Device->DeleteTextureCombiners(handle);
    }
};

TEST_F(FixedFunctionGLESTest, EveryGeneratedProgramCompilesAndLinks)
{
    // The programs are generated for the GLSL version of the live context, since its compiler has
    // to accept them.
    const int version = Version();
    FixedFunctionProgramCacheGLES cache(version);
    std::vector<KeyInputs> states;
    states.emplace_back();
    const uint32_t codes[] = {
        MakeCombinerCode(0, kCombinerSourceTexture, 0),
        MakeCombinerCode(1, kCombinerSourceTexture, kCombinerSourcePrevious),
        MakeCombinerCode(2, kCombinerSourceTexture, kCombinerSourceConstant | 2 << 2, 4),
        MakeCombinerCode(3, kCombinerSourceTexture | 3 << 2, kCombinerSourcePrimary),
        MakeCombinerCode(4, kCombinerSourcePrevious, kCombinerSourceTexture | 1 << 2),
        MakeCombinerCode(6, kCombinerSourceTexture, kCombinerSourcePrimary),
        MakeCombinerCode(7, kCombinerSourceTexture, kCombinerSourcePrimary),
        MakeCombinerCode(0x80, kCombinerSourceTexture, kCombinerSourcePrevious) |
            1u << 8, // lerp by texture alpha
        MakeCombinerCode(0x80, kCombinerSourceTexture, kCombinerSourcePrevious) | 1u << 13 |
            1u << 11, // A*C+B
        MakeCombinerCode(0x80, kCombinerSourceTexture, kCombinerSourcePrevious) | 3u << 13 |
            1u << 11, // A*C-B
    };
    // Each code is tried twice: with itself as the alpha code, which can give one .rgba line, and
    // with kModulate for alpha, where colour and alpha are separate codes.
    for (uint32_t code : codes)
    {
        states.push_back(OneStage(code, code));
        states.push_back(OneStage(code, kModulate));
    }
    KeyInputs three = OneStage(kModulate, kModulate);
    three.textureStageCount = 3;
    // Units 1 and 2 are copied before unit 0 receives its projected matrix, so they keep the
    // identity matrix. The key then mixes a projected 2D texture, a cube map with reflected
    // coordinates and a 2D texture with object coordinates.
    three.units[1] = three.units[0];
    three.units[2] = three.units[0];
    three.units[1].dimension = kTexDimCUBE;
    three.units[1].texGen = kTexGenCubeReflect;
    three.units[2].texGen = kTexGenObject;
    three.units[0].identityMatrix = false;
    three.units[0].projectedMatrix = true;
    states.push_back(three);
    KeyInputs cubePlain = OneStage(kModulate, kModulate);
    cubePlain.units[0].dimension = kTexDimCUBE;
    states.push_back(cubePlain);
    // Five light counts with three types give 15 states, including lighting enabled without any
    // light. Specular is on for 1 and 3 lights, and the material modes run 0, 1, 2, 0, 1.
    for (int lights = 0; lights <= 4; ++lights)
        for (int type : {0, 1, 2})
        {
            KeyInputs lit;
            lit.lighting = true;
            lit.lightCount = lights;
            for (int i = 0; i < 8; ++i)
                lit.lightTypes[i] = type;
            lit.specular = lights % 2 == 1;
            lit.colorMaterial = lights % 3;
            states.push_back(lit);
        }
    // One state for each comparison from 1 to 7. Function 3 also draws points, and the odd ones
    // come without vertex colours.
    for (int alpha = 1; alpha <= 7; ++alpha)
    {
        KeyInputs tested;
        tested.alphaFunc = alpha;
        tested.primitiveType = alpha == 3 ? kPrimitivePoints : 0;
        tested.hasVertexColors = alpha % 2 == 0;
        states.push_back(tested);
    }
    int fog = 0;
    for (const KeyInputs& state : states)
    {
        // The fog mode follows the position in the list, so the state at index 5 gets mode 1.
        // Inserting a state shifts the modes of those after it and thereby changes which
        // combinations are compiled.
        const FixedFunctionStateGLES key = KeyOf(state, fog++ % 4);
        FixedFunctionProgramGLES& program = cache.Get(key);
        // A program of zero means that compiling or linking failed; the message then prints both
        // sources.
        EXPECT_NE(program.GetGLProgram(), 0u) << GenerateFixedFunctionVertexShaderGLSL(key, version)
                                              << GenerateFixedFunctionFragmentShaderGLSL(key, version);
    }
    // Shaders are shared between keys that differ only on the other stage's side.
    EXPECT_LT(cache.GetVertexShaderCount(), cache.GetProgramCount());
    EXPECT_LT(cache.GetFragmentShaderCount(), cache.GetProgramCount());
    // Compiler messages reach the log, so this also catches errors that the program check does not
    // report.
    for (const std::string& line : m_Log.Take())
        EXPECT_EQ(line.find("GLSL error"), std::string::npos) << line;
    // Clearing happens while the fixture's context is still there to take the calls.
    cache.Clear();
}

TEST_F(FixedFunctionGLESTest, TextureCombinersDrawTheirProducts)
{
    // The texture is white on the left and green on the right, so one draw shows two products,
    // read at x = 4 and x = 28.
    const TextureID texture = MakeTexture(RGBA(255, 255, 255, 255), RGBA(0, 255, 0, 255));
    const float halfRed[4] = {1, 0.5f, 0, 1};
    ClearTo(0, 0, 0, 1);
    const uint32_t modulate[1] = {kModulate};
    UseStages(1, modulate, &texture);
    DrawQuad(halfRed);
    // White times (1, 0.5, 0) gives 127.5 for green, which may round either way, so the comparison
    // allows a tolerance.
    EXPECT_TRUE(CloseColor(Pixel(4, 16), RGBA(255, 128, 0, 255))) << std::hex << Pixel(4, 16);
    EXPECT_TRUE(CloseColor(Pixel(28, 16), RGBA(0, 128, 0, 255))) << std::hex << Pixel(28, 16);

    // A second stage adds its constant colour to the first stage's result.
    const uint32_t twoStages[2] = {kModulate,
                                   MakeCombinerCode(2, kCombinerSourcePrevious, kCombinerSourceConstant)};
    const TextureID textures[2] = {texture, texture};
    const float colors[2][4] = {{0, 0, 0, 0}, {0, 0, 0.5f, 0}};
    UseStages(2, twoStages, textures, colors);
    DrawQuad(halfRed);
    EXPECT_TRUE(CloseColor(Pixel(4, 16), RGBA(255, 128, 128, 255))) << std::hex << Pixel(4, 16);
}

TEST_F(FixedFunctionGLESTest, VertexColoursOrTheDeviceColour)
{
    ClearTo(0, 0, 0, 1);
    const float red[4] = {1, 0, 0, 1};
    DrawQuad(red);
    EXPECT_EQ(Pixel(16, 16), RGBA(255, 0, 0, 255));
    // Geometry without colours takes the device colour from the uniform.
    const float blue[4] = {0, 0, 1, 1};
    m_Device->SetColor(blue);
    // The quad is still drawn with red, but without the vertex colour flag the device colour must
    // win. Seeing blue proves that another program was chosen.
    SetHasVertexColors(false);
    DrawQuad(red);
    SetHasVertexColors(true);
    EXPECT_EQ(Pixel(16, 16), RGBA(0, 0, 255, 255));
}

TEST_F(FixedFunctionGLESTest, AlphaTestDiscardsByTheReference)
{
    GfxBlendState blend;
    blend.alphaTest = kFuncGreater;
    const DeviceBlendState* state = m_Device->CreateBlendState(blend);
    const float dim[4] = {1, 0, 0, 0.25f};
    const float bright[4] = {0, 1, 0, 0.75f};
    ClearTo(0, 0, 1, 1);
    m_Device->SetBlendState(state, 0.5f);
    // An alpha of 0.25 is not greater than the reference 0.5, so the quad is discarded and the
    // blue of the clear stays.
    DrawQuad(dim);
    EXPECT_EQ(Pixel(16, 16), RGBA(0, 0, 255, 255));
    DrawQuad(bright);
    // An alpha of 0.75 passes and is stored as 191, that is 0.75 * 255 cut to a whole number.
    // Green stays at 255 because nothing blends.
    EXPECT_EQ(Pixel(16, 16), RGBA(0, 255, 0, 191));
}

TEST_F(FixedFunctionGLESTest, LinearFogBlendsTowardsTheFogColour)
{
    GfxFogParams fog;
    fog.fogMode = kFogLinear;
    fog.color[0] = 0, fog.color[1] = 0, fog.color[2] = 1, fog.color[3] = 1;
    fog.start = 0.0f;
    fog.end = 1.0f;
    m_Device->SetFog(fog);
    ClearTo(0, 0, 0, 1);
    const float red[4] = {1, 0, 0, 1};
    // The fog factor is (1 - 0.5) / (1 - 0) = 0.5, so half of the red and half of the blue fog
    // colour remain, about 128 each.
    DrawQuad(red, 0.5f); // halfway between start and end
    EXPECT_TRUE(CloseColor(Pixel(16, 16), RGBA(128, 0, 128, 255))) << std::hex << Pixel(16, 16);
    // The same quad in plain red shows that the draw after DisableFog no longer uses the fog
    // program or its fog colour.
    m_Device->DisableFog();
    DrawQuad(red, 0.5f);
    EXPECT_EQ(Pixel(16, 16), RGBA(255, 0, 0, 255));
}

TEST_F(FixedFunctionGLESTest, TooManyStagesForTheAttributesGiveNoCombiners)
{
    // The limit is read when combiners are created, so lowering it on a running device is enough.
    // With 5 attributes one stage fits and two do not; with 16 the limit is 12. Both results leave
    // four attributes for other uses.
    GetGraphicsCaps().gles.maxAttributes = 5;
    TextureCombinersHandle* one = CreateTextureCombinersGLES(1, nullptr);
    EXPECT_NE(one, nullptr);
    m_Device->DeleteTextureCombiners(one);
    EXPECT_EQ(m_Device->CreateTextureCombiners(2, nullptr), nullptr);

    // Only the attribute budget limits the stages: with 16 attributes up to 12 are made.
    GetGraphicsCaps().gles.maxAttributes = 16;
    const struct
    {
        int count;
        bool made;
    } cases[] = {{8, true}, {9, true}, {12, true}, {13, false}};
    for (const auto& c : cases)
    {
        TextureCombinersHandle* handle = m_Device->CreateTextureCombiners(c.count, nullptr);
        EXPECT_EQ(handle != nullptr, c.made) << c.count << " stages";
        if (handle)
            m_Device->DeleteTextureCombiners(handle);
    }
}

// A pass of more than 8 stages draws with its first 8.
TEST_F(FixedFunctionGLESTest, APassOfNineStagesDrawsItsFirstEight)
{
    // Nine stages need this budget; with fewer than 13 attributes the combiners would not be
    // created and UseStages would stop at its assertion.
    GetGraphicsCaps().gles.maxAttributes = 16;
    const TextureID texture = MakeTexture(RGBA(255, 255, 255, 255), RGBA(0, 255, 0, 255));
    uint32_t codes[9];
    TextureID textures[9];
    // Zero constants make the added stages 1 to 7 neutral, so the result equals that of the first
    // stage alone.
    float colors[9][4] = {};
    codes[0] = kModulate;
    for (int i = 0; i < 9; ++i)
    {
        textures[i] = texture;
        if (i > 0)
            codes[i] = MakeCombinerCode(2, kCombinerSourcePrevious, kCombinerSourceConstant);
    }
    // Were the ninth stage drawn, the pixel would be (255, 128, 255) instead of (255, 128, 0).
    colors[8][2] = 1; // the ninth stage would add blue
    ClearTo(0, 0, 0, 1);
    UseStages(9, codes, textures, colors);
    const float halfRed[4] = {1, 0.5f, 0, 1};
    DrawQuad(halfRed);
    EXPECT_TRUE(CloseColor(Pixel(4, 16), RGBA(255, 128, 0, 255))) << std::hex << Pixel(4, 16);
}

// Generated programs draw into a render texture: a plain colour first (making the surface binds
// its texture, which must not become a stage of that draw), then a texture modulated by colour.
TEST_F(FixedFunctionGLESTest, MaterialsDrawIntoARenderTexture)
{
    const TextureID texture = MakeTexture(RGBA(255, 255, 255, 255), RGBA(0, 255, 0, 255));
    const TextureID target = m_Device->CreateTextureID();
    RenderSurfaceHandle color = m_Device->CreateRenderColorSurface(target, 16, 16, 1, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(0, 16, 16, 1, kTexDim2D, 2, 0);
    ASSERT_TRUE(color.IsValid());
    m_Device->SetRenderTargets(1, &color, depth, 0, -1);
    // The target is 16 x 16, so the viewport has to follow it; the columns read below, 2 and 14,
    // lie in the left and right half.
    m_Device->SetViewport(0, 0, 16, 16);
    const auto readTarget = [](int x, int y)
    {
        uint32_t pixel = 0; // the device's framebuffer of the render texture is bound
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
        return pixel;
    };
    // Blue differs from both colours drawn next, so a draw that never reaches the target shows up.
    ClearTo(0, 0, 1, 1);
    const float red[4] = {1, 0, 0, 1};
    // No stages are set yet, so this must use the plain colour program. A texture left bound by
    // making the surface would tint the red if it were taken for a stage.
    DrawQuad(red);
    EXPECT_EQ(readTarget(8, 8), RGBA(255, 0, 0, 255));

    const uint32_t modulate[1] = {kModulate};
    UseStages(1, modulate, &texture);
    const float halfRed[4] = {1, 0.5f, 0, 1};
    DrawQuad(halfRed);
    EXPECT_TRUE(CloseColor(readTarget(2, 8), RGBA(255, 128, 0, 255))) << std::hex << readTarget(2, 8);
    EXPECT_TRUE(CloseColor(readTarget(14, 8), RGBA(0, 128, 0, 255))) << std::hex << readTarget(14, 8);

    // A null colour array selects the back buffer again. This comes before the surfaces are
    // destroyed, so they are no longer the requested targets at that point.
    m_Device->SetRenderTargets(1, nullptr, RenderSurfaceHandle(), 0, -1);
    m_Device->DestroyRenderSurface(color);
    m_Device->DestroyRenderSurface(depth);
    ASSERT_TRUE(m_Context->MakeFramebuffer(kSize, kSize));
}

// Leaving a render texture that builds its mips on unbind happens as the next draw is prepared:
// making the mips must not replace the texture that draw samples.
TEST_F(FixedFunctionGLESTest, MakingMipsOnUnbindKeepsTheDrawsTexture)
{
    if (!GetGraphicsCaps().hasRenderTextureMipMaps)
        GTEST_SKIP() << "this device makes no mips for render textures";
    const TextureID texture = MakeTexture(RGBA(0, 0, 255, 255), RGBA(0, 0, 255, 255));
    const TextureID target = m_Device->CreateTextureID();
    RenderSurfaceHandle color = m_Device->CreateRenderColorSurface(target, 16, 16, 1, 0, kTexDim2D, 0,
                                                                   kSurfaceMipmapped | kSurfaceGenerateMips);
    ASSERT_TRUE(color.IsValid());
    m_Device->SetRenderTargets(1, &color, RenderSurfaceHandle(), 0, -1);
    m_Device->SetViewport(0, 0, 16, 16);
    // The target is filled with red and the sampled texture is blue, so the pixels read later tell
    // which texture was used.
    ClearTo(1, 0, 0, 1);
    // This only requests the back buffer; the switch and the making of the mips wait for the next
    // draw, which is the moment under test.
    m_Device->SetRenderTargets(1, nullptr, RenderSurfaceHandle(), 0, -1);
    m_Device->SetViewport(0, 0, kSize, kSize);
    // With the replace code the vertex colour has no influence, and the output is exactly the
    // texture that was bound for the draw.
    const uint32_t replace[1] = {kReplaceTexture};
    UseStages(1, replace, &texture);
    const float white[4] = {1, 1, 1, 1};
    DrawQuad(white); // the back buffer becomes current here, and the target's mips are made
    // Red here would mean that making the mips left the target's texture bound in place of the one
    // the draw samples.
    EXPECT_EQ(Pixel(16, 16), RGBA(0, 0, 255, 255));

    // The mips were made: level 1 holds the target's colour.
    GLint previous = 0;
    // The check binds a framebuffer directly through GL, without the device's knowledge. The
    // earlier binding is therefore saved and restored, so that the device's view of the current
    // framebuffer stays true.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // Level 1 of the 16 x 16 target is 8 x 8, so the pixel at (2, 2) exists. LookupTextureIDMap
    // turns the device's texture ID into the GL name.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           GLuint(LookupTextureIDMap(target)), 1);
    uint32_t pixel = 0;
    glReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &fbo);
    // Each texel of level 0 is the same red, so averaging them gives the same colour and an exact
    // comparison is possible.
    EXPECT_EQ(pixel, RGBA(255, 0, 0, 255));
    m_Device->DestroyRenderSurface(color);
    ASSERT_TRUE(m_Context->MakeFramebuffer(kSize, kSize));
}
