#pragma once
// What game objects need of the component rules and of AddComponent. The default is the real
// thing (ComponentRules.h, ComponentAddition.h); tests may replace it.
#include <cstdint>
#include <string>

#include "Runtime/Core/Utilities/dynamic_array.h"

namespace Vantu
{
class GameObject;
class Component;
} // namespace Vantu

class ComponentAdditionInterface
{
  public:
    virtual ~ComponentAdditionInterface() = default;
    // The requested component, or null with the reason in error (when given).
    virtual Vantu::Component* AddComponent(Vantu::GameObject& gameObject, int32_t classID,
                                           std::string* error);
    // Appends the classes that a component of classID cannot live with.
    virtual void GetConflictingComponentClasses(int32_t classID, dynamic_array<int32_t>& classIDs);
};

// Never null.
ComponentAdditionInterface& GetComponentAdditionInterface();
// Null restores the default.
void SetComponentAdditionInterface(ComponentAdditionInterface* addition);
