// The shader asset: building from its text, falling back to the error shader, the baked flag it
// writes, broken shaders, and the script mapper's lookups by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Core/Objects/ObjectTestSupport.h"
#include "LogCapture.h"
#include "Prismel/PrismelTestSupport.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Player/Loading/BuiltinResourceManager.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Shaders/Prismel/PrismelRuntimeShader.h"
#include "Runtime/Shaders/Prismel/PrismelShaderBuilder.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderErrors.h"

namespace
{
// Every variant gets a program unless its text asks not to.
GpuProgram* FakeProgram(const Prismel::ParserSubProgram& variant, int, Prismel::ShaderErrors&, bool& supported)
{
    supported = variant.m_Source.find("unsupported") == std::string::npos;
    return reinterpret_cast<GpuProgram*>(uintptr_t(1));
}

std::string PassShader(const std::string& name, const std::string& body = "",
                       const std::string& source = "void main() {}", const std::string& tail = "")
{
    return "Shader \"" + name + "\" { SubShader { " + body + " Pass { Name \"P\" Program \"vp\" { SubProgram \"gles \" { \"" +
           source + "\" } } Program \"fp\" { SubProgram \"gles \" { \"void main() {}\" } } } } " + tail + " }";
}

int gClearedMaterials = 0;

void CountCleared()
{
    ++gClearedMaterials;
}

const bool g_RealShaderClasses = UseRealClassForTests(ClassID_TextAsset, &RegisterClass_TextAsset) &&
                                 UseRealClassForTests(ClassID_Shader, &RegisterClass_Shader) &&
                                 UseRealClassForTests(ClassID_ScriptMapper, &RegisterClass_ScriptMapper);
} // namespace

class ShaderAssetTests : public ObjectFixture
{
  protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        ResetShaderRegistries();
        Prismel::SetGpuProgramFactory(&FakeProgram);
        MaterialShaderHooks hooks;
        hooks.clearBuiltProperties = &CountCleared;
        SetMaterialShaderHooks(hooks);
        gClearedMaterials = 0;
    }
    void TearDown() override
    {
        GlobalManagerTable::SetSlot(kScriptMapperSlot, nullptr);
        Shader::CleanupShaderSystem();
        ObjectFixture::TearDown();
        GetBuiltinResourceManager().Clear();
        SetMaterialShaderHooks(MaterialShaderHooks());
        Prismel::SetGpuProgramFactory(nullptr);
        ResetShaderRegistries();
    }

    Shader* MakeShader(const std::string& text)
    {
        Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
        shader->SetScript(text);
        return shader;
    }

    // The error shader where the built-in resources keep it.
    Shader* InstallErrorShader(const std::string& text = PassShader("Hidden/InternalErrorShader"))
    {
        const int32_t id =
            GetBuiltinResourceManager().RegisterBuiltinResource(17, "Internal-ErrorShader.shader", "Shader");
        GetBuiltinResourceManager().SortEntries();
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID_Shader, id, kMemShader, kCreateObjectDefault));
        created.push_back(id);
        EXPECT_TRUE(shader->SetScript(text));
        EXPECT_EQ(Shader::GetDefault(), shader);
        return shader;
    }

    ScriptMapper* InstallScriptMapper()
    {
        ScriptMapper* mapper = static_cast<ScriptMapper*>(Make(ClassID_ScriptMapper));
        GlobalManagerTable::SetSlot(kScriptMapperSlot, mapper);
        return mapper;
    }

    static int CountLines(const std::vector<std::string>& lines, const std::string& text)
    {
        return int(std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }

    LogCapture m_Log;
};

TEST_F(ShaderAssetTests, ATextThatBuildsNamesTheShaderAndReplacesItsEarlierBuild)
{
    Shader* shader = MakeShader(PassShader("Test/First"));
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_EQ(std::string(shader->GetName()), "Test/First");
    const Prismel::RuntimeShader* first = shader->GetRuntimeShader();
    ASSERT_EQ(first->m_SubShaders.size(), 1u);
    EXPECT_TRUE(shader->SetScript(PassShader("Test/Second")));
    EXPECT_EQ(std::string(shader->GetName()), "Test/Second");
    EXPECT_EQ(shader->GetRuntimeShader()->m_SubShaders.size(), 1u);
}

TEST_F(ShaderAssetTests, WhatCannotBeUsedDrawsWithTheErrorShader)
{
    Shader* error = InstallErrorShader();
    const struct
    {
        std::string text;
        std::vector<const char*> lines;
    } cases[] = {
        // The vertex program the device cannot make is never stored: the pass is named as having
        // no programs before it is removed.
        {PassShader("Test/Unsupported", "", "unsupported"),
         {"WARNING: Shader Unsupported: 'Test/Unsupported' - Pass 'P' has no shader programs (Fixed-Function not "
          "supported)",
          "WARNING: Shader Unsupported: 'Test/Unsupported' - Pass 'P' removed.",
          "Unsupported: 'Test/Unsupported' - Setting to default shader."}},
        {"Shader \"Test/Broken\" { SubShader { Pass { ZTest Bogus } } }", {"Setting to default shader."}},
    };
    for (const auto& c : cases)
    {
        m_Log.Take();
        Shader* shader = MakeShader(c.text);
        EXPECT_FALSE(shader->IsSupported());
        EXPECT_EQ(shader->GetRuntimeShader(), error->GetRuntimeShader());
        const std::vector<std::string> log = m_Log.Take();
        for (const char* line : c.lines)
            EXPECT_EQ(CountLines(log, line), 1) << line;
    }
    // The error shader draws with the default runtime shader itself.
    EXPECT_FALSE(error->IsSupported());
}

TEST_F(ShaderAssetTests, WritingStoresTheShaderAsBaked)
{
    Shader* shader = MakeShader(PassShader("Test/Baked"));
    ASSERT_FALSE(shader->IsBaked());
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*shader, bytes, kNoTransferFlags);
    Shader* copy = static_cast<Shader*>(Make(ClassID_Shader));
    ReadObjectFromBuffer(*copy, bytes, kNoTransferFlags);
    EXPECT_TRUE(copy->IsBaked());
    EXPECT_EQ(copy->GetScriptText(), shader->GetScriptText());
    EXPECT_EQ(bytes.size() % 4, 0u);
}

TEST_F(ShaderAssetTests, BrokenShadersFallBackOnceTheFrameEnds)
{
    InstallErrorShader();
    Shader::ResetBrokenShaders();
    EXPECT_EQ(gClearedMaterials, 0); // nothing queued, materials untouched
    Shader* shader = MakeShader(PassShader("Test/Breaks"));
    ASSERT_TRUE(shader->IsSupported());
    Shader::QueueBrokenShader(shader);
    Shader::ResetBrokenShaders();
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(gClearedMaterials, 1);
}

TEST_F(ShaderAssetTests, ScriptMapperFindsByNameAliasAndVisibility)
{
    ScriptMapper* mapper = InstallScriptMapper();
    Shader* transparent = MakeShader(PassShader("Transparent/Diffuse"));
    Shader* first = MakeShader(PassShader("Twin"));
    Shader* hidden = MakeShader(PassShader("Twin"));
    hidden->SetHideFlags(13);
    mapper->AddShader(transparent, "Transparent/Diffuse");
    mapper->AddShader(first, "Twin");
    mapper->AddShader(hidden, "Twin");
    mapper->AddShader(first, "Renamed"); // the first name of a shader stays
    EXPECT_EQ(mapper->FindShader("Alpha/Diffuse"), transparent);
    EXPECT_EQ(mapper->FindShader("Twin"), first);
    EXPECT_EQ(mapper->FindShader("Renamed"), nullptr);
    EXPECT_EQ(mapper->FindShader(" Diffuse"), nullptr);
    EXPECT_STREQ(LookupShaderNameAlias(" Glossy"), "Specular");
}

TEST_F(ShaderAssetTests, ReferencesResolveThroughTheBakedListOrTheMapperOnce)
{
    ScriptMapper* mapper = InstallScriptMapper();
    Shader* target = MakeShader(PassShader("Test/Target"));
    mapper->AddShader(target, "Test/Target");
    std::vector<PPtr<Shader>> dependencies;
    EXPECT_EQ(FindShaderForReference("Test/Target", dependencies, true), nullptr); // baked, empty list
    EXPECT_EQ(FindShaderForReference("Test/Target", dependencies, false), target);
    EXPECT_EQ(FindShaderForReference("Test/Target", dependencies, false), target);
    ASSERT_EQ(dependencies.size(), 1u);
    EXPECT_EQ(FindShaderForReference("Test/Target", dependencies, true), target);
}

TEST_F(ShaderAssetTests, AnUnbakedShaderListsOnlyWhatItsCurrentTextNames)
{
    ScriptMapper* mapper = InstallScriptMapper();
    Shader* fallback = MakeShader(PassShader("Test/B"));
    mapper->AddShader(fallback, "Test/B");
    Shader* shader = MakeShader(PassShader("Test/A", "", "void main() {}", "Fallback \"Test/B\""));
    ASSERT_EQ(shader->GetDependencies().size(), 1u);
    EXPECT_EQ(shader->GetDependencies()[0], PPtr<Shader>(fallback));
    shader->SetScript(PassShader("Test/A"));
    EXPECT_TRUE(shader->GetDependencies().empty());
    // A baked list is the content's own: a build leaves it as it is.
    shader->SetBaked(true);
    shader->GetDependencies().push_back(PPtr<Shader>(fallback));
    shader->SetScript(PassShader("Test/A"));
    EXPECT_EQ(shader->GetDependencies().size(), 1u);
}

TEST_F(ShaderAssetTests, ANewShaderTakesTheShadowPassesOfTheDefault)
{
    const std::string programs = " Program \"vp\" { SubProgram \"gles \" { \"void main() {}\" } } Program \"fp\" "
                                 "{ SubProgram \"gles \" { \"void main() {}\" } }";
    InstallErrorShader("Shader \"Hidden/InternalErrorShader\" { SubShader { Pass {" + programs +
                       " } } SubShader { Pass { Name \"C\" Tags { \"LightMode\" = \"ShadowCaster\" }" + programs +
                       " } } }");
    // Made outside loading, before any text: the shader-wide caster is the default's.
    Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
    const Prismel::Pass* caster = shader->GetShadowCasterPassToUse(0);
    ASSERT_NE(caster, nullptr);
    EXPECT_EQ(caster->m_Name, "C");
}

TEST_F(ShaderAssetTests, AShaderHoldingTheDefaultParsesAgainAfterAThreadedLoad)
{
    InstallErrorShader();
    Shader* shader = MakeShader(PassShader("Test/Unsupported", "", "unsupported"));
    ASSERT_FALSE(shader->IsSupported());
    shader->AwakeAfterThreadedLoad();
    EXPECT_TRUE(shader->NeedsParsing());
    Shader* own = MakeShader(PassShader("Test/Own"));
    own->AwakeAfterThreadedLoad();
    EXPECT_FALSE(own->NeedsParsing());
    EXPECT_TRUE(own->IsSupported());
}

TEST_F(ShaderAssetTests, ShadersThatReferToEachOtherRebuildWithoutLooping)
{
    ScriptMapper* mapper = InstallScriptMapper();
    Shader* b = MakeShader(PassShader("Test/B"));
    mapper->AddShader(b, "Test/B");
    Shader* a = MakeShader(PassShader("Test/A", "", "void main() {}", "Fallback \"Test/B\""));
    mapper->AddShader(a, "Test/A");
    EXPECT_EQ(a->GetRuntimeShader()->m_SubShaders.size(), 2u);
    // B now uses a pass of A and falls back to A: each rebuild reaches the other, which is
    // parsed again while the first is still being built.
    b->SetScript("Shader \"Test/B\" { SubShader { UsePass \"Test/A/P\" } Fallback \"Test/A\" }");
    std::vector<int32_t> all;
    Shader::DeleteAllRuntimeShaders(all);
    EXPECT_TRUE(a->NeedsParsing());
    Shader::RecreateAllRuntimeShaders(all);
    EXPECT_TRUE(a->IsSupported());
    EXPECT_GE(a->GetRuntimeShader()->m_SubShaders.size(), 1u);
    Shader::ReloadAllShaders();
    EXPECT_TRUE(a->IsSupported());
}

// The build looks each named dependency up, which lists it in the shader's dependencies: a copy
// written and read back (baked) finds it through that list alone.
TEST_F(ShaderAssetTests, NamedDependenciesAreLookedUpWhileBuildingAndStayFoundWhenBaked)
{
    ScriptMapper* mapper = InstallScriptMapper();
    Shader* base = MakeShader(PassShader("Test/Base"));
    mapper->AddShader(base, "Test/Base");
    m_Log.Take();
    Shader* terrain = MakeShader(PassShader("Test/Terrain", "", "void main() {}",
                                            "Dependency \"BaseMapShader\" = \"Test/Base\" "
                                            "Dependency \"AddPassShader\" = \"Test/Nowhere\""));
    std::vector<std::string> lines = m_Log.Take();
    EXPECT_EQ(CountLines(lines, "dependency"), 1);
    EXPECT_EQ(
        CountLines(lines, "Shader 'Test/Terrain': dependency 'AddPassShader' shader 'Test/Nowhere' not found"), 1);
    EXPECT_EQ(terrain->GetDependencies(), std::vector<PPtr<Shader>>{PPtr<Shader>(base)});
    EXPECT_EQ(terrain->GetDependency("BaseMapShader"), base);
    EXPECT_EQ(terrain->GetDependency("AddPassShader"), nullptr);
    EXPECT_EQ(terrain->GetDependency("Undeclared"), nullptr);
    EXPECT_EQ(CountLines(m_Log.Take(), "dependency"), 0) << "reported by the build, not when asked";

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*terrain, bytes, kNoTransferFlags);
    Shader* copy = static_cast<Shader*>(Make(ClassID_Shader));
    ReadObjectFromBuffer(*copy, bytes, kNoTransferFlags);
    copy->AwakeAfterLoad(0);
    ASSERT_TRUE(copy->IsBaked());
    EXPECT_EQ(copy->GetDependency("BaseMapShader"), base);
}

// The default runtime shader belongs to no shader: queued as broken or destroyed, the error
// shader leaves it to the shaders that fell back to it, shadow passes and all.
TEST_F(ShaderAssetTests, TheErrorShaderNeverTakesTheDefaultFromTheShadersUsingIt)
{
    const std::string programs =
        " Program \"vp\" { SubProgram \"gles \" { \"void main() {}\" } } Program \"fp\" "
        "{ SubProgram \"gles \" { \"void main() {}\" } }";
    Shader* error = InstallErrorShader(
        "Shader \"Hidden/InternalErrorShader\" { SubShader { Pass { Name \"E\"" + programs +
        " } Pass { Name \"COL\" Tags { \"LightMode\" = "
        "\"ShadowCollector\" }" +
        programs + " } } }");
    Shader* other = MakeShader("Shader \"Test/Broken\" { SubShader { Pass { ZTest Bogus } } }");
    ASSERT_FALSE(other->IsSupported());
    const Prismel::RuntimeShader* fallback = other->GetRuntimeShader();
    Shader::QueueBrokenShader(error);
    Shader::ResetBrokenShaders();
    EXPECT_EQ(error->GetRuntimeShader(), fallback);
    ASSERT_EQ(other->GetRuntimeShader()->m_SubShaders.size(), 1u);
    EXPECT_EQ(other->GetRuntimeShader()->m_SubShaders[0]->GetPass(0)->m_Name, "E");

    const int32_t id = error->GetInstanceID();
    DestroyObjectChecked(error, true);
    created.erase(std::remove(created.begin(), created.end(), id), created.end());
    const Prismel::Pass* collector = other->GetShadowCollectorPassToUse(0);
    ASSERT_NE(collector, nullptr);
    EXPECT_EQ(collector->m_Name, "COL");
}

// One parse finishes the runtime shader once, whether or not an error shader exists.
TEST_F(ShaderAssetTests, AParseFinishesItsRuntimeShaderOnce)
{
    const std::string text = PassShader("Test/Queue", "Tags { \"Queue\" = \"Foo\" }");
    m_Log.Take();
    MakeShader(text);
    const int alone = CountLines(m_Log.Take(), "Undefined Queue: 'Foo'");
    EXPECT_GE(alone, 1);
    InstallErrorShader();
    m_Log.Take();
    MakeShader(text);
    EXPECT_EQ(CountLines(m_Log.Take(), "Undefined Queue: 'Foo'"), alone);
}

// Set through the text asset, a shader's text is parsed.
TEST_F(ShaderAssetTests, TheTextAssetsSetterParsesAShader)
{
    Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
    TextAsset& asText = *shader;
    EXPECT_TRUE(asText.SetScriptText(PassShader("Test/Text")));
    EXPECT_EQ(std::string(shader->GetName()), "Test/Text");
    EXPECT_TRUE(shader->IsSupported());
}
