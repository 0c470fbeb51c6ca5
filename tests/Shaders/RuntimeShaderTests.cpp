// The runtime shader model: queues, light modes, subshader facts and support, the path choice.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Prismel/PrismelTestSupport.h"
#include "Runtime/Shaders/Prismel/PrismelProgram.h"
#include "Runtime/Shaders/Prismel/PrismelRuntimeShader.h"

namespace
{
using Prismel::Pass;
using Prismel::RuntimeShader;
using Prismel::SubShader;

// Builds passes and subshaders by hand, without parsing shader text, and checks the facts derived
// from them: light modes, render queues, support and the chosen subshader. Passes are reference
// counted: MakePass returns one reference, MakeSubShader hands it over to the subshader, and a
// pass used alone is released by its test. Derived facts are computed by explicit calls such as
// ParseLightMode, UpdateFlags and PostBuild, so tags and fields must be set before these run.
// Warnings are compared through captured log text.
class RuntimeShaderTests : public PrismelTest
{
  protected:
    static GpuProgram* FakeGpuProgram()
    {
        static int storage;
        // Only the non-null address matters, as a sign that the program works; nothing may read or
        // call through it.
        return reinterpret_cast<GpuProgram*>(&storage);
    }
    static Prismel::Program* MakeProgram(int slot, bool works)
    {
        auto* program = new Prismel::Program(1, slot);
        program->AddSubProgram(new Prismel::SubProgram(works ? FakeGpuProgram() : nullptr, true),
                               ShaderKeywordSet());
        return program;
    }
    // A pass with the light mode tag (none for null) and both programs, working or not.
    static Pass* MakePass(const char* name, const char* lightMode, bool works = true)
    {
        Pass* pass = new Pass;
        pass->m_Name = name;
        if (lightMode)
            pass->m_Tags[GetShaderTagID("LIGHTMODE")] = GetShaderTagID(lightMode);
        // Only the program in slot 1 follows the works flag; slot 2 gets a working one in either
        // case, so one broken program is enough to make a pass unsupported.
        pass->SetProgram(1, MakeProgram(1, works));
        pass->SetProgram(2, MakeProgram(2, true));
        pass->ParseLightMode();
        return pass;
    }
    static SubShader* MakeSubShader(std::initializer_list<Pass*> passes, int lod = 0)
    {
        SubShader* sub = new SubShader;
        for (Pass* pass : passes)
        {
            sub->AddPass(pass);
            // AddPass takes a reference of its own, so dropping the maker's leaves the subshader
            // as sole owner. Releasing before adding would destroy the pass.
            pass->Release();
        }
        sub->m_LOD = lod;
        return sub;
    }
};

// A name in any letter case gives the base and a signed offset may follow; in "Overlay 5" a space
// stands for the plus. The sum must fit 32 bits although the offset alone need not: 1000 -
// 2147484648 is exactly INT32_MIN, while 4000 + 2147479648 is one above INT32_MAX and fails.
TEST_F(RuntimeShaderTests, RenderQueueNames)
{
    struct Case
    {
        const char* text;
        bool ok;
        int32_t queue;
    };
    const Case cases[] = {
        {"Geometry+1", true, 2001},
        {"transparent-10", true, 2990},
        {"Overlay 5", true, 4005},
        {"AlphaTest+50", true, 2500},
        {"background", true, 1000},
        {"2500", false, -7},
        {"GeometryX", false, -7},
        {"", false, -7},
        {"Geometry+99999999999999999999", false, -7},
        // Any offset whose sum a 32-bit queue holds.
        {"Geometry+2000000", true, 2002000},
        {"Background-2147484648", true, INT32_MIN},
        {"Overlay+2147479647", true, INT32_MAX},
        {"Overlay+2147479648", false, -7},
    };
    for (const Case& c : cases)
    {
        // A value that no case produces, to show that a failed parse leaves the output untouched.
        int32_t queue = -7;
        EXPECT_EQ(Prismel::ParseRenderQueue(c.text, queue), c.ok) << c.text;
        EXPECT_EQ(queue, c.queue) << c.text;
    }
}

TEST_F(RuntimeShaderTests, LightModesFromTags)
{
    LogCapture log;
    Pass* base = MakePass("A", "forwardbase");
    EXPECT_EQ(base->GetLightMode(), Prismel::kPassForwardBase);
    Pass* foo = MakePass("B", "Foo");
    EXPECT_EQ(foo->GetLightMode(), Prismel::kPassAlways);
    EXPECT_TRUE(log.Saw("Invalid lightMode: Foo")) << log.Text();
    Pass* lit = MakePass("C", nullptr);
    lit->m_Lighting = true;
    lit->m_Tags[GetShaderTagID("REQUIREOPTIONS")] = GetShaderTagID("SoftVegetation");
    // MakePass parsed the tags before lighting and the option tag were set, so they need another
    // parse. Without a light mode tag, lighting makes this a vertex pass.
    EXPECT_EQ(lit->ParseLightMode(), Prismel::kPassVertex);
    EXPECT_TRUE(lit->RequiresSoftVegetation());
    for (Pass* pass : {base, foo, lit})
        pass->Release();
}

// Losing BASE leaves only a shadow caster, so the subshader survives but asks for a default pass.
// Losing one of two ForwardBase passes fails the whole subshader, as does losing its only pass.
TEST_F(RuntimeShaderTests, UnsupportedPassesWithoutFixedFunction)
{
    LogCapture log;
    Prismel::SetCurrentShaderName("S");
    std::unique_ptr<SubShader> casterLeft(
        MakeSubShader({MakePass("BASE", "ForwardBase", false), MakePass("CASTER", "ShadowCaster")}));
    EXPECT_TRUE(casterLeft->RemoveUnsupportedPasses(nullptr));
    EXPECT_TRUE(casterLeft->m_NeedsDefaultPass);
    EXPECT_EQ(casterLeft->GetPassCount(), 1u);
    EXPECT_TRUE(log.Saw("WARNING: Shader Unsupported: 'S' - Pass 'BASE' removed.")) << log.Text();

    log.Clear();
    std::unique_ptr<SubShader> oneOfTwo(
        MakeSubShader({MakePass("GOOD", "ForwardBase"), MakePass("BAD", "ForwardBase", false)}));
    EXPECT_FALSE(oneOfTwo->RemoveUnsupportedPasses(nullptr));
    const std::string text = log.Text();
    EXPECT_NE(text.find("Unsupported: 'S' - Pass 'BAD' removed."), std::string::npos) << text;
    EXPECT_NE(text.find("Unsupported: 'S' - Has unsupported passes"), std::string::npos) << text;

    log.Clear();
    std::unique_ptr<SubShader> none(MakeSubShader({MakePass("ONLY", "Vertex", false)}));
    EXPECT_FALSE(none->RemoveUnsupportedPasses(nullptr));
    EXPECT_TRUE(log.Saw("WARNING: Shader Unsupported: 'S' - All passes removed")) << log.Text();

    // An unsupported shadow caster stays, but no longer counts for rendering.
    std::unique_ptr<SubShader> shadow(
        MakeSubShader({MakePass("A", "Always"), MakePass("C", "ShadowCaster", false)}));
    EXPECT_TRUE(shadow->RemoveUnsupportedPasses(nullptr));
    EXPECT_EQ(shadow->GetPassCount(), 2u);
    EXPECT_EQ(shadow->m_PassCountForRendering, 1);

    // Made without MakePass, which would give it programs.
    Pass* programless = new Pass;
    programless->m_Name = "FF";
    log.Clear();
    EXPECT_FALSE(programless->IsSupported(nullptr, false));
    EXPECT_TRUE(log.Saw("WARNING: Shader Unsupported: 'S' - Pass 'FF' has no shader programs")) << log.Text();
    programless->Release();
}

TEST_F(RuntimeShaderTests, GrabPassesNeedRenderTexturesAndARenderTarget)
{
    GraphicsCapabilities& caps = GetGraphicsCaps();
    // The capabilities are global, so they are saved here and put back at the end. The loop uses
    // EXPECT, which lets a failed case still reach the restoring lines.
    const bool savedRenderToTexture = caps.hasRenderToTexture;
    const int savedTargets = caps.maxMRTs;
    Pass* grab = new Pass;
    // A grab pass needs no programs: with render textures and at least one target it is supported
    // as it stands.
    grab->m_Kind = Prismel::kPassGrab;
    const struct
    {
        bool renderToTexture;
        int targets;
        bool supported;
    } cases[] = {{true, 1, true}, {false, 1, false}, {true, 0, false}};
    for (const auto& c : cases)
    {
        caps.hasRenderToTexture = c.renderToTexture;
        caps.maxMRTs = c.targets;
        EXPECT_EQ(grab->IsSupported(nullptr), c.supported) << c.renderToTexture << " " << c.targets;
    }
    grab->Release();
    caps.hasRenderToTexture = savedRenderToTexture;
    caps.maxMRTs = savedTargets;
}

// With fixed function allowed, a broken VertexLMRGBM pass is dropped and the subshader stays
// usable, but a broken Vertex pass fails it.
TEST_F(RuntimeShaderTests, UnsupportedPassesWithFixedFunction)
{
    LogCapture log;
    std::unique_ptr<SubShader> rgbm(
        MakeSubShader({MakePass("A", "Always"), MakePass("L", "VertexLMRGBM", false)}));
    EXPECT_TRUE(rgbm->RemoveUnsupportedPasses(nullptr, true));
    EXPECT_EQ(rgbm->GetPassCount(), 1u);
    std::unique_ptr<SubShader> vertex(MakeSubShader({MakePass("V", "Vertex", false)}));
    log.Clear();
    EXPECT_FALSE(vertex->RemoveUnsupportedPasses(nullptr, true));
    // Only the pass's own support line: the subshader check adds none.
    EXPECT_EQ(log.Text(), "WARNING: Shader Unsupported: '' - Pass 'V' shader state not supported\n");
}

TEST_F(RuntimeShaderTests, SubShaderFactsAndClones)
{
    std::unique_ptr<SubShader> always(MakeSubShader({MakePass("A", "Always")}));
    always->m_Tags[GetShaderTagID("ForceNoShadowCasting")] = GetShaderTagID("True");
    always->m_Tags[GetShaderTagID("Queue")] = GetShaderTagID("Transparent");
    always->UpdateFlags();
    // Always sets two path bits, 4 + 1, while the ForwardBase subshader below gets only the 4.
    EXPECT_EQ(always->m_PathFlags, 5);
    EXPECT_FALSE(always->m_CanCastShadows);
    EXPECT_EQ(always->m_OwnQueue, 3000);

    std::unique_ptr<SubShader> mixed(MakeSubShader(
        {MakePass("B", "ForwardBase"), MakePass("ADD", "ForwardAdd"), MakePass("SC", "shadowcaster")}));
    mixed->m_Tags[GetShaderTagID("ForceNoShadowCasting")] = GetShaderTagID("false");
    mixed->UpdateFlags();
    EXPECT_EQ(mixed->m_PathFlags, 4);
    EXPECT_TRUE(mixed->m_HasForwardAddPass);
    EXPECT_FALSE(mixed->m_ForwardAddNeedsShadowSupport);
    EXPECT_EQ(mixed->m_ShadowCasterPass, 2);
    EXPECT_EQ(mixed->m_ShadowCollectorPass, -1);
    EXPECT_TRUE(mixed->m_CanCastShadows);

    // A clone shares its passes and raises their reference counts, but starts with unset facts: no
    // queue (-1) and no path flags until they are computed for it.
    std::unique_ptr<SubShader> clone(always->Clone());
    EXPECT_EQ(clone->m_OwnQueue, -1);
    EXPECT_EQ(clone->m_PathFlags, 0);
    EXPECT_EQ(clone->GetPass(0), always->GetPass(0));
    EXPECT_EQ(always->GetPass(0)->GetRefCount(), 2);
    clone.reset();
    EXPECT_EQ(always->GetPass(0)->GetRefCount(), 1);

    std::vector<Pass*> named;
    // Names are compared with their letter case, so "add" finds nothing. Each pass found carries a
    // reference that the caller must release.
    mixed->CollectNamedPasses("ADD", named);
    mixed->CollectNamedPasses("add", named);
    ASSERT_EQ(named.size(), 1u);
    mixed.reset();
    // The collected pass outlives its first subshader.
    EXPECT_EQ(named[0]->m_Name, "ADD");
    named[0]->Release();
}

// A subshader qualifies when its LOD does not exceed the maximum: 200 rules out 300 and picks the
// second. At 50 neither fits, and the choice falls back to index 0. Running PostBuild again
// replaces the earlier choice.
TEST_F(RuntimeShaderTests, PostBuildChoosesSubShadersAndQueue)
{
    LogCapture log;
    RuntimeShader byLOD;
    byLOD.m_SubShaders = {MakeSubShader({MakePass("A", "Always")}, 300),
                          MakeSubShader({MakePass("B", "Always")}, 100)};
    byLOD.m_MaximumLOD = 200;
    byLOD.PostBuild();
    EXPECT_EQ(byLOD.m_ActiveSubShader, 1);
    byLOD.m_MaximumLOD = 50;
    byLOD.PostBuild();
    EXPECT_EQ(byLOD.m_ActiveSubShader, 0);

    RuntimeShader paths;
    paths.m_SubShaders = {MakeSubShader({MakePass("V", "Vertex")}),
                          MakeSubShader({MakePass("F", "ForwardBase")})};
    paths.m_SubShaders[0]->m_Tags[GetShaderTagID("Queue")] = GetShaderTagID("Foo");
    paths.m_SubShaders[1]->m_Tags[GetShaderTagID("Queue")] = GetShaderTagID("Overlay");
    paths.PostBuild();
    EXPECT_EQ(paths.m_PathSubShader[0], 0);
    EXPECT_EQ(paths.m_PathSubShader[2], -1);
    // The shader's queue comes from the first subshader, whose unknown name Foo is logged and
    // replaced by 2000. GetTag still returns the tag as written, and -1 for a tag that is not
    // there.
    EXPECT_EQ(paths.m_RenderQueue, 2000);
    EXPECT_TRUE(log.Saw("Undefined Queue: 'Foo'")) << log.Text();
    EXPECT_EQ(paths.GetSubShaderQueue(1), 4000);
    EXPECT_EQ(paths.GetSubShaderQueue(0), 2000);
    EXPECT_EQ(paths.GetTag(GetShaderTagID("Queue"), true), GetShaderTagID("Foo"));
    EXPECT_EQ(paths.GetTag(GetShaderTagID("Nothing"), false), -1);

    RuntimeShader projector;
    projector.m_SubShaders = {MakeSubShader({MakePass("A", "Always")})};
    projector.m_SubShaders[0]->m_Tags[GetShaderTagID("IgnoreProjector")] = GetShaderTagID("true");
    projector.m_SubShaders[0]->m_Tags[GetShaderTagID("Queue")] = GetShaderTagID("AlphaTest+50");
    projector.PostBuild();
    EXPECT_TRUE(projector.m_IgnoreProjector);
    // AlphaTest stands for 2450, and the offset of 50 makes it 2500.
    EXPECT_EQ(projector.m_RenderQueue, 2500);
}
} // namespace
