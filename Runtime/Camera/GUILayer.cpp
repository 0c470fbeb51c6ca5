// The GUI element set, the layer's draw and its hit test.
#include "Runtime/Camera/GUILayer.h"

#include <algorithm>
#include <limits>
#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/FixedBlockAllocator.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

namespace
{
GUIElementSet* g_Elements = nullptr;

constexpr uint32_t kGUINodeChunkSize = 0x8000;

FixedBlockAllocator* s_GUINodePool = nullptr;
// Once registered, the allocator registry owns the pool and frees it with the statics.
bool s_GUINodePoolRegistered = false;

// Forgets the pool when the runtime statics go, so that a later first use makes a new one.
void* s_GUINodePoolStatic = RegisterRuntimeStaticObject(
    nullptr, nullptr,
    []
    {
        // Only a pool the allocator registry did not accept is destroyed here. Freeing a
        // registered one as well would release it twice.
        if (s_GUINodePool && !s_GUINodePoolRegistered)
        {
            s_GUINodePool->~FixedBlockAllocator();
            MemoryFree(s_GUINodePool, kFixedBlockAllocatorRegistryLabel);
        }
        s_GUINodePool = nullptr;
        s_GUINodePoolRegistered = false;
    },
    0);

// The node size counts only on the call that makes the pool. Later calls get the same pool
// whatever size they pass, so callers compare their size with its block size. Null when there is
// no memory for the pool.
FixedBlockAllocator* GetGUINodePool(size_t nodeSize)
{
    if (s_GUINodePool)
        return s_GUINodePool;
    void* memory = VANTU_MALLOC(kFixedBlockAllocatorRegistryLabel, sizeof(FixedBlockAllocator));
    if (!memory)
        return nullptr;
    s_GUINodePool = new (memory) FixedBlockAllocator("mempoolalloc", uint32_t(nodeSize), kGUINodeChunkSize,
                                                     kFixedBlockAllocatorRegistryLabel);
    s_GUINodePoolRegistered = RegisterFixedBlockAllocator(s_GUINodePool);
    return s_GUINodePool;
}

// The range test comes before the shift, because shifting a 32-bit value by 32 or more is
// undefined. A mask of 5 (binary 101) shows layers 0 and 2 but not 1.
bool LayerVisible(uint32_t mask, uint32_t layer)
{
    return layer < 32 && (mask & (1u << layer)) != 0;
}

// An element without a game object or transform sorts as if at z 0.
float LocalZ(GUIElement& element)
{
    Vantu::GameObject* go = element.GetGameObject();
    Transform* transform = go ? go->GetTransform() : nullptr;
    return transform ? transform->GetLocalPosition().z : 0.0f;
}

uint32_t LayerOf(GUIElement& element)
{
    Vantu::GameObject* go = element.GetGameObject();
    return go ? go->GetLayer() : 0;
}

Camera* CameraOf(GUILayer& layer)
{
    Vantu::GameObject* go = layer.GetGameObject();
    return go ? static_cast<Camera*>(go->QueryComponentDerivedFrom(ClassID_Camera)) : nullptr;
}
} // namespace

// A rectangle at x 10 with width 5 takes 10 up to, but not including, 15. Two elements that touch
// therefore never both claim the shared edge, and an empty rectangle is never hit.
bool GUIElement::HitTest(const Vector2f& point, const Rectf& cameraRect)
{
    const Rectf r = GetScreenRect(cameraRect);
    return r.x <= point.x && point.x < r.x + r.width && r.y <= point.y && point.y < r.y + r.height;
}

// Queues the instance ID rather than the pointer, so an element destroyed before the change is
// applied leaves nothing dangling. Without a set the change is dropped.
void GUIElement::JoinUpdateLists()
{
    if (g_Elements)
        g_Elements->QueueAdd(GetInstanceID());
}

void GUIElement::LeaveUpdateLists()
{
    if (g_Elements)
        g_Elements->QueueRemove(GetInstanceID());
}

// The first request fixes the pool's block size. A request of another size, or one made when no
// pool could be created, goes to the general allocator.
void* AllocateGUIElementNode(size_t size)
{
    FixedBlockAllocator* pool = GetGUINodePool(size);
    if (pool && size == pool->GetBlockSize())
        return pool->Allocate();
    return VANTU_MALLOC(kMemPoolAlloc, size);
}

// The size alone decides which allocator gets the node back, so it must be the size passed at
// allocation.
void FreeGUIElementNode(void* node, size_t size)
{
    if (s_GUINodePool && size == s_GUINodePool->GetBlockSize())
        s_GUINodePool->Deallocate(node);
    else
        MemoryFree(node, kMemPoolAlloc);
}

const FixedBlockAllocator* GetGUIElementNodePool()
{
    return s_GUINodePool;
}

// Changes are applied in the order they were queued, so the last one for an ID wins: add, remove,
// add leaves it in the set. Adding a present ID or removing an absent one changes nothing.
void GUIElementSet::ApplyPendingChanges()
{
    for (const PendingChange& change : m_Pending)
    {
        if (change.add)
            m_Elements.insert(change.instanceID);
        else
            m_Elements.erase(change.instanceID);
    }
    m_Pending.clear();
}

GUIElementSet* GetGUIElementSet()
{
    return g_Elements;
}

void GUILayer::RenderGUILayer()
{
    Camera* camera = CameraOf(*this);
    if (!g_Elements || !camera)
        return;
    // Comes before the empty test, so that the first element queued since the last render is
    // already drawn in this one.
    g_Elements->ApplyPendingChanges();
    if (g_Elements->GetElements().empty())
        return;
    dynamic_array<GUIElement*> elements(kMemTempAlloc);
    // An ID that no longer resolves to a GUI element is passed over here, but it stays in the set
    // until its removal is queued.
    for (int32_t id : g_Elements->GetElements())
        if (GUIElement* element = dynamic_cast<GUIElement*>(ResolveInstanceID(id)))
            elements.push_back(element);
    // Ascending z: of elements at -1, 0 and 5, the one at 5 is drawn last and ends up on top.
    std::sort(elements.begin(), elements.end(),
              [](GUIElement* a, GUIElement* b) { return LocalZ(*a) < LocalZ(*b); });
    const uint32_t mask = camera->GetCullingMask();
    const Rectf pixels = camera->GetScreenViewportRect(true);
    // Elements drawn may destroy others: each is looked up again before it draws.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    for (GUIElement* element : elements)
        ids.push_back(element->GetInstanceID());
    // The element's layer is read just before its own draw, so a change made by an element drawn
    // earlier counts.
    for (int32_t id : ids)
        if (GUIElement* element = dynamic_cast<GUIElement*>(Object::IDToPointer(id)))
            if (LayerVisible(mask, LayerOf(*element)))
                element->RenderGUIElement(pixels);
}

// Walks the set without applying the queue, so it sees the elements as of the last applied
// changes.
GUIElement* GUILayer::HitTest(const Vector3f& screenPosition)
{
    Camera* camera = CameraOf(*this);
    if (!g_Elements || !camera)
        return nullptr;
    const Vector3f viewport = camera->ScreenToViewportPoint(screenPosition);
    // Written as a negated range test so that a NaN coordinate is refused too.
    if (!(viewport.x >= 0 && viewport.x < 1 && viewport.y >= 0 && viewport.y < 1))
        return nullptr;
    const Rectf pixels = camera->GetScreenViewportRect(true);
    CameraManager* manager = GetCameraManagerPtr();
    const Rectf window = manager ? manager->GetWindowRect() : pixels;
    const Vector2f point(viewport.x * window.width, viewport.y * window.height);
    // Layer 2 ignores ray casts, and so hit tests.
    const uint32_t mask = camera->GetCullingMask() & ~4u;
    GUIElement* winner = nullptr;
    // Starts below every finite z, so an element at z -1000 can still win.
    float best = -std::numeric_limits<float>::infinity();
    for (int32_t id : g_Elements->GetElements())
    {
        GUIElement* element = dynamic_cast<GUIElement*>(Object::IDToPointer(id));
        if (!element || !LayerVisible(mask, LayerOf(*element)) || !element->HitTest(point, pixels))
            continue;
        const float z = LocalZ(*element);
        // Strictly greater, so among hit elements of equal z the first one met wins, which is the
        // one with the lowest instance ID.
        if (z > best)
        {
            best = z;
            winner = element;
        }
    }
    return winner;
}

void RenderGUILayerOf(Camera& camera)
{
    Vantu::GameObject* go = camera.GetGameObject();
    GUILayer* layer = go ? static_cast<GUILayer*>(go->QueryComponentByExactClassID(ClassID_GUILayer)) : nullptr;
    if (layer && layer->GetEnabled())
        layer->RenderGUILayer();
}

namespace
{
void RegisterGUILayerClass()
{
    RegisterObjectClass<GUILayer>();
    RegisterObjectTransfers<GUILayer>();
}
} // namespace

// A second call keeps the existing set. If memory runs out the pointer stays null, which the users
// of the set test for.
void CreateGUIElementSet()
{
    if (g_Elements)
        return;
    void* memory = VANTU_MALLOC(kMemManager, sizeof(GUIElementSet));
    g_Elements = memory ? new (memory) GUIElementSet() : nullptr;
}

void DestroyGUIElementSet()
{
    if (!g_Elements)
        return;
    // The destructor returns the tree nodes through FreeGUIElementNode, so the node pool must
    // still exist at this point.
    g_Elements->~GUIElementSet();
    VANTU_FREE(kMemManager, g_Elements);
    g_Elements = nullptr;
}

void RegisterClass_GUILayer()
{
    RegisterClassCallbacks(ClassID_GUILayer, &RegisterGUILayerClass, &CreateGUIElementSet, nullptr,
                           &DestroyGUIElementSet);
}
