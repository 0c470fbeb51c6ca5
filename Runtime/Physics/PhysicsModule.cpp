/*
 * Forwards the engine's calls for 3D physics to the rigidbody, collider, cloth, cooking and kit
 * functions that do the work. Callers hand over plain Object references, so methods that need a
 * certain class test the class ID first and then cast; an object of another class gives a default
 * result or no action. The module has no fields of its own. CreatePhysicsModule makes one instance
 * and publishes it through SetPhysicsModule, and ReleasePhysicsModule withdraws and deletes it.
 * Engine messages take a separate way in: RegisterPhysicsMessageHandlers binds them directly to
 * methods of the physics classes.
 */
#include "Runtime/Physics/PhysicsModule.h"

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Physics/CollisionReports.h"
#include "Runtime/Physics/ManagedCollision.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SkinnedCloth.h"

namespace
{
// The one instance, owned here. Null means not created yet or already released, and both free
// functions at the end of the file rely on that.
PhysicsModule* g_PhysicsModule = nullptr;
} // namespace

void PhysicsModule::SetRigidbodyState(Object& rigidbody, const RigidbodyState& state)
{
    // The static_cast that follows does no check at run time, so this test has to come first; on a
    // foreign object the cast would treat unrelated memory as a Rigidbody.
    if (!rigidbody.IsDerivedFrom(ClassID_Rigidbody))
        return;
    Rigidbody& body = static_cast<Rigidbody&>(rigidbody);
    body.SetPosition(state.position);
    body.SetRotation(state.rotation);
    body.SetVelocity(state.velocity);
    body.SetAngularVelocity(state.angularVelocity);
}

// Returns a default-constructed state when the object is no Rigidbody or has no actor, so a caller
// cannot tell these cases from a body that really holds the default values.
RigidbodyState PhysicsModule::GetRigidbodyState(Object& rigidbody)
{
    RigidbodyState state;
    if (!rigidbody.IsDerivedFrom(ClassID_Rigidbody))
        return state;
    const Rigidbody& body = static_cast<const Rigidbody&>(rigidbody);
    // The getters below are reached only with an actor present; a body without one reports the
    // default state instead.
    if (!body.GetActor())
        return state;
    state.position = body.GetPosition();
    state.rotation = body.GetRotation();
    state.velocity = body.GetVelocity();
    state.angularVelocity = body.GetAngularVelocity();
    return state;
}

Vector3f PhysicsModule::GetRigidbodyVelocity(Object& rigidbody)
{
    if (!rigidbody.IsDerivedFrom(ClassID_Rigidbody))
        return Vector3f(0, 0, 0);
    return static_cast<const Rigidbody&>(rigidbody).GetVelocity();
}

Vector3f PhysicsModule::GetGravity()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // Gravity reads as zero while there is no physics manager, so callers need no check of their
    // own.
    return manager ? manager->GetGravity() : Vector3f(0, 0, 0);
}

// A null stream gives a null mesh, so the caller has to test the result before using it.
Kit::Mesh* PhysicsModule::CreateCollisionMesh(bool convex, const MemoryStream* stream)
{
    return stream ? CreateCollisionMeshFromStream(convex, *stream) : nullptr;
}

// The kit keeps one kind of mesh for both; the two rows stay so that callers say which.
void PhysicsModule::ReleaseTriangleMesh(Kit::Mesh* mesh)
{
    Kit::ReleaseMesh(mesh);
}

void PhysicsModule::ReleaseConvexMesh(Kit::Mesh* mesh)
{
    Kit::ReleaseMesh(mesh);
}

// Writes the cooked data into the caller's stream and returns whether that worked. A null mesh or
// stream counts as failure, while a null matrix is allowed and becomes a default-constructed
// Matrix4x4f.
bool PhysicsModule::CookMesh(Mesh* mesh, bool convex, const Matrix4x4f* matrix, uint32_t flags,
                             MemoryStream* stream)
{
    if (!mesh || !stream)
        return false;
    return CookCollisionMesh(*mesh, convex, matrix ? *matrix : Matrix4x4f(), flags, *stream);
}

Kit::Mesh* PhysicsModule::CookAndCreateMesh(Mesh* mesh, bool convex, const Matrix4x4f* matrix, uint32_t flags)
{
    return mesh ? CreateCookedCollisionMesh(*mesh, convex, matrix ? *matrix : Matrix4x4f(), flags) : nullptr;
}

// The stream comes back as a raw pointer, null for a null mesh; DeleteStream is the matching way
// to dispose of it.
MemoryStream* PhysicsModule::CookMeshToStream(Mesh* mesh, bool convex)
{
    return mesh ? CookCollisionMeshToStream(*mesh, convex) : nullptr;
}

void PhysicsModule::DeleteStream(MemoryStream* stream)
{
    // Deleting null does nothing, so the null result of CookMeshToStream can be passed in without
    // a test.
    delete stream;
}

PPtr<PhysicMaterial> PhysicsModule::GetColliderMaterial(Object& collider)
{
    if (!collider.IsDerivedFrom(ClassID_Collider))
        return PPtr<PhysicMaterial>();
    return static_cast<const Collider&>(collider).GetSharedMaterial();
}

PPtr<Mesh> PhysicsModule::GetMeshColliderMesh(Object& meshCollider)
{
    if (!meshCollider.IsDerivedFrom(ClassID_MeshCollider))
        return PPtr<Mesh>();
    return static_cast<const MeshCollider&>(meshCollider).GetSharedMesh();
}

void PhysicsModule::SetCapsuleHeight(Object& capsuleCollider, float height)
{
    if (capsuleCollider.IsDerivedFrom(ClassID_CapsuleCollider))
        static_cast<CapsuleCollider&>(capsuleCollider).SetHeight(height);
}

// The pointer is cast and dereferenced unchecked: it must be non-null and point to a
// CollisionReport, since void* lets the compiler accept anything.
ScriptingObject* PhysicsModule::ConvertCollision(const void* collisionReport)
{
    return ToScriptingObject(
        ConvertCollisionToManaged(*static_cast<const CollisionReport*>(collisionReport)));
}

// The arrays are untyped and walked by the caller's stride, so they have to match what
// SetSkinnedVertices expects; nothing is checked here but the class of the cloth.
void PhysicsModule::UpdateSkinnedCloth(Object& cloth, void* positions, void* normals, void* tangents,
                                       int stride)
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

// Repeated calls keep the first instance and merely publish it again, so pointers already handed
// out stay valid.
void CreatePhysicsModule()
{
    if (!g_PhysicsModule)
        g_PhysicsModule = new PhysicsModule();
    SetPhysicsModule(g_PhysicsModule);
}

void ReleasePhysicsModule()
{
    // Withdrawn before the delete, so that the registered pointer never refers to a destroyed
    // module. Clearing the global afterwards lets CreatePhysicsModule build a new one, and makes a
    // second release harmless.
    SetPhysicsModule(nullptr);
    delete g_PhysicsModule;
    g_PhysicsModule = nullptr;
}

// Each row ties a class and a message to a member function and names the argument the message
// carries. That last value has to agree with the handler's parameter: the transform handlers take
// the change flags as an integer, the animator handlers take root motion.
void RegisterPhysicsMessageHandlers()
{
    RegisterMessageCallback(ClassID_Collider, kOnLayersChanged, &Collider::OnLayersChanged, kNoArgument);
    RegisterMessageCallback(ClassID_Collider, kForceRecreateCollider, &Collider::OnForceRecreate,
                            kNoArgument);
    RegisterMessageCallback(ClassID_Collider, kOnTransformChanged, &Collider::OnTransformChanged,
                            kIntArgument);
    // Registered for MeshCollider alone, as the other collider classes here hold no mesh; the
    // argument is an object of class Mesh.
    RegisterMessageCallback(ClassID_MeshCollider, kOnDidModifyMeshDelete, &MeshCollider::OnMeshDeleted,
                            ClassID_Mesh);
    RegisterMessageCallback(ClassID_Rigidbody, kOnTransformChanged, &Rigidbody::OnTransformChanged,
                            kIntArgument);
    RegisterMessageCallback(ClassID_Rigidbody, kOnAnimatorMoveBuiltin, &Rigidbody::OnAnimatorMove,
                            kRootMotionArgument);
    RegisterMessageCallback(ClassID_CharacterController, kOnAnimatorMoveBuiltin,
                            &CharacterController::OnAnimatorMove, kRootMotionArgument);
}
