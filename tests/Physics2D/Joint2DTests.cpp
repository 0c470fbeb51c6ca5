// 2D joints: they hold their constraints while the world steps, map their settings onto the
// world's joints, refuse connecting a body to itself and keep the hinge's reference angle
// across re-creation.
#include <box2d/b2_distance_joint.h>
#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_wheel_joint.h>

#include <cmath>

#include "Physics2D/Physics2DTestSupport.h"

namespace
{
using Vantu::GameObject;

constexpr float kPi = 3.14159265f;

struct Joint2DTests : Physics2DFixture
{
    template <class T> T* AddJoint(GameObject* gameObject, int32_t classID, Rigidbody2D* connected = nullptr)
    {
        T* joint = MakeReset<T>(classID);
        joint->SetEnabled(false);
        gameObject->AddComponentInternal(joint);
        if (connected)
            joint->SetConnectedBody(connected);
        joint->SetEnabled(true);
        return joint;
    }
    static b2Vec2 WorldAnchorA(const b2Joint* joint) { return joint->GetAnchorA(); }
};

TEST_F(Joint2DTests, AHingeOnTheGroundHoldsAPendulumAtItsLength)
{
    GameObject* bob = NewBox("bob", Vector3f(2, 0, 0), true, Vector2f(0.5f, 0.5f));
    HingeJoint2D* hinge = MakeReset<HingeJoint2D>(ClassID_HingeJoint2D);
    hinge->SetAnchor(Vector2f(-2, 0)); // in the bob's space
    bob->AddComponentInternal(hinge);
    ASSERT_NE(hinge->GetJoint(), nullptr);
    EXPECT_EQ(hinge->GetJoint()->GetBodyB(), GetPhysics2DGroundBody());
    for (int i = 0; i < 50; ++i)
    {
        Step();
        const Vector3f p = bob->GetTransform()->GetPosition();
        ASSERT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), 2.0f, 0.02f) << i;
    }
    EXPECT_LT(bob->GetTransform()->GetPosition().y, -1.0f); // it swung down
}

TEST_F(Joint2DTests, ADistanceJointKeepsTwoBodiesApartAndARopeOnlyLimitsThem)
{
    GameObject* top = NewBox("top", Vector3f(0, 0, 0), true, Vector2f(0.5f, 0.5f));
    RigidbodyOf(top)->SetIsKinematic(true);
    GameObject* hanging = NewBox("hanging", Vector3f(0, -1, 0), true, Vector2f(0.5f, 0.5f));
    DistanceJoint2D* link = AddJoint<DistanceJoint2D>(hanging, ClassID_DistanceJoint2D, RigidbodyOf(top));
    link->SetDistance(0);
    EXPECT_FLOAT_EQ(link->GetDistance(), 0.005f);
    link->SetDistance(2);
    Step(40);
    EXPECT_NEAR(hanging->GetTransform()->GetPosition().y, -2.0f, 0.02f); // pulled out to its length
    link->SetMaxDistanceOnly(true);
    const b2DistanceJoint* rope = static_cast<const b2DistanceJoint*>(link->GetJoint());
    EXPECT_FLOAT_EQ(rope->GetMaxLength(), 2.0f);
    EXPECT_LT(rope->GetMinLength(), 0.01f);
    hanging->GetTransform()->SetPosition(Vector3f(0, -0.5f, 0)); // slack: nothing pushes it out
    RigidbodyOf(hanging)->SetGravityScale(0);
    RigidbodyOf(hanging)->SetVelocity(Vector2f(0, 0));
    Step(10);
    EXPECT_NEAR(hanging->GetTransform()->GetPosition().y, -0.5f, 0.02f);
}

TEST_F(Joint2DTests, AJointConnectingItsOwnBodyIsRefusedByName)
{
    GameObject* box = NewBox("lonely box", Vector3f(0, 0, 0), true);
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>(box, ClassID_HingeJoint2D, RigidbodyOf(box));
    EXPECT_EQ(hinge->GetJoint(), nullptr);
    bool named = false;
    for (const std::string& line : log.Take())
        named = named || line.find("Cannot create 2D joint on 'lonely box' as it connects to itself.") !=
                             std::string::npos;
    EXPECT_TRUE(named);
    // Asked again, it is refused again.
    hinge->CreateJoint();
    EXPECT_EQ(hinge->GetJoint(), nullptr);
    EXPECT_EQ(log.Take().size(), 1u);
}

TEST_F(Joint2DTests, HingeSettingsReachTheWorldInRadians)
{
    GameObject* box = NewBox("box", Vector3f(0, 0, 0), true);
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>(box, ClassID_HingeJoint2D);
    hinge->SetUseLimits(true);
    hinge->SetLimits(JointAngleLimit2D{90, -90});
    JointMotor2D motor;
    motor.m_MotorSpeed = 180;
    hinge->SetMotor(motor);
    const b2RevoluteJoint* joint = static_cast<const b2RevoluteJoint*>(hinge->GetJoint());
    ASSERT_NE(joint, nullptr);
    EXPECT_TRUE(joint->IsLimitEnabled());
    EXPECT_NEAR(joint->GetLowerLimit(), -kPi / 2, 1e-5f);
    EXPECT_NEAR(joint->GetUpperLimit(), kPi / 2, 1e-5f);
    EXPECT_NEAR(joint->GetMotorSpeed(), kPi, 1e-5f);
}

TEST_F(Joint2DTests, ReCreationKeepsTheReferenceAngleButReEnablingTakesTheCurrentOne)
{
    GameObject* arm = NewBox("arm", Vector3f(0, 0, 0), true);
    RigidbodyOf(arm)->SetGravityScale(0);
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>(arm, ClassID_HingeJoint2D);
    EXPECT_NEAR(static_cast<b2RevoluteJoint*>(hinge->GetJoint())->GetReferenceAngle(), 0.0f, 1e-6f);
    RigidbodyOf(arm)->GetBody()->SetTransform(b2Vec2(0, 0), 0.5f);
    hinge->SetAnchor(Vector2f(0.1f, 0)); // re-created: the old reference angle stays
    EXPECT_NEAR(static_cast<b2RevoluteJoint*>(hinge->GetJoint())->GetReferenceAngle(), 0.0f, 1e-6f);
    hinge->SetEnabled(false);
    EXPECT_EQ(hinge->GetJoint(), nullptr);
    hinge->SetEnabled(true);
    EXPECT_NEAR(static_cast<b2RevoluteJoint*>(hinge->GetJoint())->GetReferenceAngle(), -0.5f, 1e-5f);
}

TEST_F(Joint2DTests, AnchorsFollowTheLossyScaleExceptOnTheGround)
{
    GameObject* box = NewBox("box", Vector3f(0, 0, 0), true);
    box->GetTransform()->SetLocalScale(Vector3f(2, 3, 1));
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>(box, ClassID_HingeJoint2D);
    hinge->SetAnchor(Vector2f(1, 1));
    hinge->SetConnectedAnchor(Vector2f(5, 7));
    const b2RevoluteJoint* joint = static_cast<const b2RevoluteJoint*>(hinge->GetJoint());
    EXPECT_EQ(joint->GetLocalAnchorA(), b2Vec2(2, 3));
    EXPECT_EQ(joint->GetLocalAnchorB(), b2Vec2(5, 7)); // a world point on the ground body
}

TEST_F(Joint2DTests, SettingsAreClampedAsTheWorldNeedsThem)
{
    GameObject* box = NewBox("box", Vector3f(0, 0, 0), true);
    GameObject* other = NewBox("other", Vector3f(0, -2, 0), true);
    SpringJoint2D* spring = AddJoint<SpringJoint2D>(box, ClassID_SpringJoint2D, RigidbodyOf(other));
    spring->SetDampingRatio(2);
    spring->SetFrequency(-1);
    EXPECT_FLOAT_EQ(spring->GetDampingRatio(), 1.0f);
    EXPECT_FLOAT_EQ(spring->GetFrequency(), 0.0f);
    // Without a frequency the spring holds its length rigidly.
    const b2DistanceJoint* rigid = static_cast<const b2DistanceJoint*>(spring->GetJoint());
    EXPECT_EQ(rigid->GetMinLength(), rigid->GetMaxLength());

    SliderJoint2D* slider = AddJoint<SliderJoint2D>(other, ClassID_SliderJoint2D);
    slider->SetLimits(JointTranslationLimits2D{3, 1});
    EXPECT_FLOAT_EQ(slider->GetLimits().m_UpperTranslation, 3.0f);
    JointMotor2D motor;
    motor.m_MotorSpeed = 180;
    slider->SetMotor(motor);
    EXPECT_NEAR(static_cast<b2PrismaticJoint*>(slider->GetJoint())->GetMotorSpeed(), kPi, 1e-5f);
}

TEST_F(Joint2DTests, AWheelNeedsAConnectedBody)
{
    GameObject* car = NewBox("car", Vector3f(0, 0, 0), true);
    GameObject* wheel = NewCircle("wheel", Vector3f(0, -1, 0), true, 0.3f);
    WheelJoint2D* joint = AddJoint<WheelJoint2D>(car, ClassID_WheelJoint2D);
    EXPECT_EQ(joint->GetJoint(), nullptr);
    EXPECT_TRUE(log.Take().empty());
    joint->SetConnectedBody(RigidbodyOf(wheel));
    ASSERT_NE(joint->GetJoint(), nullptr);
    const b2Vec2 axis = static_cast<b2WheelJoint*>(joint->GetJoint())->GetLocalAxisA();
    EXPECT_NEAR(axis.x, 0.0f, 1e-6f);
    EXPECT_NEAR(axis.y, 1.0f, 1e-6f);
}

// The world's springs take a stiffness made from the mass they move; the frequency holds when
// a mass changes: k = m (2 pi f)^2 and c = 2 m zeta (2 pi f), m the reduced mass of the bodies
// while the anchors sit on the centres of mass (as here).
TEST_F(Joint2DTests, SpringsAndWheelsKeepTheirFrequencyWhenAMassChanges)
{
    const float omega = 2 * kPi * 2;
    GameObject* box = NewBox("box", Vector3f(0, 0, 0), true);
    SpringJoint2D* spring = AddJoint<SpringJoint2D>(box, ClassID_SpringJoint2D);
    spring->SetFrequency(2);
    spring->SetDampingRatio(0.5f);
    const b2DistanceJoint* onGround = static_cast<const b2DistanceJoint*>(spring->GetJoint());
    ASSERT_NE(onGround, nullptr);
    EXPECT_NEAR(onGround->GetStiffness(), omega * omega, 1e-3f);
    RigidbodyOf(box)->SetMass(4);
    EXPECT_NEAR(onGround->GetStiffness(), 4 * omega * omega, 1e-2f);
    EXPECT_NEAR(onGround->GetDamping(), 2 * 4 * 0.5f * omega, 1e-3f);

    // A wheel between two bodies of mass 1: the reduced mass 1/2, then 3/4 with a wheel of
    // mass 3, then 3 when the car becomes kinematic (no mass of its own).
    GameObject* car = NewBox("car", Vector3f(5, 0, 0), true);
    GameObject* wheel = NewCircle("wheel", Vector3f(5, -1, 0), true, 0.3f);
    WheelJoint2D* axle = AddJoint<WheelJoint2D>(car, ClassID_WheelJoint2D, RigidbodyOf(wheel));
    const b2WheelJoint* suspension = static_cast<const b2WheelJoint*>(axle->GetJoint());
    ASSERT_NE(suspension, nullptr);
    EXPECT_NEAR(suspension->GetStiffness(), 0.5f * omega * omega, 1e-3f);
    RigidbodyOf(wheel)->SetMass(3);
    EXPECT_NEAR(suspension->GetStiffness(), 0.75f * omega * omega, 1e-3f);
    RigidbodyOf(car)->SetIsKinematic(true);
    EXPECT_NEAR(suspension->GetStiffness(), 3 * omega * omega, 1e-2f);
}

// A box of mass 1 on a 1 Hz spring (no damping, no gravity) to a ground point 2.5 above its
// anchor, rest length 2.4: the anchor's distance swings with a period of 1 s whether the spring
// holds the box at its top centre or at a corner, where the box turns as it is pulled and so
// weighs 0.4 along the spring. (Stretched far, a box held at a corner tumbles and has no one
// period; this stretch keeps it near its starting pose.)
TEST_F(Joint2DTests, ASpringSwingsAtItsFrequencyWhereverItHoldsTheBody)
{
    struct Case
    {
        const char* name;
        float anchorX; // in the box's space; its top edge is at y 0.5
    };
    const float dt = time->GetFixedDeltaTime();
    for (const Case& c : {Case{"centre", 0.0f}, Case{"corner", 0.5f}})
    {
        SCOPED_TRACE(c.name);
        GameObject* box = NewBox(c.name, Vector3f(0, 0, 0), true);
        RigidbodyOf(box)->SetGravityScale(0);
        SpringJoint2D* spring = MakeReset<SpringJoint2D>(ClassID_SpringJoint2D);
        spring->m_Anchor = Vector2f(c.anchorX, 0.5f);
        spring->m_ConnectedAnchor = Vector2f(c.anchorX, 3.0f);
        spring->m_Distance = 2.4f;
        box->AddComponentInternal(spring);
        const b2DistanceJoint* joint = static_cast<const b2DistanceJoint*>(spring->GetJoint());
        ASSERT_NE(joint, nullptr);
        int first = -1, last = -1, crossings = 0;
        float previous = joint->GetCurrentLength();
        for (int i = 0; i < 250; ++i)
        {
            Step();
            const float length = joint->GetCurrentLength();
            if ((previous - spring->m_Distance) * (length - spring->m_Distance) < 0)
            {
                first = first < 0 ? i : first;
                last = i;
                ++crossings;
            }
            previous = length;
        }
        ASSERT_GE(crossings, 4);
        EXPECT_NEAR(2 * (last - first) * dt / (crossings - 1), 1.0f, 0.05f);
        box->Deactivate(0);
    }
}

// The suspension's stiffness comes from the mass it moves along its axis at the step's pose.
// A wheel (mass 1) 1 to the side of the car's centre (mass 1, inertia 1/6) on an upright axis
// turns the car as it pushes: 1 / (1 + 6 * 1^2 + 1) = 1/8. Moved so that the wheel is 0.5 to
// the side, the next step takes 1 / (1 + 6 * 0.5^2 + 1) = 2/7.
TEST_F(Joint2DTests, ASuspensionTakesTheMassItMovesAtEachStep)
{
    const float omega = 2 * kPi * 2; // the default 2 Hz, damping ratio 0.7
    GameObject* car = NewBox("car", Vector3f(0, 0, 0), true);
    GameObject* wheel = NewCircle("wheel", Vector3f(1, -1, 0), true, 0.3f);
    RigidbodyOf(car)->SetGravityScale(0);
    RigidbodyOf(wheel)->SetGravityScale(0);
    WheelJoint2D* axle = AddJoint<WheelJoint2D>(car, ClassID_WheelJoint2D, RigidbodyOf(wheel));
    axle->SetAnchor(Vector2f(1, -1));
    const b2WheelJoint* suspension = static_cast<const b2WheelJoint*>(axle->GetJoint());
    ASSERT_NE(suspension, nullptr);
    EXPECT_NEAR(suspension->GetStiffness(), omega * omega / 8, 1e-3f);
    EXPECT_NEAR(suspension->GetDamping(), 2 * 0.7f * omega / 8, 1e-4f);
    car->GetTransform()->SetPosition(Vector3f(0.5f, 0, 0));
    Step();
    EXPECT_NEAR(suspension->GetStiffness(), omega * omega * 2 / 7, 1e-3f);
    EXPECT_NEAR(suspension->GetDamping(), 2 * 0.7f * omega * 2 / 7, 1e-4f);
}

TEST_F(Joint2DTests, AJointGoesWithEitherBody)
{
    GameObject* box = NewBox("box", Vector3f(0, 0, 0), true);
    GameObject* other = NewBox("other", Vector3f(0, -2, 0), true);
    DistanceJoint2D* link = AddJoint<DistanceJoint2D>(box, ClassID_DistanceJoint2D, RigidbodyOf(other));
    ASSERT_NE(link->GetJoint(), nullptr);
    other->Deactivate(0);
    EXPECT_EQ(link->GetJoint(), nullptr);
    EXPECT_EQ(GetPhysics2DWorld()->GetJointCount(), 0);
    other->Activate();
    link->RecreateJoint();
    EXPECT_NE(link->GetJoint(), nullptr);
    box->Deactivate(0);
    EXPECT_EQ(link->GetJoint(), nullptr);
}
} // namespace
