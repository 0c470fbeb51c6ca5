/*
 * Plays one clip: an update adds the scaled elapsed time to m_Time, wraps it into the clip's
 * range, fires the events passed on the way and then moves the fade. m_Time runs on unwrapped
 * while m_WrappedTime is the position in the clip, and the two must change together. The event
 * index and its two state bits in m_Flags are shared by the setters, which invalidate them, and
 * FireEvents, which finds the index again. Event handlers can call back into the state during an
 * update, so the code after a handler checks what changed. A fade that ends in a stop rewinds the
 * state, after which BeginSampleStopped and EndSampleStopped bracket one last sample.
 */
#include "Runtime/Animation/AnimationState.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/HostBindings/HandleReleaseQueue.h"
#include "Runtime/Mono/ScriptingObjects.h"

namespace
{
// The ping-pong half-cycle a time (in clip lengths from the range's begin) lies in; times so
// far out that the number does not fit, or that are not numbers, are held to the largest
// count, where only the parity is read.
int64_t HalfCycle(double lengths)
{
    // Floor keeps the parity right below zero: 2.5 lengths give 2, a forward half-cycle, and -0.3
    // gives -1, a backward one. The negated comparisons also catch NaN, which takes the first
    // return. Both limits are even, so they read as forward.
    const double n = std::floor(lengths);
    if (!(n > -4.0e18))
        return -4000000000000000000;
    if (!(n < 4.0e18))
        return 4000000000000000000;
    return int64_t(n);
}
} // namespace

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Sampling leaves out states of weight 0.0001 or less: a stopped state sampled once more must be
// just above that to be sampled at all (it is normalised to its full share anyway).
const float kStoppedSampleWeight = std::nextafter(0.0001f, 1.0f);

// Zero is a direction of its own, so a change of speed from 1 to 0 counts as a change of sign in
// SetSpeed and FireEvents.
int Sign(float value)
{
    return value > 0 ? 1 : value < 0 ? -1 : 0;
}
} // namespace

double GetAnimationNow()
{
    TimeManager* time = GetTimeManager();
    return time ? time->GetCurTime() : 0.0;
}

// The events of one update. The clip's array is read until the first call; from then on a copy
// taken before that call, so that a script that adds or removes events (the clip's array moves)
// changes nothing in this update and no record is read after it moved.
struct AnimationState::EventFiring
{
    Object& source;
    const AnimationClip::Events* events;
    AnimationClip::Events copy;
    bool copied = false;

    // The copy is made on the first event taken, so an update that passes none costs no copy. It
    // is never resized afterwards, which keeps the returned reference valid while the handler
    // runs.
    AnimationEvent& Take(size_t index)
    {
        if (!copied)
        {
            copy = *events;
            events = &copy;
            copied = true;
        }
        return copy[index];
    }
};

AnimationState::AnimationState() : m_ClipNode(this) {}

AnimationState::~AnimationState()
{
    ReleaseScriptingObject();
    // The clip's list must not keep a node of a state that is gone.
    m_ClipNode.RemoveFromList();
    m_MixingTransforms.clear();
    ReleaseCurves();
}

void AnimationState::ReleaseScriptingObject()
{
    if (!m_ScriptHandle)
        return;
    // A script that still holds the state sees it gone ("GetRef"), not freed memory.
    if (MonoObject* managed = ScriptingGCHandleGetTarget(m_ScriptHandle))
        SetHandleRecord(managed, nullptr);
    // The handle is freed even when its target has already been collected. Zeroing it makes a
    // second call do nothing.
    ScriptingGCHandleFree(m_ScriptHandle);
    m_ScriptHandle = 0;
}

void AnimationState::Init(const std::string& name, AnimationClip* clip, double globalTime, int wrapMode,
                          bool isClone)
{
    // Leaves the old clip's list before m_Clip changes, so a state can be initialised again with
    // another clip.
    m_ClipNode.RemoveFromList();
    m_Clip = clip;
    SetFlag(kIsClone, isClone);
    SetFlag(kClipHasEvents, false);
    // Without a clip the name and range are left as they were; a new state then has the range 0 to
    // 1.
    if (clip)
    {
        m_ClipRange = clip->GetRange();
        clip->GetStates().push_back(m_ClipNode);
        m_Name = name;
        SetFlag(kClipHasEvents, clip->HasEvents());
    }
    m_BlendMode = kBlend;
    m_Weight = 0;
    m_WrappedTime = 0;
    m_FadeOutLength = 0;
    m_EventIndex = -1;
    m_Time = 0;
    m_LastGlobalTime = globalTime;
    m_Layer = 0;
    m_Speed = m_PlaybackSpeed = 1;
    m_Flags &= uint16_t(~(kFading | kEnabled | kStopWhenFaded | kRemoveWhenStopped |
                          kAutomaticFadeOutStarted | kMarkedForRemoval));
    SetEventIndexState(kEventIndexRefind);
    // Needs the range and speed set above, since it works out the wrapped time and the stop time
    // from them.
    SetWrapMode(wrapMode);
    m_Time = 0;
    m_WrappedTime = WrapTime(0, m_ClipRange, m_WrapMode);
    SetEventIndexState(kEventIndexRefind);
    m_DirtyMask = kRebind | kResort;
}

float AnimationState::WrapTime(double time, std::pair<float, float> range, int wrapMode)
{
    const float t = float(time);
    const float begin = range.first, end = range.second;
    // The range is half-open: a time equal to the end goes on to the wrap rules, where Loop gives
    // the begin and Once gives the end.
    if (begin <= t && t < end)
        return t;
    if (wrapMode == kWrapOnce || wrapMode == kWrapClampForever)
        return t >= end ? end : begin;
    // Loop over 1 to 3 at time 6: a is 5, two whole lengths come off, and the result is 2.
    // PingPong over 0 to 2 at time 3: the distance from the turning point is 1, so the result is
    // 1, on the way back.
    const float a = t - begin, length = end - begin;
    if (wrapMode == kWrapLoop)
        return length > 0 ? begin + a - length * std::floor(a / length) : begin;
    if (wrapMode == kWrapPingPong)
        return length > 0 ? begin + length - std::fabs(a - 2 * length * std::floor(a / (2 * length)) - length)
                          : begin;
    return t;
}

// Must run after a change of speed, wrap mode or range. A speed of 0 counts as forward, and modes
// that do not end by themselves get an infinite stop time.
void AnimationState::UpdateStopTime()
{
    const bool forward = m_Speed >= 0;
    if (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce)
        m_StopTime = forward ? m_ClipRange.second : m_ClipRange.first;
    else
        m_StopTime = forward ? kInfinity : -kInfinity;
}

void AnimationState::SetWrapMode(int wrapMode)
{
    m_WrapMode = wrapMode;
    m_WrappedTime = WrapTime(m_Time, m_ClipRange, m_WrapMode);
    UpdateStopTime();
}

// Called from inside an event, the refind state makes FireEvents end this update's firing, and the
// changed wrapped time is kept by UpdateAnimation.
void AnimationState::SetTime(double time)
{
    m_Time = time;
    m_WrappedTime = WrapTime(time, m_ClipRange, m_WrapMode);
    SetEventIndexState(kEventIndexRefind);
}

void AnimationState::SetSpeed(float speed)
{
    // A held index still points at the event that has already fired, so resuming steps past it:
    // from index 3, a speed of 1 goes to 4 and -1 goes to 2. Setting 0 again leaves the state
    // held.
    if (GetEventIndexState() == kEventIndexHeld && speed != 0)
    {
        int direction = Sign(speed);
        const double length = double(m_ClipRange.second) - m_ClipRange.first;
        // An odd half-cycle of ping-pong runs the clip backward; a clip without length has none.
        if (m_WrapMode == kWrapPingPong && length > 0 &&
            (HalfCycle((m_Time - m_ClipRange.first) / length) & 1) != 0)
            direction = -direction;
        SetEventIndexState(kEventIndexValid);
        m_EventIndex += direction;
    }
    else if (Sign(speed) != Sign(m_Speed))
        SetEventIndexState(kEventIndexRefind);
    m_Speed = m_PlaybackSpeed = speed;
    UpdateStopTime();
}

void AnimationState::SetEnabled(bool enabled)
{
    // Restarts the clock, so the time spent disabled does not arrive as one big step. A state that
    // is already enabled keeps its last time.
    if (enabled && !IsEnabled())
        m_LastGlobalTime = GetAnimationNow();
    SetFlag(kEnabled, enabled);
}

void AnimationState::SetLayer(int layer)
{
    m_Layer = layer;
    m_DirtyMask |= kResort;
}

void AnimationState::SetupFade(float target, float length, bool stopWhenFaded)
{
    // Weight per second: from 0.25 to 1 in 0.5 seconds is 1.5. Very short lengths avoid the
    // division and get a speed that reaches the target almost at once.
    const float speed = length > 0.001f ? (target - m_Weight) / length : (target - m_Weight) * 100000.0f;
    // A running fade to the same target is not slowed down: at 2 per second it ignores a request
    // for 1.5.
    const bool keepRunning =
        IsFading() && std::fabs(m_FadeTarget - target) < 0.0001f && std::fabs(m_FadeSpeed) > std::fabs(speed);
    if (!keepRunning)
        m_FadeSpeed = speed;
    // With a speed of 0, as when the weight is already at the target, UpdateBlend would never see
    // the target crossed and the fade would not end.
    if (std::fabs(m_FadeSpeed) < 0.0001f)
        m_FadeSpeed = 100000.0f;
    m_FadeTarget = target;
    SetFlag(kStopWhenFaded, stopWhenFaded);
    m_Flags &= uint16_t(~kAutomaticFadeOutStarted);
    m_Flags |= kFading;
}

void AnimationState::SetWeightImmediate(float weight, bool stopWhenFaded)
{
    m_Weight = weight;
    m_Flags &= uint16_t(~(kFading | kAutomaticFadeOutStarted));
    SetFlag(kStopWhenFaded, stopWhenFaded);
}

void AnimationState::Stop()
{
    // Must be tested before kEnabled is cleared below: a state that is already disabled is not
    // marked for removal.
    if ((m_Flags & (kEnabled | kRemoveWhenStopped)) == (kEnabled | kRemoveWhenStopped))
        m_Flags |= kMarkedForRemoval;
    m_Time = 0;
    m_WrappedTime = WrapTime(0, m_ClipRange, m_WrapMode);
    m_Flags &= uint16_t(~(kFading | kEnabled | kStopWhenFaded));
    SetEventIndexState(kEventIndexRefind);
}

bool AnimationState::UpdateAnimation(double globalTime, Object& source)
{
    // Subtracted in double and narrowed afterwards, so small steps survive a large global time.
    const float deltaTime = float(globalTime - m_LastGlobalTime);
    m_LastGlobalTime = globalTime;
    const float delta = m_PlaybackSpeed * deltaTime;
    if (delta != 0)
    {
        const double previousTime = m_Time;
        m_Time += delta;
        // Kept to tell at the end whether an event moved the position. m_WrappedTime itself holds
        // this old value while events fire, because FireEvents searches from it.
        const float w0 = m_WrappedTime;
        const double T = m_Time;
        const float w = w0 + delta;
        const float b = m_ClipRange.first, e = m_ClipRange.second;
        const float L = e - b;
        const bool forward = m_PlaybackSpeed >= 0;
        const bool events = (m_Flags & kClipHasEvents) && m_Clip;
        EventFiring firing{source, events ? &m_Clip->GetEvents() : nullptr, {}};
        m_FiringEvents = events;
        float u = w;
        switch (m_WrapMode)
        {
        case kWrapDefault:
            if (events)
                FireEvents(firing, w, forward, b, b, false);
            break;
        case kWrapOnce:
        case kWrapClampForever:
            // Spelt out: a clip of negative frame rate can stop one frame before it begins, where
            // std::clamp has no defined result; this gives the begin below it and the stop above it.
            u = float(T < b ? double(b) : (T > e ? double(e) : T));
            if (events)
                FireEvents(firing, float(T), forward, b, b, false);
            break;
        case kWrapLoop:
        {
            // Still in the same cycle. The anchor is the play time at which this cycle began: over
            // 0 to 2, with T at 5 and w at 1, it is 4, so an event at 0.75 was passed at 4.75.
            if (w < e && w >= b)
            {
                if (events)
                    FireEvents(firing, w, forward, b, T - (w - b), false);
                break;
            }
            // Only the wrap of this update fires; whole cycles skipped in between do not. A clip
            // without length has no cycle: everything stays at its begin.
            u = L > 0 ? float(b + (T - b) - L * std::floor((T - b) / L)) : b;
            if (!events)
                break;
            if (w >= e)
            {
                // Fires the rest of the old cycle up to the end, then the new one from its begin.
                // Over 0 to 2 from 3.5 to 4.5, u is 0.5 and the anchors are 2 and 4: events at
                // 1.75 and 0.25 map to 3.75 and 4.25.
                if (FireEvents(firing, e, forward, b, T - (u - b) - L, false) && L > 0)
                {
                    // Set by hand, because m_WrappedTime still lies in the old cycle and a search
                    // from it would miss the events at the begin.
                    m_EventIndex = 0;
                    SetEventIndexState(kEventIndexValid);
                    FireEvents(firing, u, forward, b, T - (u - b), false);
                }
            }
            else if (FireEvents(firing, b, forward, b, T + (e - u), false) && L > 0)
            {
                // Backward the new cycle is entered at its end, so firing starts at the last
                // event. An empty array gives -1, which fires nothing.
                m_EventIndex = int32_t(firing.events->size()) - 1;
                SetEventIndexState(kEventIndexValid);
                FireEvents(firing, u, forward, b, T + (e - u) - L, false);
            }
            break;
        }
        case kWrapPingPong:
        {
            if (!(L > 0))
            {
                u = b;
                if (events)
                    FireEvents(firing, b, forward, b, T, false);
                break;
            }
            const float a = float(T - b);
            u = b + L - std::fabs(a - 2 * L * std::floor(a / (2 * L)) - L);
            // Different half-cycles before and after the step mean a bounce. The parity of the new
            // one, combined with the sign of the speed, gives the direction in the clip: forward
            // play in an odd half-cycle runs it backward.
            const int64_t k0 = HalfCycle((previousTime - b) / L);
            const int64_t k = HalfCycle((T - b) / L);
            const bool wrappedForward = forward != ((k & 1) != 0);
            if (!events)
                break;
            if (k0 == k)
            {
                // In a backward half-cycle a clip time x was passed at play time T + (u − x).
                if (wrappedForward)
                    FireEvents(firing, u, true, b, T - (u - b), false);
                else
                    FireEvents(firing, u, false, b, T + (u - b), true);
            }
            else if (wrappedForward)
            {
                // Bounced at the begin.
                const double P = forward ? T - (u - b) : T + (u - b);
                // P is the play time of the bounce. Over 0 to 2 from 3.75 to 4.5, u is 0.5 and P
                // is 4: an event at 0.25 is passed at 3.75 on the way down and at 4.25 on the way
                // up.
                if (FireEvents(firing, b, false, b, P, forward))
                {
                    const AnimationClip::Events& list = *firing.events;
                    // An event exactly at the begin has fired on the way down, so the way up
                    // starts after it.
                    m_EventIndex = !list.empty() && list.front().time == b ? 1 : 0;
                    SetEventIndexState(kEventIndexValid);
                    FireEvents(firing, u, true, b, P, !forward);
                }
            }
            else
            {
                // Bounced at the end.
                const double P = forward ? T - (e - u) : T + (e - u);
                if (FireEvents(firing, e, true, e, P, !forward))
                {
                    const AnimationClip::Events& list = *firing.events;
                    const int32_t count = int32_t(list.size());
                    // Likewise an event exactly at the end has fired on the way up, so the way
                    // back starts one before it.
                    m_EventIndex = count > 0 && list.back().time == e ? count - 2 : count - 1;
                    SetEventIndexState(kEventIndexValid);
                    FireEvents(firing, u, false, e, P, forward);
                }
            }
            break;
        }
        default:
            ErrorString("Unknown wrapMode");
            break;
        }
        m_FiringEvents = false;
        if (m_EventsChangedWhileFiring)
        {
            // The deferred search request from ClipChanged. A held state keeps its index, since
            // SetSpeed has to step off it.
            m_EventsChangedWhileFiring = false;
            if (GetEventIndexState() != kEventIndexHeld)
                SetEventIndexState(kEventIndexRefind);
        }
        // A position set by an event's script, or by a turn inside FireEvents, differs from w0 and
        // must not be overwritten with u.
        if (m_WrappedTime == w0)
            m_WrappedTime = u;
    }
    // Fading takes the unscaled time and runs even when the position did not move, so a state with
    // speed 0 still fades.
    return UpdateFading(deltaTime);
}

// Returns false when an event moved, turned, held or removed the state, which tells the caller to
// skip the second leg of a wrap. The anchor pairs a clip time with its play time; mirrored means
// the two run in opposite directions from there.
bool AnimationState::FireEvents(EventFiring& firing, float endTime, bool forward, float anchorClipTime,
                                double anchorPlayTime, bool mirrored)
{
    const int32_t count = int32_t(firing.events->size());
    if (GetEventIndexState() == kEventIndexRefind)
    {
        const AnimationClip::Events& list = *firing.events;
        int32_t found = -1;
        if (forward)
        {
            // An event exactly at the current position counts as ahead: after SetTime(0.5), one at
            // 0.5 fires in the next update.
            for (int32_t i = 0; i < count && found < 0; ++i)
                if (list[size_t(i)].time >= m_WrappedTime)
                    found = i;
        }
        else
        {
            for (int32_t i = count - 1; i >= 0 && found < 0; --i)
                if (list[size_t(i)].time <= m_WrappedTime)
                    found = i;
        }
        if (found >= 0)
        {
            m_EventIndex = found;
            SetEventIndexState(kEventIndexValid);
        }
        else
            SetEventIndexState(kEventIndexNotFound);
    }
    // With no event ahead the old index means nothing: it fires nothing either.
    if (GetEventIndexState() != kEventIndexValid)
        return true;
    AnimationEventHandler handler = GetAnimationEventHandler();
    const int step = forward ? 1 : -1;
    const int entrySign = Sign(m_PlaybackSpeed);
    while (m_EventIndex >= 0 && m_EventIndex < count)
    {
        const size_t index = size_t(m_EventIndex);
        const float x = (*firing.events)[index].time;
        // The end is inclusive. An event exactly there fires now, and the index moves past it, so
        // the next update does not repeat it.
        if (forward ? x > endTime : x < endTime)
            break;
        const float wrappedBefore = m_WrappedTime;
        // A state marked before the event still gets its remaining events; just a new mark ends
        // the firing.
        const bool wasMarked = IsMarkedForDestruction();
        AnimationEvent& event = firing.Take(index);
        if (handler)
            handler(event, this, firing.source);
        // Its own event removed the state from its component, or its clip went: nothing more.
        if ((!wasMarked && IsMarkedForDestruction()) || !m_Clip)
            return false;
        if (GetEventIndexState() == kEventIndexRefind)
        {
            // A new sign with the position untouched means the speed was changed. If the time was
            // set instead, the script's time stands and the next firing searches from there.
            const int sign = Sign(m_PlaybackSpeed);
            if (sign != entrySign && m_WrappedTime == wrappedBefore)
            {
                // Turned round (or held) at this event: it becomes the current position.
                m_Time =
                    mirrored ? anchorPlayTime - (x - anchorClipTime) : anchorPlayTime + (x - anchorClipTime);
                m_WrappedTime = x;
                if (sign == 0)
                {
                    SetEventIndexState(kEventIndexHeld);
                    m_EventIndex = int32_t(index);
                }
                else
                {
                    SetEventIndexState(kEventIndexValid);
                    // The next event in the new direction: turned back at index 3 while going
                    // forward, it continues at 2 and does not fire 3 again.
                    m_EventIndex = int32_t(index) - step;
                }
            }
            return false;
        }
        m_EventIndex += step;
    }
    return true;
}

bool AnimationState::UpdateFading(float deltaTime)
{
    if (!(m_Flags & kAutomaticFadeOutStarted) && (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce))
    {
        // How far playback is past the point where the fade-out starts: a clip ending at 2 with a
        // fade-out of 0.5 starts it at 1.5, so time 1.6 gives 0.1. Backward play mirrors this
        // around the begin.
        const double overshoot = m_Speed >= 0 ? m_Time - (double(m_StopTime) - m_FadeOutLength)
                                              : (double(m_StopTime) + m_FadeOutLength) - m_Time;
        if (overshoot > 0)
        {
            // SetupFade clears the started flag, so it has to be set after this call. A fade-out
            // length of 0 makes the blend instant, and the state stops in this same update.
            SetupFade(0, m_FadeOutLength, true);
            m_Flags |= kAutomaticFadeOutStarted;
            if (UpdateBlend(float(overshoot), m_FadeOutLength == 0))
                return true;
        }
    }
    if (IsFading())
        return UpdateBlend(deltaTime, false);
    return false;
}

bool AnimationState::UpdateBlend(float deltaTime, bool instant)
{
    m_Weight += m_FadeSpeed * deltaTime;
    // The weight must go past the target in the fade's own direction to end it; it is then set to
    // the target exactly, which removes the overshoot.
    const bool ended = instant || (m_FadeSpeed > 0 && m_Weight > m_FadeTarget) ||
                       (m_FadeSpeed <= 0 && m_Weight < m_FadeTarget);
    if (!ended)
        return false;
    m_Weight = m_FadeTarget;
    m_Flags &= uint16_t(~(kFading | kAutomaticFadeOutStarted));
    if (!(m_Flags & kStopWhenFaded))
        return false;
    // Saved before Stop, which rewinds the wrapped time.
    m_StoppedWrappedTime = m_WrappedTime;
    Stop();
    return true;
}

void AnimationState::AllocateCurves(size_t count)
{
    m_SharedCurves = nullptr;
    m_OwnCurves.assign(count, nullptr);
    m_Flags |= kOwnsCurves;
}

void AnimationState::ShareCurves(AnimationState& other)
{
    m_OwnCurves.clear();
    // The array is not copied: curves bound later in the other state show up here too, and that
    // state must stay alive while this one shares them.
    m_SharedCurves = &other;
    m_Flags &= uint16_t(~kOwnsCurves);
}

void AnimationState::ReleaseCurves()
{
    m_SharedCurves = nullptr;
    m_OwnCurves.clear();
    m_Flags &= uint16_t(~kOwnsCurves);
}

void AnimationState::AddMixingTransform(Transform& transform, bool recursive)
{
    const int32_t id = transform.GetInstanceID();
    auto position = std::lower_bound(m_MixingTransforms.begin(), m_MixingTransforms.end(), id,
                                     [](const std::pair<int32_t, bool>& entry, int32_t key)
                                     { return entry.first < key; });
    // The first entry for a transform wins: adding it again with another recursive value does not
    // change the stored one.
    if (position == m_MixingTransforms.end() || position->first != id)
        m_MixingTransforms.insert(position, {id, recursive});
    m_DirtyMask |= kRebind;
}

bool AnimationState::ShouldMixTransform(Transform& transform) const
{
    // An empty list means no restriction, so the clip drives all transforms.
    if (m_MixingTransforms.empty())
        return true;
    for (const auto& [id, recursive] : m_MixingTransforms)
    {
        if (!recursive)
        {
            if (id == transform.GetInstanceID())
                return true;
            continue;
        }
        // A transform that no longer exists is no parent of anything.
        Object* entry = Object::IDToPointer(id);
        if (entry && entry->IsDerivedFrom(ClassID_Transform) &&
            transform.IsChildOf(static_cast<Transform*>(entry)))
            return true;
    }
    return false;
}

void AnimationState::BeginSampleStopped()
{
    // Puts the position from before the stop back for the sample. Stop also cleared kEnabled, so
    // it is set again for that time. EndSampleStopped must follow, as its second swap and the
    // saved weight undo this.
    std::swap(m_WrappedTime, m_StoppedWrappedTime);
    m_SavedWeight = m_Weight;
    m_Weight = kStoppedSampleWeight;
    m_Flags |= kEnabled;
}

void AnimationState::EndSampleStopped()
{
    std::swap(m_WrappedTime, m_StoppedWrappedTime);
    m_Weight = m_SavedWeight;
    m_Flags &= uint16_t(~kEnabled);
}

void AnimationState::ClipChanged(AnimationClip* clip)
{
    if (clip && m_Clip)
    {
        // Read from the state's own clip; the argument merely tells a change from a loss. The stop
        // time depends on the range and is updated after it.
        m_ClipRange = m_Clip->GetRange();
        SetFlag(kClipHasEvents, m_Clip->HasEvents());
        UpdateStopTime();
        // The event index points into the old array: find it again, after this update's firing
        // when the change came from one of its events.
        if (m_FiringEvents)
            m_EventsChangedWhileFiring = true;
        else if (GetEventIndexState() != kEventIndexHeld)
            SetEventIndexState(kEventIndexRefind);
    }
    else if (!clip)
    {
        // The range and name stay. FireEvents checks m_Clip after a handler returns, so losing the
        // clip inside an event ends the firing.
        m_Clip = nullptr;
        SetFlag(kClipHasEvents, false);
    }
    m_DirtyMask |= kRebind;
}
