// Making a material's pass current through the shader model and the GLES 2.0 device: the
// first application (fresh material: sheet, hashes, device state objects) against 10k repeats
// of the same material, whose state is then current, and against 10k passes alternating between
// two materials of different state.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "Classes/Registration/RegisterClasses.h"
#include "GfxDevice/GLESTestContext.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Serialize/PersistentManager.h"
#include "Runtime/Player/Startup/ClassRegistration.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Prismel/PrismelParseTree.h"
#include "Runtime/Shaders/Prismel/PrismelShaderBuilder.h"
#include "Runtime/Shaders/ShaderErrors.h"

namespace
{
// Times SetPass under three conditions inside one benchmark loop, each with its own steady_clock
// span, so the counters separate what the reported iteration time lumps together. BenchProgram
// gives every shader variant the same GL program, passed as a GpuProgram pointer, and BenchDevice
// turns that pointer back into a GL name and binds it. Setup runs in order of need: context,
// classes, device, program, factory, then shader and materials. Teardown removes the objects
// first, then the hooks and globals they used.
constexpr int kPasses = 10000;
// Filled in by BM_MaterialSetPass and read whenever BenchProgram is called, so it must be set
// before the factory is installed.
GLuint g_Program = 0;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One GL program serves every variant: the benchmark measures the model, not compiles.
GpuProgram* BenchProgram(const Prismel::ParserSubProgram&, int, Prismel::ShaderErrors&, bool& supported)
{
    supported = true;
    // The pointer only carries a GL name: program 3 becomes address 3. Nothing may dereference it.
    return reinterpret_cast<GpuProgram*>(uintptr_t(g_Program));
}

// Binds the program the pass sets, then lets the device draw with the bound program.
class BenchDevice : public GfxDeviceGLES20
{
  public:
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const[kShaderTypeCount],
                              const uint8_t* const[kShaderTypeCount]) override
    {
        // A null array or an empty vertex slot means program 0. The vertex slot alone is enough,
        // because the linked GL program holds both stages.
        const GLuint program = programs && programs[kShaderVertex] ? GLuint(uintptr_t(programs[kShaderVertex])) : 0;
        // Skips glUseProgram when the program is already bound. This holds only while program
        // changes go through this method.
        if (program != m_Bound)
            glUseProgram(m_Bound = program);
        // The base class gets null arrays because it would take the disguised GL names for real
        // GpuProgram objects.
        GfxDeviceGLES20::SetShadersThreadable(nullptr, nullptr, nullptr);
    }
    GLuint m_Bound = 0;
};

// Blend and depth test come from properties, so two materials of this one shader can need
// different device state. BenchProgram ignores the program sources.
const char* kShader = R"(Shader "Bench/Material" {
Properties { _Color ("c", Color) = (1,1,1,1) _Src ("s", Float) = 1 _Dst ("d", Float) = 0 _ZT ("z", Float) = 4 }
SubShader { Pass { Blend [_Src] [_Dst] ZTest [_ZT] Cull Back
    Program "vp" { SubProgram "gles " { "void main() {}" } }
    Program "fp" { SubProgram "gles " { "void main() {}" } } } } })";

void BM_MaterialSetPass(benchmark::State& state)
{
    GLESTestContext* context = GLESTestContext::Get();
    if (!context || !context->MakeFramebuffer(16, 16))
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    // The library may call this function several times while it settles on an iteration count; the
    // static initialiser keeps registration to one run per process.
    static const bool classesReady = (InitializeEngineClasses(RegisterAllClasses), CreatePersistentManager(), true);
    (void)classesReady;
    const char* temporary = getenv("TMPDIR");
    Platform::SetUserDomainRoot(std::string(temporary ? temporary : "/tmp") + "/vantu-bench-material-setpass");
    delete CreateGLES20GfxDevice();
    auto device = std::make_unique<BenchDevice>();
    // Only a raw pointer is handed over; the unique_ptr still owns the device, so it has to
    // outlive this setting.
    SetGfxDevice(device.get());
    g_Program = BuildTestProgram("attribute vec4 _glesVertex; void main() { gl_Position = _glesVertex; }",
                                 "void main() { gl_FragColor = vec4(1.0); }");
    // Installed before the shader exists, so that its subprograms go to BenchProgram.
    Prismel::SetGpuProgramFactory(&BenchProgram);
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemShader, kCreateObjectDefault));
    shader->SetScript(kShader);
    Vantu::Material* a = Vantu::Material::CreateMaterial(*shader, 0);
    Vantu::Material* b = Vantu::Material::CreateMaterial(*shader, 0);
    // Material a keeps the defaults 1, 0 and 4, while b uses 5, 10 and 8, so each switch between
    // them changes both blend and depth state.
    b->SetFloat(FastPropertyName("_Src").index, 5.0f);
    b->SetFloat(FastPropertyName("_Dst").index, 10.0f);
    b->SetFloat(FastPropertyName("_ZT").index, 8.0f);

    double firstTime = 0, repeatTime = 0, alternateTime = 0;
    int firsts = 0;
    for (auto _ : state)
    {
        // A fresh material each round: its first pass builds what later passes reuse.
        Vantu::Material* fresh = Vantu::Material::CreateMaterial(*shader, 0);
        // Cycles through 2 to 7: round 0 gives 2, round 5 gives 7, round 6 gives 2 again.
        // Consecutive fresh materials therefore differ.
        fresh->SetFloat(FastPropertyName("_ZT").index, float(2 + firsts % 6));
        // Drops the sheet before the clock starts, so that building it counts towards the timed
        // SetPass.
        fresh->ReleasePropertySheet();
        auto start = std::chrono::steady_clock::now();
        fresh->SetPass(0);
        firstTime += Seconds(start);
        ++firsts;
        Object::Delete(fresh);

        // Untimed: the last pass set was the fresh material's, and the switch back to a must not
        // count as a repeat.
        a->SetPass(0);
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kPasses; ++i)
            benchmark::DoNotOptimize(a->SetPass(0));
        repeatTime += Seconds(start);

        start = std::chrono::steady_clock::now();
        // Even steps use a, which is still current from the loop before, so 10,000 passes make
        // 9,999 switches.
        for (int i = 0; i < kPasses; ++i)
            benchmark::DoNotOptimize((i & 1 ? b : a)->SetPass(0));
        alternateTime += Seconds(start);
    }
    const double passes = double(state.iterations()) * kPasses;
    // There is one first pass per round, hence the division by firsts; the other two totals cover
    // kPasses passes per round.
    state.counters["first_ns"] = 1e9 * firstTime / firsts;
    state.counters["repeat_ns_per_pass"] = 1e9 * repeatTime / passes;
    state.counters["alternate_ns_per_pass"] = 1e9 * alternateTime / passes;
    state.counters["first_over_repeat"] = repeatTime > 0 ? (firstTime / firsts) / (repeatTime / passes) : 0;
    state.counters["alternate_over_repeat"] = repeatTime > 0 ? alternateTime / repeatTime : 0;

    Object::Delete(a);
    Object::Delete(b);
    Object::Delete(shader);
    Prismel::SetGpuProgramFactory(nullptr);
    glUseProgram(0);
    // GL keeps a program alive while it is in use, so it is unbound first to let the deletion take
    // effect.
    glDeleteProgram(g_Program);
    // Clears the global pointer before the device behind it is destroyed.
    SetGfxDevice(nullptr);
    device.reset();
    GetGraphicsCaps().ResetToDefaults();
    Platform::SetUserDomainRoot("");
}
BENCHMARK(BM_MaterialSetPass)->Unit(benchmark::kMillisecond);
} // namespace
