/*
 * Checks joint components against the kit joints they create, by descriptor, by motion and by the
 * messages sent when they break. A test typically sets fields on a component, calls AwakeAfterLoad
 * to pass them on, and then reads the descriptor back or steps the scene and measures the body.
 * Components hold angles in degrees and the kit holds them in radians, so the comparisons convert.
 * Some tests fill kit descriptors by hand to see what the kit refuses, and others check the order
 * of the stored fields and a round trip through a buffer.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "LogCapture.h"
#include "Physics/PhysicsTestSupport.h"
#include "Platform/PhysicsKit/PhysicsKitJoints.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/CharacterAndConfigurableJoints.h"
#include "Runtime/Physics/Joints.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

using Vantu::CharacterJoint;
using Vantu::ConfigurableJoint;
using Vantu::FixedJoint;
using Vantu::GameObject;
using Vantu::HingeJoint;
using Vantu::SpringJoint;

namespace
{
// Runs during static initialisation, before a test can create a joint. Joint comes first because
// the other classes derive from it, and the && chain stops at the first call that returns false.
const bool g_RealJoints = UseRealClassForTests(ClassID_Joint, &RegisterClass_Joint) &&
                          UseRealClassForTests(ClassID_HingeJoint, &RegisterClass_HingeJoint) &&
                          UseRealClassForTests(ClassID_FixedJoint, &RegisterClass_FixedJoint) &&
                          UseRealClassForTests(ClassID_SpringJoint, &RegisterClass_SpringJoint) &&
                          UseRealClassForTests(ClassID_CharacterJoint, &RegisterClass_CharacterJoint) &&
                          UseRealClassForTests(ClassID_ConfigurableJoint, &RegisterClass_ConfigurableJoint);

// Multiplying by it turns the kit's radians into degrees, for example 0.5236 into 30.
constexpr float kDegrees = 180.0f / 3.1415927f;

// The rotation about world z of a transform whose local z stayed on world z.
float AngleAboutZ(Transform& transform)
{
    // Follows the body's own x axis into world space and measures its angle in the xy plane. A
    // quarter turn takes (1, 0, 0) to (0, 1, 0) and gives 90. The result lies between -180 and
    // 180, so it wraps after half a turn.
    Vector3f x = transform.TransformDirection(Vector3f(1, 0, 0));
    return std::atan2(x.y, x.x) * kDegrees;
}

// Uses EXPECT with a separate null test because ASSERT can't be used in a function that returns a
// value. If the kit joint is missing, the failure is recorded and the caller gets a default
// descriptor instead of a null dereference.
template <class Desc> Desc KitDescOf(const Vantu::Joint& joint)
{
    Desc desc;
    EXPECT_NE(joint.GetKitJoint(), nullptr);
    if (joint.GetKitJoint())
        EXPECT_TRUE(Kit::SaveToDesc(*joint.GetKitJoint(), desc));
    return desc;
}

struct JointFixture : PhysicsMessageFixture
{
    // For joints that need no settings before they reach the kit. Tests that set fields first use
    // Add and call AwakeAfterLoad themselves.
    template <class T> T* AddJoint(GameObject* gameObject, int32_t classID)
    {
        T* joint = Add<T>(gameObject, classID);
        joint->AwakeAfterLoad(0);
        return joint;
    }
};

TEST_F(JointFixture, AHingeTurnsOnlyAboutItsAxisAndStopsAtItsLowLimit)
{
    // The second case swaps the two limits and must behave like the first. The third keeps the
    // same numbers with the switch off, so they must have no effect.
    struct Case
    {
        bool useLimits;
        float min, max;
    } cases[] = {{true, -10, 60}, {true, 60, -10}, {false, -10, 60}};
    for (const Case& c : cases)
    {
        GameObject* arm = NewBox("arm", Vector3f(1, 0, 0), Vector3f(2, 0.2f, 0.2f), true);
        HingeJoint* hinge = Add<HingeJoint>(arm, ClassID_HingeJoint);
        // The arm is 2 long and centred at x = 1, so its left end, and with it the hinge, sits at
        // the world origin.
        hinge->SetAnchor(Vector3f(-1, 0, 0));
        hinge->SetAxis(Vector3f(0, 0, 1));
        hinge->m_UseLimits = c.useLimits;
        hinge->m_Limits.min = c.min;
        hinge->m_Limits.max = c.max;
        hinge->AwakeAfterLoad(0);
        ASSERT_NE(hinge->GetKitJoint(), nullptr);
        Transform& transform = *arm->GetTransform();
        float lowest = 0;
        for (int i = 0; i < 100; ++i)
        {
            Step();
            lowest = std::min(lowest, AngleAboutZ(transform));
            Vector3f z = transform.TransformDirection(Vector3f(0, 0, 1));
            // ASSERT ends the test at the first step in which the axis tilts or the pivot drifts,
            // instead of repeating the failure for the remaining steps.
            ASSERT_NEAR(z.z, 1, 1e-3f) << "step " << i;
            Vector3f pivot = transform.TransformPoint(Vector3f(-1, 0, 0));
            ASSERT_LT(Magnitude(pivot), 0.05f) << "step " << i;
        }
        if (c.useLimits)
        {
            // Gravity turns the arm downwards until it rests on the lower limit. The lowest angle
            // on the way may overshoot that limit by less than 3 degrees.
            EXPECT_NEAR(AngleAboutZ(transform), -10, 2) << c.min << " " << c.max;
            EXPECT_GT(lowest, -13);
        }
        else
        {
            // Without limits the arm swings far past the -10 at which the other two cases stop.
            EXPECT_LT(lowest, -45);
        }
        DestroyGameObjectHierarchy(*arm);
    }
}

TEST_F(JointFixture, AHingeMotorTurnsForwardAndAHingeSpringSettlesOnItsTarget)
{
    struct Case
    {
        bool motor;
        float expectedAngle; // after one second, degrees about the axis
    } cases[] = {{true, 90}, {false, 45}};
    for (const Case& c : cases)
    {
        GameObject* wheel = NewBox("wheel", Vector3f(0, 0, 0), Vector3f(1, 1, 0.2f), true);
        // Gravity is off, so only the motor or the spring acts on the wheel.
        BodyOf(wheel)->SetUseGravity(false);
        HingeJoint* hinge = Add<HingeJoint>(wheel, ClassID_HingeJoint);
        hinge->SetAnchor(Vector3f(0, 0, 0));
        hinge->SetAxis(Vector3f(0, 0, 1));
        hinge->m_UseMotor = c.motor;
        hinge->m_Motor = JointMotor{90, 1000, 0};
        // The two are switched against each other while both sets of values are filled in, so each
        // case also shows that the unused set has no effect.
        hinge->m_UseSpring = !c.motor;
        hinge->m_Spring = JointSpring{20, 4, 45};
        hinge->AwakeAfterLoad(0);
        // The motor runs for 50 steps, which is one second, and at 90 degrees a second that makes
        // 90 degrees. The spring gets 250 steps so that its swing about 45 can die down.
        Step(c.motor ? 50 : 250);
        EXPECT_NEAR(AngleAboutZ(*wheel->GetTransform()), c.expectedAngle, 5)
            << (c.motor ? "motor" : "spring");
        DestroyGameObjectHierarchy(*wheel);
    }
}

TEST_F(JointFixture, HingeLimitsReachTheKitOrderedAndClamped)
{
    // A limit and its bounce travel together. With min 30 / 0.1 and max -30 / 0.2 the pair is
    // swapped, so the low side gets -30 with bounce 0.2. Values beyond a full turn are cut to -360
    // or 360, with one logged error for each limit that was cut.
    struct Case
    {
        float min, minBounce, max, maxBounce;
        float low, lowBounce, high, highBounce;
        size_t errors;
    } cases[] = {
        {30, 0.1f, -30, 0.2f, -30, 0.2f, 30, 0.1f, 0},
        {-400, 0, 20, 0, -360, 0, 20, 0, 1},
        {-500, 0, 500, 0, -360, 0, 360, 0, 2},
    };
    GameObject* box = NewBox("box", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    HingeJoint* hinge = Add<HingeJoint>(box, ClassID_HingeJoint);
    for (const Case& c : cases)
    {
        hinge->m_Limits.min = c.min;
        hinge->m_Limits.minBounce = c.minBounce;
        hinge->m_Limits.max = c.max;
        hinge->m_Limits.maxBounce = c.maxBounce;
        LogCapture log;
        Kit::JointLimitPairDesc limits = hinge->KitLimits();
        EXPECT_EQ(log.Take().size(), c.errors) << c.min;
        EXPECT_NEAR(limits.low.value * kDegrees, c.low, 1e-3f);
        EXPECT_NEAR(limits.high.value * kDegrees, c.high, 1e-3f);
        EXPECT_EQ(limits.low.restitution, c.lowBounce);
        EXPECT_EQ(limits.high.restitution, c.highBounce);
        // Ordering and clamping happen only in the copy made for the kit; the component keeps the
        // value it was given.
        EXPECT_EQ(hinge->m_Limits.min, c.min);
    }
}

TEST_F(JointFixture, HingeFlagsFollowTheSwitchesAlone)
{
    GameObject* box = NewBox("box", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    HingeJoint* hinge = Add<HingeJoint>(box, ClassID_HingeJoint);
    hinge->m_Motor = JointMotor{90, 5, 7};
    hinge->m_Spring = JointSpring{3, 1, 45};
    hinge->m_Limits.min = -20;
    hinge->m_Limits.max = 20;
    hinge->AwakeAfterLoad(0);
    auto desc = KitDescOf<Kit::RevoluteJointDesc>(*hinge);
    // Motor, spring and limits all have values by now, yet no flag is set because no switch is on.
    // The values are passed along regardless: 90 degrees a second arrives as pi / 2 and 45 degrees
    // as pi / 4.
    EXPECT_EQ(desc.flags, 0u);
    EXPECT_EQ(desc.motor.freeSpin, 7);
    EXPECT_NEAR(desc.motor.velocityTarget, 3.1415927f / 2, 1e-5f);
    EXPECT_NEAR(desc.spring.targetValue, 3.1415927f / 4, 1e-5f);
    hinge->m_UseMotor = hinge->m_UseSpring = true;
    hinge->AwakeAfterLoad(0);
    EXPECT_EQ(KitDescOf<Kit::RevoluteJointDesc>(*hinge).flags,
              uint32_t(Kit::kRevoluteMotorEnabled | Kit::kRevoluteSpringEnabled));
}

TEST_F(JointFixture, ASpringPullsItsBodyBackIntoRangeAndLeavesItAloneThere)
{
    // The joint keeps its default range of 0 to 0.5. A start at 3 has to be pulled back to about
    // that range, with 0.1 of leeway, while a start at 0.3 is already inside and must hardly move.
    struct Case
    {
        float start;
        float minEnd, maxEnd;
    } cases[] = {{3, 0, 0.6f}, {0.3f, 0.29f, 0.31f}};
    for (const Case& c : cases)
    {
        GameObject* ball = NewSphere("ball", Vector3f(c.start, 0, 0), 0.1f, true);
        BodyOf(ball)->SetUseGravity(false);
        SpringJoint* spring = Add<SpringJoint>(ball, ClassID_SpringJoint);
        // Left on, the connected anchor would be worked out from the ball's own starting place and
        // the distance would begin at 0. Fixing it at the origin makes the starting position the
        // stretch of the spring.
        spring->SetAutoConfigureConnectedAnchor(false);
        spring->SetConnectedAnchor(Vector3f(0, 0, 0));
        spring->m_Spring = 50;
        spring->m_Damper = 5;
        spring->AwakeAfterLoad(0);
        ASSERT_NE(spring->GetKitJoint(), nullptr);
        Step(300);
        float distance = Magnitude(ball->GetTransform()->GetPosition());
        EXPECT_GE(distance, c.minEnd) << c.start;
        EXPECT_LE(distance, c.maxEnd) << c.start;
        DestroyGameObjectHierarchy(*ball);
    }
}

TEST_F(JointFixture, SpringDistancesReachTheKitOrdered)
{
    GameObject* ball = NewSphere("ball", Vector3f(0, 0, 0), 0.1f, true);
    SpringJoint* spring = Add<SpringJoint>(ball, ClassID_SpringJoint);
    EXPECT_EQ(spring->m_MinDistance, 0);
    EXPECT_EQ(spring->m_MaxDistance, 0.5f);
    EXPECT_EQ(spring->m_Spring, 2);
    EXPECT_EQ(spring->m_Damper, 0.2f);
    // Minimum and maximum are crossed on purpose; the kit gets them as 0.5 and 1.
    spring->m_MinDistance = 1;
    spring->m_MaxDistance = 0.5f;
    spring->AwakeAfterLoad(0);
    auto desc = KitDescOf<Kit::DistanceJointDesc>(*spring);
    EXPECT_EQ(desc.minDistance, 0.5f);
    EXPECT_EQ(desc.maxDistance, 1);
    // The mask looks at the three lowest flags only, and all of them have to be set.
    EXPECT_EQ(desc.flags & 7u, 7u);
}

TEST_F(JointFixture, AJointBreaksAtItsForceOrTorqueAndIsReportedOnce)
{
    // The box hangs on the joint under gravity. Its weight lies between 5 and 30, so only the
    // smaller force limit gives way. For the torque cases the anchor sits one unit to the side,
    // which gives the weight a lever arm. The limit not under test is infinite and can't be what
    // breaks.
    struct Case
    {
        float breakForce, breakTorque;
        Vector3f anchor;
        bool breaks;
    } cases[] = {
        {30, INFINITY, Vector3f(0, 0, 0), false},
        {5, INFINITY, Vector3f(0, 0, 0), true},
        {INFINITY, 20, Vector3f(1, 0, 0), false},
        {INFINITY, 5, Vector3f(1, 0, 0), true},
    };
    for (const Case& c : cases)
    {
        // Clears the messages of the previous case, since messages[0] is read below.
        messages.clear();
        GameObject* box = NewBox("box", Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f), true);
        AddRecorder(box);
        FixedJoint* joint = Add<FixedJoint>(box, ClassID_FixedJoint);
        joint->SetAnchor(c.anchor);
        joint->SetBreakForce(c.breakForce);
        joint->SetBreakTorque(c.breakTorque);
        joint->AwakeAfterLoad(0);
        ASSERT_NE(joint->GetKitJoint(), nullptr);
        // Taken while the joint is alive: after a break the pointer would dangle, but the ID can
        // still be looked up.
        const int32_t jointID = joint->GetInstanceID();
        for (int i = 0; i < 30; ++i)
        {
            Step();
            // Processed after each of the 30 steps, also after the break, so a second report for
            // the same joint would show up in the list.
            manager->ProcessReports();
        }
        const std::vector<std::string> received = MessagesOf(box);
        if (c.breaks)
        {
            ASSERT_EQ(received, std::vector<std::string>{"OnJointBreak"})
                << c.breakForce << " " << c.breakTorque;
            // The smaller of the two limits is the finite one, and the reported value has to
            // exceed it.
            EXPECT_GT(messages[0].data.GetFloat(), std::min(c.breakForce, c.breakTorque));
            EXPECT_EQ(Object::IDToPointer(jointID), nullptr);
            EXPECT_LT(box->GetTransform()->GetPosition().y, -0.5f);
        }
        else
        {
            EXPECT_TRUE(received.empty());
            EXPECT_NE(Object::IDToPointer(jointID), nullptr);
            EXPECT_GT(box->GetTransform()->GetPosition().y, -0.1f);
        }
        DestroyGameObjectHierarchy(*box);
        // Destroying the object also removes a joint that held, so the next case starts with an
        // empty scene in either outcome.
        EXPECT_EQ(Kit::GetJointCount(*GetDynamicsScene()), 0u);
    }
}

// A kit joint that no joint component owns is still reported when it breaks (with instance ID 0)
// and is released by the kit.
TEST_F(JointFixture, AKitJointWithoutAComponentBreaksIntoAReportOfIDZero)
{
    GameObject* box = NewBox("box", Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f), true);
    Kit::D6JointDesc desc;
    // Slot 1 stays empty, which ties the box to the world.
    desc.actor[0] = BodyOf(box)->GetActor();
    desc.xMotion = desc.yMotion = desc.zMotion = Kit::kMotionLocked;
    desc.maxForce = 5;
    ASSERT_NE(Kit::CreateJoint(*GetDynamicsScene(), desc), nullptr);
    // A reference to the live queue, so the loop condition sees a report as soon as the kit adds
    // one, and the last check sees the queue emptied.
    std::vector<JointBreakReport>& breaks = manager->GetReportQueues().jointBreaks;
    // Stepped by hand, so that the queue is seen before the manager dispatches it.
    for (int i = 0; i < 30 && breaks.empty(); ++i)
    {
        Kit::Simulate(*GetDynamicsScene(), 0.02f);
        Kit::FetchResults(*GetDynamicsScene());
    }
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_EQ(breaks[0].jointInstanceID, 0);
    EXPECT_GT(breaks[0].breakImpulse, 5.0f);
    // The joint is already gone from the scene before the report is dispatched.
    EXPECT_EQ(Kit::GetJointCount(*GetDynamicsScene()), 0u);
    manager->ProcessReports();
    EXPECT_TRUE(breaks.empty());
    DestroyGameObjectHierarchy(*box);
}

TEST_F(JointFixture, BreakLimitsReachTheKitAndNonPositiveOnesAreRefused)
{
    GameObject* box = NewBox("box", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    FixedJoint* joint = AddJoint<FixedJoint>(box, ClassID_FixedJoint);
    auto desc = KitDescOf<Kit::D6JointDesc>(*joint);
    // Break limits that were never set arrive as FLT_MAX, the largest finite float.
    EXPECT_EQ(desc.maxForce, FLT_MAX);
    EXPECT_EQ(desc.maxTorque, FLT_MAX);
    EXPECT_EQ(desc.swing1Motion, Kit::kMotionLocked);
    EXPECT_EQ(desc.userData, joint);
    joint->SetBreakForce(12);
    joint->AwakeAfterLoad(0);
    EXPECT_EQ(KitDescOf<Kit::D6JointDesc>(*joint).maxForce, 12);
    // Removes the kit joint before the limit is set to 0, so the null below shows that the awake
    // made no new joint and not that an old one was kept.
    joint->Deactivate(0);
    EXPECT_EQ(joint->GetKitJoint(), nullptr);
    joint->SetBreakForce(0);
    joint->AwakeAfterLoad(0);
    EXPECT_EQ(joint->GetKitJoint(), nullptr);
}

TEST_F(JointFixture, ConnectedBodiesCountOnlyWhenActiveAndNeverTheOwnBody)
{
    GameObject* box = NewBox("box", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    GameObject* other = NewBox("other", Vector3f(0, 2, 0), Vector3f(1, 1, 1), true);
    HingeJoint* hinge = Add<HingeJoint>(box, ClassID_HingeJoint);
    // A joint can't connect a body to itself, and the consistency check is what clears the
    // reference.
    hinge->SetConnectedBody(BodyOf(box));
    hinge->CheckConsistency();
    EXPECT_EQ(static_cast<Rigidbody*>(hinge->GetConnectedBody()), nullptr);

    hinge->SetConnectedBody(BodyOf(other));
    hinge->SetAxis(Vector3f(1, 0, 0));
    // A quarter turn about z, so that a frame in the wrong space would show. In this body's space
    // the world axis (1, 0, 0) would read (0, -1, 0) and the world origin (-2, 0, 0), not the
    // values expected below.
    other->GetTransform()->SetRotation(Quaternionf(0, 0, 0.70710678f, 0.70710678f));
    other->SetActive(false);
    hinge->AwakeAfterLoad(0);
    ASSERT_NE(hinge->GetKitJoint(), nullptr);
    // Remembered so that the count can be compared once the joint has been rebuilt for the active
    // body.
    const size_t joints = Kit::GetJointCount(*GetDynamicsScene());
    {
        // The world takes the inactive body's slot, and that slot's frame is in world space.
        auto desc = KitDescOf<Kit::RevoluteJointDesc>(*hinge);
        EXPECT_EQ(desc.actor[1], nullptr);
        EXPECT_NEAR(desc.localAnchor[1].x, 0, 1e-4f);
        EXPECT_NEAR(desc.localAnchor[1].y, 0, 1e-4f);
        EXPECT_NEAR(desc.localAxis[1].x, 1, 1e-4f);
        EXPECT_NEAR(desc.localAxis[1].y, 0, 1e-4f);
    }
    // Turned back, so the other body's space differs from the world only by its position (0, 2,
    // 0). The box's anchor at the origin then reads -2 in y.
    other->GetTransform()->SetRotation(Quaternionf(0, 0, 0, 1));
    other->SetActive(true);
    hinge->AwakeAfterLoad(0);
    auto desc = KitDescOf<Kit::RevoluteJointDesc>(*hinge);
    EXPECT_EQ(desc.actor[0], BodyOf(box)->GetActor());
    EXPECT_EQ(desc.actor[1], BodyOf(other)->GetActor());
    // The joint with the world in its slot gave way to one on the body, not kept beside it.
    EXPECT_EQ(Kit::GetJointCount(*GetDynamicsScene()), joints);
    // The auto-configured connected anchor is the anchor in the connected body's space.
    EXPECT_NEAR(hinge->GetConnectedAnchor().y, -2, 1e-4f);
}

TEST_F(JointFixture, FramesFollowAxisAndAnchorOfALiveJointOnly)
{
    GameObject* box = NewBox("box", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    HingeJoint* hinge = Add<HingeJoint>(box, ClassID_HingeJoint);
    // Without a kit joint the setters only store.
    hinge->Deactivate(0);
    // Both values are stored while there is no kit joint. The anchor is put on the x axis, the
    // same line as the replacement for the zero axis, where a normal can't be derived from the two
    // alone.
    hinge->SetAxis(Vector3f(0, 0, 0));
    hinge->SetAnchor(Vector3f(2, 0, 0));
    EXPECT_EQ(hinge->GetKitJoint(), nullptr);
    hinge->AwakeAfterLoad(0);
    auto desc = KitDescOf<Kit::RevoluteJointDesc>(*hinge);
    // A zero axis acts as (1, 0, 0); an anchor along it still gives a unit normal across it.
    EXPECT_NEAR(desc.localAxis[0].x, 1, 1e-5f);
    Vector3f normal = FromKit(desc.localNormal[0]);
    EXPECT_NEAR(Magnitude(normal), 1, 1e-5f);
    EXPECT_NEAR(normal.x, 0, 1e-5f);
    EXPECT_NEAR(desc.localAnchor[1].x, 2, 1e-5f);
    // Now that the kit joint exists the setters act on it directly, so the descriptor is read back
    // without another awake.
    hinge->SetAxis(Vector3f(0, 1, 0));
    hinge->SetAnchor(Vector3f(0, 0, 3));
    desc = KitDescOf<Kit::RevoluteJointDesc>(*hinge);
    EXPECT_NEAR(desc.localAxis[0].y, 1, 1e-5f);
    EXPECT_NEAR(desc.localAnchor[0].z, 3, 1e-5f);
    // The connected anchor follows the anchor. There is no connected body and the box is unrotated
    // at the origin, so both have the same numbers.
    EXPECT_NEAR(hinge->GetConnectedAnchor().z, 3, 1e-5f);
}

TEST_F(JointFixture, CharacterJointLimitsAreClampedAndOrdered)
{
    GameObject* box = NewBox("box", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    CharacterJoint* joint = Add<CharacterJoint>(box, ClassID_CharacterJoint);
    EXPECT_EQ(joint->m_LowTwistLimit.limit, -20);
    EXPECT_EQ(joint->m_HighTwistLimit.limit, 70);
    joint->m_LowTwistLimit.limit = -200;
    joint->m_Swing1Limit.limit = -5;
    joint->m_Swing2Limit.limit = 200;
    // Clamps the stored fields themselves, unlike the hinge, which cuts only the copy for the kit.
    // Swing limits are held between 0 and 180, and the low twist limit stops at -180.
    joint->CheckConsistency();
    EXPECT_EQ(joint->m_LowTwistLimit.limit, -180);
    EXPECT_EQ(joint->m_Swing1Limit.limit, 0);
    EXPECT_EQ(joint->m_Swing2Limit.limit, 180);

    joint->m_Swing2Limit.limit = 0;
    // Low and high are crossed, and the whole limit has to change sides and not just its angle.
    // The bounce 0.5 and damping 2 that were set beside 30 therefore turn up on the kit's high
    // limit.
    joint->m_LowTwistLimit = SoftJointLimit{30, 0.5f, 1, 2};
    joint->m_HighTwistLimit = SoftJointLimit{-30, 0, 0, 0};
    joint->AwakeAfterLoad(0);
    auto desc = KitDescOf<Kit::D6JointDesc>(*joint);
    EXPECT_NEAR(desc.twistLimit.low.value * kDegrees, -30, 1e-3f);
    EXPECT_NEAR(desc.twistLimit.high.value * kDegrees, 30, 1e-3f);
    EXPECT_EQ(desc.twistLimit.high.restitution, 0.5f);
    EXPECT_EQ(desc.twistLimit.high.damping, 2);
    EXPECT_EQ(desc.xMotion, Kit::kMotionLocked);
    EXPECT_EQ(desc.twistMotion, Kit::kMotionLimited);
    EXPECT_EQ(desc.swingDrive.driveType, 0);
    EXPECT_EQ(desc.swingDrive.spring, 50);
    EXPECT_EQ(desc.flags, uint32_t(Kit::kD6SlerpDrive));
}

TEST_F(JointFixture, ACharacterJointHoldsItsBodyAtTheAnchor)
{
    GameObject* box = NewBox("box", Vector3f(0, -1, 0), Vector3f(0.5f, 0.5f, 0.5f), true);
    CharacterJoint* joint = Add<CharacterJoint>(box, ClassID_CharacterJoint);
    // The box hangs one unit below the origin, so this anchor lies exactly on the origin in world
    // space.
    joint->SetAnchor(Vector3f(0, 1, 0));
    joint->AwakeAfterLoad(0);
    ASSERT_NE(joint->GetKitJoint(), nullptr);
    // The sideways push makes the box swing, so the anchor has to hold against motion and not just
    // against the weight.
    BodyOf(box)->SetVelocity(Vector3f(3, 0, 0));
    Step(100);
    Vector3f anchor = box->GetTransform()->TransformPoint(Vector3f(0, 1, 0));
    EXPECT_LT(Magnitude(anchor), 0.05f);
}

TEST_F(JointFixture, ConfigurableJointSettingsReachTheKit)
{
    GameObject* box = NewBox("box", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    // Without this turn the body's axes would match the world's, and a mix-up between the two
    // spaces would go unnoticed.
    box->GetTransform()->SetRotation(EulerToQuaternion(Vector3f(0, 1.2f, 0)));
    ConfigurableJoint* joint = Add<ConfigurableJoint>(box, ClassID_ConfigurableJoint);
    // In the motion fields 0 reaches the kit as locked and 1 as limited. Angular y corresponds to
    // the kit's first swing.
    joint->m_XMotion = 0;
    joint->m_AngularYMotion = 1;
    joint->m_AngularYLimit.limit = 30;
    joint->m_RotationDriveMode = 2;
    joint->m_ConfiguredInWorldSpace = true;
    joint->m_SwapBodies = true;
    joint->SetAxis(Vector3f(0, 0, 1));
    joint->AwakeAfterLoad(0);
    auto desc = KitDescOf<Kit::D6JointDesc>(*joint);
    EXPECT_EQ(desc.flags, uint32_t(Kit::kD6SlerpDrive));
    EXPECT_EQ(desc.xMotion, Kit::kMotionLocked);
    EXPECT_EQ(desc.swing1Motion, Kit::kMotionLimited);
    EXPECT_NEAR(desc.swing1Limit.value * kDegrees, 30, 1e-3f);
    EXPECT_NEAR(desc.projectionAngle * kDegrees, 5, 1e-3f);
    // Swapped without a connected body: the world in slot 0 with world frames, the body in 1.
    EXPECT_EQ(desc.actor[0], nullptr);
    EXPECT_EQ(desc.actor[1], BodyOf(box)->GetActor());
    EXPECT_NEAR(desc.localAxis[0].z, 1, 1e-5f);
    // The world-space axis in the rotated body's own frame.
    Vector3f ownAxis = box->GetTransform()->InverseTransformDirection(Vector3f(0, 0, 1));
    EXPECT_NEAR(desc.localAxis[1].x, ownAxis.x, 1e-4f);
    EXPECT_NEAR(desc.localAxis[1].z, ownAxis.z, 1e-4f);
    // Frames stay in their slots when recomputed and re-applied.
    joint->SetSecondaryAxis(Vector3f(1, 0, 0));
    joint->AwakeAfterLoad(0);
    desc = KitDescOf<Kit::D6JointDesc>(*joint);
    EXPECT_EQ(desc.actor[0], nullptr);
    EXPECT_NEAR(desc.localAxis[0].z, 1, 1e-5f);
    EXPECT_NEAR(desc.localNormal[0].x, 1, 1e-5f);
}

TEST_F(JointFixture, KitRefusesInvalidDescriptors)
{
    GameObject* box = NewBox("box", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    Kit::Scene& scene = *GetDynamicsScene();
    Kit::Actor* actor = BodyOf(box)->GetActor();
    ASSERT_NE(actor, nullptr);
    // Each entry takes a valid descriptor and breaks one thing in it. The lambdas capture nothing,
    // so they convert to plain function pointers and get the actor as a parameter.
    struct Case
    {
        const char* name;
        void (*spoil)(Kit::D6JointDesc& desc, Kit::Actor* actor);
    } cases[] = {
        {"no actor", [](Kit::D6JointDesc& d, Kit::Actor*) { d.actor[0] = nullptr; }},
        {"same actor twice", [](Kit::D6JointDesc& d, Kit::Actor* a) { d.actor[1] = a; }},
        {"zero force", [](Kit::D6JointDesc& d, Kit::Actor*) { d.maxForce = 0; }},
        {"axis along normal",
         [](Kit::D6JointDesc& d, Kit::Actor*) {
             d.localAxis[1] = {1, 0, 0};
         }},
        {"short axis",
         [](Kit::D6JointDesc& d, Kit::Actor*) {
             d.localAxis[0] = {0, 0, 0.5f};
         }},
        {"slerp with locked twist",
         [](Kit::D6JointDesc& d, Kit::Actor*)
         {
             d.flags = Kit::kD6SlerpDrive;
             d.twistMotion = Kit::kMotionLocked;
         }},
        {"twist beyond half a turn",
         [](Kit::D6JointDesc& d, Kit::Actor*)
         {
             d.twistMotion = Kit::kMotionLimited;
             // 4 radians is more than pi, the half turn that a twist limit may reach.
             d.twistLimit.high.value = 4;
         }},
        {"wide swing beside a free one",
         [](Kit::D6JointDesc& d, Kit::Actor*)
         {
             d.swing1Motion = Kit::kMotionLimited;
             // 2 radians is about 115 degrees. The second swing is left at its default, which the
             // case name describes as free.
             d.swing1Limit.value = 2;
         }},
    };
    Kit::D6JointDesc good;
    good.actor[0] = actor;
    // The starting point must be accepted first, or the refusals below would prove nothing about
    // the change made to it.
    EXPECT_TRUE(Kit::IsJointDescValid(scene, good));
    for (const Case& c : cases)
    {
        // A fresh copy for each case, so the changes don't add up.
        Kit::D6JointDesc desc = good;
        c.spoil(desc, actor);
        EXPECT_FALSE(Kit::IsJointDescValid(scene, desc)) << c.name;
        EXPECT_EQ(Kit::CreateJoint(scene, desc), nullptr) << c.name;
    }
    Kit::RevoluteJointDesc revolute;
    revolute.actor[0] = actor;
    revolute.limit.low.value = 1;
    EXPECT_EQ(Kit::CreateJoint(scene, revolute), nullptr);
    Kit::DistanceJointDesc distance;
    distance.actor[0] = actor;
    distance.spring.spring = INFINITY;
    EXPECT_EQ(Kit::CreateJoint(scene, distance), nullptr);
    Kit::Joint* joint = Kit::CreateJoint(scene, good);
    ASSERT_NE(joint, nullptr);
    // A refused load leaves the joint as it was.
    Kit::D6JointDesc bad = good;
    bad.maxTorque = -1;
    EXPECT_FALSE(Kit::LoadFromDesc(*joint, bad));
    // The joint is a D6 joint, so a descriptor for a revolute joint doesn't fit it either.
    EXPECT_FALSE(Kit::LoadFromDesc(*joint, revolute));
    Kit::D6JointDesc back;
    EXPECT_TRUE(Kit::SaveToDesc(*joint, back));
    // Still the default, so neither refused load got as far as storing the torque of -1.
    EXPECT_EQ(back.maxTorque, FLT_MAX);
    // This joint was made straight through the kit and has no component to release it.
    Kit::ReleaseJoint(scene, joint);
    EXPECT_EQ(Kit::GetJointCount(scene), 0u);
}

// The stored fields after the Component part, in order, with their types and meta flags.
std::vector<std::string> StoredFields(Object& object)
{
    TypeTree tree;
    BuildTypeTreeOfObject(object, tree, 0);
    std::vector<std::string> fields;
    // Turns each field into name:type:flag, where the last part is 1 if bit 0x800 is set.
    // m_GameObject is left out because it belongs to the Component part that comes before the
    // joint's own fields.
    for (const TypeTree& child : tree.m_Children)
        if (std::string(child.m_Name.c_str()) != "m_GameObject")
            fields.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str() + ":" +
                             std::to_string(child.m_MetaFlag & 0x800 ? 1 : 0));
    return fields;
}

TEST_F(JointFixture, EachJointStoresItsFieldsInItsOrder)
{
    const std::vector<std::string> anchors = {"m_ConnectedBody:PPtr<Rigidbody>:1", "m_Anchor:Vector3f:1",
                                              "m_Axis:Vector3f:1", "m_AutoConfigureConnectedAnchor:bool:1",
                                              "m_ConnectedAnchor:Vector3f:1"};
    const std::vector<std::string> limits = {"m_BreakForce:float:0", "m_BreakTorque:float:0",
                                             "m_EnableCollision:bool:0"};
    // Puts a joint's own fields between the shared head and the break limits that close the list.
    // The head is taken by value, so the shared lists stay unchanged for the next entry.
    auto join = [&](std::vector<std::string> head, std::vector<std::string> own)
    {
        head.insert(head.end(), own.begin(), own.end());
        head.insert(head.end(), limits.begin(), limits.end());
        return head;
    };
    std::vector<std::string> springAnchors = anchors;
    // Removes m_Axis, the third entry: a spring joint has anchors but no axis.
    springAnchors.erase(springAnchors.begin() + 2);
    struct Case
    {
        int32_t classID;
        std::vector<std::string> fields;
    } cases[] = {
        {ClassID_FixedJoint, join({"m_ConnectedBody:PPtr<Rigidbody>:1"}, {})},
        {ClassID_HingeJoint,
         join(anchors, {"m_UseSpring:bool:0", "m_Spring:JointSpring:0", "m_UseMotor:bool:0",
                        "m_Motor:JointMotor:0", "m_UseLimits:bool:0", "m_Limits:JointLimits:0"})},
        {ClassID_SpringJoint, join(springAnchors, {"m_Spring:float:1", "m_Damper:float:1",
                                                   "m_MinDistance:float:1", "m_MaxDistance:float:1"})},
        {ClassID_CharacterJoint,
         join(anchors, {"m_SwingAxis:Vector3f:0", "m_LowTwistLimit:SoftJointLimit:0",
                        "m_HighTwistLimit:SoftJointLimit:0", "m_Swing1Limit:SoftJointLimit:0",
                        "m_Swing2Limit:SoftJointLimit:0"})},
    };
    for (const Case& c : cases)
    {
        Object* joint = Make(c.classID);
        EXPECT_EQ(StoredFields(*joint), c.fields) << c.classID;
    }
    std::vector<std::string> configurable = StoredFields(*Make(ClassID_ConfigurableJoint));
    // The 5 shared anchor fields, 28 of its own and the 3 break limits. The joint's own fields
    // thus take the indices 5 to 32, and the checks below sample the first, the last and two
    // between them.
    ASSERT_EQ(configurable.size(), 5u + 28u + 3u);
    EXPECT_EQ(configurable[5], "m_SecondaryAxis:Vector3f:0");
    EXPECT_EQ(configurable[19], "m_XDrive:JointDrive:0");
    EXPECT_EQ(configurable[22], "m_TargetRotation:Quaternionf:0");
    EXPECT_EQ(configurable[32], "m_SwapBodies:bool:0");
}

TEST_F(JointFixture, AStoredHingeReadsBackWhole)
{
    HingeJoint* stored = static_cast<HingeJoint*>(Make(ClassID_HingeJoint));
    stored->SetAnchor(Vector3f(1, 2, 3));
    stored->m_Limits = JointLimits{-30, 0.5f, 0, 40, 0.25f, 0};
    stored->m_Motor = JointMotor{90, 4, 3};
    stored->m_UseLimits = true;
    stored->SetBreakTorque(7);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*stored, bytes, 0);
    // A second, newly made hinge, so the values found below can only come from the buffer or from
    // the defaults.
    HingeJoint* read = static_cast<HingeJoint*>(Make(ClassID_HingeJoint));
    ReadObjectFromBuffer(*read, bytes, 0);
    EXPECT_EQ(read->GetAnchor().z, 3);
    EXPECT_EQ(read->m_Limits.min, -30);
    EXPECT_EQ(read->m_Limits.maxBounce, 0.25f);
    EXPECT_EQ(read->m_Motor.freeSpin, 3);
    EXPECT_TRUE(read->m_UseLimits);
    EXPECT_EQ(read->GetBreakTorque(), 7);
    // Never set on the stored hinge, so this also shows that an infinite default survives being
    // written and read.
    EXPECT_TRUE(std::isinf(read->GetBreakForce()));
}

TEST_F(JointFixture, AJointWithoutARigidbodyMakesNoKitJoint)
{
    // The last argument leaves the box without a rigid body, so the awake finds nothing to attach
    // the joint to and has to leave the kit joint null.
    GameObject* box = NewBox("box", Vector3f(0, 0, 0), Vector3f(1, 1, 1), false);
    HingeJoint* hinge = AddJoint<HingeJoint>(box, ClassID_HingeJoint);
    EXPECT_EQ(hinge->GetKitJoint(), nullptr);
}
} // namespace
