#pragma once
// The device's own IPv4 addresses, as a host announces them to the master server.
#include <cstdint>

constexpr int kMaxLocalAddresses = 10;
constexpr int kLocalAddressSize = 16;
typedef char LocalAddressSlots[kMaxLocalAddresses][kLocalAddressSize];

// Clears the slots, then fills one per interface that is up and has an IPv4 address (dotted
// text, zero-filled), skipping 127.0.0.1, at most 10. Returns how many were filled.
int GetLocalIPv4Addresses(LocalAddressSlots& addresses);
