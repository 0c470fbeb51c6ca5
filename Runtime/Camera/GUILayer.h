#pragma once
// The legacy screen-space GUI: GUIElement components (GUIText among them) drawn by a GUILayer
// beside a camera. All enabled elements of all scenes form one global set; enabling and
// disabling only queue a change, applied when a layer next renders, so that elements that
// switch while a layer draws do not disturb its walk. Main thread.
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Shaders/Textures/Rectf.h"

class Camera;

class GUIElement : public Behaviour
{
    VANTU_OBJECT_CLASS(GUIElement, Behaviour)
  public:
    explicit GUIElement(MemoryLabel label) : Behaviour(label) {}

    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    // The element's rectangle in pixels, origin lower left.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;
    // Left and bottom edges inside, right and top edges outside.
    bool HitTest(const Vector2f& point, const Rectf& cameraRect);

    // The enable hooks queue the element's entry into (or out of) the global set.
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

class GUILayer : public Behaviour
{
    VANTU_OBJECT_CLASS(GUILayer, Behaviour)
  public:
    explicit GUILayer(MemoryLabel label) : Behaviour(label) {}

    void JoinUpdateLists() override {}
    void LeaveUpdateLists() override {}

    // Draws every element whose layer the camera sees, back to front by local z.
    void RenderGUILayer();
    // The topmost element under the screen position seen through this layer's camera, or null.
    GUIElement* HitTest(const Vector3f& screenPosition);

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

// The global set: element instance IDs in ascending order and the changes not yet applied.
class GUIElementSet
{
  public:
    void QueueAdd(int32_t id) { m_Pending.emplace_back(true, id); }
    void QueueRemove(int32_t id) { m_Pending.emplace_back(false, id); }
    void ApplyPendingChanges();
    const std::set<int32_t>& GetElements() const { return m_Elements; }

  private:
    std::set<int32_t> m_Elements;
    std::vector<std::pair<bool, int32_t>> m_Pending;
};

// Null before the GUILayer class started up and after its shutdown.
GUIElementSet* GetGUIElementSet();
// The GUILayer class's start-up and shutdown hooks.
void CreateGUIElementSet();
void DestroyGUIElementSet();
// The camera frame's GUI step: the camera's enabled GUILayer, when it has one, renders.
void RenderGUILayerOf(Camera& camera);

void RegisterClass_GUILayer();
