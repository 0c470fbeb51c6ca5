// The rendering surface and the displays on real Mesa: the buffer groups each request builds,
// the drawing of a target of another size into the system buffer, the multisample resolve,
// screenshots read back as PNG, failure paths and the video texture cache.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestTemporaryRoot.h"
#include "Classes/Vantu/DisplayDeviceFixture.h"
#include "GfxDevice/GLES20/GLES20TestFixture.h"
#include "Classes/PlayerScreenshots.h"
#include "Classes/Vantu/CVTextureCache.h"
#include "Classes/Vantu/DisplayManager.h"
#include "Classes/Vantu/GlesHelper.h"
#include "Classes/VantuView.h"
#include "Platform/GL/GLContext.h"
#include "Platform/GL/TextureCache.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GLES/GLESIncludes.h"
#include "Runtime/GfxDevice/GLES/GLESQueries.h"
#include "Runtime/GfxDevice/GLES30/RenderSurfaceGLES30.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Shaders/Textures/ImageDecoder.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"

extern bool ios50OrLater;
extern bool ios70OrLater;

namespace
{
uint32_t ReadPixel(uint32_t framebuffer, int x, int y)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    uint8_t rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16 | uint32_t(rgba[3]) << 24;
}

constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u;

// Opaque green over the viewport of the bound framebuffer, with a program of the current
// context (each display has a context of its own).
void DrawGreenOverViewport()
{
    const GLuint program = BuildTestProgram("attribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }",
                                            "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }");
    glUseProgram(program);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);
    glUseProgram(0);
    glDeleteProgram(program);
}

void ClearBound(float r, float g, float b)
{
    glDisable(GL_SCISSOR_TEST);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// A second-screen connection of the given size, with its own context (no main display here),
// and the device of its API made on that context.
class RenderingSurfaceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_SavedFlags[0] = supportsDiscardFramebuffer;
        m_SavedFlags[1] = supportsMultisampleFramebuffer;
        m_SavedFlags[2] = supportsPackedDepthStencil;
        m_SavedIos70 = ios70OrLater;
        ios70OrLater = true;
    }
    void TearDown() override
    {
        Disconnect();
        supportsDiscardFramebuffer = m_SavedFlags[0];
        supportsMultisampleFramebuffer = m_SavedFlags[1];
        supportsPackedDepthStencil = m_SavedFlags[2];
        ios70OrLater = m_SavedIos70;
        ResetGLExtensionCache();
    }
    // The display's engine surfaces go while their device exists, as a display connected while
    // the engine runs goes.
    void Disconnect()
    {
        m_Connection.reset();
        m_Device.reset();
        Platform::GLContext::SetCurrentContext(nullptr);
        Platform::DisconnectSecondScreen();
        SetForcedGLESAPI(0);
        ResetGLExtensionCache();
    }
    // False when EGL cannot give a context of that API here.
    bool Connect(uint32_t width, uint32_t height, int api)
    {
        SetForcedGLESAPI(api);
        m_Screen = Platform::ConnectSecondScreen(width, height);
        m_Connection = std::make_unique<DisplayConnection>(m_Screen);
        m_Connection->CreateView(true);
        m_Connection->CreateContext(nullptr);
        if (!m_Connection->surface.context)
            return false;
        Platform::GLContext::SetCurrentContext(m_Connection->surface.context);
        ResetGLExtensionCache();
        m_Device = std::make_unique<ScopedDisplayDevice>(api);
        InitGLESExtensionFlags(api);
        return true;
    }
    // The framebuffer the device draws into once the surface's engine buffers are its back buffer.
    GLuint BackBufferFramebuffer()
    {
        SetEngineBuffersAsBackBuffer(&S());
        const float black[4] = {0, 0, 0, 1};
        (*m_Device)->Clear(kGfxClearColor, black, 1.0f, 0);
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        return GLuint(bound);
    }
    void Build(int samples, int targetW, int targetH, bool depth24 = true)
    {
        RenderingSurfaceParams params;
        params.msaaSamples = samples;
        params.targetW = targetW;
        params.targetH = targetH;
        params.use32bitColor = true;
        params.use24bitDepth = depth24;
        m_Connection->RecreateSurface(params);
    }
    VantuRenderingSurface& S() { return m_Connection->surface; }
    Platform::GLLayer& Layer() { return static_cast<GLView*>(m_Connection->view)->GetLayer(); }

    Platform::DisplayScreen* m_Screen = nullptr;
    std::unique_ptr<DisplayConnection> m_Connection;
    std::unique_ptr<ScopedDisplayDevice> m_Device;
    bool m_SavedFlags[3] = {};
    bool m_SavedIos70 = false;
};

TEST_F(RenderingSurfaceTest, EachRequestBuildsTheGroupsItNeeds)
{
    ASSERT_TRUE(Connect(64, 32, 2)) << Platform::GetGLPlatformError();
    struct Case
    {
        int targetW, targetH;
        bool target;
    } cases[] = {{-1, -1, false}, {32, 16, true}, {0, 0, false}, {64, 32, false}, {64, 16, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.targetW) + "x" + std::to_string(c.targetH));
        Build(4, c.targetW, c.targetH);
        EXPECT_TRUE(m_Connection->IsSurfaceComplete());
        EXPECT_EQ(S().systemW, 64u);
        EXPECT_EQ(S().systemH, 32u);
        EXPECT_EQ(S().targetFB != 0, c.target);
        EXPECT_EQ(S().systemColorBuffer.IsValid(), c.target);
        EXPECT_EQ(S().systemDepthBuffer.IsValid(), c.target);
        // No multisampling on 2.0 here: the samples are dropped and nothing is built for them.
        EXPECT_EQ(S().msaaFB, 0u);
        EXPECT_EQ(S().msaaSamples, 0);
        EXPECT_EQ(GetRenderingFramebuffer(S()), c.target ? S().targetFB : S().systemFB);
        const RenderSurfaceBase* color = S().vantuColorBuffer.object;
        ASSERT_NE(color, nullptr);
        EXPECT_EQ(color->width, int(S().targetW));
        EXPECT_EQ(BackBufferFramebuffer(), GetRenderingFramebuffer(S()));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(RenderingSurfaceTest, TheEngineSurfaceKeepsItsTextureIdentityAcrossRebuilds)
{
    for (const int api : {2, 3})
    {
        SCOPED_TRACE("API " + std::to_string(api));
        if (!Connect(64, 32, api))
        {
            EXPECT_EQ(api, 3) << Platform::GetGLPlatformError();
            Disconnect();
            continue;
        }
        Build(0, 32, 16);
        const TextureID first = S().vantuColorBuffer.object->textureID;
        EXPECT_EQ(LookupTextureIDMap(first), intptr_t(S().targetColorRT));
        Build(0, 48, 24);
        EXPECT_EQ(S().vantuColorBuffer.object->textureID, first);
        EXPECT_EQ(LookupTextureIDMap(first), intptr_t(S().targetColorRT));
        EXPECT_EQ(BackBufferFramebuffer(), S().targetFB);
        // Without a target the surface wraps the system renderbuffer: the identity names no texture.
        Build(0, -1, -1);
        EXPECT_EQ(S().vantuColorBuffer.object->textureID, first);
        EXPECT_EQ(LookupTextureIDMap(first), 0);
        Disconnect();
    }
}

TEST_F(RenderingSurfaceTest, DepthFormatFollowsTheRequestAndPackedSupport)
{
    ASSERT_TRUE(Connect(16, 16, 2)) << Platform::GetGLPlatformError();
    struct Case
    {
        bool depth24, packed;
        uint32_t format;
        bool stencil;
    } cases[] = {{true, true, GL_DEPTH24_STENCIL8_OES, true},
                 {true, false, GL_DEPTH_COMPONENT24_OES, false},
                 {false, true, GL_DEPTH_COMPONENT16, false}};
    for (const Case& c : cases)
    {
        supportsPackedDepthStencil = c.packed;
        Build(0, -1, -1, !c.depth24);
        Build(0, -1, -1, c.depth24);
        EXPECT_EQ(S().depthFormat, c.format);
        glBindFramebuffer(GL_FRAMEBUFFER, S().systemFB);
        GLint stencil = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &stencil);
        EXPECT_EQ(stencil != 0, c.stencil);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    }
}

TEST_F(RenderingSurfaceTest, ATargetIsDrawnOverTheWholeSystemBufferAndPresented)
{
    ASSERT_TRUE(Connect(64, 32, 2)) << Platform::GetGLPlatformError();
    Build(0, 16, 8);
    EXPECT_EQ(BackBufferFramebuffer(), S().targetFB);
    // Green with a red quad in the target's upper right quarter.
    ClearBound(0, 1, 0);
    glEnable(GL_SCISSOR_TEST);
    glScissor(8, 4, 8, 4);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    m_Connection->Present();
    EXPECT_EQ(Layer().GetPresentCount(), 1u);
    EXPECT_EQ(m_Connection->GetPresentCount(), 1u);
    EXPECT_EQ(ReadPixel(S().systemFB, 2, 2), kGreen);
    EXPECT_EQ(ReadPixel(S().systemFB, 60, 28), kRed);
    EXPECT_EQ(ReadPixel(S().systemFB, 28, 28), kGreen);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The same frame as a PNG: the top row first, as people look at it.
    const std::string path = TestTemporaryRoot() + "/surface-shot.png";
    ASSERT_TRUE(WriteSurfacePNG(S(), path));
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Image image;
    ASSERT_TRUE(LoadPNGIntoImage(image, bytes.data(), bytes.size(), 4096));
    ASSERT_EQ(image.GetWidth(), 64);
    ASSERT_EQ(image.GetHeight(), 32);
    // The image is bottom row first, as GL's rows; ARGB32.
    const uint8_t* upperRight = image.GetRowPtr(28) + 60 * 4;
    const uint8_t* lowerLeft = image.GetRowPtr(2) + 2 * 4;
    EXPECT_EQ(upperRight[1], 255);
    EXPECT_EQ(upperRight[2], 0);
    EXPECT_EQ(lowerLeft[1], 0);
    EXPECT_EQ(lowerLeft[2], 255);
    remove(path.c_str());
}

// The engine's screen through each device: after drawing into a render texture the device comes
// back to the display's whole rendering framebuffer, also after the display's buffers were
// deleted and made again (GL hands their names out again) and with a target drawn into the
// system buffer.
TEST_F(RenderingSurfaceTest, TheScreenDrawsWholeAfterARecreationAndAfterARenderTexture)
{
    for (const int api : {2, 3})
    {
        SCOPED_TRACE("API " + std::to_string(api));
        if (!Connect(64, 32, api))
        {
            EXPECT_EQ(api, 3) << Platform::GetGLPlatformError();
            Disconnect();
            continue;
        }
        GfxDevice& device = **m_Device;
        RenderSurfaceHandle textureColor =
            device.CreateRenderColorSurface(device.CreateTextureID(), 8, 8, 1, 1, kTexDim2D, 0, 0);
        RenderSurfaceHandle textureDepth = device.CreateRenderDepthSurface(0, 8, 8, 1, kTexDim2D, 2, 0);
        struct Case
        {
            float w, h;
            int targetW, targetH;
        } cases[] = {{64, 32, -1, -1}, {96, 48, -1, -1}, {96, 48, 48, 24}, {64, 32, -1, -1}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(int(c.w)) + "x" + std::to_string(int(c.h)) + " target " +
                         std::to_string(c.targetW));
            m_Connection->view->SetBounds({0, 0, c.w, c.h});
            Build(0, c.targetW, c.targetH);
            ASSERT_TRUE(m_Connection->IsSurfaceComplete());
            SetEngineBuffersAsBackBuffer(&S());
            EXPECT_EQ(device.GetBackBufferColorSurface().object->width, int(S().targetW));
            // The 3.0 device's default framebuffer is the one the platform registered.
            if (api == 3)
            {
                ASSERT_NE(GetDefaultFramebufferGLES30(), nullptr);
                EXPECT_EQ(GetDefaultFramebufferGLES30()->name, GetRenderingFramebuffer(S()));
            }
            RenderTexture::SetActiveSurfaces(1, &textureColor, textureDepth, nullptr, 0, -1, 0);
            const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
            device.Clear(kGfxClearAll, red, 1.0f, 0);
            RenderSurfaceHandle back = device.GetBackBufferColorSurface();
            RenderTexture::SetActiveSurfaces(1, &back, device.GetBackBufferDepthSurface(), nullptr, 0, -1, 0);
            int viewport[4] = {};
            device.GetViewport(viewport);
            EXPECT_EQ(viewport[2], int(S().targetW));
            EXPECT_EQ(viewport[3], int(S().targetH));
            device.Clear(kGfxClearAll, blue, 1.0f, 0);
            DrawGreenOverViewport();
            device.InvalidateState();
            const uint32_t far = ReadPixel(GetRenderingFramebuffer(S()), int(S().targetW) - 1, int(S().targetH) - 1);
            EXPECT_EQ(far, kGreen);
            EXPECT_EQ(ReadPixel(GetRenderingFramebuffer(S()), 0, 0), kGreen);
            m_Connection->Present();
            EXPECT_EQ(ReadPixel(S().systemFB, int(S().systemW) - 1, int(S().systemH) - 1), kGreen);
            EXPECT_EQ(ReadPixel(S().systemFB, 0, 0), kGreen);
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
        device.DestroyRenderSurface(textureColor);
        device.DestroyRenderSurface(textureDepth);
        Disconnect();
    }
}

// A display's surfaces as the device's current target (a camera drawing into a second screen):
// when they are made again or destroyed the device leaves them for its back buffer, and
// handing the display to the device as its back buffer ends a texture target it held.
TEST_F(RenderingSurfaceTest, TheDeviceLetsGoOfADisplaysSurfacesThatGo)
{
    for (const int api : {2, 3})
    {
        SCOPED_TRACE("API " + std::to_string(api));
        if (!Connect(32, 32, api))
        {
            EXPECT_EQ(api, 3) << Platform::GetGLPlatformError();
            Disconnect();
            continue;
        }
        GfxDevice& device = **m_Device;
        const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
        Build(0, -1, -1);
        device.SetRenderTargets(1, &S().vantuColorBuffer, S().vantuDepthBuffer, 0, -1);
        EXPECT_EQ(device.GetActiveRenderColorSurface(0).object, S().vantuColorBuffer.object);
        m_Connection->view->SetBounds({0, 0, 48, 48});
        Build(0, -1, -1);
        // The 2.0 device fills its record again in place; the 3.0 device's wrapper is a new one,
        // and the device went back to the default framebuffer, which holds none of its surfaces.
        if (api == 3)
            EXPECT_EQ(device.GetActiveRenderColorSurface(0).object, nullptr);
        device.SetRenderTargets(1, &S().vantuColorBuffer, S().vantuDepthBuffer, 0, -1);
        device.Clear(kGfxClearAll, green, 1.0f, 0);
        EXPECT_EQ(ReadPixel(S().systemFB, 47, 47), kGreen);

        RenderSurfaceHandle textureColor =
            device.CreateRenderColorSurface(device.CreateTextureID(), 8, 8, 1, 1, kTexDim2D, 0, 0);
        RenderSurfaceHandle textureDepth = device.CreateRenderDepthSurface(0, 8, 8, 1, kTexDim2D, 2, 0);
        device.SetRenderTargets(1, &textureColor, textureDepth, 0, -1);
        SetEngineBuffersAsBackBuffer(&S());
        device.SetRenderTargets(1, &textureColor, textureDepth, 0, -1);
        device.Clear(kGfxClearAll, red, 1.0f, 0);
        EXPECT_EQ(ReadPixel(S().systemFB, 47, 47), kGreen);

        device.SetRenderTargets(1, &S().vantuColorBuffer, S().vantuDepthBuffer, 0, -1);
        device.DestroyRenderSurface(textureColor);
        device.DestroyRenderSurface(textureDepth);
        const RenderSurfaceBase* going = S().vantuColorBuffer.object;
        DestroyEngineBuffers(&S());
        EXPECT_NE(device.GetActiveRenderColorSurface(0).object, going);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        Disconnect();
    }
}

// A target without the system engine surfaces is a programming error: presenting it stops the
// process on the assertion.
TEST_F(RenderingSurfaceTest, ATargetWithoutSystemEngineSurfacesStopsThePresentation)
{
    ASSERT_TRUE(Connect(64, 32, 2)) << Platform::GetGLPlatformError();
    Build(0, 16, 8);
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SetConsolePrintHook([](int, const char* format, va_list args)
                                { return vfprintf(stderr, format, args); });
            S().systemDepthBuffer = RenderSurfaceHandle();
            m_Connection->Present();
        },
        "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(RenderingSurfaceTest, MultisamplingOn3ResolvesIntoTheTargetThenTheSystemBuffer)
{
    if (!Connect(32, 32, 3))
        GTEST_SKIP() << "no OpenGL ES 3 context here: " << Platform::GetGLPlatformError();
    EXPECT_TRUE(supportsMultisampleFramebuffer && supportsDiscardFramebuffer && supportsPackedDepthStencil);
    struct Case
    {
        int targetW;
        bool target;
    } cases[] = {{-1, false}, {16, true}};
    for (const Case& c : cases)
    {
        Build(4, c.targetW, c.targetW);
        ASSERT_NE(S().msaaFB, 0u);
        EXPECT_EQ(S().targetFB != 0, c.target);
        EXPECT_EQ(GetRenderingFramebuffer(S()), S().msaaFB);
        SetBackBufferSurfaces(3, S().vantuColorBuffer, S().vantuDepthBuffer);
        ClearBound(0, 0, 1);
        m_Connection->Present();
        EXPECT_EQ(ReadPixel(S().systemFB, 5, 5), kBlue);
        EXPECT_EQ(ReadPixel(S().systemFB, 30, 30), kBlue);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(RenderingSurfaceTest, ASurfaceWithoutSizeIsReportedAndNeverPresented)
{
    ASSERT_TRUE(Connect(64, 32, 2)) << Platform::GetGLPlatformError();
    m_Connection->view->SetBounds(Platform::Rect());
    Build(0, -1, -1);
    EXPECT_FALSE(m_Connection->IsSurfaceComplete());
    m_Connection->Present();
    EXPECT_EQ(m_Connection->GetPresentCount(), 0u);
    EXPECT_EQ(Layer().GetPresentCount(), 0u);
    // Once the view has a size again the surface is rebuilt and presents.
    m_Connection->view->SetBounds({0, 0, 8, 8});
    Build(0, -1, -1);
    EXPECT_TRUE(m_Connection->IsSurfaceComplete());
    m_Connection->Present();
    EXPECT_EQ(Layer().GetPresentCount(), 1u);
}

TEST_F(RenderingSurfaceTest, DestroyingTwiceAndAZeroSurfaceDeleteNothing)
{
    ASSERT_TRUE(Connect(16, 16, 2)) << Platform::GetGLPlatformError();
    Build(0, 8, 8);
    for (int pass = 0; pass < 2; ++pass)
    {
        DestroySystemBuffers(&S());
        DestroyTargetBuffers(&S());
        DestroyDepthBuffer(&S());
        DestroyEngineBuffers(&S());
    }
    EXPECT_EQ(S().systemFB | S().systemColorRB | S().targetFB | S().targetColorRT | S().depthRB, 0u);
    EXPECT_FALSE(S().vantuColorBuffer.IsValid());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    VantuRenderingSurface zero = {};
    DestroySystemBuffers(&zero);
    DestroyTargetBuffers(&zero);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderingSurfaceTest, ASharedContextKeepsTheAPIAndTheContextGuardRestores)
{
    ASSERT_TRUE(Connect(16, 16, 2)) << Platform::GetGLPlatformError();
    Platform::GLContext* shared = CreateGLESContext(S().context);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetAPI(), S().context->GetAPI());
    EXPECT_EQ(shared->GetSharegroup(), S().context->GetSharegroup());
    {
        ScopedCurrentContext guard(shared);
        EXPECT_EQ(Platform::GLContext::GetCurrentContext(), shared);
    }
    EXPECT_EQ(Platform::GLContext::GetCurrentContext(), S().context);
    delete shared;
    EXPECT_EQ(Platform::GLContext::GetCurrentContext(), S().context);
}

TEST(GLESAPIAllowedTest, ForcedAndDefaultAnswers)
{
    // Without player settings the default "targetGlesGraphics" (1) allows only 2.0.
    EXPECT_TRUE(IsGLESAPIAllowed(2));
    EXPECT_FALSE(IsGLESAPIAllowed(3));
    EXPECT_FALSE(IsGLESAPIAllowed(1));
    SetForcedGLESAPI(3);
    EXPECT_TRUE(IsGLESAPIAllowed(3));
    EXPECT_FALSE(IsGLESAPIAllowed(2));
    SetForcedGLESAPI(0);
}

TEST_F(RenderingSurfaceTest, TheTextureCacheTurnsBGRAFramesIntoRGBATextures)
{
    ASSERT_TRUE(Connect(8, 8, 2)) << Platform::GetGLPlatformError();
    const bool saved = ios50OrLater;
    ios50OrLater = false;
    EXPECT_EQ(CreateCVTextureCache(), nullptr);
    ios50OrLater = true;
    FlushCVTextureCache(nullptr);
    // No main display: the cache has no context to make textures for.
    testing::internal::CaptureStdout();
    EXPECT_EQ(CreateCVTextureCache(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error at CVOpenGLESTextureCacheCreate: -6660");
    DisplayManager::Destroy();
    Platform::GLContext::SetCurrentContext(S().context);

    int32_t status = 0;
    Platform::TextureCacheObject* cacheObject = Platform::TextureCache::Create(S().context, status);
    void* cache = cacheObject;
    EXPECT_EQ(CreateCVTextureFromPixelBuffer(cache, nullptr, 2, 2, GL_BGRA_EXT, GL_RGBA, GL_UNSIGNED_BYTE), nullptr);
    void* buffer = nullptr;
    void* texture = CreateCVTextureAndPixelBuffer(cache, 2, 2, &buffer);
    ASSERT_NE(buffer, nullptr);
    ReleaseCVObject(texture);
    // A frame of blue, green, red, alpha bytes.
    auto* pixels = static_cast<Platform::PixelBuffer*>(static_cast<Platform::TextureCacheObject*>(buffer));
    for (int i = 0; i < 4; ++i)
    {
        uint8_t* p = pixels->GetBaseAddress() + i * 4;
        p[0] = 0x10, p[1] = 0x20, p[2] = 0x30, p[3] = 0xFF;
    }
    texture = CreateCVTextureFromPixelBuffer(cache, buffer, 2, 2, GL_BGRA_EXT, GL_RGBA, GL_UNSIGNED_BYTE);
    ASSERT_NE(texture, nullptr);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GetCVTextureName(texture), 0);
    EXPECT_EQ(ReadPixel(framebuffer, 1, 1), 0xFF102030u);
    glDeleteFramebuffers(1, &framebuffer);
    // A size that is not the buffer's is refused with the message.
    testing::internal::CaptureStdout();
    EXPECT_EQ(CreateCVTextureFromPixelBuffer(cache, buffer, 4, 4, GL_BGRA_EXT, GL_RGBA, GL_UNSIGNED_BYTE), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6661");
    ReleaseCVObject(texture);
    ReleaseCVObject(buffer);
    ReleaseCVObject(cache);
    ios50OrLater = saved;
}
} // namespace

// The platform's engine surfaces handed to a GLES 2.0 device as its back buffer through the
// device's own entry points: the engine reads the back buffer's size from them, so coming back
// from a texture target to the screen draws over the whole screen.
namespace
{
class EngineSurfaceBackBufferTest : public GLES20DeviceTest
{
  protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        m_Previous = GetGfxDevice();
        SetGfxDevice(m_Device.get());
    }
    void TearDown() override
    {
        m_Device->SetBackBufferColorSurface(m_OwnColor);
        m_Device->SetBackBufferDepthSurface(m_OwnDepth);
        SetGfxDevice(m_Previous);
        GLES20DeviceTest::TearDown();
    }
    GfxDevice* m_Previous = nullptr;
    RenderSurfaceHandle m_OwnColor, m_OwnDepth;
};
} // namespace

TEST_F(EngineSurfaceBackBufferTest, BackFromATextureTheScreenIsWholeAgain)
{
    GLint framebuffer = 0, renderbuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &renderbuffer);
    m_OwnColor = m_Device->GetBackBufferColorSurface();
    m_OwnDepth = m_Device->GetBackBufferDepthSurface();
    // What the platform does for its main display without an off-screen target.
    RenderSurfaceHandle color = CreateEngineColorSurface(2, RenderSurfaceHandle(), 0, GLuint(renderbuffer),
                                                         kSize, kSize, true, 1, true);
    RenderSurfaceHandle depth =
        CreateEngineDepthSurface(2, RenderSurfaceHandle(), 0, 0, kSize, kSize, true, 1, true);
    BindEngineSurfacesToFramebuffer(2, color, depth, GLuint(framebuffer));
    SetBackBufferSurfaces(2, color, depth);
    ASSERT_TRUE(color.object->isBackBuffer);
    EXPECT_EQ(color.object->width, kSize);
    EXPECT_EQ(color.object->height, kSize);
    EXPECT_FALSE(depth.object->isColor);

    RenderSurfaceHandle textureColor =
        m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), 8, 8, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle textureDepth = m_Device->CreateRenderDepthSurface(0, 8, 8, 1, kTexDim2D, 2, 0);
    RenderTexture::SetActiveSurfaces(1, &textureColor, textureDepth, nullptr, 0, -1, 0);
    RenderSurfaceHandle back = m_Device->GetBackBufferColorSurface();
    RenderTexture::SetActiveSurfaces(1, &back, m_Device->GetBackBufferDepthSurface(), nullptr, 0, -1, 0);
    int viewport[4] = {};
    m_Device->GetViewport(viewport);
    EXPECT_EQ(viewport[2], kSize);
    EXPECT_EQ(viewport[3], kSize);
    // A full-screen draw reaches the far corner.
    ClearTo(0, 0, 1, 1);
    const float green[4] = {0, 1, 0, 1};
    DrawFullScreen(0, green);
    EXPECT_EQ(Pixel(kSize - 1, kSize - 1), kGreen);

    m_Device->DestroyRenderSurface(textureColor);
    m_Device->DestroyRenderSurface(textureDepth);
    DestroyEngineColorSurface(2, color);
    DestroyEngineDepthSurface(2, depth);
    EXPECT_FALSE(color.IsValid());
}
