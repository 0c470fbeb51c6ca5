/*
 * Checks the tick-to-nanosecond conversion against the platform's own timebase, so no tick rate is
 * assumed.
 */
#include <gtest/gtest.h>

#include "Platform/Time/Ticks.h"
#include "Runtime/Player/Utilities/AbsoluteTime.h"

TEST(AbsoluteTimeTests, SpansConvertThroughTheTimebase)
{
    EXPECT_EQ(AbsoluteTimeToNanoseconds(0), 0u);
    uint32_t numerator = 0, denominator = 0;
    Platform::GetTicksTimebase(numerator, denominator);
    // A zero denominator would break the division below, so the test stops here.
    ASSERT_NE(denominator, 0u);
    // One second of ticks is 10^9 nanoseconds.
    EXPECT_EQ(AbsoluteTimeToNanoseconds(Platform::GetTicksPerSecond()), 1000000000u);
    EXPECT_EQ(AbsoluteTimeToNanoseconds(12345), 12345ull * numerator / denominator);
}
