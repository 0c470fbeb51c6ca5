// The physics kit stand-in over Bullet. Every actor is one Bullet rigid body (mass 0 when
// static) whose collision shape is a compound holding the actor's shapes, so that shapes keep
// their own group, material, trigger flag and local pose: the compound child-pair callback
// applies the group collision flags and keeps triggers out of the solver, and the
// contact-added callback combines the two shapes' materials. Triggers are found by a
// narrow-phase test of each trigger shape against the shapes whose bounds it overlaps after
// each step. Ray queries against boxes, spheres and capsules are solved exactly here; meshes
// go through Bullet's triangle ray test.
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/PhysicsKitCloth.h"
#include "Platform/PhysicsKit/PhysicsKitJointHooks.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <utility>
#include <vector>

namespace Platform
{
namespace PhysicsKit
{
namespace
{
// Marks the collision shapes that carry a Shape in their user pointer.
constexpr int kOwnShapeMark = 0x56534b;
// Points nearer than this count as touching.
constexpr float kTouchDistance = 0.01f;
// Seconds of rest before Bullet may put a body to sleep. CreateScene writes it to Bullet's global
// gDeactivationTime, so it holds for all scenes at once.
constexpr float kWakeCounter = 0.4f;

// Not owned. CreateSDK sets it, and the two hooks below use it without a null check, so it has to
// outlive the blocks Bullet has drawn through it.
AllocatorCallback* g_Allocator = nullptr;

void* KitAllocate(size_t size, int alignment)
{
    return g_Allocator->Allocate(size, alignment);
}
void KitFree(void* block)
{
    g_Allocator->Free(block);
}

// The ToBt and FromBt overloads are the border between the kit's plain structs and Bullet's types.
// The casts to float keep the brace initialisers free of narrowing.
btVector3 ToBt(const Vec3& v)
{
    return btVector3(v.x, v.y, v.z);
}
Vec3 FromBt(const btVector3& v)
{
    return Vec3{float(v.x()), float(v.y()), float(v.z())};
}
// The components go across in the order x, y, z, w. Nothing is normalised here, so a caller's
// quaternion reaches Bullet as it was given.
btQuaternion ToBt(const Quat& q)
{
    return btQuaternion(q.x, q.y, q.z, q.w);
}
Quat FromBt(const btQuaternion& q)
{
    return Quat{float(q.x()), float(q.y()), float(q.z()), float(q.w())};
}
btTransform ToBt(const Pose& pose)
{
    return btTransform(ToBt(pose.rotation), ToBt(pose.position));
}
Pose FromBt(const btTransform& t)
{
    return Pose{FromBt(t.getOrigin()), FromBt(t.getRotation())};
}
bool IsFinite(float v)
{
    return std::isfinite(v);
}
} // namespace

// Geometry that several shapes may share. `users` counts the shapes that refer to it and
// `released` records that its owner has let go; it is deleted once both conditions hold, released
// and no users, whichever comes last. A concave mesh also has a Bullet triangle array and a tree
// over it, while a convex one has points alone.
class Mesh
{
  public:
    bool convex = false;
    std::vector<btVector3> points;
    std::vector<int> indices;
    // Refers to the memory of `points` and `indices` without copying it, so neither vector may
    // change once BuildTriangleArray has run.
    btTriangleIndexVertexArray* triangles = nullptr;
    btBvhTriangleMeshShape* bvh = nullptr;
    int users = 0;
    bool released = false;

    // The tree refers to the triangle array, so it is deleted first.
    ~Mesh()
    {
        delete bvh;
        delete triangles;
    }
};

namespace
{
// Counts meshes that exist, including released ones that shapes still use and the private meshes
// of height-field shapes.
size_t g_LiveMeshes = 0;

// Call it after the shape's Bullet object is gone, since that object refers to the mesh's tree.
// Null is normal: boxes, spheres, capsules and wheels have no mesh. A released mesh with two
// shapes goes from 2 users to 1 and is deleted at 0.
void DropMeshUser(Mesh* mesh)
{
    if (!mesh)
        return;
    --mesh->users;
    if (mesh->released && mesh->users <= 0)
    {
        delete mesh;
        --g_LiveMeshes;
    }
}
} // namespace

// One collision shape of an actor. `desc` is the record of what the shape is, and `collision` is
// the Bullet object built from it, owned here and rebuilt by ReplaceCollisionShape when a size
// changes. That object's user pointer leads back to this one, so a Shape must stay at one address.
class Shape
{
  public:
    Actor* actor = nullptr;
    ShapeDesc desc;
    btCollisionShape* collision = nullptr;
    // Wheels: the spin about the wheel's own X axis (rad/s; positive rolls it along its +Z).
    float spin = 0;
};

// Ties one Bullet body to the kit's view of it. The actor owns its body, its compound and its
// shapes, and ReleaseActor frees them. The body's user pointer leads back here, which is how the
// contact and integration code gets from Bullet to the actor.
class Actor
{
  public:
    Scene* scene = nullptr;
    void* userData = nullptr;
    bool dynamic = false;
    // Whether the body is in Bullet's world. An actor without shapes stays out, because AddToWorld
    // refuses it; it enters with its first shape.
    bool inWorld = false;
    // The group for contact reports, clamped to 0..2 when the pair flags are looked up. It is
    // separate from the collision group that each shape has.
    int group = 0;
    uint32_t bodyFlags = 0;
    // Mass and inertia are kept apart from the body, whose own mass is 0 while it is kinematic, so
    // that clearing the kinematic flag brings the right values back.
    float mass = 1;
    btVector3 inertia{1, 1, 1};
    btCompoundShape* compound = nullptr;
    btRigidBody* body = nullptr;
    std::vector<Shape*> shapes;
    // Set while a move target waits. Simulate places the body at `target` at the start of the step
    // and clears this; a direct placement of the whole pose drops the target.
    bool hasTarget = false;
    btTransform target;
    // Damping coefficients (1/s): each step scales the velocities by e^(-damping x dt), so a
    // body slows towards a terminal speed instead of stopping. Bullet's own damping (a 0..1
    // fraction) stays 0.
    float linearDamping = 0;
    float angularDamping = 0;
    // The controller whose capsule this actor carries, if any.
    Controller* controller = nullptr;
};

// Bullet's world with the kit's continuous detection (Bullet's own stays off: no body has a
// motion threshold): before the bodies move, each shape with a skeleton whose step would carry
// it further than the skeleton's radius sweeps that sphere along its path against the shapes
// it collides with; its body moves only up to the first hit, where the next step's contact
// stops it.
class KitWorld : public btDiscreteDynamicsWorld
{
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  protected:
    void integrateTransforms(btScalar timeStep) override;

  private:
    // Bodies left for Bullet to integrate after a sweep has cut another body short. It is a member
    // so that its storage is reused from step to step.
    btAlignedObjectArray<btRigidBody*> m_Unclamped;
};

// Bullet's default pools hold 4096 contact manifolds and 4096 collision algorithms, about
// 8 MB made and zeroed with every scene, most of which a game never touches. Small pools
// serve the usual scene; pairs beyond them are allocated one by one as Bullet does when a
// pool is full.
static btDefaultCollisionConstructionInfo SmallPools()
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 128;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 128;
    return info;
}

// Each pair of shapes that touch holds a contact manifold (four points), its collision
// algorithm and, while the solver runs, rows for every point: several KB a pair. A pile of n
// bodies in one place touches n(n-1)/2 ways, which would take gigabytes for a few thousand
// boxes. A step gives no new pair a manifold once the scene holds kMaxContactPairs: such
// pairs pass through each other for that step and are counted for the engine to report.
constexpr int kMaxContactPairs = 16384;

// Bullet's dispatcher with a cap on the number of contact pairs. It puts its own near callback in
// front of the default one and counts the pairs it turns away, which GetDroppedContactPairs passes
// on.
class KitDispatcher : public btCollisionDispatcher
{
  public:
    explicit KitDispatcher(btCollisionConfiguration* configuration) : btCollisionDispatcher(configuration)
    {
        setNearCallback(&CappedNearCallback);
    }

    // Pairs refused a manifold in the last step.
    size_t droppedPairs = 0;

  private:
    static void CappedNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                   const btDispatcherInfo& info)
    {
        // Only a pair without a collision algorithm is turned away. One that got its algorithm in
        // an earlier step goes on, so bodies already resting on each other keep their contacts at
        // the cap. A refused pair still has no algorithm, so it is considered again while its
        // bounds overlap.
        if (!pair.m_algorithm && dispatcher.getNumManifolds() >= kMaxContactPairs)
        {
            // The cast holds because this callback is installed by KitDispatcher's constructor
            // alone.
            ++static_cast<KitDispatcher&>(dispatcher).droppedPairs;
            return;
        }
        defaultNearCallback(pair, dispatcher, info);
    }
};

// Everything one simulation owns: Bullet's world with its parts, the actors, the collision tables,
// the materials and the reports of the last step. Simulate fills the event lists and FetchResults
// empties them.
class Scene
{
  public:
    // The order of these members matters. The dispatcher takes the configuration, and the world
    // takes all four, so the world must be constructed last and destroyed first.
    btDefaultCollisionConfiguration configuration{SmallPools()};
    KitDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    KitWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btVector3 gravity{0, -9.81f, 0};
    SceneParameters parameters;
    // A symmetric 32 by 32 table kept as one triangle: with low <= high, bit `high` of row `low`
    // tells whether the two groups collide. The constructor sets every bit.
    uint32_t groupCollides[32];
    // The events wanted for each pair of actor groups, the same in both orders. All zero at first,
    // so no contact is reported until SetActorGroupPairFlags asks for it.
    uint32_t pairFlags[3][3] = {};
    TriggerReportCallback* triggerCallback = nullptr;
    ContactReportCallback* contactCallback = nullptr;
    std::vector<Actor*> actors;
    // Runs parallel to `materialUsed`. A cleared entry there marks a free slot whose description
    // is stale until CreateMaterial takes it again.
    std::vector<MaterialDesc> materialDescs;
    std::vector<bool> materialUsed;
    // Length of the last step. The smooth force modes divide by it to spread an impulse over the
    // next step.
    float lastStep = 0;

    // Reports of the last step, delivered by FetchResults.
    struct TriggerEvent
    {
        Shape* trigger;
        Shape* other;
        // 1 for enter, 2 for leave, 4 for stay. ForgetShape writes 0 to blank an event, and
        // FetchResults skips it.
        int32_t status;
    };
    struct ContactEvent
    {
        Actor* actor0;
        Actor* actor1;
        uint32_t events;
        std::vector<ContactPoint> points;
    };
    std::vector<TriggerEvent> triggerEvents;
    std::vector<ContactEvent> contactEvents;
    // What overlapped or touched in the previous step. Comparing it with the present step tells a
    // start from a continuation and finds what has ended. The actor pairs are ordered by address,
    // lower first, so that a pair has one key.
    std::set<std::pair<Shape*, Shape*>> triggerOverlaps;
    std::set<std::pair<Actor*, Actor*>> touchingPairs;

    Scene()
    {
        // Pairs are found when the scene steps, not when an actor is added: actors are often
        // made at the origin and moved before the first step, and finding pairs at once would
        // fill the pair cache with every actor that was ever made in the same place.
        broadphase.m_deferedcollide = true;
        for (uint32_t& row : groupCollides)
            row = 0xFFFFFFFFu;
        // Material 0 is there from the start and is the fallback for shapes with an unusable
        // index, so the first index CreateMaterial hands out is 1.
        materialDescs.push_back(MaterialDesc{0.6f, 0.6f});
        materialUsed.push_back(true);
    }
};

namespace
{
// The mark guards the cast of the user pointer. The compounds and the kit's temporary sphere and
// capsule shapes do not carry it and give null.
Shape* OwnShape(const btCollisionShape* shape)
{
    if (!shape || shape->getUserIndex() != kOwnShapeMark)
        return nullptr;
    return static_cast<Shape*>(shape->getUserPointer());
}

// During a contact Bullet wraps a compound's child, or one triangle of a mesh, in a wrapper that
// points to its parent. Walking outwards from a triangle therefore reaches the mesh shape that
// carries the mark.
Shape* OwnShapeOfWrapper(const btCollisionObjectWrapper* wrapper)
{
    for (; wrapper; wrapper = wrapper->m_parent)
        if (Shape* shape = OwnShape(wrapper->getCollisionShape()))
            return shape;
    return nullptr;
}

// Groups 5 and 2 read bit 5 of row 2 in either order. The mask keeps both numbers within the
// table, so 33 reads as 1.
bool GroupsCollide(const Scene& scene, int a, int b)
{
    int low = std::min(a, b) & 31, high = std::max(a, b) & 31;
    return (scene.groupCollides[low] >> high) & 1u;
}

// Bullet asks this for pairs of compound children, and only a true answer lets them go on to make
// contacts. Triggers are refused so that they do not push, and wheels because they act through
// their own ray. ShapesOverlap tests bare shapes outside any compound, so this filter does not
// stop trigger detection.
bool ChildPairCollides(const btCollisionShape* a, const btCollisionShape* b)
{
    Shape* first = OwnShape(a);
    Shape* second = OwnShape(b);
    if (!first || !second)
        return true;
    if ((first->desc.flags & kTriggerFlags) || (second->desc.flags & kTriggerFlags))
        return false;
    if (first->desc.kind == kShapeWheel || second->desc.kind == kShapeWheel)
        return false;
    return GroupsCollide(*first->actor->scene, first->desc.group, second->desc.group);
}

// Bullet calls this as a contact point is added, for bodies with the custom material flag that
// AddToWorld sets. When either side has no Shape, the values Bullet computed stay.
bool CombineMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                      const btCollisionObjectWrapper* wrap1, int, int)
{
    Shape* first = OwnShapeOfWrapper(wrap0);
    Shape* second = OwnShapeOfWrapper(wrap1);
    if (!first || !second)
        return false;
    const Scene& scene = *first->actor->scene;
    auto material = [&scene](const Shape* shape) -> const MaterialDesc&
    {
        // A shape may still carry the index of a released material, or one that never existed; it
        // then behaves as material 0.
        size_t index = shape->desc.materialIndex;
        if (index >= scene.materialDescs.size() || !scene.materialUsed[index])
            index = 0;
        return scene.materialDescs[index];
    };
    const MaterialDesc& a = material(first);
    const MaterialDesc& b = material(second);
    // A contact point holds one friction value, and the dynamic friction of the two materials
    // feeds it.
    point.m_combinedFriction =
        CombineValues(a.dynamicFriction, a.frictionCombine, b.dynamicFriction, b.frictionCombine);
    point.m_combinedRestitution =
        CombineValues(a.restitution, a.restitutionCombine, b.restitution, b.restitutionCombine);
    return true;
}

// The array points straight into the mesh's vectors: three ints to a triangle, and a stride of a
// whole btVector3 so that its fourth component is stepped over. Both vectors must be complete
// before the call. The vertices are read as PHY_FLOAT, which needs a Bullet built with float
// scalars.
void BuildTriangleArray(Mesh& mesh)
{
    btIndexedMesh part;
    part.m_numTriangles = int(mesh.indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh.indices.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = int(mesh.points.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh.points.data());
    part.m_vertexStride = sizeof(btVector3);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    mesh.triangles = new btTriangleIndexVertexArray();
    mesh.triangles->addIndexedMesh(part, PHY_INTEGER);
    // The flag asks for a quantised tree, which takes less memory.
    mesh.bvh = new btBvhTriangleMeshShape(mesh.triangles, true);
}

// Expects a description that has passed IsShapeDescValid, with the mesh of a height field already
// built. The caller owns the result and must set its user pointer, since the mark put on it here
// promises a Shape behind it.
btCollisionShape* MakeCollisionShape(const ShapeDesc& desc)
{
    btCollisionShape* shape = nullptr;
    switch (desc.kind)
    {
    case kShapeBox:
        shape = new btBoxShape(ToBt(desc.halfExtents));
        // The margin lies inside the box; a thin box keeps a margin that fits in it.
        shape->setMargin(std::min({0.04f, desc.halfExtents.x, desc.halfExtents.y, desc.halfExtents.z}));
        break;
    case kShapeSphere:
        shape = new btSphereShape(desc.radius);
        break;
    case kShapeCapsule:
        // Bullet's capsule height is the distance between the centres of the two caps, so radius
        // 0.5 and height 1 make a capsule 2 tall.
        shape = new btCapsuleShape(desc.radius, desc.height);
        break;
    case kShapeTriangleMesh:
    case kShapeHeightField:
        // A wrapper at scale 1 gives each shape an object of its own, with its own user pointer,
        // while all of them share the mesh's one tree.
        shape = new btScaledBvhTriangleMeshShape(desc.mesh->bvh, btVector3(1, 1, 1));
        break;
    case kShapeWheel:
        // An empty shape makes no contacts but holds the wheel's place in the compound, so that
        // child indices still match the actor's shape list.
        shape = new btEmptyShape();
        break;
    case kShapeConvexMesh:
    {
        btConvexHullShape* hull = new btConvexHullShape();
        // The false puts off the bounds until all points are in, and recalcLocalAabb then works
        // them out once.
        for (const btVector3& p : desc.mesh->points)
            hull->addPoint(p, false);
        hull->recalcLocalAabb();
        shape = hull;
        break;
    }
    }
    shape->setUserIndex(kOwnShapeMark);
    return shape;
}

void RemoveFromWorld(Actor& actor)
{
    if (actor.inWorld)
    {
        actor.scene->world.removeRigidBody(actor.body);
        actor.inWorld = false;
    }
}

// Hands Bullet the mass that fits the present flags. With mass 0 Bullet treats the body as
// immovable, and a positive mass undoes that. The tensor update has to follow, because the world
// tensor is derived from the new local inertia and the orientation.
void ApplyMassProperties(Actor& actor)
{
    if (!actor.dynamic)
        return;
    if (actor.bodyFlags & kBodyKinematic)
        actor.body->setMassProps(0, btVector3(0, 0, 0));
    else
        actor.body->setMassProps(actor.mass, actor.inertia);
    actor.body->updateInertiaTensor();
}

// A factor of 0 discards what forces and impulses would do along that world axis, and 1 lets it
// through.
void ApplyFreezeFlags(Actor& actor)
{
    uint32_t f = actor.bodyFlags;
    actor.body->setLinearFactor(btVector3((f & kBodyFreezePositionX) ? 0 : 1,
                                          (f & kBodyFreezePositionY) ? 0 : 1,
                                          (f & kBodyFreezePositionZ) ? 0 : 1));
    actor.body->setAngularFactor(btVector3((f & kBodyFreezeRotationX) ? 0 : 1,
                                           (f & kBodyFreezeRotationY) ? 0 : 1,
                                           (f & kBodyFreezeRotationZ) ? 0 : 1));
}

// The world overwrites a body's gravity when the body is added or the world's gravity changes,
// unless the body carries the disable flag; so the flag and the zero are set together. Bullet
// stores gravity as acceleration times mass, which is why AddToWorld sets the mass first.
void ApplyGravity(Actor& actor)
{
    if (!actor.dynamic)
        return;
    int flags = actor.body->getFlags();
    if (actor.bodyFlags & kBodyDisableGravity)
    {
        actor.body->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
        actor.body->setGravity(btVector3(0, 0, 0));
    }
    else
    {
        actor.body->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
        actor.body->setGravity(actor.scene->gravity);
    }
}

// The order is fixed: collision flags and mass come first because addRigidBody files the body as
// moving or immovable by them, and gravity comes after because addRigidBody may overwrite it.
// Nothing happens for an actor already in the world or without shapes.
void AddToWorld(Actor& actor)
{
    if (actor.inWorld || actor.shapes.empty())
        return;
    int flags = actor.body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (actor.dynamic && (actor.bodyFlags & kBodyKinematic))
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else
        flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
    actor.body->setCollisionFlags(flags);
    ApplyMassProperties(actor);
    actor.scene->world.addRigidBody(actor.body);
    ApplyGravity(actor);
    // A kinematic body is kept from falling asleep. When it turns dynamic again the state must be
    // forced, since setActivationState does not leave DISABLE_DEACTIVATION.
    if (actor.dynamic && (actor.bodyFlags & kBodyKinematic))
        actor.body->setActivationState(DISABLE_DEACTIVATION);
    else if (actor.body->getActivationState() == DISABLE_DEACTIVATION)
        actor.body->forceActivationState(ACTIVE_TAG);
    actor.inWorld = true;
}

// The compound is rebuilt whenever a shape comes, goes or changes, so that child indices
// follow the actor's shape list and Bullet drops its cached child pairs.
void RebuildCompound(Actor& actor)
{
    // Both are read before the body leaves the world, so that it can go back in the state it had;
    // a sleeping body sleeps on after its shapes are edited.
    bool wasInWorld = actor.inWorld;
    int activation = actor.body->getActivationState();
    RemoveFromWorld(actor);
    btCompoundShape* compound = new btCompoundShape(false, int(actor.shapes.size()));
    for (Shape* shape : actor.shapes)
        compound->addChildShape(ToBt(shape->desc.localPose), shape->collision);
    // The body gets the new compound before the old one is deleted, so it never refers to freed
    // memory.
    actor.body->setCollisionShape(compound);
    delete actor.compound;
    actor.compound = compound;
    // The second condition brings in an actor that was created without shapes and has just
    // received its first.
    if (wasInWorld || !actor.shapes.empty())
        AddToWorld(actor);
    if (actor.inWorld && activation == ISLAND_SLEEPING)
        actor.body->setActivationState(ISLAND_SLEEPING);
}

// `desc` must already hold the new size. The old Bullet shape is deleted last, because the
// compound in use refers to it until RebuildCompound has swapped in another.
void ReplaceCollisionShape(Shape& shape)
{
    btCollisionShape* old = shape.collision;
    shape.collision = MakeCollisionShape(shape.desc);
    shape.collision->setUserPointer(&shape);
    RebuildCompound(*shape.actor);
    delete old;
}

// The body's centre of mass is the actor's origin, so the actor's pose times the local pose is the
// shape's place in the world.
btTransform ShapeWorldTransform(const Shape& shape)
{
    return shape.actor->body->getWorldTransform() * ToBt(shape.desc.localPose);
}

// Bounds of the shape in world space.
void ShapeBounds(const Shape& shape, btVector3& minimum, btVector3& maximum)
{
    shape.collision->getAabb(ShapeWorldTransform(shape), minimum, maximum);
}

// Slab test: each axis narrows the range [0, maxDistance] to the stretch between its two planes,
// and the ray misses once the range is empty. From x = -5 along +X, bounds of -1 to 1 leave 4 to
// 6.
bool RayHitsBounds(const btVector3& origin, const btVector3& direction, float maxDistance,
                   const btVector3& minimum, const btVector3& maximum)
{
    float near = 0, far = maxDistance;
    for (int axis = 0; axis < 3; ++axis)
    {
        float o = origin[axis], d = direction[axis];
        // A ray parallel to the planes never crosses them, so it can hit only if it starts between
        // them. This also keeps the division below away from zero.
        if (std::fabs(d) < 1e-12f)
        {
            if (o < minimum[axis] || o > maximum[axis])
                return false;
            continue;
        }
        float t0 = (minimum[axis] - o) / d, t1 = (maximum[axis] - o) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far)
            return false;
    }
    return true;
}

// Ray against a sphere at the origin: the first t >= 0, or false.
bool RaySphere(const btVector3& o, const btVector3& d, float radius, float& t)
{
    // With `d` of unit length the hits solve t*t + 2*b*t + c = 0. From (0, 0, -5) along +Z with
    // radius 1, b is -5, c is 24 and disc is 1, so t is 4.
    float b = o.dot(d);
    float c = o.dot(o) - radius * radius;
    // The origin is outside and the ray leads away from the centre.
    if (c > 0 && b > 0)
        return false;
    float disc = b * b - c;
    if (disc < 0)
        return false;
    // From inside the sphere the near root is negative, and the hit is then at the origin with t =
    // 0.
    t = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}

// In the shape's local frame: hit distance and local normal.
bool RayLocal(const Shape& shape, const btVector3& o, const btVector3& d, float maxDistance, float& t,
              btVector3& n)
{
    const ShapeDesc& desc = shape.desc;
    if (desc.kind == kShapeBox)
    {
        btVector3 h = ToBt(desc.halfExtents);
        // Starting at -FLT_MAX instead of 0 lets a start inside the box show up below as a
        // negative `near`.
        float near = -FLT_MAX, far = FLT_MAX;
        int nearAxis = -1;
        float nearSign = 0;
        for (int axis = 0; axis < 3; ++axis)
        {
            if (std::fabs(d[axis]) < 1e-12f)
            {
                if (o[axis] < -h[axis] || o[axis] > h[axis])
                    return false;
                continue;
            }
            float t0 = (-h[axis] - o[axis]) / d[axis], t1 = (h[axis] - o[axis]) / d[axis];
            // Travelling along +axis the ray enters through the negative face, whose outward
            // normal is -1; the swap means travel the other way and turns the sign. Half extent 1,
            // origin x = -5 and direction +X give t = 4 and the normal (-1, 0, 0).
            float sign = -1;
            if (t0 > t1)
            {
                std::swap(t0, t1);
                sign = 1;
            }
            // `nearAxis` stays -1 only while `near` is still -FLT_MAX, and that case returns below
            // as a start inside, so it is not used as an index.
            if (t0 > near)
            {
                near = t0;
                nearAxis = axis;
                nearSign = sign;
            }
            far = std::min(far, t1);
        }
        if (near > far || far < 0)
            return false;
        if (near < 0)
        {
            // Starting inside: a hit at the origin against the ray.
            t = 0;
            n = -d;
            return true;
        }
        t = near;
        n = btVector3(0, 0, 0);
        n[nearAxis] = nearSign;
        return t <= maxDistance;
    }
    if (desc.kind == kShapeSphere)
    {
        if (!RaySphere(o, d, desc.radius, t) || t > maxDistance)
            return false;
        btVector3 p = o + d * t;
        // At the exact centre there is no outward direction, so the reverse of the ray stands in.
        n = p.length2() > 0 ? p.normalized() : -d;
        return true;
    }
    if (desc.kind == kShapeCapsule)
    {
        float r = desc.radius, half = desc.height * 0.5f;
        float best = FLT_MAX;
        btVector3 bestNormal;
        // The cylinder part, around Y.
        float a = d.x() * d.x() + d.z() * d.z();
        float b = o.x() * d.x() + o.z() * d.z();
        float c = o.x() * o.x() + o.z() * o.z() - r * r;
        // A ray along Y never crosses the side, and the two end spheres then decide alone.
        if (a > 1e-12f)
        {
            float disc = b * b - a * c;
            if (disc >= 0)
            {
                float tc = (-b - std::sqrt(disc)) / a;
                // The origin is within the radius of the axis: the hit is at the origin itself,
                // provided its height lies between the cap centres.
                if (c <= 0)
                    tc = 0;
                float y = o.y() + d.y() * tc;
                // The quadratic describes an endless cylinder; a crossing above or below the caps'
                // centres does not count here.
                if (tc >= 0 && y >= -half && y <= half)
                {
                    best = tc;
                    btVector3 p = o + d * tc;
                    bestNormal = btVector3(p.x(), 0, p.z());
                }
            }
        }
        // A capsule is its side and two whole spheres together, so the nearest of the three
        // entries is the hit.
        for (float cy : {-half, half})
        {
            float ts;
            btVector3 oc = o - btVector3(0, cy, 0);
            if (RaySphere(oc, d, r, ts) && ts < best)
            {
                best = ts;
                bestNormal = oc + d * ts;
            }
        }
        if (best == FLT_MAX || best > maxDistance)
            return false;
        t = best;
        n = bestNormal.length2() > 0 ? bestNormal.normalized() : -d;
        return true;
    }
    return false;
}

// Bullet's closest-hit callback that also remembers the triangle. Each accepted hit is nearer than
// the one before, so the last index belongs to the closest hit.
struct MeshRayResult : btCollisionWorld::ClosestRayResultCallback
{
    MeshRayResult(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
    int triangle = 0;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        // A convex shape comes without shape info, and `triangle` then stays 0.
        if (result.m_localShapeInfo)
            triangle = result.m_localShapeInfo->m_triangleIndex;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
};

// Rejects by bounds first, then leaves meshes to Bullet and solves the other kinds in the shape's
// own frame. `direction` must have unit length, because distances are compared with `maxDistance`
// and returned as such. `hit` is not written on a miss.
bool RayShape(const Shape& shape, const btVector3& origin, const btVector3& direction, float maxDistance,
              RaycastHit& hit)
{
    btVector3 minimum, maximum;
    ShapeBounds(shape, minimum, maximum);
    if (!RayHitsBounds(origin, direction, maxDistance, minimum, maximum))
        return false;
    btTransform world = ShapeWorldTransform(shape);
    if (shape.desc.kind == kShapeTriangleMesh || shape.desc.kind == kShapeConvexMesh ||
        shape.desc.kind == kShapeHeightField)
    {
        // A finite ray that reaches past the bounds.
        float reach = (maximum - minimum).length() + (origin - (minimum + maximum) * 0.5f).length() + 1;
        // With a huge maxDistance the end point would lose its precision and the fraction its
        // meaning. Bounds with a diagonal of 2, centred 10 from the origin, cap the ray at 13.
        float length = std::min(maxDistance, reach);
        btVector3 to = origin + direction * length;
        MeshRayResult result(origin, to);
        btCollisionObject object;
        object.setCollisionShape(shape.collision);
        object.setWorldTransform(world);
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), origin),
                                        btTransform(btQuaternion::getIdentity(), to), &object,
                                        shape.collision, world, result);
        if (!result.hasHit())
            return false;
        hit.shape = const_cast<Shape*>(&shape);
        hit.point = FromBt(result.m_hitPointWorld);
        hit.normal = FromBt(result.m_hitNormalWorld.normalized());
        hit.distance = float(result.m_closestHitFraction) * length;
        hit.faceIndex = uint32_t(shape.desc.kind != kShapeConvexMesh ? result.triangle : 0);
        hit.u = hit.v = 0;
        return true;
    }
    // The point takes the whole inverse transform and the direction only its rotation. Lengths do
    // not change, so the `t` found locally is also the distance in the world.
    btTransform inverse = world.inverse();
    btVector3 o = inverse * origin;
    btVector3 d = inverse.getBasis() * direction;
    float t;
    btVector3 n;
    if (!RayLocal(shape, o, d, maxDistance, t, n))
        return false;
    hit.shape = const_cast<Shape*>(&shape);
    hit.distance = t;
    hit.point = FromBt(origin + direction * t);
    hit.normal = FromBt(world.getBasis() * n);
    hit.faceIndex = 0;
    hit.u = hit.v = 0;
    return true;
}

// `kinds` is a mask: 1 selects static actors, 2 dynamic ones including kinematic, 3 both. Bit n of
// `groupMask` selects shapes of group n. Wheels have no surface and are passed over.
bool ShapeSelected(const Shape& shape, int kinds, uint32_t groupMask)
{
    if (shape.desc.kind == kShapeWheel)
        return false;
    int kind = shape.actor->dynamic ? 2 : 1;
    if (!(kinds & kind))
        return false;
    if (!((groupMask >> (shape.desc.group & 31)) & 1u))
        return false;
    return true;
}

struct OverlapResult : btCollisionWorld::ContactResultCallback
{
    bool touching = false;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        // Bullet can report points that are still a little apart. Only a distance of zero or less
        // counts as an overlap.
        if (point.getDistance() <= 0)
            touching = true;
        return 0;
    }
};

// Compares bounds first, since the narrow phase costs far more. The temporary objects hold the
// bare shapes, so neither the actors' bodies nor the compound filter that refuses triggers take
// part.
bool ShapesOverlap(Scene& scene, const Shape& a, const Shape& b)
{
    btVector3 amin, amax, bmin, bmax;
    ShapeBounds(a, amin, amax);
    ShapeBounds(b, bmin, bmax);
    if (!TestAabbAgainstAabb2(amin, amax, bmin, bmax))
        return false;
    btCollisionObject objectA, objectB;
    objectA.setCollisionShape(a.collision);
    objectA.setWorldTransform(ShapeWorldTransform(a));
    objectB.setCollisionShape(b.collision);
    objectB.setWorldTransform(ShapeWorldTransform(b));
    OverlapResult result;
    scene.world.contactPairTest(&objectA, &objectB, result);
    return result.touching;
}

// Gathers this step's overlaps in `now` and compares them with those of the previous step to
// produce enter, stay and leave events. An overlap is remembered even when the trigger's flags ask
// for no event, so that the next step can still tell enter from stay.
void FindTriggerEvents(Scene& scene)
{
    std::set<std::pair<Shape*, Shape*>> now;
    for (Actor* actor : scene.actors)
    {
        for (Shape* trigger : actor->shapes)
        {
            if (!(trigger->desc.flags & kTriggerFlags))
                continue;
            for (Actor* other : scene.actors)
            {
                // Two static actors are not tested against each other, and neither are the shapes
                // of one actor.
                if (other == actor || (!actor->dynamic && !other->dynamic))
                    continue;
                for (Shape* shape : other->shapes)
                {
                    if (shape->desc.kind == kShapeWheel)
                        continue;
                    if ((shape->desc.flags & kTriggerFlags) && !actor->dynamic)
                        continue;
                    if (shape->desc.flags & kTriggerFlags)
                    {
                        // Two triggers report once, from the first of the pair.
                        if (std::make_pair(other, shape) < std::make_pair(actor, trigger))
                            continue;
                    }
                    if (!GroupsCollide(scene, trigger->desc.group, shape->desc.group))
                        continue;
                    if (ShapesOverlap(scene, *trigger, *shape))
                        now.insert({trigger, shape});
                }
            }
        }
    }
    // An overlap lasting two steps gives status 1 in the first step and 4 in the second; the loop
    // after this one gives 2 in the step in which it is gone.
    for (const auto& pair : now)
    {
        bool was = scene.triggerOverlaps.count(pair) != 0;
        uint32_t flag = was ? kTriggerOnStay : kTriggerOnEnter;
        if (pair.first->desc.flags & flag)
            scene.triggerEvents.push_back({pair.first, pair.second, was ? 4 : 1});
    }
    for (const auto& pair : scene.triggerOverlaps)
        if (!now.count(pair) && (pair.first->desc.flags & kTriggerOnLeave))
            scene.triggerEvents.push_back({pair.first, pair.second, 2});
    scene.triggerOverlaps.swap(now);
}

// Bullet's index need not be a child index: for a mesh it can be that of a triangle. An actor with
// one shape therefore ignores it, and an index out of range falls back to the first shape.
Shape* ShapeOfChild(const Actor& actor, int index)
{
    if (actor.shapes.size() == 1)
        return actor.shapes[0];
    if (index >= 0 && size_t(index) < actor.shapes.size())
        return actor.shapes[size_t(index)];
    return actor.shapes.empty() ? nullptr : actor.shapes[0];
}

// Turns the contact manifolds the step left behind into one event per pair of actors. All close
// points of the pair go into one list, whichever manifold they come from, and the previous step's
// pairs decide between start, continued touch and end.
void FindContactEvents(Scene& scene)
{
    std::map<std::pair<Actor*, Actor*>, std::vector<ContactPoint>> touching;
    int manifolds = scene.dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m)
    {
        btPersistentManifold* manifold = scene.dispatcher.getManifoldByIndexInternal(m);
        Actor* a = static_cast<Actor*>(manifold->getBody0()->getUserPointer());
        Actor* b = static_cast<Actor*>(manifold->getBody1()->getUserPointer());
        // Bodies that carry no actor are passed over.
        if (!a || !b)
            continue;
        // Bullet may give the pair in either order. Sorting by address keeps one key for both, so
        // that a pair is not taken for a new one when the order changes.
        bool swapped = b < a;
        std::pair<Actor*, Actor*> key = swapped ? std::make_pair(b, a) : std::make_pair(a, b);
        for (int i = 0; i < manifold->getNumContacts(); ++i)
        {
            const btManifoldPoint& point = manifold->getContactPoint(i);
            // Manifolds keep points that have drifted slightly apart; beyond 0.01 they no longer
            // count as touching.
            if (point.getDistance() > kTouchDistance)
                continue;
            Shape* shapeA = ShapeOfChild(*a, point.m_index0);
            Shape* shapeB = ShapeOfChild(*b, point.m_index1);
            // Bullet's normal points from B towards A.
            btVector3 normal = point.m_normalWorldOnB;
            btVector3 at = (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f;
            ContactPoint contact;
            // Shapes and normal follow the order of the key. When the two trade places the normal
            // turns round, so that it still points towards shape0's side.
            if (swapped)
                contact = ContactPoint{shapeB, shapeA, FromBt(at), FromBt(-normal)};
            else
                contact = ContactPoint{shapeA, shapeB, FromBt(at), FromBt(normal)};
            touching[key].push_back(contact);
        }
    }
    // Actor groups outside 0..2 take the flags of the nearest group in range.
    auto wanted = [&scene](const Actor* a, const Actor* b)
    { return scene.pairFlags[std::clamp(a->group, 0, 2)][std::clamp(b->group, 0, 2)]; };
    std::set<std::pair<Actor*, Actor*>> now;
    for (auto& entry : touching)
    {
        // Recorded before the wanted events are looked at, so a pair nobody listens to is still
        // known as touching.
        now.insert(entry.first);
        // The first step of a contact carries start and touch together, later ones touch alone.
        // With only the start flag wanted, the second step masks to 0 and makes no event.
        uint32_t events = scene.touchingPairs.count(entry.first) ? kTouch : (kStartTouch | kTouch);
        events &= wanted(entry.first.first, entry.first.second);
        if (events)
            scene.contactEvents.push_back(
                {entry.first.first, entry.first.second, events, std::move(entry.second)});
    }
    // A pair that has parted has no points left, so its end event comes with an empty list.
    for (const auto& pair : scene.touchingPairs)
        if (!now.count(pair) && (wanted(pair.first, pair.second) & kEndTouch))
            scene.contactEvents.push_back({pair.first, pair.second, kEndTouch, {}});
    scene.touchingPairs.swap(now);
}

// Must run before the shape is deleted. Dropping its overlaps keeps FindTriggerEvents from reading
// a dead shape, which also means that no leave event follows. Trigger events waiting in the
// scene's queue are blanked, while contact points keep their position and normal and lose the
// pointer.
void ForgetShape(Scene& scene, Shape* shape)
{
    DetachShapeFromCloths(*shape);
    for (auto it = scene.triggerOverlaps.begin(); it != scene.triggerOverlaps.end();)
        it = (it->first == shape || it->second == shape) ? scene.triggerOverlaps.erase(it) : std::next(it);
    for (Scene::TriggerEvent& event : scene.triggerEvents)
        if (event.trigger == shape || event.other == shape)
            event.status = 0;
    for (Scene::ContactEvent& event : scene.contactEvents)
        for (ContactPoint& point : event.points)
        {
            if (point.shape0 == shape)
                point.shape0 = nullptr;
            if (point.shape1 == shape)
                point.shape1 = nullptr;
        }
}

// Contact events refer to their actors, so they go as a whole instead of losing one side. With the
// touching pair gone as well, no end event is made for a released actor.
void ForgetActor(Scene& scene, Actor* actor)
{
    for (auto it = scene.touchingPairs.begin(); it != scene.touchingPairs.end();)
        it = (it->first == actor || it->second == actor) ? scene.touchingPairs.erase(it) : std::next(it);
    scene.contactEvents.erase(std::remove_if(scene.contactEvents.begin(), scene.contactEvents.end(),
                                             [actor](const Scene::ContactEvent& event)
                                             { return event.actor0 == actor || event.actor1 == actor; }),
                              scene.contactEvents.end());
}
// A tire curve (extremum slip, extremum value, asymptote slip, asymptote value, stiffness) at
// a slip: rising from 0 to the extremum with its top there, easing from the extremum to the
// asymptote, flat beyond; the value times the stiffness is the force.
float TireCurve(const float* curve, float slip)
{
    // The sign is dropped and the caller restores the direction. IsShapeDescValid guarantees 0 <
    // curve[0] < curve[2], so neither division meets zero. The curve {1, 2, 3, 1, 10} gives 15 at
    // slip 0.5, 20 at slip 1, 15 at slip 2 and 10 from slip 3 on.
    const float x = std::fabs(slip);
    float value;
    if (x < curve[0])
    {
        const float t = x / curve[0];
        value = curve[1] * t * (2 - t);
    }
    else if (x < curve[2])
    {
        const float t = (x - curve[0]) / (curve[2] - curve[0]);
        value = curve[1] + (curve[3] - curve[1]) * t * t * (3 - 2 * t);
    }
    else
    {
        value = curve[3];
    }
    return value * curve[4];
}

// Below this speed along the wheel a slip is the slip speed itself, not a ratio to the speed.
constexpr float kSlipSpeedFloor = 1;

// The tire forces of a wheel touching the ground at `at` with the contact normal: the
// longitudinal slip is the wheel surface's speed over the ground against the speed along the
// wheel, the lateral slip the sideways speed against it; each goes through its curve. A step's
// impulse never exceeds what stops the slip, so that stiff curves settle instead of shaking.
void ApplyTireForces(Actor& actor, Shape& wheel, const btTransform& pose, const btVector3& at,
                     const btVector3& normal, const Actor* ground, float dt)
{
    const WheelDesc& w = wheel.desc.wheel;
    btVector3 forward = pose.getBasis() * btVector3(0, 0, 1);
    btVector3 side = pose.getBasis() * btVector3(1, 0, 0);
    // Both axes are laid into the ground plane, since a tire acts along the surface and the spring
    // already acts across it.
    forward -= normal * forward.dot(normal);
    side -= normal * side.dot(normal);
    // A wheel whose heading or axle points straight along the normal has no direction in the
    // plane, and normalising would divide by zero.
    if (forward.length2() < 1e-12f || side.length2() < 1e-12f)
        return;
    forward.normalize();
    side.normalize();
    btRigidBody& body = *actor.body;
    const btVector3 relative = at - body.getCenterOfMassPosition();
    btVector3 velocity = body.getVelocityInLocalPoint(relative);
    // On ground that moves, such as another body's roof, only the motion relative to it is slip.
    if (ground && ground->dynamic)
        velocity -= ground->body->getVelocityInLocalPoint(at - ground->body->getCenterOfMassPosition());
    const float alongWheel = float(velocity.dot(forward));
    const float sideways = float(velocity.dot(side));
    // Positive when the tread runs faster than the ground passes. A spin of 10, a radius of 0.5
    // and a speed of 4 give a slip speed of 1, and the ratio to the reference is 0.25.
    const float slipSpeed = wheel.spin * w.radius - alongWheel;
    const float reference = std::max(std::fabs(alongWheel), kSlipSpeedFloor);

    // Longitudinal: pushes the body along the slip and slows the wheel's spin by as much.
    const float longDenominator = float(body.computeImpulseDenominator(at, forward)) + w.inverseWheelMass;
    float longImpulse = TireCurve(w.longitudinal, slipSpeed / reference) * dt;
    // The denominator is the sum of inverse masses, of the body along `forward` and of the wheel.
    // Slip speed divided by it is the impulse that brings body and tread to the same speed.
    longImpulse = std::min(longImpulse, std::fabs(slipSpeed) / longDenominator);
    if (slipSpeed < 0)
        longImpulse = -longImpulse;
    // Lateral: against the sideways motion.
    float sideImpulse = TireCurve(w.lateral, sideways / reference) * dt;
    sideImpulse =
        std::min(sideImpulse, std::fabs(sideways) / float(body.computeImpulseDenominator(at, side)));
    if (sideways > 0)
        sideImpulse = -sideImpulse;

    // Bullet multiplies a force by the step length, so dividing by `dt` delivers exactly the
    // impulse worked out above. The test keeps a zero step from dividing by zero.
    if (dt > 0)
        body.applyForce((forward * longImpulse + side * sideImpulse) / dt, relative);
    // The wheel's inertia is its mass on its rim.
    wheel.spin -= longImpulse * w.inverseWheelMass / w.radius;
}

// Each wheel of a dynamic, non-kinematic actor casts from its centre along its -Y over its
// travel plus radius; where it meets another actor's shape the spring pushes the actor along
// the ray's reverse by the compression, less the damper times the speed of compression, and
// while it carries load the tire curves act at the contact.
void ApplyWheelForces(Scene& scene, float dt)
{
    // Must run before stepSimulation, which uses up the forces applied here.
    for (Actor* actor : scene.actors)
    {
        if (!actor->dynamic || !actor->inWorld || (actor->bodyFlags & kBodyKinematic))
            continue;
        for (Shape* wheel : actor->shapes)
        {
            if (wheel->desc.kind != kShapeWheel)
                continue;
            const WheelDesc& w = wheel->desc.wheel;
            btTransform pose = ShapeWorldTransform(*wheel);
            btVector3 origin = pose.getOrigin();
            btVector3 down = -(pose.getBasis() * btVector3(0, 1, 0)).normalized();
            const float reach = w.suspensionTravel + w.radius;
            RaycastHit best;
            const Actor* ground = nullptr;
            for (Actor* other : scene.actors)
            {
                if (other == actor)
                    continue;
                for (Shape* shape : other->shapes)
                {
                    if (shape->desc.kind == kShapeWheel || (shape->desc.flags & kTriggerFlags) ||
                        !GroupsCollide(scene, wheel->desc.group, shape->desc.group))
                        continue;
                    RaycastHit hit;
                    // Each hit shortens the ray for the shapes that follow, so `best` ends up as
                    // the nearest ground.
                    if (RayShape(*shape, origin, down, ground ? best.distance : reach, hit))
                    {
                        best = hit;
                        ground = other;
                    }
                }
            }
            if (!ground)
                continue;
            // With a travel of 0.2 and a radius of 0.3 the ray is 0.5 long. Ground at 0.4 means a
            // compression of 0.1, and a spring of 20000 then pushes with 2000.
            const float compression = reach - best.distance;
            btVector3 at = ToBt(best.point);
            btVector3 relative = at - actor->body->getCenterOfMassPosition();
            // Measured along the ray, so it is positive while the body sinks towards the ground;
            // the damper then adds to the push and takes from it on the way up. The floor of 0
            // keeps the suspension from pulling the body down.
            const float speed = float(actor->body->getVelocityInLocalPoint(relative).dot(down));
            const float push = std::max(0.0f, w.spring * compression + w.damper * speed);
            actor->body->applyForce(-down * push, relative);
            if (push > 0)
                ApplyTireForces(*actor, *wheel, pose, at, ToBt(best.normal), ground, dt);
            // A body carried by its wheels touches nothing through Bullet's contacts and would
            // fall asleep while the forces must go on.
            actor->body->activate(true);
        }
    }
}

// The fraction of the step the actor may move before one of its skeletons meets something.
float SweepFraction(const Scene& scene, const Actor& actor, const btTransform& predicted)
{
    float best = 1;
    for (const Shape* shape : actor.shapes)
    {
        const float radius = shape->desc.skeletonRadius;
        // The negated comparison also passes over a radius that is not a number.
        if (!(radius > 0) || (shape->desc.flags & kTriggerFlags) || shape->desc.kind == kShapeWheel)
            continue;
        const btTransform local = ToBt(shape->desc.localPose);
        const btVector3 start = (actor.body->getWorldTransform() * local).getOrigin();
        const btVector3 end = (predicted * local).getOrigin();
        const btVector3 motion = end - start;
        // A step no longer than the radius cannot carry the sphere past a surface unnoticed, so
        // the ordinary contacts are enough.
        if (motion.length2() <= btScalar(radius) * radius)
            continue;
        // A box around the whole path, grown by the radius, cheaply rules out most other actors
        // before the convex cast.
        btVector3 sweptMin = start, sweptMax = start;
        sweptMin.setMin(end);
        sweptMax.setMax(end);
        sweptMin -= btVector3(radius, radius, radius);
        sweptMax += btVector3(radius, radius, radius);
        const btTransform from(btQuaternion::getIdentity(), start);
        const btTransform to(btQuaternion::getIdentity(), end);
        btSphereShape sphere(radius);
        const bool againstDynamic = shape->desc.flags & kShapeDynamicContinuous;
        for (const Actor* other : scene.actors)
        {
            if (other == &actor || !other->inWorld)
                continue;
            // Without the dynamic-continuous flag a shape is swept against static and kinematic
            // actors alone. Freely moving bodies are left to the ordinary contacts.
            if (!againstDynamic && other->dynamic && !(other->bodyFlags & kBodyKinematic))
                continue;
            btVector3 otherMin, otherMax;
            other->body->getAabb(otherMin, otherMax);
            if (!TestAabbAgainstAabb2(sweptMin, sweptMax, otherMin, otherMax))
                continue;
            for (const Shape* target : other->shapes)
            {
                if (target->desc.kind == kShapeWheel || (target->desc.flags & kTriggerFlags) ||
                    !GroupsCollide(scene, shape->desc.group, target->desc.group))
                    continue;
                // The cast works on the target's single shape at its own world transform, so
                // wheels, triggers and groups that do not collide can be left out one by one.
                btCollisionWorld::ClosestConvexResultCallback result(start, end);
                btCollisionWorld::objectQuerySingle(&sphere, from, to, other->body, target->collision,
                                                    ShapeWorldTransform(*target), result, 0);
                if (!result.hasHit() || result.m_closestHitFraction >= best)
                    continue;
                // Only what the sphere moves into counts: one that slides along a surface it
                // already touches goes on. The normal is turned towards the sphere's start.
                btVector3 normal = result.m_hitNormalWorld;
                if (normal.dot(start - result.m_hitPointWorld) < 0)
                    normal = -normal;
                // The motion must lead into the surface by more than a hundredth of its length; a
                // body sliding along a floor would otherwise be stopped by that floor.
                if (normal.dot(motion) < -0.01f * motion.length())
                    best = float(result.m_closestHitFraction);
            }
        }
    }
    return best;
}

bool HasSkeleton(const Actor& actor)
{
    for (const Shape* shape : actor.shapes)
        if (shape->desc.skeletonRadius > 0)
            return true;
    return false;
}
} // namespace

// Bullet calls this once the solver has set the velocities. Three passes follow: damping, sweeps
// that move the bodies about to hit something only as far as the hit, and the normal integration
// of the rest.
void KitWorld::integrateTransforms(btScalar timeStep)
{
    // The damping applies to the velocities the solver left, before they move the bodies.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        const Actor* actor = static_cast<const Actor*>(body->getUserPointer());
        // Sleeping and immovable bodies keep what they have, as do bodies that carry no actor.
        if (!actor || !body->isActive() || body->isStaticOrKinematicObject())
            continue;
        // A damping of 1 over a step of 0.02 s leaves about 0.98 of the velocity. The exponential
        // keeps the factor above zero however strong the damping or long the step.
        if (actor->linearDamping > 0)
            body->setLinearVelocity(body->getLinearVelocity() * std::exp(-actor->linearDamping * timeStep));
        if (actor->angularDamping > 0)
            body->setAngularVelocity(body->getAngularVelocity() *
                                     std::exp(-actor->angularDamping * timeStep));
    }
    bool clamped = false;
    btTransform predicted;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        const Actor* actor = static_cast<const Actor*>(body->getUserPointer());
        if (!actor || !body->isActive() || body->isStaticOrKinematicObject() || !HasSkeleton(*actor))
            continue;
        body->predictIntegratedTransform(timeStep, predicted);
        const float fraction = SweepFraction(*actor->scene, *actor, predicted);
        if (fraction >= 1)
            continue;
        // The move is predicted again for the shorter time, so position and rotation stop at the
        // same moment. The velocity is left alone; the contact of the next step deals with it.
        body->predictIntegratedTransform(timeStep * fraction, predicted);
        body->proceedToTransform(predicted);
        // Marks the body as moved already; the others are integrated below.
        body->setHitFraction(-1);
        clamped = true;
    }
    if (!clamped)
    {
        // Nothing was cut short, so Bullet's own integration handles all bodies.
        btDiscreteDynamicsWorld::integrateTransforms(timeStep);
        return;
    }
    // Empties the list without giving up its storage.
    m_Unclamped.resize(0);
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        // Puts the borrowed field back to 1, so that the mark does not last into the next step.
        if (body->getHitFraction() < 0)
            body->setHitFraction(1);
        else
            m_Unclamped.push_back(body);
    }
    // The size test is needed because element 0 of an empty array must not be touched.
    if (m_Unclamped.size() > 0)
        integrateTransformsInternal(&m_Unclamped[0], m_Unclamped.size(), timeStep);
}

// The mode with the higher number wins, so the result does not depend on the order of the shapes.
// For 0.6 and 0.2 the minimum is 0.2, the product 0.12, the maximum 0.6 and the average 0.4.
float CombineValues(float a, int32_t modeA, float b, int32_t modeB)
{
    switch (std::max(modeA, modeB))
    {
    case kCombineMinimum:
        return std::min(a, b);
    case kCombineMultiply:
        return a * b;
    case kCombineMaximum:
        return std::max(a, b);
    default:
        return (a + b) * 0.5f;
    }
}

// The gate for CreateShape and for the setters that change sizes. MakeCollisionShape, the ray
// tests and the tire code rely on it and do not check again. The comparisons are written so that a
// value that is not a number fails.
bool IsShapeDescValid(const ShapeDesc& desc)
{
    switch (desc.kind)
    {
    case kShapeBox:
        // A flat box is allowed: a half extent of 0 passes, whereas radii and capsule heights must
        // be above 0.
        return IsFinite(desc.halfExtents.x) && IsFinite(desc.halfExtents.y) && IsFinite(desc.halfExtents.z) &&
               desc.halfExtents.x >= 0 && desc.halfExtents.y >= 0 && desc.halfExtents.z >= 0;
    case kShapeSphere:
        return IsFinite(desc.radius) && desc.radius > 0;
    case kShapeCapsule:
        return IsFinite(desc.radius) && desc.radius > 0 && IsFinite(desc.height) && desc.height > 0;
    case kShapeTriangleMesh:
        // The mesh has to be of the matching sort, because a convex mesh has no tree and a concave
        // one is not a hull.
        return desc.mesh && !desc.mesh->convex;
    case kShapeConvexMesh:
        return desc.mesh && desc.mesh->convex;
    case kShapeHeightField:
        return desc.heightField && IsFinite(desc.heightScale) && IsFinite(desc.rowScale) &&
               IsFinite(desc.columnScale) && desc.rowScale != 0 && desc.columnScale != 0;
    case kShapeWheel:
    {
        const WheelDesc& w = desc.wheel;
        auto curveValid = [](const float* c)
        {
            // The slip of the extremum must be above 0 and below that of the asymptote, since
            // TireCurve divides by the first and by their difference.
            return c[0] > 0 && c[0] < c[2] && c[1] > 0 && c[3] > 0 && c[4] >= 0 && IsFinite(c[4]) &&
                   IsFinite(c[2]) && IsFinite(c[1]) && IsFinite(c[3]);
        };
        return IsFinite(w.radius) && w.radius > 0 && IsFinite(w.inverseWheelMass) && w.inverseWheelMass > 0 &&
               IsFinite(w.suspensionTravel) && w.suspensionTravel >= 0 && w.spring >= 0 && w.damper >= 0 &&
               curveValid(w.longitudinal) && curveValid(w.lateral);
    }
    }
    // Reached for a kind that is none of the above.
    return false;
}

class SDK
{
};

namespace
{
// The one handle CreateSDK ever returns. It has static storage, which is why ReleaseSDK has
// nothing to free.
SDK g_SDK;
} // namespace

// The stand-in has nothing of its own to report yet; the stream is where it would go.
SDK* CreateSDK(AllocatorCallback& allocator, OutputStreamCallback&)
{
    // Set before the hooks are installed, since they use it at once. The call must come before
    // Bullet allocates anything: a block drawn from the earlier allocator would otherwise be
    // handed to this one to free.
    g_Allocator = &allocator;
    btAlignedAllocSetCustomAligned(&KitAllocate, &KitFree);
    return &g_SDK;
}

void ReleaseSDK(SDK*) {}

// Cooking needs nothing beyond the SDK here: the stand-in writes its own stream format.
bool InitCooking(OutputStreamCallback&)
{
    return true;
}

void CloseCooking() {}

Scene* CreateScene(const Vec3& gravity)
{
    // These callbacks and the sleep time are globals of Bullet, shared by all scenes. Each new
    // scene writes the same values, so repeating it changes nothing. One pair callback serves
    // compound against compound, the other a compound against another shape.
    gCompoundCompoundChildShapePairCallback = &ChildPairCollides;
    gCompoundChildShapePairCallback = &ChildPairCollides;
    gContactAddedCallback = &CombineMaterials;
    gDeactivationTime = kWakeCounter;
    Scene* scene = new Scene();
    SetGravity(*scene, gravity);
    return scene;
}

// Cloths and joints go before the actors they may be tied to. Each ReleaseActor takes its actor
// off the list, which ends the loop, and by the time the world is destroyed it holds no body of an
// actor. Materials go with the scene; meshes and height fields released by their owner go with
// their last use.
void ReleaseScene(Scene* scene)
{
    if (!scene)
        return;
    ReleaseSceneCloths(*scene);
    JointsOnSceneReleased(*scene);
    while (!scene->actors.empty())
        ReleaseActor(scene->actors.back());
    delete scene;
}

void SetGravity(Scene& scene, const Vec3& gravity)
{
    scene.gravity = ToBt(gravity);
    scene.world.setGravity(scene.gravity);
    // Bullet's own call passes over sleeping bodies and does not know actors outside the world, so
    // each actor is set here as well. Those with gravity disabled stay at zero.
    for (Actor* actor : scene.actors)
        ApplyGravity(*actor);
}

Vec3 GetGravity(const Scene& scene)
{
    return FromBt(scene.gravity);
}

SceneParameters& GetParameters(Scene& scene)
{
    return scene.parameters;
}

void SetGroupCollisionFlag(Scene& scene, int group0, int group1, bool collide)
{
    // One bit serves both orders, as in GroupsCollide, so a call with (5, 2) and one with (2, 5)
    // change the same entry.
    int low = std::min(group0, group1) & 31, high = std::max(group0, group1) & 31;
    if (collide)
        scene.groupCollides[low] |= 1u << high;
    else
        scene.groupCollides[low] &= ~(1u << high);
}

bool GetGroupCollisionFlag(const Scene& scene, int group0, int group1)
{
    return GroupsCollide(scene, group0, group1);
}

// Groups outside 0..2 are ignored. Both orders are written because FindContactEvents looks the
// pair up in the order of the actors' addresses.
void SetActorGroupPairFlags(Scene& scene, int group0, int group1, uint32_t events)
{
    if (group0 < 0 || group0 > 2 || group1 < 0 || group1 > 2)
        return;
    scene.pairFlags[group0][group1] = events;
    scene.pairFlags[group1][group0] = events;
}

// The callback is not owned and must outlive its use. With null, events are still gathered in each
// step, and FetchResults throws them away.
void SetTriggerReportCallback(Scene& scene, TriggerReportCallback* callback)
{
    scene.triggerCallback = callback;
}

TriggerReportCallback* GetTriggerReportCallback(const Scene& scene)
{
    return scene.triggerCallback;
}

void SetContactReportCallback(Scene& scene, ContactReportCallback* callback)
{
    scene.contactCallback = callback;
}

ContactReportCallback* GetContactReportCallback(const Scene& scene)
{
    return scene.contactCallback;
}

// One step: parameters and pending targets go to Bullet, wheels and joints add their forces,
// Bullet steps, spins are capped, and then events and cloths are worked out from the result.
// Events left from an earlier step are dropped at the start, so FetchResults belongs after each
// call.
void Simulate(Scene& scene, float dt)
{
    scene.triggerEvents.clear();
    scene.contactEvents.clear();
    scene.dispatcher.droppedPairs = 0;
    btContactSolverInfo& info = scene.world.getSolverInfo();
    info.m_numIterations = std::clamp(scene.parameters.solverIterations, 1, 255);
    info.m_restitutionVelocityThreshold = std::fabs(scene.parameters.bounceThreshold);
    for (Actor* actor : scene.actors)
    {
        if (!actor->dynamic || !actor->inWorld)
            continue;
        // Set again in every step, so that a change of the scene's parameters also reaches actors
        // made earlier.
        actor->body->setSleepingThresholds(scene.parameters.sleepLinearVelocity,
                                           scene.parameters.sleepAngularVelocity);
        if (actor->hasTarget)
        {
            // Only the world transform jumps. Bullet compares it with the interpolation transform
            // of the last step to give a kinematic body its velocity, so what the body meets is
            // pushed at the speed of the move.
            actor->body->setWorldTransform(actor->target);
            actor->hasTarget = false;
        }
    }
    if (dt > 0)
    {
        ApplyWheelForces(scene, dt);
        JointsBeforeStep(scene, dt);
        // With zero substeps allowed, Bullet takes a single step of exactly `dt` and carries no
        // remainder over to the next call.
        scene.world.stepSimulation(dt, 0, dt);
        JointsAfterStep(scene, dt);
        float limit = scene.parameters.maxAngularVelocity;
        for (Actor* actor : scene.actors)
        {
            if (!actor->dynamic || !actor->inWorld)
                continue;
            btVector3 w = actor->body->getAngularVelocity();
            // Shortens the vector and keeps its axis: a spin of 14 with a limit of 7 is halved. A
            // limit of 0 or less means no cap.
            if (limit > 0 && w.length() > limit)
                actor->body->setAngularVelocity(w * (limit / w.length()));
            if (actor->bodyFlags & kBodyKinematic)
            {
                // The target is reached: a kinematic body keeps no velocity of its own.
                actor->body->setInterpolationWorldTransform(actor->body->getWorldTransform());
            }
        }
    }
    else
    {
        // Without time to pass, nothing moves, but the contacts are still found, so that the
        // events below match the present poses.
        scene.world.performDiscreteCollisionDetection();
    }
    // Stored even when it is 0; the force functions then assume 0.02 s.
    scene.lastStep = dt;
    FindContactEvents(scene);
    FindTriggerEvents(scene);
    SimulateCloths(scene, dt);
}

// Delivers what Simulate gathered, in a fixed order: cloths, triggers, contacts, joint breaks.
void FetchResults(Scene& scene)
{
    FetchClothResults(scene);
    // Callbacks may release shapes and actors: the queues are taken first, and what is
    // released meanwhile is blanked in them.
    if (scene.triggerCallback)
    {
        std::vector<Scene::TriggerEvent> triggers;
        triggers.swap(scene.triggerEvents);
        // The callback is looked up anew for each event, since the callback itself may replace or
        // clear it.
        for (const Scene::TriggerEvent& event : triggers)
            if (event.status && scene.triggerCallback)
                scene.triggerCallback->OnTrigger(*event.trigger, *event.other, event.status);
    }
    if (scene.contactCallback)
    {
        std::vector<Scene::ContactEvent> contacts;
        contacts.swap(scene.contactEvents);
        for (const Scene::ContactEvent& event : contacts)
            if (scene.contactCallback)
                scene.contactCallback->OnContact(*event.actor0, *event.actor1, event.events,
                                                 event.points.data(), event.points.size());
    }
    JointsDeliverBreaks(scene);
    // Reports are not kept for a later call: events nobody listened for end here.
    scene.triggerEvents.clear();
    scene.contactEvents.clear();
}

size_t GetDroppedContactPairs(const Scene& scene)
{
    return scene.dispatcher.droppedPairs;
}

size_t GetMaxContactPairs()
{
    return size_t(kMaxContactPairs);
}

size_t GetActorCount(const Scene& scene)
{
    return scene.actors.size();
}

// Takes the lowest free slot before growing the list, and skips slot 0, the default. With 1, 2 and
// 3 made and 2 released, the next call answers 2. Shapes that still carry the index 2 then get the
// new material.
int CreateMaterial(Scene& scene, const MaterialDesc& desc)
{
    for (size_t i = 1; i < scene.materialUsed.size(); ++i)
        if (!scene.materialUsed[i])
        {
            scene.materialUsed[i] = true;
            scene.materialDescs[i] = desc;
            return int(i);
        }
    // Shapes hold the index in 16 bits, so the list stops at 65535 entries and the call answers
    // -1.
    if (scene.materialDescs.size() >= 0xFFFF)
        return -1;
    scene.materialDescs.push_back(desc);
    scene.materialUsed.push_back(true);
    return int(scene.materialDescs.size() - 1);
}

// Only marks the slot as free. Material 0 is refused, since everything else falls back to it.
void ReleaseMaterial(Scene& scene, int index)
{
    if (index > 0 && size_t(index) < scene.materialUsed.size())
        scene.materialUsed[size_t(index)] = false;
}

// Overwrites the values in place, material 0 included, and does not mark a free slot as used.
void LoadMaterial(Scene& scene, int index, const MaterialDesc& desc)
{
    if (index >= 0 && size_t(index) < scene.materialDescs.size())
        scene.materialDescs[size_t(index)] = desc;
}

bool SaveMaterial(const Scene& scene, int index, MaterialDesc& desc)
{
    if (index < 0 || size_t(index) >= scene.materialDescs.size() || !scene.materialUsed[size_t(index)])
        return false;
    desc = scene.materialDescs[size_t(index)];
    return true;
}

// A null `body` makes a static actor. The actor joins the scene's list at once but enters Bullet's
// world only with its first shape. It belongs to the scene until ReleaseActor.
Actor* CreateActor(Scene& scene, const Pose& pose, const BodyDesc* body, void* userData)
{
    Actor* actor = new Actor();
    actor->scene = &scene;
    actor->userData = userData;
    actor->dynamic = body != nullptr;
    actor->compound = new btCompoundShape(false, 0);
    if (body)
    {
        actor->mass = body->mass;
        actor->bodyFlags = body->flags;
    }
    // Starts with mass 0 and an empty compound; AddToWorld sets the real mass later. No motion
    // state is given, so poses are read from and written to the body itself.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, actor->compound, btVector3(0, 0, 0));
    actor->body = new btRigidBody(info);
    actor->body->setWorldTransform(ToBt(pose));
    // Both transforms must agree, or a kinematic body would get a velocity in its first step from
    // the way between the origin and its pose.
    actor->body->setInterpolationWorldTransform(ToBt(pose));
    actor->body->setUserPointer(actor);
    actor->body->setFriction(0.6f);
    if (body)
    {
        // These setters ignore static actors, so `dynamic` has to be set before this point.
        SetLinearDamping(*actor, body->linearDamping);
        SetAngularDamping(*actor, body->angularDamping);
        actor->body->setLinearVelocity(ToBt(body->linearVelocity));
        actor->body->setAngularVelocity(ToBt(body->angularVelocity));
        actor->body->setSleepingThresholds(scene.parameters.sleepLinearVelocity,
                                           scene.parameters.sleepAngularVelocity);
        ApplyFreezeFlags(*actor);
    }
    scene.actors.push_back(actor);
    return actor;
}

// The broadphase numbers its proxies, keeps its pairs and reshapes its trees by the history of
// every actor that was ever added and removed, and the solver takes its pairs in that order: the
// same actors made again in a scene that held others would settle differently. An emptied
// scene starts that history again, so a level rebuilt in one process steps as it did the first
// time.
static void ResetOrdering(Scene& scene)
{
    // Destroyed and built again at the same address, because the world keeps a pointer to it. Any
    // body still in the world would lose its proxy, hence the caller's test that the world is
    // empty.
    scene.broadphase.~btDbvtBroadphase();
    new (&scene.broadphase) btDbvtBroadphase();
    // The new object starts with Bullet's default, so the setting made in Scene's constructor has
    // to be repeated.
    scene.broadphase.m_deferedcollide = true;
    scene.solver.reset();
    scene.touchingPairs.clear();
    scene.triggerOverlaps.clear();
}

// Takes the actor apart from the outside in: joints first, then the body leaves the world, then
// the shapes and every record of them, and at last the body and its compound. Null is accepted.
void ReleaseActor(Actor* actor)
{
    if (!actor)
        return;
    Scene& scene = *actor->scene;
    JointsOnActorReleased(scene, *actor);
    RemoveFromWorld(*actor);
    for (Shape* shape : actor->shapes)
    {
        ForgetShape(scene, shape);
        // Read before the shape is deleted and dropped after its Bullet object is gone, since that
        // object may refer to the mesh's tree.
        Mesh* mesh = shape->desc.mesh;
        delete shape->collision;
        delete shape;
        DropMeshUser(mesh);
    }
    ForgetActor(scene, actor);
    scene.actors.erase(std::remove(scene.actors.begin(), scene.actors.end(), actor), scene.actors.end());
    // The body refers to the compound, so it goes first.
    delete actor->body;
    delete actor->compound;
    delete actor;
    // An empty actor list is not enough: objects put into the world directly would still hold
    // proxies of the broadphase.
    if (scene.actors.empty() && scene.world.getNumCollisionObjects() == 0)
        ResetOrdering(scene);
}

btDiscreteDynamicsWorld& BulletWorldOf(Scene& scene)
{
    return scene.world;
}

btRigidBody& BulletBodyOf(Actor& actor)
{
    return *actor.body;
}

Scene& GetScene(const Actor& actor)
{
    return *actor.scene;
}
void* GetUserData(const Actor& actor)
{
    return actor.userData;
}
bool IsDynamic(const Actor& actor)
{
    return actor.dynamic;
}

// A height-field shape's grid as a triangle mesh of its own.
Mesh* MeshFromHeightField(const ShapeDesc& desc);

// Answers null and changes nothing when the description is not valid. The actor's mass and inertia
// stay as they were; UpdateMassFromShapes has to be called to take the new shape into account.
Shape* CreateShape(Actor& actor, const ShapeDesc& desc)
{
    if (!IsShapeDescValid(desc))
        return nullptr;
    Shape* shape = new Shape();
    shape->actor = &actor;
    shape->desc = desc;
    if (desc.kind == kShapeHeightField)
    {
        // The grid becomes a private triangle mesh that goes with the shape.
        shape->desc.mesh = MeshFromHeightField(desc);
        // Released from birth: this shape is its single user, so DropMeshUser deletes the mesh
        // together with the shape.
        shape->desc.mesh->released = true;
    }
    // Goes through the setter so that a negative or infinite radius becomes 0, which means no
    // sweep.
    SetSkeletonRadius(*shape, desc.skeletonRadius);
    shape->collision = MakeCollisionShape(shape->desc);
    shape->collision->setUserPointer(shape);
    if (shape->desc.mesh)
        ++shape->desc.mesh->users;
    // The shape must be on the list before the rebuild, which makes the compound from that list.
    actor.shapes.push_back(shape);
    RebuildCompound(actor);
    return shape;
}

// The shape leaves the list and the compound is rebuilt without it before its Bullet object is
// deleted, so that nothing in the world refers to freed memory. Mass and inertia are not
// recomputed.
void ReleaseShape(Shape* shape)
{
    if (!shape)
        return;
    Actor& actor = *shape->actor;
    ForgetShape(*actor.scene, shape);
    actor.shapes.erase(std::remove(actor.shapes.begin(), actor.shapes.end(), shape), actor.shapes.end());
    RebuildCompound(actor);
    if (actor.shapes.empty())
        RemoveFromWorld(actor);
    Mesh* mesh = shape->desc.mesh;
    delete shape->collision;
    delete shape;
    DropMeshUser(mesh);
}

size_t GetShapeCount(const Actor& actor)
{
    return actor.shapes.size();
}
Shape* GetShape(const Actor& actor, size_t index)
{
    return index < actor.shapes.size() ? actor.shapes[index] : nullptr;
}
void SetActorGroup(Actor& actor, int group)
{
    actor.group = group;
}
int GetActorGroup(const Actor& actor)
{
    return actor.group;
}

Pose GetGlobalPose(const Actor& actor)
{
    return FromBt(actor.body->getWorldTransform());
}

// Places the actor at once, without a sweep. Setting both transforms keeps Bullet from reading the
// jump as a velocity, and a waiting move target is dropped because the new pose replaces it.
void SetGlobalPose(Actor& actor, const Pose& pose)
{
    btTransform t = ToBt(pose);
    actor.body->setWorldTransform(t);
    actor.body->setInterpolationWorldTransform(t);
    actor.hasTarget = false;
    // Brings the bounds in the broadphase up to date now instead of at the next step.
    if (actor.inWorld)
        actor.scene->world.updateSingleAabb(actor.body);
}

// Placing one half keeps the other half of a move target set earlier in the step: that half
// is still where the actor is asked to go.
void SetGlobalPosition(Actor& actor, const Vec3& position)
{
    Pose pose = GetGlobalPose(actor);
    pose.position = position;
    // Saved first, because SetGlobalPose clears the target. With a waiting target of rotation R at
    // P, setting the position Q leaves the actor at Q and the target at R and Q.
    const bool pending = actor.hasTarget;
    btTransform target = actor.target;
    SetGlobalPose(actor, pose);
    if (!pending)
        return;
    target.setOrigin(ToBt(position));
    actor.target = target;
    actor.hasTarget = true;
}

void SetGlobalOrientation(Actor& actor, const Quat& rotation)
{
    Pose pose = GetGlobalPose(actor);
    pose.rotation = rotation;
    const bool pending = actor.hasTarget;
    btTransform target = actor.target;
    SetGlobalPose(actor, pose);
    if (!pending)
        return;
    target.setRotation(ToBt(rotation));
    actor.target = target;
    actor.hasTarget = true;
}

// Only records the target. Simulate applies it at its start to dynamic actors in the world, so of
// several calls before a step the last one counts.
void MoveGlobalPose(Actor& actor, const Pose& pose)
{
    actor.target = ToBt(pose);
    actor.hasTarget = true;
}

// A half move keeps the other half of a target already set this step, else the actor's own.
void MoveGlobalPosition(Actor& actor, const Vec3& position)
{
    if (!actor.hasTarget)
        actor.target = actor.body->getWorldTransform();
    actor.target.setOrigin(ToBt(position));
    actor.hasTarget = true;
}

void MoveGlobalOrientation(Actor& actor, const Quat& rotation)
{
    if (!actor.hasTarget)
        actor.target = actor.body->getWorldTransform();
    actor.target.setRotation(ToBt(rotation));
    actor.hasTarget = true;
}

// Mass and flags come from the actor, since the body's own mass is 0 while it is kinematic. The
// velocities exist only in the body.
void SaveBody(const Actor& actor, BodyDesc& desc)
{
    desc.mass = actor.mass;
    desc.linearDamping = actor.linearDamping;
    desc.angularDamping = actor.angularDamping;
    desc.flags = actor.bodyFlags;
    desc.linearVelocity = FromBt(actor.body->getLinearVelocity());
    desc.angularVelocity = FromBt(actor.body->getAngularVelocity());
}

Vec3 GetLinearVelocity(const Actor& actor)
{
    return actor.dynamic ? FromBt(actor.body->getLinearVelocity()) : Vec3{};
}
Vec3 GetAngularVelocity(const Actor& actor)
{
    return actor.dynamic ? FromBt(actor.body->getAngularVelocity()) : Vec3{};
}

void SetLinearVelocity(Actor& actor, const Vec3& velocity)
{
    if (!actor.dynamic)
        return;
    actor.body->setLinearVelocity(ToBt(velocity));
    // Stopping a body is no reason to wake it, so a zero velocity leaves a sleeper asleep.
    if (ToBt(velocity).length2() > 0)
        actor.body->activate(true);
}

void SetAngularVelocity(Actor& actor, const Vec3& velocity)
{
    if (!actor.dynamic)
        return;
    actor.body->setAngularVelocity(ToBt(velocity));
    if (ToBt(velocity).length2() > 0)
        actor.body->activate(true);
}

namespace
{
// Impulses change the velocity at once, while forces act during the next step. The smooth modes
// divide by the step length, so a step of the same length adds up to the whole amount. Multiplying
// by the mass makes the result independent of it: mass 2, a smooth velocity change of 3 and 0.02 s
// give a force of 300, an impulse of 6 and a speed gain of 3.
void ApplyLinear(Actor& actor, const btVector3& f, int32_t mode, bool wake)
{
    if (!actor.dynamic || (actor.bodyFlags & kBodyKinematic))
        return;
    // Before the first step, or after one of length 0, there is no length to divide by, and 0.02 s
    // is assumed.
    float dt = actor.scene->lastStep > 0 ? actor.scene->lastStep : 0.02f;
    switch (mode)
    {
    case kImpulse:
        actor.body->applyCentralImpulse(f);
        break;
    case kVelocityChange:
        actor.body->applyCentralImpulse(f * actor.mass);
        break;
    case kSmoothImpulse:
        actor.body->applyCentralForce(f / dt);
        break;
    case kSmoothVelocityChange:
        actor.body->applyCentralForce(f * actor.mass / dt);
        break;
    case kAcceleration:
        actor.body->applyCentralForce(f * actor.mass);
        break;
    default:
        actor.body->applyCentralForce(f);
        break;
    }
    if (wake)
        actor.body->activate(true);
}

// The counterpart of ApplyLinear for spin, with the inertia tensor in world space where that has
// the mass.
void ApplyAngular(Actor& actor, const btVector3& t, int32_t mode, bool wake)
{
    if (!actor.dynamic || (actor.bodyFlags & kBodyKinematic))
        return;
    float dt = actor.scene->lastStep > 0 ? actor.scene->lastStep : 0.02f;
    // Bullet keeps the inverse tensor, so it is inverted back here. Kinematic bodies must have
    // been turned away before this line: their inverse tensor is all zero and has no inverse.
    btVector3 inertiaTimes = actor.body->getInvInertiaTensorWorld().inverse() * t;
    switch (mode)
    {
    case kImpulse:
        actor.body->applyTorqueImpulse(t);
        break;
    case kVelocityChange:
        actor.body->applyTorqueImpulse(inertiaTimes);
        break;
    case kSmoothImpulse:
        actor.body->applyTorque(t / dt);
        break;
    case kSmoothVelocityChange:
        actor.body->applyTorque(inertiaTimes / dt);
        break;
    case kAcceleration:
        actor.body->applyTorque(inertiaTimes);
        break;
    default:
        actor.body->applyTorque(t);
        break;
    }
    if (wake)
        actor.body->activate(true);
}
} // namespace

void AddForce(Actor& actor, const Vec3& force, int32_t mode, bool wake)
{
    ApplyLinear(actor, ToBt(force), mode, wake);
}
// The vector is given in the actor's axes and turned into the world's. It still acts at the centre
// of mass, so it adds no spin.
void AddLocalForce(Actor& actor, const Vec3& force, int32_t mode, bool wake)
{
    ApplyLinear(actor, actor.body->getWorldTransform().getBasis() * ToBt(force), mode, wake);
}
void AddTorque(Actor& actor, const Vec3& torque, int32_t mode, bool wake)
{
    ApplyAngular(actor, ToBt(torque), mode, wake);
}
void AddLocalTorque(Actor& actor, const Vec3& torque, int32_t mode, bool wake)
{
    ApplyAngular(actor, actor.body->getWorldTransform().getBasis() * ToBt(torque), mode, wake);
}

float GetMass(const Actor& actor)
{
    return actor.dynamic ? actor.mass : 0;
}

// Not positive, infinite or not a number: ignored. The inertia stays as it was, so a tenfold mass
// alone does not make the actor harder to turn.
void SetMass(Actor& actor, float mass)
{
    if (!actor.dynamic || !(mass > 0) || !IsFinite(mass))
        return;
    actor.mass = mass;
    ApplyMassProperties(actor);
}

// Works out the inertia from the shapes about the actor's origin. A total that is not positive
// keeps the present mass. `counts` chooses the shapes that carry mass; with null, all but triggers
// do.
void UpdateMassFromShapes(Actor& actor, float totalMass, bool (*counts)(const Shape&))
{
    if (!actor.dynamic)
        return;
    if (totalMass > 0 && IsFinite(totalMass))
        actor.mass = totalMass;
    std::vector<const Shape*> counting;
    // A wheel has no geometry to carry inertia.
    for (const Shape* shape : actor.shapes)
        if (shape->desc.kind != kShapeWheel &&
            (counts ? counts(*shape) : !(shape->desc.flags & kTriggerFlags)))
            counting.push_back(shape);
    btVector3 inertia(0, 0, 0);
    // With no shape to go by, the actor gets the same inertia of 1 that a new one starts with.
    if (counting.empty())
        inertia = btVector3(1, 1, 1);
    for (const Shape* shape : counting)
    {
        // Each counting shape carries an equal share, moved to its place by the parallel axes.
        float share = actor.mass / float(counting.size());
        btVector3 own(0, 0, 0);
        shape->collision->calculateLocalInertia(share, own);
        btVector3 d = ToBt(shape->desc.localPose.position);
        // Squared distances from each of the three axes. A share of 2 placed at x = 3 adds (0, 18,
        // 18): nothing about X and 2 times 9 about the others.
        btVector3 d2(d.y() * d.y() + d.z() * d.z(), d.x() * d.x() + d.z() * d.z(),
                     d.x() * d.x() + d.y() * d.y());
        inertia += own + d2 * share;
    }
    // Bullet takes an inertia of 0 as immovable about that axis, so an axis without a usable value
    // gets a tiny one instead.
    for (int axis = 0; axis < 3; ++axis)
        if (!(inertia[axis] > 0) || !std::isfinite(inertia[axis]))
            inertia[axis] = 1e-6f;
    actor.inertia = inertia;
    ApplyMassProperties(actor);
}

void SetMassSpaceInertia(Actor& actor, const Vec3& inertia)
{
    actor.inertia = ToBt(inertia);
    ApplyMassProperties(actor);
}

Vec3 GetMassSpaceInertia(const Actor& actor)
{
    return FromBt(actor.inertia);
}

// Not finite or below 0: no damping.
static float DampingCoefficient(float damping)
{
    return std::isfinite(damping) && damping > 0 ? damping : 0;
}
void SetLinearDamping(Actor& actor, float damping)
{
    if (actor.dynamic)
        actor.linearDamping = DampingCoefficient(damping);
}
void SetAngularDamping(Actor& actor, float damping)
{
    if (actor.dynamic)
        actor.angularDamping = DampingCoefficient(damping);
}

uint32_t GetBodyFlags(const Actor& actor)
{
    return actor.bodyFlags;
}

namespace
{
// Acts on the flags that changed. The new flags are stored first, because AddToWorld, ApplyGravity
// and ApplyFreezeFlags read them from the actor.
void SetBodyFlags(Actor& actor, uint32_t flags)
{
    if (!actor.dynamic)
        return;
    uint32_t changed = flags ^ actor.bodyFlags;
    actor.bodyFlags = flags;
    if (changed & kBodyKinematic)
    {
        // The broad phase files kinematic bodies with the static ones: the body moves over.
        bool inWorld = actor.inWorld;
        RemoveFromWorld(actor);
        // While kinematic, the body had the velocity Bullet derived from its moves. Turning
        // dynamic it starts at rest instead of flying on.
        if (!(flags & kBodyKinematic))
        {
            actor.body->setLinearVelocity(btVector3(0, 0, 0));
            actor.body->setAngularVelocity(btVector3(0, 0, 0));
        }
        // A target set for the old mode is dropped in either direction.
        actor.hasTarget = false;
        if (inWorld)
            AddToWorld(actor);
        // AddToWorld has done this for an actor in the world; one outside it needs the call.
        ApplyMassProperties(actor);
        actor.body->activate(true);
    }
    if (changed & kBodyDisableGravity)
        ApplyGravity(actor);
    if (changed & kBodyFreezeMask)
        ApplyFreezeFlags(actor);
}
} // namespace

void RaiseBodyFlags(Actor& actor, uint32_t flags)
{
    SetBodyFlags(actor, actor.bodyFlags | flags);
}
void ClearBodyFlags(Actor& actor, uint32_t flags)
{
    SetBodyFlags(actor, actor.bodyFlags & ~flags);
}

bool IsSleeping(const Actor& actor)
{
    return actor.dynamic && actor.inWorld && actor.body->getActivationState() == ISLAND_SLEEPING;
}

// The requested time has no effect: Bullet's own timer decides when the body sleeps again.
void WakeUp(Actor& actor, float)
{
    if (actor.dynamic)
        actor.body->activate(true);
}

// The velocities are cleared as well, so that the body does not carry on with its old motion when
// something wakes it. Kinematic bodies are left alone.
void PutToSleep(Actor& actor)
{
    if (actor.dynamic && !(actor.bodyFlags & kBodyKinematic))
    {
        actor.body->setLinearVelocity(btVector3(0, 0, 0));
        actor.body->setAngularVelocity(btVector3(0, 0, 0));
        actor.body->setActivationState(ISLAND_SLEEPING);
    }
}

Actor& GetActor(const Shape& shape)
{
    return *shape.actor;
}
void* GetUserData(const Shape& shape)
{
    return shape.desc.userData;
}
void SetUserData(Shape& shape, void* userData)
{
    shape.desc.userData = userData;
}
ShapeKind GetKind(const Shape& shape)
{
    return shape.desc.kind;
}
uint32_t GetFlags(const Shape& shape)
{
    return shape.desc.flags;
}
// Crossing between trigger and solid needs a rebuild, because contacts cached for the child pair
// would otherwise live on. The other flags are read from `desc` when they are needed.
void SetFlags(Shape& shape, uint32_t flags)
{
    bool wasTrigger = (shape.desc.flags & kTriggerFlags) != 0;
    shape.desc.flags = flags;
    if (wasTrigger != ((flags & kTriggerFlags) != 0))
        RebuildCompound(*shape.actor);
}
int GetGroup(const Shape& shape)
{
    return shape.desc.group;
}
// Rebuilt so that contacts made under the old group are dropped and the pairs are judged afresh.
// The number is cut to 0..31.
void SetGroup(Shape& shape, int group)
{
    shape.desc.group = uint16_t(group & 31);
    RebuildCompound(*shape.actor);
}
int GetMaterial(const Shape& shape)
{
    return shape.desc.materialIndex;
}
// A negative index means material 0. The next contact points to be added use it; no rebuild is
// needed.
void SetMaterial(Shape& shape, int index)
{
    shape.desc.materialIndex = uint16_t(index < 0 ? 0 : index);
}
Pose GetLocalPose(const Shape& shape)
{
    return shape.desc.localPose;
}

// The list and its order stay the same, so the child is moved in place instead of rebuilding the
// compound. The last argument makes the compound's own bounds follow.
void SetLocalPose(Shape& shape, const Pose& pose)
{
    shape.desc.localPose = pose;
    Actor& actor = *shape.actor;
    for (int i = 0; i < actor.compound->getNumChildShapes(); ++i)
        if (actor.compound->getChildShape(i) == shape.collision)
            actor.compound->updateChildTransform(i, ToBt(pose), true);
    if (actor.inWorld)
        actor.scene->world.updateSingleAabb(actor.body);
}

// Moves the whole actor, with all its shapes, so that this shape lands on `pose`. For an unrotated
// shape 1 along X in its actor, asking for x = 5 puts the actor at x = 4.
void SetShapeGlobalPose(Shape& shape, const Pose& pose)
{
    Actor& actor = *shape.actor;
    btTransform actorPose = ToBt(pose) * ToBt(shape.desc.localPose).inverse();
    SetGlobalPose(actor, FromBt(actorPose));
}

void SetBoxHalfExtents(Shape& shape, const Vec3& halfExtents)
{
    if (shape.desc.kind != kShapeBox)
        return;
    // The new size is tried on a copy, so that a refused value leaves the shape as it was.
    // SetRadius and SetHeight work the same way.
    ShapeDesc desc = shape.desc;
    desc.halfExtents = halfExtents;
    if (!IsShapeDescValid(desc))
        return;
    shape.desc = desc;
    ReplaceCollisionShape(shape);
}

void SetRadius(Shape& shape, float radius)
{
    if (shape.desc.kind != kShapeSphere && shape.desc.kind != kShapeCapsule)
        return;
    ShapeDesc desc = shape.desc;
    desc.radius = radius;
    if (!IsShapeDescValid(desc))
        return;
    shape.desc = desc;
    ReplaceCollisionShape(shape);
}

void SetHeight(Shape& shape, float height)
{
    if (shape.desc.kind != kShapeCapsule)
        return;
    ShapeDesc desc = shape.desc;
    desc.height = height;
    if (!IsShapeDescValid(desc))
        return;
    shape.desc = desc;
    ReplaceCollisionShape(shape);
}

Vec3 GetBoxHalfExtents(const Shape& shape)
{
    return shape.desc.halfExtents;
}
float GetRadius(const Shape& shape)
{
    return shape.desc.radius;
}
float GetHeight(const Shape& shape)
{
    return shape.desc.height;
}
Mesh* GetMesh(const Shape& shape)
{
    return shape.desc.mesh;
}
uint32_t GetMeshFlags(const Shape& shape)
{
    return shape.desc.meshFlags;
}
// Zero switches the sweep off for this shape, and any radius that is not positive and finite
// becomes zero.
void SetSkeletonRadius(Shape& shape, float radius)
{
    shape.desc.skeletonRadius = IsFinite(radius) && radius > 0 ? radius : 0;
}
// Answers a radius, not a mesh: the distance from the origin to the nearest plane of any triangle,
// which KitWorld can use as the size of its sweep sphere. Bad input gives 0, and so does a plane
// through the origin; both mean no sweep.
float CreateSkeleton(uint32_t vertexCount, uint32_t triangleCount, uint32_t vertexStride,
                     uint32_t triangleStride, const void* vertices, const void* triangles, uint32_t)
{
    if (!vertices || !triangles || vertexCount == 0 || triangleCount == 0 ||
        vertexStride < 3 * sizeof(float) || triangleStride < 3 * sizeof(uint32_t))
        return 0;
    // Copied bytewise, since an arbitrary stride may leave the floats unaligned.
    auto vertex = [&](uint32_t i)
    {
        float v[3];
        std::memcpy(v, static_cast<const uint8_t*>(vertices) + size_t(i) * vertexStride, sizeof(v));
        return btVector3(v[0], v[1], v[2]);
    };
    float nearest = FLT_MAX;
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        uint32_t index[3];
        std::memcpy(index, static_cast<const uint8_t*>(triangles) + size_t(t) * triangleStride,
                    sizeof(index));
        // One index out of range rejects the whole input.
        if (index[0] >= vertexCount || index[1] >= vertexCount || index[2] >= vertexCount)
            return 0;
        const btVector3 a = vertex(index[0]), b = vertex(index[1]), c = vertex(index[2]);
        const btVector3 normal = (b - a).cross(c - a);
        const float length = normal.length();
        if (!IsFinite(length))
            return 0;
        // The plane's distance is |normal . a| / |normal|. A cube of half size 0.5 about the
        // origin gives 0.5 on each face. Triangles without area have no plane and are skipped.
        if (length > 0)
            nearest = std::min(nearest, float(std::fabs(normal.dot(a)) / length));
    }
    return nearest < FLT_MAX && IsFinite(nearest) ? nearest : 0;
}
float GetSkeletonRadius(const Shape& shape)
{
    return shape.desc.skeletonRadius;
}
const WheelDesc& GetWheel(const Shape& shape)
{
    return shape.desc.wheel;
}
// A wheel's Bullet shape is empty, so new values need no rebuild. The spin is kept, and values
// that are not valid are ignored.
void SetWheel(Shape& shape, const WheelDesc& wheel)
{
    if (shape.desc.kind != kShapeWheel)
        return;
    ShapeDesc desc = shape.desc;
    desc.wheel = wheel;
    if (IsShapeDescValid(desc))
        shape.desc = desc;
}
Pose GetShapeGlobalPose(const Shape& shape)
{
    return FromBt(ShapeWorldTransform(shape));
}

void GetWorldBounds(const Shape& shape, Vec3& minimum, Vec3& maximum)
{
    btVector3 lo, hi;
    if (shape.desc.kind == kShapeBox)
    {
        // Exact bounds, without the margin Bullet adds around boxes.
        btTransform t = ShapeWorldTransform(shape);
        btVector3 h = ToBt(shape.desc.halfExtents);
        btMatrix3x3 abs = t.getBasis().absolute();
        // The reach along a world axis is the half extents weighted by the size of the rotated
        // axes' components. A box with half extents of 1 turned 45 degrees about Y reaches about
        // 1.41 along X.
        btVector3 e(abs[0].dot(h), abs[1].dot(h), abs[2].dot(h));
        lo = t.getOrigin() - e;
        hi = t.getOrigin() + e;
    }
    else
    {
        ShapeBounds(shape, lo, hi);
    }
    minimum = FromBt(lo);
    maximum = FromBt(hi);
}

bool Raycast(const Shape& shape, const Vec3& origin, const Vec3& direction, float maxDistance,
             RaycastHit& hit)
{
    return RayShape(shape, ToBt(origin), ToBt(direction), maxDistance, hit);
}

// `hit` is written only when something is found, so on false it holds whatever the caller put
// there. Shapes with raycasting disabled are left out.
bool RaycastClosest(Scene& scene, const Vec3& origin, const Vec3& direction, float maxDistance, int kinds,
                    uint32_t groupMask, RaycastHit& hit)
{
    bool found = false;
    float best = maxDistance;
    for (Actor* actor : scene.actors)
        for (Shape* shape : actor->shapes)
        {
            if (!ShapeSelected(*shape, kinds, groupMask) || (shape->desc.flags & kShapeDisableRaycasting))
                continue;
            RaycastHit candidate;
            // Passing the best distance so far shortens the ray, and shapes behind the current hit
            // fall out at the bounds test.
            if (RayShape(*shape, ToBt(origin), ToBt(direction), best, candidate) &&
                candidate.distance <= best)
            {
                best = candidate.distance;
                hit = candidate;
                found = true;
            }
        }
    return found;
}

// Hits arrive in the order of the actor list, not by distance. The callback stops the search by
// answering false, and that hit is counted too. It must not create or release actors or shapes,
// since the loops run over the live lists.
size_t RaycastAll(Scene& scene, const Vec3& origin, const Vec3& direction, float maxDistance, int kinds,
                  uint32_t groupMask, RaycastReportCallback& report)
{
    size_t count = 0;
    for (Actor* actor : scene.actors)
        for (Shape* shape : actor->shapes)
        {
            if (!ShapeSelected(*shape, kinds, groupMask) || (shape->desc.flags & kShapeDisableRaycasting))
                continue;
            RaycastHit hit;
            if (RayShape(*shape, ToBt(origin), ToBt(direction), maxDistance, hit))
            {
                ++count;
                if (!report.OnHit(hit))
                    return count;
            }
        }
    return count;
}

// Compares world bounds, not the shapes themselves, so a turned box can be listed without being
// touched. An answer equal to `capacity` may mean that there were more. Shapes with raycasting
// disabled are included.
size_t OverlapBounds(Scene& scene, const Vec3& minimum, const Vec3& maximum, int kinds, uint32_t groupMask,
                     Shape** shapes, size_t capacity)
{
    size_t count = 0;
    for (Actor* actor : scene.actors)
        for (Shape* shape : actor->shapes)
        {
            if (count >= capacity)
                return count;
            if (!ShapeSelected(*shape, kinds, groupMask))
                continue;
            Vec3 lo, hi;
            GetWorldBounds(*shape, lo, hi);
            if (TestAabbAgainstAabb2(ToBt(lo), ToBt(hi), ToBt(minimum), ToBt(maximum)))
                shapes[count++] = shape;
        }
    return count;
}

// ---------------------------------------------------------------------------------------------
// Character controllers

class Controller
{
  public:
    ControllerDesc desc;
    Actor* actor = nullptr;
    Shape* shape = nullptr;
    // The capsule's centre and the value that counts. Move and SetPosition change it first and
    // then place the actor there.
    btVector3 position;
    // When off, Sweep finds nothing and the controller moves freely. The actor's capsule stays in
    // the world for others to meet.
    bool collision = true;
};

namespace
{
// A corner takes one slide for each wall. The limit ends moves that keep being thrown from one
// wall to another; motion left over then is dropped.
constexpr int kSlideIterations = 4;

// The slope limit is compared with the Y of a unit normal, so it is the cosine of the steepest
// walkable angle: 0.7 is about 45 degrees.
bool ValidControllerDesc(const ControllerDesc& desc)
{
    return IsFinite(desc.radius) && desc.radius > 0 && IsFinite(desc.height) && desc.height > 0 &&
           desc.skinWidth >= 0 && desc.stepOffset >= 0 && desc.slopeLimit >= 0 && IsFinite(desc.skinWidth) &&
           IsFinite(desc.stepOffset);
}

// The defaults stand for a free way: the whole motion, and no shape.
struct SweepHit
{
    float fraction = 1;
    btVector3 normal;
    btVector3 point;
    Shape* shape = nullptr;
};

// The deepest contact of the capsule at `at` with one shape (distance below zero), or none.
struct ContactProbe : btCollisionWorld::ContactResultCallback
{
    bool touching = false;
    float depth = 0;
    btVector3 normal, point;
    btScalar addSingleResult(btManifoldPoint& contact, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        // `depth` starts at 0, so only overlapping contacts pass, and each pass needs a deeper
        // one.
        if (contact.getDistance() < depth)
        {
            touching = true;
            depth = float(contact.getDistance());
            normal = contact.m_normalWorldOnB;
            point = contact.getPositionWorldOnB();
        }
        return 0;
    }
};

bool Probe(Scene& scene, btCollisionObject& capsule, const btVector3& at, btCollisionObject& other,
           ContactProbe& probe)
{
    capsule.setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    // Cleared on each call, so one probe can serve a whole search without keeping an older
    // contact.
    probe = ContactProbe();
    scene.world.contactPairTest(&capsule, &other, probe);
    return probe.touching;
}

// The controller's capsule moved from `from` by `motion` against every shape it may touch.
// Convex casts miss large flat shapes now and then, so the first contact along the way is
// found by halving the motion between a free and an overlapping position; moves are short
// next to the shapes they meet.
SweepHit Sweep(Controller& controller, const btVector3& from, const btVector3& motion, uint32_t groupMask)
{
    SweepHit best;
    const float length = motion.length();
    if (length < 1e-7f || !controller.collision)
        return best;
    // The capsule grown by the skin width: it stops that far short of what it meets.
    btCapsuleShape capsuleShape(controller.desc.radius + controller.desc.skinWidth, controller.desc.height);
    btCollisionObject capsule;
    capsule.setCollisionShape(&capsuleShape);
    btTransform start(btQuaternion::getIdentity(), from), end(btQuaternion::getIdentity(), from + motion);
    btVector3 lo, hi, lo2, hi2;
    capsuleShape.getAabb(start, lo, hi);
    capsuleShape.getAabb(end, lo2, hi2);
    lo.setMin(lo2);
    hi.setMax(hi2);
    Scene& scene = *controller.actor->scene;
    for (Actor* actor : scene.actors)
    {
        if (actor == controller.actor)
            continue;
        for (Shape* shape : actor->shapes)
        {
            // The caller's mask alone decides here; the table of colliding groups is not
            // consulted.
            if ((shape->desc.flags & kTriggerFlags) || !((groupMask >> (shape->desc.group & 31)) & 1u))
                continue;
            btVector3 shapeLo, shapeHi;
            ShapeBounds(*shape, shapeLo, shapeHi);
            if (!TestAabbAgainstAabb2(lo, hi, shapeLo, shapeHi))
                continue;
            btCollisionObject object;
            object.setCollisionShape(shape->collision);
            object.setWorldTransform(ShapeWorldTransform(*shape));
            ContactProbe probe;
            // Already overlapping at the start: what it overlaps does not stop it.
            if (Probe(scene, capsule, from, object, probe) && probe.depth < -1e-3f)
                continue;
            float free = 0, blocked = 1;
            // Tried only as far as the nearest hit so far. A shape that does not overlap the
            // capsule there is taken as no obstacle, so each accepted shape brings the hit nearer.
            if (!Probe(scene, capsule, from + motion * best.fraction, object, probe))
                continue;
            blocked = best.fraction;
            // Eighteen halvings narrow the gap between free and blocked to 1/262144 of where it
            // began.
            for (int i = 0; i < 18; ++i)
            {
                float middle = (free + blocked) * 0.5f;
                if (Probe(scene, capsule, from + motion * middle, object, probe))
                    blocked = middle;
                else
                    free = middle;
            }
            // The last trial may have been a free position without a contact, so the contact is
            // read again at the blocked end.
            Probe(scene, capsule, from + motion * blocked, object, probe);
            // The free end is used, so the controller stops at a place that was tested as clear.
            best.fraction = free;
            best.normal = probe.touching ? probe.normal.normalized() : -motion / length;
            best.point = probe.touching ? probe.point : from + motion * blocked;
            best.shape = shape;
        }
    }
    return best;
}

// Tells the game about a hit: as a pair when the shape belongs to another controller, otherwise
// with point, normal and direction. It is called before MoveAndSlide has advanced the controller,
// so a callback that asks for the position gets the one before this leg.
void ReportHit(Controller& controller, const SweepHit& hit, const btVector3& motion)
{
    if (!controller.desc.callback || !hit.shape)
        return;
    if (Controller* other = hit.shape->actor ? hit.shape->actor->controller : nullptr)
    {
        controller.desc.callback->OnControllerHit(ControllerPairHit{&controller, other});
        return;
    }
    ControllerHit report;
    report.controller = &controller;
    report.shape = hit.shape;
    for (int i = 0; i < 3; ++i)
        report.worldPosition[i] = hit.point[i];
    report.worldNormal = FromBt(hit.normal);
    float length = motion.length();
    report.direction = FromBt(length > 0 ? motion / length : motion);
    report.length = length;
    controller.desc.callback->OnShapeHit(report);
}

// Moves by `motion`, stopping the skin width short of what it hits; sliding along it when
// `slide` is set. A contact above `climbLimit` counts as a wall whatever its slope, so that the
// rounded bottom does not ride over an edge higher than the step offset. Answers whether
// anything was hit and the last hit.
enum SlideMode
{
    kNoSlide,
    kSlide,
    kSlideOffEdges, // only off what cannot be stood on: too steep, or above the climb limit
};

bool MoveAndSlide(Controller& controller, btVector3 motion, uint32_t groupMask, SlideMode mode,
                  SweepHit& last, float climbLimit = FLT_MAX, float foot = -FLT_MAX)
{
    bool touched = false;
    for (int i = 0; i < (mode == kNoSlide ? 1 : kSlideIterations); ++i)
    {
        const float length = motion.length();
        if (length < 1e-6f)
            break;
        SweepHit hit = Sweep(controller, controller.position, motion, groupMask);
        if (!hit.shape)
        {
            // The way is free, so the whole remainder is used up.
            controller.position += motion;
            break;
        }
        touched = true;
        last = hit;
        ReportHit(controller, hit, motion);
        // A walkable slope, or the edge of a step no higher than the step offset.
        const bool edgeOfStep = hit.point.y() > foot + 1e-3f && hit.point.y() <= climbLimit;
        const bool standable =
            (hit.normal.y() >= controller.desc.slopeLimit && hit.point.y() <= climbLimit) || edgeOfStep;
        const bool slide = mode == kSlide || (mode == kSlideOffEdges && !standable);
        if (slide && hit.point.y() > climbLimit)
        {
            // Without its vertical part, the normal of a high edge acts like that of an upright
            // wall, and the slide gains no height from the capsule's round bottom.
            btVector3 wall(hit.normal.x(), 0, hit.normal.z());
            if (wall.length2() > 1e-8f)
                hit.normal = wall.normalized();
        }
        const float travel = hit.fraction * length;
        controller.position += motion.normalized() * travel;
        if (!slide)
            break;
        // What is left of the motion loses its part along the normal. A rest of (1, 0, -1) against
        // a wall with the normal (0, 0, 1) goes on as (1, 0, 0).
        btVector3 rest = motion * (1 - travel / length);
        rest -= hit.normal * rest.dot(hit.normal);
        motion = rest;
    }
    return touched;
}
} // namespace

// The manager, its array and its controllers all live in memory from the allocator callback, hence
// the placement new and the explicit destructor calls in this section.
class CharacterControllerManager
{
  public:
    ControllerAllocatorCallback* allocator = nullptr;
    // The live controllers, in a block drawn from the allocator.
    Controller** controllers = nullptr;
    size_t count = 0, capacity = 0;
};

namespace
{
// The actor goes first and takes the capsule shape with it. The caller removes the controller from
// the array.
void DestroyController(CharacterControllerManager& manager, Controller* controller)
{
    ReleaseActor(controller->actor);
    controller->~Controller();
    manager.allocator->Free(controller);
}
} // namespace

CharacterControllerManager* CreateCharacterControllerManager(ControllerAllocatorCallback& allocator)
{
    void* block = allocator.Allocate(sizeof(CharacterControllerManager), "CharacterControllerManager", __FILE__,
                                     __LINE__);
    if (!block)
        return nullptr;
    CharacterControllerManager* manager = new (block) CharacterControllerManager();
    manager->allocator = &allocator;
    return manager;
}

void ReleaseCharacterControllerManager(CharacterControllerManager* manager)
{
    if (!manager)
        return;
    // Taken out before the manager is destroyed, because the last Free still needs it.
    ControllerAllocatorCallback& allocator = *manager->allocator;
    while (manager->count > 0)
        DestroyController(*manager, manager->controllers[--manager->count]);
    // The array is null when no controller was ever made, so Free is called with null in that
    // case.
    allocator.Free(manager->controllers);
    manager->~CharacterControllerManager();
    allocator.Free(manager);
}

size_t GetControllerCount(const CharacterControllerManager& manager)
{
    return manager.count;
}

// Answers null for a description that is not valid or when memory runs out. Growing the array
// comes first, so that after a successful allocation there is room to store the controller.
Controller* CreateController(CharacterControllerManager& manager, Scene& scene, const ControllerDesc& desc)
{
    if (!ValidControllerDesc(desc))
        return nullptr;
    if (manager.count == manager.capacity)
    {
        // Capacity runs 8, 16, 32 and so on. The first Reallocate gets a null block, and after a
        // failed one the manager keeps its old array.
        const size_t capacity = manager.capacity ? manager.capacity * 2 : 8;
        void* grown = manager.allocator->Reallocate(manager.controllers, capacity * sizeof(Controller*));
        if (!grown)
            return nullptr;
        manager.controllers = static_cast<Controller**>(grown);
        manager.capacity = capacity;
    }
    void* block = manager.allocator->Allocate(sizeof(Controller), "Controller", __FILE__, __LINE__);
    if (!block)
        return nullptr;
    Controller* controller = new (block) Controller();
    controller->desc = desc;
    controller->position =
        btVector3(float(desc.position[0]), float(desc.position[1]), float(desc.position[2]));
    BodyDesc body;
    // Kinematic and without gravity, so that contacts do not move the capsule; it goes where Move
    // puts it.
    body.flags = kBodyKinematic | kBodyDisableGravity;
    Pose pose;
    pose.position = FromBt(controller->position);
    controller->actor = CreateActor(scene, pose, &body, nullptr);
    // This link lets ReportHit tell another controller from an ordinary shape.
    controller->actor->controller = controller;
    ShapeDesc shape;
    shape.kind = kShapeCapsule;
    // The body has the bare radius. The skin width is added only in Sweep, which leaves the gap
    // between the capsule and what it meets.
    shape.radius = desc.radius;
    shape.height = desc.height;
    controller->shape = CreateShape(*controller->actor, shape);
    manager.controllers[manager.count++] = controller;
    return controller;
}

void ReleaseController(CharacterControllerManager& manager, Controller* controller)
{
    if (!controller)
        return;
    for (size_t i = 0; i < manager.count; ++i)
        if (manager.controllers[i] == controller)
        {
            // The last controller takes the free place, so the order of the array can change. A
            // controller this manager does not hold is ignored.
            manager.controllers[i] = manager.controllers[--manager.count];
            DestroyController(manager, controller);
            return;
        }
}

Actor& GetControllerActor(const Controller& controller)
{
    return *controller.actor;
}

void* GetUserData(const Controller& controller)
{
    return controller.desc.userData;
}

const ControllerDesc& GetControllerDesc(const Controller& controller)
{
    return controller.desc;
}

void InvalidateCache(Controller&)
{
}

// Moves in three legs: up by the step offset, sideways with sliding, and down again. The flags
// tell in which of them something was met. The actor is placed once, at the end.
uint32_t Move(Controller& controller, const Vec3& displacement, uint32_t groupMask, float minDistance, float,
              const ControllerMoveFilters*)
{
    btVector3 motion = ToBt(displacement);
    // A move this short is dropped, not saved up for the next call.
    if (motion.length() < minDistance)
        return 0;
    uint32_t flags = 0;
    const float step = controller.desc.stepOffset;
    btVector3 horizontal(motion.x(), 0, motion.z());
    const float vertical = float(motion.y());
    // Up by the step offset (and any upward motion), along the floor with sliding, then down
    // by as much again (and any downward motion).
    const float up = (horizontal.length2() > 0 ? step : 0) + std::max(0.0f, vertical);
    SweepHit hit;
    const btVector3 before = controller.position;
    if (up > 0 && MoveAndSlide(controller, btVector3(0, up, 0), groupMask, kNoSlide, hit))
        flags |= kCollisionUp;
    // May be less than `up` when a ceiling is in the way.
    const float climbed = float(controller.position.y() - before.y());
    // The lowest point of the capsule without its skin: with height 1, radius 0.5 and the centre
    // at 1, the foot is at 0.
    const float foot = float(before.y()) - controller.desc.height * 0.5f - controller.desc.radius;
    const float climbLimit = foot + step;
    if (MoveAndSlide(controller, horizontal, groupMask, kSlide, hit, climbLimit))
        flags |= kCollisionSides;
    // Takes back the climb but not the wanted upward motion, and adds the wanted fall. With a step
    // of 0.3 and a vertical motion of -0.1 this is 0.4; a ceiling that stops the climb at 0.2
    // makes it 0.3.
    const float down = std::max(0.0f, climbed - std::max(0.0f, vertical)) + std::max(0.0f, -vertical);
    if (down > 0)
    {
        const btVector3 beforeDown = controller.position;
        SweepHit ground;
        // An edge met on the way down that cannot be stood on is slid off.
        if (MoveAndSlide(controller, btVector3(0, -down, 0), groupMask, kSlideOffEdges, ground, climbLimit,
                         foot))
        {
            // The controller stands on a slope it may walk, or on an edge above its old foot but
            // no higher than the step offset.
            if (ground.normal.y() >= controller.desc.slopeLimit ||
                (ground.point.y() > foot + 1e-3f && ground.point.y() <= climbLimit))
                flags |= kCollisionDown;
            else if (climbed > 0)
            {
                // Too steep to stand on after a climb: the climb is undone.
                controller.position = btVector3(controller.position.x(), before.y(), controller.position.z());
                (void)beforeDown;
            }
        }
    }
    Pose pose;
    pose.position = FromBt(controller.position);
    // The actor is placed, not moved to a target, so the kinematic body gets no velocity from the
    // way covered.
    SetGlobalPose(*controller.actor, pose);
    return flags;
}

void GetPosition(const Controller& controller, double position[3])
{
    for (int i = 0; i < 3; ++i)
        position[i] = controller.position[i];
}

// Places the controller without a sweep, so it may end up overlapping something. Sweep ignores
// what it already overlaps by more than a thousandth, so it can still move out.
void SetPosition(Controller& controller, const double position[3])
{
    controller.position = btVector3(float(position[0]), float(position[1]), float(position[2]));
    Pose pose;
    pose.position = FromBt(controller.position);
    SetGlobalPose(*controller.actor, pose);
}

// Both values are checked before either is stored, so that the description and the capsule agree.
// The centre stays where it is: a height larger by 1 lowers the foot by 0.5.
void SetControllerSize(Controller& controller, float radius, float height)
{
    if (!(radius > 0) || !(height > 0) || !IsFinite(radius) || !IsFinite(height))
        return;
    controller.desc.radius = radius;
    controller.desc.height = height;
    SetRadius(*controller.shape, radius);
    SetHeight(*controller.shape, height);
}

void SetCollisionEnabled(Controller& controller, bool enabled)
{
    controller.collision = enabled;
}

// ---------------------------------------------------------------------------------------------
// Meshes

namespace
{
// Opens each cooked stream. After it come three 32-bit numbers, which are the convex flag, the
// point count and the triangle count, then three floats a point and three 32-bit indices a
// triangle.
constexpr char kCookedMagic[4] = {'V', 'K', 'M', '1'};

void WriteU32(StreamWriter writer, void* user, uint32_t value)
{
    // The lowest byte goes first whatever the machine's own order, to match ReadU32.
    uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    writer(bytes, 4, user);
}

void WriteFloat(StreamWriter writer, void* user, float value)
{
    uint32_t bits;
    memcpy(&bits, &value, 4);
    WriteU32(writer, user, bits);
}

uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool PointsFinite(const float* points, uint32_t count)
{
    for (uint32_t i = 0; i < count * 3; ++i)
        if (!IsFinite(points[i]))
            return false;
    return true;
}
} // namespace

// All checks run before the first write, so refused input leaves the stream untouched. Four points
// and two triangles make 16 + 48 + 24 = 88 bytes.
bool CookTriangleMesh(const float* points, uint32_t pointCount, const uint16_t* indices,
                      uint32_t triangleCount, bool flipWinding, StreamWriter writer, void* user)
{
    if (!points || !indices || pointCount == 0 || triangleCount == 0 || !PointsFinite(points, pointCount))
        return false;
    for (uint32_t i = 0; i < triangleCount * 3; ++i)
        if (indices[i] >= pointCount)
            return false;
    writer(kCookedMagic, 4, user);
    WriteU32(writer, user, 0);
    WriteU32(writer, user, pointCount);
    WriteU32(writer, user, triangleCount);
    for (uint32_t i = 0; i < pointCount * 3; ++i)
        WriteFloat(writer, user, points[i]);
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        const uint16_t* tri = indices + t * 3;
        WriteU32(writer, user, tri[0]);
        // Exchanging the second and third corner turns the face round.
        WriteU32(writer, user, flipWinding ? tri[2] : tri[1]);
        WriteU32(writer, user, flipWinding ? tri[1] : tri[2]);
    }
    return true;
}

// Writes points alone, with a triangle count of 0; the hull is formed when a shape is made from
// them. Fewer than four points cannot enclose a volume.
bool CookConvexMesh(const float* points, uint32_t pointCount, StreamWriter writer, void* user)
{
    if (!points || pointCount < 4 || !PointsFinite(points, pointCount))
        return false;
    writer(kCookedMagic, 4, user);
    WriteU32(writer, user, 1);
    WriteU32(writer, user, pointCount);
    WriteU32(writer, user, 0);
    for (uint32_t i = 0; i < pointCount * 3; ++i)
        WriteFloat(writer, user, points[i]);
    return true;
}

// Rebuilds a mesh from cooked bytes, or answers null when anything does not fit. The counts are
// checked against the size before memory is reserved for them, and `convex` must agree with the
// stream.
Mesh* CreateMeshFromCooked(const uint8_t* bytes, size_t size, bool convex)
{
    if (!bytes || size < 16 || memcmp(bytes, kCookedMagic, 4) != 0)
        return nullptr;
    uint32_t storedConvex = ReadU32(bytes + 4);
    uint32_t pointCount = ReadU32(bytes + 8);
    uint32_t triangleCount = ReadU32(bytes + 12);
    if (storedConvex != (convex ? 1u : 0u) || pointCount == 0)
        return nullptr;
    size_t remaining = size - 16;
    // Dividing the size instead of multiplying the count avoids overflow: a point takes 12 bytes,
    // so 100 bytes hold at most 8 points.
    if (pointCount > remaining / 12)
        return nullptr;
    remaining -= size_t(pointCount) * 12;
    if (convex ? (triangleCount != 0 || pointCount < 4)
               : (triangleCount == 0 || triangleCount > remaining / 12))
        return nullptr;
    // The length must match exactly; bytes left over at the end are refused too.
    if (remaining != size_t(triangleCount) * 12)
        return nullptr;
    const uint8_t* p = bytes + 16;
    Mesh* mesh = new Mesh();
    mesh->convex = convex;
    mesh->points.reserve(pointCount);
    for (uint32_t i = 0; i < pointCount; ++i, p += 12)
    {
        float v[3];
        memcpy(v, p, 12);
        if (!IsFinite(v[0]) || !IsFinite(v[1]) || !IsFinite(v[2]))
        {
            // The mesh is not yet in the live count, so it is deleted directly and the count stays
            // right.
            delete mesh;
            return nullptr;
        }
        mesh->points.emplace_back(v[0], v[1], v[2]);
    }
    mesh->indices.reserve(size_t(triangleCount) * 3);
    for (uint32_t i = 0; i < triangleCount * 3; ++i, p += 4)
    {
        uint32_t index = ReadU32(p);
        if (index >= pointCount)
        {
            delete mesh;
            return nullptr;
        }
        mesh->indices.push_back(int(index));
    }
    if (!convex)
        BuildTriangleArray(*mesh);
    ++g_LiveMeshes;
    return mesh;
}

// Cooks the mesh into memory and reads it back, so the copy passes the same checks and gets points
// and a tree of its own.
Mesh* DuplicateMesh(const Mesh& mesh)
{
    std::vector<uint8_t> bytes;
    auto append = [](const void* data, size_t size, void* user)
    {
        std::vector<uint8_t>& out = *static_cast<std::vector<uint8_t>*>(user);
        out.insert(out.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    };
    std::vector<float> points;
    for (const btVector3& p : mesh.points)
        points.insert(points.end(), {float(p.x()), float(p.y()), float(p.z())});
    bool cooked;
    if (mesh.convex)
        cooked = CookConvexMesh(points.data(), uint32_t(mesh.points.size()), append, &bytes);
    else
    {
        std::vector<uint16_t> indices(mesh.indices.begin(), mesh.indices.end());
        // Cooking takes 16-bit indices, which can name 65536 points; a larger concave mesh cannot
        // be copied and gives null.
        cooked = mesh.points.size() <= 0x10000 &&
                 CookTriangleMesh(points.data(), uint32_t(mesh.points.size()), indices.data(),
                                  uint32_t(indices.size() / 3), false, append, &bytes);
    }
    return cooked ? CreateMeshFromCooked(bytes.data(), bytes.size(), mesh.convex) : nullptr;
}

// With shapes still using it the mesh is only marked, and the last DropMeshUser deletes it.
void ReleaseMesh(Mesh* mesh)
{
    if (!mesh || mesh->released)
        return;
    mesh->released = true;
    if (mesh->users <= 0)
    {
        delete mesh;
        --g_LiveMeshes;
    }
}

bool IsConvex(const Mesh& mesh)
{
    return mesh.convex;
}
uint32_t GetMeshTriangleCount(const Mesh& mesh)
{
    return uint32_t(mesh.indices.size() / 3);
}
uint32_t GetMeshPointCount(const Mesh& mesh)
{
    return uint32_t(mesh.points.size());
}
size_t GetLiveMeshCount()
{
    return g_LiveMeshes;
}

// A grid of samples stored row by row. The low 16 bits of a sample are its signed height; the
// whole 32 bits are kept so that GetHeightFieldSample can return them.
class HeightField
{
  public:
    uint32_t rows = 0;
    uint32_t columns = 0;
    std::vector<uint32_t> samples;
};

namespace
{
size_t g_LiveHeightFields = 0;

// Copies into a fresh vector and swaps it in at the end, so a refused description leaves the field
// as it was. Two rows and two columns are the least that make a cell.
bool CopySamples(HeightField& field, const HeightFieldDesc& desc)
{
    if (desc.rows < 2 || desc.columns < 2 || desc.format != 1 || desc.sampleStride < 4 || !desc.samples)
        return false;
    const size_t count = size_t(desc.rows) * desc.columns;
    std::vector<uint32_t> samples(count);
    const uint8_t* bytes = static_cast<const uint8_t*>(desc.samples);
    for (size_t i = 0; i < count; ++i)
        memcpy(&samples[i], bytes + i * desc.sampleStride, 4);
    field.rows = desc.rows;
    field.columns = desc.columns;
    field.samples.swap(samples);
    return true;
}
} // namespace

// Rows run along X, heights along Y and columns along Z, each with its own scale. The result is a
// copy, so later changes to the field do not reach the shape.
Mesh* MeshFromHeightField(const ShapeDesc& desc)
{
    const HeightField& field = *desc.heightField;
    Mesh* mesh = new Mesh();
    mesh->points.reserve(field.samples.size());
    for (uint32_t r = 0; r < field.rows; ++r)
        for (uint32_t c = 0; c < field.columns; ++c)
        {
            // The cast gives the height its sign: the low bits 0xFFFF mean -1.
            const int16_t height = int16_t(field.samples[size_t(r) * field.columns + c] & 0xFFFF);
            mesh->points.emplace_back(float(r) * desc.rowScale, float(height) * desc.heightScale,
                                      float(c) * desc.columnScale);
        }
    // Two triangles, so six indices, for each cell: a grid of 3 by 3 has 4 cells and 24 indices.
    mesh->indices.reserve(size_t(field.rows - 1) * (field.columns - 1) * 6);
    for (uint32_t r = 0; r + 1 < field.rows; ++r)
        for (uint32_t c = 0; c + 1 < field.columns; ++c)
        {
            // In a grid three columns wide, the first cell has the corners 0 and 1 in row 0 and 3
            // and 4 in row 1.
            const int i00 = int(r * field.columns + c), i10 = int((r + 1) * field.columns + c);
            const int i01 = i00 + 1, i11 = i10 + 1;
            // Both triangles share the diagonal (r, c)-(r + 1, c + 1), wound to face +Y.
            mesh->indices.insert(mesh->indices.end(), {i00, i11, i10, i00, i01, i11});
        }
    BuildTriangleArray(*mesh);
    ++g_LiveMeshes;
    return mesh;
}

HeightField* CreateHeightField(const HeightFieldDesc& desc)
{
    HeightField* field = new HeightField();
    if (!CopySamples(*field, desc))
    {
        delete field;
        return nullptr;
    }
    ++g_LiveHeightFields;
    return field;
}

// Answers false and keeps the old samples when the description is refused. Shapes made earlier
// keep the surface they were created with.
bool LoadHeightField(HeightField& field, const HeightFieldDesc& desc)
{
    return CopySamples(field, desc);
}

// Shapes made from the field have meshes of their own and stay valid.
void ReleaseHeightField(HeightField* field)
{
    if (!field)
        return;
    delete field;
    --g_LiveHeightFields;
}

uint32_t GetHeightFieldRows(const HeightField& field)
{
    return field.rows;
}
uint32_t GetHeightFieldColumns(const HeightField& field)
{
    return field.columns;
}
uint32_t GetHeightFieldSample(const HeightField& field, uint32_t row, uint32_t column)
{
    // Out of range gives 0, which a real sample may hold as well.
    if (row >= field.rows || column >= field.columns)
        return 0;
    return field.samples[size_t(row) * field.columns + column];
}
size_t GetLiveHeightFieldCount()
{
    return g_LiveHeightFields;
}
} // namespace PhysicsKit
} // namespace Platform
