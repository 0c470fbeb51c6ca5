#include "Runtime/Core/Objects/NamedObject.h"

#include <cstring>

NamedObject::~NamedObject()
{
    ReleaseName();
}

void NamedObject::ReleaseName()
{
    if (m_Name[0] != '\0')
        MemoryFree(m_Name, GetAllocationLabel());
    m_Name = const_cast<char*>("");
}

void NamedObject::SetName(const char* name)
{
    if (strcmp(name ? name : "", m_Name) == 0)
        return;
    AssignName(name);
}

void NamedObject::AssignName(const char* name)
{
    // Copied before the old name is released: the new text may be part of it.
    size_t length = name ? strlen(name) : 0;
    char* copy = nullptr;
    if (length > 0)
    {
        copy = static_cast<char*>(
            MemoryAllocateNoOptions(length + 1, GetAllocationLabel(), 16, __FILE__, __LINE__));
        if (!copy)
            return;
        memcpy(copy, name, length + 1);
    }
    ReleaseName();
    if (copy)
        m_Name = copy;
}

void RegisterClass_NamedObject()
{
    RegisterClassCallbacks(ClassID_NamedObject, &RegisterObjectClass<NamedObject>, nullptr, nullptr, nullptr);
}
