/*
 * Exercises keyframe curves of floats, vectors and quaternions: sampling, wrapping, key editing
 * and serialization. Sampled values are compared with a separately written Hermite formula, with a
 * clamped twin curve or with worked numbers. Evaluate and EvaluateClamped keep separate caches,
 * and a cache whose start time is infinity holds nothing, so the checks read that time to tell
 * whether a call filled, reused or invalidated it. The order of calls on one curve therefore
 * matters: an earlier evaluation decides what a later cache check finds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Core/Files/TempFolder.h"
#include "Player/Serialize/SerializeTestSupport.h"
#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Player/Assets/AnimationCurve.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

namespace
{
// Infinity has several roles below: as a slope it marks a stepped segment, as a cache's start time
// it means an empty cache, and as a cache's end time it means that the constant part never ends.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Script wrap-mode numbers.
constexpr int kPingPong = 4, kRepeat = 2, kClamp = 1;

// Slopes default to zero, so keys given only a time and a value are joined by a smoothstep and not
// by a straight line.
Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// The modes are the script numbers and not the stored ones: repeat is 2 here but 1 in the
// serialized bytes. An empty list passes an empty pointer range and gives a curve without keys.
AnimationCurve MakeCurve(const std::vector<Keyframe>& keys, int preMode = kClamp, int postMode = kClamp)
{
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    curve.SetPreWrapMode(preMode);
    curve.SetPostWrapMode(postMode);
    return curve;
}

// The cubic Hermite segment between two keys, written out independently of the curve's
// power-form caches.
float Hermite(const Keyframe& a, const Keyframe& b, float t)
{
    // Slopes are per unit of time while the basis functions run over u from 0 to 1, hence the
    // factor dx on both tangent terms. Between Key(1, 2, -1, -1) and Key(3, 1, 0.5, 0.5) at time
    // 2: dx = 2, u = 0.5, and the sum is 1 - 0.25 + 0.5 - 0.125 = 1.125. The two times must
    // differ.
    const float dx = b.time - a.time;
    const float u = (t - a.time) / dx;
    const float h00 = 2 * u * u * u - 3 * u * u + 1, h10 = u * u * u - 2 * u * u + u;
    const float h01 = -2 * u * u * u + 3 * u * u, h11 = u * u * u - u * u;
    return h00 * a.value + h10 * dx * a.outSlope + h01 * b.value + h11 * dx * b.inSlope;
}

// The segments have lengths 1, 2 and 1 and mostly non-zero slopes, so a mistake in scaling by the
// segment length shows up in the middle one.
const std::vector<Keyframe> kWave = {Key(0, 0, 0, 1), Key(1, 2, -1, -1), Key(3, 1, 0.5f, 0.5f),
                                     Key(4, 3, 2, 0)};
} // namespace

TEST(AnimationCurve, EvaluatesTheHermiteSegmentsAtEveryTimeWithAndWithoutCache)
{
    AnimationCurve curve = MakeCurve(kWave);
    // Ping-pong leaves times between the first and last key as they are, so this curve must give
    // the same values as the clamped one although a wrap mode is set.
    AnimationCurve uncached = MakeCurve(kWave, kPingPong, kPingPong);
    // Forwards, backwards and jumping: the local search and the binary search both run.
    const float times[] = {0.0f,  0.1f, 0.5f, 0.99f, 1.0f,  1.7f, 2.9f,  3.0f,  3.5f,
                           3.99f, 2.2f, 0.3f, 3.9f,  0.05f, 1.5f, 1.25f, 0.75f, 2.5f};
    for (float t : times)
    {
        // A time exactly on an inner key belongs to the segment that starts there. The bound stops
        // at the last segment, index 2 for four keys, so segment + 1 stays a valid key.
        size_t segment = 0;
        while (segment + 2 < kWave.size() && t >= kWave[segment + 1].time)
            ++segment;
        const float expected = Hermite(kWave[segment], kWave[segment + 1], t);
        EXPECT_NEAR(curve.Evaluate(t), expected, 1e-4f) << "time " << t;
        EXPECT_NEAR(curve.EvaluateClamped(t), expected, 1e-4f) << "time " << t;
        EXPECT_NEAR(uncached.EvaluateWithoutCache(t), expected, 1e-4f) << "time " << t;
    }
    EXPECT_FLOAT_EQ(curve.Evaluate(4.0f), 3.0f);
    // Smoothstep between flat keys.
    AnimationCurve flat = MakeCurve({Key(0, 0), Key(1, 1)});
    // 3 * 0.25^2 - 2 * 0.25^3 = 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(flat.Evaluate(0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(flat.Evaluate(0.5f), 0.5f);
}

// With fewer than two keys there is no segment, so neither the wrap mode nor the time matters: the
// answer is 0 without keys and the key's value with one, whatever its slopes.
TEST(AnimationCurve, NoKeysAndOneKey)
{
    for (int mode : {kPingPong, kRepeat, kClamp})
    {
        AnimationCurve empty = MakeCurve({}, mode, mode);
        AnimationCurve single = MakeCurve({Key(2, 7, 3, 3)}, mode, mode);
        for (float t : {-100.0f, 0.0f, 2.0f, 2.5f, 1e6f})
        {
            EXPECT_EQ(empty.Evaluate(t), 0.0f);
            EXPECT_EQ(empty.EvaluateClamped(t), 0.0f);
            EXPECT_EQ(single.Evaluate(t), 7.0f);
            EXPECT_EQ(single.EvaluateClamped(t), 7.0f);
            EXPECT_EQ(single.EvaluateWithoutCache(t), 7.0f);
        }
        // Even not-a-number gives the constant here, unlike on curves with two keys, where it
        // comes through to the result.
        EXPECT_EQ(single.Evaluate(kNaN), 7.0f);
        EXPECT_EQ(empty.Evaluate(kNaN), 0.0f);
        EXPECT_EQ(single.GetCache().time, kInf) << "one key leaves the cache alone";
    }
    AnimationCurve empty;
    // An empty curve reports a reversed range, start above end, which no real set of sorted keys
    // can produce.
    EXPECT_EQ(empty.GetRange(), std::make_pair(kInf, -kInf));
    EXPECT_EQ(empty.GetPreWrapMode(), 8);
    EXPECT_EQ(empty.FindIndex(0.0f), -1);
    EXPECT_EQ(empty.FindIndex(0, 0.0f), -1);
    // Without keys a rotation curve gives four zeros and not the identity rotation, so its result
    // is no usable rotation.
    EXPECT_EQ(AnimationCurveQuaternion().EvaluateClamped(1.0f), Quaternionf(0, 0, 0, 0));
}

// Outside the keys a clamped curve is constant, and Evaluate caches that constant as an interval
// of its own. The expected bounds show how far each interval reaches.
TEST(AnimationCurve, ClampBuildsConstantCachesAtBothEnds)
{
    AnimationCurve curve = MakeCurve({Key(1, 5), Key(2, 9)});
    EXPECT_EQ(curve.Evaluate(1.0f - 5.0f), 5.0f);
    // The constant before the first key is cached from 1000 before the asked time up to that key:
    // asking for -4 gives -1004 to 1.
    EXPECT_FLOAT_EQ(curve.GetCache().time, 1.0f - 1005.0f);
    EXPECT_EQ(curve.GetCache().timeEnd, 1.0f);
    // 0.999 lies inside the cached interval. A rebuilt cache would start at 0.999 - 1000 =
    // -999.001, so the unchanged start time proves that it was reused.
    EXPECT_EQ(curve.Evaluate(0.999f), 5.0f);
    EXPECT_FLOAT_EQ(curve.GetCache().time, 1.0f - 1005.0f) << "answered from the cache";

    // The last key's own time already belongs to the constant after it, whose interval is
    // open-ended.
    EXPECT_EQ(curve.Evaluate(2.0f), 9.0f);
    EXPECT_EQ(curve.GetCache().time, 2.0f);
    EXPECT_EQ(curve.GetCache().timeEnd, kInf);
    // The clamped evaluation reaches the last value through a zero-length segment.
    EXPECT_EQ(curve.EvaluateClamped(2.0f), 9.0f);
    EXPECT_EQ(curve.GetClampCache().index, 1);
    EXPECT_EQ(curve.GetClampCache().time, curve.GetClampCache().timeEnd);
    EXPECT_EQ(curve.EvaluateClamped(-3.0f), 5.0f);
    EXPECT_EQ(curve.EvaluateClamped(30.0f), 9.0f);
}

// The repeat cache holds the segment moved to the period that was asked for, so later times can be
// compared with it before any wrapping.
TEST(AnimationCurve, RepeatCachesTheSegmentCopyOfItsPeriod)
{
    AnimationCurve curve = MakeCurve({Key(0, 0, 0, 1), Key(1, 2, -1, 0)}, kRepeat, kRepeat);
    AnimationCurve plain = MakeCurve({Key(0, 0, 0, 1), Key(1, 2, -1, 0)});
    // The keys span a period of 1, so 2.25 wraps to 0.25 and the cached copy covers 2 to 3. The
    // next time, 2.5, falls in the same copy.
    EXPECT_FLOAT_EQ(curve.Evaluate(2.25f), plain.Evaluate(0.25f));
    EXPECT_EQ(curve.GetCache().time, 2.0f);
    EXPECT_EQ(curve.GetCache().timeEnd, 3.0f);
    const float cachedD = curve.GetCache().coeff[3];
    EXPECT_FLOAT_EQ(curve.Evaluate(2.5f), plain.Evaluate(0.5f));
    EXPECT_EQ(curve.GetCache().time, 2.0f);
    EXPECT_EQ(curve.GetCache().coeff[3], cachedD);
    // Wrapping goes downwards for negative times too: -0.75 lies 0.25 into the copy that starts at
    // -1.
    EXPECT_FLOAT_EQ(curve.Evaluate(-0.75f), plain.Evaluate(0.25f));
    EXPECT_EQ(curve.GetCache().time, -1.0f);
    // The uncached path wraps the same way.
    EXPECT_NEAR(curve.EvaluateWithoutCache(7.5f), plain.Evaluate(0.5f), 1e-5f);
}

TEST(AnimationCurve, PingPongMirrorsAndLeavesTheCache)
{
    AnimationCurve curve = MakeCurve({Key(0, 0, 0, 1), Key(1, 2, -1, 0)}, kPingPong, kPingPong);
    AnimationCurve plain = MakeCurve({Key(0, 0, 0, 1), Key(1, 2, -1, 0)});
    EXPECT_NEAR(curve.Evaluate(1.25f), plain.Evaluate(0.75f), 1e-5f);
    EXPECT_NEAR(curve.Evaluate(-0.25f), plain.Evaluate(0.25f), 1e-5f);
    EXPECT_NEAR(curve.Evaluate(2.25f), plain.Evaluate(0.25f), 1e-5f);
    // Still infinity after three evaluations: these wrapped times were answered without filling
    // the cache.
    EXPECT_EQ(curve.GetCache().time, kInf);
    EXPECT_EQ(curve.WrapTime(1.25f), 0.75f);
    EXPECT_EQ(curve.WrapTime(-0.25f), 0.25f);
}

TEST(AnimationCurve, VectorAndRotationCurvesWrapAsFloatCurvesDo)
{
    AnimationCurveVector3 vector;
    KeyframeTpl<Vector3f> v0(0, Vector3f(0, 0, 0)), v1(1, Vector3f(2, 4, 6));
    // Slopes equal to the value difference over a segment of length 1 make the curve a straight
    // line, so a quarter of the way gives a quarter of the end value.
    v0.inSlope = v0.outSlope = v1.inSlope = v1.outSlope = Vector3f(2, 4, 6);
    vector.AddKey(v0);
    vector.AddKey(v1);
    vector.SetPostWrapMode(kRepeat);
    vector.SetPreWrapMode(kPingPong);
    // The part after the keys repeats, 1.25 to 0.25, so z = 6 * 0.25 = 1.5. The part before them
    // mirrors, -0.25 to 0.25, so y = 4 * 0.25 = 1. Only the clamped call ignores both modes and
    // gives the last value.
    EXPECT_NEAR(vector.Evaluate(1.25f).z, 1.5f, 1e-5f);
    EXPECT_NEAR(vector.Evaluate(-0.25f).y, 1.0f, 1e-5f);
    EXPECT_NEAR(vector.EvaluateClamped(1.25f).x, 2.0f, 1e-5f);

    AnimationCurveQuaternion rotation;
    KeyframeTpl<Quaternionf> q0(0, Quaternionf(0, 0, 0, 1)), q1(1, Quaternionf(0, 0, 1, 0));
    // The slope is q1 - q0, so the components change linearly and z equals the time within the
    // segment.
    q0.inSlope = q0.outSlope = q1.inSlope = q1.outSlope = Quaternionf(0, 0, 1, -1);
    rotation.AddKey(q0);
    rotation.AddKey(q1);
    rotation.SetPostWrapMode(kPingPong);
    // 1.75 mirrors to 0.25. Further down, 4.0 is two full periods of 2 and lands on the first key,
    // where w is 1.
    EXPECT_NEAR(rotation.Evaluate(1.75f).z, rotation.EvaluateClamped(0.25f).z, 1e-5f);
    EXPECT_NEAR(rotation.Evaluate(1.75f).z, 0.25f, 1e-5f);
    EXPECT_NEAR(rotation.Evaluate(4.0f).w, 1.0f, 1e-5f);
}

// The first two keys are 0.00001 apart, but the coefficients are computed as if the distance were
// 0.0001. For flat keys going from 0 to 1 the cubic term is -2 / dx^3, about -2e12; the real
// distance would make it a thousand times larger.
TEST(AnimationCurve, NearlyCoincidentKeysUseTheMinimumSegmentLength)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(0.00001f, 1), Key(1, 1)});
    curve.Evaluate(0.000005f);
    const float dx = 0.0001f;
    EXPECT_FLOAT_EQ(curve.GetCache().coeff[0], -2.0f / (dx * dx * dx));
    EXPECT_FLOAT_EQ(curve.GetCache().coeff[1], 3.0f / (dx * dx));
}

TEST(AnimationCurve, EqualTimesAndNotANumberStayInBounds)
{
    // Keys sharing one time have no length to wrap over: every mode gives one of the keys'
    // values (which one at that time depends on the search hint), never not-a-number.
    for (int mode : {kPingPong, kRepeat, kClamp})
    {
        AnimationCurve curve = MakeCurve({Key(1, 4), Key(1, 6)}, mode, mode);
        // Time 1.0 comes twice on purpose: the calls between may leave another search hint, and
        // either key's value is accepted.
        for (float t : {0.0f, 1.0f, 2.5f, 1.0f, -7.0f})
        {
            const float value = curve.Evaluate(t);
            EXPECT_TRUE(value == 4.0f || value == 6.0f) << "mode " << mode << " time " << t << ": " << value;
            const float clamped = curve.EvaluateClamped(t);
            EXPECT_TRUE(clamped == 4.0f || clamped == 6.0f) << "mode " << mode << " time " << t;
        }
        // Not-a-number stays not-a-number.
        EXPECT_TRUE(std::isnan(curve.Evaluate(kNaN)));
        EXPECT_TRUE(std::isnan(curve.EvaluateClamped(kNaN)));
    }
    // A wrapped time far from the keys.
    AnimationCurve repeat = MakeCurve(kWave, kRepeat, kRepeat);
    // Only finiteness is asked for, because a float this large has lost the position within the
    // period. Near 4e7 neighbouring floats are 4 apart, so 3.9999999e7 is stored as 4e7, exactly a
    // multiple of the period of 4.
    EXPECT_TRUE(std::isfinite(repeat.Evaluate(-1e7f)));
    EXPECT_TRUE(std::isfinite(repeat.Evaluate(3.9999999e7f)));
    // Keys read from a file may be out of order: sampling stays inside the keys.
    AnimationCurve unsorted = MakeCurve({Key(3, 1), Key(1, 2), Key(2, 3)}, kRepeat, kPingPong);
    for (float t : {0.0f, 1.5f, 2.5f, 5.0f, kNaN})
    {
        // The results are dropped: no particular value is expected from unsorted keys, and the
        // calls only have to return.
        unsorted.Evaluate(t);
        unsorted.EvaluateClamped(t);
    }
}

// A positive infinite slope on either side of a segment, the left key's outSlope or the right
// key's inSlope, makes the segment hold the left key's value up to the next key.
TEST(AnimationCurve, SteppedTangents)
{
    AnimationCurve curve =
        MakeCurve({Key(0, 1, 0, kInf), Key(1, 5), Key(2, 3, kInf, 0)}, kPingPong, kPingPong);
    // The first segment is stepped by key 0's outSlope and the second by key 2's inSlope, so both
    // ways are covered: 1 is held up to time 1, then 5 up to time 2.
    EXPECT_EQ(curve.Evaluate(0.5f), 1.0f);
    EXPECT_EQ(curve.Evaluate(1.5f), 5.0f);
    EXPECT_EQ(curve.EvaluateClamped(0.7f), 1.0f);
    EXPECT_EQ(curve.EvaluateWithoutCache(2.5f), 5.0f) << "ping-pong back into the stepped segment";
    // A negative infinity is no step.
    AnimationCurve notStepped = MakeCurve({Key(0, 1, 0, -kInf), Key(1, 5)});
    // Only the held value is ruled out, since an infinite slope in the ordinary arithmetic gives
    // no useful number to expect.
    EXPECT_NE(notStepped.Evaluate(0.5f), 1.0f);

    AnimationCurveVector3 vector;
    KeyframeTpl<Vector3f> a(0, Vector3f(1, 1, 1)), b(1, Vector3f(3, 3, 3));
    // Vectors step component by component: y holds 1 while x and z pass through 2, halfway between
    // 1 and 3.
    a.outSlope.y = kInf;
    vector.AddKey(a);
    vector.AddKey(b);
    const Vector3f v = vector.EvaluateClamped(0.5f);
    EXPECT_FLOAT_EQ(v.x, 2.0f);
    EXPECT_EQ(v.y, 1.0f);
    EXPECT_FLOAT_EQ(v.z, 2.0f);

    AnimationCurveQuaternion rotation;
    KeyframeTpl<Quaternionf> q0(0, Quaternionf(0, 0, 0, 1)), q1(1, Quaternionf(1, 0, 0, 0));
    // Rotations step as a whole: one infinite component is enough to hold all four at the left
    // key's value, as a mix of held and moving components would be no sensible rotation.
    q1.inSlope.z = kInf;
    rotation.AddKey(q0);
    rotation.AddKey(q1);
    EXPECT_EQ(rotation.EvaluateClamped(0.5f), Quaternionf(0, 0, 0, 1));
    q1.inSlope.z = 0;
    // The range is half-open, so this removes index 1 alone. The key has to go first, because
    // AddKey refuses a time that is already taken.
    rotation.RemoveKeys(1, 2);
    rotation.AddKey(q1);
    const Quaternionf halfway = rotation.EvaluateClamped(0.5f);
    EXPECT_FLOAT_EQ(halfway.x, 0.5f);
    EXPECT_FLOAT_EQ(halfway.w, 0.5f) << "not renormalised";
}

// AddKey keeps the keys sorted by time and returns the new key's index. A time already present
// returns -1 and leaves the old value in place.
TEST(AnimationCurve, AddAndRemoveKeys)
{
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(Key(1, 10)), 0);
    EXPECT_EQ(curve.AddKey(Key(3, 30)), 1);
    EXPECT_EQ(curve.AddKey(Key(2, 20)), 1);
    EXPECT_EQ(curve.AddKey(Key(0, 0)), 0);
    EXPECT_EQ(curve.AddKey(Key(4, 40)), 4);
    // Fills the cache, so that the check after the refused insertion has something to see cleared.
    curve.Evaluate(2.5f);
    EXPECT_EQ(curve.AddKey(Key(2, 99)), -1);
    EXPECT_EQ(curve.GetCache().time, kInf) << "invalidated even when nothing was inserted";
    ASSERT_EQ(curve.GetKeyCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(curve.GetKey(i).value, 10.0f * i);

    curve.EvaluateClamped(1.5f);
    // The range is half-open and the result is the number of keys left, not the number removed:
    // five keys without indices 1 and 2 leave 3.
    EXPECT_EQ(curve.RemoveKeys(1, 3), 3);
    EXPECT_EQ(curve.GetClampCache().time, kInf);
    EXPECT_EQ(curve.GetKey(1).value, 30.0f);
    EXPECT_EQ(curve.GetRange(), std::make_pair(0.0f, 4.0f));
    // Ends outside the keys are clamped: 2 to 100 removes only the last of three keys, and -5 to 1
    // removes only the first of the two left.
    EXPECT_EQ(curve.RemoveKeys(2, 100), 2);
    EXPECT_EQ(curve.RemoveKeys(-5, 1), 1);
    EXPECT_EQ(curve.GetKey(0).value, 30.0f);
}

// Only repeat (2) and ping-pong (4) survive being written. Everything else, clamp's own 1 and
// unknown numbers included, reads back as 8, so code that compares modes must not expect its 1
// back.
TEST(AnimationCurve, WrapModesAsScriptsSeeThem)
{
    const std::pair<int, int> table[] = {{2, 2}, {4, 4}, {1, 8}, {0, 8}, {8, 8}, {3, 8}, {-1, 8}};
    for (auto [written, read] : table)
    {
        AnimationCurveVector3 curve;
        curve.SetPreWrapMode(written);
        curve.SetPostWrapMode(written);
        EXPECT_EQ(curve.GetPreWrapMode(), read) << written;
        EXPECT_EQ(curve.GetPostWrapMode(), read) << written;
    }
}

TEST(AnimationCurve, FindIndexWithAndWithoutHint)
{
    AnimationCurve curve =
        MakeCurve({Key(0, 0), Key(1, 0), Key(2, 0), Key(3, 0), Key(4, 0), Key(5, 0), Key(6, 0)});
    // Without a hint the ends are excluded and a time on an inner key belongs to the segment
    // before it: 1 gives segment 0, while 0 and 6 give -1.
    const std::pair<float, int> plain[] = {{-1, -1},  {0, -1},   {0.5f, 0}, {1, 0},
                                           {1.5f, 1}, {5.5f, 5}, {6, -1},   {7, -1}};
    for (auto [time, index] : plain)
        EXPECT_EQ(curve.FindIndex(time), index) << time;
    struct Case
    {
        int hint;
        float time;
        int index;
    };
    // The hint is only where the search starts. Segments several steps away are still found, and
    // hints that name no segment, such as -1 or 99, do no harm. Past the last key this version
    // gives the last segment, 5, where the one without a hint gives -1.
    const Case hinted[] = {{1, 1.5f, 1}, {1, 3.5f, 3},  {1, 4.5f, 4}, {4, 3.5f, 3}, {4, 1.5f, 1},
                           {4, 0.5f, 0}, {-1, 2.5f, 2}, {5, 5.5f, 5}, {6, 9, 5},    {99, 2.5f, 2}};
    for (const Case& c : hinted)
        EXPECT_EQ(curve.FindIndex(c.hint, c.time), c.index) << c.hint << " " << c.time;
}

// Multiplying the times by 10 keeps the shape only if the slopes are divided by 10 as well;
// otherwise the tangent terms, slope times segment length, would grow tenfold.
TEST(AnimationCurve, ScaleTimeStretchesTheShape)
{
    AnimationCurve unit = MakeCurve(kWave);
    AnimationCurve stretched = MakeCurve(kWave);
    stretched.ScaleTime(10.0f);
    EXPECT_EQ(stretched.GetRange(), std::make_pair(0.0f, 40.0f));
    for (float t : {0.5f, 1.5f, 3.25f})
        EXPECT_NEAR(stretched.Evaluate(t * 10.0f), unit.Evaluate(t), 1e-4f);
}

TEST(AnimationCurve, BinaryRoundTripAndTypeTree)
{
    AnimationCurve curve = MakeCurve(kWave, kRepeat, kPingPong);
    // The cache is filled before writing, so the exact size below also shows that no cache data
    // goes into the stream.
    curve.Evaluate(1.5f);
    dynamic_array<uint8_t> bytes = WriteToBytes(curve);
    // Count, four keys of four floats, then both modes as stored (repeat 1, ping-pong 0).
    ASSERT_EQ(bytes.size(), 4u + 4 * 16 + 8);
    int32_t count, pre, post;
    float second[4];
    memcpy(&count, bytes.data(), 4);
    // Skips the 4-byte count and the first 16-byte key. The modes follow the four keys, at 4 + 4 *
    // 16 = 68 and at 72.
    memcpy(second, bytes.data() + 4 + 16, 16);
    memcpy(&pre, bytes.data() + 68, 4);
    memcpy(&post, bytes.data() + 72, 4);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(second[0], 1.0f);
    EXPECT_EQ(second[1], 2.0f);
    EXPECT_EQ(second[2], -1.0f);
    EXPECT_EQ(pre, 1);
    EXPECT_EQ(post, 0);

    AnimationCurve read = MakeCurve(kWave);
    // Fills the cache with the old curve's segment. Reading has to drop it, or the new keys would
    // be sampled with old coefficients.
    read.Evaluate(0.5f);
    EXPECT_EQ(ReadFromBytes(read, bytes), bytes.size());
    EXPECT_EQ(read.GetCache().time, kInf);
    // The stored 1 and 0 are turned back into the script numbers 2 and 4.
    EXPECT_EQ(read.GetPreWrapMode(), 2);
    EXPECT_EQ(read.GetPostWrapMode(), 4);
    for (float t : {-0.5f, 0.5f, 2.5f, 4.5f})
        EXPECT_EQ(read.Evaluate(t), MakeCurve(kWave, kRepeat, kPingPong).Evaluate(t));

    AnimationCurveQuaternion rotation;
    KeyframeTpl<Quaternionf> key(0.5f, Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    key.outSlope = Quaternionf(1, 2, 3, 4);
    rotation.AddKey(key);
    dynamic_array<uint8_t> rotationBytes = WriteToBytes(rotation);
    // One rotation key takes 52 bytes: 4 for the time and 16 each for the value and the two
    // slopes.
    EXPECT_EQ(rotationBytes.size(), 4u + 52 + 8);
    AnimationCurveQuaternion rotationRead;
    ReadFromBytes(rotationRead, rotationBytes);
    ASSERT_EQ(rotationRead.GetKeyCount(), 1);
    EXPECT_EQ(rotationRead.GetKey(0).value, key.value);
    EXPECT_EQ(rotationRead.GetKey(0).outSlope, key.outSlope);

    AnimationCurveVector3 vector;
    TypeTree tree;
    // The transfer describes the layout as a tree of named types. The vector curve and its keys
    // carry the same type names as the float curve, and only the type of the value and slopes
    // tells them apart.
    TypeTreeTransfer transfer(0, tree, &vector, sizeof(vector));
    transfer.Transfer(vector, "Base");
    EXPECT_EQ(tree.m_Type, "AnimationCurve");
    EXPECT_EQ(tree.m_Version, 2);
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_Curve")->m_Type, "vector");
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_Curve.Array.data")->m_Type, "Keyframe");
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_Curve.Array.data.inSlope")->m_Type, "Vector3f");
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_Curve.Array.data.time")->m_Type, "float");
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_PostInfinity")->m_Type, "int");
}

TEST(AnimationCurve, TruncatedDataReadsAsAnEmptyCurve)
{
    LogCapture log;
    // The count reads as 0x0FFFFFFF, over 268 million keys, with only four bytes behind it. The
    // curve starts with four keys, so a result of zero shows that the old ones were not kept
    // either.
    dynamic_array<uint8_t> bytes = BytesOf({0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0});
    AnimationCurve curve = MakeCurve(kWave);
    ReadFromBytes(curve, bytes);
    EXPECT_EQ(curve.GetKeyCount(), 0);
    EXPECT_EQ(curve.Evaluate(1.0f), 0.0f);
}

namespace
{
std::vector<float> Times(const AnimationCurve& curve)
{
    std::vector<float> times;
    for (const Keyframe& key : curve.GetKeys())
        times.push_back(key.time);
    return times;
}

// A quaternion and its negation stand for the same rotation, but interpolating componentwise
// between them passes through zero.
Quaternionf Negated(const Quaternionf& q)
{
    return Quaternionf(-q.x, -q.y, -q.z, -q.w);
}
} // namespace

// With an active resource image the stream holds only a count and a byte offset where the keys
// would be, and the keys come from the image. The wrap modes still follow in the stream.
TEST(AnimationCurve, KeysReadFromTheActiveResourceImageEndIt)
{
    // The image: 16 bytes of something else, then two keys.
    const std::vector<Keyframe> keys = {Key(0.5f, 1.0f, 2.0f, 3.0f), Key(1.5f, -1.0f, 0.0f, kInf)};
    std::vector<uint8_t> imageBytes(16, 0xAB);
    imageBytes.resize(16 + 2 * sizeof(Keyframe));
    // The keys are copied as raw memory, so the image must have exactly the in-memory layout of
    // Keyframe. The 16 bytes in front make a wrong or ignored offset visible.
    memcpy(imageBytes.data() + 16, keys.data(), 2 * sizeof(Keyframe));
    TempFolder temp;
    const std::string path = temp / "curves.res";
    ASSERT_TRUE(WriteWholeFile(imageBytes.data(), imageBytes.size(), path));
    ResourceImage image(path, false);

    // The image is 48 bytes long. Offset 32 starts at the second key, and three keys from offset
    // 16 would need 64 bytes, so that case is reported and gives no keys.
    const struct
    {
        uint8_t count, offset;
        std::vector<float> times;
        bool reported;
    } cases[] = {{2, 16, {0.5f, 1.5f}, false}, {1, 32, {1.5f}, false}, {3, 16, {}, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.count));
        LogCapture log;
        // Count and offset, then both wrap modes (repeat 1, ping-pong 0) in the stream itself.
        dynamic_array<uint8_t> bytes = BytesOf({c.count, 0, 0, 0, c.offset, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
        MemoryCacheReader source(bytes);
        BinaryReadTransfer read(0);
        read.GetReader().Begin(source, 0, source.GetLength());
        read.GetReader().SetActiveResourceImage(&image);
        AnimationCurve curve = MakeCurve(kWave);
        curve.Transfer(read);
        // Reading one curve uses the image up: the reader has let go of it afterwards, in the
        // failing case too.
        EXPECT_EQ(read.GetReader().GetActiveResourceImage(), nullptr);
        // All four 4-byte numbers were consumed, so what follows in the stream stays aligned even
        // if the keys could not be loaded.
        EXPECT_EQ(read.GetReader().End(), 16u);
        EXPECT_EQ(Times(curve), c.times);
        EXPECT_EQ(curve.GetPreWrapMode(), 2);
        EXPECT_EQ(curve.GetPostWrapMode(), 4);
        EXPECT_EQ(log.Saw("Resource image for 'MemoryStream' couldn't be loaded!"), c.reported);
    }
}

TEST(AnimationCurveEditing, AddKeySmoothedSmoothsTheNewKeyAndItsNeighbours)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1)});
    // The keys become (0, 0), (0.5, 2) and (1, 1). End keys take the quotient to their one
    // neighbour, 2 / 0.5 = 4 and -1 / 0.5 = -2, and the middle key takes the average, (4 - 2) / 2
    // = 1.
    EXPECT_EQ(curve.AddKeySmoothed(0.5f, 2), 1);
    const float slopes[] = {4, 1, -2};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(curve.GetKey(i).inSlope, slopes[i]) << i;
        EXPECT_FLOAT_EQ(curve.GetKey(i).outSlope, slopes[i]) << i;
    }
    // A taken time is refused as in AddKey: no key is added and the value there stays 1.
    EXPECT_EQ(curve.AddKeySmoothed(1, 7), -1);
    EXPECT_EQ(curve.GetKeyCount(), 3);
    EXPECT_FLOAT_EQ(curve.GetKey(2).value, 1);
}

TEST(AnimationCurveEditing, SmoothingNeverDividesByAZeroTimeStep)
{
    // Two keys at one time (scripts may set such keys): every slope stays finite.
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1), Key(1, 3)});
    for (int i = 0; i < 3; ++i)
    {
        curve.SmoothTangents(i, 0);
        curve.SmoothTangentsLooped(i, 0);
        EXPECT_TRUE(std::isfinite(curve.GetKey(i).inSlope)) << i;
    }
    // End keys close to their neighbour keep the plain difference quotient.
    AnimationCurve close = MakeCurve({Key(0, 0), Key(0.000005f, 1), Key(1, 2)});
    close.SmoothTangents(0, 0);
    // The result is 200000, so closeness alone does not flatten an end slope; only a time
    // difference of zero has to be avoided.
    EXPECT_FLOAT_EQ(close.GetKey(0).inSlope, 1 / 0.000005f);
    close = MakeCurve({Key(0, 0), Key(1 - 0.000005f, 1), Key(1, 2)});
    close.SmoothTangents(2, 0);
    // The expected value repeats the float subtraction, because 1 - 0.000005 is rounded when
    // stored and the remaining distance is not exactly 0.000005.
    EXPECT_FLOAT_EQ(close.GetKey(2).outSlope, 1 / (1 - (1 - 0.000005f)));
    AnimationCurve single = MakeCurve({Key(0, 5, 9, 9)});
    single.SmoothTangentsLooped(0, 0);
    single.SmoothTangents(0, 0);
    EXPECT_EQ(single.GetKey(0).inSlope, 9.0f) << "fewer than two keys: nothing";
}

// A target time on or almost on another key, such as 1.999995 next to 2, is refused but the new
// value is still taken, so the key stays at 1 with value 7. A free time re-sorts the key, and the
// result is its new index.
TEST(AnimationCurveEditing, MoveKeyKeepsKeysApartAndNeverLosesOne)
{
    struct Case
    {
        const char* name;
        float newTime;
        int index;
        std::vector<float> times;
    } cases[] = {
        {"between two keys", 1.5f, 1, {0, 1.5f, 2}},
        {"next to a key keeps its time", 1.999995f, 1, {0, 1, 2}},
        {"onto the first key's time", 0, 1, {0, 1, 2}},
        {"onto the last key's time", 2, 1, {0, 1, 2}},
        {"past the last key", 5, 2, {0, 2, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1), Key(2, 2)});
        EXPECT_EQ(curve.MoveKey(1, Key(c.newTime, 7)), c.index);
        EXPECT_EQ(Times(curve), c.times);
        EXPECT_EQ(curve.GetKey(c.index).value, 7.0f);
    }
    AnimationCurve curve = MakeCurve({Key(0, 0)});
    // An index without a key gives -1.
    EXPECT_EQ(curve.MoveKey(3, Key(1, 1)), -1);
}

TEST(AnimationCurveEditing, FindNearestKeyAndInterpolateKey)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1), Key(3, 0)});
    // Ties go to the earlier key: 0.5 is as far from 0 as from 1 and gives index 0, and 2 lies
    // midway between 1 and 3 and gives index 1.
    const std::pair<float, int> nearest[] = {{-1, 0}, {0.5f, 0}, {0.6f, 1}, {2, 1}, {2.1f, 2}, {9, 2}};
    for (const auto& [time, index] : nearest)
        EXPECT_EQ(curve.FindNearestKey(time), index) << time;
    EXPECT_EQ(AnimationCurve().FindNearestKey(1), -1);

    // The slope is the curve's derivative at that time: halfway through a unit smoothstep it is 6
    // * 0.5 * 0.5 = 1.5. Just outside the segment the nearer key's value comes with slope 0.
    // Slopes are limited to 5729578, which the last row reaches because 1.5 / 1e-7 would be 15
    // million.
    struct Case
    {
        const char* name;
        Keyframe k0, k1;
        float time;
        float value, slope;
    } cases[] = {
        {"hermite middle", Key(0, 0), Key(1, 1), 0.5f, 0.5f, 1.5f},
        {"linear tangents", Key(0, 0, 2, 2), Key(2, 4, 2, 2), 0.5f, 1, 2},
        {"just before the segment", Key(0, 3, 5, 5), Key(1, 1, 5, 5), -0.001f, 3, 0},
        {"just after the segment", Key(0, 3, 5, 5), Key(1, 1, 5, 5), 1.001f, 1, 0},
        {"stepped", Key(0, 3, 0, kInf), Key(1, 1), 0.5f, 3, kInf},
        {"two keys at one time", Key(1, 3, 1, 1), Key(1, 8, 1, 1), 1, 3, 5729578},
        // Shorter than the slope's limit but a segment all the same: its middle is its middle.
        {"a tenth of a microsecond", Key(0, 0), Key(1e-7f, 1), 0.5e-7f, 0.5f, 5729578},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Keyframe key = AnimationCurve::InterpolateKey(c.k0, c.k1, c.time);
        EXPECT_EQ(key.time, c.time);
        EXPECT_NEAR(key.value, c.value, 1e-5f);
        EXPECT_EQ(key.inSlope, key.outSlope);
        // Infinity minus infinity is not a number, so a stepped slope is compared directly and not
        // by its difference.
        if (std::isinf(c.slope))
            EXPECT_EQ(key.inSlope, c.slope);
        else
            EXPECT_NEAR(key.inSlope, c.slope, 1e-4f);
    }
}

TEST(AnimationCurveEditing, CutRange)
{
    // The source is the line value = time with slope 1, so a cut key's value tells which source
    // time it came from.
    const AnimationCurve source = MakeCurve({Key(0, 0, 1, 1), Key(1, 1, 1, 1), Key(2, 2, 1, 1)});
    // Times are shifted by the begin that was asked for. Cutting from 0.0005 takes the real key at
    // 0, which lands at -0.0005. Cutting from -1 starts at the first key, time 0, which lands at
    // 1. A range shorter than 0.001 is refused.
    struct Case
    {
        const char* name;
        float begin, end;
        std::vector<float> times, values;
    } cases[] = {
        {"interpolated, copied, interpolated", 0.5f, 1.5f, {0, 0.5f, 1}, {0.5f, 1, 1.5f}},
        {"keys near the ends are taken", 0.0005f, 1.9995f, {-0.0005f, 0.9995f, 1.9995f}, {0, 1, 2}},
        {"clamped to the keys, shifted by the asked begin", -1, 0.5f, {1, 1.5f}, {0, 0.5f}},
        {"shorter than 0.001", 0.5f, 0.5009f, {}, {}},
        {"reversed", 1.5f, 0.5f, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The key at 9 shows both outcomes: a refused cut leaves it alone, and a successful one
        // replaces it.
        AnimationCurve cut = MakeCurve({Key(9, 9)});
        EXPECT_EQ(AnimationCurve::CutRange(source, cut, c.begin, c.end), !c.times.empty());
        if (c.times.empty())
        {
            EXPECT_EQ(Times(cut), std::vector<float>{9}) << "untouched";
            continue;
        }
        ASSERT_EQ(cut.GetKeyCount(), int(c.times.size()));
        for (size_t i = 0; i < c.times.size(); ++i)
        {
            EXPECT_NEAR(cut.GetKey(int(i)).time, c.times[i], 1e-6f) << i;
            EXPECT_NEAR(cut.GetKey(int(i)).value, c.values[i], 1e-5f) << i;
            EXPECT_NEAR(cut.GetKey(int(i)).outSlope, 1, 1e-4f) << i;
        }
    }
    AnimationCurve cut;
    EXPECT_FALSE(AnimationCurve::CutRange(MakeCurve({Key(0, 1)}), cut, 0, 1)) << "one key";
}

TEST(AnimationCurveEditing, CloseLoopAndRotationContinuity)
{
    // The loop key repeats key 0; both ends are smoothed as neighbours of each other.
    AnimationCurve curve = MakeCurve({Key(0, 0, 3, 3), Key(1, 1)});
    // Adds a key at 1.1 with key 0's value. Key 0 then leaves with slope (1 - 0) / 1 = 1, and the
    // loop key arrives with (0 - 1) / 0.1 = -10.
    curve.CloseLoop(1.1f);
    EXPECT_EQ(Times(curve), (std::vector<float>{0, 1, 1.1f}));
    EXPECT_EQ(curve.GetKey(2).value, 0.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(0).outSlope, 1);
    EXPECT_NEAR(curve.GetKey(2).inSlope, -10, 1e-3f);

    const Quaternionf q(0.5f, 0.5f, 0.5f, 0.5f);
    AnimationCurveQuaternion rotation;
    // Alternates between q and its negation: one unmoving rotation whose components jump from 0.5
    // to -0.5. EnsureContinuity has to flip keys 1 and 3 and recompute the slopes, after which
    // nothing changes along the curve.
    for (int i = 0; i < 4; ++i)
        rotation.AddKey(KeyframeTpl<Quaternionf>(float(i), i % 2 ? Negated(q) : q));
    rotation.EnsureContinuity();
    for (int i = 0; i < 4; ++i)
    {
        const KeyframeTpl<Quaternionf>& key = rotation.GetKey(i);
        EXPECT_EQ(Dot(key.value, rotation.GetKey(0).value), 1.0f) << i;
        EXPECT_EQ(key.inSlope.x, 0.0f) << i;
    }
    for (float t : {0.5f, 1.5f, 2.5f})
        EXPECT_NEAR(Dot(rotation.EvaluateClamped(t), rotation.GetKey(0).value), 1.0f, 1e-5f) << "constant";

    AnimationCurveQuaternion closing;
    closing.AddKey(KeyframeTpl<Quaternionf>(0, q));
    closing.AddKey(KeyframeTpl<Quaternionf>(1, Negated(q)));
    // Brings only the end of the curve into line: the last key's sign is flipped to agree with the
    // key before it.
    closing.EnsureLastKeyContinuity();
    EXPECT_EQ(closing.GetKey(1).value.w, q.w);
}

TEST(AnimationCurveEditing, MergeComponentIntoVectorAndRotationCurves)
{
    AnimationCurve y = MakeCurve({Key(0, 1, 2, 2), Key(1, 3, 2, 2)}, kRepeat, kPingPong);
    AnimationCurveVector3 empty;
    // The second argument selects the component, here y. An empty target gets the float curve's
    // key times, with the other components left at zero.
    AnimationCurveVector3::MergeComponent(y, 1, empty);
    ASSERT_EQ(empty.GetKeyCount(), 2);
    EXPECT_EQ(empty.GetKey(1).value.y, 3.0f);
    EXPECT_EQ(empty.GetKey(1).value.x, 0.0f);
    EXPECT_EQ(empty.GetKey(0).outSlope.y, 2.0f);
    EXPECT_EQ(empty.GetPostWrapMode(), 8) << "only component 0 takes the wrap modes";

    // Into keys of its own: a time within 0.000002 of a key is that key; the others are made by
    // interpolating; every key's component then comes from the float curve.
    AnimationCurveVector3 position;
    position.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(5, 5, 5)));
    // Source time 2 will match this key, so the merge ends with three keys and not four. Only time
    // 1 is inserted, with y about halfway between 5 and 7.
    position.AddKey(KeyframeTpl<Vector3f>(2.000001f, Vector3f(7, 7, 7)));
    AnimationCurve x = MakeCurve({Key(0, 10, 0, 0), Key(1, 20, 0, 0), Key(2, 30, 0, 0)}, kRepeat, kPingPong);
    AnimationCurveVector3::MergeComponent(x, 0, position);
    ASSERT_EQ(position.GetKeyCount(), 3);
    EXPECT_EQ(position.GetKey(1).time, 1.0f);
    EXPECT_NEAR(position.GetKey(1).value.y, 6, 1e-5f) << "interpolated in the vector curve";
    EXPECT_EQ(position.GetKey(1).value.x, 20.0f);
    EXPECT_EQ(position.GetKey(2).value.x, 30.0f) << "the key within 0.000002 takes the value there";
    EXPECT_EQ(position.GetPreWrapMode(), 2);
    EXPECT_EQ(position.GetPostWrapMode(), 4);

    // A curve of one key keeps the tolerance too.
    AnimationCurveVector3 single;
    single.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(5, 5, 5)));
    AnimationCurve near = MakeCurve({Key(0.000001f, 10, 0, 0), Key(1, 20, 0, 0)}, kRepeat, kPingPong);
    AnimationCurveVector3::MergeComponent(near, 0, single);
    // The source key at 0.000001 is taken as the existing key at 0, which keeps its own time; only
    // the key at 1 is new.
    ASSERT_EQ(single.GetKeyCount(), 2);
    EXPECT_EQ(single.GetKey(0).time, 0.0f);
    EXPECT_EQ(single.GetKey(1).value.x, 20.0f);

    AnimationCurveQuaternion rotation;
    // Component 3 of a rotation is w. The same index has no meaning for a vector, whose last
    // component is 2.
    AnimationCurveQuaternion::MergeComponent(x, 3, rotation);
    EXPECT_EQ(rotation.GetKey(2).value.w, 30.0f);
    // A component the value does not have changes nothing.
    const AnimationCurveVector3 before = position;
    AnimationCurveVector3::MergeComponent(x, 3, position);
    AnimationCurveQuaternion::MergeComponent(x, 4, rotation);
    EXPECT_EQ(position.GetKeyCount(), before.GetKeyCount());
    EXPECT_EQ(rotation.GetKeyCount(), 3);
    EXPECT_EQ(position.GetKey(0).value.z, 5.0f);
}
