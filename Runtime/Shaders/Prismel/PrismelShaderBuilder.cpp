#include "Runtime/Shaders/Prismel/PrismelShaderBuilder.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Prismel/PrismelParser.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/TexEnv.h"

namespace Prismel
{
namespace
{
ShaderReferenceLookup g_Lookup = nullptr;

// Names of the shaders whose build is under way, innermost last.
std::vector<std::string>& BuildsUnderWay()
{
    static std::vector<std::string> names;
    return names;
}

struct BuildScope
{
    explicit BuildScope(const std::string& name) { BuildsUnderWay().push_back(name); }
    ~BuildScope() { BuildsUnderWay().pop_back(); }
};

Pass* BuildGrabPass(const ParserGrabPass& parsed)
{
    Pass* pass = new Pass;
    pass->m_Kind = kPassGrab;
    pass->m_Name = parsed.m_Name;
    pass->m_Tags = parsed.m_Tags;
    pass->m_GrabTextureName =
        parsed.m_TextureName.empty() ? -1 : FastPropertyName(parsed.m_TextureName.c_str()).index;
    pass->ParseLightMode();
    return pass;
}

Pass* BuildPass(const ParserPass& parsed)
{
    Pass* pass = new Pass;
    pass->m_Name = parsed.m_Name;
    pass->m_Tags = parsed.m_Tags;
    pass->m_Lighting = parsed.m_Lighting;
    pass->ParseLightMode();
    return pass;
}
} // namespace

void SetShaderReferenceLookup(ShaderReferenceLookup lookup)
{
    g_Lookup = lookup;
}

const RuntimeShader* FindShaderForReference(const std::string& name)
{
    const std::vector<std::string>& underWay = BuildsUnderWay();
    if (std::find(underWay.begin(), underWay.end(), name) != underWay.end())
    {
        PrintConsole("Shader '%s': reference to shader '%s' leads back to a shader being built; ignored\n",
                     GetCurrentShaderName().c_str(), name.c_str());
        return nullptr;
    }
    if (!g_Lookup)
        return nullptr;
    // The lookup may parse and build the shader it finds, which changes the current name.
    const std::string saved = GetCurrentShaderName();
    const RuntimeShader* found = g_Lookup(name);
    SetCurrentShaderName(saved);
    return found;
}

PropertySheet* BuildDefaultProperties(const ParserShader& parsed)
{
    PropertySheet* sheet = new PropertySheet;
    for (const ParserProperty& property : parsed.m_Properties)
    {
        const int32_t id = FastPropertyName(property.m_Name.c_str()).index;
        switch (property.m_Type)
        {
        case kParserPropColor:
            sheet->MarkColorProperty(id);
            sheet->SetVector(id, property.m_DefaultValue);
            break;
        case kParserPropVector:
            sheet->SetVector(id, property.m_DefaultValue);
            break;
        case kParserPropFloat:
        case kParserPropRange:
            sheet->SetFloat(id, property.m_DefaultValue[0]);
            break;
        case kParserPropTexture:
            sheet->AddTexEnv(id, new TexEnv(property));
            break;
        default:
            break;
        }
    }
    return sheet;
}

SubShader* BuildSubShader(const ParserSubShader& parsed, ShaderErrors& errors)
{
    SubShader* sub = new SubShader;
    sub->m_Passes.reserve(parsed.m_Passes.size());
    for (const auto& base : parsed.m_Passes)
    {
        if (base->m_Type == kPassGrab)
        {
            Pass* pass = BuildGrabPass(static_cast<const ParserGrabPass&>(*base));
            sub->AddPass(pass);
            pass->Release();
            continue;
        }
        if (base->m_Type == kPassNormal)
        {
            Pass* pass = BuildPass(static_cast<const ParserPass&>(*base));
            sub->AddPass(pass);
            pass->Release();
            continue;
        }
        const std::string& text = base->m_Name;
        const size_t slash = text.rfind('/');
        size_t appended = 0;
        if (slash == std::string::npos || slash == 0)
            errors.Add(("UsePass: unable to separate shader/passname part in '" + text + "'").c_str(), -1,
                       false, false);
        else if (const RuntimeShader* shader = FindShaderForReference(text.substr(0, slash)))
        {
            if (!shader->m_SubShaders.empty())
            {
                std::vector<Pass*> found;
                shader->m_SubShaders[0]->CollectNamedPasses(text.substr(slash + 1), found);
                for (Pass* pass : found)
                    sub->m_Passes.push_back(pass); // the collected reference is the subshader's
                sub->m_PassCountForRendering += int32_t(found.size());
                appended = found.size();
            }
        }
        if (appended == 0)
        {
            delete sub;
            return nullptr;
        }
    }
    sub->m_Tags = parsed.m_Tags;
    sub->m_LOD = parsed.m_LOD;
    return sub;
}

RuntimeShader* BuildRuntimeShader(const ParserShader& parsed, ShaderErrors& errors)
{
    BuildScope scope(parsed.m_Name);
    RuntimeShader* shader = new RuntimeShader;
    if (!parsed.m_Fallback.empty() && parsed.m_Fallback == parsed.m_Name)
    {
        char message[512];
        snprintf(message, sizeof(message), "can't fallback to the same shader name '%s'",
                 parsed.m_Name.c_str());
        errors.Add(message, 0, true, false);
    }
    else
        shader->m_FallbackName = parsed.m_Fallback;
    shader->m_CustomEditorName = parsed.m_CustomEditor;
    shader->m_Dependencies = parsed.m_Dependencies;
    shader->SetDefaultProperties(BuildDefaultProperties(parsed));
    for (const auto& parsedSub : parsed.m_SubShaders)
        if (SubShader* sub = BuildSubShader(*parsedSub, errors))
            shader->m_SubShaders.push_back(sub);

    if (!shader->m_FallbackName.empty())
    {
        if (const RuntimeShader* fallback = FindShaderForReference(shader->m_FallbackName))
        {
            for (const SubShader* sub : fallback->m_SubShaders)
                shader->m_SubShaders.push_back(sub->Clone());
        }
        else
            PrintConsole("Shader '%s': fallback shader '%s' not found\n", GetCurrentShaderName().c_str(),
                         shader->m_FallbackName.c_str());
    }
    for (const auto& [dependency, name] : shader->m_Dependencies)
        if (!FindShaderForReference(name))
            PrintConsole("Shader '%s': dependency '%s' shader '%s' not found\n",
                         GetCurrentShaderName().c_str(), dependency.c_str(), name.c_str());
    for (size_t i = shader->m_SubShaders.size(); i-- > 0;)
        if (!shader->m_SubShaders[i]->RemoveUnsupportedPasses(shader->GetDefaultProperties()))
        {
            delete shader->m_SubShaders[i];
            shader->m_SubShaders.erase(shader->m_SubShaders.begin() + ptrdiff_t(i));
        }
    return shader;
}
} // namespace Prismel
