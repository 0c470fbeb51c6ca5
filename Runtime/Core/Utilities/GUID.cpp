/*
 * Fetches UUID bytes and copies them unchanged into four words, which a separate step spells out
 * as text.
 */
#include "Runtime/Core/Utilities/GUID.h"

#include <cstring>

#include "Platform/UUID/UUID.h"

void GenerateGUID(uint32_t out[4])
{
    uint8_t bytes[16] = {};
    // Cleared again so that a failed call leaves no partial bytes.
    if (!Platform::CreateUUIDBytes(bytes))
        memset(bytes, 0, sizeof(bytes));
    memcpy(out, bytes, sizeof(bytes));
}

std::string GUIDToString(const uint32_t guid[4])
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text(32, '0');
    // The word 0x12345678 yields "87654321".
    for (int word = 0; word < 4; ++word)
        for (int nibble = 0; nibble < 8; ++nibble)
            text[size_t(word * 8 + nibble)] = kDigits[(guid[word] >> (4 * nibble)) & 0xF];
    return text;
}
