/*
 * Walks a fixed table of limb bones, scales the twist part of a bone's local rotation and lets the
 * next bone make up the difference. The scratch pose carries rotations relative to the bone's
 * parent, first to record the next bone's orientation and then to derive local rotations that
 * restore it.
 */
#include "Runtime/Gaitrix/LimbTwist.h"

#include "Runtime/Gaitrix/AxesConversion.h"

namespace gaitrix
{
void DistributeBoneTwist(const Human& human, SkeletonPose& local, SkeletonPose& scratch, int32_t bone,
                         int32_t nextBone, const float4& weight)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t b = human.m_HumanBoneIndex[bone];
    const int32_t c = human.m_HumanBoneIndex[nextBone];
    if (b < 0 || c < 0)
        return;
    // The parent's slot in the scratch pose serves as the reference frame, so a bone without a
    // parent is left as it is.
    const int32_t p = skeleton.m_Node.Get()[b].m_ParentId;
    if (p < 0)
        return;
    // In the parent's frame: the next bone's orientation before the change, to be kept.
    xform* s = scratch.m_X.Get();
    s[p].q = float4{0, 0, 0, 1};
    SkeletonPoseComputeGlobalRotationChain(skeleton, local, scratch, c, b);
    const float4 kept = s[c].q;

    const float4 r = local.m_X.Get()[b].q;
    float4 values;
    RotationToAxes(values, skeleton, local, b);
    // x is the part about the bone's own axis: 0.8 with a weight of 0.25 leaves 0.2. The other
    // parts are not scaled.
    values.x *= weight.x;
    AxesToRotation(skeleton, local, values, b);
    float4 changed = local.m_X.Get()[b].q;
    AlignBoneAxis(skeleton, r, changed, b);
    local.m_X.Get()[b].q = changed;

    SkeletonPoseComputeGlobalRotationChain(skeleton, local, scratch, c, b);
    // With the old orientation put back over the new one, the local rotations worked out from the
    // chain hand the next bone the twist taken from this one.
    s[c].q = kept;
    SkeletonPoseComputeLocalRotationChain(skeleton, scratch, local, c, b);
}

void DistributeLimbTwists(const Human& human, SkeletonPose& local, SkeletonPose& scratch)
{
    struct Step
    {
        int32_t bone, next;
        float Human::*weight;
    };
    static const Step kSteps[] = {
        {kLeftLowerArm, kLeftHand, &Human::m_ForeArmTwist},
        {kLeftUpperArm, kLeftLowerArm, &Human::m_ArmTwist},
        {kRightLowerArm, kRightHand, &Human::m_ForeArmTwist},
        {kRightUpperArm, kRightLowerArm, &Human::m_ArmTwist},
        {kLeftLowerLeg, kLeftFoot, &Human::m_LegTwist},
        {kLeftUpperLeg, kLeftLowerLeg, &Human::m_UpperLegTwist},
        {kRightLowerLeg, kRightFoot, &Human::m_LegTwist},
        {kRightUpperLeg, kRightLowerLeg, &Human::m_UpperLegTwist},
    };
    if (human.m_Skeleton.IsNull())
        return;
    for (const Step& step : kSteps)
    {
        const float w = human.*step.weight;
        DistributeBoneTwist(human, local, scratch, step.bone, step.next, float4{w, w, w, w});
    }
}
} // namespace gaitrix
