// Shader assets and materials built from the default game's sources: the shader text comes
// from its file, the built material resolves its shader and keeps its values; a shader file that
// does not parse or lies outside the source's folder fails the build; the shaders a shader's
// text names are stored in its dependency list.
#include <gtest/gtest.h>

#include "ContentToolTestSupport.h"
#include "Runtime/Player/Serialize/SerializedFile.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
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

// Stored baked, the terrain shader finds its add pass and base map shaders through the
// dependency list the build wrote, as the player reads it.
TEST_F(ContentToolFixture, TheDefaultTerrainShaderFindsItsDependenciesWhenRead)
{
    const std::string output = folder / "sharedassets0.assets";
    const std::string failure = BuildDefaultSource("sharedassets0.assets", output);
    ASSERT_TRUE(failure.empty()) << failure;
    ScopedReferenceTable references;
    SerializedFile file;
    ASSERT_TRUE(file.OpenFromDisk(output, nullptr, 4096, 2, 0, 0));
    // The diffuse shader, the add pass and then the terrain shader: its references mean the two
    // read before it, as the persistent manager would map them.
    std::vector<Shader*> shaders;
    for (int64_t pathID : {1224, 1223, 1222})
    {
        Object* object = nullptr;
        file.ReadObject(pathID, 0, SerializedFile::kReadOnMainThread, false, nullptr, object);
        ASSERT_NE(dynamic_cast<Shader*>(object), nullptr) << pathID;
        references.GetTable().Bind(0, int32_t(pathID), object->GetInstanceID());
        shaders.push_back(static_cast<Shader*>(object));
    }
    for (Shader* shader : shaders)
        shader->AwakeAfterLoad(0);
    Shader* terrain = shaders[2];
    EXPECT_STREQ(terrain->GetName(), "Nature/Terrain/Diffuse");
    EXPECT_TRUE(terrain->IsBaked());
    // What the terrain's GetDependency asks for its two named dependencies (this suite has no
    // graphics device to build the terrain's own runtime shader with).
    std::vector<PPtr<Shader>>& listed = terrain->GetDependencies();
    EXPECT_EQ(FindShaderForReference("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", listed, true), shaders[1]);
    EXPECT_EQ(FindShaderForReference("Diffuse", listed, true), shaders[0]);
    for (Shader* shader : shaders)
        Object::Delete(shader);
    Shader::CleanupShaderSystem();
}

// The UsePass shader, the fallback and the dependencies, each once, after those the source lists;
// a name that no shader of the file has fails the build.
TEST_F(ContentToolFixture, TheShadersATextNamesAreListedAsItsDependencies)
{
    const std::string pass = R"( SubShader { Pass { Name \"P\" } })";
    const std::string source =
        R"({"objects": [)"
        R"({"pathID": 5, "class": "Shader", "fields": {"m_Script": "Shader \"T/Base\" {)" + pass + R"( }"}},)"
        R"({"pathID": 6, "class": "Shader", "fields": {"m_Script": "Shader \"T/Other\" {)" + pass + R"( }"}},)"
        R"({"pathID": 7, "class": "Shader", "fields": {"m_Dependencies": [{"m_FileID": 0, "m_PathID": 6}],)"
        R"( "m_Script": "Shader \"T/User\" { SubShader { UsePass \"T/Base/P\" } Fallback \"T/Other\")"
        R"( Dependency \"A\" = \"T/Base\" Dependency \"B\" = \"SHADER\" }"}}]})";
    struct Case
    {
        const char* dependency;
        std::vector<int32_t> listed; // empty: the build fails
    };
    for (const Case& c : {Case{"T/Other", {6, 5}}, Case{"T/Missing", {}}})
    {
        std::string text = source;
        text.replace(text.find("SHADER"), 6, c.dependency);
        std::vector<std::string> errors;
        const bool built = BuildSerializedFile(WriteSource("shaders.json", text), folder / "out", errors);
        ASSERT_EQ(built, !c.listed.empty()) << c.dependency << ": " << (errors.empty() ? "" : errors[0]);
        if (!built)
        {
            EXPECT_TRUE(AnyContains(errors, "the shader refers to shader 'T/Missing'")) << errors[0];
            continue;
        }
        ScopedReferenceTable references;
        SerializedFile file;
        ASSERT_TRUE(file.OpenFromDisk(folder / "out", nullptr, 4096, 2, 0, 0));
        Object* object = nullptr;
        file.ReadObject(7, 0, SerializedFile::kReadOnMainThread, false, nullptr, object);
        Shader* user = dynamic_cast<Shader*>(object);
        ASSERT_NE(user, nullptr);
        std::vector<int32_t> listed;
        for (const PPtr<Shader>& reference : user->GetDependencies())
            listed.push_back(references.GetTable().InstanceIDToFileReference(reference.GetInstanceID()).pathID);
        EXPECT_EQ(listed, c.listed);
        Object::Delete(user);
    }
}
