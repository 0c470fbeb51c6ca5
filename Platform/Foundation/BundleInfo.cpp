/*
 * Keeps typed values by key in one process-wide map. The public getters and setters are thin
 * wrappers: the getters share one template that checks the stored type, and the setters replace
 * whatever the key held, its type included.
 */
#include "Platform/Foundation/BundleInfo.h"

#include <map>
#include <variant>

namespace Platform
{
namespace
{
typedef std::variant<std::string, int32_t, bool, std::vector<std::string>> InfoValue;

std::map<std::string, InfoValue>& Info()
{
    static std::map<std::string, InfoValue> info;
    return info;
}

// The type must match exactly and nothing is converted: an integer 1 read as a Boolean gives
// false. On failure the caller's value is left untouched, so it can hold a default beforehand.
template <typename T> bool Get(const std::string& key, T& value)
{
    auto found = Info().find(key);
    if (found == Info().end() || !std::holds_alternative<T>(found->second))
        return false;
    value = std::get<T>(found->second);
    return true;
}
} // namespace

bool GetInfoString(const std::string& key, std::string& value)
{
    return Get(key, value);
}
bool GetInfoInteger(const std::string& key, int32_t& value)
{
    return Get(key, value);
}
bool GetInfoBool(const std::string& key, bool& value)
{
    return Get(key, value);
}
bool GetInfoStringList(const std::string& key, std::vector<std::string>& value)
{
    return Get(key, value);
}

void SetInfoString(const std::string& key, const std::string& value)
{
    Info()[key] = value;
}
void SetInfoInteger(const std::string& key, int32_t value)
{
    Info()[key] = value;
}
void SetInfoBool(const std::string& key, bool value)
{
    Info()[key] = value;
}
void SetInfoStringList(const std::string& key, const std::vector<std::string>& value)
{
    Info()[key] = value;
}
void ClearInfo()
{
    Info().clear();
}
} // namespace Platform
