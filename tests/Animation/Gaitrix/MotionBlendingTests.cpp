// Root motion and human poses mixed: the blend of a layer's inputs, a layer put into the output
// by override and addition with the members its avatar kind and body mask give it, and the
// feet speeds, feet pivot and avatar root that follow from the frame's motion.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "Animation/Gaitrix/HumanTestRig.h"
#include "Runtime/Gaitrix/AvatarRoot.h"
#include "Runtime/Gaitrix/HumanPoseArithmetic.h"
#include "Runtime/Gaitrix/MotionBlending.h"

using namespace gaitrix;

namespace
{
constexpr float kMotionBlendingPi = std::numbers::pi_v<float>;

// The axis must have unit length or the result is not a unit quaternion. A quarter turn about y
// uses the half angle of 45 degrees and gives (0, 0.707, 0, 0.707).
float4 MotionBlendingAxisAngle(float x, float y, float z, float angle)
{
    const float s = std::sin(angle / 2);
    return {x * s, y * s, z * s, std::cos(angle / 2)};
}

// Relies on a new mask having no bits set, so bit 0 stands alone.
HumanPoseMask RootOnly()
{
    HumanPoseMask mask;
    mask.Set(0, true);
    return mask;
}

HumanPoseMask Full()
{
    HumanPoseMask mask;
    InitFullHumanPoseMask(mask);
    return mask;
}
} // namespace

TEST(MotionBlendingTests, BlendOfTotalWeightHalf)
{
    MotionOutput a, b, out;
    a.m_DX.t = float4{2, 0, 0, 0};
    a.m_DX.q = MotionBlendingAxisAngle(0, 1, 0, kMotionBlendingPi / 2);
    a.m_DX.s = float4{3, 3, 3, 3};
    a.m_GravityWeight = 1;
    b.m_DX.t = float4{0, 4, 0, 0};
    // Both inputs carry the same rotation, so any difference in the result comes from the identity
    // that fills the missing half of the weight.
    b.m_DX.q = MotionBlendingAxisAngle(0, 1, 0, kMotionBlendingPi / 2);
    b.m_GravityWeight = 0;
    const MotionOutput* inputs[] = {&a, &b};
    const float weights[] = {0.25f, 0.25f};
    // The mask is empty, so it is the root-bone flag that selects m_DX here. Translation and scale
    // are plain weighted sums: 2 · 0.25 = 0.5 for x, and 3 · 0.25 + 1 · 0.25 = 1 for scale, with
    // b's scale left at its default. Gravity is divided by the total instead: 0.25 / 0.5 = 0.5.
    BlendMotionOutputs(out, inputs, weights, 2, true, false, HumanPoseMask());
    EXPECT_FLOAT_EQ(out.m_DX.t.x, 0.5f); // not divided by the total weight
    EXPECT_FLOAT_EQ(out.m_DX.t.y, 1.0f);
    EXPECT_FLOAT_EQ(out.m_DX.s.x, 1.0f);
    EXPECT_FLOAT_EQ(out.m_GravityWeight, 0.5f); // the weighted mean
    // q·0.5 + identity·0.5, normalised: a quarter turn.
    const float4 expected =
        Normalize(0.5f * MotionBlendingAxisAngle(0, 1, 0, kMotionBlendingPi / 2) + float4{0, 0, 0, 0.5f});
    // Before normalising the sum is (0, 0.354, 0, 0.854). Afterwards y is 0.383 and w is 0.924,
    // which is a turn of 45 degrees about y.
    EXPECT_NEAR(out.m_DX.q.y, expected.y, 1e-6f);
    EXPECT_NEAR(out.m_DX.q.w, expected.w, 1e-6f);
}

TEST(MotionBlendingTests, OppositeQuaternionsBlendToTheSameRotation)
{
    MotionOutput a, b, out;
    a.m_DX.q = MotionBlendingAxisAngle(1, 0, 0, 1.0f);
    // The negated quaternion is the same rotation, but adding the two as they stand would give
    // 0.5a - 0.5a = 0, which cannot be normalised. The blend has to bring the inputs to one sign
    // before it sums them, and the result takes the sign of the first.
    b.m_DX.q = -1.0f * a.m_DX.q;
    const MotionOutput* inputs[] = {&a, &b};
    const float weights[] = {0.5f, 0.5f};
    BlendMotionOutputs(out, inputs, weights, 2, true, false, HumanPoseMask());
    EXPECT_NEAR(out.m_DX.q.x, a.m_DX.q.x, 1e-6f);
    EXPECT_NEAR(out.m_DX.q.w, a.m_DX.q.w, 1e-6f);
}

TEST(MotionBlendingTests, MembersFollowTheKindAndMask)
{
    // The last four flags say which groups the layer should receive: the root delta with gravity,
    // the motion transforms, the previous root and feet, and the target.
    struct Case
    {
        const char* name;
        bool rootBone, human;
        HumanPoseMask mask;
        bool dx, motion, previous, target;
    };
    HumanPoseMask legs;
    for (int bit = 19; bit <= 34; ++bit)
        legs.Set(bit, true);
    // Sixteen bits, 19 to 34, make up the legs, and the previous root and feet need them all:
    // dropping bit 25 alone leaves the layer without them.
    HumanPoseMask legsButOne = legs;
    legsButOne.Set(25, false);
    HumanPoseMask bodyWithoutLegs = Full();
    for (int bit = 19; bit <= 34; ++bit)
        bodyWithoutLegs.Set(bit, false);
    // The root-bone flag brings in m_DX and the motion transforms without looking at the mask. For
    // a human the root bit brings in m_DX and the target, and the legs bring in the previous
    // transforms. With neither flag set even a full mask selects nothing, as the generic row
    // shows.
    const Case cases[] = {
        {"root bone", true, false, HumanPoseMask(), true, true, false, false},
        {"human root bit", false, true, RootOnly(), true, false, false, true},
        {"human legs", false, true, legs, false, false, true, false},
        {"human without one leg bit", false, true, legsButOne, false, false, false, false},
        {"human body without the legs", false, true, bodyWithoutLegs, true, false, false, true},
        {"generic", false, false, Full(), false, false, false, false},
    };
    // Each row runs the one-leaf copy and the blend of two leaves: both give the layer the same
    // members and leave the others as they were (translation 9, identity rotation).
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MotionOutput source, copy, blend;
        // The source gets x = 1 and both destinations x = 9, so one number later tells whether a
        // transform was written or left alone.
        for (MotionOutput* m : {&source, &copy, &blend})
            for (xform* x : {&m->m_DX, &m->m_MotionX, &m->m_MotionStartX, &m->m_MotionStopX, &m->m_PrevRootX,
                             &m->m_PrevLeftFootX, &m->m_PrevRightFootX, &m->m_TargetX})
                x->t = float4{m == &source ? 1.0f : 9.0f, 2, 3, 0};
        source.m_GravityWeight = 0.5f;
        copy.m_GravityWeight = blend.m_GravityWeight = 0.25f;
        CopyMotionOutput(copy, source, c.rootBone, c.human, c.mask);
        // The same leaf twice at 0.5 sums back to the source, 0.5 · 1 + 0.5 · 1 = 1, so the blend
        // can be held to the same values as the copy. Two inputs also keep it off the path that
        // copies a single leaf.
        const MotionOutput* inputs[] = {&source, &source};
        const float weights[] = {0.5f, 0.5f};
        BlendLeafMotion(inputs, weights, 2, blend, nullptr, c.rootBone, c.human, c.mask);
        for (const MotionOutput* out : {&copy, &blend})
        {
            SCOPED_TRACE(out == &copy ? "copy" : "blend");
            const std::pair<const xform*, bool> members[] = {
                {&out->m_DX, c.dx},           {&out->m_MotionStopX, c.motion},
                {&out->m_PrevRootX, c.previous}, {&out->m_PrevLeftFootX, c.previous},
                {&out->m_PrevRightFootX, c.previous}, {&out->m_TargetX, c.target},
            };
            for (const auto& [x, selected] : members)
            {
                EXPECT_FLOAT_EQ(x->t.x, selected ? 1.0f : 9.0f);
                EXPECT_FLOAT_EQ(x->q.w, 1.0f); // an identity rotation either way, never a zero one
            }
            // Gravity goes with m_DX: 0.5 comes from the source when m_DX is selected, otherwise
            // the destination keeps its 0.25.
            EXPECT_FLOAT_EQ(out->m_GravityWeight, c.dx ? 0.5f : 0.25f);
        }
    }
}

TEST(MotionBlendingTests, SingleLeafWithinAMillionthIsCopied)
{
    MotionOutput leaf, layer;
    leaf.m_DX.t = float4{1, 0, 0, 0};
    const MotionOutput* inputs[] = {&leaf};
    float weight = 1.0000005f;
    BlendLeafMotion(inputs, &weight, 1, layer, nullptr, true, false, HumanPoseMask());
    // The exact comparison matters: a weighted sum would give about 1.0000005, so only a true copy
    // yields 1. At 0.999 the leaf is scaled, and since translation is not divided by the weight,
    // 0.999 remains.
    EXPECT_EQ(layer.m_DX.t.x, 1.0f);
    weight = 0.999f;
    BlendLeafMotion(inputs, &weight, 1, layer, nullptr, true, false, HumanPoseMask());
    EXPECT_FLOAT_EQ(layer.m_DX.t.x, 0.999f);
    EXPECT_TRUE(IsUnitWeight(1, std::array<float, 1>{1.0000005f}.data()));
    // Two inputs never count as a unit weight, even when the first is 1 and the second 0, because
    // the shortcut is for a lone leaf.
    EXPECT_FALSE(IsUnitWeight(2, std::array<float, 2>{1, 0}.data()));
}

TEST(MotionBlendingTests, LayerBlendsIntoTheOutput)
{
    // Layer 0 replaces everything, even as an additive layer with a mask of nothing.
    MotionOutput layer, output;
    layer.m_PrevLeftFootX.t = float4{5, 0, 0, 0};
    layer.m_GravityWeight = 0.25f;
    // The low weight, the additive flag and the empty mask would each hide the layer if layer 0
    // honoured them: at 0.1 the foot's 5 would arrive as 0.5.
    BlendMotionIntoOutput(layer, 0, 0.1f, true, output, false, true, HumanPoseMask());
    EXPECT_EQ(output.m_PrevLeftFootX.t.x, 5.0f);
    EXPECT_EQ(output.m_GravityWeight, 0.25f);

    // Override at 1 with the root bit: m_DX, target and gravity replaced, previous feet kept.
    MotionOutput out2;
    // The previous foot differs on the two sides, 9 here and 3 in the layer, so keeping it can be
    // told from replacing it. The root bit does not cover the legs, so 9 must stay.
    out2.m_PrevLeftFootX.t = float4{9, 0, 0, 0};
    MotionOutput layer2;
    layer2.m_DX.t = float4{1, 0, 0, 0};
    layer2.m_TargetX.t = float4{0, 1, 0, 0};
    layer2.m_GravityWeight = 1;
    layer2.m_PrevLeftFootX.t = float4{3, 0, 0, 0};
    BlendMotionIntoOutput(layer2, 1, 1.0f, false, out2, false, true, RootOnly());
    EXPECT_EQ(out2.m_DX.t.x, 1.0f);
    EXPECT_EQ(out2.m_TargetX.t.y, 1.0f);
    EXPECT_EQ(out2.m_GravityWeight, 1.0f);
    EXPECT_EQ(out2.m_PrevLeftFootX.t.x, 9.0f);

    // A later layer of weight 0 does nothing.
    MotionOutput before = out2;
    // Both kind flags and the full mask select everything, which leaves the zero weight as the one
    // thing that holds the layer back.
    BlendMotionIntoOutput(layer, 1, 0, false, out2, true, true, Full());
    EXPECT_EQ(out2.m_DX.t.x, before.m_DX.t.x);

    // Geometric scales: 1 and 4 at 0.5 give 2.
    MotionOutput a, b;
    // A plain mean of 1 and 4 would be 2.5, so the 2 shows that scales are interpolated as powers,
    // 1^0.5 · 4^0.5. This differs from the blend of a layer's inputs, where scales are summed.
    b.m_DX.s = float4{4, 4, 4, 4};
    BlendMotionOverride(a, b, 0.5f, true, false, HumanPoseMask());
    EXPECT_FLOAT_EQ(a.m_DX.s.x, 2.0f);
    EXPECT_FLOAT_EQ(a.m_DX.s.w, 2.0f);

    // Additive at 0.5 of a quarter turn about up: QuatWeight gives atan2(0.5·sin45°, cos45°)·2.
    MotionOutput c, d;
    d.m_DX.q = MotionBlendingAxisAngle(0, 1, 0, kMotionBlendingPi / 2);
    d.m_GravityWeight = 1;
    // Gravity is added by weight here rather than interpolated: 0.5 + 0.5 · 1 = 1.
    c.m_GravityWeight = 0.5f;
    BlendMotionAdditive(c, d, 0.5f, true, false, HumanPoseMask());
    // The turn is about y alone, so its angle follows from y and w, and their ratio gives it
    // whatever the quaternion's length. Halving the vector part makes the half angle atan(0.5) =
    // 26.57 degrees, hence 53.13 and not the 45 that halving the angle would give.
    const float angle = 2 * std::atan2(c.m_DX.q.y, c.m_DX.q.w);
    EXPECT_NEAR(angle * 180 / kMotionBlendingPi, 2 * std::atan(0.5) * 180 / kMotionBlendingPi, 1e-3);
    EXPECT_NEAR(angle * 180 / kMotionBlendingPi, 53.13f, 0.01f);
    EXPECT_FLOAT_EQ(c.m_GravityWeight, 1.0f);
}

TEST(MotionBlendingTests, HumanPoseIntoOutputDropsMissingHandsAndKeepsTheBase)
{
    HumanTestRig rig;
    HumanPose layer, output, base;
    InitHumanPose(layer);
    InitHumanPose(output);
    InitHumanPose(base);
    layer.m_LeftHandPose.m_DoFArray[0] = 1;
    layer.m_DoFArray[5] = 1;
    HumanPoseMask mask;
    // These two bits let through the left hand and body value 5. Body values sit one bit above
    // their index, since bit 0 is the root.
    mask.Set(57, true);
    mask.Set(6, true);
    // The hand's bit is set in the mask, yet the rig has no left hand, so its value must not reach
    // the output. The same call after the flag is turned back on lets it through.
    rig.human->m_HasLeftHand = false;
    BlendHumanPoseIntoOutput(*rig.human, layer, mask, 1, 1.0f, false, output, base);
    EXPECT_EQ(output.m_LeftHandPose.m_DoFArray[0], 0.0f);
    EXPECT_EQ(output.m_DoFArray[5], 1.0f);
    EXPECT_EQ(base.m_DoFArray[5], 0.0f); // no root bit: the base pose is left
    rig.human->m_HasLeftHand = true;
    BlendHumanPoseIntoOutput(*rig.human, layer, mask, 1, 1.0f, false, output, base);
    EXPECT_EQ(output.m_LeftHandPose.m_DoFArray[0], 1.0f);
    // With the root bit set, the base pose is updated along with the output. The additive call
    // raises the output from 1 to 1.5 and the base from 0 to 0.5.
    mask.Set(0, true);
    layer.m_DoFArray[5] = 0.5f;
    BlendHumanPoseIntoOutput(*rig.human, layer, mask, 1, 1.0f, true, output, base);
    EXPECT_FLOAT_EQ(output.m_DoFArray[5], 1.5f);
    EXPECT_FLOAT_EQ(base.m_DoFArray[5], 0.5f);
    // Layer 0 copies by mask, clearing the rest.
    output.m_DoFArray[7] = 3;
    // The weight of 0.2 plays no part for layer 0. Value 7 is outside the mask and is cleared, and
    // the base loses its 0.5 in the same way, so neither pose carries anything over from an
    // earlier frame.
    BlendHumanPoseIntoOutput(*rig.human, layer, RootOnly(), 0, 0.2f, false, output, base);
    EXPECT_EQ(output.m_DoFArray[7], 0.0f);
    EXPECT_EQ(base.m_DoFArray[5], 0.0f);
}

TEST(MotionBlendingTests, FootSpeeds)
{
    struct Case
    {
        const char* name;
        float4 goalT, goalQ, prevT;
        float dt;
        float speed, angular;
    };
    // Speeds are the change since the previous foot divided by dt: 0.3 / 0.1 = 3 for the move and
    // 0.25 / 0.1 = 2.5 for the turn. The last row has w = 0, where the angle must still come out
    // as a half turn rather than fail on a division by w.
    const Case cases[] = {
        {"still", {1, 0, 0, 0}, {0, 0, 0, 1}, {1, 0, 0, 0}, 0.1f, 0, 0},
        {"moved 0.3", {1, 0, 0.3f, 0}, {0, 0, 0, 1}, {1, 0, 0, 0}, 0.1f, 3, 0},
        {"turned 0.25 rad",
         {1, 0, 0, 0},
         MotionBlendingAxisAngle(0, 0, 1, 0.25f),
         {1, 0, 0, 0},
         0.1f,
         0,
         2.5f},
        {"half turn w = 0", {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, 1.0f, 0, kMotionBlendingPi},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MotionOutput motion;
        HumanPose pose;
        InitHumanPose(pose);
        pose.m_GoalArray[0].m_X.t = c.goalT;
        pose.m_GoalArray[0].m_X.q = c.goalQ;
        motion.m_PrevLeftFootX.t = c.prevT;
        // The right foot's previous transform equals its goal, so it adds no speed and the left
        // foot is measured alone.
        motion.m_PrevRightFootX = pose.m_GoalArray[1].m_X;
        const MotionOutput* motions[] = {&motion};
        const HumanPose* poses[] = {&pose};
        float4 speeds{0, 0, 0, 0};
        UpdateFootSpeeds(motions, poses, 1, c.dt, speeds);
        EXPECT_NEAR(speeds.x, c.speed, 1e-4f);
        EXPECT_NEAR(speeds.y, c.angular, 1e-4f);
        EXPECT_EQ(speeds.z, 0.0f);
    }
    // The maximum is kept.
    float4 speeds{5, 0, 0, 0};
    MotionOutput motion;
    HumanPose pose;
    InitHumanPose(pose);
    const MotionOutput* motions[] = {&motion};
    const HumanPose* poses[] = {&pose};
    UpdateFootSpeeds(motions, poses, 1, 0.1f, speeds);
    EXPECT_EQ(speeds.x, 5.0f);
    // A half turn has two equally valid directions, and the sign of the vector part decides: y =
    // -1 gives minus pi about y.
    const float4 halfTurn = QuatToAngleVector(float4{0, -1, 0, 0});
    EXPECT_FLOAT_EQ(halfTurn.y, -kMotionBlendingPi);
}

TEST(MotionBlendingTests, FeetPivot)
{
    struct Case
    {
        const char* name;
        float leftSpeed, rightSpeed;
        bool firstEval;
        float storedPivotY;
        float active;
        float expectedWeight;
        float dxX;
    };
    // Previous feet at x = -1 and 1, weight 0.5: the previous pivot is at x 0. A stored pivot at
    // x = 0.2 moves m_DX by 0.2 times the active weight.
    const Case cases[] = {
        {"motionless feet", 0, 0, false, 0, 1, 0.5f, 0.2f},
        {"left fast", 3, 0, false, 0, 1, 3.25f / 3.5f, 0.2f},
        {"first evaluation", 0, 0, true, 0, 1, 0.5f, 0},
        {"pivot above", 0, 0, false, 0.3f, 1, 0.5f, 0.2f},
        {"pivot off", 0, 0, false, 0, 0, 0.5f, 0},
    };
    HumanTestRig rig;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AvatarInput input;
        input.m_FeetPivotActive = c.active;
        AvatarMemory memory;
        memory.m_FirstEval = c.firstEval;
        // The stored pivot is what the body is held to. Its height is ignored, so the row with y =
        // 0.3 must still leave m_DX.t.y at 0.
        memory.m_Pivot = float4{0.2f, c.storedPivotY, 0, 0};
        // Ten units along z show that the predicted root starts from the avatar's place and that
        // the human scale applies to the motion, not to the position.
        memory.m_AvatarX.t = float4{0, 0, 10, 0};
        AvatarWorkspace workspace;
        workspace.m_FootSpeeds = float4{c.leftSpeed, 0, c.rightSpeed, 0};
        MotionOutput motion;
        motion.m_PrevLeftFootX.t = float4{-1, 0, 0, 0};
        motion.m_PrevRightFootX.t = float4{1, 0, 0, 0};
        HumanPose pose;
        InitHumanPose(pose);
        // The current feet stand at -2 and 2, twice as wide as the previous ones, so the new
        // stored pivot, -2 + 4 · weight, can be told from one built on the previous feet. At
        // weight 0.929 it is about 1.71.
        pose.m_GoalArray[0].m_X.t = float4{-2, 0, 0, 0};
        pose.m_GoalArray[1].m_X.t = float4{2, 0, 0, 0};
        // On a first evaluation the stored pivot has no earlier frame behind it, so m_DX stays at
        // 0, while the weight and pivot are still stored for the next call.
        UpdateFeetPivot(*rig.human, input, motion, pose, memory, workspace);
        EXPECT_NEAR(memory.m_PivotWeight, c.expectedWeight, 1e-6f);
        EXPECT_NEAR(memory.m_Pivot.x, -2 + 4 * c.expectedWeight, 1e-5f);
        EXPECT_NEAR(motion.m_DX.t.x, c.dxX, 1e-6f);
        EXPECT_EQ(motion.m_DX.t.y, 0.0f);
        EXPECT_NEAR(workspace.m_PredictedAvatarX.t.x, c.dxX * rig.human->m_Scale, 1e-5f);
        EXPECT_NEAR(workspace.m_PredictedAvatarX.t.z, 10, 1e-5f);
    }
}

TEST(MotionBlendingTests, AvatarRootMovesByTheRootMotion)
{
    AvatarConstant generic;
    generic.m_RootMotionBoneIndex = 1;
    AvatarInput input;
    AvatarMemory memory;
    memory.m_AvatarX.s = float4{2, 2, 2, 2};
    // The motion is scaled and then turned by the avatar before it is added: (1, 0, 0) becomes (2,
    // 0, 0) and then (0, 0, -2).
    memory.m_AvatarX.q = MotionBlendingAxisAngle(0, 1, 0, kMotionBlendingPi / 2); // x turns to -z
    AvatarWorkspace workspace;
    MotionOutput motion;
    motion.m_DX.t = float4{1, 0, 0, 0};
    AvatarOutput output;
    output.m_MotionOutput = &motion;
    UpdateAvatarX(generic, input, output, memory, workspace);
    EXPECT_NEAR(memory.m_AvatarX.t.x, 0, 1e-6f);
    EXPECT_NEAR(memory.m_AvatarX.t.z, -2, 1e-6f);
    // Neither human nor with a root-motion bone: nothing.
    generic.m_RootMotionBoneIndex = -1;
    // The same motion is offered again, so if it were applied the avatar would reach z = -4.
    // Staying at -2 shows the early exit.
    UpdateAvatarX(generic, input, output, memory, workspace);
    EXPECT_NEAR(memory.m_AvatarX.t.z, -2, 1e-6f);
    // A human's motion is scaled by the human scale.
    HumanTestRig rig;
    rig.human->m_Scale = 3;
    // A fresh memory starts from an identity root, so the motion of 1 times the human scale of 3
    // reads directly as 3.
    AvatarMemory humanMemory;
    UpdateAvatarX(*rig.constant, input, output, humanMemory, workspace);
    EXPECT_FLOAT_EQ(humanMemory.m_AvatarX.t.x, 3);
}
