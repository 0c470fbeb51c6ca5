#pragma once
// printf-style formatting into a string. Formats on the stack (10240 bytes); longer
// results are cut to 10239 characters.
#include <cstdarg>
#include <string>

std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list args);
