/*
 * The variadic form packs its arguments into a va_list and hands them to the other one, which does
 * the work.
 */
#include "Runtime/Core/Utilities/FormatString.h"

#include <cstdio>

std::string FormatStringV(const char* format, va_list args)
{
    char buffer[10240];
    int written = vsnprintf(buffer, sizeof(buffer), format, args);
    if (written < 0)
        return std::string();
    // The count is the untruncated length, so for a 12000-character result only the 10239 stored
    // characters are taken.
    return std::string(buffer, written < int(sizeof(buffer)) ? size_t(written) : sizeof(buffer) - 1);
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = FormatStringV(format, args);
    va_end(args);
    return result;
}
