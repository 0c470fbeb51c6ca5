// The audio manager of the managed tests mixes only when a test asks, so that what the scripts'
// sources and filters make can be checked sample by sample.
#include "ManagedHost/ManagedTestAudio.h"

#include <limits>
#include <string>

#include "Platform/Audio/AudioKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Objects/ComponentAddition.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/NativeObjectResolution.h"

namespace
{
AudioManager* g_Manager = nullptr;
int32_t g_ListenerObject = 0;

void StopAudio()
{
    if (!g_Manager)
        return;
    if (Object* ear = Object::IDToPointer(g_ListenerObject))
        DestroyGameObjectHierarchy(*static_cast<Vantu::GameObject*>(ear));
    g_ListenerObject = 0;
    DestroyObjectChecked(g_Manager, true);
    GlobalManagerTable::SetSlot(kAudioManagerSlot, nullptr);
    g_Manager = nullptr;
    Platform::AudioKit::SetDefaultOutput(Platform::AudioKit::kOutputAutoDetect);
}

// On the device (SDL2's dummy driver here) the kit mixes on SDL2's thread as time passes;
// otherwise only in MixAudio, on the calling thread.
MonoBoolean TestPlatform_StartAudio(MonoBoolean onDevice)
{
    StopAudio();
    Platform::AudioKit::SetDefaultOutput(onDevice ? Platform::AudioKit::kOutputSDL
                                                  : Platform::AudioKit::kOutputManual);
    g_Manager =
        static_cast<AudioManager*>(Object::Produce(ClassID_AudioManager, 0, kMemAudio, kCreateObjectDefault));
    if (!g_Manager)
        return 0;
    g_Manager->Reset();
    GlobalManagerTable::SetSlot(kAudioManagerSlot, g_Manager);
    g_Manager->AwakeAfterLoad(kAwakeCreatedFromCode);
    Vantu::GameObject* ear = CreateGameObject("ear", "Transform", "AudioListener", nullptr);
    g_ListenerObject = ear ? ear->GetInstanceID() : 0;
    return g_Manager->GetKitSystem() && ear ? 1 : 0;
}

void TestPlatform_StopAudio()
{
    StopAudio();
}

// Interleaved stereo; the manager's frame update runs first, as a player frame would.
MonoArray* TestPlatform_MixAudio(int32_t frames)
{
    MonoArray* out =
        mono_array_new(mono_domain_get(), mono_get_single_class(), uintptr_t(frames > 0 ? frames : 0) * 2);
    if (!g_Manager || !g_Manager->GetKitSystem() || frames <= 0)
        return out;
    g_Manager->Update();
    g_Manager->GetKitSystem()->MixManual(
        static_cast<float*>(GetScriptingArrayElementAddress(out, 0, sizeof(float))), unsigned(frames));
    return out;
}

int32_t TestPlatform_AudioSampleRate()
{
    return g_Manager ? g_Manager->GetSoftwareSampleRate() : 0;
}

// What a source holds of the settings scripts can only set; a null or destroyed source reads as
// pitch NaN, no loop and priority -1, values no live source holds.
AudioSource* SourceOf(MonoObject* source)
{
    return static_cast<AudioSource*>(TryGetNativeObjectFromScriptingWrapper(source, ClassID_AudioSource));
}

float TestPlatform_SourcePitch(MonoObject* source)
{
    AudioSource* resolved = SourceOf(source);
    return resolved ? resolved->GetPitch() : std::numeric_limits<float>::quiet_NaN();
}

MonoBoolean TestPlatform_SourceLoops(MonoObject* source)
{
    AudioSource* resolved = SourceOf(source);
    return resolved && resolved->GetLoop() ? 1 : 0;
}

int32_t TestPlatform_SourcePriority(MonoObject* source)
{
    AudioSource* resolved = SourceOf(source);
    return resolved ? resolved->GetPriority() : -1;
}

void AddAudioFunction(const char* name, const void* function)
{
    mono_add_internal_call((std::string("VantuTests.TestPlatform::") + name).c_str(), function);
}
} // namespace

void RegisterManagedTestAudio()
{
    AddAudioFunction("StartAudio", reinterpret_cast<const void*>(&TestPlatform_StartAudio));
    AddAudioFunction("StopAudio", reinterpret_cast<const void*>(&TestPlatform_StopAudio));
    AddAudioFunction("MixAudio", reinterpret_cast<const void*>(&TestPlatform_MixAudio));
    AddAudioFunction("AudioSampleRate", reinterpret_cast<const void*>(&TestPlatform_AudioSampleRate));
    AddAudioFunction("SourcePitch", reinterpret_cast<const void*>(&TestPlatform_SourcePitch));
    AddAudioFunction("SourceLoops", reinterpret_cast<const void*>(&TestPlatform_SourceLoops));
    AddAudioFunction("SourcePriority", reinterpret_cast<const void*>(&TestPlatform_SourcePriority));
}

void StopManagedTestAudio()
{
    StopAudio();
}
