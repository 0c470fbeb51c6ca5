/*
 * Converts muscle values to local bone rotations and measures a body from its global pose.
 * ApplyMusclesToSkeleton skips bones without a node, so their muscles are lost unless
 * FoldMissingBoneMuscles has moved them to a neighbour first. The measuring functions read global
 * positions only and need an up-to-date global pose: part centres feed the centre of mass, and
 * hips and upper arms give the body rotation. The public getters wrap helpers that return by
 * value.
 */
#include "Runtime/Gaitrix/HumanMuscles.h"

#include "Runtime/Gaitrix/AxesConversion.h"
#include "Runtime/Gaitrix/HumanMath.h"

namespace gaitrix
{
namespace
{
// The bone must have a node, as −1 would index ahead of the pose's array.
float4 Position(const Human& human, const SkeletonPose& global, int32_t bone)
{
    return Vector3(global.m_X.Get()[HumanBoneNode(human, bone)].t);
}
bool Has(const Human& human, int32_t bone)
{
    return HumanBoneNode(human, bone) != -1;
}

void ApplyHandMuscles(const Skeleton& skeleton, const Hand* hand, const HandPose& pose, SkeletonPose& local)
{
    if (!hand)
        return;
    for (int f = 0; f < kFingerCount; ++f)
        for (int k = 0; k < kPhalangeCount; ++k)
        {
            const int32_t node = hand->m_HandBoneIndex[kPhalangeCount * f + k];
            if (node == -1)
                continue;
            const float* dof = pose.m_DoFArray.data + kFingerMuscleCount * f;
            const float spread = k == 0 ? dof[1] : 0;
            // Slot 1 of a finger is its spread, used by the first phalange alone, so the stretches
            // sit in slots 0, 2 and 3: k = 1 reads slot 2.
            const float stretch = dof[k == 0 ? 0 : k + 1];
            AxesToRotation(skeleton, local, float4{0, spread, stretch, 0}, node);
        }
}

// Moves muscles from onto to with the factor; from becomes 0.
void Fold(HumanPose& pose, int32_t from, int32_t onto, float factor)
{
    // The receiving muscle keeps its own value and adds the share. Because the source is then
    // cleared, folding the same pose twice adds nothing more.
    pose.m_DoFArray[onto] += factor * pose.m_DoFArray[from];
    pose.m_DoFArray[from] = 0;
}

// The unit quaternion of the rotation whose local axes are the columns x, y and z.
float4 QuatFromAxes(const float4& x, const float4& y, const float4& z)
{
    const float trace = x.x + y.y + z.z;
    float4 q;
    // The branches choose the component that is safely away from zero, since the others are
    // divided by it. For the identity axes the trace is 3, s is 0.5 / 2 = 0.25 and w is 0.25 /
    // 0.25 = 1.
    if (trace > 0)
    {
        const float s = 0.5f / std::sqrt(trace + 1);
        q = {(y.z - z.y) * s, (z.x - x.z) * s, (x.y - y.x) * s, 0.25f / s};
    }
    else if (x.x > y.y && x.x > z.z)
    {
        const float s = 2 * std::sqrt(1 + x.x - y.y - z.z);
        q = {0.25f * s, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
    }
    else if (y.y > z.z)
    {
        const float s = 2 * std::sqrt(1 + y.y - x.x - z.z);
        q = {(y.x + x.y) / s, 0.25f * s, (z.y + y.z) / s, (z.x - x.z) / s};
    }
    else
    {
        const float s = 2 * std::sqrt(1 + z.z - x.x - y.y);
        q = {(z.x + x.z) / s, (z.y + y.z) / s, 0.25f * s, (x.y - y.x) / s};
    }
    return Normalize(q);
}
} // namespace

void ApplyMusclesToSkeleton(const Human& human, const HumanPose& pose, SkeletonPose& local)
{
    const Skeleton* skeleton = human.m_Skeleton.Get();
    if (!skeleton)
        return;
    for (int32_t bone = 1; bone < kHumanBoneCount; ++bone)
    {
        const int32_t node = HumanBoneNode(human, bone);
        if (node == -1)
            continue;
        float values[3];
        for (int c = 0; c < 3; ++c)
        {
            const int32_t muscle = GetBoneMuscle(bone, c);
            // A component without a muscle gets 0, and the rotation is set afresh from the three
            // values rather than added to the old one.
            values[c] = muscle == -1 ? 0 : pose.m_DoFArray[muscle];
        }
        AxesToRotation(*skeleton, local, float4{values[0], values[1], values[2], 0}, node);
    }
    if (human.m_HasLeftHand)
        ApplyHandMuscles(*skeleton, human.m_LeftHand.Get(), pose.m_LeftHandPose, local);
    if (human.m_HasRightHand)
        ApplyHandMuscles(*skeleton, human.m_RightHand.Get(), pose.m_RightHandPose, local);
}

void FoldMissingBoneMuscles(const Human& human, HumanPose& pose)
{
    // Muscles 6 to 8 go one to one onto 9 to 11, and below, 3 to 5 onto 0 to 2, at full strength.
    if (!Has(human, kNeck))
        for (int i = 0; i < 3; ++i)
            Fold(pose, 6 + i, 9 + i, 1);
    if (!Has(human, kChest))
        for (int i = 0; i < 3; ++i)
            Fold(pose, 3 + i, i, 1);
    // An arm without its shoulder takes a share of the shoulder's range.
    if (!Has(human, kLeftShoulder))
    {
        // A value of 1 in muscle 34 with 0.2 in muscle 36 leaves 0.35 in muscle 36.
        Fold(pose, 34, 36, 0.15f);
        Fold(pose, 35, 37, 0.28125f);
    }
    if (!Has(human, kRightShoulder))
    {
        Fold(pose, 43, 45, 0.15f);
        Fold(pose, 44, 46, 0.28125f);
    }
}

namespace
{
float4 BodyPartCentreValue(const Human& human, const SkeletonPose& global, int32_t bone)
{
    auto P = [&](int32_t b) { return Position(human, global, b); };
    auto mid = [&](int32_t a, int32_t b) { return 0.5f * (P(a) + P(b)); };
    switch (bone)
    {
    case kHips:
        return 0.33333334f * (P(kLeftUpperLeg) + P(kRightUpperLeg) + P(kSpine));
    case kLeftUpperLeg:
        return mid(kLeftUpperLeg, kLeftLowerLeg);
    case kRightUpperLeg:
        return mid(kRightUpperLeg, kRightLowerLeg);
    case kLeftLowerLeg:
        return mid(kLeftLowerLeg, kLeftFoot);
    case kRightLowerLeg:
        return mid(kRightLowerLeg, kRightFoot);
    case kSpine:
        if (Has(human, kChest))
            return mid(kSpine, kChest);
        // The weights 0.1 + 2 · 0.45 add up to 1, so this is still an average, drawn strongly
        // towards the shoulders to stand for the whole trunk.
        return 0.1f * P(kSpine) + 0.45f * (P(kLeftUpperArm) + P(kRightUpperArm));
    case kChest:
        // One missing neighbour is enough to fall back to the upper arms, because the position of
        // a bone without a node cannot be read.
        if (Has(human, kNeck) && Has(human, kLeftShoulder) && Has(human, kRightShoulder))
            return 0.25f * (P(kNeck) + P(kChest) + P(kLeftShoulder) + P(kRightShoulder));
        return 0.33333334f * (P(kChest) + P(kLeftUpperArm) + P(kRightUpperArm));
    case kNeck:
        return mid(kNeck, kHead);
    case kLeftShoulder:
        return mid(kLeftShoulder, kLeftUpperArm);
    case kRightShoulder:
        return mid(kRightShoulder, kRightUpperArm);
    case kLeftUpperArm:
        return mid(kLeftUpperArm, kLeftLowerArm);
    case kRightUpperArm:
        return mid(kRightUpperArm, kRightLowerArm);
    case kLeftLowerArm:
        // Deliberately from the upper arm's node, unlike the right side.
        return mid(kLeftUpperArm, kLeftHand);
    case kRightLowerArm:
        return mid(kRightLowerArm, kRightHand);
    // Bones with no case of their own, such as the head, hands and feet, count as a point at their
    // joint.
    default:
        return P(bone);
    }
}

float4 CentreOfMassValue(const Human& human, const SkeletonPose& global)
{
    float4 sum{};
    float mass = 0;
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        // A missing bone adds neither position nor mass, and dividing by the mass actually summed
        // means the masses need not total 1. Masses 2 at x = 0 and 1 at x = 3 give x = 1.
        if (!Has(human, bone))
            continue;
        sum = sum + human.m_HumanBoneMass[bone] * BodyPartCentreValue(human, global, bone);
        mass += human.m_HumanBoneMass[bone];
    }
    if (!(mass != 0))
        return Position(human, global, kHips);
    // The mass fills the w lane too, so that its 0 is not divided by 0.
    return Divide(sum, float4{mass, mass, mass, mass});
}

float4 BodyRotationValue(const Human& human, const SkeletonPose& global)
{
    auto P = [&](int32_t b) { return Position(human, global, b); };
    // Hips and shoulders both count, so a twist between them gives a direction in between. The sum
    // needs no halving, as it is normalised below.
    const float4 across = (P(kRightUpperLeg) - P(kLeftUpperLeg)) + (P(kRightUpperArm) - P(kLeftUpperArm));
    const float4 up =
        0.5f * (P(kLeftUpperArm) + P(kRightUpperArm)) - 0.5f * (P(kLeftUpperLeg) + P(kRightUpperLeg));
    const float4 x = Normalize3(across);
    const float4 y = Normalize3(up);
    // Z and X' are left at their length, sin of the angle between X and Y: when the shoulders
    // lean against the hips they are shorter than Y, and the quaternion is normalised instead.
    const float4 z = Cross3(x, y);
    // Coinciding hips and shoulders, or an up direction along the hips, give no frame.
    if (Dot3(x, x) == 0 || Dot3(y, y) == 0 || Dot3(z, z) == 0)
        return {0, 0, 0, 1};
    // Y is kept exactly and X is rebuilt at right angles to it. The root rotation's conjugate on
    // the right makes the result the identity when the body frame equals the root's.
    const float4 frame = QuatFromAxes(Cross3(y, z), y, z);
    return Normalize(QuatMul(frame, QuatConj(human.m_RootX.q)));
}

float4 ApplyAxesPostRotationValue(const Human& human, int32_t node, const float4& q)
{
    const Axes* axes = human.m_Skeleton.IsNull() ? nullptr : GetNodeAxes(*human.m_Skeleton, node);
    // Without a skeleton or Axes, q comes back untouched and is not normalised either. For unit
    // rotations, RemoveAxesPostRotationValue undoes this product.
    return axes ? Normalize(QuatMul(q, axes->m_PostQ)) : q;
}

float4 RemoveAxesPostRotationValue(const Human& human, int32_t node, const float4& q)
{
    const Axes* axes = human.m_Skeleton.IsNull() ? nullptr : GetNodeAxes(*human.m_Skeleton, node);
    return axes ? Normalize(QuatMul(q, QuatConj(axes->m_PostQ))) : q;
}

float4 GoalAxisRotationValue(int32_t goal)
{
    switch (goal)
    {
    case 0:
    case 1:
        // Goals are numbered as in the limb table of the IK solver: both feet share one rotation,
        // while each hand has its own.
        return {0.5f, -0.5f, 0.5f, 0.5f};
    case 2:
        return {0.707107f, 0, 0.707107f, 0};
    case 3:
        return {0, 0.707107f, 0, 0.707107f};
    default:
        return {0, 0, 0, 1};
    }
}
} // namespace

void GetBodyPartCentre(float4& out, const Human& human, const SkeletonPose& global, int32_t bone)
{
    out = BodyPartCentreValue(human, global, bone);
}

void GetCentreOfMass(float4& out, const Human& human, const SkeletonPose& global)
{
    out = CentreOfMassValue(human, global);
}

void GetBodyRotation(float4& out, const Human& human, const SkeletonPose& global)
{
    out = BodyRotationValue(human, global);
}

void ApplyAxesPostRotation(float4& out, const Human& human, int32_t node, const float4& q)
{
    // The helper has finished reading q before out is written, which is why both may name one
    // variable.
    out = ApplyAxesPostRotationValue(human, node, q);
}

void RemoveAxesPostRotation(float4& out, const Human& human, int32_t node, const float4& q)
{
    // HumanIK relies on this when it passes the same rotation as input and output.
    out = RemoveAxesPostRotationValue(human, node, q);
}

void GetGoalAxisRotation(float4& out, int32_t goal)
{
    out = GoalAxisRotationValue(goal);
}
} // namespace gaitrix
