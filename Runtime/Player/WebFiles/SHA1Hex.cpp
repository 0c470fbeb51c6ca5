#include "Runtime/Player/WebFiles/SHA1Hex.h"

#include <cstdio>

#include "Platform/Crypto/SHA1.h"

std::string ComputeSHA1Hex(const void* data, size_t length)
{
    uint8_t digest[Platform::kSHA1DigestLength];
    Platform::ComputeSHA1(data, length, digest);
    std::string text;
    text.reserve(2 * Platform::kSHA1DigestLength);
    for (uint8_t byte : digest)
    {
        char pair[3];
        snprintf(pair, sizeof(pair), "%02x", byte);
        text += pair;
    }
    return text;
}
