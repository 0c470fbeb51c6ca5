#include "Platform/Network/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>

namespace Platform
{
bool GetReachabilityFlags(uint32_t& flags)
{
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
