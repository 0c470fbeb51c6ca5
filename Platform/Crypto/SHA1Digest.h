#pragma once
// The SHA-1 message digest, as the phone's crypto service computes it. Any thread.
#include <cstddef>
#include <cstdint>

namespace Platform
{
constexpr size_t kSHA1DigestLength = 20;

// Writes the 20-byte digest of the bytes; false when the digest could not be computed.
bool ComputeSHA1Digest(const void* data, size_t length, uint8_t digest[kSHA1DigestLength]);
} // namespace Platform
