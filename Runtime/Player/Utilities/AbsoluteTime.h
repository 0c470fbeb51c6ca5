#pragma once
// Spans of the platform's tick clock in nanoseconds, for the timing reports of unloading and
// reloading.
#include <cstdint>

// span × numerator ÷ denominator of the clock's timebase, in unsigned 64-bit arithmetic (the
// product wraps for spans beyond it). The timebase is fetched on first use and kept.
uint64_t AbsoluteTimeToNanoseconds(uint64_t span);
