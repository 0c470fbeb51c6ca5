#pragma once
// Shaders drawn on Mesa before the device has GLSL programs of its own: a program factory that
// compiles each vertex-slot variant (one text holding both stages between "#ifdef VERTEX" and
// "#ifdef FRAGMENT") into a GL program, and a 2.0 device that binds that program when a pass
// sets it. The fragment slot's variant only stands beside it. The GPU program handed around is
// the GL program name.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TestTemporaryRoot.h"
#include "GfxDevice/GLESTestContext.h"
#include "LogCapture.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Prismel/PrismelTestSupport.h"
#include "Runtime/GfxDevice/GLES/GLESCapabilities.h"
#include "Runtime/GfxDevice/GLES/GLESQueries.h"
#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureUploadFormats.h"
#include "Runtime/Shaders/Prismel/PrismelShaderBuilder.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/Textures/Image.h"

namespace ShaderTestDevice
{
inline std::vector<GLuint>& Programs()
{
    static std::vector<GLuint> programs;
    return programs;
}

inline std::string WithDefine(const std::string& source, const char* define)
{
    // After a leading "#version" line, which must stay first.
    size_t at = 0;
    if (source.compare(0, 8, "#version") == 0)
        at = source.find('\n') == std::string::npos ? source.size() : source.find('\n') + 1;
    std::string out = source;
    out.insert(at, std::string("#define ") + define + "\n");
    return out;
}

inline GpuProgram* CompileVariant(const Prismel::ParserSubProgram& variant, int slot, Prismel::ShaderErrors& errors,
                                  bool& supported)
{
    supported = true;
    if (slot != kShaderVertex)
        return reinterpret_cast<GpuProgram*>(uintptr_t(1));
    std::string log;
    const GLuint program = BuildTestProgram(WithDefine(variant.m_Source, "VERTEX").c_str(),
                                            WithDefine(variant.m_Source, "FRAGMENT").c_str(), &log);
    if (!program)
    {
        errors.Add(log.c_str(), 0, false, true);
        supported = false;
        return nullptr;
    }
    Programs().push_back(program);
    return reinterpret_cast<GpuProgram*>(uintptr_t(program));
}

class Device : public GfxDeviceGLES20
{
  public:
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const params[kShaderTypeCount],
                              const uint8_t* const buffers[kShaderTypeCount]) override
    {
        ++shaderSets;
        glUseProgram(programs && programs[kShaderVertex] ? GLuint(uintptr_t(programs[kShaderVertex])) : 0);
        GfxDeviceGLES20::SetShadersThreadable(nullptr, nullptr, nullptr);
    }
    int shaderSets = 0;
};
} // namespace ShaderTestDevice

// A 32x32 target on the tests' context with the device installed and programs compiled by the
// factory; Stop restores every global Start changed.
struct DeviceSession
{
    static constexpr int kSize = 32;

    bool Start(const char* folder)
    {
        context = GLESTestContext::Get();
        if (!context || !context->MakeFramebuffer(kSize, kSize))
            return false;
        Platform::SetUserDomainRoot(TestTemporaryRoot() + "/" + folder);
        InitializeBuiltinShaderParamNames();
        GetGraphicsCaps().ResetToDefaults();
        SetGLESQueries(nullptr);
        InitGLES20Caps(GetGraphicsCaps());
        // The programs are the factory's own GL programs, bound as they are: no program services.
        SetGLESProgramServices(GLESProgramServices());
        // Textures in formats the driver lacks are converted by the images' blit, as in the player.
        previousBlitter = GetTextureImageBlitter();
        SetTextureImageBlitter(&BlitImagePixels);
        device = std::make_unique<ShaderTestDevice::Device>();
        SetGfxDevice(device.get());
        Prismel::SetGpuProgramFactory(&ShaderTestDevice::CompileVariant);
        device->SetViewMatrix(Matrix4x4f());
        device->SetProjectionMatrix(Matrix4x4f());
        device->SetViewport(0, 0, kSize, kSize);
        return true;
    }

    void Stop()
    {
        Prismel::SetGpuProgramFactory(nullptr);
        glUseProgram(0);
        for (GLuint program : ShaderTestDevice::Programs())
            glDeleteProgram(program);
        ShaderTestDevice::Programs().clear();
        SetGfxDevice(nullptr);
        device.reset();
        SetTextureImageBlitter(previousBlitter);
        SetGLESProgramServices(GetDefaultGLESProgramServices());
        CleanupBuiltinShaderParamNames();
        GetGraphicsCaps().ResetToDefaults();
        Platform::SetUserDomainRoot("");
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
    }

    void ClearTo(float r, float g, float b, float a)
    {
        const float color[4] = {r, g, b, a};
        device->Clear(kGfxClearAll, color, 1.0f, 0);
    }

    // Two triangles covering the target at depth z, wound as the device faces front.
    void DrawFullScreen(float z, const float color[4])
    {
        static constexpr float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        device->ImmediateBegin(kPrimitiveTriangles);
        device->ImmediateColor(color[0], color[1], color[2], color[3]);
        for (const float* v : {kCorners[0], kCorners[3], kCorners[2], kCorners[0], kCorners[2], kCorners[1]})
            device->ImmediateVertex(v[0], v[1], z);
        device->ImmediateEnd();
    }

    uint32_t Pixel(int x, int y) const { return context->ReadPixel(x, y); }

    GLESTestContext* context = nullptr;
    std::unique_ptr<ShaderTestDevice::Device> device;
    TextureImageBlitter previousBlitter = nullptr;
};

// The API whose subprograms a parse keeps on this run's context.
inline int TestContextAPI()
{
    const char* version = getenv("MESA_GLES_VERSION_OVERRIDE");
    return version && version[0] == '3' ? kApiGLES30 : kApiGLES20;
}

class ShaderDeviceTest : public PrismelTest
{
  protected:
    void SetUp() override
    {
        PrismelTest::SetUp();
        ASSERT_TRUE(m_Session.Start("ShaderDeviceTest")) << GLESTestContext::Error();
        InitializeShaderSystem();
        m_Device = m_Session.device.get();
    }

    void TearDown() override
    {
        m_Session.Stop();
        ShutdownShaderSystem();
        PrismelTest::TearDown();
    }

    std::unique_ptr<Prismel::RuntimeShader> Build(const std::string& text)
    {
        Prismel::ShaderErrors errors;
        std::unique_ptr<Prismel::RuntimeShader> shader(
            ParseAndBuildShader(text, kApiGLES20, errors));
        EXPECT_NE(shader, nullptr) << DumpShaderErrors(errors);
        return shader;
    }

    void ClearTo(float r, float g, float b, float a) { m_Session.ClearTo(r, g, b, a); }
    void DrawFullScreen(float z, const float color[4]) { m_Session.DrawFullScreen(z, color); }
    uint32_t Pixel(int x, int y) const { return m_Session.Pixel(x, y); }

    LogCapture m_Log;
    DeviceSession m_Session;
    ShaderTestDevice::Device* m_Device = nullptr;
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

// The pass text around a state block: vertex colour through, or a constant per keyword.
inline std::string ColorPassShader(const std::string& state, const std::string& extra = "")
{
    return "Shader \"Test/State\" {\n" + extra +
           " SubShader { Pass {\n" + state +
           "\n Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex Bind \"color\" Color \""
           "#ifdef VERTEX\n"
           "attribute vec4 _glesVertex; attribute vec4 _glesColor; uniform mat4 glstate_matrix_mvp;\n"
           "varying lowp vec4 v_Color;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; v_Color = _glesColor; }\n"
           "#endif\n#ifdef FRAGMENT\nvarying lowp vec4 v_Color;\nvoid main() { gl_FragColor = v_Color; }\n"
           "#endif\n\" } }\n Program \"fp\" { SubProgram \"gles \" { \"void main() {}\" } }\n"
           "} }\n}\n";
}
