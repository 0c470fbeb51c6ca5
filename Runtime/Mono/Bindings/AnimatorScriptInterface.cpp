/*
 * Keeps an unowned pointer to the installed implementation and falls back to a static default
 * object whenever that pointer is null.
 */
#include "Runtime/Mono/Bindings/AnimatorScriptInterface.h"

namespace
{
AnimatorScriptInterface g_DefaultAnimatorScriptInterface;
AnimatorScriptInterface* g_Current = nullptr;
} // namespace

AnimatorScriptInterface& GetAnimatorScriptInterface()
{
    return g_Current ? *g_Current : g_DefaultAnimatorScriptInterface;
}

void SetAnimatorScriptInterface(AnimatorScriptInterface* implementation)
{
    g_Current = implementation;
}
