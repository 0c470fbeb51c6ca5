// Wheel colliders (a suspension that holds its body up, sizes from the y scale, the rules of
// mass and material) and raycast colliders (their pose, length and trigger radius).
#include "LogCapture.h"
#include "Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/RaycastCollider.h"
#include "Runtime/Physics/WheelCollider.h"

using Vantu::GameObject;

namespace
{
const bool g_RealClasses = UseRealClassForTests(ClassID_WheelCollider, &RegisterClass_WheelCollider) &&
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

TEST_F(PhysicsFixture, FourWheelsHoldTheirBodyUpOnTheirSprings)
{
    NewBox("ground", Vector3f(0, -0.5f, 0), Vector3f(40, 1, 40), false);
    GameObject* car = NewBox("car", Vector3f(0, 1.5f, 0), Vector3f(2, 0.5f, 4), true);
    Rigidbody* body = BodyOf(car);
    body->SetMass(100);
    const float spring = 10000, damper = 1000;
    for (float x : {-1.0f, 1.0f})
        for (float z : {-1.5f, 1.5f})
        {
            GameObject* hub = NewGameObject("hub", car->GetTransform());
            hub->GetTransform()->SetLocalPosition(Vector3f(x, -0.25f, z));
            WheelCollider* wheel = Add<WheelCollider>(hub, ClassID_WheelCollider);
            wheel->SetRadius(0.4f);
            wheel->SetSuspensionDistance(0.5f);
            wheel->SetSuspensionSpring(JointSpring{spring, damper, 0});
            ASSERT_NE(wheel->GetShape(), nullptr);
        }
    Step(300);
    // At rest each spring carries a quarter of the weight: compression m g / (4 k).
    const float compression = 100 * 9.81f / (4 * spring);
    const float hubHeight = 0.4f + 0.5f - compression;
    EXPECT_NEAR(car->GetTransform()->GetPosition().y, hubHeight + 0.25f, 0.02f);
    EXPECT_NEAR(body->GetVelocity().y, 0, 0.02f);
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
