/*
 * Measures foot speeds, corrects root motion so that the feet pivot stays in place, and moves the
 * avatar root. UpdateFootSpeeds fills four lanes in the layout UpdateFeetPivot reads from the
 * workspace. UpdateFeetPivot keeps its pivot and weight in AvatarMemory for the next evaluation
 * and only predicts the root; UpdateAvatarX moves it.
 */
#include "Runtime/Gaitrix/AvatarRoot.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace gaitrix
{
namespace
{
float ClampedReciprocal(float x)
{
    // For x = 0 this gives the largest float instead of infinity, so a zero lane multiplied by it
    // stays 0 rather than NaN.
    return std::clamp(1.0f / x, -FLT_MAX, FLT_MAX);
}

float4 Lerp(const float4& a, const float4& b, float t)
{
    return a + t * (b - a);
}
} // namespace

float4 QuatToAngleVector(const float4& r)
{
    const float inverseW = ClampedReciprocal(r.w);
    return {2.0f * std::atan(r.x * inverseW), 2.0f * std::atan(r.y * inverseW),
            2.0f * std::atan(r.z * inverseW), 0};
}

float Length3(const float4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Keeps the highest speed among the inputs: x and y are the left foot's translation and turn, z
// and w the right foot's. Values already in footSpeeds take part in the maximum.
void UpdateFootSpeeds(const MotionOutput* const* motions, const HumanPose* const* poses, int32_t count,
                      float deltaTime, float4& footSpeeds)
{
    for (int32_t k = 0; k < count; ++k)
    {
        for (int foot = 0; foot < 2; ++foot)
        {
            const xform& previous = foot == 0 ? motions[k]->m_PrevLeftFootX : motions[k]->m_PrevRightFootX;
            const xform now = XformMul(motions[k]->m_DX, poses[k]->m_GoalArray[foot].m_X);
            const float distance = Length3(now.t - previous.t);
            // No movement gives 0 even for a deltaTime of 0, where the division would be 0 / 0.
            // Moving 0.03 in 0.02 seconds gives 1.5.
            const float translation = distance > 0 ? distance / deltaTime : 0;
            const float angle = Length3(QuatToAngleVector(QuatMul(QuatConj(previous.q), now.q)));
            const float angular = angle > 0 ? angle / deltaTime : 0;
            float& t = foot == 0 ? footSpeeds.x : footSpeeds.z;
            float& a = foot == 0 ? footSpeeds.y : footSpeeds.w;
            t = std::max(t, translation);
            a = std::max(a, angular);
        }
    }
}

void UpdateFeetPivot(const Human& human, const AvatarInput& input, MotionOutput& motion,
                     const HumanPose& outputPose, AvatarMemory& memory, AvatarWorkspace& workspace)
{
    if (!memory.m_FirstEval)
    {
        // Uses the weight of the previous evaluation, which matches the stored pivot, so this must
        // run before both are replaced below.
        const float4 p = Lerp(motion.m_PrevLeftFootX.t, motion.m_PrevRightFootX.t, memory.m_PivotWeight);
        float4 d = memory.m_Pivot - p;
        d.y = 0;
        d.w = 0;
        motion.m_DX.t = motion.m_DX.t + QuatRotate(motion.m_DX.q, input.m_FeetPivotActive * d);
    }
    const float a = workspace.m_FootSpeeds.x, b = workspace.m_FootSpeeds.z;
    // The weight runs from 0 at the left foot to 1 at the right. Speeds 0 and 2 give 0.25 / 2.5 =
    // 0.1, near the resting left foot; two resting feet give 0.5.
    memory.m_PivotWeight = std::clamp((a + 0.25f) / (a + b + 0.5f), 0.0f, 1.0f);
    memory.m_Pivot =
        Lerp(outputPose.m_GoalArray[0].m_X.t, outputPose.m_GoalArray[1].m_X.t, memory.m_PivotWeight);
    // The scale goes onto a copy, so motion.m_DX stays unscaled.
    xform step = motion.m_DX;
    step.t = human.m_Scale * step.t;
    workspace.m_PredictedAvatarX = XformMul(memory.m_AvatarX, step);
}

// Each call applies the step again. Without a human or a root motion bone, or without a motion
// output, the root stays put.
void UpdateAvatarX(const AvatarConstant& avatar, const AvatarInput&, const AvatarOutput& output,
                   AvatarMemory& memory, AvatarWorkspace&)
{
    const bool human = AvatarIsHuman(avatar);
    if ((!human && !AvatarHasRootMotionBone(avatar)) || !output.m_MotionOutput)
        return;
    xform step = output.m_MotionOutput->m_DX;
    if (human)
        step.t = avatar.m_Human->m_Scale * step.t;
    memory.m_AvatarX = XformMul(memory.m_AvatarX, step);
}
} // namespace gaitrix
