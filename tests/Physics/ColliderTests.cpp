// Colliders: kit dimensions from the parameters and the lossy scale, where the shape lives
// (static actor or a rigid body above), enabling, bounds, materials and trigger mass rules.
#include <cmath>

#include "LogCapture.h"
#include "Physics/PhysicsTestSupport.h"
#include "Runtime/Core/Objects/Primitives.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/RaycastCollider.h"
#include "Runtime/Physics/WheelCollider.h"

using Vantu::GameObject;

namespace
{
// Checks each axis on its own with EXPECT, so one wrong axis neither hides the other two nor ends
// the test. The tolerance is absolute, and a tolerance of 0 asks for exact equality.
void ExpectVector(const Vector3f& actual, const Vector3f& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Every collider fits itself to the local bounds of what its game object shows, and takes its
// class's default size when it shows nothing.
bool g_HasBounds = false;
// Writes the centre and half sizes even when it returns false. The round without bounds thus also
// shows that the colliders go by the return value and not by what was left in the two output
// vectors.
bool FixedBounds(GameObject&, Vector3f& center, Vector3f& extents)
{
    center = Vector3f(0.5f, 1, 0);
    extents = Vector3f(1, 2, 0.75f);
    return g_HasBounds;
}

TEST_F(PhysicsFixture, CollidersResetToTheBoundsOfWhatTheirObjectShows)
{
    // The hook is a plain function pointer and can't carry state, so the loop switches the answer
    // through g_HasBounds.
    SetColliderLocalBoundsFunction(&FixedBounds);
    for (bool bounds : {true, false})
    {
        g_HasBounds = bounds;
        const char* what = bounds ? "with bounds" : "without bounds";
        GameObject* body = NewGameObject("body");
        body->GetTransform()->SetPosition(Vector3f(0, 50, 0));
        // One rigid body above carries the box, sphere, capsule, wheel and ray, each on its own
        // child. The controller gets a separate object without a rigid body.
        Add<Rigidbody>(body, ClassID_Rigidbody);
        BoxCollider* box = Add<BoxCollider>(NewGameObject("box", body->GetTransform()), ClassID_BoxCollider);
        SphereCollider* sphere =
            Add<SphereCollider>(NewGameObject("sphere", body->GetTransform()), ClassID_SphereCollider);
        CapsuleCollider* capsule =
            Add<CapsuleCollider>(NewGameObject("capsule", body->GetTransform()), ClassID_CapsuleCollider);
        WheelCollider* wheel =
            Add<WheelCollider>(NewGameObject("wheel", body->GetTransform()), ClassID_WheelCollider);
        RaycastCollider* ray =
            Add<RaycastCollider>(NewGameObject("ray", body->GetTransform()), ClassID_RaycastCollider);
        GameObject* character = NewGameObject("character");
        character->GetTransform()->SetPosition(Vector3f(20, 10, 0));
        CharacterController* controller = Add<CharacterController>(character, ClassID_CharacterController);
        // The list type is spelled out because the six pointers have different classes and no
        // common element type could be deduced from them.
        for (Collider* collider :
             std::initializer_list<Collider*>{box, sphere, capsule, wheel, ray, controller})
            collider->ResetToBounds();

        // The box takes twice the half sizes (1, 2, 0.75), which gives (2, 4, 1.5). With nothing
        // shown it falls back to a unit cube about the origin.
        ExpectVector(box->GetSize(), bounds ? Vector3f(2, 4, 1.5f) : Vector3f(1, 1, 1), 1e-6f, what);
        ExpectVector(box->GetCenter(), bounds ? Vector3f(0.5f, 1, 0) : Vector3f(0, 0, 0), 1e-6f, what);
        // The sphere's 2 is the largest of the three half sizes, so it reaches the farthest face
        // of the bounds.
        EXPECT_FLOAT_EQ(sphere->GetRadius(), bounds ? 2 : 0.5f) << what;
        ExpectVector(sphere->GetCenter(), bounds ? Vector3f(0.5f, 1, 0) : Vector3f(0, 0, 0), 1e-6f, what);
        // The capsule's radius 1 is the larger of the x and z half sizes (1 and 0.75), and its
        // height 4 is twice the y half size.
        EXPECT_FLOAT_EQ(capsule->GetRadius(), bounds ? 1 : 0.5f) << what;
        EXPECT_FLOAT_EQ(capsule->GetHeight(), bounds ? 4 : 1) << what;
        ExpectVector(capsule->GetCenter(), bounds ? Vector3f(0.5f, 1, 0) : Vector3f(0, 0, 0), 1e-6f, what);
        ASSERT_NE(wheel->GetShape(), nullptr) << what;
        const Kit::WheelDesc& kitWheel = Kit::GetWheel(*wheel->GetShape());
        EXPECT_FLOAT_EQ(kitWheel.radius, bounds ? 2 : 1) << what;
        // In both rounds the travel is a tenth of the wheel's radius: 2 gives 0.2 and 1 gives 0.1.
        EXPECT_FLOAT_EQ(kitWheel.suspensionTravel, bounds ? 0.2f : 0.1f) << what;
        // One curve serves both rounds and both directions: fitting a wheel to bounds changes its
        // radius and travel but not its grip values.
        const float curve[5] = {1, 20000, 2, 10000, 1};
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_FLOAT_EQ(kitWheel.longitudinal[i], curve[i]) << what << " " << i;
            EXPECT_FLOAT_EQ(kitWheel.lateral[i], curve[i]) << what << " " << i;
        }
        EXPECT_FLOAT_EQ(ray->GetLength(), bounds ? 2 : 1) << what;
        // The controller reaches the far side of the bounds around its origin: radius
        // max(0.5 + 1, 0 + 0.75), height 2 x (1 + 2), of which the kit takes the part between the
        // sphere centres.
        ASSERT_NE(controller->GetShape(), nullptr) << what;
        EXPECT_FLOAT_EQ(Kit::GetRadius(*controller->GetShape()), bounds ? 1.5f : 0.5f) << what;
        // The full height is 2 x (1 + 2) = 6, and taking off a radius of 1.5 at each end leaves 3.
        // Without bounds 1 is left once two radii of 0.5 are taken from a height of 2.
        EXPECT_FLOAT_EQ(Kit::GetHeight(*controller->GetShape()), bounds ? 3 : 1) << what;
        // Both hierarchies go at the end of a round, so the second round starts without the first
        // one's shapes. The character isn't below the body and needs its own call.
        DestroyGameObjectHierarchy(*body);
        DestroyGameObjectHierarchy(*character);
    }
    // Takes the hook out again, or colliders reset in later tests would still be fitted to the
    // fixed bounds.
    SetColliderLocalBoundsFunction(nullptr);
}

TEST_F(PhysicsFixture, BoxExtentsFollowTheSizeAndTheLossyScale)
{
    // Each half extent is the absolute value of size times scale, halved. Size -6 at scale 1 gives
    // 3, and size 1 at scale 0.5 gives 0.25. A zero size still has to produce a shape, and its
    // extents stay exactly zero instead of being raised to a small minimum as a sphere's radius
    // is.
    struct Case
    {
        const char* what;
        Vector3f scale, size, halfExtents;
    } cases[] = {
        {"zero size", Vector3f(1, 1, 1), Vector3f(0, 0, 0), Vector3f(0, 0, 0)},
        {"negative size", Vector3f(1, 1, 1), Vector3f(-2, 4, -6), Vector3f(1, 2, 3)},
        {"mirrored scale", Vector3f(-1, 2, 0.5f), Vector3f(1, 1, 1), Vector3f(0.5f, 1, 0.25f)},
    };
    for (const Case& c : cases)
    {
        GameObject* gameObject = NewGameObject(c.what);
        gameObject->GetTransform()->SetLocalScale(c.scale);
        BoxCollider* box = Add<BoxCollider>(gameObject, ClassID_BoxCollider);
        box->SetSize(c.size);
        // ASSERT, because the next line dereferences the shape.
        ASSERT_NE(box->GetShape(), nullptr) << c.what;
        ExpectVector(FromKit(Kit::GetBoxHalfExtents(*box->GetShape())), c.halfExtents, 1e-6f, c.what);
    }
}

TEST_F(PhysicsFixture, SphereAndCapsuleSizesFollowTheirScaleRules)
{
    // The kit radius is the radius times the largest scale axis: 1 under scale (1, 3, 2) becomes
    // 3. A radius of 0 is raised to 0.00001, so a shape still exists.
    struct SphereCase
    {
        Vector3f scale;
        float radius, kitRadius;
    } spheres[] = {{Vector3f(1, 1, 1), 0, 0.00001f}, {Vector3f(1, 3, 2), 1, 3}};
    for (const SphereCase& c : spheres)
    {
        GameObject* gameObject = NewGameObject("sphere");
        gameObject->GetTransform()->SetLocalScale(c.scale);
        SphereCollider* sphere = Add<SphereCollider>(gameObject, ClassID_SphereCollider);
        sphere->SetRadius(c.radius);
        ASSERT_NE(sphere->GetShape(), nullptr);
        EXPECT_FLOAT_EQ(Kit::GetRadius(*sphere->GetShape()), c.kitRadius);
    }
    // The kit height is the part between the sphere centres: height times y scale, less two kit
    // radii, and at least 0.00001. Height 4 at scale 2 gives 8 - 2 x 1 = 6. The case scaled by 4
    // in x has radius 0.5 x 4 = 2, so 1 - 4 is negative and the floor takes over.
    struct CapsuleCase
    {
        const char* what;
        Vector3f scale;
        float height;
        int direction;
        float kitRadius, kitHeight;
    } capsules[] = {
        {"reset values", Vector3f(1, 1, 1), 1, 1, 0.5f, 0.00001f},
        {"height 3", Vector3f(1, 1, 1), 3, 1, 0.5f, 2},
        // The radius takes x and z, the height y, whatever the direction.
        {"along x, scaled in x", Vector3f(4, 1, 1), 1, 0, 2, 0.00001f},
        {"scale 2 height 4", Vector3f(2, 2, 2), 4, 2, 1, 6},
    };
    for (const CapsuleCase& c : capsules)
    {
        GameObject* gameObject = NewGameObject(c.what);
        gameObject->GetTransform()->SetLocalScale(c.scale);
        // The radius is never set here, so the expected kit radii all come from the default of 0.5
        // and the scale.
        CapsuleCollider* capsule = Add<CapsuleCollider>(gameObject, ClassID_CapsuleCollider);
        capsule->SetDirection(c.direction);
        capsule->SetHeight(c.height);
        ASSERT_NE(capsule->GetShape(), nullptr) << c.what;
        EXPECT_FLOAT_EQ(Kit::GetRadius(*capsule->GetShape()), c.kitRadius) << c.what;
        EXPECT_FLOAT_EQ(Kit::GetHeight(*capsule->GetShape()), c.kitHeight) << c.what;
    }
}

TEST_F(PhysicsFixture, ScaleChangesReachTheLiveShape)
{
    GameObject* gameObject = NewGameObject("sphere");
    SphereCollider* sphere = Add<SphereCollider>(gameObject, ClassID_SphereCollider);
    Kit::Shape* shape = sphere->GetShape();
    gameObject->GetTransform()->SetLocalScale(Vector3f(1, 4, 1));
    // The same pointer means that the shape was resized in place, not released and created again.
    // It also lets the next line read through the pointer taken before the change: 0.5 x 4 = 2.
    EXPECT_EQ(sphere->GetShape(), shape);
    EXPECT_FLOAT_EQ(Kit::GetRadius(*shape), 2);
}

TEST(ContinuousSkeletons, AreTheCoarseMeshesAsTheKitKeepsThem)
{
    // The kit keeps the sphere about the origin that the mesh holds: the nearest face plane.
    const float third = 1.0f / std::sqrt(3.0f), half = 1.0f / std::sqrt(2.0f);
    // The radius is computed while the table is initialised, so each row already holds the kit's
    // answer next to the expected one. The box arguments act as half sizes: for (1, 2, 3) the
    // nearest face lies at 1. A capsule of radius 0 has no volume and gives 0.
    struct Case
    {
        const char* mesh;
        float radius, expected;
    } cases[] = {
        {"box 1 2 3", BoxSkeleton(1, 2, 3), 1},
        {"box 4 0.5 2", BoxSkeleton(4, 0.5f, 2), 0.5f},
        {"octahedron 2", SphereSkeleton(2), 2 * third},
        {"capsule 1 1", CapsuleSkeleton(1, 1), half},  // the sides of the ring prism
        {"capsule 1 0", CapsuleSkeleton(1, 0), third}, // no cylinder: the two tips' faces
        {"capsule 0 1", CapsuleSkeleton(0, 1), 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.radius, c.expected, 1e-5f) << c.mesh;

    // These three points span the plane x + y + z = 1, whose distance from the origin is 1 /
    // sqrt(3), about 0.577.
    const Kit::Vec3 v[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Index 3 is one past the last of the three vertices.
    const uint32_t inRange[3] = {0, 1, 2}, outOfRange[3] = {0, 1, 3};
    EXPECT_NEAR(Kit::CreateSkeleton(3, 1, 12, 12, v, inRange, 0), third, 1e-5f);
    // Zero is the answer to refused input: an index out of range, 8 in place of the first 12, or
    // no triangles at all.
    EXPECT_EQ(Kit::CreateSkeleton(3, 1, 12, 12, v, outOfRange, 0), 0);
    EXPECT_EQ(Kit::CreateSkeleton(3, 1, 8, 12, v, inRange, 0), 0);
    EXPECT_EQ(Kit::CreateSkeleton(3, 0, 12, 12, v, inRange, 0), 0);
}

TEST_F(PhysicsFixture, ACapsuleLiesAlongItsDirection)
{
    GameObject* gameObject = NewGameObject("capsule");
    CapsuleCollider* capsule = Add<CapsuleCollider>(gameObject, ClassID_CapsuleCollider);
    capsule->SetHeight(4);
    capsule->SetRadius(0.5f);
    struct Case
    {
        int direction;
        Vector3f extent;
    } cases[] = {{0, Vector3f(2, 0.5f, 0.5f)}, {1, Vector3f(0.5f, 2, 0.5f)}, {2, Vector3f(0.5f, 0.5f, 2)}};
    // Height 4 gives a half length of 2 along the chosen axis, while the radius 0.5 remains on the
    // other two. Direction 0, 1 and 2 stand for x, y and z.
    for (const Case& c : cases)
    {
        capsule->SetDirection(c.direction);
        capsule->AwakeAfterLoad(kAwakeAfterAddOrCopy);
        ExpectVector(capsule->GetBounds().m_Extent, c.extent, 1e-4f, "bounds");
        Kit::Vec3 lo, hi;
        Kit::GetWorldBounds(*capsule->GetShape(), lo, hi);
        // Half the distance between the two corners turns the kit's box into extents. The
        // tolerance is wider than for the collider's own bounds, so the kit's box may differ by up
        // to 0.05 on an axis.
        ExpectVector((FromKit(hi) - FromKit(lo)) * 0.5f, c.extent, 0.05f, "kit bounds");
    }
}

TEST_F(PhysicsFixture, AColliderJoinsTheNearestActiveRigidbodyAbove)
{
    GameObject* body = NewGameObject("body");
    Rigidbody* rigidbody = Add<Rigidbody>(body, ClassID_Rigidbody);
    GameObject* child = NewGameObject("child", body->GetTransform());
    child->GetTransform()->SetLocalPosition(Vector3f(0, 2, 0));
    BoxCollider* box = Add<BoxCollider>(child, ClassID_BoxCollider);
    EXPECT_EQ(box->GetAttachedRigidbody(), rigidbody);
    // The shape's pose is relative to the body's actor, so the child's offset of 2 in y shows up
    // there directly.
    ExpectVector(FromKit(Kit::GetLocalPose(*box->GetShape()).position), Vector3f(0, 2, 0), 1e-6f,
                 "local pose");

    // Re-parented under a static parent, it becomes static; back under the body, it joins it.
    GameObject* still = NewGameObject("still");
    child->GetTransform()->SetParent(still->GetTransform());
    ASSERT_NE(box->GetShape(), nullptr);
    // The shape was just found to exist, so a null rigid body here means that the collider is
    // static and not that it lost its shape.
    EXPECT_EQ(box->GetAttachedRigidbody(), nullptr);
    child->GetTransform()->SetParent(body->GetTransform());
    EXPECT_EQ(box->GetAttachedRigidbody(), rigidbody);

    // Deactivating the body's game object takes the child's shape with it.
    body->SetActive(false);
    // The collider is still enabled and its own object was never switched off: being inactive
    // through the parent is enough to release the shape.
    EXPECT_EQ(box->GetShape(), nullptr);
    body->SetActive(true);
    ASSERT_NE(box->GetShape(), nullptr);
    EXPECT_EQ(box->GetAttachedRigidbody(), rigidbody);
}

TEST_F(PhysicsFixture, DisablingReleasesTheShapeAndEnablingCreatesItOnlyWhenActive)
{
    GameObject* gameObject = NewGameObject("box");
    gameObject->GetTransform()->SetPosition(Vector3f(1, 2, 3));
    BoxCollider* box = Add<BoxCollider>(gameObject, ClassID_BoxCollider);
    ASSERT_NE(box->GetShape(), nullptr);
    box->SetEnabled(false);
    EXPECT_EQ(box->GetShape(), nullptr);
    // Without a shape the bounds are a point at the transform.
    ExpectVector(box->GetBounds().m_Center, Vector3f(1, 2, 3), 1e-6f, "centre");
    ExpectVector(box->GetBounds().m_Extent, Vector3f::zero, 0, "extent");
    // From here the order matters. Enabling the collider on an inactive object must not create a
    // shape; the later activation has to do it, which shows that both conditions are needed.
    gameObject->SetActive(false);
    box->SetEnabled(true);
    EXPECT_EQ(box->GetShape(), nullptr);
    gameObject->SetActive(true);
    EXPECT_NE(box->GetShape(), nullptr);
}

TEST_F(PhysicsFixture, CentresMoveLiveShapesInPlace)
{
    GameObject* wall = NewGameObject("static");
    wall->GetTransform()->SetPosition(Vector3f(10, 0, 0));
    BoxCollider* box = Add<BoxCollider>(wall, ClassID_BoxCollider);
    // Kept to show below that moving the centre doesn't replace the shape.
    Kit::Shape* shape = box->GetShape();
    box->SetCenter(Vector3f(0, 3, 0));
    EXPECT_EQ(box->GetShape(), shape);
    // The centre is added to the object's position: (10, 0, 0) + (0, 3, 0).
    ExpectVector(box->GetBounds().m_Center, Vector3f(10, 3, 0), 1e-5f, "static centre");

    GameObject* body = NewGameObject("body");
    Rigidbody* rigidbody = Add<Rigidbody>(body, ClassID_Rigidbody);
    SphereCollider* sphere = Add<SphereCollider>(body, ClassID_SphereCollider);
    sphere->SetCenter(Vector3f(0, 0, 2));
    // On a rigid body the centre goes into the shape's pose relative to the actor, so it can be
    // read there without the body's own position.
    ExpectVector(FromKit(Kit::GetLocalPose(*sphere->GetShape()).position), Vector3f(0, 0, 2), 1e-6f,
                 "body centre");
    EXPECT_EQ(sphere->GetAttachedRigidbody(), rigidbody);
}

TEST_F(PhysicsFixture, TriggersDoNotCountForTheMassDistribution)
{
    GameObject* body = NewGameObject("body");
    Rigidbody* rigidbody = Add<Rigidbody>(body, ClassID_Rigidbody);
    rigidbody->SetMass(3);
    BoxCollider* box = Add<BoxCollider>(body, ClassID_BoxCollider);
    box->SetSize(Vector3f(2, 2, 2));
    Vector3f solid = FromKit(Kit::GetMassSpaceInertia(*rigidbody->GetActor()));
    // A solid box of mass 3 and edge 2: m (a^2 + b^2) / 12 = 2 on each axis.
    ExpectVector(solid, Vector3f(2, 2, 2), 0.05f, "solid box");
    box->SetIsTrigger(true);
    // With its only solid collider turned into a trigger, the body has nothing left to derive an
    // inertia from and falls back to (1, 1, 1). The mass stays at the 3 that was set, as the last
    // line checks.
    ExpectVector(FromKit(Kit::GetMassSpaceInertia(*rigidbody->GetActor())), Vector3f(1, 1, 1), 1e-6f,
                 "trigger");
    EXPECT_FLOAT_EQ(Kit::GetMass(*rigidbody->GetActor()), 3);
}

TEST_F(PhysicsFixture, AnInvalidDescriptionLeavesTheColliderWithoutAShape)
{
    // A non-finite radius passes the kit's size floor and the kit refuses it.
    for (float radius : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    {
        GameObject* gameObject = NewGameObject("broken");
        // Created anew for each radius and before the colliders, so infinity and NaN each have to
        // bring up the message themselves.
        LogCapture log;
        SphereCollider* sphere = Add<SphereCollider>(gameObject, ClassID_SphereCollider);
        sphere->SetRadius(radius);
        sphere->RecreateShape();
        EXPECT_EQ(sphere->GetShape(), nullptr) << radius;
        CapsuleCollider* capsule =
            Add<CapsuleCollider>(NewGameObject("broken capsule"), ClassID_CapsuleCollider);
        capsule->SetRadius(radius);
        capsule->RecreateShape();
        EXPECT_EQ(capsule->GetShape(), nullptr) << radius;
        EXPECT_TRUE(log.Saw(
            "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to "
            "fix it."))
            << radius;
    }
}

TEST_F(PhysicsFixture, PhysicMaterialsClampBouncinessAndChooseAnisotropy)
{
    // Bounciness is held between 0 and 1: 1.5 becomes 1 and -0.2 becomes 0. A direction as short
    // as 0.05 counts as none, so the flag stays off and the kit gets a zero vector, while (0, 2,
    // 0) is normalised to (0, 1, 0).
    struct Case
    {
        float bounciness, restitution;
        Vector3f direction;
        bool anisotropic;
        Vector3f kitDirection;
    } cases[] = {
        {1.5f, 1, Vector3f(0, 0.05f, 0), false, Vector3f(0, 0, 0)},
        {-0.2f, 0, Vector3f(0, 2, 0), true, Vector3f(0, 1, 0)},
    };
    for (const Case& c : cases)
    {
        PhysicMaterial* material = NewMaterial(0.4f, c.bounciness, 0, 0);
        material->frictionDirection2 = c.direction;
        // The direction is written straight into the field, so the kit description has to be
        // refreshed by an awake before it is read.
        material->AwakeAfterLoad(0);
        const Kit::MaterialDesc& desc = material->GetKitDesc();
        EXPECT_EQ(desc.restitution, c.restitution);
        EXPECT_EQ((desc.flags & 1u) != 0, c.anisotropic);
        ExpectVector(FromKit(desc.anisotropyDirection), c.kitDirection, 1e-6f, "direction");
        // Reads the material back from the scene as well, since the description held by the
        // component could be right while the scene's copy is stale.
        Kit::MaterialDesc stored;
        ASSERT_TRUE(Kit::SaveMaterial(*GetDynamicsScene(), material->GetKitMaterialIndex(), stored));
        EXPECT_EQ(stored.restitution, c.restitution);
    }
}

TEST_F(PhysicsFixture, TheDefaultMaterialFillsSceneMaterialZero)
{
    Kit::MaterialDesc zero;
    ASSERT_TRUE(Kit::SaveMaterial(*GetDynamicsScene(), 0, zero));
    // Before a default material is set, slot 0 already holds a usable material with friction 0.6.
    EXPECT_FLOAT_EQ(zero.dynamicFriction, 0.6f);
    PhysicMaterial* material = NewMaterial(0.1f, 0.7f, 0, 3);
    manager->SetDefaultMaterial(material);
    ASSERT_TRUE(Kit::SaveMaterial(*GetDynamicsScene(), 0, zero));
    EXPECT_FLOAT_EQ(zero.dynamicFriction, 0.1f);
    EXPECT_FLOAT_EQ(zero.restitution, 0.7f);
    // A change reaches material 0 at the material's next awake.
    material->bounciness = 0.2f;
    material->AwakeAfterLoad(0);
    ASSERT_TRUE(Kit::SaveMaterial(*GetDynamicsScene(), 0, zero));
    EXPECT_FLOAT_EQ(zero.restitution, 0.2f);
    // An empty reference takes the test's material out of the manager's default again.
    manager->SetDefaultMaterial(PPtr<PhysicMaterial>());
}

TEST_F(PhysicsFixture, ASetMaterialReachesTheShape)
{
    PhysicMaterial* material = NewMaterial(0.3f, 0, 0, 0);
    GameObject* gameObject = NewGameObject("box");
    BoxCollider* box = Add<BoxCollider>(gameObject, ClassID_BoxCollider);
    // A collider without a material of its own uses the scene's material 0, the slot filled by the
    // default material.
    EXPECT_EQ(Kit::GetMaterial(*box->GetShape()), 0);
    box->SetMaterial(material);
    EXPECT_EQ(Kit::GetMaterial(*box->GetShape()), material->GetKitMaterialIndex());
    EXPECT_EQ(box->GetMaterialIndex(), material->GetKitMaterialIndex());
}

TEST_F(PhysicsFixture, LayerChangesReachTheShapeGroup)
{
    GameObject* gameObject = NewGameObject("box");
    // Set before the collider is added, so the first check covers the group given at creation and
    // the second one a change to a live shape.
    gameObject->SetLayer(5);
    BoxCollider* box = Add<BoxCollider>(gameObject, ClassID_BoxCollider);
    EXPECT_EQ(Kit::GetGroup(*box->GetShape()), 5);
    gameObject->SetLayer(7);
    EXPECT_EQ(Kit::GetGroup(*box->GetShape()), 7);
}

TEST_F(PhysicsFixture, PrimitivesComeWithLiveColliders)
{
    GameObject* cube = CreatePrimitive(kPrimitiveCube);
    ASSERT_NE(cube, nullptr);
    // The query returns a general component pointer. The cast holds because the query asks for
    // this very class.
    BoxCollider* box = static_cast<BoxCollider*>(cube->QueryComponentDerivedFrom(ClassID_BoxCollider));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetShape(), nullptr);
    ExpectVector(FromKit(Kit::GetBoxHalfExtents(*box->GetShape())), Vector3f(0.5f, 0.5f, 0.5f), 1e-6f,
                 "cube");

    GameObject* capsuleObject = CreatePrimitive(kPrimitiveCapsule);
    CapsuleCollider* capsule =
        static_cast<CapsuleCollider*>(capsuleObject->QueryComponentDerivedFrom(ClassID_CapsuleCollider));
    ASSERT_NE(capsule, nullptr);
    EXPECT_FLOAT_EQ(capsule->GetHeight(), 2);
    ASSERT_NE(capsule->GetShape(), nullptr);
    // The capsule is 2 high in all, and two radii of 0.5 leave 1 between the sphere centres.
    EXPECT_FLOAT_EQ(Kit::GetHeight(*capsule->GetShape()), 1);

    GameObject* sphereObject = CreatePrimitive(kPrimitiveSphere);
    SphereCollider* sphere =
        static_cast<SphereCollider*>(sphereObject->QueryComponentDerivedFrom(ClassID_SphereCollider));
    ASSERT_NE(sphere, nullptr);
    EXPECT_FLOAT_EQ(Kit::GetRadius(*sphere->GetShape()), 0.5f);
}
} // namespace
