// Wheel colliders (a suspension that holds its body up, sizes from the y scale, the rules of
// mass and material) and raycast colliders (their pose, length and trigger radius).
#include "LogCapture.h"
#include "Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/RaycastCollider.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

using Vantu::GameObject;

namespace
{
const bool g_WheelAndRaycastColliderRealClasses =
    UseRealClassForTests(ClassID_WheelCollider, &RegisterClass_WheelCollider) &&
    UseRealClassForTests(ClassID_RaycastCollider, &RegisterClass_RaycastCollider);

TEST_F(PhysicsFixture, AWheelNeedsARigidbody)
{
    GameObject* lonely = NewGameObject("lonely");
    LogCapture log;
    WheelCollider* wheel = Add<WheelCollider>(lonely, ClassID_WheelCollider);
    EXPECT_EQ(wheel->GetShape(), nullptr);
    EXPECT_TRUE(log.Saw("WheelCollider requires an attached Rigidbody to function."));
}

TEST_F(PhysicsFixture, WheelSizesMassAndMaterial)
{
    GameObject* car = NewGameObject("car");
    Add<Rigidbody>(car, ClassID_Rigidbody);
    GameObject* hub = NewGameObject("hub", car->GetTransform());
    hub->GetTransform()->SetLocalScale(Vector3f(3, 2, 5));
    WheelCollider* wheel = Add<WheelCollider>(hub, ClassID_WheelCollider);
    wheel->SetRadius(0.5f);
    ASSERT_NE(wheel->GetShape(), nullptr);
    // Only the y scale counts.
    EXPECT_FLOAT_EQ(Kit::GetWheel(*wheel->GetShape()).radius, 1);
    EXPECT_FLOAT_EQ(Kit::GetWheel(*wheel->GetShape()).suspensionTravel, 0.2f);
    wheel->SetMass(0);
    EXPECT_FLOAT_EQ(wheel->GetMass(), 0.00001f);
    EXPECT_FLOAT_EQ(Kit::GetWheel(*wheel->GetShape()).inverseWheelMass, 100000);
    EXPECT_EQ(Kit::GetMaterial(*wheel->GetShape()), kWheelMaterialIndex);
    LogCapture log;
    wheel->SetMaterial(NewMaterial(0.5f, 0, 0, 0));
    EXPECT_TRUE(
        log.Saw("Setting the Material property is not supported for Colliders of type WheelCollider."));
    EXPECT_EQ(Kit::GetMaterial(*wheel->GetShape()), kWheelMaterialIndex);
    // A parent change keeps the wheel's shape.
    Kit::Shape* shape = wheel->GetShape();
    hub->GetTransform()->SetParent(car->GetTransform());
    EXPECT_EQ(wheel->GetShape(), shape);
}

TEST_F(PhysicsFixture, AWheelWakesItsBodyAfterEachChangeButAnEqualForwardCurve)
{
    GameObject* car = NewGameObject("car");
    Add<Rigidbody>(car, ClassID_Rigidbody);
    WheelCollider* wheel = Add<WheelCollider>(car, ClassID_WheelCollider);
    ASSERT_NE(wheel->GetShape(), nullptr);
    Kit::Actor& actor = Kit::GetActor(*wheel->GetShape());
    const WheelFrictionCurve curve{1, 30, 2, 15, 1};
    wheel->SetSidewaysFriction(curve);
    wheel->SetForwardFriction(curve);
    Kit::PutToSleep(actor);
    wheel->SetSidewaysFriction(curve);
    EXPECT_FALSE(Kit::IsSleeping(actor));
    Kit::PutToSleep(actor);
    wheel->SetForwardFriction(curve);
    EXPECT_TRUE(Kit::IsSleeping(actor));
}

// The centre of each line- or capsule-like collider is a vector node flagged 0x200000.
TEST_F(PhysicsFixture, CentresCarryTheVectorNodeFlag)
{
    struct Case
    {
        int32_t classID;
        uint32_t flags;
    } cases[] = {
        {ClassID_CharacterController, 0x200000},
        {ClassID_WheelCollider, 0x200000},
        {ClassID_RaycastCollider, 0x800 | 0x200000},
    };
    GameObject* holder = NewGameObject("holder");
    Add<Rigidbody>(holder, ClassID_Rigidbody);
    for (const Case& c : cases)
    {
        Object* collider = Add<Collider>(holder, c.classID);
        TypeTree tree;
        BuildTypeTreeOfObject(*collider, tree, 0);
        const TypeTree* center = FindTypeTreeChildByPath(tree, "m_Center");
        ASSERT_NE(center, nullptr) << c.classID;
        EXPECT_EQ(center->m_MetaFlag, c.flags) << c.classID;
    }
}

constexpr float kCarMass = 100, kSpring = 10000, kDamper = 1000;

// A 100 kg box on four wheels of radius 0.4 and travel 0.5 over a wide ground, settled on
// its springs; its rotation is frozen so that tire forces only move it.
GameObject* NewSettledCar(PhysicsFixture& fixture, const WheelFrictionCurve& forward,
                          const WheelFrictionCurve& sideways, bool freezeRotation,
                          GameObject** groundOut = nullptr)
{
    GameObject* ground = fixture.NewBox("ground", Vector3f(0, -0.5f, 0), Vector3f(400, 1, 400), false);
    if (groundOut)
        *groundOut = ground;
    GameObject* car = fixture.NewBox("car", Vector3f(0, 1.5f, 0), Vector3f(2, 0.5f, 4), true);
    Rigidbody* body = PhysicsFixture::BodyOf(car);
    body->SetMass(kCarMass);
    if (freezeRotation)
        body->SetConstraints(Kit::kBodyFreezeRotationX | Kit::kBodyFreezeRotationY |
                             Kit::kBodyFreezeRotationZ);
    for (float x : {-1.0f, 1.0f})
        for (float z : {-1.5f, 1.5f})
        {
            GameObject* hub = fixture.NewGameObject("hub", car->GetTransform());
            hub->GetTransform()->SetLocalPosition(Vector3f(x, -0.25f, z));
            WheelCollider* wheel = fixture.Add<WheelCollider>(hub, ClassID_WheelCollider);
            wheel->SetRadius(0.4f);
            wheel->SetSuspensionDistance(0.5f);
            wheel->SetSuspensionSpring(JointSpring{kSpring, kDamper, 0});
            wheel->SetForwardFriction(forward);
            wheel->SetSidewaysFriction(sideways);
            EXPECT_NE(wheel->GetShape(), nullptr);
        }
    fixture.Step(300);
    return car;
}

TEST_F(PhysicsFixture, FourWheelsHoldTheirBodyUpOnTheirSprings)
{
    GameObject* car = NewSettledCar(*this, WheelFrictionCurve(), WheelFrictionCurve(), false);
    // At rest each spring carries a quarter of the weight: compression m g / (4 k).
    const float compression = kCarMass * 9.81f / (4 * kSpring);
    const float hubHeight = 0.4f + 0.5f - compression;
    EXPECT_NEAR(car->GetTransform()->GetPosition().y, hubHeight + 0.25f, 0.02f);
    EXPECT_NEAR(BodyOf(car)->GetVelocity().y, 0, 0.02f);
}

// Curves of small forces: extremum 40 N at slip 1, asymptote 20 N from slip 2.
const WheelFrictionCurve kTestCurve{1, 40, 2, 20, 1};

TEST_F(PhysicsFixture, TheSidewaysCurveTurnsASidewaysSlideIntoItsForce)
{
    // Standing still along the wheel, the slip is the sideways speed itself.
    struct Case
    {
        float speed, forcePerWheel;
    } cases[] = {
        {0.5f, 40 * 0.5f * 1.5f},          // rising towards the extremum
        {1.25f, 40 - 20 * 0.0625f * 2.5f}, // easing towards the asymptote
        {3, 20},                           // beyond the asymptote slip
    };
    for (const Case& c : cases)
    {
        GameObject* ground = nullptr;
        GameObject* car = NewSettledCar(*this, kTestCurve, kTestCurve, true, &ground);
        Rigidbody* body = BodyOf(car);
        Vector3f velocity = body->GetVelocity();
        body->SetVelocity(Vector3f(c.speed, velocity.y, 0));
        Step();
        EXPECT_NEAR(body->GetVelocity().x, c.speed - 4 * c.forcePerWheel * kStep / kCarMass, 1e-4f)
            << c.speed;
        // A slide is stopped, not reversed (near rest the force falls with the slip).
        Step(400);
        EXPECT_NEAR(body->GetVelocity().x, 0, 1e-3f) << c.speed;
        DestroyGameObjectHierarchy(*car);
        DestroyGameObjectHierarchy(*ground);
    }
}

TEST_F(PhysicsFixture, TheForwardCurveSpinsTheWheelsUpUntilTheyRoll)
{
    GameObject* car = NewSettledCar(*this, kTestCurve, kTestCurve, true);
    Rigidbody* body = BodyOf(car);
    body->SetVelocity(Vector3f(0, body->GetVelocity().y, 3));
    // The wheels do not turn yet: the slip is -1, the extremum, and each wheel brakes by 40 N.
    Step();
    EXPECT_NEAR(body->GetVelocity().z, 3 - 4 * 40 * kStep / kCarMass, 1e-4f);
    // What the body loses spins up the four 1 kg wheels (mass on the rim) until they roll
    // without slip: 100 (3 - v) = 4 v.
    Step(200);
    EXPECT_NEAR(body->GetVelocity().z, 3 * kCarMass / (kCarMass + 4), 0.01f);
    const float rolling = body->GetVelocity().z;
    Step(50);
    EXPECT_NEAR(body->GetVelocity().z, rolling, 1e-3f);
}

TEST_F(PhysicsFixture, ARaycastColliderIsALineThatAddsNoMass)
{
    GameObject* line = NewGameObject("line");
    RaycastCollider* collider = Add<RaycastCollider>(line, ClassID_RaycastCollider);
    collider->SetLength(2);
    collider->SetCenter(Vector3f(0, 1, 0));
    ASSERT_NE(collider->GetShape(), nullptr);
    Kit::Pose pose = Kit::GetShapeGlobalPose(*collider->GetShape());
    EXPECT_NEAR(pose.position.y, 0, 1e-6f);
    EXPECT_NEAR(std::fabs(pose.rotation.x), 1, 1e-6f); // half a turn about x
    EXPECT_FLOAT_EQ(Kit::GetHeight(*collider->GetShape()), 2);
    EXPECT_FLOAT_EQ(Kit::GetRadius(*collider->GetShape()), 0.00001f);
    line->GetTransform()->SetLocalScale(Vector3f(5, 0.5f, 5));
    EXPECT_FLOAT_EQ(Kit::GetHeight(*collider->GetShape()), 1);
    EXPECT_FLOAT_EQ(Kit::GetRadius(*collider->GetShape()), 0.00001f);

    // The trigger radius is chosen when the shape is made.
    collider->SetIsTrigger(true);
    EXPECT_FLOAT_EQ(Kit::GetRadius(*collider->GetShape()), 0.00001f);
    collider->SetEnabled(false);
    collider->SetEnabled(true);
    EXPECT_FLOAT_EQ(Kit::GetRadius(*collider->GetShape()), 0.05f);

    GameObject* body = NewGameObject("body");
    Rigidbody* rigidbody = Add<Rigidbody>(body, ClassID_Rigidbody);
    RaycastCollider* probe = Add<RaycastCollider>(body, ClassID_RaycastCollider);
    ASSERT_EQ(probe->GetAttachedRigidbody(), rigidbody);
    // Its only shape does not count: mass at the origin, unit inertia.
    EXPECT_EQ(FromKit(Kit::GetMassSpaceInertia(*rigidbody->GetActor())).x, 1);
}
} // namespace
