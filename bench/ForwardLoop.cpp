// The forward render loop over 1000 lit objects with 4 lights (one main directional light, one
// important point light drawn per pixel, two point lights per vertex): the lights touching each
// object, per-object light selection, pass sorting and the light constants, against an empty
// frame of the same loop. Renderers draw nothing and one GL program serves every pass, so the
// driver's work stays out of the figures; the difference per object is the loop's cost per object.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "GfxDevice/GLESTestContext.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullOutput.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Serialize/PersistentManager.h"
#include "Runtime/Player/Startup/ClassRegistration.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Prismel/PrismelParseTree.h"
#include "Runtime/Shaders/Prismel/PrismelShaderBuilder.h"
#include "Runtime/Shaders/ShaderErrors.h"

namespace
{
// The setup builds one two-pass shader, eight materials, a grid of renderers and four lights by
// hand, in place of a real cull. Each iteration then runs Frame twice on the same RenderLoop,
// first with the full scene and then with an empty one, and times both. Frame lists the lights of
// each object, builds the render lists and runs the forward loop, which ends in BenchDevice and
// StillRenderer. The GL name in g_Program links the fakes: BenchProgram passes it off as a
// GpuProgram pointer and BenchDevice turns it back into a name.
constexpr int kObjects = 1000;
GLuint g_Program = 0;

// The returned pointer is only a GL name in disguise: program 3 becomes the address 3. It must
// never be dereferenced or deleted as a GpuProgram.
GpuProgram* BenchProgram(const Prismel::ParserSubProgram&, int, Prismel::ShaderErrors&, bool& supported)
{
    supported = true;
    return reinterpret_cast<GpuProgram*>(uintptr_t(g_Program));
}

class BenchDevice : public GfxDeviceGLES20
{
  public:
    // Takes the GL name from the vertex slot alone, since one program serves both stages; a null
    // array or an empty slot gives 0. The base class receives nulls, so it never follows the
    // disguised pointers, and the parameters and value buffers are ignored.
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const[kShaderTypeCount],
                              const uint8_t* const[kShaderTypeCount]) override
    {
        const GLuint program =
            programs && programs[kShaderVertex] ? GLuint(uintptr_t(programs[kShaderVertex])) : 0;
        if (program != m_Bound)
            glUseProgram(m_Bound = program);
        GfxDeviceGLES20::SetShadersThreadable(nullptr, nullptr, nullptr);
    }
    // The name last passed to glUseProgram here, kept so that a repeated set makes no GL call.
    // Binding a program elsewhere during the run would leave it stale.
    GLuint m_Bound = 0;
};

// A renderer that is drawn without drawing anything.
class StillRenderer : public BaseRenderer
{
  public:
    // Clears both dirty flags, as UpdateTransformInfo computes nothing: the transforms and bounds
    // come from the VisibleEntry records that the benchmark fills in.
    explicit StillRenderer(Vantu::Material* material) : BaseRenderer(1), m_Material(material)
    {
        m_TransformDirty = m_BoundsDirty = false;
    }
    void Render(int, const ChannelAssigns&) override {}
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    Vantu::Material* GetMaterial(int) const override { return m_Material; }

  private:
    Vantu::Material* m_Material;
};

// The stage sources are mere placeholders, because BenchProgram ignores the parsed sub-program.
// What matters is the pass setup: a base pass, then an additive pass that blends One One without
// writing depth.
const char* kShader = R"(Shader "Bench/Lit" {
SubShader {
    Pass { Tags { "LightMode"="ForwardBase" }
        Program "vp" { SubProgram "gles " { "void main() {}" } }
        Program "fp" { SubProgram "gles " { "void main() {}" } } }
    Pass { Tags { "LightMode"="ForwardAdd" } Blend One One ZWrite Off
        Program "vp" { SubProgram "gles " { "void main() {}" } }
        Program "fp" { SubProgram "gles " { "void main() {}" } } } } })";

// Only the renderers are owned here. Materials and lights are raw pointers that the benchmark
// deletes itself. Holding renderers by unique_ptr keeps their addresses fixed while the vector
// grows, as the VisibleEntry records point to them.
struct Scene
{
    std::vector<Vantu::Material*> materials;
    std::vector<std::unique_ptr<StillRenderer>> renderers;
    std::vector<Light*> lights;
    CullOutput output;
};

// Starts from a fresh copy of entries each time, so nothing written to the visible list carries
// over to the next frame. The copy is made inside the timed section and so counts towards the cost
// per object.
void Frame(RenderLoop& loop, CullOutput& output, std::vector<VisibleEntry>& entries)
{
    // The lights touching each object, as the camera's cull lists them.
    output.visibleEntries = entries;
    output.objectLights.clear();
    for (VisibleEntry& entry : output.visibleEntries)
    {
        // All objects share one flat light list, and each entry keeps a range of it. If the first
        // object gets 4 lights and the second 3, their ranges are offset 0, count 4 and offset 4,
        // count 3. The offset must therefore be taken before GetObjectLights appends, and the
        // count after.
        entry.lightsOffset = uint32_t(output.objectLights.size());
        GetObjectLights(output.activeLights, entry.transform.worldAABB, entry.transform.localAABB, entry,
                        entry.transform.invScale, entry.renderer->GetRendererType(), 1, false, false,
                        output.objectLights);
        entry.lightsCount = uint32_t(output.objectLights.size()) - entry.lightsOffset;
    }
    output.hasObjectLights = true;
    loop.cullOutput = &output;
    BuildRenderObjectLists(loop, output);
    RenderForwardLoop(loop, loop.opaque, true, false, nullptr, false, false);
}

void BM_ForwardLoop(benchmark::State& state)
{
    GLESTestContext* context = GLESTestContext::Get();
    if (!context || !context->MakeFramebuffer(16, 16))
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    // The library may call this function several times, and a static initialiser runs once per
    // process. The comma operator registers the classes before the persistent manager is created.
    static const bool classesReady =
        (InitializeEngineClasses(RegisterAllClasses), CreatePersistentManager(), true);
    (void)classesReady;
    const char* temporary = getenv("TMPDIR");
    Platform::SetUserDomainRoot(std::string(temporary ? temporary : "/tmp") + "/vantu-bench-forward-loop");
    // This device is deleted at once, so only what its creation leaves behind outside the object
    // remains. BenchDevice is then constructed directly, without going through that function.
    delete CreateGLES20GfxDevice();
    auto device = std::make_unique<BenchDevice>();
    SetGfxDevice(device.get());
    g_Program = BuildTestProgram("attribute vec4 _glesVertex; void main() { gl_Position = _glesVertex; }",
                                 "void main() { gl_FragColor = vec4(1.0); }");
    // Installed before SetScript, so that the shader's sub-programs come from BenchProgram and not
    // from the placeholder sources.
    Prismel::SetGpuProgramFactory(&BenchProgram);
    Shader* shader =
        static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemShader, kCreateObjectDefault));
    shader->SetScript(kShader);
    Camera* camera =
        static_cast<Camera*>(Object::Produce(ClassID_Camera, 0, kMemRenderer, kCreateObjectDefault));
    camera->Reset();

    Scene scene;
    for (int i = 0; i < 8; ++i)
        scene.materials.push_back(Vantu::Material::CreateMaterial(*shader, 0));
    std::vector<VisibleEntry> entries;
    for (int i = 0; i < kObjects; ++i)
    {
        // Each material serves 125 objects, and neighbours in the list have different ones, which
        // gives the pass sorting work to do.
        scene.renderers.push_back(std::make_unique<StillRenderer>(scene.materials[size_t(i % 8)]));
        VisibleEntry entry;
        entry.renderer = scene.renderers.back().get();
        // A grid of 40 columns and 25 rows, with x from -20 to 19, y from -12 to 12 and z from 10
        // to 16. Object 41 lands at (-19, -11, 16).
        const Vector3f p(float(i % 40) - 20, float((i / 40) % 25) - 12, 10 + float(i % 7));
        entry.transform.worldMatrix.SetTranslate(p);
        entry.transform.worldAABB = AABB(p, Vector3f(0.5f, 0.5f, 0.5f));
        entry.transform.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        entries.push_back(entry);
    }
    // The active lights the cull would give: the main light first, then the point lights.
    ActiveLights& active = scene.output.activeLights;
    for (int i = 0; i < 4; ++i)
    {
        Light* light =
            static_cast<Light*>(Object::Produce(ClassID_Light, 0, kMemRenderer, kCreateObjectDefault));
        light->Reset();
        light->SetType(i == 0 ? kLightDirectional : kLightPoint);
        // No object's centre is further than about 28.3 from the origin, so a range of 60 around
        // it reaches them all.
        light->SetRange(60);
        if (i == 1)
            light->SetRenderMode(kLightRenderImportant);
        scene.lights.push_back(light);
        ActiveLight record;
        record.light = light;
        record.type = light->GetType();
        record.renderMode = light->GetRenderMode();
        record.cullingMask = ~0u;
        record.onScreen = true;
        // A directional light has no range, so its box is made large enough to touch everything.
        record.bounds = i == 0 ? AABB(Vector3f(0, 0, 0), Vector3f(1e30f, 1e30f, 1e30f))
                               : AABB(Vector3f(0, 0, 0), Vector3f(60, 60, 60));
        record.screenRect = Rectf(0, 0, 1, 1);
        active.lights.push_back(record);
    }
    // Set by hand to match the list just built: the directional light at index 0, then three point
    // lights. Changing the lights above means changing these as well.
    active.hasMainLight = true;
    active.numDirLights = 1;
    active.numPointLights = 3;

    RenderLoop loop(*camera);
    loop.worldToCamera = camera->GetWorldToCameraMatrix();
    CullOutput empty;
    std::vector<VisibleEntry> none;
    double fullTime = 0, emptyTime = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        Frame(loop, scene.output, entries);
        fullTime += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        Frame(loop, empty, none);
        emptyTime += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double frames = double(state.iterations());
    state.counters["frame_us"] = 1e6 * fullTime / frames;
    state.counters["empty_frame_us"] = 1e6 * emptyTime / frames;
    // If full frames average 2 ms and empty ones 0.1 ms, the remaining 1.9 ms over 1000 objects
    // gives 1900 ns each.
    state.counters["ns_per_object"] = 1e9 * (fullTime - emptyTime) / frames / kObjects;
    state.counters["frame_over_empty"] = emptyTime > 0 ? fullTime / emptyTime : 0;

    // Scene objects go while the device is still installed, and materials go before their shader.
    // The program is unbound before its deletion, since GL keeps a program alive while it is
    // current, and the global device pointer is cleared before the device is destroyed.
    for (Light* light : scene.lights)
        Object::Delete(light);
    for (Vantu::Material* material : scene.materials)
        Object::Delete(material);
    Object::Delete(camera);
    Object::Delete(shader);
    Prismel::SetGpuProgramFactory(nullptr);
    glUseProgram(0);
    glDeleteProgram(g_Program);
    SetGfxDevice(nullptr);
    device.reset();
    GetGraphicsCaps().ResetToDefaults();
    Platform::SetUserDomainRoot("");
}
BENCHMARK(BM_ForwardLoop)->Unit(benchmark::kMillisecond);
} // namespace
