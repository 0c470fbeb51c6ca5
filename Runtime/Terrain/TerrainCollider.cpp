/*
 * Gives a terrain its collision: one height-field shape plus, while the simulation runs, a capsule
 * for each tree whose prefab has one. CreateShape starts by releasing what exists, then builds the
 * height field, joins the heightmap's collider list and adds the trees. ReleaseShape undoes these
 * steps, and is also reached from the destructor and from the message sent when the terrain data
 * is about to be destroyed. The pose follows the transform's position but not its rotation, by a
 * different route when a rigidbody is attached.
 */
#include "Runtime/Terrain/TerrainCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Physics/CollisionReports.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Terrain/TerrainManager.h"

TerrainCollider::~TerrainCollider()
{
    // Has to run here: once this destructor has finished, a virtual call from the base class no
    // longer reaches this override, and the tree actors and the heightmap's link to this collider
    // would be left behind.
    TerrainCollider::ReleaseShape();
}

void TerrainCollider::SetTerrainData(PPtr<TerrainData> data)
{
    // While the collider is not live the new data is just stored; a later CreateShape reads it.
    m_TerrainData = data;
    if (IsLive())
        CreateShape(nullptr);
}

void TerrainCollider::CreateShape(Rigidbody* ignore)
{
    ReleaseShape();
    TerrainData* data = m_TerrainData;
    ITerrainManager* terrains = GetTerrainManager();
    // The old shape is already released at this point, so a collider without terrain data ends up
    // with no shape at all.
    if (!data || !terrains)
        return;
    Heightmap& heightmap = data->GetHeightmap();
    Kit::HeightField* field = terrains->GetHeightField(heightmap);
    if (!field)
        return;
    const Vector3f& scale = heightmap.GetScale();
    const int materialIndex = terrains->GetDefaultMaterialIndex(heightmap);
    Kit::ShapeDesc desc;
    desc.kind = Kit::kShapeHeightField;
    desc.flags = 0x120008;
    desc.heightField = field;
    // The height field holds integer heights; with this factor a stored 32766 comes out as
    // scale.y.
    desc.heightScale = scale.y / 32766.0f;
    desc.rowScale = scale.x;
    desc.columnScale = scale.z;
    desc.materialIndexHighBits = uint16_t(materialIndex >> 7);
    desc.holeMaterial = 1;
    desc.meshFlags = 1;
    // The kit applies one material per shape: the grid's own.
    desc.materialIndex = uint16_t(materialIndex);
    FinalizeCreate(desc, false, ignore);
    // Joining the list only after the shape exists keeps a failed collider out of it. ReleaseShape
    // relies on m_LinkedHeightmap being set exactly when this collider was added.
    if (!m_Shape)
        return;
    heightmap.AddCollider(this);
    m_LinkedHeightmap = &heightmap;
    if (m_CreateTreeColliders && IsSimulationRunning())
        CreateTreeColliders(*data);
}

// Makes one actor with one capsule for each usable tree. Trees with a prototype index out of
// range, no prefab or no capsule collider are skipped. Expects m_TreeShapes to be empty, as it is
// after the ReleaseShape at the start of CreateShape.
void TerrainCollider::CreateTreeColliders(TerrainData& data)
{
    Kit::Scene* scene = GetDynamicsScene();
    Vantu::GameObject* gameObject = GetGameObject();
    Transform* transform = GetComponentTransform(*this);
    ITerrainManager* terrains = GetTerrainManager();
    if (!scene || !gameObject || !transform || !terrains)
        return;
    const Vector3f position = transform->GetPosition();
    const Vector3f size = terrains->GetTerrainSize(data.GetHeightmap());
    const uint32_t messages = gameObject->GetSupportedMessages();
    // Bit 1 wins over bit 2: messages 3 gives group 2, messages 2 gives group 1, and neither bit
    // gives 0.
    const int actorGroup = (messages & 1) ? 2 : (messages & 2) ? 1 : 0;
    const TreeInstanceStore& trees = data.GetTreeDatabase();
    for (const TreeInstance& tree : trees.instances)
    {
        if (tree.index < 0 || size_t(tree.index) >= trees.prototypes.size())
            continue;
        Vantu::GameObject* prefab = trees.prototypes[size_t(tree.index)].prefab;
        if (!prefab)
            continue;
        Object* component = prefab->QueryComponentDerivedFrom(ClassID_CapsuleCollider);
        if (!component)
            continue;
        CapsuleCollider& capsule = *static_cast<CapsuleCollider*>(component);
        const float w = tree.widthScale, h = tree.heightScale;
        const float r = capsule.GetRadius(), l = capsule.GetHeight();
        Kit::ShapeDesc desc;
        desc.kind = Kit::kShapeCapsule;
        desc.radius = std::max(kMinimumKitSize, std::fabs(w) * r);
        // The kit's height leaves out the two round caps, while the collider's height includes
        // them. With w 2, h 1.5, radius 0.5 and height 4 the capsule has radius 1 and height 6 - 2
        // = 4. A tree wider than it is tall would come out negative, hence the outer minimum.
        desc.height =
            std::max(kMinimumKitSize, std::max(kMinimumKitSize, std::fabs(h) * l) - 2 * std::fabs(w) * r);
        desc.group = uint16_t(prefab->GetLayer() & 31);
        desc.materialIndex = uint16_t(GetMaterialIndex());
        desc.userData = this;
        desc.flags = 0x120008;
        const Vector3f& centre = capsule.GetCenter();
        // Tree positions are fractions of the terrain size: x 0.25 on a terrain 1000 wide is 250
        // from its corner. The capsule's centre is scaled by the tree's own width and height.
        const Vector3f at =
            position +
            Vector3f(tree.position.x * size.x, tree.position.y * size.y, tree.position.z * size.z) +
            Vector3f(centre.x * w, centre.y * h, centre.z * w);
        Kit::Actor* actor = Kit::CreateActor(*scene, MakePose(at, Quaternionf::identity()), nullptr, nullptr);
        Kit::Shape* shape = actor ? Kit::CreateShape(*actor, desc) : nullptr;
        if (!shape)
        {
            // The actor of the failed shape is not in m_TreeShapes yet, so ReleaseTreeShapes would
            // miss it. The trees made so far are then dropped as well: either all usable trees
            // collide or none do.
            if (actor)
                Kit::ReleaseActor(actor);
            ErrorStringObject(
                "Could not create tree colliders. Maybe there are more Trees then PhysX can handle?",
                GetInstanceID());
            ReleaseTreeShapes();
            return;
        }
        Kit::SetActorGroup(*actor, actorGroup);
        m_TreeShapes.push_back(shape);
    }
}

void TerrainCollider::ReleaseTreeShapes()
{
    // Each tree shape has an actor to itself, so releasing the actor takes the shape with it.
    for (Kit::Shape* shape : m_TreeShapes)
        Kit::ReleaseActor(&Kit::GetActor(*shape));
    m_TreeShapes.clear();
}

void TerrainCollider::ReleaseShape()
{
    Collider::ReleaseShape();
    ReleaseTreeShapes();
    // Without this the heightmap would keep a pointer to a collider that has no shape or is gone.
    if (m_LinkedHeightmap)
        m_LinkedHeightmap->RemoveCollider(this);
    m_LinkedHeightmap = nullptr;
}

void TerrainCollider::TransformChanged(uint32_t changeFlags)
{
    Collider::TransformChanged(changeFlags);
    if (m_Shape)
        SetStaticPoseFromTransform();
}

void TerrainCollider::SetStaticPoseFromTransform()
{
    Transform* transform = GetComponentTransform(*this);
    if (!m_Shape || !transform)
        return;
    const Vector3f position = transform->GetPosition();
    Rigidbody* body = GetAttachedRigidbody();
    Transform* bodyTransform = body ? GetComponentTransform(*body) : nullptr;
    if (!bodyTransform)
    {
        Kit::SetShapeGlobalPose(*m_Shape, MakePose(position, Quaternionf::identity()));
        return;
    }
    // The kit's shape global pose call places a shape by moving its whole actor, which for a
    // body would move the body itself. The same world pose is reached through the shape's local
    // pose instead: inverse(body pose) applied to (no rotation, the world position), so the
    // height field stays axis-aligned whichever way the body turns.
    Vector3f bodyPosition;
    Quaternionf bodyRotation;
    bodyTransform->GetPositionAndRotation(bodyPosition, bodyRotation);
    // The conjugate equals the inverse for a unit quaternion. With the body at x 10 and the
    // terrain at x 15, an unturned body gives local position (5, 0, 0); one turned 90 degrees
    // about Y gives (0, 0, 5), which the body's rotation turns back.
    const Quaternionf inverse = Conjugate(bodyRotation);
    const Kit::Pose local = MakePose(RotateVectorByQuat(inverse, position - bodyPosition), inverse);
    // A body turned by a value that is not finite would hand the kit a pose it cannot use.
    if (!IsFinitePose(local))
    {
        ErrorStringObject(kInvalidParameterMessage, GetInstanceID());
        return;
    }
    Kit::SetLocalPose(*m_Shape, local);
}

void TerrainCollider::OnTerrainChanged(Object* receiver, int32_t, MessageData& data)
{
    // Sent at the start of TerrainData's destructor, while the heightmap that m_LinkedHeightmap
    // points into still exists. Other values, such as the flush after a load, are ignored.
    if (int32_t(data.data) == kTerrainChangedWillBeDestroyed)
        static_cast<TerrainCollider*>(receiver)->ReleaseShape();
}

namespace
{
void RegisterTerrainColliderClass()
{
    RegisterObjectClass<TerrainCollider>();
    RegisterObjectTransfers<TerrainCollider>();
}

void InitializeTerrainColliderClass()
{
    RegisterMessageCallback(ClassID_TerrainCollider, kOnTerrainChanged, &TerrainCollider::OnTerrainChanged,
                            100000);
}
} // namespace

void RegisterClass_TerrainCollider()
{
    RegisterClassCallbacks(ClassID_TerrainCollider, &RegisterTerrainColliderClass,
                           &InitializeTerrainColliderClass, nullptr, nullptr);
}
