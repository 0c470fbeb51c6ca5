/*
 * Converts between dotted text, host names and the IPv4 address that SystemAddress holds in
 * network byte order, leaving the stored address unchanged on failure.
 */
#include "Platform/Network/SystemAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace Platform
{
bool SystemAddress::SetBinaryAddress(const char* dotted)
{
    in_addr parsed;
    if (!dotted || inet_pton(AF_INET, dotted, &parsed) != 1)
        return false;
    binaryAddress = parsed.s_addr;
    return true;
}

std::string SystemAddress::ToString(bool withPort) const
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr address;
    address.s_addr = binaryAddress;
    inet_ntop(AF_INET, &address, text, sizeof(text));
    std::string result(text);
    if (withPort)
        result += ":" + std::to_string(port);
    return result;
}

bool LookupHostAddress(const char* hostName, uint32_t& binaryAddress)
{
    if (!hostName || !*hostName)
        return false;
    addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing the same address once for each
    // protocol.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(hostName, nullptr, &hints, &found) != 0 || !found)
        return false;
    // The address is copied out before the list that holds it is freed.
    binaryAddress = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}
} // namespace Platform
