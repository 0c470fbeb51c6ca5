#include "Runtime/Shaders/FastPropertyName.h"

#include <map>
#include <string>

namespace
{
struct NameMap
{
    std::map<std::string, int32_t> ids;
    int32_t next = 0;
};

NameMap*& GetNameMap()
{
    static NameMap* map = nullptr;
    return map;
}
} // namespace

void FastPropertyName::Init(const char* name)
{
    NameMap*& map = GetNameMap();
    if (!map)
        map = new NameMap;
    auto found = map->ids.find(name);
    if (found != map->ids.end())
    {
        index = found->second;
        return;
    }
    index = map->next++;
    map->ids.emplace(name, index);
}

const char* FastPropertyName::GetName(int32_t id)
{
    const NameMap* map = GetNameMap();
    if (id != -1 && map)
        for (const auto& entry : map->ids)
            if (entry.second == id)
                return entry.first.c_str();
    return "<noninit>";
}

void FastPropertyName::Cleanup()
{
    delete GetNameMap();
    GetNameMap() = nullptr;
}
