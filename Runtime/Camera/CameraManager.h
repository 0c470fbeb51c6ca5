#pragma once
// The camera manager: every camera that may render, on-screen and off-screen in two lists
// ordered by depth (equal depths keep the order of addition). It renders them once a frame on
// request of the player loop, and defers list changes made while cameras render (a script
// that adds or destroys a camera from a camera callback) until the pass is over, removals
// first. Entries are instance IDs resolved on use, so a destroyed camera is skipped, never
// dereferenced. Main thread only.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Core/Behaviours/BehaviourListNode.h"
#include "Runtime/Shaders/Textures/Rectf.h"

class Camera;
class OcclusionPortal;
struct CullOutput;

// Objects that draw when the render loops reach a render queue number.
class Renderable
{
  public:
    virtual ~Renderable() = default;
    virtual void RenderRenderable(const CullOutput& output) = 0;
};

class CameraManager
{
  public:
    CameraManager();
    ~CameraManager();

    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    void ApplyPendingCameraChanges();
    void RenderCameras();
    void RenderOffscreenCameras();

    Camera* GetCurrentCamera() const;
    int32_t GetCurrentCameraID() const { return m_CurrentCamera; }
    void SetCurrentCamera(Camera* camera);
    bool IsRendering() const { return m_Rendering; }
    bool IsRegistered(const Camera& camera) const;

    const std::vector<int32_t>& GetOnscreenCameras() const { return m_OnscreenCameras; }
    const std::vector<int32_t>& GetOffscreenCameras() const { return m_OffscreenCameras; }
    int GetCameraCount() const { return int(m_OnscreenCameras.size() + m_OffscreenCameras.size()); }

    const Rectf& GetWindowRect() const { return m_WindowRect; }
    void SetWindowRect(const Rectf& rect);
    const int* GetCurrentViewport() const { return m_CurrentViewport; }
    void SetCurrentViewport(const int viewport[4]);

    void AddRenderable(Renderable* renderable, int queue);
    void RemoveRenderable(Renderable* renderable);
    const std::multimap<int, Renderable*>& GetRenderables() const { return m_Renderables; }

    // Script behaviours that receive "OnRenderObject" after each camera's render; a behaviour
    // leaves by unlinking its node.
    void AddRenderObjectBehaviour(BehaviourListNode& node) { m_RenderObjects.PushBack(node); }
    bool HasRenderObjectBehaviours() const { return !m_RenderObjects.IsEmpty(); }
    void InvokeOnRenderObject();

  private:
    void RenderList(std::vector<int32_t>& list, bool onscreen);
    static void Erase(std::vector<int32_t>& list, int32_t id);

    int32_t m_CurrentCamera = 0;
    std::vector<int32_t> m_OnscreenCameras;
    std::vector<int32_t> m_OffscreenCameras;
    std::vector<int32_t> m_PendingAdditions;
    std::vector<int32_t> m_PendingRemovals;
    bool m_Rendering = false;
    Rectf m_WindowRect{0, 0, 128, 128};
    int m_CurrentViewport[4] = {0, 0, 128, 128};
    std::multimap<int, Renderable*> m_Renderables;
    BehaviourList m_RenderObjects;
};

// Null before the camera classes are initialised and after shutdown.
CameraManager* GetCameraManagerPtr();

// Before rendering: waits for the particle jobs, then brings every renderer queued for an update
// up to date.
void FlushRendererUpdates();
// The gate state of a portal: 1 (open) without an active game object, else its open flag.
uint8_t IsOcclusionPortalOpen(const OcclusionPortal& portal);

// How a listed behaviour receives "OnRenderObject": the scripting host, which lists its
// behaviours with AddRenderObjectBehaviour, installs the call. It puts the behaviour's node back
// on the list before calling, so that a behaviour that leaves during its call stays out. Without
// it the listed behaviours are dropped from the list uncalled.
typedef void (*RenderObjectCall)(Behaviour& behaviour, BehaviourList& list);
void SetRenderObjectCall(RenderObjectCall call);
// Creates the manager and installs the camera services of the player loop, the render
// textures, the draw helpers and the grab passes; DestroyCameraManager takes them back.
void CreateCameraManager();
void DestroyCameraManager();
