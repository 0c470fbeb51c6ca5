// Trigger, collision and joint-break reports turned into messages: who receives which, with
// which argument, and the collision record each side sees.
#include <algorithm>

#include "Physics/PhysicsTestSupport.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"

using Vantu::GameObject;

namespace
{
// Given to AddRecorder to say which collision messages an object handles, with 0 for none. They
// decide what gets reported, not what a recorder may write down: the ground below registers with
// kHandlesStay alone and still records the enter and the exit.
constexpr uint32_t kHandlesStay = 1;
constexpr uint32_t kHandlesEnterExit = 2;

int Count(const std::vector<std::string>& names, const std::string& name)
{
    return int(std::count(names.begin(), names.end(), name));
}

TEST_F(PhysicsMessageFixture, ATriggerReportsEnterStayAndExit)
{
    GameObject* zone = NewBox("zone", Vector3f(0, 0, 0), Vector3f(2, 2, 2), false);
    ColliderOf(zone)->SetIsTrigger(true);
    AddRecorder(zone);
    // Without gravity the ball keeps to the x axis and crosses the zone in a straight line.
    manager->SetGravity(Vector3f::zero);
    GameObject* ball = NewSphere("ball", Vector3f(-3, 0, 0), 0.25f, true);
    AddRecorder(ball);
    // The zone reaches from -1 to 1 and the ball's radius is 0.25, so they overlap while the
    // ball's centre is between -1.25 and 1.25. Starting at -3 with speed 10 it enters after about
    // 0.18 seconds and leaves after about 0.43, well within the 60 steps.
    BodyOf(ball)->SetVelocity(Vector3f(10, 0, 0));
    Step(60);
    std::vector<std::string> zoneMessages = MessagesOf(zone);
    ASSERT_FALSE(zoneMessages.empty());
    EXPECT_EQ(zoneMessages.front(), "OnTriggerEnter");
    EXPECT_EQ(zoneMessages.back(), "OnTriggerExit");
    EXPECT_EQ(Count(zoneMessages, "OnTriggerEnter"), 1);
    EXPECT_EQ(Count(zoneMessages, "OnTriggerExit"), 1);
    EXPECT_GE(Count(zoneMessages, "OnTriggerStay"), 1);
    // The rigid body's game object hears the same, with the trigger as the argument.
    EXPECT_EQ(MessagesOf(ball), zoneMessages);
    for (const RecordedMessage& message : messages)
    {
        // The argument is the other party's collider, so each receiver has to see the one it
        // doesn't own.
        Collider* argument = message.data.GetPointer<Collider>();
        if (message.receiverGameObject == zone->GetInstanceID())
            EXPECT_EQ(argument, ColliderOf(ball));
        else
            EXPECT_EQ(argument, ColliderOf(zone));
    }
    // The ball went straight through.
    EXPECT_GT(ball->GetTransform()->GetPosition().x, 3);
}

TEST_F(PhysicsMessageFixture, TriggerMessagesReachTheRigidbodyAboveAndOtherTriggers)
{
    manager->SetGravity(Vector3f::zero);
    // A trigger on a child of a rigid body, overlapping a static collider.
    GameObject* body = NewGameObject("body");
    AddRecorder(body);
    Add<Rigidbody>(body, ClassID_Rigidbody);
    GameObject* sensor = NewGameObject("sensor", body->GetTransform());
    AddRecorder(sensor);
    BoxCollider* sensorBox = Add<BoxCollider>(sensor, ClassID_BoxCollider);
    sensorBox->SetIsTrigger(true);
    // The sensor spans -0.5 to 0.5 in x and the wall 0 to 1, so they overlap from the start and a
    // single step yields the enter without a stay.
    GameObject* wall = NewBox("wall", Vector3f(0.5f, 0, 0), Vector3f(1, 1, 1), false);
    AddRecorder(wall);
    Step();
    EXPECT_EQ(MessagesOf(sensor), std::vector<std::string>{"OnTriggerEnter"});
    EXPECT_EQ(MessagesOf(wall), std::vector<std::string>{"OnTriggerEnter"});
    // Step d: the trigger's rigid body hears it too, with the other collider.
    ASSERT_EQ(MessagesOf(body), std::vector<std::string>{"OnTriggerEnter"});
    for (const RecordedMessage& message : messages)
        if (message.receiverGameObject == body->GetInstanceID())
            EXPECT_EQ(message.data.GetPointer<Collider>(), ColliderOf(wall));
}

TEST_F(PhysicsMessageFixture, ContactsReportEnterStayAndExitToBothSides)
{
    // The top of the ground lies at y = 0. The box starts with its underside at 0.5, so it has to
    // fall before the first contact.
    GameObject* ground = NewBox("ground", Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20), false);
    AddRecorder(ground, kHandlesStay);
    GameObject* box = NewBox("box", Vector3f(0, 1, 0), Vector3f(1, 1, 1), true);
    AddRecorder(box, kHandlesEnterExit);
    struct Seen
    {
        int32_t receiver;
        Vector3f normal;
        Collider* self;
        Collider* other;
        Vector3f relativeVelocity;
    };
    // Static, so that the lambda can use it without a capture. It outlives the test run, hence the
    // clear.
    static std::vector<Seen> seen;
    seen.clear();
    onCollision = [](const CollisionReport& report, int32_t receiver)
    {
        // A report may come without contact points, and front() on an empty vector would be
        // undefined.
        if (report.contacts.empty())
            return;
        const ContactPointReport& point = report.contacts.front();
        // What the receiving side sees: the normal negated for side 1, this and other swapped.
        const bool side1 = report.side == 1;
        seen.push_back({receiver, side1 ? point.normal * -1.0f : point.normal,
                        side1 ? point.collider1 : point.collider0, side1 ? point.collider0 : point.collider1,
                        side1 ? report.relativeVelocity : report.relativeVelocity * -1.0f});
    };
    Step(60);
    std::vector<std::string> boxMessages = MessagesOf(box);
    ASSERT_FALSE(boxMessages.empty());
    EXPECT_EQ(boxMessages.front(), "OnCollisionEnter");
    EXPECT_EQ(Count(boxMessages, "OnCollisionEnter"), 1);
    // The ground wants every step of touching: both sides hear the stays.
    EXPECT_GE(Count(boxMessages, "OnCollisionStay"), 10);
    // One listener for stays is enough to have the whole sequence delivered to both objects in the
    // same order.
    EXPECT_EQ(MessagesOf(ground), boxMessages);
    ASSERT_GE(seen.size(), 2u);
    for (const Seen& s : seen)
    {
        if (s.receiver == box->GetInstanceID())
        {
            EXPECT_GT(s.normal.y, 0.9f); // the ground pushes the box up
            EXPECT_EQ(s.self, ColliderOf(box));
            EXPECT_EQ(s.other, ColliderOf(ground));
        }
        else
        {
            EXPECT_LT(s.normal.y, -0.9f);
            EXPECT_EQ(s.self, ColliderOf(ground));
            EXPECT_EQ(s.other, ColliderOf(box));
        }
    }
    // Each side sees the other body's velocity minus its own.
    EXPECT_NE(seen[0].receiver, seen[1].receiver);
    EXPECT_EQ(seen[0].relativeVelocity.y, -seen[1].relativeVelocity.y);

    // Drops what was recorded so far, so the lists below hold only the messages of the step after
    // the lift.
    messages.clear();
    BodyOf(box)->SetPosition(Vector3f(0, 10, 0));
    BodyOf(box)->SetVelocity(Vector3f::zero);
    Step();
    EXPECT_EQ(MessagesOf(box), std::vector<std::string>{"OnCollisionExit"});
    EXPECT_EQ(MessagesOf(ground), std::vector<std::string>{"OnCollisionExit"});
}

TEST_F(PhysicsMessageFixture, NobodyListeningMeansNoContactReports)
{
    NewBox("ground", Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20), false);
    GameObject* box = NewBox("box", Vector3f(0, 1, 0), Vector3f(1, 1, 1), true);
    // The recorder is there but declares no collision handlers, and the ground has none at all.
    // The box still lands within the 60 steps, so the silence isn't for want of a contact.
    AddRecorder(box, 0);
    Step(60);
    EXPECT_TRUE(MessagesOf(box).empty());
}

TEST_F(PhysicsMessageFixture, TimeStandingStillStillDeliversReports)
{
    GameObject* zone = NewBox("zone", Vector3f(0, 0, 0), Vector3f(2, 2, 2), false);
    ColliderOf(zone)->SetIsTrigger(true);
    AddRecorder(zone);
    NewSphere("ball", Vector3f(0, 0, 0), 0.25f, true);
    // The ball starts inside the zone. The first call finds the new overlap and the second one
    // sees it persist, which gives one enter and one stay although nothing moves.
    manager->StepZeroTime();
    manager->StepZeroTime();
    EXPECT_EQ(MessagesOf(zone), (std::vector<std::string>{"OnTriggerEnter", "OnTriggerStay"}));
}

TEST_F(PhysicsMessageFixture, ABrokenJointIsReportedThenDestroyedEvenWhenInactive)
{
    GameObject* active = NewGameObject("active", nullptr, {ClassID_HingeJoint});
    AddRecorder(active);
    GameObject* inactive = NewGameObject("inactive", nullptr, {ClassID_HingeJoint});
    AddRecorder(inactive);
    // IDs are kept instead of pointers because the joints are destroyed below; looking up the ID
    // of a destroyed object gives null.
    int32_t activeJoint = active->QueryComponentDerivedFrom(ClassID_HingeJoint)->GetInstanceID();
    int32_t inactiveJoint = inactive->QueryComponentDerivedFrom(ClassID_HingeJoint)->GetInstanceID();
    // Switched off only after both IDs have been read and before the breaks are queued, so its
    // report arrives for an object that can't receive messages. Its joint must go all the same.
    inactive->SetActive(false);
    manager->GetReportQueues().jointBreaks.push_back({12.5f, activeJoint});
    manager->GetReportQueues().jointBreaks.push_back({3, inactiveJoint});
    manager->ProcessReports();
    ASSERT_EQ(MessagesOf(active), std::vector<std::string>{"OnJointBreak"});
    EXPECT_EQ(messages[0].data.GetFloat(), 12.5f);
    EXPECT_TRUE(MessagesOf(inactive).empty());
    EXPECT_EQ(Object::IDToPointer(activeJoint), nullptr);
    EXPECT_EQ(Object::IDToPointer(inactiveJoint), nullptr);
    // Processing the reports must not leave the ban on immediate destruction switched on.
    EXPECT_FALSE(IsDestroyImmediateDisallowed());
}
} // namespace

namespace
{
// While the step writes poses the collider classes stop receiving "OnTransformChanged" in the
// message-handler table; rigid bodies keep it and read the flag.
TEST_F(PhysicsMessageFixture, TheTransformMessageSwitchTurnsTheColliderClassesOff)
{
    const MessageHandler& handler = GetMessageHandler();
    const int32_t message = kOnTransformChanged.messageID;
    // Off first and on last, so the test ends with the messages enabled.
    for (bool enabled : {false, true})
    {
        manager->SetTransformMessageEnabled(enabled);
        EXPECT_EQ(manager->IsTransformMessageEnabled(), enabled);
        for (int32_t classID : {ClassID_BoxCollider, ClassID_SphereCollider, ClassID_CapsuleCollider})
            EXPECT_EQ(handler.HasMessageCallback(classID, message), enabled) << classID;
        EXPECT_TRUE(handler.HasMessageCallback(ClassID_Rigidbody, message));
    }
}
} // namespace
