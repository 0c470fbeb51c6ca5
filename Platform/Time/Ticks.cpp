/*
 * Reads the monotonic clock in nanoseconds and measures the time since start-up from it.
 */
#include "Platform/Time/Ticks.h"

#include <atomic>
#include <ctime>

namespace Platform
{
uint64_t GetTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec);
}

uint64_t GetTicksPerSecond()
{
    return 1000000000ull;
}

void GetTicksTimebase(uint32_t& numerator, uint32_t& denominator)
{
    // The ticks are nanoseconds already.
    numerator = 1;
    denominator = 1;
}

double GetTimeSinceStartup()
{
    static std::atomic<uint64_t> start{0};
    uint64_t now = GetTicks();
    uint64_t expected = 0;
    // Only the exchange that finds 0 stores the start; a failed one loads the stored start into
    // expected, which the subtraction uses.
    if (start.compare_exchange_strong(expected, now))
        return 0.0;
    return double(now - expected) / double(GetTicksPerSecond());
}
} // namespace Platform
