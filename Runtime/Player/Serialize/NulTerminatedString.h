#pragma once
// Strings stored as bytes ended by a zero byte, as the metadata of serialized files holds them.
#include <cstddef>
#include <cstdint>
#include <string>

// Appends the bytes of data from position up to the first zero byte or to end, whichever comes
// first, and moves position one past the stopping point (so past end when no zero byte was
// found). Never reads at or beyond end. Always true.
bool ReadNulTerminatedString(std::string& out, const uint8_t* data, uint64_t& position, uint64_t end);
