// Muscles on the test rig's skeleton and its body measures: muscle and finger values become
// bone rotations, missing neck, chest and shoulders fold into their neighbours, body-part
// centres and the centre of mass on the T-pose (also with masses of 0), the body rotation
// (also of a degenerate frame), the post rotations and the goal axis rotations.
#include <gtest/gtest.h>

#include "HumanTestRig.h"
#include "Runtime/Gaitrix/HumanMath.h"
#include "Runtime/Gaitrix/HumanMuscles.h"

using namespace gaitrix;

namespace
{
constexpr float kPi = 3.14159265f;

void ExpectFloat4Near(const float4& a, const float4& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}
void ExpectSameRotation(const float4& a, const float4& b, float tolerance = 1e-5f)
{
    ExpectFloat4Near(Dot(a, b) < 0 ? -1.0f * a : a, b, tolerance);
}
HumanPose ZeroPose()
{
    HumanPose pose;
    InitHumanPose(pose);
    return pose;
}
} // namespace

TEST(GaitrixHumanMuscles, MusclesTurnTheMappedBonesAndFingers)
{
    HumanTestRig rig;
    SkeletonPose* local = rig.NewPose();
    local->m_X.Get()[rig.Node(kHips)].q = QuatY(0.3f);
    HumanPose pose = ZeroPose();
    pose.m_DoFArray[48] = 0.5f;                // right forearm stretch: z of the right lower arm
    pose.m_DoFArray[47] = 0.2f;                // right arm twist: x of the right upper arm
    pose.m_LeftHandPose.m_DoFArray[6] = -0.4f; // index "2 Stretched": z of its intermediate
    pose.m_LeftHandPose.m_DoFArray[1] = 1.0f;  // thumb spread: y of its proximal
    pose.m_RightHandPose.m_DoFArray[0] = 0.7f;
    rig.human->m_HasRightHand = false;
    ApplyMusclesToSkeleton(*rig.human, pose, *local);
    const xform* x = local->m_X.Get();
    ExpectSameRotation(x[rig.Node(kRightLowerArm)].q, QuatZ(0.5f));
    // The upper arm's twist limits are ±1: the value is the angle.
    ExpectSameRotation(x[rig.Node(kRightUpperArm)].q, QuatX(0.2f));
    ExpectSameRotation(x[rig.human->m_LeftHand->m_HandBoneIndex[4]].q, QuatZ(-0.6f));
    ExpectSameRotation(x[rig.human->m_LeftHand->m_HandBoneIndex[0]].q,
                       Normalize(float4{0, -std::tan(0.15f), 0, 1})); // y turned by π about z: -y
    ExpectSameRotation(x[rig.human->m_RightHand->m_HandBoneIndex[0]].q, float4{0, 0, 0, 1});
    ExpectSameRotation(x[rig.Node(kHips)].q, QuatY(0.3f)); // the hips are not a muscle bone
    ExpectSameRotation(x[rig.Node(kHead)].q, float4{0, 0, 0, 1});
    EXPECT_FLOAT_EQ(x[rig.Node(kRightLowerArm)].t.x, 0.3f);
}

TEST(GaitrixHumanMuscles, MusclesOfMissingBonesFoldIntoTheirNeighbours)
{
    struct Row
    {
        const char* name;
        int32_t missing; // -1: none
        int32_t from, onto;
        float factor;
    };
    const Row rows[] = {
        {"complete", -1, 6, 9, 0},
        {"no neck", kNeck, 6, 9, 1},
        {"no neck, turn", kNeck, 8, 11, 1},
        {"no chest", kChest, 4, 1, 1},
        {"no left shoulder, down-up", kLeftShoulder, 34, 36, 0.15f},
        {"no left shoulder, front-back", kLeftShoulder, 35, 37, 0.28125f},
        {"no right shoulder", kRightShoulder, 44, 46, 0.28125f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        HumanTestRig rig;
        if (row.missing != -1)
            rig.human->m_HumanBoneIndex[row.missing] = -1;
        HumanPose pose = ZeroPose();
        pose.m_DoFArray[row.from] = 1.0f;
        pose.m_DoFArray[row.onto] = 0.25f;
        FoldMissingBoneMuscles(*rig.human, pose);
        EXPECT_FLOAT_EQ(pose.m_DoFArray[row.onto], 0.25f + row.factor);
        EXPECT_FLOAT_EQ(pose.m_DoFArray[row.from], row.missing == -1 ? 1.0f : 0.0f);
    }
}

TEST(GaitrixHumanMuscles, BodyPartCentresOnTheTPose)
{
    struct Row
    {
        const char* name;
        int32_t bone;
        int32_t missing;
        float4 centre;
    };
    const Row rows[] = {
        {"hips", kHips, -1, {0, 3.1f / 3, 0, 0}},
        {"left upper leg", kLeftUpperLeg, -1, {-0.1f, 0.775f, 0, 0}},
        {"spine with a chest", kSpine, -1, {0, 1.2f, 0, 0}},
        {"spine without", kSpine, kChest, {0, 0.11f + 0.45f * 3, 0, 0}},
        {"chest with neck and shoulders", kChest, -1, {0, 1.45f, 0, 0}},
        {"chest without a neck", kChest, kNeck, {0, 4.3f / 3, 0, 0}},
        {"left lower arm from the upper arm", kLeftLowerArm, -1, {-0.45f, 1.5f, 0, 0}},
        {"right lower arm", kRightLowerArm, -1, {0.6f, 1.5f, 0, 0}},
        {"left shoulder", kLeftShoulder, -1, {-0.1f, 1.5f, 0, 0}},
        {"head itself", kHead, -1, {0, 1.6f, 0, 0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        HumanTestRig rig;
        if (row.missing != -1)
            rig.human->m_HumanBoneIndex[row.missing] = -1;
        SkeletonPose* global = rig.Global(*rig.reference);
        ExpectFloat4Near(BodyPartCentreOf(*rig.human, *global, row.bone), row.centre);
    }
}

TEST(GaitrixHumanMuscles, CentreOfMassUsesTheMappedBonesOnly)
{
    HumanTestRig rig;
    SkeletonPose* global = rig.Global(*rig.reference);
    for (int b = 0; b < kHumanBoneCount; ++b)
        rig.human->m_HumanBoneMass[b] = 0;
    EXPECT_EQ(CentreOfMassOf(*rig.human, *global).y, 1.0f); // no mass: the hips
    rig.human->m_HumanBoneMass[kHead] = 1;
    rig.human->m_HumanBoneMass[kRightHand] = 3;
    rig.human->m_HumanBoneMass[kJaw] = 100;
    rig.human->m_HumanBoneIndex[kJaw] = -1;
    ExpectFloat4Near(CentreOfMassOf(*rig.human, *global), float4{0.5625f, 1.525f, 0, 0});

    // The weighted sum is divided by the total mass, to the last bit.
    rig.human->m_HumanBoneMass[kHead] = 1.1f;
    rig.human->m_HumanBoneMass[kRightHand] = 2.2f;
    float4 sum{};
    float mass = 0;
    for (int b = 0; b < kHumanBoneCount; ++b)
        if (rig.human->m_HumanBoneIndex[b] != -1)
        {
            sum = sum + rig.human->m_HumanBoneMass[b] * BodyPartCentreOf(*rig.human, *global, b);
            mass += rig.human->m_HumanBoneMass[b];
        }
    const float4 expected{sum.x / mass, sum.y / mass, sum.z / mass, sum.w / mass};
    const float4 byReciprocal = (1.0f / mass) * sum;
    ASSERT_TRUE(expected.x != byReciprocal.x || expected.y != byReciprocal.y); // the fixture tells them apart
    const float4 centre = CentreOfMassOf(*rig.human, *global);
    EXPECT_EQ(centre.x, expected.x);
    EXPECT_EQ(centre.y, expected.y);
    EXPECT_EQ(centre.z, expected.z);
}

TEST(GaitrixHumanMuscles, BodyRotationIsTheFrameRelativeToTheRoot)
{
    HumanTestRig rig;
    rig.human->m_RootX.q = QuatY(0.5f);
    SkeletonPose* global = rig.Global(*rig.reference);
    ExpectSameRotation(BodyRotationOf(*rig.human, *global), QuatConj(QuatY(0.5f)));

    SkeletonPose* local = rig.NewPose();
    local->m_X.Get()[0].q = Normalize(QuatMul(QuatX(0.4f), QuatY(-1.1f)));
    SkeletonPoseComputeGlobal(*rig.skeleton, *local, *global);
    ExpectSameRotation(BodyRotationOf(*rig.human, *global),
                       QuatMul(local->m_X.Get()[0].q, QuatConj(QuatY(0.5f))));

    // Shoulders leaning against the hips (60.8 degrees between the across and up lines): the
    // cross products keep their lengths, and the frame they give turns about 1.5 degrees away
    // from the one of unit axes.
    rig.human->m_RootX.q = float4{0, 0, 0, 1};
    global->m_X.Get()[rig.Node(kLeftUpperLeg)].t = float4{-0.1f, 1, 0, 0};
    global->m_X.Get()[rig.Node(kRightUpperLeg)].t = float4{0.1f, 1, 0, 0};
    global->m_X.Get()[rig.Node(kLeftUpperArm)].t = float4{0.1f, 1.5f, 0.1f, 0};
    global->m_X.Get()[rig.Node(kRightUpperArm)].t = float4{0.5f, 1.5f, -0.1f, 0};
    ExpectSameRotation(BodyRotationOf(*rig.human, *global),
                       float4{0.0458547f, 0.1655500f, -0.2629656f, 0.9493891f}, 1e-4f);

    // Hips and shoulders at one point: no frame, the identity.
    for (uint32_t i = 0; i < global->m_Count; ++i)
        global->m_X.Get()[i].t = float4{0.3f, 0.3f, 0.3f, 0};
    ExpectFloat4Near(BodyRotationOf(*rig.human, *global), float4{0, 0, 0, 1});
}

TEST(GaitrixHumanMuscles, PostRotationsAndGoalAxes)
{
    HumanTestRig rig;
    const int32_t arm = rig.Node(kLeftUpperArm); // post rotation: half a turn about z
    const float4 q = QuatX(0.3f);
    ExpectSameRotation(PostRotated(*rig.human, arm, q), QuatMul(q, QuatZ(kPi)));
    ExpectSameRotation(PostRotationRemoved(*rig.human, arm, PostRotated(*rig.human, arm, q)), q);
    ExpectSameRotation(PostRotated(*rig.human, rig.extraNode, q), q); // no Axes
    struct Row
    {
        int32_t goal;
        float4 q;
    };
    const Row rows[] = {{0, {0.5f, -0.5f, 0.5f, 0.5f}},
                        {1, {0.5f, -0.5f, 0.5f, 0.5f}},
                        {2, {0.707107f, 0, 0.707107f, 0}},
                        {3, {0, 0.707107f, 0, 0.707107f}},
                        {4, {0, 0, 0, 1}}};
    for (const Row& row : rows)
        ExpectFloat4Near(GoalAxisRotationOf(row.goal), row.q);
}
