/*
 * Stores UTF-16 code units in a heap object that callers see only as an opaque pointer, and
 * converts them to UTF-8 on request. The conversion joins surrogate pairs into code points and
 * encodes them one at a time into the caller's buffer, stopping at the first failure.
 */
#include "Platform/Foundation/PlatformString.h"

#include <string>

namespace Platform
{
struct StringObject
{
    std::u16string units;
};

StringRef CreateStringWithCharacters(const char16_t* units, size_t count)
{
    return new StringObject{std::u16string(units, count)};
}

void ReleaseString(StringRef string)
{
    delete string;
}

size_t GetStringLength(StringRef string)
{
    return string ? string->units.size() : 0;
}

size_t GetMaximumUTF8Size(size_t length)
{
    // One unit needs at most 3 bytes, and a surrogate pair needs 4 for its two units, which is
    // below 6. A buffer for GetStringUTF8 needs one byte more for the NUL.
    return length * 3;
}

namespace
{
bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xd800 && unit < 0xdc00;
}
bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xdc00 && unit < 0xe000;
}

// Appends the UTF-8 bytes of one code point; false when they do not fit.
bool PutCodePoint(uint32_t codePoint, char* buffer, size_t bufferSize, size_t& used)
{
    uint8_t bytes[4];
    size_t count;
    if (codePoint < 0x80)
    {
        bytes[0] = uint8_t(codePoint);
        count = 1;
    }
    else if (codePoint < 0x800)
    {
        bytes[0] = uint8_t(0xc0 | (codePoint >> 6));
        bytes[1] = uint8_t(0x80 | (codePoint & 0x3f));
        count = 2;
    }
    else if (codePoint < 0x10000)
    {
        bytes[0] = uint8_t(0xe0 | (codePoint >> 12));
        bytes[1] = uint8_t(0x80 | ((codePoint >> 6) & 0x3f));
        bytes[2] = uint8_t(0x80 | (codePoint & 0x3f));
        count = 3;
    }
    else
    {
        bytes[0] = uint8_t(0xf0 | (codePoint >> 18));
        bytes[1] = uint8_t(0x80 | ((codePoint >> 12) & 0x3f));
        bytes[2] = uint8_t(0x80 | ((codePoint >> 6) & 0x3f));
        bytes[3] = uint8_t(0x80 | (codePoint & 0x3f));
        count = 4;
    }
    // The subtraction cannot wrap, because each accepted code point leaves at least one byte free.
    // With 4 bytes left, a 3-byte sequence fits and a 4-byte one does not.
    if (bufferSize - used < count + 1) // keep room for the NUL
        return false;
    for (size_t i = 0; i < count; ++i)
        buffer[used++] = char(bytes[i]);
    return true;
}
} // namespace

bool GetStringUTF8(StringRef string, char* buffer, size_t bufferSize)
{
    if (!string || !buffer || bufferSize == 0)
        return false;
    const std::u16string& units = string->units;
    size_t used = 0;
    for (size_t i = 0; i < units.size(); ++i)
    {
        uint32_t codePoint = units[i];
        if (IsHighSurrogate(units[i]))
        {
            if (i + 1 >= units.size() || !IsLowSurrogate(units[i + 1]))
                return false;
            // Each half carries 10 bits: 0xd83d 0xde00 gives 0x10000 + 0xf400 + 0x200 = 0x1f600.
            codePoint = 0x10000 + ((uint32_t(units[i]) - 0xd800) << 10) + (uint32_t(units[i + 1]) - 0xdc00);
            // The low half is already consumed; visiting it again would reject it as unpaired.
            ++i;
        }
        else if (IsLowSurrogate(units[i]))
            return false;
        if (!PutCodePoint(codePoint, buffer, bufferSize, used))
            return false;
    }
    buffer[used] = '\0';
    return true;
}
} // namespace Platform
