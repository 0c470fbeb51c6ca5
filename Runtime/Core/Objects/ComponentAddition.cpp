/*
 * Adds components to game objects in two phases, planning and then creating.
 * CollectComponentsToAdd and CollectScriptComponent call each other to walk the requirements of
 * the requested class, refusing the whole request before anything is produced. They share two
 * lists: one of classes already accepted for checking, and one of classes to create, with
 * requirements ahead of whatever needs them. AddComponent then passes the second list to
 * ProduceComponent entry by entry. The by-name and game-object creation functions are front ends
 * that end up in AddComponent.
 */
#include "Runtime/Core/Objects/ComponentAddition.h"

#include <cstdarg>
#include <strings.h>

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
// One component of a request: an engine class, or class 114 with its script class.
struct ComponentAddEntry
{
    int32_t classID;
    // May be null even for class 114; ManagedClassOfEntry then falls back to the managed class
    // that belongs to the class ID.
    ScriptingClassPtr scriptClass;
};
typedef dynamic_array<ComponentAddEntry> ComponentAddList;

constexpr const char kEngineNamespace[] = "VantuEngine";
constexpr const char kEnginePrefix[] = "VantuEngine.";

const char* ClassName(int32_t classID)
{
    return Object::ClassIDToString(classID);
}

// Replaces the caller's text; nothing when the caller gave none.
void Refuse(std::string* error, const std::string& message)
{
    if (error)
        *error = message;
}

// "'A' or 'B'": the concrete classes derived from classID, ascending.
std::string ConcreteAlternatives(int32_t classID)
{
    dynamic_array<int32_t> concrete(kMemTempAlloc);
    Object::CollectDerivedClasses(classID, concrete, true);
    std::string list;
    for (int32_t derived : concrete)
    {
        if (!list.empty())
            list += " or ";
        list += FormatString("'%s'", ClassName(derived));
    }
    return list;
}

// Used when the requirement is abstract: no single class can be chosen for the caller, so the text
// lists the concrete classes that would meet it.
std::string MissingRequirementMessage(int32_t classID, Vantu::GameObject& gameObject)
{
    return FormatString(
        "Adding component failed. Add required component of type %s to the game object '%s' first.",
        ConcreteAlternatives(classID).c_str(), gameObject.GetName());
}

ScriptingClassPtr ManagedClassOfEntry(const ComponentAddEntry& entry)
{
    return entry.scriptClass ? entry.scriptClass
                             : GetScriptingHostInterface().GetClassForClassID(entry.classID);
}

// Scripted components share a class ID, so for them the ID cannot tell one script from another and
// the instance itself has to be asked. The result is null when that instance cannot be obtained.
ScriptingClassPtr ManagedClassOfComponent(Vantu::GameObject& gameObject, int index)
{
    ScriptingHostInterface& host = GetScriptingHostInterface();
    const int32_t classID = gameObject.GetComponentClassIDAtIndex(index);
    if (!Object::IsDerivedFrom(classID, ClassID_MonoBehaviour))
        return host.GetClassForClassID(classID);
    Vantu::Component* component = gameObject.GetComponentAtIndex(index);
    return component ? host.GetComponentScriptClass(*component) : nullptr;
}

// Declared ahead of its body because CollectScriptComponent calls back into it for each
// requirement that is still missing.
bool CollectComponentsToAdd(Vantu::GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                            ComponentAddList& toAdd, ComponentAddList& considered, std::string* error);

// Each text holds exactly one %s, which the caller fills with the script's name. The order of the
// tests decides which reason wins: an editor script with validity -3 gets the file name message,
// but one with -5 gets the editor message. Codes not listed end in the last text.
const char* ScriptRefusal(int32_t validity, bool isEditorScript)
{
    if (validity == -3)
        return "Can't add script behaviour %s. The scripts file name does not match the name of the class "
               "defined in the script!";
    if (isEditorScript)
        return "Can't add script behaviour %s because it is an editor script. To attach a script it needs to "
               "be "
               "outside the 'Editor' folder.";
    if (validity == -5)
        return "Can't add script behaviour %s. The script can't be an interface!";
    if (validity == -4)
        return "Can't add script behaviour %s. The script class can't be abstract!";
    if (validity == -1)
        return "Script %s has not finished compilation yet. Please wait until compilation of the script has "
               "finished and try again.";
    if (validity == -6)
        return "Can't add script behaviour %s. Generic MonoBehaviours are not supported!";
    return "Can't add script behaviour %s. The script needs to derive from MonoBehaviour!";
}

// Looks at the classes pending in this request as well as the attached components, since a pending
// class is not on the game object yet and would otherwise be planned a second time.
bool IsRequirementSatisfied(Vantu::GameObject& gameObject, ScriptingClassPtr required,
                            const ComponentAddList& considered)
{
    ScriptingHostInterface& host = GetScriptingHostInterface();
    for (const ComponentAddEntry& entry : considered)
        if (host.IsSubclassOf(ManagedClassOfEntry(entry), required))
            return true;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (host.IsSubclassOf(ManagedClassOfComponent(gameObject, i), required))
            return true;
    return false;
}

// The engine class a required managed type names, -1 when it names none.
int32_t EngineClassOfManagedType(ScriptingClassPtr klass)
{
    ScriptingHostInterface& host = GetScriptingHostInterface();
    // The namespace is compared without regard to case. Types outside the engine namespace answer
    // -1 even when their name equals that of an engine class, so the caller treats them as
    // scripts.
    if (strcasecmp(host.GetClassNamespace(klass).c_str(), kEngineNamespace) != 0)
        return -1;
    const int32_t classID = Object::StringToClassID(host.GetClassName(klass));
    // A known engine class that is not a component also gives -1, because it could not be
    // attached.
    return classID >= 0 && Object::IsDerivedFrom(classID, ClassID_Component) ? classID : -1;
}

// Steps for class 114: the script's validity, the single-instance attribute and the
// components the script's attributes require.
bool CollectScriptComponent(Vantu::GameObject& gameObject, ScriptingClassPtr scriptClass,
                            ComponentAddList& toAdd, ComponentAddList& considered, std::string* error)
{
    ScriptingHostInterface& host = GetScriptingHostInterface();
    // Stays null when the class is null or has no script object; the validity checks are then
    // skipped and the class itself is used for the remaining steps.
    Object* script = scriptClass ? host.GetScriptForClass(scriptClass) : nullptr;
    if (script)
    {
        const int32_t validity = host.GetScriptValidity(script);
        if (validity != 0)
        {
            Refuse(error,
                   FormatString(ScriptRefusal(validity, host.IsEditorScript(script)), script->GetName()));
            return false;
        }
    }
    // The host returns the type in the script's ancestry that forbids duplicates, not necessarily
    // the script's own class. If Base carries the restriction and A and B derive from it, an
    // attached A blocks adding B, and the message names Base as the reason.
    if (ScriptingClassPtr single =
            scriptClass ? host.GetParentTypeDisallowingMultipleInclusion(scriptClass) : nullptr)
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            // The class ID test comes first, so the managed class is looked up only for scripted
            // components.
            if (!Object::IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), ClassID_MonoBehaviour) ||
                !host.IsSubclassOf(ManagedClassOfComponent(gameObject, i), single))
                continue;
            const std::string className =
                script ? host.GetScriptClassName(script) : host.GetClassName(scriptClass);
            Refuse(error,
                   FormatString("Can't add '%s' to %s because a '%s' is already added to the game object!",
                                className.c_str(), gameObject.GetName(), host.GetClassName(single).c_str()));
            return false;
        }
    }
    dynamic_array<ScriptingClassPtr> required(kMemTempAlloc);
    if (scriptClass)
        host.GetRequiredComponents(scriptClass, required);
    for (ScriptingClassPtr type : required)
    {
        // The test is repeated for each type because an earlier turn of this loop may have planned
        // a component that also meets this requirement.
        if (!type || IsRequirementSatisfied(gameObject, type, considered))
            continue;
        ComponentAddEntry missing = {EngineClassOfManagedType(type), nullptr};
        if (missing.classID < 0)
        {
            // A type that is neither an engine component nor backed by a script cannot be created,
            // so the requirement is passed over without failing the request.
            if (!host.GetScriptForClass(type))
                continue;
            missing = {ClassID_MonoBehaviour, type};
        }
        const ClassRecord* record = Object::LookupClassInfo(missing.classID);
        // Tested before recursing so that the message lists concrete alternatives; the abstract
        // check inside CollectComponentsToAdd would word the refusal differently.
        if (record && record->isAbstract)
        {
            Refuse(error, MissingRequirementMessage(missing.classID, gameObject));
            return false;
        }
        if (!CollectComponentsToAdd(gameObject, missing.classID, missing.scriptClass, toAdd, considered,
                                    error))
            return false;
    }
    // Appended only after the requirements have been planned, which keeps them ahead of the script
    // in creation order.
    toAdd.push_back({ClassID_MonoBehaviour, scriptClass});
    return true;
}

// Returns false at the first refusal, with the reason in error when the caller supplied one. The
// lists may then hold partial results, which is harmless because AddComponent creates nothing
// unless the outermost call succeeds.
bool CollectComponentsToAdd(Vantu::GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                            ComponentAddList& toAdd, ComponentAddList& considered, std::string* error)
{
    const char* className = ClassName(classID);
    if (!Object::IsDerivedFrom(classID, ClassID_Component))
    {
        Refuse(error,
               FormatString("Can't add component because '%s' is not derived from Component.", className));
        return false;
    }
    if (Vantu::Component* existing = gameObject.QueryConflictingComponent(classID))
    {
        Refuse(
            error,
            FormatString("Can't add component '%s' to %s because it conflicts with the existing '%s' derived "
                         "component!",
                         className, gameObject.GetName(), existing->GetClassName()));
        return false;
    }
    // The query above covers attached components only. This loop covers classes planned in the
    // same request: if X requires Y and Y conflicts with X, then X is already in considered when Y
    // is checked, and the request is refused.
    const dynamic_array<int32_t>& conflicts = GetConflictingComponentClasses(classID);
    for (const ComponentAddEntry& entry : considered)
        for (int32_t conflicting : conflicts)
            if (Object::IsDerivedFrom(entry.classID, conflicting))
            {
                Refuse(error,
                       FormatString("Can't add component '%s' to %s because it conflicts with the '%s' "
                                    "derived component!",
                                    className, gameObject.GetName(), ClassName(conflicting)));
                return false;
            }
    if (!IsComponentAddable(gameObject, classID))
    {
        Refuse(error,
               FormatString("Can't add component '%s' to %s because such a component is already added to "
                            "the game object!",
                            className, gameObject.GetName()));
        return false;
    }
    // Both conditions must hold: a persistent game object without this flag, or a flagged one that
    // is not persistent, can still receive components.
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & 8))
    {
        Refuse(error,
               FormatString("Can't add component '%s' to %s because the game object is a generated prefab "
                            "and can only be modified through an AssetPostprocessor.",
                            className, gameObject.GetName()));
        return false;
    }
    const ClassRecord* record = Object::LookupClassInfo(classID);
    if (record && record->isAbstract)
    {
        Refuse(error,
               FormatString("Cannot add component of type '%s' because it is abstract. Add component of type "
                            "that is derived from '%s' instead.",
                            className, className));
        return false;
    }
    // Recorded after the conflict loop, so a class is not tested against its own entry, and before
    // the requirements, so cycles end. If A requires B and B requires A, the call for B finds A in
    // considered and does not recurse again. The lists finish as considered = A, B and toAdd = B,
    // A.
    considered.push_back({classID, scriptClass});

    const dynamic_array<int32_t>& required = GetRequiredComponentClasses(classID);
    for (size_t i = 0; i < required.size(); ++i)
    {
        const int32_t requiredID = required[i];
        // A component of a derived class meets the requirement too, so nothing is planned when one
        // is attached.
        if (gameObject.QueryComponentDerivedFrom(requiredID))
            continue;
        bool satisfied = false;
        for (const ComponentAddEntry& entry : considered)
            satisfied = satisfied || Object::IsDerivedFrom(entry.classID, requiredID);
        if (satisfied)
            continue;
        const ClassRecord* requiredRecord = Object::LookupClassInfo(requiredID);
        if (requiredRecord && requiredRecord->isAbstract)
        {
            Refuse(error, MissingRequirementMessage(requiredID, gameObject));
            return false;
        }
        // The script class is null because requirements from this table are named by class ID
        // alone.
        if (!CollectComponentsToAdd(gameObject, requiredID, nullptr, toAdd, considered, error))
            return false;
    }
    // Engine classes are complete here; class 114 still has to pass the checks that depend on its
    // script, and CollectScriptComponent appends it.
    if (classID != ClassID_MonoBehaviour)
    {
        toAdd.push_back({classID, scriptClass});
        return true;
    }
    return CollectScriptComponent(gameObject, scriptClass, toAdd, considered, error);
}

// Creates one planned component, attaches it, gives it its script and wakes it, in that order. A
// null result has two meanings: production failed and error holds a message, or the component was
// destroyed during its first callbacks and error is left untouched. Callers that log only
// non-empty errors therefore stay silent in the second case.
Vantu::Component* ProduceComponent(Vantu::GameObject& gameObject, int32_t classID,
                                   ScriptingClassPtr scriptClass, std::string* error)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (!object)
    {
        Refuse(error, FormatString("Can't add component because the component '%s' can't be produced.",
                                   ClassName(classID)));
        return nullptr;
    }
    Vantu::Component* component = static_cast<Vantu::Component*>(object);
    // Taken while the pointer is known to be valid. After the callbacks below the pointer may
    // dangle, but the ID can still be looked up.
    const int32_t instanceID = component->GetInstanceID();
    component->Reset();
    gameObject.AddComponentInternal(component);
    if (classID == ClassID_MonoBehaviour)
    {
        ScriptingHostInterface& host = GetScriptingHostInterface();
        // Without a script object the managed class is set directly, so a class that has no script
        // can still be attached.
        if (Object* script = scriptClass ? host.GetScriptForClass(scriptClass) : nullptr)
            host.SetScript(*component, script);
        else
            host.SetClass(*component, scriptClass);
    }
    // The first callbacks (the script's, or a receiver of the add message) may destroy it.
    if (!ResolveInstanceID(instanceID))
        return nullptr;
    // Runs again now that the component is attached and any script is set; the first Reset had
    // neither.
    component->Reset();
    component->ResetWithDependencies();
    component->AwakeAfterLoad(kAwakeAfterAddOrCopy);
    return component;
}

// The names must end with a null char pointer, or va_arg reads past the arguments. A null
// firstName adds nothing. A name that fails is logged and the following ones are still tried.
void AddComponentsByNameV(Vantu::GameObject& gameObject, const char* firstName, va_list names)
{
    for (const char* name = firstName; name; name = va_arg(names, const char*))
    {
        // Declared inside the loop so that a message from one name is not reported again for the
        // next.
        std::string error;
        if (!AddComponentByName(gameObject, name, &error) && !error.empty())
            ErrorStringObject(error.c_str(), 0);
    }
}

// Hide flags, when requested, are set before the object is reset, named and woken; otherwise they
// stay as produced. Activation comes last, once the object has its name and has been woken.
Vantu::GameObject* NewGameObject(const char* name, uint32_t hideFlags, bool setHideFlags, bool activate)
{
    Object* object = Object::Produce(ClassID_GameObject, 0, kMemBaseObject, kCreateObjectDefault);
    if (!object)
        return nullptr;
    Vantu::GameObject* gameObject = static_cast<Vantu::GameObject*>(object);
    if (setHideFlags)
        gameObject->SetHideFlags(hideFlags);
    gameObject->Reset();
    gameObject->SetName(name ? name : "");
    gameObject->AwakeAfterLoad(kAwakeAfterAddOrCopy);
    if (activate)
        gameObject->Activate();
    return gameObject;
}
} // namespace

Vantu::Component* AddComponent(Vantu::GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                               std::string* error)
{
    ComponentAddList toAdd(kMemTempAlloc);
    ComponentAddList considered(kMemTempAlloc);
    // Nothing has been produced at this point, so a refusal leaves the game object's components as
    // they were.
    if (!CollectComponentsToAdd(gameObject, classID, scriptClass, toAdd, considered, error))
        return nullptr;
    // Dependencies first; a failure among them is reported and the rest still created.
    for (size_t i = 0; i + 1 < toAdd.size(); ++i)
    {
        std::string localError;
        if (!ProduceComponent(gameObject, toAdd[i].classID, toAdd[i].scriptClass, &localError) &&
            !localError.empty())
            ErrorStringObject(localError.c_str(), 0);
    }
    // The requested class is last because each class is appended after its requirements, and a
    // successful collection appends at least one entry. With three entries, the loop creates 0 and
    // 1, and entry 2 is created here and returned.
    const ComponentAddEntry& requested = toAdd.back();
    return ProduceComponent(gameObject, requested.classID, requested.scriptClass, error);
}

// Looks for an engine component first and for a script second, so an engine component wins when
// both have the same name.
Vantu::Component* AddComponentByName(Vantu::GameObject& gameObject, const char* name, std::string* error)
{
    if (!name)
        name = "";
    // The size of the array counts its terminator, hence the minus one: 13 - 1 = 12 characters are
    // compared and skipped. The comparison is case-sensitive.
    if (strncmp(name, kEnginePrefix, sizeof(kEnginePrefix) - 1) == 0)
        name += sizeof(kEnginePrefix) - 1;
    const int32_t classID = Object::StringToClassID(name);
    if (classID >= 0 && Object::IsDerivedFrom(classID, ClassID_Component))
        return AddComponent(gameObject, classID, nullptr, error);
    ScriptingHostInterface& host = GetScriptingHostInterface();
    if (Object* script = host.GetScriptForClassName(name))
        return AddComponent(gameObject, ClassID_MonoBehaviour, host.GetScriptingClass(script), error);
    // Reached only when no script matched either. A valid class ID here means that the engine
    // class exists but is not a component, which gets its own message.
    if (classID < 0)
        Refuse(error, FormatString("Can't add component because class '%s' doesn't exist!", name));
    else
        Refuse(error, FormatString("Can't add component because '%s' is not derived from Component.", name));
    return nullptr;
}

void AddComponentsByName(Vantu::GameObject& gameObject, const char* firstName, ...)
{
    va_list names;
    va_start(names, firstName);
    AddComponentsByNameV(gameObject, firstName, names);
    va_end(names);
}

// The game object is activated before its components are added, so they join an active object.
// Components that cannot be added are logged and the object is still returned; null means that the
// object itself could not be produced.
Vantu::GameObject* CreateGameObject(const char* name, const char* componentName, ...)
{
    Vantu::GameObject* gameObject = NewGameObject(name, 0, false, true);
    if (!gameObject)
        return nullptr;
    va_list names;
    va_start(names, componentName);
    AddComponentsByNameV(*gameObject, componentName, names);
    va_end(names);
    return gameObject;
}

Vantu::GameObject* CreateGameObjectWithHideFlags(const char* name, int activate, uint32_t hideFlags,
                                                 const char* componentName, ...)
{
    // Only the value 1 activates the object; other non-zero values leave it inactive. The hide
    // flags are applied even when they are 0.
    Vantu::GameObject* gameObject = NewGameObject(name, hideFlags, true, activate == 1);
    if (!gameObject)
        return nullptr;
    va_list names;
    va_start(names, componentName);
    AddComponentsByNameV(*gameObject, componentName, names);
    va_end(names);
    return gameObject;
}
