#include "Runtime/Audio/AudioCustomFilter.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptingHooks.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Utilities/Log.h"

using namespace Platform::AudioKit;

AudioCustomFilter::AudioCustomFilter(Behaviour* behaviour) : m_Behaviour(behaviour)
{
    CreateFilterUnit();
    const AudioScriptingHooks& hooks = GetAudioScriptingHooks();
    m_Domain = hooks.currentDomain ? hooks.currentDomain() : nullptr;
}

AudioCustomFilter::~AudioCustomFilter()
{
    ReleaseFilterUnit();
}

void AudioCustomFilter::CreateFilterUnit()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (m_Unit || !manager || !manager->GetKitSystem())
        return;
    DSPDescription description{};
    std::strncpy(description.name, "script filter", sizeof(description.name) - 1);
    description.read = &ReadCallback;
    description.userData = this;
    const Result result = manager->GetKitSystem()->createDSP(description, &m_Unit);
    if (result != kOk)
    {
        m_Unit = nullptr;
        ErrorStringObject(KitErrorString(result), m_Behaviour ? m_Behaviour->GetInstanceID() : 0);
        return;
    }
    // The script component lifts the bypass while it is enabled.
    m_Unit->setBypass(true);
}

DSP* AudioCustomFilter::GetFilterUnit()
{
    CreateFilterUnit();
    return m_Unit;
}

void AudioCustomFilter::ReleaseFilterUnit()
{
    if (m_PlayingSource)
        m_PlayingSource->Stop(true);
    m_PlayingSource = nullptr;
    if (!m_Unit)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager && manager->GetKitSystem())
    {
        const Result result = m_Unit->release();
        if (result != kOk)
            ErrorStringObject(KitErrorString(result), m_Behaviour ? m_Behaviour->GetInstanceID() : 0);
    }
    m_Unit = nullptr;
}

Result AudioCustomFilter::ReadCallback(DSPState* state, float* in, float* out, unsigned int frames,
                                       int inChannels, int)
{
    AudioCustomFilter* filter = state ? static_cast<AudioCustomFilter*>(state->plugindata) : nullptr;
    if (filter && in && out && frames > 0 && inChannels > 0)
        filter->Process(in, out, frames, inChannels);
    return kOk;
}

void AudioCustomFilter::Process(const float* in, float* out, unsigned int frames, int channels)
{
    // A disabled script's unit is bypassed (its component sets that under the kit's lock), so
    // the kit never asks it: nothing here reads the component's enabled state off its thread.
    m_InCallback.store(true, std::memory_order_relaxed);
    const uint32_t count = frames * uint32_t(channels);
    const AudioScriptingHooks& hooks = GetAudioScriptingHooks();
    AudioScriptingHooks::CallOutcome outcome = AudioScriptingHooks::kCallNotPossible;
    if (hooks.runScriptFilter && m_Behaviour)
        outcome = hooks.runScriptFilter(*m_Behaviour, m_Domain, in, out, count, channels);
    // A block the script did not hand back is not written: the kit's block stays as it was.
    if (outcome == AudioScriptingHooks::kCallDone)
        ReplaceNonFiniteSamples(out, count);
    m_InCallback.store(false, std::memory_order_relaxed);
}
