#pragma once
// The system log and the standard-output check the application's start-up uses to decide
// whether console lines must also go to the system log (when standard output is not a file
// or terminal that can be positioned, e.g. a closed or piped descriptor under a launcher).
#include <cstdarg>

namespace Platform
{
// Formats a line into the system log.
void SystemLogV(const char* format, va_list args);
void SystemLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// True when the position of standard output can be read.
bool IsStandardOutputPositionable();
} // namespace Platform
