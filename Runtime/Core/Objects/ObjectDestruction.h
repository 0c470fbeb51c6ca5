#pragma once
// Destroying objects: single objects, single components after the check that nothing on the
// game object depends on them, whole game-object hierarchies, and batches of objects deleted
// under one hold of the object-registry lock. Refusals are logged and leave everything alive.
// Main thread only.
#include <cstdint>
#include <string>

#include "Runtime/Core/Utilities/dynamic_array.h"

class Object;
namespace Vantu
{
class GameObject;
class Component;
} // namespace Vantu

// True when the component may leave its game object; false with the reason in error
// otherwise (the dependents are gathered in error, which is emptied on success).
bool CheckComponentRemovable(Vantu::Component& component, std::string& error);
// An object, a component or a game object with its hierarchy; forceDestroy skips the
// dependency check of components. A null object does nothing.
void DestroyObjectChecked(Object* object, bool forceDestroy);
// The game object, its components and all its descendants at once. A descendant that is
// being activated or deactivated is reported and survives, with its own subtree, as a root.
void DestroyGameObjectHierarchy(Vantu::GameObject& gameObject);
// The loaded objects with these IDs, in one batch; IDs that are not loaded are ignored.
void DestroyObjectsByInstanceID(const int32_t* instanceIDs, int count);
// How many objects have left the instance-ID map so far (any thread): code that kept instance
// IDs across calls that may destroy objects looks them up again only when this has changed.
uint32_t GetDestroyedObjectCount();
// Appends the IDs of the loaded game objects that are neither persistent nor marked with hide
// flag 4 (unsorted).
void CollectSceneGameObjectIDs(dynamic_array<int32_t>& instanceIDs);
// Reset, ResetWithDependencies and AwakeAfterLoad with mode 0.
void ResetAndAwake(Object& object);
