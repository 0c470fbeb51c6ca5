// Render surfaces of the OpenGL ES 2.0 device on real Mesa: rendering into a texture and
// sampling it, depth-tested drawing into a depth surface, the framebuffer cache, incomplete
// combinations, and surfaces destroyed and made again in their place.
#include <vector>

#include "GfxDevice/GLES20/GLES20TestFixture.h"
#include "Runtime/GfxDevice/GLES20/RenderSurfaceGLES20.h"

namespace
{
const float kRed[4] = {1, 0, 0, 1};
const float kGreen[4] = {0, 1, 0, 1};
const float kBlue[4] = {0, 0, 1, 1};

class GLES20SurfaceTest : public GLES20DeviceTest
{
  protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        m_Sampler = BuildTestProgram(R"(
attribute vec4 _glesVertex;
varying mediump vec2 v_UV;
void main() { gl_Position = _glesVertex; v_UV = _glesVertex.xy * 0.5 + 0.5; })",
                                     R"(
uniform sampler2D u_Texture;
varying mediump vec2 v_UV;
void main() { gl_FragColor = texture2D(u_Texture, v_UV); })");
        ASSERT_NE(m_Sampler, 0u);
    }

    void TearDown() override
    {
        for (RenderSurfaceHandle& surface : m_Surfaces)
            m_Device->DestroyRenderSurface(surface);
        glDeleteProgram(m_Sampler);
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
        glUseProgram(m_Sampler);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, GLuint(LookupTextureIDMap(texture)));
        glUniform1i(glGetUniformLocation(m_Sampler, "u_Texture"), 0);
        const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableVertexAttribArray(0);
        glUseProgram(m_Program);
        m_Device->InvalidateState();
        return Pixel(16, 16);
    }

    GLuint m_Sampler = 0;
    std::vector<RenderSurfaceHandle> m_Surfaces;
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
    glUseProgram(m_Sampler);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, GLuint(LookupTextureIDMap(texture)));
    uint32_t corner[2] = {};
    // Read the texture through a framebuffer of our own to see both halves.
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLuint(LookupTextureIDMap(texture)), 0);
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

TEST_F(GLES20SurfaceTest, IncompleteCombinationIsReportedAndNeverDrawnInto)
{
    // A 4444 colour surface without a texture has no storage: nothing is attached.
    GetGraphicsCaps().supportsRenderTextureFormat[5] = true;
    m_Surfaces.push_back(m_Device->CreateRenderColorSurface(0, 16, 16, 1, 0, kTexDim2D, 5, 0));
    RenderSurfaceHandle empty = m_Surfaces.back();
    ASSERT_TRUE(empty.IsValid());
    m_Surfaces.push_back(m_Device->CreateRenderDepthSurface(0, 16, 16, 1, kTexDim2D, 0, 0));
    RenderSurfaceHandle noDepth = m_Surfaces.back();
    ClearTo(0, 0, 0, 1);
    Target(empty, noDepth);
    DrawFullScreen(0, kGreen);
    EXPECT_TRUE(m_Log.Saw("RenderTexture: the framebuffer is incomplete"));
    EXPECT_EQ(Pixel(16, 16), RGBA(0, 255, 0, 255)) << "drawing fell back to the back buffer";
    // It was not cached: asking again reports again rather than handing it out.
    m_Log.Clear();
    BackBuffer();
    ClearTo(0, 0, 0, 1);
    Target(empty, noDepth);
    ClearTo(0, 0, 0, 1);
    EXPECT_TRUE(m_Log.Saw("RenderTexture: the framebuffer is incomplete"));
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
        EXPECT_EQ(SampleOnBackBuffer(texture), RGBA(uint8_t(colors[round][0] * 255), uint8_t(colors[round][1] * 255),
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
    EXPECT_TRUE(m_Log.Saw("RenderTexture warning: Destroying active render texture. Switching to main context."));
    m_Log.Clear();
    EXPECT_FALSE(m_Surfaces[0].IsValid());
    DrawFullScreen(0, kGreen);
    EXPECT_EQ(Pixel(16, 16), RGBA(0, 255, 0, 255));
}
} // namespace
