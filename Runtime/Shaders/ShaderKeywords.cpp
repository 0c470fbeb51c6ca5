/*
 * Hands out keyword indices from a map that is built on first use and seeded with the built-in
 * names. An index is the map's size at the moment of insertion, so numbering follows the order of
 * creation. Cleanup drops the map, after which names that are not built in may get other indices.
 */
#include "Runtime/Shaders/ShaderKeywords.h"

#include <cstdio>
#include <map>
#include <string>

#include "Runtime/Core/Utilities/Log.h"

namespace
{
// Position in this table is the keyword's index, so reordering or inserting entries renumbers the
// built-in keywords; the first name added afterwards gets 19.
const char* const kBuiltinKeywords[] = {
    "SPOT",           "DIRECTIONAL",      "DIRECTIONAL_COOKIE",    "POINT",
    "POINT_COOKIE",   "SHADOWS_OFF",      "SHADOWS_DEPTH",         "SHADOWS_SCREEN",
    "SHADOWS_CUBE",   "SHADOWS_SOFT",     "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE",
    "LIGHTMAP_OFF",   "LIGHTMAP_ON",      "DIRLIGHTMAP_OFF",       "DIRLIGHTMAP_ON",
    "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "HDR_LIGHT_PREPASS_ON",
};

// Returns the pointer by reference so that Create and Cleanup can replace it.
std::map<std::string, int>*& GetRegistry()
{
    static std::map<std::string, int>* registry = nullptr;
    return registry;
}
} // namespace

int ShaderKeyword::Create(const char* name)
{
    std::map<std::string, int>*& registry = GetRegistry();
    if (!registry)
    {
        registry = new std::map<std::string, int>;
        for (const char* builtin : kBuiltinKeywords)
            registry->emplace(builtin, int(registry->size()));
    }
    auto found = registry->find(name);
    if (found != registry->end())
        return found->second;
    // Checked only after the lookup, so names already registered still resolve when the registry
    // is full.
    if (registry->size() >= size_t(kMaxKeywords))
        return kMaxKeywords;
    const int index = int(registry->size());
    registry->emplace(name, index);
    return index;
}

void ShaderKeyword::Cleanup()
{
    delete GetRegistry();
    GetRegistry() = nullptr;
}

void ShaderKeyword::ReportIndexRefused(int index)
{
    static bool reported = false;
    if (reported)
        return;
    reported = true;
    char message[160];
    snprintf(message, sizeof(message),
             "Shader keyword index %d names no keyword bit (at most %d keywords): the keyword is ignored",
             index, kMaxKeywords);
    WarningString(message);
}

ShaderKeywordSet& GetCurrentShaderKeywordSet()
{
    static ShaderKeywordSet current;
    return current;
}
