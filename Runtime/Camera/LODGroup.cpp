#include "Runtime/Camera/LODGroup.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/SceneRegistry.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Rendering/Renderer.h"

namespace
{
SceneEntry* EntryOf(Renderer& renderer)
{
    SceneRegistry* registry = GetSceneRegistryPtr();
    if (!registry || !renderer.IsInScene() || renderer.GetSceneHandle() >= registry->GetCount())
        return nullptr;
    return &registry->GetEntry(renderer.GetSceneHandle());
}

uint32_t LevelBit(int level)
{
    return level < 32 ? 1u << level : 0u;
}
} // namespace

LODGroup::LODGroup(MemoryLabel label)
    : Vantu::Component(label), m_LODs(label), m_RegisteredRenderers(kMemDynamicArray)
{
}

LODGroup::~LODGroup()
{
    // Renderers must not keep a pointer to a group that is gone.
    Unregister();
}

void LODGroup::Reset()
{
    Vantu::Component::Reset();
    m_LocalReferencePoint = Vector3f(0, 0, 0);
    m_Size = 1.0f;
    m_ScreenRelativeTransitionHeight = 0;
    m_LODs.clear();
}

void LODGroup::ResetWithDependencies()
{
    const float heights[3] = {0.6f, 0.3f, 0.1f};
    m_LODs.clear();
    for (float height : heights)
    {
        LOD lod;
        lod.screenRelativeHeight = height;
        m_LODs.push_back(lod);
    }
}

void LODGroup::CheckConsistency()
{
    Vantu::Component::CheckConsistency();
    if (m_LODs.size() > size_t(kMaximumLODLevels))
        m_LODs.resize(size_t(kMaximumLODLevels));
}

void LODGroup::AwakeAfterLoad(int32_t awakeMode)
{
    Vantu::Component::AwakeAfterLoad(awakeMode);
    Unregister();
    Vantu::GameObject* go = GetGameObject();
    if (go && go->IsActiveInHierarchy())
        Register();
}

void LODGroup::Deactivate(int32_t deactivationMode)
{
    Vantu::Component::Deactivate(deactivationMode);
    Unregister();
}

Vector3f LODGroup::GetWorldReferencePoint()
{
    Vantu::GameObject* go = GetGameObject();
    Transform* transform = go ? go->GetTransform() : nullptr;
    return transform ? transform->TransformPoint(m_LocalReferencePoint) : m_LocalReferencePoint;
}

float LODGroup::GetWorldSize()
{
    Vantu::GameObject* go = GetGameObject();
    Transform* transform = go ? go->GetTransform() : nullptr;
    if (!transform)
        return m_Size;
    const Vector3f scale = transform->GetLossyScale();
    return m_Size * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
}

void LODGroup::Register()
{
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (m_Enabled && manager)
        manager->AddLODGroup(*this, GetWorldReferencePoint(), GetWorldSize());
    else
        m_ManagerIndex = 0;
    RegisterRenderers();
}

void LODGroup::Unregister()
{
    if (m_ManagerIndex == -1)
        return;
    UnregisterRenderers();
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (m_ManagerIndex != 0 && manager)
        manager->RemoveLODGroup(*this);
    m_ManagerIndex = -1;
}

void LODGroup::ReRegister()
{
    if (m_ManagerIndex == -1)
        return;
    Unregister();
    Register();
}

void LODGroup::RegisterRenderers()
{
    for (size_t level = 0; level < m_LODs.size(); ++level)
    {
        const uint32_t bit = LevelBit(int(level));
        for (const LODRenderer& reference : m_LODs[level].renderers)
        {
            Renderer* renderer = reference.renderer;
            if (!renderer)
                continue;
            LODGroup* owner = renderer->GetLODGroup();
            if (!owner)
            {
                renderer->SetLODGroup(this);
                if (SceneEntry* entry = EntryOf(*renderer))
                {
                    entry->lodGroup = m_ManagerIndex;
                    entry->lodIndexMask = int32_t(bit);
                }
                m_RegisteredRenderers.push_back(renderer);
            }
            else if (owner != this)
            {
                const std::string message = std::string("Renderer '") + renderer->GetName() +
                                            "' is registered with more than one LODGroup ('" + GetName() +
                                            "' and '" + owner->GetName() + "').";
                ReportLogMessage(message.c_str(), 0, "Runtime/Camera/LODGroup", __LINE__, LogModeWarning,
                                 renderer->GetInstanceID(), 0);
            }
            else if (SceneEntry* entry = EntryOf(*renderer))
                entry->lodIndexMask |= int32_t(bit);
        }
    }
}

void LODGroup::UnregisterRenderers()
{
    for (Renderer* renderer : m_RegisteredRenderers)
    {
        renderer->SetLODGroup(nullptr);
        if (SceneEntry* entry = EntryOf(*renderer))
        {
            entry->lodGroup = 0;
            entry->lodIndexMask = 0;
        }
    }
    m_RegisteredRenderers.clear();
}

void LODGroup::GetLODInfoForRenderer(const Renderer& renderer, int& managerIndex, int& lodMask) const
{
    managerIndex = m_ManagerIndex;
    lodMask = 0;
    for (size_t level = 0; level < m_LODs.size(); ++level)
        for (const LODRenderer& reference : m_LODs[level].renderers)
            if (reference.renderer.GetInstanceID() == renderer.GetInstanceID())
                lodMask |= int(LevelBit(int(level)));
}

void LODGroup::RemoveRenderer(Renderer& renderer)
{
    for (size_t i = 0; i < m_RegisteredRenderers.size(); ++i)
        if (m_RegisteredRenderers[i] == &renderer)
        {
            m_RegisteredRenderers[i] = m_RegisteredRenderers[m_RegisteredRenderers.size() - 1];
            m_RegisteredRenderers.pop_back();
            return;
        }
}

void LODGroup::SetManagerIndex(int index)
{
    m_ManagerIndex = index;
    for (Renderer* renderer : m_RegisteredRenderers)
        if (SceneEntry* entry = EntryOf(*renderer))
            entry->lodGroup = index;
}

void LODGroup::OnTransformChanged(int changeMask)
{
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (m_ManagerIndex <= 0 || !manager)
        return;
    if (changeMask & Transform::kScaleChanged)
        manager->UpdateLODGroup(m_ManagerIndex, *this, GetWorldReferencePoint(), GetWorldSize());
    else
        manager->UpdateLODGroupPosition(m_ManagerIndex, GetWorldReferencePoint());
}

void LODGroup::SetLODs(const LOD* lods, int count)
{
    m_LODs.clear();
    for (int i = 0; i < count; ++i)
        m_LODs.push_back(lods[i]);
    CheckConsistency();
    ReRegister();
}

void LODGroup::SetLocalReferencePoint(const Vector3f& point)
{
    m_LocalReferencePoint = point;
    ReRegister();
}

void LODGroup::SetSize(float size)
{
    m_Size = size;
    ReRegister();
}

void LODGroup::SetScreenRelativeTransitionHeight(float height)
{
    m_ScreenRelativeTransitionHeight = height;
    ReRegister();
}

void LODGroup::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    ReRegister();
}

namespace
{
void HandleLODGroupTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<LODGroup*>(receiver)->OnTransformChanged(int32_t(data.data));
}

void RegisterLODGroupClass()
{
    RegisterObjectClass<LODGroup>();
    RegisterObjectTransfers<LODGroup>();
}

void InitializeLODGroupClass()
{
    RegisterMessageCallback(ClassID_LODGroup, kOnTransformChanged, &HandleLODGroupTransformChanged,
                            kIntArgument);
    CreateLODGroupManager();
}
} // namespace

void RegisterClass_LODGroup()
{
    RegisterClassCallbacks(ClassID_LODGroup, &RegisterLODGroupClass, &InitializeLODGroupClass, nullptr,
                           &DestroyLODGroupManager);
}
