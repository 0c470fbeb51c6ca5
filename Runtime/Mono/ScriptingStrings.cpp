/*
 * Converts strings between managed UTF-16 and native UTF-8 and checks that text is well formed.
 * Towards native code, short ASCII text is copied directly and the rest goes through
 * EncodeUTF16AsUTF8. Towards managed code, the text is validated first, and a null pointer,
 * invalid text or a failed allocation leads to an empty managed string.
 */
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingLogText.h"

#include <cstring>

#include "Runtime/Mono/MonoThreadStates.h"

namespace
{
// In UTF-16 units, and inclusive: 256 units just fill the stack buffer, which needs no terminator
// because the length is passed on.
const int32_t kFastPathLength = 256;

MonoString* EmptyString()
{
    return mono_string_new(mono_domain_get(), "");
}

// UTF-16 as UTF-8, every unit kept (the runtime's own conversion ends at a NUL). A surrogate
// without its partner becomes U+FFFD.
std::string EncodeUTF16AsUTF8(const uint16_t* units, size_t length)
{
    std::string text;
    // Three bytes per unit is the worst case; a surrogate pair takes four bytes for two units.
    text.reserve(length * 3);
    for (size_t i = 0; i < length; ++i)
    {
        uint32_t c = units[i];
        // The pair test has to come first, as the next test also covers leading surrogates. D83D
        // DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, and ++i consumes the second unit.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(units[++i]) - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x80)
            text += char(c);
        else if (c < 0x800)
        {
            // Two bytes carry 5 + 6 bits: U+00E9 becomes C3 A9.
            text += char(0xC0 | (c >> 6));
            text += char(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            text += char(0xE0 | (c >> 12));
            text += char(0x80 | ((c >> 6) & 0x3F));
            text += char(0x80 | (c & 0x3F));
        }
        else
        {
            // Four bytes carry 3 + 6 + 6 + 6 bits: U+1F600 becomes F0 9F 98 80.
            text += char(0xF0 | (c >> 18));
            text += char(0x80 | ((c >> 12) & 0x3F));
            text += char(0x80 | ((c >> 6) & 0x3F));
            text += char(0x80 | (c & 0x3F));
        }
    }
    return text;
}
} // namespace

bool IsUTF16ASCII(const uint16_t* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (text[i] >= 128)
            return false;
    return true;
}

// Checks and copies in one pass, so on false the output already holds the units before the first
// non-ASCII one. The output needs room for length characters and gets no terminator.
bool CopyUTF16ToASCII(const uint16_t* text, size_t length, char* output)
{
    for (size_t i = 0; i < length; ++i)
    {
        if (text[i] >= 128)
            return false;
        output[i] = char(text[i]);
    }
    return true;
}

std::string ScriptingStringToUTF8(MonoString* string)
{
    if (!string)
        return std::string();
    const int32_t length = mono_string_length(string);
    const uint16_t* units = reinterpret_cast<const uint16_t*>(mono_string_chars(string));
    if (length <= kFastPathLength)
    {
        // When the copy stops early, the partial buffer is dropped and the conversion starts again
        // from the first unit.
        char buffer[kFastPathLength];
        if (CopyUTF16ToASCII(units, size_t(length), buffer))
            return std::string(buffer, size_t(length));
    }
    // Text that is not valid UTF-16 (a lone surrogate) becomes "".
    if (!IsValidUTF16(units, size_t(length)))
        return std::string();
    return EncodeUTF16AsUTF8(units, size_t(length));
}

std::string ScriptingStringToVerbatimUTF8(MonoString* string)
{
    if (!string)
        return std::string();
    return EncodeUTF16AsUTF8(reinterpret_cast<const uint16_t*>(mono_string_chars(string)),
                             size_t(mono_string_length(string)));
}

std::string ScriptingStringToLogText(MonoString* string)
{
    std::string text = ScriptingStringToUTF8(string);
    // The search resumes behind the two characters just written, a backslash and the digit 0.
    for (size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at + 2))
        text.replace(at, 1, "\\0");
    return text;
}

bool IsValidUTF16(const uint16_t* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        if (text[i] >= 0xD800 && text[i] <= 0xDBFF)
        {
            if (i + 1 >= length || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            // Steps over the second half of the pair, which the branch below would otherwise
            // refuse as a lone surrogate.
            ++i;
        }
        else if (text[i] >= 0xDC00 && text[i] <= 0xDFFF)
            return false;
    }
    return true;
}

// Ends at the first NUL, unlike the std::string overload, which passes on its full size.
MonoString* NewScriptingString(const char* text)
{
    return NewScriptingStringWithLength(text ? text : "", text ? std::strlen(text) : 0);
}

MonoString* NewScriptingString(const std::string& text)
{
    return NewScriptingStringWithLength(text.data(), text.size());
}

MonoString* NewScriptingStringWithLength(const char* text, size_t length)
{
    // The runtime takes invalid UTF-8 without complaint: check it here.
    if (!text || !IsValidUTF8(text, length))
        return EmptyString();
    MonoString* string = mono_string_new_len(mono_domain_get(), text, uint32_t(length));
    return string ? string : EmptyString();
}

MonoString* NewScriptingStringFromUTF16(const uint16_t* text)
{
    if (!text)
        return EmptyString();
    size_t length = 0;
    // Counts units up to the terminating zero, which the caller must supply.
    while (text[length])
        ++length;
    if (!IsValidUTF16(text, length))
        return EmptyString();
    // The inner block ends the managed state before the fallback below can call EmptyString.
    MonoString* string;
    {
        // This allocation does not switch to the managed state by itself (see MonoThreadStates.h).
        MonoGCUnsafeRegion managedState;
        string = mono_string_new_utf16(mono_domain_get(), text, int32_t(length));
    }
    return string ? string : EmptyString();
}

// Counts UTF-16 units, so a surrogate pair counts as 2.
int32_t GetScriptingStringLength(MonoString* string)
{
    return string ? mono_string_length(string) : 0;
}
