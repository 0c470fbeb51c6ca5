// One camera's frame: the cull, the render with its re-entry guard, the set-up of the target,
// viewport and matrices, and the clear of the camera's rectangle.
#include "Runtime/Camera/CameraRender.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CullOutput.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/SceneRegistry.h"
#include "Runtime/Rendering/BatchRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsHelper.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"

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

void SetupRender(Camera& camera, uint32_t flags)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    // No filter chain yet: the current target is the camera's own texture or the back buffer.
    RenderTexture* target = camera.GetTargetTexture();
    camera.m_CurrentTarget = target ? target->GetInstanceID() : 0;

    int viewport[4];
    RectToIntRect(camera.GetScreenViewportRect(false), viewport);
    CameraManager* manager = GetCameraManagerPtr();
    if (manager)
        manager->SetCurrentViewport(viewport);

    if (flags & kRenderFlagSetRenderTarget)
    {
        // Switching back to the back buffer only when a texture is active keeps whatever
        // framebuffer the platform bound for the frame.
        if (target)
            RenderTexture::SetActive(target, 0, target->GetDimension() == kTexDimCUBE ? 0 : -1, 1);
        else if (device->GetActiveRenderTexture())
            RenderTexture::SetActive(nullptr, 0, -1, 1);
        int rect[4];
        if (!target && manager)
            std::copy(manager->GetCurrentViewport(), manager->GetCurrentViewport() + 4, rect);
        else
            RectToIntRect(GetCameraRectInTarget(camera), rect);
        FlipRectForDevice(*device, rect);
        device->SetViewport(rect[0], rect[1], rect[2], rect[3]);
    }
    device->SetProjectionMatrix(camera.GetProjectionMatrix());
    device->SetViewMatrix(camera.GetWorldToCameraMatrix());
    SetCameraShaderParameters(camera);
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

void ClearCamera(Camera& camera, bool colourOnly)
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
    GraphicsHelper::Clear(bits, color, 1.0f, 0);
    device->DisableScissor();
}

// Until a render loop sorts and lights them, the visible renderers are drawn in sorting order
// (sorting layer, then order in the layer; cull order among equals), each material through its
// first pass, consecutive draws of one pass merged by the batch buffer.
void DrawVisibleRenderers(const CullOutput& output)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    std::vector<const VisibleEntry*> order;
    order.reserve(output.visibleEntries.size());
    for (const VisibleEntry& entry : output.visibleEntries)
        order.push_back(&entry);
    std::stable_sort(order.begin(), order.end(),
                     [](const VisibleEntry* a, const VisibleEntry* b)
                     { return RendererSortsBefore(*a->renderer, *b->renderer); });
    BatchRenderer batch;
    Vantu::Material* current = nullptr;
    const ChannelAssigns* channels = nullptr;
    for (const VisibleEntry* entry : order)
    {
        BaseRenderer* renderer = entry->renderer;
        for (int i = 0; i < renderer->GetMaterialCount(); ++i)
        {
            Vantu::Material* material = renderer->GetMaterial(i);
            if (!material)
                continue;
            // A new pass draws what was collected under the previous one first.
            if (material != current)
            {
                batch.Flush();
                current = material;
                channels = material->SetPass(0);
            }
            if (channels)
                batch.Add(renderer, renderer->GetSubsetIndex(i), *channels, entry->transform.worldMatrix,
                          entry->transform.transformType);
        }
    }
    batch.Flush();
}

void Camera::Cull(CullOutput& output)
{
    if (m_IsCulling)
    {
        ReportLogMessage("Recursive culling with the same camera is not possible.", 0,
                         "Runtime/Camera/CameraRender", __LINE__, LogModeError, GetInstanceID(), 0);
        return;
    }
    if (!CanRender())
    {
        ReportCannotRender();
        return;
    }
    Vantu::GameObject* go = GetGameObject();
    if (!go || !go->IsActiveInHierarchy() || !GetEnabled())
        return;
    m_IsCulling = true;
    if (CameraManager* manager = GetCameraManagerPtr())
        manager->SetCurrentCamera(this);
    if (SceneRegistry* registry = GetSceneRegistryPtr())
        registry->ApplyPendingBoundsUpdates();
    PrepareCullSetup(*this, output.setup);
    CullScene(output.setup, output);
    output.culled = true;
    m_IsCulling = false;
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
        inverseDelta = time->GetDeltaTime() > 0.00001f ? 1.0f / time->GetDeltaTime() : 1.0f;
    m_Velocity = (position - m_LastPosition) * inverseDelta;
    m_LastPosition = position;
    if (CameraManager* manager = GetCameraManagerPtr())
        manager->SetCurrentCamera(this);

    SetupRender(*this, flags | kRenderFlagPrepareImageFilters);
    DoRender(output, flags);
    // A script may have destroyed the camera during its own render: touch nothing then.
    if (Object::IDToPointer(self) != this)
        return;
    RenderTexture* target = GetTargetTexture();
    m_CurrentTarget = target ? target->GetInstanceID() : 0;
    m_IsRendering = false;
    if (!(flags & kRenderFlagKeepIntermediates))
        m_IntermediateRenderers->Clear(0);
}

void Camera::DoRender(CullOutput& output, uint32_t flags)
{
    if (!CanRender())
        return;
    ClearCamera(*this, false);
    DrawVisibleRenderers(output);
    if (GfxDevice* device = GetGfxDevice())
        device->SetNormalizationAndWinding(0, false);
}

void Camera::SetupRenderForCurrent()
{
    if (CameraManager* manager = GetCameraManagerPtr())
        manager->SetCurrentCamera(this);
    SetupRender(*this, kRenderFlagExplicit | kRenderFlagSetRenderTarget);
}
