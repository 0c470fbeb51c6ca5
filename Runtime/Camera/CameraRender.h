#pragma once
// The render set-up of a camera and the small viewport helpers the render loops share.
#include <cstdint>

#include "Runtime/Camera/Camera.h"

class GfxDevice;
struct CullOutput;

// The camera's clear flags as device clear bits (1 colour, 2 depth, 4 stencil).
uint32_t ClearFlagsToDeviceBits(uint32_t clearFlags);
// Whole pixels: x and y rounded, the far edges rounded and the sizes taken between them.
void RectToIntRect(const Rectf& rect, int out[4]);
// Turns a rectangle with y upwards into the device's convention (unchanged on OpenGL devices
// and while a render texture is active).
void FlipRectForDevice(const GfxDevice& device, int rect[4]);
// The camera's rectangle in the target it is rendering into now.
Rectf GetCameraRectInTarget(const Camera& camera);
// Points the device at the camera's target (with kRenderFlagSetRenderTarget) and viewport and
// loads its matrices.
void SetupRender(Camera& camera, uint32_t flags);
// The six world-space planes of the device's projection x view, as built-in vectors.
void SetCameraClipPlanes(GfxDevice& device);
// Projection of the rectangle in pixels (y upwards), near -1 and far 100; with setView the view
// becomes identity. The OpenGL ES devices need no half-pixel shift.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setView);
// Copies the device's view, world and projection matrices; puts them back when it goes.
class DeviceMatricesState
{
  public:
    explicit DeviceMatricesState(GfxDevice& device);
    ~DeviceMatricesState();
    DeviceMatricesState(const DeviceMatricesState&) = delete;
    DeviceMatricesState& operator=(const DeviceMatricesState&) = delete;

  private:
    GfxDevice& m_Device;
    Matrix4x4f m_View, m_World, m_Projection;
};
// Draws the scene's skybox material around the camera when it clears with the skybox; 1 when
// one was drawn, 0 without a material, otherwise the camera's clear flags.
uint32_t RenderSkybox(Camera& camera);
// The built-in vectors that describe the camera and the time to shaders.
void SetCameraShaderParameters(Camera& camera);
// A built-in vector of the device when the name is one, else a global shader property.
void SetShaderVector(const char* name, float x, float y, float z, float w);
// Renders the depth textures the camera's depth texture mode asks for ("_CameraDepthTexture",
// "_CameraDepthNormalsTexture") with the hidden depth shaders as replacements.
void UpdateDepthTextures(Camera& camera, const CullOutput& output);
// Clears the camera's rectangle as its clear flags say; colourOnly keeps the colour bit only.
void ClearCamera(Camera& camera, bool colourOnly);
// A built-in matrix of the device when the name is one, else a global shader property.
void SetShaderMatrix(const char* name, const Matrix4x4f& matrix);
