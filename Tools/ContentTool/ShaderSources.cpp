/*
 * Prepares and inspects shader text for the content tool. ReadShaderSourceFile replaces a file
 * reference in the fields by the file's text, CheckShaderText parses a text for both graphics APIs
 * and gathers the errors, and ReadShaderTextReferences parses it once more to list the other
 * shaders it names. They share no state.
 */
#include "Tools/ContentTool/ShaderSources.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Prismel/PrismelParser.h"
#include "Runtime/Shaders/ShaderErrors.h"

namespace fs = std::filesystem;

bool ReadShaderSourceFile(Json& fields, const std::string& sourceFolder, std::string& error)
{
    auto script = fields.find("m_Script");
    // Without m_Script, or with the text given directly, there is nothing to read, and that is a
    // success.
    if (script == fields.end() || !script->is_object())
        return true;
    const Json file = script->value("file", Json());
    if (script->size() != 1 || !file.is_string())
    {
        error = "expected the shader text or {\"file\": \"NAME.shader\"}";
        return false;
    }
    // Only files below the source's folder: a source cannot make the tool read elsewhere.
    const fs::path relative = fs::path(file.get<std::string>()).lexically_normal();
    // Normalizing leaves a ".." that cannot be cancelled at the front: "a/../b.shader" becomes
    // "b.shader" and passes, "a/../../b.shader" becomes "../b.shader" and is refused.
    if (relative.empty() || relative.is_absolute() || *relative.begin() == "..")
    {
        error = "the shader file must be a path below the source's folder";
        return false;
    }
    const fs::path path = fs::path(sourceFolder) / relative;
    std::string text;
    if (!ReadWholeFile(text, path.string()))
    {
        error = path.string() + ": cannot be read";
        return false;
    }
    *script = text;
    return true;
}

bool CheckShaderText(const std::string& text, std::string& messages)
{
    bool ok = true;
    for (int api : {int(kGfxRendererOpenGLES20), int(kGfxRendererOpenGLES30)})
    {
        Prismel::ShaderErrors errors;
        std::unique_ptr<Prismel::ParserShader> parsed(
            PrismelParseShader(text.data(), text.size(), api, errors));
        if (parsed && !errors.HasErrors())
            continue;
        ok = false;
        // Warnings are left out here and do not make the check fail by themselves.
        for (const auto& entry : errors.GetErrors())
            if (!entry.warning)
                messages += "line " + std::to_string(entry.line) + ": " + entry.message + "\n";
        if (!parsed && messages.empty())
            messages = "the shader text does not parse\n";
        // Stops at the first API that fails, so an error common to both is not listed twice.
        break;
    }
    return ok;
}

bool ReadShaderTextReferences(const std::string& text, std::string& shaderName,
                              std::vector<std::string>& references)
{
    Prismel::ShaderErrors errors;
    std::unique_ptr<Prismel::ParserShader> parsed(
        PrismelParseShader(text.data(), text.size(), int(kGfxRendererOpenGLES30), errors));
    // On failure shaderName and references keep what the caller had in them.
    if (!parsed || errors.HasErrors())
        return false;
    shaderName = parsed->m_Name;
    references.clear();
    const auto add = [&](const std::string& name)
    {
        // Keeps the order of first mention: passes, then the fallback, then dependencies.
        if (!name.empty() && std::find(references.begin(), references.end(), name) == references.end())
            references.push_back(name);
    };
    for (const auto& sub : parsed->m_SubShaders)
        for (const auto& pass : sub->m_Passes)
        {
            // The shader part of "shader/pass"; a text without a usable "/" names none.
            const size_t slash =
                pass->m_Type == Prismel::kPassUse ? pass->m_Name.rfind('/') : std::string::npos;
            // The last slash divides the two: "Tools/Blur/MAIN" gives "Tools/Blur", while "/MAIN"
            // has no shader part and adds nothing.
            if (slash != std::string::npos && slash != 0)
                add(pass->m_Name.substr(0, slash));
        }
    // A fallback to the shader itself is refused by the build, never looked up.
    if (parsed->m_Fallback != parsed->m_Name)
        add(parsed->m_Fallback);
    for (const auto& [dependency, name] : parsed->m_Dependencies)
        add(name);
    return true;
}
