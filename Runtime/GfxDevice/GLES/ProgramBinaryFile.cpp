/*
 * Splits cached bytes into a format and a binary that still points into the caller's buffer.
 */
#include "Runtime/GfxDevice/GLES/ProgramBinaryFile.h"

#include <cstring>

bool ParseProgramBinaryFile(const uint8_t* data, size_t size, uint32_t& format, const uint8_t*& binary,
                            int32_t& binaryLength)
{
    // Checking for under 4 first keeps the unsigned size - 4 from wrapping.
    if (!data || size < 4 || size - 4 > size_t(INT32_MAX))
        return false;
    std::memcpy(&format, data, 4);
    binary = data + 4;
    binaryLength = int32_t(size - 4);
    return true;
}
