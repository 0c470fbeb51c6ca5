// Frames drawn on Mesa for the managed tests: a square target on the tests' headless context,
// the engine's own GLES device with its shader programs, a camera manager and scene registry,
// and materials of one fixed colour. Scripts start it, draw frames, read pixels back and stop
// it, which puts every global back.
#include "ManagedHost/ManagedTestRendering.h"

#include <memory>
#include <string>

#include "GfxDevice/GLESTestContext.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneRegistry.h"
#include "Runtime/Core/Utilities/RenderPipelineInterface.h"
#include "Runtime/Core/Utilities/ScreenManagerInterface.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GLES/GLESCapabilities.h"
#include "Runtime/GfxDevice/GLES/GLESQueries.h"
#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/GLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Mono/NativeObjectResolution.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Prismel/PrismelParser.h"
#include "Runtime/Shaders/Prismel/PrismelShaderBuilder.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderDevicePrograms.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TemporaryRenderTexturePool.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"

namespace
{
std::unique_ptr<GfxDevice> g_Device;
RenderSurfaceHandle g_BackBufferColor, g_BackBufferDepth;
int32_t g_ScreenWidth = 0, g_ScreenHeight = 0;
GLESTestContext* g_Context = nullptr;

// A pass that draws its vertices in the colour (a GLSL vec4), whatever their own.
std::string ColorShader(const std::string& color)
{
    return "Shader \"Test/Flat\" { SubShader { Pass { Cull Off ZTest Always ZWrite Off "
           "Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex Bind \"color\" Color \"#ifdef "
           "VERTEX\nattribute vec4 _glesVertex; attribute vec4 _glesColor; uniform mat4 "
           "glstate_matrix_mvp;\nvarying lowp vec4 v_Color;\nvoid main() { gl_Position = glstate_matrix_mvp "
           "* _glesVertex; v_Color = _glesColor; }\n#endif\n#ifdef FRAGMENT\nvarying lowp vec4 "
           "v_Color;\nvoid "
           "main() { gl_FragColor = " +
           color + "; }\n#endif\n\" } } Program \"fp\" { SubProgram \"gles \" { \"\" } } } } }";
}

// Property names, tags and keywords start empty, so that the built-in parameters get the
// indices the device expects.
void ResetShaderRegistries()
{
    FastPropertyName::Cleanup();
    ClearShaderTags();
    ShaderKeyword::Cleanup();
    // The keywords switched on for everything are indexes into the registry just emptied: kept,
    // they would switch on whichever keywords the next session registers at those indexes.
    GetCurrentShaderKeywordSet().Reset();
    Prismel::SetCurrentShaderName("");
}

bool g_MadePool = false;

void StopRendering()
{
    if (!g_Device)
        return;
    Renderer::ProcessPendingRegistrations();
    RenderTexture::SetActive(nullptr);
    if (g_MadePool)
        DestroyTemporaryRenderTexturePool();
    g_MadePool = false;
    Shader::CleanupShaderSystem();
    DestroyCameraManager();
    DestroySceneRegistry();
    g_Device->SetBackBufferColorSurface(g_BackBufferColor);
    g_Device->SetBackBufferDepthSurface(g_BackBufferDepth);
    SetGfxDevice(nullptr);
    RemoveShaderProgramServices();
    g_Device.reset();
    SetGLESProgramServices(GetDefaultGLESProgramServices());
    CleanupBuiltinShaderParamNames();
    GetGraphicsCaps().ResetToDefaults();
    ResetShaderRegistries();
    UpdateRenderingResolution(uint32_t(g_ScreenWidth), uint32_t(g_ScreenHeight));
}

// False when no context can be had (the reason is printed).
MonoBoolean TestPlatform_StartRendering(int32_t size)
{
    if (g_Device)
        return 1;
    g_Context = GLESTestContext::Get();
    if (!g_Context || !g_Context->MakeFramebuffer(size, size))
    {
        std::printf("no rendering: %s\n", GLESTestContext::Error().c_str());
        return 0;
    }
    // The screen is the target: cameras take their viewport from its size.
    g_ScreenWidth = GetScreenManagerInterface().GetWidth();
    g_ScreenHeight = GetScreenManagerInterface().GetHeight();
    UpdateRenderingResolution(uint32_t(size), uint32_t(size));
    ResetShaderRegistries();
    InitializeBuiltinShaderParamNames();
    GetGraphicsCaps().ResetToDefaults();
    SetGLESQueries(nullptr);
    InitGLES20Caps(GetGraphicsCaps());
    Prismel::SetGpuProgramFactory(nullptr);
    g_Device.reset(CreateGfxDeviceGLES());
    InstallShaderProgramServices();
    SetGfxDevice(g_Device.get());
    // Cameras draw into the target the context keeps bound.
    g_BackBufferColor = g_Device->GetBackBufferColorSurface();
    g_BackBufferDepth = g_Device->GetBackBufferDepthSurface();
    g_Device->SetBackBufferColorSurface(RenderSurfaceHandle());
    g_Device->SetBackBufferDepthSurface(RenderSurfaceHandle());
    DestroyCameraManager();
    CreateCameraManager();
    DestroySceneRegistry();
    CreateSceneRegistry();
    GetCameraManagerPtr()->SetWindowRect(Rectf(0, 0, float(size), float(size)));
    // The player's pool of temporary render textures, which the cameras' image filters use.
    g_MadePool = GetTemporaryRenderTexturePool() == nullptr;
    if (g_MadePool)
        CreateTemporaryRenderTexturePool();
    return 1;
}

void TestPlatform_StopRendering()
{
    StopRendering();
}

// One frame as the player draws it: pending registrations, the cameras, the visibility states.
// Answers the device's draw calls.
int32_t TestPlatform_RenderFrame()
{
    if (!g_Device)
        return 0;
    GetRenderPipelineInterface().UpdateChangedRenderers();
    g_Device->GetFrameStats().ResetFrame();
    GetRenderPipelineInterface().RenderOnscreenCameras();
    GetRenderPipelineInterface().UpdateVisibilityStates();
    return g_Device->GetFrameStats().GetDrawStats().calls;
}

// RGBA bytes, r in the low byte; y from the bottom.
uint32_t TestPlatform_ReadPixel(int32_t x, int32_t y)
{
    return g_Context && g_Device ? g_Context->ReadPixel(x, y) : 0;
}

MonoObject* TestPlatform_NewColorMaterial(float r, float g, float b)
{
    Shader* shader =
        static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kCreateObjectDefault));
    if (!shader)
        return nullptr;
    shader->Reset();
    const std::string color =
        "vec4(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", 1.0)";
    if (!shader->SetScript(ColorShader(color)))
        return nullptr;
    return GetScriptingWrapper(Vantu::Material::CreateMaterial(*shader, 0));
}

// Immediate drawing in clip space: the target cleared black, identity matrices, the viewport
// over the whole target and the material's first pass set.
void TestPlatform_BeginImmediate(MonoObject* material)
{
    if (!g_Device)
        return;
    const float black[4] = {0, 0, 0, 1};
    g_Device->SetViewport(0, 0, g_Context->GetWidth(), g_Context->GetHeight());
    g_Device->Clear(kGfxClearAll, black, 1.0f, 0);
    g_Device->SetWorldMatrix(Matrix4x4f());
    g_Device->SetViewMatrix(Matrix4x4f());
    g_Device->SetProjectionMatrix(Matrix4x4f());
    if (Object* object = TryGetNativeObjectFromScriptingWrapper(material, ClassID_Material))
        static_cast<Vantu::Material*>(object)->SetPass(0);
}

// The fog mode the passes are given (0 without fog).
int32_t TestPlatform_GlobalFogMode()
{
    return GetGlobalFogMode();
}

// Scripts have no tag setter of their own yet.
void TestPlatform_SetTag(MonoObject* gameObject, int32_t tag)
{
    if (Object* object = TryGetNativeObjectFromScriptingWrapper(gameObject, ClassID_GameObject))
        static_cast<Vantu::GameObject*>(object)->SetTag(uint32_t(tag));
}

ParticleSystem* ParticlesOf(MonoObject* system)
{
    return static_cast<ParticleSystem*>(
        TryGetNativeObjectFromScriptingWrapper(system, ClassID_ParticleSystem));
}

// Settings that content would bring, which scripts cannot set: a fixed seed, still unturned
// particles of the size living ten seconds at the system's position, the rate per second. The
// system is left stopped, as one that does not play on awake.
void TestPlatform_SetParticleEmission(MonoObject* wrapper, float rate, float size)
{
    ParticleSystem* system = ParticlesOf(wrapper);
    if (!system)
        return;
    ParticleSystem::SyncJobs();
    system->GetSettings().playOnAwake = false;
    system->GetSettings().randomSeed = 3;
    system->m_EmissionModule.rate.SetScalar(rate);
    system->m_InitialModule.startLifetime.SetScalar(10.0f);
    system->m_InitialModule.startSpeed.SetScalar(0.0f);
    system->m_InitialModule.startRotation.SetScalar(0.0f);
    system->m_InitialModule.startSize.SetScalar(size);
    system->m_InitialModule.Reseed(system->GetSettings());
    system->GetState().needsRestart = true;
    system->GetState().stopEmitting = true;
    system->ClearParticles(false);
}

// The live particles; -1 for no system.
int32_t TestPlatform_ParticleCount(MonoObject* wrapper)
{
    ParticleSystem* system = ParticlesOf(wrapper);
    return system ? int32_t(system->GetParticleCount()) : -1;
}

MonoBoolean TestPlatform_ParticlesPlaying(MonoObject* wrapper)
{
    ParticleSystem* system = ParticlesOf(wrapper);
    return system && system->IsPlaying() ? 1 : 0;
}

void AddRenderingFunction(const char* name, const void* function)
{
    mono_add_internal_call((std::string("VantuTests.TestPlatform::") + name).c_str(), function);
}
} // namespace

void RegisterManagedTestRendering()
{
    AddRenderingFunction("StartRendering", reinterpret_cast<const void*>(&TestPlatform_StartRendering));
    AddRenderingFunction("StopRendering", reinterpret_cast<const void*>(&TestPlatform_StopRendering));
    AddRenderingFunction("RenderFrame", reinterpret_cast<const void*>(&TestPlatform_RenderFrame));
    AddRenderingFunction("ReadPixel", reinterpret_cast<const void*>(&TestPlatform_ReadPixel));
    AddRenderingFunction("BeginImmediate", reinterpret_cast<const void*>(&TestPlatform_BeginImmediate));
    AddRenderingFunction("GlobalFogMode", reinterpret_cast<const void*>(&TestPlatform_GlobalFogMode));
    AddRenderingFunction("SetTag", reinterpret_cast<const void*>(&TestPlatform_SetTag));
    AddRenderingFunction("NewColorMaterial", reinterpret_cast<const void*>(&TestPlatform_NewColorMaterial));
    AddRenderingFunction("SetParticleEmission",
                         reinterpret_cast<const void*>(&TestPlatform_SetParticleEmission));
    AddRenderingFunction("ParticleCount", reinterpret_cast<const void*>(&TestPlatform_ParticleCount));
    AddRenderingFunction("ParticlesPlaying", reinterpret_cast<const void*>(&TestPlatform_ParticlesPlaying));
}

void StopManagedTestRendering()
{
    StopRendering();
}
