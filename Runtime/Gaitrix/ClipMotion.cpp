/*
 * Turns a leaf's normalized times into clip times and derives the root motion step between them.
 * EvaluateGenericClipMotion samples the motion transform at the previous and the current time,
 * puts both through the same options as the clip's start and stop transforms, and lets
 * ComputeMotionDelta take the step. Sharing one set of options keeps the four transforms
 * comparable, which the path across a loop point relies on. Nothing is remembered here between
 * calls; the caller's ClipMemory carries the sampling state.
 */
#include "Runtime/Gaitrix/ClipMotion.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Runtime/Gaitrix/CurveBindingNames.h"

namespace gaitrix
{
namespace
{
const float4 kIdentityQ{0, 0, 0, 1};

// The twist about the up axis. A rotation with no y and no w component (a half turn about an
// axis in the ground plane) has no twist: the identity.
float4 Yaw(const float4& q)
{
    return Normalize(float4{0, q.y, 0, q.w});
}

// The rotation about +y by the offset in degrees, held at a half turn from 180° on.
float4 OrientationOffset(float degrees)
{
    const float a = degrees * 0.017453292f;
    const float sign = a > 0 ? 1.0f : a < 0 ? -1.0f : 0.0f;
    float h = sign * ((std::fabs(a) * 0.5f + 1.5707964f) - 1.5707964f);
    // The tangent has no finite value at a quarter turn, so the half angle stops just short of it.
    // Normalizing (0, tan h, 0, 1) gives (0, sin h, 0, cos h): 90° has h near 0.785 and yields
    // about (0, 0.707, 0, 0.707).
    h = std::min(std::max(h, -1.5707954f), 1.5707954f);
    return Normalize(float4{0, std::tan(h), 0, 1});
}

struct MotionAdjustment
{
    xform reference; // K: what the keep-original options take away
    xform startBase; // S1: the start after the yaw and reference steps
    float4 offset;   // R
    // Borrowed: the adjustment must not outlive the constant it was made from.
    const ClipMuscleConstant* constant = nullptr;
};

xform ToReference(const xform& x, const xform& reference)
{
    xform r = x;
    // Only the yaw of x is kept, so its pitch and roll drop out. The translation is subtracted
    // without being turned into the reference's frame, and the scale passes through.
    r.q = QuatMul(QuatConj(reference.q), Yaw(x.q));
    r.t = x.t - reference.t;
    return r;
}

xform Adjust(const xform& x, const MotionAdjustment& adjustment)
{
    const ClipMuscleConstant& c = *adjustment.constant;
    xform r = ToReference(x, adjustment.reference);
    const xform& start = adjustment.startBase;
    // What is baked into the pose is taken out of the motion: the start's value throughout.
    if (c.m_LoopBlendOrientation)
        r.q = start.q;
    if (c.m_LoopBlendPositionY)
        r.t.y = start.t.y;
    if (c.m_LoopBlendPositionXZ)
        r.t.x = start.t.x, r.t.z = start.t.z;
    // Offset and level follow the baking, so they reach baked channels too: with position Y baked,
    // the height is start.t.y + m_Level for every x.
    r.q = QuatMul(r.q, adjustment.offset);
    r.t.y += c.m_Level;
    return r;
}

MotionAdjustment MakeAdjustment(const ClipMuscleConstant& constant, const xform& rawStart)
{
    MotionAdjustment adjustment;
    adjustment.constant = &constant;
    adjustment.reference.t = float4{constant.m_KeepOriginalPositionXZ ? rawStart.t.x : 0.0f,
                                    constant.m_KeepOriginalPositionY ? rawStart.t.y : 0.0f,
                                    constant.m_KeepOriginalPositionXZ ? rawStart.t.z : 0.0f, 0};
    adjustment.reference.q = constant.m_KeepOriginalOrientation ? Yaw(rawStart.q) : kIdentityQ;
    // Needs the finished reference. With position Y kept and a raw start height of 1.2, the
    // reference height is 1.2 and the base height 0.
    adjustment.startBase = ToReference(rawStart, adjustment.reference);
    adjustment.offset = OrientationOffset(constant.m_OrientationOffsetY);
    return adjustment;
}

// The first motion channel alone decides; an entry that is negative or past the clip's curves
// counts as unbound.
bool MotionTBound(const ClipMuscleConstant& constant)
{
    const int32_t curve = constant.m_IndexArray[kMotionChannels];
    return curve >= 0 && curve < GetClipCurveCount(constant);
}
} // namespace

ClipTime ComputeClipTime(float normalizedTime, const ClipMuscleConstant& constant,
                         const ClipMotionInput& input)
{
    const float u = normalizedTime + (input.m_CycleOffset + constant.m_CycleOffset);
    float whole;
    // Truncates toward zero: 2.25 gives 0.25, 1 gives 0, and -0.25 stays -0.25. The cycle offsets
    // act through this value only, so a clip that does not loop ignores them.
    const float fraction = std::modf(u, &whole);
    const float clamped = std::min(std::max(normalizedTime, 0.0f), 1.0f);
    float n = constant.m_LoopTime ? fraction : clamped;
    if (input.m_Reverse)
        n = 1.0f - n;
    ClipTime result;
    result.m_Normalized = n;
    result.m_Time = constant.m_StartTime + (constant.m_StopTime - constant.m_StartTime) * n;
    return result;
}

void EvaluateGenericClipMotion(const ClipMuscleConstant& constant, const ClipMotionInput& input,
                               MotionOutput& output, ClipMemory& memory)
{
    output.m_DX = xform();
    output.m_MotionX = xform();
    if (!MotionTBound(constant))
        return;
    const ClipTime previous = ComputeClipTime(input.m_PreviousTime, constant, input);
    const ClipTime current = ComputeClipTime(input.m_Time, constant, input);
    xform p, c;
    // Previous before current, because the memory re-reads the key stream whenever time goes back.
    GetMotionX(p, constant, memory, previous.m_Time);
    GetMotionX(c, constant, memory, current.m_Time);

    const xform& rawStart = constant.m_MotionStartX;
    const MotionAdjustment adjustment = MakeAdjustment(constant, rawStart);

    const xform pa = Adjust(p, adjustment), ca = Adjust(c, adjustment);
    const xform sa = Adjust(rawStart, adjustment), ea = Adjust(constant.m_MotionStopX, adjustment);
    output.m_MotionX = ca;
    output.m_MotionStartX = sa;
    output.m_MotionStopX = ea;

    output.m_DX = ComputeMotionDelta(pa, ca, sa, ea, previous.m_Normalized, current.m_Normalized,
                                     constant.m_LoopTime, input.m_Time != input.m_PreviousTime);
}

xform ComputeMotionDelta(const xform& pa, const xform& ca, const xform& sa, const xform& ea, float np,
                         float nc, bool loop, bool timesDiffer)
{
    if (loop)
    {
        const float d = nc - np;
        // A jump of more than half the clip counts as a wrap and is joined from two pieces. From
        // 0.9 to 0.1 it runs from previous to stop, then from start to current; the direct
        // difference would undo nearly the whole cycle instead.
        if (std::fabs(d) > 0.5f)
            return nc > np ? XformMul(XformInvMul(pa, sa), XformInvMul(ea, ca))  // back over the start
                           : XformMul(XformInvMul(pa, ea), XformInvMul(sa, ca)); // on over the end
        if (nc != np)
            return XformInvMul(pa, ca);
        return xform();
    }
    return timesDiffer ? XformInvMul(pa, ca) : xform();
}

xform AdjustClipMotion(const xform& x, const ClipMuscleConstant& constant, const xform& rawStart)
{
    return Adjust(x, MakeAdjustment(constant, rawStart));
}

bool HasMotionCurves(const ClipMuscleConstant& constant)
{
    // Looks only for entries other than -1, without comparing them with the clip's curve count as
    // MotionTBound does.
    for (int32_t i = kMotionChannels; i < kMotionChannels + 7; ++i)
        if (constant.m_IndexArray[i] != -1)
            return true;
    return false;
}

void XformMulInv(xform& out, const xform& a, const xform& b)
{
    const float4 inverseQ = QuatConj(b.q);
    const float4 inverseS = ReciprocalClamped(b.s);
    // The inverse of b moves by its negated translation, rotated back and then unscaled: a shift
    // of 2 along x with scale 2 and no rotation gives -1. The conjugate inverts only a unit
    // quaternion.
    const float4 inverseT = ClampFinite(-1.0f * (inverseS * QuatRotate(inverseQ, b.t)));
    xform r;
    r.t = ClampFinite(a.t + ClampFinite(QuatRotate(a.q, ClampFinite(a.s * inverseT))));
    r.t.w = 0;
    r.q = QuatMul(a.q, inverseQ);
    r.s = ClampFinite(a.s * inverseS);
    // Written last, so out may be the same object as a or b.
    out = r;
}

int32_t GetClipCurveCount(const ClipMuscleConstant& constant)
{
    const Clip& clip = GetClip(constant);
    // Summed in 64 bits because three 32-bit counts could wrap; the cap keeps the signed result
    // from turning negative.
    const uint64_t count = uint64_t(clip.m_StreamedClip.curveCount) + clip.m_DenseClip.m_CurveCount +
                           clip.m_ConstantClip.dataSize;
    return int32_t(std::min<uint64_t>(count, INT32_MAX));
}
} // namespace gaitrix
