// Human poses put on the test rig's skeleton: the root and goals scaled and placed in the
// avatar's space, the foot goals moved back by the foot length, the body frame of the result
// on the root, the second pose's goals and muscles, and folding on a rig without a neck.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "HumanTestRig.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Memory/MatrixKernels.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Gaitrix/Animator/GaitrixAnimation.h"
#include "Runtime/Gaitrix/HumanMath.h"
#include "Runtime/Gaitrix/HumanMuscles.h"
#include "Runtime/Gaitrix/HumanPoseToSkeleton.h"

using namespace gaitrix;

namespace
{
void HumanPoseToSkeletonExpectNear(const float4& a, const float4& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}
// Since q and -q are the same rotation, a is first brought to the hemisphere of b; only then do
// the components compare meaningfully.
void HumanPoseToSkeletonExpectRotation(const float4& a, const float4& b, float tolerance = 1e-5f)
{
    HumanPoseToSkeletonExpectNear(Dot(a, b) < 0 ? -1.0f * a : a, b, tolerance);
}

struct Retarget
{
    // The rig has to stay declared ahead of the two poses: members are initialised in declaration
    // order, and both poses are made by calling the rig.
    HumanTestRig rig;
    SkeletonPose* local = rig.NewPose();
    SkeletonPose* global = rig.NewPose();
    HumanPose out;
    Retarget() { InitHumanPose(out); }
    // Without a second pose, goals and muscles come from the first as well. The results land in
    // out, local and global, which the tests read afterwards.
    void Run(const HumanPose& pose, const HumanPose* second = nullptr, const xform& avatar = xform())
    {
        HumanPoseToSkeleton(*rig.human, pose, second, avatar, out, *local, *global);
    }
};

HumanPose MovingPose()
{
    HumanPose pose;
    InitHumanPose(pose);
    pose.m_RootX.t = float4{0.5f, 1.0f, -0.2f, 0};
    pose.m_RootX.q = QuatY(0.4f);
    pose.m_RootX.s = float4{1, 1, 1, 1};
    // A spread of muscles over the body, with values from -0.1 to 0.2. Muscle 48, which the tests
    // look up again, gets 0.05 × 6 - 0.1 = 0.2, because 48 % 7 is 6.
    const int muscles[] = {0, 3, 9, 18, 21, 26, 29, 36, 39, 45, 48};
    for (int m : muscles)
        pose.m_DoFArray[m] = 0.05f * float(m % 7) - 0.1f;
    pose.m_LeftHandPose.m_DoFArray[2] = 0.5f;
    return pose;
}
} // namespace

TEST(GaitrixHumanPoseToSkeleton, RootAndGoalsAreScaledAndPlaced)
{
    struct Row
    {
        const char* name;
        float scale;
        float avatarScale;
    };
    // Each row changes one of the two scales and leaves the other at 1, since they affect the foot
    // offset differently.
    const Row rows[] = {{"human scale 1.3", 1.3f, 1}, {"avatar scale 2", 1, 2}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Retarget r;
        r.rig.human->m_Scale = row.scale;
        // Replaces the length that the rig measured from foot to toes, about 0.158, with a round
        // value for the offset below.
        r.rig.AxesOf(r.rig.Node(kLeftFoot)).m_Length = 0.5f;
        HumanPose pose;
        InitHumanPose(pose);
        pose.m_RootX.t = float4{0.5f, 1.0f, -0.2f, 0};
        pose.m_RootX.q = QuatY(0.3f);
        const float4 footQ = Normalize(float4{0.2f, 0.5f, -0.1f, 0.8f});
        pose.m_GoalArray[0].m_X.t = float4{0, 0.5f, 0.1f, 0};
        pose.m_GoalArray[0].m_X.q = footQ;
        pose.m_GoalArray[0].m_WeightT = 0.7f;
        pose.m_GoalArray[2].m_X.t = float4{0.3f, 1.2f, 0.1f, 0};
        pose.m_GoalArray[2].m_X.q = footQ;
        xform avatar;
        avatar.s = float4{row.avatarScale, row.avatarScale, row.avatarScale, 1};
        r.Run(pose, nullptr, avatar);

        // Positions grow with both scales, so k is 1.3 in the first row and 2 in the second. The
        // root height of 1 becomes 1.3 or 2.
        const float k = row.scale * row.avatarScale;
        HumanPoseToSkeletonExpectNear(Vector3(r.out.m_RootX.t), float4{0.5f * k, 1.0f * k, -0.2f * k, 0});
        HumanPoseToSkeletonExpectRotation(r.out.m_RootX.q, QuatY(0.3f));
        // A foot goal is moved back along its own x axis by the foot length. This offset takes the
        // avatar scale but not the human scale: 0.5 in the first row, 1.0 in the second.
        const float4 back = QuatRotate(footQ, float4{-0.5f * row.avatarScale, 0, 0, 0});
        HumanPoseToSkeletonExpectNear(Vector3(r.out.m_GoalArray[0].m_X.t),
                                      float4{0, 0.5f * k, 0.1f * k, 0} + back);
        HumanPoseToSkeletonExpectRotation(r.out.m_GoalArray[0].m_X.q, footQ);
        EXPECT_EQ(r.out.m_GoalArray[0].m_WeightT, 0.0f); // weights are not written
        // Goal 2 has the same rotation as the foot goal, so any offset wrongly applied to it would
        // show up here.
        HumanPoseToSkeletonExpectNear(Vector3(r.out.m_GoalArray[2].m_X.t),
                                      float4{0.3f * k, 1.2f * k, 0.1f * k, 0}); // no offset
    }
}

TEST(GaitrixHumanPoseToSkeleton, TheBodyFrameOfTheResultIsTheRoot)
{
    Retarget r;
    const HumanPose pose = MovingPose();
    r.Run(pose);
    // The muscles are on the bones.
    HumanPoseToSkeletonExpectRotation(r.local->m_X.Get()[r.rig.Node(kRightLowerArm)].q,
                                      QuatZ(pose.m_DoFArray[48]));
    // With the root node at identity, the final pose's body frame sits at the origin.
    SkeletonPose* final = r.rig.Global(*r.local);
    HumanPoseToSkeletonExpectNear(CentreOfMassOf(*r.rig.human, *final), float4{}, 2e-5f);
    HumanPoseToSkeletonExpectRotation(BodyRotationOf(*r.rig.human, *final), float4{0, 0, 0, 1}, 2e-5f);
    // The global pose is that of the muscles before the hips were placed.
    EXPECT_FLOAT_EQ(r.global->m_X.Get()[r.rig.Node(kHips)].t.y, 1.0f);
}

TEST(GaitrixHumanPoseToSkeleton, ASecondPoseGivesGoalsAndBonesTheFirstTheBody)
{
    const HumanPose first = MovingPose();
    HumanPose second;
    InitHumanPose(second);
    second.m_GoalArray[3].m_X.t = float4{0.4f, 1.4f, 0.2f, 0};
    second.m_DoFArray[48] = -0.3f;
    // A root far from the first one makes it obvious if the second pose's body placement is used
    // by mistake.
    second.m_RootX.t = float4{9, 9, 9, 0};

    Retarget alone;
    alone.Run(first);
    Retarget both;
    both.Run(first, &second);
    // The run with the first pose alone serves as the reference for everything the second pose
    // must not influence.
    HumanPoseToSkeletonExpectNear(both.out.m_RootX.t, alone.out.m_RootX.t);
    HumanPoseToSkeletonExpectNear(Vector3(both.out.m_GoalArray[3].m_X.t), float4{0.4f, 1.4f, 0.2f, 0});
    EXPECT_EQ(both.out.m_DoFArray[48], -0.3f);
    // Muscle 0 is -0.1 in the first pose. The zero shows that the second pose replaces the whole
    // set of muscles and is not merged into it.
    EXPECT_EQ(both.out.m_DoFArray[0], 0.0f);
    HumanPoseToSkeletonExpectRotation(both.local->m_X.Get()[both.rig.Node(kRightLowerArm)].q, QuatZ(-0.3f));
    const int32_t hips = both.rig.Node(kHips);
    // The hips are placed from the first pose's muscles. Muscle 48 is 0.2 there and -0.3 in the
    // second pose, yet the hips match the run without a second pose.
    HumanPoseToSkeletonExpectNear(both.local->m_X.Get()[hips].t, alone.local->m_X.Get()[hips].t);
    HumanPoseToSkeletonExpectRotation(both.local->m_X.Get()[hips].q, alone.local->m_X.Get()[hips].q);
}

TEST(GaitrixHumanPoseToSkeleton, MusclesOfAMissingNeckFoldIntoTheHead)
{
    Retarget r;
    // An index of -1 marks the bone as absent from the rig.
    r.rig.human->m_HumanBoneIndex[kNeck] = -1;
    HumanPose pose;
    InitHumanPose(pose);
    pose.m_DoFArray[6] = 0.2f;
    pose.m_DoFArray[9] = 0.1f;
    r.Run(pose);
    // The neck's value moves to the matching head muscle, and its own entry is cleared so that it
    // does not count twice: 0.2 + 0.1 = 0.3 in muscle 9.
    EXPECT_EQ(r.out.m_DoFArray[6], 0.0f);
    EXPECT_FLOAT_EQ(r.out.m_DoFArray[9], 0.3f);
    EXPECT_EQ(pose.m_DoFArray[6], 0.2f); // the input is not changed
}

// Divides by the length, so the quaternion must not be zero; the ones passed in here all have w =
// 0.9.
static Quaternionf Unit(const Quaternionf& q)
{
    const float m = Magnitude(q);
    return Quaternionf(q.x / m, q.y / m, q.z / m, q.w / m);
}

// The skinning job's last step is the engine's matrix-array product M × (pose × bind pose), bit
// for bit, not two products of its own.
TEST(SkinMatricesJob, BonesGoThroughTheMatrixArrayProductWithTheRootMatrixAsBase)
{
    HumanTestRig rig;
    gaitrix::SkeletonPose* pose = rig.Global(*rig.reference);
    const int32_t count = int32_t(rig.skeleton->m_Count);
    const size_t n = static_cast<size_t>(count);
    // Bone i maps to node i, so both runs and the expected product share one order.
    std::vector<uint16_t> indices(n);
    for (int32_t i = 0; i < count; ++i)
        indices[size_t(i)] = uint16_t(i);
    std::vector<Matrix4x4f> identities(n), trs(n), bind(n), want(n), got(n);
    for (int32_t i = 0; i < count; ++i)
    {
        // Offset and rotation vary with the bone and the scale is uneven, so a wrong index or a
        // swapped multiplication order changes the result.
        Matrix4x4f& b = bind[size_t(i)];
        b.SetTRS(Vector3f(0.1f * i, -0.3f, 0.7f), Unit(Quaternionf(0.1f, 0.2f * i, 0.3f, 0.9f)),
                 Vector3f(1.1f, 0.9f, 1.3f));
    }
    SkinPoseJobRecord record;
    record.pose = pose;
    record.boneIndices = indices.data();
    record.boneCount = count;
    record.bindPoses = identities.data();
    record.output = trs.data();
    // The first run keeps the record's own rootSpace and takes `identities` as bind poses. Its
    // output stands for the pose matrices in the expected product.
    ComputeSkinMatricesJob(&record);
    Matrix4x4f root;
    root.SetTRS(Vector3f(2, -1, 3), Unit(Quaternionf(0.3f, -0.2f, 0.1f, 0.9f)), Vector3f(0.7f, 1.4f, 1.1f));
    // The grouping matters: multiplying root by pose first would be equal on paper but could round
    // differently in the last bits.
    MultiplyMatrixArrayWithBase4x4(&root, trs.data(), bind.data(), want.data(), size_t(count));
    // The record is reused, so pose, indices and count stay as in the first run while root, bind
    // poses and output change.
    record.rootSpace = root;
    record.bindPoses = bind.data();
    record.output = got.data();
    ComputeSkinMatricesJob(&record);
    // Compares raw bytes, with no tolerance; even 0 and -0 would count as different. The assertion
    // stops at the first bone that differs.
    for (int32_t i = 0; i < count; ++i)
        ASSERT_EQ(std::memcmp(got[size_t(i)].m_Data, want[size_t(i)].m_Data, sizeof(float) * 16), 0) << "bone " << i;
}
