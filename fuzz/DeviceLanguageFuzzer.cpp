// Fuzz target of the device language reader: any bytes taken as the language code the device's
// settings name. The code must come back as it was given (up to a first NUL) and map to a number
// of the scripts' language list or to none, by its primary subtag alone and with case ignored;
// never a crash or an out-of-range number.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzEngine.h"
#include "Platform/System/SystemInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartFuzzEngineOnce();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Platform::SetDeviceLanguage(bytes.c_str());
    const std::string code = Platform::GetDeviceLanguage();
    if (code != std::string(bytes.c_str()))
        __builtin_trap();
    const int number = Platform::SystemLanguageNumber(code);
    if (number < -1 || number > 39)
        __builtin_trap();
    // The region and case change nothing.
    std::string primary = code.substr(0, code.find_first_of("-_"));
    std::string upper = primary;
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (Platform::SystemLanguageNumber(upper + "_XX") != number)
        __builtin_trap();
    if (number >= 0 && primary.size() != 2)
        __builtin_trap();
    Platform::SetDeviceLanguage(nullptr);
    return 0;
}
