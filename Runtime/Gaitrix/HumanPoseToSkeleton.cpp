/*
 * Turns a pose given relative to the body into bone transforms. Root and goals are scaled and
 * placed with avatarX, then the first pose's muscles turn the bones, and the global pose from that
 * gives the body frame the hips are set against. A second pose, if given, brings in its muscles
 * after that step, so they have no say in where the hips go.
 */
#include "Runtime/Gaitrix/HumanPoseToSkeleton.h"

#include "Runtime/Gaitrix/AxesConversion.h"
#include "Runtime/Gaitrix/HumanMuscles.h"
#include "Runtime/Gaitrix/HumanPoseArithmetic.h"

namespace gaitrix
{
namespace
{
xform Scaled(xform x, float scale)
{
    x.t = scale * x.t;
    return x;
}
} // namespace

void HumanPoseToSkeleton(const Human& human, const HumanPose& pose, const HumanPose* second,
                         const xform& avatarX, HumanPose& retargeted, SkeletonPose& local,
                         SkeletonPose& global)
{
    const Skeleton* skeleton = human.m_Skeleton.Get();
    if (!skeleton || human.m_SkeletonPose.IsNull())
        return;
    CopyHumanPose(retargeted, pose, false);
    retargeted.m_RootX = XformMul(avatarX, Scaled(retargeted.m_RootX, human.m_Scale));

    const HumanPose& goals = second ? *second : pose;
    for (int k = 0; k < kHumanGoalCount; ++k)
    {
        xform g = XformMul(avatarX, Scaled(goals.m_GoalArray[k].m_X, human.m_Scale));
        if (k < 2)
        {
            // The foot goal is the ankle's: the foot bone's length back along the goal's own x.
            const Axes* foot =
                GetNodeAxes(*skeleton, human.m_HumanBoneIndex[k == 0 ? kLeftFoot : kRightFoot]);
            xform offset;
            offset.t = float4{foot ? -foot->m_Length : 0, 0, 0, 0};
            // Multiplied on the right, the offset follows the goal's rotation: a length of 0.1
            // moves the goal 0.1 along its own -x. Without axes the offset is 0.
            g = XformMul(g, offset);
        }
        retargeted.m_GoalArray[k].m_X = g;
    }

    SkeletonPoseCopy(*human.m_SkeletonPose, local);
    FoldMissingBoneMuscles(human, retargeted);
    ApplyMusclesToSkeleton(human, retargeted, local);
    SkeletonPoseComputeGlobal(*skeleton, local, global);

    xform body;
    GetCentreOfMass(body.t, human, global);
    GetBodyRotation(body.q, human, global);
    const int32_t hips = human.m_HumanBoneIndex[kHips];
    if (hips >= 0)
    {
        // The hips become relative to the body frame; EvaluateIKPass later writes the placed root
        // into node 0.
        const xform placed = XformInvMul(body, global.m_X.Get()[hips]);
        xform& h = local.m_X.Get()[hips];
        h.t = placed.t;
        h.q = placed.q;
        h.s = global.m_X.Get()[hips].s;
    }

    if (second)
    {
        // Muscles only, since root and goals are already placed; the folding has to run again on
        // the new muscles.
        CopyHumanPose(retargeted, *second, true);
        FoldMissingBoneMuscles(human, retargeted);
        ApplyMusclesToSkeleton(human, retargeted, local);
    }
}
} // namespace gaitrix
