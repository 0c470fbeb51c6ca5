/*
 * Draws 16 bytes from the kernel's random source, stamps the version and variant bits on them and
 * formats them as text. A failed read is passed up as false or an empty string.
 */
#include "Platform/UUID/UUID.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

namespace Platform
{
namespace
{
bool FillRandom(uint8_t* bytes, size_t count)
{
    size_t filled = 0;
    while (filled < count)
    {
        // getrandom may deliver fewer bytes than asked, or be interrupted by a signal; the loop
        // asks again for the rest.
        ssize_t got = getrandom(bytes + filled, count - filled, 0);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        filled += size_t(got);
    }
    return true;
}
} // namespace

bool CreateUUIDBytes(uint8_t bytes[16])
{
    if (!FillRandom(bytes, 16))
        return false;
    // Only the high four bits are replaced: 0xAB becomes 0x4B.
    bytes[6] = uint8_t((bytes[6] & 0x0f) | 0x40); // version 4: random
    bytes[8] = uint8_t((bytes[8] & 0x3f) | 0x80); // the standard variant
    return true;
}

std::string CreateUUIDString()
{
    uint8_t bytes[16];
    if (!CreateUUIDBytes(bytes))
        return std::string();

    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i)
    {
        // Hyphens precede these bytes, giving 32 digits and 4 hyphens.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 15]);
    }
    return text;
}
} // namespace Platform
