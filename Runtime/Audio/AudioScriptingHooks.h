#pragma once
// What the audio components need of the scripting host: the script filters of script
// components, and the managed calls of script filters and of script-made clips, which the kit
// asks for on its own threads. The scripting host fills the table when its audio bindings load;
// with an empty table no script filter exists and script-made clips stay silent.
#include <cstddef>
#include <cstdint>

class Object;
class AudioCustomFilter;

struct AudioScriptingHooks
{
    enum CallOutcome
    {
        kCallDone = 0,
        kCallThrew = 1,      // the exception was logged
        kCallNotPossible = 2 // no thread slot in the runtime, no array, no runtime
    };

    // The script filter of a script component: made on demand when `create` is set (only for a
    // script with an audio filter method on an active game object), else only an existing one.
    AudioCustomFilter* (*getScriptFilter)(Object& component, bool create) = nullptr;
    // The runtime domain of the calling thread, which the kit's threads enter for the calls.
    void* (*currentDomain)() = nullptr;
    // The behaviour's "OnAudioFilterRead" over `count` interleaved samples of `channels`: reads
    // `in`, writes `out` only when the call is done. A behaviour without a managed object passes
    // its samples through.
    CallOutcome (*runScriptFilter)(Object& behaviour, void* domain, const float* in, float* out,
                                   uint32_t count, int channels) = nullptr;
    // The managed reader and position callbacks of a script-made clip, found once on the main
    // thread; opaque to the clip.
    void (*findClipCallbacks)(Object& clip, void** reader, void** setPosition) = nullptr;
    // The reader fills `count` samples (silence for what it leaves alone); false when not done.
    bool (*runClipReader)(Object& clip, void* domain, void* reader, float* samples, uint32_t count) = nullptr;
    void (*runClipSetPosition)(Object& clip, void* domain, void* setPosition, int32_t position) = nullptr;
    // After the kit closed: the managed sample arrays the calls used go.
    void (*releaseSampleArrays)() = nullptr;
};

void SetAudioScriptingHooks(const AudioScriptingHooks& hooks);
const AudioScriptingHooks& GetAudioScriptingHooks();

// Samples that come from scripts are made finite before they reach the mix: one NaN or infinity
// would spread through every filter and group it passes and silence the whole game.
void ReplaceNonFiniteSamples(float* samples, size_t count);
