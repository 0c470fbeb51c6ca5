#pragma once
// The lowercase hex text of a SHA-1 digest; the web player cache names its folders with it.
// "" in the unlikely case that the platform cannot compute the digest.
#include <cstddef>
#include <string>

std::string ComputeSHA1Hex(const void* data, size_t length);
