#pragma once
// An IPv4 endpoint of the networking layer: the address in network byte order (as the socket
// calls hold it) and the port in host order. Address 0 means "no address".
#include <cstdint>
#include <string>

namespace Platform
{
struct SystemAddress
{
    uint32_t binaryAddress = 0; // network byte order
    uint16_t port = 0;

    // False (address unchanged) when the text is not a dotted IPv4 address.
    bool SetBinaryAddress(const char* dotted);
    // "a.b.c.d:port", or "a.b.c.d" without the port.
    std::string ToString(bool withPort = true) const;
    bool IsUnassigned() const { return binaryAddress == 0 && port == 0; }

    bool operator==(const SystemAddress& other) const
    {
        return binaryAddress == other.binaryAddress && port == other.port;
    }
    bool operator!=(const SystemAddress& other) const { return !(*this == other); }
};

// Name lookup: the first IPv4 address of the host name (a dotted address is taken as it is).
// False when the name cannot be resolved; the address is then unchanged.
bool LookupHostAddress(const char* hostName, uint32_t& binaryAddress);
} // namespace Platform
