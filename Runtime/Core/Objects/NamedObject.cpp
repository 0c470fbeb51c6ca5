/*
 * Changes an object's stored name and registers the class.
 */
#include "Runtime/Core/Objects/NamedObject.h"

#include <cstring>

NamedObject::~NamedObject() = default;

void NamedObject::SetName(const char* name)
{
    // Null counts as empty on both sides, keeping strcmp valid.
    if (strcmp(name ? name : "", m_Name.c_str() ? m_Name.c_str() : "") == 0)
        return;
    m_Name.Assign(name, GetAllocationLabel());
}

void RegisterClass_NamedObject()
{
    RegisterClassCallbacks(ClassID_NamedObject, &RegisterObjectClass<NamedObject>, nullptr, nullptr, nullptr);
}
