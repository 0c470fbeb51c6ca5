/*
 * Destroys objects at once, singly or in batches, and logs the requests it refuses.
 * DestroyObjectChecked chooses the path by class: a component leaves its game object alone after a
 * dependency check, while a game object takes its whole hierarchy along. The hierarchy is
 * deactivated, marked, unlinked from its parent, collected and finally deleted as one batch, and
 * this order matters because collection takes only what was marked. Callbacks on the way can
 * destroy the very objects being handled, so instance IDs are saved first and looked up again
 * before a pointer is used further.
 */
#include "Runtime/Core/Objects/ObjectDestruction.h"

#include <algorithm>

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/ScriptingHostInterface.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
constexpr const char kMultipleDestroy[] = "Destroying object multiple times. Don't use DestroyImmediate on "
                                          "the same object in OnDisable or OnDestroy.";
constexpr const char kGameObjectActivating[] =
    "Cannot destroy GameObject while it is being activated or deactivated.";

// Plain pointers that may include nulls and repeats until DeleteBatch has dealt with them.
typedef dynamic_array<Object*> DestroyBatch;

bool IsScriptComponent(Object& object)
{
    return object.IsDerivedFrom(ClassID_MonoBehaviour);
}

ScriptingClassPtr ScriptClassOf(Vantu::Component& component)
{
    return IsScriptComponent(component) ? GetScriptingHostInterface().GetComponentScriptClass(component)
                                        : nullptr;
}

// The managed class a component stands for: its script's, or its engine class's.
ScriptingClassPtr ManagedClassOf(Vantu::Component& component)
{
    if (IsScriptComponent(component))
        return ScriptClassOf(component);
    return GetScriptingHostInterface().GetClassForClassID(component.GetClassIDFromFlags());
}

std::string DisplayName(Vantu::Component& component)
{
    if (IsScriptComponent(component))
        return GetScriptingHostInterface().GetClassName(ScriptClassOf(component)) + " (Script)";
    return component.GetClassName();
}

// The flag, not the list's length, decides on the separator, so the first name gets none: "A",
// then "A, B".
void AppendDependent(std::string& list, const std::string& name, bool& any)
{
    if (any)
        list += ", ";
    list += name;
    any = true;
}

// Whether some component other than the two given stands for the required managed type.
bool IsSatisfiedByAnother(Vantu::GameObject& gameObject, ScriptingClassPtr type, Vantu::Component* first,
                          Vantu::Component* second)
{
    // A component of a derived class satisfies the requirement too, and empty slots are skipped.
    // Callers pass the requiring script as one of the two exclusions, so a script cannot satisfy
    // its own requirement.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Vantu::Component* other = gameObject.GetComponentAtIndex(i);
        if (other && other != first && other != second &&
            GetScriptingHostInterface().IsSubclassOf(ManagedClassOf(*other), type))
            return true;
    }
    return false;
}

// The scripts of the component's game object that require what the removed component stands
// for, when nothing else on the game object does.
void AppendScriptDependents(Vantu::GameObject& gameObject, Vantu::Component& script,
                            Vantu::Component& removed, std::string& list, bool& any)
{
    ScriptingHostInterface& host = GetScriptingHostInterface();
    ScriptingClassPtr scriptClass = ScriptClassOf(script);
    if (!scriptClass)
        return;
    dynamic_array<ScriptingClassPtr> required(kMemTempAlloc);
    host.GetRequiredComponents(scriptClass, required);
    ScriptingClassPtr removedClass = ManagedClassOf(removed);
    for (ScriptingClassPtr type : required)
    {
        // A requirement matters only if the removed component meets it; one that it never met
        // cannot be broken by removing it.
        if (!type || !host.IsSubclassOf(removedClass, type))
            continue;
        if (IsSatisfiedByAnother(gameObject, type, &script, &removed))
            continue;
        AppendDependent(list, host.GetClassName(scriptClass) + " (Script)", any);
    }
}

bool IsTwin(Vantu::Component& candidate, Vantu::Component& removed)
{
    // Scripts are compared by script class, because different scripts can share one engine class
    // ID and would otherwise all count as twins.
    if (IsScriptComponent(removed))
        return IsScriptComponent(candidate) && ScriptClassOf(candidate) == ScriptClassOf(removed);
    return candidate.GetClassIDFromFlags() == removed.GetClassIDFromFlags();
}

// Objects of the batch are unique: a repeated entry (broken hierarchy data, a repeated ID)
// would otherwise be freed twice. The first occurrence keeps its place.
void RemoveDuplicates(DestroyBatch& batch)
{
    // Sorting a copy keeps the batch's own order, and a batch without repeats returns here
    // untouched. Two nulls count as a repeat: A, null, B, null becomes A, B, while A, null, B
    // keeps its single null, which is why DeleteBatch still tests each pointer.
    DestroyBatch sorted(batch);
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
        return;
    DestroyBatch seen(kMemTempAlloc);
    DestroyBatch unique(kMemGarbageCollector);
    for (Object* object : batch)
    {
        if (!object)
            continue;
        Object** position = std::lower_bound(seen.begin(), seen.end(), object);
        if (position != seen.end() && *position == object)
            continue;
        // The index is taken before push_back, which may move the storage and invalidate the
        // iterator. The rotation then puts the new pointer in its sorted place: with 10, 30 and a
        // new 20, the index is 1, the push gives 10, 30, 20 and the rotation 10, 20, 30.
        const size_t index = size_t(position - seen.begin());
        seen.push_back(object);
        std::rotate(seen.begin() + index, seen.end() - 1, seen.end());
        unique.push_back(object);
    }
    batch = unique;
}

// Unregisters every object under one hold of the registry lock, then destroys and frees them.
void DeleteBatch(DestroyBatch& batch)
{
    RemoveDuplicates(batch);
    LockObjectRegistry();
    // Two separate passes: every object has gone through PreDestroy before the first one is freed,
    // so none is still registered while its neighbours in the batch disappear.
    for (Object* object : batch)
        if (object)
            Object::PreDestroy(object);
    for (Object* object : batch)
        if (object)
            Object::DestroyAndFree(object);
    UnlockObjectRegistry();
    batch.clear_dealloc();
}

GameObject* GameObjectOfTransform(Transform* transform)
{
    return transform ? transform->GetGameObject() : nullptr;
}

// Marks the subtree as being destroyed and counts its objects. A game object that is being
// activated keeps its subtree out of the destruction; one already marked (a repeated link in
// broken data) is not counted twice.
size_t PrepareForDestruction(GameObject& gameObject)
{
    if (gameObject.IsActivating())
    {
        ErrorStringObject(kGameObjectActivating, gameObject.GetInstanceID());
        return 0;
    }
    if (gameObject.IsDestroying())
        return 0;
    // Marking comes before the descent, so a link leading back to this game object meets the
    // IsDestroying test above and ends the recursion.
    gameObject.WillDestroyGameObject();
    // One is added for the game object itself: a root with 3 components and a child with 2 give 4
    // + 3 = 7. The total serves to reserve the batch and, when 0, to tell that nothing was marked;
    // empty component slots can make the real batch smaller.
    size_t count = size_t(gameObject.GetComponentCount()) + 1;
    // The count of children is read at every step: the callbacks may change the hierarchy.
    Transform* transform = gameObject.GetTransform();
    for (int i = 0; transform && i < transform->GetChildrenCount(); ++i)
        if (GameObject* child = GameObjectOfTransform(transform->GetChild(i)))
            count += PrepareForDestruction(*child);
    return count;
}

void AddToBatch(DestroyBatch& batch, Object* object)
{
    if (!object)
        return;
    // The file link is cut while the object is still alive and its instance ID can be read; after
    // DeleteBatch the pointer is no longer usable.
    if (object->IsPersistent())
        GetPersistentManagerInterface().DetachObjectFromFile(object->GetInstanceID(), true);
    batch.push_back(object);
}

// Collects exactly what the preparation marked: a subtree left out there (being activated, or
// skipped) is left out here too, with its children, and becomes a root of its own instead of
// hanging under a freed parent.
void CollectForDestruction(GameObject& gameObject, DestroyBatch& batch)
{
    Transform* transform = gameObject.GetTransform();
    const bool activating = gameObject.IsActivating();
    if (activating || !gameObject.IsDestroying())
    {
        if (transform)
            transform->DetachFromDestroyedParent();
        if (activating)
            ErrorStringObject(kGameObjectActivating, gameObject.GetInstanceID());
        return;
    }
    // Descendants enter the batch before their ancestors: for a root R with a child C the order is
    // C's components, C, R's components, R. If the second of three children survives, the count
    // drops from 3 to 2 and i stays 1, where the third child now sits.
    for (int i = 0; transform && i < transform->GetChildrenCount();)
    {
        GameObject* child = GameObjectOfTransform(transform->GetChild(i));
        const int countBefore = transform->GetChildrenCount();
        if (child)
            CollectForDestruction(*child, batch);
        // A child that survives leaves the list; the next one then has its index.
        if (transform->GetChildrenCount() == countBefore)
            ++i;
    }
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        AddToBatch(batch, gameObject.GetComponentAtIndex(i));
    AddToBatch(batch, &gameObject);
}

void DestroyComponentChecked(Vantu::Component& component, bool forceDestroy)
{
    // Saved up front because the checks after each callback must not read from a component that
    // may be freed; they only compare its address with what the ID now resolves to.
    const int32_t instanceID = component.GetInstanceID();
    ScriptingHostInterface& host = GetScriptingHostInterface();
    if (IsScriptComponent(component) && host.IsBeingDestroyed(component))
    {
        ErrorStringObject(kMultipleDestroy, 0);
        return;
    }
    GameObject* gameObject = component.GetGameObject();
    // Without a game object there are no dependents to check and no component list to leave, so
    // only the callback and the deletion remain. The lookup avoids a second deletion if the
    // callback has already destroyed the component.
    if (!gameObject)
    {
        component.WillDestroyComponent();
        if (Object::IDToPointer(instanceID) == &component)
            Object::Delete(&component);
        return;
    }
    const int32_t gameObjectID = gameObject->GetInstanceID();
    if (IsDestroyImmediateDisallowed())
    {
        ErrorStringObject(
            "Destroying components immediately is not permitted during physics trigger/contact, "
            "animation event callbacks or OnValidate. You must use Destroy instead.",
            instanceID);
        return;
    }
    if (gameObject->IsDestroying())
    {
        ErrorStringObject(kMultipleDestroy, 0);
        return;
    }
    if (gameObject->IsActivating())
    {
        ErrorStringObject("Cannot destroy Component while GameObject is being activated or deactivated.",
                          gameObjectID);
        return;
    }
    std::string error;
    // An empty error means the component was not found in its game object's list; that refusal is
    // silent, whereas a Transform or a needed component is reported with its reason.
    if (!forceDestroy && !CheckComponentRemovable(component, error))
    {
        if (!error.empty())
            ErrorStringObject(error.c_str(), instanceID);
        return;
    }
    // The callbacks below may destroy the component, or its game object with it.
    if (gameObject->IsActiveInHierarchy())
    {
        component.Deactivate(Vantu::kWillDestroySingleComponentDeactivate);
        if (Object::IDToPointer(instanceID) != &component)
            return;
    }
    component.WillDestroyComponent();
    if (Object::IDToPointer(instanceID) != &component)
        return;
    // The old pointer may be stale after the callbacks, so the game object is found again by ID.
    // If it is gone, or no longer lists the component, the failure is logged and the component is
    // still deleted.
    gameObject = static_cast<GameObject*>(Object::IDToPointer(gameObjectID));
    const int index = gameObject ? gameObject->GetComponentIndex(&component) : -1;
    if (index == -1)
        ErrorStringObject("Component Removing internal failure", 0);
    else
        gameObject->RemoveComponentAtIndex(index);
    // Deletion comes after the removal from the list, so the game object is not left with a
    // pointer to freed memory.
    Object::Delete(&component);
}

void DestroyGameObjectChecked(GameObject& gameObject)
{
    if (IsDestroyImmediateDisallowed())
    {
        ErrorStringObject(
            "Destroying GameObjects immediately is not permitted during physics trigger/contact, "
            "animation event callbacks or OnValidate. You must use Destroy instead.",
            gameObject.GetInstanceID());
        return;
    }
    if (gameObject.IsDestroying())
    {
        ErrorStringObject(kMultipleDestroy, 0);
        return;
    }
    Transform* transform = gameObject.GetTransform();
    // A direct parent in the middle of activation blocks the request as well, since destroying
    // this object would take it out of that parent's child list.
    GameObject* parent = transform ? GameObjectOfTransform(transform->GetParent()) : nullptr;
    if (gameObject.IsActivating() || (parent && parent->IsActivating()))
    {
        ErrorStringObject(kGameObjectActivating, gameObject.GetInstanceID());
        return;
    }
    DestroyGameObjectHierarchy(gameObject);
}
} // namespace

// The error string doubles as the list of dependents while the loop runs, so it must be empty on
// entry. Names are appended to it and wrapped into the full sentence only when the removal is
// refused.
bool CheckComponentRemovable(Vantu::Component& component, std::string& error)
{
    GameObject* gameObject = component.GetGameObject();
    if (!gameObject || gameObject->GetComponentIndex(&component) == -1)
        return false;
    if (component.GetClassIDFromFlags() == ClassID_Transform)
    {
        error =
            std::string("Can't destroy Transform component of '") + gameObject->GetName() +
            "'. If you want to destroy the game object, please call 'Destroy' on the game object instead. "
            "Destroying the transform component is not allowed.";
        return false;
    }
    const int32_t removedClassID = component.GetClassIDFromFlags();
    bool anyDependent = false;
    int twins = 0;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Vantu::Component* other = gameObject->GetComponentAtIndex(i);
        if (!other)
            continue;
        const dynamic_array<int32_t>& required = GetRequiredComponentClasses(other->GetClassIDFromFlags());
        // The binary search relies on the required class IDs being sorted in ascending order.
        if (std::binary_search(required.begin(), required.end(), removedClassID))
            AppendDependent(error, other->GetClassName(), anyDependent);
        // The component itself is among those visited and counts as its own twin, so a count of 1
        // means it is the last of its kind.
        if (IsTwin(*other, component))
            ++twins;
        if (IsScriptComponent(*other))
            AppendScriptDependents(*gameObject, *other, component, error, anyDependent);
    }
    // Dependents block the removal only of the last twin: with two components of the required
    // class, twins is 2 and either may go, but the one left then has a count of 1 and is held.
    if (anyDependent && twins < 2)
    {
        error = "Can't remove " + DisplayName(component) + " because " + error + " depends on it";
        return false;
    }
    // Names may have been gathered even though a twin allows the removal, so they are dropped
    // here.
    error.clear();
    return true;
}

void DestroyObjectChecked(Object* object, bool forceDestroy)
{
    if (!object)
        return;
    if (object->IsDerivedFrom(ClassID_GameObject))
    {
        DestroyGameObjectChecked(*static_cast<GameObject*>(object));
        return;
    }
    if (object->IsDerivedFrom(ClassID_Component))
    {
        DestroyComponentChecked(*static_cast<Vantu::Component*>(object), forceDestroy);
        return;
    }
    if (object->IsDerivedFrom(ClassID_AssetBundle))
    {
        ErrorStringObject(
            "Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to "
            "destroy an asset bundle.",
            object->GetInstanceID());
        return;
    }
    Object::Delete(object);
}

void DestroyGameObjectHierarchy(Vantu::GameObject& gameObject)
{
    const int32_t instanceID = gameObject.GetInstanceID();
    // Deactivation runs before anything is marked, so its callbacks still meet a hierarchy that is
    // whole and registered.
    gameObject.Deactivate(Vantu::kWillDestroyGameObjectDeactivate);
    // A deactivation callback may have destroyed it already.
    if (Object::IDToPointer(instanceID) != &gameObject || gameObject.IsDestroying())
        return;
    const size_t count = PrepareForDestruction(gameObject);
    if (count == 0)
        return; // being activated: reported, nothing destroyed
    // Only the root needs unlinking, because its parent stays alive and would keep a pointer to a
    // freed child. The parents of the other collected objects are freed in the same batch.
    if (Transform* transform = gameObject.GetTransform())
        transform->UnlinkFromParentList();
    DestroyBatch batch(kMemGarbageCollector);
    batch.reserve(count);
    CollectForDestruction(gameObject, batch);
    DeleteBatch(batch);
}

void DestroyObjectsByInstanceID(const int32_t* instanceIDs, int count)
{
    if (!instanceIDs || count <= 0)
        return;
    DestroyBatch batch(kMemGarbageCollector);
    batch.reserve(size_t(count));
    // An ID that is not loaded yields a null and a repeated ID a repeated pointer; DeleteBatch
    // copes with both. Only the listed objects go: nothing here deactivates them, unlinks them
    // from a parent, checks dependents or adds children.
    for (int i = 0; i < count; ++i)
        batch.push_back(Object::IDToPointerUnlocked(instanceIDs[i]));
    DeleteBatch(batch);
}

void CollectSceneGameObjectIDs(dynamic_array<int32_t>& instanceIDs)
{
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID_GameObject, &gameObjects, false);
    // The hide flags are tested as a bit mask: a value of 5 contains bit 4 and is left out, a
    // value of 3 is kept. IDs already in the output array stay there.
    for (Object* object : gameObjects)
        if (!object->IsPersistent() && !(object->GetHideFlags() & 4))
            instanceIDs.push_back(object->GetInstanceID());
}

void ResetAndAwake(Object& object)
{
    // The order counts: both resets run first, so that the awake call finds the object with its
    // default state in place.
    object.Reset();
    object.ResetWithDependencies();
    object.AwakeAfterLoad(kAwakeCreatedFromCode);
}
