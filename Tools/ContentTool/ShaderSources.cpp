#include "Tools/ContentTool/ShaderSources.h"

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
        std::unique_ptr<Prismel::ParserShader> parsed(PrismelParseShader(text.data(), text.size(), api, errors));
        if (parsed && !errors.HasErrors())
            continue;
        ok = false;
        for (const auto& entry : errors.GetErrors())
            if (!entry.warning)
                messages += "line " + std::to_string(entry.line) + ": " + entry.message + "\n";
        if (!parsed && messages.empty())
            messages = "the shader text does not parse\n";
        break;
    }
    return ok;
}
