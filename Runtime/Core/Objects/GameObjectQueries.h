#pragma once
// Queries over game objects and their components: a message to every active game object,
// game objects by tag, the main camera, components by class or script in a game object, its
// children or its parents, the text that describes an object, and a tag or a shader property ID
// from a script's text.
// Nothing matching gives null or leaves the output unchanged. Main thread only.
#include <cstdint>
#include <string>

#include "Runtime/Core/Objects/ScriptingHostInterface.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

class Object;
class Behaviour;
struct MessageIdentifier;
struct MessageData;
namespace Vantu
{
class GameObject;
class Component;
} // namespace Vantu

// Every game object active in hierarchy when the call starts, in ascending instance ID, that
// is still alive and active at its turn (receivers may destroy, deactivate or create game
// objects; new ones receive nothing).
void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, MessageData& data);

// From the list of active tagged game objects, in list order; tag 0 finds nothing.
Vantu::GameObject* FindGameObjectWithTag(uint32_t tag);
void FindGameObjectsWithTag(uint32_t tag, dynamic_array<Vantu::GameObject*>& gameObjects);
// Among the active game objects tagged "MainCamera" (tag 5), the first whose first camera
// component is enabled; null when there is none (and always while no camera class exists).
Behaviour* FindMainCamera();

// GameObject::GetComponentByClassOrScript and GameObject::GetComponentInParents are members
// of the game object (GameObject.h); their bodies are here with the other queries.
// Pre-order: a game object's own components before its children's, children in order. A game
// object contributes only when includeInactive is set or it is active in hierarchy.
void GetComponentsInChildren(Vantu::GameObject& gameObject, bool includeInactive, int32_t classID,
                             dynamic_array<Vantu::Component*>& components);
void GetComponentsInChildrenAll(Vantu::GameObject& gameObject, int32_t classID,
                                dynamic_array<Vantu::Component*>& components);
// From the game object up through its parents: the first component of exactly classID. Null
// without a Transform.
Vantu::Component* GetComponentInParentsExact(Vantu::GameObject& gameObject, int32_t classID);

// "null", or "<name> (<type>)": a script's full class name, else "VantuEngine.<class name>".
std::string GetObjectDescription(Object* object);
// The tag number of a script's string, as the tag bindings use it; an undefined name (or null)
// raises the script exception "Tag: <name> is not defined!" with the whole name (and gives 0
// when the raise returns, as the default host's does).
uint32_t TagFromScriptString(ScriptingObjectPtr name);

// The shader property name table: name to property ID. The shader system installs it; null
// removes it.
typedef int32_t ShaderPropertyNameToID(const char* name);
void SetShaderPropertyNameToID(ShaderPropertyNameToID* map);
// The shader property ID of a script string: -1 for a null string, or while no name table is
// installed. Names of at most 255 ASCII units are mapped from a copy on the stack, others
// through their UTF-8 text.
int32_t PropertyIDFromScriptString(ScriptingObjectPtr name);
