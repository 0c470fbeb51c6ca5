// Linking a program from the binary cache against compiling and linking it from source.
#include <benchmark/benchmark.h>

#include <chrono>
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

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ProgramFromCacheAgainstCompile(benchmark::State& state)
{
    if (!GLESTestContext::Get())
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    // The driver keeps its own cache of compiled shaders (it needs it for program binaries), so
    // from the second iteration on a source compile is already helped by it: the ratio is what
    // the engine's cache adds on top of the driver's.
    const char* temporary = getenv("TMPDIR");
    Platform::SetUserDomainRoot(std::string(temporary ? temporary : "/tmp") + "/vantu-bench-binary-cache");
    GraphicsCapabilities caps;
    InitGLES20Caps(caps);
    if (!caps.gles.hasBinaryShaderCache)
    {
        state.SkipWithError("the driver gives no program binaries");
        return;
    }
    const std::string key = MakeProgramBinaryKey(kVertex, kFragment, 0);
    GLuint seed = BuildTestProgram(kVertex, kFragment);
    StoreProgramBinary(seed, key);
    glDeleteProgram(seed);
    double compileTime = 0, loadTime = 0;
    int64_t misses = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        GLuint compiled = BuildTestProgram(kVertex, kFragment);
        glFinish();
        compileTime += Seconds(start);
        start = std::chrono::steady_clock::now();
        GLuint loaded = glCreateProgram();
        if (!LoadProgramBinary(loaded, key))
            misses++;
        glFinish();
        loadTime += Seconds(start);
        glDeleteProgram(compiled);
        glDeleteProgram(loaded);
    }
    state.counters["compile_us"] = 1e6 * compileTime / double(state.iterations());
    state.counters["cache_load_us"] = 1e6 * loadTime / double(state.iterations());
    state.counters["compile_over_load"] = loadTime > 0 ? compileTime / loadTime : 0;
    state.counters["misses"] = double(misses);
    Platform::SetUserDomainRoot("");
}
BENCHMARK(BM_ProgramFromCacheAgainstCompile)->Unit(benchmark::kMillisecond);
} // namespace
