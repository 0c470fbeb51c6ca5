#include "Runtime/Animation/AnimationState.h"

#include <cmath>
#include <limits>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/Bindings/HandleReleaseQueue.h"
#include "Runtime/Mono/ScriptingObjects.h"

namespace
{
constexpr double kInfinity = std::numeric_limits<double>::infinity();
}

double GetAnimationNow()
{
    TimeManager* time = GetTimeManager();
    return time ? time->GetCurTime() : 0.0;
}

AnimationState::AnimationState() : m_ClipNode(this) {}

AnimationState::~AnimationState()
{
    m_ClipNode.RemoveFromList();
    if (!m_ScriptHandle)
        return;
    // A script that still holds the state sees it gone ("GetRef"), not freed memory.
    if (MonoObject* managed = ScriptingGCHandleGetTarget(m_ScriptHandle))
        SetHandleRecord(managed, nullptr);
    ScriptingGCHandleFree(m_ScriptHandle);
}

void AnimationState::Init(const std::string& name, AnimationClip* clip, double now, int wrapMode,
                          bool isClone)
{
    m_Name = name;
    m_Clip = clip;
    if (clip)
    {
        clip->GetStates().push_back(m_ClipNode);
        m_ClipRange = clip->GetRange();
        m_HasEvents = clip->HasEvents();
    }
    m_LastGlobalTime = now;
    m_Weight = 0;
    m_Time = 0;
    m_Layer = 0;
    m_Speed = m_PlaybackSpeed = 1;
    m_FadeLength = 0;
    m_BlendMode = kBlend;
    m_Enabled = m_Fading = false;
    m_IsClone = isClone;
    m_WrapMode = wrapMode;
    UpdateWrappedTime();
    UpdateEndTime();
    m_DirtyMask = kRebind | kResort;
}

float AnimationState::WrapTime(double time, int wrapMode, std::pair<float, float> range)
{
    const double start = range.first, stop = range.second, length = stop - start;
    switch (wrapMode)
    {
    case kWrapDefault:
        return float(time);
    case kWrapOnce:
    case kWrapClampForever:
        return float(std::min(std::max(time, start), stop));
    case kWrapLoop:
    {
        // A clip without length has no period: every time is its start.
        if (!(length > 0))
            return float(start);
        const double t = time - start;
        return float(start + t - length * std::floor(t / length));
    }
    case kWrapPingPong:
    {
        if (!(length > 0))
            return float(start);
        const double t = time - start;
        const double period = 2.0 * length;
        const double phase = t - period * std::floor(t / period);
        return float(start + (phase <= length ? phase : period - phase));
    }
    default:
        ErrorString("Unknown wrapMode");
        return float(time);
    }
}

void AnimationState::UpdateWrappedTime()
{
    m_WrappedTime = WrapTime(m_Time, m_WrapMode, m_ClipRange);
}

void AnimationState::UpdateEndTime()
{
    if (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce)
        m_EndTime = m_PlaybackSpeed >= 0 ? m_ClipRange.second : m_ClipRange.first;
    else
        m_EndTime = m_PlaybackSpeed >= 0 ? kInfinity : -kInfinity;
}

bool AnimationState::UpdateAnimation(double now, Object& component)
{
    const double elapsed = now - m_LastGlobalTime;
    m_LastGlobalTime = now;
    const float from = m_WrappedTime;
    m_Time += elapsed * m_PlaybackSpeed;
    UpdateWrappedTime();
    if (m_HasEvents && m_Clip)
        m_Clip->FireEvents(from, m_WrappedTime, component, this);
    if (!m_Enabled)
        return false; // an event stopped the state

    const bool ends = m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce;
    const bool forward = m_PlaybackSpeed >= 0;
    if (ends && !m_FadeOutStarted && m_FadeLength > 0 && m_PlaybackSpeed != 0)
    {
        const double left = (m_EndTime - m_Time) / m_PlaybackSpeed;
        if (left <= m_FadeLength)
        {
            m_FadeOutStarted = true;
            SetupFade(0, float(std::max(left, 0.0)), true);
        }
    }
    if (m_Fading)
    {
        m_Weight += float(m_FadeSpeed * elapsed);
        const bool reached = m_FadeSpeed >= 0 ? m_Weight >= m_FadeTarget : m_Weight <= m_FadeTarget;
        if (reached)
        {
            m_Weight = m_FadeTarget;
            m_Fading = false;
            if (m_StopWhenFaded)
            {
                m_SavedWrappedTime = m_WrappedTime;
                Stop();
                return true;
            }
        }
    }
    // A state that plays once ends at the clip end; its last pose is written once more.
    if (ends && (forward ? m_Time >= m_EndTime : m_Time <= m_EndTime))
    {
        m_SavedWrappedTime = m_WrappedTime;
        Stop();
        return true;
    }
    return false;
}

void AnimationState::SetEnabled(bool enabled)
{
    if (enabled && !m_Enabled)
        m_LastGlobalTime = GetAnimationNow();
    m_Enabled = enabled;
    if (!enabled)
        m_FadeOutStarted = false;
}

void AnimationState::SetTime(double time)
{
    m_Time = time;
    UpdateWrappedTime();
    m_FadeOutStarted = false;
}

void AnimationState::SetSpeed(float speed)
{
    m_Speed = m_PlaybackSpeed = speed;
    UpdateEndTime();
}

void AnimationState::SetupFade(float targetWeight, float length, bool stopWhenFaded)
{
    float speed =
        length > 0.001f ? (targetWeight - m_Weight) / length : (targetWeight - m_Weight) * 100000.0f;
    if (m_Fading && std::fabs(m_FadeTarget - targetWeight) < 0.0001f &&
        std::fabs(m_FadeSpeed) > std::fabs(speed))
        speed = m_FadeSpeed;
    if (std::fabs(speed) < 0.0001f)
        speed = std::copysign(100000.0f, speed);
    m_FadeSpeed = speed;
    m_FadeTarget = targetWeight;
    m_StopWhenFaded = stopWhenFaded;
    m_Fading = true;
}

void AnimationState::SetWrapMode(int wrapMode)
{
    m_WrapMode = wrapMode;
    UpdateWrappedTime();
    UpdateEndTime();
}

void AnimationState::SetLayer(int layer)
{
    m_Layer = layer;
    m_DirtyMask |= kResort;
}

void AnimationState::SetWeightImmediate(float weight)
{
    m_Weight = weight;
    m_Fading = false;
}

void AnimationState::Stop()
{
    if (m_DestroyWhenStopped)
        m_MarkedForDestruction = true;
    m_Enabled = m_Fading = m_StopWhenFaded = m_FadeOutStarted = false;
    m_Time = 0;
    UpdateWrappedTime();
}

void AnimationState::ShareCurvesWith(AnimationState& source)
{
    m_OwnCurves.clear();
    m_SharedCurves = &source;
}

void AnimationState::AllocateCurves(size_t count)
{
    m_SharedCurves = nullptr;
    m_OwnCurves.assign(count, nullptr);
}

void AnimationState::ReleaseCurves()
{
    m_SharedCurves = nullptr;
    m_OwnCurves.clear();
}

void AnimationState::AddMixingTransform(Transform& transform, bool recursive)
{
    m_MixingTransforms.emplace_back(transform.GetInstanceID(), recursive);
    m_DirtyMask |= kRebind;
}

bool AnimationState::ShouldMixTransform(Transform& transform) const
{
    if (m_MixingTransforms.empty())
        return true;
    for (const auto& [id, recursive] : m_MixingTransforms)
    {
        if (id == transform.GetInstanceID())
            return true;
        if (!recursive)
            continue;
        for (Transform* parent = transform.GetParent(); parent; parent = parent->GetParent())
            if (parent->GetInstanceID() == id)
                return true;
    }
    return false;
}

void AnimationState::SetupStoppedPose()
{
    std::swap(m_WrappedTime, m_SavedWrappedTime);
    m_SavedWeight = m_Weight;
    m_SavedEnabled = m_Enabled;
    m_Weight = 0.0001001f;
    m_Enabled = true;
}

void AnimationState::RestoreStoppedPose()
{
    std::swap(m_WrappedTime, m_SavedWrappedTime);
    m_Weight = m_SavedWeight;
    m_Enabled = m_SavedEnabled;
}

void AnimationState::OnClipModified(AnimationClip* clip)
{
    if (!clip)
    {
        m_ClipNode.RemoveFromList();
        m_Clip = nullptr;
    }
    else
    {
        m_ClipRange = clip->GetRange();
        m_HasEvents = clip->HasEvents();
        UpdateWrappedTime();
        UpdateEndTime();
    }
    m_DirtyMask |= kRebind;
}
