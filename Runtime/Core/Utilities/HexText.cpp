/*
 * Converts between bytes and pairs of hex digits. Reading fills the whole output whatever the text
 * holds and reports bad or short input only through its result, so a caller that cares must check
 * it.
 */
#include "Runtime/Core/Utilities/HexText.h"

#include <cstring>

namespace
{
int NibbleValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

bool HexToBytes(const char* text, size_t count, uint8_t* bytes)
{
    bool valid = true;
    bool ended = false;
    for (size_t i = 0; i < count; ++i)
    {
        int nibbles[2] = {0, 0};
        for (int n = 0; n < 2; ++n)
        {
            // Once the end is seen the pointer stays on the NUL, so later rounds do not read past
            // it.
            if (!ended && *text == '\0')
                ended = true;
            int value = ended ? -1 : NibbleValue(*text++);
            valid = valid && value >= 0;
            nibbles[n] = value < 0 ? 0 : value;
        }
        // With count 2, "4g" gives 0x40 and 0x00, and the result is false.
        bytes[i] = uint8_t(nibbles[0] << 4 | nibbles[1]);
    }
    return valid;
}

std::string BytesToHex(const void* bytes, size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    std::string text(count * 2, '\0');
    for (size_t i = 0; i < count; ++i)
    {
        text[2 * i] = kDigits[data[i] >> 4];
        text[2 * i + 1] = kDigits[data[i] & 15];
    }
    return text;
}
