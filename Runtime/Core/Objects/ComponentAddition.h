#pragma once
// Adding components to game objects, with every missing component they require, refused on
// conflicts, duplicates and abstract classes; creating game objects with a list of
// components. No component is created before the whole request has been accepted. An
// optional error text receives the reason of a refusal; without one refusals are silent.
// Main thread only.
#include <cstdint>
#include <string>

#include "Runtime/Core/Objects/ScriptingHostInterface.h"

namespace Vantu
{
class GameObject;
class Component;
} // namespace Vantu

// The requested component, or null. For class 114 (script components) scriptClass tells
// which script.
Vantu::Component* AddComponent(Vantu::GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                               std::string* error);
// By registered class name (a leading "VantuEngine." is ignored) or by script class name.
Vantu::Component* AddComponentByName(Vantu::GameObject& gameObject, const char* name, std::string* error);
// Each name of the null-terminated list in order; every failure is reported and the next
// name is still tried.
void AddComponentsByName(Vantu::GameObject& gameObject, const char* firstName, ...);
// A new active game object with the name and the components of the null-terminated list.
Vantu::GameObject* CreateGameObject(const char* name, const char* componentName, ...);
// The same with hide flags; activated only when activate is 1.
Vantu::GameObject* CreateGameObjectWithHideFlags(const char* name, int activate, uint32_t hideFlags,
                                                 const char* componentName, ...);
