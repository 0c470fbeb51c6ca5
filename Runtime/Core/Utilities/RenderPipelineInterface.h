#pragma once
// What the player loop needs of the scene's renderers and the cameras once a frame: the
// visibility states, the renderers whose transform changed, the skinned meshes, the cameras
// and the renderers that live for one frame only. The render pipeline installs its
// implementation; until then the default has no scene and no cameras, and every operation
// does nothing.
class RenderPipelineInterface
{
  public:
    virtual ~RenderPipelineInterface() = default;
    // Advances the renderers' visibility states; those not seen during the last frame get
    // their became-invisible notification.
    virtual void UpdateVisibilityStates() {}
    // Brings the renderers whose transform changed up to date.
    virtual void UpdateChangedRenderers() {}
    // Before rendering: waits for the particle jobs, then updates the renderers queued for it.
    virtual void FlushRendererUpdates() {}
    // Skins the meshes that will be drawn, and waits for the skinning jobs.
    virtual void UpdateSkinnedMeshes() {}
    virtual void RenderOffscreenCameras() {}
    virtual void RenderOnscreenCameras() {}
    // Destroys every renderer made for this frame only and empties their list.
    virtual void ClearPerFrameRenderers() {}
};

// Never null.
RenderPipelineInterface& GetRenderPipelineInterface();
// Null restores the default.
void SetRenderPipelineInterface(RenderPipelineInterface* implementation);
