#include "Runtime/Core/Objects/PrimitiveSupportInterface.h"

#include "Runtime/Core/Objects/ComponentAddition.h"
#include "Runtime/Core/Objects/Object.h"

namespace
{
PrimitiveSupportInterface g_DefaultSupport;
PrimitiveSupportInterface* g_Support = nullptr;
} // namespace

void PrimitiveSupportInterface::AddPrimitiveComponent(Vantu::GameObject& gameObject, const char* className)
{
    // Classes that are not built yet are left out without a message: the primitive simply
    // comes out without them.
    if (Object::StringToClassID(className) == -1)
        return;
    AddComponentsByName(gameObject, className, nullptr);
}

PrimitiveSupportInterface& GetPrimitiveSupportInterface()
{
    return g_Support ? *g_Support : g_DefaultSupport;
}

void SetPrimitiveSupportInterface(PrimitiveSupportInterface* support)
{
    g_Support = support;
}
