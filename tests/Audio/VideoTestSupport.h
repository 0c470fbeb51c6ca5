#pragma once
// Video texture tests: the real texture classes on the object model, the 2.0 device on the
// tests' headless context, the capture stand-in making frames on demand, and read-backs of
// what a texture holds.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/Objects/ObjectTestSupport.h"
#include "GfxDevice/GLESTestContext.h"
#include "LogCapture.h"
#include "Platform/Capture/CaptureKit.h"
#include "Platform/Threads/MainQueue.h"
#include "Runtime/Audio/MyAVController.h"
#include "Runtime/Audio/VideoTextureCacheServices.h"
#include "Runtime/Audio/WebCamTexture.h"
#include "Runtime/GfxDevice/GLES/GLESCapabilities.h"
#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

void EnsureVideoTextureClassesForTests();

class VideoTextureTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        EnsureVideoTextureClassesForTests();
        m_Context = GLESTestContext::Get();
        ASSERT_NE(m_Context, nullptr) << GLESTestContext::Error();
        GetGraphicsCaps().ResetToDefaults();
        InitGLES20Caps(GetGraphicsCaps());
        m_Device = std::make_unique<GfxDeviceGLES20>();
        SetGfxDevice(m_Device.get());
        Platform::ResetCaptureDevices();
        Platform::SetManualCaptureFrames(true);
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::Delete(object);
        m_Objects.clear();
        Platform::RunMainThreadCalls();
        Platform::ResetCaptureDevices();
        SetVideoTextureCacheServices(nullptr);
        SetGfxDevice(nullptr);
        m_Device.reset();
        GetGraphicsCaps().ResetToDefaults();
    }

    WebCamTexture* MakeCamera()
    {
        Object* object = Object::Produce(ClassID_WebCamTexture, 0, kMemTexture, kCreateObjectDefault);
        object->Reset();
        m_Objects.push_back(object);
        return static_cast<WebCamTexture*>(object);
    }

    // The texture's device texture drawn texel for texel into a framebuffer of that size, as
    // RGBA rows from the bottom.
    std::vector<uint32_t> ReadTexture(TextureID texture, int width, int height)
    {
        EXPECT_TRUE(m_Context->MakeFramebuffer(width, height));
        DrawTextureOverViewport(GLuint(LookupTextureIDMap(texture)), TestSampling::kNearest);
        std::vector<uint32_t> pixels = ReadTestPixels(width, height);
        glUseProgram(0);
        m_Device->InvalidateState();
        return pixels;
    }

    LogCapture m_Log;
    GLESTestContext* m_Context = nullptr;
    std::unique_ptr<GfxDeviceGLES20> m_Device;
    std::vector<Object*> m_Objects;
};

// The capture kit's BGRA pattern pixel as the read-back packs it.
inline uint32_t PatternRGBA(uint32_t frame, uint32_t x, uint32_t y)
{
    const uint32_t bgra = Platform::TestPatternPixel(frame, x, y);
    return RGBA(uint8_t(bgra >> 16), uint8_t(bgra >> 8), uint8_t(bgra), uint8_t(bgra >> 24));
}
