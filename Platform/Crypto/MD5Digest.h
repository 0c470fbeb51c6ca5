#pragma once
// The MD5 message digest, as the phone's crypto service computes it. Any thread.
#include <cstddef>
#include <cstdint>

namespace Platform
{
constexpr size_t kMD5DigestLength = 16;

// Writes the 16-byte digest of the bytes; false when the digest could not be computed.
bool ComputeMD5Digest(const void* data, size_t length, uint8_t digest[kMD5DigestLength]);
} // namespace Platform
