#pragma once
// A game object: the container of components, in attachment order, one of them its Transform
// (class ID 4), which places it in the hierarchy. It keeps its own active flag and a cached
// active-in-hierarchy state, its layer (0 to 31), tag and name, the supported-message mask of
// its components, and while active in hierarchy it is linked into one of the two lists of
// active game objects. Main thread only.
#include <cstdint>

#include "Runtime/Core/Objects/Component.h"
#include "Runtime/Core/Objects/TransferContainers.h"
#include "Runtime/Core/Utilities/ConstantString.h"
#include "Runtime/Core/Utilities/LinkedList.h"

class ObjectAwakeQueue;
class Transform;

namespace Vantu
{

class GameObject : public EditorExtension
{
    VANTU_OBJECT_CLASS(GameObject, EditorExtension)
  public:
    // One entry of the component list. Serialized as "pair" with "first" and "second".
    struct ComponentPair
    {
        int32_t classID = 0;
        LazyObjectPtr<Component> component;

        static const char* GetTypeString() { return "pair"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(classID, "first");
            transfer.Transfer(component, "second");
        }
    };
    typedef dynamic_array<ComponentPair> ComponentList;

    explicit GameObject(MemoryLabel label);
    // Unlinks from the active list and releases the name; the components are destroyed by
    // their owner (the destruction code), not here.
    ~GameObject() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    // A name handle is null once released, and before the common-name table exists for one
    // made empty: callers compare and copy names, so those read as the empty name.
    const char* GetName() const override { return m_Name.c_str() ? m_Name.c_str() : ""; }
    void SetName(const char* name) override;
    void SetHideFlags(uint32_t hideFlags) override;

    // Components.
    void AddComponentInternal(Component* component);
    void AttachComponentQuietly(Component* component);
    // Keeps the order of the others; the component is not destroyed. Out of range: nothing.
    void RemoveComponentAtIndex(int index);
    int GetComponentIndex(const Component* component);
    Component* QueryComponentByExactClassID(int32_t classID);
    Component* QueryComponentDerivedFrom(int32_t classID);
    int CountDerivedComponents(int32_t classID) const;
    Component* QueryConflictingComponent(int32_t classID);
    int GetComponentCount() const { return int(m_Components.size()); }
    // Resolves a tagged entry; null for an index out of range.
    Component* GetComponentAtIndex(int index);
    int32_t GetComponentClassIDAtIndex(int index) const;
    const ComponentList& GetComponentList() const { return m_Components; }
    // The Transform (the first component of class ID 4), or null.
    Transform* GetTransform();
    // Class 114: the first script component whose managed class is the script's class or
    // derives from it (null for a null script or one without a class); other classes: the
    // first component derived from classID. Defined with the other queries.
    static Component* GetComponentByClassOrScript(GameObject& gameObject, int32_t classID, Object* script);
    // From the game object up through its parents: the first component derived from classID;
    // null without a Transform. Defined with the other queries.
    static Component* GetComponentInParents(GameObject& gameObject, int32_t classID);

    // Activity.
    bool IsActive() const { return m_IsActive != 0; }
    bool IsActiveInHierarchy();
    // A hint that the activity is about to be asked: brings its cache into the processor's.
    void PrefetchActivity() const { __builtin_prefetch(ActivityAddress()); }
    // Where that cache is, for hints given further ahead.
    const void* ActivityAddress() const { return &m_ActiveInHierarchyCache; }
    void SetActive(bool active);
    void Activate();
    void Deactivate(int32_t deactivationMode);
    void SetActiveRecursively(bool active);
    void ActivateAwakeRecursively(int32_t deactivationMode);
    void ReevaluateActivation();
    bool IsActivating() const { return m_ActivationGuard != 0; }
    void WillDestroyGameObject();
    bool IsDestroying() const { return m_IsDestroying != 0; }

    // Attributes.
    uint32_t GetLayer() const { return m_Layer; }
    // Above 31 (negative as unsigned) is refused with an error; the layer stays.
    void SetLayer(int32_t layer);
    uint32_t GetTag() const { return m_Tag; }
    void SetTag(uint32_t tag);
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    void UpdateSupportedMessages();
    void UpdateActiveListMembership();
    bool IsInActiveList() const { return m_ActiveNode.IsInList(); }
    bool IsStatic() const { return false; }
    bool IsStaticBatchable() const { return false; }
    void SetIsStatic(bool) {}

    // Messages.
    void SendMessageToComponents(const MessageIdentifier& message, MessageData& data);
    bool WillHandleMessage(const MessageIdentifier& message);

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    static constexpr uint8_t kActiveNotComputed = 255;

    void ActivationWalk(int32_t deactivationMode, ObjectAwakeQueue& queue);
    void SetActiveFlagRecursively(bool active);
    void RemovePairAt(int index);
    void RemoveUnavailableComponents();
    void RemoveForeignComponents();
    void MoveExtraTransformsAway();

    ComponentList m_Components;
    uint32_t m_Layer = 0;
    uint16_t m_Tag = 0;
    uint8_t m_IsActive = 0;
    uint8_t m_ActiveInHierarchyCache = kActiveNotComputed;
    uint8_t m_IsDestroying = 0;
    uint8_t m_ActivationGuard = 0;
    uint32_t m_SupportedMessages = 0;
    ConstantString m_Name;
    ListNode<GameObject> m_ActiveNode;
};

template <class TransferFunction> void GameObject::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(4);
    Super::Transfer(transfer);
    if (!(transfer.GetFlags() & kSkipHierarchyLinks))
        TransferVector(transfer, m_Components, "m_Component", 0x10041);
    if (transfer.IsRemapPPtrTransfer())
        return; // the rest holds no references

    transfer.Transfer(m_Layer, "m_Layer");
    std::string name;
    if (!transfer.IsReading())
        name = GetName();
    transfer.Transfer(name, "m_Name");
    transfer.Align();
    if (transfer.IsReading())
        SetName(name.c_str());
    transfer.Transfer(m_Tag, "m_Tag");
    bool isActive = m_IsActive != 0;
    transfer.Transfer(isActive, "m_IsActive");
    if (transfer.IsReading())
        m_IsActive = isActive ? 1 : 0;
}

inline GameObject* Component::GetGameObject() const
{
    return m_GameObject.Get();
}

inline int32_t Component::GetGameObjectInstanceID() const
{
    return m_GameObject.GetInstanceID();
}

template <class TransferFunction> void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (!(transfer.GetFlags() & kSkipHierarchyLinks))
        transfer.Transfer(m_GameObject, "m_GameObject", 0x10041);
}

} // namespace Vantu

using Vantu::GameObject;

// The two lists of game objects that are active in hierarchy: tagged ones (tag not 0) and
// untagged ones, each from the longest-listed to the most recently (re)entered.
struct ActiveGameObjectLists
{
    List<GameObject> tagged;
    List<GameObject> untagged;
};
// Null before the GameObject class's initialization hook and after its clean-up hook.
ActiveGameObjectLists* GetActiveGameObjectLists();

// A new game object under the label with a new instance ID, reset and awoken with the mode.
GameObject* CreateBareGameObject(int32_t awakeMode, MemoryLabel label);

void RegisterClass_GameObject();
