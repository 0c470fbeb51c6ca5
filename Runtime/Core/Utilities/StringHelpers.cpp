/*
 * Works on raw bytes: the comparisons walk two zero-terminated strings in step, the joins reserve
 * the full length before appending, and the splitter takes an explicit range that needs no
 * terminator.
 */
#include "Runtime/Core/Utilities/StringHelpers.h"

#include <cstring>

namespace
{
signed char FoldCase(char c)
{
    return static_cast<signed char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}
} // namespace

bool StartsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

int StrICmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        signed char ca = FoldCase(*a), cb = FoldCase(*b);
        // Equal bytes that are zero mean both strings ended, giving 0. "Ab" against "aC" stops at
        // the second byte with 'b' - 'c' = -1.
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

int StrCmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        // A byte above 0x7F counts as negative, so 0xC3 (-61) sorts before 'a' (97).
        signed char ca = static_cast<signed char>(*a), cb = static_cast<signed char>(*b);
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

std::string StringConcat(const char* a, const char* b)
{
    std::string result;
    size_t lengthA = strlen(a), lengthB = strlen(b);
    result.reserve(lengthA + lengthB);
    result.append(a, lengthA);
    result.append(b, lengthB);
    return result;
}

std::string StringConcat(const std::string& a, const char* b)
{
    std::string result;
    size_t lengthB = strlen(b);
    result.reserve(a.size() + lengthB);
    result.append(a);
    result.append(b, lengthB);
    return result;
}

std::vector<std::string> SplitString(const char* begin, const char* end, char separator)
{
    std::vector<std::string> pieces;
    const char* start = begin;
    for (const char* at = begin; at <= end; ++at)
    {
        // Testing for the end first emits the last piece without reading *end; "a,,b" split at ','
        // gives "a" and "b".
        if (at == end || *at == separator)
        {
            if (at != start)
                pieces.emplace_back(start, at);
            start = at + 1;
        }
    }
    return pieces;
}
