#include "Runtime/Animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Player/Serialize/SerializationNameTables.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
AnimationClip::DidModifyClipCallback g_DidModifyClip = nullptr;
AnimationEventHandler g_EventHandler = nullptr;

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

template <class Record> Record& FindOrAddPathCurve(std::vector<Record>& curves, const std::string& path)
{
    for (Record& record : curves)
        if (record.path == path)
            return record;
    curves.emplace_back();
    curves.back().path = path;
    return curves.back();
}

template <class Record> bool ErasePathCurve(std::vector<Record>& curves, const std::string& path)
{
    for (auto it = curves.begin(); it != curves.end(); ++it)
    {
        if (it->path == path)
        {
            curves.erase(it);
            return true;
        }
    }
    return false;
}

template <class T> void Widen(std::pair<float, float>& range, const AnimationCurveTpl<T>& curve)
{
    const std::pair<float, float> own = curve.GetRange();
    range.first = std::min(range.first, own.first);
    range.second = std::max(range.second, own.second);
}

template <class Record, class Prepare>
void CopyRange(std::vector<Record>& from, std::vector<Record>& to, float start, float end, float loopTime,
               bool addLoopFrame, Prepare prepare)
{
    for (Record& record : from)
    {
        Record copy;
        if (!decltype(copy.curve)::CutRange(record.curve, copy.curve, start, end))
            continue;
        prepare(record, copy);
        copy.curve.SetPreWrapMode(1);
        copy.curve.SetPostWrapMode(1);
        if (addLoopFrame)
        {
            copy.curve.CloseLoop(loopTime);
            if constexpr (std::is_same_v<decltype(copy.curve), AnimationCurveQuaternion>)
                copy.curve.EnsureLastKeyContinuity();
        }
        to.push_back(std::move(copy));
    }
}

} // namespace

void SetAnimationEventHandler(AnimationEventHandler handler)
{
    g_EventHandler = handler;
}

AnimationEventHandler GetAnimationEventHandler()
{
    return g_EventHandler;
}

AnimationClip::AnimationClip(MemoryLabel label) : Motion(label), m_CachedRange(kInfinity, -kInfinity) {}

void Motion::NotifyObjectUsers()
{
    m_ObjectUsers.SendMessage(kOnDidModifyMotion);
}

AnimationClip::~AnimationClip()
{
    if (g_DidModifyClip)
        g_DidModifyClip(nullptr, m_States);
    // Without the hook (the module is not running) the states still let go of the clip.
    while (!m_States.empty())
    {
        m_States.front()->ClipChanged(nullptr);
        m_States.front()->UnlinkFromClip();
    }
    DropMuscleClip();
    NotifyObjectUsers();
}

void AnimationClip::SetDidModifyClipCallback(DidModifyClipCallback callback)
{
    g_DidModifyClip = callback;
}

void AnimationClip::AwakeAfterLoad(int32_t)
{
    ClipWasModified(false);
}

void AnimationClip::CheckConsistency()
{
    if (m_AnimationType >= kLegacy && m_AnimationType <= kHumanoid)
        return;
    DropMuscleClip();
    m_AnimationType = kLegacy;
}

namespace
{
bool IsFiniteValue(float v)
{
    return std::isfinite(v);
}
bool IsFiniteValue(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool IsFiniteValue(const Quaternionf& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Drops the keys whose time or value is not finite; the number dropped. Slopes may be infinite
// (a stepped tangent).
template <class T> int DropNonFiniteKeys(AnimationCurveTpl<T>& curve)
{
    int dropped = 0;
    for (int i = curve.GetKeyCount() - 1; i >= 0; --i)
    {
        const KeyframeTpl<T>& key = curve.GetKey(i);
        if (std::isfinite(key.time) && IsFiniteValue(key.value))
            continue;
        curve.RemoveKeys(i, i + 1);
        ++dropped;
    }
    return dropped;
}

template <class V, class Keep> int DropWhere(V& items, Keep keep)
{
    const size_t before = items.size();
    items.erase(std::remove_if(items.begin(), items.end(), [&](const auto& item) { return !keep(item); }),
                items.end());
    return int(before - items.size());
}
} // namespace

void AnimationClip::SkipDamagedKeys()
{
    int skipped = 0;
    for (auto& curve : m_RotationCurves)
        skipped += DropNonFiniteKeys(curve.curve);
    for (auto& curve : m_PositionCurves)
        skipped += DropNonFiniteKeys(curve.curve);
    for (auto& curve : m_ScaleCurves)
        skipped += DropNonFiniteKeys(curve.curve);
    for (auto& curve : m_FloatCurves)
        skipped += DropNonFiniteKeys(curve.curve);
    for (PPtrCurve& curve : m_PPtrCurves)
        skipped += DropWhere(curve.curve, [](const PPtrKeyframe& key) { return std::isfinite(key.time); });
    const int events =
        DropWhere(m_Events, [](const AnimationEvent& event) { return std::isfinite(event.time); });
    const bool badRate = !std::isfinite(m_SampleRate);
    if (badRate)
        m_SampleRate = 60.0f;
    if (skipped == 0 && events == 0 && !badRate)
        return;
    std::string message =
        std::string("Animation clip '") + GetName() + "' holds numbers that are not finite: ";
    if (skipped)
        message += std::to_string(skipped) + " key(s) skipped";
    if (events)
        message += std::string(skipped ? ", " : "") + std::to_string(events) + " event(s) skipped";
    if (badRate)
        message += std::string(skipped || events ? ", " : "") + "the frame rate is 60";
    ReportLogMessage(message.c_str(), 0, "", __LINE__, LogModeWarning, GetInstanceID(), 0);
}

void AnimationClip::RefuseBrokenMuscleClip()
{
    m_BrokenMuscleClipField.clear();
    const ClipMuscleConstant* muscle = GetRuntimeAsset();
    std::string field;
    if (!muscle || gaitrix::ValidateClipMuscleConstant(*muscle, field))
        return;
    m_BrokenMuscleClipField = field;
    const std::string message = std::string("The animation clip '") + GetName() +
                                "' has a broken muscle clip (" + field + "): it is not used";
    ErrorStringObject(message.c_str(), GetInstanceID());
    DropMuscleClip();
}

void AnimationClip::DropMuscleClip()
{
    if (m_MuscleClip)
        m_MuscleClip->~ClipMuscleConstant();
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_Allocator.Reset();
    m_ClipBindingConstant.genericBindings.clear();
    m_ClipBindingConstant.pptrCurveMapping.clear();
}

const ClipMuscleConstant* AnimationClip::GetRuntimeAsset() const
{
    return m_MuscleClip && m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
}

void AnimationClip::ClipWasModified(bool clearMuscleClip)
{
    if (clearMuscleClip)
        DropMuscleClip();
    // The range is dropped before the users hear of the change, not after: a user that asks for
    // the range or the length while it hears of it would otherwise get the range from before the
    // change and act on it (a wrong result).
    m_CachedRange = {kInfinity, -kInfinity};
    NotifyObjectUsers();
    if (g_DidModifyClip)
        g_DidModifyClip(this, m_States);
}

void AnimationClip::SetCurve(const std::string& path, int32_t classID, int32_t script, const std::string& property,
                             const AnimationCurve* curve)
{
    if (m_AnimationType != kLegacy)
    {
        ErrorString("Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips");
        return;
    }
    if (classID == -1)
    {
        ErrorString("Can't assign curve because the type does not inherit from Component.");
        return;
    }
    const bool rotation = StartsWith(property, "m_LocalRotation") || StartsWith(property, "localRotation");
    const bool position = StartsWith(property, "m_LocalPosition") || StartsWith(property, "localPosition");
    const bool scale = StartsWith(property, "m_LocalScale") || StartsWith(property, "localScale");
    if (classID == ClassID_Transform && (rotation || position || scale))
    {
        const char last = property.empty() ? '\0' : property.back();
        const int component = last == 'x' ? 0 : last == 'y' ? 1 : last == 'z' ? 2 : last == 'w' && rotation ? 3 : -1;
        if (curve)
        {
            // The path's curve is found or added first; only then does the last letter choose
            // the component, so a bad letter leaves the path's (empty) curve behind.
            auto* quaternion = rotation ? &FindOrAddPathCurve(m_RotationCurves, path).curve : nullptr;
            auto* vector =
                rotation ? nullptr : &FindOrAddPathCurve(position ? m_PositionCurves : m_ScaleCurves, path).curve;
            if (component < 0)
            {
                ErrorString(("Can't assign curve because " + property + " is not a valid Transform property.").c_str());
                // The error does not end the call: the clip is marked modified as after any
                // assignment, whether the path's curve was just added or was there before.
                ClipWasModified(true);
                return;
            }
            if (quaternion)
                AnimationCurveQuaternion::MergeComponent(*curve, component, *quaternion);
            else
                AnimationCurveVector3::MergeComponent(*curve, component, *vector);
        }
        else
        {
            const char* whole = rotation ? "m_LocalRotation" : position ? "m_LocalPosition" : "m_LocalScale";
            const char* shortName = rotation ? "localRotation" : position ? "localPosition" : "localScale";
            if (property != whole && property != shortName)
            {
                std::string message = rotation  ? "Can't remove individual animation rotation curve "
                                      : position ? "Can't remove individual position animation curve "
                                                 : "Can't remove individual scale animation curve ";
                message += property + " you must remove the entire animation curve with " + whole + ".";
                ErrorString(message.c_str());
                return;
            }
            const bool erased = rotation ? ErasePathCurve(m_RotationCurves, path)
                                         : ErasePathCurve(position ? m_PositionCurves : m_ScaleCurves, path);
            if (!erased)
                return;
        }
        ClipWasModified(true);
        return;
    }
    auto match = std::find_if(m_FloatCurves.begin(), m_FloatCurves.end(), [&](const FloatCurve& record) {
        return record.classID == classID && record.path == path && record.attribute == property &&
               record.script.GetInstanceID() == script;
    });
    if (!curve)
    {
        if (match == m_FloatCurves.end())
            return;
        m_FloatCurves.erase(match);
    }
    else
    {
        if (match == m_FloatCurves.end())
        {
            m_FloatCurves.emplace_back();
            match = m_FloatCurves.end() - 1;
            match->path = path;
            match->attribute = property;
            match->classID = classID;
            match->script = PPtr<MonoScript>(script);
        }
        match->curve = *curve;
        match->curve.InvalidateCache();
    }
    ClipWasModified(true);
}

void AnimationClip::ClearCurves()
{
    m_RotationCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    m_PPtrCurves.clear();
    ClipWasModified(true);
}

void AnimationClip::AddEvent(const AnimationEvent& event)
{
    auto position = std::lower_bound(m_Events.begin(), m_Events.end(), event.time,
                                     [](const AnimationEvent& e, float time) { return e.time < time; });
    m_Events.insert(position, event)->firingState = nullptr;
    ClipWasModified(false);
}

void AnimationClip::FireEvents(float fromTime, float toTime, Object& component)
{
    if (fromTime == toTime || m_Events.empty())
        return;
    // The handler may change the list (a script adding an event): fire from a copy.
    Events events = m_Events;
    auto fire = [&](AnimationEvent& event)
    {
        if (g_EventHandler)
            g_EventHandler(event, nullptr, component);
    };
    if (fromTime < toTime)
    {
        size_t i = 0;
        if (fromTime == 0.0f && events[0].time == 0.0f)
            fire(events[i++]);
        for (; i < events.size(); ++i)
            if (events[i].time > fromTime && events[i].time <= toTime)
                fire(events[i]);
        return;
    }
    for (AnimationEvent& event : events)
        if (event.time > fromTime)
            fire(event);
    for (AnimationEvent& event : events)
        if (event.time < toTime)
            fire(event);
}

std::pair<float, float> AnimationClip::GetRange()
{
    if (m_CachedRange != std::make_pair(kInfinity, -kInfinity))
        return m_CachedRange;
    std::pair<float, float> range(kInfinity, -kInfinity);
    for (const QuaternionCurve& record : m_RotationCurves)
        Widen(range, record.curve);
    for (const Vector3Curve& record : m_PositionCurves)
        Widen(range, record.curve);
    for (const Vector3Curve& record : m_ScaleCurves)
        Widen(range, record.curve);
    for (const FloatCurve& record : m_FloatCurves)
        Widen(range, record.curve);
    for (const PPtrCurve& record : m_PPtrCurves)
    {
        if (record.curve.empty())
            continue;
        range.first = std::min(range.first, record.curve.front().time);
        // The last object is held for one frame (a negative rate gives a frame backwards). A
        // rate of zero, or a positive one so small that its inverse overflows, would hold it for
        // ever: the stop time would be infinite, and playing states would then synchronise and
        // ping-pong to NaN times (a wrong result). A rate that is no number gives no frame
        // either, where the maximum would rest on the order of its operands. Such frames hold
        // the last object for none.
        const float frame = 1.0f / m_SampleRate;
        const float held = frame < kInfinity ? frame : 0.0f;
        range.second = std::max(range.second, record.curve.back().time + held);
    }
    if (!m_Events.empty())
    {
        range.first = std::min(range.first, m_Events.front().time);
        range.second = std::max(range.second, m_Events.back().time);
    }
    if (range.first == kInfinity && range.second == -kInfinity)
        range = {0.0f, 1.0f};
    m_CachedRange = range;
    return range;
}

float AnimationClip::GetLength()
{
    if (m_AnimationType != kLegacy && m_MuscleClip)
        return m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime;
    return GetRange().second;
}

void AnimationClip::EnsureQuaternionContinuity()
{
    for (QuaternionCurve& record : m_RotationCurves)
        record.curve.EnsureContinuity();
    if (g_DidModifyClip)
        g_DidModifyClip(this, m_States);
}

void AnimationClip::CopyCurveRange(AnimationClip& source, AnimationClip& destination, float time0, float time1,
                                   bool addLoopFrame)
{
    const float start = std::min(time0, time1), end = std::max(time0, time1);
    // The loop key goes one source frame after the cut's end. A frame that is not a positive
    // finite number (a rate of zero or one whose inverse overflows, a negative rate, a rate that
    // is no number) would put the key at an infinite time, before the end inside the cut, or at
    // no time at all: the copy would evaluate to NaN or take the first key's pose in the middle
    // of the range (a wrong result). Such a frame is 0: the loop key goes at the cut's end (and
    // is not added where the cut already has a key at that time).
    const float frame = 1.0f / source.m_SampleRate;
    const float loopTime = (end - start) + (frame > 0 && frame < kInfinity ? frame : 0.0f);
    auto samePath = [](auto& from, auto& to) { to.path = from.path; };
    CopyRange(source.m_RotationCurves, destination.m_RotationCurves, start, end, loopTime, addLoopFrame, samePath);
    CopyRange(source.m_PositionCurves, destination.m_PositionCurves, start, end, loopTime, addLoopFrame, samePath);
    CopyRange(source.m_ScaleCurves, destination.m_ScaleCurves, start, end, loopTime, addLoopFrame, samePath);
    CopyRange(source.m_FloatCurves, destination.m_FloatCurves, start, end, loopTime, addLoopFrame,
              [](FloatCurve& from, FloatCurve& to) {
                  to.path = from.path;
                  to.attribute = from.attribute;
                  to.classID = from.classID;
                  to.script = from.script;
              });
    destination.ClipWasModified(true);
}

namespace
{
void RegisterMotionClass()
{
    RegisterObjectClass<Motion>();
}
void RegisterAnimationClipClass()
{
    RegisterObjectClass<AnimationClip>();
    RegisterObjectTransfers<AnimationClip>();
}
void InitializeAnimationClipClass()
{
    RegisterFieldRename("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterFieldRename("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}
} // namespace

void RegisterClass_Motion()
{
    RegisterClassCallbacks(ClassID_Motion, &RegisterMotionClass, nullptr, nullptr, nullptr);
}

void RegisterClass_AnimationClip()
{
    RegisterClassCallbacks(ClassID_AnimationClip, &RegisterAnimationClipClass, &InitializeAnimationClipClass,
                           nullptr, nullptr);
}
