// Building runtime shaders from shader texts: default properties, UsePass, Fallback and the
// chains that lead back to a shader under construction.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "LogCapture.h"
#include "Prismel/PrismelTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Prismel/PrismelShaderBuilder.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderSystem.h"

namespace
{
// Shader texts by name; a lookup parses and builds the text it is asked for, as loading would.
std::map<std::string, std::string>& Texts()
{
    static std::map<std::string, std::string> texts;
    return texts;
}
std::map<std::string, std::unique_ptr<Prismel::RuntimeShader>>& Built()
{
    static std::map<std::string, std::unique_ptr<Prismel::RuntimeShader>> built;
    return built;
}

const Prismel::RuntimeShader* LookUp(const std::string& name, std::vector<PPtr<Shader>>&, bool)
{
    auto text = Texts().find(name);
    if (text == Texts().end())
        return nullptr;
    Prismel::ShaderErrors errors;
    std::unique_ptr<Prismel::ParserShader> parsed(
        PrismelParseShader(text->second.data(), text->second.size(), kApiGLES20, errors));
    if (!parsed)
        return nullptr;
    // Parsed again: the earlier build of the same name is replaced (and freed).
    auto& slot = Built()[name];
    std::vector<PPtr<Shader>> dependencies;
    slot.reset(Prismel::BuildRuntimeShader(*parsed, dependencies, false, errors, nullptr));
    return slot.get();
}

class ShaderBuilderTests : public PrismelTest
{
  protected:
    void SetUp() override
    {
        PrismelTest::SetUp();
        m_SavedRenderToTexture = GetGraphicsCaps().hasRenderToTexture;
        GetGraphicsCaps().hasRenderToTexture = true;
        Prismel::SetShaderReferenceLookup(LookUp);
    }
    void TearDown() override
    {
        Prismel::SetShaderReferenceLookup(nullptr);
        Built().clear();
        Texts().clear();
        GetGraphicsCaps().hasRenderToTexture = m_SavedRenderToTexture;
        PrismelTest::TearDown();
    }
    std::unique_ptr<Prismel::RuntimeShader> Build(const std::string& text, Prismel::ShaderErrors& errors)
    {
        auto parsed = Parse(text, kApiGLES20);
        EXPECT_NE(parsed->shader, nullptr) << parsed->Messages();
        if (!parsed->shader)
            return nullptr;
        std::vector<PPtr<Shader>> dependencies;
        return std::unique_ptr<Prismel::RuntimeShader>(
            Prismel::BuildRuntimeShader(*parsed->shader, dependencies, false, errors, nullptr));
    }
    bool m_SavedRenderToTexture = false;
};

TEST_F(ShaderBuilderTests, DefaultPropertiesFromTheText)
{
    Prismel::ShaderErrors errors;
    auto shader =
        Build("Shader \"P\" { Properties { _Color (\"c\", Color) = (1,0.5,0,1) _V (\"v\", Vector) = "
              "(1,2,3,4) _F (\"f\", Float) = 2 _R (\"r\", Range(0,1)) = 0.25 _MainTex (\"t\", 2D) = "
              "\"white\" {} } SubShader { GrabPass { } } }",
              errors);
    ASSERT_NE(shader, nullptr);
    const Prismel::PropertySheet* sheet = shader->GetDefaultProperties();
    const int32_t color = FastPropertyName("_Color").index, vector = FastPropertyName("_V").index;
    EXPECT_TRUE(sheet->IsColorProperty(color));
    EXPECT_FALSE(sheet->IsColorProperty(vector));
    EXPECT_EQ(sheet->GetVector(color)[1], 0.5f);
    EXPECT_EQ(sheet->GetVector(vector)[3], 4.0f);
    EXPECT_EQ(*sheet->GetFloat(FastPropertyName("_F").index), 2.0f);
    EXPECT_EQ(*sheet->GetFloat(FastPropertyName("_R").index), 0.25f);
    EXPECT_NE(sheet->GetTexEnv(FastPropertyName("_MainTex").index), nullptr);
    EXPECT_NE(sheet->GetVector(FastPropertyName("_MainTex_ST").index), nullptr);
    std::unique_ptr<Prismel::PropertySheet> copy(shader->CreatePropertySheet());
    EXPECT_TRUE(copy->IsColorProperty(color));
    ASSERT_EQ(shader->m_SubShaders.size(), 1u);
    EXPECT_EQ(shader->m_SubShaders[0]->GetPass(0)->m_Kind, Prismel::kPassGrab);
}

TEST_F(ShaderBuilderTests, UsePassTakesNamedPassesOfTheFirstSubShader)
{
    Texts()["A/B"] = "Shader \"A/B\" { SubShader { GrabPass { Name \"C\" } GrabPass { Name \"D\" } } "
                     "SubShader { GrabPass { Name \"E\" } } }";
    Prismel::ShaderErrors errors;
    auto shader = Build("Shader \"U\" { SubShader { UsePass \"A/B/C\" } SubShader { UsePass \"A/B/E\" } "
                        "SubShader { UsePass \"NoSlash\" } }",
                        errors);
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->m_SubShaders.size(), 1u);
    EXPECT_EQ(shader->m_SubShaders[0]->GetPass(0)->m_Name, "C");
    EXPECT_EQ(DumpShaderErrors(errors),
              "E-1 UsePass: unable to separate shader/passname part in 'NoSlash'\n");
    // The later lookups parsed "A/B" again and freed the build the pass came from: the pass lives on
    // in this shader alone.
    Prismel::Pass* shared = shader->m_SubShaders[0]->GetPass(0);
    EXPECT_EQ(shared->GetRefCount(), 1);
    EXPECT_EQ(shared->m_Name, "C");
}

TEST_F(ShaderBuilderTests, FallbackCopiesAndSelfReference)
{
    Texts()["Base"] =
        "Shader \"Base\" { SubShader { Tags { \"Queue\" = \"Overlay\" } GrabPass { Name \"G\" } } }";
    LogCapture log;
    Prismel::ShaderErrors errors;
    auto shader = Build("Shader \"F\" { SubShader { UsePass \"Missing/X\" } Fallback \"Base\" }", errors);
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->m_SubShaders.size(), 1u);
    Built().clear(); // the fallback shader goes away; its copied subshader stays usable
    shader->PostBuild();
    EXPECT_EQ(shader->m_RenderQueue, 4000);
    EXPECT_EQ(shader->m_SubShaders[0]->GetPass(0)->m_Name, "G");

    auto self = Build("Shader \"Self\" { SubShader { GrabPass { } } Fallback \"Self\" }", errors);
    EXPECT_NE(DumpShaderErrors(errors).find("can't fallback to the same shader name 'Self'"),
              std::string::npos);
    EXPECT_TRUE(self->m_FallbackName.empty());
    // The whole name, however long.
    const std::string longName(600, 'L');
    Build("Shader \"" + longName + "\" { SubShader { GrabPass { } } Fallback \"" + longName + "\" }", errors);
    EXPECT_NE(DumpShaderErrors(errors).find("can't fallback to the same shader name '" + longName + "'"),
              std::string::npos);

    auto missing = Build("Shader \"M\" { SubShader { GrabPass { } } Fallback \"Nowhere\" }", errors);
    EXPECT_TRUE(log.Saw("Shader 'M': fallback shader 'Nowhere' not found")) << log.Text();
}

TEST_F(ShaderBuilderTests, ChainsLeadingBackAreRefused)
{
    // Each lookup parses its shader again: without the refusal these builds would never end.
    Texts()["Ping"] = "Shader \"Ping\" { SubShader { GrabPass { Name \"P\" } } Fallback \"Pong\" }";
    Texts()["Pong"] =
        "Shader \"Pong\" { SubShader { UsePass \"Ping/P\" } SubShader { GrabPass { Name \"Q\" } } "
        "Fallback \"Ping\" }";
    LogCapture log;
    Prismel::ShaderErrors errors;
    auto ping = Build(Texts()["Ping"], errors);
    ASSERT_NE(ping, nullptr);
    // Ping's own subshader, then Pong's surviving one (its UsePass back to Ping was refused).
    ASSERT_EQ(ping->m_SubShaders.size(), 2u);
    EXPECT_EQ(ping->m_SubShaders[1]->GetPass(0)->m_Name, "Q");
    EXPECT_TRUE(
        log.Saw("Shader 'Pong': reference to shader 'Ping' leads back to a shader being built; ignored"))
        << log.Text();
    EXPECT_EQ(Prismel::GetCurrentShaderName(), "Ping");
}
} // namespace
