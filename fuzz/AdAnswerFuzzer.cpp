// Fuzz target of the ad kit's answer reader: any bytes taken as the body of an ad service's
// answer. The reader accepts or refuses with a reason; never a crash, a hang or an unbounded
// allocation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/Ads/AdKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Platform::Advertisement ad;
    std::string reason;
    if (Platform::ReadAdAnswer(reinterpret_cast<const char*>(data), size, ad, reason))
    {
        if (ad.identifier.empty() || ad.identifier.find('\t') != std::string::npos ||
            ad.text.find('\n') != std::string::npos)
            __builtin_trap(); // an advertisement read has an identifier and one-line texts
    }
    else if (reason.empty())
        __builtin_trap(); // a refusal always says why
    return 0;
}
