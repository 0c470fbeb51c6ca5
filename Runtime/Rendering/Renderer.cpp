/*
 * Keeps a renderer's entry in the scene registry in step with its enabled, drawable and active
 * state, and computes the matrices and boxes it is drawn with. State changes only queue a renderer
 * on an intrusive list shared by all renderers; ProcessPendingRegistrations later drains it,
 * rechecks each one and adds or refreshes its entry. Leaving the scene happens at once. Changes to
 * materials, subsets or transform set dirty flags here and in the registry, and
 * UpdateTransformInfo reads them when it rebuilds the transform data.
 */
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Core/Objects/ComponentAddition.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/SceneRegistry.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Rendering/BatchRenderer.h"
#include "Runtime/Rendering/RendererAnimationBinding.h"
#include "Runtime/Rendering/GeometryHelpers.h"
#include "Runtime/GfxDevice/CustomPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// The game object's combined mask: some component wants "OnWillRenderObject".
constexpr uint32_t kWillRenderBit = 16;
} // namespace

Renderer* Renderer::g_PendingHead = nullptr;

Renderer::Renderer(MemoryLabel label, uint8_t rendererType)
    : Vantu::Component(label), BaseRenderer(rendererType), m_Materials(label), m_SubsetIndices(label)
{
}

// Unlinks from the pending list first, since its neighbours and the global head hold raw pointers
// to this object. The registry is called directly because RemoveFromScene could send the invisible
// message from an object under destruction.
Renderer::~Renderer()
{
    SetPendingRegistration(false);
    if (m_LODGroup)
        m_LODGroup->RemoveRenderer(*this);
    // A renderer destroyed without being deactivated (detached, or at shutdown) leaves no entry.
    if (m_SceneHandle != -1)
        if (SceneRegistry* registry = GetSceneRegistryPtr())
            registry->RemoveRenderer(m_SceneHandle);
}

void Renderer::AwakeFromLoad(int32_t awakeMode)
{
    Vantu::Component::AwakeAfterLoad(awakeMode);
    // Passing the unchanged flag back makes SetDrawable compare the wanted state with the actual
    // one again.
    if (!(awakeMode & 1))
        SetDrawable(m_Drawable);
    Vantu::GameObject* go = GetGameObject();
    // Queues even a renderer that is already in the scene, so that its entry is refreshed. A
    // disabled one may be queued too; UpdateSceneRegistration turns it away.
    SetPendingRegistration(go && go->IsActiveInHierarchy());
    RecomputeSortingKey();
}

void Renderer::CheckConsistency()
{
    Vantu::Component::CheckConsistency();
    ResizeSubsetIndices();
}

void Renderer::Reset()
{
    Vantu::Component::Reset();
    SetMaterialCount(1);
}

void Renderer::Deactivate(int32_t deactivationMode)
{
    Vantu::Component::Deactivate(deactivationMode);
    RemoveFromScene();
    SetPendingRegistration(false);
}

// Updates the copy of the bit held in the scene entry. Outside the scene there is nothing to
// update, as UpdateSceneNode reads the game object's mask on entry.
void Renderer::ApplyMessageMask(uint32_t mask)
{
    if (m_SceneHandle != -1)
        if (SceneRegistry* registry = GetSceneRegistryPtr())
            registry->GetEntry(m_SceneHandle).needsWillRenderCallback = (mask & kWillRenderBit) != 0;
}

void Renderer::BecameVisible()
{
    m_Visible = true;
    InvokeEventCallbacks(0);
    MessageData data;
    SendMessage(kOnBecameVisible, data);
}

void Renderer::BecameInvisible()
{
    // Cleared before the message goes out, so a handler that takes the renderer out of the scene
    // does not trigger a second one.
    m_Visible = false;
    // The ID is saved while the object surely exists; the lookup after the message then shows
    // whether it survived without touching its memory.
    const int32_t self = GetInstanceID();
    MessageData data;
    SendMessage(kOnBecameInvisible, data);
    // The usual handler destroys what went off screen.
    if (Object::IDToPointer(self) == this)
        InvokeEventCallbacks(1);
}

int Renderer::GetLayer() const
{
    Vantu::GameObject* go = GetGameObject();
    return go ? int(go->GetLayer()) : 0;
}

// An empty subset list means the renderer is not statically batched and follows its own game
// object. Otherwise the vertices are placed relative to the batch root or, without a root, to the
// hidden identity transform, and the object's own transform must not be applied again.
Transform* Renderer::GetTransformForRendering() const
{
    if (m_SubsetIndices.empty())
    {
        Vantu::GameObject* go = GetGameObject();
        return go ? go->GetTransform() : nullptr;
    }
    if (Transform* root = m_StaticBatchRoot)
        return root;
    return GetHiddenIdentityTransform();
}

namespace
{
// The Transform of a hidden game object that never moves; made after the classes start.
PPtr<Transform> g_HiddenIdentityTransform;
} // namespace

Transform* Renderer::GetHiddenIdentityTransform()
{
    return g_HiddenIdentityTransform;
}

void Renderer::PostInitializeClass()
{
    Vantu::GameObject* go = CreateGameObjectWithHideFlags("", 0, 13, "Transform", nullptr);
    g_HiddenIdentityTransform = go ? go->GetTransform() : nullptr;
}

void Renderer::CleanupClass()
{
    g_HiddenIdentityTransform = nullptr;
    CleanupRendererAnimationBindings();
}

void Renderer::UpdateTransformInfo()
{
    Transform* transform = GetTransformForRendering();
    if (m_TransformDirty)
    {
        m_TransformInfo.invScale = 1.0f;
        if (transform)
            m_TransformInfo.transformType =
                int32_t(transform->GetLocalToWorldMatrix(m_TransformInfo.worldMatrix));
        else
        {
            m_TransformInfo.worldMatrix = Matrix4x4f();
            m_TransformInfo.transformType = 0;
        }
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    // The world box is taken before the scale is split off below, while a freshly fetched matrix
    // still contains it.
    m_TransformInfo.worldAABB = TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix);
    if (m_TransformInfo.transformType != 0 && transform)
    {
        Matrix4x4f scale;
        float uniformScale = 1.0f;
        const ScaleKind kind =
            transform->CalculateTransformMatrixAndScale(m_TransformInfo.worldMatrix, scale, uniformScale);
        m_TransformInfo.transformType = int32_t(kind);
        // A uniform scale of 2 gives 0.5; a scale of zero falls back to 1 to avoid the division.
        m_TransformInfo.invScale = uniformScale != 0 ? 1.0f / uniformScale : 1.0f;
        if (kind & kScaleKindNonUniform)
        {
            // The local box is rebuilt before scaling because it may still hold the scaled result
            // of an earlier call, and the scale would then be applied twice. With scale (2, 1, 1),
            // extents (1, 1, 1) become (2, 1, 1), matching geometry that has the scale baked in.
            UpdateLocalAABB();
            m_TransformInfo.localAABB = TransformAABB(m_TransformInfo.localAABB, scale);
        }
    }
}

// Negative and unchanged counts are ignored. The subset list must follow the material count, as
// both are indexed by slot.
void Renderer::SetMaterialCount(int count)
{
    if (count < 0 || count == int(m_Materials.size()))
        return;
    m_Materials.resize(size_t(count));
    ResizeSubsetIndices();
    MarkBoundsDirty();
}

Vantu::Material* Renderer::GetInstantiatedMaterial(int index, bool persistent)
{
    Vantu::Material* material = index >= 0 && index < GetMaterialCount() ? GetMaterial(index) : nullptr;
    Vantu::Material* instance =
        Vantu::Material::GetInstantiatedMaterial(material, GetInstanceID(), persistent);
    // Only a new instance is written back. If the index lies past the end, the slots grow first:
    // index 4 with two materials gives five slots.
    if (instance && instance != material)
    {
        SetMaterialCount(std::max(GetMaterialCount(), index + 1));
        SetMaterial(instance, index);
    }
    return instance;
}

void Renderer::SetSubsetIndex(int index, int subset)
{
    // The list is created on first use with each slot mapped to its own number, so the other slots
    // keep drawing what they drew: with three materials, setting slot 1 to subset 5 gives 0, 5, 2.
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = uint32_t(i);
    }
    if (index >= 0 && size_t(index) < m_SubsetIndices.size())
        m_SubsetIndices[size_t(index)] = uint32_t(subset);
    MarkBoundsDirty();
}

void Renderer::ResizeSubsetIndices()
{
    // An empty list stays empty, because filling it would switch the renderer to static batching.
    // A grown list keeps its old entries and numbers the new ones by slot: 4, 7 resized to four
    // becomes 4, 7, 2, 3.
    if (!m_SubsetIndices.empty() && m_SubsetIndices.size() != m_Materials.size())
    {
        const size_t old = m_SubsetIndices.size();
        m_SubsetIndices.resize(m_Materials.size());
        for (size_t i = old; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = uint32_t(i);
    }
    MarkBoundsDirty();
}

void Renderer::ClearSubsetIndices()
{
    m_SubsetIndices.clear();
    MarkBoundsDirty();
}

void Renderer::SetStaticBatchRoot(Transform* root)
{
    m_StaticBatchRoot = root;
    // The root can change which transform GetTransformForRendering returns, so the matrix is stale
    // as well as the bounds.
    MarkTransformDirty();
}

void Renderer::SetLightmapTilingOffset(const float value[4])
{
    for (int i = 0; i < 4; ++i)
        m_LightmapTilingOffset[i] = value[i];
}

bool Renderer::ShouldBeInScene() const
{
    if (!m_Enabled || !m_Drawable)
        return false;
    Vantu::GameObject* go = GetGameObject();
    return go && go->IsActiveInHierarchy();
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    // SetDrawable evaluates both flags, so the same path handles enabling and disabling.
    SetDrawable(m_Drawable);
}

// Acts only when the wanted state differs from the actual one. Entering the scene is deferred
// through the pending list, while leaving takes effect immediately.
void Renderer::SetDrawable(bool drawable)
{
    m_Drawable = drawable;
    const bool should = ShouldBeInScene();
    if (should == IsInScene())
    {
        // Switched off before its pending registration ran: it no longer waits either.
        if (!should)
            SetPendingRegistration(false);
        return;
    }
    if (!should)
    {
        RemoveFromScene();
        SetPendingRegistration(false);
        InvokeEventCallbacks(1);
    }
    else
        SetPendingRegistration(true);
}

// Inserts at the head or unlinks in constant time. Repeated calls with the same value do nothing,
// so a renderer is never linked twice.
void Renderer::SetPendingRegistration(bool pending)
{
    const bool linked = IsPendingRegistration();
    if (pending == linked)
        return;
    if (pending)
    {
        m_PendingPrev = nullptr;
        m_PendingNext = g_PendingHead;
        if (g_PendingHead)
            g_PendingHead->m_PendingPrev = this;
        g_PendingHead = this;
        return;
    }
    // Without a predecessor this renderer is the head, so the global pointer moves on to the next
    // one.
    if (m_PendingPrev)
        m_PendingPrev->m_PendingNext = m_PendingNext;
    else
        g_PendingHead = m_PendingNext;
    if (m_PendingNext)
        m_PendingNext->m_PendingPrev = m_PendingPrev;
    m_PendingPrev = m_PendingNext = nullptr;
}

void Renderer::ProcessPendingRegistrations()
{
    // The head is read anew each time and unlinked before the update, so the loop advances and
    // also picks up renderers queued while it runs.
    while (Renderer* renderer = g_PendingHead)
    {
        renderer->SetPendingRegistration(false);
        renderer->UpdateSceneRegistration();
    }
}

void Renderer::UpdateSceneRegistration()
{
    // The state is checked again because the renderer may have been disabled or deactivated since
    // it was queued.
    if (!ShouldBeInScene())
    {
        RemoveFromScene();
        return;
    }
    SceneRegistry* registry = GetSceneRegistryPtr();
    if (!registry)
        return;
    if (m_SceneHandle == -1)
        m_SceneHandle = registry->AddRendererToScene(*this);
    UpdateSceneNode();
}

void Renderer::RemoveFromScene()
{
    if (m_SceneHandle == -1)
        return;
    if (SceneRegistry* registry = GetSceneRegistryPtr())
        registry->RemoveRenderer(m_SceneHandle);
    // The handle is cleared before the invisible message, whose handlers can call back into this
    // class; a nested removal then returns early instead of removing the same entry twice.
    m_SceneHandle = -1;
    if (m_Visible)
        BecameInvisible();
}

void Renderer::UpdateSceneNode()
{
    SceneRegistry* registry = GetSceneRegistryPtr();
    if (m_SceneHandle == -1 || !registry)
        return;
    SceneEntry& entry = registry->GetEntry(m_SceneHandle);
    // Writes the world box straight into the registry's bounds array, which is why the entry's
    // dirty flag can be cleared right after.
    GetWorldAABB(const_cast<AABB&>(registry->GetBounds()[m_SceneHandle]));
    entry.boundsDirty = false;
    Vantu::GameObject* go = GetGameObject();
    entry.needsWillRenderCallback = go && (go->GetSupportedMessages() & kWillRenderBit) != 0;
    entry.layer = GetLayer();
    // A renderer entering the scene after its group registered takes the group's stamp.
    int lodGroup = 0, lodMask = 0;
    if (m_LODGroup)
        m_LODGroup->GetLODInfoForRenderer(*this, lodGroup, lodMask);
    entry.lodGroup = lodGroup;
    entry.lodIndexMask = lodMask;
}

// The renderer's own flag makes UpdateTransformInfo rebuild the local box; the registry's flag
// marks the stored world box as stale. Outside the scene the first is enough, since
// UpdateSceneNode writes the box on entry.
void Renderer::MarkBoundsDirty()
{
    m_BoundsDirty = true;
    if (m_SceneHandle != -1)
        if (SceneRegistry* registry = GetSceneRegistryPtr())
            registry->SetBoundsDirty(m_SceneHandle);
}

void Renderer::MarkTransformDirty()
{
    m_TransformDirty = true;
    MarkBoundsDirty();
}

void Renderer::RecomputeSortingKey()
{
    // The order fills the upper 16 bits and the layer value the lower. Order -1 with layer value 3
    // gives 0xFFFF0003; without the 16-bit casts, a negative layer value would sign-extend over
    // the order.
    m_SortingWord = (uint32_t(uint16_t(m_SortingOrder)) << 16) | uint32_t(uint16_t(m_SortingLayerValue));
}

void Renderer::SetSortingLayerID(uint32_t id)
{
    // The comparison uses the mapped ID, so a user ID that maps to the current layer changes
    // nothing.
    const uint32_t stored = GetSortingLayerUniqueIDFromUserID(id);
    if (stored == m_SortingLayerID)
        return;
    m_SortingLayerID = stored;
    m_SortingLayerValue = int16_t(GetSortingLayerValueFromUniqueID(stored));
    RecomputeSortingKey();
}

void Renderer::SetSortingOrder(int order)
{
    // Keeps the low 16 bits, so values outside the signed 16-bit range wrap: 40000 is stored as
    // -25536.
    const int16_t value = int16_t(uint16_t(uint32_t(order) & 0xFFFF));
    if (value == m_SortingOrder)
        return;
    m_SortingOrder = value;
    RecomputeSortingKey();
}

Vector3f Renderer::GetLightProbePosition(const Vector3f& defaultPosition) const
{
    if (Transform* anchor = m_LightProbeAnchor)
        return anchor->GetPosition();
    return defaultPosition;
}

void Renderer::HandleTransformChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Renderer*>(receiver)->MarkTransformDirty();
}

namespace
{
void HandleLayersChanged(Object* receiver, int32_t, MessageData&)
{
    Renderer* renderer = static_cast<Renderer*>(receiver);
    // The entry holds its own copy of the layer, which would go stale here; a renderer outside the
    // scene gets the current layer when it enters.
    if (renderer->IsInScene())
        if (SceneRegistry* registry = GetSceneRegistryPtr())
            registry->GetEntry(renderer->GetSceneHandle()).layer = renderer->GetLayer();
}

void RegisterRendererClass()
{
    RegisterObjectClass<Renderer>();
}

void InitializeRendererClass()
{
    InstallBatchingServices();
    RegisterMessageCallback(ClassID_Renderer, kOnTransformChanged, &Renderer::HandleTransformChanged,
                            kIntArgument);
    RegisterMessageCallback(ClassID_Renderer, kOnLayersChanged, &HandleLayersChanged, 0);
    InitializeRendererAnimationBindings();
}
} // namespace

void RegisterClass_Renderer()
{
    RegisterClassCallbacks(ClassID_Renderer, &RegisterRendererClass, &InitializeRendererClass,
                           &Renderer::PostInitializeClass, &Renderer::CleanupClass);
}
