/*
 * Passes the player's audio calls on to the audio manager, the video textures, the clip class and
 * the custom filters. One module object is created at initialization, published through
 * SetAudioModule and reachable from the quit hook; cleanup withdraws both before deleting it. Clip
 * creation hands back either a fully initialized clip or null, and deletes a clip whose data could
 * not be loaded.
 */
#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/VideoTexture.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Player/WebFiles/WWW.h"
#include "Runtime/Player/Startup/PlayerModuleHooks.h"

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

void AudioModule::StopVideoTextures()
{
    // Loops over a copy of the list, so a texture that leaves the list while it is being stopped
    // does not upset the iteration.
    const std::vector<BaseVideoTexture*> textures = BaseVideoTexture::GetVideoTextures();
    for (BaseVideoTexture* texture : textures)
    {
        texture->Stop();
        texture->UnloadFromGfxDeviceAtShutdown();
        texture->ReleaseVideoSource();
    }
}

void AudioModule::UpdateVideoTextures()
{
    const std::vector<BaseVideoTexture*> textures = BaseVideoTexture::GetVideoTextures();
    for (BaseVideoTexture* texture : textures)
    {
        // Cleared before the playing test, so a texture that is not playing reports no new picture
        // for this frame.
        texture->SetDidUpdateThisFrame(false);
        if (texture->IsPlaying())
            texture->UpdateFrame();
    }
}

void AudioModule::PauseVideoTextures()
{
    const std::vector<BaseVideoTexture*> textures = BaseVideoTexture::GetVideoTextures();
    for (BaseVideoTexture* texture : textures)
        texture->Pause();
}

namespace
{
// Makes an empty audio clip, or returns null. An object that turns out to be of another type is
// deleted here, since no caller would learn of it.
AudioClip* NewClip()
{
    Object* object = Object::Produce(ClassID_AudioClip, 0, kMemAudio, kCreateObjectDefault);
    AudioClip* clip = dynamic_cast<AudioClip*>(object);
    if (!clip && object)
        Object::Delete(object);
    if (clip)
        clip->Reset();
    return clip;
}
} // namespace

AudioClip* AudioModule::CreateAudioClipFromDownload(WWW* download, bool is3D, bool playWhileDownloading,
                                                    int32_t type)
{
    AudioClip* clip = download ? NewClip() : nullptr;
    if (!clip)
        return nullptr;
    clip->SetIs3D(is3D);
    if (clip->InitFromStream(download, is3D, playWhileDownloading, type))
        return clip;
    // The clip was made in this call and has not been handed out, so a failed start must delete it
    // here.
    Object::Delete(clip);
    return nullptr;
}

AudioClip* AudioModule::CreateAudioClipFromOggData(WWW* download)
{
    AudioClip* clip = download ? NewClip() : nullptr;
    if (!clip)
        return nullptr;
    const std::string url = download->GetUrl();
    // Names the clip after the last part of the address without query or fragment:
    // "music/theme.ogg?v=2" gives "theme.ogg". With no slash, find_last_of returns npos, npos + 1
    // wraps to 0 and the whole path is the name.
    const std::string path = url.substr(0, url.find_first_of("?#"));
    clip->SetName(path.substr(path.find_last_of('/') + 1).c_str());
    // The lock covers the data pointer, the size and the decoding that reads them, so they belong
    // together. It is released before either return.
    download->LockReceivedData();
    const bool loaded = download->GetData() &&
                        clip->InitFromMemory(download->GetData(), download->GetSize(), false, false, 1,
                                             Platform::AudioKit::kTypeOggVorbis, Platform::AudioKit::kFormatPCM16);
    download->UnlockReceivedData();
    if (loaded)
        return clip;
    Object::Delete(clip);
    return nullptr;
}

AudioCustomFilter* AudioModule::CreateAudioCustomFilter(Behaviour& behaviour)
{
    return new AudioCustomFilter(&behaviour);
}

void AudioModule::DestroyAudioCustomFilter(AudioCustomFilter* filter)
{
    delete filter;
}

Platform::AudioKit::DSP* AudioModule::GetCustomFilterUnit(AudioCustomFilter* filter)
{
    return filter ? filter->GetFilterUnit() : nullptr;
}

Platform::AudioKit::DSP* AudioModule::GetCustomFilterUnitIfExists(AudioCustomFilter* filter)
{
    return filter ? filter->GetFilterUnitIfExists() : nullptr;
}

void AudioModule::SetUnitBypass(Platform::AudioKit::DSP* unit, bool bypass)
{
    if (unit)
        unit->setBypass(bypass);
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

namespace
{
// A quit stops every video texture before the engine goes down.
void StopVideoTexturesAtQuit()
{
    if (g_Module)
        g_Module->StopVideoTextures();
}
} // namespace

void InitializeAudioModule()
{
    // A second call keeps the existing module and just installs it and the hook again.
    if (!g_Module)
        g_Module = new AudioModule();
    SetAudioModule(g_Module);
    GetPlayerModuleHooks().stopVideoTextures = &StopVideoTexturesAtQuit;
}

void CleanupAudioModule()
{
    // The hook and the module pointer are taken back only if they are still the ones installed
    // here, so a replacement set by other code survives.
    if (GetPlayerModuleHooks().stopVideoTextures == &StopVideoTexturesAtQuit)
        GetPlayerModuleHooks().stopVideoTextures = nullptr;
    if (GetAudioModule() == g_Module)
        SetAudioModule(nullptr);
    delete g_Module;
    g_Module = nullptr;
}
