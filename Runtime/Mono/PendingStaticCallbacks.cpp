/*
 * Keeps one flag for each kind of platform event and turns the flags that are set into static
 * managed calls. Queuing just writes a 1, so three banner clicks before a pass still give one
 * call. The pass asks the script manager for each method at the moment of the call, so events may
 * be queued before a manager exists.
 */
#include "Runtime/Mono/PendingStaticCallbacks.h"

#include <cstdint>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"

namespace
{
enum PendingCallback
{
    // The values index g_Pending and set the order of the calls. A new kind goes before the count
    // and needs its own case in MethodFor, whose default answers with the interstitial method.
    kDisplaysUpdated,
    kBannerClicked,
    kBannerLoaded,
    kInterstitialLoaded,
    kPendingCallbackCount
};
uint8_t g_Pending[kPendingCallbackCount] = {0, 0, 0, 0};

ScriptingMethod* MethodFor(int which)
{
    MonoManager* manager = GetMonoManagerIfExists();
    if (!manager)
        return nullptr;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    switch (which)
    {
    case kDisplaysUpdated:
        return common.display_FireDisplaysUpdated;
    case kBannerClicked:
        return common.adBannerView_FireBannerWasClicked;
    case kBannerLoaded:
        return common.adBannerView_FireBannerWasLoaded;
    default:
        return common.adInterstitialAd_FireInterstitialWasLoaded;
    }
}
} // namespace

void QueueDisplaysUpdatedCallback()
{
    g_Pending[kDisplaysUpdated] = 1;
}

void QueueBannerClickedCallback()
{
    g_Pending[kBannerClicked] = 1;
}

void QueueBannerLoadedCallback()
{
    g_Pending[kBannerLoaded] = 1;
}

void QueueInterstitialLoadedCallback()
{
    g_Pending[kInterstitialLoaded] = 1;
}

void InvokePendingStaticCallbacks()
{
    for (int which = 0; which < kPendingCallbackCount; ++which)
    {
        if (g_Pending[which])
            if (ScriptingMethod* method = MethodFor(which))
            {
                ScriptingInvocationNoArgs invocation(method);
                invocation.InvokeNoException();
            }
        // Cleared even when no manager or method was found: such an event is dropped, not kept for
        // a later pass.
        g_Pending[which] = 0;
    }
}
