#include "Runtime/Core/Objects/PrimitiveSupportInterface.h"

#include "Runtime/Core/Objects/ComponentAddition.h"
#include "Runtime/Core/Objects/Component.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"

namespace
{
PrimitiveSupportInterface g_DefaultSupport;
PrimitiveSupportInterface* g_Support = nullptr;
} // namespace

void PrimitiveSupportInterface::AddPrimitiveComponent(Vantu::GameObject& gameObject, const char* className)
{
    // A class this build lacks is reported by the addition and left out: the primitive comes
    // out without it.
    AddComponentsByName(gameObject, className, nullptr);
}

void PrimitiveSupportInterface::SetCapsuleColliderHeight(Vantu::Component& capsuleCollider, float height)
{
    // The capsule's class belongs to the physics module; without it there is nothing to set.
    if (IPhysics* physics = GetPhysicsModule())
        physics->SetCapsuleHeight(capsuleCollider, height);
}

PrimitiveSupportInterface& GetPrimitiveSupportInterface()
{
    return g_Support ? *g_Support : g_DefaultSupport;
}

void SetPrimitiveSupportInterface(PrimitiveSupportInterface* support)
{
    g_Support = support;
}
