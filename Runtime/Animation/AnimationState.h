#pragma once
// AnimationState: the playback state of one clip inside an Animation component: time and the
// time wrapped into the clip, weight and fading, layer, speed, wrap and blend mode, the state's
// curve for each binding of the component, and the firing of the clip's events as playback
// passes them. The component owns its states; a queued clone shares the curve array of the state
// it was cloned from.
//
// Events are found through m_EventIndex, the next event to consider in the clip's sorted event
// array, so each event fires once where playback passes it, in the playback direction. A script
// that sets the time or turns the speed round inside an event ends that update's firing; one
// that sets the speed to 0 holds the state at the event until a later speed resumes it.
//
// Main thread only.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Utilities/LinkedList.h"

class AnimationClip;
struct AnimationEvent;
class Object;
class Transform;

// The time the states measure their progress against: the time manager's current time, 0 when
// there is none.
double GetAnimationNow();

class AnimationState
{
  public:
    enum WrapMode
    {
        kWrapDefault = 0,
        kWrapOnce = 1,
        kWrapLoop = 2,
        kWrapPingPong = 4,
        kWrapClampForever = 8,
    };
    enum BlendMode
    {
        kBlend = 0,
        kAdditive = 1,
    };
    enum DirtyMask
    {
        kRebind = 1,
        kResort = 2,
    };
    enum Flags : uint16_t
    {
        kFading = 0x1,
        kEnabled = 0x2,
        kStopWhenFaded = 0x4,
        kRemoveWhenStopped = 0x8,
        kOwnsCurves = 0x10,
        kAutomaticFadeOutStarted = 0x20,
        kMarkedForRemoval = 0x40,
        kClipHasEvents = 0x80,
        kIsClone = 0x100,
        // How far m_EventIndex can be trusted.
        kEventIndexMask = 0x600,
        kEventIndexValid = 0,
        kEventIndexRefind = 0x200,   // find it again from the wrapped time
        kEventIndexNotFound = 0x400, // re-finding found no event ahead
        kEventIndexHeld = 0x600,     // held at an event by a speed of 0 set inside it
    };
    // One curve pointer per bound curve of the component; its kind follows the binding.
    typedef std::vector<const void*> Curves;

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const std::string& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone);

    // Advances the time by the global time since the last update, fires the clip's events that
    // playback passes, fades. True when a fade stopped the state in this update; its wrapped time
    // at the stop is kept for one more sample (BeginSampleStopped).
    bool UpdateAnimation(double globalTime, Object& source);

    // The time mapped into [begin, end] by the wrap mode (Loop repeats, PingPong goes back and
    // forth, Once and ClampForever clamp, every other mode leaves it). A range without length
    // maps every time outside it onto its begin.
    static float WrapTime(double time, std::pair<float, float> range, int wrapMode);

    void SetEnabled(bool enabled);
    void SetTime(double time);
    void SetSpeed(float speed);
    void SetWrapMode(int wrapMode);
    void SetupFade(float target, float length, bool stopWhenFaded);
    void SetWeightImmediate(float weight, bool stopWhenFaded);
    void SetFadeOutLength(float length) { m_FadeOutLength = length; }
    void Stop();
    void SetLayer(int layer);

    void AllocateCurves(size_t count);
    void ShareCurves(AnimationState& other);
    void ReleaseCurves();
    void AddMixingTransform(Transform& transform, bool recursive);
    bool ShouldMixTransform(Transform& transform) const;
    // One more sample of a state that a fade stopped in this update: its pose where it stopped,
    // with a weight just above what sampling ignores.
    void BeginSampleStopped();
    void EndSampleStopped();
    // Cuts the managed object's link to this state and frees its handle.
    void ReleaseScriptingObject();

    // The clip-changed hook's work on one state: a new range and events flag, or no clip.
    void ClipChanged(AnimationClip* clip);
    void UnlinkFromClip() { m_ClipNode.RemoveFromList(); }

    const std::string& GetName() const { return m_Name; }
    const std::string& GetParentName() const { return m_ParentName; }
    void SetParentName(const std::string& name) { m_ParentName = name; }
    AnimationClip* GetClip() const { return m_Clip; }
    int GetLayer() const { return m_Layer; }
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    double GetTime() const { return m_Time; }
    float GetWrappedTime() const { return m_WrappedTime; }
    float GetSpeed() const { return m_Speed; }
    float GetPlaybackSpeed() const { return m_PlaybackSpeed; }
    void SetPlaybackSpeed(float speed) { m_PlaybackSpeed = speed; }
    int GetWrapMode() const { return m_WrapMode; }
    int GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int mode) { m_BlendMode = mode; }
    float GetStopTime() const { return m_StopTime; }
    float GetFadeOutLength() const { return m_FadeOutLength; }
    float GetFadeTarget() const { return m_FadeTarget; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    float GetStoppedWrappedTime() const { return m_StoppedWrappedTime; }
    int GetEventIndex() const { return m_EventIndex; }
    uint16_t GetFlags() const { return m_Flags; }
    uint16_t GetEventIndexState() const { return m_Flags & kEventIndexMask; }
    bool IsEnabled() const { return (m_Flags & kEnabled) != 0; }
    bool IsFading() const { return (m_Flags & kFading) != 0; }
    bool IsClone() const { return (m_Flags & kIsClone) != 0; }
    float GetLength() const { return m_ClipRange.second; }
    std::pair<float, float> GetClipRange() const { return m_ClipRange; }
    bool ShouldDestroyWhenStopped() const { return (m_Flags & kRemoveWhenStopped) != 0; }
    void SetDestroyWhenStopped(bool destroy) { SetFlag(kRemoveWhenStopped, destroy); }
    bool IsMarkedForDestruction() const { return (m_Flags & kMarkedForRemoval) != 0; }
    void MarkForDestruction() { m_Flags |= kMarkedForRemoval; }
    // The owner's own stamp of the update pass that last reached this state.
    uint32_t GetUpdatePass() const { return m_UpdatePass; }
    void SetUpdatePass(uint32_t pass) { m_UpdatePass = pass; }
    uint32_t GetDirtyMask() const { return m_DirtyMask; }
    void ClearDirtyMask() { m_DirtyMask = 0; }
    // The owning component rebinds its curves on its next sample.
    void MarkDirty() { m_DirtyMask |= kRebind; }
    // Read for every bound curve of every sample: kept inline.
    const Curves& GetCurves() const { return m_SharedCurves ? m_SharedCurves->GetCurves() : m_OwnCurves; }
    Curves& GetOwnCurves() { return m_OwnCurves; }
    // The collector handle of the state's managed object, made on the first script request;
    // the state clears that object's pointer when it goes.
    uint32_t* GetScriptHandleSlot() { return &m_ScriptHandle; }

  private:
    struct EventFiring;

    void SetFlag(uint16_t flag, bool on)
    {
        m_Flags = on ? uint16_t(m_Flags | flag) : uint16_t(m_Flags & ~flag);
    }
    void SetEventIndexState(uint16_t state) { m_Flags = uint16_t((m_Flags & ~kEventIndexMask) | state); }
    void UpdateStopTime();
    bool FireEvents(EventFiring& firing, float endTime, bool forward, float anchorClipTime,
                    double anchorPlayTime, bool mirrored);
    bool UpdateFading(float deltaTime);
    bool UpdateBlend(float deltaTime, bool instant);

    uint32_t m_ScriptHandle = 0;
    Curves m_OwnCurves;
    const AnimationState* m_SharedCurves = nullptr;
    float m_Weight = 0;
    float m_WrappedTime = 0;
    double m_Time = 0;
    double m_LastGlobalTime = 0;
    int32_t m_Layer = 0;
    float m_Speed = 1;
    float m_PlaybackSpeed = 1;
    float m_StopTime = 0;
    float m_FadeOutLength = 0;
    float m_FadeTarget = 0;
    uint16_t m_Flags = 0;
    int32_t m_EventIndex = -1;
    uint32_t m_DirtyMask = 0;
    int32_t m_WrapMode = kWrapDefault;
    int32_t m_BlendMode = kBlend;
    float m_FadeSpeed = 0;
    float m_StoppedWrappedTime = 0;
    float m_SavedWeight = 0;
    std::pair<float, float> m_ClipRange{0.0f, 1.0f};
    AnimationClip* m_Clip = nullptr;
    ListNode<AnimationState> m_ClipNode;
    std::string m_Name;
    std::string m_ParentName;
    // Sorted by instance ID, one entry per transform.
    std::vector<std::pair<int32_t, bool>> m_MixingTransforms;
    uint32_t m_UpdatePass = 0;
    // While the state fires events a change of the clip's events waits for the end of the update.
    bool m_FiringEvents = false;
    bool m_EventsChangedWhileFiring = false;
};
