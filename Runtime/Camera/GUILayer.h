#pragma once
// The legacy screen-space GUI: GUIElement components (GUIText among them) drawn by a GUILayer
// beside a camera. All enabled elements of all scenes form one global set; enabling and
// disabling only queue a change, applied when a layer next renders, so that elements that
// switch while a layer draws do not disturb its walk. Main thread.
#include <cstddef>
#include <cstdint>
#include <set>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Shaders/Textures/Rectf.h"

class Camera;
class FixedBlockAllocator;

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

// The set's tree nodes come from one fixed-block pool registered as "mempoolalloc", with blocks
// of one node in 32 KB chunks, made at the first insertion. The node is 20 bytes with 32-bit
// pointers; here it is what the set's node takes with 64-bit pointers.
void* AllocateGUIElementNode(size_t size);
void FreeGUIElementNode(void* node, size_t size);

template <class T> class GUIElementNodeAllocator
{
  public:
    typedef T value_type;
    GUIElementNodeAllocator() = default;
    template <class U> GUIElementNodeAllocator(const GUIElementNodeAllocator<U>&) {}
    T* allocate(size_t count) { return static_cast<T*>(AllocateGUIElementNode(count * sizeof(T))); }
    void deallocate(T* p, size_t count) { FreeGUIElementNode(p, count * sizeof(T)); }
    template <class U> bool operator==(const GUIElementNodeAllocator<U>&) const { return true; }
    template <class U> bool operator!=(const GUIElementNodeAllocator<U>&) const { return false; }
};

// Null until the set first needed a node, and again after the runtime statics are destroyed.
const FixedBlockAllocator* GetGUIElementNodePool();

// The global set: element instance IDs in ascending order and the changes not yet applied.
class GUIElementSet
{
  public:
    typedef std::set<int32_t, std::less<int32_t>, GUIElementNodeAllocator<int32_t>> Elements;
    struct PendingChange
    {
        uint8_t add;
        int32_t instanceID;
    };

    void QueueAdd(int32_t id) { m_Pending.push_back({1, id}); }
    void QueueRemove(int32_t id) { m_Pending.push_back({0, id}); }
    void ApplyPendingChanges();
    const Elements& GetElements() const { return m_Elements; }

  private:
    Elements m_Elements;
    dynamic_array<PendingChange> m_Pending{kMemManager};
};

// Null before the GUILayer class started up and after its shutdown.
GUIElementSet* GetGUIElementSet();
// The GUILayer class's start-up and shutdown hooks.
void CreateGUIElementSet();
void DestroyGUIElementSet();
// The camera frame's GUI step: the camera's enabled GUILayer, when it has one, renders.
void RenderGUILayerOf(Camera& camera);

void RegisterClass_GUILayer();
