// The character controller: it climbs a step of its step offset and not a higher one, slides
// along a wall, stands on the ground, follows teleports of its transform, and refuses to be a
// trigger.
#include "LogCapture.h"
#include "Physics/PhysicsTestSupport.h"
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
        NewBox("ground", Vector3f(0, -0.5f, 0), Vector3f(40, 1, 40), false);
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
} // namespace
