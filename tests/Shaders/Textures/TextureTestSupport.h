/*
 * TextureDeviceTest prepares classes, GL context, capabilities and blitter, in that order, and
 * then installs a RecordingTextureDevice as the current device. A test creates textures with Make,
 * works on them, and reads the device's uploads, deleted and params lists to see which calls
 * arrived. TearDown runs the other way: objects go first, while the device can still take their
 * calls, then the device, then the global settings.
 */
#pragma once
// Texture tests: the real texture classes on the object model, and a GLES 2.0 device on the
// tests' headless context that records the texture calls it is given (and, when asked, also
// uploads them, so that what the driver holds can be read back).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/Objects/ObjectTestSupport.h"
#include "GfxDevice/GLESTestContext.h"
#include "LogCapture.h"
#include "Runtime/GfxDevice/GLES/GLESCapabilities.h"
#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureUploadFormats.h"
#include "Runtime/Shaders/Textures/Cubemap.h"
#include "Runtime/Shaders/Textures/Image.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Shaders/Textures/Texture3D.h"

// The bytes are a copy, so a test may change or free the source after the call. For a cube,
// dataSize is the size of one face while data holds six; for a 3D texture the size is 0 and data
// is empty.
struct RecordedUpload
{
    TextureID texture;
    int dimension, dataSize, width, height, depth, format, mipCount;
    uint32_t flags;
    std::vector<uint8_t> data;
};

struct RecordedParams
{
    TextureID texture;
    int dimension, filter, wrap, aniso;
    bool mips;
};

class RecordingTextureDevice : public GfxDeviceGLES20
{
  public:
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, int dataSize,
                         int width, int height, int format, int mipCount, uint32_t flags) override
    {
        uploads.push_back({texture, int(dimension), dataSize, width, height, 1, format, mipCount, flags,
                           std::vector<uint8_t>(data, data + dataSize)});
        // Off by default, so 2D pixels are only recorded; cube and 3D uploads are not forwarded
        // whatever this flag says.
        if (uploadsToDriver)
            GfxDeviceGLES20::UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount,
                                             flags);
    }
    void UploadTextureCube(TextureID texture, const uint8_t* data, int faceDataSize, int size, int format,
                           int mipCount, uint32_t flags) override
    {
        // The depth field carries the face count. A 4x4 RGBA32 cube without mips records dataSize
        // 64 and 384 bytes of data.
        uploads.push_back({texture, 4, faceDataSize, size, size, 6, format, mipCount, flags,
                           std::vector<uint8_t>(data, data + faceDataSize * 6)});
    }
    void UploadTexture3D(TextureID texture, const uint8_t* data, int width, int height, int depth, int format,
                         int mipCount, uint32_t flags) override
    {
        uploads.push_back({texture, 3, 0, width, height, depth, format, mipCount, flags, {}});
    }
    void DeleteTexture(TextureID texture) override
    {
        deleted.push_back(texture);
        GfxDeviceGLES20::DeleteTexture(texture);
    }
    void SetTextureParams(TextureID texture, TextureDimension dimension, int filter, int wrap, int aniso,
                          bool hasMipMap, int colorSpace) override
    {
        // The colour space is passed on to the base class but not recorded.
        params.push_back({texture, int(dimension), filter, wrap, aniso, hasMipMap});
        GfxDeviceGLES20::SetTextureParams(texture, dimension, filter, wrap, aniso, hasMipMap, colorSpace);
    }
    // Changes only the stored renderer value, not the GL context underneath.
    void SetRenderer(GfxDeviceRenderer renderer) { m_Renderer = renderer; }

    bool uploadsToDriver = false;
    std::vector<RecordedUpload> uploads;
    std::vector<TextureID> deleted;
    std::vector<RecordedParams> params;
};

void EnsureTextureClassesForTests();

// A recording device installed as the engine's device on the live context.
class TextureDeviceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        EnsureTextureClassesForTests();
        GLESTestContext* context = GLESTestContext::Get();
        ASSERT_NE(context, nullptr) << GLESTestContext::Error();
        ASSERT_TRUE(context->MakeFramebuffer(8, 8));
        GetGraphicsCaps().ResetToDefaults();
        InitGLES20Caps(GetGraphicsCaps());
        // The device converts levels through the images' blit, as the player installs it.
        SetTextureImageBlitter(&BlitImagePixels);
        m_Device = std::make_unique<RecordingTextureDevice>();
        SetGfxDevice(m_Device.get());
    }
    void TearDown() override
    {
        // The deletions come before SetGfxDevice(nullptr), so a texture released here still
        // reaches the recorder.
        for (Object* object : m_Objects)
            Object::Delete(object);
        m_Objects.clear();
        // The global pointer is cleared before the device is destroyed, so it never points at a
        // dead object.
        SetGfxDevice(nullptr);
        m_Device.reset();
        SetTextureImageBlitter(m_PreviousBlitter);
        GetGraphicsCaps().ResetToDefaults();
        Texture::SetMasterTextureLimit(0, false);
    }

    template <class T> T* Make()
    {
        // The cast below relies on T::kClassID producing a T. The fixture owns the result and
        // deletes it in TearDown, so a test must not delete it as well.
        Object* object = Object::Produce(T::kClassID, 0, kMemTexture, kCreateObjectDefault);
        object->Reset();
        m_Objects.push_back(object);
        return static_cast<T*>(object);
    }

    LogCapture m_Log;
    // Read when the fixture is constructed, before SetUp replaces the blitter, so TearDown can put
    // the old one back.
    TextureImageBlitter m_PreviousBlitter = GetTextureImageBlitter();
    std::unique_ptr<RecordingTextureDevice> m_Device;
    std::vector<Object*> m_Objects;
};
