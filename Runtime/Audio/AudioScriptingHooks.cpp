#include "Runtime/Audio/AudioScriptingHooks.h"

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
