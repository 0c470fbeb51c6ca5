#pragma once
// What the player loop delivers for the platform layer once a pass: the pending static
// callbacks, the queued native messages and one queued game-centre callback. Installed for the
// life of the player.
#include "Runtime/Core/Utilities/PlatformCallbacksInterface.h"

class ScriptCallbacks : public PlatformCallbacksInterface
{
  public:
    void InvokePendingStaticCallbacks() override;
    void DeliverQueuedMessages() override;
    void DeliverQueuedPlatformCallback() override;
};
