/*
 * Draws the registered cameras in depth order, on-screen and off-screen ones in separate passes,
 * and answers questions from other systems about the camera being drawn. The player loop enters
 * through g_Pipeline, whose camera calls end in RenderList; there an entry is resolved, made
 * current, culled and rendered. While a pass runs, m_Rendering diverts additions and removals to
 * pending lists, which ApplyPendingCameraChanges works off afterwards. The callbacks in the
 * anonymous namespace read g_CameraManager, and CreateCameraManager and DestroyCameraManager
 * install and withdraw them together with the manager.
 */
#include "Runtime/Camera/CameraManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRender.h"
#include "Runtime/Camera/CullOutput.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/SceneRegistry.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Rendering/SkinnedMeshRenderer.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/ParticleSystemInterface.h"
#include "Runtime/Core/Utilities/RenderPipelineInterface.h"
#include "Runtime/Core/Utilities/ScreenManagerInterface.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Shaders/Prismel/PrismelGrabPass.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TemporaryRenderTexturePool.h"

namespace
{
CameraManager* g_CameraManager = nullptr;
// Kept outside the manager, so it can be installed before CreateCameraManager and is still set
// after DestroyCameraManager.
RenderObjectCall g_RenderObjectCall = nullptr;

Camera* Resolve(int32_t id)
{
    return ResolveTypedInstanceID<Camera>(id);
}

// The window follows the screen the platform reports, else the back buffer it hands the device.
void FollowScreen(CameraManager& manager)
{
    ScreenManagerInterface& screen = GetScreenManagerInterface();
    int width = screen.GetWidth(), height = screen.GetHeight();
    // One unusable dimension is enough to discard both, so width and height come from the same
    // source. Without a device or back buffer the window rectangle stays as it was.
    if (width <= 0 || height <= 0)
    {
        GfxDevice* device = GetGfxDevice();
        RenderSurfaceBase* backBuffer = device ? device->GetBackBufferColorSurface().object : nullptr;
        if (!backBuffer)
            return;
        width = backBuffer->width;
        height = backBuffer->height;
    }
    if (width <= 0 || height <= 0)
        return;
    const Rectf rect(0, 0, float(width), float(height));
    // SetWindowRect also resets the current viewport and refreshes camera aspects, so an unchanged
    // size must not reach it every frame.
    if (!(rect == manager.GetWindowRect()))
        manager.SetWindowRect(rect);
}

// Stateless adapter between the player loop and the camera code. The registry and the manager are
// looked up on each call, so a step that needs one does nothing while it is absent.
class CameraRenderPipeline : public RenderPipelineInterface
{
  public:
    void UpdateVisibilityStates() override
    {
        if (SceneRegistry* registry = GetSceneRegistryPtr())
            registry->EndFrameVisibility();
    }
    // Renderers enabled or activated since the last frame join the scene before it is drawn.
    // Skinned renderers that follow their bones get their bounds again each frame.
    void UpdateChangedRenderers() override
    {
        Renderer::ProcessPendingRegistrations();
        SkinnedMeshRenderer::RefreshFollowingRenderers();
    }
    void FlushRendererUpdates() override { ::FlushRendererUpdates(); }
    void UpdateSkinnedMeshes() override { SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr); }
    void ClearPerFrameRenderers() override
    {
        if (SceneRegistry* registry = GetSceneRegistryPtr())
            registry->GetIntermediateRenderers().Clear(0);
    }
    void RenderOffscreenCameras() override
    {
        if (g_CameraManager)
            g_CameraManager->RenderOffscreenCameras();
    }
    void RenderOnscreenCameras() override
    {
        if (!g_CameraManager)
            return;
        // The window size has to be settled before the pass, since it feeds the implicit aspect
        // the cameras are culled and drawn with.
        FollowScreen(*g_CameraManager);
        g_CameraManager->RenderCameras();
    }
};
CameraRenderPipeline g_Pipeline;

bool CurrentCameraViewport(int out[4])
{
    if (!g_CameraManager || !g_CameraManager->GetCurrentCamera())
        return false;
    // The four values are copied out, so the caller keeps this viewport even if another camera
    // becomes current later. When false is returned, out is left untouched.
    std::copy(g_CameraManager->GetCurrentViewport(), g_CameraManager->GetCurrentViewport() + 4, out);
    return true;
}

bool WindowRect(float out[4], float& screenHeight)
{
    if (!g_CameraManager)
        return false;
    const Rectf& r = g_CameraManager->GetWindowRect();
    out[0] = r.x;
    out[1] = r.y;
    out[2] = r.width;
    out[3] = r.height;
    screenHeight = r.height;
    // The outputs are filled even when the result is false for an empty rectangle; without a
    // manager they are not written at all.
    return r.width > 0 && r.height > 0;
}

bool CurrentCameraView(Matrix4x4f& worldToCamera)
{
    Camera* camera = g_CameraManager ? g_CameraManager->GetCurrentCamera() : nullptr;
    if (!camera)
        return false;
    worldToCamera = camera->GetWorldToCameraMatrix();
    return true;
}
// What a grab pass reads of the current camera and the render textures.
bool GrabCamera(Prismel::GrabPassCamera& out)
{
    Camera* camera = g_CameraManager ? g_CameraManager->GetCurrentCamera() : nullptr;
    if (!camera)
        return false;
    // Only the size of this rectangle is used; the position inside the target comes from
    // GetCameraRectInTarget below.
    const Rectf pixels = camera->GetScreenViewportRect(true);
    out.pixelWidth = pixels.width;
    out.pixelHeight = pixels.height;
    // Whether the camera renders in HDR was decided by its render set-up.
    out.hdr = camera->GetUsingHDR();
    int rect[4];
    RectToIntRect(GetCameraRectInTarget(*camera), rect);
    out.rectInTarget = GfxRect{rect[0], rect[1], rect[2], rect[3]};
    out.projection = camera->GetProjectionMatrix();
    return true;
}

bool ActiveRenderTextureSize(int& width, int& height)
{
    RenderTexture* active = RenderTexture::GetActive();
    if (!active)
        return false;
    width = active->GetWidth();
    height = active->GetHeight();
    return true;
}

TexEnvTexture* GrabTempBuffer(int width, int height, int depth, int format)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    return pool ? pool->GetTempBuffer(width, height, depth, format, 0, 0, 1) : nullptr;
}

void ReleaseGrabTempBuffer(TexEnvTexture* texture)
{
    // The downcast relies on the texture being a RenderTexture, as those handed out by
    // GrabTempBuffer are. GrabPixels and SetGrabFilterMode depend on the same rule.
    if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        pool->ReleaseTempBuffer(static_cast<RenderTexture*>(texture));
}

void GrabPixels(TexEnvTexture* texture, const GfxRect& rect)
{
    RenderTexture* target = static_cast<RenderTexture*>(texture);
    target->GrabPixels(rect.x, rect.y, rect.width, rect.height);
    target->CorrectVerticalTexelSize(false);
}

void SetGrabFilterMode(TexEnvTexture* texture, int mode)
{
    static_cast<RenderTexture*>(texture)->SetFilterMode(mode);
}

bool RenderTexturesFlipped()
{
    GfxDevice* device = GetGfxDevice();
    return device && device->UsesOpenGLTextureCoords();
}
} // namespace

CameraManager::CameraManager() = default;

CameraManager::~CameraManager()
{
    // The lists hold IDs and the renderables are raw pointers, so clearing them destroys no camera
    // and no Renderable.
    m_Renderables.clear();
    m_OnscreenCameras.clear();
    m_OffscreenCameras.clear();
    m_PendingAdditions.clear();
    m_PendingRemovals.clear();
}

void CameraManager::Erase(std::vector<int32_t>& list, int32_t id)
{
    // Removes each occurrence of the ID and does nothing when it is absent, so callers need not
    // check first.
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

bool CameraManager::IsRegistered(const Camera& camera) const
{
    const int32_t id = camera.GetInstanceID();
    // Pending removals are not consulted: a camera removed during a pass still counts as
    // registered until the pass ends, because it stays in its list until then.
    for (const std::vector<int32_t>* list : {&m_OnscreenCameras, &m_OffscreenCameras, &m_PendingAdditions})
        if (std::find(list->begin(), list->end(), id) != list->end())
            return true;
    return false;
}

void CameraManager::AddCamera(Camera& camera)
{
    const int32_t id = camera.GetInstanceID();
    if (m_Rendering)
    {
        // The latest request wins. Adding cancels a pending removal and RemoveCamera cancels a
        // pending addition, so an ID waits in at most one of the two lists.
        Erase(m_PendingRemovals, id);
        Erase(m_PendingAdditions, id);
        m_PendingAdditions.push_back(id);
        return;
    }
    // Taking the ID out of both lists first makes a repeated call a move: a camera whose depth or
    // target texture changed is filed again without a duplicate.
    Erase(m_OnscreenCameras, id);
    Erase(m_OffscreenCameras, id);
    Erase(m_PendingAdditions, id);
    Erase(m_PendingRemovals, id);
    std::vector<int32_t>& list = camera.GetTargetTexture() ? m_OffscreenCameras : m_OnscreenCameras;
    // Looks for the first camera with a strictly greater depth, so equals stay in order of
    // addition. With depths 0, 1, 1, 2 a new camera of depth 1 goes to index 3, just before the 2.
    // IDs that no longer resolve are passed over.
    auto at = std::find_if(list.begin(), list.end(),
                           [&](int32_t other)
                           {
                               Camera* c = Resolve(other);
                               return c && c->GetDepth() > camera.GetDepth();
                           });
    list.insert(at, id);
}

void CameraManager::RemoveCamera(Camera& camera)
{
    const int32_t id = camera.GetInstanceID();
    Erase(m_PendingAdditions, id);
    Erase(m_PendingRemovals, id);
    if (m_Rendering)
        m_PendingRemovals.push_back(id);
    else
    {
        Erase(m_OnscreenCameras, id);
        Erase(m_OffscreenCameras, id);
    }
    if (m_CurrentCamera == id)
    {
        // The camera going away never stays current, even while the pass is still running.
        m_CurrentCamera = 0;
        // The first other on-screen camera that still resolves takes over, otherwise none is
        // current. The ID itself must be skipped because during a pass it is still in the list.
        for (int32_t other : m_OnscreenCameras)
            if (other != id && Resolve(other))
            {
                m_CurrentCamera = other;
                break;
            }
    }
}

void CameraManager::ApplyPendingCameraChanges()
{
    // The pending lists are emptied into locals because AddCamera erases from the members, which
    // would invalidate a loop running over them. Must run with m_Rendering false, or AddCamera
    // would only queue the cameras again.
    std::vector<int32_t> removals, additions;
    removals.swap(m_PendingRemovals);
    additions.swap(m_PendingAdditions);
    for (int32_t id : removals)
    {
        Erase(m_OnscreenCameras, id);
        Erase(m_OffscreenCameras, id);
    }
    // A camera destroyed since it was queued no longer resolves and is dropped here.
    for (int32_t id : additions)
        if (Camera* camera = Resolve(id))
            AddCamera(*camera);
}

Camera* CameraManager::GetCurrentCamera() const
{
    return Resolve(m_CurrentCamera);
}

void CameraManager::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = camera ? camera->GetInstanceID() : 0;
}

void CameraManager::RenderList(std::vector<int32_t>& list, bool onscreen)
{
    m_Rendering = true;
    // Additions and removals during the pass are deferred, so a copy of the list is stable;
    // each entry is resolved again, as a script may have destroyed its camera meanwhile.
    const std::vector<int32_t> cameras = list;
    for (int32_t id : cameras)
    {
        Camera* camera = Resolve(id);
        if (onscreen)
            if (SceneRegistry* registry = GetSceneRegistryPtr())
                registry->InitOcclusionIfRequested();
        CullOutput output;
        // Set before culling, so that callbacks and services that ask for the current camera get
        // this one. An entry that no longer resolves leaves none current, and the loop does not
        // restore the earlier camera at the end.
        m_CurrentCamera = camera ? id : 0;
        // Stereo is limited to on-screen cameras without a target texture. The target is tested
        // again because a camera may have been given one after it was filed in the on-screen list.
        if (camera && camera->GetEnabled() && onscreen && !camera->GetTargetTexture() &&
            GetScreenManagerInterface().IsStereoscopic3D())
        {
            camera->StereoRender(kRenderFlagSetRenderTarget);
        }
        else if (camera && camera->GetEnabled())
        {
            camera->Cull(output);
            // The pointer from before Cull would dangle if the camera were destroyed during it, so
            // the ID is resolved again, and a camera disabled meanwhile is not drawn.
            camera = Resolve(id);
            if (camera && camera->GetEnabled())
                camera->Render(output, kRenderFlagSetRenderTarget);
        }
        // Also after an entry that did not render: removals a script deferred must not wait.
        if (onscreen)
            if (SceneRegistry* registry = GetSceneRegistryPtr())
                registry->ApplyPendingRemovals();
    }
    // The flag must drop before the pending changes are applied; otherwise the additions would be
    // deferred once more instead of entering the lists.
    m_Rendering = false;
    ApplyPendingCameraChanges();
}

// Does the same two renderer steps as UpdateChangedRenderers, but only after the particle jobs
// have been synchronised.
void FlushRendererUpdates()
{
    GetParticleSystemInterface().SyncJobs();
    Renderer::ProcessPendingRegistrations();
    SkinnedMeshRenderer::RefreshFollowingRenderers();
}

uint8_t IsOcclusionPortalOpen(const OcclusionPortal& portal)
{
    Vantu::GameObject* gameObject = portal.GetGameObject();
    if (!gameObject || !gameObject->IsActiveInHierarchy())
        return 1;
    return portal.GetOpen() ? 1 : 0;
}

void CameraManager::RenderCameras()
{
    RenderList(m_OnscreenCameras, true);
}

void CameraManager::RenderOffscreenCameras()
{
    // Off-screen cameras may change the current viewport while they render, so the earlier one is
    // put back for whatever runs after them.
    int saved[4];
    std::copy(m_CurrentViewport, m_CurrentViewport + 4, saved);
    RenderList(m_OffscreenCameras, false);
    SetCurrentViewport(saved);
}

void CameraManager::SetWindowRect(const Rectf& rect)
{
    m_WindowRect = rect;
    // Rounds to the nearest pixel. The position uses floor because it may be negative: -0.6
    // becomes floor(-0.1) = -1, where truncation would give 0. For sizes of zero or more both
    // agree, so 1279.6 becomes 1280.
    const int viewport[4] = {int(std::floor(rect.x + 0.5f)), int(std::floor(rect.y + 0.5f)),
                             int(std::trunc(rect.width + 0.5f)), int(std::trunc(rect.height + 0.5f))};
    SetCurrentViewport(viewport);
    // Cameras with an explicit aspect keep it, and off-screen ones are left out because they draw
    // into a texture, not the window.
    for (int32_t id : m_OnscreenCameras)
        if (Camera* camera = Resolve(id))
            if (camera->IsImplicitAspect())
                camera->RefreshAspect();
}

void CameraManager::SetCurrentViewport(const int viewport[4])
{
    std::copy(viewport, viewport + 4, m_CurrentViewport);
}

void CameraManager::InvokeOnRenderObject()
{
    if (m_RenderObjects.IsEmpty())
        return;
    // Each behaviour goes back to the list just before its call: one that leaves during a call
    // (disabled or destroyed) stays out, and one that joins meanwhile is called next time.
    BehaviourList waiting;
    waiting.SpliceBack(m_RenderObjects);
    waiting.VisitEach(
        [this](Behaviour* behaviour)
        {
            // The call is handed m_RenderObjects, not the waiting list, so a node put back there
            // is not visited a second time in this round.
            if (g_RenderObjectCall)
                g_RenderObjectCall(*behaviour, m_RenderObjects);
        },
        [](Behaviour*) {});
}

void SetRenderObjectCall(RenderObjectCall call)
{
    g_RenderObjectCall = call;
}

void CameraManager::AddRenderable(Renderable* renderable, int queue)
{
    // The pointer is not owned, so a renderable has to be removed before it is destroyed. The
    // multimap iterates by ascending queue, equal queues in order of insertion, and one object may
    // be entered under several queues.
    m_Renderables.emplace(queue, renderable);
}

void CameraManager::RemoveRenderable(Renderable* renderable)
{
    // The map is keyed by queue, so finding a pointer takes a full walk, which removes it from
    // each queue it was added to. Erase returns the next valid iterator, so the loop advances in
    // one branch or the other.
    for (auto it = m_Renderables.begin(); it != m_Renderables.end();)
        it = it->second == renderable ? m_Renderables.erase(it) : std::next(it);
}

CameraManager* GetCameraManagerPtr()
{
    return g_CameraManager;
}

void CreateCameraManager()
{
    // A second call leaves the existing manager and its cameras in place.
    if (g_CameraManager)
        return;
    g_CameraManager = new CameraManager();
    SetRenderPipelineInterface(&g_Pipeline);
    RenderTextureCameraServices services;
    services.getCurrentCameraViewport = &CurrentCameraViewport;
    services.getWindowRect = &WindowRect;
    SetRenderTextureCameraServices(services);
    SetCurrentCameraViewGetter(&CurrentCameraView);
    Prismel::GrabPassServices grabs;
    grabs.currentCamera = &GrabCamera;
    grabs.activeRenderTextureSize = &ActiveRenderTextureSize;
    grabs.getTempBuffer = &GrabTempBuffer;
    grabs.releaseTempBuffer = &ReleaseGrabTempBuffer;
    grabs.grabPixels = &GrabPixels;
    grabs.setFilterMode = &SetGrabFilterMode;
    grabs.renderTextureFlipped = &RenderTexturesFlipped;
    Prismel::SetGrabPassServices(grabs);
}

void DestroyCameraManager()
{
    if (!g_CameraManager)
        return;
    // The callbacks are withdrawn before the manager is deleted, so none can be reached through
    // these services while g_CameraManager points to a dying object. Resetting the pointer
    // afterwards lets CreateCameraManager start afresh.
    SetCurrentCameraViewGetter(nullptr);
    Prismel::SetGrabPassServices({});
    SetRenderTextureCameraServices({});
    SetRenderPipelineInterface(nullptr);
    delete g_CameraManager;
    g_CameraManager = nullptr;
}
