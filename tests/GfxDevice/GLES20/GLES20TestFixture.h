#pragma once
// A GLES 2.0 device on the tests' headless context, drawing into a 32x32 framebuffer with a
// program that takes position and colour through the device's per-draw matrix.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "TestTemporaryRoot.h"
#include "GfxDevice/GLESTestContext.h"
#include "LogCapture.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Runtime/GfxDevice/GLES/GLESQueries.h"
#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureUploadFormats.h"
#include "Runtime/Shaders/Textures/Image.h"

class GLES20DeviceTest : public ::testing::Test
{
  protected:
    static constexpr int kSize = 32;

    void SetUp() override
    {
        m_Context = GLESTestContext::Get();
        ASSERT_NE(m_Context, nullptr) << GLESTestContext::Error();
        ASSERT_TRUE(m_Context->MakeFramebuffer(kSize, kSize));
        // The device's program cache folder goes below the tests' temporary folder.
        Platform::SetUserDomainRoot(TestTemporaryRoot() + "/GLES20DeviceTest");
        InitializeBuiltinShaderParamNames();
        GetGraphicsCaps().ResetToDefaults();
        SetGLESQueries(nullptr);
        // Conversions go through the images' blit, as the player installs it.
        SetTextureImageBlitter(&BlitImagePixels);
        m_Device.reset(MakeDevice());
        m_Program = BuildTestProgram(kVertexShader, kFragmentShader);
        ASSERT_NE(m_Program, 0u);
        glUseProgram(m_Program);
        m_Device->SetViewMatrix(Matrix4x4f());
        m_Device->SetProjectionMatrix(Matrix4x4f());
        m_Device->SetViewport(0, 0, kSize, kSize);
    }

    void TearDown() override
    {
        glUseProgram(0);
        glDeleteProgram(m_Program);
        m_Device.reset();
        SetTextureImageBlitter(m_PreviousBlitter);
        CleanupBuiltinShaderParamNames();
        GetGraphicsCaps().ResetToDefaults();
        Platform::SetUserDomainRoot("");
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        for (const std::string& line : m_Log.GetLines())
            EXPECT_EQ(line.find("OpenGLES error"), std::string::npos) << line;
    }

    // Made after InitGLES20Caps ran on the live context, as the platform makes it.
    virtual GfxThreadableDevice* MakeDevice()
    {
        return static_cast<GfxThreadableDevice*>(CreateGLES20GfxDevice());
    }
    // The state block of the 2.0 device the fixture makes.
    const DeviceStateGLES20& State20() const
    {
        return static_cast<const GfxDeviceGLES20&>(*m_Device).GetDeviceState();
    }

    void ClearTo(float r, float g, float b, float a)
    {
        const float color[4] = {r, g, b, a};
        m_Device->Clear(kGfxClearAll, color, 1.0f, 0);
    }

    // A triangle in clip space with one colour.
    void DrawTriangle(float x0, float y0, float x1, float y1, float x2, float y2, float z,
                      const float color[4])
    {
        m_Device->ImmediateBegin(kPrimitiveTriangles);
        m_Device->ImmediateColor(color[0], color[1], color[2], color[3]);
        m_Device->ImmediateVertex(x0, y0, z);
        m_Device->ImmediateVertex(x1, y1, z);
        m_Device->ImmediateVertex(x2, y2, z);
        m_Device->ImmediateEnd();
    }

    // Two triangles covering the whole target at depth z.
    void DrawFullScreen(float z, const float color[4])
    {
        DrawTriangle(-1, -1, 1, -1, 1, 1, z, color);
        DrawTriangle(-1, -1, 1, 1, -1, 1, z, color);
    }

    uint32_t Pixel(int x, int y) const { return m_Context->ReadPixel(x, y); }

    static constexpr const char* kVertexShader = R"(
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
uniform mat4 glstate_matrix_mvp;
varying lowp vec4 v_Color;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_Color = _glesColor;
})";
    static constexpr const char* kFragmentShader = R"(
varying lowp vec4 v_Color;
void main()
{
    gl_FragColor = v_Color;
})";

    LogCapture m_Log;
    GLESTestContext* m_Context = nullptr;
    std::unique_ptr<GfxThreadableDevice> m_Device;
    GLuint m_Program = 0;
    TextureImageBlitter m_PreviousBlitter = GetTextureImageBlitter();
};

// Channels of a colour, each within one step of the expected value.
inline bool NearColor(uint32_t actual, uint32_t expected)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int a = int((actual >> shift) & 255), e = int((expected >> shift) & 255);
        if (a - e > 1 || e - a > 1)
            return false;
    }
    return true;
}
