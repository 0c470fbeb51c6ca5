/*
 * Joins the screenshot code to the running engine through three stateless adapters: one reads
 * pixels back from the graphics device, one exposes cameras, textures and rendering, and one
 * converts and encodes the captured image. Cameras and textures cross this border as instance IDs
 * rather than pointers, and an ID is resolved again at each use, so an object destroyed in between
 * turns into a default result or a skipped write. A capture arrives as RGBA32, has to pass through
 * ConvertToRGB24, and can then go to EncodePNG, which accepts nothing but RGB24. The adapters take
 * effect between InstallScreenshotBridge and RemoveScreenshotBridge.
 */
#include "Classes/Vantu/ScreenshotBridge.h"

#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Utilities/GUIManagerInterface.h"
#include "Runtime/Core/Utilities/RenderPipelineInterface.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/Screenshots/GfxCaptureScreenshot.h"
#include "Runtime/Player/Screenshots/ScreenshotImage.h"
#include "Runtime/Player/Screenshots/ScreenshotRenderingInterface.h"
#include "Runtime/Shaders/Textures/Image.h"
#include "Runtime/Shaders/Textures/ImageDecoder.h"
#include "Runtime/Shaders/Textures/Texture.h"
#include "Runtime/Shaders/Textures/TextureSettings.h"

namespace
{
class DeviceCapture : public GfxCaptureScreenshotInterface
{
  public:
    // With no graphics device the capture fails with false and rgba is left untouched.
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) override
    {
        GfxDevice* device = GetGfxDevice();
        return device && device->CaptureScreenshot(x, y, width, height, rgba);
    }
};

// The class check comes before the static_cast because an ID may belong to an object of another
// kind; such an ID gives null, just like an unknown one.
Camera* FindCamera(int instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object && object->IsDerivedFrom(ClassID_Camera) ? static_cast<Camera*>(object) : nullptr;
}

Texture* FindTexture(int instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object && object->IsDerivedFrom(ClassID_Texture) ? static_cast<Texture*>(object) : nullptr;
}

ScreenshotRect ToScreenshotRect(const Rectf& r)
{
    return {r.x, r.y, r.width, r.height};
}

class CameraManagerRendering : public ScreenshotRenderingInterface
{
  public:
    ScreenshotRect GetWindowRect() override
    {
        const CameraManager* manager = GetCameraManagerPtr();
        return manager ? ToScreenshotRect(manager->GetWindowRect()) : ScreenshotRect();
    }

    // Lists on-screen cameras first and off-screen ones after them. The list is cleared up front,
    // so without a camera manager the caller gets an empty list and not its old contents.
    void GetCameras(std::vector<int>& instanceIDs) override
    {
        instanceIDs.clear();
        if (const CameraManager* manager = GetCameraManagerPtr())
        {
            instanceIDs.assign(manager->GetOnscreenCameras().begin(), manager->GetOnscreenCameras().end());
            instanceIDs.insert(instanceIDs.end(), manager->GetOffscreenCameras().begin(),
                               manager->GetOffscreenCameras().end());
        }
    }
    // Lets a caller that kept an ID tell a missing camera from one whose getters happen to return
    // default values.
    bool CameraExists(int instanceID) override { return FindCamera(instanceID) != nullptr; }
    ScreenshotRect GetCameraNormalizedViewport(int instanceID) override
    {
        Camera* camera = FindCamera(instanceID);
        return camera ? ToScreenshotRect(camera->GetNormalizedViewportRect()) : ScreenshotRect();
    }
    void SetCameraNormalizedViewport(int instanceID, const ScreenshotRect& r) override
    {
        if (Camera* camera = FindCamera(instanceID))
            camera->SetNormalizedViewportRect(Rectf(r.x, r.y, r.width, r.height));
    }
    void ResetCameraProjection(int instanceID) override
    {
        if (Camera* camera = FindCamera(instanceID))
            camera->ResetProjectionMatrix();
    }
    ScreenshotRect GetCameraPixelRect(int instanceID) override
    {
        Camera* camera = FindCamera(instanceID);
        return camera ? ToScreenshotRect(camera->GetScreenViewportRect(false)) : ScreenshotRect();
    }
    bool IsCameraOrthographic(int instanceID) override
    {
        Camera* camera = FindCamera(instanceID);
        return camera && camera->GetOrthographic();
    }
    Matrix4x4f GetCameraProjection(int instanceID) override
    {
        Camera* camera = FindCamera(instanceID);
        return camera ? camera->GetProjectionMatrix() : Matrix4x4f();
    }
    void SetCameraProjection(int instanceID, const Matrix4x4f& projection) override
    {
        if (Camera* camera = FindCamera(instanceID))
            camera->SetProjectionMatrix(projection);
    }

    // The IDs are gathered in a temporary engine array and copied out, so nothing from the
    // temporary allocator outlives the call.
    void GetTextures(std::vector<int>& instanceIDs) override
    {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        Object::CollectObjectIDsOfClass(ClassID_Texture, &ids, true);
        instanceIDs.assign(ids.begin(), ids.end());
    }
    bool TextureHasMipMaps(int instanceID) override
    {
        Texture* texture = FindTexture(instanceID);
        return texture && texture->HasMipMap();
    }
    float GetTextureMipBias(int instanceID) override
    {
        Texture* texture = FindTexture(instanceID);
        return texture ? texture->GetSettings().m_MipBias : 0.0f;
    }
    // Changes the stored setting and nothing more; ApplyTextureSettings is the separate step to
    // call afterwards.
    void SetTextureMipBias(int instanceID, float bias) override
    {
        if (Texture* texture = FindTexture(instanceID))
            texture->GetSettings().m_MipBias = bias;
    }
    void ApplyTextureSettings(int instanceID) override
    {
        if (Texture* texture = FindTexture(instanceID))
            texture->ApplySettings();
    }

    // These limits are static in TextureSettings and so shared by all textures: a caller that
    // changes them for a capture needs the values read here to put them back.
    void GetAnisoLimits(int& minimum, int& maximum) override
    {
        TextureSettings::GetAnisoLimits(minimum, maximum);
    }
    void SetAnisoLimits(int minimum, int maximum) override
    {
        TextureSettings::SetAnisoLimits(minimum, maximum);
    }

    // Off-screen cameras go first so that on-screen ones can draw with their fresh output, and the
    // GUI is repainted last so that it lands on top of the cameras' picture.
    void RenderCamerasAndRepaintGUI() override
    {
        RenderPipelineInterface& pipeline = GetRenderPipelineInterface();
        pipeline.RenderOffscreenCameras();
        pipeline.RenderOnscreenCameras();
        GetGUIManagerInterface().Repaint();
    }
};

class EngineImageCodec : public ScreenshotImageCodec
{
  public:
    // Shrinks the picture inside its own buffer. A 2 by 2 capture holds 16 bytes in rows of 8;
    // afterwards its first 12 bytes hold rows of 6, and the last 4 are unused. A second call on
    // the same image returns false, since the format is no longer RGBA32.
    bool ConvertToRGB24(ScreenshotImage& image) override
    {
        if (image.format != kScreenshotRGBA32 || !image.pixels)
            return false;
        // Wraps the capture's pixels without a copy; the blit reads from here into the separate
        // rgb image, so the source is not overwritten while it is being converted.
        ImageReference rgba(image.width, image.height, image.width * 4, kTexFormatRGBA32, image.pixels);
        Image rgb(image.width, image.height, kTexFormatRGB24);
        if (!rgba.GetImageData() || !rgb.GetImageData())
            return false;
        ImageReference::BlitImage(rgb, rgba, kBlitNoScale);
        // The RGB24 rows fit in the capture's own pixels, which the record goes on owning.
        const size_t rowBytes = size_t(image.width) * 3;
        // Copying row by row packs the result tightly, whatever row stride the Image uses, and
        // EncodePNG relies on that with its stride of width * 3.
        for (int y = 0; y < image.height; ++y)
            std::memcpy(image.pixels + size_t(y) * rowBytes, rgb.GetRowPtr(y), rowBytes);
        // Set last: on the failing paths above, both the format and the pixels still describe the
        // RGBA32 capture.
        image.format = kScreenshotRGB24;
        return true;
    }
    bool EncodePNG(const ScreenshotImage& image, std::vector<uint8_t>& png) override
    {
        if (image.format != kScreenshotRGB24 || !image.pixels)
            return false;
        // Captured rows come bottom first, as engine images keep them; the encoder writes the top first.
        ImageReference rows(image.width, image.height, image.width * 3, kTexFormatRGB24, image.pixels);
        return EncodeImagePNG(rows, png);
    }
};

// The setters receive the addresses of these objects, so they have static lifetime and stay valid
// for as long as the bridge is installed.
DeviceCapture g_DeviceCapture;
CameraManagerRendering g_Rendering;
EngineImageCodec g_Codec;
} // namespace

void InstallScreenshotBridge()
{
    SetGfxCaptureScreenshotInterface(&g_DeviceCapture);
    SetScreenshotRenderingInterface(&g_Rendering);
    SetScreenshotImageCodec(&g_Codec);
}

// Clears all three pointers that InstallScreenshotBridge set, so screenshot code no longer reaches
// the device through them.
void RemoveScreenshotBridge()
{
    SetGfxCaptureScreenshotInterface(nullptr);
    SetScreenshotRenderingInterface(nullptr);
    SetScreenshotImageCodec(nullptr);
}
