#pragma once
// What the player loop releases of the shaders' and textures' per-frame caches: temporary
// render textures nobody used for more than 15 frames, and the parsed state of the shaders
// queued for release at the end of the frame. The shader and texture code installs its
// implementation; until then the default holds no caches.
class RenderResourcesInterface
{
  public:
    virtual ~RenderResourcesInterface() = default;
    virtual void ReleaseUnusedTemporaryRenderTextures() {}
    virtual void ReleaseQueuedShaderStates() {}
};

// Never null.
RenderResourcesInterface& GetRenderResourcesInterface();
// Null restores the default.
void SetRenderResourcesInterface(RenderResourcesInterface* implementation);
