#pragma once
// MeshCollider: a collider whose shape is a convex hull or a triangle mesh made from a Mesh.
// Unscaled colliders share the mesh's own cooked kit mesh; scaled ones cook a private copy
// with their scale and release it with their shape. A mesh that cannot be built gives no
// shape (and a log line from the build), never a half-built mesh. Shape attachment, static
// actors, trigger, material and layer are the Collider base's.
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Rendering/Mesh/Mesh.h"

class MeshCollider : public Collider
{
    VANTU_OBJECT_CLASS(MeshCollider, Collider)
  public:
    explicit MeshCollider(MemoryLabel label) : Collider(label) {}
    ~MeshCollider() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void Reset() override;
    void CreateShape(Rigidbody* ignore) override;
    void ScaleChanged() override { CreateShape(nullptr); }
    void ReleaseShape() override;
    void RecreateShape() override;
    void TransformChanged(uint32_t changeFlags) override;

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetSharedMesh(PPtr<Mesh> mesh);
    void SetConvex(bool convex) { m_Convex = convex; }
    bool GetConvex() const { return m_Convex; }
    void SetSmoothSphereCollisions(bool smooth) { m_SmoothSphereCollisions = smooth; }
    // A shape over the given kit mesh; nothing for null.
    void CreateShapeFromKitMesh(Kit::Mesh* kitMesh, Rigidbody* ignore);
    bool UsesSharedKitMesh() const { return m_UsesSharedKitMesh; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static void OnMeshDeleted(Object* receiver, int32_t, MessageData&);

  private:
    void UnlinkFromMesh();
    // Whether the mesh the shape was built from still holds this kit mesh as a shared one.
    bool IsCurrentSharedKitMesh(const Kit::Mesh* kitMesh) const;

    bool m_SmoothSphereCollisions = false;
    bool m_Convex = false;
    PPtr<Mesh> m_Mesh;
    bool m_UsesSharedKitMesh = false;
    int32_t m_BuiltMeshID = 0;
    // Membership in the user list of the mesh the shape was built from.
    ListNode<Object> m_MeshUserNode{this};
};

template <class TransferFunction> void MeshCollider::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Mesh, "m_Mesh");
        return;
    }
    transfer.Transfer(m_SmoothSphereCollisions, "m_SmoothSphereCollisions");
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}

void RegisterClass_MeshCollider();
