// Per-draw uniform upload of a typical sprite program (a matrix, a colour and one texture)
// through the device (program binding, the value buffer through the uniform cache, the per-draw
// matrix) against the same program fed with raw glUniform and texture calls.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "GfxDevice/GLESTestContext.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Both loops make the state changes for kDraws sprites, but neither issues a draw call, so only
// the cost of getting ready to draw is measured. The device loop sets the world matrix, hands over
// program, parameters and value buffer, and lets PrepareDrawState finish the job. The raw loop
// sends the same kind of data straight to GL, using the same program and texture. Each loop ends
// in glFinish, so that work queued by one is not charged to the other.
constexpr int kDraws = 10000;

// One text holds both stages, and the VERTEX and FRAGMENT defines select which main is compiled.
// The uniforms declared here fix the layout of the value buffer filled in below.
const char kSprite[] =
    "!!GLES\n"
    "uniform lowp vec4 _Color;\n"
    "uniform sampler2D _MainTex;\n"
    "varying mediump vec2 uv;\n"
    "#ifdef VERTEX\n"
    "attribute highp vec4 _glesVertex;\n"
    "attribute mediump vec4 _glesMultiTexCoord0;\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "void main() { gl_FragColor = texture2D(_MainTex, uv) * _Color; }\n"
    "#endif\n";

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SpriteUniformUpload(benchmark::State& state)
{
    GLESTestContext* context = GLESTestContext::Get();
    if (!context || !context->MakeFramebuffer(16, 16))
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    const char* temporary = getenv("TMPDIR");
    Platform::SetUserDomainRoot(std::string(temporary ? temporary : "/tmp") + "/vantu-bench-uniform-upload");
    InitializeBuiltinShaderParamNames();
    std::unique_ptr<GfxDeviceGLES20> device(static_cast<GfxDeviceGLES20*>(CreateGLES20GfxDevice()));
    SetGfxDeviceOverride(device.get());

    GpuProgramCreateOutput output;
    output.Init();
    GpuProgram* program = device->CreateGpuProgram(kSprite, output);
    if (!program || !program->IsSupported() || !output.params)
    {
        state.SkipWithError("the sprite program did not build");
        return;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const uint32_t white = 0xFFFFFFFFu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    glBindTexture(GL_TEXTURE_2D, 0);
    const TextureID textureID = device->CreateTextureID();
    // Ties the device's own ID to the GL texture, so that both loops bind the same one.
    InsertTextureIDMap(textureID, texture);

    // The value buffer the material would prepare: the colour, then the texture stage.
    GpuProgramParameters& params = *output.params;
    params.MakeReady();
    std::vector<uint8_t> values(size_t(params.GetValuesSize()), 0);
    const float color[4] = {1, 0.5f, 0.25f, 1};
    // The colour's four floats fill bytes 0 to 15 and the texture stage starts at byte 16. These
    // offsets are written out by hand, so changing the uniforms in kSprite means revisiting them.
    std::memcpy(values.data(), color, 16);
    TexEnvData stage;
    stage.texture = textureID;
    stage.flags = uint16_t(kTexDim2D | 1 << 8);
    std::memcpy(values.data() + 16, &stage, sizeof(stage));
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* paramList[kShaderTypeCount] = {};
    const uint8_t* buffers[kShaderTypeCount] = {};
    // Only the vertex slot is filled, because the single linked GLSL program contains both stages.
    programs[kShaderVertex] = program;
    paramList[kShaderVertex] = &params;
    buffers[kShaderVertex] = values.data();

    const GLuint glProgram = static_cast<GlslGpuProgramGLES*>(program)->GetGLProgram(0);
    // Locations are looked up once, outside the timing, so the raw loop pays for the uploads
    // alone.
    const GLint mvp = glGetUniformLocation(glProgram, "glstate_matrix_mvp");
    const GLint colorLocation = glGetUniformLocation(glProgram, "_Color");
    Matrix4x4f world;
    double deviceTime = 0, rawTime = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kDraws; ++i)
        {
            // x runs from 0 to 63 and wraps, so draw 64 is back at 0. Consecutive draws never
            // share a matrix, while the colour and texture stay the same and leave the uniform
            // cache something to filter out.
            world.SetTranslate(Vector3f(float(i & 63), 0, 0)); // every sprite somewhere else
            device->SetWorldMatrix(world);
            device->SetShadersThreadable(programs, paramList, buffers);
            device->PrepareDrawState(true);
        }
        glFinish();
        deviceTime += Seconds(start);
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kDraws; ++i)
        {
            world.SetTranslate(Vector3f(float(i & 63), 0, 0));
            // Nothing is filtered here: program, matrix, colour and texture are all sent again on
            // every draw.
            glUseProgram(glProgram);
            glUniformMatrix4fv(mvp, 1, GL_FALSE, world.GetPtr());
            glUniform4fv(colorLocation, 1, color);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture);
        }
        glFinish();
        rawTime += Seconds(start);
    }
    const double draws = double(state.iterations()) * kDraws;
    state.counters["device_ns_per_draw"] = 1e9 * deviceTime / draws;
    state.counters["raw_gl_ns_per_draw"] = 1e9 * rawTime / draws;
    // Above 1 the device is the cheaper path: 300 ns raw against 200 ns through the device gives
    // 1.5.
    state.counters["raw_over_device"] = deviceTime > 0 ? rawTime / deviceTime : 0;

    // The program, its parameters and the texture ID are released while the device that made them
    // still exists.
    delete program;
    output.Destroy();
    device->DeleteTexture(textureID);
    device.reset();
    SetGfxDeviceOverride(nullptr);
    CleanupBuiltinShaderParamNames();
    GetGraphicsCaps().ResetToDefaults();
    Platform::SetUserDomainRoot("");
}
BENCHMARK(BM_SpriteUniformUpload)->Unit(benchmark::kMillisecond);
} // namespace
