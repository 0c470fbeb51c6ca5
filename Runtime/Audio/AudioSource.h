#pragma once
// The audio source: plays its clip (and one-shots) in the scene through two groups of its own,
// computes its own distance gain for the kit (logarithmic, linear or a custom curve), pans and
// spreads by distance curves, follows its transform every frame, and starts now, after a delay
// or at an absolute time of the audio clock. Main thread, except the distance gain, which the
// kit asks on its mixer thread.
#include <cstdint>
#include <mutex>
#include <vector>

#include "Platform/Audio/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioLists.h"
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Player/Assets/AnimationCurve.h"

class AudioManager;
class AudioCustomFilter;

// The common base of sources and listeners; nothing of its own.
class AudioBehaviour : public Behaviour
{
    VANTU_OBJECT_CLASS(AudioBehaviour, Behaviour)
  public:
    explicit AudioBehaviour(MemoryLabel label) : Behaviour(label) {}
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

class AudioSource : public AudioBehaviour
{
    VANTU_OBJECT_CLASS(AudioSource, AudioBehaviour)
  public:
    enum RolloffMode
    {
        kRolloffLogarithmic = 0,
        kRolloffLinear = 1,
        kRolloffCustom = 2
    };

    explicit AudioSource(MemoryLabel label);
    ~AudioSource() override;
    void Reset() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    void Deactivate(int32_t deactivationMode) override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;
    void Update() override;
    void FixedUpdate() override;

    void Play(double time = 0.0);
    void Stop(bool all);
    void Pause();
    void PauseOneShots();
    // The manager's resume: every one-shot paused exactly as asked.
    void SetOneShotsPaused(bool paused);
    void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);
    bool IsPlaying();
    bool IsPausedMark() const { return m_PausedMark; }
    bool HasStartDelay() const { return m_HasStartDelay; }
    bool GetIgnoreListenerPause() const { return m_IgnoreListenerPause; }
    void SetIgnoreListenerPause(bool ignore) { m_IgnoreListenerPause = ignore; }
    Platform::AudioKit::Channel GetChannel() const { return m_Channel; }
    // Drops a channel a clip takes back for another play of its stream.
    void ReleaseChannel(Platform::AudioKit::Channel channel);

    void SetClip(AudioClip* clip);
    AudioClip* GetClip() const { return m_AudioClip; }
    void SetVolume(float volume);
    float GetVolume() const { return m_Volume; }
    void SetPitch(float pitch);
    float GetPitch() const { return m_Pitch; }
    void SetLoop(bool loop);
    bool GetLoop() const { return m_Loop; }
    void SetMute(bool mute);
    bool GetMute() const { return m_Mute; }
    void SetPriority(int priority);
    int GetPriority() const { return m_Priority; }
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    void SetPan(float pan);
    void SetDopplerLevel(float level);
    // Each passes all three cone values to the channels.
    void SetConeInsideAngle(float angle);
    void SetConeOutsideAngle(float angle);
    void SetConeOutsideVolume(float volume);
    float GetConeInsideAngle() const { return m_ConeInsideAngle; }
    float GetConeOutsideAngle() const { return m_ConeOutsideAngle; }
    float GetConeOutsideVolume() const { return m_ConeOutsideVolume; }
    void SetRolloffMode(int mode);
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    void SetBypassReverbZones(bool bypass) { m_BypassReverbZones = bypass; }
    AnimationCurve& GetCustomRolloffCurve() { return m_RolloffCustomCurve; }
    AnimationCurve& GetPanLevelCurve() { return m_PanLevelCustomCurve; }
    AnimationCurve& GetSpreadCurve() { return m_SpreadCustomCurve; }
    // After changing a curve from outside.
    void CurvesChanged();
    // Puts the filters of the game object (but a unit playing as the signal) into the wet group.
    void ApplyFilters();

    // The distance gain of a channel (the kit's rolloff callback).
    static float RolloffCallback(Platform::AudioKit::Channel channel, float distance);
    // The source a channel plays for (its main channel or a one-shot's), or null.
    static AudioSource* GetSourceFromChannel(Platform::AudioKit::Channel channel);
    float GetDistanceGain(float distance);

    // The manager's list nodes.
    AudioListNode<AudioSource>& GetNode() { return m_Node; }
    AudioListNode<AudioSource>& GetScheduledNode() { return m_ScheduledNode; }
    double m_ScheduledTime = 0.0;
    void MarkStartDelay() { m_HasStartDelay = true; }
    // Before the kit closes: stops everything and lets the dry and wet groups go, so nothing
    // keeps a group the kit frees with itself.
    void ReleasePlayback();
    void SetPausedMark(bool mark) { m_PausedMark = mark; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    // Without a clip: the first script filter of the game object plays as the signal. False
    // when nothing plays (no filter, or the first one is built in, which is warned).
    bool PlayFilterAsSignal(AudioManager& manager);
    void ForgetPlayedUnit();

    struct OneShot
    {
        Platform::AudioKit::Channel channel;
        PPtr<AudioClip> clip;
        float volumeScale;
    };

    void SetupGroups();
    void ApplyAllProperties();
    void ApplyConeSettings();
    void ApplyToChannels(const std::function<void(Platform::AudioKit::Channel&, float scale)>& apply);
    void Update3D(Platform::AudioKit::Channel channel);
    void DoUpdate();
    bool IsActiveAndEnabled();
    void ReleaseGroups();
    void CopyRolloffParameters();
    int CachedUnderRigidbody();

    PPtr<AudioClip> m_AudioClip;
    bool m_PlayOnAwake = true;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    bool m_Loop = false;
    bool m_Mute = false;
    int32_t m_Priority = 128;
    float m_DopplerLevel = 1.0f;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 500.0f;
    float m_Pan2D = 0.0f;
    int32_t m_RolloffMode = 0;
    bool m_BypassEffects = false;
    bool m_BypassListenerEffects = false;
    bool m_BypassReverbZones = false;
    AnimationCurve m_RolloffCustomCurve;
    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;

    float m_ConeInsideAngle = 360.0f;
    float m_ConeOutsideAngle = 360.0f;
    float m_ConeOutsideVolume = 1.0f;
    bool m_IgnoreListenerVolume = false;
    bool m_IgnoreListenerPause = false;
    uint32_t m_StartPosition = 0;

    Platform::AudioKit::Channel m_Channel;
    std::vector<OneShot> m_OneShots;
    Platform::AudioKit::ChannelGroup* m_DryGroup = nullptr;
    Platform::AudioKit::ChannelGroup* m_WetGroup = nullptr;
    // The script filter unit played as the signal, and its filter.
    Platform::AudioKit::DSP* m_PlayedUnit = nullptr;
    AudioCustomFilter* m_PlayedFilter = nullptr;
    bool m_PausedMark = true;
    bool m_HasStartDelay = false;
    int m_UnderRigidbody = 0;
    Vector3f m_LastPosition;
    AudioListNode<AudioSource> m_Node{this};
    AudioListNode<AudioSource> m_ScheduledNode{this};

    // What the mixer thread reads for the distance gain: a copy, under its own lock.
    struct RolloffParameters
    {
        float minDistance = 1.0f, maxDistance = 500.0f;
        int mode = 0;
        AnimationCurve curve;
    };
    std::mutex m_RolloffLock;
    RolloffParameters m_Rolloff;
};

template <class TransferFunction> void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_AudioClip, "m_audioClip");
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", 2048);
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan2D, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
}

class AudioListener : public AudioBehaviour
{
    VANTU_OBJECT_CLASS(AudioListener, AudioBehaviour)
  public:
    explicit AudioListener(MemoryLabel label) : AudioBehaviour(label) {}
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;
    void Update() override;
    void FixedUpdate() override;
    void UpdateListener3D();
    // Puts the filters of the game object into the mix of everything that does not bypass them.
    void ApplyListenerFilters();
    // Every built-in filter of the game object lets its unit go (before the kit closes).
    void ReleaseListenerFilters();
    const Vector3f& GetRecordedPosition() const { return m_LastPosition; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    AudioListNode<AudioListener>& GetNode() { return m_Node; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

  private:
    Vector3f m_LastPosition;
    Vector3f m_Velocity;
    int m_UnderRigidbody = 0;
    AudioListNode<AudioListener> m_Node{this};
};

void RegisterClass_AudioBehaviour();
void RegisterClass_AudioSource();
void RegisterClass_AudioListener();
