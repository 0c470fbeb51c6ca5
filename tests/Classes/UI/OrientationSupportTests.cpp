/*
 * Checks the mapping from interface to screen orientations and the turning of a view's bounds and
 * transform to match one.
 */
#include <gtest/gtest.h>

#include "Classes/UI/OrientationSupport.h"

TEST(OrientationSupport, InterfaceOrientationsOutsideOneToFourArePortrait)
{
    struct Case
    {
        int32_t in, out, flag;
    };
    // For a valid orientation n the flag is 1 shifted left by n - 1, so 3 gives 4 and 4 gives 8.
    // Values outside the range, negative ones too, give 1 and 1.
    for (const Case& c : {Case{0, 1, 1}, Case{1, 1, 1}, Case{2, 2, 2}, Case{3, 3, 4}, Case{4, 4, 8},
                          Case{5, 1, 1}, Case{-7, 1, 1}})
    {
        int32_t flag = 0;
        EXPECT_EQ(InterfaceToScreenOrientationAndFlag(c.in, &flag), c.out) << c.in;
        EXPECT_EQ(flag, c.flag) << c.in;
        EXPECT_EQ(InterfaceToScreenOrientation(c.in), c.out) << c.in;
    }
    // The flag is optional; a null pointer leaves the result the same.
    EXPECT_EQ(InterfaceToScreenOrientationAndFlag(4, nullptr), 4);
}

TEST(OrientationSupport, ApplyingAnOrientationSwapsTheBoundsOnce)
{
    Platform::View view(Platform::Rect{0, 0, 768, 1024});
    ApplyOrientationToView(&view, 3);
    EXPECT_FLOAT_EQ(view.GetBounds().width, 1024);
    EXPECT_FLOAT_EQ(view.GetBounds().height, 768);
    // For a quarter turn b is the sine of 90 degrees, hence 1.
    EXPECT_NEAR(view.GetTransform().b, 1.0f, 1e-6f);
    // Applying the same orientation again must not swap the sides back.
    ApplyOrientationToView(&view, 3);
    EXPECT_FLOAT_EQ(view.GetBounds().width, 1024);
    EXPECT_FLOAT_EQ(view.GetBounds().height, 768);
    // Back to portrait through the upside-down turn: the identity for 1, a half turn for 2.
    ApplyOrientationToView(&view, 2);
    EXPECT_NEAR(view.GetBounds().width, 768, 1e-3);
    EXPECT_NEAR(view.GetTransform().a, -1.0f, 1e-6f);
    for (int32_t other : {1, 0, 9})
    {
        ApplyOrientationToView(&view, other);
        EXPECT_TRUE(view.GetTransform().IsIdentity()) << other;
    }
    // A null view has to be accepted and ignored.
    ApplyOrientationToView(nullptr, 3);
}
