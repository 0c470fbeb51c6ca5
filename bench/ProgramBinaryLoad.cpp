// Linking a program from the binary cache against compiling and linking it from source.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "GfxDevice/GLESTestContext.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Runtime/GfxDevice/GLES/GLESCapabilities.h"
#include "Runtime/GfxDevice/GLES/ShaderBinaryCache.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// A program with enough work in it for compilation to be more than overhead.
const char* kVertex = R"(
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec3 _glesNormal;
uniform mat4 glstate_matrix_mvp;
uniform mat4 glstate_matrix_modelview0;
uniform vec4 vantu_LightPosition0;
uniform vec4 vantu_LightColor0;
varying lowp vec4 v_Color;
void main()
{
    vec3 n = normalize(mat3(glstate_matrix_modelview0) * _glesNormal);
    vec3 l = normalize(vantu_LightPosition0.xyz - (glstate_matrix_modelview0 * _glesVertex).xyz);
    float d = max(dot(n, l), 0.0);
    v_Color = _glesColor * vantu_LightColor0 * d;
    gl_Position = glstate_matrix_mvp * _glesVertex;
})";
const char* kFragment = R"(
varying lowp vec4 v_Color;
uniform lowp vec4 _glesFogColor;
void main()
{
    gl_FragColor = mix(v_Color, _glesFogColor, 0.25);
})";

// One point drawn with the program: drivers finish turning a program into machine code only
// when it first draws, so both ways are timed up to a finished draw.
void DrawOnce(GLuint program)
{
    static const float point[4] = {0, 0, 0, 1};
    glUseProgram(program);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, point);
    glDrawArrays(GL_POINTS, 0, 1);
    glDisableVertexAttribArray(0);
    glUseProgram(0);
    glFinish();
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ProgramFromCacheAgainstCompile(benchmark::State& state)
{
    GLESTestContext* context = GLESTestContext::Get();
    if (!context || !context->MakeFramebuffer(4, 4))
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    // The driver keeps its own cache of compiled shaders (it needs it for program binaries), so
    // a repeated source compile is already helped by it: compile_over_load is what the engine's
    // cache adds on top of the driver's, fresh_over_load what it saves against a real compile.
    const char* temporary = getenv("TMPDIR");
    Platform::SetUserDomainRoot(std::string(temporary ? temporary : "/tmp") + "/vantu-bench-binary-cache");
    // The device's own record: the cache read binds attributes against its limits.
    GraphicsCapabilities& caps = GetGraphicsCaps();
    InitGLES20Caps(caps);
    if (!caps.gles.hasBinaryShaderCache)
    {
        state.SkipWithError("the driver gives no program binaries");
        return;
    }
    const std::string key = MakeProgramBinaryKey(kVertex, kFragment, 0);
    GLuint seed = BuildTestProgram(kVertex, kFragment);
    SelectProgramBinaryFile(key);
    StoreProgramBinary(seed);
    glDeleteProgram(seed);
    double freshTime = 0, compileTime = 0, loadTime = 0;
    int64_t misses = 0, round = 0;
    for (auto _ : state)
    {
        // The same program with a comment of its own: the driver's cache does not know it.
        const std::string freshVertex = std::string(kVertex) + "\n// " + std::to_string(++round);
        auto start = std::chrono::steady_clock::now();
        GLuint fresh = BuildTestProgram(freshVertex.c_str(), kFragment);
        DrawOnce(fresh);
        freshTime += Seconds(start);
        glDeleteProgram(fresh);
        start = std::chrono::steady_clock::now();
        GLuint compiled = BuildTestProgram(kVertex, kFragment);
        DrawOnce(compiled);
        compileTime += Seconds(start);
        start = std::chrono::steady_clock::now();
        GLuint loaded = glCreateProgram();
        SelectProgramBinaryFile(key);
        if (!LoadProgramBinary(loaded, 0, kVertex, nullptr, 0))
            misses++;
        DrawOnce(loaded);
        loadTime += Seconds(start);
        glDeleteProgram(compiled);
        glDeleteProgram(loaded);
    }
    state.counters["fresh_compile_us"] = 1e6 * freshTime / double(state.iterations());
    state.counters["fresh_over_load"] = loadTime > 0 ? freshTime / loadTime : 0;
    state.counters["compile_us"] = 1e6 * compileTime / double(state.iterations());
    state.counters["cache_load_us"] = 1e6 * loadTime / double(state.iterations());
    state.counters["compile_over_load"] = loadTime > 0 ? compileTime / loadTime : 0;
    state.counters["misses"] = double(misses);
    Platform::SetUserDomainRoot("");
}
BENCHMARK(BM_ProgramFromCacheAgainstCompile)->Unit(benchmark::kMillisecond);
} // namespace
