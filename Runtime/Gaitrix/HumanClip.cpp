#include "Runtime/Gaitrix/HumanClip.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Gaitrix/CurveBindingNames.h"
#include "Runtime/Gaitrix/HumanPoseArithmetic.h"

namespace gaitrix
{
namespace
{
template <class Read>
float Channel(const ClipMuscleConstant& constant, int32_t channel, float unbound, Read read)
{
    const int32_t index =
        channel >= 0 && channel < ClipMuscleConstant::kIndexCount ? constant.m_IndexArray[channel] : -1;
    float value = unbound;
    if (index >= 0 && read(index, value))
        return value;
    return unbound;
}

template <class Read> void ReadPose(const ClipMuscleConstant& constant, HumanPose& pose, Read read)
{
    auto readX = [&](int32_t first, xform& x)
    {
        x.t = float4{Channel(constant, first, 0, read), Channel(constant, first + 1, 0, read),
                     Channel(constant, first + 2, 0, read), 0};
        x.q = Normalize(float4{Channel(constant, first + 3, 0, read), Channel(constant, first + 4, 0, read),
                               Channel(constant, first + 5, 0, read), Channel(constant, first + 6, 1, read)});
    };
    readX(kRootChannels, pose.m_RootX);
    pose.m_RootX.s = float4{1, 1, 1, 1};
    for (int g = 0; g < kHumanGoalCount; ++g)
        readX(kGoalChannels + 7 * g, pose.m_GoalArray[g].m_X);
    for (int k = 0; k < kHumanMuscleCount; ++k)
        pose.m_DoFArray[k] = Channel(constant, kBodyMuscleChannels + k, 0, read);
    for (int k = 0; k < kHandDoFCount; ++k)
    {
        pose.m_LeftHandPose.m_DoFArray[k] = Channel(constant, kLeftFingerChannels + k, 0, read);
        pose.m_RightHandPose.m_DoFArray[k] = Channel(constant, kRightFingerChannels + k, 0, read);
    }
}

xform Inverse(const xform& x)
{
    return XformInvMul(x, xform());
}

xform ScaleOne(xform x)
{
    x.s = float4{1, 1, 1, 1};
    return x;
}

// A root-derived transform lowered by a foot below its ground.
void HeightFromFeet(xform& x, const xform& left, const xform& right, const float4& rotation)
{
    const float l = QuatRotate(rotation, left.t).y, r = QuatRotate(rotation, right.t).y;
    x.t.y += std::min(0.0f, std::min(l, r));
}

void MirrorMotion(xform& x)
{
    x.t.x = -x.t.x;
    x.q = float4{x.q.x, -x.q.y, -x.q.z, x.q.w};
}

void MirrorGoal(xform& x, bool foot)
{
    MirrorMotion(x);
    x.q = QuatMul(x.q, foot ? float4{0, 1, 0, 0} : float4{0, 0, 1, 0});
}
} // namespace

xform XformWeight(const xform& x, float w)
{
    xform r;
    r.t = w * x.t;
    r.q = QuatWeight(x.q, w);
    r.s = Sign(x.s) * Pow(Abs(x.s), w);
    return r;
}

void GetHumanPoseFromValues(const ClipMuscleConstant& constant, const ClipOutput& values, HumanPose& pose)
{
    ReadPose(constant, pose,
             [&](int32_t index, float& value)
             {
                 if (uint32_t(index) >= values.m_Count)
                     return false;
                 value = values.m_Values[index];
                 return true;
             });
}

void GetHumanPoseFromValueDeltaStart(const ClipMuscleConstant& constant,
                                     const ValueDelta* deltas, HumanPose& pose)
{
    ReadPose(constant, pose,
             [&](int32_t index, float& value)
             {
                 if (deltas == nullptr || uint32_t(index) >= constant.m_ValueArrayDeltaCount)
                     return false;
                 value = deltas[index].m_Start;
                 return true;
             });
}

void SampleClipPreviousRootAndFeet(const ClipMuscleConstant& constant, const ClipMotionInput& input,
                                   MotionOutput& motion, ClipMemory& memory)
{
    const float tp = ComputeClipTime(input.m_PreviousTime, constant, input).m_Time;
    GetRootX(motion.m_PrevRootX, constant, memory, tp);
    GetGoalX(motion.m_PrevLeftFootX, constant, memory, tp, 0);
    GetGoalX(motion.m_PrevRightFootX, constant, memory, tp, 1);
}

void EvaluateHumanClip(const ClipMuscleConstant& constant, const ClipMotionInput& input,
                       const ClipOutput& values, MotionOutput& motion, HumanPose& pose, ClipMemory& memory)
{
    const ClipTime previous = ComputeClipTime(input.m_PreviousTime, constant, input);
    const ClipTime current = ComputeClipTime(input.m_Time, constant, input);
    const bool hasMotion = HasMotionCurves(constant);
    const bool mirror = input.m_Mirror != constant.m_Mirror;
    const HumanPose& delta = constant.m_DeltaPose;
    xform stopRoot;
    XformMulInv(stopRoot, constant.m_StartX, delta.m_RootX);

    GetHumanPoseFromValues(constant, values, pose);
    const xform sampledRoot = pose.m_RootX;

    xform P, C, S, E;
    // The root-derived transforms go through the clip's options with their references taken
    // from the (adjusted) start.
    auto rootDerived = [&](const xform& sampledAt, float time)
    {
        xform x = sampledAt;
        if (constant.m_HeightFromFeet)
        {
            xform left, right;
            GetGoalX(left, constant, memory, time, 0);
            GetGoalX(right, constant, memory, time, 1);
            HeightFromFeet(x, left, right, sampledAt.q);
        }
        return x;
    };
    xform rawStart = constant.m_StartX;
    if (hasMotion)
    {
        GetMotionX(P, constant, memory, previous.m_Time);
        GetMotionX(C, constant, memory, current.m_Time);
        S = constant.m_MotionStartX;
        E = constant.m_MotionStopX;
    }
    else
    {
        P = motion.m_PrevRootX;
        C = sampledRoot;
        S = constant.m_StartX;
        E = stopRoot;
        if (constant.m_HeightFromFeet)
        {
            HeightFromFeet(C, pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X, C.q);
            HeightFromFeet(P, motion.m_PrevLeftFootX, motion.m_PrevRightFootX, P.q);
            HeightFromFeet(S, constant.m_LeftFootStartX, constant.m_RightFootStartX, S.q);
            xform left, right;
            XformMulInv(left, constant.m_LeftFootStartX, delta.m_GoalArray[0].m_X);
            XformMulInv(right, constant.m_RightFootStartX, delta.m_GoalArray[1].m_X);
            HeightFromFeet(E, left, right, stopRoot.q);
        }
        rawStart = S;
        P = AdjustClipMotion(P, constant, rawStart);
        C = AdjustClipMotion(C, constant, rawStart);
        E = AdjustClipMotion(E, constant, rawStart);
        S = AdjustClipMotion(S, constant, rawStart);
    }
    const float np = previous.m_Normalized, nc = current.m_Normalized;
    motion.m_DX =
        ComputeMotionDelta(P, C, S, E, np, nc, constant.m_LoopTime, input.m_Time != input.m_PreviousTime);
    motion.m_MotionX = C;

    const bool loopBlend = constant.m_LoopTime && constant.m_LoopBlend;
    xform loop; // L: the body's change relative to its motion from the clip's start to its end
    xform previousRoot = motion.m_PrevRootX, previousLeft = motion.m_PrevLeftFootX,
          previousRight = motion.m_PrevRightFootX;
    if (loopBlend)
    {
        HumanPose weighted;
        InitHumanPose(weighted);
        HumanPoseWeight(weighted, delta, nc);
        HumanPoseAdd(pose, pose, weighted);
        const xform startReference = hasMotion ? constant.m_MotionStartX : S;
        const xform stopReference = hasMotion ? constant.m_MotionStopX : E;
        const xform bodyStart = XformInvMul(startReference, constant.m_StartX);
        const xform bodyStop = XformInvMul(stopReference, stopRoot);
        loop = ScaleOne(XformInvMul(bodyStop, bodyStart));
        previousRoot = XformMul(previousRoot, XformWeight(loop, np));
        previousLeft = XformMul(previousLeft, XformWeight(delta.m_GoalArray[0].m_X, np));
        previousRight = XformMul(previousRight, XformWeight(delta.m_GoalArray[1].m_X, np));
    }
    pose.m_RootX = XformInvMul(C, ScaleOne(sampledRoot));
    if (loopBlend)
        pose.m_RootX = XformMul(pose.m_RootX, XformWeight(loop, nc));
    for (int g = 0; g < kHumanGoalCount; ++g)
        pose.m_GoalArray[g].m_X = XformMul(pose.m_RootX, pose.m_GoalArray[g].m_X);

    motion.m_PrevLeftFootX = XformInvMul(P, XformMul(previousRoot, previousLeft));
    motion.m_PrevRightFootX = XformInvMul(P, XformMul(previousRoot, previousRight));

    if (mirror)
    {
        MirrorMotion(motion.m_DX);
        HumanPoseMirror(pose);
        std::swap(motion.m_PrevLeftFootX, motion.m_PrevRightFootX);
        MirrorGoal(motion.m_PrevLeftFootX, true);
        MirrorGoal(motion.m_PrevRightFootX, true);
    }

    // The match target.
    float tt, nt;
    xform rootAtTarget, motionAtTarget;
    if (input.m_TargetTime != 1.0f)
    {
        const ClipTime target = ComputeClipTime(input.m_TargetTime, constant, input);
        tt = target.m_Time;
        nt = target.m_Normalized;
        GetRootX(rootAtTarget, constant, memory, tt);
    }
    else
    {
        tt = constant.m_StopTime;
        nt = 1;
        rootAtTarget = stopRoot;
    }
    if (hasMotion)
    {
        if (input.m_TargetTime != 1.0f)
            GetMotionX(motionAtTarget, constant, memory, tt);
        else
            motionAtTarget = constant.m_MotionStopX;
    }
    else
        motionAtTarget = AdjustClipMotion(rootDerived(rootAtTarget, tt), constant, rawStart);
    const int32_t index = std::clamp(input.m_TargetIndex, 0, 5);
    xform target;
    if (index == 0)
        target = motionAtTarget;
    else
    {
        xform root = rootAtTarget;
        if (loopBlend)
            root = XformMul(root, XformWeight(loop, nt));
        target = root;
        if (index >= 2)
        {
            int32_t goal = index - 2;
            if (mirror)
                goal ^= 1; // 0↔1, 2↔3
            xform g;
            GetGoalX(g, constant, memory, tt, goal);
            if (loopBlend)
                g = XformMul(g, XformWeight(delta.m_GoalArray[goal].m_X, nt));
            target = XformMul(root, g);
        }
    }
    motion.m_TargetX = XformInvMul(C, target);
    if (mirror)
    {
        if (index <= 1)
            MirrorMotion(motion.m_TargetX);
        else
            MirrorGoal(motion.m_TargetX, index <= 3);
    }
}
} // namespace gaitrix
