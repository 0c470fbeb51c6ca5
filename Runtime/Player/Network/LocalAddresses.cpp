/*
 * Walks the system's interface list and writes the usable IPv4 addresses as text into fixed-size
 * slots, packed from the first one.
 */
#include "Runtime/Player/Network/LocalAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstring>

int GetLocalIPv4Addresses(LocalAddressSlots& addresses)
{
    memset(addresses, 0, sizeof(addresses));
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
    {
        fprintf(stderr, "Error getting interface addresses");
        return 0;
    }
    int count = 0;
    for (ifaddrs* entry = interfaces; entry && count < kMaxLocalAddresses; entry = entry->ifa_next)
    {
        // An interface may have no address at all, so the null test must come before the family is
        // read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !(entry->ifa_flags & IFF_UP))
            continue;
        char* slot = addresses[count];
        const in_addr& address = reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr;
        if (!inet_ntop(AF_INET, &address, slot, kLocalAddressSize))
        {
            fprintf(stderr, "%s: inet_ntop failed!\n", entry->ifa_name);
            memset(slot, 0, kLocalAddressSize);
            continue;
        }
        if (strcmp(slot, "127.0.0.1") == 0)
        {
            // Since count has not advanced, the next address reuses this slot. Clearing it matters
            // when no other follows, so that slots past the count stay zero.
            memset(slot, 0, kLocalAddressSize);
            continue;
        }
        ++count;
    }
    freeifaddrs(interfaces);
    return count;
}
