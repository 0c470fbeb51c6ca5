// Fuzz target of the program binary cache's file reader: any bytes taken as a cache file. The
// reader must answer a format and a binary within the bytes, or refuse; never read past them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GLES/ProgramBinaryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input, so that any read past it is caught.
    std::vector<uint8_t> file(data, data + size);
    uint32_t format = 0;
    const uint8_t* binary = nullptr;
    int32_t length = 0;
    if (ParseProgramBinaryFile(file.data(), file.size(), format, binary, length))
    {
        if (size < 4 || binary != file.data() + 4 || size_t(length) != size - 4)
            __builtin_trap();
        volatile uint8_t sum = 0;
        for (int32_t i = 0; i < length; ++i)
            sum = uint8_t(sum + binary[i]);
        (void)sum;
    }
    else if (size >= 4)
        __builtin_trap();
    return 0;
}
