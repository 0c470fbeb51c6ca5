#pragma once
// The physics module: the IPhysics and IRaycast interfaces through which the rest of the
// engine reaches 3D physics, created and registered when the physics manager's class
// initialises, and the message handlers of the physics classes.
#include "Runtime/Core/Utilities/ModuleInterfaces.h"

#include "Runtime/Rendering/Mesh/Mesh.h"

class PhysicsModule : public IPhysics
{
  public:
    void SetRigidbodyState(Object& rigidbody, const RigidbodyState& state) override;
    RigidbodyState GetRigidbodyState(Object& rigidbody) override;
    Vector3f GetRigidbodyVelocity(Object& rigidbody) override;
    Vector3f GetGravity() override;
    Platform::PhysicsKit::Mesh* CreateCollisionMesh(bool convex, const MemoryStream* stream) override;
    void ReleaseTriangleMesh(Platform::PhysicsKit::Mesh* mesh) override;
    void ReleaseConvexMesh(Platform::PhysicsKit::Mesh* mesh) override;
    void SetCapsuleHeight(Object& capsuleCollider, float height) override;
    ScriptingObject* ConvertCollision(const void* collisionReport) override;
    PPtr<PhysicMaterial> GetColliderMaterial(Object& collider) override;
    PPtr<Mesh> GetMeshColliderMesh(Object& meshCollider) override;
    bool CookMesh(Mesh* mesh, bool convex, const Matrix4x4f* matrix, uint32_t flags,
                  MemoryStream* stream) override;
    Platform::PhysicsKit::Mesh* CookAndCreateMesh(Mesh* mesh, bool convex, const Matrix4x4f* matrix,
                                                  uint32_t flags) override;
    MemoryStream* CookMeshToStream(Mesh* mesh, bool convex) override;
    void DeleteStream(MemoryStream* stream) override;
    void ReleaseHeightField(Platform::PhysicsKit::HeightField* field) override;
    Platform::PhysicsKit::HeightField*
    CreateHeightField(const Platform::PhysicsKit::HeightFieldDesc& desc) override;
    void UpdateSkinnedCloth(Object& cloth, void* positions, void* normals, void* tangents,
                            int stride) override;
};

void CreatePhysicsModule();
void ReleasePhysicsModule();
// The native handlers of the physics classes; part of the class initialisation (tests that
// rebuild the message tables register them again).
void RegisterPhysicsMessageHandlers();
