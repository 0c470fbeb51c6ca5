// Curves and gradients of particle values: the four states, the two-segment form and when a
// curve qualifies for it, polynomial segment counts, ranges, integrals and the colour blend.
#include <gtest/gtest.h>

#include <initializer_list>

#include "Runtime/Particles/MinMaxCurve.h"

namespace
{
// Builds a curve from (time, value) pairs. The slopes are left as Keyframe's constructor sets
// them, so tests that need an exact straight line set the slopes themselves.
AnimationCurve Keys(std::initializer_list<std::pair<float, float>> keys)
{
    AnimationCurve curve;
    for (auto [t, v] : keys)
        curve.AddKey(Keyframe(t, v));
    // Beyond its first and last key the curve holds that key's value.
    curve.SetInfinity(kCurveWrapClamp, kCurveWrapClamp);
    return curve;
}
} // namespace

TEST(MinMaxCurveTests, DefaultIsOneEverywhere)
{
    // Neither the time nor the blend factor of 0.3 may change the result.
    MinMaxCurve c;
    for (float x : {0.0f, 0.5f, 1.0f})
        EXPECT_EQ(c.Evaluate(x, 0.3f), 1.0f);
    EXPECT_EQ(c.GetRange(), std::make_pair(1.0f, 1.0f));
}

TEST(MinMaxCurveTests, RandomBetweenConstantsIgnoresTime)
{
    MinMaxCurve c;
    // Only the values of the first keys, 2 and 4, serve as the constants. The later keys, 9 and
    // −3, would show up at x = 0.7 if time played a part.
    c.GetMinCurve() = Keys({{0, 2}, {1, 9}});
    c.GetMaxCurve() = Keys({{0, 4}, {1, -3}});
    c.SetState(MinMaxCurve::kRandomBetweenConstants);
    // The scalar multiplies the blended value: 2 and 4 become 1 and 2, and halfway between them 3
    // becomes 1.5.
    c.SetScalar(0.5f);
    for (float x : {0.0f, 0.7f})
    {
        EXPECT_FLOAT_EQ(c.Evaluate(x, 0.0f), 1.0f);
        EXPECT_FLOAT_EQ(c.Evaluate(x, 1.0f), 2.0f);
        EXPECT_FLOAT_EQ(c.Evaluate(x, 0.5f), 1.5f);
    }
}

TEST(MinMaxCurveTests, TwoSegmentFormNeedsKeysSpanningZeroToOne)
{
    struct Case
    {
        // Time of the last key. A tiny gap before 1 is tolerated, so 0.9999 still qualifies, while
        // 0.99 does not.
        float last;
        bool twoSegment;
    } cases[] = {{1.0f, true}, {0.9999f, true}, {0.99f, false}};
    for (const Case& k : cases)
    {
        MinMaxCurve c;
        c.GetMaxCurve() = Keys({{0, 0}, {0.3f, 1}, {k.last, 0.5f}});
        c.SetState(MinMaxCurve::kCurve);
        EXPECT_EQ(c.BuildTwoSegmentForms(), k.twoSegment) << k.last;
        // With three keys the split falls on the middle one.
        if (k.twoSegment)
            EXPECT_FLOAT_EQ(c.GetMaxForm().splitTime, 0.3f);
        // Either way the value is the curve's.
        EXPECT_NEAR(c.Evaluate(0.3f, 1.0f), 1.0f, 1e-5f) << k.last;
        // A point inside the first segment, where a wrongly converted cubic would differ even if
        // it met the keys. The blend factor of 1 picks the maximum curve.
        EXPECT_NEAR(c.Evaluate(0.15f, 1.0f), c.GetMaxCurve().Evaluate(0.15f), 1e-5f) << k.last;
    }
}

TEST(MinMaxCurveTests, ATwoKeyFormEndsOnItsLastKey)
{
    MinMaxCurve c;
    // Two keys give only one segment for a form that has two, so the segment is repeated. At x = 1
    // the form must still give the last key's 0; starting the repeat afresh would give 1.
    c.GetMaxCurve() = Keys({{0, 1}, {1, 0}});
    c.SetState(MinMaxCurve::kCurve);
    ASSERT_TRUE(c.BuildTwoSegmentForms());
    EXPECT_NEAR(c.Evaluate(1.0f, 1.0f), 0.0f, 1e-6f) << "not the start of the repeated segment";
    EXPECT_NEAR(c.Evaluate(0.5f, 1.0f), 0.5f, 1e-6f);
}

TEST(MinMaxCurveTests, PolynomialSegmentsAddConstantEnds)
{
    // One segment lies between the keys, and constant ones fill 0 to 0.2 and 0.8 to 1, which makes
    // three.
    EXPECT_EQ(CountPolynomialSegments(Keys({{0.2f, 1}, {0.8f, 2}})), 3);
    AnimationCurve ten;
    for (int i = 0; i < 10; ++i)
        ten.AddKey(Keyframe(float(i) / 9.0f, float(i)));
    // The keys reach from 0 to exactly 1, so no constant ends are added and ten keys give nine
    // segments.
    EXPECT_EQ(CountPolynomialSegments(ten), 9);
    MinMaxCurve c;
    c.GetMaxCurve() = ten;
    c.SetState(MinMaxCurve::kCurve);
    EXPECT_FALSE(c.IsPolynomialCompatible());
}

TEST(MinMaxCurveTests, IntegralsOfALinearCurve)
{
    // v(x) = 2x: its integral is x², its double integral x³ / 3.
    AnimationCurve line = Keys({{0, 0}, {1, 2}});
    // Gives both keys the line's slope, so the cubic between them is exactly straight. Each key is
    // removed before its changed copy goes in, and as keys are ordered by time the copy takes the
    // same index, which keeps i valid.
    for (int i = 0; i < 2; ++i)
    {
        Keyframe k = line.GetKey(i);
        k.inSlope = k.outSlope = 2.0f;
        line.RemoveKeys(i, i + 1);
        line.AddKey(k);
    }
    SegmentedPolynomialCurve once, twice;
    ASSERT_TRUE(once.Build(line, 1.0f));
    // Copied before either integration, because both rework the curve in place and each needs the
    // plain polynomial to start from.
    twice = once;
    once.Integrate();
    twice.DoubleIntegrate();
    for (float x : {0.25f, 0.5f, 1.0f})
    {
        EXPECT_NEAR(once.EvaluateIntegral(x), x * x, 1e-5f);
        EXPECT_NEAR(twice.EvaluateDoubleIntegral(x), x * x * x / 3, 1e-5f);
    }
    TwoSegmentCurve form;
    MinMaxCurve c;
    c.GetMaxCurve() = line;
    c.SetState(MinMaxCurve::kCurve);
    ASSERT_TRUE(c.BuildTwoSegmentForms());
    // A copy as well, so that integrating it leaves the curve's own form as built.
    form = c.GetMaxForm();
    form.DoubleIntegrate();
    EXPECT_NEAR(form.EvaluateDoubleIntegral(0.5f), 0.125f / 3, 1e-5f);
}

TEST(MinMaxCurveTests, RangeFollowsTheSignOfTheScalar)
{
    MinMaxCurve c;
    c.GetMaxCurve() = Keys({{0, 1}, {1, 3}});
    c.SetState(MinMaxCurve::kCurve);
    c.SetScalar(-2.0f);
    // Each end of the curve's range is multiplied by the scalar without reordering: 1 and 3 times
    // −2 give (−2, −6), so with a negative scalar the first value is the larger one.
    const auto range = c.GetRange();
    EXPECT_FLOAT_EQ(range.first, -2.0f);
    EXPECT_FLOAT_EQ(range.second, -6.0f);
}

TEST(MinMaxGradientTests, RandomBetweenColoursBlendsInEighths)
{
    MinMaxGradient g;
    g.minMaxState = MinMaxGradient::kRandomBetweenColors;
    g.minColor = ColorRGBA(0, 10, 200, 255);
    g.maxColor = ColorRGBA(255, 10, 100, 255);
    // A factor of 0 gives the minimum colour exactly.
    const ColorRGBA lo = g.Evaluate(0.5f, 0);
    EXPECT_EQ(lo.r, 0);
    EXPECT_EQ(lo.b, 200);
    // The factor counts in 256ths: red is 255 · 255 / 256 = 254.004, cut to 254, and blue is 200 −
    // 100 · 255 / 256 = 100.39, cut to 100.
    const ColorRGBA hi = g.Evaluate(0.5f, 255);
    EXPECT_EQ(hi.r, 254) << "r / 256 never reaches the upper colour";
    EXPECT_EQ(hi.g, 10);
    EXPECT_EQ(hi.b, 100);
}

TEST(MinMaxCurveTests, IntegralRangesIncludeTheTurningPoint)
{
    // v(x) = 1 − 2x: its integral x − x² peaks at 0.25 (x = 0.5) and ends at 0.
    AnimationCurve line = Keys({{0, 1}, {1, -1}});
    // As in IntegralsOfALinearCurve, the slopes are set by replacing each key, here with −2.
    for (int i = 0; i < 2; ++i)
    {
        Keyframe k = line.GetKey(i);
        k.inSlope = k.outSlope = -2.0f;
        line.RemoveKeys(i, i + 1);
        line.AddKey(k);
    }
    SegmentedPolynomialCurve poly;
    ASSERT_TRUE(poly.Build(line, 1.0f));
    poly.Integrate();
    // The ends alone would give about 0 at most, so the peak is found only if the zero of v at x =
    // 0.5 is examined too. The minimum is slightly negative: 1.01 − 1.0201 = −0.0101.
    const auto range = poly.IntegralRange();
    EXPECT_NEAR(range.second, 0.25f, 1e-4f);
    EXPECT_NEAR(range.first, 1.01f - 1.01f * 1.01f, 1e-3f) << "the last segment runs to 1.01";
    MinMaxCurve c;
    c.GetMaxCurve() = line;
    c.SetState(MinMaxCurve::kCurve);
    ASSERT_TRUE(c.BuildTwoSegmentForms());
    TwoSegmentCurve form = c.GetMaxForm();
    form.Integrate();
    EXPECT_NEAR(form.IntegralRange().second, 0.25f, 1e-4f);
    double roots[3];
    // The coefficients go from the cubic term down to the constant.
    EXPECT_EQ(SolveCubic(1, -6, 11, -6, roots), 3) << "(x − 1)(x − 2)(x − 3)";
}
