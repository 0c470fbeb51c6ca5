/*
 * Mixes human poses element by element, treating the root and the four goals as one run of five
 * transforms and the body and finger muscles as plain numbers. Muscles add and scale linearly;
 * rotations go through quaternion products or normalized sums; scales multiply, so a weight acts
 * on them as a power. The masked functions map a transform index to its bit, 0 for the root and 53
 * to 56 for the goals. The functions keep no state between calls, and results land in poses the
 * caller owns.
 */
#include "Runtime/Gaitrix/HumanPoseArithmetic.h"

#include <utility>

#include "Runtime/Gaitrix/HumanMath.h"

namespace gaitrix
{
namespace
{
constexpr int kRootBit = 0;
constexpr int kFirstMuscleBit = 1;
constexpr int kFirstGoalBit = 53;
constexpr int kLeftHandBit = 57;
constexpr int kRightHandBit = 58;

// Transform 0 is the root, 1 to 4 the goals.
xform& TransformAt(HumanPose& pose, int index)
{
    return index == 0 ? pose.m_RootX : pose.m_GoalArray[index - 1].m_X;
}
const xform& TransformAt(const HumanPose& pose, int index)
{
    return index == 0 ? pose.m_RootX : pose.m_GoalArray[index - 1].m_X;
}

// Per component sign(s) ⊙ |s|^w.
float4 ScalePower(const float4& s, float w)
{
    // A negative base has no real value at a fractional power, so the sign is split off and put
    // back: -4 with w = 0.5 gives -2, and with w = 0 gives -1.
    return Sign(s) * Pow(Abs(s), w);
}

void ClearHandMuscles(HandPose& hand)
{
    for (int i = 0; i < kHandDoFCount; ++i)
        hand.m_DoFArray[i] = 0;
}

// f(out muscle, a muscle, b muscle) over the body and both hands.
template <class F> void EachMuscle(HumanPose& out, const HumanPose& a, const HumanPose& b, F f)
{
    for (int i = 0; i < kHumanMuscleCount; ++i)
        out.m_DoFArray[i] = f(a.m_DoFArray[i], b.m_DoFArray[i]);
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        out.m_LeftHandPose.m_DoFArray[i] = f(a.m_LeftHandPose.m_DoFArray[i], b.m_LeftHandPose.m_DoFArray[i]);
        out.m_RightHandPose.m_DoFArray[i] =
            f(a.m_RightHandPose.m_DoFArray[i], b.m_RightHandPose.m_DoFArray[i]);
    }
}

float4 MirrorRotation(const float4& q)
{
    // Reflection in the plane x = 0 keeps a turn about x and reverses turns about y and z: 30
    // degrees about y becomes -30.
    return {q.x, -q.y, -q.z, q.w};
}
} // namespace

void CopyHandPoseMuscles(const HandPose& source, HandPose& destination)
{
    for (int i = 0; i < kHandDoFCount; ++i)
        destination.m_DoFArray[i] = source.m_DoFArray[i];
}

void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool musclesOnly)
{
    for (int i = 0; i < kHumanMuscleCount; ++i)
        destination.m_DoFArray[i] = source.m_DoFArray[i];
    CopyHandPoseMuscles(source.m_LeftHandPose, destination.m_LeftHandPose);
    CopyHandPoseMuscles(source.m_RightHandPose, destination.m_RightHandPose);
    // Stopping here leaves root and goals alone, which HumanPoseToSkeleton relies on when it
    // brings in the second pose's muscles after placing them.
    if (musclesOnly)
        return;
    destination.m_RootX = source.m_RootX;
    for (int k = 0; k < kHumanGoalCount; ++k)
        destination.m_GoalArray[k].m_X = source.m_GoalArray[k].m_X;
}

void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    HumanPoseMask full;
    InitFullHumanPoseMask(full);
    if (mask.word0 == full.word0 && mask.word1 == full.word1)
    {
        CopyHumanPose(destination, source, false);
        return;
    }
    for (int i = 0; i <= kHumanGoalCount; ++i)
    {
        const int bit = i == 0 ? kRootBit : kFirstGoalBit + i - 1;
        TransformAt(destination, i) = mask.Test(bit) ? TransformAt(source, i) : xform();
    }
    for (int i = 0; i < kHumanMuscleCount; ++i)
        destination.m_DoFArray[i] = mask.Test(kFirstMuscleBit + i) ? source.m_DoFArray[i] : 0;
    if (mask.Test(kLeftHandBit))
        CopyHandPoseMuscles(source.m_LeftHandPose, destination.m_LeftHandPose);
    else
        ClearHandMuscles(destination.m_LeftHandPose);
    if (mask.Test(kRightHandBit))
        CopyHandPoseMuscles(source.m_RightHandPose, destination.m_RightHandPose);
    else
        ClearHandMuscles(destination.m_RightHandPose);
}

void HumanPoseAdd(HumanPose& out, const HumanPose& a, const HumanPose& b)
{
    for (int i = 0; i <= kHumanGoalCount; ++i)
    {
        // Copies, not references: out may be a or b, and x is still needed after r has been partly
        // written.
        const xform x = TransformAt(a, i), y = TransformAt(b, i);
        xform& r = TransformAt(out, i);
        // b's translation is scaled and turned into a's frame: with a scale of 2 and no rotation,
        // 1 and 3 give 1 + 2 * 3 = 7.
        r.t = x.t + QuatRotate(x.q, x.s * y.t);
        r.q = Normalize(QuatMul(x.q, y.q));
        r.s = x.s * y.s;
    }
    EachMuscle(out, a, b, [](float x, float y) { return x + y; });
}

void HumanPoseSubtract(HumanPose& out, const HumanPose& a, const HumanPose& b)
{
    for (int i = 0; i <= kHumanGoalCount; ++i)
    {
        const xform x = TransformAt(a, i), y = TransformAt(b, i);
        xform& r = TransformAt(out, i);
        // The difference is expressed in b's frame, so adding it to b with HumanPoseAdd gives a
        // back as long as the scales are 1; scale itself is not carried in the difference.
        r.t = QuatRotate(QuatConj(y.q), x.t - y.t);
        r.q = Normalize(QuatMul(QuatConj(y.q), x.q));
        r.s = float4{1, 1, 1, 1};
    }
    EachMuscle(out, a, b, [](float x, float y) { return x - y; });
}

void HumanPoseWeight(HumanPose& out, const HumanPose& a, float w)
{
    for (int i = 0; i <= kHumanGoalCount; ++i)
    {
        const xform x = TransformAt(a, i);
        xform& r = TransformAt(out, i);
        r.t = w * x.t;
        r.q = QuatWeight(x.q, w);
        r.s = ScalePower(x.s, w);
    }
    EachMuscle(out, a, a, [w](float x, float) { return w * x; });
}

// Works in place. The first 18 muscles stay where they are and take a sign; the runs 18 to 25 and
// 26 to 33, then 34 to 42 and 43 to 51, trade places with their signs kept. Mirroring twice brings
// the pose back.
void HumanPoseMirror(HumanPose& pose)
{
    // Front-back, nod, down-up and close keep their sign; left-right, tilt, turn, twist and
    // in-out change it. The eyes keep their own muscles.
    static const float kSigns[18] = {1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
    for (int i = 0; i < 18; ++i)
        pose.m_DoFArray[i] *= kSigns[i];
    for (int i = 0; i < 8; ++i)
        std::swap(pose.m_DoFArray[18 + i], pose.m_DoFArray[26 + i]);
    for (int i = 0; i < 9; ++i)
        std::swap(pose.m_DoFArray[34 + i], pose.m_DoFArray[43 + i]);
    for (int i = 0; i < kHandDoFCount; ++i)
        std::swap(pose.m_LeftHandPose.m_DoFArray[i], pose.m_RightHandPose.m_DoFArray[i]);

    // Just the transforms trade places; a goal's weights stay with its slot.
    std::swap(pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
    std::swap(pose.m_GoalArray[2].m_X, pose.m_GoalArray[3].m_X);
    for (int k = 0; k < kHumanGoalCount; ++k)
    {
        xform& x = pose.m_GoalArray[k].m_X;
        x.t.x = -x.t.x;
        // The goal frames of a foot and of a hand are turned half a turn about their own y and
        // z, so that a mirrored left goal is a right goal.
        const float4 half = k < 2 ? float4{0, 1, 0, 0} : float4{0, 0, 1, 0};
        x.q = Normalize(QuatMul(MirrorRotation(x.q), half));
    }
    pose.m_RootX.t.x = -pose.m_RootX.t.x;
    pose.m_RootX.q = MirrorRotation(pose.m_RootX.q);
}

// Weights are used as given, not divided by their sum. With a sum of 0.6, muscles and translations
// stay at the weighted sum, while 0.4 of the identity goes into the rotations.
void HumanPoseBlend(HumanPose& out, const HumanPose* const* poses, const float* weights, int32_t count)
{
    for (int i = 0; i <= kHumanGoalCount; ++i)
    {
        xform& r = TransformAt(out, i);
        r.t = float4{};
        r.q = float4{};
        r.s = float4{1, 1, 1, 1};
    }
    EachMuscle(out, out, out, [](float, float) { return 0.0f; });
    float total = 0;
    for (int32_t k = 0; k < count; ++k)
    {
        const HumanPose& p = *poses[k];
        const float w = weights[k];
        total += w;
        for (int i = 0; i <= kHumanGoalCount; ++i)
        {
            const xform& x = TransformAt(p, i);
            xform& r = TransformAt(out, i);
            r.t = r.t + w * x.t;
            // q and -q are the same rotation, so an opposite sign is flipped or the two would
            // cancel. The first pose meets a zero sum, whose dot of 0 takes +w.
            r.q = r.q + (Dot(r.q, x.q) < 0 ? -w : w) * x.q;
            r.s = r.s * ScalePower(x.s, w);
        }
        EachMuscle(out, out, p, [w](float x, float y) { return x + w * y; });
    }
    const float fill = std::fmin(1.0f, std::fmax(0.0f, 1.0f - total));
    for (int i = 0; i <= kHumanGoalCount; ++i)
    {
        xform& r = TransformAt(out, i);
        // With no poses fill is 1, which gives the identity rather than a zero quaternion that has
        // no direction to normalize.
        r.q = Normalize(r.q + float4{0, 0, 0, fill});
    }
}

void HumanPoseOverride(HumanPose& out, const HumanPose& input, float weight, const HumanPoseMask& mask)
{
    // Written this way round, the test refuses NaN as well as 0 and negative weights.
    if (!(weight > 0))
        return;
    const bool whole = weight >= 1;
    // From weight 1 up the input is taken as it is, so nothing is extrapolated. At weight 0.25, an
    // output of 0.2 and an input of 1 give 0.25 + 0.15 = 0.4.
    auto blend = [&](float o, float in) { return whole ? in : weight * in + (1 - weight) * o; };
    for (int i = 0; i < kHumanMuscleCount; ++i)
        if (mask.Test(kFirstMuscleBit + i))
            out.m_DoFArray[i] = blend(out.m_DoFArray[i], input.m_DoFArray[i]);
    const std::pair<int, std::pair<HandPose*, const HandPose*>> hands[] = {
        {kLeftHandBit, {&out.m_LeftHandPose, &input.m_LeftHandPose}},
        {kRightHandBit, {&out.m_RightHandPose, &input.m_RightHandPose}}};
    for (const auto& hand : hands)
        if (mask.Test(hand.first))
            for (int i = 0; i < kHandDoFCount; ++i)
                hand.second.first->m_DoFArray[i] =
                    blend(hand.second.first->m_DoFArray[i], hand.second.second->m_DoFArray[i]);
    for (int i = 0; i <= kHumanGoalCount; ++i)
    {
        if (!mask.Test(i == 0 ? kRootBit : kFirstGoalBit + i - 1))
            continue;
        const xform& in = TransformAt(input, i);
        xform& o = TransformAt(out, i);
        if (whole)
        {
            o = in;
            continue;
        }
        o.t = o.t + weight * (in.t - o.t);
        const float sigma = Dot(o.q, in.q) >= 0 ? 1.0f : -1.0f;
        o.q = Normalize(o.q + weight * (sigma * in.q - o.q));
        // Magnitudes blend as powers, 1 and 4 at weight 0.5 giving 2. A sign cannot be blended
        // that way, so the pose with the larger share supplies it, and out does at exactly 0.5.
        const float4 signs = Sign(weight > 0.5f ? in.s : o.s);
        o.s = signs * Pow(Abs(o.s), 1 - weight) * Pow(Abs(in.s), weight);
    }
}

void HumanPoseAddWeighted(HumanPose& destination, const HumanPose& layer, float weight,
                          const HumanPoseMask& mask)
{
    if (!(weight > 0))
        return;
    for (int i = 0; i <= kHumanGoalCount; ++i)
    {
        if (!mask.Test(i == 0 ? kRootBit : kFirstGoalBit + i - 1))
            continue;
        const xform& l = TransformAt(layer, i);
        xform& d = TransformAt(destination, i);
        // Uses d.q and d.s as they were, so it has to come before the two lines that change them.
        d.t = d.t + QuatRotate(d.q, d.s * (weight * l.t));
        d.q = Normalize(QuatMul(d.q, QuatWeight(l.q, weight)));
        d.s = d.s * ScalePower(l.s, weight);
    }
    // The sums are not limited here, and a weight above 1 acts in full, unlike in
    // HumanPoseOverride.
    for (int i = 0; i < kHumanMuscleCount; ++i)
        if (mask.Test(kFirstMuscleBit + i))
            destination.m_DoFArray[i] += weight * layer.m_DoFArray[i];
    if (mask.Test(kLeftHandBit))
        for (int i = 0; i < kHandDoFCount; ++i)
            destination.m_LeftHandPose.m_DoFArray[i] += weight * layer.m_LeftHandPose.m_DoFArray[i];
    if (mask.Test(kRightHandBit))
        for (int i = 0; i < kHandDoFCount; ++i)
            destination.m_RightHandPose.m_DoFArray[i] += weight * layer.m_RightHandPose.m_DoFArray[i];
}
} // namespace gaitrix
