/*
 * Interns tag names in a case-insensitive map and gives each new name the map's current size as
 * its ID.
 */
#include "Runtime/Shaders/ShaderTags.h"

#include <map>
#include <string>

#include "Runtime/Core/Utilities/StringHelpers.h"

namespace
{
struct CaseInsensitiveLess
{
    bool operator()(const std::string& a, const std::string& b) const
    {
        return StrICmp(a.c_str(), b.c_str()) < 0;
    }
};

std::map<std::string, int32_t, CaseInsensitiveLess>& GetTagMap()
{
    // Never deleted, so the clearing done at program exit still finds a live map.
    static auto* tags = new std::map<std::string, int32_t, CaseInsensitiveLess>;
    return *tags;
}
} // namespace

int32_t GetShaderTagID(const char* name)
{
    auto& tags = GetTagMap();
    auto found = tags.find(name);
    if (found != tags.end())
        return found->second;
    // The size is a free ID because entries are never removed singly, only all together.
    const int32_t id = int32_t(tags.size());
    tags.emplace(name, id);
    return id;
}

const char* GetShaderTagName(int32_t id)
{
    // The map is ordered by name, so finding an ID takes a linear scan. The returned pointer lasts
    // until the registry is cleared.
    for (const auto& entry : GetTagMap())
        if (entry.second == id)
            return entry.first.c_str();
    return "<unknown tag>";
}

void ClearShaderTags()
{
    GetTagMap().clear();
}
