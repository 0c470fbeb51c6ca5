#pragma once
// Monotonic tick counter of the platform, with its timebase, and the time since start-up
// built on it. Provides what the phone's tick counter (absolute time with a timebase) gives.
#include <cstdint>

namespace Platform
{
// Ticks of a monotonic clock; never goes backwards.
uint64_t GetTicks();
// Ticks per second of GetTicks.
uint64_t GetTicksPerSecond();
// The tick clock's timebase as a reduced fraction: nanoseconds = ticks * numerator / denominator.
void GetTicksTimebase(uint32_t& numerator, uint32_t& denominator);
// Seconds since the first call (which records the start and returns about 0).
double GetTimeSinceStartup();
} // namespace Platform
