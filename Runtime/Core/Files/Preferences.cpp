#include "Runtime/Core/Files/Preferences.h"

#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
// The platform cannot log; a preferences file it could not load is reported here, once a load
// (or by the scripts' store, whichever reads first).
void ReportLoadProblemOnce()
{
    const std::string report = Platform::TakeUserDefaultsLoadReport();
    if (!report.empty())
        ErrorString(report.c_str());
}
} // namespace

std::string GetStringPreference(const std::string& key)
{
    ReportLoadProblemOnce();
    return Platform::GetPreferenceString(key, "");
}

void SetStringPreference(const std::string& key, const std::string& value)
{
    ReportLoadProblemOnce();
    Platform::SetPreferenceString(key, value);
}

bool GetBoolPreference(const std::string& key, bool defaultValue)
{
    std::string value = GetStringPreference(key);
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    return defaultValue;
}

void SetBoolPreference(const std::string& key, bool value)
{
    SetStringPreference(key, value ? "yes" : "no");
}

int32_t GetIntPreference(const std::string& key, int32_t defaultValue)
{
    ReportLoadProblemOnce();
    return Platform::GetPreferenceInt(key, defaultValue);
}

void SetIntPreference(const std::string& key, int32_t value)
{
    ReportLoadProblemOnce();
    Platform::SetPreferenceInt(key, value);
}
