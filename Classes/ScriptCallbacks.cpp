#include "Classes/ScriptCallbacks.h"

#include "Runtime/Mono/NativeMessages.h"
#include "Runtime/Mono/PendingStaticCallbacks.h"

void ScriptCallbacks::InvokePendingStaticCallbacks()
{
    ::InvokePendingStaticCallbacks();
}

void ScriptCallbacks::DeliverQueuedMessages()
{
    ::DeliverQueuedMessages(GetMessageQueue());
}

void ScriptCallbacks::DeliverQueuedPlatformCallback()
{
    ::DeliverQueuedPlatformCallback();
}
