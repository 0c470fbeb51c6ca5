/*
 * Pulls the hands and feet of a human skeleton to their goals, writing the local and global poses
 * in place. HumanIK runs the look-at first; then, for each goal with a position weight, it
 * lengthens the limb with StretchLimb and bends and aims it with SolveLimb. A second pass gives
 * the end bones their rotations through SetGoalRotation, which hands the twist to the middle bone.
 * The local pose carries the result from step to step, while global entries go stale when a bone
 * above them changes, so a chain is rebuilt before it is read again.
 */
#include "Runtime/Gaitrix/HumanIK.h"

#include "Runtime/Gaitrix/AxesConversion.h"
#include "Runtime/Gaitrix/HumanLookAt.h"
#include "Runtime/Gaitrix/HumanMath.h"
#include "Runtime/Gaitrix/HumanMuscles.h"

namespace gaitrix
{
namespace
{
// These are human bone numbers, not skeleton nodes: m_HumanBoneIndex must map each one before a
// pose is indexed with it.
struct Limb
{
    int32_t end, upper, middle;
};
// Goals 0 to 3: left foot, right foot, left hand, right hand.
const Limb kLimbs[kHumanGoalCount] = {{kLeftFoot, kLeftUpperLeg, kLeftLowerLeg},
                                      {kRightFoot, kRightUpperLeg, kRightLowerLeg},
                                      {kLeftHand, kLeftUpperArm, kLeftLowerArm},
                                      {kRightHand, kRightUpperArm, kRightLowerArm}};

float Clamp(float v, float lo, float hi)
{
    return std::fmin(hi, std::fmax(lo, v));
}
float4 Position(const SkeletonPose& pose, int32_t node)
{
    return Vector3(pose.m_X.Get()[node].t);
}
int32_t Parent(const Skeleton& skeleton, int32_t node)
{
    return skeleton.m_Node.Get()[node].m_ParentId;
}
float4 AngleAxis(const float4& axis, float angle)
{
    const float s = std::sin(0.5f * angle);
    return {s * axis.x, s * axis.y, s * axis.z, std::cos(0.5f * angle)};
}

// The global axis about which a growing z value turns the middle bone: the z axis of the
// Axes' frame (after the twist for type 2), signed as the value turns it.
float4 HingeAxis(const Skeleton& skeleton, const SkeletonPose& local, const SkeletonPose& global,
                 int32_t node)
{
    const int32_t parent = Parent(skeleton, node);
    const float4 parentQ = parent < 0 ? float4{0, 0, 0, 1} : global.m_X.Get()[parent].q;
    const Axes* axes = GetNodeAxes(skeleton, node);
    if (!axes)
        return Normalize3(QuatRotate(parentQ, float4{0, 0, 1, 0}));
    float4 frame = QuatMul(parentQ, axes->m_PreQ);
    // Type 3 keeps the plain axis whatever m_Sgn.z holds; for the other types only a negative
    // m_Sgn.z flips it.
    float sign = axes->m_Type == 3 ? 1.0f : (axes->m_Sgn.z < 0 ? -1.0f : 1.0f);
    if (axes->m_Type == 2)
    {
        // Only the x value is kept, so the frame follows the bone's twist but not its present
        // bend.
        float4 values;
        RotationToAxes(values, skeleton, local, node);
        float4 twistOnly = AxesValuesToQuat(axes, float4{values.x, 0, 0, 0});
        // The twist of the Axes' frame: R = conj(PreQ) ⊗ q ⊗ PostQ for zero swing.
        twistOnly = QuatMul(QuatMul(QuatConj(axes->m_PreQ), twistOnly), axes->m_PostQ);
        frame = QuatMul(frame, twistOnly);
    }
    return sign * Normalize3(QuatRotate(frame, float4{0, 0, 1, 0}));
}
} // namespace

void StretchLimb(const Skeleton& /*skeleton*/, int32_t upper, int32_t middle, int32_t end,
                 const float4& target, float stretch, SkeletonPose& local, SkeletonPose& global)
{
    const float a = Length3(Position(global, middle) - Position(global, upper));
    const float b = Length3(Position(global, end) - Position(global, middle));
    const float d = Length3(target - Position(global, upper));
    const float r = d * ClampedReciprocal(a + b);
    if (!(r > 1 - stretch))
        return;
    // With stretch 0.1 and the target exactly one limb length away, r is 1, k is 0.1 / 0.2 = 0.5
    // and f is 1 + 0.1 · 0.25 = 1.025. From r = 1.1 on, k stays at 1 and f at 1.1.
    const float k = Clamp((r - (1 - stretch)) * ClampedReciprocal(2 * stretch), 0, 1);
    const float f = 1 + stretch * k * k;
    // Only local translations change here, so the caller has to rebuild the global chain before it
    // solves the limb.
    local.m_X.Get()[middle].t = f * local.m_X.Get()[middle].t;
    local.m_X.Get()[end].t = f * local.m_X.Get()[end].t;
}

void SolveLimb(const Skeleton& skeleton, int32_t upper, int32_t middle, int32_t end, const float4& target,
               float weight, SkeletonPose& local, SkeletonPose& global)
{
    xform* l = local.m_X.Get();
    xform* g = global.m_X.Get();
    const float a = Length3(Position(global, middle) - Position(global, upper));
    const float b = Length3(Position(global, end) - Position(global, middle));
    // A bone of no length has no direction to bend or aim.
    if (!(a > 1e-6f) || !(b > 1e-6f))
        return;
    // Saved before the hinge step below overwrites the middle rotation, so that the blends by
    // weight return to the true input.
    const float4 upperInput = l[upper].q, middleInput = l[middle].q;

    // Towards the hinge: no side swing, a little less bend.
    float4 values;
    RotationToAxes(values, skeleton, local, middle);
    AxesToRotation(skeleton, local, float4{values.x, 0, 0.9f * values.z, 0}, middle);
    SkeletonPoseComputeGlobalChain(skeleton, local, global, end, middle);

    const float4 pu = Position(global, upper), pm = Position(global, middle), pe = Position(global, end);
    const float c = Length3(pe - pu), d = Length3(target - pu);
    // Law of cosines: theta1 is the present angle inside the middle joint, theta2 the one that
    // puts the end at the target's distance. With a = b = d = 1 the cosine is 0.5 and theta2 is
    // 60°, so a straight limb turns by 120°. The clamp makes a target out of reach give a straight
    // limb (180°) instead of a NaN.
    const float theta1 = std::acos(Clamp((a * a + b * b - c * c) / (2 * a * b), -1, 1));
    const float theta2 = std::acos(Clamp((a * a + b * b - d * d) / (2 * a * b), -1, 1));
    const float4 bend = Cross3(pm - pu, pe - pm);
    // A straight limb has no bend plane of its own: it bends about its middle joint's hinge.
    const float4 n =
        Length3(bend) > 1e-6f * a * b ? Normalize3(bend) : HingeAxis(skeleton, local, global, middle);
    g[middle].q = Normalize(QuatMul(AngleAxis(n, theta1 - theta2), g[middle].q));
    SkeletonPoseComputeLocalChain(skeleton, global, local, middle, middle);

    l[middle].q = QuatNlerp(middleInput, l[middle].q, weight);
    SkeletonPoseComputeGlobalChain(skeleton, local, global, end, upper);

    // Bending has set the distance and this turn sets the direction, so it must read the end's
    // position after the blended bend. The upper joint itself has not moved, which keeps pu valid.
    const float4 aim = ShortestArc(Position(global, end) - pu, target - pu);
    g[upper].q = Normalize(QuatMul(aim, g[upper].q));
    SkeletonPoseComputeLocalChain(skeleton, global, local, upper, upper);
    // The fourth power lets the aim take over early: at weight 0.5 only 0.0625 of the input
    // rotation comes back, at weight 0 all of it.
    const float back = (1 - weight) * (1 - weight) * (1 - weight) * (1 - weight);
    l[upper].q = QuatNlerp(l[upper].q, upperInput, back);
}

void MoveTwistToMiddleBone(const Human& human, SkeletonPose& local, SkeletonPose& global, int32_t middleBone,
                           int32_t endBone)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t middle = human.m_HumanBoneIndex[middleBone], end = human.m_HumanBoneIndex[endBone];
    xform* l = local.m_X.Get();
    xform* g = global.m_X.Get();
    const float4 q = g[end].q;
    const Axes* endAxes = GetNodeAxes(skeleton, end);
    const float4 zero = AxesValuesToQuat(endAxes, float4{});
    // The rotation the middle bone would need for the end bone, as its direct child, to reach q
    // with all its axis values at 0.
    const float4 t = QuatMul(q, QuatConj(zero));
    const Axes* middleAxes = GetNodeAxes(skeleton, middle);
    const float4 post = middleAxes ? middleAxes->m_PostQ : float4{0, 0, 0, 1};
    auto axis = [&](const float4& x) { return QuatRotate(QuatMul(x, post), float4{1, 0, 0, 0}); };
    // Swings t until its twist axis lies along the middle bone's present one: the bone keeps its
    // direction and takes over only the twist.
    const float4 m = Normalize(QuatMul(ShortestArc(axis(t), axis(g[middle].q)), t));

    const int32_t upper = Parent(skeleton, middle);
    g[middle].q = m;
    l[middle].q = upper < 0 ? m : Normalize(QuatMul(QuatConj(g[upper].q), m));
    // Nodes between the middle and the end bone (none in most rigs) follow the middle bone.
    const int32_t endParent = Parent(skeleton, end);
    if (endParent != middle && endParent >= 0)
        SkeletonPoseComputeGlobalRotationChain(skeleton, local, global, endParent, middle);
    // The end bone is expressed against its changed parent, which is what keeps its global
    // rotation at q.
    l[end].q = endParent < 0 ? q : Normalize(QuatMul(QuatConj(g[endParent].q), q));
}

void SetGoalRotation(const Human& human, const float4& rotation, int32_t goal, SkeletonPose& local,
                     SkeletonPose& global)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const Limb& limb = kLimbs[goal];
    const int32_t end = human.m_HumanBoneIndex[limb.end];
    const int32_t parent = Parent(skeleton, end);
    local.m_X.Get()[end].q =
        parent < 0 ? rotation : Normalize(QuatMul(QuatConj(global.m_X.Get()[parent].q), rotation));
    global.m_X.Get()[end].q = rotation;
    MoveTwistToMiddleBone(human, local, global, limb.middle, limb.end);
}

void HumanIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
             SkeletonPose& /*scratch*/)
{
    const Skeleton* skeleton = human.m_Skeleton.Get();
    if (!skeleton)
        return;
    const float4& look = pose.m_LookAtWeight;
    // The clamp weight in x is not tested, since on its own it only moves the target and turns no
    // bone.
    if (look.y > 0 || look.z > 0 || look.w > 0)
        HumanLookAt(human, pose, local, global);

    const int32_t hips = human.m_HumanBoneIndex[kHips];
    for (int k = 0; k < kHumanGoalCount; ++k)
    {
        const HumanGoal& goal = pose.m_GoalArray[k];
        if (!(goal.m_WeightT > 0))
            continue;
        const float w = Clamp(goal.m_WeightT, 0, 1);
        const int32_t end = human.m_HumanBoneIndex[kLimbs[k].end];
        const int32_t upper = human.m_HumanBoneIndex[kLimbs[k].upper];
        const int32_t middle = human.m_HumanBoneIndex[kLimbs[k].middle];
        // The look-at may have turned the spine or chest above an arm, so the chain is refreshed
        // from the hips down.
        SkeletonPoseComputeGlobalChain(*skeleton, local, global, end, hips);
        const float4 pe = Position(global, end);
        const float4 goalPosition = Vector3(goal.m_X.t);
        // At partial weight the limb is stretched only for the part of the way it will go, and the
        // allowed stretch shrinks by w as well.
        const float4 stretchTarget = pe + w * (goalPosition - pe);
        const float stretch = k < 2 ? human.m_LegStretch : human.m_ArmStretch;
        StretchLimb(*skeleton, upper, middle, end, stretchTarget, w * stretch, local, global);
        SkeletonPoseComputeGlobalChain(*skeleton, local, global, end, upper);
        SolveLimb(*skeleton, upper, middle, end, goalPosition, goal.m_WeightT, local, global);
    }

    // Rotations come after positions because SolveLimb turns the bones above the end, which would
    // carry an end rotation set earlier away from its goal.
    for (int k = 0; k < kHumanGoalCount; ++k)
    {
        const HumanGoal& goal = pose.m_GoalArray[k];
        if (!(goal.m_WeightR > 0))
            continue;
        const float w = Clamp(goal.m_WeightR, 0, 1);
        const int32_t end = human.m_HumanBoneIndex[kLimbs[k].end];
        SkeletonPoseComputeGlobalChain(*skeleton, local, global, end, hips);
        float4 r;
        ApplyAxesPostRotation(r, human, end, global.m_X.Get()[end].q);
        // The goal's rotation is blended in the frame that includes the Axes' post rotation, so
        // that rotation is applied before the blend and removed after it.
        r = QuatNlerp(r, goal.m_X.q, w);
        RemoveAxesPostRotation(r, human, end, r);
        SetGoalRotation(human, r, k, local, global);
    }
}
} // namespace gaitrix
