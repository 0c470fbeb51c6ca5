// Limb twists spread between a bone and the next one on the test rig: the twist fractions kept
// by weight, swing left in place, a hand's own twist left alone, the non-human node between
// the lower arm and the hand, the order of the eight steps, and weight 1 over random poses.
#include <gtest/gtest.h>

#include <random>

#include "HumanTestRig.h"
#include "Runtime/Gaitrix/AxesConversion.h"
#include "Runtime/Gaitrix/HumanMath.h"
#include "Runtime/Gaitrix/HumanMuscles.h"
#include "Runtime/Gaitrix/LimbTwist.h"

using namespace gaitrix;

namespace
{
// Compares rotations rather than raw components. A quaternion and its negation turn the same way,
// so a is flipped when the dot product is negative: (0, 0, 0, -1) against (0, 0, 0, 1) has dot -1
// and passes after the flip.
void LimbTwistExpectRotation(const float4& a, const float4& b, float tolerance = 2e-5f)
{
    const float4 c = Dot(a, b) < 0 ? -1.0f * a : a;
    EXPECT_NEAR(c.x, b.x, tolerance);
    EXPECT_NEAR(c.y, b.y, tolerance);
    EXPECT_NEAR(c.z, b.z, tolerance);
    EXPECT_NEAR(c.w, b.w, tolerance);
}
// The twist weight is passed as a vector, so the same value goes into each of its four lanes.
float4 Splat(float w)
{
    return {w, w, w, w};
}
} // namespace

TEST(GaitrixLimbTwist, TheWeightOfTheTwistStaysAndTheRestMovesDown)
{
    struct Row
    {
        const char* name;
        float4 lowerArm, hand;
        float weight;
        float4 lowerArmAfter, handAfter;
    };
    // The two rotations must still multiply to the same total. At weight 0.25 a twist of 0.8
    // splits into 0.2 kept and 0.6 passed to the hand. In the swing row the twist is the
    // right-hand factor, so weight 0 strips it and leaves QuatY(0.3). In the last row the lower
    // arm has no twist to give, and the hand's own 0.5 does not travel up.
    const Row rows[] = {
        {"a quarter stays", QuatX(0.8f), {0, 0, 0, 1}, 0.25f, QuatX(0.2f), QuatX(0.6f)},
        {"half stays", QuatX(0.8f), {0, 0, 0, 1}, 0.5f, QuatX(0.4f), QuatX(0.4f)},
        {"swing stays", QuatMul(QuatY(0.3f), QuatX(0.8f)), {0, 0, 0, 1}, 0, QuatY(0.3f), QuatX(0.8f)},
        {"the hand's own twist", {0, 0, 0, 1}, QuatX(0.5f), 0.25f, {0, 0, 0, 1}, QuatX(0.5f)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        HumanTestRig rig;
        SkeletonPose* local = rig.NewPose();
        SkeletonPose* scratch = rig.NewPose();
        // This points into the local pose itself, so the reads after the call see what it wrote in
        // place.
        xform* x = local->m_X.Get();
        x[rig.Node(kRightLowerArm)].q = row.lowerArm;
        x[rig.Node(kRightHand)].q = row.hand;
        DistributeBoneTwist(*rig.human, *local, *scratch, kRightLowerArm, kRightHand, Splat(row.weight));
        LimbTwistExpectRotation(x[rig.Node(kRightLowerArm)].q, row.lowerArmAfter);
        LimbTwistExpectRotation(x[rig.Node(kRightHand)].q, row.handAfter);
        // Only rotations may change: the hand keeps its offset of 0.3, and the upper arm above the
        // pair stays at identity.
        EXPECT_FLOAT_EQ(x[rig.Node(kRightHand)].t.x, 0.3f);
        LimbTwistExpectRotation(x[rig.Node(kRightUpperArm)].q, float4{0, 0, 0, 1});
    }
}

TEST(GaitrixLimbTwist, ANodeBetweenTheBonesKeepsItsRotation)
{
    HumanTestRig rig;
    SkeletonPose* local = rig.NewPose();
    SkeletonPose* scratch = rig.NewPose();
    // The lower arm is posed through its axes so that the result can be read back in the same
    // terms: x is the twist and halves from 0.6 to 0.3, while y and z are swing and must come back
    // as 0.1 and 0.2.
    AxesToRotation(*rig.skeleton, *local, float4{0.6f, 0.1f, 0.2f, 0}, rig.Node(kLeftLowerArm));
    xform* x = local->m_X.Get();
    x[rig.extraNode].q = QuatZ(0.2f);
    x[rig.Node(kLeftHand)].q = Normalize(float4{0.1f, 0.2f, 0.1f, 1});
    x[rig.Node(kLeftUpperArm)].q = QuatY(0.4f);
    SkeletonPose* before = rig.Global(*local);
    const int32_t upper = rig.Node(kLeftUpperArm), hand = rig.Node(kLeftHand);
    // Multiplying by the inverse of the upper arm's rotation cancels whatever lies above it,
    // leaving the hand as seen from the upper arm. It is worked out before the call because the
    // local pose is then overwritten.
    const float4 relative = QuatMul(QuatConj(before->m_X.Get()[upper].q), before->m_X.Get()[hand].q);

    DistributeBoneTwist(*rig.human, *local, *scratch, kLeftLowerArm, kLeftHand, Splat(0.5f));
    float4 values;
    RotationToAxes(values, *rig.skeleton, *local, rig.Node(kLeftLowerArm));
    EXPECT_NEAR(values.x, 0.3f, 1e-5f);
    EXPECT_NEAR(values.y, 0.1f, 1e-5f);
    EXPECT_NEAR(values.z, 0.2f, 1e-5f);
    LimbTwistExpectRotation(x[rig.extraNode].q, QuatZ(0.2f));
    SkeletonPose* after = rig.Global(*local);
    LimbTwistExpectRotation(QuatMul(QuatConj(after->m_X.Get()[upper].q), after->m_X.Get()[hand].q), relative);
}

TEST(GaitrixLimbTwist, LowerBonesGoFirst)
{
    HumanTestRig rig;
    SkeletonPose* local = rig.NewPose();
    SkeletonPose* scratch = rig.NewPose();
    xform* x = local->m_X.Get();
    x[rig.Node(kRightUpperArm)].q = QuatX(0.6f);
    x[rig.Node(kRightLowerArm)].q = QuatX(0.8f);
    DistributeLimbTwists(*rig.human, *local, *scratch); // every twist setting 0.5
    // The lower arm halves its 0.8 first, then takes half of the upper arm's 0.6.
    LimbTwistExpectRotation(x[rig.Node(kRightUpperArm)].q, QuatX(0.3f));
    // The order shows in the numbers: 0.4 stays after the first split and 0.3 arrives, giving 0.7.
    // With the upper arm first, the lower arm would hold 0.8 + 0.3 = 1.1 and then split it into
    // 0.55 and 0.55.
    LimbTwistExpectRotation(x[rig.Node(kRightLowerArm)].q, QuatX(0.7f));
    LimbTwistExpectRotation(x[rig.Node(kRightHand)].q, QuatX(0.4f));
}

TEST(GaitrixLimbTwist, WeightOneChangesNothingOnRandomPoses)
{
    HumanTestRig rig;
    // Weight 1 keeps the whole twist on its own bone. All four settings are raised because each
    // limb segment reads its own and they start at 0.5.
    rig.human->m_ArmTwist = rig.human->m_ForeArmTwist = rig.human->m_UpperLegTwist = rig.human->m_LegTwist =
        1;
    // The fixed seed makes the run repeatable, so a failing trial can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1, 1);
    for (int trial = 0; trial < 10; ++trial)
    {
        HumanPose pose;
        InitHumanPose(pose);
        for (int i = 0; i < kHumanMuscleCount; ++i)
            pose.m_DoFArray[i] = value(random);
        SkeletonPose* local = rig.NewPose();
        SkeletonPose* scratch = rig.NewPose();
        ApplyMusclesToSkeleton(*rig.human, pose, *local);
        // Muscles do not drive this node, so it gets its own random rotation. With w at 1 before
        // normalising, the length cannot be zero.
        local->m_X.Get()[rig.extraNode].q = Normalize(float4{value(random), 0, 0, 1});
        SkeletonPose* before = rig.NewPose();
        SkeletonPoseCopy(*local, *before);
        DistributeLimbTwists(*rig.human, *local, *scratch);
        for (uint32_t i = 0; i < local->m_Count; ++i)
        {
            SCOPED_TRACE(rig.names[i]);
            // The tolerance is wider than the default because rounding builds up over the
            // successive splits, even when no twist moves.
            LimbTwistExpectRotation(local->m_X.Get()[i].q, before->m_X.Get()[i].q, 1e-4f);
        }
    }
}
