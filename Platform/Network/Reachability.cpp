/*
 * Answers whether an interface other than loopback is up by walking the system's interface list,
 * unless a test has set an override in two shared atomics.
 */
#include "Platform/Network/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <atomic>

namespace Platform
{
namespace
{
std::atomic<bool> g_Overridden{false};
std::atomic<uint32_t> g_OverrideFlags{0};
} // namespace

void SetReachabilityOverride(bool on, uint32_t flags)
{
    // The flags are stored before the switch, so a reader that sees the override on sees its flags
    // too.
    g_OverrideFlags.store(flags);
    g_Overridden.store(on);
}

bool GetReachabilityFlags(uint32_t& flags)
{
    if (g_Overridden.load())
    {
        flags = g_OverrideFlags.load();
        return true;
    }
    flags = 0;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next)
    {
        const unsigned state = entry->ifa_flags;
        if (entry->ifa_addr && (state & IFF_UP) && (state & IFF_RUNNING) && !(state & IFF_LOOPBACK))
            flags |= kReachable;
    }
    freeifaddrs(list);
    return true;
}
} // namespace Platform
