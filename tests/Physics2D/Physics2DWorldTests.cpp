// The 2D world as the game sees it: bodies falling and bouncing by the closed forms of the
// world's integrator, triggers and collisions reported once per pair and side, the collision
// matrix and the contact filter, the settings, materials, shape clamps and the mass rule.
#include <algorithm>
#include <cmath>

#include <box2d/b2_polygon_shape.h>

#include "Physics2D/Physics2DTestSupport.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Physics2D/PolygonPoints2D.h"
#include "Runtime/Player/Startup/PlayerLoopHooks.h"

namespace
{
using Vantu::GameObject;

constexpr float kGravity = 9.81f;

struct Physics2DWorldTests : Physics2DFixture
{
};

// The world integrates velocity first, then position: after n steps of dt from rest a body
// has fallen g dt^2 n (n + 1) / 2.
TEST_F(Physics2DWorldTests, ABoxFallsTheDistanceOfTheFixedStepsClosedForm)
{
    GameObject* box = NewBox("box", Vector3f(1, 10, 5), true);
    const float dt = time->GetFixedDeltaTime();
    ASSERT_GT(dt, 0.0f);
    for (int n : {1, 10, 40})
    {
        const int done = n == 1 ? 0 : n == 10 ? 1 : 10;
        Step(n - done);
        const float expected = 10.0f - kGravity * dt * dt * n * (n + 1) / 2.0f;
        const Vector3f position = box->GetTransform()->GetPosition();
        EXPECT_NEAR(position.y, expected, 1e-4f) << n << " steps";
        EXPECT_FLOAT_EQ(position.x, 1.0f);
        EXPECT_FLOAT_EQ(position.z, 5.0f); // z is the transform's, not the world's
        EXPECT_NEAR(RigidbodyOf(box)->GetVelocity().y, -kGravity * dt * n, 1e-4f);
    }
}

TEST_F(Physics2DWorldTests, GravityScaleAndKinematicBodiesChangeTheFall)
{
    GameObject* half = NewBox("half", Vector3f(0, 0, 0), true);
    GameObject* still = NewBox("kinematic", Vector3f(5, 0, 0), true);
    RigidbodyOf(half)->SetGravityScale(0.5f);
    RigidbodyOf(still)->SetIsKinematic(true);
    Step(10);
    const float dt = time->GetFixedDeltaTime();
    EXPECT_NEAR(half->GetTransform()->GetPosition().y, -0.5f * kGravity * dt * dt * 55, 1e-4f);
    EXPECT_FLOAT_EQ(still->GetTransform()->GetPosition().y, 0.0f);
}

// A ball dropped from h onto a floor with restitution e rises to e^2 h above its contact height.
TEST_F(Physics2DWorldTests, ABallBouncesToTheHeightItsRestitutionGives)
{
    PhysicsMaterial2D* bouncy = MakeReset<PhysicsMaterial2D>(ClassID_PhysicsMaterial2D);
    bouncy->SetBounciness(0.5f);
    bouncy->SetFriction(0.0f);
    NewBox("floor", Vector3f(0, -0.5f, 0), false, Vector2f(20, 1));
    const float radius = 0.25f;
    const float height = 4.0f;
    GameObject* ball = NewCircle("ball", Vector3f(0, radius + height, 0), true, radius, bouncy);

    float lowest = 100, apex = -100;
    bool bounced = false;
    for (int i = 0; i < 400; ++i)
    {
        Step();
        const float y = ball->GetTransform()->GetPosition().y;
        const float vy = RigidbodyOf(ball)->GetVelocity().y;
        lowest = std::min(lowest, y);
        if (vy > 0)
            bounced = true;
        if (bounced && vy <= 0)
        {
            apex = y;
            break;
        }
    }
    ASSERT_TRUE(bounced);
    // Measured from the contact height (the floor's surface plus the radius); the step size
    // and the skin of the shapes account for the tolerance.
    EXPECT_NEAR(apex - radius, 0.25f * height, 0.1f);
    EXPECT_GT(lowest, radius - 0.05f);
}

TEST_F(Physics2DWorldTests, TriggersEnterAndExitExactlyOnce)
{
    GameObject* zone = NewBox("zone", Vector3f(0, 0, 0), false, Vector2f(2, 2), true);
    GameObject* faller = NewBox("faller", Vector3f(0, 3, 0), true, Vector2f(0.5f, 0.5f));
    Step(150);
    std::vector<std::string> enters, exits;
    for (const ContactMessage& message : ContactRecorder2D::Log())
    {
        if (message.message == "OnTriggerEnter2D")
            enters.push_back(message.receiver);
        if (message.message == "OnTriggerExit2D")
            exits.push_back(message.receiver);
        if (message.message.find("Trigger") != std::string::npos)
            EXPECT_EQ(message.other, message.receiver == "zone" ? ColliderOf<Collider2D>(faller)
                                                                : ColliderOf<Collider2D>(zone));
        EXPECT_EQ(message.message.find("Collision"), std::string::npos) << message.message;
    }
    EXPECT_EQ(enters.size(), 2u); // one per side
    EXPECT_EQ(exits.size(), 2u);
    EXPECT_LT(faller->GetTransform()->GetPosition().y, -2.0f);
    // Stays in between: enter comes first and exit last for each side.
    for (const char* side : {"zone", "faller"})
    {
        std::vector<std::string> seen = Messages(side);
        ASSERT_GE(seen.size(), 2u);
        EXPECT_EQ(seen.front(), std::string(side) + " OnTriggerEnter2D");
        EXPECT_EQ(seen.back(), std::string(side) + " OnTriggerExit2D");
    }
}

TEST_F(Physics2DWorldTests, CollisionMessagesCarryTheRecordFromEachSide)
{
    NewBox("floor", Vector3f(0, -0.5f, 0), false, Vector2f(20, 1));
    GameObject* box = NewBox("box", Vector3f(0, 1, 0), true);
    Step(60);
    std::vector<ContactMessage> enters;
    for (const ContactMessage& message : ContactRecorder2D::Log())
        if (message.message == "OnCollisionEnter2D")
            enters.push_back(message);
    ASSERT_EQ(enters.size(), 2u);
    for (const ContactMessage& message : enters)
    {
        EXPECT_GE(message.collision.pointCount, 1);
        EXPECT_LE(message.collision.pointCount, 2);
        EXPECT_EQ(message.other == ColliderOf<Collider2D>(box), message.receiver == "floor");
        EXPECT_EQ(message.collision.receiverIsA, message.collision.colliderA != message.other);
    }
    // The box rests on the floor and goes on touching it: stays, no exit.
    EXPECT_NEAR(box->GetTransform()->GetPosition().y, 0.5f, 0.02f);
    for (const ContactMessage& message : ContactRecorder2D::Log())
        EXPECT_NE(message.message, "OnCollisionExit2D");
}

TEST_F(Physics2DWorldTests, LayersTheMatrixKeepsApartNeverTouch)
{
    settings->SetIgnoreLayerCollision(3, 4, true);
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(4, 3));
    NewBox("floor", Vector3f(0, -0.5f, 0), false, Vector2f(20, 1), false, 3);
    GameObject* ghost = NewBox("ghost", Vector3f(0, 1, 0), true, Vector2f(1, 1), false, 4);
    GameObject* solid = NewBox("solid", Vector3f(3, 1, 0), true, Vector2f(1, 1), false, 5);
    Step(100);
    EXPECT_LT(ghost->GetTransform()->GetPosition().y, -3.0f);
    EXPECT_NEAR(solid->GetTransform()->GetPosition().y, 0.5f, 0.02f);
    EXPECT_TRUE(Messages("ghost").empty());
    EXPECT_FALSE(Messages("solid").empty());
}

// The library pairs no two non-dynamic bodies at all, trigger or not; a kinematic trigger still
// meets dynamic bodies.
// Without a dynamic body only a trigger touches: a kinematic trigger reports entering, staying
// in and leaving a static collider and another kinematic body; the same pairs without a trigger
// stay silent.
TEST_F(Physics2DWorldTests, NonDynamicPairsTouchOnlyThroughTriggers)
{
    GameObject* solid = NewBox("solid", Vector3f(-20, 0, 0), true);
    RigidbodyOf(solid)->SetIsKinematic(true);
    NewBox("wall", Vector3f(-19.8f, 0, 0), false);
    GameObject* trigger = NewBox("trigger", Vector3f(0, 0, 0), true, Vector2f(1, 1), true);
    RigidbodyOf(trigger)->SetIsKinematic(true);
    NewBox("static", Vector3f(0.2f, 0, 0), false);
    GameObject* mover = NewBox("mover", Vector3f(-0.2f, 0, 0), true);
    RigidbodyOf(mover)->SetIsKinematic(true);
    Step(1);
    EXPECT_TRUE(Messages("solid").empty());
    EXPECT_TRUE(Messages("wall").empty());
    EXPECT_EQ(Messages("trigger"),
              (std::vector<std::string>{"trigger OnTriggerEnter2D", "trigger OnTriggerEnter2D"}));
    EXPECT_EQ(Messages("static"), (std::vector<std::string>{"static OnTriggerEnter2D"}));
    EXPECT_EQ(Messages("mover"), (std::vector<std::string>{"mover OnTriggerEnter2D"}));
    ContactRecorder2D::Log().clear();
    Step(1);
    EXPECT_EQ(Messages("static"), (std::vector<std::string>{"static OnTriggerStay2D"}));
    ContactRecorder2D::Log().clear();
    // Moved away: both pairs end.
    RigidbodyOf(trigger)->GetBody()->SetTransform(b2Vec2(10, 0), 0);
    Step(1);
    EXPECT_EQ(Messages("static"), (std::vector<std::string>{"static OnTriggerExit2D"}));
    EXPECT_EQ(Messages("mover"), (std::vector<std::string>{"mover OnTriggerExit2D"}));
    EXPECT_TRUE(Messages("solid").empty());
    ContactRecorder2D::Log().clear();
    // A trigger disabled while it touches (its fixtures go) leaves nothing behind.
    RigidbodyOf(trigger)->GetBody()->SetTransform(b2Vec2(0, 0), 0);
    Step(1);
    EXPECT_EQ(Messages("static"), (std::vector<std::string>{"static OnTriggerEnter2D"}));
    ColliderOf<Collider2D>(trigger)->SetEnabled(false);
    ContactRecorder2D::Log().clear();
    Step(2);
    EXPECT_TRUE(ContactRecorder2D::Log().empty());
}

// Enough pairs to grow the pair table several times and shrink it again.
TEST_F(Physics2DWorldTests, ManyPairsEachReportOnceAndLeaveNoRecords)
{
    NewBox("floor", Vector3f(0, -0.5f, 0), false, Vector2f(200, 1));
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 150; ++i)
        boxes.push_back(NewBox("box", Vector3f(-90.0f + 1.2f * float(i), 0.5f, 0), true));
    Step(3);
    int enters = 0;
    for (const ContactMessage& message : ContactRecorder2D::Log())
        enters += message.receiver == "floor" && message.message == "OnCollisionEnter2D";
    EXPECT_EQ(enters, 150);
    EXPECT_EQ(GetCollisionListener2D()->GetContactCount(), 150u);
    for (GameObject* box : boxes)
        ColliderOf<Collider2D>(box)->SetEnabled(false);
    Step(1);
    EXPECT_EQ(GetCollisionListener2D()->GetContactCount(), 0u);
    for (GameObject* box : boxes)
        ColliderOf<Collider2D>(box)->SetEnabled(true);
    ContactRecorder2D::Log().clear();
    Step(2);
    EXPECT_EQ(Messages("floor").size(), 300u); // enter then stay, per box
}

TEST_F(Physics2DWorldTests, ADisabledColliderIsFilteredOutOfNewContacts)
{
    GameObject* floor = NewBox("floor", Vector3f(0, -0.5f, 0), false, Vector2f(20, 1));
    ColliderOf<Collider2D>(floor)->SetEnabled(false);
    GameObject* box = NewBox("box", Vector3f(0, 1, 0), true);
    Step(60);
    EXPECT_LT(box->GetTransform()->GetPosition().y, -1.0f);
    EXPECT_TRUE(ContactRecorder2D::Log().empty());
}

TEST_F(Physics2DWorldTests, ResizingATouchingBoxGoesOnWithStay)
{
    NewBox("floor", Vector3f(0, -0.5f, 0), false, Vector2f(20, 1));
    GameObject* box = NewBox("box", Vector3f(0, 0.5f, 0), true);
    Step(5);
    ContactRecorder2D::Log().clear();
    ColliderOf<BoxCollider2D>(box)->SetSize(Vector2f(1.2f, 1.0f));
    Step(2);
    for (const ContactMessage& message : ContactRecorder2D::Log())
        EXPECT_EQ(message.message, "OnCollisionStay2D");
    EXPECT_FALSE(ContactRecorder2D::Log().empty());
}

TEST_F(Physics2DWorldTests, DisablingTheOtherColliderInsideEnterStopsTheEvent)
{
    NewBox("floor", Vector3f(0, -0.5f, 0), false, Vector2f(20, 1));
    NewBox("box", Vector3f(0, 0.6f, 0), true);
    ContactRecorder2D::onMessage = [](ContactRecorder2D&, const ContactMessage& message)
    {
        if (message.message == "OnCollisionEnter2D")
            message.other->SetEnabled(false);
    };
    Step(30);
    std::vector<std::string> enters;
    for (const ContactMessage& message : ContactRecorder2D::Log())
        if (message.message == "OnCollisionEnter2D")
            enters.push_back(message.receiver);
    EXPECT_EQ(enters.size(), 1u);
    for (const ContactMessage& message : ContactRecorder2D::Log())
        EXPECT_NE(message.message, "OnCollisionExit2D"); // dropped without an exit
}

// Two boxes land on one floor in the same step and the first box to hear its enter disables
// the floor, which cuts the other pair's queued record before any of its deliveries. Which
// pair goes first is the map's order, so the counts go per receiver: the floor and the boxes.
struct CutEnters
{
    size_t floor = 0, boxes = 0;
};
CutEnters LandTwoBoxesOnAFloorThatTheFirstEnterDisables(Physics2DFixture& fixture)
{
    static GameObject* floor;
    floor = fixture.NewBox("floor", Vector3f(0, -0.5f, 0), false, Vector2f(20, 1));
    fixture.NewBox("left", Vector3f(-3, 0.6f, 0), true);
    fixture.NewBox("right", Vector3f(3, 0.6f, 0), true);
    ContactRecorder2D::onMessage = [](ContactRecorder2D&, const ContactMessage& message)
    {
        if (message.message == "OnCollisionEnter2D" && message.receiver != "floor")
            Physics2DFixture::ColliderOf<Collider2D>(floor)->SetEnabled(false);
    };
    for (int step = 0; step < 40 && ContactRecorder2D::Log().empty(); ++step)
        fixture.Step(1);
    CutEnters enters;
    for (const ContactMessage& message : ContactRecorder2D::Log())
    {
        EXPECT_EQ(message.message, "OnCollisionEnter2D") << message.receiver;
        (message.receiver == "floor" ? enters.floor : enters.boxes) += 1;
    }
    return enters;
}

TEST_F(Physics2DWorldTests, WithoutDeleteStopsACutRecordReachesAllItsTargets)
{
    settings->SetDeleteStopsCallbacks(false);
    const CutEnters enters = LandTwoBoxesOnAFloorThatTheFirstEnterDisables(*this);
    EXPECT_EQ(enters.floor, 2u);
    EXPECT_EQ(enters.boxes, 2u);
}

TEST_F(Physics2DWorldTests, WithDeleteStopsACutRecordReachesOnlyItsFirstTarget)
{
    settings->SetDeleteStopsCallbacks(true);
    const CutEnters enters = LandTwoBoxesOnAFloorThatTheFirstEnterDisables(*this);
    EXPECT_EQ(enters.floor, 2u); // the floor is the first target of both records
    EXPECT_EQ(enters.boxes, 1u);
}

TEST_F(Physics2DWorldTests, SettingTheTriggerFlagRebuildsOnlyOnChangeAndDropsPairsSilently)
{
    NewBox("floor", Vector3f(0, -0.5f, 0), false, Vector2f(20, 1));
    GameObject* box = NewBox("box", Vector3f(0, 0.5f, 0), true);
    Step(3);
    Collider2D* collider = ColliderOf<Collider2D>(box);
    b2Fixture* before = collider->GetFixtures()[0];
    collider->SetIsTrigger(false);
    EXPECT_EQ(collider->GetFixtures()[0], before);
    ContactRecorder2D::Log().clear();
    collider->SetIsTrigger(true);
    Step(1);
    for (const ContactMessage& message : ContactRecorder2D::Log())
        EXPECT_NE(message.message, "OnCollisionExit2D");
}

// ---------------------------------------------------------------------------------------------
// Settings, materials and clamps

// Content that holds one count for both iteration counts and the settings' other values as
// they are, read through the settings' transfer function.
class IterationsFromContent
{
  public:
    explicit IterationsFromContent(int32_t count) : m_Count(count) {}
    bool IsReading() const { return true; }
    bool IsWriting() const { return false; }
    bool IsRemapPPtrTransfer() const { return false; }
    uint32_t GetFlags() const { return 0; }
    void Align() {}
    void Transfer(int32_t& data, const char* name, uint32_t = 0)
    {
        if (std::string(name) == "m_VelocityIterations" || std::string(name) == "m_PositionIterations")
            data = m_Count;
    }
    template <class T> void Transfer(T&, const char*, uint32_t = 0) {}

  private:
    int32_t m_Count;
};

TEST_F(Physics2DWorldTests, SettingsKeepTheirRanges)
{
    EXPECT_EQ(settings->GetGravity(), Vector2f(0, -9.81f));
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(3, 3));
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(5, 32));
    EXPECT_EQ(log.Take().size(), 1u);
    // Set by a script, and read from content (the consistency check).
    const struct
    {
        int32_t count, stored;
    } cases[] = {{0, 1}, {-4, 1}, {INT32_MIN, 1}, {1, 1}, {100, 100}, {101, 100}, {INT32_MAX, 100}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.count);
        settings->SetVelocityIterations(c.count);
        settings->SetPositionIterations(c.count);
        EXPECT_EQ(settings->GetVelocityIterations(), c.stored);
        EXPECT_EQ(settings->GetPositionIterations(), c.stored);
        IterationsFromContent content(c.count);
        settings->Transfer(content);
        settings->CheckConsistency();
        EXPECT_EQ(settings->GetVelocityIterations(), c.stored);
        EXPECT_EQ(settings->GetPositionIterations(), c.stored);
    }
}

TEST_F(Physics2DWorldTests, GravityFromSettingsWakesDynamicBodiesUnlessZero)
{
    GameObject* box = NewBox("box", Vector3f(0, 0, 0), true);
    GameObject* floating = NewBox("floating", Vector3f(5, 0, 0), true);
    RigidbodyOf(floating)->SetGravityScale(0);
    RigidbodyOf(box)->Sleep();
    RigidbodyOf(floating)->Sleep();
    settings->SetGravity(Vector2f(0, 0));
    EXPECT_TRUE(RigidbodyOf(box)->IsSleeping());
    settings->SetGravity(Vector2f(1, 0));
    EXPECT_FALSE(RigidbodyOf(box)->IsSleeping());
    EXPECT_TRUE(RigidbodyOf(floating)->IsSleeping());
    EXPECT_EQ(GetPhysics2DWorld()->GetGravity(), b2Vec2(1, 0));
}

TEST_F(Physics2DWorldTests, MaterialsReachTheFixtureClamped)
{
    PhysicsMaterial2D* material = MakeReset<PhysicsMaterial2D>(ClassID_PhysicsMaterial2D);
    material->SetFriction(-1);
    material->SetBounciness(3);
    material->CheckConsistency();
    GameObject* plain = NewBox("plain", Vector3f(0, 0, 0), true);
    GameObject* ball = NewCircle("ball", Vector3f(3, 0, 0), true, 0.5f, material);
    const b2Fixture* plainFixture = ColliderOf<Collider2D>(plain)->GetFixtures()[0];
    const b2Fixture* ballFixture = ColliderOf<Collider2D>(ball)->GetFixtures()[0];
    EXPECT_FLOAT_EQ(plainFixture->GetFriction(), 0.4f);
    EXPECT_FLOAT_EQ(plainFixture->GetRestitution(), 0.0f);
    EXPECT_FLOAT_EQ(ballFixture->GetFriction(), 0.0f);
    EXPECT_FLOAT_EQ(ballFixture->GetRestitution(), 1.0f);
    // The default material of the settings stands in for a collider's missing one.
    settings->SetDefaultMaterial(material);
    ColliderOf<BoxCollider2D>(plain)->SetSize(Vector2f(2, 2));
    EXPECT_FLOAT_EQ(ColliderOf<Collider2D>(plain)->GetFixtures()[0]->GetRestitution(), 1.0f);
}

// The animation system wakes a collider with 16 after writing a field: the shape is rebuilt
// then; other modes past the load leave it.
TEST_F(Physics2DWorldTests, AnAwakeAfterAnAnimatedWriteRebuildsTheShape)
{
    GameObject* box = NewBox("box", Vector3f(0, 0, 0), true);
    BoxCollider2D* collider = ColliderOf<BoxCollider2D>(box);
    // The size written in place, as an animated field is, without the setter's rebuild.
    const_cast<Vector2f&>(collider->GetSize()) = Vector2f(3, 3);
    auto halfWidth = [collider]
    {
        const auto* polygon = static_cast<const b2PolygonShape*>(collider->GetFixtures()[0]->GetShape());
        float x = 0;
        for (int i = 0; i < polygon->m_count; ++i)
            x = std::max(x, polygon->m_vertices[i].x);
        return x;
    };
    ASSERT_EQ(collider->GetFixtures().size(), 1u);
    collider->AwakeAfterLoad(kAwakeActivatedWithGameObject);
    EXPECT_NEAR(halfWidth(), 0.5f, 1e-3f) << "mode 8 does nothing more";
    collider->AwakeAfterLoad(16);
    ASSERT_EQ(collider->GetFixtures().size(), 1u);
    EXPECT_NEAR(halfWidth(), 1.5f, 1e-3f) << "mode 16 rebuilds the shape from the written size";
}

// A zero, negative or NaN size and a negative scale never reach the world as a degenerate shape.
TEST_F(Physics2DWorldTests, ZeroSizesAndNegativeScalesAreClamped)
{
    GameObject* box = NewBox("box", Vector3f(0, 0, 0), true);
    BoxCollider2D* collider = ColliderOf<BoxCollider2D>(box);
    collider->SetSize(Vector2f(0, 5));
    EXPECT_EQ(collider->GetSize(), Vector2f(0.0001f, 5));
    EXPECT_EQ(collider->GetShapeStatus(), kNoShapeBuilt); // too thin for a polygon: no fixture
    EXPECT_TRUE(collider->GetFixtures().empty());
    collider->SetSize(Vector2f(NAN, -3));
    EXPECT_EQ(collider->GetSize(), Vector2f(0.0001f, 0.0001f));
    EXPECT_TRUE(collider->GetFixtures().empty());

    GameObject* mirrored = NewGameObject("mirrored", nullptr, {}, false);
    mirrored->GetTransform()->SetLocalScale(Vector3f(-4, 1, 1));
    CircleCollider2D* circle = MakeReset<CircleCollider2D>(ClassID_CircleCollider2D);
    mirrored->AddComponentInternal(circle);
    mirrored->Activate();
    ASSERT_EQ(circle->GetFixtures().size(), 1u);
    EXPECT_FLOAT_EQ(circle->GetFixtures()[0]->GetShape()->m_radius, 2.0f);

    // A zero scale flattens the box to nothing: no fixture. A circle keeps the smallest radius.
    GameObject* flat = NewBox("flat", Vector3f(0, 0, 0), false);
    flat->GetTransform()->SetLocalScale(Vector3f(0, 1, 1));
    EXPECT_TRUE(ColliderOf<BoxCollider2D>(flat)->GetFixtures().empty());
    EXPECT_EQ(ColliderOf<BoxCollider2D>(flat)->GetShapeStatus(), kNoShapeBuilt);
    mirrored->GetTransform()->SetLocalScale(Vector3f(0, 0, 1));
    ASSERT_EQ(circle->GetFixtures().size(), 1u);
    EXPECT_FLOAT_EQ(circle->GetFixtures()[0]->GetShape()->m_radius, 0.0001f);

    GameObject* flipped = NewBox("flipped", Vector3f(0, 0, 0), false, Vector2f(1, 2));
    flipped->GetTransform()->SetLocalScale(Vector3f(-2, -3, 1));
    BoxCollider2D* flippedBox = ColliderOf<BoxCollider2D>(flipped);
    ASSERT_EQ(flippedBox->GetFixtures().size(), 1u);
    EXPECT_TRUE(flippedBox->OverlapPoint(Vector2f(0.9f, 2.9f)));
    EXPECT_FALSE(flippedBox->OverlapPoint(Vector2f(1.1f, 0)));
}

TEST_F(Physics2DWorldTests, LoadedShapeValuesAreRepaired)
{
    BoxCollider2D* box = MakeReset<BoxCollider2D>(ClassID_BoxCollider2D);
    CircleCollider2D* circle = MakeReset<CircleCollider2D>(ClassID_CircleCollider2D);
    Rigidbody2D* rigidbody = MakeReset<Rigidbody2D>(ClassID_Rigidbody2D);
    box->SetSize(Vector2f(INFINITY, 1));
    box->CheckConsistency();
    EXPECT_EQ(box->GetSize(), Vector2f(1, 1));
    circle->SetRadius(-5);
    circle->CheckConsistency();
    EXPECT_FLOAT_EQ(circle->GetRadius(), 0.0001f);
    rigidbody->SetInterpolation(7);
    rigidbody->SetSleepingMode(9);
    EXPECT_EQ(rigidbody->GetInterpolation(), kInterpolate2DNone);
    EXPECT_EQ(rigidbody->GetSleepingMode(), kStartAwake);
}

// Content that stores the given gravity scale.
class GravityScaleFromContent
{
  public:
    explicit GravityScaleFromContent(float scale) : m_Scale(scale) {}
    bool IsReading() const { return true; }
    bool IsWriting() const { return false; }
    bool IsRemapPPtrTransfer() const { return false; }
    uint32_t GetFlags() const { return 0; }
    void Align() {}
    void Transfer(float& data, const char* name, uint32_t = 0)
    {
        if (std::string(name) == "m_GravityScale")
            data = m_Scale;
    }
    template <class T> void Transfer(T&, const char*, uint32_t = 0) {}

  private:
    float m_Scale;
};

TEST_F(Physics2DWorldTests, GravityScalesClampInfinitiesAndRefuseNaN)
{
    GameObject* box = NewBox("box", Vector3f(0, 0, 0), true);
    Rigidbody2D* rigidbody = RigidbodyOf(box);
    const struct
    {
        float scale, set, loaded; // set: after a script set 5 first
    } cases[] = {{NAN, 5, 1},
                 {INFINITY, 1000000, 1000000},
                 {-INFINITY, -1000000, -1000000},
                 {2e6f, 1000000, 1000000},
                 {-0.5f, -0.5f, -0.5f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scale);
        rigidbody->SetGravityScale(5);
        rigidbody->SetGravityScale(c.scale);
        EXPECT_EQ(rigidbody->GetGravityScale(), c.set);
        EXPECT_EQ(rigidbody->GetBody()->GetGravityScale(), c.set);
        GravityScaleFromContent content(c.scale);
        rigidbody->Transfer(content);
        rigidbody->CheckConsistency();
        EXPECT_EQ(rigidbody->GetGravityScale(), c.loaded);
    }
}

TEST_F(Physics2DWorldTests, EdgesNeedTwoDistinctPoints)
{
    GameObject* gameObject = NewGameObject("edge", nullptr, {}, false);
    EdgeCollider2D* edge = MakeReset<EdgeCollider2D>(ClassID_EdgeCollider2D);
    gameObject->AddComponentInternal(edge);
    gameObject->Activate();
    EXPECT_EQ(edge->GetFixtures().size(), 1u);
    const Vector2f one[] = {{0, 0}};
    EXPECT_FALSE(edge->SetPoints(one, 1));
    EXPECT_EQ(edge->GetFixtures().size(), 1u);
    const Vector2f close[] = {{0, 0}, {0.003f, 0.003f}, {0.006f, 0}};
    EXPECT_TRUE(edge->SetPoints(close, 3));
    EXPECT_TRUE(edge->GetFixtures().empty());
    EXPECT_EQ(edge->GetShapeStatus(), kNoShapeBuilt);
    // A NaN first point is kept, and no distance to it passes: nothing. An infinite point
    // is left out and the rest are kept.
    const Vector2f nanFirst[] = {{NAN, 0}, {0, 0}, {1, 0}, {2, 1}};
    EXPECT_TRUE(edge->SetPoints(nanFirst, 4));
    EXPECT_TRUE(edge->GetFixtures().empty());
    EXPECT_EQ(edge->GetShapeStatus(), kNoShapeBuilt);
    const Vector2f infinite[] = {{0, 0}, {INFINITY, 0}, {1, 0}, {2, 1}};
    EXPECT_TRUE(edge->SetPoints(infinite, 4));
    EXPECT_EQ(edge->GetFixtures().size(), 2u);
    const Vector2f floor[] = {{-5, 0}, {0, -1}, {5, 0}};
    EXPECT_TRUE(edge->SetPoints(floor, 3));
    EXPECT_EQ(edge->GetFixtures().size(), 2u);
    // Solid from below as well as from above.
    GameObject* under = NewBox("under", Vector3f(-2.5f, -3, 0), true);
    RigidbodyOf(under)->SetGravityScale(-1);
    Step(120);
    // Pushed up against the slanted edge (at y = -0.5 there), not through it.
    EXPECT_LT(under->GetTransform()->GetPosition().y, -0.6f);
    EXPECT_GT(under->GetTransform()->GetPosition().y, -1.5f);
}

TEST_F(Physics2DWorldTests, PolygonPointsAreCheckedBeforeTheWorldSeesThem)
{
    struct Case
    {
        std::vector<b2Vec2> points;
        bool valid;
    } cases[] = {
        {{{0, 0}, {1, 0}, {0, 1}}, true},
        {{{0, 0}, {1, 0}}, false},
        {{{0, 0}, {0.01f, 0}, {0, 0.01f}}, false},              // welded into one point
        {{{0, 0}, {1, 0}, {2, 0}}, false},                      // collinear: no area
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}}, true}, // an inner point is ignored
        {{{0, 0}, {1, 0}, {NAN, 1}}, false},
        {std::vector<b2Vec2>(9, b2Vec2(0, 0)), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidatePolygonPoints(c.points.data(), int(c.points.size())), c.valid) << c.points.size();
}

// ---------------------------------------------------------------------------------------------
// Bodies

TEST_F(Physics2DWorldTests, MassFollowsTheComponentNotTheShapes)
{
    GameObject* big = NewBox("big", Vector3f(0, 0, 0), true, Vector2f(3, 3));
    RigidbodyOf(big)->SetMass(2);
    EXPECT_FLOAT_EQ(RigidbodyOf(big)->GetBody()->GetMass(), 2.0f);
    // A trigger on the same body adds nothing to its centroid.
    GameObject* child = NewGameObject("child", big->GetTransform(), {}, false);
    child->GetTransform()->SetLocalPosition(Vector3f(4, 0, 0));
    BoxCollider2D* trigger = MakeReset<BoxCollider2D>(ClassID_BoxCollider2D);
    trigger->SetIsTrigger(true);
    child->AddComponentInternal(trigger);
    child->Activate();
    EXPECT_EQ(trigger->GetAttachedRigidbody(), RigidbodyOf(big));
    EXPECT_FLOAT_EQ(RigidbodyOf(big)->GetBody()->GetMass(), 2.0f);
    EXPECT_NEAR(RigidbodyOf(big)->GetBody()->GetLocalCenter().x, 0.0f, 1e-6f);
    RigidbodyOf(big)->SetFixedAngle(true);
    EXPECT_FLOAT_EQ(RigidbodyOf(big)->GetBody()->GetInertia(), 0.0f);
}

// The library's own mass computation fails its inertia check for a tiny shape off the body
// origin; the mass rule keeps the body valid instead.
TEST_F(Physics2DWorldTests, ATinyShapeOffTheOriginStillMakesAValidBody)
{
    GameObject* gameObject = NewGameObject("speck", nullptr, {}, false);
    gameObject->AddComponentInternal(MakeReset<Rigidbody2D>(ClassID_Rigidbody2D));
    CircleCollider2D* circle = MakeReset<CircleCollider2D>(ClassID_CircleCollider2D);
    circle->SetRadius(0.0001f);
    circle->SetCenter(Vector2f(0, 0.5f));
    gameObject->AddComponentInternal(circle);
    gameObject->Activate();
    const b2Body* body = RigidbodyOf(gameObject)->GetBody();
    ASSERT_EQ(circle->GetFixtures().size(), 1u);
    EXPECT_FLOAT_EQ(body->GetMass(), 1.0f);
    EXPECT_GT(body->GetInertia(), 0.0f);
    EXPECT_NEAR(body->GetLocalCenter().y, 0.5f, 1e-6f);
    Step(5);
    EXPECT_LT(gameObject->GetTransform()->GetPosition().y, 0.0f);
}

// The centroid is the accumulated first moment divided by the accumulated mass; multiplying by
// the reciprocal lands a bit off for these shapes.
TEST_F(Physics2DWorldTests, TheCentroidIsTheMomentDividedByTheMass)
{
    GameObject* gameObject = NewGameObject("three shapes", nullptr, {}, false);
    gameObject->AddComponentInternal(MakeReset<Rigidbody2D>(ClassID_Rigidbody2D));
    BoxCollider2D* square = MakeReset<BoxCollider2D>(ClassID_BoxCollider2D);
    gameObject->AddComponentInternal(square);
    BoxCollider2D* bar = MakeReset<BoxCollider2D>(ClassID_BoxCollider2D);
    bar->SetSize(Vector2f(0.392f, 0.5f));
    bar->SetCenter(Vector2f(0.213f, 0.7f));
    gameObject->AddComponentInternal(bar);
    CircleCollider2D* circle = MakeReset<CircleCollider2D>(ClassID_CircleCollider2D);
    circle->SetRadius(0.21f);
    circle->SetCenter(Vector2f(-0.3f, 0.213f));
    gameObject->AddComponentInternal(circle);
    gameObject->Activate();
    const b2Body* body = RigidbodyOf(gameObject)->GetBody();
    float mass = 0;
    b2Vec2 moment(0, 0);
    int count = 0;
    for (const b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext(), ++count)
    {
        b2MassData data;
        fixture->GetShape()->ComputeMass(&data, 1.0f);
        mass += data.mass;
        moment += data.mass * data.center;
    }
    ASSERT_EQ(count, 3);
    const b2Vec2 divided(moment.x / mass, moment.y / mass);
    const b2Vec2 reciprocal = (1.0f / mass) * moment;
    ASSERT_TRUE(divided.x != reciprocal.x || divided.y != reciprocal.y); // the shapes tell them apart
    EXPECT_EQ(body->GetLocalCenter().x, divided.x);
    EXPECT_EQ(body->GetLocalCenter().y, divided.y);
}

// A small box on a child far from the body origin turns with its own inertia: the body keeps
// the inertia the world can hold instead of a floor.
TEST_F(Physics2DWorldTests, ASmallShapeFarOffTurnsWithItsOwnInertia)
{
    for (float side : {0.1f, 0.07f})
    {
        SCOPED_TRACE(side);
        GameObject* gameObject = NewGameObject("arm", nullptr, {}, false);
        gameObject->AddComponentInternal(MakeReset<Rigidbody2D>(ClassID_Rigidbody2D));
        GameObject* hand = NewGameObject("hand", gameObject->GetTransform(), {}, false);
        hand->GetTransform()->SetLocalPosition(Vector3f(10, 0, 0));
        BoxCollider2D* box = MakeReset<BoxCollider2D>(ClassID_BoxCollider2D);
        box->SetSize(Vector2f(side, side));
        hand->AddComponentInternal(box);
        gameObject->Activate();
        hand->Activate();
        b2Body* body = RigidbodyOf(gameObject)->GetBody();
        ASSERT_EQ(box->GetFixtures().size(), 1u);
        ASSERT_EQ(box->GetFixtures()[0]->GetBody(), body);
        body->SetAngularVelocity(0);
        body->ApplyAngularImpulse(1.0f, true); // angular velocity = 1 / inertia about the centroid
        const float expected = 1.0f * (side * side + side * side) / 12.0f; // m_Mass 1
        EXPECT_NEAR(1.0f / body->GetAngularVelocity(), expected, expected * 0.02f);
    }
}

TEST_F(Physics2DWorldTests, ChildCollidersRideTheParentBody)
{
    GameObject* parent = NewBox("parent", Vector3f(0, 10, 0), true);
    GameObject* child = NewGameObject("child", parent->GetTransform(), {}, false);
    child->GetTransform()->SetLocalPosition(Vector3f(2, 0, 0));
    BoxCollider2D* box = MakeReset<BoxCollider2D>(ClassID_BoxCollider2D);
    child->AddComponentInternal(box);
    child->Activate();
    EXPECT_EQ(box->GetAttachedRigidbody(), RigidbodyOf(parent));
    EXPECT_EQ(box->GetFixtures()[0]->GetBody(), RigidbodyOf(parent)->GetBody());
    EXPECT_TRUE(box->OverlapPoint(Vector2f(2, 10)));
    Step(10);
    // The child moved with its parent's body and its fixture was not rebuilt for it.
    const float y = parent->GetTransform()->GetPosition().y;
    EXPECT_LT(y, 10.0f);
    EXPECT_NEAR(child->GetTransform()->GetPosition().y, y, 1e-5f);
    EXPECT_TRUE(box->OverlapPoint(Vector2f(2, y)));

    // A collider without rigidbody is on the ground body.
    GameObject* loose = NewBox("loose", Vector3f(0, 0, 0), false);
    EXPECT_EQ(ColliderOf<Collider2D>(loose)->GetAttachedRigidbody(), nullptr);
    EXPECT_EQ(ColliderOf<Collider2D>(loose)->GetFixtures()[0]->GetBody(), GetPhysics2DGroundBody());

    // Deactivating the parent's rigidbody object moves the collider of an active object away.
    parent->Deactivate(0);
    EXPECT_EQ(RigidbodyOf(parent)->GetBody(), nullptr);
}

TEST_F(Physics2DWorldTests, SleepingBodiesAreNotWrittenBack)
{
    GameObject* box = NewBox("box", Vector3f(0, 5, 0), true);
    RigidbodyOf(box)->Sleep();
    box->GetTransform()->SetPosition(Vector3f(0, 7, 0)); // a script move teleports and wakes
    EXPECT_FALSE(RigidbodyOf(box)->IsSleeping());
    EXPECT_FLOAT_EQ(RigidbodyOf(box)->GetBody()->GetPosition().y, 7.0f);
    RigidbodyOf(box)->Sleep();
    Step(5);
    EXPECT_FLOAT_EQ(box->GetTransform()->GetPosition().y, 7.0f);
    Vector2f force(0, 100);
    RigidbodyOf(box)->AddForce(force); // nothing on a sleeping body
    EXPECT_TRUE(RigidbodyOf(box)->IsSleeping());
}

// A body stored as start-asleep is made asleep; a load awake applies no settings over it,
// while AddComponent or a copy of serialized state applies them (the gravity scale wakes it).
TEST_F(Physics2DWorldTests, AStartAsleepBodyStaysAsleepThroughALoadAwake)
{
    const struct
    {
        int32_t mode;
        bool asleep;
    } cases[] = {{1, true}, {kAwakeLevelManagersLoaded, true}, {kAwakeAfterAddOrCopy, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        GameObject* gameObject = NewGameObject("sleeper", nullptr, {}, false);
        Rigidbody2D* rigidbody = MakeReset<Rigidbody2D>(ClassID_Rigidbody2D);
        rigidbody->SetSleepingMode(kStartAsleep);
        gameObject->AddComponentInternal(rigidbody);
        gameObject->Activate();
        // The load's awake makes the body itself.
        rigidbody->DestroyBody();
        rigidbody->AwakeAfterLoad(c.mode);
        ASSERT_NE(rigidbody->GetBody(), nullptr);
        EXPECT_EQ(rigidbody->IsSleeping(), c.asleep);
    }
}

TEST_F(Physics2DWorldTests, AStartAsleepBodyStaysAsleepWhenItsObjectBecomesActiveAndWakesWhenMoved)
{
    GameObject* gameObject = NewGameObject("sleeper", nullptr, {}, false);
    Rigidbody2D* rigidbody = MakeReset<Rigidbody2D>(ClassID_Rigidbody2D);
    rigidbody->SetSleepingMode(kStartAsleep);
    gameObject->AddComponentInternal(rigidbody);
    gameObject->Activate();
    ASSERT_NE(rigidbody->GetBody(), nullptr);
    EXPECT_TRUE(rigidbody->IsSleeping()) << "activation moved nothing";
    gameObject->GetTransform()->SetPosition(Vector3f(2, 0, 0));
    EXPECT_FALSE(rigidbody->IsSleeping()) << "a real move wakes it";
    EXPECT_FLOAT_EQ(rigidbody->GetBody()->GetPosition().x, 2.0f);
}

TEST_F(Physics2DWorldTests, RootMotionMovesKinematicBodiesAndDrivesDynamicOnes)
{
    GameObject* kinematic = NewBox("kinematic", Vector3f(1, 1, 0), true);
    RigidbodyOf(kinematic)->SetIsKinematic(true);
    RootMotionRecord motion;
    motion.deltaPosition = Vector3f(0.5f, -0.25f, 0);
    MessageData data = MessageData::Pointer(&motion, kRootMotionArgument);
    kinematic->SendMessageToComponents(kOnAnimatorMoveBuiltin, data);
    EXPECT_EQ(motion.handled, 1);
    EXPECT_EQ(RigidbodyOf(kinematic)->GetBody()->GetPosition(), b2Vec2(1.5f, 0.75f));

    // Gravity weight 1: the delta drives the horizontal speed, the vertical one stays the body's.
    GameObject* walker = NewBox("walker", Vector3f(5, 0, 0), true);
    RigidbodyOf(walker)->SetVelocity(Vector2f(0, -2));
    RootMotionRecord walk;
    walk.deltaPosition = Vector3f(0.1f, 5, 0);
    walk.rotation = RotationAboutZ(0.3f);
    walk.gravityWeight = 1;
    MessageData walkData = MessageData::Pointer(&walk, kRootMotionArgument);
    walker->SendMessageToComponents(kOnAnimatorMoveBuiltin, walkData);
    EXPECT_EQ(walk.handled, 1);
    EXPECT_NEAR(RigidbodyOf(walker)->GetVelocity().x, 0.1f * time->GetInverseDeltaTime(), 1e-4f);
    EXPECT_NEAR(RigidbodyOf(walker)->GetVelocity().y, -2.0f, 1e-5f);
    Step(1);
    EXPECT_NEAR(RigidbodyOf(walker)->GetBody()->GetAngle(), 0.3f, 1e-4f);           // turned in one step
    EXPECT_NEAR(RigidbodyOf(walker)->GetBody()->GetAngularVelocity(), 0.0f, 1e-5f); // and stopped
    // A record already handled is left alone.
    walker->SendMessageToComponents(kOnAnimatorMoveBuiltin, walkData);
    EXPECT_NEAR(RigidbodyOf(walker)->GetBody()->GetAngularVelocity(), 0.0f, 1e-5f);
}

TEST_F(Physics2DWorldTests, ABodyDrivenToANonFiniteValueReappearsAtTheOrigin)
{
    GameObject* box = NewBox("box", Vector3f(3, 3, 0), true);
    RigidbodyOf(box)->GetBody()->SetLinearVelocity(b2Vec2(INFINITY, 0));
    Step(1);
    EXPECT_EQ(box->GetTransform()->GetPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(RigidbodyOf(box)->GetVelocity(), Vector2f(0, 0));
}

TEST_F(Physics2DWorldTests, InterpolationBlendsBetweenTheLastTwoSteps)
{
    GameObject* box = NewBox("box", Vector3f(0, 0, 0), true);
    RigidbodyOf(box)->SetInterpolation(kInterpolate2D);
    Step(2); // the first step after the change builds the interpolation list
    const float previous = RigidbodyOf(box)->GetBody()->GetPosition().y;
    Step(1);
    const float current = RigidbodyOf(box)->GetBody()->GetPosition().y;
    // The frame clock sits where the last fixed step ended: elapsed 0 shows the previous pose.
    GetPhysics2DManager()->InterpolatePoses();
    EXPECT_NEAR(box->GetTransform()->GetPosition().y,
                previous + (current - previous) *
                               std::clamp(float(time->GetCurTime() - time->GetFixedRecord().currentTime) /
                                              time->GetFixedDeltaTime(),
                                          0.0f, 1.0f),
                1e-5f);
    EXPECT_EQ(RigidbodyOf(box)->GetBody()->GetPosition().y, current);
}

// The render pose of an interpolated parent carries its children's transforms along, but no
// body that does not move by itself (a kinematic child) follows it.
TEST_F(Physics2DWorldTests, InterpolationMovesNoChildBody)
{
    GameObject* parent = NewBox("parent", Vector3f(0, 0, 0), true);
    RigidbodyOf(parent)->SetInterpolation(kInterpolate2D);
    GameObject* child = NewBox("child", Vector3f(3, 0, 0), true);
    RigidbodyOf(child)->SetIsKinematic(true);
    child->GetTransform()->SetParent(parent->GetTransform());
    Step(3);
    const b2Vec2 before = RigidbodyOf(child)->GetBody()->GetPosition();
    ASSERT_LT(RigidbodyOf(parent)->GetBody()->GetPosition().y, 0.0f);
    GetPhysics2DManager()->InterpolatePoses();
    ASSERT_NE(parent->GetTransform()->GetPosition().y, RigidbodyOf(parent)->GetBody()->GetPosition().y);
    EXPECT_EQ(RigidbodyOf(child)->GetBody()->GetPosition().x, before.x);
    EXPECT_EQ(RigidbodyOf(child)->GetBody()->GetPosition().y, before.y);
    // The handlers are on again afterwards: a script's move reaches the body.
    child->GetTransform()->SetPosition(Vector3f(5, 1, 0));
    EXPECT_NEAR(RigidbodyOf(child)->GetBody()->GetPosition().x, 5.0f, 1e-5f);
}

TEST_F(Physics2DWorldTests, TheModuleFillsThePlayerLoopHooks)
{
    EXPECT_NE(GetPlayerLoopHooks().Physics2DFixedStep, nullptr);
    EXPECT_NE(GetPlayerLoopHooks().Physics2DAfterFixedSteps, nullptr);
    EXPECT_EQ(GetPhysics2DModule(), GetPhysics2DManager());
    GameObject* box = NewBox("box", Vector3f(0, 0, 0), true);
    GetPlayerLoopHooks().Physics2DFixedStep();
    EXPECT_LT(box->GetTransform()->GetPosition().y, 0.0f);
}
} // namespace
