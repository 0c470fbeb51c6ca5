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
// The rectangle in whole pixels (corner rounded, sizes rounded on their own), flipped for the
// device and set as its viewport.
void SetViewportFromRect(const Rectf& rect);
// Orthographic projection of the rectangle (y upwards), near -1 and far 100.
void SetOrthoFromRect(const Rectf& rect, Matrix4x4f& out);
// Moves a projection by half a pixel on devices that sample texel corners; the OpenGL ES devices
// sample texel centres and leave it unchanged.
void ApplyHalfPixelOffset(bool flipY, Matrix4x4f& matrix);
// Projection of the rectangle in pixels with the half-pixel offset; with setView the view
// becomes identity.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setView, bool flipY);
// Projection 0..1 both ways with near and far as given (shifted half a pixel where the device
// asks for it, unless noOffset), view and world identity.
void LoadOrtho(float zNear, float zFar, bool noOffset, GfxDevice& device);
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
// Copies the device's view and projection matrices; puts them back when it goes.
class DeviceViewProjState
{
  public:
    explicit DeviceViewProjState(GfxDevice& device);
    ~DeviceViewProjState();
    DeviceViewProjState(const DeviceViewProjState&) = delete;
    DeviceViewProjState& operator=(const DeviceViewProjState&) = delete;

  private:
    GfxDevice& m_Device;
    Matrix4x4f m_View, m_Projection;
};
// The built-in vectors that describe the camera and the time to shaders.
void SetCameraShaderParameters(Camera& camera);
// A built-in vector of the device when the name is one, else a global shader property.
void SetShaderVector(const char* name, float x, float y, float z, float w);
// Renders the depth textures the camera's depth texture mode asks for ("_CameraDepthTexture",
// "_CameraDepthNormalsTexture") with the hidden depth shaders as replacements.
void UpdateDepthTextures(Camera& camera, const CullOutput& output);
// A built-in matrix of the device when the name is one, else a global shader property.
void SetShaderMatrix(const char* name, const Matrix4x4f& matrix);
