#include "Runtime/Core/Objects/ComponentAdditionInterface.h"

#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Utilities/FormatString.h"

namespace
{
ComponentAdditionInterface g_DefaultAddition;
ComponentAdditionInterface* g_Addition = &g_DefaultAddition;
} // namespace

Vantu::Component* ComponentAdditionInterface::AddComponent(Vantu::GameObject& gameObject, int32_t classID,
                                                           std::string* error)
{
    const char* className = Object::ClassIDToString(classID);
    if (!Object::IsDerivedFrom(classID, ClassID_Component))
    {
        if (error)
            *error =
                FormatString("Can't add component because '%s' is not derived from Component.", className);
        return nullptr;
    }
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (!object)
    {
        if (error)
            *error =
                FormatString("Can't add component because the component '%s' can't be produced.", className);
        return nullptr;
    }
    Vantu::Component* component = static_cast<Vantu::Component*>(object);
    component->Reset();
    gameObject.AddComponentInternal(component);
    component->Reset();
    component->ResetWithDependencies();
    component->AwakeAfterLoad(kAwakeAfterAddOrCopy);
    return component;
}

ComponentAdditionInterface& GetComponentAdditionInterface()
{
    return *g_Addition;
}

void SetComponentAdditionInterface(ComponentAdditionInterface* addition)
{
    g_Addition = addition ? addition : &g_DefaultAddition;
}
