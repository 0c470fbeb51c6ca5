#pragma once
// Two text operations shared by the player and the text and audio code: folding ASCII letters
// to lower case in place, and converting UTF-8 to UTF-16 code units.
#include <cstdint>
#include <string>

#include "Runtime/Core/Utilities/dynamic_array.h"

// 'A' to 'Z' become 'a' to 'z'; every other byte, those above 127 too, stays.
void ToLowerAscii(std::string& text);

enum UTF8ConversionResult
{
    kConversionOK = 0,
    kSourceExhausted = 1, // the input ends inside a multi-byte sequence
    kTargetExhausted = 2, // no room for the next code point
    kSourceIllegal = 3,
};

// Converts [source, sourceEnd) into [target, targetEnd). Both positions are left after the
// last unit consumed or written. Surrogate code points and those beyond 0x10FFFF become
// U+FFFD when lenient and are illegal otherwise.
UTF8ConversionResult ConvertUTF8toUTF16(const uint8_t** source, const uint8_t* sourceEnd, uint16_t** target,
                                        uint16_t* targetEnd, bool lenient);

// Leniently, into `output` (room for `length` units). False with a count of 0 for an illegal
// input; otherwise true with the units written (an input cut inside a sequence yields the
// units before it).
bool ConvertUTF8toUTF16Count(const char* text, int32_t length, uint16_t* output, int32_t& count);

// The whole text (its byte length), the array sized to the units written.
bool ConvertUTF8toUTF16Array(const std::string& text, dynamic_array<uint16_t>& output);
