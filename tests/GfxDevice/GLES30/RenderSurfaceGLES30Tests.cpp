// Render surfaces of the OpenGL ES 3.0 device on a 3.0 context: texture and renderbuffer
// targets drawn into and read back, multisampled drawing resolved into a texture, the
// framebuffer cache, placeholders, and surfaces made in place of destroyed ones.
#include <string>
#include <vector>

#include "GfxDevice/GLES20/GLES20TestFixture.h"
#include "Runtime/GfxDevice/GLES30/RenderSurfaceGLES30.h"

namespace
{
// The tests pass these to the draw helpers and, in the resize test, to glClearColor. Components
// are 0 or 1, so they come back from an 8-bit target as exactly 0 or 255 and can be compared
// without a tolerance.
const float kRenderSurfaceGLES30Red[4] = {1, 0, 0, 1};
const float kRenderSurfaceGLES30Green[4] = {0, 1, 0, 1};
const float kRenderSurfaceGLES30Blue[4] = {0, 0, 1, 1};

// Fixture that owns what its tests create: surfaces go through Keep into m_Surfaces and are
// destroyed in TearDown, so a test that stops at a failed ASSERT still releases them. The
// framebuffer cache is reached through a global accessor rather than through the device, which is
// why it has to be emptied between tests.
class RenderSurfaceGLES30Test : public GLES20DeviceTest
{
  protected:
    void SetUp() override
    {
        // The base fixture has to run first, because glGetString answers null without a current
        // context. A skip leaves SetUp here, yet googletest still runs TearDown, which then finds
        // an empty surface list.
        GLES20DeviceTest::SetUp();
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        if (!version || std::string(version).find("OpenGL ES 3") == std::string::npos)
            GTEST_SKIP() << "needs an OpenGL ES 3.0 context";
        // The driver's limit is copied into the global caps, and the resolve test computes its
        // expected sample count from that same field.
        GLint samples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &samples);
        GetGraphicsCaps().gles.maxSamples = samples;
        ClearTo(0, 0, 0, 1); // the device binds its back buffer once; later binds are ours
    }

    void TearDown() override
    {
        // Surfaces go before the base teardown because destroying them takes m_Device. A test that
        // has destroyed its surfaces and wants them out of this loop clears the list itself.
        for (RenderSurfaceHandle& surface : m_Surfaces)
            DestroyRenderSurfaceGLES30(*m_Device, surface);
        GetFramebufferCacheGLES30().Clear();
        // Tests end with framebuffers of their own bound, or with the bound one deleted, so the
        // context is asked for a kSize square framebuffer again before the base class takes over.
        ASSERT_TRUE(m_Context->MakeFramebuffer(kSize, kSize));
        GLES20DeviceTest::TearDown();
    }

    // Records the surface for TearDown and hands the same pointer back, so a creation call can be
    // wrapped in place. The pointer is stored unchecked, so a creation expected to answer null is
    // tested without Keep.
    RenderSurfaceGLES30* Keep(RenderSurfaceGLES30* surface)
    {
        RenderSurfaceHandle handle;
        handle.object = surface;
        m_Surfaces.push_back(handle);
        return surface;
    }

    // With a texture pointer, a new ID is made and written there before the surface is created;
    // without one, the surface is created with texture ID 0. More than one sample gives a
    // renderbuffer even when an ID is passed, so such a texture cannot be read with TexturePixel
    // and must be resolved first.
    RenderSurfaceGLES30* Color(int size, int samples, TextureID* texture = nullptr)
    {
        const TextureID id = texture ? m_Device->CreateTextureID() : 0;
        if (texture)
            *texture = id;
        return Keep(CreateRenderColorSurfaceGLES30(*m_Device, id, size, size, samples, kTexDim2D, 0, 0));
    }

    // The 2 selects the depth format: the shadow map test gets GL_DEPTH_COMPONENT24 from it, while
    // 0 in its place gives a placeholder. Texture ID 0 makes this a renderbuffer.
    RenderSurfaceGLES30* Depth(int size, int samples)
    {
        return Keep(CreateRenderDepthSurfaceGLES30(*m_Device, 0, size, size, samples, kTexDim2D, 2, 0));
    }

    // Builds a descriptor with at most one colour slot, asks the cache for its framebuffer and
    // leaves that bound. A null colour gives a count of 0, which describes a depth-only
    // framebuffer. The returned pointer lets a test check whether two calls reached the same cache
    // entry.
    FramebufferGLES30* Bind(RenderSurfaceGLES30* color, RenderSurfaceGLES30* depth)
    {
        FramebufferDescGLES30 desc;
        desc.count = color ? 1 : 0;
        desc.colors[0] = color;
        desc.depth = depth;
        FramebufferGLES30* framebuffer = GetFramebufferCacheGLES30().GetFramebuffer(desc);
        BindFramebufferGLES30(*framebuffer);
        return framebuffer;
    }
    // Looks at whatever framebuffer is bound at that moment, so it belongs directly after Bind and
    // before TexturePixel, which changes the binding.
    static bool BoundFramebufferIsComplete()
    {
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    // One pixel of a texture, through a framebuffer of our own.
    uint32_t TexturePixel(TextureID texture, int x, int y)
    {
        // Reading through a separate framebuffer proves that the pixels reached the texture
        // itself, not just the framebuffer they were drawn with. Level 0 is attached, and y counts
        // from the bottom row.
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLuint(LookupTextureIDMap(texture)),
                               0);
        uint32_t pixel = 0;
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
        // Deleting the bound framebuffer puts the binding back to 0. After this call the surface's
        // framebuffer is no longer bound, so a test must bind it again before it draws more.
        glDeleteFramebuffers(1, &fbo);
        return pixel;
    }

    std::vector<RenderSurfaceHandle> m_Surfaces;
};

TEST_F(RenderSurfaceGLES30Test, ATextureTargetWithDepthKeepsTheNearerSurface)
{
    TextureID texture = 0;
    RenderSurfaceGLES30* color = Color(16, 1, &texture);
    ASSERT_EQ(color->kind, kSurfaceTexture2D);
    RenderSurfaceGLES30* depth = Depth(16, 1);
    ASSERT_EQ(depth->kind, kSurfaceRenderbuffer);
    Bind(color, depth);
    ASSERT_TRUE(BoundFramebufferIsComplete());
    m_Device->SetViewport(0, 0, 16, 16);
    // The whole target starts black at the farthest depth. The depth mask is switched on first
    // because glClear leaves the depth buffer alone while depth writes are off.
    glClearColor(0, 0, 0, 1);
    glClearDepthf(1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GfxDepthState less;
    less.depthFunc = kFuncLess;
    m_Device->SetDepthState(m_Device->CreateDepthState(less));
    // The order makes the test meaningful: the nearer red goes first, and the farther blue must
    // then fail the less-than comparison. Without a working depth buffer the later blue would
    // cover it.
    DrawFullScreen(-0.5f, kRenderSurfaceGLES30Red);
    DrawFullScreen(0.5f, kRenderSurfaceGLES30Blue);
    EXPECT_EQ(TexturePixel(texture, 8, 8), RGBA(255, 0, 0, 255));
}

TEST_F(RenderSurfaceGLES30Test, MultisampledDrawingResolvesIntoATexture)
{
    TextureID texture = 0;
    RenderSurfaceGLES30* samples4 = Color(16, 4, &texture); // a texture ID with samples: a renderbuffer
    EXPECT_EQ(samples4->kind, kSurfaceRenderbuffer);
    // The request is clamped to what the driver offers: asking for 4 gives 4 where the limit is 4
    // or more, and would give 2 where the limit is 2.
    EXPECT_EQ(samples4->samples, std::min(4, GetGraphicsCaps().gles.maxSamples));
    TextureID resolved = 0;
    RenderSurfaceGLES30* single = Color(16, 1, &resolved);
    // The depth buffer asks for the same sample count as the colour buffer, since OpenGL ES 3.0
    // treats attachments with differing sample counts as an incomplete framebuffer.
    Bind(samples4, Depth(16, 4));
    ASSERT_TRUE(BoundFramebufferIsComplete());
    m_Device->SetViewport(0, 0, 16, 16);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The corners (-1,-1), (1,-1) and (1,1) put the slanted edge on the diagonal y = x. Pixel
    // (14,1) lies well inside the triangle and turns green, while (1,14) lies well outside and
    // keeps the blue of the clear.
    DrawTriangle(-1, -1, 1, -1, 1, 1, 0, kRenderSurfaceGLES30Green); // lower-right half
    ASSERT_TRUE(ResolveColorSurfaceGLES30(samples4, single));
    EXPECT_EQ(TexturePixel(resolved, 14, 1), RGBA(0, 255, 0, 255));
    EXPECT_EQ(TexturePixel(resolved, 1, 14), RGBA(0, 0, 255, 255));
    // An edge pixel mixes both colours: the samples were resolved, not one picked.
    const uint32_t edge = TexturePixel(resolved, 8, 8);
    EXPECT_TRUE(((edge >> 8) & 255) > 0 || ((edge >> 16) & 255) > 0);
    // A depth surface as the destination is refused with false and a message. The log is emptied
    // afterwards so that the check at the end of the test sees messages from the size loop alone.
    EXPECT_FALSE(ResolveColorSurfaceGLES30(samples4, Depth(16, 1)));
    EXPECT_TRUE(m_Log.Saw("RenderTexture: Resolving non-color surfaces."));
    m_Log.Clear();
    // A destination of another size gets the part both cover.
    for (int size : {8, 24})
    {
        // The source is 16 wide, so the common part is 8x8 for the smaller destination and 16x16
        // for the larger. Both pixels read below lie within 8x8 and on opposite sides of the
        // diagonal, so the same expectations hold for either size.
        SCOPED_TRACE(size);
        TextureID other = 0;
        RenderSurfaceGLES30* destination = Color(size, 1, &other);
        ASSERT_TRUE(ResolveColorSurfaceGLES30(samples4, destination));
        EXPECT_EQ(TexturePixel(other, 7, 1), RGBA(0, 255, 0, 255));
        EXPECT_EQ(TexturePixel(other, 1, 6), RGBA(0, 0, 255, 255));
    }
    // Sizes that differ are an accepted case: the resolves above succeed without logging a
    // complaint.
    EXPECT_FALSE(m_Log.Saw("RenderTexture: Resolving"));
}

TEST_F(RenderSurfaceGLES30Test, TextureSurfacesLeaveSamplingToTheirRenderTexture)
{
    // The surface allocates its levels only; filters are the render texture's to set.
    for (int dimension : {int(kTexDim2D), int(kTexDimCUBE)})
    {
        SCOPED_TRACE(dimension);
        const TextureID texture = m_Device->CreateTextureID();
        Keep(CreateRenderColorSurfaceGLES30(*m_Device, texture, 8, 8, 1, TextureDimension(dimension), 0, 0));
        const GLenum target = dimension == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        // The texture is bound with plain GL calls that the device does not see. InvalidateState
        // at the end makes the device drop its remembered state, so that it does not rely on a
        // binding changed behind its back.
        glBindTexture(target, GLuint(LookupTextureIDMap(texture)));
        GLint minFilter = 0, magFilter = 0;
        glGetTexParameteriv(target, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(target, GL_TEXTURE_MAG_FILTER, &magFilter);
        // These two are the values OpenGL gives a newly created texture. Finding them unchanged
        // shows that creating the surface set neither filter.
        EXPECT_EQ(minFilter, GL_NEAREST_MIPMAP_LINEAR);
        EXPECT_EQ(magFilter, GL_LINEAR);
        glBindTexture(target, 0);
    }
    m_Device->InvalidateState();
}

TEST_F(RenderSurfaceGLES30Test, CacheReturnsOneFramebufferPerCombinationUntilASurfaceGoes)
{
    RenderSurfaceGLES30* color = Color(8, 1);
    RenderSurfaceGLES30* depth = Depth(8, 1);
    FramebufferGLES30* first = Bind(color, depth);
    // Pointer equality is the point here: an equal descriptor must find the existing entry instead
    // of building a second framebuffer.
    EXPECT_EQ(Bind(color, depth), first);
    const size_t before = GetFramebufferCacheGLES30().GetFramebufferCount();
    // Index 1 is the depth surface, because Keep appends in creation order and the colour surface
    // came first. Losing one attachment is enough to drop the framebuffer, even though the colour
    // surface is still alive, so the count falls by exactly one.
    DestroyRenderSurfaceGLES30(*m_Device, m_Surfaces[1]);
    EXPECT_EQ(GetFramebufferCacheGLES30().GetFramebufferCount(), before - 1);
}

TEST_F(RenderSurfaceGLES30Test, ASurfaceMadeInPlaceOfADestroyedOneNeverDrawsIntoTheOldFramebuffer)
{
    const float* colors[3] = {kRenderSurfaceGLES30Red, kRenderSurfaceGLES30Green, kRenderSurfaceGLES30Blue};
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        // The edges are 8, 16 and 24. Descriptors hold surface pointers, and a new surface may be
        // given the address of a destroyed one, so an entry left in the cache could be mistaken
        // for a match and lead to a framebuffer of the old size.
        const int size = 8 + 8 * round; // a resize
        TextureID texture = 0;
        RenderSurfaceGLES30* color = Color(size, 1, &texture);
        Bind(color, Depth(size, 1));
        ASSERT_TRUE(BoundFramebufferIsComplete());
        glClearColor(colors[round][0], colors[round][1], colors[round][2], 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The far corner is the telling pixel: in the last round it is (23,23), which lies outside
        // the 8x8 and 16x16 targets of the earlier rounds. A different colour per round also tells
        // fresh contents from old ones.
        EXPECT_EQ(TexturePixel(texture, size - 1, size - 1),
                  RGBA(uint8_t(colors[round][0] * 255), uint8_t(colors[round][1] * 255),
                       uint8_t(colors[round][2] * 255), 255));
        // Everything is destroyed inside the round, and the list is then cleared so that TearDown
        // does not go over the same handles. The count of 0 shows that the framebuffer went with
        // its surfaces, with no explicit Clear of the cache.
        for (RenderSurfaceHandle& surface : m_Surfaces)
            DestroyRenderSurfaceGLES30(*m_Device, surface);
        m_Surfaces.clear();
        EXPECT_EQ(GetFramebufferCacheGLES30().GetFramebufferCount(), 0u);
    }
}

TEST_F(RenderSurfaceGLES30Test, PlaceholdersShadowMapsAndDiscards)
{
    // Two ways to a placeholder: a colour surface flagged as having no storage, and a depth
    // surface whose depth format is 0. Both still yield a surface object, unlike the refused 3D
    // case further down, which yields null.
    RenderSurfaceGLES30* none = Keep(CreateRenderColorSurfaceGLES30(*m_Device, 0, 8, 8, 1, kTexDim2D, 0, kSurfaceNoStorage));
    EXPECT_EQ(none->kind, kSurfacePlaceholder);
    RenderSurfaceGLES30* noDepth = Keep(CreateRenderDepthSurfaceGLES30(*m_Device, 0, 8, 8, 1, kTexDim2D, 0, 0));
    EXPECT_EQ(noDepth->kind, kSurfacePlaceholder);
    const TextureID shadowTexture = m_Device->CreateTextureID();
    RenderSurfaceGLES30* shadow =
        Keep(CreateRenderDepthSurfaceGLES30(*m_Device, shadowTexture, 8, 8, 1, kTexDim2D, 2, kSurfaceShadowMap));
    EXPECT_EQ(shadow->format, GLenum(GL_DEPTH_COMPONENT24));
    GLint compare = 0;
    glBindTexture(GL_TEXTURE_2D, GLuint(LookupTextureIDMap(shadowTexture)));
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &compare);
    // Comparison mode is what lets a shader sample the depth texture through a shadow sampler. The
    // GL default is GL_NONE, so this value shows that the shadow map flag had an effect on the
    // texture.
    EXPECT_EQ(compare, GL_COMPARE_REF_TO_TEXTURE);
    // A dimension the function does not accept gives null, and the result therefore stays out of
    // Keep.
    EXPECT_EQ(CreateRenderColorSurfaceGLES30(*m_Device, 0, 8, 8, 1, kTexDim3D, 0, 0), nullptr);

    // Four colours and a depth all marked: one bind sets four draw buffers and discards them.
    FramebufferDescGLES30 desc;
    desc.count = 4;
    for (int i = 0; i < 4; ++i)
    {
        desc.colors[i] = Color(8, 1);
        RenderSurfaceHandle handle;
        handle.object = desc.colors[i];
        // The discard is requested before the framebuffer exists. It is recorded in the surface's
        // pending field, and binding a framebuffer that holds the surface carries it out.
        DiscardContentsGLES30(handle);
    }
    desc.depth = Depth(8, 1);
    RenderSurfaceHandle depthHandle;
    depthHandle.object = desc.depth;
    DiscardContentsGLES30(depthHandle);
    FramebufferGLES30* framebuffer = GetFramebufferCacheGLES30().GetFramebuffer(desc);
    BindFramebufferGLES30(*framebuffer);
    GLint drawBuffer3 = 0;
    glGetIntegerv(GL_DRAW_BUFFER3, &drawBuffer3);
    // Draw buffer 3 is the last of the four, so finding its own attachment there shows that the
    // list was set for the full count and not just for the first slot.
    EXPECT_EQ(drawBuffer3, GL_COLOR_ATTACHMENT3);
    // Zero means the bind used up the marks. One left behind could discard contents drawn after
    // this bind when the framebuffer is bound again.
    EXPECT_EQ(desc.depth->pending, 0u);
    EXPECT_EQ(desc.colors[3]->pending, 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A colour slot left empty before a used one: the used slot still receives what is drawn.
TEST_F(RenderSurfaceGLES30Test, AnEmptyColourSlotBeforeAUsedOneKeepsItsDrawing)
{
    TextureID texture = 0;
    FramebufferDescGLES30 desc;
    // The count reaches up to the last slot in use and is not the number of surfaces: here it is 2
    // with one colour surface, in slot 1.
    desc.count = 2;
    desc.colors[1] = Color(8, 1, &texture);
    desc.depth = Depth(8, 1);
    BindFramebufferGLES30(*GetFramebufferCacheGLES30().GetFramebuffer(desc));
    EXPECT_FALSE(m_Log.Saw("OpenGLES error"));
    GLint drawBuffers[2] = {};
    glGetIntegerv(GL_DRAW_BUFFER0, &drawBuffers[0]);
    glGetIntegerv(GL_DRAW_BUFFER1, &drawBuffers[1]);
    // OpenGL ES 3.0 lets entry i of the draw buffer list be GL_NONE or colour attachment i,
    // nothing else. The surface in slot 1 can therefore not be moved up to entry 0; the gap has to
    // be kept as GL_NONE.
    EXPECT_EQ(drawBuffers[0], GL_NONE);
    EXPECT_EQ(drawBuffers[1], GL_COLOR_ATTACHMENT1);
    glViewport(0, 0, 8, 8);
    glClearColor(0, 1, 0, 1);
    // A colour clear writes to the enabled draw buffers, so green arrives in the texture if entry
    // 1 was really switched on.
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(TexturePixel(texture, 3, 3), RGBA(0, 255, 0, 255));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
} // namespace

// The platform's display buffers wrapped for the current device: the wrappers and the
// framebuffer registered under the platform's name come and go without deleting the platform's
// GL objects, a new wrapper keeps the texture identity it is given, and the registered
// framebuffer becomes the default one.
// Every sized format of the OpenGL ES 3.0 table pairs with a format and type that GL takes for
// it; anything else pairs with nothing.
TEST_F(RenderSurfaceGLES30Test, EverySizedFormatPairsWithAFormatAndTypeGLAccepts)
{
    struct Case
    {
        GLenum internal, format, type;
    };
    // A sample of the rules: integer formats need an _INTEGER format, packed ones need their own
    // packed type, and half floats and signed bytes need the matching component type. The last two
    // rows pair with 0 and 0 because GL_RGBA is unsized and ETC1 is compressed.
    for (const Case& c :
         {Case{GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE}, Case{GL_RGB16F, GL_RGB, GL_HALF_FLOAT},
          Case{GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV}, Case{GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE},
          Case{GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV},
          Case{GL_R16I, GL_RED_INTEGER, GL_SHORT}, Case{GL_RGBA8_SNORM, GL_RGBA, GL_BYTE},
          Case{GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5}, Case{GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
          Case{GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV},
          Case{GL_RGBA, 0, 0}, Case{GL_ETC1_RGB8_OES, 0, 0}})
    {
        SCOPED_TRACE(c.internal);
        // Both start at 1, a value no row expects, so the zeros of the unpaired rows must have
        // been written by the function.
        GLenum format = 1, type = 1;
        GetFormatAndTypeForInternalFormat(c.internal, format, type);
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(type, c.type);
    }
    const GLenum sized[] = {GL_R8,
                            GL_R8_SNORM,
                            GL_R16F,
                            GL_R32F,
                            GL_R8UI,
                            GL_R8I,
                            GL_R16UI,
                            GL_R16I,
                            GL_R32UI,
                            GL_R32I,
                            GL_RG8,
                            GL_RG8_SNORM,
                            GL_RG16F,
                            GL_RG32F,
                            GL_RG8UI,
                            GL_RG8I,
                            GL_RG16UI,
                            GL_RG16I,
                            GL_RG32UI,
                            GL_RG32I,
                            GL_RGB8,
                            GL_SRGB8,
                            GL_RGB565,
                            GL_RGB8_SNORM,
                            GL_R11F_G11F_B10F,
                            GL_RGB9_E5,
                            GL_RGB16F,
                            GL_RGB32F,
                            GL_RGB8UI,
                            GL_RGB8I,
                            GL_RGB16UI,
                            GL_RGB16I,
                            GL_RGB32UI,
                            GL_RGB32I,
                            GL_RGBA8,
                            GL_SRGB8_ALPHA8,
                            GL_RGBA8_SNORM,
                            GL_RGB5_A1,
                            GL_RGBA4,
                            GL_RGB10_A2,
                            GL_RGBA16F,
                            GL_RGBA32F,
                            GL_RGBA8UI,
                            GL_RGBA8I,
                            GL_RGB10_A2UI,
                            GL_RGBA16UI,
                            GL_RGBA16I,
                            GL_RGBA32I,
                            GL_RGBA32UI,
                            GL_DEPTH_COMPONENT16,
                            GL_DEPTH_COMPONENT24,
                            GL_DEPTH_COMPONENT32F,
                            GL_DEPTH24_STENCIL8,
                            GL_DEPTH32F_STENCIL8};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Errors stay recorded until they are read. Draining them first keeps an earlier one from
    // being blamed on the first format in the loop.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    for (GLenum internal : sized)
    {
        SCOPED_TRACE(internal);
        GLenum format = 0, type = 0;
        GetFormatAndTypeForInternalFormat(internal, format, type);
        ASSERT_NE(format, 0u);
        // GL checks the combination of internal format, format and type even when the data pointer
        // is null, so a 4x4 level without contents is enough. Each pass redefines level 0 of the
        // same texture.
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), 4, 4, 0, format, type, nullptr);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    m_Device->InvalidateState();
}

TEST_F(RenderSurfaceGLES30Test, ExternalWrappersLeaveThePlatformsObjects)
{
    // The external surface functions take no device argument, so the test device is made the
    // current one first. The previous device is remembered before the switch and restored when the
    // scope ends, including when an ASSERT leaves the test early.
    struct CurrentDevice
    {
        explicit CurrentDevice(GfxDevice* device) : previous(GetGfxDevice()) { SetGfxDevice(device); }
        ~CurrentDevice() { SetGfxDevice(previous); }
        GfxDevice* previous;
    } current(m_Device.get());
    // These objects play the platform's part: they are made with plain GL calls, the wrappers
    // below merely refer to them, and the test itself deletes them at the end.
    GLuint texture = 0, depth = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, 8, 8);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);

    RenderSurfaceHandle color = CreateExternalColorSurfaceGLES30(RenderSurfaceHandle(), texture, 0, 8, 8, true, 1, true);
    RenderSurfaceHandle depthSurface =
        CreateExternalDepthSurfaceGLES30(RenderSurfaceHandle(), 0, depth, 8, 8, true, 1, true);
    ASSERT_TRUE(color.IsValid() && depthSurface.IsValid());
    EXPECT_TRUE(color.object->isBackBuffer);
    // The empty handle passed in means there is no identity to take over, so the wrapper gets a
    // texture ID of its own that maps to the existing GL name.
    EXPECT_EQ(LookupTextureIDMap(color.object->textureID), intptr_t(texture));
    FramebufferGLES30* registered = CreateExternalFramebufferGLES30(color, depthSurface, framebuffer);
    EXPECT_EQ(registered->name, framebuffer);
    // Binding 0 first makes the binding check below conclusive: the platform's framebuffer can be
    // bound again only through SetDefaultFramebufferGLES30.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SetDefaultFramebufferGLES30(color, depthSurface);
    EXPECT_EQ(GetDefaultFramebufferGLES30(), registered);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), framebuffer);

    // Passing an existing wrapper gives a second, separate object with the same texture ID, so
    // whatever refers to that ID need not change.
    RenderSurfaceHandle again = CreateExternalColorSurfaceGLES30(color, texture, 0, 8, 8, true, 1, true);
    EXPECT_NE(again.object, color.object);
    // The ID is copied now because the wrapper it is read from is destroyed before the last
    // lookup.
    const TextureID id = color.object->textureID;
    EXPECT_EQ(again.object->textureID, id);
    DestroyExternalSurfaceGLES30(color);
    // The registered framebuffer was built on this colour wrapper and leaves with it, so no
    // default remains. The ID mapping also ends here, although the second wrapper still carries
    // the same ID.
    EXPECT_EQ(GetDefaultFramebufferGLES30(), nullptr);
    EXPECT_EQ(LookupTextureIDMap(id), 0); // the identity goes with the wrapper
    DestroyExternalSurfaceGLES30(again);
    DestroyExternalSurfaceGLES30(depthSurface);
    // With all three wrappers gone, the GL names must still denote live objects; a wrapper that
    // deleted what it was given would show up here.
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_TRUE(glIsRenderbuffer(depth));
    EXPECT_TRUE(glIsFramebuffer(framebuffer));
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &depth);
    glDeleteTextures(1, &texture);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
