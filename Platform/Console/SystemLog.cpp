/*
 * Writes printf-style lines to syslog at notice level, and probes standard output with ftell,
 * which fails on a pipe.
 */
#include "Platform/Console/SystemLog.h"

#include <cstdio>
#include <syslog.h>

namespace Platform
{
void SystemLogV(const char* format, va_list args) { vsyslog(LOG_NOTICE, format, args); }

void SystemLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    SystemLogV(format, args);
    va_end(args);
}

bool IsStandardOutputPositionable() { return ftell(stdout) != -1; }
} // namespace Platform
