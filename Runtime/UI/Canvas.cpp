/*
 * Tracks root and nested canvases, rebuilds their batches when out of date and sends them to the
 * screen or the cameras. The player loop enters through three hooks, which go to the one
 * CanvasManager and on to its roots; nested canvases are then drawn by recursion from their
 * parent. m_ParentCanvas tells whether a canvas is held by a parent's m_Children or belongs with
 * the manager's roots. m_SortKey changes meaning with it: a z position for a root, a number given
 * by the parent for a nested canvas. Prepare does the pending collecting and building before a
 * draw.
 */
#include "Runtime/UI/Canvas.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/GameObjectQueries.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/ScreenManagerInterface.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Player/Startup/PlayerLoopHooks.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIRenderer.h"

namespace UI
{
namespace
{
CanvasManager* g_CanvasManager = nullptr;

// A root's z has to differ from its stored key by more than this before the key is replaced.
constexpr float kSortKeyEpsilon = 0.0001f;
// Marks a nested canvas that the current walk in CollectRenderers has not met yet. The numbers
// given out there start at 0, so the two cannot be confused.
constexpr float kUnassignedSortKey = -1.0f;
// The z-test the GUI shaders read: less-equal for canvases among the scene, always on top.
constexpr float kZTestCameraSpace = 4;
constexpr float kZTestOverlay = 8;

Transform* TransformOf(const Vantu::Component& component)
{
    Vantu::GameObject* gameObject = component.GetGameObject();
    return gameObject ? gameObject->GetTransform() : nullptr;
}

void SetGUIZTestMode(float mode)
{
    if (Prismel::PropertySheet* globals = Prismel::GetGlobalProperties())
        globals->SetFloat(FastPropertyName("vantu_GUIZTestMode").index, mode);
}

// Into [0, 1]; not a number becomes 0.
float ClampAlpha(float alpha)
{
    return alpha > 0 ? std::min(alpha, 1.0f) : 0.0f;
}

void EraseCanvas(dynamic_array<Canvas*>& list, const Canvas* canvas)
{
    for (Canvas*& entry : list)
        if (entry == canvas)
        {
            // The list has changed under the loop here, so the function must return at once. A
            // canvas that is not in the list is no error.
            list.erase(&entry);
            return;
        }
}

void HandleTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Canvas*>(receiver)->OnTransformChanged(uint32_t(data.data));
}

void UpdateLayoutHook()
{
    if (g_CanvasManager)
        g_CanvasManager->UpdateLayout();
}

void PrepareCameraSpaceHook()
{
    if (g_CanvasManager)
        g_CanvasManager->PrepareCameraSpace();
}

void RenderOverlayHook()
{
    if (g_CanvasManager)
        g_CanvasManager->RenderOverlays();
}
} // namespace

CanvasManager* GetCanvasManagerPtr()
{
    return g_CanvasManager;
}

Canvas::Canvas(MemoryLabel label) : Behaviour(label) {}

Canvas::~Canvas()
{
    // Nested canvases outlive their parent as roots; nothing keeps a pointer to this one.
    for (Canvas* child : m_Children)
    {
        // Cleared before Insert, because a canvas with a parent does not belong among the roots.
        child->m_ParentCanvas = nullptr;
        // The old key was a number given by this parent and means nothing among roots sorted by z.
        // Zero stands in until UpdateParentCanvas reads the real z.
        child->m_SortKey = 0;
        if (g_CanvasManager && child->IsInUpdateLists())
            g_CanvasManager->Insert(*child);
    }
    m_Children.clear_dealloc();
    LeaveParentOrManager();
}

// Loading writes the fields directly, past the setters that would mark flags or sort, so both are
// done here.
void Canvas::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    SetStale();
    if (g_CanvasManager)
        g_CanvasManager->Sort();
}

void Canvas::CheckConsistency()
{
    Super::CheckConsistency();
    m_Alpha = ClampAlpha(m_Alpha);
    // UpdateRectTransform divides by the scale, so it is kept at 0.001 or more. The comparison is
    // false for not a number too, which also ends up as 0.001.
    m_ScaleFactor = m_ScaleFactor > 0.001f ? m_ScaleFactor : 0.001f;
    if (Transform* transform = TransformOf(*this))
    {
        MessageData data;
        transform->SendMessageToHierarchy(kOnRectTransformDimensionsChange, data);
    }
}

void Canvas::SetStale()
{
    m_BatchData.meshStale = m_BatchData.rendererListStale = true;
}

void Canvas::JoinUpdateLists()
{
    // Inserted as a root before the parent is known: UpdateParentCanvas moves a canvas only if its
    // parent changes, so one that stays without a parent would otherwise never reach the manager.
    // If a parent is found, the canvas is taken out of the roots again.
    if (g_CanvasManager && !m_ParentCanvas)
        g_CanvasManager->Insert(*this);
    UpdateParentCanvas();
    UpdateRectTransform();
    RefreshWorldToCanvas();
    SetStale();
    if (m_ParentCanvas)
        m_ParentCanvas->SetStale();
}

// Gives up the canvas's place and its batch memory. Both flags are set afterwards, so that the
// first Prepare after rejoining collects and builds from nothing.
void Canvas::LeaveUpdateLists()
{
    LeaveParentOrManager();
    CanvasBatcher::ClearResult(m_BatchResult);
    m_BatchData.Release();
    SetStale();
}

void Canvas::LeaveParentOrManager()
{
    if (m_ParentCanvas)
    {
        EraseCanvas(m_ParentCanvas->m_Children, this);
        // The parent's items may hold a slot for this canvas, so they have to be collected again.
        m_ParentCanvas->SetStale();
        m_ParentCanvas = nullptr;
    }
    else if (g_CanvasManager)
    {
        g_CanvasManager->Remove(*this);
    }
}

// Call this after LeaveParentOrManager. Insert ignores a canvas it already has, but the child list
// would take a second entry.
void Canvas::JoinParentOrManager(Canvas* parent)
{
    if (parent)
        parent->m_Children.push_back(this);
    else if (g_CanvasManager)
        g_CanvasManager->Insert(*this);
    m_ParentCanvas = parent;
}

void Canvas::SetRenderMode(int32_t mode)
{
    if (mode == m_RenderMode)
        return;
    m_RenderMode = mode;
    // Has to follow the store above, as UpdateRectTransform looks at the mode to decide whether
    // the screen sets the size.
    UpdateRectTransform();
    if (g_CanvasManager && !m_ParentCanvas)
        g_CanvasManager->Sort();
    SetStale();
}

void Canvas::SetAlpha(float alpha)
{
    // No flag is needed: Prepare compares the effective alpha with the one in the last result and
    // rebuilds on a difference. That also catches a change made on a parent.
    m_Alpha = ClampAlpha(alpha);
}

void Canvas::SetScaleFactor(float scale)
{
    m_ScaleFactor = scale > 0.001f ? scale : 0.001f;
    UpdateRectTransform();
}

// Affects the mesh but not which renderers belong to it, so the renderer list stays valid. On a
// nested canvas the value lasts until Prepare replaces it with the root's; the same goes for
// SetPositionUVs.
void Canvas::SetNormals(bool normals)
{
    if (normals != m_Normals)
        m_BatchData.meshStale = true;
    m_Normals = normals;
}

void Canvas::SetPositionUVs(bool positionUVs)
{
    if (positionUVs != m_PositionUVs)
        m_BatchData.meshStale = true;
    m_PositionUVs = positionUVs;
}

float Canvas::GetEffectiveAlpha() const
{
    // Alphas multiply up the chain: 0.5 inside a parent of 0.5 gives 0.25, and a parent at 0 hides
    // what is nested in it.
    return m_Alpha * (m_ParentCanvas ? m_ParentCanvas->GetEffectiveAlpha() : 1.0f);
}

Canvas* Canvas::RootCanvas()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas)
        canvas = canvas->m_ParentCanvas;
    return canvas;
}

void Canvas::RefreshWorldToCanvas()
{
    Transform* transform = TransformOf(*this);
    m_BatchData.worldToCanvas = transform ? transform->GetWorldToLocalMatrix() : Matrix4x4f();
}

void Canvas::OnTransformChanged(uint32_t changeMask)
{
    // Changes that arrive outside the update lists can be dropped, because JoinUpdateLists looks
    // up the parent and the matrix afresh.
    if (!IsInUpdateLists())
        return;
    if (changeMask & Transform::kParentingChanged)
        UpdateParentCanvas();
    RefreshWorldToCanvas();
}

void Canvas::UpdateParentCanvas()
{
    Transform* transform = TransformOf(*this);
    Transform* parentTransform = transform ? transform->GetParent() : nullptr;
    // The search starts at the parent's game object; starting at this one would find this canvas
    // itself.
    Canvas* newParent = parentTransform ? FindCanvasInParents(parentTransform->GetGameObject()) : nullptr;
    // A canvas never nests inside its own subtree.
    for (Canvas* c = newParent; c; c = c->m_ParentCanvas)
        if (c == this)
        {
            newParent = nullptr;
            break;
        }
    if (newParent != m_ParentCanvas)
    {
        LeaveParentOrManager();
        JoinParentOrManager(newParent);
    }
    // A nested canvas gets its key from the parent's CollectRenderers, so its z must not overwrite
    // it.
    if (m_ParentCanvas)
    {
        m_ParentCanvas->SetStale();
        return;
    }
    const float z = transform ? transform->GetPosition().z : 0.0f;
    if (std::fabs(m_SortKey - z) > kSortKeyEpsilon)
    {
        m_SortKey = z;
        // Roots are drawn from high z to low, so of two overlay canvases at z 10 and z 0, the one
        // at 0 is drawn last and ends up on top.
        if (m_RenderMode == kRenderModeScreenSpaceOverlay && g_CanvasManager)
            g_CanvasManager->Sort();
    }
}

void Canvas::UpdateRectTransform()
{
    for (Canvas* child : m_Children)
        child->UpdateRectTransform();
    // The screen sizes only a root in overlay mode. Nested and camera-space canvases keep the
    // rectangle they were given.
    if (m_ParentCanvas || m_RenderMode != kRenderModeScreenSpaceOverlay)
        return;
    RectTransform* rect = GetRectTransform(GetGameObject());
    Transform* transform = TransformOf(*this);
    if (!rect || !transform)
        return;
    ScreenManagerInterface& screen = GetScreenManagerInterface();
    const float width = float(screen.GetWidth()), height = float(screen.GetHeight());
    rect->SetAnchorMin(Vector2f(0, 0));
    rect->SetAnchorMax(Vector2f(0, 0));
    rect->SetPivot(Vector2f(0.5f, 0.5f));
    // On a 1920 x 1080 screen with scale 2 the rectangle is 960 x 540 units, and the local scale
    // of 2 set below brings it back to the full screen. With the pivot in the middle, its position
    // is (960, 540).
    rect->SetSizeDelta(Vector2f(width / m_ScaleFactor, height / m_ScaleFactor));
    rect->SetAnchoredPosition(Vector2f(width * 0.5f, height * 0.5f));
    const Vector3f scale(m_ScaleFactor, m_ScaleFactor, m_ScaleFactor);
    // The layout hook comes here for every root, so a scale that is already right is not written
    // again.
    if (!(transform->GetLocalScale() == scale))
        transform->SetLocalScale(scale);
}

Canvas* Canvas::Register(UIRenderer& renderer, int mode)
{
    Canvas* nearest = FindCanvasInParents(renderer.GetGameObject());
    // The renderer belongs to a deeper canvas. Nothing is registered, but the answer lets
    // CollectRenderers notice that a nested canvas begins here.
    if (nearest != this)
        return nearest;
    UIBatchRef& ref = mode == 2 ? renderer.GetUnmaskRef() : renderer.GetPrimaryRef();
    // The ref may still be registered from an earlier collection, here or in another canvas, and
    // must leave that batch data before it joins this one.
    if (ref.data)
        ref.data->Forget(ref);
    m_BatchData.Register(ref);
    renderer.FillItem(ref, UIRenderer::kItemAll);
    return this;
}

void Canvas::FillNestedItem(Canvas& child, CanvasBatchItem& item)
{
    Transform* transform = TransformOf(child);
    const Matrix4x4f world = transform ? transform->GetLocalToWorldMatrix() : Matrix4x4f();
    // Takes the child's local space to world and then into this canvas's space, the space in which
    // this canvas's items are placed.
    MultiplyMatrices4x4(&m_BatchData.worldToCanvas, &world, &item.matrix);
    item.localBounds = MinMaxAABB();
    if (RectTransform* rect = GetRectTransform(child.GetGameObject()))
    {
        const Vector2f a = rect->GetAnchoredPosition();
        const Vector2f b(a.x + rect->GetSizeDelta().x, a.y + rect->GetSizeDelta().y);
        item.localBounds.Encapsulate(Vector3f(a.x, a.y, 0));
        item.localBounds.Encapsulate(Vector3f(b.x, b.y, 0));
    }
    item.UpdateCanvasRect();
    // The item is a placeholder without geometry or material. It holds a place in the batch order,
    // at which the draw loops turn to a child canvas.
    item.material = item.texture = 0;
    item.vertices = nullptr;
    item.vertexCount = 0;
    item.isNestedCanvas = true;
}

// Rebuilds the item list in hierarchy order, which is also the drawing order before batching. A
// mask has two items, one before its content and one that ends it: for a mask M with children A
// and B, followed by a plain sibling C, the items are M, A, B, M's unmask, C. The stack holds the
// masks still open, innermost last. The walk relies on parents coming before their children.
void Canvas::CollectRenderers()
{
    // Only renderers of game objects active in the hierarchy, where every renderer below the
    // canvas is asked for: an element whose game object is inactive (a panel stored hidden)
    // would otherwise be drawn, a wrong result by the object model, under which an inactive game
    // object takes no part in the frame.
    dynamic_array<Vantu::Component*> renderers(kMemTempAlloc);
    if (Vantu::GameObject* gameObject = GetGameObject())
        GetComponentsInChildren(*gameObject, false, ClassID_UIRenderer, renderers);

    // Old items go first, so that the new ones stand in the order of this walk.
    m_BatchData.ForgetAll();
    for (Canvas* child : m_Children)
        child->m_SortKey = kUnassignedSortKey;
    int nested = 0;
    dynamic_array<UIRenderer*> masks(kMemTempAlloc);
    for (Vantu::Component* component : renderers)
    {
        UIRenderer& r = *static_cast<UIRenderer*>(component);
        Transform* own = TransformOf(r);
        if (r.IsMask())
            masks.push_back(&r);
        // A renderer that is no mask closes open masks from the innermost outwards until it
        // reaches one that contains it. A mask just pushed is its own top entry and ends the loop
        // at once, so it cannot close itself.
        while (!masks.empty() && masks.back() != &r)
        {
            Transform* top = TransformOf(*masks.back());
            if (own && top && own->IsChildOf(top))
                break;
            Register(*masks.back(), 2);
            masks.pop_back();
        }
        Canvas* nearest = Register(r, r.IsMask() ? 1 : 0);
        // Only direct child canvases get a slot, at the first of their renderers met; deeper ones
        // are handled when their own parent collects. The key test keeps further renderers of the
        // same child from adding more slots.
        if (nearest && nearest != this && nearest->m_ParentCanvas == this &&
            nearest->m_SortKey == kUnassignedSortKey)
        {
            FillNestedItem(*nearest, m_BatchData.AppendUnreferenced());
            nearest->m_SortKey = float(nested++);
        }
    }
    // Masks whose content runs to the end of the walk are still open and get their unmask items
    // here, innermost first.
    while (!masks.empty())
    {
        Register(*masks.back(), 2);
        masks.pop_back();
    }
    std::stable_sort(m_Children.begin(), m_Children.end(),
                     [](const Canvas* a, const Canvas* b) { return a->m_SortKey < b->m_SortKey; });
    // The items are new, so the mesh built from the old ones cannot be kept.
    m_BatchData.meshStale = true;
    m_BatchData.rendererListStale = false;
}

bool Canvas::Prepare()
{
    const float alpha = GetEffectiveAlpha();
    // An invisible canvas returns before any work and keeps its flags, so the rebuild happens once
    // it can be seen. The negated test also stops on not a number.
    if (!(alpha > 0))
        return false;
    // Must come before the mesh test below, since collecting marks the mesh stale.
    if (m_BatchData.rendererListStale)
        CollectRenderers();
    Canvas* root = RootCanvas();
    // The root decides the vertex contents for the whole tree. A nested canvas that differs takes
    // over its values and rebuilds.
    if (root->m_Normals != m_Normals || root->m_PositionUVs != m_PositionUVs)
    {
        m_Normals = root->m_Normals;
        m_PositionUVs = root->m_PositionUVs;
        m_BatchData.meshStale = true;
    }
    // Build takes the effective alpha as an input, so a different alpha makes the finished mesh
    // outdated even with no flag set.
    if (m_BatchData.meshStale || alpha != m_BatchResult.alpha)
    {
        CanvasBatcher::Build(m_BatchData.items.data(), int(m_BatchData.items.size()), alpha, m_Normals,
                             m_PositionUVs, m_BatchResult);
        m_BatchData.meshStale = false;
    }
    return m_BatchResult.GetBatchCount() > 0;
}

void Canvas::RenderOverlay()
{
    if (!Prepare())
        return;
    GfxDevice* device = GetGfxDevice();
    Transform* transform = TransformOf(*this);
    size_t nextChild = 0;
    for (int i = 0; i < m_BatchResult.GetBatchCount(); ++i)
    {
        // A nested slot has no geometry of its own; the next child canvas draws all its batches
        // here, between this canvas's earlier and later ones.
        if (m_BatchResult.isNestedSlot[size_t(i)] && nextChild < m_Children.size())
        {
            m_Children[nextChild++]->RenderOverlay();
            continue;
        }
        if (!device)
            continue;
        ScreenManagerInterface& screen = GetScreenManagerInterface();
        Matrix4x4f ortho;
        // Maps pixels to clip space with the origin at the bottom left: on a screen 1920 wide, x =
        // 0 goes to -1, 960 to 0 and 1920 to 1.
        ortho.SetOrtho(0, float(screen.GetWidth()), 0, float(screen.GetHeight()), -1000, 1000);
        const Matrix4x4f world = transform ? transform->GetLocalToWorldMatrix() : Matrix4x4f();
        MultiplyMatrices4x4(&ortho, &world, &m_OverlayProjection);
        // Set again for each batch, because a nested canvas drawn in between leaves its own
        // matrices on the device. The canvas's world matrix is already part of this projection,
        // hence the plain view and world matrices below.
        device->SetProjectionMatrix(m_OverlayProjection);
        device->SetViewMatrix(Matrix4x4f());
        device->SetWorldMatrix(Matrix4x4f());
        CanvasBatcher::DrawBatch(*this, i);
    }
}

void Canvas::SubmitToCameras()
{
    // Prepare must come before the mesh is fetched, as it may rebuild the batch result.
    if (!Prepare())
        return;
    Transform* transform = TransformOf(*this);
    const Matrix4x4f world = transform ? transform->GetLocalToWorldMatrix() : Matrix4x4f();
    Vantu::GameObject* gameObject = GetGameObject();
    const int layer = gameObject ? int(gameObject->GetLayer()) : 0;
    Mesh* mesh = m_BatchResult.GetMesh();
    size_t nextChild = 0;
    for (int i = 0; i < m_BatchResult.GetBatchCount(); ++i)
    {
        if (m_BatchResult.isNestedSlot[size_t(i)])
        {
            if (nextChild < m_Children.size())
                m_Children[nextChild++]->SubmitToCameras();
            continue;
        }
        Vantu::Material* material =
            ResolveTypedInstanceID<Vantu::Material>(m_BatchResult.materials[size_t(i)]);
        MeshIntermediateRenderer* renderer =
            AddMeshIntermediateRenderer(world, mesh, material, layer, false, false, i, nullptr);
        if (!renderer)
            continue;
        // The properties are copied into the renderer, so it does not depend on the block in the
        // batch result.
        if (const CustomPropertyBlock* block = m_BatchResult.propertyBlocks[size_t(i)])
            renderer->GetOrCreateCustomProperties() = *block;
        // The batch index fills the upper 16 bits, so later batches of this canvas get larger
        // words: batch 3 gets 196608, or 0x30000.
        renderer->SetSortingWord(uint32_t(i) * 65536u);
    }
}

CanvasManager::CanvasManager() : m_Roots(kMemDynamicArray) {}

CanvasManager::~CanvasManager() = default;

bool CanvasManager::Contains(const Canvas& canvas) const
{
    return std::find(m_Roots.begin(), m_Roots.end(), &canvas) != m_Roots.end();
}

// Equal keys go behind those already there: inserting 3 into 5, 3, 3, 1 stops at index 3, in front
// of the 1. A canvas already in the list is not moved, even if its key has changed; Sort does
// that.
void CanvasManager::Insert(Canvas& canvas)
{
    if (Contains(canvas))
        return;
    size_t at = 0;
    while (at < m_Roots.size() && !(m_Roots[at]->m_SortKey < canvas.m_SortKey))
        ++at;
    // Adds room at the end; the loop then moves the later entries up by one, from the back so that
    // none is overwritten before it has been copied.
    m_Roots.push_back(&canvas);
    for (size_t i = m_Roots.size() - 1; i > at; --i)
        m_Roots[i] = m_Roots[i - 1];
    m_Roots[at] = &canvas;
}

void CanvasManager::Remove(Canvas& canvas)
{
    EraseCanvas(m_Roots, &canvas);
}

void CanvasManager::Sort()
{
    std::stable_sort(m_Roots.begin(), m_Roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->m_SortKey > b->m_SortKey; });
}

void CanvasManager::UpdateLayout()
{
    for (Canvas* canvas : m_Roots)
        canvas->UpdateRectTransform();
}

void CanvasManager::PrepareCameraSpace()
{
    // The z-test mode is one global property shared by both passes, so each sets its own value
    // before handling its canvases.
    SetGUIZTestMode(kZTestCameraSpace);
    // Only the root's mode is looked at. Nested canvases follow their root's path by recursion,
    // whatever mode they carry themselves.
    for (Canvas* canvas : m_Roots)
        if (canvas->GetRenderMode() == kRenderModeCameraSpace)
            canvas->SubmitToCameras();
}

void CanvasManager::RenderOverlays()
{
    SetGUIZTestMode(kZTestOverlay);
    for (Canvas* canvas : m_Roots)
        if (canvas->GetRenderMode() == kRenderModeScreenSpaceOverlay)
            canvas->RenderOverlay();
}
} // namespace UI

namespace
{
void RegisterCanvasClass()
{
    RegisterObjectClass<UI::Canvas>();
    RegisterObjectTransfers<UI::Canvas>();
}

void InitializeCanvasClass()
{
    RegisterMessageCallback(ClassID_Canvas, kOnTransformChanged, &UI::HandleTransformChanged, 0);
    // An existing manager is kept, along with the roots it holds.
    if (!UI::g_CanvasManager)
        UI::g_CanvasManager = new (VANTU_MALLOC(kMemManager, sizeof(UI::CanvasManager))) UI::CanvasManager();
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.CanvasLayoutUpdate = &UI::UpdateLayoutHook;
    hooks.CanvasPrepareCameraSpace = &UI::PrepareCameraSpaceHook;
    hooks.CanvasRenderOverlay = &UI::RenderOverlayHook;
}

void CleanupCanvasClass()
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // The hooks are cleared before the manager goes, so the player loop no longer calls into it.
    hooks.CanvasLayoutUpdate = hooks.CanvasPrepareCameraSpace = hooks.CanvasRenderOverlay = nullptr;
    if (UI::g_CanvasManager)
    {
        // The manager was built by placement new in memory from VANTU_MALLOC, so its destructor is
        // called by hand and the memory freed under the same label.
        UI::g_CanvasManager->~CanvasManager();
        VANTU_FREE(kMemManager, UI::g_CanvasManager);
        // Canvases destroyed after this point test the pointer and skip the manager.
        UI::g_CanvasManager = nullptr;
    }
}
} // namespace

void RegisterClass_Canvas()
{
    RegisterClassCallbacks(ClassID_Canvas, &RegisterCanvasClass, &InitializeCanvasClass, nullptr,
                           &CleanupCanvasClass);
}
