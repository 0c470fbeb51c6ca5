#pragma once
// The operations behind a script's `new GameObject(name)` and `AddComponent`, callable from
// any binding that creates game objects or adds components for a script.
#include "Runtime/Mono/MonoTypes.h"

namespace Vantu
{
class GameObject;
}

// A new game object with a transform; a null name gives "New Game Object".
Vantu::GameObject* CreateGameObjectWithName(MonoString* name);
// The component of that class name added to the game object, as its script wrapper; a refusal
// goes to the log with the game object as context and the result is null.
MonoObject* AddComponentByName(Vantu::GameObject& gameObject, MonoString* className);
// A script class (derived from MonoBehaviour) as a script component with its script asset, any
// other type as the engine class of its name; a null or unknown type adds nothing.
MonoObject* AddComponentByType(Vantu::GameObject& gameObject, MonoReflectionType* type);
