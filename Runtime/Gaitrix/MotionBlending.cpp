/*
 * Blends root motion and human poses in two stages. Within a layer, weighted leaves become one
 * motion and one pose, with an optional snapshot; then the layer goes into the output, by copy for
 * layer 0 and as override or additive for later ones. Layer 0 has to go first because it
 * overwrites the output. For motion, two flags and the body mask choose the members that take
 * part, and one choice governs reset, accumulation and normalization alike, so that unselected
 * members keep their values.
 */
#include "Runtime/Gaitrix/MotionBlending.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Gaitrix/HumanPoseArithmetic.h"

namespace gaitrix
{
namespace
{
struct MemberSelection
{
    bool dx, motion, previous, target;
};

MemberSelection SelectMembers(bool rootBone, bool human, const HumanPoseMask& mask)
{
    // The mask's root bit counts just for a human. m_DX is taken for either a root bone or a human
    // root, while the m_MotionX group needs the root bone.
    const bool root = human && mask.Test(0);
    return {rootBone || root, rootBone, human && HumanPoseMaskHasLegs(mask), root};
}

// Calls f on each selected transform of a and the same member of b.
template <class F>
void ForSelected(const MemberSelection& select, MotionOutput& a, const MotionOutput& b, F f)
{
    // a and b may be the same object, which the reset and normalize steps use to visit a single
    // motion.
    if (select.dx)
        f(a.m_DX, b.m_DX);
    if (select.motion)
    {
        f(a.m_MotionX, b.m_MotionX);
        f(a.m_MotionStartX, b.m_MotionStartX);
        f(a.m_MotionStopX, b.m_MotionStopX);
    }
    if (select.previous)
    {
        f(a.m_PrevRootX, b.m_PrevRootX);
        f(a.m_PrevLeftFootX, b.m_PrevLeftFootX);
        f(a.m_PrevRightFootX, b.m_PrevRightFootX);
    }
    if (select.target)
        f(a.m_TargetX, b.m_TargetX);
}

float4 PowLanes(const float4& a, float e)
{
    return Pow(a, e);
}
} // namespace

void CopyMotionOutput(MotionOutput& destination, const MotionOutput& source, bool rootBone, bool human,
                      const HumanPoseMask& bodyMask)
{
    const MemberSelection select = SelectMembers(rootBone, human, bodyMask);
    ForSelected(select, destination, source, [](xform& a, const xform& b) { a = b; });
    if (select.dx)
        destination.m_GravityWeight = source.m_GravityWeight;
}

// destination must not be among the motions, because it is reset before they are read.
void BlendMotionOutputs(MotionOutput& destination, const MotionOutput* const* motions, const float* weights,
                        int32_t count, bool rootBone, bool human, const HumanPoseMask& bodyMask)
{
    const MemberSelection select = SelectMembers(rootBone, human, bodyMask);
    // Recorded difference: only the members the kind and mask select are reset (the gravity
    // weight with m_DX), not every transform. The final normalise reaches only those, so a reset member outside the selection
    // would keep q = (0, 0, 0, 0), which is no rotation (a wrong result), and a human layer
    // without the leg bits would lose its previous root and feet, which must stay untouched
    // exactly as the one-leaf copy leaves them.
    xform zero;
    zero.q = float4{0, 0, 0, 0};
    ForSelected(select, destination, destination, [&zero](xform& a, const xform&) { a = zero; });
    if (select.dx)
        destination.m_GravityWeight = 0;
    float total = 0;
    for (int32_t k = 0; k < count; ++k)
    {
        const float w = weights[k];
        total += w;
        ForSelected(select, destination, *motions[k],
                    [w](xform& a, const xform& b)
                    {
                        a.t = a.t + w * b.t;
                        // The sign flip keeps q and -q, the same rotation, from cancelling. Scale
                        // is not accumulated: it stays as the reset left it.
                        a.q = Dot(a.q, b.q) < 0 ? a.q - w * b.q : a.q + w * b.q;
                    });
        if (select.dx)
            destination.m_GravityWeight += w * motions[k]->m_GravityWeight;
    }
    // Weights of 0.3 and 0.3 leave 0.4 for the identity rotation; a sum of 1 or more leaves
    // nothing.
    const float fill = std::clamp(1.0f - total, 0.0f, 1.0f);
    ForSelected(select, destination, destination,
                [fill](xform& a, const xform&) {
                    a.q = Normalize(a.q + float4{0, 0, 0, fill});
                });
    // Unlike the translations, the gravity weight becomes a true average: values 1 and 0 at
    // weights of 0.25 each sum to 0.25, and dividing by 0.5 gives 0.5.
    if (select.dx && total > 0)
        destination.m_GravityWeight /= total;
}

bool IsUnitWeight(int32_t count, const float* weights)
{
    // A lone leaf at weight 0.5 does not pass, so it is blended and its translation is halved.
    // With a count of 0 the weights are not read.
    return count == 1 && std::fabs(weights[0] - 1.0f) < 1e-6f;
}

void BlendLeafMotion(const MotionOutput* const* motions, const float* weights, int32_t count,
                     MotionOutput& layerMotion, MotionOutput* snapshot, bool rootBone, bool human,
                     const HumanPoseMask& bodyMask)
{
    if (IsUnitWeight(count, weights))
        CopyMotionOutput(layerMotion, *motions[0], rootBone, human, bodyMask);
    else if (count > 0)
        BlendMotionOutputs(layerMotion, motions, weights, count, rootBone, human, bodyMask);
    // With a count of 0 the layer motion is left as it was, and the snapshot takes that.
    if (snapshot)
        CopyMotionOutput(*snapshot, layerMotion, rootBone, human, bodyMask);
}

// Takes no mask: transforms and muscles are blended whole here, and BlendHumanPoseIntoOutput
// applies the mask later.
void BlendLeafPoses(const HumanPose* const* poses, const float* weights, int32_t count, HumanPose& layerPose,
                    HumanPose* snapshot)
{
    if (IsUnitWeight(count, weights))
        CopyHumanPose(layerPose, *poses[0], false);
    else if (count > 0)
        HumanPoseBlend(layerPose, poses, weights, count);
    if (snapshot)
        CopyHumanPose(*snapshot, layerPose, false);
}

void BlendMotionOverride(MotionOutput& output, const MotionOutput& layer, float weight, bool rootFlag,
                         bool human, const HumanPoseMask& bodyMask)
{
    const MemberSelection select = SelectMembers(rootFlag, human, bodyMask);
    ForSelected(select, output, layer,
                [weight](xform& a, const xform& b)
                {
                    a.t = a.t + weight * (b.t - a.t);
                    const float4 bq = Dot(a.q, b.q) < 0 ? -1.0f * b.q : b.q;
                    a.q = Normalize(a.q + weight * (bq - a.q));
                    a.s = PowLanes(a.s, 1.0f - weight) * PowLanes(b.s, weight);
                });
    if (select.dx)
        output.m_GravityWeight += (layer.m_GravityWeight - output.m_GravityWeight) * weight;
}

void BlendMotionAdditive(MotionOutput& output, const MotionOutput& layer, float weight, bool rootFlag,
                         bool human, const HumanPoseMask& bodyMask)
{
    const MemberSelection select = SelectMembers(rootFlag, human, bodyMask);
    ForSelected(select, output, layer,
                [weight](xform& a, const xform& b)
                {
                    xform d;
                    d.t = weight * b.t;
                    d.q = QuatWeight(b.q, weight);
                    d.s = PowLanes(b.s, weight);
                    // The weighted layer is applied on the right, in the output's own frame, so
                    // its translation follows the output's rotation.
                    a = XformMul(a, d);
                });
    if (select.dx)
        output.m_GravityWeight += weight * layer.m_GravityWeight;
}

void BlendMotionIntoOutput(const MotionOutput& layer, uint32_t layerIndex, float weight, bool additive,
                           MotionOutput& output, bool rootFlag, bool human, const HumanPoseMask& bodyMask)
{
    // The first layer ignores weight, flags and mask, and replaces whatever the output held.
    if (layerIndex == 0)
    {
        output = layer;
        return;
    }
    if (!(weight > 0))
        return;
    if (additive)
        BlendMotionAdditive(output, layer, weight, rootFlag, human, bodyMask);
    else
        BlendMotionOverride(output, layer, weight, rootFlag, human, bodyMask);
}

void BlendHumanPoseIntoOutput(const Human& human, const HumanPose& layerPose, const HumanPoseMask& bodyMask,
                              uint32_t layerIndex, float weight, bool additive, HumanPose& outputPose,
                              HumanPose& basePose)
{
    if (layerIndex == 0)
    {
        CopyHumanPoseMasked(outputPose, layerPose, bodyMask);
        CopyHumanPoseMasked(basePose, layerPose, bodyMask);
        return;
    }
    if (!(weight > 0))
        return;
    // A copy, so that a hand's bit can be cleared for a human without that hand while the caller's
    // mask stays as it is.
    HumanPoseMask mask = bodyMask;
    if (!human.m_HasLeftHand)
        mask.Set(57, false);
    if (!human.m_HasRightHand)
        mask.Set(58, false);
    if (additive)
    {
        HumanPoseAddWeighted(outputPose, layerPose, weight, mask);
        // Unless m_UseBasePose is set, EvaluateHumanPass hands the base pose on as the one that
        // places the hips. A layer without the root bit, such as one for the arms alone, thus
        // changes the output's muscles but not the hips' placement.
        if (mask.Test(0))
            HumanPoseAddWeighted(basePose, layerPose, weight, mask);
    }
    else
    {
        HumanPoseOverride(outputPose, layerPose, weight, mask);
        if (mask.Test(0))
            HumanPoseOverride(basePose, layerPose, weight, mask);
    }
}
} // namespace gaitrix
