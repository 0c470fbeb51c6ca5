#pragma once
// SHA-1 digests, as the phone's crypto library provides them: one call over a run of bytes
// gives the 20-byte digest. Used to name cache folders, never for security.
#include <cstddef>
#include <cstdint>

namespace Platform
{
constexpr size_t kSHA1DigestLength = 20;

void ComputeSHA1(const void* data, size_t length, uint8_t digest[kSHA1DigestLength]);
} // namespace Platform
