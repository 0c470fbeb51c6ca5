#include "Runtime/Mono/Bindings/AnimatorScriptInterface.h"

namespace
{
AnimatorScriptInterface g_Default;
AnimatorScriptInterface* g_Current = nullptr;
} // namespace

AnimatorScriptInterface& GetAnimatorScriptInterface()
{
    return g_Current ? *g_Current : g_Default;
}

void SetAnimatorScriptInterface(AnimatorScriptInterface* implementation)
{
    g_Current = implementation;
}
