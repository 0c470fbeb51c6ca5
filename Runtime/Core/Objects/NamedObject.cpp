#include "Runtime/Core/Objects/NamedObject.h"

#include <cstring>

NamedObject::~NamedObject() = default;

void NamedObject::SetName(const char* name)
{
    if (strcmp(name ? name : "", GetName()) == 0)
        return;
    m_Name.Assign(name, GetAllocationLabel());
}

void RegisterClass_NamedObject()
{
    RegisterClassCallbacks(ClassID_NamedObject, &RegisterObjectClass<NamedObject>, nullptr, nullptr, nullptr);
}
