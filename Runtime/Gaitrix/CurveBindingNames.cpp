/*
 * Builds the name of each curve binding channel and a second table of name IDs, and samples the
 * motion, root and goal transforms of a clip. The tables are static, filled together on first use
 * and only read afterwards. The three sampling functions share one routine and differ in the
 * channel at which their run of seven begins.
 */
#include "Runtime/Gaitrix/CurveBindingNames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "Runtime/Gaitrix/Human.h"
#include "Runtime/Gaitrix/ValueArray.h"

namespace gaitrix
{
namespace
{
// Indexed by channel, unlike g_NameIDs, which is ordered by ID and so carries the channel in each
// entry.
char g_Names[kCurveBindingChannelCount][kCurveBindingNameSize];
CurveBindingNameID g_NameIDs[kCurveBindingChannelCount];
std::once_flag g_Built;

// A bounded copy that always terminates: longer names are cut at 127 characters.
void SetName(int32_t channel, const char* first, const char* second = "", const char* third = "")
{
    std::snprintf(g_Names[channel], kCurveBindingNameSize, "%s%s%s", first, second, third);
}

// The order of the loops defines the channel numbers: Motion takes 0 to 6, Root 7 to 13, goals
// start at 14. A name inserted midway shifts all later channels, and the runs must add up to
// kCurveBindingChannelCount.
void Build()
{
    static const char* const kTransformSuffixes[7] = {"T.x", "T.y", "T.z", "Q.x", "Q.y", "Q.z", "Q.w"};
    static const int32_t kGoalBones[kHumanGoalCount] = {kLeftFoot, kRightFoot, kLeftHand, kRightHand};
    int32_t channel = 0;
    for (const char* prefix : {"Motion", "Root"})
        for (const char* suffix : kTransformSuffixes)
            SetName(channel++, prefix, suffix);
    for (int32_t goal = 0; goal < kHumanGoalCount; ++goal)
        for (const char* suffix : kTransformSuffixes)
            SetName(channel++, GetHumanBoneName(kGoalBones[goal]), suffix);
    for (int32_t muscle = 0; muscle < kHumanMuscleCount; ++muscle)
        SetName(channel++, GetMuscleName(muscle));
    for (const char* hand : {"LeftHand.", "RightHand."})
        for (int32_t finger = 0; finger < kFingerCount; ++finger)
            for (int32_t muscle = 0; muscle < kFingerMuscleCount; ++muscle)
            {
                // SetName joins three parts, so the finger name and its dot are joined beforehand.
                char fingerPart[kCurveBindingNameSize];
                std::snprintf(fingerPart, sizeof(fingerPart), "%s.", GetFingerName(finger));
                SetName(channel++, hand, fingerPart, GetFingerMuscleName(muscle));
            }
    // IDs are hashed from the stored text, so a name that was cut gets the ID of its cut form.
    for (int32_t i = 0; i < kCurveBindingChannelCount; ++i)
        g_NameIDs[i] = CurveBindingNameID{i, ComputeNameID(g_Names[i], std::strlen(g_Names[i]))};
    std::sort(g_NameIDs, g_NameIDs + kCurveBindingChannelCount,
              [](const CurveBindingNameID& a, const CurveBindingNameID& b) { return a.m_ID < b.m_ID; });
}

// The index of the channel's curve, or -1 when the clip has no such curve.
int32_t ChannelCurve(const ClipMuscleConstant& constant, int32_t channel, uint64_t curveCount)
{
    if (channel < 0 || channel >= ClipMuscleConstant::kIndexCount)
        return -1;
    const int32_t curve = constant.m_IndexArray[channel];
    // A negative entry and one past the clip's last curve both count as a missing curve.
    return curve >= 0 && uint64_t(curve) < curveCount ? curve : -1;
}
void GetChannelX(xform& out, const ClipMuscleConstant& constant, ClipMemory& memory, float time,
                 int32_t firstChannel)
{
    const Clip& clip = GetClip(constant);
    // Curve indices run across the streamed, dense and constant parts together; the cast makes the
    // sum 64-bit.
    const uint64_t curveCount = uint64_t(clip.m_StreamedClip.curveCount) + clip.m_DenseClip.m_CurveCount +
                                clip.m_ConstantClip.dataSize;
    float values[7];
    for (int32_t k = 0; k < 7; ++k)
    {
        const int32_t curve = ChannelCurve(constant, firstChannel + k, curveCount);
        // Missing curves take identity values, 0 and for Q.w 1, so a clip with none of the seven
        // yields no translation and no rotation.
        values[k] = curve >= 0 ? EvaluateClipCurve(clip, time, memory, curve) : (k == 6 ? 1.0f : 0.0f);
    }
    out.t = float4{values[0], values[1], values[2], 0};
    // The four components are sampled one by one, so together they need not have unit length.
    out.q = Normalize(float4{values[3], values[4], values[5], values[6]});
    out.s = float4{1, 1, 1, 1};
}
} // namespace

void BuildCurveBindingNames()
{
    // Threads that arrive during the first call wait until Build has finished.
    std::call_once(g_Built, Build);
}

const char* GetCurveBindingName(int32_t channel)
{
    // The result is never null. A valid channel's name lies in static storage, so the caller must
    // not free it.
    if (channel < 0 || channel >= kCurveBindingChannelCount)
        return "";
    BuildCurveBindingNames();
    return g_Names[channel];
}

const CurveBindingNameID* GetCurveBindingNameIDs()
{
    BuildCurveBindingNames();
    return g_NameIDs;
}

void GetMotionX(xform& out, const ClipMuscleConstant& constant, ClipMemory& memory, float time)
{
    GetChannelX(out, constant, memory, time, kMotionChannels);
}

void GetRootX(xform& out, const ClipMuscleConstant& constant, ClipMemory& memory, float time)
{
    GetChannelX(out, constant, memory, time, kRootChannels);
}

void GetGoalX(xform& out, const ClipMuscleConstant& constant, ClipMemory& memory, float time, int32_t goal)
{
    if (goal < 0 || goal >= kHumanGoalCount)
    {
        out = xform();
        return;
    }
    // Goal 2 starts 14 channels after kGoalChannels.
    GetChannelX(out, constant, memory, time, kGoalChannels + 7 * goal);
}
} // namespace gaitrix
