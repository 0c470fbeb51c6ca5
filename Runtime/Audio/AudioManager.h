#pragma once
// The global audio manager: starts and stops the audio kit with the project's audio settings,
// builds the fixed tree of mixer groups every sound passes through ("FX_IgnoreVol" holding
// "FX_UseVol", "NoFX_IgnoreVol" holding "NoFX_UseVol", both under the master), applies the
// listener volume, runs the kit's per-frame update and pauses and resumes the kit's clock for
// the player, keeping the total time spent paused so that absolute start times on the audio
// clock exclude pauses. Reached through GetAudioManager (manager slot 3). Main thread only.
#include <atomic>
#include <cstdint>
#include <string>

#include "Platform/Audio/AudioKit.h"
#include "Runtime/Audio/AudioLists.h"
#include "Runtime/Core/Objects/GameManager.h"

class AudioSource;
class AudioListener;
class AudioReverbZone;
namespace Vantu
{
class GameObject;
}

// The platform session the kit's `init` receives: how the player's sound shares the device with
// other applications. Category 4 plays and records, 2 is solo ambient, 1 ambient.
struct AudioSessionData
{
    int32_t category = 1;
    bool forceSpeakerOutput = false;
    bool mixWithOtherApplications = true;
};

class AudioManager : public GlobalGameManager
{
    VANTU_OBJECT_CLASS(AudioManager, GlobalGameManager)
  public:
    explicit AudioManager(MemoryLabel label) : GlobalGameManager(label) {}
    ~AudioManager() override;
    void Reset() override;
    void AwakeAfterLoad(int32_t awakeMode) override;

    // Scheduled starts, then every listener and every playing source, then the kit.
    void Update();
    void FixedUpdate();
    void SetPause(bool pause);
    bool IsPaused() const { return m_IsPaused; }

    bool InitAudioSystem();
    void CloseAudioSystem();
    void ReloadAudioSystem();
    // Logs `prefix` and the kit's text of a failed code as an error and keeps them as the last
    // error; true for success.
    bool CheckKitResult(Platform::AudioKit::Result code, const char* prefix);

    // Sounds and channels for clips: the last kit error is kept on failure.
    Platform::AudioKit::Sound* CreateKitSound(const char* name, uint32_t mode,
                                              Platform::AudioKit::CreateSoundInfo& info, bool useHardware);
    Platform::AudioKit::Channel PlayKitSound(Platform::AudioKit::Sound* sound, bool paused);

    Platform::AudioKit::System* GetKitSystem() const { return m_System; }
    Platform::AudioKit::ChannelGroup* GetChannelGroupFXIgnoreVolume() const { return m_FXIgnoreVolume; }
    Platform::AudioKit::ChannelGroup* GetChannelGroupFXUseVolume() const { return m_FXUseVolume; }
    Platform::AudioKit::ChannelGroup* GetChannelGroupNoFXIgnoreVolume() const { return m_NoFXIgnoreVolume; }
    Platform::AudioKit::ChannelGroup* GetChannelGroupNoFXUseVolume() const { return m_NoFXUseVolume; }
    // The DSP clock less the time spent paused, in samples.
    uint64_t GetDSPClock() const;
    uint64_t GetAccumulatedPauseTicks() const { return m_AccumulatedPauseTicks; }
    int GetSoftwareSampleRate() const;
    const std::string& GetLastErrorString() const { return m_LastErrorString; }
    Platform::AudioKit::Result GetLastError() const { return m_LastError; }
    int GetActiveSpeakerMode() const { return m_ActiveSpeakerMode; }

    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    // Read by the kit's mixer thread: the copy published at Reset and after every load.
    float GetRolloffScale() const { return m_MixerRolloffScale.load(std::memory_order_relaxed); }
    bool IsAudioDisabled() const { return m_DisableAudio; }
    void SetSpeakerMode(int mode) { m_SpeakerMode = mode; }
    void SetDSPBufferSize(int size) { m_DSPBufferSize = size; }
    void SetDisableAudio(bool disable) { m_DisableAudio = disable; }

    // A start time of 0 plays now, a negative one after that many seconds, a positive one at
    // that time of the audio clock (which does not run during pauses).
    void ScheduleSource(AudioSource* source, double time);
    void AddPlayingSource(AudioSource* source, bool paused);
    bool IsInPausedList(AudioSource* source) const;
    void RemoveSource(AudioSource* source);
    void AddListener(AudioListener* listener);
    void RemoveListener(AudioListener* listener);
    AudioListener* GetFirstListener() const { return m_Listeners.Front(); }
    void AddReverbZone(AudioReverbZone* zone);
    void RemoveReverbZone(AudioReverbZone* zone);
    void ProcessScheduledSources();
    // 1 when the game object or an ancestor has a rigid body (its 3D state follows the fixed
    // step), else 2 (it follows the frame).
    int IsUnderRigidbody(Vantu::GameObject* go) const;
    // The session record from the player settings ("Prepare IOS For Recording", "Override IPod
    // Music"); ambient with mixing when there are none.
    static AudioSessionData MakeSessionData();

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    bool InitOutput();

    AudioList<AudioSource> m_PlayingSources;
    AudioList<AudioSource> m_PausedSources;
    AudioList<AudioSource> m_ScheduledSources;
    AudioList<AudioListener> m_Listeners;
    AudioList<AudioReverbZone> m_ReverbZones;

    float m_Volume = 1.0f;
    float m_RolloffScale = 1.0f;
    // The rolloff scale as the mixer thread sees it; the serialized field is the main thread's.
    std::atomic<float> m_MixerRolloffScale{1.0f};
    float m_SpeedOfSound = 347.0f;
    float m_DopplerFactor = 1.0f;
    int32_t m_SpeakerMode = 2;
    int32_t m_DSPBufferSize = 0;
    bool m_DisableAudio = false;

    Platform::AudioKit::System* m_System = nullptr;
    Platform::AudioKit::ChannelGroup* m_Master = nullptr;
    Platform::AudioKit::ChannelGroup* m_FXIgnoreVolume = nullptr;
    Platform::AudioKit::ChannelGroup* m_FXUseVolume = nullptr;
    Platform::AudioKit::ChannelGroup* m_NoFXIgnoreVolume = nullptr;
    Platform::AudioKit::ChannelGroup* m_NoFXUseVolume = nullptr;
    int m_ActiveSpeakerMode = 2;
    unsigned int m_DriverCaps = 0;
    int m_DriverSpeakerMode = 2;
    std::string m_LastErrorString;
    Platform::AudioKit::Result m_LastError = Platform::AudioKit::kOk;
    float m_AppliedVolume = 1.0f;
    bool m_IsPaused = false;
    uint64_t m_PauseStartTicks = 0;
    uint64_t m_AccumulatedPauseTicks = 0;
};

template <class TransferFunction> void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume", 2048);
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    bool shortForm = false;
    if constexpr (TransferFunction::IsWriting())
        shortForm = transfer.GetTargetPlatform() == 18 || transfer.GetTargetPlatform() == 20;
    if (!shortForm)
    {
        transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
        transfer.Transfer(m_DopplerFactor, "Doppler Factor");
        transfer.Transfer(m_SpeakerMode, "Default Speaker Mode");
        transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    }
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
    transfer.Align();
}

// Null when no audio manager is loaded.
AudioManager* GetAudioManagerPtr();
AudioManager& GetAudioManager();

void RegisterClass_AudioManager();
