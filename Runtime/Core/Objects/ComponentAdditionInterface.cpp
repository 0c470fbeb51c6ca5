#include "Runtime/Core/Objects/ComponentAdditionInterface.h"

#include "Runtime/Core/Objects/ComponentAddition.h"
#include "Runtime/Core/Objects/ComponentRules.h"

namespace
{
ComponentAdditionInterface g_DefaultAddition;
ComponentAdditionInterface* g_Addition = &g_DefaultAddition;
} // namespace

Vantu::Component* ComponentAdditionInterface::AddComponent(Vantu::GameObject& gameObject, int32_t classID,
                                                           std::string* error)
{
    return ::AddComponent(gameObject, classID, nullptr, error);
}

void ComponentAdditionInterface::GetConflictingComponentClasses(int32_t classID,
                                                                dynamic_array<int32_t>& classIDs)
{
    for (int32_t conflicting : ::GetConflictingComponentClasses(classID))
        classIDs.push_back(conflicting);
}

ComponentAdditionInterface& GetComponentAdditionInterface()
{
    return *g_Addition;
}

void SetComponentAdditionInterface(ComponentAdditionInterface* addition)
{
    g_Addition = addition ? addition : &g_DefaultAddition;
}
