// A humanoid's pose on its skeleton and a generic skeleton on its values: the feet held back to
// the speeds the feet and avatar move at, the human and IK passes, the retarget into the full
// skeleton, the skeleton read from and written to bound values, and the root motion taken out
// of a root-motion bone's values. Zero scales divide to finite results.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Animation/Gaitrix/HumanTestRig.h"
#include "Runtime/Gaitrix/AvatarRoot.h"
#include "Runtime/Gaitrix/ClipMotion.h"
#include "Runtime/Gaitrix/HumanPasses.h"
#include "Runtime/Gaitrix/HumanPoseArithmetic.h"
#include "Runtime/Gaitrix/SkeletonValues.h"

using namespace gaitrix;

namespace
{
float4 AxisAngle(float x, float y, float z, float angle)
{
    const float s = std::sin(angle / 2);
    return {x * s, y * s, z * s, std::cos(angle / 2)};
}

bool Finite(const xform& x)
{
    for (const float4* v : {&x.t, &x.q, &x.s})
        if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z) || !std::isfinite(v->w))
            return false;
    return true;
}

struct HumanBlocks
{
    HumanTestRig rig;
    AvatarInput input;
    AvatarMemory memory;
    AvatarOutput* output = nullptr;
    AvatarWorkspace* workspace = nullptr;
    HumanBlocks()
    {
        output = CreateAvatarOutput(*rig.constant, true, rig.allocator);
        workspace = CreateAvatarWorkspace(*rig.constant, rig.allocator);
    }
};
} // namespace

TEST(HumanPassesTests, StabilizeFoot)
{
    struct Case
    {
        const char* name;
        bool stabilize;
        float dt;
        float footSpeed, footAngular;
        float4 goalT, goalQ;
        float movedT, turned; // expected distance from the stored foot and angle
    };
    const float4 identity{0, 0, 0, 1};
    const Case cases[] = {
        {"stabilise clear", false, 0.1f, 0, 0, {1, 0, 0, 0}, identity, 1, 0},
        {"still foot and avatar", true, 0.1f, 0, 0, {1, 0, 0, 0}, identity, 0, 0},
        {"0.5 per second", true, 0.1f, 0.5f, 0, {1, 0, 0, 0}, identity, 0.05f, 0},
        {"2 per second, doubled", true, 0.1f, 2.0f, 0, {1, 0, 0, 0}, identity, 0.4f, 0},
        {"slow goal within reach", true, 0.1f, 2.0f, 0, {0.1f, 0, 0, 0}, identity, 0.1f, 0},
        {"0.1 rad/s freezes the rotation", true, 0.1f, 0, 0.1f, {0, 0, 0, 0}, AxisAngle(0, 1, 0, 1), 0, 0},
        {"2 rad/s, doubled", true, 0.1f, 0, 2.0f, {0, 0, 0, 0}, AxisAngle(0, 1, 0, 1), 0, 0.4f},
        {"delta time 0", true, 0, 0, 0, {1, 0, 0, 0}, AxisAngle(0, 1, 0, 1), 0, 0},
        // Stepping back, every required speed is negative and below the limit: the goal
        // follows the animation.
        {"negative delta time", true, -0.1f, 1, 1, {1, 0, 0, 0}, AxisAngle(0, 1, 0, 1), 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HumanBlocks b;
        b.input.m_StabilizeFeet = c.stabilize;
        b.input.m_DeltaTime = c.dt;
        b.memory.m_FirstEval = false;
        b.workspace->m_FootSpeeds = float4{c.footSpeed, c.footAngular, 0, 0};
        HumanGoal& goal = b.output->m_OutputPose->m_GoalArray[0];
        goal.m_X.t = c.goalT;
        goal.m_X.q = c.goalQ;
        StabilizeFoot(true, *b.rig.constant, b.input, b.memory, *b.workspace, *b.output);
        EXPECT_EQ(goal.m_WeightT, 1.0f);
        EXPECT_EQ(goal.m_WeightR, 1.0f);
        ASSERT_TRUE(Finite(goal.m_X));
        EXPECT_NEAR(Length3(goal.m_X.t - b.memory.m_LeftFootX.t), c.stabilize ? 0 : 1, 1e-6f);
        EXPECT_NEAR(Length3(goal.m_X.t), c.movedT, 1e-5f);
        EXPECT_NEAR(2 * std::atan2(goal.m_X.q.y, goal.m_X.q.w),
                    c.stabilize ? c.turned : 1.0f * (c.goalQ.y != 0), 1e-5f);
    }
}

TEST(HumanPassesTests, FirstEvaluationLeavesTheGoals)
{
    HumanBlocks b;
    b.input.m_StabilizeFeet = true;
    b.input.m_DeltaTime = 0.1f;
    b.output->m_OutputPose->m_GoalArray[1].m_X.t = float4{1, 0, 0, 0};
    StabilizeFoot(false, *b.rig.constant, b.input, b.memory, *b.workspace, *b.output);
    EXPECT_EQ(b.output->m_OutputPose->m_GoalArray[1].m_X.t.x, 1.0f);
    EXPECT_EQ(b.output->m_OutputPose->m_GoalArray[1].m_WeightT, 1.0f);
}

TEST(HumanPassesTests, HumanPassTakesASecondPoseWithTwoLayers)
{
    // The base pose is the T-pose; the output pose bends the left knee. With one layer the base
    // pose alone reaches the skeleton; with two the output pose is the second pose and its
    // muscles are applied last.
    const int32_t knee = 20; // a left leg muscle
    float oneLayer = 0, twoLayers = 0;
    for (uint32_t layers : {1u, 2u})
    {
        HumanBlocks b;
        ControllerConstant controller;
        controller.m_LayerCount = layers;
        b.output->m_OutputPose->m_DoFArray[knee] = 1;
        EvaluateHumanPass(*b.rig.constant, b.input, *b.output, b.memory, *b.workspace, &controller);
        const SkeletonPose& local = *b.workspace->m_HumanLocalPose;
        float sum = 0;
        for (uint32_t i = 1; i < local.m_Count; ++i)
            sum += std::fabs(local.m_X.Get()[i].q.w - b.rig.reference->m_X.Get()[i].q.w);
        (layers == 1 ? oneLayer : twoLayers) = sum;
        for (uint32_t i = 0; i < local.m_Count; ++i)
            ASSERT_TRUE(Finite(local.m_X.Get()[i]));
    }
    EXPECT_LT(oneLayer, 1e-5f);
    EXPECT_GT(twoLayers, 1e-3f);
}

TEST(HumanPassesTests, HumanPassWithoutControllerDoesNothing)
{
    HumanBlocks b;
    b.workspace->m_HumanLocalPose->m_X.Get()[3].t = float4{7, 0, 0, 0};
    EvaluateHumanPass(*b.rig.constant, b.input, *b.output, b.memory, *b.workspace, nullptr);
    EXPECT_EQ(b.workspace->m_HumanLocalPose->m_X.Get()[3].t.x, 7.0f);
}

TEST(HumanPassesTests, IKPassWithoutWeightsStoresTheFeetAndClears)
{
    HumanBlocks b;
    ControllerConstant controller;
    controller.m_LayerCount = 1;
    SkeletonPose& local = *b.workspace->m_HumanLocalPose;
    SkeletonPoseCopy(*b.rig.reference, local);
    HumanPose& pose = *b.output->m_OutputPose;
    pose.m_GoalArray[0].m_X.t = float4{0.3f, 0, 0, 0};
    pose.m_GoalArray[1].m_X.t = float4{-0.3f, 0, 0, 0};
    pose.m_RootX.t = float4{0, 2, 0, 0};
    b.workspace->m_HumanGlobalPose->m_X.Get()[5].t = float4{9, 9, 9, 0}; // untouched without a solve
    EvaluateIKPass(*b.rig.constant, b.input, *b.output, b.memory, *b.workspace, &controller);
    EXPECT_EQ(b.workspace->m_HumanGlobalPose->m_X.Get()[5].t.x, 9.0f);
    EXPECT_EQ(local.m_X.Get()[0].t.y, 2.0f);
    EXPECT_EQ(b.memory.m_LeftFootX.t.x, 0.3f);
    EXPECT_EQ(b.memory.m_RightFootX.t.x, -0.3f);

    // With weights the solver runs, and the weights are cleared afterwards.
    pose.m_GoalArray[0].m_WeightT = 1;
    pose.m_LookAtWeight = float4{1, 1, 1, 1};
    EvaluateIKPass(*b.rig.constant, b.input, *b.output, b.memory, *b.workspace, &controller);
    EXPECT_NE(b.workspace->m_HumanGlobalPose->m_X.Get()[5].t.x, 9.0f);
    EXPECT_EQ(pose.m_GoalArray[0].m_WeightT, 0.0f);
    EXPECT_EQ(pose.m_LookAtWeight.x, 0.0f);
    EXPECT_EQ(pose.m_LookAtWeight.w, 0.0f);
}

TEST(HumanPassesTests, RetargetPass)
{
    HumanBlocks b;
    b.memory.m_AvatarX.t = float4{0, 0, 5, 0};
    b.memory.m_AvatarX.q = AxisAngle(0, 1, 0, 0.5f);
    SkeletonPoseCopy(*b.rig.reference, *b.workspace->m_HumanLocalPose);
    const int32_t extra = b.rig.extraNode;
    int32_t* map = b.rig.constant->m_HumanSkeletonIndexArray.Get();
    // The human node at the extra node's place is missing from the full skeleton: skipped.
    map[extra] = -1;
    b.workspace->m_HumanLocalPose->m_X.Get()[extra].t = float4{100, 0, 0, 0};
    // Human node 0 maps onto avatar node 0 here: it takes B[0] = the local of node 0.
    EvaluateRetargetPass(*b.rig.constant, b.input, *b.output, b.memory, *b.workspace);
    const SkeletonPose& out = *b.output->m_SkeletonPose;
    EXPECT_NEAR(out.m_X.Get()[0].t.z, 5, 1e-6f);
    EXPECT_NEAR(out.m_X.Get()[extra].t.x, b.rig.reference->m_X.Get()[extra].t.x, 1e-6f);
    for (uint32_t i = 0; i < out.m_Count; ++i)
        ASSERT_TRUE(Finite(out.m_X.Get()[i]));
    // Node 1 is placed under avatar node h (here node 0, at m_AvatarX) so that its global is
    // A[0]·A[1]: the human root already carries the avatar's placement.
    const xform expected = XformMul(b.rig.reference->m_X.Get()[0], b.rig.reference->m_X.Get()[1]);
    const xform got = XformMul(out.m_X.Get()[0], out.m_X.Get()[1]);
    EXPECT_NEAR(got.t.x, expected.t.x, 1e-5f);
    EXPECT_NEAR(got.t.y, expected.t.y, 1e-5f);
    EXPECT_NEAR(got.t.z, expected.t.z, 1e-5f);

    // A human root missing from the full skeleton: the default pose with m_AvatarX at node 0.
    map[0] = -1;
    out.m_X.Get()[1].t = float4{50, 0, 0, 0};
    EvaluateRetargetPass(*b.rig.constant, b.input, *b.output, b.memory, *b.workspace);
    EXPECT_NEAR(out.m_X.Get()[0].t.z, 5, 1e-6f);
    EXPECT_EQ(out.m_X.Get()[1].t.x, b.rig.reference->m_X.Get()[1].t.x);
    for (uint32_t i = 0; i < out.m_Count; ++i)
        ASSERT_TRUE(Finite(out.m_X.Get()[i]));
}

namespace
{
// A generic chain: root (0) → hips (1) → bone (2), each bound to values 0, 1, 2 except the
// root, which is not bound.
struct GenericChain
{
    memory::ChainedAllocator a{1 << 14};
    Skeleton skeleton;
    Node nodes[3];
    uint32_t ids[3] = {10, 11, 12};
    SkeletonPose* defaults = nullptr;
    int32_t positions[3] = {-1, 0, 1}, rotations[3] = {-1, 0, 1}, scales[3] = {-1, -1, -1};
    SkeletonValueBindings bindings{3, positions, rotations, scales};
    ValueArrayConstant* constant = nullptr;
    ValueArray* values = nullptr;
    GenericChain()
    {
        nodes[1].m_ParentId = 0;
        nodes[2].m_ParentId = 1;
        skeleton.m_Count = 3;
        skeleton.m_Node.Reset(nodes);
        skeleton.m_ID.Reset(ids);
        defaults = CreateSkeletonPose(skeleton, a);
        for (int i = 0; i < 3; ++i)
            defaults->m_X.Get()[i].t = float4{0, float(i), 0, 0};
        const uint32_t types[] = {kPositionType, kPositionType, kQuaternionType, kQuaternionType};
        constant = CreateValueArrayConstantFromTypes(types, 4, a);
        values = CreateValueArray(*constant, a);
        values->m_PositionValues.Get()[0] = float4{1, 2, 3, 0};
        values->m_PositionValues.Get()[1] = float4{0, 1, 1, 0};
        values->m_QuaternionValues.Get()[0] = AxisAngle(0, 1, 0, 0.5f);
        values->m_QuaternionValues.Get()[1] = float4{0, 0, 0, 1};
    }
};
} // namespace

TEST(HumanPassesTests, SkeletonPoseFromAndToValues)
{
    GenericChain g;
    SkeletonPose* pose = CreateSkeletonPose(g.skeleton, g.a);
    pose->m_X.Get()[0].t = float4{8, 8, 8, 0};
    SkeletonPoseFromValues(g.skeleton, *g.defaults, *g.values, g.bindings, *pose, nullptr, 0);
    EXPECT_EQ(pose->m_X.Get()[0].t.x, 0.0f); // three -1 bindings: the default pose
    EXPECT_EQ(pose->m_X.Get()[1].t.z, 3.0f);
    EXPECT_EQ(pose->m_X.Get()[2].t.z, 1.0f);
    EXPECT_EQ(pose->m_X.Get()[1].s.x, 1.0f);
    // With a node map only nodes mapped to -1 are written.
    const int32_t map[] = {-1, 4, -1};
    pose->m_X.Get()[1].t = float4{7, 7, 7, 0};
    SkeletonPoseFromValues(g.skeleton, *g.defaults, *g.values, g.bindings, *pose, map, 1);
    EXPECT_EQ(pose->m_X.Get()[1].t.x, 7.0f);
    // Back into the values: unbound nodes write nothing.
    pose->m_X.Get()[0].t = float4{-5, 0, 0, 0};
    pose->m_X.Get()[2].t = float4{4, 4, 4, 0};
    ValuesFromSkeletonPose(g.skeleton, *pose, g.bindings, *g.values);
    EXPECT_EQ(g.values->m_PositionValues.Get()[0].x, 7.0f);
    EXPECT_EQ(g.values->m_PositionValues.Get()[1].x, 4.0f);
}

TEST(HumanPassesTests, RootMotionOutOfTheBoneValues)
{
    struct Case
    {
        const char* name;
        uint32_t chainNodes;
        int32_t boneIndex;
        xform x;
        bool changes;
    };
    xform moved;
    moved.t = float4{0.5f, 0, 2, 0};
    moved.q = AxisAngle(0, 1, 0, 0.3f);
    xform zeroScale = moved;
    zeroScale.s = float4{0, 0, 0, 1};
    const Case cases[] = {
        {"identity leaves the values", 3, 2, xform(), false},
        {"bone under the hips", 3, 2, moved, true},
        {"bone directly under the root", 2, 1, moved, true},
        {"zero scale stays finite", 3, 2, zeroScale, true},
        {"chain of one node", 1, 0, moved, false},
        {"chain of no nodes", 0, 0, moved, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GenericChain g;
        Skeleton chain = g.skeleton;
        chain.m_Count = c.chainNodes;
        const int32_t chainMap3[] = {0, 1, 2}, chainMap2[] = {0, 2};
        Node chainNodes2[2];
        chainNodes2[1].m_ParentId = 0;
        if (c.chainNodes == 2)
            chain.m_Node.Reset(chainNodes2);
        AvatarConstant avatar;
        avatar.m_AvatarSkeleton.Reset(&g.skeleton);
        avatar.m_AvatarSkeletonPose.Reset(g.defaults);
        avatar.m_RootMotionBoneIndex = c.boneIndex;
        avatar.m_RootMotionSkeleton.Reset(&chain);
        avatar.m_RootMotionSkeletonIndexCount = c.chainNodes;
        avatar.m_RootMotionSkeletonIndexArray.Reset(
            const_cast<int32_t*>(c.chainNodes == 2 ? chainMap2 : chainMap3));
        ValueStateView view;
        view.m_Avatar = &avatar;
        view.m_Skeleton = g.bindings;
        SkeletonPose* local = CreateSkeletonPose(g.skeleton, g.a);
        SkeletonPose* global = CreateSkeletonPose(g.skeleton, g.a);
        const float4 before = g.values->m_PositionValues.Get()[1];
        const float4 parentBefore = g.values->m_PositionValues.Get()[0];
        ExtractRootMotionFromValues(view, c.x, *g.values, *local, *global);
        const float4 after = g.values->m_PositionValues.Get()[1];
        const float4 q = g.values->m_QuaternionValues.Get()[1];
        ASSERT_TRUE(std::isfinite(after.x) && std::isfinite(after.y) && std::isfinite(after.z));
        ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.w));
        EXPECT_EQ(Length3(after - before) > 1e-4f, c.changes);
        if (c.chainNodes == 3)
        {
            // The other chain node is written back unchanged.
            EXPECT_NEAR(g.values->m_PositionValues.Get()[0].x, parentBefore.x, 1e-6f);
            EXPECT_NEAR(g.values->m_PositionValues.Get()[0].z, parentBefore.z, 1e-6f);
        }
        if (c.name == cases[1].name)
        {
            // The bone's values become inverse(X·P)·(P·B).
            xform p;
            p.t = parentBefore;
            p.q = AxisAngle(0, 1, 0, 0.5f);
            xform bone;
            bone.t = before;
            const xform expected = XformInvMul(XformMul(c.x, p), XformMul(p, bone));
            EXPECT_NEAR(after.x, expected.t.x, 1e-5f);
            EXPECT_NEAR(after.y, expected.t.y, 1e-5f);
            EXPECT_NEAR(after.z, expected.t.z, 1e-5f);
        }
        EXPECT_EQ(local->m_X.Get()[0].t.x, 0.0f); // left at the identity
    }
}

TEST(HumanPassesTests, InversesOfZeroScalesAreFinite)
{
    xform a, b;
    a.s = float4{0, 2, 0, 1};
    a.t = float4{1, 1, 1, 0};
    b.t = float4{3, -4, 5, 0};
    b.s = float4{0, 0, 0, 0};
    const xform r = XformInvMul(a, b);
    EXPECT_TRUE(Finite(r));
    EXPECT_FLOAT_EQ(r.t.y, -2.5f); // the non-zero lane divides as before
    xform m;
    XformMulInv(m, b, a);
    EXPECT_TRUE(Finite(m));
    XformMulInv(m, a, b);
    EXPECT_TRUE(Finite(m));
}
