#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"

namespace
{
AudioModule* g_Module = nullptr;
}

void AudioModule::SetPause(bool paused)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPause(paused);
}

void AudioModule::FixedUpdate()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->FixedUpdate();
}

void AudioModule::Update()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->Update();
}

bool AudioModule::IsFormatSupported(const char* pathOrExtension)
{
    return AudioClip::IsFormatSupported(pathOrExtension);
}

void AudioModule::AwakeAudioManager(int awakeMode)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AwakeAfterLoad(awakeMode);
}

void InitializeAudioModule()
{
    if (!g_Module)
        g_Module = new AudioModule();
    SetAudioModule(g_Module);
}

void CleanupAudioModule()
{
    if (GetAudioModule() == g_Module)
        SetAudioModule(nullptr);
    delete g_Module;
    g_Module = nullptr;
}
