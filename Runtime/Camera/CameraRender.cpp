// One camera's frame: the cull, the render with its re-entry guard, the set-up of the target,
// viewport and matrices, and the clear of the camera's rectangle.
#include "Runtime/Camera/CameraRender.h"
#include "Runtime/Core/Utilities/ScreenManagerInterface.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Shadows.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CullOutput.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightProbeInterpolation.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Camera/PrePassRenderLoop.h"
#include "Runtime/Camera/ReplacementRender.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneRegistry.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Rendering/BatchRenderer.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/RenderPipelineInterface.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsHelper.h"
#include "Runtime/Shaders/Prismel/PrismelGrabPass.h"
#include "Runtime/Shaders/Prismel/PrismelRuntimeShader.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/Textures/LightmapSettings.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TemporaryRenderTexturePool.h"
#include "Platform/Time/Ticks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Settings/QualitySettings.h"

namespace
{
float LinearChannel(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}
} // namespace

void SetShaderVector(const char* name, float x, float y, float z, float w)
{
    const float value[4] = {x, y, z, w};
    const FastPropertyName property(name);
    if (property.IsBuiltinVector())
        Prismel::SetBuiltinVector(property.index & ~kPropertyTagMask, value);
    else if (Prismel::PropertySheet* globals = Prismel::GetGlobalProperties())
        globals->SetVector(property.index, value);
}

void SetShaderMatrix(const char* name, const Matrix4x4f& matrix)
{
    const FastPropertyName property(name);
    if (property.IsBuiltinMatrix())
        Prismel::GetBuiltinParamValues().SetMatrixParam(property.index & ~kPropertyTagMask, matrix);
    else if (Prismel::PropertySheet* globals = Prismel::GetGlobalProperties())
        globals->SetFloatArray(property.index, 16, matrix.GetPtr());
}

uint32_t ClearFlagsToDeviceBits(uint32_t clearFlags)
{
    switch (clearFlags)
    {
    case kCameraClearDepthOnly:
        return kGfxClearDepth | kGfxClearStencil;
    case kCameraClearNothing:
        return 0;
    default:
        return kGfxClearColor | kGfxClearDepth | kGfxClearStencil;
    }
}

void RectToIntRect(const Rectf& r, int out[4])
{
    out[0] = int(std::floor(r.x + 0.5f));
    out[1] = int(std::floor(r.y + 0.5f));
    out[2] = int(std::trunc(r.x + r.width + 0.5f)) - out[0];
    out[3] = int(std::trunc(r.y + r.height + 0.5f)) - out[1];
}

void FlipRectForDevice(const GfxDevice& device, int rect[4])
{
    // OpenGL devices keep y upwards: only a device with its origin at the top flips.
    if (device.GetActiveRenderTexture() ||
        (device.UsesOpenGLTextureCoords() && !device.GetInvertProjectionMatrix()))
        return;
    CameraManager* manager = GetCameraManagerPtr();
    const int screenHeight = manager ? int(manager->GetWindowRect().height) : rect[3];
    const int y = std::max(0, screenHeight - rect[1] - rect[3]);
    rect[3] = (screenHeight - rect[1]) - y;
    rect[1] = y;
}

Rectf GetCameraRectInTarget(const Camera& camera)
{
    RenderTexture* current = camera.GetCurrentTarget();
    if (current && current != camera.GetTargetTexture())
        return Rectf(0, 0, float(current->GetWidth()), float(current->GetHeight()));
    return camera.GetScreenViewportRect(false);
}

// Prepares the camera's filter chain (with kRenderFlagPrepareImageFilters) and answers the
// texture the camera renders into: the chain's when it has one, else the camera's own target.
static RenderTexture* SetupImageFilterTarget(Camera& camera, uint32_t flags, RenderTexture* target)
{
    ImageFilterChain& chain = GetCameraImageFilters(camera);
    const bool needsFilters = CameraNeedsImageFilters(camera);
    if (flags & kRenderFlagPrepareImageFilters)
    {
        int antiAliasing = 1;
        if (target && GetGraphicsCaps().hasMultisample &&
            camera.CalculateRenderingPath() != kRenderPathPrePass)
            antiAliasing = target->GetAntiAliasing();
        chain.PrepareImageFilters(needsFilters, camera.GetUsingHDR(), antiAliasing);
    }
    RenderTexture* current = nullptr;
    if (!RendersStraightToBackBuffer(camera, needsFilters))
    {
        if (flags & kRenderFlagFilterChainOutput)
            current = chain.GetCurrentOutput();
        else
        {
            current = chain.GetSceneTexture();
            // A camera that keeps what is in its target starts from a copy of it; only once
            // per render, so that a later set-up inside the render keeps what was drawn.
            const uint32_t clear = camera.GetClearFlags();
            if (current && target && (flags & kRenderFlagPrepareImageFilters) &&
                (clear == kCameraClearDepthOnly || clear == kCameraClearNothing))
                BlitCopy(target, current);
        }
    }
    return current ? current : target;
}

void SetupRender(Camera& camera, uint32_t flags)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    camera.m_UsingHDR = camera.CalculateUsingHDR();
    RenderTexture* target = camera.GetTargetTexture();
    RenderTexture* current = SetupImageFilterTarget(camera, flags, target);
    camera.m_CurrentTarget = current ? current->GetInstanceID() : 0;

    int viewport[4];
    RectToIntRect(camera.GetScreenViewportRect(false), viewport);
    CameraManager* manager = GetCameraManagerPtr();
    if (manager)
        manager->SetCurrentViewport(viewport);

    if (flags & kRenderFlagSetRenderTarget)
    {
        // Another display would be told to the device here when the platform had a surface for
        // it; this platform's display service has none (a camera on another display disables
        // itself when it joins the camera manager), so only the viewport rule below differs.
        const bool mainDisplay = camera.GetTargetDisplay() == 0;
        // Switching back to the back buffer only when a texture is active keeps whatever
        // framebuffer the platform bound for the frame.
        if (current)
        {
            const int face = std::clamp(int(camera.m_TargetCubeFace), 0, 5);
            RenderTexture::SetActive(current, 0, current->GetDimension() == kTexDimCUBE ? face : -1, 1);
        }
        else if (device->GetActiveRenderTexture())
            RenderTexture::SetActive(nullptr, 0, -1, 1);
        if (mainDisplay)
        {
            int rect[4];
            if (!current && manager)
                std::copy(manager->GetCurrentViewport(), manager->GetCurrentViewport() + 4, rect);
            else
                RectToIntRect(GetCameraRectInTarget(camera), rect);
            FlipRectForDevice(*device, rect);
            device->SetViewport(rect[0], rect[1], rect[2], rect[3]);
        }
    }
    device->SetProjectionMatrix(camera.GetProjectionMatrix());
    device->SetViewMatrix(camera.GetWorldToCameraMatrix());
    SetCameraShaderParameters(camera);
}

void SetCameraClipPlanes(GfxDevice& device)
{
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(&device.GetProjectionMatrix(), &device.GetViewMatrix(), &viewProjection);
    Plane planes[6];
    ExtractProjectionPlanes(viewProjection, planes);
    char name[32];
    for (int i = 0; i < 6; ++i)
    {
        snprintf(name, sizeof(name), "vantu_CameraWorldClipPlanes%d", i);
        const Vector3f& n = planes[i].normal;
        SetShaderVector(name, n.x, n.y, n.z, planes[i].distance);
    }
}

namespace
{
// Neither OpenGL ES device samples texel corners, so neither asks for half-pixel offsets.
bool DeviceWantsHalfPixelOffsets(const GfxDevice&)
{
    return false;
}
} // namespace

void SetViewportFromRect(const Rectf& rect)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    int r[4] = {int(std::floor(rect.x + 0.5f)), int(std::floor(rect.y + 0.5f)),
                int(std::trunc(rect.width + 0.5f)), int(std::trunc(rect.height + 0.5f))};
    FlipRectForDevice(*device, r);
    device->SetViewport(r[0], r[1], r[2], r[3]);
}

void SetOrthoFromRect(const Rectf& rect, Matrix4x4f& out)
{
    out.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1, 100);
}

void ApplyHalfPixelOffset(bool flipY, Matrix4x4f& matrix)
{
    GfxDevice* device = GetGfxDevice();
    if (!device || !DeviceWantsHalfPixelOffsets(*device))
        return;
    const float ox = 0.5f;
    float oy = device->GetActiveRenderTexture() ? 0.5f : -0.5f;
    if (flipY)
        oy = -oy;
    matrix.Get(0, 3) -= matrix.Get(0, 0) * ox;
    matrix.Get(1, 3) -= matrix.Get(1, 1) * oy;
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setView, bool flipY)
{
    Matrix4x4f projection;
    SetOrthoFromRect(rect, projection);
    ApplyHalfPixelOffset(flipY, projection);
    device.SetProjectionMatrix(projection);
    if (setView)
        device.SetViewMatrix(Matrix4x4f());
}

void LoadOrtho(float zNear, float zFar, bool noOffset, GfxDevice& device)
{
    float c = 0, d = 0;
    if (DeviceWantsHalfPixelOffsets(device) && !noOffset)
    {
        int viewport[4];
        device.GetViewport(viewport);
        c = viewport[2] > 0 ? 0.5f / float(viewport[2]) : 0.0f;
        d = viewport[3] > 0 ? 0.5f / float(viewport[3]) : 0.0f;
        if (!device.GetActiveRenderTexture())
            d = -d;
    }
    Matrix4x4f projection;
    projection.SetOrtho(c, c + 1, d, d + 1, zNear, zFar);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f());
    // The immediate-mode quads drawn after this go through the world matrix too: one left from
    // the last object drawn would move them off the screen (a wrong picture avoided).
    device.SetWorldMatrix(Matrix4x4f());
}

DeviceMatricesState::DeviceMatricesState(GfxDevice& device)
    : m_Device(device), m_View(device.GetViewMatrix()), m_World(device.GetWorldMatrix()),
      m_Projection(device.GetProjectionMatrix())
{
}

DeviceMatricesState::~DeviceMatricesState()
{
    m_Device.SetViewMatrix(m_View);
    m_Device.SetWorldMatrix(m_World);
    m_Device.SetProjectionMatrix(m_Projection);
    SetCameraClipPlanes(m_Device);
}

DeviceViewProjState::DeviceViewProjState(GfxDevice& device)
    : m_Device(device), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
{
}

DeviceViewProjState::~DeviceViewProjState()
{
    m_Device.SetViewMatrix(m_View);
    m_Device.SetProjectionMatrix(m_Projection);
    SetCameraClipPlanes(m_Device);
}

void SetCameraShaderParameters(Camera& camera)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    const float zNear = camera.GetEffectiveNear(), zFar = camera.GetEffectiveFar();
    device->GetBuiltinParamValues().SetVectorParam(kShaderVecProjectionParams,
                                                   device->GetInvertProjectionMatrix() ? -1.0f : 1.0f, zNear,
                                                   zFar, 1.0f / zFar);
    const Vector3f p = camera.GetPosition();
    SetShaderVector("_WorldSpaceCameraPos", p.x, p.y, p.z, 0);
    if (Vantu::GameObject* go = camera.GetGameObject())
        if (Transform* transform = go->GetTransform())
        {
            SetShaderMatrix("_WorldToCamera", transform->GetWorldToLocalMatrixNoScale());
            SetShaderMatrix("_CameraToWorld", transform->GetLocalToWorldMatrixNoScale());
            Matrix4x4f flip, reflection;
            flip.SetScale(Vector3f(1, -1, 1));
            const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
            MultiplyMatrices4x4(&cameraToWorld, &flip, &reflection);
            SetShaderMatrix("_Reflection", reflection);
        }
    SetCameraClipPlanes(*device);
    TimeManager* time = GetTimeManager();
    const float t = time ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
    SetShaderVector("_Time", t / 20, t, 2 * t, 3 * t);
    SetShaderVector("_SinTime", std::sin(t / 8), std::sin(t / 4), std::sin(t / 2), std::sin(t));
    SetShaderVector("_CosTime", std::cos(t / 8), std::cos(t / 4), std::cos(t / 2), std::cos(t));
    const float pi = 3.1415927f;
    SetShaderVector("_PiTime", std::fmod(t, pi), std::fmod(2 * t, pi), std::fmod(3 * t, pi),
                    std::fmod(4 * t, pi));
    const float d = std::clamp(time ? time->GetDeltaTime() : 0.0f, 0.005f, 0.2f);
    const float sd = std::clamp(time ? time->GetSmoothDeltaTime() : 0.0f, 0.005f, 0.2f);
    SetShaderVector("vantu_DeltaTime", d, 1 / d, sd, 1 / sd);
    const Rectf pixels = camera.GetScreenViewportRect(true);
    const float w = pixels.width, h = pixels.height;
    SetShaderVector("_ScreenParams", w, h, 1 + 1 / w, 1 + 1 / h);
    const float ratio = zFar / zNear;
    SetShaderVector("_ZBufferParams", 1 - ratio, ratio, (1 - ratio) / zFar, ratio / zFar);
    const float grey = GetActiveColorSpace() == 1 ? 0.21404114f : 0.5f;
    SetShaderVector("vantu_ColorSpaceGrey", grey, grey, grey, 0.5f);
}

void Camera::Clear(Camera& camera, bool colourOnly)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    uint32_t bits = ClearFlagsToDeviceBits(camera.GetClearFlags());
    if (colourOnly)
        bits &= kGfxClearColor;
    if (!bits)
        return;
    ColorRGBAf c = camera.GetBackgroundColor();
    if (GetActiveColorSpace() == 1)
    {
        c.r = LinearChannel(c.r);
        c.g = LinearChannel(c.g);
        c.b = LinearChannel(c.b);
    }
    const float color[4] = {c.r, c.g, c.b, c.a};
    int rect[4];
    RectToIntRect(GetCameraRectInTarget(camera), rect);
    FlipRectForDevice(*device, rect);
    device->SetScissorRect(rect[0], rect[1], rect[2], rect[3]);
    const uint64_t start = Platform::GetTicks();
    GraphicsHelper::Clear(bits, color, 1.0f, 0);
    device->GetFrameStats().AddClearTime(Platform::GetTicks() - start);
    device->DisableScissor();
}

namespace
{
// One quad per face of the unit cube: position and one texture coordinate per vertex.
struct SkyboxVertex
{
    float x, y, z, u, v;
};
const SkyboxVertex kSkyboxFaces[6][4] = {
    {{-1, 1, 1, 0, 1}, {1, 1, 1, 1, 1}, {1, -1, 1, 1, 0}, {-1, -1, 1, 0, 0}},
    {{1, 1, -1, 0, 1}, {-1, 1, -1, 1, 1}, {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0}},
    {{1, 1, 1, 0, 1}, {1, 1, -1, 1, 1}, {1, -1, -1, 1, 0}, {1, -1, 1, 0, 0}},
    {{-1, 1, -1, 0, 1}, {-1, 1, 1, 1, 1}, {-1, -1, 1, 1, 0}, {-1, -1, -1, 0, 0}},
    {{-1, 1, -1, 0, 1}, {1, 1, -1, 1, 1}, {1, 1, 1, 1, 0}, {-1, 1, 1, 0, 0}},
    {{-1, -1, 1, 0, 1}, {1, -1, 1, 1, 1}, {1, -1, -1, 1, 0}, {-1, -1, -1, 0, 0}},
};
} // namespace

uint32_t Camera::RenderSkybox(Camera& camera)
{
    if (camera.GetClearFlags() != kCameraClearSkybox)
        return camera.GetClearFlags();
    // Skybox components are not a class of this engine: the scene's skybox material is the only
    // one.
    RenderSettings* settings = GetRenderSettings();
    Vantu::Material* material = settings ? settings->GetSkyboxMaterial() : nullptr;
    GfxDevice* device = GetGfxDevice();
    if (!material || !device)
        return 0;
    const int passes = material->GetPassCount();
    DeviceMatricesState saved(*device);

    const Vector3f position = camera.GetPosition();
    auto skyboxWorld = [&position](float scale)
    {
        Matrix4x4f world;
        world.SetScale(Vector3f(scale, scale, scale));
        world.Get(0, 3) = position.x;
        world.Get(1, 3) = position.y;
        world.Get(2, 3) = position.z;
        return world;
    };
    if (GetScreenManagerInterface().IsStereoscopic3D())
    {
        // Each eye keeps its own projection: the cube's corners (at 1/sqrt(3) of the scale) sit
        // just inside the far plane.
        device->SetWorldMatrix(skyboxWorld(camera.GetFar() * 0.99f * 0.57735026f));
    }
    else
    {
        // The far plane at infinity, the near plane well in front of the camera's, so the cube
        // is never clipped and lies behind everything drawn.
        const float zNear = camera.GetNear() * 0.01f;
        Matrix4x4f projection;
        if (!camera.GetOrthographic())
            projection = camera.BuildProjectionWithNear(zNear);
        projection.Get(2, 2) = -0.999999f;
        projection.Get(2, 3) = -1.999999f * zNear;
        projection.Get(3, 2) = -1.0f;
        device->SetWorldMatrix(skyboxWorld(camera.GetFar() * 10.0f));
        device->SetProjectionMatrix(projection);
    }

    if (passes == 6)
    {
        const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
        for (int face = 0; face < 6; ++face)
        {
            DynamicVBO& vbo = device->GetDynamicVBO();
            void* vertices = nullptr;
            void* indices = nullptr;
            if (!vbo.AcquireChunk(channels, 4, 0, kDrawQuads, &vertices, &indices))
                continue;
            memcpy(vertices, kSkyboxFaces[face], sizeof(kSkyboxFaces[face]));
            vbo.CommitChunk(4, 0);
            if (const ChannelAssigns* assigns = material->SetPass(face))
                vbo.DrawChunk(*assigns);
        }
    }
    else
    {
        for (int pass = 0; pass < passes; ++pass)
        {
            if (!material->SetPass(pass))
                continue;
            device->ImmediateBegin(kPrimitiveQuads);
            for (const auto& face : kSkyboxFaces)
                for (const SkyboxVertex& v : face)
                {
                    device->ImmediateTexCoordAll(v.x, v.y, v.z);
                    device->ImmediateVertex(v.x, v.y, v.z);
                }
            device->ImmediateEnd();
        }
    }
    return 1;
}

namespace
{
void ReleaseCameraTexture(int32_t& id)
{
    RenderTexture* texture = ResolveTypedInstanceID<RenderTexture>(id);
    id = 0;
    if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        if (texture)
            pool->ReleaseTempBuffer(texture);
}

// One depth texture of the camera: a camera-sized temporary drawn with the replacement shader.
void RenderCameraDepthTexture(Camera& camera, const CullOutput& output, int32_t& kept, const char* shaderName,
                              const char* builtinFile, int colorFormat, const float clearColor[4],
                              const char* globalName)
{
    Shader* shader = FindInternalShader(shaderName, builtinFile);
    if (!shader)
        return;
    ReleaseCameraTexture(kept);
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    int rect[4];
    RectToIntRect(camera.GetScreenViewportRect(false), rect);
    RenderTexture* texture = pool && rect[2] > 0 && rect[3] > 0
                                 ? pool->GetTempBuffer(rect[2], rect[3], 1, colorFormat, 0, 1, 1)
                                 : nullptr;
    if (!texture)
        return;
    kept = texture->GetInstanceID();
    texture->SetFilterMode(0);
    RenderTexture::SetActive(texture, 0, -1, 0);
    GraphicsHelper::Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, clearColor, 1.0f, 0);
    SetupRender(camera, 0);
    RenderSceneShaderReplacement(output.visibleEntries, shader, "RenderType");
    if (GfxDevice* device = GetGfxDevice())
        device->SetNormalizationAndWinding(0, false);
    texture->SetGlobalProperty(FastPropertyName(globalName));
}
} // namespace

void UpdateDepthTextures(Camera& camera, const CullOutput& output)
{
    ShaderKeywordSet& keywords = GetCurrentShaderKeywordSet();
    const int softKeyword = ShaderKeyword::Create("SOFTPARTICLES_ON");
    keywords.Disable(softKeyword);
    QualitySettings* quality = GetQualitySettings();
    const bool soft = quality && quality->GetCurrent().softParticles;
    const int path = camera.CalculateRenderingPath();
    if (soft && path == kRenderPathPrePass)
        keywords.Enable(softKeyword);
    uint32_t mode = camera.GetDepthTextureMode();
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    if (path == kRenderPathPrePass)
    {
        // The prepass publishes the depth it lights with; it renders the depth-normals itself.
        mode &= ~3u;
        if (!caps.hasNativeDepthTexture)
            mode |= 1;
    }
    GfxDevice* device = GetGfxDevice();
    if (!mode || !device || !caps.hasRenderToTexture || caps.shaderCapsLevel < 20 ||
        !caps.supportsRenderTextureFormat[1])
        return;
    if (soft && (mode & 1))
        keywords.Enable(softKeyword);
    if (!camera.CanRender())
        return;
    if (mode & 1)
    {
        static const float kWhite[4] = {1, 1, 1, 1};
        RenderCameraDepthTexture(camera, output, camera.m_DepthTexture, "Hidden/Camera-DepthTexture",
                                 "Camera-DepthTexture.shader", 1, kWhite, "_CameraDepthTexture");
    }
    if (mode & 2)
    {
        static const float kFlat[4] = {0.5f, 0.5f, 1, 1};
        RenderCameraDepthTexture(camera, output, camera.m_DepthNormalsTexture,
                                 "Hidden/Camera-DepthNormalTexture", "Camera-DepthNormalTexture.shader", 0,
                                 kFlat, "_CameraDepthNormalsTexture");
    }
    RenderTexture* current = camera.GetCurrentTarget();
    if (current != RenderTexture::GetActive())
        RenderTexture::SetActive(current, 0, -1, 0);
}

void Camera::Cull(CullOutput& output)
{
    CullRequest request;
    request.camera = this;
    request.flags = CullRequest::kCullLights | (m_OcclusionCulling ? CullRequest::kUseOcclusion : 0);
    CustomCull(request, output);
}

void Camera::CullWithReplacement(Shader* shader, const std::string& tag, CullOutput& output)
{
    CullRequest request;
    request.camera = this;
    request.flags = CullRequest::kCullLights | CullRequest::kCullWhileDisabled |
                    (m_OcclusionCulling ? CullRequest::kUseOcclusion : 0);
    if (shader)
    {
        request.replacementShader = shader;
        request.replacementTagID = tag.empty() ? 0 : GetShaderTagID(tag.c_str());
        request.replacementTagSet = !tag.empty();
    }
    CustomCull(request, output);
}

namespace
{
// Under deferred lighting only objects drawn forward need light lists: those whose shader has
// no deferred subshader.
bool AnyRendererLacksDeferredPass(const CullSetup& setup)
{
    constexpr int kDeferredPath = 3; // the runtime shader's path slot of deferred subshaders
    for (const CullEntryList& list : setup.lists)
        for (int i = 0; i < list.count; ++i)
        {
            const BaseRenderer* renderer = list.entries[i].renderer;
            if (!renderer)
                continue;
            for (int m = 0; m < renderer->GetMaterialCount(); ++m)
            {
                const Vantu::Material* material = renderer->GetMaterial(m);
                const Shader* shader = material ? material->GetShader() : nullptr;
                const Prismel::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
                if (runtime && runtime->m_PathSubShader[kDeferredPath] == -1)
                    return true;
            }
        }
    return false;
}
} // namespace

void Camera::CustomCull(const CullRequest& request, CullOutput& output)
{
    if (m_IsCulling)
    {
        ReportLogMessage("Recursive culling with the same camera is not possible.", 0,
                         "Runtime/Camera/CameraRender", __LINE__, LogModeError, GetInstanceID(), 0);
        return;
    }
    if (!CanRender())
        return;
    const int32_t self = GetInstanceID();
    // The culling mark goes up before "OnPreCull", not after it: a handler that culls this
    // camera again would otherwise send "OnPreCull" again, without end (a stack overflow
    // avoided). The inner cull then meets the mark, logs the recursion error once and leaves
    // its output un-culled.
    m_IsCulling = true;
    MessageData none;
    SendMessage(kOnPreCull, none);
    // The script may have destroyed the camera or made it unable to render.
    if (Object::IDToPointer(self) != this)
        return;
    Vantu::GameObject* go = GetGameObject();
    if (!CanRender() || (!(request.flags & CullRequest::kCullWhileDisabled) &&
                         (!go || !go->IsActiveInHierarchy() || !GetEnabled())))
    {
        m_IsCulling = false;
        return;
    }
    if (CameraManager* manager = GetCameraManagerPtr())
        manager->SetCurrentCamera(this);
    // Terrains choose their patches and queue their one-frame renderers for this camera.
    if (GetCullingMask() != 0)
        if (ITerrainManager* terrains = GetTerrainManager())
            terrains->CullTerrains(GetCullingMask());
    if (SceneRegistry* registry = GetSceneRegistryPtr())
        registry->ApplyPendingBoundsUpdates();

    // The set-up: the lists and the camera part, then the flags.
    CullSetup& setup = output.setup;
    PrepareCullSetup(*this, setup);
    // Occlusion culling needs the request and the scene's baked data (which the kit of this
    // platform never builds: the cull then goes by the frustum alone).
    const SceneSettings* scene = static_cast<const SceneSettings*>(GlobalManagerTable::GetSlot(kSceneSettingsSlot));
    const bool occlusion = (request.flags & CullRequest::kUseOcclusion) && scene &&
                           scene->IsDerivedFrom(ClassID_SceneSettings) && scene->HasOcclusionData();
    setup.useOcclusion = occlusion;
    setup.occlusionForStatic[0] = setup.occlusionForStatic[1] = occlusion;
    setup.cullLights = (request.flags & CullRequest::kCullLights) != 0;
    setup.owner = &output;
    setup.occlusionData = occlusion ? scene->GetOcclusionData() : nullptr;
    setup.queryWords[0] = request.queryWords[0];
    setup.queryWords[1] = request.queryWords[1];
    setup.occlusionQuery = nullptr;
    setup.renderPath = CalculateRenderingPath();
    setup.noDualLightmapForward = false;
    if (setup.renderPath == kRenderPathForward)
    {
        const LightmapSettings* lightmaps = GetLightmapSettings();
        setup.noDualLightmapForward = !(lightmaps && lightmaps->UseDualLightmapsInForward());
        setup.perObjectLightsWanted = true;
    }
    else if (setup.renderPath == kRenderPathPrePass)
        setup.perObjectLightsWanted = AnyRendererLacksDeferredPass(setup);
    else
        setup.perObjectLightsWanted = true;

    if (request.replacementShader)
    {
        output.replacementShader = request.replacementShader;
        output.replacementTagID = request.replacementTagID;
        output.replacementTagSet = request.replacementTagSet;
    }
    else
    {
        output.replacementShader = m_ReplacementShader;
        output.replacementTagID = output.replacementShader && !m_ReplacementTag.empty()
                                      ? GetShaderTagID(m_ReplacementTag.c_str())
                                      : 0;
        output.replacementTagSet = output.replacementShader && !m_ReplacementTag.empty();
    }
    if (setup.cullLights)
        SetupShadowCullData(*this, GetPosition(), output.replacementShader, output.replacementTagID,
                            output.replacementTagSet, &setup, output.shadowCullData);
    CullScene(setup, output);
    // A script of the cull ("OnWillRenderObject") may have destroyed the camera: the output
    // stays unculled and nothing of the camera is touched.
    if (Object::IDToPointer(self) != this)
        return;
    output.culled = true;
    m_IsCulling = false;
}

void Camera::ExplicitRender(uint32_t flags, Shader* replacementShader, const std::string& replacementTag)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    // The player's frame does the same before its cameras: particle jobs finish, so their
    // renderers' bounds are this frame's, and queued renderer updates apply.
    GetRenderPipelineInterface().FlushRendererUpdates();
    CameraManager* manager = GetCameraManagerPtr();
    const bool restore = !(flags & kRenderFlagDontRestoreState);
    int viewport[4];
    device->GetViewport(viewport);
    RenderTexture* active = RenderTexture::GetActive();
    const int32_t activeID = active ? active->GetInstanceID() : 0;
    const int32_t previousCamera = manager ? manager->GetCurrentCameraID() : 0;
    std::optional<DeviceMatricesState> matrices;
    if (restore)
        matrices.emplace(*device);

    const int32_t self = GetInstanceID();
    if (manager)
        manager->SetCurrentCamera(this);
    if (IsImplicitAspect())
        RefreshAspect();
    CullOutput output;
    CullWithReplacement(replacementShader, replacementTag, output);
    bool beganFrame = false;
    if (Object::IDToPointer(self) == this)
    {
        if (!device->IsInsideFrame())
        {
            device->BeginFrame();
            beganFrame = true;
        }
        if (device->IsValidState())
            Render(output, flags | kRenderFlagExplicit | (replacementShader ? kRenderFlagReplacement : 0));
    }
    // The saved state comes back on a device found invalid after the frame began too, though
    // nothing was drawn: making this camera current and culling it have already changed the
    // current camera and the matrices, and returning without restoring would leave the caller
    // drawing with this camera's state (a wrong result).
    if (restore)
    {
        Camera* saved = ResolveTypedInstanceID<Camera>(previousCamera);
        if (manager)
            manager->SetCurrentCamera(saved);
        if (saved)
            SetupRender(*saved, 0);
        // Only a change of target is made: the back buffer the platform bound stays bound.
        RenderTexture* previous = ResolveTypedInstanceID<RenderTexture>(activeID);
        if (previous != RenderTexture::GetActive())
            RenderTexture::SetActive(previous, 0, -1);
        device->SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        matrices.reset();
    }
    if (beganFrame)
        device->EndFrame();
}

void Camera::StereoRender(uint32_t flags)
{
    const float separation = m_StereoSeparation, convergence = m_StereoConvergence;
    const float nearPlane = m_Near, aspect = m_Aspect;
    const float tangent = std::tan(m_FieldOfView * 0.5f * 3.14159265358979f / 180.0f);
    const Matrix4x4f view = GetWorldToCameraMatrix(), projection = GetProjectionMatrix();
    const bool implicitView = m_ImplicitWorldToCamera, implicitProjection = m_ImplicitProjection;
    const int32_t self = GetInstanceID();
    Matrix4x4f eyeView[2], eyeProjection[2];
    CullOutput outputs[2];
    for (int eye = 0; eye < 2; ++eye)
    {
        const float s = float(2 * eye - 1);
        eyeView[eye] = view;
        eyeView[eye].Get(0, 3) += separation * 0.5f * s;
        eyeProjection[eye] = projection;
        const float shift = aspect * nearPlane * tangent;
        // A zero aspect, near plane, field of view or convergence would divide by zero and put
        // infinities or NaN into the eye's projection (a wrong result): the eye keeps the
        // camera's projection then.
        if (shift != 0 && convergence != 0)
            eyeProjection[eye].Get(0, 2) += -(nearPlane * separation * 0.5f / convergence) / shift * s;
        SetWorldToCameraMatrix(eyeView[eye]);
        SetProjectionMatrix(eyeProjection[eye]);
        Cull(outputs[eye]);
        if (Object::IDToPointer(self) != this)
            return;
    }
    GfxDevice* device = GetGfxDevice();
    if (GetEnabled())
        for (int eye = 0; eye < 2; ++eye)
        {
            if (device)
                device->SetStereoTarget(eye);
            SetWorldToCameraMatrix(eyeView[eye]);
            SetProjectionMatrix(eyeProjection[eye]);
            Render(outputs[eye], flags | (eye == 0 ? kRenderFlagKeepIntermediates : 0));
            if (Object::IDToPointer(self) != this)
                return;
        }
    if (device)
        device->SetStereoTarget(0);
    if (implicitView)
        ResetWorldToCameraMatrix();
    else
        SetWorldToCameraMatrix(view);
    if (implicitProjection)
        ResetProjectionMatrix();
    else
        SetProjectionMatrix(projection);
}

void Camera::Render(CullOutput& output, uint32_t flags)
{
    if (!CanRender() || !output.culled)
        return;
    if (m_IsRendering)
    {
        ReportLogMessage(
            "Attempting to render from a camera that is currently rendering. Create a copy of the camera "
            "(Camear.CopyFrom) if you wish to do this.",
            0, "Runtime/Camera/CameraRender", __LINE__, LogModeWarning, GetInstanceID(), 0);
        return;
    }
    m_IsRendering = true;
    const int32_t self = GetInstanceID();
    const Vector3f position = GetPosition();
    float inverseDelta = 1.0f;
    if (TimeManager* time = GetTimeManager())
        inverseDelta = time->GetInverseDeltaTime();
    m_Velocity = (position - m_LastPosition) * inverseDelta;
    m_LastPosition = position;
    if (CameraManager* manager = GetCameraManagerPtr())
        manager->SetCurrentCamera(this);

    UpdateDepthTextures(*this, output);
    SetupRender(*this, flags | kRenderFlagPrepareImageFilters);
    DoRender(output, flags);
    // A script may have destroyed the camera during its own render: touch nothing then.
    if (Object::IDToPointer(self) != this)
        return;
    if ((flags & kRenderFlagExplicit) || GetEnabled())
    {
        if (!output.replacementShader)
        {
            RenderFlareLayerOf(*this);
            if (Object::IDToPointer(self) != this)
                return;
            if (CameraManager* manager = GetCameraManagerPtr())
                manager->InvokeOnRenderObject();
            if (Object::IDToPointer(self) != this)
                return;
        }
        RenderImageFilters(GetRenderLoop(), GetTargetTexture(), false);
        if (Object::IDToPointer(self) != this)
            return;
    }
    RenderTexture* target = GetTargetTexture();
    m_CurrentTarget = target ? target->GetInstanceID() : 0;
    m_IsRendering = false;
    if (!(flags & kRenderFlagReplacement) && ((flags & kRenderFlagExplicit) || GetEnabled()))
    {
        RenderGUILayerOf(*this);
        if (Object::IDToPointer(self) != this)
            return;
    }
    if (!(flags & kRenderFlagKeepIntermediates))
        m_IntermediateRenderers->Clear(0);
    // Only now: the final filters and the GUI may still read the frame's textures, and a
    // temporary they take must not be one of those.
    ReleaseFrameTemporaries(*m_RenderLoop);
    ReleaseCameraTexture(m_DepthTexture);
    ReleaseCameraTexture(m_DepthNormalsTexture);
}

void Camera::DoRender(CullOutput& output, uint32_t flags)
{
    if (!CanRender())
        return;
    const int32_t self = GetInstanceID();
    const bool messages = !(flags & kRenderFlagReplacement);
    MessageData none;
    bool draw = true;
    if (messages)
    {
        SendMessage(kOnPreRender, none);
        // A script that destroyed the camera leaves nothing to draw with. One that left it
        // unable to draw (a viewport without area, the near plane not below the far one) skips
        // only the loop: its projection would divide by zero and draw nothing sensible; the
        // post-render message and the shader reset still follow.
        if (Object::IDToPointer(self) != this)
            return;
        draw = CanRender();
        if (draw)
            DropDestroyedRenderers(output);
    }
    if (draw)
    {
        DoRenderLoop(*m_RenderLoop, output.setup.renderPath, output);
        // Whatever ran during the draws may have destroyed the camera.
        if (Object::IDToPointer(self) != this)
            return;
    }
    if (messages)
    {
        SendMessage(kOnPostRender, none);
        if (Object::IDToPointer(self) != this)
            return;
    }
    if (GfxDevice* current = GetGfxDevice())
        current->SetNormalizationAndWinding(0, false);
    Shader::ResetBrokenShaders();
}

void Camera::SetupRenderForCurrent()
{
    if (CameraManager* manager = GetCameraManagerPtr())
        manager->SetCurrentCamera(this);
    SetupRender(*this, kRenderFlagExplicit | kRenderFlagSetRenderTarget);
}
