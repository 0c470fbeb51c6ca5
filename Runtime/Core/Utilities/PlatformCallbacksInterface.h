#pragma once
// What the player loop delivers for the platform layer once a frame, on the main thread: the
// platform events noted since the last frame to their managed handlers, the string messages
// native code queued for named game objects, and at most one queued platform callback into
// scripts. The platform layer installs its implementation; until then nothing is queued.
class PlatformCallbacksInterface
{
  public:
    virtual ~PlatformCallbacksInterface() = default;
    virtual void InvokePendingStaticCallbacks() {}
    virtual void DeliverQueuedMessages() {}
    virtual void DeliverQueuedPlatformCallback() {}
};

// Never null.
PlatformCallbacksInterface& GetPlatformCallbacksInterface();
// Null restores the default.
void SetPlatformCallbacksInterface(PlatformCallbacksInterface* implementation);
