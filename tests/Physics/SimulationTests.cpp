// Rigid bodies stepped with the fixed step: free fall against the closed form, resting contact,
// sleeping and waking, material combine modes, the layer collision matrix, kinematic bodies,
// values that are not finite, and constant force.
#include <algorithm>
#include <cmath>
#include <string>
#include <limits>
#include <vector>

#include "LogCapture.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Behaviours/BehaviourManager.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Player/Serialize/MemoryCacheReader.h"
#include "Runtime/Player/Serialize/MemoryCacheWriter.h"
#include "Physics/PhysicsTestSupport.h"

using Vantu::GameObject;

namespace
{
constexpr float kGravity = -9.81f;

TEST_F(PhysicsFixture, FreeFallFollowsTheClosedFormOfTheFixedStep)
{
    GameObject* ball = NewSphere("ball", Vector3f(0, 100, 0), 0.5f, true);
    const int steps = 50;
    Step(steps);
    const float t = steps * kStep;
    // The step integrates velocity first: after n steps y = y0 + g dt^2 n (n + 1) / 2.
    const float discrete = 100 + kGravity * kStep * kStep * steps * (steps + 1) / 2;
    const float y = ball->GetTransform()->GetPosition().y;
    EXPECT_NEAR(y, discrete, 1e-3f);
    // Which is the continuous fall shifted by half a step of velocity.
    EXPECT_NEAR(y, 100 + 0.5f * kGravity * t * t, std::fabs(kGravity) * kStep * t / 2 + 1e-3f);
    EXPECT_NEAR(BodyOf(ball)->GetVelocity().y, kGravity * t, 1e-3f);
    EXPECT_NEAR(ball->GetTransform()->GetPosition().x, 0, 1e-6f);
}

// Drag is a damping coefficient: each step scales the velocity by e^(-drag dt) after gravity
// has added g dt, so after n steps v = g dt a (1 - a^n) / (1 - a) with a = e^(-drag dt), which
// nears the terminal speed g / drag. A body with a large drag falls slowly; it never hangs.
TEST_F(PhysicsFixture, DragSlowsAFallAndASpinByExponentialDecay)
{
    manager->SetGravity(Vector3f(0, kGravity, 0));
    const int steps = 50;
    for (float drag : {0.5f, 1.0f, 5.0f, 10.0f})
    {
        SCOPED_TRACE(drag);
        GameObject* ball = NewSphere("ball", Vector3f(0, 100, 0), 0.5f, true);
        GameObject* spinner = NewSphere("spinner", Vector3f(50, 100, 0), 0.5f, true);
        BodyOf(ball)->SetDrag(drag);
        BodyOf(spinner)->SetUseGravity(false);
        BodyOf(spinner)->SetAngularDrag(drag);
        BodyOf(spinner)->SetAngularVelocity(Vector3f(0, 5, 0));
        Step(steps);
        const double a = std::exp(-double(drag) * kStep);
        double v = 0, y = 100;
        for (int i = 0; i < steps; ++i)
        {
            v = (v + kGravity * kStep) * a;
            y += v * kStep;
        }
        EXPECT_NEAR(BodyOf(ball)->GetVelocity().y, v, 1e-3 * std::fabs(v) + 1e-4);
        EXPECT_NEAR(ball->GetTransform()->GetPosition().y, y, 1e-3);
        // Within a step's worth of the continuous fall's speed, g / drag (1 - e^(-drag t)).
        const double t = steps * kStep;
        const double continuous = kGravity / drag * (1 - std::exp(-drag * t));
        EXPECT_NEAR(v, continuous, std::fabs(continuous) * drag * kStep);
        EXPECT_NEAR(BodyOf(spinner)->GetAngularVelocity().y, 5 * std::pow(a, steps), 1e-3);
        DestroyGameObjectHierarchy(*ball);
        DestroyGameObjectHierarchy(*spinner);
    }
}

// Drag that is not finite is refused like every other value, from a setter or from content,
// and reported either way.
TEST_F(PhysicsFixture, DragThatIsNotFiniteIsRefusedAndRepaired)
{
    NewBox("ground", Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20), false);
    GameObject* box = NewBox("box", Vector3f(0, 0.5f, 0), Vector3f(1, 1, 1), true);
    Rigidbody* body = BodyOf(box);
    {
        LogCapture log;
        body->SetDrag(std::numeric_limits<float>::quiet_NaN());
        body->SetAngularDrag(std::numeric_limits<float>::infinity());
        const std::vector<std::string> expected(2, "Invalid parameter because it was infinity or nan.");
        EXPECT_EQ(log.Messages(), expected);
    }
    Step(20);
    EXPECT_TRUE(IsFiniteVector(body->GetPosition()));
    EXPECT_NEAR(body->GetPosition().y, 0.5f, 0.05f);

    // The last 24 bytes of a body are mass, drag, angular drag, three flags and padding, and
    // the two ints.
    dynamic_array<uint8_t> bytes;
    auto write = [&bytes](Rigidbody* rigidbody)
    {
        bytes.clear();
        MemoryCacheWriter sink(bytes);
        BinaryWriteTransfer transfer(0);
        transfer.GetWriter().Begin(sink);
        rigidbody->Transfer(transfer);
        transfer.GetWriter().End();
    };
    write(body);
    ASSERT_GE(bytes.size(), 24u);
    const float damaged[2] = {std::numeric_limits<float>::quiet_NaN(),
                              -std::numeric_limits<float>::infinity()};
    memcpy(bytes.data() + bytes.size() - 20, damaged, sizeof damaged);
    Rigidbody* loaded = MakeReset<Rigidbody>(ClassID_Rigidbody);
    {
        MemoryCacheReader source(bytes);
        BinaryReadTransfer read(0);
        read.GetReader().Begin(source, 0, source.GetLength());
        loaded->Transfer(read);
        read.GetReader().End();
    }
    {
        LogCapture log;
        loaded->CheckConsistency();
        loaded->CheckConsistency(); // repaired: nothing more to report
        const std::vector<std::string> messages = log.Messages();
        EXPECT_EQ(
            std::count(messages.begin(), messages.end(), "Invalid parameter because it was infinity or nan."),
            2);
    }
    write(loaded);
    float drags[2];
    memcpy(drags, bytes.data() + bytes.size() - 20, sizeof drags);
    EXPECT_EQ(drags[0], 0);
    EXPECT_FLOAT_EQ(drags[1], 0.05f);
}

// A level rebuilt in the same process plays out as it did the first time: the same pile, made
// again after everything else was destroyed, ends where it ended before.
TEST_F(PhysicsFixture, TheSamePileDroppedAgainInOneProcessEndsInTheSamePlaces)
{
    std::vector<std::vector<Vector3f>> ends;
    for (int run = 0; run < 3; ++run)
    {
        std::vector<GameObject*> objects{NewBox("ground", Vector3f(0, -0.5f, 0), Vector3f(40, 1, 40), false)};
        for (int i = 0; i < 30; ++i)
            objects.push_back(NewBox("box", Vector3f(0.13f * (i % 5), 0.6f + 1.1f * i, 0.07f * (i % 3)),
                                     Vector3f(1, 1, 1), true));
        Step(150);
        std::vector<Vector3f> positions;
        for (size_t i = 1; i < objects.size(); ++i)
            positions.push_back(BodyOf(objects[i])->GetPosition());
        ends.push_back(positions);
        for (GameObject* object : objects)
            DestroyGameObjectHierarchy(*object);
    }
    for (int run = 1; run < 3; ++run)
        for (size_t i = 0; i < ends[0].size(); ++i)
        {
            EXPECT_EQ(ends[run][i].x, ends[0][i].x) << run << " " << i;
            EXPECT_EQ(ends[run][i].y, ends[0][i].y) << run << " " << i;
            EXPECT_EQ(ends[run][i].z, ends[0][i].z) << run << " " << i;
        }
}

// Far more touching pairs than a scene keeps ready-made contacts for: every box still rests on
// the ground, none falls through for want of a contact.
TEST_F(PhysicsFixture, MoreRestingBoxesThanTheScenePreparesContactsForAllRest)
{
    NewBox("ground", Vector3f(0, -0.5f, 0), Vector3f(80, 1, 80), false);
    std::vector<GameObject*> boxes;
    for (int x = 0; x < 20; ++x)
        for (int z = 0; z < 15; ++z)
            boxes.push_back(
                NewBox("box", Vector3f(x * 2.0f - 19, 0.55f, z * 2.0f - 14), Vector3f(1, 1, 1), true));
    Step(50);
    int resting = 0;
    for (GameObject* box : boxes)
        resting += std::fabs(box->GetTransform()->GetPosition().y - 0.5f) < 0.05f;
    EXPECT_EQ(resting, int(boxes.size()));
}

// Boxes made at one point all touch each other: 300 of them, 44850 pairs. The scene keeps at
// most its cap of contact pairs, so that the pile's memory stays bounded however large it is;
// the rest is reported once, not every step, and the pile still flies apart.
TEST_F(PhysicsFixture, APileAtOnePointKeepsAtMostTheCapOfContactPairs)
{
    NewBox("ground", Vector3f(0, -0.5f, 0), Vector3f(200, 1, 200), false);
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 300; ++i)
        boxes.push_back(NewBox("box", Vector3f(0, 5, 0), Vector3f(1, 1, 1), true));
    BaseAllocator* allocator = GetProcessAllocator().GetAllocator(kMemPhysics);
    const size_t before = allocator->GetAllocatedMemorySize();
    LogCapture log;
    Step(3);
    const size_t grown = allocator->GetAllocatedMemorySize() - before;
    RecordProperty("pile_bytes_after_three_steps", std::to_string(grown));
    const size_t cap = Platform::PhysicsKit::GetMaxContactPairs();
    // A pair costs a few KB with its solver rows; 44850 of them would take well over the bound.
    EXPECT_LT(grown, cap * 6 * 1024) << grown << " bytes";
    int reports = 0;
    for (const std::string& line : log.GetLines())
        reports += line.find("Physics: more than " + std::to_string(cap) + " pairs of colliders touch; ") !=
                   std::string::npos;
    EXPECT_EQ(reports, 1);
    float spread = 0;
    for (GameObject* box : boxes)
        spread = std::max(spread, std::fabs(box->GetTransform()->GetPosition().x));
    EXPECT_GT(spread, 0.5f) << "the pile flies apart";
}

TEST_F(PhysicsFixture, GravityOfTheManagerAndOfTheBody)
{
    manager->SetGravity(Vector3f(0, 0, -2));
    GameObject* pushed = NewSphere("pushed", Vector3f(0, 0, 0), 0.5f, true);
    GameObject* floating = NewSphere("floating", Vector3f(10, 0, 0), 0.5f, true);
    BodyOf(floating)->SetUseGravity(false);
    Step(10);
    EXPECT_NEAR(BodyOf(pushed)->GetVelocity().z, -2 * 10 * kStep, 1e-4f);
    EXPECT_EQ(BodyOf(floating)->GetVelocity().z, 0);
    EXPECT_EQ(floating->GetTransform()->GetPosition().z, 0);
}

TEST_F(PhysicsFixture, ABoxRestsOnTheGroundAndSleepsUntilWoken)
{
    NewBox("ground", Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20), false);
    GameObject* box = NewBox("box", Vector3f(0, 0.5f, 0), Vector3f(1, 1, 1), true);
    Rigidbody* body = BodyOf(box);
    Step(100);
    EXPECT_NEAR(box->GetTransform()->GetPosition().y, 0.5f, 0.02f);
    EXPECT_NEAR(Magnitude(body->GetVelocity()), 0, 0.05f);
    EXPECT_TRUE(body->IsSleeping());
    // Asleep, it stays put; a push wakes it.
    Vector3f rest = box->GetTransform()->GetPosition();
    Step(10);
    EXPECT_EQ(box->GetTransform()->GetPosition().y, rest.y);
    body->AddForce(Vector3f(0, 500, 0));
    EXPECT_FALSE(body->IsSleeping());
    Step(1);
    EXPECT_GT(box->GetTransform()->GetPosition().y, rest.y);
}

TEST_F(PhysicsFixture, BodiesStackOnEachOther)
{
    NewBox("ground", Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20), false);
    GameObject* bottom = NewBox("bottom", Vector3f(0, 0.5f, 0), Vector3f(1, 1, 1), true);
    GameObject* top = NewBox("top", Vector3f(0.2f, 2, 0), Vector3f(1, 1, 1), true);
    Step(100);
    EXPECT_NEAR(bottom->GetTransform()->GetPosition().y, 0.5f, 0.03f);
    EXPECT_NEAR(top->GetTransform()->GetPosition().y, 1.5f, 0.05f);
}

TEST_F(PhysicsFixture, RemovingAFreezeConstraintWakesTheBodyAddingOneDoesNot)
{
    NewBox("ground", Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20), false);
    GameObject* box = NewBox("box", Vector3f(0, 0.5f, 0), Vector3f(1, 1, 1), true);
    Rigidbody* body = BodyOf(box);
    Step(100);
    ASSERT_TRUE(body->IsSleeping());
    body->SetConstraints(Kit::kBodyFreezePositionX);
    EXPECT_TRUE(body->IsSleeping());
    body->SetConstraints(0);
    EXPECT_FALSE(body->IsSleeping());
}

TEST(PhysicsKitCombine, ModesCombineAsTheirTableSaysAndTheLargerModeWins)
{
    struct Case
    {
        int modeA, modeB;
        float expected;
    };
    // a = 0.2, b = 0.8.
    const Case cases[] = {
        {Kit::kCombineAverage, Kit::kCombineAverage, 0.5f},
        {Kit::kCombineMinimum, Kit::kCombineMinimum, 0.2f},
        {Kit::kCombineMultiply, Kit::kCombineMultiply, 0.16f},
        {Kit::kCombineMaximum, Kit::kCombineMaximum, 0.8f},
        {Kit::kCombineAverage, Kit::kCombineMinimum, 0.2f},
        {Kit::kCombineMinimum, Kit::kCombineMultiply, 0.16f},
        {Kit::kCombineMaximum, Kit::kCombineAverage, 0.8f},
        {Kit::kCombineMultiply, Kit::kCombineMaximum, 0.8f},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(Kit::CombineValues(0.2f, c.modeA, 0.8f, c.modeB), c.expected, 1e-6f)
            << c.modeA << " " << c.modeB;
        EXPECT_NEAR(Kit::CombineValues(0.8f, c.modeB, 0.2f, c.modeA), c.expected, 1e-6f)
            << c.modeB << " " << c.modeA;
    }
}

struct BounceCase
{
    const char* what;
    float ballBounciness;
    int ballCombine;
    float minimumRise, maximumRise; // fraction of the drop height regained
};

TEST_F(PhysicsFixture, RestitutionFollowsTheCombineModeOfTheTwoMaterials)
{
    const BounceCase cases[] = {
        {"maximum of 1 and 0", 1, Kit::kCombineMaximum, 0.8f, 1.05f},
        {"average of 1 and 0", 1, Kit::kCombineAverage, 0.15f, 0.4f},
        {"minimum of 1 and 0", 1, Kit::kCombineMinimum, 0, 0.01f},
    };
    PhysicMaterial* groundMaterial = NewMaterial(0.5f, 0, Kit::kCombineAverage, Kit::kCombineAverage);
    GameObject* ground = NewBox("ground", Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20), false);
    ColliderOf(ground)->SetMaterial(groundMaterial);
    for (const BounceCase& c : cases)
    {
        PhysicMaterial* material = NewMaterial(0.5f, c.ballBounciness, Kit::kCombineAverage, c.ballCombine);
        GameObject* ball = NewSphere("ball", Vector3f(0, 2.5f, 0), 0.5f, true);
        ColliderOf(ball)->SetMaterial(material);
        // Fall 2 m onto the ground, then find the highest point of the first rebound.
        float highest = 0;
        bool touched = false;
        for (int i = 0; i < 150; ++i)
        {
            Step();
            float y = ball->GetTransform()->GetPosition().y - 0.5f;
            if (y < 0.05f)
                touched = true;
            if (touched)
                highest = std::max(highest, y);
        }
        EXPECT_TRUE(touched) << c.what;
        EXPECT_GE(highest / 2, c.minimumRise) << c.what;
        EXPECT_LE(highest / 2, c.maximumRise) << c.what;
        DestroyGameObjectHierarchy(*ball);
    }
}

TEST_F(PhysicsFixture, FrictionFollowsTheCombineModeOfTheTwoMaterials)
{
    PhysicMaterial* groundMaterial = NewMaterial(1, 0, Kit::kCombineAverage, Kit::kCombineAverage);
    GameObject* ground = NewBox("ground", Vector3f(0, -0.5f, 0), Vector3f(100, 1, 100), false);
    ColliderOf(ground)->SetMaterial(groundMaterial);
    struct Case
    {
        const char* what;
        int combine;
        bool slides;
    } cases[] = {{"minimum of 0 and 1", Kit::kCombineMinimum, true},
                 {"maximum of 0 and 1", Kit::kCombineMaximum, false}};
    for (const Case& c : cases)
    {
        PhysicMaterial* ice = NewMaterial(0, 0, c.combine, Kit::kCombineAverage);
        GameObject* box = NewBox("box", Vector3f(0, 0.5f, 0), Vector3f(1, 1, 1), true);
        ColliderOf(box)->SetMaterial(ice);
        BodyOf(box)->SetVelocity(Vector3f(4, 0, 0));
        Step(50);
        float speed = BodyOf(box)->GetVelocity().x;
        if (c.slides)
            EXPECT_NEAR(speed, 4, 0.1f) << c.what;
        else
            EXPECT_NEAR(speed, 0, 0.1f) << c.what;
        DestroyGameObjectHierarchy(*box);
    }
}

TEST_F(PhysicsFixture, LayersTheMatrixSeparatesNeverCollide)
{
    struct Case
    {
        const char* what;
        uint32_t row8, row9;
        bool collide;
    } cases[] = {
        {"both rows allow", 0xFFFFFFFFu, 0xFFFFFFFFu, true},
        {"row 8 forbids 9", ~(1u << 9), 0xFFFFFFFFu, false},
        // Only the row of the lower layer counts.
        {"row 9 forbids 8", 0xFFFFFFFFu, ~(1u << 8), true},
    };
    for (const Case& c : cases)
    {
        manager->SetLayerCollisionMask(8, c.row8);
        manager->SetLayerCollisionMask(9, c.row9);
        GameObject* ground = NewBox("ground", Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20), false);
        ground->SetLayer(9);
        GameObject* box = NewBox("box", Vector3f(0, 1, 0), Vector3f(1, 1, 1), true);
        box->SetLayer(8);
        Step(100);
        float y = box->GetTransform()->GetPosition().y;
        if (c.collide)
            EXPECT_NEAR(y, 0.5f, 0.05f) << c.what;
        else
            EXPECT_LT(y, -5) << c.what;
        DestroyGameObjectHierarchy(*box);
        DestroyGameObjectHierarchy(*ground);
    }
}

TEST_F(PhysicsFixture, AKinematicBodyFollowsItsTransformAndIsNeverSnappedBack)
{
    GameObject* platform = NewBox("platform", Vector3f(0, 0, 0), Vector3f(4, 0.2f, 4), true);
    Rigidbody* body = BodyOf(platform);
    body->SetIsKinematic(true);
    for (int i = 1; i <= 10; ++i)
    {
        platform->GetTransform()->SetPosition(Vector3f(0.1f * i, 0, 0));
        Step();
        EXPECT_NEAR(platform->GetTransform()->GetPosition().x, 0.1f * i, 1e-5f);
        EXPECT_NEAR(body->GetPosition().x, 0.1f * i, 1e-5f);
    }
    // Kinematic bodies take no force.
    body->AddForce(Vector3f(0, 1000, 0));
    Step();
    EXPECT_NEAR(platform->GetTransform()->GetPosition().y, 0, 1e-6f);
}

TEST_F(PhysicsFixture, AScriptMovingADynamicBodyTeleportsIt)
{
    GameObject* ball = NewSphere("ball", Vector3f(0, 10, 0), 0.5f, true);
    Step(5);
    ball->GetTransform()->SetPosition(Vector3f(3, 20, 0));
    EXPECT_NEAR(BodyOf(ball)->GetPosition().x, 3, 1e-6f);
    EXPECT_NEAR(BodyOf(ball)->GetPosition().y, 20, 1e-6f);
    Step();
    EXPECT_NEAR(ball->GetTransform()->GetPosition().x, 3, 1e-6f);
    EXPECT_LT(ball->GetTransform()->GetPosition().y, 20);
}

TEST_F(PhysicsFixture, AHalfChangeOfTheTransformKeepsTheOtherHalfOfTheBody)
{
    const Quaternionf turned(0, 0.70710677f, 0, 0.70710677f);
    float z = 0; // each case's box well apart from the others
    for (bool kinematic : {false, true})
        for (bool positionOnly : {true, false})
        {
            z += 10;
            GameObject* box = NewBox("box", Vector3f(0, 5, z), Vector3f(1, 1, 1), true);
            Rigidbody* body = BodyOf(box);
            body->SetIsKinematic(kinematic);
            // The body is given the other half directly, then the transform changes one half.
            if (positionOnly)
            {
                body->SetRotation(turned);
                box->GetTransform()->SetPosition(Vector3f(1, 5, z));
            }
            else
            {
                body->SetPosition(Vector3f(2, 5, z));
                box->GetTransform()->SetRotation(turned);
            }
            if (kinematic)
                Step();
            const Kit::Pose pose = Kit::GetGlobalPose(*body->GetActor());
            const std::string label =
                std::string(kinematic ? "kinematic " : "dynamic ") + (positionOnly ? "position" : "rotation");
            EXPECT_NEAR(pose.position.x, positionOnly ? 1 : 2, 1e-4f) << label;
            EXPECT_NEAR(std::fabs(pose.rotation.y), 0.70710677f, 1e-4f) << label;
        }
    // A kinematic body with one half of its move target pending (as an animation that drives
    // the body leaves it, without placing the body): each setter moves only its own half.
    enum Setter
    {
        kPosition,
        kRotation,
        kRotationMatrix
    };
    for (Setter setter : {kPosition, kRotation, kRotationMatrix})
    {
        z += 10;
        GameObject* box = NewBox("box", Vector3f(0, 5, z), Vector3f(1, 1, 1), true);
        Rigidbody* body = BodyOf(box);
        body->SetIsKinematic(true);
        Step();
        if (setter == kPosition)
        {
            Kit::MoveGlobalOrientation(*body->GetActor(), Kit::Quat{turned.x, turned.y, turned.z, turned.w});
            body->SetPosition(Vector3f(2, 5, z));
        }
        else
        {
            Kit::MoveGlobalPosition(*body->GetActor(), Kit::Vec3{2, 5, z});
            if (setter == kRotation)
                body->SetRotation(turned);
            else
                body->SetRotationMatrix(turned);
        }
        Step();
        const Kit::Pose pose = Kit::GetGlobalPose(*body->GetActor());
        EXPECT_NEAR(pose.position.x, 2, 1e-4f) << "setter " << setter;
        EXPECT_NEAR(std::fabs(pose.rotation.y), 0.70710677f, 1e-4f) << "setter " << setter;
    }
}

TEST_F(PhysicsFixture, ValuesThatAreNotFiniteNeverReachTheKit)
{
    GameObject* ball = NewSphere("ball", Vector3f(0, 10, 0), 0.5f, true);
    Rigidbody* body = BodyOf(ball);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    LogCapture log;
    body->SetVelocity(Vector3f(nan, 0, 0));
    body->SetAngularVelocity(Vector3f(0, inf, 0));
    body->AddForce(Vector3f(0, 0, inf));
    body->AddTorque(Vector3f(nan, nan, nan));
    body->SetPosition(Vector3f(inf, 0, 0));
    body->SetMass(nan);
    ball->GetTransform()->SetPosition(Vector3f(nan, 1, 1));
    EXPECT_TRUE(log.Saw("Invalid parameter because it was infinity or nan."));
    Step();
    Vector3f position = body->GetPosition();
    EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z));
    EXPECT_EQ(position.x, 0);
    EXPECT_TRUE(IsFiniteVector(body->GetVelocity()));
    EXPECT_TRUE(IsFiniteVector(body->GetAngularVelocity()));
    EXPECT_EQ(body->GetMass(), 1);
}

TEST_F(PhysicsFixture, ContinuousDetectionStopsAFastBodyAtAThinWall)
{
    manager->SetGravity(Vector3f::zero);
    // At 100 m/s a step moves the ball 2 m, and no step ends with it touching the 0.1 m wall.
    struct Case
    {
        int mode;
        bool dynamicWall;
        bool stopped;
    } cases[] = {{0, false, false}, {1, false, true}, {2, false, true}, {1, true, false}, {2, true, true}};
    for (const Case& c : cases)
    {
        GameObject* wall = NewBox("wall", Vector3f(0, 0, 0), Vector3f(0.1f, 4, 4), c.dynamicWall);
        if (c.dynamicWall)
            BodyOf(wall)->SetMass(1000);
        GameObject* ball = NewSphere("ball", Vector3f(-3.1f, 0, 0), 0.25f, true);
        Rigidbody* body = BodyOf(ball);
        body->SetCollisionDetectionMode(c.mode);
        ASSERT_NE(ColliderOf(ball)->GetShape(), nullptr);
        EXPECT_EQ(Kit::GetSkeletonRadius(*ColliderOf(ball)->GetShape()), c.mode ? SphereSkeleton(0.125f) : 0)
            << c.mode;
        body->SetVelocity(Vector3f(100, 0, 0));
        Step(10);
        const float x = ball->GetTransform()->GetPosition().x;
        if (c.stopped)
            EXPECT_LT(x, 0) << c.mode << " " << c.dynamicWall;
        else
            EXPECT_GT(x, 10) << c.mode << " " << c.dynamicWall;
        DestroyGameObjectHierarchy(*ball);
        DestroyGameObjectHierarchy(*wall);
    }

    // A skeleton follows the collider's size; a body that goes back to discrete loses it.
    GameObject* ball = NewSphere("ball", Vector3f::zero, 0.25f, true);
    BodyOf(ball)->SetCollisionDetectionMode(1);
    static_cast<SphereCollider*>(ColliderOf(ball))->SetRadius(1);
    EXPECT_EQ(Kit::GetSkeletonRadius(*ColliderOf(ball)->GetShape()), SphereSkeleton(0.5f));
    BodyOf(ball)->SetCollisionDetectionMode(0);
    EXPECT_EQ(Kit::GetSkeletonRadius(*ColliderOf(ball)->GetShape()), 0);
}

TEST_F(PhysicsFixture, DeactivatingAndReactivatingKeepsTheVelocity)
{
    GameObject* ball = NewSphere("ball", Vector3f(0, 10, 0), 0.5f, true);
    manager->SetGravity(Vector3f::zero);
    BodyOf(ball)->SetVelocity(Vector3f(2, 0, 0));
    ball->SetActive(false);
    EXPECT_FALSE(BodyOf(ball)->IsInActiveScene());
    EXPECT_EQ(ColliderOf(ball)->GetShape(), nullptr);
    ball->SetActive(true);
    EXPECT_TRUE(BodyOf(ball)->IsInActiveScene());
    ASSERT_NE(ColliderOf(ball)->GetShape(), nullptr);
    EXPECT_EQ(ColliderOf(ball)->GetAttachedRigidbody(), BodyOf(ball));
    EXPECT_NEAR(BodyOf(ball)->GetVelocity().x, 2, 1e-6f);
}

TEST_F(PhysicsFixture, ConstantForcePushesItsRigidbodyEveryFixedStep)
{
    manager->SetGravity(Vector3f::zero);
    GameObject* ball = NewSphere("ball", Vector3f(0, 0, 0), 0.5f, true);
    BodyOf(ball)->SetMass(2);
    ConstantForce* force = Add<ConstantForce>(ball, ClassID_ConstantForce);
    force->m_Force = Vector3f(4, 0, 0);
    for (int i = 0; i < 10; ++i)
    {
        GetFixedBehaviourManager().Update();
        Step();
    }
    // a = F / m = 2.
    EXPECT_NEAR(BodyOf(ball)->GetVelocity().x, 2 * 10 * kStep, 1e-4f);

    // Kinematic: nothing added, nothing reported.
    BodyOf(ball)->SetIsKinematic(true);
    LogCapture log;
    GetFixedBehaviourManager().Update();
    EXPECT_TRUE(log.GetLines().empty());

    // Without a rigid body the error comes at every step; a disabled component is not called.
    GameObject* lonely = NewGameObject("lonely");
    ConstantForce* orphan = Add<ConstantForce>(lonely, ClassID_ConstantForce);
    GetFixedBehaviourManager().Update();
    GetFixedBehaviourManager().Update();
    int errors = 0;
    for (const std::string& line : log.Take())
        errors += line.rfind("ConstantForce requires a Rigidbody component, but non is present.", 0) == 0;
    EXPECT_EQ(errors, 2);
    orphan->SetEnabled(false);
    GetFixedBehaviourManager().Update();
    EXPECT_TRUE(log.GetLines().empty());
}

TEST_F(PhysicsFixture, ANestedBodyIsWrittenBackAfterItsParent)
{
    manager->SetGravity(Vector3f::zero);
    GameObject* parent = NewSphere("parent", Vector3f(0, 0, 0), 0.5f, true);
    GameObject* child = NewSphere("child", Vector3f(5, 0, 0), 0.5f, true);
    child->GetTransform()->SetParent(parent->GetTransform());
    BodyOf(parent)->SetVelocity(Vector3f(0, 1, 0));
    BodyOf(child)->SetVelocity(Vector3f(0, 0, 1));
    // Until it wakes again the child keeps its place in depth list 0, where it was linked in
    // front of the parent: it is written first, and the parent's write-back then carries it.
    Step(1);
    EXPECT_NEAR(child->GetTransform()->GetPosition().y, kStep, 1e-4f);
    // Woken under its parent it is in depth list 1, written after the parent: its own
    // simulated pose wins over the one inherited from the parent.
    BodyOf(child)->AwakeAfterLoad(0);
    const Vector3f start = child->GetTransform()->GetPosition();
    Step(10);
    EXPECT_NEAR(parent->GetTransform()->GetPosition().y, 11 * kStep, 1e-4f);
    Vector3f childPosition = child->GetTransform()->GetPosition();
    EXPECT_NEAR(childPosition.y, start.y, 1e-4f);
    EXPECT_NEAR(childPosition.z, start.z + 10 * kStep, 1e-4f);
}
} // namespace

namespace
{
double g_Clock = 0;
double FakeClock()
{
    return g_Clock;
}

struct InterpolationFixture : PhysicsFixture
{
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        g_Clock = 10;
        SetTimeManagerClock(&FakeClock);
        time = static_cast<TimeManager*>(Make(ClassID_TimeManager));
        time->Reset();
        time->AwakeAfterLoad(0);
        GlobalManagerTable::SetSlot(kTimeManagerSlot, time);
        time->Update();
        time->Update();
        manager->SetGravity(Vector3f::zero);
    }
    void TearDown() override
    {
        PhysicsFixture::TearDown();
        GlobalManagerTable::SetSlot(kTimeManagerSlot, nullptr);
        SetTimeManagerClock(nullptr);
    }
    // One frame as the player loop runs physics: the steps that are due, then interpolation.
    int Frame(double seconds)
    {
        g_Clock += seconds;
        time->Update();
        int steps = 0;
        while (time->StepFixedTime())
        {
            if (steps++ == 0)
                manager->ResetInterpolations();
            manager->FixedUpdate();
        }
        manager->Interpolate();
        return steps;
    }
    TimeManager* time = nullptr;
};

TEST_F(InterpolationFixture, InterpolatedBodiesTrailTheirSimulatedPoseAndExtrapolatedOnesLead)
{
    GameObject* interpolated = NewSphere("interpolated", Vector3f(0, 0, 0), 0.5f, true);
    BodyOf(interpolated)->SetInterpolation(kInterpolate);
    GameObject* extrapolated = NewSphere("extrapolated", Vector3f(0, 5, 0), 0.5f, true);
    BodyOf(extrapolated)->SetInterpolation(kExtrapolate);
    GameObject* plain = NewSphere("plain", Vector3f(0, 10, 0), 0.5f, true);
    for (GameObject* ball : {interpolated, extrapolated, plain})
        BodyOf(ball)->SetVelocity(Vector3f(1, 0, 0));
    const float fixedDelta = time->GetFixedDeltaTime();
    for (int frame = 0; frame < 10; ++frame)
        Frame(fixedDelta * 1.5);
    const float simulated = BodyOf(plain)->GetPosition().x;
    EXPECT_EQ(plain->GetTransform()->GetPosition().x, simulated);
    EXPECT_NEAR(BodyOf(interpolated)->GetPosition().x, simulated, 1e-5f);
    const float behind = simulated - interpolated->GetTransform()->GetPosition().x;
    const float ahead = extrapolated->GetTransform()->GetPosition().x - simulated;
    EXPECT_GE(behind, 0);
    EXPECT_LE(behind, fixedDelta + 1e-5f);
    EXPECT_GE(ahead, 0);
    EXPECT_LE(ahead, fixedDelta + 1e-5f);
    EXPECT_GT(behind + ahead, 1e-4f);
    // The interpolated pose stays the transform's: the body is not moved back to it.
    EXPECT_NEAR(BodyOf(interpolated)->GetPosition().x, simulated, 1e-5f);
}
} // namespace
