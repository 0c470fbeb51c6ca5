// Clip time and generic root motion: a clip whose motion moves linearly from (0, 0, 0) at its
// start to (2, 1, 0) at its stop (one second), with a constant rotation, evaluated for the cases
// of the time rule, the loop crossing, reverse, the keep, bake, offset and level options; and
// the helpers on the clip constant.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Animation/Gaitrix/ClipTestSupport.h"
#include "Runtime/Gaitrix/ClipMotion.h"

using namespace gaitrix;

namespace
{
// One row of RootMotionCases. The setup runs on the clip of MakeClip and a default input, so a row
// sets just what differs from those. The two expected vectors are compared in all four lanes, w =
// 0 included.
struct MotionCase
{
    const char* name;
    std::function<void(ClipMuscleConstant&, ClipMotionInput&)> setup;
    float4 dx;     // m_DX.t
    float4 motion; // m_MotionX.t
};

// Each test builds a constant with MakeClip, changes a few options and runs Evaluate. The
// allocator serves the clip memories; the clip's own arrays come from the allocator of
// ClipTestSupport.h.
struct ClipMotionTests : ::testing::Test
{
    memory::GaitrixAllocator allocator{kMemAnimation};

    // The three dense curves (indices 0 to 2) hold the translation and the four constants (3 to 6)
    // the rotation, so motion entry k maps straight to curve k. One frame per second from 0 makes
    // the sample at t seconds (2t, t, 0): 0.6 s gives (1.2, 0.6, 0).
    static void MakeClip(ClipMuscleConstant& constant, float4 rotation = {0, 0, 0, 1})
    {
        clip_test::SetDense(clip_test::EditClip(constant), 1, 0, {{0, 0, 0}, {2, 1, 0}});
        clip_test::SetConstants(clip_test::EditClip(constant), {rotation.x, rotation.y, rotation.z, rotation.w});
        for (int32_t k = 0; k < 7; ++k)
            constant.m_IndexArray[k] = k;
        // With a start of 0 and a stop of 1 the normalized time and the time in seconds are the
        // same number, which lets the tables below use one for the other.
        constant.m_StartTime = 0, constant.m_StopTime = 1;
        constant.m_KeepOriginalPositionY = false;
        // The start and stop transforms must agree with the curves at 0 s and 1 s. A step over the
        // loop point is put together from them, so another stop value would change the looping
        // rows.
        constant.m_MotionStartX = xform();
        constant.m_MotionStopX = xform();
        constant.m_MotionStopX.t = float4{2, 1, 0, 0};
    }

    // Evaluates once with a clip memory made for this call, so no keys carry over from an earlier
    // time. The memory is sized for all curves of the clip and destroyed before the output is
    // returned by value.
    MotionOutput Evaluate(const ClipMuscleConstant& constant, const ClipMotionInput& input)
    {
        ClipMemory* memory =
            CreateClipMemory(GetClip(constant), uint32_t(GetClipCurveCount(constant)), allocator);
        MotionOutput output;
        // Marker values: a test can tell from 7 and 8 whether the evaluation wrote the start and
        // stop transforms or left them alone.
        output.m_MotionStartX.t = float4{7, 7, 7, 0};
        output.m_MotionStopX.t = float4{8, 8, 8, 0};
        EvaluateGenericClipMotion(constant, input, output, *memory);
        DestroyClipMemory(memory, allocator);
        return output;
    }
};

// Compares lane by lane, so for a quaternion the sign counts too: q and -q are the same rotation
// but do not pass as equal here.
void ExpectNear(const float4& actual, const float4& expected, const char* what, const char* name)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what << " " << name;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what << " " << name;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what << " " << name;
    EXPECT_NEAR(actual.w, expected.w, 1e-5f) << what << " " << name;
}

// Exact comparison without a tolerance: the identity has to be assigned, not come out of a
// calculation that nearly cancels. The w lanes of t and s are not looked at.
bool IsIdentity(const xform& x)
{
    return x.t.x == 0 && x.t.y == 0 && x.t.z == 0 && x.q.x == 0 && x.q.y == 0 && x.q.z == 0 && x.q.w == 1 &&
           x.s.x == 1 && x.s.y == 1 && x.s.z == 1;
}

// Returns a setup function that holds its arguments by value. It stands in a row by itself, or a
// row's own lambda calls it first and then adds options. It writes m_LoopTime in either case,
// false unless asked.
auto Times(float previous, float now, bool loop = false)
{
    return [=](ClipMuscleConstant& c, ClipMotionInput& in)
    {
        in.m_PreviousTime = previous, in.m_Time = now;
        c.m_LoopTime = loop;
    };
}

// The plain step is the sample at the new time minus the one at the previous time: (1.2, 0.6, 0)
// at 0.6 s less (0.4, 0.2, 0) at 0.2 s gives (0.8, 0.4, 0). Most rows are variations of these two
// numbers.
TEST_F(ClipMotionTests, RootMotionCases)
{
    const MotionCase cases[] = {
        {"not looping", Times(0.2f, 0.6f), {0.8f, 0.4f, 0, 0}, {1.2f, 0.6f, 0, 0}},
        {"not looping past the end", Times(1.2f, 1.5f), {0, 0, 0, 0}, {2, 1, 0, 0}},
        {"equal times", Times(0.3f, 0.3f), {0, 0, 0, 0}, {0.6f, 0.3f, 0, 0}},
        {"looping within the cycle", Times(0.2f, 0.6f, true), {0.8f, 0.4f, 0, 0}, {1.2f, 0.6f, 0, 0}},
        // To the end (0.2, 0.1), the jump back to the start, then from the start (0.2, 0.1).
        {"looping forward over the end", Times(0.9f, 0.1f, true), {0.4f, 0.2f, 0, 0}, {0.2f, 0.1f, 0, 0}},
        // |Δn| = 0.8 counts as going back over the start: (-0.2, -0.1) then (-0.2, -0.1).
        {"looping counted backward", Times(0.1f, 0.9f, true), {-0.4f, -0.2f, 0, 0}, {1.8f, 0.9f, 0, 0}},
        {"looping before the start",
         [](ClipMuscleConstant& c, ClipMotionInput& in)
         {
             // Both offsets add up to -0.2, so the times 0.3 and 0.1 become 0.1 and -0.1. The
             // dense part extrapolates within one frame before its start, hence (-0.2, -0.1) at
             // -0.1 s and a step of (-0.4, -0.2).
             Times(0.3f, 0.1f, true)(c, in);
             in.m_CycleOffset = -0.25f, c.m_CycleOffset = 0.05f; // u = -0.1: sampled at -0.1 s
         },
         {-0.4f, -0.2f, 0, 0},
         {-0.2f, -0.1f, 0, 0}},
        {"cycle offsets ignored when not looping",
         [](ClipMuscleConstant& c, ClipMotionInput& in)
         {
             // If the offset counted here, the sample would lie at 0.9 s and give (1.8, 0.9)
             // instead of (1.2, 0.6).
             Times(0.2f, 0.6f)(c, in);
             in.m_CycleOffset = 0.3f;
         },
         {0.8f, 0.4f, 0, 0},
         {1.2f, 0.6f, 0, 0}},
        {"reverse",
         [](ClipMuscleConstant& c, ClipMotionInput& in)
         {
             // Reverse turns n into 1 - n: the times become 0.8 and 0.4, so the motion is (0.8,
             // 0.4) and the step (0.8, 0.4) - (1.6, 0.8).
             Times(0.2f, 0.6f)(c, in);
             in.m_Reverse = true;
         },
         {-0.8f, -0.4f, 0, 0},
         {0.8f, 0.4f, 0, 0}},
        {"reverse looping crosses the other way", // n goes 0.1 → 0.9
         [](ClipMuscleConstant& c, ClipMotionInput& in)
         {
             Times(0.9f, 0.1f, true)(c, in);
             in.m_Reverse = true;
         },
         {-0.4f, -0.2f, 0, 0},
         {1.8f, 0.9f, 0, 0}},
        {"level raises the motion, not the step",
         [](ClipMuscleConstant& c, ClipMotionInput& in)
         {
             // The level is added to y of the motion, 0.6 + 0.5 = 1.1. It would be on both ends of
             // the step and so drops out of the difference.
             Times(0.2f, 0.6f)(c, in);
             c.m_Level = 0.5f;
         },
         {0.8f, 0.4f, 0, 0},
         {1.2f, 1.1f, 0, 0}},
        {"keep original position XZ",
         [](ClipMuscleConstant& c, ClipMotionInput& in)
         {
             // The start translation is taken off in x and z: 1.2 - 0.5 = 0.7 and 0 - (-1) = 1.
             // Its y of 0.25 must have no effect, as the Y option is off.
             Times(0.2f, 0.6f)(c, in);
             c.m_MotionStartX.t = float4{0.5f, 0.25f, -1, 0};
             c.m_KeepOriginalPositionXZ = true;
         },
         {0.8f, 0.4f, 0, 0},
         {0.7f, 0.6f, 1, 0}},
        {"bake XZ into the pose",
         [](ClipMuscleConstant& c, ClipMotionInput& in)
         {
             // What is baked into the pose leaves the root motion: x and z vanish from both the
             // step and the motion while y passes through.
             Times(0.2f, 0.6f)(c, in);
             c.m_LoopBlendPositionXZ = true;
         },
         {0, 0.4f, 0, 0},
         {0, 0.6f, 0, 0}},
        // 30° about y: the step is seen in the turned frame, rotate(-30°, (0.8, 0.4, 0)).
        {"orientation offset 30°",
         [](ClipMuscleConstant& c, ClipMotionInput& in)
         {
             // 0.8 · cos 30° = 0.6928 stays in x and 0.8 · sin 30° = 0.4 goes to z. The
             // translation of the motion itself is not turned; the offset shows up in its
             // rotation.
             Times(0.2f, 0.6f)(c, in);
             c.m_OrientationOffsetY = 30;
         },
         {0.6928203f, 0.4f, 0.4f, 0},
         {1.2f, 0.6f, 0, 0}},
    };
    for (const MotionCase& c : cases)
    {
        // A new constant and input for each row, so that no option leaks into the next one.
        ClipMuscleConstant constant;
        MakeClip(constant);
        ClipMotionInput input;
        c.setup(constant, input);
        const MotionOutput output = Evaluate(constant, input);
        ExpectNear(output.m_DX.t, c.dx, "m_DX", c.name);
        ExpectNear(output.m_MotionX.t, c.motion, "m_MotionX", c.name);
        // The rotation curves are constant, so the step holds no turn in any row, with the
        // orientation offset as well since both ends carry it.
        EXPECT_NEAR(output.m_DX.q.w, 1, 1e-5f) << c.name;
    }
}

TEST_F(ClipMotionTests, WithoutMotionTXTheOutputIsIdentity)
{
    ClipMuscleConstant constant;
    MakeClip(constant);
    // Entry 0 is the x translation curve. Without it the other six entries, still set, are not
    // enough for root motion.
    constant.m_IndexArray[0] = -1;
    ClipMotionInput input;
    input.m_PreviousTime = 0.2f, input.m_Time = 0.6f;
    MotionOutput output = Evaluate(constant, input);
    EXPECT_TRUE(IsIdentity(output.m_DX));
    EXPECT_TRUE(IsIdentity(output.m_MotionX));
    EXPECT_EQ(output.m_MotionStartX.t.x, 7.0f); // untouched
    EXPECT_EQ(output.m_MotionStopX.t.x, 8.0f);
    // A curve index the clip does not have is no curve either.
    constant.m_IndexArray[0] = 40;
    output = Evaluate(constant, input);
    EXPECT_TRUE(IsIdentity(output.m_DX));
    EXPECT_EQ(output.m_MotionStopX.t.x, 8.0f);
}

TEST_F(ClipMotionTests, KeepYWithBakeYZeroesEveryY)
{
    ClipMuscleConstant constant;
    MakeClip(constant);
    // A start height other than zero makes sure that the zeros below come from the options and not
    // from the input.
    constant.m_MotionStartX.t = float4{0, 0.3f, 0, 0};
    constant.m_KeepOriginalPositionY = true;
    constant.m_LoopBlendPositionY = true;
    ClipMotionInput input;
    input.m_PreviousTime = 0.2f, input.m_Time = 0.6f;
    const MotionOutput output = Evaluate(constant, input);
    // The start and stop outputs held 7 and 8 in y before the call, so a zero there proves that
    // they were written.
    for (const xform* x : {&output.m_DX, &output.m_MotionX, &output.m_MotionStartX, &output.m_MotionStopX})
        EXPECT_EQ(x->t.y, 0.0f);
    EXPECT_NEAR(output.m_DX.t.x, 0.8f, 1e-5f);
}

// A turn by θ about y is the quaternion y = sin(θ/2), w = cos(θ/2): 30° gives 0.2588 and 0.9659.
// Angles beyond ±180° stop there, so 270° gives the (1, 0) of 180° and -400° the (-1, 0) of -180°.
TEST_F(ClipMotionTests, OrientationOffsetTurnsAboutYAndSaturates)
{
    struct Case
    {
        float degrees;
        float y, w;
    } cases[] = {
        {0.5f, 0.0043633f, 0.9999905f},
        {30, 0.2588190f, 0.9659258f},
        {-30, -0.2588190f, 0.9659258f},
        {270, 1, 0}, // a half turn, not three quarters
        {-400, -1, 0},
    };
    for (const Case& c : cases)
    {
        ClipMuscleConstant constant;
        MakeClip(constant);
        constant.m_OrientationOffsetY = c.degrees;
        ClipMotionInput input;
        input.m_PreviousTime = 0.2f, input.m_Time = 0.6f;
        const MotionOutput output = Evaluate(constant, input);
        EXPECT_NEAR(output.m_MotionX.q.y, c.y, 2e-6f) << c.degrees;
        EXPECT_NEAR(output.m_MotionX.q.w, c.w, 2e-6f) << c.degrees;
        EXPECT_EQ(output.m_MotionX.q.x, 0.0f);
        EXPECT_NEAR(output.m_MotionStopX.q.y, c.y, 2e-6f) << c.degrees;
    }
}

// Only y and w of a rotation are kept and made unit length again. When both are zero there is
// nothing to scale, and the identity is expected in place of a division by zero.
TEST_F(ClipMotionTests, RotationsBecomePureYaw)
{
    struct Case
    {
        const char* name;
        float4 rotation;
        float4 expected;
    } cases[] = {
        // normalise(0.3, 0.4, 0.2, 0.8): its yaw is normalise(0, 0.4, 0, 0.8).
        {"tilted", Normalize(float4{0.3f, 0.4f, 0.2f, 0.8f}), {0, 0.4472136f, 0, 0.8944272f}},
        {"half turn about x: no yaw", {1, 0, 0, 0}, {0, 0, 0, 1}},
        {"half turn about z: no yaw", {0, 0, 1, 0}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        ClipMuscleConstant constant;
        // The curves, the start and the stop all carry the same rotation, so the step between any
        // two of them holds no turn.
        MakeClip(constant, c.rotation);
        constant.m_MotionStartX.q = c.rotation;
        constant.m_MotionStopX.q = c.rotation;
        ClipMotionInput input;
        input.m_PreviousTime = 0.2f, input.m_Time = 0.6f;
        const MotionOutput output = Evaluate(constant, input);
        ExpectNear(output.m_MotionX.q, c.expected, "m_MotionX.q", c.name);
        ExpectNear(output.m_MotionStartX.q, c.expected, "m_MotionStartX.q", c.name);
        ExpectNear(output.m_DX.q, float4{0, 0, 0, 1}, "m_DX.q", c.name);
        // A failed normalisation would give a NaN that spreads from the rotation into the
        // translation of the step.
        EXPECT_TRUE(std::isfinite(output.m_DX.t.x)) << c.name;
    }
}

// Seconds are 1 + 2n for this clip of 1 s to 3 s. Without looping n is clamped to 0..1 and the
// offset ignored (-0.5 with offset 0.7 gives 0). With looping the offset is added and whole cycles
// dropped, but a negative remainder stays negative: -0.1 gives 0.8 s, before the start. Reverse
// gives 1 - n.
TEST_F(ClipMotionTests, ClipTimeRule)
{
    ClipMuscleConstant constant;
    constant.m_StartTime = 1, constant.m_StopTime = 3;
    struct Case
    {
        float time;
        bool loop, reverse;
        float offset;
        float n, seconds;
    } cases[] = {
        {0.25f, false, false, 0, 0.25f, 1.5f},   {1.75f, false, false, 0, 1, 3},
        {-0.5f, false, false, 0.7f, 0, 1},       {1.75f, true, false, 0, 0.75f, 2.5f},
        {0.25f, true, false, 0.5f, 0.75f, 2.5f}, {-0.1f, true, false, 0, -0.1f, 0.8f},
        {0.25f, true, true, 0, 0.75f, 2.5f},     {0.25f, false, true, 0, 0.75f, 2.5f},
    };
    for (const Case& c : cases)
    {
        constant.m_LoopTime = c.loop;
        ClipMotionInput input;
        input.m_Reverse = c.reverse;
        input.m_CycleOffset = c.offset;
        const ClipTime time = ComputeClipTime(c.time, constant, input);
        EXPECT_FLOAT_EQ(time.m_Normalized, c.n) << c.time << " " << c.loop;
        EXPECT_FLOAT_EQ(time.m_Time, c.seconds) << c.time << " " << c.loop;
    }
}

TEST_F(ClipMotionTests, HelpersOnTheConstant)
{
    ClipMuscleConstant constant;
    EXPECT_FALSE(HasMotionCurves(constant));
    // Entry 6 is the last of the seven motion entries, and one set entry is enough.
    constant.m_IndexArray[6] = 2;
    EXPECT_TRUE(HasMotionCurves(constant));
    constant.m_IndexArray[6] = -1;
    constant.m_IndexArray[7] = 2; // RootT.x is no motion curve
    EXPECT_FALSE(HasMotionCurves(constant));

    // The count adds up the three parts, 3 streamed + 2 dense + 4 constant = 9. The streamed
    // curves count even though the stream holds no frames.
    clip_test::EncodeStream(clip_test::EditClip(constant), 3, {});
    clip_test::SetDense(clip_test::EditClip(constant), 1, 0, {{1, 2}});
    clip_test::SetConstants(clip_test::EditClip(constant), {1, 2, 3, 4});
    EXPECT_EQ(GetClipCurveCount(constant), 9);

    // a · inverse(b) with non-uniform scales: the scale is a.s / b.s lane by lane.
    xform a, b, out;
    a.t = float4{1, 2, 3, 0};
    a.s = float4{2, 3, 4, 1};
    b.t = float4{1, 0, 0, 0};
    b.q = float4{0, 0, 0.70710678f, 0.70710678f}; // 90° about z
    b.s = float4{2, 1, 0.5f, 1};
    // The inverse of b puts the origin at (0, 1, 0); the scale of a makes that (0, 3, 0), and
    // adding a.t gives (1, 5, 3). As a has no rotation, the result's rotation is just that of b
    // reversed. The scales are 2/2, 3/1 and 4/0.5.
    XformMulInv(out, a, b);
    ExpectNear(out.t, float4{1, 5, 3, 0}, "t", "XformMulInv");
    ExpectNear(out.q, float4{0, 0, -0.70710678f, 0.70710678f}, "q", "XformMulInv");
    ExpectNear(out.s, float4{1, 3, 8, 1}, "s", "XformMulInv");
}
} // namespace
