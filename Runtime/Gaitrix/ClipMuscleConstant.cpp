/*
 * Gives a muscle constant its unmapped initial state, resolves its clip, and checks the values
 * that playback depends on. ValidateClipMuscleConstant goes through GetClip, so a constant without
 * a clip is checked as one with no curves.
 */
#include "Runtime/Gaitrix/ClipMuscleConstant.h"

#include <cmath>

namespace gaitrix
{
ClipMuscleConstant::ClipMuscleConstant()
{
    // No muscle curve is mapped until the animator's builder fills the table.
    for (int i = 0; i < kIndexCount; ++i)
        m_IndexArray[i] = -1;
}

const Clip& GetClip(const ClipMuscleConstant& constant)
{
    // One shared instance that lives until the program ends, so the returned reference does not
    // dangle.
    static const Clip kEmpty;
    const Clip* clip = constant.m_Clip.Get();
    return clip ? *clip : kEmpty;
}

bool ValidateClipMuscleConstant(const ClipMuscleConstant& constant, std::string& brokenField)
{
    auto fail = [&](const char* field)
    {
        // Written on failure only; a successful check leaves the caller's string as it was.
        brokenField = field;
        return false;
    };
    // The times every evaluation of the clip starts from.
    if (!std::isfinite(constant.m_StartTime))
        return fail("m_StartTime");
    if (!std::isfinite(constant.m_StopTime))
        return fail("m_StopTime");
    if (!std::isfinite(constant.m_CycleOffset))
        return fail("m_CycleOffset");
    const Clip& clip = GetClip(constant);
    if (clip.m_StreamedClip.curveCount > kMaxClipCurveCount)
        return fail("m_Clip.m_StreamedClip.curveCount");
    const DenseClip& dense = clip.m_DenseClip;
    if (dense.m_CurveCount > kMaxClipCurveCount)
        return fail("m_Clip.m_DenseClip.m_CurveCount");
    // Each part may fit while the sum does not: 40000 streamed, 20000 dense and 10000 constant
    // curves make 70000, reported against the constant data.
    if (uint64_t(clip.m_StreamedClip.curveCount) + dense.m_CurveCount + clip.m_ConstantClip.dataSize >
        kMaxClipCurveCount)
        return fail("m_Clip.m_ConstantClip.data");
    if (dense.m_CurveCount == 0)
        return true;
    // Must precede the sample check, where a negative count cast to uint64_t would become huge.
    if (dense.m_FrameCount <= 0)
        return fail("m_Clip.m_DenseClip.m_FrameCount");
    // 30 frames of 20 curves need at least 600 samples; extra ones are accepted.
    if (dense.m_SampleArraySize < uint64_t(dense.m_FrameCount) * dense.m_CurveCount)
        return fail("m_Clip.m_DenseClip.m_SampleArray");
    if (!std::isfinite(dense.m_SampleRate))
        return fail("m_Clip.m_DenseClip.m_SampleRate");
    if (!std::isfinite(dense.m_BeginTime))
        return fail("m_Clip.m_DenseClip.m_BeginTime");
    return true;
}
} // namespace gaitrix
