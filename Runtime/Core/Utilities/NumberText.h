#pragma once
// Numbers to and from decimal text.
#include <cstdint>
#include <string>

// Decimal text of the number.
std::string FormatInt(int value);
// Parsed like the C library's atol on a 32-bit system: optional space and sign, then digits;
// values beyond the 32-bit range give its limits.
int32_t StringToInt(const char* text);
inline int32_t StringToInt(const std::string& text)
{
    return StringToInt(text.c_str());
}
// An optional sign, digits and an optional fraction ("-1.25"); no exponent. The count of
// characters consumed goes to *consumed when it is given.
float ParseSimpleFloat(const char* text, int* consumed = nullptr);
