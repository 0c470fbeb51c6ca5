#pragma once
// A script's audio filter: a kit unit whose read callback hands each block of samples to the
// script's "OnAudioFilterRead" as a float array, with the channel count, and takes the changed
// samples back. The unit sits in a source's or the listener's chain like a built-in filter, or
// plays as the signal of a source without a clip. Owned by its script component, which makes it
// through the audio module and switches its bypass with its enabled state.
//
// The callback runs on the kit's mixer thread under the kit's lock, attached to the runtime for
// the call. A block whose script call throws (or cannot be made) is left as the kit gave it,
// and each throwing block logs its exception.
#include <atomic>

#include "Platform/Audio/AudioKit.h"

class Behaviour;
class AudioSource;

class AudioCustomFilter
{
  public:
    explicit AudioCustomFilter(Behaviour* behaviour);
    virtual ~AudioCustomFilter();

    // Null (logged) when the kit refuses the unit or there is no kit.
    Platform::AudioKit::DSP* GetFilterUnit();
    Platform::AudioKit::DSP* GetFilterUnitIfExists() const { return m_Unit; }
    // When the manager closes the kit: the unit goes, the filter stays.
    void ReleaseFilterUnit();

    Behaviour* GetBehaviour() const { return m_Behaviour; }
    // The source that plays the unit as its signal, or null.
    void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }
    AudioSource* GetPlayingSource() const { return m_PlayingSource; }
    bool IsInCallback() const { return m_InCallback.load(std::memory_order_relaxed); }

  private:
    void CreateFilterUnit();
    static Platform::AudioKit::Result ReadCallback(Platform::AudioKit::DSPState* state, float* in, float* out,
                                                   unsigned int frames, int inChannels, int outChannels);
    void Process(const float* in, float* out, unsigned int frames, int channels);

    void* m_Domain = nullptr;
    Platform::AudioKit::DSP* m_Unit = nullptr;
    Behaviour* m_Behaviour;
    AudioSource* m_PlayingSource = nullptr;
    std::atomic<bool> m_InCallback{false};
};
