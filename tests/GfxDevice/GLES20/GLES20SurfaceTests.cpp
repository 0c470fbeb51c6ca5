// Render surfaces of the OpenGL ES 2.0 device on real Mesa: rendering into a texture and
// sampling it, depth-tested drawing into a depth surface, the framebuffer cache, incomplete
// combinations, and surfaces destroyed and made again in their place.
#include <cstring>
#include <string>
#include <vector>

#include "GfxDevice/GLES20/GLES20TestFixture.h"
#include "Runtime/GfxDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GfxDevice/GLES20/RenderSurfaceGLES20.h"
#include "Runtime/GfxDevice/GLES20/TextureUploadGLES20.h"
#include "Runtime/GfxDevice/TextureUploadFormats.h"

namespace
{
const float kRed[4] = {1, 0, 0, 1};
const float kGreen[4] = {0, 1, 0, 1};
const float kBlue[4] = {0, 0, 1, 1};

class GLES20SurfaceTest : public GLES20DeviceTest
{
  protected:
    void TearDown() override
    {
        for (RenderSurfaceHandle& surface : m_Surfaces)
            m_Device->DestroyRenderSurface(surface);
        GLES20DeviceTest::TearDown();
    }

    RenderSurfaceHandle Color(int size, TextureID* texture = nullptr, int format = 0)
    {
        const TextureID id = m_Device->CreateTextureID();
        if (texture)
            *texture = id;
        m_Surfaces.push_back(m_Device->CreateRenderColorSurface(id, size, size, 1, 0, kTexDim2D, format, 0));
        return m_Surfaces.back();
    }

    RenderSurfaceHandle Depth(int size)
    {
        m_Surfaces.push_back(m_Device->CreateRenderDepthSurface(0, size, size, 1, kTexDim2D, 2, 0));
        return m_Surfaces.back();
    }

    void Target(RenderSurfaceHandle color, RenderSurfaceHandle depth)
    {
        m_Device->SetRenderTargets(1, &color, depth, 0, -1);
    }

    void BackBuffer() { m_Device->SetRenderTargets(1, nullptr, RenderSurfaceHandle(), 0, -1); }

    // Draws the texture over the whole back buffer and reads its centre.
    uint32_t SampleOnBackBuffer(TextureID texture)
    {
        BackBuffer();
        m_Device->SetViewport(0, 0, kSize, kSize);
        ClearTo(0, 0, 0, 1); // binds the back buffer
        DrawTextureOverViewport(GLuint(LookupTextureIDMap(texture)), TestSampling::kTexturesOwn);
        glUseProgram(m_Program);
        m_Device->InvalidateState();
        return Pixel(16, 16);
    }

    // A pixel of a texture's level, read through a framebuffer of our own; the binding is restored.
    static uint32_t TexturePixel(GLuint texture, int x, int y, int level = 0)
    {
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, level);
        uint32_t pixel = 0;
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        glDeleteFramebuffers(1, &fbo);
        return pixel;
    }

    // The back buffer cleared to translucent red with its right half (x >= 16) drawn green.
    void DrawHalves()
    {
        BackBuffer();
        m_Device->SetViewport(0, 0, kSize, kSize);
        ClearTo(1, 0, 0, 0.5f);
        DrawTriangle(0, -1, 1, -1, 1, 1, 0, kGreen);
        DrawTriangle(0, -1, 1, 1, 0, 1, 0, kGreen);
    }

    std::vector<RenderSurfaceHandle> m_Surfaces;
};

// An image for read-backs: to the device an opaque reference that only the accessor opens.
struct TestImage
{
    TestImage(int format, int width, int height, int bytesPerPixel)
        : data(size_t(width * height * bytesPerPixel), 0xAB)
    {
        pixels.format = format;
        pixels.width = width;
        pixels.height = height;
        pixels.rowBytes = width * bytesPerPixel;
        pixels.pixels = data.data();
    }
    ImageReference& Reference() { return *reinterpret_cast<ImageReference*>(this); }
    static bool Access(ImageReference& image, ImagePixels& out)
    {
        out = reinterpret_cast<TestImage&>(image).pixels;
        return true;
    }
    ImagePixels pixels;
    std::vector<uint8_t> data;
};

TEST_F(GLES20SurfaceTest, DrawingIntoATextureCanBeSampledAfterwards)
{
    TextureID texture = 0;
    RenderSurfaceHandle color = Color(16, &texture);
    RenderSurfaceHandle depth = Depth(16);
    ASSERT_TRUE(color.IsValid());
    ASSERT_TRUE(depth.IsValid());
    Target(color, depth);
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0).object, color.object);
    m_Device->SetViewport(0, 0, 16, 16);
    ClearTo(1, 0, 0, 1);
    DrawTriangle(-1, -1, 1, -1, 1, 1, 0, kGreen); // the lower-right half
    EXPECT_NE(GetAppliedFramebufferGLES20(), 0u);
    BackBuffer();
    m_Device->SetViewport(0, 0, kSize, kSize);
    ClearTo(0, 0, 0, 1);
    EXPECT_EQ(Pixel(1, 1), RGBA(0, 0, 0, 255));
    uint32_t corner[2] = {};
    // Read the texture through a framebuffer of our own to see both halves.
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           GLuint(LookupTextureIDMap(texture)), 0);
    glReadPixels(14, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &corner[0]);
    glReadPixels(1, 14, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &corner[1]);
    glDeleteFramebuffers(1, &fbo);
    glUseProgram(m_Program);
    m_Device->InvalidateState();
    ASSERT_TRUE(m_Context->MakeFramebuffer(kSize, kSize));
    EXPECT_EQ(corner[0], RGBA(0, 255, 0, 255));
    EXPECT_EQ(corner[1], RGBA(255, 0, 0, 255));
}

TEST_F(GLES20SurfaceTest, DepthSurfaceKeepsTheNearerSurface)
{
    TextureID texture = 0;
    RenderSurfaceHandle color = Color(16, &texture);
    Target(color, Depth(16));
    m_Device->SetViewport(0, 0, 16, 16);
    ClearTo(0, 0, 0, 1);
    GfxDepthState less;
    less.depthFunc = kFuncLess;
    m_Device->SetDepthState(m_Device->CreateDepthState(less));
    DrawFullScreen(-0.5f, kRed);
    DrawFullScreen(0.5f, kBlue); // farther: rejected
    m_Device->SetDepthState(nullptr);
    GfxDepthState off;
    off.depthWrite = 0;
    off.depthFunc = kFuncDisabled;
    m_Device->SetDepthState(m_Device->CreateDepthState(off));
    EXPECT_EQ(SampleOnBackBuffer(texture), RGBA(255, 0, 0, 255));
}

// A depth texture as the colour target has no colour buffer: neither the blend state nor a
// clear turns colour writes on there, and the same blend state back on the back buffer sends
// its own mask again.
TEST_F(GLES20SurfaceTest, ATargetWithoutColourGetsNoColourWrites)
{
    if (!GetGraphicsCaps().supportsRenderTextureFormat[1])
        GTEST_SKIP() << "no depth render textures on this context";
    RenderSurfaceHandle depthTexture = Color(16, nullptr, 1);
    ASSERT_TRUE(depthTexture.IsValid());
    const DeviceBlendState* opaque = m_Device->CreateBlendState(GfxBlendState());
    auto colorMask = []
    {
        GLboolean mask[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        return (mask[0] ? 8 : 0) | (mask[1] ? 4 : 0) | (mask[2] ? 2 : 0) | (mask[3] ? 1 : 0);
    };
    Target(depthTexture, Depth(16));
    m_Device->SetBlendState(opaque, 0);
    EXPECT_EQ(colorMask(), 0) << "blend state";
    m_Device->Clear(kGfxClearColor | kGfxClearDepth, kRed, 1.0f, 0);
    EXPECT_EQ(colorMask(), 0) << "clear";
    BackBuffer();
    m_Device->SetBlendState(opaque, 0);
    EXPECT_EQ(colorMask(), 15) << "the same state on the back buffer";
}

// Under the colour-mask workaround a multisampled target writes every channel while blending;
// switching targets applies the same blend state afresh, with the mask the new target takes.
TEST_F(GLES20SurfaceTest, TheColourMaskIsEvaluatedAgainForANewTarget)
{
    GetGraphicsCaps().gles.maxSamples = 4;
    GetGraphicsCaps().gles.colorMaskWorkaround = true;
    TextureID plainTexture = 0;
    RenderSurfaceHandle plain = Color(16, &plainTexture);
    m_Surfaces.push_back(
        m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), 16, 16, 4, 0, kTexDim2D, 0, 0));
    RenderSurfaceHandle multisampled = m_Surfaces.back();
    GfxBlendState blend;
    blend.srcBlend = kBlendSrcAlpha;
    blend.dstBlend = kBlendOneMinusSrcAlpha;
    blend.renderTargetWriteMask = 14; // red, green and blue
    const DeviceBlendState* state = m_Device->CreateBlendState(blend);

    Target(plain, RenderSurfaceHandle());
    m_Device->SetViewport(0, 0, 16, 16);
    ClearTo(0, 0, 0, 0.5f);
    Target(multisampled, RenderSurfaceHandle());
    m_Device->SetBlendState(state, 0);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[3]) << "the multisampled target writes alpha too";
    Target(plain, RenderSurfaceHandle());
    m_Device->SetBlendState(state, 0);
    DrawFullScreen(0, kGreen);
    const uint32_t pixel = TexturePixel(GLuint(LookupTextureIDMap(plainTexture)), 8, 8);
    EXPECT_EQ(pixel & 0x00FFFFFFu, RGBA(0, 255, 0, 0)) << std::hex << pixel;
    EXPECT_NEAR(int(pixel >> 24), 128, 1) << "alpha kept: the state's mask leaves it out";
    BackBuffer();
}

void PaintRed(int)
{
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

// A native plugin draws into the target the engine set, bound or still pending; a state reset
// binds a pending target too.
TEST_F(GLES20SurfaceTest, PluginsAndStateResetsFindThePendingTargetBound)
{
    struct Installed
    {
        explicit Installed(GfxDevice* device) { SetGfxDevice(device); }
        ~Installed() { SetGfxDevice(nullptr); }
    } installed(m_Device.get());
    TextureID texture = 0;
    RenderSurfaceHandle color = Color(16, &texture);
    ClearTo(0, 0, 1, 1); // the back buffer, bound
    GLint backBuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &backBuffer);
    Target(color, Depth(16));
    RegisterRenderPluginCallback(PaintRed);
    m_Device->IssuePluginEvent(1);
    UnregisterRenderPluginCallback(PaintRed);
    EXPECT_EQ(TexturePixel(GLuint(LookupTextureIDMap(texture)), 8, 8), RGBA(255, 0, 0, 255));

    BackBuffer();
    m_Device->InvalidateState();
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, backBuffer) << "the pending back buffer is bound";
    EXPECT_EQ(Pixel(16, 16), RGBA(0, 0, 255, 255)) << "the plugin did not draw into the back buffer";
}

TEST_F(GLES20SurfaceTest, SameTargetsTwiceCountOneSwitchAndShareOneFramebuffer)
{
    RenderSurfaceHandle color = Color(16);
    RenderSurfaceHandle depth = Depth(16);
    m_Device->ResetFrameStats();
    Target(color, depth);
    Target(color, depth);
    EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().renderTargetChanges, 1);
    ClearTo(0, 0, 0, 1);
    const GLuint first = GetAppliedFramebufferGLES20();
    BackBuffer();
    ClearTo(0, 0, 0, 1);
    Target(color, depth);
    ClearTo(0, 0, 0, 1);
    EXPECT_EQ(GetAppliedFramebufferGLES20(), first) << "the combination's framebuffer is cached";
}

// A combination GL reports incomplete is cached and bound like any other, without a report: GL
// refuses the draws meant for it, so none of them reaches the back buffer.
TEST_F(GLES20SurfaceTest, IncompleteCombinationIsCachedAndBound)
{
    // A colour surface of a depth format makes no colour object, and a depth surface of depth
    // format 0 none either: the framebuffer has no attachment at all.
    GetGraphicsCaps().supportsRenderTextureFormat[1] = true;
    m_Surfaces.push_back(m_Device->CreateRenderColorSurface(0, 16, 16, 1, 0, kTexDim2D, 1, 0));
    RenderSurfaceHandle empty = m_Surfaces.back();
    ASSERT_TRUE(empty.IsValid());
    m_Surfaces.push_back(m_Device->CreateRenderDepthSurface(0, 16, 16, 1, kTexDim2D, 0, 0));
    RenderSurfaceHandle noDepth = m_Surfaces.back();
    BackBuffer();
    ClearTo(0, 0, 0, 1);
    const GLuint backBuffer = GetAppliedFramebufferGLES20();
    Target(empty, noDepth);
    DrawFullScreen(0, kGreen);
    const GLuint incomplete = GetAppliedFramebufferGLES20();
    EXPECT_NE(incomplete, backBuffer);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), incomplete);
    EXPECT_NE(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    BackBuffer();
    ApplyRenderTargets(*m_Device);
    EXPECT_EQ(Pixel(16, 16), RGBA(0, 0, 0, 255))
        << "the draw meant for the render texture reached the back buffer";
    // It was cached: the same setup gets the same framebuffer again.
    Target(empty, noDepth);
    ClearTo(0, 0, 0, 1);
    EXPECT_EQ(GetAppliedFramebufferGLES20(), incomplete);
    EXPECT_FALSE(m_Log.Saw("incomplete"));
    // Draws into an incomplete framebuffer raise GL errors, as expected here.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    m_Log.Clear();
}

// Formats 7 and 9 are set in the record's defaults, but this device has no storage for them:
// its fill clears them, and a caller that sets them anyway gets no handle, never an empty one.
TEST_F(GLES20SurfaceTest, FormatsWithoutStorageAreUnsupportedAndGetNoSurface)
{
    for (int format : {7, 9})
    {
        SCOPED_TRACE(format);
        EXPECT_FALSE(GetGraphicsCaps().supportsRenderTextureFormat[format]);
        EXPECT_FALSE(Color(16, nullptr, format).IsValid());
        GetGraphicsCaps().supportsRenderTextureFormat[format] = true;
        m_Log.Clear();
        EXPECT_FALSE(Color(16, nullptr, format).IsValid());
        EXPECT_TRUE(m_Log.Saw("Render texture format " + std::to_string(format) + " has no storage"));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// The multisampled colour of a render texture with a separate resolve has no texture: it is a
// renderbuffer, and only two formats have one. The others get no surface, not one whose draws
// all vanish into a framebuffer that holds only depth.
TEST_F(GLES20SurfaceTest, TexturelessColourSurfacesNeedARenderbufferFormat)
{
    const struct
    {
        int format;
        bool made;
    } cases[] = {{0, true}, {4, true}, {2, false}, {5, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format);
        GetGraphicsCaps().supportsRenderTextureFormat[c.format] = true;
        m_Log.Clear();
        m_Surfaces.push_back(m_Device->CreateRenderColorSurface(0, 8, 8, 4, 0, kTexDim2D, c.format, 0));
        const RenderSurfaceGLES20* surface = static_cast<const RenderSurfaceGLES20*>(m_Surfaces.back().object);
        const bool refused = m_Log.Saw("Render texture format " + std::to_string(c.format) + " has no storage");
        EXPECT_EQ(surface != nullptr, c.made);
        EXPECT_EQ(refused, !c.made);
        if (surface)
        {
            EXPECT_NE(surface->renderbuffer, 0u);
            const RenderSurfaceHandle colour = m_Surfaces.back();
            m_Surfaces.push_back(m_Device->CreateRenderDepthSurface(0, 8, 8, 4, kTexDim2D, 2, 0));
            Target(colour, m_Surfaces.back());
            ApplyRenderTargets(*m_Device);
            EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
            BackBuffer();
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// A render texture that builds its mips on unbind gets them when rendering moves on, not
// before, and also when only the depth surface changes under the same colour.
TEST_F(GLES20SurfaceTest, GenerateMipsBuildsTheChainWhenTheTargetChanges)
{
    const TextureID texture = m_Device->CreateTextureID();
    m_Surfaces.push_back(m_Device->CreateRenderColorSurface(texture, 16, 16, 1, 0, kTexDim2D, 0,
                                                            kSurfaceMipmapped | kSurfaceGenerateMips));
    RenderSurfaceHandle color = m_Surfaces.back();
    ASSERT_TRUE(color.IsValid());
    const GLuint name = GLuint(LookupTextureIDMap(texture));
    Target(color, Depth(16));
    m_Device->SetViewport(0, 0, 16, 16);
    ClearTo(1, 0, 0, 1);
    EXPECT_NE(TexturePixel(name, 2, 2, 1), RGBA(255, 0, 0, 255)) << "built before leaving";
    Target(color, Depth(16));
    ApplyRenderTargets(*m_Device);
    EXPECT_EQ(TexturePixel(name, 2, 2, 1), RGBA(255, 0, 0, 255)) << "same colour, other depth";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLES20SurfaceTest, DefaultFormatsAreTheCurrentTargetsOnlyWhenTheyAreUsable)
{
    GraphicsCapabilities& caps = GetGraphicsCaps();
    ASSERT_TRUE(caps.supportsRenderTextureFormat[4]);
    Target(Color(16, nullptr, 4), Depth(16));
    const struct
    {
        bool rgb565, halfFloat;
        int format, hdrFormat;
    } cases[] = {{true, false, 4, 4}, {false, false, 0, 0}, {false, true, 0, 2}, {true, true, 4, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "565 " << c.rgb565 << ", half float " << c.halfFloat);
        caps.supportsRenderTextureFormat[4] = c.rgb565;
        caps.supportsRenderTextureFormat[2] = c.halfFloat;
        EXPECT_EQ(m_Device->GetDefaultRTFormat(), c.format);
        EXPECT_EQ(m_Device->GetDefaultHDRRTFormat(), c.hdrFormat);
    }
}

TEST_F(GLES20SurfaceTest, ASurfaceMadeInPlaceOfADestroyedOneNeverDrawsIntoTheOldFramebuffer)
{
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        TextureID texture = 0;
        RenderSurfaceHandle color = Color(8 + 8 * round, &texture); // a resize
        RenderSurfaceHandle depth = Depth(8 + 8 * round);
        Target(color, depth);
        m_Device->SetViewport(0, 0, 8 + 8 * round, 8 + 8 * round);
        const float* colors[3] = {kRed, kGreen, kBlue};
        ClearTo(colors[round][0], colors[round][1], colors[round][2], 1);
        EXPECT_EQ(SampleOnBackBuffer(texture),
                  RGBA(uint8_t(colors[round][0] * 255), uint8_t(colors[round][1] * 255),
                       uint8_t(colors[round][2] * 255), 255));
        m_Device->DestroyRenderSurface(m_Surfaces[m_Surfaces.size() - 2]);
        m_Device->DestroyRenderSurface(m_Surfaces.back());
        m_Surfaces.clear();
    }
}

TEST_F(GLES20SurfaceTest, DestroyingTheActiveTargetSwitchesToTheBackBuffer)
{
    RenderSurfaceHandle color = Color(16);
    Target(color, Depth(16));
    ClearTo(0, 0, 1, 1);
    m_Device->DestroyRenderSurface(m_Surfaces[0]);
    EXPECT_TRUE(
        m_Log.Saw("RenderTexture warning: Destroying active render texture. Switching to main context."));
    m_Log.Clear();
    EXPECT_FALSE(m_Surfaces[0].IsValid());
    DrawFullScreen(0, kGreen);
    EXPECT_EQ(Pixel(16, 16), RGBA(0, 255, 0, 255));
}

// The frame ended on a render texture; the next frame starts on the back buffer (to be cleared
// at its first bind) and the render texture goes before the first draw. The back buffer is
// cleared once, then keeps what the frame draws on it across a switch away and back.
TEST_F(GLES20SurfaceTest, DestroyingTheLastFramesTargetKeepsTheBackBuffersClearAtItsFirstBind)
{
    BackBuffer();
    ClearTo(1, 0, 0, 1);
    RenderSurfaceHandle color = Color(16);
    RenderSurfaceHandle depth = Depth(16);
    Target(color, depth);
    ClearTo(0, 0, 1, 1);
    m_Device->BeginFrame();
    m_Device->DestroyRenderSurface(m_Surfaces[0]);
    EXPECT_FALSE(m_Log.Saw("Destroying active render texture")) << "it was not the current target";
    m_Device->SetViewport(0, 0, kSize, kSize);
    DrawTriangle(-1, -1, 0, -1, 0, 1, 0, kGreen); // the left half
    DrawTriangle(-1, -1, 0, 1, -1, 1, 0, kGreen);
    EXPECT_EQ(Pixel(24, 16), RGBA(0, 0, 0, 255)) << "the frame's first bind cleared the back buffer";
    EXPECT_EQ(Pixel(4, 16), RGBA(0, 255, 0, 255));
    Target(Color(16), depth);
    DrawFullScreen(0, kBlue);
    BackBuffer();
    m_Device->SetViewport(0, 0, kSize, kSize);
    ApplyRenderTargets(*m_Device);
    EXPECT_EQ(Pixel(4, 16), RGBA(0, 255, 0, 255)) << "the back buffer is not cleared a second time";
}

// Pending discards go to the framebuffer that is still bound: the one of the applied targets,
// whether or not the targets asked for since were applied.
TEST_F(GLES20SurfaceTest, PendingDiscardsGoToTheStillBoundTargetsAndAreThenForgotten)
{
    static std::vector<std::vector<GLenum>> discards;
    struct Recorder
    {
        static void GL_APIENTRY Discard(GLenum, GLsizei count, const GLenum* attachments)
        {
            discards.emplace_back(attachments, attachments + count);
        }
    };
    discards.clear();
    struct EntryRestorer
    {
        decltype(gGlDiscardFramebufferEXT) previous = gGlDiscardFramebufferEXT;
        ~EntryRestorer() { gGlDiscardFramebufferEXT = previous; }
    } restorer;
    gGlDiscardFramebufferEXT = &Recorder::Discard;
    GetGraphicsCaps().gles.hasDiscardFramebuffer = true; // the fixture resets the capabilities

    RenderSurfaceHandle a = Color(16), b = Color(16), c = Color(16);
    RenderSurfaceHandle depth = Depth(16);
    Target(a, depth);
    ClearTo(0, 0, 1, 1);
    Target(b, depth);
    Target(a, depth); // a again, not applied: GL still has a's framebuffer bound
    m_Device->DiscardContents(a);
    Target(c, depth);
    ASSERT_EQ(discards.size(), 1u) << "discarded while a is still bound";
    EXPECT_EQ(discards[0], std::vector<GLenum>{GL_COLOR_ATTACHMENT0});
    // Drawn into again and left: the earlier discard does not reach the new contents.
    Target(a, depth);
    ClearTo(0, 1, 0, 1);
    Target(c, depth);
    EXPECT_EQ(discards.size(), 1u);

    // The back buffer's depth at the frame's end, with a render texture asked for but not drawn.
    BackBuffer();
    ClearTo(0, 0, 0, 1);
    Target(c, depth);
    m_Device->EndFrame();
    ASSERT_EQ(discards.size(), 2u);
    // The tests' back buffer is a framebuffer object of their own, so it has attachments.
    EXPECT_EQ(discards[1], (std::vector<GLenum>{GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}));
}
} // namespace

TEST_F(GLES20SurfaceTest, ReadbackConvertsIntoTheImageFormatAtTheDestination)
{
    DrawHalves();
    const std::vector<uint8_t> red32 = {255, 0, 0, 128}, green32 = {0, 255, 0, 255};
    struct Case
    {
        const char* label;
        int format, bytesPerPixel, imageWidth, destX;
        std::vector<uint8_t> red, green;
    } cases[] = {
        {"RGBA32 straight into rows", 4, 4, 4, 0, red32, green32},
        {"RGBA32 into a wider image", 4, 4, 6, 1, red32, green32},
        {"RGB24", 3, 3, 6, 1, {255, 0, 0}, {0, 255, 0}},
        {"ARGB32", 5, 4, 6, 2, {128, 255, 0, 0}, {255, 0, 255, 0}},
        {"RGB565", 7, 2, 6, 1, {0x00, 0xF8}, {0xE0, 0x07}},
        {"Alpha8", 1, 1, 6, 1, {128}, {255}},
    };
    SetImagePixelsAccessor(&TestImage::Access);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        TestImage image(c.format, c.imageWidth, 3, c.bytesPerPixel);
        // Four columns across the boundary at x = 16, two rows, into image row 1.
        ASSERT_TRUE(m_Device->ReadbackImage(image.Reference(), 14, 0, 4, 2, c.destX, 1));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < c.imageWidth; ++x)
            {
                const uint8_t* pixel = image.data.data() + (y * c.imageWidth + x) * c.bytesPerPixel;
                const bool inside = y >= 1 && x >= c.destX && x < c.destX + 4;
                const std::vector<uint8_t> expected =
                    !inside           ? std::vector<uint8_t>(size_t(c.bytesPerPixel), 0xAB)
                    : x - c.destX < 2 ? c.red
                                      : c.green;
                EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + c.bytesPerPixel), expected) << x << "," << y;
            }
    }

    // Formats that cannot be read, regions outside the image, and no accessor give false.
    TestImage image(4, 4, 2, 4);
    TestImage other(2, 4, 2, 2);
    EXPECT_FALSE(m_Device->ReadbackImage(other.Reference(), 0, 0, 4, 2, 0, 0));
    EXPECT_FALSE(m_Device->ReadbackImage(image.Reference(), 0, 0, 4, 2, 1, 0));
    EXPECT_FALSE(m_Device->ReadbackImage(image.Reference(), 0, 0, 4, 3, 0, 0));
    EXPECT_FALSE(m_Device->ReadbackImage(image.Reference(), 0, 0, 2, 2, -1, 0));
    EXPECT_EQ(image.data, std::vector<uint8_t>(image.data.size(), 0xAB)) << "nothing was written";
    SetImagePixelsAccessor(nullptr);
    EXPECT_FALSE(m_Device->ReadbackImage(image.Reference(), 0, 0, 4, 2, 0, 0));
    EXPECT_TRUE(m_Log.Saw("ReadbackImage: the image's pixels cannot be reached"));
    m_Log.Clear();
}

TEST_F(GLES20SurfaceTest, GrabCopiesTheBoundTargetIntoARenderTexture)
{
    TextureID texture = 0;
    RenderSurfaceHandle color = Color(16, &texture);
    DrawHalves();
    // Columns 8-23 of the back buffer: red then green.
    m_Device->GrabIntoRenderTexture(color, RenderSurfaceHandle(), 8, 0, 16, 16);
    const GLuint name = GLuint(LookupTextureIDMap(texture));
    EXPECT_EQ(TexturePixel(name, 2, 2), RGBA(255, 0, 0, 128));
    EXPECT_EQ(TexturePixel(name, 12, 15), RGBA(0, 255, 0, 255));
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), GetAppliedFramebufferGLES20()) << "the bound target stays bound";
    // Into the back buffer or nothing: nothing happens. A size beyond the texture is GL's to
    // refuse: nothing of it is copied, not a clipped part.
    m_Device->GrabIntoRenderTexture(m_Device->GetBackBufferColorSurface(), RenderSurfaceHandle(), 0, 0, 8, 8);
    m_Device->GrabIntoRenderTexture(RenderSurfaceHandle(), RenderSurfaceHandle(), 0, 0, 8, 8);
    m_Device->GrabIntoRenderTexture(color, RenderSurfaceHandle(), 16, 0, 16, 40);
    EXPECT_TRUE(m_Log.Saw("OpenGLES error 0x0501")) << "GL_INVALID_VALUE";
    m_Log.Clear();
    EXPECT_EQ(TexturePixel(name, 2, 2), RGBA(255, 0, 0, 128));
}

// The platform may install records of its own as the device's back-buffer surfaces (its view's
// framebuffer, which it binds itself). Targets named by them are the back buffer: a camera that
// comes back from a texture (a shadow map) to its own target draws there, with no other target.
TEST_F(GLES20SurfaceTest, ThePlatformsBackBufferRecordsStandForTheBackBuffer)
{
    struct PlatformRecord
    {
        uint32_t texture = 0, renderbuffer = 0, framebuffer = 0;
        bool color = true;
    };
    auto* platformColor = new PlatformRecord();
    auto* platformDepth = new PlatformRecord();
    platformDepth->color = false;
    RenderSurfaceHandle color, depth;
    color.object = reinterpret_cast<RenderSurfaceBase*>(platformColor);
    depth.object = reinterpret_cast<RenderSurfaceBase*>(platformDepth);
    const RenderSurfaceHandle ownColor = m_Device->GetBackBufferColorSurface();
    const RenderSurfaceHandle ownDepth = m_Device->GetBackBufferDepthSurface();
    m_Device->SetBackBufferColorSurface(color);
    m_Device->SetBackBufferDepthSurface(depth);

    TextureID texture = 0;
    RenderSurfaceHandle map = Color(16, &texture);
    Target(map, Depth(16));
    m_Device->SetViewport(0, 0, 16, 16);
    ClearTo(1, 0, 0, 1);
    m_Device->SetRenderTargets(1, &color, depth, 0, -1);
    m_Device->SetViewport(0, 0, kSize, kSize);
    ClearTo(0, 0, 1, 1);
    DrawTriangle(-1, -1, 1, -1, 1, 1, 0, kGreen);
    EXPECT_FALSE(m_Log.Saw("incomplete"));
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0).object, ownColor.object);
    EXPECT_EQ(Pixel(kSize - 2, 1), RGBA(0, 255, 0, 255));
    EXPECT_EQ(Pixel(1, kSize - 2), RGBA(0, 0, 255, 255));
    EXPECT_EQ(TexturePixel(GLuint(LookupTextureIDMap(texture)), 8, 8), RGBA(255, 0, 0, 255));
    // Discarding or destroying them leaves the platform's records alone.
    m_Device->DiscardContents(color);
    m_Device->DestroyRenderSurface(depth);
    EXPECT_FALSE(depth.IsValid());
    EXPECT_TRUE(platformDepth->texture == 0 && !platformDepth->color);

    m_Device->SetBackBufferColorSurface(ownColor);
    m_Device->SetBackBufferDepthSurface(ownDepth);
    delete platformColor;
    delete platformDepth;
}

TEST_F(GLES20SurfaceTest, AWrappedViewFramebufferBecomesTheBackBuffer)
{
    // The view's own framebuffer: a 16x16 texture with a depth renderbuffer.
    GLuint texture = 0, depthBuffer = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 16, 16);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    m_Device->InvalidateState();

    for (const bool registered : {true, false})
    {
        SCOPED_TRACE(registered ? "the view's framebuffer registered" : "a framebuffer made for the pair");
        RenderSurfaceHandle color =
            WrapBackBufferColorSurface(*m_Device, RenderSurfaceHandle(), texture, 0, 16, 16, true, 1, true);
        RenderSurfaceHandle depth = WrapBackBufferDepthSurface(*m_Device, RenderSurfaceHandle(), 0,
                                                               depthBuffer, 16, 16, false, 1, true);
        ASSERT_TRUE(color.IsValid());
        EXPECT_EQ(LookupTextureIDMap(color.object->textureID), intptr_t(texture));
        if (registered)
            RegisterFramebufferForSurfaces(color, depth, framebuffer);
        SetBackBufferSurfaces(color, depth);
        BackBuffer();
        m_Device->SetViewport(0, 0, 16, 16);
        ClearTo(0, 0, 1, 1);
        DrawTriangle(-1, -1, 1, -1, 1, 1, 0, registered ? kGreen : kRed);
        if (registered)
            EXPECT_EQ(GetAppliedFramebufferGLES20(), framebuffer);
        else
            EXPECT_NE(GetAppliedFramebufferGLES20(), 0u);
        EXPECT_EQ(TexturePixel(texture, 14, 1), registered ? RGBA(0, 255, 0, 255) : RGBA(255, 0, 0, 255));
        EXPECT_EQ(TexturePixel(texture, 1, 14), RGBA(0, 0, 255, 255));
        // Wrapping the same record again keeps its texture identity.
        const TextureID id = color.object->textureID;
        EXPECT_EQ(WrapBackBufferColorSurface(*m_Device, color, texture, 0, 16, 16, false, 1, true)
                      .object->textureID,
                  id);
        FreeSurfaceRecord(color);
        FreeSurfaceRecord(depth);
        EXPECT_FALSE(color.IsValid());
        EXPECT_EQ(LookupTextureIDMap(id), 0);
    }
    ResetRenderSurfacesGLES20();
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &depthBuffer);
    glDeleteTextures(1, &texture);
    ASSERT_TRUE(m_Context->MakeFramebuffer(kSize, kSize));
}

// The viewport and scissor rectangles go to the render-surface code, which sends them with the
// targets they are meant for: a rectangle set while new targets wait to be bound reaches GL when
// they are, and every later bind sends the cached rectangles again.
TEST_F(GLES20SurfaceTest, ViewportAndScissorReachGLWithTheirTargets)
{
    auto rectangle = [](GLenum name)
    {
        GLint v[4] = {};
        glGetIntegerv(name, v);
        return std::vector<int>{v[0], v[1], v[2], v[3]};
    };
    ClearTo(0, 0, 0, 1); // the back buffer is bound with the fixture's viewport
    TextureID texture = 0;
    RenderSurfaceHandle color = Color(16, &texture);
    RenderSurfaceHandle depth = Depth(16);
    Target(color, depth);
    m_Device->SetViewport(0, 0, 8, 8);
    m_Device->SetScissorRect(1, 2, 3, 4);
    EXPECT_EQ(rectangle(GL_VIEWPORT), (std::vector<int>{0, 0, kSize, kSize}));
    EXPECT_NE(rectangle(GL_SCISSOR_BOX), (std::vector<int>{1, 2, 3, 4}));
    m_Device->DisableScissor();
    ClearTo(1, 0, 0, 1); // binds the target
    EXPECT_EQ(rectangle(GL_VIEWPORT), (std::vector<int>{0, 0, 8, 8}));
    EXPECT_EQ(rectangle(GL_SCISSOR_BOX), (std::vector<int>{1, 2, 3, 4}));
    DrawFullScreen(0, kGreen); // covers the viewport's quarter only

    // What GL was told behind the device's back does not survive a bind.
    glViewport(0, 0, 1, 1);
    glScissor(0, 0, 1, 1);
    BackBuffer();
    ClearTo(0, 0, 0, 1);
    EXPECT_EQ(rectangle(GL_VIEWPORT), (std::vector<int>{0, 0, 8, 8}));
    EXPECT_EQ(rectangle(GL_SCISSOR_BOX), (std::vector<int>{1, 2, 3, 4}));

    uint32_t inside = 0, outside = 0;
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           GLuint(LookupTextureIDMap(texture)), 0);
    glReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &inside);
    glReadPixels(12, 12, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &outside);
    glDeleteFramebuffers(1, &fbo);
    m_Device->InvalidateState();
    ASSERT_TRUE(m_Context->MakeFramebuffer(kSize, kSize));
    EXPECT_EQ(inside, RGBA(0, 255, 0, 255));
    EXPECT_EQ(outside, RGBA(255, 0, 0, 255));
}

// The context's objects are gone, but the back buffer is the platform's: drawing meant for it
// after the reload reaches it, not the render texture bound last, whether or not that render
// texture's surfaces are destroyed (as reloading render textures does) before the draw.
TEST_F(GLES20SurfaceTest, TheBackBufferStaysTheScreenAfterAReload)
{
    for (const bool destroy : {false, true})
    {
        SCOPED_TRACE(destroy ? "the render texture destroyed" : "the render texture kept");
        GLint screen = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screen);
        BackBuffer();
        ClearTo(0, 0, 0, 1);
        TextureID texture = 0;
        RenderSurfaceHandle color = Color(8, &texture);
        Target(color, Depth(8));
        m_Device->SetViewport(0, 0, 8, 8);
        ClearTo(0, 0, 1, 1); // the render texture is the applied target
        BackBuffer();        // current, not applied yet
        m_Device->ReloadResources();
        if (destroy)
            for (RenderSurfaceHandle& surface : m_Surfaces)
                m_Device->DestroyRenderSurface(surface);
        m_Device->SetViewport(0, 0, kSize, kSize);
        ClearTo(0, 1, 0, 1);
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(bound, screen);
        EXPECT_EQ(GetAppliedFramebufferGLES20(), GLuint(screen));
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(screen));
        EXPECT_EQ(Pixel(4, 4), RGBA(0, 255, 0, 255)) << "the screen got the clear";
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
        if (!destroy)
            EXPECT_EQ(TexturePixel(GLuint(LookupTextureIDMap(texture)), 4, 4), RGBA(0, 0, 255, 255))
                << "the render texture kept its contents";
        EXPECT_FALSE(m_Log.Saw("OpenGLES error"));
        for (RenderSurfaceHandle& surface : m_Surfaces)
            m_Device->DestroyRenderSurface(surface);
        m_Surfaces.clear();
    }
}

// A setup without a colour or without a depth surface has nothing attached there, even once the
// platform's view is the back buffer: the view's buffers are the back buffer's alone.
TEST_F(GLES20SurfaceTest, AMissingColourOrDepthAttachesNothingOfTheView)
{
    // The view's own storage: a 16x16 texture and depth renderbuffer, larger than the target.
    GLuint viewTexture = 0, viewDepth = 0;
    glGenTextures(1, &viewTexture);
    glBindTexture(GL_TEXTURE_2D, viewTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &viewDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, viewDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 16, 16);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    m_Device->InvalidateState();
    RenderSurfaceHandle view =
        WrapBackBufferColorSurface(*m_Device, RenderSurfaceHandle(), viewTexture, 0, 16, 16, true, 1, true);
    RenderSurfaceHandle viewDepthSurface =
        WrapBackBufferDepthSurface(*m_Device, RenderSurfaceHandle(), 0, viewDepth, 16, 16, false, 1, true);
    SetBackBufferSurfaces(view, viewDepthSurface);
    BackBuffer();
    m_Device->SetViewport(0, 0, 16, 16);
    ClearTo(0, 0, 1, 1);

    auto attachment = [](GLenum point)
    {
        GLint type = -1;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                              &type);
        return type;
    };
    // No depth: the colour render texture alone, complete, and the clear lands in it.
    TextureID texture = 0;
    RenderSurfaceHandle color = Color(8, &texture);
    m_Device->SetRenderTargets(1, &color, RenderSurfaceHandle(), 0, -1);
    m_Device->SetViewport(0, 0, 8, 8);
    ClearTo(0, 1, 0, 1);
    EXPECT_EQ(attachment(GL_DEPTH_ATTACHMENT), GL_NONE);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(TexturePixel(GLuint(LookupTextureIDMap(texture)), 1, 1), RGBA(0, 255, 0, 255));
    // No colour: the depth surface alone, no colour of the view.
    m_Device->SetRenderTargets(1, nullptr, Depth(8), 0, -1);
    ApplyRenderTargets(*m_Device);
    EXPECT_EQ(attachment(GL_COLOR_ATTACHMENT0), GL_NONE);
    EXPECT_EQ(attachment(GL_DEPTH_ATTACHMENT), GL_RENDERBUFFER);
    EXPECT_FALSE(m_Device->GetActiveRenderColorSurface(0).IsValid()) << "no colour surface is active";

    BackBuffer();
    m_Device->SetViewport(0, 0, 16, 16);
    ApplyRenderTargets(*m_Device);
    EXPECT_EQ(TexturePixel(viewTexture, 1, 1), RGBA(0, 0, 255, 255)) << "the view kept its clear";
    for (RenderSurfaceHandle& surface : m_Surfaces)
        m_Device->DestroyRenderSurface(surface);
    m_Surfaces.clear();
    FreeSurfaceRecord(view);
    FreeSurfaceRecord(viewDepthSurface);
    ResetRenderSurfacesGLES20();
    glDeleteTextures(1, &viewTexture);
    glDeleteRenderbuffers(1, &viewDepth);
    ASSERT_TRUE(m_Context->MakeFramebuffer(kSize, kSize));
    m_Device->InvalidateState();
}
