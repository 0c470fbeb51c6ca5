#include "Runtime/Player/Utilities/AbsoluteTime.h"

#include <atomic>

#include "Platform/Time/Ticks.h"

namespace
{
// Concurrent first uses fetch and store the same values.
std::atomic<uint32_t> g_Numerator{0};
std::atomic<uint32_t> g_Denominator{0};
} // namespace

uint64_t AbsoluteTimeToNanoseconds(uint64_t span)
{
    uint32_t denominator = g_Denominator.load(std::memory_order_acquire);
    uint32_t numerator = g_Numerator.load(std::memory_order_relaxed);
    if (denominator == 0)
    {
        Platform::GetTicksTimebase(numerator, denominator);
        g_Numerator.store(numerator, std::memory_order_relaxed);
        g_Denominator.store(denominator, std::memory_order_release);
    }
    return span * numerator / denominator;
}
