#pragma once
// The network reachability flags of the zero address, as the phone's reachability query
// gives them. Here: reachable when an interface other than loopback is up and running; this
// machine has no carrier data network, so the cellular flag is never set. Any thread.
#include <cstdint>

namespace Platform
{
enum ReachabilityFlag : uint32_t
{
    kReachable = 0x2,
    kConnectionRequired = 0x4,
    kIsCellular = 0x40000,
};

// False when the interfaces cannot be read.
bool GetReachabilityFlags(uint32_t& flags);

// Tests: every query answers these flags (0: no connection) until the override is switched off.
void SetReachabilityOverride(bool on, uint32_t flags);
} // namespace Platform
