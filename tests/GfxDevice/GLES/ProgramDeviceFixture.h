#pragma once
// The device the current context asks for (the 2.0 device on a 2.0 context, the 3.0 device on a
// 3.0 one), installed as the active device, drawing into a 32x32 framebuffer with no program of
// the test's own: every draw goes through a GLSL program or a generated fixed-function program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "TestTemporaryRoot.h"
#include "GfxDevice/GLESTestContext.h"
#include "LogCapture.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Runtime/GfxDevice/GLES/GLESQueries.h"
#include "Runtime/GfxDevice/GLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

class ProgramDeviceTest : public ::testing::Test
{
  protected:
    static constexpr int kSize = 32;

    void SetUp() override
    {
        m_Context = GLESTestContext::Get();
        ASSERT_NE(m_Context, nullptr) << GLESTestContext::Error();
        ASSERT_TRUE(m_Context->MakeFramebuffer(kSize, kSize));
        Platform::SetUserDomainRoot(TestTemporaryRoot() + "/ProgramDeviceTest");
        InitializeBuiltinShaderParamNames();
        GetGraphicsCaps().ResetToDefaults();
        SetGLESQueries(nullptr);
        m_Device.reset(static_cast<GfxThreadableDevice*>(CreateGfxDeviceGLES()));
        SetGfxDeviceOverride(m_Device.get());
        glUseProgram(0);
        m_Device->SetViewMatrix(Matrix4x4f());
        m_Device->SetProjectionMatrix(Matrix4x4f());
        m_Device->SetViewport(0, 0, kSize, kSize);
    }

    void TearDown() override
    {
        for (GLuint texture : m_Textures)
        {
            glDeleteTextures(1, &texture);
        }
        m_Device.reset();
        SetGfxDeviceOverride(nullptr);
        CleanupBuiltinShaderParamNames();
        GetGraphicsCaps().ResetToDefaults();
        Platform::SetUserDomainRoot("");
        glUseProgram(0);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        for (const std::string& line : m_Log.GetLines())
            EXPECT_EQ(line.find("OpenGLES error"), std::string::npos) << line;
    }

    bool IsES3() const { return m_Device->GetRenderer() == kGfxRendererOpenGLES30; }
    int Version() const { return IsES3() ? 300 : 200; }

    void ClearTo(float r, float g, float b, float a)
    {
        const float color[4] = {r, g, b, a};
        m_Device->Clear(kGfxClearAll, color, 1.0f, 0);
    }

    // Two triangles over the target at depth z, one colour, texture coordinates 0..1.
    void DrawQuad(const float color[4], float z = 0.0f)
    {
        m_Device->ImmediateBegin(kPrimitiveQuads);
        m_Device->ImmediateColor(color[0], color[1], color[2], color[3]);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& corner : corners)
        {
            m_Device->ImmediateTexCoordAll(corner[0] * 0.5f + 0.5f, corner[1] * 0.5f + 0.5f, 0);
            m_Device->ImmediateVertex(corner[0], corner[1], z);
        }
        m_Device->ImmediateEnd();
    }

    // A 2x2 RGBA texture registered under a fresh texture ID: left column `left`, right `right`.
    TextureID MakeTexture(uint32_t left, uint32_t right)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        const uint32_t pixels[4] = {left, right, left, right};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        m_Device->InvalidateState();
        const TextureID id = m_Device->CreateTextureID();
        InsertTextureIDMap(id, intptr_t(name));
        m_Textures.push_back(name);
        return id;
    }

    uint32_t Pixel(int x, int y) const { return m_Context->ReadPixel(x, y); }

    LogCapture m_Log;
    GLESTestContext* m_Context = nullptr;
    std::unique_ptr<GfxThreadableDevice> m_Device;
    std::vector<GLuint> m_Textures;
};

// Channels of a colour, each within `tolerance` steps of the expected value.
inline bool CloseColor(uint32_t actual, uint32_t expected, int tolerance = 2)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int a = int((actual >> shift) & 255), e = int((expected >> shift) & 255);
        if (a - e > tolerance || e - a > tolerance)
            return false;
    }
    return true;
}
