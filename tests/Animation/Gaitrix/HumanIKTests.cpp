// The human IK solver and look-at on the test rig: hand goals reached from a straight and a
// bent arm, limb stretch, partial weights, goal rotations split into twist and swing, the
// look-at weights and the clamp of the target, and degenerate inputs that must leave every
// value finite.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "HumanTestRig.h"
#include "Runtime/Gaitrix/AxesConversion.h"
#include "Runtime/Gaitrix/HumanIK.h"
#include "Runtime/Gaitrix/HumanLookAt.h"
#include "Runtime/Gaitrix/HumanMath.h"
#include "Runtime/Gaitrix/HumanMuscles.h"
#include "Runtime/Gaitrix/HumanPoseToSkeleton.h"
#include "Runtime/Gaitrix/LimbTwist.h"

using namespace gaitrix;

namespace
{
// Poses a small test rig, runs the IK and look-at solver on it and compares the resulting bones
// with geometry worked out in the test. A Solver holds one rig with its poses: a test edits the
// local pose, the goals or the human, calls Solve, and reads the outcome from a global pose
// computed afresh from the local one. For look-at, a second Solver is turned step by step through
// LookModel, and the two local poses must agree. The last test runs the stages before the solver
// too, feeding them inputs that have no unique direction, length or mass.
void ExpectNear(const float4& a, const float4& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
// q and -q are the same rotation, so a is first flipped to b's side: (0, 0, 0, -1) against the
// identity would otherwise differ by 2 in w.
void ExpectRotation(const float4& a, const float4& b, float tolerance = 1e-5f)
{
    const float4 c = Dot(a, b) < 0 ? -1.0f * a : a;
    EXPECT_NEAR(c.x, b.x, tolerance);
    EXPECT_NEAR(c.y, b.y, tolerance);
    EXPECT_NEAR(c.z, b.z, tolerance);
    EXPECT_NEAR(c.w, b.w, tolerance);
}

// The rig with a local pose, its global form and a pose whose goals and look-at the test sets.
struct Solver
{
    // Must stay ahead of the poses, whose initialisers call into the rig; members are initialised
    // in the order of declaration.
    HumanTestRig rig;
    SkeletonPose* local = rig.NewPose();
    SkeletonPose* global = rig.Global(*local);
    SkeletonPose* scratch = rig.NewPose();
    HumanPose pose;
    Solver() { InitHumanPose(pose); }
    // Tests write to the local pose directly, which leaves the global one stale until this runs.
    // Solve calls it first, so a test need not.
    void Refresh() { SkeletonPoseComputeGlobal(*rig.skeleton, *local, *global); }
    void Solve()
    {
        Refresh();
        HumanIK(*rig.human, pose, *local, *global, *scratch);
    }
    // Positions and rotations of the final local pose.
    float4 At(int32_t bone) { return Vector3(rig.Global(*local)->m_X.Get()[rig.Node(bone)].t); }
    // Takes a node index, unlike At and L, which take a human bone and map it to its node.
    float4 GlobalQ(int32_t node) { return rig.Global(*local)->m_X.Get()[node].q; }
    // A reference into the local pose, so that tests can both set the input and read the solved
    // result.
    xform& L(int32_t bone) { return local->m_X.Get()[rig.Node(bone)]; }
};

float4 Point(float x, float y, float z)
{
    return {x, y, z, 0};
}
} // namespace

TEST(GaitrixHumanIK, AReachableHandGoalIsMetExactly)
{
    struct Row
    {
        const char* name;
        int goal;
        float elbow; // z value of the lower arm, 0 for a straight arm
        float4 target;
    };
    // Goals 1, 2 and 3 are the right foot, the left hand and the right hand. The straight limbs
    // matter because they have no bend of their own to show which way the joint should fold.
    const Row rows[] = {
        {"straight right arm", 3, 0, Point(0.5f, 1.3f, 0.2f)},
        {"bent right arm", 3, 0.6f, Point(0.3f, 1.65f, -0.2f)},
        {"straight left arm across the node", 2, 0, Point(-0.4f, 1.2f, 0.3f)},
        {"straight right leg", 1, 0, Point(0.15f, 0.3f, 0.3f)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Solver s;
        const int32_t middle =
            row.goal == 1 ? kRightLowerLeg : (row.goal == 2 ? kLeftLowerArm : kRightLowerArm);
        // Turns the middle joint by its z value; with 0 the limb starts straight.
        AxesToRotation(*s.rig.skeleton, *s.local, Point(0, 0, row.elbow), s.rig.Node(middle));
        s.pose.m_GoalArray[row.goal].m_X.t = row.target;
        s.pose.m_GoalArray[row.goal].m_WeightT = 1;
        // Taken before the solve, to show that reaching moves neither the shoulder nor the chest:
        // only the limb itself may turn.
        const float4 shoulder = s.At(kRightShoulder);
        s.Solve();
        const int32_t end = row.goal == 1 ? kRightFoot : (row.goal == 2 ? kLeftHand : kRightHand);
        ExpectNear(s.At(end), row.target, 1e-4f);
        ExpectNear(s.At(kRightShoulder), shoulder);
        ExpectNear(s.At(kChest), Point(0, 1.3f, 0));
    }
}

TEST(GaitrixHumanIK, AFarTargetStretchesTheLimb)
{
    // The factor is how much each of the two 0.3 bones must lengthen. In the first two rows the
    // target is 1.2 away, so the bones grow to 0.315 and reach 0.63. In the third it is 0.576
    // away, nearer than the full 0.6, yet the bones already grow to 0.3096 and the elbow stays
    // bent.
    struct Row
    {
        const char* name;
        float stretch;
        float4 direction;
        float distance; // times the arm's length (0.6)
        float factor;
    };
    const float4 along{1, 0, 0, 0};
    const float4 aside = Normalize3(Point(1, -1, 0.5f));
    const Row rows[] = {
        {"twice the length along the arm", 0.05f, along, 2, 1.05f},
        {"twice the length aside", 0.05f, aside, 2, 1.05f},
        {"0.96 of the length with stretch 0.2", 0.2f, aside, 0.96f, 1.032f},
        {"within reach", 0.05f, aside, 0.9f, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Solver s;
        s.rig.human->m_ArmStretch = row.stretch;
        const float4 upper = s.At(kRightUpperArm);
        const float4 target = upper + (0.6f * row.distance) * row.direction;
        s.pose.m_GoalArray[3].m_X.t = target;
        s.pose.m_GoalArray[3].m_WeightT = 1;
        s.Solve();
        const float4 elbow = s.At(kRightLowerArm), hand = s.At(kRightHand);
        EXPECT_NEAR(Length3(elbow - upper), 0.3f * row.factor, 1e-5f);
        EXPECT_NEAR(Length3(hand - elbow), 0.3f * row.factor, 1e-5f);
        // Past the arm's length the hand can't arrive, so it must lie on the line to the target at
        // the stretched length; otherwise it has to meet the target.
        if (row.distance > 1)
            ExpectNear(hand, upper + (0.6f * row.factor) * row.direction, 1e-4f); // straight, pointing at it
        else
            ExpectNear(hand, target, 1e-4f);
    }
}

TEST(GaitrixHumanIK, APartialWeightBlendsElbowAndUpperArmBack)
{
    const float4 target = Point(0.4f, 1.3f, 0.25f);
    Solver full;
    AxesToRotation(*full.rig.skeleton, *full.local, Point(0, 0, 0.4f), full.rig.Node(kRightLowerArm));
    // Copied before Solve, which overwrites the local pose; both are needed later as the ends of
    // the blends.
    const float4 elbowInput = full.L(kRightLowerArm).q, upperInput = full.L(kRightUpperArm).q;
    full.pose.m_GoalArray[3].m_X.t = target;
    full.pose.m_GoalArray[3].m_WeightT = 1;
    full.Solve();
    const float4 solvedElbow = full.L(kRightLowerArm).q;

    Solver part;
    AxesToRotation(*part.rig.skeleton, *part.local, Point(0, 0, 0.4f), part.rig.Node(kRightLowerArm));
    part.pose.m_GoalArray[3].m_X.t = target;
    part.pose.m_GoalArray[3].m_WeightT = 0.6f;
    part.Solve();
    // The elbow goes 0.6 of the way from its input to the angle that the full weight gives, so the
    // full solve has to come first.
    ExpectRotation(part.L(kRightLowerArm).q, QuatNlerp(elbowInput, solvedElbow, 0.6f));
    // The upper arm as aimed with that elbow, then blended back by 0.4⁴ = 0.0256.
    SkeletonPose* aimed = part.rig.NewPose();
    // Rebuilds the solver's state between its two steps: the blended elbow is kept from the result
    // while the upper arm goes back to its input. From there the arm is aimed as a whole.
    SkeletonPoseCopy(*part.local, *aimed);
    aimed->m_X.Get()[part.rig.Node(kRightUpperArm)].q = upperInput;
    SkeletonPose* g = part.rig.Global(*aimed);
    const xform* x = g->m_X.Get();
    const float4 pu = Vector3(x[part.rig.Node(kRightUpperArm)].t),
                 pe = Vector3(x[part.rig.Node(kRightHand)].t);
    // Carries the direction from the upper arm to the hand onto the direction to the target. The
    // turn is global, so it is multiplied on the left, and the parent's inverse then brings the
    // result back to local space.
    const float4 turn = ShortestArc(pe - pu, target - pu);
    const float4 parent = x[part.rig.Node(kRightShoulder)].q;
    const float4 aimedLocal =
        Normalize(QuatMul(QuatConj(parent), QuatMul(turn, x[part.rig.Node(kRightUpperArm)].q)));
    ExpectRotation(part.L(kRightUpperArm).q, QuatNlerp(aimedLocal, upperInput, 0.0256f));
    // The elbow has opened or closed only part of the way, so the hand's distance from the upper
    // arm does not match the target's even before the aim is blended back.
    EXPECT_GT(Length3(part.At(kRightHand) - target), 1e-3f); // short of the target
}

TEST(GaitrixHumanIK, GoalRotationsSplitTwistFromSwing)
{
    struct Row
    {
        const char* name;
        float4 goal;
        float4 lowerArm, hand;
    };
    // The arm runs along x. A goal turned about x is twist and goes to the lower arm whole,
    // leaving the hand's local rotation the identity; a goal turned about y is swing and stays in
    // the hand.
    const Row rows[] = {
        {"pure twist", QuatX(0.7f), QuatX(0.7f), {0, 0, 0, 1}},
        {"pure swing", QuatY(0.5f), {0, 0, 0, 1}, QuatY(0.5f)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Solver s;
        s.pose.m_GoalArray[3].m_X.q = row.goal;
        s.pose.m_GoalArray[3].m_WeightR = 1;
        s.Solve();
        ExpectRotation(s.L(kRightLowerArm).q, row.lowerArm);
        ExpectRotation(s.L(kRightHand).q, row.hand);
        // However the rotation is divided, the two parts must multiply back to the goal.
        ExpectRotation(s.GlobalQ(s.rig.Node(kRightHand)), row.goal);
    }
    // The left hand (a node between it and the lower arm, post rotations of half a turn) ends
    // with the goal's rotation less its post rotation; the node keeps its local rotation.
    Solver s;
    // The lower arm and the extra node start turned, so the hand only ends right if the solver
    // takes the whole chain above it into account.
    s.L(kLeftLowerArm).q = QuatY(0.2f);
    s.local->m_X.Get()[s.rig.extraNode].q = QuatZ(0.3f);
    const float4 goal = Normalize(float4{0.3f, -0.2f, 0.1f, 0.9f});
    s.pose.m_GoalArray[2].m_X.q = goal;
    s.pose.m_GoalArray[2].m_WeightR = 1;
    s.Solve();
    ExpectRotation(s.GlobalQ(s.rig.Node(kLeftHand)),
                   PostRotationRemoved(*s.rig.human, s.rig.Node(kLeftHand), goal));
    ExpectRotation(s.local->m_X.Get()[s.rig.extraNode].q, QuatZ(0.3f));
}

TEST(GaitrixHumanIK, NoWeightsChangeNothing)
{
    Solver s;
    // A position and a look-at point are given but their weights stay 0, so the local pose must
    // still equal the rig's reference.
    s.pose.m_GoalArray[3].m_X.t = Point(0.5f, 1.3f, 0.2f);
    s.pose.m_LookAtPosition = Point(1, 2, 3);
    s.pose.m_LookAtWeight = float4{1, 0, 0, 0}; // the clamp alone moves nothing
    s.Solve();
    for (uint32_t i = 0; i < s.local->m_Count; ++i)
    {
        ExpectRotation(s.local->m_X.Get()[i].q, s.rig.reference->m_X.Get()[i].q);
        ExpectNear(s.local->m_X.Get()[i].t, s.rig.reference->m_X.Get()[i].t);
    }
}

namespace
{
// The look-at steps computed here from the rig's poses with the look rotation, for comparison.
struct LookModel
{
    Solver& s;
    float4 target;
    // Recomputed from the local pose at each call, so each step sees the bones as the steps before
    // it left them.
    SkeletonPose* g() { return s.rig.Global(*s.local); }
    float4 P(int32_t bone) { return Vector3(g()->m_X.Get()[s.rig.Node(bone)].t); }
    float4 HeadFrame()
    {
        return PostRotated(*s.rig.human, s.rig.Node(kHead), g()->m_X.Get()[s.rig.Node(kHead)].q);
    }
    // The eye point is a fixed offset in the head's frame, carried by the head; it does not follow
    // the eye bones' current places.
    float4 Eye()
    {
        const xform& h = g()->m_X.Get()[s.rig.Node(kHead)];
        return Vector3(h.t + QuatRotate(h.q, Point(0, 0.05f, 0.08f)));
    }
    // Turns a bone's global rotation by r and stores its local rotation.
    void Turn(int32_t bone, const float4& r)
    {
        // The turn is applied in global space, and the parent's inverse makes it local again.
        // Children keep their local rotations and therefore swing along with the bone.
        SkeletonPose* global = g();
        const int32_t node = s.rig.Node(bone);
        const int32_t parent = s.rig.skeleton->m_Node.Get()[node].m_ParentId;
        s.L(bone).q =
            Normalize(QuatMul(QuatConj(global->m_X.Get()[parent].q), QuatMul(r, global->m_X.Get()[node].q)));
    }
};
} // namespace

TEST(GaitrixHumanLookAt, TheWeightsMoveTheirBones)
{
    struct Row
    {
        const char* name;
        float4 weights;
        int32_t missing; // a bone the human lacks, -1 for none
        // When null, the loop below works out the expected head and neck itself, or expects no
        // turn where the head weight is 0. The weights' x, y, z and w are the clamp, the body, the
        // head and the eyes.
        std::function<void(LookModel&)> model;
        bool moveEyes = false;
    };
    const float4 up{0, 1, 0, 0};
    const Row rows[] = {
        {"clamp alone", {1, 0, 0, 0}, -1, [](LookModel&) {}},
        {"body: spine half, then chest",
         {0, 1, 0, 0},
         -1,
         [up](LookModel& m)
         {
             // The order counts: the chest's line reads the head and chest after the spine has
             // turned half the way, and then covers what is left with weight 1.
             m.Turn(kSpine, LookAtRotation(m.P(kSpine), m.P(kHead), m.HeadFrame(), up, m.target, 0.5f));
             m.Turn(kChest, LookAtRotation(m.P(kChest), m.P(kHead), m.HeadFrame(), up, m.target, 1));
         }},
        {"body without a chest: the spine whole",
         {0, 1, 0, 0},
         kChest,
         [up](LookModel& m)
         { m.Turn(kSpine, LookAtRotation(m.P(kSpine), m.P(kHead), m.HeadFrame(), up, m.target, 1)); }},
        {"head at 1", {0, 0, 1, 0}, -1, nullptr},
        {"head at 0.5", {0, 0, 0.5f, 0}, -1, nullptr},
        // The eye point comes from the reference pose's eyes, not the current ones.
        {"head at 1, eyes moved", {0, 0, 1, 0}, -1, nullptr, true},
        {"head without an eye: rays from the head", {0, 0, 1, 0}, kLeftEye, nullptr},
        {"head without a neck: the head passes alone", {0, 0, 0.5f, 0}, kNeck, nullptr},
        {"eyes", {0, 0, 0, 1}, -1, nullptr},
    };
    const float4 target = Point(0.8f, 2.1f, 1.5f);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Solver s;
        // Removes the bone from the human only; its node stays in the skeleton. The same is done
        // to the expected rig below.
        if (row.missing != -1)
            s.rig.human->m_HumanBoneIndex[row.missing] = -1;
        s.pose.m_LookAtPosition = target;
        s.pose.m_LookAtWeight = row.weights;
        // Moved on the solved rig alone. The expected one keeps its eyes in place, and the two
        // still have to agree because the eye point must not depend on these positions.
        if (row.moveEyes)
            s.L(kLeftEye).t = s.L(kRightEye).t = Point(0.2f, -0.3f, 0.4f);
        Solver expected;
        if (row.missing != -1)
            expected.rig.human->m_HumanBoneIndex[row.missing] = -1;
        LookModel m{expected, target};
        const float wh = row.weights.z;
        if (row.model)
            row.model(m);
        else if (wh > 0)
        {
            // The neck turns once with wh/2 from the head's frame and eye point; the head turns
            // three times with wh² from the eye point it carries, each pass against the turned
            // neck, the first from where the head stood before the neck's turn.
            SkeletonPose* before = m.g();
            const int32_t head = expected.rig.Node(kHead);
            // Found as the head's parent node, so it is valid even in the row where the human has
            // no neck bone.
            const int32_t neck = expected.rig.skeleton->m_Node.Get()[head].m_ParentId;
            const bool eyes = row.missing != kLeftEye;
            // Without an eye the offset is zero, so the eye point falls on the head and the ray
            // starts there.
            const float4 eyeOffset = eyes ? Point(0, 0.05f, 0.08f) : float4{};
            float4 neckQ = before->m_X.Get()[neck].q;
            if (row.missing != kNeck)
            {
                const float4 e = eyes ? m.Eye() : m.P(kHead);
                neckQ = Normalize(
                    QuatMul(LookAtRotation(m.P(kNeck), e, m.HeadFrame(), up, target, 0.5f * wh), neckQ));
                // The chest's rotation from before is still right, because the rows that get here
                // have no body weight and leave the chest unturned.
                expected.L(kNeck).q =
                    Normalize(QuatMul(QuatConj(before->m_X.Get()[expected.rig.Node(kChest)].q), neckQ));
            }
            // The first pass uses the head before the neck moved it, while its result is stored
            // against the turned neck. From the second pass on, h is read back with that turn
            // included.
            xform h = before->m_X.Get()[head];
            for (int pass = 0; pass < 3; ++pass)
            {
                const float4 eye = Vector3(h.t + QuatRotate(h.q, eyeOffset));
                const float4 frame = PostRotated(*expected.rig.human, head, h.q);
                // With a head weight of 0.5 the neck turns by 0.25 and each pass by 0.5² = 0.25;
                // with 1 the neck turns by 0.5 and each pass by 1.
                const float4 r = LookAtRotation(Vector3(h.t), eye, frame, up, target, wh * wh);
                expected.L(kHead).q = Normalize(QuatMul(QuatConj(neckQ), QuatMul(r, h.q)));
                h = m.g()->m_X.Get()[head];
            }
        }
        s.Solve();
        for (uint32_t i = 0; i < s.local->m_Count; ++i)
        {
            // The model doesn't turn the eyes, so they are left out here and checked by their rays
            // below. The other bones must match, which in the row with eye weight alone means that
            // they have not moved.
            if (row.weights.w > 0 &&
                (int32_t(i) == s.rig.Node(kLeftEye) || int32_t(i) == s.rig.Node(kRightEye)))
                continue;
            SCOPED_TRACE(s.rig.names[i]);
            ExpectRotation(s.local->m_X.Get()[i].q, expected.local->m_X.Get()[i].q, 2e-5f);
        }
        if (row.weights.w > 0)
            for (int32_t eye : {kLeftEye, kRightEye})
            {
                // Each eye's +x look ray points at the target.
                const xform& x = s.rig.Global(*s.local)->m_X.Get()[s.rig.Node(eye)];
                const float4 ray =
                    QuatRotate(PostRotated(*s.rig.human, s.rig.Node(eye), x.q), Point(1, 0, 0));
                ExpectNear(ray, Normalize3(target - x.t), 1e-5f);
            }
    }
}

TEST(GaitrixHumanLookAt, TheClampPullsTheTargetTowardsTheLookRay)
{
    struct Row
    {
        const char* name;
        float clamp;
        float4 target, aimed;
    };
    // The look ray is -y, so +x is 90° off it. A clamp of 1 brings the target to (1, -1, 0), 45°
    // off; a clamp of 0.5 leaves a target that is already at 45° alone, and 0 changes nothing.
    const Row rows[] = {
        {"clamp 1, 90° off", 1, Point(1, 0, 0), Point(1, -1, 0)},
        {"clamp 0.5, 45° off: unchanged", 0.5f, Point(1, -1, 0), Point(1, -1, 0)},
        {"no clamp", 0, Point(1, 0, 0), Point(1, 0, 0)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The head's look frame the identity (look ray -y), the eye point at the origin.
        Solver s;
        Axes& head = s.rig.AxesOf(s.rig.Node(kHead));
        head.m_PreQ = head.m_PostQ = float4{0, 0, 0, 1};
        // Shifts the whole rig through node 0 by the eye point's place, 1.65 up and 0.08 forward,
        // so that the angles in the rows can be measured from the origin.
        s.local->m_X.Get()[0].t = Point(0, -1.65f, -0.08f);
        s.pose.m_LookAtPosition = row.target;
        // Only the eyes turn, which leaves the head's look ray fixed while making the clamped
        // target visible in where they point.
        s.pose.m_LookAtWeight = float4{row.clamp, 0, 0, 1};
        s.Solve();
        for (int32_t eye : {kLeftEye, kRightEye})
        {
            const xform& x = s.rig.Global(*s.local)->m_X.Get()[s.rig.Node(eye)];
            const float4 ray = QuatRotate(PostRotated(*s.rig.human, s.rig.Node(eye), x.q), Point(1, 0, 0));
            // The direction is taken from each eye's own position, not from the eye point, so both
            // rays meet in the same clamped target.
            ExpectNear(ray, Normalize3(row.aimed - x.t), 1e-5f);
        }
    }
}

namespace
{
// std::isfinite is false for NaN as well as for infinity, so either one fails the check.
bool Finite(const float4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}
bool Finite(const SkeletonPose& pose)
{
    for (uint32_t i = 0; i < pose.m_Count; ++i)
    {
        const xform& x = pose.m_X.Get()[i];
        if (!Finite(x.t) || !Finite(x.q) || !Finite(x.s))
            return false;
    }
    return true;
}
bool Finite(const HumanPose& pose)
{
    bool finite = Finite(pose.m_RootX.t) && Finite(pose.m_RootX.q) && Finite(pose.m_RootX.s);
    for (int k = 0; k < kHumanGoalCount; ++k)
        finite = finite && Finite(pose.m_GoalArray[k].m_X.t) && Finite(pose.m_GoalArray[k].m_X.q);
    for (int i = 0; i < kHumanMuscleCount; ++i)
        finite = finite && std::isfinite(pose.m_DoFArray[i]);
    return finite;
}
} // namespace

// Each row runs the whole humanoid chain (pose to skeleton, twists, IK with look-at) on a
// degenerate input; every value must stay finite.
TEST(GaitrixHumanIK, DegenerateInputsStayFinite)
{
    struct Row
    {
        const char* name;
        // The hook must not edit the local pose, since HumanPoseToSkeleton writes that afterwards;
        // such edits belong in the next hook. Changes to the human, the reference or the goals
        // belong here, so that the whole chain meets them.
        std::function<void(Solver&)> before; // on the rig and the pose
        std::function<void(Solver&)> after;  // on the local pose before the solver
        std::function<void(Solver&)> check;
    };
    const float4 reach = Point(0.5f, 1.3f, 0.2f);
    auto handGoal = [](Solver& s, const float4& t)
    {
        // Position and rotation both at full weight, the rotation being a wide 2.5 radians about
        // z, so that one goal drives the reach and the twist and swing split.
        s.pose.m_GoalArray[3].m_X.t = t;
        s.pose.m_GoalArray[3].m_X.q = QuatZ(2.5f);
        s.pose.m_GoalArray[3].m_WeightT = s.pose.m_GoalArray[3].m_WeightR = 1;
    };
    auto globalOf = [](Solver& s, int32_t bone)
    { return s.rig.Global(*s.local)->m_X.Get()[s.rig.Node(bone)]; };
    const Row rows[] = {
        {"straight limb", [&](Solver& s) { handGoal(s, reach); }, nullptr,
         [&](Solver& s) { ExpectNear(globalOf(s, kRightHand).t, reach, 1e-4f); }},
        {"zero-length upper arm",
         [&](Solver& s)
         {
             handGoal(s, reach);
             // The check expects an unturned lower arm, and the goal's rotation would put its
             // twist there.
             s.pose.m_GoalArray[3].m_WeightR = 0;
         },
         [](Solver& s) { s.L(kRightLowerArm).t = float4{}; },
         [](Solver& s)
         {
             // With the elbow on top of the upper arm there is no bone to aim, so both joints must
             // keep the identity they started with.
             ExpectRotation(s.L(kRightUpperArm).q, float4{0, 0, 0, 1});
             ExpectRotation(s.L(kRightLowerArm).q, float4{0, 0, 0, 1});
         }},
        {"zero-length arm", [&](Solver& s) { handGoal(s, reach); },
         [](Solver& s) { s.L(kRightLowerArm).t = s.L(kRightHand).t = float4{}; }, nullptr},
        {"hand goal at the shoulder pivot", [&](Solver& s) { handGoal(s, Point(0.15f, 1.5f, 0)); }, nullptr,
         nullptr},
        {"look-at target at the eye", nullptr,
         [](Solver& s)
         {
             // The direction from the eye to the target has zero length here and can't be
             // normalised. The point is read in this hook because it depends on the finished local
             // pose.
             s.pose.m_LookAtPosition = Vector3(s.rig.Global(*s.local)->m_X.Get()[s.rig.Node(kLeftEye)].t);
             s.pose.m_LookAtWeight = float4{1, 1, 1, 1};
         },
         nullptr},
        {"look-at target at the head", nullptr,
         [](Solver& s)
         {
             s.pose.m_LookAtPosition = Vector3(s.rig.Global(*s.local)->m_X.Get()[s.rig.Node(kHead)].t);
             s.pose.m_LookAtWeight = float4{1, 1, 1, 0};
         },
         nullptr},
        {"look-at target opposite the eye ray", nullptr,
         [](Solver& s)
         {
             const float4 eye = Vector3(s.rig.Global(*s.local)->m_X.Get()[s.rig.Node(kLeftEye)].t);
             // The eye looks along +z and the target lies along -z. Opposite directions have no
             // single shortest arc: the turn is 180° and its axis has to be chosen.
             s.pose.m_LookAtPosition = eye - Point(0, 0, 1);
             s.pose.m_LookAtWeight = float4{0, 0, 0, 1};
         },
         [&](Solver& s)
         {
             // Half a turn: the left eye looks back at the target.
             const xform x = globalOf(s, kLeftEye);
             const float4 ray =
                 QuatRotate(PostRotated(*s.rig.human, s.rig.Node(kLeftEye), x.q), Point(1, 0, 0));
             ExpectNear(ray, Point(0, 0, -1), 1e-5f);
         }},
        {"look-at target opposite the body's ray", nullptr,
         [](Solver& s)
         {
             s.pose.m_LookAtPosition =
                 Vector3(s.rig.Global(*s.local)->m_X.Get()[s.rig.Node(kHead)].t) + Point(0, 1, 0);
             s.pose.m_LookAtWeight = float4{1, 1, 1, 1};
         },
         nullptr},
        {"opposite bone axes", nullptr,
         [](Solver& s)
         {
             float4 q = QuatX(0.4f);
             // Half a turn about z takes +x to -x, so the axis wanted and the axis that q already
             // has point in opposite directions. The call changes q in place.
             AlignBoneAxis(*s.rig.skeleton, QuatZ(3.14159265f), q, s.rig.Node(kRightLowerArm));
             s.L(kRightLowerArm).q = q;
         },
         nullptr},
        {"half turn of a twisted bone", [&](Solver& s) { handGoal(s, reach); },
         [](Solver& s) {
             // Half a turn about the bone's own axis: w is 0, so a twist angle of 2 · atan2(x, w)
             // sits at its limit of π.
             s.L(kRightLowerArm).q = float4{1, 0, 0, 0};
         },
         nullptr},
        {"all bone masses 0",
         [&](Solver& s)
         {
             // A centre weighted by mass would then have a total of 0 to divide by.
             for (int b = 0; b < kHumanBoneCount; ++b)
                 s.rig.human->m_HumanBoneMass[b] = 0;
             handGoal(s, reach);
         },
         nullptr, nullptr},
        {"hips and shoulders at one point",
         [&](Solver& s)
         {
             // With the points all at the origin, neither the line between the hips and shoulders
             // nor any limb has a direction. The reference is also where the hips are copied from
             // below, so they end at the origin too.
             for (uint32_t i = 0; i < s.rig.reference->m_Count; ++i)
                 s.rig.reference->m_X.Get()[i].t = float4{};
             handGoal(s, reach);
             s.pose.m_LookAtPosition = Point(0, 0, 1);
             s.pose.m_LookAtWeight = float4{1, 1, 1, 1};
         },
         nullptr, nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Solver s;
        // A muscle away from 0, so that the chain does not merely reproduce the rest pose.
        s.pose.m_DoFArray[9] = 0.3f;
        if (row.before)
            row.before(s);
        HumanPose retargeted;
        InitHumanPose(retargeted);
        HumanPoseToSkeleton(*s.rig.human, s.pose, nullptr, xform(), retargeted, *s.local, *s.global);
        EXPECT_TRUE(Finite(*s.local));
        // The hips back where the rig has them, so that the goals are in the arms' reach.
        const int32_t hips = s.rig.Node(kHips);
        s.local->m_X.Get()[hips] = s.rig.reference->m_X.Get()[hips];
        if (row.after)
            row.after(s);
        // The twists are spread over the limbs before the solver runs, so its arms start from the
        // rotations this leaves. The global pose needs no update here, because Solve recomputes
        // it.
        DistributeLimbTwists(*s.rig.human, *s.local, *s.scratch);
        s.Solve();
        EXPECT_TRUE(Finite(retargeted));
        EXPECT_TRUE(Finite(*s.local));
        EXPECT_TRUE(Finite(*s.global));
        if (row.check)
            row.check(s);
    }
}
