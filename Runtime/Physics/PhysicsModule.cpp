#include "Runtime/Physics/PhysicsModule.h"

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
PhysicsModule* g_PhysicsModule = nullptr;
} // namespace

void PhysicsModule::SetCapsuleHeight(Object& capsuleCollider, float height)
{
    if (capsuleCollider.IsDerivedFrom(ClassID_CapsuleCollider))
        static_cast<CapsuleCollider&>(capsuleCollider).SetHeight(height);
}

void CreatePhysicsModule()
{
    if (!g_PhysicsModule)
        g_PhysicsModule = new PhysicsModule();
    SetPhysicsModule(g_PhysicsModule);
}

void ReleasePhysicsModule()
{
    SetPhysicsModule(nullptr);
    delete g_PhysicsModule;
    g_PhysicsModule = nullptr;
}

void RegisterPhysicsMessageHandlers()
{
    RegisterMessageCallback(ClassID_Collider, kOnLayersChanged, &Collider::OnLayersChanged, kNoArgument);
    RegisterMessageCallback(ClassID_Collider, kForceRecreateCollider, &Collider::OnForceRecreate,
                            kNoArgument);
    RegisterMessageCallback(ClassID_Collider, kOnTransformChanged, &Collider::OnTransformChanged,
                            kIntArgument);
    RegisterMessageCallback(ClassID_Rigidbody, kOnTransformChanged, &Rigidbody::OnTransformChanged,
                            kIntArgument);
}
