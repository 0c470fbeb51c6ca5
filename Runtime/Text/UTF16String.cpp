/*
 * Converts text between UTF-8 and 16-bit units and manages the buffer behind UTF16String. The
 * constructors that take text and the assignment operator go through Assign, which makes a private
 * copy, while Borrow keeps a pointer to the caller's units. The owns flag records which case
 * holds, and Release reads it to decide whether to free the buffer. Malformed input becomes U+FFFD
 * in both directions instead of failing.
 */
#include "Runtime/Text/UTF16String.h"

#include <cstring>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ScriptingHostInterface.h"

namespace
{
// Decodes one UTF-8 sequence at text[i]; advances i. Overlong, truncated and surrogate
// sequences give U+FFFD and consume one byte.
uint32_t DecodeUTF8(const unsigned char* text, size_t size, size_t& i)
{
    const unsigned char lead = text[i];
    int extra = 0;
    uint32_t code = 0, minimum = 0;
    if (lead < 0x80)
    {
        ++i;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0)
        extra = 1, code = lead & 0x1F, minimum = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        extra = 2, code = lead & 0x0F, minimum = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        extra = 3, code = lead & 0x07, minimum = 0x10000;
    else
    {
        ++i;
        return 0xFFFD;
    }
    // Checked before any continuation byte is read, so the loop below stays inside the buffer.
    // With size 3, i = 1 and two extra bytes, 1 + 2 >= 3 means the last byte is missing.
    if (i + size_t(extra) >= size)
    {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k)
    {
        if ((text[i + size_t(k)] & 0xC0) != 0x80)
        {
            ++i;
            return 0xFFFD;
        }
        code = (code << 6) | (text[i + size_t(k)] & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80. Since one byte is
    // consumed, the stray 80 then gives a second U+FFFD.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    {
        ++i;
        return 0xFFFD;
    }
    i += size_t(extra) + 1;
    return code;
}
} // namespace

UTF16String::UTF16String(const char* utf8)
{
    if (!utf8 || !*utf8)
        return;
    const size_t size = strlen(utf8);
    std::vector<UTF16> units;
    // No sequence gives more units than it has bytes, so the byte count is enough room.
    units.reserve(size);
    const unsigned char* text = reinterpret_cast<const unsigned char*>(utf8);
    for (size_t i = 0; i < size;)
    {
        const uint32_t code = DecodeUTF8(text, size, i);
        if (code >= 0x10000)
        {
            // U+1F600 leaves 0xF600 after the subtraction: the top ten bits give 0xD83D, the low
            // ten 0xDE00.
            units.push_back(UTF16(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(UTF16(0xDC00 + ((code - 0x10000) & 0x3FF)));
        }
        else
            units.push_back(UTF16(code));
    }
    Assign(units.data(), int(units.size()));
}

UTF16String::UTF16String(const UTF16* units, int count)
{
    Assign(units, count);
}

UTF16String::UTF16String(const UTF16String& other)
{
    Assign(other.data, other.length);
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    if (this != &other)
        Assign(other.data, other.length);
    return *this;
}

UTF16String::~UTF16String()
{
    Release();
}

void UTF16String::Release()
{
    if (owns && data)
        VANTU_FREE(kMemUTF16String, data);
    data = nullptr;
    length = 0;
    owns = false;
}

void UTF16String::Borrow(const UTF16* units, int count)
{
    // The caller's units must stay alive for as long as this string points at them. Release also
    // clears owns, so they are never freed from here.
    Release();
    data = const_cast<UTF16*>(units);
    length = units && count > 0 ? count : 0;
}

void UTF16String::Assign(const UTF16* units, int count)
{
    // The copy is made before the old buffer is released, so units may point into this string's
    // own text. Null units or a count of zero or less leave the string empty.
    UTF16* copy = nullptr;
    if (units && count > 0)
    {
        copy = static_cast<UTF16*>(VANTU_MALLOC(kMemUTF16String, sizeof(UTF16) * size_t(count)));
        memcpy(copy, units, sizeof(UTF16) * size_t(count));
    }
    Release();
    data = copy;
    length = copy ? count : 0;
    owns = copy != nullptr;
}

bool UTF16String::operator==(const UTF16String& other) const
{
    // Empty strings may have a null buffer, so memcmp is skipped for them.
    return length == other.length && (length == 0 || memcmp(data, other.data, sizeof(UTF16) * size_t(length)) == 0);
}

ScriptingObject* UTF16String::CreateScriptingString() const
{
    if (!data || length == 0)
        return nullptr;
    return GetScriptingHostInterface().NewStringUTF16(data, length);
}

std::string UTF16ToUTF8(const UTF16* units, int length)
{
    std::string out;
    for (int i = 0; i < length; ++i)
    {
        uint32_t code = units[i];
        // A high surrogate counts only with a low one right after it; a surrogate on its own
        // becomes U+FFFD. 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
        {
            code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        else if (code >= 0xD800 && code <= 0xDFFF)
            code = 0xFFFD;
        if (code < 0x80)
            out += char(code);
        else if (code < 0x800)
            out += char(0xC0 | (code >> 6)), out += char(0x80 | (code & 0x3F));
        else if (code < 0x10000)
            out += char(0xE0 | (code >> 12)), out += char(0x80 | ((code >> 6) & 0x3F)), out += char(0x80 | (code & 0x3F));
        else
            out += char(0xF0 | (code >> 18)), out += char(0x80 | ((code >> 12) & 0x3F)),
                out += char(0x80 | ((code >> 6) & 0x3F)), out += char(0x80 | (code & 0x3F));
    }
    return out;
}
