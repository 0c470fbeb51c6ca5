// Compressed rotation curves: key times in 1/100 s steps from zero, values and slopes within
// their quantisation, out slopes stored only where they differ, and records that disagree with
// themselves refused.
#include <gtest/gtest.h>

#include <cmath>

#include "LogCapture.h"
#include "Runtime/Rendering/Mesh/CompressedAnimationCurve.h"

namespace
{
// Key i is a turn about y by half angle 0.3 * i, so the value stays a unit quaternion: key 2 has y
// = sin(0.6) and w = cos(0.6). For up to three keys 0.1 * i stays below 0.25, which keeps the
// slope range at -0.5 .. 0.25. An empty list gives a curve without keys.
QuaternionCurve MakeCurve(std::initializer_list<float> times, bool differentOut = false)
{
    QuaternionCurve curve;
    curve.path = "Root/Arm";
    dynamic_array<KeyframeTpl<Quaternionf>> keys;
    int i = 0;
    for (float time : times)
    {
        KeyframeTpl<Quaternionf> key(time,
                                     Quaternionf(0, std::sin(0.3f * float(i)), 0, std::cos(0.3f * float(i))));
        key.inSlope = Quaternionf(0.1f * float(i), -0.5f, 0.25f, 0);
        key.outSlope = key.inSlope;
        // One differing component in one key is enough for the curve to need its out slopes
        // stored, and 0.75 also widens the slope range to -0.5 .. 0.75.
        if (differentOut && i == 1)
            key.outSlope.w = 0.75f;
        keys.push_back(key);
        ++i;
    }
    curve.curve.Assign(keys.begin(), keys.end());
    curve.curve.SetPreWrapMode(2);
    curve.curve.SetPostWrapMode(4);
    return curve;
}

std::vector<float> Times(const QuaternionCurve& curve)
{
    std::vector<float> out;
    for (const auto& key : curve.curve.GetKeys())
        out.push_back(key.time);
    return out;
}
} // namespace

TEST(CompressedAnimationCurveTests, KeyTimesAreWholeHundredthsFromZero)
{
    // `steps` holds differences between neighbouring keys: 0, 0.5, 1.25 gives 0, 50, 75, and
    // unpacking adds them up again. The start time is not kept, so a curve over -1 .. 0 comes back
    // over 0 .. 1.
    struct Case
    {
        std::initializer_list<float> times;
        std::vector<uint32_t> steps;
        std::vector<float> unpacked;
    } cases[] = {{{0, 0.5f, 1.25f}, {0, 50, 75}, {0, 0.5f, 1.25f}},
                 {{0.004f, 0.013f}, {0, 1}, {0, 0.01f}},
                 {{-1, 0}, {0, 100}, {0, 1}},
                 {{}, {}, {}}};
    for (const Case& c : cases)
    {
        CompressedAnimationCurve packed;
        CompressedAnimationCurve::CompressQuaternionCurve(packed, MakeCurve(c.times));
        // Unpack writes m_NumItems values into memory the caller has sized. For the empty curve
        // that is no items and data() may be null, yet it must still succeed.
        std::vector<uint32_t> steps(packed.m_Times.m_NumItems);
        ASSERT_TRUE(packed.m_Times.Unpack(steps.data()));
        EXPECT_EQ(steps, c.steps);
        QuaternionCurve back;
        ASSERT_TRUE(CompressedAnimationCurve::DecompressQuaternionCurve(packed, back));
        const std::vector<float> times = Times(back);
        ASSERT_EQ(times.size(), c.unpacked.size());
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_FLOAT_EQ(times[i], c.unpacked[i]);
    }
}

TEST(CompressedAnimationCurveTests, ValuesSlopesWrapModesAndPathComeBack)
{
    CompressedAnimationCurve packed;
    CompressedAnimationCurve::CompressQuaternionCurve(packed, MakeCurve({0, 1, 2}));
    // 3 keys x 4 components: the in slopes alone, since the out slopes equal them.
    EXPECT_EQ(packed.m_Slopes.m_NumItems, 12u);
    QuaternionCurve back;
    ASSERT_TRUE(CompressedAnimationCurve::DecompressQuaternionCurve(packed, back));
    EXPECT_EQ(back.path, "Root/Arm");
    EXPECT_EQ(back.curve.GetPreWrapMode(), 2);
    EXPECT_EQ(back.curve.GetPostWrapMode(), 4);
    const auto& key = back.curve.GetKey(2);
    EXPECT_NEAR(key.value.y, std::sin(0.6f), 2.0f / 511.0f);
    EXPECT_NEAR(key.value.w, std::cos(0.6f), 2.0f / 511.0f);
    // Six bits over the slope range -0.5 .. 0.25.
    EXPECT_NEAR(key.inSlope.x, 0.2f, 0.75f / 63.0f);
    // With no out slopes stored, both come from the same packed code, so they must match exactly
    // and not just within a step.
    EXPECT_EQ(key.outSlope.x, key.inSlope.x);

    CompressedAnimationCurve different;
    CompressedAnimationCurve::CompressQuaternionCurve(different, MakeCurve({0, 1, 2}, true));
    EXPECT_EQ(different.m_Slopes.m_NumItems, 24u);
    ASSERT_TRUE(CompressedAnimationCurve::DecompressQuaternionCurve(different, back));
    // The range is now 1.25 wide, hence the larger step. The in slope's w staying near 0 shows
    // that the two sets of slopes are not mixed up.
    EXPECT_NEAR(back.curve.GetKey(1).outSlope.w, 0.75f, 1.25f / 63.0f);
    EXPECT_NEAR(back.curve.GetKey(1).inSlope.w, 0.0f, 1.25f / 63.0f);
}

TEST(CompressedAnimationCurveTests, SlopesAreQuantisedByDividingByTheirRange)
{
    // With these two slopes the reciprocal of the range codes the largest one 62; dividing by the
    // range codes it 63 and it decodes as start + 63 x range / 63.
    const float low = -1.58394158f, high = -1.56128061f;
    QuaternionCurve curve;
    dynamic_array<KeyframeTpl<Quaternionf>> keys;
    for (float slope : {low, high})
    {
        // keys.size() is read before the push, which puts the two keys at times 0 and 1.
        KeyframeTpl<Quaternionf> key(float(keys.size()), Quaternionf(0, 0, 0, 1));
        key.inSlope = key.outSlope = Quaternionf(slope, slope, slope, slope);
        keys.push_back(key);
    }
    curve.curve.Assign(keys.begin(), keys.end());
    CompressedAnimationCurve packed;
    CompressedAnimationCurve::CompressQuaternionCurve(packed, curve);
    ASSERT_EQ(packed.m_Slopes.m_NumItems, 8u);
    // Item 4 is the second key's x: bits 24 to 29.
    const uint32_t code = (uint32_t(packed.m_Slopes.m_Data[3]) & 0x3F);
    EXPECT_EQ(code, 63u);
    QuaternionCurve back;
    ASSERT_TRUE(CompressedAnimationCurve::DecompressQuaternionCurve(packed, back));
    const float start = packed.m_Slopes.m_Start, range = packed.m_Slopes.m_Range;
    // Compared exactly, so the decoder has to multiply by the code before dividing by 63; another
    // order can round to a neighbouring float. Code 0 adds nothing to the start, which is why
    // `low` returns unchanged.
    EXPECT_EQ(back.curve.GetKey(1).inSlope.x, start + 63.0f * range / 63.0f);
    EXPECT_EQ(back.curve.GetKey(0).inSlope.x, low);
}

TEST(CompressedAnimationCurveTests, ARecordWhoseVectorsDisagreeIsRefused)
{
    LogCapture log;
    CompressedAnimationCurve packed;
    CompressedAnimationCurve::CompressQuaternionCurve(packed, MakeCurve({0, 1, 2}));
    packed.m_Values.m_NumItems = 5;
    // The target begins with two keys, so the zero count below shows that a refusal also clears
    // what the curve held.
    QuaternionCurve back = MakeCurve({0, 1});
    EXPECT_FALSE(CompressedAnimationCurve::DecompressQuaternionCurve(packed, back));
    EXPECT_EQ(back.curve.GetKeyCount(), 0);
    // Packing again replaces the damaged record, which leaves each refusal with one cause. Unpack
    // delivers 32-bit values, so 60 bits per step cannot be valid.
    CompressedAnimationCurve::CompressQuaternionCurve(packed, MakeCurve({0, 1, 2}));
    packed.m_Times.m_BitSize = 60;
    EXPECT_FALSE(CompressedAnimationCurve::DecompressQuaternionCurve(packed, back));
    // Steps of 0 bits take no bytes: a huge count is refused before any key is made.
    CompressedAnimationCurve::CompressQuaternionCurve(packed, MakeCurve({0, 0}));
    packed.m_Times.m_NumItems = 1u << 30;
    EXPECT_FALSE(CompressedAnimationCurve::DecompressQuaternionCurve(packed, back));
    EXPECT_TRUE(log.Saw("A compressed rotation curve is refused"));
}
