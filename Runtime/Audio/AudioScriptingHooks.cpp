/*
 * Holds the one table of scripting callbacks, replaced whole by copying, and zeroes non-finite
 * samples in place, accepting a null buffer.
 */
#include "Runtime/Audio/AudioScriptingHooks.h"

#include <cmath>

namespace
{
AudioScriptingHooks g_Hooks;
}

void SetAudioScriptingHooks(const AudioScriptingHooks& hooks)
{
    g_Hooks = hooks;
}

const AudioScriptingHooks& GetAudioScriptingHooks()
{
    return g_Hooks;
}

void ReplaceNonFiniteSamples(float* samples, size_t count)
{
    if (!samples)
        return;
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(samples[i]))
            samples[i] = 0.0f;
}
