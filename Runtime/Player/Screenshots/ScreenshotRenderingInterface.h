#pragma once
// What a screenshot needs of the render manager, the cameras, the textures and the GUI: the
// window rectangle, and for super-sized shots the means to render the frame again with
// shifted projections. Cameras and textures are named by instance ID. The renderer installs
// its implementation; until then the default has an empty window, no cameras and no textures.
#include <vector>
#include "Runtime/Core/Math/Matrix4x4.h"

struct ScreenshotRect
{
    float x = 0, y = 0, width = 0, height = 0;
};

class ScreenshotRenderingInterface
{
  public:
    virtual ~ScreenshotRenderingInterface() = default;

    virtual ScreenshotRect GetWindowRect() { return {}; }

    // The render manager's camera list.
    virtual void GetCameras(std::vector<int>& instanceIDs) {}
    virtual bool CameraExists(int instanceID) { return false; }
    virtual ScreenshotRect GetCameraNormalizedViewport(int instanceID) { return {}; }
    virtual void SetCameraNormalizedViewport(int instanceID, const ScreenshotRect& rect) {}
    // The projection is the camera's own again and recomputed when next used.
    virtual void ResetCameraProjection(int instanceID) {}
    virtual ScreenshotRect GetCameraPixelRect(int instanceID) { return {}; }
    virtual bool IsCameraOrthographic(int instanceID) { return false; }
    virtual Matrix4x4f GetCameraProjection(int instanceID) { return Matrix4x4f(); }
    virtual void SetCameraProjection(int instanceID, const Matrix4x4f& projection) {}

    // Every loaded texture (the texture class and its derived classes).
    virtual void GetTextures(std::vector<int>& instanceIDs) {}
    virtual bool TextureHasMipMaps(int instanceID) { return false; }
    virtual float GetTextureMipBias(int instanceID) { return 0; }
    virtual void SetTextureMipBias(int instanceID, float bias) {}
    virtual void ApplyTextureSettings(int instanceID) {}

    // The user anisotropic filtering range.
    virtual void GetAnisoLimits(int& minimum, int& maximum) { minimum = maximum = 0; }
    virtual void SetAnisoLimits(int minimum, int maximum) {}

    // Renders all cameras and sends the immediate-mode GUI a repaint.
    virtual void RenderCamerasAndRepaintGUI() {}
};

// Never null.
ScreenshotRenderingInterface& GetScreenshotRenderingInterface();
// Null restores the default.
void SetScreenshotRenderingInterface(ScreenshotRenderingInterface* rendering);
