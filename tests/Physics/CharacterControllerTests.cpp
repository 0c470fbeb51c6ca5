// The character controller: it climbs a step of its step offset and not a higher one, slides
// along a wall, stands on the ground, follows teleports of its transform, and refuses to be a
// trigger. Root motion moves controllers and rigid bodies.
#include "LogCapture.h"
#include "Physics/PhysicsTestSupport.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Physics/CharacterController.h"

using Vantu::GameObject;

namespace
{
const bool g_RealClass =
    UseRealClassForTests(ClassID_CharacterController, &RegisterClass_CharacterController);

struct CharacterFixture : PhysicsFixture
{
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        ground = NewBox("ground", Vector3f(0, -0.5f, 0), Vector3f(40, 1, 40), false);
        character = NewGameObject("character");
        // Capsule of radius 0.3 and total height 2: its bottom is 1 below the centre.
        character->GetTransform()->SetPosition(Vector3f(0, 1.2f, 0));
        controller = Add<CharacterController>(character, ClassID_CharacterController);
        ASSERT_NE(controller->GetController(), nullptr);
        controller->Move(Vector3f(0, -1, 0));
    }
    // Walks by `step` per move, pressed down a little as gravity would.
    void Walk(const Vector3f& step, int moves)
    {
        for (int i = 0; i < moves; ++i)
            controller->Move(step + Vector3f(0, -0.05f, 0));
    }
    float Bottom() { return character->GetTransform()->GetPosition().y - 1; }

    GameObject* ground = nullptr;
    GameObject* character = nullptr;
    CharacterController* controller = nullptr;
};

TEST_F(CharacterFixture, ItStandsOnTheGroundAtItsSkinWidth)
{
    EXPECT_TRUE(controller->GetCollisionFlags() & Kit::kCollisionDown);
    EXPECT_NEAR(Bottom(), 0.08f, 0.01f);
    EXPECT_TRUE(controller->Move(Vector3f(0, -0.1f, 0)) & Kit::kCollisionDown);
    EXPECT_NEAR(Bottom(), 0.08f, 0.01f);
}

TEST_F(CharacterFixture, ItClimbsAStepOfItsStepOffsetButNotAHigherOne)
{
    struct Case
    {
        const char* what;
        float stepHeight;
        bool climbs;
    } cases[] = {{"as high as the offset", 0.3f, true}, {"higher than the offset", 0.45f, false}};
    for (const Case& c : cases)
    {
        GameObject* step =
            NewBox("step", Vector3f(1.5f, c.stepHeight / 2, 0), Vector3f(1, c.stepHeight, 4), false);
        character->GetTransform()->SetPosition(Vector3f(0, 1.2f, 0));
        controller->Move(Vector3f(0, -1, 0));
        Walk(Vector3f(0.05f, 0, 0), 30);
        const Vector3f position = character->GetTransform()->GetPosition();
        if (c.climbs)
        {
            EXPECT_GT(position.x, 1.2f) << c.what;
            EXPECT_NEAR(Bottom(), c.stepHeight + 0.08f, 0.02f) << c.what;
        }
        else
        {
            EXPECT_LT(position.x, 1.0f - 0.2f) << c.what;
            EXPECT_NEAR(Bottom(), 0.08f, 0.02f) << c.what;
            EXPECT_TRUE(controller->GetCollisionFlags() & Kit::kCollisionSides) << c.what;
        }
        DestroyGameObjectHierarchy(*step);
    }
}

TEST_F(CharacterFixture, ItSlidesAlongAWall)
{
    NewBox("wall", Vector3f(1.1f, 1.5f, 0), Vector3f(0.2f, 3, 40), false);
    Walk(Vector3f(0.1f, 0, 0.1f), 30);
    const Vector3f position = character->GetTransform()->GetPosition();
    EXPECT_LT(position.x, 1.0f - 0.3f + 0.01f);
    EXPECT_GT(position.x, 0.5f);
    // Blocked across, it keeps going along the wall.
    EXPECT_GT(position.z, 2.5f);
    EXPECT_TRUE(controller->GetCollisionFlags() & Kit::kCollisionSides);
}

TEST_F(CharacterFixture, LayersTheMatrixSeparatesAreWalkedThrough)
{
    GameObject* wall = NewBox("wall", Vector3f(1.1f, 1.5f, 0), Vector3f(0.2f, 3, 40), false);
    wall->SetLayer(4);
    manager->SetLayerCollisionMask(0, ~(1u << 4));
    Walk(Vector3f(0.1f, 0, 0), 20);
    EXPECT_GT(character->GetTransform()->GetPosition().x, 1.5f);
    manager->SetLayerCollisionMask(0, 0xFFFFFFFFu);
}

TEST_F(CharacterFixture, ItFollowsTeleportsAndRefusesToBeATrigger)
{
    character->GetTransform()->SetPosition(Vector3f(5, 3, 5));
    double position[3];
    Kit::GetPosition(*controller->GetController(), position);
    EXPECT_NEAR(position[0], 5, 1e-5);
    EXPECT_NEAR(position[1], 3, 1e-5);
    LogCapture log;
    controller->SetIsTrigger(true);
    EXPECT_FALSE(controller->GetIsTrigger());
    EXPECT_TRUE(log.Saw("A Character Controller cannot be a trigger."));
    // A scale of 2 with the reset values: radius 0.6, height between the centres 2.8.
    character->GetTransform()->SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_FLOAT_EQ(Kit::GetRadius(*controller->GetShape()), 0.6f);
    EXPECT_FLOAT_EQ(Kit::GetHeight(*controller->GetShape()), 2.8f);
    // Rays meet the capsule.
    RaycastHit hit;
    ASSERT_TRUE(manager->Raycast(Vector3f(5, 3, 0), Vector3f::zAxis, 100, hit, 0xFFFFFFFFu));
    EXPECT_EQ(hit.collider, controller);
}
// The kit controller is made standing along Y with the interaction and climbing modes the
// engine relies on, and the slope limit as a cosine.
TEST_F(CharacterFixture, ItIsMadeUprightWithTheKitModes)
{
    const Kit::ControllerDesc& desc = Kit::GetControllerDesc(*controller->GetController());
    EXPECT_EQ(desc.upDirection, Kit::kControllerUpY);
    EXPECT_EQ(desc.interactionMode, 2u);
    EXPECT_EQ(desc.climbingMode, 1u);
    EXPECT_NEAR(desc.slopeLimit, 0.70710678f, 1e-6f);
    EXPECT_EQ(desc.userData, controller);
}

// The kit set-up made the controller manager; every controller is created and released
// through it, and releasing the manager (the kit's shut-down) takes the controllers left.
TEST_F(CharacterFixture, ControllersLiveInTheManagerTheKitSetUpMade)
{
    Kit::CharacterControllerManager* controllers = GetControllerManager();
    ASSERT_NE(controllers, nullptr);
    EXPECT_EQ(Kit::GetControllerCount(*controllers), 1u);
    controller->SetEnabled(false);
    EXPECT_EQ(controller->GetController(), nullptr);
    EXPECT_EQ(Kit::GetControllerCount(*controllers), 0u);
    controller->SetEnabled(true);
    EXPECT_EQ(Kit::GetControllerCount(*controllers), 1u);

    // A manager of its own, released with a controller still in it (the leak checker sees
    // what it would keep).
    ControllerManagerAllocator heap;
    Kit::CharacterControllerManager* own = Kit::CreateCharacterControllerManager(heap);
    ASSERT_NE(own, nullptr);
    Kit::ControllerDesc desc;
    desc.position[1] = 5;
    for (int i = 0; i < 9; ++i) // past the first block of the manager's list
        ASSERT_NE(Kit::CreateController(*own, *GetDynamicsScene(), desc), nullptr);
    EXPECT_EQ(Kit::GetControllerCount(*own), 9u);
    EXPECT_EQ(Kit::GetActorCount(*GetDynamicsScene()), 11u); // the ground, the fixture's, these
    Kit::ReleaseCharacterControllerManager(own);
    EXPECT_EQ(Kit::GetActorCount(*GetDynamicsScene()), 2u);
}

// "OnControllerColliderHit" for each shape a move touches, sent once the move is done, and only
// to a game object that handles it.
struct CharacterHitFixture : PhysicsMessageFixture
{
    void SetUp() override
    {
        PhysicsMessageFixture::SetUp();
        NewBox("ground", Vector3f(0, -0.5f, 0), Vector3f(40, 1, 40), false);
        NewBox("wall", Vector3f(2, 1, 0), Vector3f(1, 2, 4), false);
        character = NewGameObject("character");
        character->GetTransform()->SetPosition(Vector3f(0, 1.2f, 0));
        controller = Add<CharacterController>(character, ClassID_CharacterController);
        ASSERT_NE(controller->GetController(), nullptr);
    }

    GameObject* character = nullptr;
    CharacterController* controller = nullptr;
};

TEST_F(CharacterHitFixture, EachTouchedShapeIsReportedToAGameObjectThatHandlesTheMessage)
{
    for (int i = 0; i < 15; ++i)
        controller->Move(Vector3f(0.1f, -0.05f, 0));
    EXPECT_TRUE(MessagesOf(character).empty()) << "nothing on the game object handles it";

    AddRecorder(character);
    for (int i = 0; i < 15; ++i)
        controller->Move(Vector3f(0.1f, -0.05f, 0));
    std::vector<std::string> names = MessagesOf(character);
    ASSERT_GE(names.size(), 15u) << "the ground under every move, then the wall";
    for (const std::string& name : names)
        EXPECT_EQ(name, "OnControllerColliderHit");
    for (const RecordedMessage& message : messages)
        EXPECT_EQ(message.data.type, kScriptObjectArgument);
    // The move still ends against the wall with its flags.
    EXPECT_TRUE(controller->GetCollisionFlags() & Kit::kCollisionSides);
    EXPECT_LT(character->GetTransform()->GetPosition().x, 1.5f - 0.3f);
    EXPECT_GT(character->GetTransform()->GetPosition().x, 1.0f);

    messages.clear();
    character->GetTransform()->SetPosition(Vector3f(-5, 1.2f, 0));
    controller->Move(Vector3f(0, 0.5f, 0)); // up into the open: nothing touched
    EXPECT_TRUE(MessagesOf(character).empty());
}

// Controllers meeting each other stop each other but report no hit: the kit hands the pair to
// the report's controller callback, which records nothing.
TEST_F(CharacterHitFixture, AControllerMetByAControllerIsNoHitMessage)
{
    GameObject* other = NewGameObject("other");
    other->GetTransform()->SetPosition(Vector3f(-9, 5, 0));
    CharacterController* otherController = Add<CharacterController>(other, ClassID_CharacterController);
    ASSERT_NE(otherController->GetController(), nullptr);
    AddRecorder(character);
    character->GetTransform()->SetPosition(Vector3f(-10, 5, 0)); // in the air, nothing else near
    for (int i = 0; i < 10; ++i)
        controller->Move(Vector3f(0.1f, 0, 0));
    EXPECT_TRUE(controller->GetCollisionFlags() & Kit::kCollisionSides);
    EXPECT_LT(character->GetTransform()->GetPosition().x, -9 - 0.6f);
    EXPECT_TRUE(MessagesOf(character).empty());

    // The kit's side: the pair goes to the controller callback, never to the shape callback.
    struct Report : Kit::ControllerHitReport
    {
        uint32_t OnShapeHit(const Kit::ControllerHit&) override
        {
            ++shapeHits;
            return 0;
        }
        uint32_t OnControllerHit(const Kit::ControllerPairHit& hit) override
        {
            pairs.push_back(hit);
            return 0;
        }
        int shapeHits = 0;
        std::vector<Kit::ControllerPairHit> pairs;
    } report;
    Kit::ControllerDesc desc;
    desc.position[0] = -20;
    desc.position[1] = 5;
    desc.callback = &report;
    Kit::Controller* mover = Kit::CreateController(*GetControllerManager(), *GetDynamicsScene(), desc);
    desc.position[0] = -18.5;
    Kit::Controller* still = Kit::CreateController(*GetControllerManager(), *GetDynamicsScene(), desc);
    ASSERT_TRUE(mover && still);
    EXPECT_EQ(Kit::Move(*mover, Kit::Vec3{0.5f, 0, 0}, 0xFFFFFFFFu, 0, 1.0f, nullptr), uint32_t(Kit::kCollisionSides));
    EXPECT_EQ(report.shapeHits, 0);
    ASSERT_FALSE(report.pairs.empty());
    EXPECT_EQ(report.pairs[0].controller, mover);
    EXPECT_EQ(report.pairs[0].other, still);
    Kit::ReleaseController(*GetControllerManager(), mover);
    Kit::ReleaseController(*GetControllerManager(), still);
}

// Root motion from the animator, handed to the receivers directly: the animator that sends it
// is not part of physics.
double g_RootMotionClock = 0;
double RootMotionClock()
{
    return g_RootMotionClock;
}

struct RootMotionFixture : CharacterFixture
{
    void SetUp() override
    {
        CharacterFixture::SetUp();
        g_RootMotionClock = 10;
        SetTimeManagerClock(&RootMotionClock);
        time = static_cast<TimeManager*>(Make(ClassID_TimeManager));
        time->Reset();
        time->AwakeAfterLoad(0);
        GlobalManagerTable::SetSlot(kTimeManagerSlot, time);
        for (int i = 0; i < 3; ++i)
        {
            g_RootMotionClock += 0.02;
            time->Update();
        }
        ASSERT_NEAR(time->GetDeltaTime(), 0.02f, 1e-6f);
    }
    void TearDown() override
    {
        CharacterFixture::TearDown();
        GlobalManagerTable::SetSlot(kTimeManagerSlot, nullptr);
        SetTimeManagerClock(nullptr);
    }
    static RootMotionRecord Record(const Vector3f& delta, float gravityWeight,
                                   const Quaternionf& rotation = Quaternionf())
    {
        RootMotionRecord record;
        record.deltaPosition = delta;
        record.rotation = rotation;
        record.gravityWeight = gravityWeight;
        return record;
    }
    void Send(GameObject* gameObject, RootMotionRecord& record)
    {
        MessageData data = MessageData::Pointer(&record, kRootMotionArgument);
        gameObject->SendMessageToComponents(kOnAnimatorMoveBuiltin, data);
    }

    TimeManager* time = nullptr;
};

TEST_F(RootMotionFixture, AControllerFallsByItsGravityWeightAndStopsFallingOnTheGround)
{
    const float dt = time->GetDeltaTime();
    const float g = manager->GetGravity().y;
    const Quaternionf turned(0, 0.38268343f, 0, 0.92387953f);
    // In the air, weight 1: the fall speed grows by g dt each frame and the controller falls by
    // dt times it (0.02 x -0.1962 in the first frame), whatever the record's own vertical move.
    character->GetTransform()->SetPosition(Vector3f(0, 5, 0));
    float y = 5;
    for (int frame = 1; frame <= 3; ++frame)
    {
        RootMotionRecord record = Record(Vector3f(0.1f, 0.5f, 0), 1, turned);
        Send(character, record);
        EXPECT_EQ(record.handled, 1);
        y += dt * (g * dt * frame);
        EXPECT_NEAR(character->GetTransform()->GetPosition().y, y, 1e-5f) << frame;
        EXPECT_NEAR(character->GetTransform()->GetPosition().x, 0.1f * frame, 1e-5f) << frame;
    }
    EXPECT_NEAR(y, 5 + 0.02f * -0.1962f * 6, 1e-5f);
    EXPECT_NEAR(character->GetTransform()->GetRotation().y, turned.y, 1e-5f);
    // Weight 0: the record's vertical move alone.
    RootMotionRecord own = Record(Vector3f(0, 0.25f, 0), 0, turned);
    Send(character, own);
    EXPECT_NEAR(character->GetTransform()->GetPosition().y, y + 0.25f, 1e-5f);

    // On the ground every move with weight 1 is stopped below, which resets the fall speed: once
    // the ground is gone, the first frame falls as from rest.
    character->GetTransform()->SetPosition(Vector3f(0, 1.2f, 0));
    for (int frame = 0; frame < 10; ++frame)
    {
        RootMotionRecord record = Record(Vector3f::zero, 1);
        Send(character, record);
    }
    EXPECT_TRUE(controller->GetCollisionFlags() & Kit::kCollisionDown);
    const float grounded = character->GetTransform()->GetPosition().y;
    DestroyGameObjectHierarchy(*ground);
    RootMotionRecord record = Record(Vector3f::zero, 1);
    Send(character, record);
    EXPECT_NEAR(character->GetTransform()->GetPosition().y, grounded + dt * g * dt, 1e-5f);

    // A disabled controller leaves the record for another receiver.
    controller->SetEnabled(false);
    RootMotionRecord unhandled = Record(Vector3f(1, 0, 0), 0);
    Send(character, unhandled);
    EXPECT_EQ(unhandled.handled, 0);
}

// A controller's own move silences every controller's transform handling: a controller on a
// child carried along keeps its kit position and its fall speed.
TEST_F(RootMotionFixture, AControllerCarriedByAMovingControllerKeepsItsPositionAndFall)
{
    const float dt = time->GetDeltaTime();
    const float g = manager->GetGravity().y;
    GameObject* child = NewGameObject("child");
    child->GetTransform()->SetPosition(Vector3f(0, 6.2f, 0));
    child->GetTransform()->SetParent(character->GetTransform());
    CharacterController* carried = Add<CharacterController>(child, ClassID_CharacterController);
    ASSERT_NE(carried->GetController(), nullptr);
    RootMotionRecord first = Record(Vector3f::zero, 1);
    Send(child, first); // a fall speed of g dt
    double before[3];
    Kit::GetPosition(*carried->GetController(), before);

    controller->Move(Vector3f(1, -0.05f, 0));
    ASSERT_GT(character->GetTransform()->GetPosition().x, 0.9f);
    double after[3];
    Kit::GetPosition(*carried->GetController(), after);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(after[i], before[i]) << i;

    // Kept: the next frame falls by dt times 2 g dt.
    RootMotionRecord second = Record(Vector3f::zero, 1);
    Send(child, second);
    Kit::GetPosition(*carried->GetController(), after);
    EXPECT_NEAR(after[1], before[1] + dt * 2 * g * dt, 1e-5);
    // The class's transform handling is back on afterwards: a teleport still reaches it.
    child->GetTransform()->SetPosition(Vector3f(3, 8, 0));
    Kit::GetPosition(*carried->GetController(), after);
    EXPECT_NEAR(after[0], 3, 1e-5);
}

TEST_F(RootMotionFixture, ARigidbodyTakesRootMotionAsKinematicAndAsDynamicBody)
{
    const float dt = time->GetDeltaTime();
    const Quaternionf turned(0, 0, 0.38268343f, 0.92387953f);
    GameObject* kinematic = NewBox("kinematic", Vector3f(10, 5, 0), Vector3f(1, 1, 1), true);
    BodyOf(kinematic)->SetIsKinematic(true);
    RootMotionRecord moved = Record(Vector3f(0.5f, -0.25f, 0), 1, turned);
    Send(kinematic, moved);
    EXPECT_EQ(moved.handled, 1);
    EXPECT_NEAR(BodyOf(kinematic)->GetPosition().x, 10.5f, 1e-5f);
    EXPECT_NEAR(BodyOf(kinematic)->GetPosition().y, 4.75f, 1e-5f);
    EXPECT_NEAR(BodyOf(kinematic)->GetRotation().z, turned.z, 1e-5f);

    struct Case
    {
        const char* what;
        float weight;
        float verticalSpeed; // after the move
    } cases[] = {{"weight 1 keeps the body's fall", 1, -3}, {"weight 0 takes the motion's", 0, 0.5f / dt}};
    for (const Case& c : cases)
    {
        GameObject* body = NewBox("dynamic", Vector3f(-10, 20, 0), Vector3f(1, 1, 1), true);
        BodyOf(body)->SetVelocity(Vector3f(0, -3, 0));
        RootMotionRecord record = Record(Vector3f(0.1f, 0.5f, 0), c.weight);
        Send(body, record);
        EXPECT_EQ(record.handled, 1) << c.what;
        EXPECT_NEAR(BodyOf(body)->GetVelocity().x, 0.1f / dt, 1e-3f) << c.what;
        EXPECT_NEAR(BodyOf(body)->GetVelocity().y, c.verticalSpeed, 1e-3f) << c.what;
        // Weight 0 cancels gravity for the step; weight 1 lets it act.
        Step();
        const float gravity = c.weight * manager->GetGravity().y * kStep;
        EXPECT_NEAR(BodyOf(body)->GetVelocity().y, c.verticalSpeed + gravity, 1e-3f) << c.what;
        DestroyGameObjectHierarchy(*body);
    }

    // A frame of no time (time scale 0): no velocity covers the delta, the body keeps its own.
    GameObject* paused = NewBox("paused", Vector3f(-20, 20, 0), Vector3f(1, 1, 1), true);
    BodyOf(paused)->SetVelocity(Vector3f(1, -2, 0));
    time->SetTimeScale(0);
    g_RootMotionClock += 0.02;
    time->Update();
    ASSERT_EQ(time->GetDeltaTime(), 0);
    RootMotionRecord still = Record(Vector3f(0.1f, 0.5f, 0), 0, turned);
    Send(paused, still);
    EXPECT_EQ(still.handled, 1);
    EXPECT_EQ(BodyOf(paused)->GetVelocity().x, 1);
    EXPECT_EQ(BodyOf(paused)->GetVelocity().y, -2);
    time->SetTimeScale(1);
}
} // namespace
