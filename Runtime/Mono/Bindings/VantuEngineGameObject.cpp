// Internal calls of VantuEngine.GameObject: creation, components, activation, layer, tags,
// messages and search by path and tag.
#include <string>

#include "Runtime/Animation/GameObjectClipSampling.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Core/Objects/ComponentAddition.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/GameObjectQueries.h"
#include "Runtime/Core/Objects/Primitives.h"
#include "Runtime/Core/Objects/ScriptingHostInterface.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/Bindings/AnimatorScriptInterface.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/Bindings/GameObjectBindingHelpers.h"
#include "Runtime/Mono/Bindings/GameObjectCreation.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingClassQueries.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingTypeRegistry.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// Component classes of other engines' content that this engine has no class for: their
// accessors always answer null.
constexpr int32_t kNetworkViewClassID = 148;
// These numbers stand in the accessor table where the other rows use a ClassID constant.
constexpr int32_t kGUITextureClassID = 131;
constexpr int32_t kParticleEmitterClassID = 88;

// Resolves the managed receiver for the instance calls below. It returns a reference, so callers
// do not test for null: a wrapper without a live game object raises, with the given method name in
// the report. The static calls have no receiver to resolve and do their own main thread check.
Vantu::GameObject& Receiver(MonoObject* self, const char* name)
{
    return GetReceiverOrRaise<Vantu::GameObject>(self, ClassID_GameObject, name);
}

// The add operation's refusal goes to the log as a plain message with the game object as
// context; the result is then null.
MonoObject* WrapperOfAddedComponent(Vantu::GameObject& gameObject, Vantu::Component* component,
                                    const std::string& error)
{
    if (!component)
    {
        // A refusal without a text stays silent, and the caller then sees nothing but the null
        // result.
        if (!error.empty())
            ReportLogMessage(error.c_str(), 0, "", 0, LogModeLog, gameObject.GetInstanceID(), 0);
        return nullptr;
    }
    return GetScriptingWrapper(component);
}

// The script asset of a script class, made on first use; also for the script classes it
// requires (the component rules add only scripts that have an asset). The depth bounds a
// requirement cycle.
void EnsureScriptsFor(MonoManager& manager, MonoClass* klass, MonoClass* monoBehaviour, int depth)
{
    // Ends the recursion at null and at engine classes, which need no script asset. The last
    // argument leaves interfaces out of the test, so just the chain of base classes counts.
    if (!klass || !mono_class_is_subclass_of(klass, monoBehaviour, false))
        return;
    // The lookup keeps it to one script asset per class: adding the same script again finds the
    // asset made the first time. It is registered before the required classes are visited, so a
    // cycle that comes back to this class does not make a second one.
    if (!manager.FindRuntimeScript(klass))
        manager.RegisterRuntimeScript(CreateMonoScriptForClass(klass));
    // The class being added has depth 0, so classes down to depth 8 still get their asset, but the
    // requirements of those at depth 8 are not followed. If A requires B and B requires A, the
    // calls run A at 0, B at 1, A at 2 and so on, and stop with A at 8.
    if (depth >= 8)
        return;
    // Each level of the recursion has its own list from the temporary allocator, so the nested
    // calls cannot disturb the one being walked here.
    dynamic_array<ScriptingClassPtr> required(kMemTempAlloc);
    GetScriptingHostInterface().GetRequiredComponents(ToScriptingClass(klass), required);
    for (ScriptingClassPtr type : required)
        EnsureScriptsFor(manager, ToMonoClass(type), monoBehaviour, depth + 1);
}

VANTU_BINDING MonoObject* GameObject_CUSTOM_CreatePrimitive(int32_t type)
{
    // The call is static, so there is no receiver whose lookup could refuse it; the thread check
    // has to be made explicitly and before any object is created.
    ThrowIfNotMainThread("CreatePrimitive");
    // The conversion to unsigned turns a negative type into a very large one, -1 becoming
    // 4294967295, so it cannot pass for one of the small valid numbers.
    return GetScriptingWrapper(CreatePrimitive(uint32_t(type)));
}

VANTU_BINDING MonoObject* GameObject_CUSTOM_GetComponent(MonoObject* self, MonoReflectionType* type)
{
    return GetComponentOfScriptingType(Receiver(self, "GetComponent"), type);
}

MonoObject* ComponentByName(Vantu::GameObject& gameObject, MonoString* type)
{
    // The local string has to outlive the lookup, which is given a pointer into it. The receiver
    // has been resolved by the caller at this point, so a bad one raises before the text is
    // converted.
    const std::string name = ScriptingStringToUTF8(type);
    return GetComponentByTypeName(gameObject, name.c_str());
}

VANTU_BINDING MonoObject* GameObject_CUSTOM_GetComponentByName(MonoObject* self, MonoString* type)
{
    return ComponentByName(Receiver(self, "GetComponentByName"), type);
}

// A player keeps no static flags.
VANTU_BINDING MonoBoolean GameObject_CUSTOM_get_isStatic(MonoObject* self)
{
    return ToBindingBool(Receiver(self, "get_isStatic").IsStatic());
}

VANTU_BINDING void GameObject_CUSTOM_set_isStatic(MonoObject* self, MonoBoolean value)
{
    Receiver(self, "set_isStatic").SetIsStatic(BindingBool(value));
}

VANTU_BINDING MonoBoolean GameObject_CUSTOM_get_isStaticBatchable(MonoObject* self)
{
    return ToBindingBool(Receiver(self, "get_isStaticBatchable").IsStaticBatchable());
}

// The four booleans are positional and share one type. Their order must match the managed
// declaration exactly, because a swap would still compile and would change which components are
// returned.
VANTU_BINDING MonoArray* GameObject_CUSTOM_GetComponentsInternal(MonoObject* self, MonoReflectionType* type,
                                                                 MonoBoolean typedResult,
                                                                 MonoBoolean recursive,
                                                                 MonoBoolean includeInactive,
                                                                 MonoBoolean towardParents)
{
    Vantu::GameObject& gameObject = Receiver(self, "GetComponentsInternal");
    // The arguments are moved into named fields straight away, so the query cannot confuse them.
    // All four are set here and none is left to its default.
    ComponentQueryFlags flags;
    flags.typedResult = BindingBool(typedResult);
    flags.recursive = BindingBool(recursive);
    flags.includeInactive = BindingBool(includeInactive);
    flags.towardParents = BindingBool(towardParents);
    return GetComponentsOfScriptingType(gameObject, type, flags);
}

// Makes one accessor from a table row. The property name serves twice: it completes the function's
// name and is the method name reported when the receiver is bad. The row for get_camera becomes
// GameObject_CUSTOM_get_camera, which calls ComponentOfExactClass with ClassID_Camera.
#define VANTU_GAMEOBJECT_ACCESSOR(property, query, classID)                                                  \
    VANTU_BINDING MonoObject* GameObject_CUSTOM_##property(MonoObject* self)                                 \
    {                                                                                                        \
        return query(Receiver(self, #property), classID);                                                    \
    }

// The second column decides what counts as a match. ComponentOfExactClass accepts just the class
// named, while ComponentDerivedFrom also accepts its subclasses. Rows for base classes such as
// Renderer and Collider need the second form, since what sits on a game object is normally one of
// their subclasses. The macro is undefined after the table, so new rows belong inside it.
VANTU_GAMEOBJECT_ACCESSOR(get_transform, ComponentOfExactClass, ClassID_Transform)
VANTU_GAMEOBJECT_ACCESSOR(get_rigidbody, ComponentDerivedFrom, ClassID_Rigidbody)
VANTU_GAMEOBJECT_ACCESSOR(get_rigidbody2D, ComponentOfExactClass, ClassID_Rigidbody2D)
VANTU_GAMEOBJECT_ACCESSOR(get_camera, ComponentOfExactClass, ClassID_Camera)
VANTU_GAMEOBJECT_ACCESSOR(get_light, ComponentOfExactClass, ClassID_Light)
VANTU_GAMEOBJECT_ACCESSOR(get_animation, ComponentOfExactClass, ClassID_Animation)
VANTU_GAMEOBJECT_ACCESSOR(get_constantForce, ComponentDerivedFrom, ClassID_ConstantForce)
VANTU_GAMEOBJECT_ACCESSOR(get_renderer, ComponentDerivedFrom, ClassID_Renderer)
VANTU_GAMEOBJECT_ACCESSOR(get_audio, ComponentDerivedFrom, ClassID_AudioSource)
VANTU_GAMEOBJECT_ACCESSOR(get_guiText, ComponentDerivedFrom, ClassID_GUIText)
VANTU_GAMEOBJECT_ACCESSOR(get_networkView, ComponentDerivedFrom, kNetworkViewClassID)
VANTU_GAMEOBJECT_ACCESSOR(get_guiElement, ComponentDerivedFrom, ClassID_GUIElement)
VANTU_GAMEOBJECT_ACCESSOR(get_guiTexture, ComponentDerivedFrom, kGUITextureClassID)
VANTU_GAMEOBJECT_ACCESSOR(get_collider, ComponentDerivedFrom, ClassID_Collider)
VANTU_GAMEOBJECT_ACCESSOR(get_collider2D, ComponentDerivedFrom, ClassID_Collider2D)
VANTU_GAMEOBJECT_ACCESSOR(get_hingeJoint, ComponentDerivedFrom, ClassID_HingeJoint)
VANTU_GAMEOBJECT_ACCESSOR(get_particleEmitter, ComponentDerivedFrom, kParticleEmitterClassID)
VANTU_GAMEOBJECT_ACCESSOR(get_particleSystem, ComponentDerivedFrom, ClassID_ParticleSystem)
#undef VANTU_GAMEOBJECT_ACCESSOR

VANTU_BINDING int32_t GameObject_CUSTOM_get_layer(MonoObject* self)
{
    return int32_t(Receiver(self, "get_layer").GetLayer());
}

// Outside 0 to 31 the game object logs the range error and keeps its layer.
VANTU_BINDING void GameObject_CUSTOM_set_layer(MonoObject* self, int32_t layer)
{
    Receiver(self, "set_layer").SetLayer(layer);
}

// Reads the state in the hierarchy, exactly as get_activeInHierarchy does, and not the flag that
// set_active writes. After setting true on an object below an inactive parent, this property can
// therefore still answer false.
VANTU_BINDING MonoBoolean GameObject_CUSTOM_get_active(MonoObject* self)
{
    return ToBindingBool(Receiver(self, "get_active").IsActiveInHierarchy());
}

// Does the same as SetActive below; the two differ in the method name reported for a bad receiver.
VANTU_BINDING void GameObject_CUSTOM_set_active(MonoObject* self, MonoBoolean value)
{
    Receiver(self, "set_active").SetActive(BindingBool(value));
}

VANTU_BINDING void GameObject_CUSTOM_SetActive(MonoObject* self, MonoBoolean value)
{
    Receiver(self, "SetActive").SetActive(BindingBool(value));
}

// The object's own flag, regardless of its parents. This is the value that matches what SetActive
// last stored.
VANTU_BINDING MonoBoolean GameObject_CUSTOM_get_activeSelf(MonoObject* self)
{
    return ToBindingBool(Receiver(self, "get_activeSelf").IsActive());
}

VANTU_BINDING MonoBoolean GameObject_CUSTOM_get_activeInHierarchy(MonoObject* self)
{
    return ToBindingBool(Receiver(self, "get_activeInHierarchy").IsActiveInHierarchy());
}

// Goes through a separate operation of the game object instead of SetActive, which sets the state
// on the receiver itself.
VANTU_BINDING void GameObject_CUSTOM_SetActiveRecursively(MonoObject* self, MonoBoolean value)
{
    Receiver(self, "SetActiveRecursively").SetActiveRecursively(BindingBool(value));
}

VANTU_BINDING MonoString* GameObject_CUSTOM_get_tag(MonoObject* self)
{
    return TagNameOrRaise(Receiver(self, "get_tag"));
}

VANTU_BINDING void GameObject_CUSTOM_set_tag(MonoObject* self, MonoString* tag)
{
    // Receiver is evaluated as an argument before SetTagOrRaise starts, so a dead game object is
    // reported ahead of an unknown tag.
    SetTagOrRaise(Receiver(self, "set_tag"), tag);
}

VANTU_BINDING MonoBoolean GameObject_CUSTOM_CompareTag(MonoObject* self, MonoString* tag)
{
    // Resolved in a statement of its own, because C++ does not fix the order in which the two
    // sides of the comparison below are evaluated. This way a bad receiver is always reported
    // before a bad tag.
    Vantu::GameObject& gameObject = Receiver(self, "CompareTag");
    // Tags are compared as numbers, not as text. The name must first be turned into its number, so
    // a name that has none raises instead of answering false.
    return ToBindingBool(TagNumberOrRaise(tag) == gameObject.GetTag());
}

VANTU_BINDING MonoObject* GameObject_CUSTOM_FindGameObjectWithTag(MonoString* tag)
{
    ThrowIfNotMainThread("FindGameObjectWithTag");
    // The tag name is translated before the search begins, so an unknown tag raises while a known
    // tag that no object carries is an ordinary search without a result.
    return GetScriptingWrapper(FindGameObjectWithTag(TagNumberOrRaise(tag)));
}

// A buffer per call rather than one kept for the process: the call stays reentrant and nothing
// is left to release at exit.
MonoArray* GameObjectsWithTag(uint32_t tag)
{
    dynamic_array<Vantu::GameObject*> found(kMemTempAlloc);
    FindGameObjectsWithTag(tag, found);
    MonoManager* manager = GetMonoManagerIfExists();
    MonoClass* gameObjectClass = manager ? manager->ClassIDToScriptingClass(ClassID_GameObject) : nullptr;
    // Without a manager or a managed GameObject class no typed array can be made, and the answer
    // is null. That differs from finding no object, which gives an array of length 0.
    if (!gameObjectClass)
        return nullptr;
    // The element class is GameObject, so the managed side receives a GameObject array and needs
    // no cast. The length is fixed by the native list, which is complete before the array is
    // allocated.
    MonoArray* result = mono_array_new(mono_domain_get(), gameObjectClass, found.size());
    // The references are stored with mono_array_setref, which informs the collector of the write.
    // A plain store into the array could hide a young wrapper from a generational collection.
    for (size_t i = 0; i < found.size(); ++i)
        mono_array_setref(result, i, GetScriptingWrapper(found[i]));
    return result;
}

VANTU_BINDING MonoArray* GameObject_CUSTOM_FindGameObjectsWithTag(MonoString* tag)
{
    ThrowIfNotMainThread("FindGameObjectsWithTag");
    // The argument is evaluated first, so an unknown tag raises before GameObjectsWithTag has
    // allocated its temporary list.
    return GameObjectsWithTag(TagNumberOrRaise(tag));
}

VANTU_BINDING void GameObject_CUSTOM_SendMessageUpwards(MonoObject* self, MonoString* methodName,
                                                        MonoObject* value, int32_t options)
{
    // The three message calls share one sender and differ in the reach they pass. This one goes
    // from the receiver up through its parents.
    SendScriptMessage(Receiver(self, "SendMessageUpwards"), methodName, value, ScriptMessageReach::kUpwards);
}

VANTU_BINDING void GameObject_CUSTOM_SendMessage(MonoObject* self, MonoString* methodName, MonoObject* value,
                                                 int32_t options)
{
    // Reaches the scripts of the receiver's own game object and no other.
    SendScriptMessage(Receiver(self, "SendMessage"), methodName, value, ScriptMessageReach::kGameObject);
}

VANTU_BINDING void GameObject_CUSTOM_BroadcastMessage(MonoObject* self, MonoString* methodName,
                                                      MonoObject* value, int32_t options)
{
    // The opposite direction to SendMessageUpwards: the receiver and the objects below it.
    SendScriptMessage(Receiver(self, "BroadcastMessage"), methodName, value, ScriptMessageReach::kBroadcast);
}


VANTU_BINDING MonoObject* GameObject_CUSTOM_AddComponent(MonoObject* self, MonoString* className)
{
    // Calls the overload for managed strings that is defined after the anonymous namespace. The
    // result is null if the component was refused, with the reason in the log.
    return AddComponentByName(Receiver(self, "AddComponent"), className);
}


VANTU_BINDING MonoObject* GameObject_CUSTOM_Internal_AddComponentWithType(MonoObject* self,
                                                                          MonoReflectionType* type)
{
    // The type form distinguishes script classes from engine classes by inheritance, whereas the
    // string form leaves it to the core operation to find the name.
    return AddComponentByType(Receiver(self, "Internal_AddComponentWithType"), type);
}


// The script's constructor has made the managed object already: it becomes the new object's wrapper.
VANTU_BINDING void GameObject_CUSTOM_Internal_CreateGameObject(MonoObject* managed, MonoString* name)
{
    // The managed object has no native counterpart yet, so it cannot go through Receiver like the
    // instance calls. The thread check is made here by hand, before the game object exists.
    ThrowIfNotMainThread("Internal_CreateGameObject");
    Vantu::GameObject* gameObject = CreateGameObjectWithName(name);
    // Both tests are needed: creation may give nothing to attach, and a null managed object cannot
    // become a wrapper. In the second case the new game object stays in existence without being
    // tied to the caller's object.
    if (gameObject && managed)
        AttachScriptingWrapper(managed, gameObject);
}

// Neither resolves its receiver.
void GameObject_CUSTOM_PlayAnimation(MonoObject* self, MonoObject* animation)
{
    ErrorString("gameObject.PlayAnimation(); is not supported anymore. Use animation.Stop();");
}

void GameObject_CUSTOM_StopAnimation(MonoObject* self)
{
    // The call has no effect beyond the logged error. As the receiver is not resolved, a wrapper
    // whose game object is gone gets this message too and no exception.
    ErrorString("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();");
}

// The clip's time wrapped by the clip's own wrap mode; an animator on the game object samples
// the clip itself (its interface then samples the game object as a whole), otherwise the clip's
// curves are written through the generic binding cache.
VANTU_BINDING void GameObject_CUSTOM_SampleAnimation(MonoObject* self, MonoObject* clipWrapper, float time)
{
    // Game object and clip are both resolved before anything is sampled, so a missing clip raises
    // and leaves the pose untouched. Both report the same method name.
    Vantu::GameObject& gameObject = Receiver(self, "SampleAnimation");
    AnimationClip& clip =
        GetReceiverOrRaise<AnimationClip>(clipWrapper, ClassID_AnimationClip, "SampleAnimation");
    // An animator alone does not settle the matter: SampleClip must also return true. If it
    // returns false, control falls through to the curve sampling below, just as it does for a game
    // object without an animator.
    if (Vantu::Component* animator = gameObject.QueryComponentDerivedFrom(ClassID_Animator))
        if (GetAnimatorScriptInterface().SampleClip(*animator, clip, time))
            return;
    // The time is passed on as given, together with the clip's wrap mode; it is not wrapped at
    // this point. A time past the end of the clip is therefore a valid argument.
    SampleAnimation(gameObject, clip, time, clip.m_WrapMode);
}

MonoObject* FindByPath(MonoString* path)
{
    const std::string text = ScriptingStringToUTF8(path);
    Transform* transform = FindGameObjectByPath(text.c_str());
    // The search works on transforms, so the game object is taken from the one found. A path that
    // matches nothing gives null, not an exception.
    return transform ? GetScriptingWrapper(transform->GetGameObject()) : nullptr;
}

VANTU_BINDING MonoObject* GameObject_CUSTOM_Find(MonoString* path)
{
    // Find is static, so it needs the explicit check. It comes before the path is converted and
    // the scene is searched.
    ThrowIfNotMainThread("Find");
    return FindByPath(path);
}
} // namespace

// The script-side form of the core operation of the same name (which takes the error text's
// destination): an overload of it.
MonoObject* AddComponentByName(Vantu::GameObject& gameObject, MonoString* className)
{
    const std::string name = ScriptingStringToUTF8(className);
    std::string error;
    // The three arguments select the core overload, which takes a C string and a place for the
    // error text. This function has two parameters, so the call does not come back to itself. The
    // name string stays alive until the call returns, as the core is given a pointer into it.
    Vantu::Component* component = ::AddComponentByName(gameObject, name.c_str(), &error);
    return WrapperOfAddedComponent(gameObject, component, error);
}

// A script class (derived from MonoBehaviour) as a script component with its script asset;
// any other type as the engine class of its name. A null or unknown type adds nothing.
MonoObject* AddComponentByType(Vantu::GameObject& gameObject, MonoReflectionType* type)
{
    MonoManager* manager = GetMonoManagerIfExists();
    // The condition covers both operands: the type registry is consulted only when there is a
    // manager and a type. Otherwise the class stays null and the next test ends the call.
    MonoClass* klass = manager && type ? manager->GetTypeRegistry().GetTypeFromReflectionType(type) : nullptr;
    // This exit is silent. It does not pass through WrapperOfAddedComponent, so no message reaches
    // the log, unlike a refusal by the add operation.
    if (!klass)
        return nullptr;
    MonoClass* monoBehaviour = manager->GetCommonClasses().monoBehaviour;
    std::string error;
    Vantu::Component* component = nullptr;
    // Scripts are told apart from engine types by inheritance and not by name. If the common
    // MonoBehaviour class is not available, every type takes the engine branch. There a type named
    // Rigidbody is looked up by that name, and the class ID found is what gets added.
    if (monoBehaviour && ScriptingClassIsSubclassOf(klass, monoBehaviour))
    {
        // Has to run before the add: the component rules accept a script only if it has an asset,
        // and that holds for the scripts it requires as well. Starting at depth 0 gives the
        // requirement chain its full length.
        EnsureScriptsFor(*manager, klass, monoBehaviour, 0);
        // Script components share the one native class ID of MonoBehaviour, so the managed class
        // is passed along to say which script is meant. The engine branch passes null in that
        // place.
        component = AddComponent(gameObject, ClassID_MonoBehaviour, ToScriptingClass(klass), &error);
    }
    else
    {
        // The engine class of the type's name only: a script that shares the name is not added.
        component =
            AddComponent(gameObject, Object::StringToClassID(GetScriptingClassName(klass)), nullptr, &error);
    }
    // Both branches end here, so a refused script and a refused engine component are logged in the
    // same way, with the game object as context.
    return WrapperOfAddedComponent(gameObject, component, error);
}

// A script's new game object, with a transform; a null name gives "New Game Object".
Vantu::GameObject* CreateGameObjectWithName(MonoString* name)
{
    // The default name replaces null only. An empty managed string is kept, and the game object
    // then has an empty name.
    const std::string text = name ? ScriptingStringToUTF8(name) : std::string("New Game Object");
    return CreateGameObject(text.c_str(), "Transform", nullptr);
}

// Each entry ties a managed method, written as namespace, class and method name, to its function.
// The text must match the managed declaration letter for letter. It has no parameter list, so
// overloads cannot be told apart by it; the lookups by type and by string are accordingly
// registered as GetComponent and GetComponentByName. A new binding above needs its own entry here
// before scripts can reach it.
VANTU_INTERNAL_CALL(VantuEngine_GameObject_CreatePrimitive, "VantuEngine.GameObject::CreatePrimitive",
                    GameObject_CUSTOM_CreatePrimitive)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_GetComponent, "VantuEngine.GameObject::GetComponent",
                    GameObject_CUSTOM_GetComponent)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_GetComponentByName, "VantuEngine.GameObject::GetComponentByName",
                    GameObject_CUSTOM_GetComponentByName)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_get_isStatic, "VantuEngine.GameObject::get_isStatic",
                    GameObject_CUSTOM_get_isStatic)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_set_isStatic, "VantuEngine.GameObject::set_isStatic",
                    GameObject_CUSTOM_set_isStatic)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_get_isStaticBatchable,
                    "VantuEngine.GameObject::get_isStaticBatchable", GameObject_CUSTOM_get_isStaticBatchable)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_GetComponentsInternal,
                    "VantuEngine.GameObject::GetComponentsInternal", GameObject_CUSTOM_GetComponentsInternal)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_get_transform, "VantuEngine.GameObject::get_transform",
                    GameObject_CUSTOM_get_transform)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_get_rigidbody, "VantuEngine.GameObject::get_rigidbody",
                    GameObject_CUSTOM_get_rigidbody)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_get_rigidbody2D, "VantuEngine.GameObject::get_rigidbody2D",
                    GameObject_CUSTOM_get_rigidbody2D)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_get_camera, "VantuEngine.GameObject::get_camera",
                    GameObject_CUSTOM_get_camera)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_get_light, "VantuEngine.GameObject::get_light",
                    GameObject_CUSTOM_get_light)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_get_animation, "VantuEngine.GameObject::get_animation",
                    GameObject_CUSTOM_get_animation)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_get_constantForce, "VantuEngine.GameObject::get_constantForce",
                    GameObject_CUSTOM_get_constantForce)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_get_renderer, "VantuEngine.GameObject::get_renderer",
                    GameObject_CUSTOM_get_renderer)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_get_audio, "VantuEngine.GameObject::get_audio",
                    GameObject_CUSTOM_get_audio)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_get_guiText, "VantuEngine.GameObject::get_guiText",
                    GameObject_CUSTOM_get_guiText)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_get_networkView, "VantuEngine.GameObject::get_networkView",
                    GameObject_CUSTOM_get_networkView)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_get_guiElement, "VantuEngine.GameObject::get_guiElement",
                    GameObject_CUSTOM_get_guiElement)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_get_guiTexture, "VantuEngine.GameObject::get_guiTexture",
                    GameObject_CUSTOM_get_guiTexture)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_get_collider, "VantuEngine.GameObject::get_collider",
                    GameObject_CUSTOM_get_collider)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_get_collider2D, "VantuEngine.GameObject::get_collider2D",
                    GameObject_CUSTOM_get_collider2D)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_get_hingeJoint, "VantuEngine.GameObject::get_hingeJoint",
                    GameObject_CUSTOM_get_hingeJoint)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_get_particleEmitter, "VantuEngine.GameObject::get_particleEmitter",
                    GameObject_CUSTOM_get_particleEmitter)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_get_particleSystem, "VantuEngine.GameObject::get_particleSystem",
                    GameObject_CUSTOM_get_particleSystem)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_get_layer, "VantuEngine.GameObject::get_layer",
                    GameObject_CUSTOM_get_layer)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_set_layer, "VantuEngine.GameObject::set_layer",
                    GameObject_CUSTOM_set_layer)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_get_active, "VantuEngine.GameObject::get_active",
                    GameObject_CUSTOM_get_active)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_set_active, "VantuEngine.GameObject::set_active",
                    GameObject_CUSTOM_set_active)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_SetActive, "VantuEngine.GameObject::SetActive",
                    GameObject_CUSTOM_SetActive)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_get_activeSelf, "VantuEngine.GameObject::get_activeSelf",
                    GameObject_CUSTOM_get_activeSelf)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_get_activeInHierarchy,
                    "VantuEngine.GameObject::get_activeInHierarchy", GameObject_CUSTOM_get_activeInHierarchy)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_SetActiveRecursively,
                    "VantuEngine.GameObject::SetActiveRecursively", GameObject_CUSTOM_SetActiveRecursively)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_get_tag, "VantuEngine.GameObject::get_tag",
                    GameObject_CUSTOM_get_tag)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_set_tag, "VantuEngine.GameObject::set_tag",
                    GameObject_CUSTOM_set_tag)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_CompareTag, "VantuEngine.GameObject::CompareTag",
                    GameObject_CUSTOM_CompareTag)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_FindGameObjectWithTag,
                    "VantuEngine.GameObject::FindGameObjectWithTag", GameObject_CUSTOM_FindGameObjectWithTag)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_FindGameObjectsWithTag,
                    "VantuEngine.GameObject::FindGameObjectsWithTag",
                    GameObject_CUSTOM_FindGameObjectsWithTag)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_SendMessageUpwards, "VantuEngine.GameObject::SendMessageUpwards",
                    GameObject_CUSTOM_SendMessageUpwards)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_SendMessage, "VantuEngine.GameObject::SendMessage",
                    GameObject_CUSTOM_SendMessage)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_BroadcastMessage, "VantuEngine.GameObject::BroadcastMessage",
                    GameObject_CUSTOM_BroadcastMessage)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_AddComponent, "VantuEngine.GameObject::AddComponent",
                    GameObject_CUSTOM_AddComponent)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_Internal_AddComponentWithType,
                    "VantuEngine.GameObject::Internal_AddComponentWithType",
                    GameObject_CUSTOM_Internal_AddComponentWithType)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_Internal_CreateGameObject,
                    "VantuEngine.GameObject::Internal_CreateGameObject",
                    GameObject_CUSTOM_Internal_CreateGameObject)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_PlayAnimation, "VantuEngine.GameObject::PlayAnimation",
                    GameObject_CUSTOM_PlayAnimation)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_StopAnimation, "VantuEngine.GameObject::StopAnimation",
                    GameObject_CUSTOM_StopAnimation)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_SampleAnimation, "VantuEngine.GameObject::SampleAnimation",
                    GameObject_CUSTOM_SampleAnimation)
VANTU_INTERNAL_CALL(VantuEngine_GameObject_Find, "VantuEngine.GameObject::Find", GameObject_CUSTOM_Find)
