#pragma once
// The audio module: how the player reaches audio. Installed when the audio manager's class
// starts and taken back when it is cleaned up; every operation goes to the audio manager when
// one is loaded and does nothing otherwise.
#include "Runtime/Core/Utilities/ModuleInterfaces.h"

class AudioModule : public IAudio
{
  public:
    void SetPause(bool paused) override;
    void FixedUpdate() override;
    void Update() override;
    // The video textures: stopped at shutdown, updated once per frame, paused while a level loads.
    void StopVideoTextures() override;
    void UpdateVideoTextures() override;
    void PauseVideoTextures() override;

    AudioClip* CreateAudioClipFromDownload(WWW* download, bool is3D, bool playWhileDownloading,
                                           int32_t type) override;
    AudioClip* CreateAudioClipFromOggData(WWW* download) override;
    bool IsFormatSupported(const char* pathOrExtension) override;

    Platform::AudioKit::DSP* GetCustomFilterUnit(AudioCustomFilter* filter) override;
    AudioCustomFilter* CreateAudioCustomFilter(Behaviour& behaviour) override;
    Platform::AudioKit::DSP* GetCustomFilterUnitIfExists(AudioCustomFilter* filter) override;
    void SetUnitBypass(Platform::AudioKit::DSP* unit, bool bypass) override;
    void AwakeAudioManager(int awakeMode) override;
    void DestroyAudioCustomFilter(AudioCustomFilter* filter) override;
};

void InitializeAudioModule();
void CleanupAudioModule();
