#include "Classes/ScriptCallbacks.h"

#include "Runtime/Mono/Bindings/BannerAdInterface.h"
#include "Runtime/Mono/HostBindings/HandleReleaseQueue.h"
#include "Runtime/Mono/NativeMessages.h"
#include "Runtime/Mono/PendingStaticCallbacks.h"

void ScriptCallbacks::InvokePendingStaticCallbacks()
{
    ::InvokePendingStaticCallbacks();
    // The banner stand-in's load events come on the player's clock; handle records that
    // finalizers gave back since the last frame are released here.
    UpdateBannerAds();
    ProcessDeferredHandleReleases();
}

void ScriptCallbacks::DeliverQueuedMessages()
{
    ::DeliverQueuedMessages(GetMessageQueue());
}

void ScriptCallbacks::DeliverQueuedPlatformCallback()
{
    ::DeliverQueuedPlatformCallback();
}
