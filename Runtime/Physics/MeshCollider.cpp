#include "Runtime/Physics/MeshCollider.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Player/Loading/UnusedAssetCollector.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace
{
// Bit 0 of a mesh shape's flags: spheres slide smoothly over the mesh's inner edges.
constexpr uint32_t kSmoothSphereCollisionsFlag = 1;
} // namespace

MeshCollider::~MeshCollider()
{
    // Our own release, not only the base's: the base's would leave a private cooked kit mesh
    // that nothing releases any more (unbounded memory over scaled colliders destroyed).
    MeshCollider::ReleaseShape();
    UnlinkFromMesh();
}

void MeshCollider::UnlinkFromMesh()
{
    m_MeshUserNode.RemoveFromList();
}

void MeshCollider::Reset()
{
    Super::Reset();
    // The flags first, so that a shape made from the filter's mesh is made with them.
    m_SmoothSphereCollisions = false;
    m_Convex = false;
    // An empty collider takes the mesh its game object draws. The filter is asked only when it
    // really is one (a program that registers another class under its ID gets no mesh).
    Vantu::GameObject* gameObject = GetGameObject();
    if (gameObject && m_Mesh.GetInstanceID() == 0)
    {
        Object* component = gameObject->QueryComponentDerivedFrom(ClassID_MeshFilter);
        if (MeshFilter* filter = dynamic_cast<MeshFilter*>(component))
        {
            PPtr<Mesh> mesh = filter->GetSharedMesh();
            if (!(mesh == m_Mesh))
            {
                m_Mesh = mesh;
                // Recorded difference: built only when the collider is enabled too, as for
                // `SetSharedMesh` below (a disabled collider would collide: a wrong result).
                if (IsLive())
                    CreateShape(nullptr);
            }
        }
    }
}

void MeshCollider::AwakeAfterLoad(int32_t awakeMode)
{
    if (m_Shape)
    {
        if (m_Convex != (Kit::GetKind(*m_Shape) == Kit::kShapeConvexMesh))
            CreateShape(nullptr);
        if (m_Shape && m_SmoothSphereCollisions != ((Kit::GetMeshFlags(*m_Shape) & kSmoothSphereCollisionsFlag) != 0))
            CreateShape(nullptr);
        if (m_Shape)
            SetSharedMesh(m_Mesh);
    }
    Super::AwakeAfterLoad(awakeMode);
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    if (mesh.GetInstanceID() == m_BuiltMeshID)
    {
        // Nothing is rebuilt for the mesh the shape was last made from, but the value is still
        // stored: after another mesh was set while the game object was inactive, setting this
        // one back would otherwise leave the other one stored (a wrong result), and activation
        // would build from it.
        m_Mesh = mesh;
        return;
    }
    m_Mesh = mesh;
    // Recorded difference: built only when the collider is enabled as well as its game object
    // active. A disabled collider has no shape everywhere else (enabling builds it); a shape made
    // here would make the disabled collider block rays and bodies (a wrong result).
    if (IsLive())
        CreateShape(nullptr);
}

void MeshCollider::CreateShape(Rigidbody* ignore)
{
    if (m_Shape)
        ReleaseShape();
    Mesh* mesh = m_Mesh;
    if (!mesh)
    {
        m_BuiltMeshID = 0;
        return;
    }
    m_BuiltMeshID = mesh->GetInstanceID();
    if (mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return;
    Transform* transform = GetComponentTransform(*this);
    Matrix4x4f scale;
    ScaleKind kind = transform ? transform->GetWorldScaleShearMatrix(scale) : kScaleKindNone;
    Kit::Mesh* kitMesh = nullptr;
    if (kind != kScaleKindNone || mesh->GetCollisionHolder().stale)
    {
        m_UsesSharedKitMesh = false;
        kitMesh = CreateCookedCollisionMesh(*mesh, m_Convex, scale, uint32_t(kind));
    }
    else
    {
        m_UsesSharedKitMesh = true;
        kitMesh =
            static_cast<Kit::Mesh*>(m_Convex ? mesh->GetCookedConvexMesh() : mesh->GetCookedTriangleMesh());
    }
    if (!kitMesh)
        return;
    mesh->AddUser(m_MeshUserNode);
    CreateShapeFromKitMesh(kitMesh, ignore);
    // A private cooked mesh the kit refused a shape for belongs to no shape, so no later
    // release would reach it: released here rather than kept for ever (unbounded memory).
    if (!m_Shape && !m_UsesSharedKitMesh)
        Kit::ReleaseMesh(kitMesh);
}

void MeshCollider::CreateShapeFromKitMesh(Kit::Mesh* kitMesh, Rigidbody* ignore)
{
    if (!kitMesh)
        return;
    Kit::ShapeDesc desc;
    desc.kind = m_Convex ? Kit::kShapeConvexMesh : Kit::kShapeTriangleMesh;
    desc.mesh = kitMesh;
    desc.meshFlags = m_SmoothSphereCollisions ? kSmoothSphereCollisionsFlag : 0;
    FinalizeCreate(desc, true, ignore);
}

void MeshCollider::ReleaseShape()
{
    UnlinkFromMesh();
    if (!m_Shape)
        return;
    Kit::Mesh* kitMesh = Kit::GetMesh(*m_Shape);
    Collider::ReleaseShape();
    // The kit keeps a released mesh until its last shape is gone; a private one is ours.
    if (!m_UsesSharedKitMesh)
        Kit::ReleaseMesh(kitMesh);
}

void MeshCollider::RecreateShape()
{
    if (!m_Shape)
        return;
    Kit::Mesh* kitMesh = Kit::GetMesh(*m_Shape);
    // Recorded difference: a shared kit mesh the mesh has since replaced (a mesh awoken after a
    // threaded load cooks its kit meshes anew and releases the old ones) is kept alive only by
    // this shape, so releasing the shape frees it and making the new shape from it would read
    // freed memory (a crash). The shape is then made anew from the mesh's current kit mesh.
    if (m_UsesSharedKitMesh && !IsCurrentSharedKitMesh(kitMesh))
    {
        CreateShape(nullptr);
        return;
    }
    // The shape goes, the kit mesh stays: no cooking for trigger, body or enable changes.
    Collider::ReleaseShape();
    CreateShapeFromKitMesh(kitMesh, nullptr);
    // A private cooked mesh left without a shape would never be released: with no shape,
    // `ReleaseShape` has no mesh to release (unbounded memory).
    if (!m_Shape && !m_UsesSharedKitMesh)
        Kit::ReleaseMesh(kitMesh);
}

bool MeshCollider::IsCurrentSharedKitMesh(const Kit::Mesh* kitMesh) const
{
    // The shape's mesh outlives it: the mesh's deletion releases every user's shape first.
    const Mesh* mesh = dynamic_cast<const Mesh*>(Object::IDToPointer(m_BuiltMeshID));
    if (!mesh)
        return false;
    const CollisionMeshHolder& holder = mesh->GetCollisionHolder();
    return kitMesh && (kitMesh == holder.triangleMesh || kitMesh == holder.convexMesh);
}

void MeshCollider::TransformChanged(uint32_t changeFlags)
{
    Collider::TransformChanged(changeFlags);
    if (!m_Shape)
    {
        if (IsLive())
            CreateShape(nullptr);
        return;
    }
    if (Rigidbody* body = GetAttachedRigidbody())
    {
        Transform* own = GetComponentTransform(*this);
        Transform* bodyTransform = GetComponentTransform(*body);
        Kit::Pose pose;
        if (own && bodyTransform && GetRelativePose(*own, *bodyTransform, pose))
            Kit::SetLocalPose(*m_Shape, pose);
        if (body->GetGameObject() != GetGameObject() || (changeFlags & Transform::kScaleChanged))
            UpdateAttachedRigidbodyMass();
    }
    else
    {
        SetStaticPoseFromTransform();
    }
    if (changeFlags & Transform::kScaleChanged)
        ScaleChanged();
}

void MeshCollider::OnMeshDeleted(Object* receiver, int32_t, MessageData&)
{
    static_cast<MeshCollider*>(receiver)->ReleaseShape();
}

namespace
{
void WalkMeshColliderReferences(Object& object, GenerateIDFunctor& marker)
{
    MeshCollider& collider = static_cast<MeshCollider&>(object);
    marker.MapInstanceID(collider.GetGameObjectInstanceID(), 0);
    marker.MapInstanceID(collider.GetSharedMaterial().GetInstanceID(), 0);
    marker.MapInstanceID(collider.GetSharedMesh().GetInstanceID(), 0);
}

void RegisterMeshColliderClass()
{
    RegisterObjectClass<MeshCollider>();
    RegisterObjectTransfers<MeshCollider>();
    RegisterUnusedAssetDirectWalk(ClassID_MeshCollider, &WalkMeshColliderReferences);
}
} // namespace

void RegisterClass_MeshCollider()
{
    RegisterClassCallbacks(ClassID_MeshCollider, &RegisterMeshColliderClass, nullptr, nullptr, nullptr);
}
