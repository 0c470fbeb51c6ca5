#include "Runtime/Shaders/ScriptMapper.h"

#include <algorithm>

#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Shaders/Prismel/PrismelParser.h"

namespace
{
const char* const kShaderNameAliases[][2] = {
    {" VertexLit", "VertexLit"},
    {" Diffuse", "Diffuse"},
    {" Glossy", "Specular"},
    {" Bumped", "Bumped Diffuse"},
    {" BumpedSpecular", "Bumped Specular"},
    {"ParallaxBump/Diffuse", "Parallax Diffuse"},
    {"ParallaxBump/Specular", "Parallax Specular"},
    {"Alpha/VertexLit", "Transparent/VertexLit"},
    {"Alpha/Diffuse", "Transparent/Diffuse"},
    {"Alpha/Glossy", "Transparent/Specular"},
    {"Alpha/Bumped", "Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Reflective/Specular"},
    {"Reflective/Bumped", "Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
};
static_assert(sizeof(kShaderNameAliases) / sizeof(kShaderNameAliases[0]) == 37);

// Hidden (bit 0), not saved (bits 2 and 3).
constexpr uint32_t kHideAndDontSave = 13;

void RegisterScriptMapperClass()
{
    RegisterObjectClass<ScriptMapper>();
    RegisterObjectTransfers<ScriptMapper>();
}
} // namespace

const char* LookupShaderNameAlias(const std::string& name)
{
    for (const auto& alias : kShaderNameAliases)
        if (name == alias[0])
            return alias[1];
    return nullptr;
}

Shader* ScriptMapper::FindShaderByExactName(const std::string& name) const
{
    Shader* result = nullptr;
    auto range = m_NameToObject.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        Shader* candidate = it->second;
        if (!candidate)
            continue;
        if (result && (candidate->GetHideFlags() & kHideAndDontSave) == kHideAndDontSave)
            continue;
        result = candidate;
    }
    return result;
}

Shader* ScriptMapper::FindShader(const std::string& name) const
{
    if (Shader* shader = FindShaderByExactName(name))
        return shader;
    const char* current = LookupShaderNameAlias(name);
    return current ? FindShaderByExactName(current) : nullptr;
}

void ScriptMapper::RebuildNameMap()
{
    m_NameToObject.clear();
    for (const auto& [shader, name] : m_Shaders.m_ObjectToName)
        m_NameToObject.emplace(name, shader);
}

void ScriptMapper::AddShader(Shader* shader, const std::string& name)
{
    m_Shaders.m_ObjectToName.emplace(PPtr<Shader>(shader), name);
    RebuildNameMap();
}

ScriptMapper* GetScriptMapper()
{
    GameManager* manager = GlobalManagerTable::GetSlot(kScriptMapperSlot);
    return manager && manager->GetClassID() == ClassID_ScriptMapper ? static_cast<ScriptMapper*>(manager)
                                                                    : nullptr;
}

Shader* FindShaderForReference(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool isBaked)
{
    const std::string savedName = Prismel::GetCurrentShaderName();
    Shader* found = nullptr;
    if (isBaked)
    {
        const char* current = LookupShaderNameAlias(name);
        // A copy: parsing a listed shader may resolve references of its own.
        const std::vector<PPtr<Shader>> list = dependencies;
        for (const PPtr<Shader>& reference : list)
        {
            Shader* shader = reference;
            if (!shader)
                continue;
            shader->EnsureParsed();
            if (shader->GetShaderName() == name || (current && shader->GetShaderName() == current))
            {
                found = shader;
                break;
            }
        }
    }
    else if (ScriptMapper* mapper = GetScriptMapper())
        found = mapper->FindShader(name);
    Prismel::SetCurrentShaderName(savedName);
    if (found)
    {
        found->EnsureParsed();
        Prismel::SetCurrentShaderName(savedName);
        if (!isBaked && std::find(dependencies.begin(), dependencies.end(), PPtr<Shader>(found)) == dependencies.end())
            dependencies.push_back(PPtr<Shader>(found));
    }
    return found;
}

void RegisterClass_ScriptMapper()
{
    RegisterClassCallbacks(ClassID_ScriptMapper, &RegisterScriptMapperClass, nullptr, nullptr, nullptr);
}
