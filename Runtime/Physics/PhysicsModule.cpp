#include "Runtime/Physics/PhysicsModule.h"

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Physics/CollisionReports.h"
#include "Runtime/Physics/ManagedCollision.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SkinnedCloth.h"

namespace
{
PhysicsModule* g_PhysicsModule = nullptr;
PhysicsMeshCooking g_MeshCooking;
} // namespace

void* PhysicsMeshCooking::Cook(Mesh& mesh, int mode)
{
    return CreateCookedCollisionMesh(mesh, mode == 1, Matrix4x4f(), 0);
}

void* PhysicsMeshCooking::Recook(void* cooked, int mode)
{
    return cooked ? Kit::DuplicateMesh(*static_cast<Kit::Mesh*>(cooked)) : nullptr;
}

void PhysicsMeshCooking::Release(void* cooked)
{
    Kit::ReleaseMesh(static_cast<Kit::Mesh*>(cooked));
}

void PhysicsModule::SetCapsuleHeight(Object& capsuleCollider, float height)
{
    if (capsuleCollider.IsDerivedFrom(ClassID_CapsuleCollider))
        static_cast<CapsuleCollider&>(capsuleCollider).SetHeight(height);
}

ScriptingObject* PhysicsModule::ConvertCollision(const void* collisionReport)
{
    return ToScriptingObject(
        ConvertCollisionToManaged(*static_cast<const CollisionReport*>(collisionReport)));
}

void PhysicsModule::UpdateSkinnedCloth(Object& cloth, void* positions, void* normals, void* tangents, int stride)
{
    if (cloth.IsDerivedFrom(ClassID_SkinnedCloth))
        static_cast<SkinnedCloth&>(cloth).SetSkinnedVertices(positions, normals, tangents, stride);
}

Kit::HeightField* PhysicsModule::CreateHeightField(const Kit::HeightFieldDesc& desc)
{
    return Kit::CreateHeightField(desc);
}

void PhysicsModule::ReleaseHeightField(Kit::HeightField* field)
{
    Kit::ReleaseHeightField(field);
}

void CreatePhysicsModule()
{
    if (!g_PhysicsModule)
        g_PhysicsModule = new PhysicsModule();
    SetPhysicsModule(g_PhysicsModule);
    SetMeshCookingInterface(&g_MeshCooking);
}

void ReleasePhysicsModule()
{
    SetPhysicsModule(nullptr);
    SetMeshCookingInterface(nullptr);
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
    RegisterMessageCallback(ClassID_MeshCollider, kOnDidModifyMeshDelete, &MeshCollider::OnMeshDeleted,
                            ClassID_Mesh);
    RegisterMessageCallback(ClassID_Rigidbody, kOnTransformChanged, &Rigidbody::OnTransformChanged,
                            kIntArgument);
}
