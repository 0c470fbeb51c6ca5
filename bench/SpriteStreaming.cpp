// Streaming 10,000 sprite quads (position, colour, uv) per frame through the OpenGL ES 2.0
// device's dynamic vertex buffer, against the same frame written by hand with
// glBufferData/glBufferSubData and a quad index buffer; both wait for the frame to finish.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GfxDevice/GLESTestContext.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Draws the same quads by two routes in each iteration and reports the mean time of both and their
// ratio. The quads are built once; the device's route copies them into a chunk of its dynamic
// vertex buffer, while the direct route uploads them to a GL buffer of its own and draws with a
// prebuilt index buffer. Both share one context and one program, so the direct frame unbinds its
// buffers and the device's recorded state is invalidated before the next round.
constexpr int kQuads = 10000;

// Tightly packed at 24 bytes, with position at 0, colour at 12 and uv at 16. The attribute
// pointers of the direct frame hard-code these offsets, so a change here must be repeated there.
struct SpriteVertex
{
    float position[3];
    uint32_t color;
    float uv[2];
};

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<SpriteVertex> MakeSprites()
{
    std::vector<SpriteVertex> vertices(size_t(kQuads) * 4);
    for (int q = 0; q < kQuads; ++q)
    {
        // Lays the quads out on a 100 by 100 grid with a spacing of 0.02 and an edge of 0.01, so
        // they never overlap and stay inside clip space. Quad 150 starts at x = 50/50 - 1 = 0 and
        // y = 1/50 - 1 = -0.98.
        const float x = float(q % 100) / 50.0f - 1.0f, y = float(q / 100) / 50.0f - 1.0f, s = 0.01f;
        const float corners[4][2] = {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}};
        for (int c = 0; c < 4; ++c)
            vertices[size_t(q) * 4 + size_t(c)] = {{corners[c][0], corners[c][1], 0}, 0xFF00FF00u,
                                                   {float(c & 1), float(c >> 1)}};
    }
    return vertices;
}

void BM_StreamSpriteQuads(benchmark::State& state)
{
    GLESTestContext* context = GLESTestContext::Get();
    if (!context || !context->MakeFramebuffer(64, 64))
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    const char* temporary = getenv("TMPDIR");
    Platform::SetUserDomainRoot(std::string(temporary ? temporary : "/tmp") + "/vantu-bench-sprite-streaming");
    InitializeBuiltinShaderParamNames();
    std::unique_ptr<GfxDevice> device(CreateGLES20GfxDevice());
    // The uv is multiplied by zero, which leaves the position unchanged but makes the shader refer
    // to all three attributes that the vertices carry.
    const GLuint program = BuildTestProgram(R"(
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec2 _glesMultiTexCoord0;
varying lowp vec4 v_Color;
void main() { gl_Position = _glesVertex + vec4(_glesMultiTexCoord0 * 0.0, 0.0, 0.0); v_Color = _glesColor; })",
                                            "varying lowp vec4 v_Color;\nvoid main() { gl_FragColor = v_Color; }");
    glUseProgram(program);
    device->SetViewport(0, 0, 64, 64);
    const std::vector<SpriteVertex> sprites = MakeSprites();
    const size_t bytes = sprites.size() * sizeof(SpriteVertex);
    ChannelAssigns assigns;
    assigns.Bind(kShaderChannelVertex, kVertexCompVertex);
    assigns.Bind(kShaderChannelColor, kVertexCompColor);
    assigns.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    // Must name the same channels as the assigns above, because the sprites are copied into the
    // chunk as whole 24-byte vertices.
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) |
                              (1u << kShaderChannelTexCoord0);

    // The hand-written frame's buffers.
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    std::vector<uint16_t> quadIndices(size_t(kQuads) * 6);
    for (int q = 0; q < kQuads; ++q)
    {
        // Two triangles share the diagonal from b to b + 2; quad 1 gives 5, 6, 4 and 6, 7, 4. The
        // highest index is 39999, which fits 16 bits; more than 16384 quads would wrap around.
        const uint16_t b = uint16_t(q * 4), pattern[6] = {uint16_t(b + 1), uint16_t(b + 2), b,
                                                          uint16_t(b + 2), uint16_t(b + 3), b};
        std::memcpy(&quadIndices[size_t(q) * 6], pattern, sizeof(pattern));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(quadIndices.size() * 2), quadIndices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    double ourTime = 0, handTime = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        DynamicVBO& dynamic = device->GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        if (dynamic.AcquireChunk(channels, kQuads * 4, 0, kDrawQuads, &vertices, &indices))
        {
            std::memcpy(vertices, sprites.data(), bytes);
            dynamic.CommitChunk(kQuads * 4, 0);
            dynamic.DrawChunk(assigns);
        }
        // Waiting inside the timed span charges the drawing itself to this route, not just the
        // submission of commands.
        glFinish();
        ourTime += Seconds(start);

        start = std::chrono::steady_clock::now();
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        // A null pointer allocates the storage for this frame without filling it; the next call
        // supplies the 960,000 bytes.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), sprites.data());
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), nullptr);
        glEnableVertexAttribArray(1);
        // Normalised, so a colour byte of 255 reaches the shader as 1.0.
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SpriteVertex), (const void*)12);
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), (const void*)16);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glDrawElements(GL_TRIANGLES, kQuads * 6, GL_UNSIGNED_SHORT, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glFinish();
        handTime += Seconds(start);
        // The device's record of enabled arrays must not go stale behind its back.
        device->InvalidateState();
        glUseProgram(program);
    }
    const double n = double(state.iterations());
    state.counters["dynamic_vbo_ms"] = 1e3 * ourTime / n;
    state.counters["hand_written_ms"] = 1e3 * handTime / n;
    // Above 1 means that the device's route was the faster one.
    state.counters["hand_over_dynamic_vbo"] = ourTime > 0 ? handTime / ourTime : 0;
    glDeleteBuffers(2, buffers);
    glUseProgram(0);
    glDeleteProgram(program);
    // Destroyed by hand, since the unique_ptr would otherwise release the device at the end of the
    // function, after the parameter names are gone.
    device.reset();
    CleanupBuiltinShaderParamNames();
    GetGraphicsCaps().ResetToDefaults();
    Platform::SetUserDomainRoot("");
}
BENCHMARK(BM_StreamSpriteQuads)->Unit(benchmark::kMillisecond);
} // namespace
