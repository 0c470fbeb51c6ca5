#pragma once
// Bytes as hex digits, high nibble first.
#include <cstddef>
#include <cstdint>
#include <string>

// Writes count bytes, each from two hex digits of the text. Digits are 0-9 and a-f (A-F are
// read too). Any other character counts as 0, and the text's end (NUL) ends reading: the
// missing bytes are 0. True when every byte came from two hex digits.
bool HexToBytes(const char* text, size_t count, uint8_t* bytes);
// Twice count lowercase hex digits.
std::string BytesToHex(const void* bytes, size_t count);
