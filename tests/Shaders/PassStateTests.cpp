// Pass render state: values turned into device descriptors with their clamps, the stencil faces
// the general set drives, the device-state cache per property values, what the device can run,
// and passes applied on the 2.0 device on Mesa with the pixels read back.
#include <cmath>
#include <limits>

#include "ShaderTestDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Prismel/PrismelProgram.h"
#include "Runtime/Shaders/Prismel/PrismelRuntimeShader.h"
#include "Runtime/Shaders/Prismel/PrismelShaderState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

using Prismel::ParserStateValues;
using Prismel::ParserValue;
using Prismel::ShaderState;

// Each field gets a value that its device state cannot take as it stands, so one call shows every
// conversion. A value past the end is held to the end: 12 becomes depth function 8, -3 becomes
// cull mode 0 and 1e30 becomes blend operation 20. Fractions are cut off, so 10.9 gives 10.
TEST(PassStateEvaluation, ValuesAreTruncatedAndClamped)
{
    ParserStateValues v;
    v.m_ZTest = ParserValue(12);
    v.m_Cull = ParserValue(-3);
    v.m_ColorMask = ParserValue(31);
    v.m_BlendSrc = ParserValue(10.9f);
    v.m_BlendDst = ParserValue(std::nanf(""));
    v.m_BlendOp = ParserValue(1e30f);
    v.m_OffsetUnits = ParserValue(-2.7f);
    v.m_OffsetFactor = ParserValue(1.5f);
    v.m_AlphaToMask = ParserValue(0.25f);
    v.m_StencilReadMask = ParserValue(300.0f);
    // All values here are literals, so no property sheet is needed to resolve them and null is
    // passed.
    const Prismel::EvaluatedStates s = ShaderState::Evaluate(v, nullptr);
    EXPECT_EQ(s.depth.depthFunc, 8u);
    EXPECT_EQ(s.raster.cullMode, 0u);
    EXPECT_EQ(s.blend.renderTargetWriteMask, 15u);
    EXPECT_EQ(s.blend.srcBlend, 10u);
    EXPECT_EQ(s.blend.dstBlend, 0u); // NaN takes the lowest value
    EXPECT_EQ(s.blend.blendOp, 20u);
    // Truncation goes toward zero: -2.7 gives -2, where rounding down would give -3.
    EXPECT_EQ(s.raster.depthBias, -2);
    EXPECT_EQ(s.raster.slopeScaledDepthBias, 1.5f);
    // Alpha to mask is a flag, not a number: 0.25 counts as on, although truncating it would give
    // 0.
    EXPECT_EQ(s.blend.reserved, 1u);
    // The stencil mask keeps its low eight bits instead of being clamped: 300 becomes 44, where a
    // clamp would give 255.
    EXPECT_EQ(s.stencil.readMask, 300u & 255u);
    // A changed read mask alone does not turn the stencil test on while the comparison and the
    // operations keep their defaults.
    EXPECT_EQ(s.stencil.stencilEnable, 0u);
}

// Only the general comparison and pass operation are set, never the per-face ones. They must reach
// the faces that culling leaves to be drawn, while a culled face keeps Always and Keep. With back
// faces culled, for example, the front gets Equal and Replace and the back stays neutral.
TEST(PassStateEvaluation, TheGeneralStencilSetDrivesTheDrawnFaces)
{
    struct Case
    {
        int cull;
        bool front, back;
    } cases[] = {{kCullBack, true, false}, {kCullFront, false, true}, {kCullOff, true, true}};
    for (const Case& c : cases)
    {
        ParserStateValues v;
        v.m_Cull = ParserValue(float(c.cull));
        v.m_StencilComp = ParserValue(float(kFuncEqual));
        v.m_StencilPass = ParserValue(float(kStencilOpReplace));
        const GfxStencilState s = ShaderState::Evaluate(v, nullptr).stencil;
        SCOPED_TRACE(c.cull);
        // Setting the comparison and the pass operation is enough to enable the test, whichever
        // faces are drawn.
        EXPECT_EQ(s.stencilEnable, 1u);
        EXPECT_EQ(s.stencilFuncFront, c.front ? uint32_t(kFuncEqual) : uint32_t(kFuncAlways));
        EXPECT_EQ(s.stencilPassOpFront, c.front ? uint32_t(kStencilOpReplace) : uint32_t(kStencilOpKeep));
        EXPECT_EQ(s.stencilFuncBack, c.back ? uint32_t(kFuncEqual) : uint32_t(kFuncAlways));
        EXPECT_EQ(s.stencilPassOpBack, c.back ? uint32_t(kStencilOpReplace) : uint32_t(kStencilOpKeep));
    }
}

// Min needs the min/max capability and reverse subtract needs the subtract capability. The logical
// operation is refused even with both present, and Add works with neither.
TEST(PassStateEvaluation, BlendSetupsTheDeviceCannotRunAreUnsupported)
{
    // The loop writes to the global capabilities through the returned reference, so a full copy is
    // kept to put back afterwards.
    const GraphicsCapabilities saved = GetGraphicsCaps();
    struct Case
    {
        float src, dst, op;
        bool minMax, sub, supported;
    } cases[] = {
        {kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kBlendOpMin, false, true, false},
        {kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kBlendOpMin, true, true, true},
        {kBlendOne, kBlendOne, kBlendOpRevSub, true, false, false},
        {kBlendOne, kBlendOne, float(kBlendOpLogicalXor), true, true, false},
        {kBlendOne, kBlendZero, kBlendOpAdd, false, false, true},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().hasBlendMinMax = c.minMax;
        GetGraphicsCaps().hasBlendSub = c.sub;
        // Held on in every case, so a verdict can depend only on the two capabilities the table
        // varies.
        GetGraphicsCaps().hasSeparateAlphaBlend = true;
        ParserStateValues v;
        v.m_BlendSrc = v.m_BlendSrcAlpha = ParserValue(c.src);
        v.m_BlendDst = v.m_BlendDstAlpha = ParserValue(c.dst);
        v.m_BlendOp = v.m_BlendOpAlpha = ParserValue(c.op);
        ShaderState state;
        state.SetValues(v);
        EXPECT_EQ(state.IsSupported(), c.supported) << c.src << " " << c.dst << " " << c.op;
    }
    // The checks in the loop are EXPECT, which does not leave the function, so a failed case still
    // reaches this line and later tests see the real capabilities.
    GetGraphicsCaps() = saved;
}

class PassStateDeviceTest : public ShaderDeviceTest
{
  protected:
    // The checks are EXPECT because ASSERT returns without a value and cannot be used in a
    // function that returns a pointer. Callers first assert that the shader was built, since it is
    // taken by reference, and keep it alive while they use the pass.
    Prismel::Pass* FirstPass(const Prismel::RuntimeShader& shader)
    {
        EXPECT_FALSE(shader.m_SubShaders.empty());
        EXPECT_GT(shader.m_SubShaders[0]->GetPassCount(), 0u);
        return shader.m_SubShaders[0]->GetPass(0);
    }
};

// Each case clears, applies the state and draws, so the pixel tells whether the draw was kept,
// blended or rejected. The two cull cases show that the quad is front facing, and the two depth
// cases show that it lies nearer than the cleared depth.
TEST_F(PassStateDeviceTest, AppliedStateShowsInThePixels)
{
    const float red[4] = {1, 0, 0, 1};
    // Blended over opaque green this gives red 0.5, green 1 - 0.5 = 0.5 and alpha 0.5 * 0.5 + 1 *
    // 0.5 = 0.75, which is 128, 127 and 191 in bytes.
    const float halfRed[4] = {1, 0, 0, 0.5f};
    const float white[4] = {1, 1, 1, 1};
    struct Case
    {
        const char* state;
        float clear[4];
        const float* color;
        // A depth of 2 lies outside the clip volume, so nothing is drawn even with ZTest Always.
        float z;
        uint32_t expected;
    } cases[] = {
        {"", {0, 0, 1, 1}, red, 0, RGBA(255, 0, 0, 255)},
        {"Blend SrcAlpha OneMinusSrcAlpha", {0, 1, 0, 1}, halfRed, 0, RGBA(128, 127, 0, 191)},
        {"Blend One One", {0, 0, 1, 1}, red, 0, RGBA(255, 0, 255, 255)},
        {"ColorMask R", {0, 0, 0, 1}, white, 0, RGBA(255, 0, 0, 255)},
        {"Cull Front", {0, 0, 1, 1}, red, 0, RGBA(0, 0, 255, 255)},
        {"Cull Back", {0, 0, 1, 1}, red, 0, RGBA(255, 0, 0, 255)},
        {"ZTest Greater", {0, 0, 1, 1}, red, 0, RGBA(0, 0, 255, 255)},
        {"ZTest Less", {0, 0, 1, 1}, red, 0, RGBA(255, 0, 0, 255)},
        {"ZTest Always ZWrite Off", {0, 0, 1, 1}, red, 2, RGBA(0, 0, 255, 255)}, // clipped away
        {"Stencil { Ref 1 Comp Never }", {0, 0, 1, 1}, red, 0, RGBA(0, 0, 255, 255)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.state);
        auto shader = Build(ColorPassShader(c.state));
        ASSERT_NE(shader, nullptr);
        // The background has to be in place before the draw: a rejected draw is recognised by the
        // clear color still being there.
        ClearTo(c.clear[0], c.clear[1], c.clear[2], c.clear[3]);
        FirstPass(*shader)->Apply(GetCurrentShaderKeywordSet(), shader->GetDefaultProperties(), nullptr);
        DrawFullScreen(c.z, c.color);
        EXPECT_TRUE(NearColor(Pixel(16, 16), c.expected)) << std::hex << Pixel(16, 16);
    }
}

// Comp Never would reject the draw and leave the blue background, as the table above shows. Red
// therefore proves that Apply skipped the stencil state.
TEST_F(PassStateDeviceTest, WithStencilChangesOffTheStencilStateStays)
{
    const float red[4] = {1, 0, 0, 1};
    auto shader = Build(ColorPassShader("Stencil { Ref 1 Comp Never }"));
    ASSERT_NE(shader, nullptr);
    ClearTo(0, 0, 1, 1);
    Prismel::SetStencilChangesAllowed(false);
    FirstPass(*shader)->Apply(GetCurrentShaderKeywordSet(), nullptr, nullptr);
    // The switch is global and stays as set, so it goes back on right after Apply. Drawing
    // afterwards also shows that the skipped state is not picked up later.
    Prismel::SetStencilChangesAllowed(true);
    DrawFullScreen(0, red);
    EXPECT_TRUE(NearColor(Pixel(16, 16), RGBA(255, 0, 0, 255)));
}

TEST_F(PassStateDeviceTest, AStateNamingAPropertyMakesOneEntryPerValue)
{
    const float red[4] = {1, 0, 0, 1};
    auto shader = Build(ColorPassShader("ZTest [_ZT]"));
    ASSERT_NE(shader, nullptr);
    Prismel::Pass* pass = FirstPass(*shader);
    // The bracketed name must survive as a reference; a state made only of literals would not need
    // an entry per value.
    ASSERT_TRUE(pass->m_State.DependsOnProperties());
    const int32_t id = FastPropertyName("_ZT").index;
    Prismel::PropertySheet less, greater;
    less.SetFloat(id, float(kFuncLess));
    greater.SetFloat(id, float(kFuncGreater));
    ClearTo(0, 0, 1, 1);
    pass->Apply(GetCurrentShaderKeywordSet(), &greater, nullptr);
    DrawFullScreen(0, red);
    EXPECT_TRUE(NearColor(Pixel(16, 16), RGBA(0, 0, 255, 255)));
    // No new clear is needed: the rejected draw wrote neither color nor depth, so Less still
    // compares with the cleared depth and passes.
    pass->Apply(GetCurrentShaderKeywordSet(), &less, nullptr);
    DrawFullScreen(0, red);
    EXPECT_TRUE(NearColor(Pixel(16, 16), RGBA(255, 0, 0, 255)));
    // The build's entry for key 0, and one per value.
    ASSERT_EQ(pass->m_State.GetDeviceStateCount(), 3u);
    // Entries 1 and 2 come from the Greater and Less sheets, and their depth states must be
    // different objects.
    EXPECT_NE(pass->m_State.GetCachedStates(1).depth, pass->m_State.GetCachedStates(2).depth);
    // Applying a value seen before must find its entry again, so the count stays at three.
    pass->Apply(GetCurrentShaderKeywordSet(), &less, nullptr);
    EXPECT_EQ(pass->m_State.GetDeviceStateCount(), 3u);
}

// Comp Always lets every draw through whatever the reference is, so the pixel only shows that
// Apply coped with the value and drawing went on.
TEST_F(PassStateDeviceTest, AStencilReferenceFromAPropertyFarOutOfRangeIsHeldToAnInteger)
{
    const float red[4] = {1, 0, 0, 1};
    auto shader = Build(ColorPassShader("Stencil { Ref [_Ref] Comp Always }"));
    ASSERT_NE(shader, nullptr);
    Prismel::PropertySheet sheet;
    // 1e10 is beyond the largest 32-bit integer, 2147483647, its negative is below the smallest,
    // and NaN has no integer value at all.
    for (float value : {1e10f, -1e10f, std::numeric_limits<float>::quiet_NaN()})
    {
        SCOPED_TRACE(value);
        sheet.SetFloat(FastPropertyName("_Ref").index, value);
        ClearTo(0, 0, 1, 1);
        FirstPass(*shader)->Apply(GetCurrentShaderKeywordSet(), &sheet, nullptr);
        DrawFullScreen(0, red);
        // Converting such a value unchecked is undefined (the test build stops there).
        EXPECT_TRUE(NearColor(Pixel(16, 16), RGBA(255, 0, 0, 255))) << std::hex << Pixel(16, 16);
    }
}

TEST_F(PassStateDeviceTest, TheKeywordSetChoosesTheVariant)
{
    // Builds one subprogram holding both stages in a single source, split by the VERTEX and
    // FRAGMENT defines. The line breaks matter, because a preprocessor directive must stand on its
    // own line.
    auto variant = [](const char* keyword, const char* color)
    {
        return std::string("SubProgram \"gles \" { Keywords { \"") + keyword +
               "\" } \"#ifdef VERTEX\nattribute vec4 _glesVertex; uniform mat4 glstate_matrix_mvp;\n"
               "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
               "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(" +
               color + "); }\n#endif\n\" }\n";
    };
    const std::string text = "Shader \"Test/Variants\" { SubShader { Pass { Program \"vp\" {\n" +
                             variant("MAKE_RED", "1.0, 0.0, 0.0, 1.0") +
                             variant("MAKE_GREEN", "0.0, 1.0, 0.0, 1.0") +
                             "} Program \"fp\" { SubProgram \"gles \" { \"void main() {}\" } } } } }";
    auto shader = Build(text);
    ASSERT_NE(shader, nullptr);
    Prismel::Pass* pass = FirstPass(*shader);
    // The fragment code writes a constant and ignores this color, so red or green can only come
    // from the chosen variant.
    const float white[4] = {1, 1, 1, 1};
    struct Case
    {
        const char* keyword;
        uint32_t expected;
    } cases[] = {{"MAKE_RED", RGBA(255, 0, 0, 255)}, {"MAKE_GREEN", RGBA(0, 255, 0, 255)}};
    for (const Case& c : cases)
    {
        // A new set for each case keeps exactly one of the two keywords enabled.
        ShaderKeywordSet keywords;
        keywords.Enable(ShaderKeyword::Create(c.keyword));
        ClearTo(0, 0, 0, 1);
        pass->Apply(keywords, nullptr, nullptr);
        DrawFullScreen(0, white);
        EXPECT_TRUE(NearColor(Pixel(16, 16), c.expected)) << c.keyword << " " << std::hex << Pixel(16, 16);
    }
}

// The vertex stage has a syntax error and this is the only subshader, so dropping it leaves
// nothing to run: the build returns null and reports why.
TEST_F(PassStateDeviceTest, AProgramThatDoesNotCompileDropsItsSubShader)
{
    const std::string text = "Shader \"Test/Broken\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" "
                             "{ \"#ifdef VERTEX\nvoid main() { nonsense }\n#endif\n#ifdef FRAGMENT\nvoid main() {}\n"
                             "#endif\n\" } } Program \"fp\" { SubProgram \"gles \" { \"void main() {}\" } } } } }";
    Prismel::ShaderErrors errors;
    std::unique_ptr<Prismel::RuntimeShader> shader(
        ParseAndBuildShader(text, kApiGLES20, errors));
    EXPECT_EQ(shader, nullptr);
    EXPECT_NE(DumpShaderErrors(errors).find("No subshaders can run on this graphics card"), std::string::npos)
        << DumpShaderErrors(errors);
}
