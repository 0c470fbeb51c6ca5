// Materials: saved values over shader defaults, the serialized form, colour-space conversion,
// instances, the error shader for a missing shader, and draws on Mesa whose pixels follow the
// material's properties and keywords.
#include <cmath>
#include <fstream>
#include <sstream>

#include "Core/Objects/ObjectTestSupport.h"
#include "ShaderTestDevice.h"
#include "Runtime/Core/Objects/GameObjectQueries.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GLES/GpuProgram.h"
#include "Runtime/Player/Loading/BuiltinResourceManager.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Prismel/PrismelProgram.h"
#include "Runtime/Shaders/Prismel/PrismelRuntimeShader.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
const bool g_RealMaterialClasses = UseRealClassForTests(ClassID_TextAsset, &RegisterClass_TextAsset) &&
                                   UseRealClassForTests(ClassID_Shader, &RegisterClass_Shader) &&
                                   UseRealClassForTests(ClassID_Material, &RegisterClass_Material) &&
                                   UseRealClassForTests(ClassID_ScriptMapper, &RegisterClass_ScriptMapper);

int32_t ID(const char* name)
{
    return FastPropertyName(name).index;
}

std::string ReadContentFile(const char* relative)
{
    std::ifstream file(std::string(VANTU_CONTENT_SOURCES) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A vertex-colour pass whose colour mask and depth test come from the material; with MAKE_RED
// on, the fragment is red whatever the vertex colour.
std::string MaterialShader(const std::string& name)
{
    auto variant = [](const char* keywords, const char* color)
    {
        return std::string("SubProgram \"gles \" { ") + keywords +
               " \"#ifdef VERTEX\nattribute vec4 _glesVertex; attribute vec4 _glesColor; uniform mat4 "
               "glstate_matrix_mvp;\nvarying lowp vec4 v_Color;\nvoid main() { gl_Position = "
               "glstate_matrix_mvp * "
               "_glesVertex; v_Color = _glesColor; }\n#endif\n#ifdef FRAGMENT\nvarying lowp vec4 v_Color;\n"
               "void main() { gl_FragColor = " +
               color + "; }\n#endif\n\" }\n";
    };
    return "Shader \"" + name +
           "\" { Properties { _Color (\"c\", Color) = (1,1,1,1) _Mask (\"m\", Float) = 15 _F (\"f\", Float) "
           "= 2 "
           "_MainTex (\"t\", 2D) = \"white\" {} }\n SubShader { Pass { ColorMask [_Mask] Program \"vp\" {\n" +
           variant("", "v_Color") + variant("Keywords { \"MAKE_RED\" }", "vec4(1.0, 0.0, 0.0, 1.0)") +
           "} Program \"fp\" { SubProgram \"gles \" { \"void main() {}\" } } } } }";
}
} // namespace

class MaterialTests : public ObjectFixture
{
  protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        ResetShaderRegistries();
        m_Started = m_Session.Start("MaterialTests");
        ASSERT_TRUE(m_Started) << GLESTestContext::Error();
    }
    void TearDown() override
    {
        GlobalManagerTable::SetSlot(kScriptMapperSlot, nullptr);
        Shader::CleanupShaderSystem();
        ObjectFixture::TearDown();
        GetBuiltinResourceManager().Clear();
        if (m_Started)
            m_Session.Stop();
        SetColorSpaceQuery(nullptr);
        ResetShaderRegistries();
    }

    Shader* MakeShader(const std::string& text)
    {
        Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
        shader->SetScript(text);
        return shader;
    }
    Vantu::Material* MakeMaterial(Shader* shader)
    {
        Vantu::Material* material = Vantu::Material::CreateMaterial(*shader, 0);
        created.push_back(material->GetInstanceID());
        return material;
    }
    Shader* InstallErrorShader()
    {
        const int32_t id =
            GetBuiltinResourceManager().RegisterBuiltinResource(17, "Internal-ErrorShader.shader", "Shader");
        GetBuiltinResourceManager().SortEntries();
        Shader* shader =
            static_cast<Shader*>(Object::Produce(ClassID_Shader, id, kMemShader, kCreateObjectDefault));
        created.push_back(id);
        shader->SetScript(ReadContentFile("Shaders/Internal-ErrorShader.shader"));
        return Shader::GetDefault();
    }
    uint32_t DrawWith(Vantu::Material& material, const float color[4])
    {
        m_Session.ClearTo(0, 0, 0, 1);
        EXPECT_NE(material.SetPass(0), nullptr);
        m_Session.DrawFullScreen(0, color);
        return m_Session.Pixel(16, 16);
    }

    LogCapture m_Log;
    DeviceSession m_Session;
    bool m_Started = false;
};

TEST_F(MaterialTests, SavedValuesOverrideShaderDefaultsAndUnknownOnesStaySaved)
{
    Vantu::Material* material = MakeMaterial(MakeShader(MaterialShader("Test/M")));
    FastPropertyName extra("_Extra"), f("_F");
    material->GetSavedProperties().m_Floats[extra] = 7.0f;
    material->GetSavedProperties().m_Floats[f] = 3.0f;
    material->BuildProperties();
    EXPECT_EQ(material->GetFloat(ID("_F")), 3.0f);
    EXPECT_EQ(material->GetFloat(ID("_Extra")), 0.0f);
    const VantuPropertySheet& saved = material->GetSavedProperties();
    EXPECT_EQ(saved.m_Floats.count(extra), 1u);
    EXPECT_EQ(saved.m_Floats.count(FastPropertyName("_Mask")), 1u);
    EXPECT_EQ(saved.m_Colors.count(FastPropertyName("_Color")), 1u);
    EXPECT_EQ(saved.m_TexEnvs.count(FastPropertyName("_MainTex")), 1u);
    EXPECT_EQ(saved.m_Colors.count(FastPropertyName("_MainTex_ST")), 0u);

    // Written and read again: the values go by name.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*material, bytes, kNoTransferFlags);
    Vantu::Material* copy = static_cast<Vantu::Material*>(Make(ClassID_Material));
    ReadObjectFromBuffer(*copy, bytes, kNoTransferFlags);
    EXPECT_EQ(copy->GetSavedProperties().m_Floats.at(extra), 7.0f);
    EXPECT_EQ(copy->GetSavedProperties().m_Floats.at(f), 3.0f);
    EXPECT_EQ(copy->GetShaderReference(), material->GetShaderReference());
}

TEST_F(MaterialTests, ColoursAreConvertedOnlyForColourPropertiesInLinearSpace)
{
    struct Case
    {
        float gamma, linear;
    } cases[] = {{0.5f, 0.214041f}, {0.02f, 0.02f / 12.92f}, {2.0f, std::pow(2.0f, 2.4f)}, {0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        EXPECT_NEAR(GammaToLinear(c.gamma), c.linear, 1e-5f) << c.gamma;
        EXPECT_NEAR(LinearToGamma(c.linear), c.gamma, 2e-3f) << c.gamma;
    }
    SetColorSpaceQuery([]() { return int32_t(1); });
    Vantu::Material* material = MakeMaterial(MakeShader(MaterialShader("Test/Colours")));
    material->SetColor(ID("_Color"), MaterialColor{0.5f, 0.5f, 0.5f, 0.5f});
    const float* inSheet = material->GetProperties()->GetVector(ID("_Color"));
    EXPECT_NEAR(inSheet[0], 0.214f, 1e-3f);
    EXPECT_EQ(inSheet[3], 0.5f);
    EXPECT_NEAR(material->GetColor(ID("_Color")).r, 0.5f, 1e-3f);
    EXPECT_EQ(material->GetSavedProperties().m_Colors.at(FastPropertyName("_Color")).r, 0.5f);
}

TEST_F(MaterialTests, AnInstanceForARendererLeavesTheSharedMaterialAlone)
{
    Vantu::Material* shared = MakeMaterial(MakeShader(MaterialShader("Test/Shared")));
    shared->SetName("Shared");
    Vantu::Material* instance = Vantu::Material::GetInstantiatedMaterial(shared, 5, true);
    created.push_back(instance->GetInstanceID());
    EXPECT_NE(instance, shared);
    EXPECT_EQ(Vantu::Material::GetInstantiatedMaterial(instance, 5, true), instance);
    EXPECT_STREQ(instance->GetName(), "Shared (Instance)");
    ASSERT_NE(shared->GetProperties(), nullptr);
    EXPECT_EQ(shared->GetProperties()->GetOwner(), shared);
    ASSERT_NE(instance->GetProperties(), nullptr);
    EXPECT_EQ(instance->GetProperties()->GetOwner(), instance);
    Vantu::Material* other = MakeMaterial(shared->GetShader());
    other->CopyPropertiesFromMaterial(*shared);
    ASSERT_NE(other->GetProperties(), nullptr);
    EXPECT_EQ(other->GetProperties()->GetOwner(), other);
    instance->SetFloat(ID("_F"), 9.0f);
    EXPECT_EQ(instance->GetFloat(ID("_F")), 9.0f);
    EXPECT_EQ(shared->GetFloat(ID("_F")), 2.0f);
    instance->EnableKeyword("MAKE_RED");
    instance->EnableKeyword("MAKE_RED");
    EXPECT_EQ(instance->GetShaderKeywords().size(), 1u);
    EXPECT_TRUE(shared->GetShaderKeywords().empty());
}

TEST_F(MaterialTests, KeywordsPastTheSixtyFourthInTheProcessSetNoMaskBit)
{
    Vantu::Material* material = MakeMaterial(MakeShader(MaterialShader("Test/Keywords")));
    // Seventy names fill every index the process has (some are taken already).
    std::vector<std::string> names;
    for (int i = 0; i < 70; ++i)
        names.push_back("K" + std::to_string(i));
    material->SetShaderKeywords(names);
    const uint64_t all = material->GetKeywordMask();
    material->SetShaderKeywords({"K0"});
    EXPECT_EQ(__builtin_popcountll(material->GetKeywordMask()), 1);
    EXPECT_NE(material->GetKeywordMask() & all, 0u);
    material->SetShaderKeywords({"K69"});
    EXPECT_EQ(material->GetKeywordMask(), 0u);
    EXPECT_EQ(material->GetShaderKeywords().size(), 1u);
}

TEST_F(MaterialTests, AMaterialWithoutItsShaderDrawsTheErrorShadersMagenta)
{
    Shader* error = InstallErrorShader();
    ASSERT_NE(error, nullptr);
    ASSERT_FALSE(error->GetRuntimeShader()->m_SubShaders.empty()) << "the error shader must build";
    Vantu::Material* material = Vantu::Material::NewMaterial(4, kMemShader);
    created.push_back(material->GetInstanceID());
    EXPECT_EQ(material->GetShader(), error);
    const float green[4] = {0, 1, 0, 1};
    EXPECT_TRUE(NearColor(DrawWith(*material, green), RGBA(255, 0, 255, 255)))
        << std::hex << m_Session.Pixel(16, 16);
}

namespace
{
// Fragment-slot programs of either kind the device would be handed; the test device never
// applies them.
struct TypedProgram : GpuProgram
{
    explicit TypedProgram(int type) { m_ImplType = type; }
    void Apply() override {}
};

int gFragmentType = kGpuProgramImplGLSLES;

GpuProgram* TypedFragments(const Prismel::ParserSubProgram& variant, int slot, Prismel::ShaderErrors& errors,
                           bool& supported)
{
    static TypedProgram glsl(kGpuProgramImplGLSLES), other(kGpuProgramImplNone);
    if (slot != kShaderFragment)
        return ShaderTestDevice::CompileVariant(variant, slot, errors, supported);
    supported = true;
    return gFragmentType == kGpuProgramImplGLSLES ? &glsl : &other;
}
} // namespace

// The vertex program's only variant needs native shadow maps, which the 2.0 device on Mesa
// lacks: the pass keeps the program (its kind is known) but has no vertex variant to draw
// with. Only a GLSL ES fragment variant left alone is a failure; a missing variant is none.
TEST_F(MaterialTests, AFragmentVariantWithoutAVertexVariantFallsBackOnlyWhenItIsGLSLES)
{
    Shader* error = InstallErrorShader();
    ASSERT_NE(error, nullptr);
    ASSERT_FALSE(GetGraphicsCaps().hasNativeShadowMap);
    const std::string text =
        "Shader \"Test/NoVertexVariant\" { SubShader { Pass { GpuProgramID 1 Program \"vp\" { "
        "SubProgram \"gles \" { Keywords { \"SHADOWS_NATIVE\" } \"#ifdef VERTEX\nvoid main() { gl_Position = "
        "vec4(0.0); }\n#endif\n"
        "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(0.0); }\n#endif\n\" } } "
        "Program \"fp\" { SubProgram \"gles \" { \"void main() {}\" } } } } }";
    struct Case
    {
        int fragmentType;
        bool broken;
    } cases[] = {{kGpuProgramImplGLSLES, true}, {kGpuProgramImplNone, false}};
    const float green[4] = {0, 1, 0, 1};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fragmentType);
        gFragmentType = c.fragmentType;
        Prismel::SetGpuProgramFactory(&TypedFragments);
        Shader* shader = MakeShader(text);
        Prismel::SetGpuProgramFactory(&ShaderTestDevice::CompileVariant);
        ASSERT_TRUE(shader->IsSupported());
        const Prismel::Pass* pass = shader->GetRuntimeShader()->m_SubShaders[0]->GetPass(0);
        ASSERT_EQ(pass->GetProgram(kShaderVertex)->GetSubProgramCount(), 0u);
        Vantu::Material* material = MakeMaterial(shader);
        // The error shader's magenta, or no program at all: the session's device has no
        // fixed-function programs, so that draw leaves the clear colour.
        const uint32_t expected = c.broken ? RGBA(255, 0, 255, 255) : RGBA(0, 0, 0, 255);
        EXPECT_TRUE(NearColor(DrawWith(*material, green), expected)) << std::hex << m_Session.Pixel(16, 16);
        Shader::ResetBrokenShaders();
        EXPECT_EQ(shader->IsSupported(), !c.broken);
    }
    gFragmentType = kGpuProgramImplGLSLES;
}

// A failing program queues the shader its pass was built for, also when another shader draws
// the pass through UsePass; that shader is gone by then in the second case and nothing is queued.
TEST_F(MaterialTests, AFailingPassQueuesTheShaderThatBuiltIt)
{
    ASSERT_NE(InstallErrorShader(), nullptr);
    ScriptMapper* mapper = static_cast<ScriptMapper*>(Make(ClassID_ScriptMapper));
    GlobalManagerTable::SetSlot(kScriptMapperSlot, mapper);
    const float green[4] = {0, 1, 0, 1};
    for (bool ownerDestroyed : {false, true})
    {
        SCOPED_TRACE(ownerDestroyed);
        const std::string name = ownerDestroyed ? "Test/Gone" : "Test/Owner";
        Prismel::SetGpuProgramFactory(&TypedFragments);
        Shader* built = MakeShader(
            "Shader \"" + name +
            "\" { SubShader { Pass { Name \"P\" GpuProgramID 1 Program \"vp\" { SubProgram \"gles \" { "
            "Keywords { \"SHADOWS_NATIVE\" } \"#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); "
            "}\n#endif\n"
            "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(0.0); }\n#endif\n\" } } "
            "Program \"fp\" { SubProgram \"gles \" { \"void main() {}\" } } } } }");
        mapper->AddShader(built, name);
        Shader* user = MakeShader("Shader \"Test/User\" { SubShader { UsePass \"" + name + "/P\" } }");
        Prismel::SetGpuProgramFactory(&ShaderTestDevice::CompileVariant);
        ASSERT_TRUE(user->IsSupported());
        if (ownerDestroyed)
            DestroyObjectChecked(built, true);
        EXPECT_TRUE(NearColor(DrawWith(*MakeMaterial(user), green), RGBA(255, 0, 255, 255)));
        Shader::ResetBrokenShaders();
        EXPECT_TRUE(user->IsSupported());
        if (!ownerDestroyed)
            EXPECT_FALSE(built->IsSupported());
    }
}

TEST_F(MaterialTests, DefaultMaterialsAreMadeOnceAndAgainWhenDestroyed)
{
    Shader* error = InstallErrorShader();
    Vantu::Material* plain = Vantu::Material::GetDefaultMaterial();
    ASSERT_NE(plain, nullptr);
    created.push_back(plain->GetInstanceID());
    EXPECT_EQ(Vantu::Material::GetDefaultMaterial(), plain);
    EXPECT_EQ(plain->GetHideFlags(), 13u);
    EXPECT_EQ(plain->GetShader(), error);
    EXPECT_EQ(plain->GetShaderReference().GetInstanceID(), 0);

    // Without a "Diffuse" shader the diffuse material takes the error shader; once that
    // material is gone, the next one finds "Diffuse" through the script mapper.
    Vantu::Material* diffuse = Vantu::Material::GetDefaultDiffuseMaterial();
    ASSERT_NE(diffuse, nullptr);
    EXPECT_EQ(diffuse->GetShader(), error);
    EXPECT_EQ(Vantu::Material::GetDefaultDiffuseMaterial(), diffuse);
    ScriptMapper* mapper = static_cast<ScriptMapper*>(Make(ClassID_ScriptMapper));
    GlobalManagerTable::SetSlot(kScriptMapperSlot, mapper);
    Shader* shader = MakeShader(MaterialShader("Diffuse"));
    mapper->AddShader(shader, "Diffuse");
    DestroyObjectChecked(diffuse, true);
    diffuse = Vantu::Material::GetDefaultDiffuseMaterial();
    ASSERT_NE(diffuse, nullptr);
    created.push_back(diffuse->GetInstanceID());
    EXPECT_EQ(diffuse->GetShader(), shader);
    EXPECT_EQ(diffuse->GetHideFlags(), 13u);

    // A renderer asking for its own copy of no material gets a copy of the diffuse one.
    Vantu::Material* instance = Vantu::Material::GetInstantiatedMaterial(nullptr, 9, true);
    ASSERT_NE(instance, nullptr);
    created.push_back(instance->GetInstanceID());
    EXPECT_EQ(instance->GetShader(), shader);
    EXPECT_EQ(instance->GetOwner(), 9);
    EXPECT_STREQ(instance->GetName(), "Diffuse (Instance)");
}

TEST_F(MaterialTests, CreatedAndCopiedMaterialsTakeTheirShaderValuesTagsAndQueue)
{
    std::string text = MaterialShader("Test/Queue");
    text.replace(text.find("SubShader {"), 11,
                 "SubShader { Tags { \"Queue\"=\"Transparent\" \"RenderType\"=\"Glass\" }");
    text.replace(text.find("= 2"), 3, "= 4");
    Vantu::Material* source = Vantu::Material::CreateMaterialFromSource(text, 0);
    ASSERT_NE(source, nullptr);
    created.push_back(source->GetInstanceID());
    created.push_back(source->GetShaderReference().GetInstanceID());
    EXPECT_STREQ(source->GetName(), "Test/Queue");
    EXPECT_EQ(source->GetFloat(ID("_F")), 4.0f);
    EXPECT_EQ(source->GetTag("RenderType", true, "none"), "Glass");
    EXPECT_EQ(source->GetTag("Missing", false, "none"), "none");
    EXPECT_EQ(source->GetRenderQueue(), 3000);
    source->SetCustomRenderQueue(100);
    EXPECT_EQ(source->GetRenderQueue(), 100);
    source->SetFloat(ID("_F"), 6.0f);
    source->EnableKeyword("MAKE_RED");

    // A copy takes the shader and the saved values, but neither keywords nor the queue.
    Vantu::Material* copy = Vantu::Material::CreateMaterialCopy(*source, 0);
    created.push_back(copy->GetInstanceID());
    EXPECT_EQ(copy->GetShaderReference(), source->GetShaderReference());
    EXPECT_EQ(copy->GetFloat(ID("_F")), 6.0f);
    EXPECT_TRUE(copy->GetShaderKeywords().empty());
    EXPECT_EQ(copy->GetRenderQueue(), 3000);

    // Without its shader a material answers the defaults.
    Vantu::Material* bare = Vantu::Material::NewMaterial(4, kMemShader);
    created.push_back(bare->GetInstanceID());
    EXPECT_EQ(bare->GetTag("RenderType", false, "none"), "none");
}

TEST_F(MaterialTests, ComponentSettersReachTheSavedValuesAndTheSheet)
{
    SetColorSpaceQuery([]() { return int32_t(1); });
    Vantu::Material* material = MakeMaterial(MakeShader(MaterialShader("Test/Components")));
    // Every component of a colour property converts, alpha included; the saved value stays as given.
    material->SetColorComponent(ID("_Color"), 3, 0.5f);
    EXPECT_NEAR(material->GetProperties()->GetVector(ID("_Color"))[3], 0.214f, 1e-3f);
    EXPECT_EQ(material->GetSavedProperties().m_Colors.at(FastPropertyName("_Color")).a, 0.5f);
    material->SetColorComponent(ID("_Color"), 4, 1.0f); // refused
    EXPECT_TRUE(m_Log.Saw("Material: colour component out of range"));

    material->SetTextureScaleOffsetComponent(ID("_MainTex"), 2, 0.5f);
    material->SetTextureScaleOffsetComponent(ID("_MainTex"), 1, 3.0f);
    const VantuTexEnv& env = material->GetSavedProperties().m_TexEnvs.at(FastPropertyName("_MainTex"));
    EXPECT_EQ(env.m_Offset.x, 0.5f);
    EXPECT_EQ(env.m_Scale.y, 3.0f);
    const float* st = material->GetProperties()->GetVector(ID("_MainTex_ST"));
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st[1], 3.0f);
    EXPECT_EQ(st[2], 0.5f);

    const float matrix[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    material->SetMatrix(ID("_Transform"), matrix);
    EXPECT_TRUE(material->HasProperty(ID("_Transform")));
    EXPECT_EQ(material->GetSavedProperties().m_Floats.count(FastPropertyName("_Transform")), 0u);
    EXPECT_EQ(material->GetSavedProperties().m_Colors.count(FastPropertyName("_Transform")), 0u);
}

TEST_F(MaterialTests, ATextureSetWithoutAResolvingShaderIsOnlySaved)
{
    Shader* shader = MakeShader(MaterialShader("Test/Gone"));
    Vantu::Material* material = MakeMaterial(shader);
    DestroyObjectChecked(shader, true);
    material->SetTexture(ID("_MainTex"), 12345);
    EXPECT_EQ(material->GetTextureInstanceID(ID("_MainTex")), 12345);
    EXPECT_EQ(material->GetTexture(ID("_MainTex")), nullptr); // no such object
}

TEST_F(MaterialTests, MaterialsRebuildFromTheirShaderWhenShadersAreReloaded)
{
    Shader* shader = MakeShader(MaterialShader("Test/Reload"));
    Vantu::Material* material = MakeMaterial(shader);
    material->SetFloat(ID("_F"), 5.0f);
    EXPECT_FALSE(material->HasProperty(ID("_G")));
    // The shader gains a property: after the reload the material has it with its default and
    // keeps its own value of the old one.
    std::string text = MaterialShader("Test/Reload");
    text.replace(text.find("Properties {"), 12, "Properties { _G (\"g\", Float) = 7 ");
    ASSERT_TRUE(shader->SetScript(text));
    Shader::ReloadAllShaders();
    EXPECT_EQ(material->GetFloat(ID("_G")), 7.0f);
    EXPECT_EQ(material->GetFloat(ID("_F")), 5.0f);
    EXPECT_EQ(material->GetSavedProperties().m_Floats.at(FastPropertyName("_G")), 7.0f);
}

// The shader with a shadow-caster pass of the given state after its own pass.
std::string WithCasterPass(const std::string& name, const std::string& state)
{
    std::string text = MaterialShader(name);
    text.insert(text.rfind("} }"), "Pass { Tags { \"LightMode\"=\"ShadowCaster\" } " + state + " } ");
    return text;
}

// The caster hash is the pass's state hash with the material's keywords as its extra words: two
// shaders' different caster passes never share a key, even when neither reads a property.
TEST_F(MaterialTests, TheShadowCasterHashIsThePassStateHash)
{
    Shader* shader = MakeShader(WithCasterPass("Test/CasterA", "ColorMask 0 Cull Front"));
    Shader* other = MakeShader(WithCasterPass("Test/CasterB", "ColorMask RGBA Cull Off"));
    Vantu::Material* material = MakeMaterial(shader);
    Vantu::Material* second = MakeMaterial(other);
    const Prismel::Pass* caster = shader->GetShadowCasterPassToUse(0);
    ASSERT_NE(caster, nullptr);
    auto expected = [&](uint64_t mask)
    {
        const uint32_t extra[2] = {uint32_t(mask), uint32_t(mask >> 32)};
        ShaderKeywordSet& current = GetCurrentShaderKeywordSet();
        const ShaderKeywordSet saved = current;
        current = ShaderKeywordSet::FromMask(mask);
        const uint32_t hash = caster->ComputeStateHash(extra, material->GetProperties(), shader);
        current = saved;
        return hash;
    };
    const uint32_t hash = material->GetShadowCasterHash();
    EXPECT_EQ(hash, expected(0));
    EXPECT_NE(second->GetShadowCasterHash(), hash);
    EXPECT_EQ(material->GetShadowCollectorHash(), 0u);
    material->EnableKeyword("MAKE_RED");
    ASSERT_NE(material->GetKeywordMask(), 0u);
    EXPECT_EQ(material->GetShadowCasterHash(), expected(material->GetKeywordMask()));
    EXPECT_NE(material->GetShadowCasterHash(), hash);
    EXPECT_EQ(material->SetShadowCollectorPass(0), nullptr);
}

// The per-pass sheets are counted references that clearing the caches gives back.
TEST_F(MaterialTests, ClearingThePassCachesReleasesTheirSheets)
{
    Vantu::Material* material = MakeMaterial(MakeShader(MaterialShader("Test/Caches")));
    Prismel::PropertySheet* sheet = material->GetProperties();
    ASSERT_NE(sheet, nullptr);
    const int32_t count = sheet->GetRefCount();
    sheet->AddRef();
    material->GetPassCaches().push_back({{sheet}});
    material->ClearPassCaches();
    EXPECT_TRUE(material->GetPassCaches().empty());
    EXPECT_EQ(sheet->GetRefCount(), count);
}

class MaterialDrawTests : public MaterialTests
{
};

TEST_F(MaterialDrawTests, PropertiesAndKeywordsChangeTheNextDraw)
{
    Vantu::Material* material = MakeMaterial(MakeShader(MaterialShader("Test/Draw")));
    const float white[4] = {1, 1, 1, 1};
    const float blue[4] = {0, 0, 1, 1};
    EXPECT_TRUE(NearColor(DrawWith(*material, white), RGBA(255, 255, 255, 255)));
    material->SetFloat(ID("_Mask"), 8.0f); // red only
    EXPECT_TRUE(NearColor(DrawWith(*material, white), RGBA(255, 0, 0, 255)));
    material->SetFloat(ID("_Mask"), 15.0f);
    EXPECT_TRUE(NearColor(DrawWith(*material, blue), RGBA(0, 0, 255, 255)));
    material->EnableKeyword("MAKE_RED");
    EXPECT_TRUE(NearColor(DrawWith(*material, blue), RGBA(255, 0, 0, 255)));
    // The material's keywords are on only while its pass is made current.
    EXPECT_EQ(GetCurrentShaderKeywordSet().GetMask(), 0u);
}

TEST_F(MaterialDrawTests, TheErrorShaderBuildsForThisAPI)
{
    const std::string text = ReadContentFile("Shaders/Internal-ErrorShader.shader");
    Prismel::ShaderErrors errors;
    std::unique_ptr<Prismel::RuntimeShader> shader(
        ParseAndBuildShader(text, TestContextAPI(), errors));
    ASSERT_NE(shader, nullptr) << DumpShaderErrors(errors);
    m_Session.ClearTo(0, 0, 0, 1);
    shader->m_SubShaders[0]->GetPass(0)->Apply(GetCurrentShaderKeywordSet(), nullptr, nullptr);
    const float green[4] = {0, 1, 0, 1};
    m_Session.DrawFullScreen(0, green);
    EXPECT_TRUE(NearColor(m_Session.Pixel(16, 16), RGBA(255, 0, 255, 255)))
        << std::hex << m_Session.Pixel(16, 16);
}

namespace
{
// Managed strings as the scripting host would hand them over: UTF-16 units, opaque to the core.
class StringHost : public ScriptingHostInterface
{
  public:
    const uint16_t* GetStringChars(ScriptingObjectPtr string, int32_t& length) override
    {
        const std::u16string& units = *reinterpret_cast<const std::u16string*>(string);
        length = int32_t(units.size());
        return reinterpret_cast<const uint16_t*>(units.data());
    }
    std::string GetStringUTF8(ScriptingObjectPtr string) override
    {
        ++conversions;
        std::string text;
        for (char16_t unit : *reinterpret_cast<const std::u16string*>(string))
            if (unit < 0x80)
                text += char(unit);
            else if (unit < 0x800)
                text += {char(0xC0 | unit >> 6), char(0x80 | (unit & 0x3F))};
        return text;
    }
    int conversions = 0;
};

ScriptingObjectPtr AsScriptString(const std::u16string& units)
{
    return reinterpret_cast<ScriptingObjectPtr>(const_cast<std::u16string*>(&units));
}
} // namespace

// Scripts' property names map to the shader property table's IDs: short ASCII names from a copy,
// long or non-ASCII ones through their UTF-8 text; null is -1.
// The material class's registration installs the table.
TEST_F(MaterialTests, ScriptNamesGiveThePropertyTablesIDs)
{
    StringHost host;
    SetScriptingHostInterface(&host);
    EXPECT_EQ(PropertyIDFromScriptString(nullptr), -1);
    const std::u16string color = u"_Color";
    EXPECT_EQ(PropertyIDFromScriptString(AsScriptString(color)), ID("_Color"));
    EXPECT_EQ(host.conversions, 0) << "short ASCII names are copied, not converted";
    const std::u16string edge(255, u'e');
    EXPECT_EQ(PropertyIDFromScriptString(AsScriptString(edge)), ID(std::string(255, 'e').c_str()));
    EXPECT_EQ(host.conversions, 0);
    const std::u16string longName(300, u'n');
    const int32_t longID = PropertyIDFromScriptString(AsScriptString(longName));
    EXPECT_EQ(longID, ID(std::string(300, 'n').c_str()));
    EXPECT_NE(longID, -1);
    const std::u16string accented = u"_Farbe\u00e9";
    EXPECT_EQ(PropertyIDFromScriptString(AsScriptString(accented)), ID("_Farbe\xc3\xa9"));
    EXPECT_EQ(host.conversions, 2);
    SetScriptingHostInterface(nullptr);
}
