#pragma once
// Fresh 128-bit GUIDs and their text form, handled as four 32-bit words in memory order. The
// player names its unique temporary folders with them; the shader system's GLSL helpers offer
// them too (GLSLUtilities.h).
#include <cstdint>
#include <string>

// A new UUID from the platform's UUID generator; all zero when it cannot make one.
void GenerateGUID(uint32_t out[4]);
// 32 lower-case hexadecimal digits: each word's nibbles from the least significant.
std::string GUIDToString(const uint32_t guid[4]);
