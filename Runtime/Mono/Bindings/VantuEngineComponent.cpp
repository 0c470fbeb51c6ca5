// Internal calls of VantuEngine.Component: the component's game object, its sibling
// components, its tag and messages to its game object's subtree.
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/Bindings/GameObjectBindingHelpers.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// VantuException "The component is not attached to any game object!" without one.
Vantu::GameObject& OwnerOf(MonoObject* self, const char* name)
{
    // Comes first so that the game object is not looked up from another thread. The name is the
    // managed method's, which each caller passes in.
    ThrowIfNotMainThread(name);
    // Gives a reference or raises, so the callers below need no test for a missing game object.
    return GetComponentGameObjectOrRaise(self);
}

// Asks for the exact class, as the camera, light, animation and rigidbody2D lookups do. The others
// ask for anything derived from the class they name. The choice decides which components are
// found, so keep it when copying one of these.
VANTU_BINDING MonoObject* Component_CUSTOM_InternalGetTransform(MonoObject* self)
{
    return ComponentOfExactClass(OwnerOf(self, "InternalGetTransform"), ClassID_Transform);
}

// Looks for a derived class as well, unlike its 2D counterpart just below, which wants the exact
// one.
VANTU_BINDING MonoObject* Component_CUSTOM_get_rigidbody(MonoObject* self)
{
    return ComponentDerivedFrom(OwnerOf(self, "get_rigidbody"), ClassID_Rigidbody);
}

VANTU_BINDING MonoObject* Component_CUSTOM_get_rigidbody2D(MonoObject* self)
{
    return ComponentOfExactClass(OwnerOf(self, "get_rigidbody2D"), ClassID_Rigidbody2D);
}

VANTU_BINDING MonoObject* Component_CUSTOM_get_camera(MonoObject* self)
{
    return ComponentOfExactClass(OwnerOf(self, "get_camera"), ClassID_Camera);
}

VANTU_BINDING MonoObject* Component_CUSTOM_get_light(MonoObject* self)
{
    return ComponentOfExactClass(OwnerOf(self, "get_light"), ClassID_Light);
}

VANTU_BINDING MonoObject* Component_CUSTOM_get_animation(MonoObject* self)
{
    return ComponentOfExactClass(OwnerOf(self, "get_animation"), ClassID_Animation);
}

// Renderer stands for a family here: the component found may be of any class derived from it.
VANTU_BINDING MonoObject* Component_CUSTOM_get_renderer(MonoObject* self)
{
    return ComponentDerivedFrom(OwnerOf(self, "get_renderer"), ClassID_Renderer);
}

// The property is called audio, but what it gives is the audio source, not a clip or a listener.
VANTU_BINDING MonoObject* Component_CUSTOM_get_audio(MonoObject* self)
{
    return ComponentDerivedFrom(OwnerOf(self, "get_audio"), ClassID_AudioSource);
}

// Searches for the 3D base class only; Collider2D is a separate class id with a lookup of its own.
VANTU_BINDING MonoObject* Component_CUSTOM_get_collider(MonoObject* self)
{
    return ComponentDerivedFrom(OwnerOf(self, "get_collider"), ClassID_Collider);
}

VANTU_BINDING MonoObject* Component_CUSTOM_get_collider2D(MonoObject* self)
{
    return ComponentDerivedFrom(OwnerOf(self, "get_collider2D"), ClassID_Collider2D);
}

// No exception for a component without a game object: null.
VANTU_BINDING MonoObject* Component_CUSTOM_InternalGetGameObject(MonoObject* self)
{
    // OwnerOf is not used because it would raise for a missing game object. The component itself
    // must still resolve, or this line raises.
    Vantu::Component& component =
        GetReceiverOrRaise<Vantu::Component>(self, ClassID_Component, "InternalGetGameObject");
    return GetScriptingWrapper(component.GetGameObject());
}

// The type arrives as a reflection object, so script classes can be asked for as well as engine
// ones; the fixed lookups above name a class id instead.
VANTU_BINDING MonoObject* Component_CUSTOM_GetComponent(MonoObject* self, MonoReflectionType* type)
{
    return GetComponentOfScriptingType(OwnerOf(self, "GetComponent"), type);
}

VANTU_BINDING MonoArray* Component_CUSTOM_GetComponentsWithCorrectReturnType(MonoObject* self,
                                                                             MonoReflectionType* type)
{
    // The owner is resolved before the query is set up, so a detached component raises and no
    // array is made.
    Vantu::GameObject& gameObject = OwnerOf(self, "GetComponentsWithCorrectReturnType");
    ComponentQueryFlags flags;
    // Both flags are needed: this one for the return type the method's name promises, the next so
    // that inactive components are not left out. Any other flag keeps its default.
    flags.typedResult = true;
    flags.includeInactive = true;
    return GetComponentsOfScriptingType(gameObject, type, flags);
}

// The tag belongs to the game object, not to the component, so all components of one object report
// the same tag.
VANTU_BINDING MonoString* Component_CUSTOM_get_tag(MonoObject* self)
{
    return TagNameOrRaise(OwnerOf(self, "get_tag"));
}

// Changes the tag of the whole game object: a script that sets it through one component sees it
// through every sibling too.
VANTU_BINDING void Component_CUSTOM_set_tag(MonoObject* self, MonoString* tag)
{
    SetTagOrRaise(OwnerOf(self, "set_tag"), tag);
}

VANTU_BINDING void Component_CUSTOM_BroadcastMessage(MonoObject* self, MonoString* methodName,
                                                     MonoObject* value, int32_t options)
{
    // The reach is what makes this a broadcast, taking the message to the game object's subtree.
    // The owner is resolved first, so a detached component raises before anything is sent.
    SendScriptMessage(OwnerOf(self, "BroadcastMessage"), methodName, value, ScriptMessageReach::kBroadcast);
}
} // namespace

// These entries are written out without a helper macro, so the class and method appear twice in
// each, in the identifier and in the string. Scripts find the function by the string, so a renamed
// managed method needs its string changed here; a new binding needs an entry of its own with an
// unused identifier.
VANTU_INTERNAL_CALL(VantuEngine_Component_InternalGetTransform, "VantuEngine.Component::InternalGetTransform",
                    Component_CUSTOM_InternalGetTransform)
VANTU_INTERNAL_CALL(VantuEngine_Component_get_rigidbody, "VantuEngine.Component::get_rigidbody",
                    Component_CUSTOM_get_rigidbody)
VANTU_INTERNAL_CALL(VantuEngine_Component_get_rigidbody2D, "VantuEngine.Component::get_rigidbody2D",
                    Component_CUSTOM_get_rigidbody2D)
VANTU_INTERNAL_CALL(VantuEngine_Component_get_camera, "VantuEngine.Component::get_camera",
                    Component_CUSTOM_get_camera)
VANTU_INTERNAL_CALL(VantuEngine_Component_get_light, "VantuEngine.Component::get_light",
                    Component_CUSTOM_get_light)
VANTU_INTERNAL_CALL(VantuEngine_Component_get_animation, "VantuEngine.Component::get_animation",
                    Component_CUSTOM_get_animation)
VANTU_INTERNAL_CALL(VantuEngine_Component_get_renderer, "VantuEngine.Component::get_renderer",
                    Component_CUSTOM_get_renderer)
VANTU_INTERNAL_CALL(VantuEngine_Component_get_audio, "VantuEngine.Component::get_audio",
                    Component_CUSTOM_get_audio)
VANTU_INTERNAL_CALL(VantuEngine_Component_get_collider, "VantuEngine.Component::get_collider",
                    Component_CUSTOM_get_collider)
VANTU_INTERNAL_CALL(VantuEngine_Component_get_collider2D, "VantuEngine.Component::get_collider2D",
                    Component_CUSTOM_get_collider2D)
VANTU_INTERNAL_CALL(VantuEngine_Component_InternalGetGameObject,
                    "VantuEngine.Component::InternalGetGameObject", Component_CUSTOM_InternalGetGameObject)
VANTU_INTERNAL_CALL(VantuEngine_Component_GetComponent, "VantuEngine.Component::GetComponent",
                    Component_CUSTOM_GetComponent)
VANTU_INTERNAL_CALL(VantuEngine_Component_GetComponentsWithCorrectReturnType,
                    "VantuEngine.Component::GetComponentsWithCorrectReturnType",
                    Component_CUSTOM_GetComponentsWithCorrectReturnType)
VANTU_INTERNAL_CALL(VantuEngine_Component_get_tag, "VantuEngine.Component::get_tag", Component_CUSTOM_get_tag)
VANTU_INTERNAL_CALL(VantuEngine_Component_set_tag, "VantuEngine.Component::set_tag", Component_CUSTOM_set_tag)
VANTU_INTERNAL_CALL(VantuEngine_Component_BroadcastMessage, "VantuEngine.Component::BroadcastMessage",
                    Component_CUSTOM_BroadcastMessage)
