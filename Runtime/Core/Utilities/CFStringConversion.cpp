#include "Runtime/Core/Utilities/CFStringConversion.h"

#include "Runtime/Core/Memory/MemoryManager.h"

std::string CFStringToString(Platform::StringRef string)
{
    if (!string)
        return std::string();
    // Short texts convert on the stack; the heap is used only past that.
    const size_t kSlack = 16;
    char stackBuffer[1984 + kSlack];
    size_t maximum = Platform::GetMaximumUTF8Size(Platform::GetStringLength(string));
    size_t bufferSize = maximum + kSlack;
    char* buffer = stackBuffer;
    if (maximum >= 1984)
    {
        buffer = static_cast<char*>(VANTU_MALLOC(kMemTempAlloc, bufferSize));
        if (!buffer)
            return std::string();
    }
    std::string result;
    if (Platform::GetStringUTF8(string, buffer, bufferSize))
        result = buffer;
    if (buffer != stackBuffer)
        VANTU_FREE(kMemTempAlloc, buffer);
    return result;
}
