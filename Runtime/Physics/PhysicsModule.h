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
    int32_t GetColliderMaterial(Object& collider) override;
    int32_t GetMeshColliderMesh(Object& meshCollider) override;
    void SetCapsuleHeight(Object& capsuleCollider, float height) override;
    ScriptingObject* ConvertCollision(const void* collisionReport) override;
    void UpdateSkinnedCloth(Object& cloth, void* positions, void* normals, void* tangents, int stride) override;
    Platform::PhysicsKit::HeightField* CreateHeightField(const Platform::PhysicsKit::HeightFieldDesc& desc) override;
    void ReleaseHeightField(Platform::PhysicsKit::HeightField* field) override;
};

// How meshes keep their shared collision meshes: cooked through the kit, unscaled.
class PhysicsMeshCooking : public MeshCookingInterface
{
  public:
    void* Cook(Mesh& mesh, int mode) override;
    void* Recook(void* cooked, int mode) override;
    void Release(void* cooked) override;
};

void CreatePhysicsModule();
void ReleasePhysicsModule();
// The native handlers of the physics classes; part of the class initialisation (tests that
// rebuild the message tables register them again).
void RegisterPhysicsMessageHandlers();
