/*
 * Hands out one process-wide manager while a presence flag is set, and makes the installation's
 * identifier on first request; one setter replaces both flags.
 */
#include "Platform/AdSupport/AdvertisingIdentifier.h"

#include "Platform/UUID/UUID.h"
#include "Platform/UserDefaults/UserDefaults.h"

namespace Platform
{
namespace
{
bool s_Present = true;
bool s_TrackingEnabled = false;
} // namespace

AdvertisingIdentifierManager* AdvertisingIdentifierManager::SharedManager()
{
    static AdvertisingIdentifierManager manager;
    return s_Present ? &manager : nullptr;
}

bool AdvertisingIdentifierManager::IsAdvertisingTrackingEnabled() const
{
    return s_TrackingEnabled;
}

std::string AdvertisingIdentifierManager::AdvertisingIdentifierString() const
{
    std::string identifier = GetPreferenceString(kAdvertisingIdentifierPreference, "");
    // Only the length is tested: 32 hex digits and 4 hyphens make 36.
    if (identifier.size() == 36)
        return identifier;
    identifier = CreateUUIDString();
    if (identifier.empty())
        return "00000000-0000-0000-0000-000000000000";
    // The all-zero fallback above is not stored, so the next call tries again.
    SetPreferenceString(kAdvertisingIdentifierPreference, identifier);
    return identifier;
}

void SetAdvertisingIdentifierState(bool present, bool trackingEnabled)
{
    s_Present = present;
    s_TrackingEnabled = trackingEnabled;
}
} // namespace Platform
