/*
 * Holds one string in a function-local static; the getter returns a copy.
 */
#include "Runtime/Core/Files/CopyBuffer.h"

namespace
{
std::string& CopyBuffer()
{
    static std::string buffer;
    return buffer;
}
} // namespace

std::string GetCopyBuffer()
{
    return CopyBuffer();
}

void SetCopyBuffer(const std::string& text)
{
    CopyBuffer() = text;
}
