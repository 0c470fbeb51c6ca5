#include "Platform/Console/SystemLog.h"

#include <cstdio>
#include <syslog.h>

namespace Platform
{
void SystemLogV(const char* format, va_list args) { vsyslog(LOG_NOTICE, format, args); }

bool IsStandardOutputPositionable() { return ftell(stdout) != -1; }
} // namespace Platform
