#pragma once
// Whether bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF. Text assets and managed strings refuse text that is not.
#include <cstddef>

bool IsValidUTF8(const char* text, size_t length);
