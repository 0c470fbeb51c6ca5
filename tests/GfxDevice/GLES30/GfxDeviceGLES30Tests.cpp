// The OpenGL ES 3.0 device on a 3.0 context, drawing with its generated fixed-function
// programs: render targets through its framebuffer cache (render to a texture, then sample it;
// depth; multisampled resolve; surfaces made in place of destroyed ones), screenshots, image
// readback, grabs, pooled immediate-mode geometry, the frame begin and end, and the vertex
// buffers' topology and vertex-colour flag.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GfxDevice/GLES20/GLES20TestFixture.h"
#include "GfxDevice/MeshTestSupport.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GLES/FixedFunctionProgramGLES.h"
#include "Runtime/GfxDevice/GLES/FixedFunctionStateGLES.h"
#include "Runtime/GfxDevice/GLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GLES30/GLES3VBO.h"
#include "Runtime/GfxDevice/GLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/GLES30/RenderSurfaceGLES30.h"
#include "Runtime/GfxDevice/TextureUploadFormats.h"
#include "Runtime/Shaders/Textures/Image.h"

namespace
{
const float kGfxDeviceGLES30Red[4] = {1, 0, 0, 1};
const float kGfxDeviceGLES30Green[4] = {0, 1, 0, 1};
const float kBlue[4] = {0, 0, 1, 1};
constexpr uint32_t kOpaqueRed = RGBA(255, 0, 0, 255);
constexpr uint32_t kOpaqueGreen = RGBA(0, 255, 0, 255);
constexpr uint32_t kOpaqueBlue = RGBA(0, 0, 255, 255);
constexpr uint32_t kOpaqueBlack = RGBA(0, 0, 0, 255);

// An image view over test memory (the image library itself is not linked here).
struct TestImage : ImageReference
{
    TestImage(int width, int height, int rowBytes, int format, uint8_t* pixels)
    {
        m_Format = format;
        m_Width = width;
        m_Height = height;
        m_RowBytes = rowBytes;
        m_Image = pixels;
    }
};

// The accessor the textures install in the player: read-backs reach an image's pixels through it.
bool AccessImagePixels(ImageReference& image, ImagePixels& out)
{
    out = {image.GetFormat(), image.GetWidth(), image.GetHeight(), image.GetRowBytes(), image.GetImageData()};
    return out.pixels != nullptr;
}

struct ScopedImagePixelsAccessor
{
    ScopedImagePixelsAccessor() : previous(GetImagePixelsAccessor())
    {
        SetImagePixelsAccessor(&AccessImagePixels);
    }
    ~ScopedImagePixelsAccessor() { SetImagePixelsAccessor(previous); }
    ImagePixelsAccessor previous;
};

bool IsES3Context()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version && std::string(version).find("OpenGL ES 3") != std::string::npos;
}

class GfxDeviceGLES30Test : public GLES20DeviceTest
{
  protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        if (!IsES3Context())
            GTEST_SKIP() << "needs an OpenGL ES 3.0 context";
        ASSERT_EQ(m_Device->GetRenderer(), kGfxRendererOpenGLES30);
        // Deliberately no active device: the device's generated programs must draw on their own.
        GLint samples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &samples);
        GetGraphicsCaps().gles.maxSamples = samples;
        ResetVertexArraysGLES3();
        ClearTo(0, 0, 0, 1);
    }

    void TearDown() override
    {
        if (IsES3Context())
        {
            Device().SetRenderTargets(1, nullptr, RenderSurfaceHandle(), 0, 0);
            for (RenderSurfaceHandle& surface : m_Surfaces)
                m_Device->DestroyRenderSurface(surface);
            for (TextureID texture : m_Textures)
                m_Device->DeleteTexture(texture);
            ResetVertexArraysGLES3();
        }
        GLES20DeviceTest::TearDown();
    }

    GfxThreadableDevice* MakeDevice() override { return static_cast<GfxThreadableDevice*>(CreateGfxDeviceGLES()); }
    GfxDeviceGLES30& Device() { return static_cast<GfxDeviceGLES30&>(*m_Device); }

    RenderSurfaceHandle Keep(RenderSurfaceHandle surface)
    {
        m_Surfaces.push_back(surface);
        return surface;
    }

    TextureID NewTexture()
    {
        m_Textures.push_back(m_Device->CreateTextureID());
        return m_Textures.back();
    }

    // A colour target: a texture when texture is given and samples is 1, else a renderbuffer.
    RenderSurfaceHandle Color(int size, int samples, TextureID texture, int format = 0)
    {
        return Keep(
            m_Device->CreateRenderColorSurface(texture, size, size, samples, 0, kTexDim2D, format, 0));
    }

    RenderSurfaceHandle Depth(int size, int samples)
    {
        return Keep(m_Device->CreateRenderDepthSurface(0, size, size, samples, kTexDim2D, 2, 0));
    }

    void Target(RenderSurfaceHandle color, RenderSurfaceHandle depth)
    {
        m_Device->SetRenderTargets(1, &color, depth, 0, 0);
    }

    void BackBuffer() { m_Device->SetRenderTargets(1, nullptr, RenderSurfaceHandle(), 0, 0); }

    // Draws the texture over the whole back buffer, one pixel per texel, and reads it back.
    std::vector<uint32_t> SampleTexture(TextureID texture, int width, int height)
    {
        BackBuffer();
        glViewport(0, 0, width, height);
        glBindVertexArray(0);
        ResetVertexArraysGLES3();
        DrawTextureOverViewport(GLuint(LookupTextureIDMap(texture)), TestSampling::kNearest);
        std::vector<uint32_t> pixels = ReadTestPixels(width, height);
        m_Device->InvalidateState();
        m_Device->SetViewport(0, 0, kSize, kSize);
        return pixels;
    }

    std::vector<RenderSurfaceHandle> m_Surfaces;
    std::vector<TextureID> m_Textures;
};

TEST_F(GfxDeviceGLES30Test, GeneratedProgramsRenderIntoATextureWithDepthThatIsThenSampled)
{
    const TextureID texture = NewTexture();
    RenderSurfaceHandle color = Color(16, 1, texture);
    RenderSurfaceHandle depth = Depth(16, 1);
    m_Device->ResetFrameStats();
    Target(color, depth);
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0).object, color.object);
    EXPECT_EQ(m_Device->GetActiveRenderDepthSurface().object, depth.object);
    m_Device->SetViewport(0, 0, 16, 16);
    ClearTo(0, 0, 1, 1);
    GfxDepthState less;
    less.depthFunc = kFuncLess;
    m_Device->SetDepthState(m_Device->CreateDepthState(less));
    DrawTriangle(-1, -1, 1, -1, 1, 1, -0.5f, kGfxDeviceGLES30Red); // lower-right half, nearer
    DrawFullScreen(0.5f, kGfxDeviceGLES30Green);
    Target(color, depth); // already current: no change
    BackBuffer();
    BackBuffer(); // already current: no change
    EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().renderTargetChanges, 2);
    // The default framebuffer holds none of the device's surfaces.
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0).object, nullptr);
    EXPECT_EQ(m_Device->GetActiveRenderDepthSurface().object, nullptr);

    const std::vector<uint32_t> pixels = SampleTexture(texture, 16, 16);
    EXPECT_EQ(pixels[1 * 16 + 14], kOpaqueRed) << "the nearer triangle kept its pixels";
    EXPECT_EQ(pixels[14 * 16 + 1], kOpaqueGreen);
}

TEST_F(GfxDeviceGLES30Test, MultisampledTargetsResolveAndScreenshotResolved)
{
    if (GetGraphicsCaps().gles.maxSamples < 4)
        GTEST_SKIP() << "no 4x multisampling";
    RenderSurfaceHandle samples4 = Color(16, 4, 0);
    const TextureID resolved = NewTexture();
    RenderSurfaceHandle single = Color(16, 1, resolved);
    Target(samples4, Depth(16, 4));
    m_Device->SetViewport(0, 0, 16, 16);
    ClearTo(0, 0, 1, 1);
    DrawTriangle(-1, -1, 1, -1, 1, 1, 0, kGfxDeviceGLES30Green);

    std::vector<uint32_t> shot(16 * 16);
    ASSERT_TRUE(m_Device->CaptureScreenshot(0, 0, 16, 16, reinterpret_cast<uint8_t*>(shot.data())));
    EXPECT_EQ(shot[1 * 16 + 14], kOpaqueGreen);
    EXPECT_EQ(shot[14 * 16 + 1], kOpaqueBlue);
    const uint32_t edge = shot[8 * 16 + 8];
    EXPECT_TRUE(((edge >> 8) & 255) > 0 && ((edge >> 16) & 255) > 0) << "an edge pixel mixes its samples";

    // Every rectangle resolves through one temporary the size of the target: reading regions of
    // changing size must not add a cached buffer per size.
    const size_t framebuffers = GetFramebufferCacheGLES30().GetFramebufferCount();
    const struct
    {
        int x, y, width, height;
    } regions[] = {{0, 0, 4, 4}, {2, 12, 3, 2}, {12, 0, 4, 5}, {0, 0, 8, 16}};
    for (const auto& region : regions)
    {
        std::vector<uint32_t> part(size_t(region.width) * region.height);
        ASSERT_TRUE(m_Device->CaptureScreenshot(region.x, region.y, region.width, region.height,
                                                reinterpret_cast<uint8_t*>(part.data())));
        for (int row = 0; row < region.height; ++row)
            for (int column = 0; column < region.width; ++column)
                EXPECT_EQ(part[size_t(row) * region.width + column],
                          shot[size_t(region.y + row) * 16 + region.x + column])
                    << "region at " << region.x << "," << region.y << " pixel " << column << "," << row;
    }
    EXPECT_EQ(GetFramebufferCacheGLES30().GetFramebufferCount(), framebuffers);

    m_Device->ResolveColorSurface(samples4, single);
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0).object, samples4.object) << "the target stays current";
    const std::vector<uint32_t> pixels = SampleTexture(resolved, 16, 16);
    EXPECT_EQ(pixels[1 * 16 + 14], kOpaqueGreen);
    EXPECT_EQ(pixels[14 * 16 + 1], kOpaqueBlue);
}

TEST_F(GfxDeviceGLES30Test, ScreenshotsAndReadbackFromTheBackBufferAndIncompatibleTargets)
{
    ClearTo(1, 0, 0, 1);
    DrawTriangle(-1, -1, 1, -1, 1, 1, 0, kBlue); // lower-right half
    std::vector<uint32_t> shot(4 * 2);
    ASSERT_TRUE(m_Device->CaptureScreenshot(26, 2, 4, 2, reinterpret_cast<uint8_t*>(shot.data())));
    for (uint32_t pixel : shot)
        EXPECT_EQ(pixel, kOpaqueBlue);
    // A rectangle starting left of the window reads what lies inside it.
    ASSERT_TRUE(m_Device->CaptureScreenshot(-2, 28, 4, 1, reinterpret_cast<uint8_t*>(shot.data())));
    EXPECT_EQ(shot[2], kOpaqueRed);
    EXPECT_EQ(shot[3], kOpaqueRed);

    // RGBA32 with whole rows: read in place at the destination row.
    const ScopedImagePixelsAccessor accessor;
    std::vector<uint8_t> rgba(8 * 4 * 4, 0xEE);
    TestImage straight(8, 4, 8 * 4, 4, rgba.data());
    ASSERT_TRUE(m_Device->ReadbackImage(straight, 0, 28, 8, 2, 0, 1));
    uint32_t first;
    std::memcpy(&first, &rgba[1 * 32], 4);
    EXPECT_EQ(first, kOpaqueRed);
    EXPECT_EQ(rgba[0], 0xEE) << "row 0 untouched";
    EXPECT_EQ(rgba[3 * 32], 0xEE) << "row 3 untouched";

    // RGB24 at an offset: converted from RGBA.
    std::vector<uint8_t> rgb(6 * 3 * 3, 0x11);
    TestImage converted(6, 3, 6 * 3, 3, rgb.data());
    ASSERT_TRUE(m_Device->ReadbackImage(converted, 28, 0, 2, 2, 3, 1));
    const uint8_t* p = &rgb[1 * 18 + 3 * 3];
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(rgb[1 * 18 + 2 * 3], 0x11) << "left of the region untouched";
    EXPECT_FALSE(m_Device->ReadbackImage(converted, 0, 0, 4, 4, 3, 1))
        << "a region past the image is refused";

    // A half-float target cannot be read as bytes.
    if (GetGraphicsCaps().supportsRenderTextureFormat[2])
    {
        Target(Color(8, 1, NewTexture(), 2), RenderSurfaceHandle());
        m_Log.Clear();
        EXPECT_FALSE(m_Device->CaptureScreenshot(0, 0, 4, 4, reinterpret_cast<uint8_t*>(shot.data())));
        EXPECT_TRUE(m_Log.Saw("Active FBO is not compatible with screenshots"));
        m_Log.Clear();
    }
}

TEST_F(GfxDeviceGLES30Test, GrabsCopyTheBackBufferAndTargetsIntoTextures)
{
    ClearTo(0, 1, 0, 1);
    DrawTriangle(-1, -1, 1, -1, 1, 1, 0, kGfxDeviceGLES30Red); // lower-right half of the back buffer
    // From the back buffer at the origin: copied straight into the texture.
    const TextureID direct = NewTexture();
    RenderSurfaceHandle directSurface = Color(8, 1, direct);
    m_Device->GrabIntoRenderTexture(directSurface, RenderSurfaceHandle(), 24, 0, 8, 8);
    EXPECT_EQ(SampleTexture(direct, 8, 8)[2 * 8 + 6], kOpaqueRed);

    // From a render target at an offset: through a copy of the source.
    RenderSurfaceHandle source = Color(16, 1, NewTexture());
    Target(source, RenderSurfaceHandle());
    m_Device->SetViewport(0, 0, 16, 16);
    ClearTo(0, 0, 1, 1);
    DrawTriangle(-1, -1, 1, -1, 1, 1, 0, kGfxDeviceGLES30Green);
    const TextureID offset = NewTexture();
    m_Device->GrabIntoRenderTexture(Color(8, 1, offset), RenderSurfaceHandle(), 4, 4, 8, 8);
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0).object, source.object);
    const std::vector<uint32_t> grabbed = SampleTexture(offset, 8, 8);
    EXPECT_EQ(grabbed[1 * 8 + 6], kOpaqueGreen) << "source 10,5";
    EXPECT_EQ(grabbed[6 * 8 + 1], kOpaqueBlue) << "source 5,10";

    if (GetGraphicsCaps().gles.maxSamples >= 4)
    {
        RenderSurfaceHandle multisampled = Color(8, 4, 0);
        m_Log.Clear();
        m_Device->GrabIntoRenderTexture(multisampled, RenderSurfaceHandle(), 0, 0, 8, 8);
        EXPECT_TRUE(m_Log.Saw("GrabIntoRenderTexture(): Grabbing to MSAA RenderSurfaces is not supported"));
        m_Log.Clear();
        // A multisampled source is resolved on the way.
        Target(multisampled, RenderSurfaceHandle());
        m_Device->SetViewport(0, 0, 8, 8);
        ClearTo(1, 0, 0, 1);
        const TextureID fromSamples = NewTexture();
        m_Device->GrabIntoRenderTexture(Color(8, 1, fromSamples), RenderSurfaceHandle(), 0, 0, 8, 8);
        EXPECT_EQ(SampleTexture(fromSamples, 8, 8)[27], kOpaqueRed);
    }
}

TEST_F(GfxDeviceGLES30Test, ASurfaceMadeInPlaceOfADestroyedCurrentOneDrawsIntoItsOwnFramebuffer)
{
    const float* colors[3] = {kGfxDeviceGLES30Red, kGfxDeviceGLES30Green, kBlue};
    const uint32_t expected[3] = {kOpaqueRed, kOpaqueGreen, kOpaqueBlue};
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        const int size = 8 + 4 * round; // a resize
        const TextureID texture = NewTexture();
        RenderSurfaceHandle color =
            m_Device->CreateRenderColorSurface(texture, size, size, 1, 0, kTexDim2D, 0, 0);
        RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(0, size, size, 1, kTexDim2D, 2, 0);
        Target(color, depth);
        m_Device->SetViewport(0, 0, size, size);
        ClearTo(0, 0, 0, 1);
        DrawFullScreen(0, colors[round]);
        const std::vector<uint32_t> pixels = SampleTexture(texture, size, size);
        EXPECT_EQ(pixels[size_t(size * size - 1)], expected[round]);
        Target(color, depth);
        // Destroyed while current: drawing falls back to the back buffer, never to a stale name.
        m_Device->DestroyRenderSurface(color);
        m_Device->DestroyRenderSurface(depth);
        EXPECT_EQ(color.object, nullptr);
        EXPECT_EQ(Device().GetCurrentFramebuffer(), nullptr);
        EXPECT_EQ(GetFramebufferCacheGLES30().GetFramebufferCount(), 0u);
    }
    ClearTo(0, 0, 0, 1);
    EXPECT_EQ(Pixel(1, 1), kOpaqueBlack);
}

TEST_F(GfxDeviceGLES30Test, DepthResolvedIntoAnotherSurfaceKeepsHidingWhatIsBehind)
{
    GfxDepthState less;
    less.depthFunc = kFuncLess;
    RenderSurfaceHandle sceneDepth = Depth(16, 1);
    Target(Color(16, 1, NewTexture()), sceneDepth);
    m_Device->SetViewport(0, 0, 16, 16);
    ClearTo(0, 0, 0, 1);
    m_Device->SetDepthState(m_Device->CreateDepthState(less));
    DrawTriangle(-1, -1, 1, -1, 1, 1, -0.5f, kGfxDeviceGLES30Red); // near depth in the lower-right half

    const TextureID texture = NewTexture();
    RenderSurfaceHandle color = Color(16, 1, texture);
    RenderSurfaceHandle copyDepth = Depth(16, 1);
    m_Device->ResolveDepthIntoTexture(color, copyDepth);
    Target(color, copyDepth);
    const float blue[4] = {0, 0, 1, 1};
    m_Device->Clear(kGfxClearColor, blue, 1.0f, 0); // the copied depth stays
    DrawFullScreen(0.5f, kGfxDeviceGLES30Green);
    const std::vector<uint32_t> pixels = SampleTexture(texture, 16, 16);
    EXPECT_EQ(pixels[1 * 16 + 14], kOpaqueBlue) << "hidden by the copied depth";
    EXPECT_EQ(pixels[14 * 16 + 1], kOpaqueGreen);

    m_Log.Clear();
    m_Device->ResolveDepthIntoTexture(color, copyDepth); // the back buffer is current
    EXPECT_TRUE(m_Log.Saw("ResolveDepthIntoTexture needs a render texture"));
    m_Log.Clear();
}

TEST_F(GfxDeviceGLES30Test, AReloadForgetsFramebuffersWithoutDeletingTheirNames)
{
    Target(Color(8, 1, NewTexture()), Depth(8, 1));
    const GLuint old = Device().GetCurrentFramebuffer()->name;
    m_Device->ReloadResources(); // as after a lost context: the names may belong to new objects
    EXPECT_EQ(Device().GetCurrentFramebuffer(), nullptr);
    EXPECT_EQ(GetFramebufferCacheGLES30().GetFramebufferCount(), 0u);
    EXPECT_TRUE(glIsFramebuffer(old)) << "forgotten, not deleted";
    glDeleteFramebuffers(1, &old);
    BackBuffer();
    const TextureID texture = NewTexture();
    Target(Color(8, 1, texture), RenderSurfaceHandle());
    m_Device->SetViewport(0, 0, 8, 8);
    DrawFullScreen(0, kGfxDeviceGLES30Green);
    EXPECT_EQ(SampleTexture(texture, 8, 8)[27], kOpaqueGreen);
}

// A colour surface is made whatever its format: one the capabilities leave unset (10) gets the
// table's storage, a depth format sent down the colour path (1, 3) none. A framebuffer that cannot
// be drawn into (that one, or a single-sample colour with a multisampled depth) is reported when
// made and bound all the same, so a clear meant for it never reaches the previous target.
TEST_F(GfxDeviceGLES30Test, ColourSurfacesOfAnyFormatAreMadeAndIncompleteFramebuffersStillBound)
{
    ASSERT_FALSE(GetGraphicsCaps().supportsRenderTextureFormat[10]);
    struct Case
    {
        int format, samples;
        bool texture;
        int depthSamples; // 0: no depth
        bool complete;
    };
    std::vector<Case> cases;
    if (GetGraphicsCaps().gles.maxSamples >= 4)
        cases.push_back({0, 1, true, 4, false});
    cases.insert(
        cases.end(),
        {{10, 1, true, 0, true}, {10, 4, false, 0, true}, {1, 1, true, 0, false}, {3, 4, false, 0, false}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << ", depth samples " << c.depthSamples);
        BackBuffer();
        ClearTo(0, 0, 1, 1);
        m_Log.Clear();
        RenderSurfaceHandle color = Color(8, c.samples, c.texture ? NewTexture() : 0, c.format);
        ASSERT_TRUE(color.IsValid());
        Target(color, c.depthSamples ? Depth(8, c.depthSamples) : RenderSurfaceHandle());
        EXPECT_EQ(m_Log.Saw("Framebuffer is not complete: "), !c.complete);
        ASSERT_NE(Device().GetCurrentFramebuffer(), nullptr);
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(GLuint(bound), Device().GetCurrentFramebuffer()->name);
        ClearTo(1, 0, 0, 1);
        while (glGetError() != GL_NO_ERROR)
        {
        }
        BackBuffer();
        EXPECT_EQ(Pixel(0, 0), kOpaqueBlue);
    }
    // Storage of format 0 and draws into incomplete framebuffers raise GL errors, as expected here.
    m_Log.Clear();
    // A placeholder stands for a colour that needs no storage, whatever its format.
    EXPECT_TRUE(Keep(m_Device->CreateRenderColorSurface(0, 8, 8, 1, 0, kTexDim2D, 1, 0x40)).IsValid());
}

TEST_F(GfxDeviceGLES30Test, ClearsAndDiscardsOfDepthOnlyTargets)
{
    RenderSurfaceHandle depth = Depth(8, 1);
    RenderSurfaceHandle none = Keep(m_Device->CreateRenderColorSurface(0, 8, 8, 1, 0, kTexDim2D, 0, 0x40));
    Target(none, depth);
    ASSERT_NE(Device().GetCurrentFramebuffer(), nullptr);
    ClearTo(1, 1, 1, 1); // the colour bit is dropped: no error for a framebuffer without colour
    GfxBlendState blend;
    m_Device->SetBlendState(m_Device->CreateBlendState(blend), 0);
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_FALSE(mask[0]) << "no colour attachment: the colour mask is off";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // A discard of a surface not attached now waits for the next bind of it.
    RenderSurfaceHandle other = Color(8, 1, NewTexture());
    m_Device->DiscardContents(other);
    EXPECT_EQ(static_cast<RenderSurfaceGLES30*>(other.object)->pending, 1u);
    Target(other, RenderSurfaceHandle());
    EXPECT_EQ(static_cast<RenderSurfaceGLES30*>(other.object)->pending, 0u);
    m_Device->DiscardContents(other); // attached: invalidated at once
    EXPECT_EQ(static_cast<RenderSurfaceGLES30*>(other.object)->pending, 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The platform's surfaces of the default framebuffer, installed as the device's back buffer: a
// discard of either waits for the next bind of that framebuffer, which invalidates them.
TEST_F(GfxDeviceGLES30Test, ADiscardOfThePlatformsBackBufferWaitsForTheDefaultFramebuffersNextBind)
{
    // The platform wraps its buffers with the device installed, and takes both away again.
    struct Installed
    {
        explicit Installed(GfxDevice& device)
            : device(device), previous(GetGfxDevice()), color(device.GetBackBufferColorSurface()),
              depth(device.GetBackBufferDepthSurface())
        {
            SetGfxDevice(&device);
            glGenRenderbuffers(2, renderbuffers);
        }
        ~Installed()
        {
            device.SetBackBufferColorSurface(color);
            device.SetBackBufferDepthSurface(depth);
            for (RenderSurfaceHandle* surface : {&platformColor, &platformDepth})
                if (surface->IsValid())
                    DestroyExternalSurfaceGLES30(*surface);
            glDeleteRenderbuffers(2, renderbuffers);
            SetGfxDevice(previous);
        }
        GfxDevice& device;
        GfxDevice* previous;
        RenderSurfaceHandle color, depth, platformColor, platformDepth;
        GLuint renderbuffers[2] = {0, 0};
    } installed(*m_Device);
    glBindRenderbuffer(GL_RENDERBUFFER, installed.renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 16, 16);
    glBindRenderbuffer(GL_RENDERBUFFER, installed.renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, 16, 16);
    RenderSurfaceHandle& color = installed.platformColor;
    RenderSurfaceHandle& depth = installed.platformDepth;
    color = CreateExternalColorSurfaceGLES30(RenderSurfaceHandle(), 0, installed.renderbuffers[0], 16, 16, true, 1,
                                             true);
    depth = CreateExternalDepthSurfaceGLES30(RenderSurfaceHandle(), 0, installed.renderbuffers[1], 16, 16, true, 1,
                                             true);
    ASSERT_TRUE(color.IsValid() && depth.IsValid());
    m_Device->SetBackBufferColorSurface(color);
    m_Device->SetBackBufferDepthSurface(depth);
    SetDefaultFramebufferGLES30(color, depth);
    m_Device->SetRenderTargets(1, &color, depth, 0, -1);
    ASSERT_EQ(Device().GetCurrentFramebuffer(), nullptr) << "the default framebuffer is current";

    m_Device->DiscardContents(color);
    m_Device->DiscardContents(depth);
    EXPECT_EQ(static_cast<RenderSurfaceGLES30*>(color.object)->pending, 1u);
    EXPECT_EQ(static_cast<RenderSurfaceGLES30*>(depth.object)->pending, 1u);
    Target(Color(8, 1, NewTexture()), RenderSurfaceHandle());
    EXPECT_EQ(static_cast<RenderSurfaceGLES30*>(color.object)->pending, 1u) << "not bound yet";
    BackBuffer();
    EXPECT_EQ(static_cast<RenderSurfaceGLES30*>(color.object)->pending, 0u);
    EXPECT_EQ(static_cast<RenderSurfaceGLES30*>(depth.object)->pending, 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The device's own back-buffer records are never bound and take no discard.
    m_Device->DiscardContents(installed.color);
    m_Device->DiscardContents(installed.depth);
    EXPECT_EQ(static_cast<RenderSurfaceGLES30*>(installed.color.object)->pending, 0u);
}

TEST_F(GfxDeviceGLES30Test, ImmediateQuadsDrawFromPooledBuffersAndFlushAtTheLimit)
{
    for (int quads : {1, 511, 512})
    {
        SCOPED_TRACE(quads);
        ClearTo(0, 0, 0, 1);
        m_Device->ResetFrameStats();
        m_Device->ImmediateBegin(kPrimitiveQuads);
        for (int q = 0; q < quads; ++q)
        {
            // The last quad alone covers the right half, the others the left.
            const bool last = q == quads - 1;
            const float x0 = last ? 0.0f : -1.0f, x1 = last ? 1.0f : 0.0f;
            m_Device->ImmediateColor(last ? 0.0f : 1.0f, last ? 1.0f : 0.0f, 0, 1);
            m_Device->ImmediateVertex(x0, -1, 0);
            m_Device->ImmediateVertex(x1, -1, 0);
            m_Device->ImmediateVertex(x1, 1, 0);
            m_Device->ImmediateVertex(x0, 1, 0);
        }
        m_Device->ImmediateEnd();
        EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().calls, quads == 512 ? 2 : 1);
        EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().triangles, quads * 2);
        EXPECT_EQ(Pixel(24, 16), kOpaqueGreen);
        EXPECT_EQ(Pixel(4, 16), quads == 1 ? kOpaqueBlack : kOpaqueRed);
    }
    m_Device->ImmediateBegin(kPrimitiveLines);
    m_Device->ImmediateEnd(); // empty: nothing drawn
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GfxDeviceGLES30Test, FramesClearNewTargetsDiscardDepthAndAdvanceThePool)
{
    ClearTo(1, 1, 1, 1);
    m_Device->SetViewport(4, 4, 8, 8);
    m_Device->SetScissorRect(4, 4, 8, 8);
    GetGraphicsCaps().clearNewRenderTargets = true;
    const uint32_t frame = GetDataBufferPoolGLES30().GetFrame();
    m_Device->BeginFrame();
    EXPECT_TRUE(m_Device->IsInsideFrame());
    EXPECT_EQ(Pixel(0, 0), kOpaqueBlack) << "the whole back buffer, past viewport and scissor";
    int viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 4);
    EXPECT_EQ(viewport[2], 8);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    m_Device->EndFrame();
    EXPECT_FALSE(m_Device->IsInsideFrame());
    EXPECT_EQ(GetDataBufferPoolGLES30().GetFrame(), frame + 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    m_Device->DisableScissor();
}

TEST_F(GfxDeviceGLES30Test, BuffersTellTheGeneratedProgramsWhetherColoursComePerVertex)
{
    const uint32_t red = RGBA(255, 0, 0, 255);
    const std::vector<MeshVertex> vertices = {
        {{-1, -1, 0}, red}, {{1, -1, 0}, red}, {{1, 1, 0}, red}, {{-1, 1, 0}, red}};
    std::unique_ptr<VBO> vbo(m_Device->CreateVBO());
    ASSERT_NE(vbo, nullptr);
    vbo->SetVertexData(MeshData(vertices));
    const std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3};
    IndexBufferData index;
    index.indices = indices.data();
    index.count = int(indices.size());
    vbo->SetIndexData(index);
    m_Device->SetColor(kBlue);
    // Uploading and setting up a texture makes no texture stage: the draws below sample nothing.
    const uint8_t black[4] = {0, 0, 0, 255};
    const TextureID texture = NewTexture();
    m_Device->UploadTexture2D(texture, kTexDim2D, black, 4, 1, 1, 4, 1, 0);
    m_Device->SetTextureParams(texture, kTexDim2D, 0, 1, 1, false, 0);

    struct Case
    {
        bool colorChannel;
        uint32_t expected;
    };
    for (const Case& c : {Case{true, red}, Case{false, kOpaqueBlue}})
    {
        SCOPED_TRACE(c.colorChannel);
        ClearTo(0, 0, 0, 1);
        ChannelAssigns assigns;
        assigns.Bind(kShaderChannelVertex, kVertexCompVertex);
        if (c.colorChannel)
            assigns.Bind(kShaderChannelColor, kVertexCompColor);
        vbo->Draw(assigns, 0, 6, kPrimitiveTriangles, 0, 4);
        EXPECT_EQ(GetHasVertexColors(), c.colorChannel);
        EXPECT_EQ(Pixel(16, 16), c.expected);
    }
    // A chunk without colours drawn by a pass that routes them: the device's colour, not black.
    DynamicVBO& dynamic = m_Device->GetDynamicVBO();
    void* chunkVertices = nullptr;
    void* chunkIndices = nullptr;
    ASSERT_TRUE(dynamic.AcquireChunk(1u << kShaderChannelVertex, 4, 6, kDrawIndexedTriangles, &chunkVertices,
                                     &chunkIndices));
    for (int i = 0; i < 4; ++i)
        std::memcpy(static_cast<float*>(chunkVertices) + i * 3, vertices[size_t(i)].position, 12);
    std::memcpy(chunkIndices, indices.data(), 12);
    dynamic.CommitChunk(4, 6);
    ClearTo(0, 0, 0, 1);
    dynamic.DrawChunk(PositionAndColor());
    EXPECT_FALSE(GetHasVertexColors());
    EXPECT_EQ(Pixel(16, 16), kOpaqueBlue);
    // A point list sets the points topology for the generated program.
    ChannelAssigns positions;
    positions.Bind(kShaderChannelVertex, kVertexCompVertex);
    vbo->Draw(positions, 0, 6, kPrimitivePoints, 0, 4);
    EXPECT_EQ(GetCurrentDeviceStateGLES()->primitiveType, int(kPrimitivePoints));
    m_Device->DeleteVBO(vbo.release());
}
} // namespace

TEST_F(GfxDeviceGLES30Test, AStencilTestWithADisabledComparisonPassesNothing)
{
    // The 2.0 device lets everything through here; this device compares as never.
    GfxStencilState never;
    never.stencilEnable = 1;
    never.stencilFuncFront = never.stencilFuncBack = kFuncDisabled;
    m_Device->SetStencilState(m_Device->CreateStencilState(never), 0);
    DrawFullScreen(0, kGfxDeviceGLES30Red);
    EXPECT_EQ(Pixel(16, 16), kOpaqueBlack);
    GLint front = 0, back = 0;
    glGetIntegerv(GL_STENCIL_FUNC, &front);
    glGetIntegerv(GL_STENCIL_BACK_FUNC, &back);
    EXPECT_EQ(front, GL_NEVER);
    EXPECT_EQ(back, GL_NEVER);

    // A disabled depth comparison still turns the depth test off and draws.
    GfxStencilState off;
    m_Device->SetStencilState(m_Device->CreateStencilState(off), 0);
    GfxDepthState noDepth;
    noDepth.depthFunc = kFuncDisabled;
    m_Device->SetDepthState(m_Device->CreateDepthState(noDepth));
    DrawFullScreen(0, kGfxDeviceGLES30Green);
    EXPECT_EQ(Pixel(16, 16), kOpaqueGreen);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(GfxDeviceGLES30Test, APluginEventEndsWithTheCachedStateForgotten)
{
    const DeviceBlendState* opaque = m_Device->CreateBlendState(GfxBlendState());
    m_Device->SetBlendState(opaque, 0);
    m_Device->BeginPluginEvent();
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE); // a plugin changes GL behind the device
    m_Device->EndPluginEvent();
    // The same state again is sent again, colour mask included.
    m_Device->SetBlendState(opaque, 0);
    DrawFullScreen(0, kGfxDeviceGLES30Red);
    EXPECT_EQ(Pixel(16, 16), kOpaqueRed);

    // Attribute arrays switched off by a plugin are switched on again for the next draw.
    m_Device->BeginPluginEvent();
    for (GLuint location = 0; location < 8; ++location)
        glDisableVertexAttribArray(location);
    m_Device->EndPluginEvent();
    ClearTo(0, 0, 0, 1);
    DrawFullScreen(0, kGfxDeviceGLES30Green);
    EXPECT_EQ(Pixel(16, 16), kOpaqueGreen);
}

// The device's supporting functions: the unit and program reach GL only when they change (GL
// changed behind the cache stays as it is), the front face follows both flips, the generated
// programs are deleted and made again on the next draw, and a reset forgets every cached value.
TEST_F(GfxDeviceGLES30Test, SupportingFunctionsSendOnlyChangesAndResetTheBlock)
{
    auto integer = [](GLenum name)
    {
        GLint value = -1;
        glGetIntegerv(name, &value);
        return value;
    };
    Device().SetActiveTextureUnit(3);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
    glActiveTexture(GL_TEXTURE0);
    Device().SetActiveTextureUnit(3);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0) << "the cached unit is not sent again";

    UseProgramGLES30(m_Program);
    EXPECT_EQ(GLuint(integer(GL_CURRENT_PROGRAM)), m_Program);
    glUseProgram(0);
    UseProgramGLES30(m_Program);
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0) << "the cached program is not sent again";

    m_Device->SetFrontFaceFlip(true);
    glFrontFace(GL_CW);
    ApplyFrontFaceGLES30(Device().GetDeviceState());
    EXPECT_EQ(integer(GL_FRONT_FACE), GL_CCW) << "one flip";
    m_Device->SetNormalizationAndWinding(0, true);
    ApplyFrontFaceGLES30(Device().GetDeviceState());
    EXPECT_EQ(integer(GL_FRONT_FACE), GL_CW) << "both flips";
    m_Device->SetFrontFaceFlip(false);
    m_Device->SetNormalizationAndWinding(0, false);

    DrawFullScreen(0, kGfxDeviceGLES30Green);
    EXPECT_GT(GetFixedFunctionProgramCache(300).GetProgramCount(), 0u);
    ClearFixedFunctionProgramCacheGLES30();
    EXPECT_EQ(GetFixedFunctionProgramCache(300).GetProgramCount(), 0u);
    EXPECT_EQ(GetFixedFunctionProgramCache(300).GetVertexShaderCount(), 0u);
    EXPECT_EQ(GetFixedFunctionProgramCache(300).GetFragmentShaderCount(), 0u);
    DrawFullScreen(0, kGfxDeviceGLES30Red);
    EXPECT_EQ(Pixel(16, 16), kOpaqueRed);

    DeviceStateGLES30 block;
    block.activeTextureUnit = 5;
    block.alphaRef = 0.5f;
    block.hasVertexColors = false;
    block.frontFaceFlip = true;
    DataBufferPoolGLES30& pool = GetDataBufferPoolGLES30();
    block.currentUniformBuffer = pool.AcquireBuffer(64, kDynamicUniform);
    const size_t pooled = pool.GetPendingCount() + pool.GetFreeCount(kDynamicUniform);
    glEnableVertexAttribArray(2);
    ResetDeviceStateGLES30(block);
    EXPECT_EQ(block.currentUniformBuffer, nullptr);
    EXPECT_EQ(pool.GetPendingCount() + pool.GetFreeCount(kDynamicUniform), pooled + 1)
        << "the uniform data buffer went back to the pool";
    EXPECT_EQ(block.activeTextureUnit, -1);
    EXPECT_EQ(block.alphaRef, -1.0f);
    EXPECT_TRUE(block.hasVertexColors);
    EXPECT_EQ(integer(GL_FRONT_FACE), GL_CCW) << "the block's front face was applied";
    GLint enabled = GL_TRUE;
    glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_FALSE);
    m_Device->InvalidateState();
}

// Volumes have a target on this device: their sampling parameters reach them as a 2D texture's do.
TEST_F(GfxDeviceGLES30Test, TextureParametersReachVolumesAndCubes)
{
    struct Case
    {
        TextureDimension dimension;
        GLenum target;
        GLenum binding;
    };
    const uint8_t texels[6 * 4 * 4] = {};
    for (const Case& c : {Case{kTexDim3D, GL_TEXTURE_3D, GL_TEXTURE_BINDING_3D},
                          Case{kTexDimCUBE, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BINDING_CUBE_MAP},
                          Case{kTexDim2D, GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D}})
    {
        SCOPED_TRACE(int(c.dimension));
        const TextureID texture = NewTexture();
        if (c.dimension == kTexDim3D)
            m_Device->UploadTexture3D(texture, texels, 2, 2, 2, 4, 1, 0);
        else if (c.dimension == kTexDimCUBE)
            m_Device->UploadTextureCube(texture, texels, 16, 2, 4, 1, 0);
        else
            m_Device->UploadTexture2D(texture, kTexDim2D, texels, 16, 2, 2, 4, 1, 0);
        m_Device->SetTextureParams(texture, c.dimension, 0, 1, 1, false, 0);
        // The texture stays bound on unit 0.
        glActiveTexture(GL_TEXTURE0);
        GLint bound = 0, wrap = 0, magFilter = 0;
        glGetIntegerv(c.binding, &bound);
        EXPECT_EQ(GLuint(bound), GLuint(LookupTextureIDMap(texture)));
        glGetTexParameteriv(c.target, GL_TEXTURE_WRAP_S, &wrap);
        glGetTexParameteriv(c.target, GL_TEXTURE_MAG_FILTER, &magFilter);
        EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
        EXPECT_EQ(magFilter, GL_NEAREST);
    }
    m_Device->InvalidateState();
}

namespace
{
std::vector<std::string> g_PlatformHookCalls;
}

TEST_F(GfxDeviceGLES30Test, TheTwoIntHooksForwardToThePlatformFunctions)
{
    static GfxDevice* s_Device = nullptr;
    s_Device = m_Device.get();
    // Each hook gets the device that called it.
    SetPlatformHooksGLES30(
        [](GfxDevice& device, int value)
        { g_PlatformHookCalls.push_back(std::string(&device == s_Device ? "" : "other ") + "first " + std::to_string(value)); },
        [](GfxDevice& device, int value)
        { g_PlatformHookCalls.push_back(std::string(&device == s_Device ? "" : "other ") + "second " + std::to_string(value)); });
    GfxDevice& device = *m_Device;
    device.PlatformHookA(3);
    device.PlatformHookB(-7);
    SetPlatformHooksGLES30(nullptr, nullptr);
    device.PlatformHookA(1); // nothing installed: nothing happens
    EXPECT_EQ(g_PlatformHookCalls, (std::vector<std::string>{"first 3", "second -7"}));
    g_PlatformHookCalls.clear();
}
