#include "Runtime/Mono/ScriptObjectServices.h"

#include <cstring>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Objects/ScriptingHostInterface.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingClassQueries.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
constexpr const char kDestroyInEditMode[] =
    "Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you really "
    "want to destroy something in edit mode. Since this will destroy objects permanently.";
// The scratch list of found objects lives on the stack up to this size.
constexpr size_t kStackScratchBytes = 1984;

ScriptingHostInterface& Host()
{
    return GetScriptingHostInterface();
}

Vantu::GameObject* GameObjectByID(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object && object->IsDerivedFrom(ClassID_GameObject) ? static_cast<Vantu::GameObject*>(object)
                                                               : nullptr;
}

MonoObject* ScriptInstanceOf(Vantu::Component& component)
{
    return ToMonoObject(Host().GetScriptInstance(component));
}

MonoClass* ToTypeClass(MonoReflectionType* type)
{
    MonoManager* manager = GetMonoManagerIfExists();
    return manager && type ? manager->GetTypeRegistry().GetTypeFromReflectionType(type) : nullptr;
}

// Handlers may destroy the game object or its relatives: the hierarchy is read again by
// instance ID after every send, never through a pointer held across it.
Vantu::GameObject* ChildGameObject(int32_t parentID, int index, bool& more)
{
    more = false;
    Vantu::GameObject* parent = GameObjectByID(parentID);
    Transform* transform = parent ? parent->GetTransform() : nullptr;
    if (!transform || index >= transform->GetChildrenCount())
        return nullptr;
    more = true;
    Transform* child = transform->GetChild(index);
    return child ? child->GetGameObject() : nullptr;
}

Vantu::GameObject* ParentGameObject(int32_t childID)
{
    Vantu::GameObject* child = GameObjectByID(childID);
    Transform* transform = child ? child->GetTransform() : nullptr;
    Transform* parent = transform ? transform->GetParent() : nullptr;
    return parent ? parent->GetGameObject() : nullptr;
}

void DestroyQueuedObject(Object* object, void*)
{
    DestroyObjectImmediate(object);
}

// Destruction after the delay, at the points after the fixed step and after the update.
void QueueDestroyObject(Object& object, float delay)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    if (!manager)
        return;
    manager->QueueDelayedCall(&DestroyQueuedObject, PPtr<Object>(object.GetInstanceID()), delay, nullptr,
                              0.0f, nullptr, kCallAfterFixedStep | kCallAfterUpdate);
}

void DisableBehavioursOf(Vantu::GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Behaviour* behaviour = CastToBehaviour(gameObject.GetComponentAtIndex(i)))
            behaviour->SetEnabled(false);
}

// The game object and its direct children, not deeper.
void DisableBehavioursOfGameObjectAndChildren(Vantu::GameObject& gameObject)
{
    DisableBehavioursOf(gameObject);
    const int32_t instanceID = gameObject.GetInstanceID();
    bool more = true;
    for (int i = 0; more; ++i)
        if (Vantu::GameObject* child = ChildGameObject(instanceID, i, more))
            DisableBehavioursOf(*child);
}

bool IsScriptComponent(Object* object)
{
    return object && object->IsDerivedFrom(ClassID_MonoBehaviour);
}

// The class of the last script component whose full class name is the name.
ScriptingClassPtr ScriptClassByFullName(Vantu::GameObject& gameObject, const char* name)
{
    ScriptingClassPtr found = nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Vantu::Component* component = gameObject.GetComponentAtIndex(i);
        if (IsScriptComponent(component) && Host().GetScriptFullClassName(*component) == name)
            found = Host().GetComponentScriptClass(*component);
    }
    return found;
}

bool IsLeftOutOfScene(Object& object)
{
    if (object.IsPersistent())
        return true;
    if (object.IsDerivedFrom(ClassID_GameObject))
        return !static_cast<Vantu::GameObject&>(object).IsActiveInHierarchy();
    if (!object.IsDerivedFrom(ClassID_Component))
        return false;
    Vantu::Component& component = static_cast<Vantu::Component&>(object);
    // Asset scripts live without a game object.
    if (IsScriptComponent(&component) && Host().GetScriptKind(component) == 1)
        return false;
    Vantu::GameObject* gameObject = component.GetGameObject();
    return !gameObject || !gameObject->IsActiveInHierarchy();
}

// The wrapper of a found object, or null when it is left out.
MonoObject* FoundObjectWrapper(Object& object, MonoClass* klass, int32_t mode)
{
    if ((object.GetHideFlags() & 4) != 0 && mode != kFindObjectsAll)
        return nullptr;
    if (mode == kFindObjectsInScene && IsLeftOutOfScene(object))
        return nullptr;
    MonoObject* wrapper = GetScriptingWrapper(&object);
    if (!wrapper)
        return nullptr;
    // Script objects and cubemaps share a native class with managed classes of other kinds.
    if ((object.IsDerivedFrom(ClassID_MonoBehaviour) || object.IsDerivedFrom(ClassID_Cubemap)) &&
        !mono_class_is_subclass_of(mono_object_get_class(wrapper), klass, true))
        return nullptr;
    return wrapper;
}

// Stack storage for small results, the heap for large ones.
class ObjectScratch
{
  public:
    explicit ObjectScratch(size_t count) : m_Heap(kMemTempAlloc)
    {
        if (count * sizeof(Object*) <= kStackScratchBytes)
            m_Data = m_Stack;
        else
            m_Data = m_Heap.resize(count) ? m_Heap.data() : nullptr;
    }
    // Null when the heap had no room.
    Object** Data() { return m_Data; }

  private:
    Object* m_Stack[kStackScratchBytes / sizeof(Object*)];
    dynamic_array<Object*> m_Heap;
    Object** m_Data;
};
} // namespace

bool SendScriptMessageToGameObject(Vantu::GameObject& gameObject, const char* name, MonoObject* argument)
{
    if (!gameObject.IsActiveInHierarchy())
        return false;
    const int32_t instanceID = gameObject.GetInstanceID();
    bool found = false;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != ClassID_MonoBehaviour)
            continue;
        Vantu::Component* component = gameObject.GetComponentAtIndex(i);
        if (!component || !ScriptInstanceOf(*component))
            continue;
        ScriptingMethodPtr method = Host().FindScriptMethod(*component, name);
        if (!method)
            continue;
        Host().CallMethodOrStartCoroutine(*component, method, ToScriptingObject(argument));
        if (!GameObjectByID(instanceID))
            return true;
        found = true;
    }
    return found;
}

bool SendScriptMessageToGameObject(Vantu::GameObject& gameObject, const std::string& name,
                                   MonoObject* argument)
{
    return SendScriptMessageToGameObject(gameObject, name.c_str(), argument);
}

bool BroadcastScriptMessage(Vantu::GameObject& gameObject, const char* name, MonoObject* argument)
{
    const int32_t instanceID = gameObject.GetInstanceID();
    bool found = SendScriptMessageToGameObject(gameObject, name, argument);
    bool more = true;
    for (int i = 0; more; ++i)
        if (Vantu::GameObject* child = ChildGameObject(instanceID, i, more))
            found |= BroadcastScriptMessage(*child, name, argument);
    return found;
}

bool BroadcastScriptMessage(Vantu::GameObject& gameObject, const std::string& name, MonoObject* argument)
{
    return BroadcastScriptMessage(gameObject, name.c_str(), argument);
}

bool SendScriptMessageUpwards(Vantu::GameObject& gameObject, const char* name, MonoObject* argument)
{
    bool found = false;
    for (Vantu::GameObject* walk = &gameObject; walk;)
    {
        const int32_t instanceID = walk->GetInstanceID();
        found |= SendScriptMessageToGameObject(*walk, name, argument);
        walk = ParentGameObject(instanceID);
    }
    return found;
}

bool SendScriptMessageUpwards(Vantu::GameObject& gameObject, const std::string& name, MonoObject* argument)
{
    return SendScriptMessageUpwards(gameObject, name.c_str(), argument);
}

void DestroyObjectDelayed(int32_t instanceID, float delay)
{
    if (!IsSimulationRunning())
    {
        ErrorString(kDestroyInEditMode);
        return;
    }
    Object* object = ResolveInstanceID(instanceID);
    if (!object)
        return;
    if (delay <= 0.0f)
    {
        if (Behaviour* behaviour = CastToBehaviour(object))
            behaviour->SetEnabled(false);
        else if (object->IsDerivedFrom(ClassID_GameObject))
            DisableBehavioursOfGameObjectAndChildren(static_cast<Vantu::GameObject&>(*object));
    }
    QueueDestroyObject(*object, delay);
}

void DestroyObjectImmediate(Object* object)
{
    DestroyObjectChecked(object, false);
}

void ResetAndAwakeNewObject(Object& object)
{
    object.Reset();
    object.ResetWithDependencies();
    object.AwakeAfterLoad(kAwakeAfterAddOrCopy);
}

namespace
{
// A script object bound to the class (and to the existing managed object when given).
Vantu::Component* NewScriptObject(MonoClass* klass, MonoObject* existing)
{
    Object* object = Object::Produce(ClassID_MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault);
    if (!object)
    {
        ErrorString("Script objects cannot be created: the MonoBehaviour class is not registered.");
        return nullptr;
    }
    Vantu::Component& behaviour = static_cast<Vantu::Component&>(*object);
    Host().SetScriptingClass(behaviour, ToScriptingClass(klass), ToScriptingObject(existing));
    ResetAndAwakeNewObject(behaviour);
    return &behaviour;
}
} // namespace

MonoObject* CreateScriptableObjectFromType(MonoReflectionType* type)
{
    MonoClass* klass = ToTypeClass(type);
    if (!klass)
        return nullptr;
    Vantu::Component* behaviour = NewScriptObject(klass, nullptr);
    return behaviour ? ScriptInstanceOf(*behaviour) : nullptr;
}

void CreateScriptableObjectForManagedObject(MonoObject* object)
{
    if (!object || GetInstanceIDFromScriptingWrapper(object) != 0)
        return;
    MonoClass* klass = mono_object_get_class(object);
    const char* nameSpace = mono_class_get_namespace(klass);
    const char* name = mono_class_get_name(klass);
    WarningString(FormatString("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method "
                               "instead of new %s.",
                               nameSpace, *nameSpace ? "." : "", name, name)
                      .c_str());
    NewScriptObject(klass, object);
}

MonoObject* GetComponentByTypeName(Vantu::GameObject& gameObject, const char* name)
{
    if (!name)
        name = "";
    const int32_t classID = Object::StringToClassID(name);
    if (classID != -1 && Object::IsDerivedFrom(classID, ClassID_Component))
        return GetScriptingWrapper(gameObject.QueryComponentDerivedFrom(classID));

    ScriptingClassPtr klass = nullptr;
    if (Object* script = Host().GetScriptForClassName(name))
        klass = Host().GetScriptingClass(script);
    if (!klass && *name)
        klass = ScriptClassByFullName(gameObject, name);
    if (!klass)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Vantu::Component* component = gameObject.GetComponentAtIndex(i);
        if (!IsScriptComponent(component))
            continue;
        MonoObject* instance = ScriptInstanceOf(*component);
        if (instance && mono_class_is_subclass_of(mono_object_get_class(instance), ToMonoClass(klass), true))
            return instance;
    }
    return nullptr;
}

MonoArray* FindAllObjectsOfType(MonoReflectionType* type, int32_t mode)
{
    MonoClass* klass = ToTypeClass(type);
    if (!klass)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const int32_t classID = GetClassIDForScriptingClass(klass);
    if (classID == -1)
    {
        ErrorString(
            (std::string("FindAllObjectsOfType: The type has to be derived from VantuEngine.Object. Type "
                         "is ") +
             mono_class_get_name(klass) + ".")
                .c_str());
        return nullptr;
    }
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    Object::CollectObjectIDsOfClass(classID, &instanceIDs, true);

    ObjectScratch scratch(instanceIDs.size());
    Object** found = scratch.Data();
    if (!found)
        return nullptr;
    size_t count = 0;
    for (int32_t instanceID : instanceIDs)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object && FoundObjectWrapper(*object, klass, mode))
            found[count++] = object;
    }
    MonoArray* result = mono_array_new(mono_domain_get(), klass, count);
    for (size_t i = 0; i < count; ++i)
        mono_array_setref(result, i, GetScriptingWrapper(found[i]));
    return result;
}

Behaviour* CastToBehaviour(Object* object)
{
    return object && object->IsDerivedFrom(ClassID_Behaviour) ? static_cast<Behaviour*>(object) : nullptr;
}
