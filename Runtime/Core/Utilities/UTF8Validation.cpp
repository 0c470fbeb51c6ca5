/*
 * Decodes one sequence per turn of the loop: the lead byte sets how many continuation bytes
 * follow, their bits build a code point, and its range is checked last. An empty range is valid.
 */
#include "Runtime/Core/Utilities/UTF8Validation.h"

#include <cstdint>

bool IsValidUTF8(const char* text, size_t length)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < length;)
    {
        const unsigned char lead = bytes[i];
        size_t extra;
        uint32_t codePoint;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        else if ((lead & 0xE0) == 0xC0)
            extra = 1, codePoint = lead & 0x1F;
        else if ((lead & 0xF0) == 0xE0)
            extra = 2, codePoint = lead & 0x0F;
        else if ((lead & 0xF8) == 0xF0)
            extra = 3, codePoint = lead & 0x07;
        else
            return false;
        // The sum is the index of the sequence's last byte, so a truncated sequence fails before
        // its missing bytes are read.
        if (i + extra >= length)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3F);
        }
        // Indexed by the number of continuation bytes: C3 A9 gives 0xE9 and passes, while C0 80
        // gives 0, below 0x80, and fails.
        static const uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (codePoint < kMinimum[extra] || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}
