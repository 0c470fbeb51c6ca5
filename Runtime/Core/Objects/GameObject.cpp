#include "Runtime/Core/Objects/GameObject.h"

#include <string>

#include "Runtime/Core/Objects/ObjectAwakeQueue.h"
#include "Runtime/Core/Objects/ComponentAdditionInterface.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
ActiveGameObjectLists* g_ActiveLists = nullptr;

constexpr uint32_t kHideAndDontSave = 13;

void CreateActiveGameObjectLists()
{
    if (!g_ActiveLists)
        g_ActiveLists = new (MemoryAllocateNoOptions(sizeof(ActiveGameObjectLists), kMemBaseObject, 16,
                                                     __FILE__, __LINE__)) ActiveGameObjectLists();
}

void DestroyActiveGameObjectLists()
{
    if (!g_ActiveLists)
        return;
    g_ActiveLists->~ActiveGameObjectLists();
    MemoryFree(g_ActiveLists, kMemBaseObject);
    g_ActiveLists = nullptr;
}

void GameObjectCleanup()
{
    DestroyActiveGameObjectLists();
    DestroyMessageHandler();
}
} // namespace

ActiveGameObjectLists* GetActiveGameObjectLists()
{
    return g_ActiveLists;
}

namespace Vantu
{

GameObject::GameObject(MemoryLabel label)
    : EditorExtension(label), m_Components(kMemBaseObject), m_ActiveNode(this)
{
}

GameObject::~GameObject()
{
    m_ActiveNode.RemoveFromList();
    m_Name.Release();
}

void GameObject::Reset()
{
    Super::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetName(const char* name)
{
    m_Name.Assign(name, GetAllocationLabel());
}

void GameObject::SetHideFlags(uint32_t hideFlags)
{
    Object::SetHideFlags(hideFlags);
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (Component* component = m_Components[i].component.Get())
            component->SetHideFlags(hideFlags);
}

// ---------------------------------------------------------------------------------------------
// Components

Component* GameObject::GetComponentAtIndex(int index)
{
    if (index < 0 || size_t(index) >= m_Components.size())
        return nullptr;
    return m_Components[index].component.Get();
}

int32_t GameObject::GetComponentClassIDAtIndex(int index) const
{
    if (index < 0 || size_t(index) >= m_Components.size())
        return -1;
    return m_Components[index].classID;
}

Transform* GameObject::GetTransform()
{
    // Loaded data may name a class for a component of another one: only a real Transform counts.
    Component* component = QueryComponentByExactClassID(ClassID_Transform);
    return component && component->GetClassIDFromFlags() == ClassID_Transform
               ? static_cast<Transform*>(component)
               : nullptr;
}

void GameObject::AddComponentInternal(Component* component)
{
    if (!component)
        return;
    ComponentPair pair;
    pair.classID = component->GetClassIDFromFlags();
    pair.component.Set(component);
    m_Components.push_back(pair);

    component->SetHideFlags(GetHideFlags());
    component->SetGameObjectInternal(this);
    component->AwakeAfterLoad(IsActiveInHierarchy() ? kAwakeActivatedWithGameObject : kAwakeCreatedFromCode);

    MessageData data = MessageData::Pointer(component, ClassID_Component);
    SendMessageToComponents(kOnDidAddComponent, data);
    UpdateSupportedMessages();
}

void GameObject::AttachComponentQuietly(Component* component)
{
    if (!component)
        return;
    ComponentPair pair;
    pair.classID = component->GetClassIDFromFlags();
    pair.component.Set(component);
    m_Components.push_back(pair);
    component->SetGameObjectInternal(this);
}

void GameObject::RemovePairAt(int index)
{
    m_Components.erase(m_Components.begin() + index);
}

void GameObject::RemoveComponentAtIndex(int index)
{
    if (index < 0 || size_t(index) >= m_Components.size())
        return;
    Component* component = m_Components[index].component.Get();
    RemovePairAt(index);
    if (component)
        component->SetGameObjectInternal(nullptr);
    UpdateSupportedMessages();
}

int GameObject::GetComponentIndex(const Component* component)
{
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (m_Components[i].component.Get() == component)
            return int(i);
    return -1;
}

Component* GameObject::QueryComponentByExactClassID(int32_t classID)
{
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (m_Components[i].classID == classID)
            return m_Components[i].component.Get();
    return nullptr;
}

Component* GameObject::QueryComponentDerivedFrom(int32_t classID)
{
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (Object::IsDerivedFrom(m_Components[i].classID, classID))
            return m_Components[i].component.Get();
    return nullptr;
}

int GameObject::CountDerivedComponents(int32_t classID) const
{
    int count = 0;
    for (const ComponentPair& pair : m_Components)
        if (Object::IsDerivedFrom(pair.classID, classID))
            ++count;
    return count;
}

Component* GameObject::QueryConflictingComponent(int32_t classID)
{
    dynamic_array<int32_t> conflicts(kMemTempAlloc);
    GetComponentAdditionInterface().GetConflictingComponentClasses(classID, conflicts);
    if (conflicts.empty())
        return nullptr;
    for (size_t i = 0; i < m_Components.size(); ++i)
        for (int32_t conflicting : conflicts)
            if (Object::IsDerivedFrom(m_Components[i].classID, conflicting))
                return m_Components[i].component.Get();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Activity

bool GameObject::IsActiveInHierarchy()
{
    if (m_ActiveInHierarchyCache != kActiveNotComputed)
        return m_ActiveInHierarchyCache != 0;
    // A game object kept as an asset of a content file is never active.
    bool active = m_IsActive && !IsPersistent();
    // Provisional while the parents answer, so that a cycle in broken data ends as inactive
    // instead of recursing without end.
    m_ActiveInHierarchyCache = 0;
    if (active)
    {
        Transform* transform = GetTransform();
        Transform* parent = transform ? transform->GetParent() : nullptr;
        GameObject* parentObject = parent ? parent->GetGameObject() : nullptr;
        if (parent)
            active = parentObject && parentObject->IsActiveInHierarchy();
    }
    m_ActiveInHierarchyCache = active ? 1 : 0;
    return active;
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(kNormalDeactivate);
}

void GameObject::Activate()
{
    if (IsActiveInHierarchy())
        return;
    m_IsActive = 1;
    ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::Deactivate(int32_t deactivationMode)
{
    if (!IsActiveInHierarchy())
    {
        m_IsActive = 0;
        return;
    }
    m_IsActive = 0;
    ActivateAwakeRecursively(deactivationMode);
}

void GameObject::SetActiveFlagRecursively(bool active)
{
    m_IsActive = active ? 1 : 0;
    Transform* transform = GetTransform();
    if (!transform)
        return;
    // No cycle stop: SetParent refuses a cycle and loading cuts one, so the walk ends. The
    // activation guard is not consulted, because a walk running on this game object refuses
    // only the walk that follows, not the flags.
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (Transform* child = transform->GetChild(i))
            if (GameObject* childObject = child->GetGameObject())
                childObject->SetActiveFlagRecursively(active);
}

void GameObject::SetActiveRecursively(bool active)
{
    SetActiveFlagRecursively(active);
    ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::ReevaluateActivation()
{
    if (m_ActiveInHierarchyCache != kActiveNotComputed)
        ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::ActivateAwakeRecursively(int32_t deactivationMode)
{
    ObjectAwakeQueue queue(kMemTempAlloc);
    ActivationWalk(deactivationMode, queue);
    queue.AwakeInScriptOrder(kAwakeActivatedWithGameObject);
}

void GameObject::ActivationWalk(int32_t deactivationMode, ObjectAwakeQueue& queue)
{
    if (m_ActivationGuard)
    {
        ErrorStringObject("GameObject is already being activated or deactivated.", GetInstanceID());
        return;
    }
    m_ActivationGuard = 1;

    const uint8_t old = m_ActiveInHierarchyCache;
    m_ActiveInHierarchyCache = kActiveNotComputed;
    const bool active = IsActiveInHierarchy();
    const bool changed = old == kActiveNotComputed || active != (old != 0);

    // Children first, whether this one changed or not: each reads its parent's fresh state.
    if (Transform* transform = GetTransform())
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            if (Transform* child = transform->GetChild(i))
                if (GameObject* childObject = child->GetGameObject())
                    childObject->ActivationWalk(deactivationMode, queue);

    if (changed)
    {
        for (size_t i = 0; i < m_Components.size(); ++i)
        {
            Component* component = m_Components[i].component.Get();
            if (!component)
                continue;
            if (active)
            {
                component->SetGameObjectInternal(this);
                queue.Add(*component);
            }
            else
            {
                component->Deactivate(deactivationMode);
            }
        }
        if (active)
            UpdateActiveListMembership();
        else
            m_ActiveNode.RemoveFromList();
    }
    m_ActivationGuard = 0;
}

void GameObject::WillDestroyGameObject()
{
    m_IsDestroying = 1;
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (Component* component = m_Components[i].component.Get())
            component->WillDestroyComponent();
}

// ---------------------------------------------------------------------------------------------
// Attributes

void GameObject::SetLayer(int32_t layer)
{
    if (uint32_t(layer) > 31)
    {
        ErrorString("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    m_Layer = uint32_t(layer);
    MessageData empty;
    SendMessageToComponents(kOnLayersChanged, empty);
}

void GameObject::SetTag(uint32_t tag)
{
    m_Tag = uint16_t(tag);
    UpdateActiveListMembership();
    MessageData empty;
    SendMessageToComponents(kOnLayersChanged, empty);
}

void GameObject::UpdateSupportedMessages()
{
    const uint32_t old = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_IsDestroying)
        return;
    uint32_t mask = 0;
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (Component* component = m_Components[i].component.Get())
            mask |= component->QueryMessageMask();
    m_SupportedMessages = mask;
    if (mask == old)
        return;
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (Component* component = m_Components[i].component.Get())
            component->ApplyMessageMask(mask);
}

void GameObject::UpdateActiveListMembership()
{
    m_ActiveNode.RemoveFromList();
    if (!g_ActiveLists || !IsActiveInHierarchy())
        return;
    (m_Tag != 0 ? g_ActiveLists->tagged : g_ActiveLists->untagged).push_back(m_ActiveNode);
}

void GameObject::AwakeAfterLoad(int32_t awakeMode)
{
    UpdateSupportedMessages();
    UpdateActiveListMembership();
}

// ---------------------------------------------------------------------------------------------
// Messages

void GameObject::SendMessageToComponents(const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler* handler = GetMessageHandlerPtr();
    if (!handler)
        return;
    const int32_t messageID = message.messageID;
    const int32_t self = GetInstanceID();
    // The length is read again after every delivery: receivers may add or remove components, or
    // destroy the game object itself.
    for (size_t i = 0; i < m_Components.size(); ++i)
    {
        const int32_t classID = m_Components[i].classID;
        if (!handler->HasMessageCallback(classID, messageID))
            continue;
        if (Component* component = m_Components[i].component.Get())
        {
            handler->HandleMessage(component, classID, messageID, data);
            if (Object::IDToPointer(self) != this)
                return;
        }
    }
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    const MessageHandler* handler = GetMessageHandlerPtr();
    if (!handler)
        return false;
    for (size_t i = 0; i < m_Components.size(); ++i)
    {
        const int32_t classID = m_Components[i].classID;
        if (!handler->HasMessageCallback(classID, message.messageID))
            continue;
        Component* component = m_Components[i].component.Get();
        if (component && handler->WillHandleMessage(component, classID, message.messageID))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Repairs after loading

void GameObject::RemoveUnavailableComponents()
{
    for (size_t i = 0; i < m_Components.size();)
    {
        LazyObjectPtr<Component>& component = m_Components[i].component;
        // A component in memory is resolved by the same lookup that finds it available, so
        // that the consistency check that follows does not look it up a second time.
        if (component.IsUnresolved())
            if (Object* present = Object::IDToPointerUnlocked(component.GetInstanceID()))
            {
                if (Object::IsDerivedFrom(present->GetClassID(), Component::kClassID))
                    component.Set(static_cast<Component*>(present));
                ++i;
                continue;
            }
        if (IsObjectAvailable(component.GetInstanceID()))
        {
            ++i;
            continue;
        }
        ErrorStringObject(
            FormatString("Component %s could not be loaded when loading game object. Cleaning up!",
                         Object::ClassIDToString(m_Components[i].classID))
                .c_str(),
            GetInstanceID());
        RemovePairAt(int(i));
    }
}

void GameObject::RemoveForeignComponents()
{
    for (size_t i = 0; i < m_Components.size();)
    {
        Component* component = m_Components[i].component.Get();
        if (!component)
        {
            ErrorStringObject((std::string("Failed to load component (") +
                               Object::ClassIDToString(m_Components[i].classID) + ")! Removing it!")
                                  .c_str(),
                              GetInstanceID());
            RemovePairAt(int(i));
            continue;
        }
        GameObject* owner = component->GetGameObject();
        // The pair's class ID decides which handlers receive messages for the component: it
        // must be the component's own, whatever the data said.
        m_Components[i].classID = component->GetClassIDFromFlags();
        if (owner == this)
        {
            ++i;
            continue;
        }
        if (!owner)
        {
            component->SetGameObjectInternal(this);
            ErrorStringObject((std::string("Component (") + component->GetClassName() +
                               ") has a broken GameObject reference. Fixing!")
                                  .c_str(),
                              GetInstanceID());
            ++i;
            continue;
        }
        ErrorStringObject(
            (std::string("Failed to load component (") + component->GetClassName() + ")! Removing it!")
                .c_str(),
            GetInstanceID());
        component->SetHideFlags(kHideAndDontSave);
        RemovePairAt(int(i));
    }
}

void GameObject::MoveExtraTransformsAway()
{
    bool seenFirst = false;
    for (size_t i = 0; i < m_Components.size();)
    {
        if (m_Components[i].classID != ClassID_Transform)
        {
            ++i;
            continue;
        }
        if (!seenFirst)
        {
            seenFirst = true;
            ++i;
            continue;
        }
        if (IsPersistent())
        {
            ErrorStringObject("Object has multiple transform components!", GetInstanceID());
            ++i;
            continue;
        }
        Transform* extra = static_cast<Transform*>(m_Components[i].component.Get());
        RemovePairAt(int(i));
        if (!extra)
            continue;
        extra->SetParent(nullptr, Transform::kWorldPositionStays);
        GameObject* orphan = CreateBareGameObject(kAwakeAfterAddOrCopy, kMemBaseObject);
        if (orphan)
        {
            orphan->SetName("!! ORPHAN TRANSFORM !!");
            orphan->AddComponentInternal(extra);
        }
        else
        {
            extra->SetGameObjectInternal(nullptr);
        }
        ErrorStringObject(
            "Object has multiple transform components. Created dummy GameObject and added transform to it!",
            GetInstanceID());
    }
}

void GameObject::CheckConsistency()
{
    Super::CheckConsistency();
    RemoveUnavailableComponents();
    for (size_t i = 0; i < m_Components.size(); ++i)
        m_Components[i].component.Get();
    RemoveForeignComponents();
    MoveExtraTransformsAway();

    if (!QueryComponentByExactClassID(ClassID_Transform))
    {
        ErrorStringObject("Transform component could not be found on game object. Adding one!",
                          GetInstanceID());
        std::string error;
        if (!GetComponentAdditionInterface().AddComponent(*this, ClassID_Transform, &error) && !error.empty())
            ErrorStringObject(error.c_str(), GetInstanceID());
    }
    UpdateSupportedMessages();
}

} // namespace Vantu

GameObject* CreateBareGameObject(int32_t awakeMode, MemoryLabel label)
{
    Object* object = Object::Produce(ClassID_GameObject, 0, label, kCreateObjectDefault);
    if (!object)
        return nullptr;
    object->Reset();
    object->AwakeAfterLoad(awakeMode);
    return static_cast<GameObject*>(object);
}

void RegisterClass_GameObject()
{
    RegisterClassCallbacks(ClassID_GameObject, &RegisterObjectClass<GameObject>, &CreateActiveGameObjectLists,
                           nullptr, &GameObjectCleanup);
}
