#pragma once
// Version texts as numbers that compare correctly as unsigned integers.
#include <cstdint>
#include <string>

// Reads major[.minor[.patch]][letter[number]] ("4.5.2f1") into binary-coded decimal digits:
// bits 31-24 the major number (two digits), 23-20 minor, 19-16 patch, 15-12 the release type
// (a 1, d 2, b 6, f and r 8, p 10, other characters 0; none counts as r), 11-0 the release
// number (three digits). Each field keeps only its last decimal digit; "" gives 0.
uint32_t ParseVersionNumber(const std::string& text);
