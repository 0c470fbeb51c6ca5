#pragma once
// Grab passes: a copy of the current render target taken into a temporary render texture and
// published as a global texture, once per frame and name (every time for an unnamed pass).
// The camera and render textures belong to the renderer, which installs what a grab needs of
// them as GrabPassServices; without them a grab pass does nothing.
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class TexEnvTexture;

namespace Prismel
{
class Pass;

// The current camera as a grab reads it.
struct GrabPassCamera
{
    float pixelWidth = 0; // the camera's pixel rectangle, used without an active render texture
    float pixelHeight = 0;
    bool hdr = false;
    GfxRect rectInTarget; // the camera's rectangle in its render target, in whole pixels
    Matrix4x4f projection;
};

struct GrabPassServices
{
    // False without a current camera.
    bool (*currentCamera)(GrabPassCamera& out) = nullptr;
    // False without an active render texture.
    bool (*activeRenderTextureSize)(int& width, int& height) = nullptr;
    // A temporary render texture of the pool (depth argument 2, the colour format) and its return.
    TexEnvTexture* (*getTempBuffer)(int width, int height, int depth, int format) = nullptr;
    void (*releaseTempBuffer)(TexEnvTexture* texture) = nullptr;
    // Copies the rectangle of the current render target into the texture and marks its vertical
    // texel size as not flipped.
    void (*grabPixels)(TexEnvTexture* texture, const GfxRect& rect) = nullptr;
    // Sets the texture's filter mode (1 bilinear).
    void (*setFilterMode)(TexEnvTexture* texture, int mode) = nullptr;
    // Whether render textures are drawn upside down on this device.
    bool (*renderTextureFlipped)() = nullptr;
};
// Null members: no camera, no textures.
void SetGrabPassServices(const GrabPassServices& services);

// Grabs (or reuses this frame's grab under the pass's name) and publishes it.
void ApplyGrabPass(const Pass& pass);
// Forgets every grab texture without releasing it (start-up).
void ResetGrabTextures();
// Returns every grab texture of this frame to the pool (end of each camera frame).
void ReleaseGrabTextures();
} // namespace Prismel
