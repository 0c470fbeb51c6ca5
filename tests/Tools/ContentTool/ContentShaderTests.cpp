// Shader assets and materials built from the default game's sources: the shader text comes
// from its file, the built material resolves its shader and keeps its values; a shader file that
// does not parse or lies outside the source's folder fails the build.
#include <gtest/gtest.h>

#include "ContentToolTestSupport.h"
#include "Runtime/Player/Serialize/SerializedFile.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/ContentTool/ContentBuilder.h"
#include "Tools/ContentTool/ReferenceTable.h"

TEST_F(ContentToolFixture, TheDefaultGamesMaterialLoadsWithItsShader)
{
    const std::string output = folder / "sharedassets0.assets";
    // The file holds script assets too (the text toolkit's font): built with the game's scripts.
    const std::string failure = BuildDefaultSource("sharedassets0.assets", output);
    ASSERT_TRUE(failure.empty()) << failure;
    ScopedReferenceTable references;
    SerializedFile file;
    ASSERT_TRUE(file.OpenFromDisk(output, nullptr, 4096, 2, 0, 0));
    Object* objects[2] = {};
    file.ReadObject(10, 0, SerializedFile::kReadOnMainThread, false, nullptr, objects[0]);
    ASSERT_NE(objects[0], nullptr);
    // The material's reference means the shader just read, as the persistent manager would map it.
    references.GetTable().Bind(0, 10, objects[0]->GetInstanceID());
    file.ReadObject(11, 0, SerializedFile::kReadOnMainThread, false, nullptr, objects[1]);
    Shader* shader = dynamic_cast<Shader*>(objects[0]);
    Vantu::Material* material = dynamic_cast<Vantu::Material*>(objects[1]);
    ASSERT_NE(shader, nullptr);
    ASSERT_NE(material, nullptr);
    EXPECT_NE(shader->GetScriptText().find("Shader \"Game/Tinted\""), std::string::npos);
    EXPECT_EQ(material->GetShaderReference().GetInstanceID(), shader->GetInstanceID());
    shader->AwakeAfterLoad(0);
    EXPECT_STREQ(shader->GetName(), "Game/Tinted");
    material->AwakeAfterLoad(0);
    EXPECT_EQ(material->GetShader(), shader);
    EXPECT_EQ(material->GetRenderQueue(), 2000);
    const FastPropertyName color("_Color");
    ASSERT_EQ(material->GetSavedProperties().m_Colors.count(color), 1u);
    EXPECT_FLOAT_EQ(material->GetSavedProperties().m_Colors.at(color).g, 0.8f);
    EXPECT_EQ(material->GetSavedProperties().m_TexEnvs.count(FastPropertyName("_MainTex")), 1u);
    Object::Delete(material);
    Object::Delete(shader);
    Shader::CleanupShaderSystem();
}

TEST_F(ContentToolFixture, ShaderFilesThatCannotBeUsedFailTheBuild)
{
    WriteSource("Shaders/bad.shader", "Shader \"Bad\" { SubShader { Pass { ZTest Bogus } } }");
    const struct
    {
        const char* file;
        const char* error;
    } cases[] = {
        {"Shaders/bad.shader", "the shader does not parse"},
        {"../outside.shader", "the shader file must be a path below the source's folder"},
        {"/etc/hostname", "the shader file must be a path below the source's folder"},
        {"Shaders/missing.shader", "cannot be read"},
    };
    for (const auto& c : cases)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        const std::string source = std::string(R"({"objects": [{"pathID": 1, "class": "Shader", "fields": {"m_Script": {"file": ")") +
                                   c.file + "\"}}}]}";
        const std::string path = WriteSource("shader.json", source);
        std::vector<std::string> errors;
        EXPECT_FALSE(BuildSerializedFile(path, folder / "out", errors)) << c.file;
        EXPECT_TRUE(AnyContains(errors, c.error)) << c.file << ": " << (errors.empty() ? "" : errors[0]);
    }
}
