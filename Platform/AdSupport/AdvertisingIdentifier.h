#pragma once
// The advertising-identifier service of the phone: a shared manager that tells whether the user
// allows advertising tracking and gives the device's advertising identifier, a UUID that stays
// the same for the installation (kept in the preferences once made). On a system without the
// service there is no manager. The service is present with tracking off unless told otherwise
// (SetAdvertisingIdentifierState, for tests and for the player's settings).
#include <string>

namespace Platform
{
// The preference that keeps the identifier.
constexpr const char* kAdvertisingIdentifierPreference = "AdvertisingIdentifier";

class AdvertisingIdentifierManager
{
  public:
    // Null when the service is absent.
    static AdvertisingIdentifierManager* SharedManager();

    bool IsAdvertisingTrackingEnabled() const;
    // The identifier's text form: 36 characters, upper-case hex digits in 8-4-4-4-12 groups.
    std::string AdvertisingIdentifierString() const;
};

// Whether the service exists on this system and whether tracking is allowed.
void SetAdvertisingIdentifierState(bool present, bool trackingEnabled);
} // namespace Platform
