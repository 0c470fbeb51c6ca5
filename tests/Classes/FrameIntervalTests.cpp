/*
 * Checks the number of screen refreshes per frame derived from a target frame rate, at creation
 * and on a later change.
 */
#include <gtest/gtest.h>

#include "Classes/VantuAppController.h"

TEST(FrameInterval, FromTheClampedTargetFrameRateAtCreation)
{
    struct Case
    {
        int target, interval;
    };
    // Before start-up the target frame rate is unset (-1), which clamps to 30.
    EXPECT_EQ(GetTargetFrameRateClamped(), 30);
    // 60 divided by the target, rounded down: 25 gives 2 and 45 gives 1.
    for (const Case& c : {Case{60, 1}, Case{45, 1}, Case{30, 2}, Case{25, 2}, Case{20, 3}, Case{15, 4},
                          Case{10, 6}, Case{1, 60}})
        EXPECT_EQ(FrameIntervalForTargetFrameRate(c.target), c.interval) << c.target;
}

TEST(FrameInterval, AChangeOfTheTargetRunsEveryRefreshForZeroOrMoreThanSixty)
{
    struct Case
    {
        int target, interval;
    };
    // Zero and negative targets give 1 without reaching the division.
    for (const Case& c :
         {Case{0, 1}, Case{-5, 1}, Case{61, 1}, Case{240, 1}, Case{30, 2}, Case{45, 1}, Case{7, 8}})
        EXPECT_EQ(FrameIntervalForFrameRateChange(c.target), c.interval) << c.target;
}
