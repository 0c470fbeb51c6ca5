#pragma once
// The scripting host's services on whole objects: named messages to the script components of
// a game object, its ancestors or its subtree; destroying objects from scripts; creating script
// objects (ScriptableObject) from code; finding a component by type name and all loaded
// objects of a managed type. Script components are reached through the scripting-host seam.
// Main thread only.
#include <cstdint>
#include <string>

#include "Runtime/Mono/MonoTypes.h"

class Object;
class Behaviour;
namespace Vantu
{
class GameObject;
}

// Every script component (class 114 exactly) with a managed instance and a method of that
// name is called with the argument (or none), in component order, while the game object is
// active in hierarchy. True when a receiver was found; a receiver that destroys the game
// object ends the send (true).
bool SendScriptMessageToGameObject(Vantu::GameObject& gameObject, const char* name, MonoObject* argument);
bool SendScriptMessageToGameObject(Vantu::GameObject& gameObject, const std::string& name,
                                   MonoObject* argument);
// The game object, then its children's subtrees depth first in child order.
bool BroadcastScriptMessage(Vantu::GameObject& gameObject, const char* name, MonoObject* argument);
bool BroadcastScriptMessage(Vantu::GameObject& gameObject, const std::string& name, MonoObject* argument);
// The game object, then each ancestor up to the root.
bool SendScriptMessageUpwards(Vantu::GameObject& gameObject, const char* name, MonoObject* argument);
bool SendScriptMessageUpwards(Vantu::GameObject& gameObject, const std::string& name, MonoObject* argument);

// Only while simulating. A delay of 0 or less disables the object's behaviours at once (for a
// game object also those of its direct children); the object is destroyed by a delayed call.
void DestroyObjectDelayed(int32_t instanceID, float delay);
// The object model's guarded immediate destruction; null does nothing.
void DestroyObjectImmediate(Object* object);

// A new script object of the type's class; its managed instance, or null.
MonoObject* CreateScriptableObjectFromType(MonoReflectionType* type);
// The managed constructor of a script object: a managed object the engine did not make gets
// a script object of its own (with a warning that it should have been made by the engine).
void CreateScriptableObjectForManagedObject(MonoObject* object);
// Reset, smart reset (the reset with dependencies) and awake with mode 4.
void ResetAndAwakeNewObject(Object& object);

// An engine component class of that name first (the first component derived from it), else a
// script class of that name: the managed instance of the first script whose class derives
// from it. Null when nothing matches.
MonoObject* GetComponentByTypeName(Vantu::GameObject& gameObject, const char* name);

enum FindObjectsMode
{
    kFindObjectsInScene = 1, // not from files, not hidden, active in hierarchy
    kFindObjectsAll = 2,     // every loaded object, hidden ones included
};
// The wrappers of the loaded objects of the type in ascending instance ID, as an array of the
// type; null (with an error) for a type that is not an engine object type.
MonoArray* FindAllObjectsOfType(MonoReflectionType* type, int32_t mode);

// The object when its class derives from Behaviour, else null.
Behaviour* CastToBehaviour(Object* object);
