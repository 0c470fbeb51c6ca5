// Humanoid leaf clips: the pose in the frame of the clip's motion, the motion step from the
// motion curves or from the body root, the keep and height-from-feet options, mirroring, the
// match target and the loop crossing. Clips are dense curves linear in time over one second.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "Animation/Gaitrix/ClipTestSupport.h"
#include "Runtime/Gaitrix/ClipEvaluation.h"
#include "Runtime/Gaitrix/CurveBindingNames.h"
#include "Runtime/Gaitrix/HumanClip.h"
#include "Runtime/Gaitrix/HumanPoseArithmetic.h"

using namespace gaitrix;

namespace
{
// Builds small clips from functions of time and runs them through sampling of the previous time,
// curve evaluation and the humanoid step, then checks the motion and pose that come out.
// HumanClipFixture bakes the functions into a dense clip in its constructor; a test then sets
// options on the clip and calls Evaluate, which runs the three stages in order over one shared
// clip memory. The motion output carries the previous root and feet from the first stage to the
// last. Expected values are worked out by hand from the linear curves or read directly with
// GetMotionX.
float4 AxisAngle(float x, float y, float z, float angle)
{
    const float s = std::sin(angle / 2);
    return {x * s, y * s, z * s, std::cos(angle / 2)};
}

// A clip whose channels are dense curves, each a function of the time in [0, 1].
struct HumanClipFixture
{
    // The clip memory is allocated from this; as the first member it is destroyed after the
    // others.
    memory::ChainedAllocator a{1 << 16};
    ClipMuscleConstant clip;
    ClipMemory* memory = nullptr;
    std::vector<float> values;
    MotionOutput motion;
    HumanPose pose;

    // Curves are numbered in ascending channel order, because a std::map iterates by key and not
    // in the order the entries were written. Each function is sampled at 0, 0.1, …, 1, and
    // samples[frame] holds one value per curve. Channels not named stay at -1, unbound.
    explicit HumanClipFixture(const std::map<int32_t, std::function<float(float)>>& channels)
    {
        for (int i = 0; i < ClipMuscleConstant::kIndexCount; ++i)
            clip.m_IndexArray[i] = -1;
        // Tests that want an option set it on the clip after construction, before they call
        // Evaluate.
        clip.m_KeepOriginalPositionY = false;
        std::vector<std::vector<float>> samples(11);
        int32_t curve = 0;
        for (const auto& [channel, f] : channels)
        {
            clip.m_IndexArray[channel] = curve++;
            for (int frame = 0; frame <= 10; ++frame)
                samples[frame].push_back(f(frame / 10.0f));
        }
        clip_test::SetDense(clip_test::EditClip(clip), 10, 0, samples);
        memory = CreateClipMemory(GetClip(clip), uint32_t(curve), a);
        // One element more than there are curves, so the buffer is not empty even without curves;
        // Evaluate leaves the spare one out of the count it passes on.
        values.resize(size_t(curve) + 1);
        InitHumanPose(pose);
    }
    // The previous time must be sampled first, since EvaluateHumanClip forms the step from what
    // that call left in motion. The defaults ask for target 0 at the clip's end.
    void Evaluate(float previous, float now, bool mirror = false, int32_t targetIndex = 0,
                  float targetTime = 1)
    {
        ClipMotionInput input;
        input.m_PreviousTime = previous;
        input.m_Time = now;
        input.m_Mirror = mirror;
        input.m_TargetIndex = targetIndex;
        input.m_TargetTime = targetTime;
        SampleClipPreviousRootAndFeet(clip, input, motion, *memory);
        // The curves are read at the clip's own time: in a looping clip a time of 1.1 becomes 0.1.
        EvaluateClip(GetClip(clip), ComputeClipTime(now, clip, input).m_Time, *memory, values.data());
        ClipOutput output;
        output.m_Values = values.data();
        output.m_Count = uint32_t(values.size()) - 1;
        EvaluateHumanClip(clip, input, output, motion, pose, *memory);
    }
};

std::function<float(float)> Const(float v)
{
    return [v](float) { return v; };
}
// A straight line loses nothing by being sampled every 0.1: Linear(-0.1, -0.2) at 0.25 is -0.125,
// just what interpolation between the frames at 0.2 and 0.3 gives.
std::function<float(float)> Linear(float a, float b)
{
    return [a, b](float t) { return a + (b - a) * t; };
}
} // namespace

TEST(HumanClipTests, MotionCurvesIgnoreTheOptions)
{
    for (bool options : {false, true})
    {
        SCOPED_TRACE(options);
        const float4 yaw = AxisAngle(0, 1, 0, 0.25f);
        HumanClipFixture f({{kMotionChannels + 2, Linear(0, 1)},
                            {kMotionChannels + 3, Linear(0, 0.2f)},
                            {kMotionChannels + 6, Const(1)},
                            {kRootChannels + 1, Const(1)}});
        // Each of these options would shift the height or turn the result if the motion were taken
        // from the body root. The same expectations in both rounds show that bound motion curves
        // bypass them.
        f.clip.m_KeepOriginalPositionY = f.clip.m_KeepOriginalOrientation = options;
        f.clip.m_LoopBlendPositionY = options;
        f.clip.m_Level = options ? 3.0f : 0.0f;
        f.clip.m_OrientationOffsetY = options ? 45.0f : 0.0f;
        (void)yaw;
        f.Evaluate(0.2f, 0.4f);
        xform p, c;
        GetMotionX(p, f.clip, *f.memory, 0.2f);
        GetMotionX(c, f.clip, *f.memory, 0.4f);
        // The step is inverse(previous) · current, so it is expressed in the previous frame. The
        // tilt there is the normalised (0.04, 0, 0, 1), which shortens the z step from 0.2 to
        // about 0.1994.
        const xform expected = XformInvMul(p, c);
        EXPECT_NEAR(f.motion.m_DX.t.z, expected.t.z, 1e-5f);
        EXPECT_NEAR(f.motion.m_DX.q.x, expected.q.x, 1e-5f); // the full rotation, not its yaw
        EXPECT_NEAR(f.motion.m_MotionX.t.z, 0.4f, 1e-5f);
    }
}

TEST(HumanClipTests, RootDerivedMotionKeepsPositionAndYaw)
{
    const float4 tilt = AxisAngle(1, 0, 0, 0.2f);
    const float4 yaw = AxisAngle(0, 1, 0, 0.5f);
    // The yaw is the outer factor, so taking it off on the left, inverse(yaw) · yaw · tilt, leaves
    // exactly the tilt for the pose.
    const float4 q = QuatMul(yaw, tilt);
    for (bool keepY : {false, true})
    {
        SCOPED_TRACE(keepY);
        HumanClipFixture f({{kRootChannels + 0, Const(0.5f)},
                            {kRootChannels + 1, Const(1)},
                            {kRootChannels + 2, Linear(0, 1)},
                            {kRootChannels + 3, Const(q.x)},
                            {kRootChannels + 4, Const(q.y)},
                            {kRootChannels + 5, Const(q.z)},
                            {kRootChannels + 6, Const(q.w)}});
        f.clip.m_KeepOriginalPositionY = keepY;
        f.clip.m_StartX.t.y = 0.4f;
        f.Evaluate(0.2f, 0.5f);
        const xform& m = f.motion.m_MotionX;
        EXPECT_NEAR(m.t.x, 0.5f, 1e-5f);
        EXPECT_NEAR(m.t.z, 0.5f, 1e-5f);
        // The motion's height and the pose root's height below add up to the curve's 1 in both
        // rounds: 1 + 0 without the option, 0.6 + 0.4 with it, where 0.4 is the height in
        // m_StartX.
        EXPECT_NEAR(m.t.y, keepY ? 0.6f : 1.0f, 1e-5f);
        EXPECT_NEAR(m.q.x, 0, 1e-5f); // the yaw only
        // Absolute values, because q and -q are the same rotation and either sign is acceptable.
        EXPECT_NEAR(std::fabs(m.q.y), std::fabs(yaw.y), 1e-5f);
        const xform& root = f.pose.m_RootX;
        EXPECT_NEAR(root.t.x, 0, 1e-5f);
        EXPECT_NEAR(root.t.z, 0, 1e-5f);
        EXPECT_NEAR(root.t.y, keepY ? 0.4f : 0.0f, 1e-5f);
        EXPECT_NEAR(root.q.y, 0, 1e-5f); // no yaw left
        EXPECT_NEAR(std::fabs(root.q.x), std::fabs(tilt.x), 1e-5f);
        EXPECT_NEAR(f.motion.m_DX.t.z, 0.3f * std::cos(0.5f),
                    1e-5f); // in the frame of the yawed previous root
    }
}

// The feet are relative to the body root, so the left foot is at 1 - 1.5 = -0.5 and the unbound
// right foot at 1. The motion takes the lower height, -0.5, and the pose root is left 1 - (-0.5) =
// 1.5 above it.
TEST(HumanClipTests, HeightFromFeet)
{
    HumanClipFixture f({{kRootChannels + 1, Const(1)}, {kGoalChannels + 1, Const(-1.5f)}});
    f.clip.m_HeightFromFeet = true;
    f.Evaluate(0.2f, 0.5f);
    EXPECT_NEAR(f.motion.m_MotionX.t.y, -0.5f, 1e-5f);
    EXPECT_NEAR(f.pose.m_RootX.t.y, 1.5f, 1e-5f);
}

TEST(HumanClipTests, MirrorsCancelAndTheTargetSwapsFeet)
{
    auto make = []
    {
        // A new fixture for each case, since Evaluate writes into the fixture's motion and pose.
        // The feet lie at different distances from the middle, -0.1 and 0.3, so a swap of sides
        // shows in the numbers.
        return std::make_unique<HumanClipFixture>(
            std::map<int32_t, std::function<float(float)>>{{kMotionChannels + 0, Linear(0, 1)},
                                                           {kGoalChannels + 0, Const(-0.1f)},
                                                           {kGoalChannels + 7, Const(0.3f)}});
    };
    auto plain = make();
    plain->Evaluate(0.2f, 0.4f);
    auto both = make();
    // The clip's own mirror flag and the one in the input cancel when both are set, so the result
    // must equal the plain one. With the input's flag alone, the step of 0.2 along x becomes -0.2.
    both->clip.m_Mirror = true;
    both->Evaluate(0.2f, 0.4f, true);
    EXPECT_NEAR(both->motion.m_DX.t.x, plain->motion.m_DX.t.x, 1e-6f);
    EXPECT_NEAR(both->pose.m_GoalArray[0].m_X.t.x, plain->pose.m_GoalArray[0].m_X.t.x, 1e-6f);
    auto mirrored = make();
    mirrored->Evaluate(0.2f, 0.4f, true);
    EXPECT_NEAR(mirrored->motion.m_DX.t.x, -plain->motion.m_DX.t.x, 1e-6f);

    // Target index 2 (the left foot) at time 0.5: the right foot when mirrored, then mirrored.
    for (bool mirror : {false, true})
    {
        SCOPED_TRACE(mirror);
        auto f = make();
        f->Evaluate(0.5f, 0.5f, mirror, 2, 0.5f);
        // C = the motion at 0.5 (x 0.5); the target is root · foot.
        const float foot = mirror ? 0.3f : -0.1f;
        // Plain, the left foot gives -0.1 - 0.5 = -0.6. Mirrored, the right foot gives 0.3 - 0.5 =
        // -0.2, whose x is then negated to 0.2.
        const float expected = foot - 0.5f;
        EXPECT_NEAR(f->motion.m_TargetX.t.x, mirror ? -expected : expected, 1e-5f);
    }
}

TEST(HumanClipTests, TargetAtTheClipsEnd)
{
    auto f = std::make_unique<HumanClipFixture>(std::map<int32_t, std::function<float(float)>>{
        {kMotionChannels + 2, Linear(0, 1)}, {kGoalChannels + 0, Linear(-0.1f, -0.2f)}});
    // Start and stop differ along z, so the result tells which of them was used: 2 - 0.5 = 1.5 for
    // the foot target and 5 - 0.5 = 4.5 for target 0.
    f->clip.m_StartX.t = float4{0, 0, 2, 0};
    f->clip.m_MotionStopX.t = float4{0, 0, 5, 0};
    f->Evaluate(0.25f, 0.5f, false, 2, 1.0f);
    // inverse(C) · E0 · (left foot at the stop time): E0 = m_StartX here.
    EXPECT_NEAR(f->motion.m_TargetX.t.z, 2 - 0.5f, 1e-5f);
    EXPECT_NEAR(f->motion.m_TargetX.t.x, -0.2f, 1e-5f);
    f->Evaluate(0.25f, 0.5f, false, 0, 1.0f);
    EXPECT_NEAR(f->motion.m_TargetX.t.z, 5 - 0.5f, 1e-5f); // inverse(C) · m_MotionStopX
}

TEST(HumanClipTests, LoopCrossingWithoutMotionCurvesUsesTheStopRoot)
{
    HumanClipFixture f({{kRootChannels + 2, Linear(0, 1)}});
    f.clip.m_LoopTime = true;
    f.clip.m_DeltaPose.m_RootX.t = float4{0, 0, -1, 0}; // the root ends 1 ahead of its start
    // The time wraps from 0.9 to 0.1. Subtracting the two samples directly would give a step back
    // of -0.8, so the step has to be made of the part up to the end and the part after the start.
    f.Evaluate(0.9f, 1.1f);
    // (E − P) + (C − S) along z: (1 − 0.9) + (0.1 − 0).
    EXPECT_NEAR(f.motion.m_DX.t.z, 0.2f, 1e-5f);
}

TEST(HumanClipTests, PoseFromValuesAndDeltaStart)
{
    HumanClipFixture f({{kBodyMuscleChannels + 3, Const(0.25f)}, {kLeftFingerChannels + 2, Const(-0.5f)}});
    // Set before the call to show that filling the pose from values leaves the goal weights as
    // they were.
    f.pose.m_GoalArray[1].m_WeightT = 0.7f;
    // Curve 0 is the body muscle and curve 1 the finger, following the channel order in the
    // fixture's map.
    float values[] = {0.25f, -0.5f};
    ClipOutput output;
    output.m_Values = values;
    output.m_Count = 2;
    GetHumanPoseFromValues(f.clip, output, f.pose);
    EXPECT_EQ(f.pose.m_DoFArray[3], 0.25f);
    EXPECT_EQ(f.pose.m_LeftHandPose.m_DoFArray[2], -0.5f);
    EXPECT_EQ(f.pose.m_RootX.q.w, 1.0f); // unbound: identity
    EXPECT_EQ(f.pose.m_GoalArray[1].m_WeightT, 0.7f);
    // One delta per curve, in curve order; the first number of each pair is the start value that
    // the pose must receive, 0.5 and 0.125 here.
    clip_test::AddDelta(f.clip, ValueDelta{0.5f, 1});
    clip_test::AddDelta(f.clip, ValueDelta{0.125f, 0});
    GetHumanPoseFromValueDeltaStart(f.clip, f.clip.m_ValueArrayDelta.Get(), f.pose);
    EXPECT_EQ(f.pose.m_DoFArray[3], 0.5f);
    EXPECT_EQ(f.pose.m_LeftHandPose.m_DoFArray[2], 0.125f);
    // A curve index past the values reads as unbound.
    output.m_Count = 1;
    // The buffer still holds -0.5 at index 1, so a result of 0 shows that the count is respected
    // and that the finger's earlier value is overwritten.
    GetHumanPoseFromValues(f.clip, output, f.pose);
    EXPECT_EQ(f.pose.m_LeftHandPose.m_DoFArray[2], 0.0f);
}

TEST(HumanClipTests, ZeroScalesInTheDeltaPoseStayFinite)
{
    HumanClipFixture f({{kRootChannels + 2, Linear(0, 1)}, {kGoalChannels + 0, Const(0.2f)}});
    f.clip.m_LoopTime = f.clip.m_LoopBlend = f.clip.m_HeightFromFeet = true;
    // Inverting a transform with zero scale divides by zero. The run below crosses the loop end
    // with blending, feet heights, mirroring and a foot target switched on, so that the delta pose
    // is met along several paths at once.
    f.clip.m_DeltaPose.m_RootX.s = float4{0, 0, 0, 0};
    f.clip.m_DeltaPose.m_RootX.t = float4{3, 0, 0, 0};
    f.clip.m_DeltaPose.m_GoalArray[0].m_X.s = float4{0, 0, 0, 0};
    f.clip.m_DeltaPose.m_GoalArray[0].m_X.t = float4{0, 5, 0, 0};
    f.Evaluate(0.9f, 1.2f, true, 2, 0.5f);
    for (const xform* x : {&f.motion.m_DX, &f.motion.m_MotionX, &f.motion.m_PrevLeftFootX,
                           &f.motion.m_TargetX, &f.pose.m_RootX, &f.pose.m_GoalArray[0].m_X})
        for (float v : {x->t.x, x->t.y, x->t.z, x->q.x, x->q.w, x->s.x})
            EXPECT_TRUE(std::isfinite(v));
}
