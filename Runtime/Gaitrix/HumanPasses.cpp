/*
 * Takes a frame's blended human pose onto the skeleton in two passes that share the avatar's
 * memory and workspace. The human pass goes first: it retargets the pose, which leaves root and
 * goals placed by the avatar transform, then holds both foot goals back. The IK pass works on the
 * same output pose, writes its root into the skeleton, runs the solver when some weight is above
 * 0, and stores the foot goals as the starting point for the next stabilization.
 */
#include "Runtime/Gaitrix/HumanPasses.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Runtime/Gaitrix/AvatarRoot.h"
#include "Runtime/Gaitrix/HumanIK.h"
#include "Runtime/Gaitrix/HumanPoseArithmetic.h"
#include "Runtime/Gaitrix/HumanPoseToSkeleton.h"

namespace gaitrix
{
namespace
{
constexpr float kFootTranslationSpeed = 0.1f;
constexpr float kFootAngularSpeed = 0.17453292f;
constexpr float kFootAngularDoubling = 1.7453293f;
constexpr float kFootTranslationDoubling = 1.0f;

// A speed at or below the threshold counts as standing still. With threshold 0.1 and doubling 1, a
// speed of 0.05 gives 0, 0.5 stays 0.5 and 1.5 gives 3.
float SpeedLimit(float speed, float threshold, float doubling)
{
    if (speed <= threshold)
        return 0;
    return speed > doubling ? 2 * speed : speed;
}
} // namespace

void StabilizeFoot(bool left, const AvatarConstant&, const AvatarInput& input, AvatarMemory& memory,
                   AvatarWorkspace& workspace, AvatarOutput& output)
{
    HumanGoal& goal = output.m_OutputPose->m_GoalArray[left ? 0 : 1];
    xform& stored = left ? memory.m_LeftFootX : memory.m_RightFootX;
    // Set before the early returns, so the IK pass sees both weights at 1 even when the goal
    // itself is not held back.
    goal.m_WeightT = goal.m_WeightR = 1.0f;
    if (!input.m_StabilizeFeet || memory.m_FirstEval)
        return;
    const float dt = input.m_DeltaTime;
    if (dt == 0 || !std::isfinite(dt))
    {
        // Every speed below divides by the step: a step of 0 (or a non-finite one) would turn
        // the goal into NaN. No time passed, so the foot keeps its stored place. A negative
        // step (a script stepping back) divides finitely and goes on.
        goal.m_X = stored;
        return;
    }
    const xform& from = memory.m_AvatarX;
    const xform& to = workspace.m_PredictedAvatarX;
    const float avatarSpeed = Length3(to.t - from.t) / dt;
    const float avatarAngular = Length3(QuatToAngleVector(QuatMul(QuatConj(from.q), to.q))) / dt;
    const float footSpeed = left ? workspace.m_FootSpeeds.x : workspace.m_FootSpeeds.z;
    const float footAngular = left ? workspace.m_FootSpeeds.y : workspace.m_FootSpeeds.w;

    float4 d = goal.m_X.t - stored.t;
    d.w = 0;
    const float distance = Length3(d);
    if (distance > 0)
    {
        const float required = distance / dt;
        const float limit =
            SpeedLimit(avatarSpeed + footSpeed, kFootTranslationSpeed, kFootTranslationDoubling);
        // The foot covers at most limit * dt. A gap of 0.1 with dt 0.02 requires 5; a limit of 3
        // gives the factor 0.6 and a move of 0.06. With a negative dt, required is the smaller
        // value, so the factor is 1 and the goal is kept.
        goal.m_X.t = stored.t + (std::min(required, limit) / required) * d;
    }
    float4 v = QuatToAngleVector(QuatMul(QuatConj(stored.q), goal.m_X.q));
    const float angle = Length3(v);
    if (angle > 0)
    {
        const float required = angle / dt;
        const float limit = SpeedLimit(avatarAngular + footAngular, kFootAngularSpeed, kFootAngularDoubling);
        v = (std::min(required, limit) / required) * v;
        const float half = std::numbers::pi_v<float> / 2;
        auto tangent = [half](float x) { return std::tan(std::clamp(x / 2, -half, half)); };
        // For a turn by a about one axis, (tan(a/2), 0, 0, 1) normalizes to (sin(a/2), 0, 0,
        // cos(a/2)), the quaternion of that turn.
        const float4 r = Normalize(float4{tangent(v.x), tangent(v.y), tangent(v.z), 1});
        goal.m_X.q = QuatMul(stored.q, r);
    }
    stored = goal.m_X;
}

void EvaluateHumanPass(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                       AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant* controller)
{
    if (!controller || !AvatarIsHuman(avatar) || !output.m_OutputPose || !output.m_BasePose ||
        !workspace.m_HumanLocalPose || !workspace.m_HumanGlobalPose)
        return;
    const xform avatarX = memory.m_AvatarX;
    HumanPose second;
    InitHumanPose(second);
    const HumanPose* secondPose = nullptr;
    if (input.m_UseBasePose)
        CopyHumanPose(*output.m_BasePose, *output.m_OutputPose, false);
    else if (controller->m_LayerCount >= 2)
    {
        // HumanPoseToSkeleton overwrites the output pose with the base pose before it reads the
        // goals and the final muscles, so those have to come from a copy.
        second = *output.m_OutputPose;
        secondPose = &second;
    }
    HumanPoseToSkeleton(*avatar.m_Human, *output.m_BasePose, secondPose, avatarX, *output.m_OutputPose,
                        *workspace.m_HumanLocalPose, *workspace.m_HumanGlobalPose);
    if (workspace.IKOnFeet())
    {
        StabilizeFoot(true, avatar, input, memory, workspace, output);
        StabilizeFoot(false, avatar, input, memory, workspace, output);
    }
}

void EvaluateIKPass(const AvatarConstant& avatar, const AvatarInput&, AvatarOutput& output,
                    AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant* controller)
{
    if (!controller || !AvatarIsHuman(avatar) || !output.m_OutputPose || !workspace.m_HumanLocalPose ||
        workspace.m_HumanLocalPose->m_Count == 0)
        return;
    HumanPose& pose = *output.m_OutputPose;
    bool needed = pose.m_LookAtWeight.x > 0 || pose.m_LookAtWeight.y > 0 || pose.m_LookAtWeight.z > 0 ||
                  pose.m_LookAtWeight.w > 0;
    for (int g = 0; g < kHumanGoalCount; ++g)
        needed = needed || pose.m_GoalArray[g].m_WeightT > 0 || pose.m_GoalArray[g].m_WeightR > 0;
    SkeletonPose& local = *workspace.m_HumanLocalPose;
    local.m_X.Get()[0] = pose.m_RootX;
    if (needed)
    {
        const Skeleton& skeleton = *avatar.m_Human->m_Skeleton;
        // The human pass leaves the global pose from before the hips were placed, and node 0 has
        // just changed, so the solver needs it computed anew.
        SkeletonPoseComputeGlobal(skeleton, local, *workspace.m_HumanGlobalPose);
        HumanIK(*avatar.m_Human, pose, local, *workspace.m_HumanGlobalPose, *workspace.m_HumanScratchPose);
    }
    memory.m_LeftFootX = pose.m_GoalArray[0].m_X;
    memory.m_RightFootX = pose.m_GoalArray[1].m_X;
    // Cleared weights keep this frame's goals from acting in the next one unless they are set
    // again.
    pose.m_LookAtWeight = float4{};
    for (int g = 0; g < kHumanGoalCount; ++g)
        pose.m_GoalArray[g].m_WeightT = pose.m_GoalArray[g].m_WeightR = 0;
}
} // namespace gaitrix
