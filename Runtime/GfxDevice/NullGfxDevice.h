#pragma once
// The device of a player that renders nothing: it exists, accepts every call and reports a
// valid state, so the player runs its frames headless until a rendering device is created.
#include "Runtime/Core/Utilities/GraphicsDeviceInterface.h"

class NullGfxDevice : public GraphicsDeviceInterface
{
  public:
    bool HasGraphicsDevice() override { return true; }
};

// Installs one as the engine's device; false if one is installed already.
bool CreateNullGfxDevice();
void DestroyNullGfxDevice();
