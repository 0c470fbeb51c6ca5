#pragma once
// AnimationState: the playback state of one clip inside an Animation component: time and the
// time wrapped into the clip, weight and fading, layer, speed, wrap and blend mode, and the
// state's curve for each binding of the component. The component owns its states; a queued
// clone shares the curve array of the state it was cloned from.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Utilities/LinkedList.h"

class AnimationClip;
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
    // One curve pointer per bound curve of the component; its kind follows the binding.
    typedef std::vector<const void*> Curves;

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const std::string& name, AnimationClip* clip, double now, int wrapMode, bool isClone);

    // Advances the time, fires the clip's events passed over, fades. True when the state stopped
    // this frame by reaching the end of its fade or of its clip; its last wrapped time is saved.
    bool UpdateAnimation(double now, Object& component);

    void SetEnabled(bool enabled);
    void SetTime(double time);
    void SetupFade(float targetWeight, float length, bool stopWhenFaded);
    void SetWrapMode(int wrapMode);
    void SetLayer(int layer);
    void SetWeightImmediate(float weight);
    void Stop();
    void ShareCurvesWith(AnimationState& source);
    void AllocateCurves(size_t count);
    void ReleaseCurves();
    void AddMixingTransform(Transform& transform, bool recursive);
    bool ShouldMixTransform(Transform& transform) const;
    // Saving a stopped state's final pose for one sample, and undoing it.
    void SetupStoppedPose();
    void RestoreStoppedPose();
    // The clip changed (refresh range and events) or is going away (clip null).
    void OnClipModified(AnimationClip* clip);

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
    void SetSpeed(float speed);
    float GetPlaybackSpeed() const { return m_PlaybackSpeed; }
    void SetPlaybackSpeed(float speed) { m_PlaybackSpeed = speed; }
    int GetWrapMode() const { return m_WrapMode; }
    int GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int mode) { m_BlendMode = mode; }
    bool IsEnabled() const { return m_Enabled; }
    bool IsFading() const { return m_Fading; }
    float GetFadeLength() const { return m_FadeLength; }
    void SetFadeLength(float length) { m_FadeLength = length; }
    float GetLength() const { return m_ClipRange.second; }
    std::pair<float, float> GetClipRange() const { return m_ClipRange; }
    bool IsClone() const { return m_IsClone; }
    bool ShouldDestroyWhenStopped() const { return m_DestroyWhenStopped; }
    void SetDestroyWhenStopped(bool destroy) { m_DestroyWhenStopped = destroy; }
    bool IsMarkedForDestruction() const { return m_MarkedForDestruction; }
    void MarkForDestruction() { m_MarkedForDestruction = true; }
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
    void UpdateWrappedTime();
    void UpdateEndTime();
    static float WrapTime(double time, int wrapMode, std::pair<float, float> range);

    std::string m_Name;
    std::string m_ParentName;
    AnimationClip* m_Clip = nullptr;
    ListNode<AnimationState> m_ClipNode;
    int m_Layer = 0;
    float m_Weight = 0;
    double m_Time = 0;
    float m_WrappedTime = 0;
    float m_SavedWrappedTime = 0;
    float m_SavedWeight = 0;
    bool m_SavedEnabled = false;
    double m_LastGlobalTime = 0;
    float m_Speed = 1, m_PlaybackSpeed = 1;
    double m_EndTime = 0;
    float m_FadeLength = 0, m_FadeTarget = 0, m_FadeSpeed = 0;
    int m_WrapMode = kWrapDefault;
    int m_BlendMode = kBlend;
    std::pair<float, float> m_ClipRange{0.0f, 1.0f};
    uint32_t m_DirtyMask = 0;
    uint32_t m_UpdatePass = 0;
    Curves m_OwnCurves;
    const AnimationState* m_SharedCurves = nullptr;
    std::vector<std::pair<int32_t, bool>> m_MixingTransforms;
    uint32_t m_ScriptHandle = 0;
    bool m_Fading = false, m_Enabled = false, m_StopWhenFaded = false, m_DestroyWhenStopped = false,
         m_FadeOutStarted = false, m_MarkedForDestruction = false, m_HasEvents = false, m_IsClone = false;

    friend class AnimationClip;
};
