#pragma once
// New universally unique identifiers, as the phone's UUID service creates them: random
// (version 4) UUIDs as text, 36 characters, upper-case hex digits in the 8-4-4-4-12 groups.
#include <cstdint>
#include <string>

namespace Platform
{
// A new random UUID, or "" when the system's random source cannot be read.
std::string CreateUUIDString();
// The same UUID as its 16 bytes, in the order the text shows them; false when the random
// source cannot be read.
bool CreateUUIDBytes(uint8_t bytes[16]);
} // namespace Platform
