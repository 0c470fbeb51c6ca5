#pragma once
// What a leaf clip contributes besides its curve values: the clip time of a leaf's normalized
// time, and the generic root motion between the leaf's previous and current time, taken from
// the clip's seven motion curves with its keep-original, bake-into-pose, orientation offset and
// level options. Plus three helpers on the clip constants.
#include <cstdint>

#include "Runtime/Gaitrix/ClipEvaluation.h"
#include "Runtime/Gaitrix/ClipMuscleConstant.h"
#include "Runtime/Gaitrix/GaitrixMath.h"

namespace gaitrix
{
// The per-leaf input the layer builds for each clip.
struct ClipMotionInput
{
    float m_Time = 0;         // normalized time now
    float m_PreviousTime = 0; // normalized time at the previous evaluation
    int32_t m_TargetIndex = 0;
    float m_TargetTime = 1;
    bool m_Reverse = false;
    bool m_Mirror = false;
    float m_CycleOffset = 0;
};

// The root motion of one layer's blend input. Reset: every transform identity, gravity weight 0.
struct alignas(16) MotionOutput
{
    xform m_DX; // the step's root motion
    xform m_MotionX;
    xform m_MotionStartX;
    xform m_MotionStopX;
    xform m_PrevRootX;
    xform m_PrevLeftFootX;
    xform m_PrevRightFootX;
    xform m_TargetX;
    float m_GravityWeight = 0;
};

struct ClipTime
{
    float m_Time = 0;       // seconds
    float m_Normalized = 0; // n, the position the loop test compares
};

// Looping: the fractional part (sign kept) of the time plus both cycle offsets; otherwise the
// time clamped to [0, 1]. Reversed: 1 - n. The clip time lies between start and stop by n.
ClipTime ComputeClipTime(float normalizedTime, const ClipMuscleConstant& constant,
                         const ClipMotionInput& input);

// Writes m_DX, m_MotionX, m_MotionStartX and m_MotionStopX; without a MotionT.x curve only the
// first two, as identities.
void EvaluateGenericClipMotion(const ClipMuscleConstant& constant, const ClipMotionInput& input,
                               MotionOutput& output, ClipMemory& memory);

// The frame's motion step from the adjusted previous, current, start and stop transforms: over
// the loop point of a looping clip when the positions differ by more than half the clip.
xform ComputeMotionDelta(const xform& previous, const xform& current, const xform& start, const xform& stop,
                         float previousNormalized, float normalized, bool loop, bool timesDiffer);
// The clip's motion options (yaw projection, keep-original references, bake into pose,
// orientation offset, level) applied to x, the references taken from rawStart.
xform AdjustClipMotion(const xform& x, const ClipMuscleConstant& constant, const xform& rawStart);
// Whether any of the seven motion channels is bound to a curve.
bool HasMotionCurves(const ClipMuscleConstant& constant);
// out = a · inverse(b).
void XformMulInv(xform& out, const xform& a, const xform& b);
// The clip's streamed, dense and constant curves together.
int32_t GetClipCurveCount(const ClipMuscleConstant& constant);
} // namespace gaitrix
