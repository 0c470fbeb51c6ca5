#include "Classes/PlayerPrefs.h"

#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/Core/Utilities/Log.h"

std::string MapPrefKey(const std::string& key)
{
    // Every preference call maps its key: a plain walk over the bytes, which stays a loop even
    // unoptimised.
    std::string mapped = key;
    char* bytes = mapped.data();
    for (size_t i = 0, size = mapped.size(); i < size; ++i)
        if (bytes[i] == '@')
            bytes[i] = '_';
    return mapped;
}

bool SetPrefInt(const std::string& key, int value)
{
    Platform::SetPreferenceInt(MapPrefKey(key), value);
    return true;
}

bool SetPrefFloat(const std::string& key, float value)
{
    Platform::SetPreferenceFloat(MapPrefKey(key), value);
    return true;
}

bool SetPrefString(const std::string& key, const std::string& value)
{
    Platform::SetPreferenceString(MapPrefKey(key), value);
    return true;
}

int GetPrefInt(const std::string& key, int defaultValue)
{
    const std::string mapped = MapPrefKey(key);
    if (Platform::GetPreferenceKind(mapped) != Platform::kPreferenceInt)
        return defaultValue;
    return Platform::GetPreferenceInt(mapped, defaultValue);
}

float GetPrefFloat(const std::string& key, float defaultValue)
{
    const std::string mapped = MapPrefKey(key);
    if (Platform::GetPreferenceKind(mapped) != Platform::kPreferenceFloat)
        return defaultValue;
    return Platform::GetPreferenceFloat(mapped, defaultValue);
}

std::string GetPrefString(const std::string& key, const std::string& defaultValue)
{
    return Platform::GetPreferenceString(MapPrefKey(key), defaultValue);
}

bool HasPrefKey(const std::string& key)
{
    return Platform::GetPreferenceKind(MapPrefKey(key)) != Platform::kPreferenceNone;
}

void DeletePrefKey(const std::string& key)
{
    Platform::RemovePreference(MapPrefKey(key));
}

void SavePrefs()
{
    const Platform::UserDefaultsStatus status = Platform::SynchronizeUserDefaults();
    if (status == Platform::kUserDefaultsTooLarge)
        ErrorString(
            "The preferences could not be written to disk: they would pass the 16 MB a preferences file "
            "may hold, so the file on disk is kept");
    else if (status != Platform::kUserDefaultsOK)
        ErrorString("The preferences could not be written to disk");
}
