#include "Runtime/Player/Utilities/CastToComponent.h"

#include "Runtime/Core/Objects/Component.h"

Vantu::Component* CastToComponent(Object* object)
{
    if (!object || !Object::IsDerivedFrom(object->GetClassID(), ClassID_Component))
        return nullptr;
    return static_cast<Vantu::Component*>(object);
}
