/*
 * Hashes the bytes through the platform layer and turns the digest into text, two digits per byte.
 */
#include "Runtime/Player/WebFiles/SHA1Hex.h"

#include <cstdio>

#include "Platform/Crypto/SHA1Digest.h"

std::string ComputeSHA1Hex(const void* data, size_t length)
{
    uint8_t digest[Platform::kSHA1DigestLength];
    if (!Platform::ComputeSHA1Digest(data, length, digest))
        return std::string();
    std::string text;
    text.reserve(2 * Platform::kSHA1DigestLength);
    for (uint8_t byte : digest)
    {
        // Two digits and the NUL; the zero padding keeps 0x0a as "0a".
        char pair[3];
        snprintf(pair, sizeof(pair), "%02x", byte);
        text += pair;
    }
    return text;
}
