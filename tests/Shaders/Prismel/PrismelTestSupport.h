#pragma once
// Parses shader texts in tests with the name registries started afresh, so that property, tag
// and keyword IDs do not depend on what ran before; the registries and the current shader
// name are restored to empty afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ParserDump.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Prismel/PrismelParser.h"
#include "Runtime/Shaders/Prismel/PrismelShaderBuilder.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

// The API values of the two devices of this system.
constexpr int kApiGLES20 = 8;
constexpr int kApiGLES30 = 11;

struct ParseResult
{
    std::unique_ptr<Prismel::ParserShader> shader;
    Prismel::ShaderErrors errors;

    std::string Dump() const { return shader ? DumpParserShader(*shader) : "null\n"; }
    std::string Messages() const { return DumpShaderErrors(errors); }
};

// Parses and builds a text that no shader asset holds: its references resolve through an
// unbaked list of its own, and the parse tree is freed.
inline Prismel::RuntimeShader* ParseAndBuildShader(const std::string& text, int api, Prismel::ShaderErrors& errors)
{
    std::vector<PPtr<Shader>> dependencies;
    Prismel::ParserShader* tree = nullptr;
    Prismel::RuntimeShader* shader =
        Prismel::ParseShader(text.data(), text.size(), dependencies, false, tree, errors, api, nullptr);
    delete tree;
    return shader;
}

inline Prismel::SubShader* BuildSubShaderForTest(const Prismel::ParserSubShader& parsed, Prismel::ShaderErrors& errors)
{
    std::vector<PPtr<Shader>> dependencies;
    return Prismel::BuildSubShader(parsed, dependencies, false, errors, nullptr);
}

inline void ResetShaderRegistries()
{
    FastPropertyName::Cleanup();
    ClearShaderTags();
    ShaderKeyword::Cleanup();
    Prismel::SetCurrentShaderName("");
}

class PrismelTest : public ::testing::Test
{
  protected:
    void SetUp() override { ResetShaderRegistries(); }
    void TearDown() override { ResetShaderRegistries(); }

    static std::unique_ptr<ParseResult> Parse(const std::string& text, int api = kApiGLES30)
    {
        auto result = std::make_unique<ParseResult>();
        result->shader.reset(PrismelParseShader(text.data(), text.size(), api, result->errors));
        return result;
    }
};
