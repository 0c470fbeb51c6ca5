/*
 * Gives property names integer IDs and turns the IDs back into names. Init looks in a process-wide
 * map, then in the device's built-in tables, and only then draws a new number; the result is
 * stored, so the next lookup of that name ends at the map. GetName decodes tagged IDs through the
 * device's tables and searches the map for the others. The first Init creates the map, and after
 * Cleanup the next Init builds it again.
 */
#include "Runtime/Shaders/FastPropertyName.h"

#include <cstring>
#include <map>
#include <string>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"

namespace
{
struct NameMap
{
    std::map<std::string, int32_t> ids;
};

// Outside the map, so that freeing the names at shutdown does not hand an ID out a second time:
// an ID cached before (a function's static) then never names another property.
int32_t g_NextPropertyID = 0;

// Returns the pointer by reference so that Init and Cleanup can replace it.
NameMap*& GetNameMap()
{
    static NameMap* map = nullptr;
    return map;
}

uint32_t Crc32(const char* bytes, size_t length)
{
    static const auto table = []
    {
        struct Table
        {
            uint32_t entries[256];
        } t;
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t.entries[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
        crc = table.entries[(crc ^ uint8_t(bytes[i])) & 0xFF] ^ (crc >> 8);
    return ~crc;
}
} // namespace

void FastPropertyName::Init(const char* name)
{
    NameMap*& map = GetNameMap();
    if (!map)
    {
        // The built-in names must be in place before the lookups below; otherwise a built-in name
        // would get a sequence number and the map would keep it.
        InitializeBuiltinShaderParamNames();
        map = new NameMap;
    }
    auto found = map->ids.find(name);
    if (found != map->ids.end())
    {
        index = found->second;
        return;
    }
    // The tag is merged into the index: vector parameter 5 becomes 0x40000005.
    int builtin = 0;
    if (GetBuiltinVectorParamIndex(name, builtin))
        index = builtin | kPropertyTagVector;
    else if (GetBuiltinMatrixParamIndex(name, builtin))
        index = builtin | kPropertyTagMatrix;
    else if (GetBuiltinTexEnvParamIndex(name, builtin))
        index = builtin | kPropertyTagTexEnv;
    else
        index = g_NextPropertyID++;
    map->ids.emplace(name, index);
}

const char* FastPropertyName::GetName(int32_t id)
{
    // -1 has both tag bits set and would pass for a texture environment, so it is ruled out first.
    if (id != -1 && (id & kPropertyTagMask) != 0)
    {
        const int32_t i = id & kPropertyIndexMask;
        const char* name = nullptr;
        switch (id & kPropertyTagMask)
        {
        case kPropertyTagVector:
            name = GetBuiltinVectorParamName(i);
            break;
        case kPropertyTagMatrix:
            name = GetBuiltinMatrixParamName(i);
            break;
        default:
            name = GetBuiltinTexEnvParamName(i);
            break;
        }
        return name ? name : "<noninit>";
    }
    // A linear search, as the map is keyed by name. The returned text belongs to the map and dies
    // with Cleanup.
    const NameMap* map = GetNameMap();
    if (id != -1 && map)
        for (const auto& entry : map->ids)
            if (entry.second == id)
                return entry.first.c_str();
    return "<noninit>";
}

void FastPropertyName::Cleanup()
{
    // The built-in names are set up together with the map, so without a map there is nothing to
    // free.
    if (GetNameMap())
        CleanupBuiltinShaderParamNames();
    delete GetNameMap();
    GetNameMap() = nullptr;
}

uint32_t GetPropertyNameHash(const char* name)
{
    return Crc32(name, strlen(name)) & 0x0FFFFFFFu;
}

int32_t FindPropertyIDByNameHash(uint32_t hash)
{
    const NameMap* map = GetNameMap();
    if (!map)
        return -1;
    int32_t id = -1;
    // No early exit: when hashes collide, the last name in order wins. Names that never went
    // through Init are not found.
    for (const auto& entry : map->ids)
        if (GetPropertyNameHash(entry.first.c_str()) == hash)
            id = entry.second;
    return id;
}
