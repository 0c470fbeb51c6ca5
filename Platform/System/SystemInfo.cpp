#include "Platform/System/SystemInfo.h"

#include <unistd.h>

namespace Platform
{
int GetProcessorCount()
{
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? int(count) : 1;
}
} // namespace Platform
