#include "Platform/Crypto/SHA1Digest.h"

#include <openssl/evp.h>

namespace Platform
{
bool ComputeSHA1Digest(const void* data, size_t length, uint8_t digest[kSHA1DigestLength])
{
    unsigned int written = 0;
    return EVP_Digest(data, length, digest, &written, EVP_sha1(), nullptr) == 1 &&
           written == kSHA1DigestLength;
}
} // namespace Platform
