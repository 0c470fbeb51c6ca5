// 1000 dynamic boxes settling on a floor: the engine's fixed step (the world step, the write-back
// of the awake bodies' poses into their transforms and the contact reports) against the same
// bodies stepped in a bare world of the library alone. Each iteration starts both from the same
// stacked boxes and runs the first second (50 steps of 0.02 s) of their settling.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics2D/Physics2D.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

namespace
{
// Runs the same pile of boxes through the engine's FixedUpdate and through a bare Box2D world, as
// two separate benchmarks. StartOf gives both scenes their start positions, indexed by box number.
// Each scene is built once and kept; before every iteration it is reset with the clock paused, and
// then 50 steps are timed. The comparison holds only while sizes, friction, damping, gravity and
// step length agree on both sides, so a change to one scene needs the same change in the other.
constexpr int kBoxes = 1000;
constexpr int kColumns = 40;
constexpr int kStepsPerIteration = 50;
// Reaches only the bare world's Step calls. FixedUpdate takes no step length, so the engine's own
// fixed step has to be 0.02 s as well.
constexpr float kStep = 0.02f;

// Lays the boxes out in 40 columns and 25 rows. Box 41 is column 1, row 1, at (-18.95, 1.65). The
// 1.05 spacing leaves gaps of 0.05 between unit boxes, and the lowest row starts 0.1 above the
// floor.
b2Vec2 StartOf(int i)
{
    return b2Vec2(-20.0f + 1.05f * float(i % kColumns), 0.6f + 1.05f * float(i / kColumns));
}

struct EngineScene
{
    // Entry i is the box that starts at StartOf(i), which the reset relies on. The floor is not
    // listed, as it never moves.
    std::vector<Rigidbody2D*> bodies;
};

// Builds the scene on the first call and returns the same one afterwards; a filled body list marks
// it as built.
EngineScene& GetEngineScene()
{
    static EngineScene scene;
    if (!scene.bodies.empty())
        return scene;
    InitializeEngineClasses(RegisterAllClasses);
    BuildMessageTables();
    GameManager* time =
        static_cast<GameManager*>(Object::Produce(ClassID_TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    // Both managers go into their slots before the first game object is activated.
    GlobalManagerTable::SetSlot(kTimeManagerSlot, time);
    Physics2DSettings* settings = static_cast<Physics2DSettings*>(
        Object::Produce(ClassID_Physics2DSettings, 0, kMemBaseObject, kCreateObjectDefault));
    settings->Reset();
    GlobalManagerTable::SetSlot(kPhysics2DSettingsSlot, settings);

    // Without dynamic, the object gets a collider but no Rigidbody2D, and the result is null.
    // Activation comes last, when the transform, body and collider are all in place.
    auto make = [](const b2Vec2& position, const Vector2f& size, bool dynamic) {
        GameObject* gameObject = CreateBareGameObject(kAwakeCreatedFromCode, kMemBaseObject);
        Transform* transform =
            static_cast<Transform*>(Object::Produce(ClassID_Transform, 0, kMemBaseObject, kCreateObjectDefault));
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        transform->SetPosition(Vector3f(position.x, position.y, 0));
        Rigidbody2D* rigidbody = nullptr;
        if (dynamic)
        {
            rigidbody = static_cast<Rigidbody2D*>(
                Object::Produce(ClassID_Rigidbody2D, 0, kMemBaseObject, kCreateObjectDefault));
            rigidbody->Reset();
            gameObject->AddComponentInternal(rigidbody);
        }
        BoxCollider2D* box = static_cast<BoxCollider2D*>(
            Object::Produce(ClassID_BoxCollider2D, 0, kMemBaseObject, kCreateObjectDefault));
        box->Reset();
        // Takes the full size, whereas Box2D's SetAsBox takes half extents: (1, 1) here matches
        // (0.5, 0.5) in BareScene.
        box->SetSize(size);
        gameObject->AddComponentInternal(box);
        gameObject->Activate();
        return rigidbody;
    };
    // The floor is 100 wide and 1 high, centred at y = -0.5, so its top lies at y = 0.
    make(b2Vec2(0, -0.5f), Vector2f(100, 1), false);
    for (int i = 0; i < kBoxes; ++i)
        scene.bodies.push_back(make(StartOf(i), Vector2f(1, 1), true));
    return scene;
}

void ResetEngineScene(EngineScene& scene)
{
    for (int i = 0; i < kBoxes; ++i)
    {
        Rigidbody2D* rigidbody = scene.bodies[size_t(i)];
        const b2Vec2 start = StartOf(i);
        // A transform move teleports and wakes the body, as a script's would.
        rigidbody->GetGameObject()->GetTransform()->SetPositionAndRotation(Vector3f(start.x, start.y, 0),
                                                                           Quaternionf::identity());
        // Moving a body does not clear its motion, so the velocities left from the previous
        // iteration are set to zero.
        rigidbody->SetVelocity(Vector2f(0, 0));
        rigidbody->SetAngularVelocity(0);
    }
    GetPhysics2DManager()->FixedUpdate(); // the teleports' contacts settle into exit reports
}

// The same bodies, shapes and masses in a world of the library alone.
struct BareScene
{
    // Must equal the gravity the engine's physics settings use. The world owns the bodies, and the
    // list below only points to them.
    b2World world{b2Vec2(0, -9.81f)};
    std::vector<b2Body*> bodies;

    BareScene()
    {
        // A default b2BodyDef describes a static body at the origin; the floor's offset is in its
        // shape instead.
        b2BodyDef groundDefinition;
        b2Body* ground = world.CreateBody(&groundDefinition);
        b2PolygonShape floor;
        floor.SetAsBox(50, 0.5f, b2Vec2(0, -0.5f), 0);
        b2FixtureDef floorFixture;
        floorFixture.shape = &floor;
        floorFixture.friction = 0.4f;
        ground->CreateFixture(&floorFixture);
        for (int i = 0; i < kBoxes; ++i)
        {
            b2BodyDef definition;
            definition.type = b2_dynamicBody;
            definition.position = StartOf(i);
            // Box2D's default is 0, so the damping has to be given explicitly.
            definition.angularDamping = 0.05f;
            b2Body* body = world.CreateBody(&definition);
            b2PolygonShape box;
            box.SetAsBox(0.5f, 0.5f);
            b2FixtureDef fixture;
            fixture.shape = &box;
            // On a box of area 1 this gives a mass of 1.
            fixture.density = 1.0f;
            fixture.friction = 0.4f;
            // CreateFixture copies the shape, so the local box may go out of scope.
            body->CreateFixture(&fixture);
            bodies.push_back(body);
        }
    }

    void Reset()
    {
        for (int i = 0; i < kBoxes; ++i)
        {
            b2Body* body = bodies[size_t(i)];
            body->SetTransform(StartOf(i), 0);
            body->SetLinearVelocity(b2Vec2(0, 0));
            body->SetAngularVelocity(0);
            // Setting a zero velocity does not wake a Box2D body, and a box that fell asleep in
            // the last iteration would otherwise be left out of the steps.
            body->SetAwake(true);
        }
        // One untimed step, matching the FixedUpdate at the end of ResetEngineScene, so both sides
        // start timing from the same point.
        world.Step(kStep, 8, 3);
    }
};

void BM_EngineStep(benchmark::State& state)
{
    EngineScene& scene = GetEngineScene();
    for (auto _ : state)
    {
        state.PauseTiming();
        // Paused because the reset moves 1000 bodies and runs a whole step of its own.
        ResetEngineScene(scene);
        state.ResumeTiming();
        for (int i = 0; i < kStepsPerIteration; ++i)
            GetPhysics2DManager()->FixedUpdate();
    }
    // An item is one step, not one box, so the reported rate is steps per second.
    state.SetItemsProcessed(state.iterations() * kStepsPerIteration);
}

void BM_BareWorldStep(benchmark::State& state)
{
    // Kept for the whole process, so repeated calls by the library reuse the world and Reset
    // restores it.
    static BareScene* scene = new BareScene();
    for (auto _ : state)
    {
        state.PauseTiming();
        scene->Reset();
        state.ResumeTiming();
        for (int i = 0; i < kStepsPerIteration; ++i)
            scene->world.Step(kStep, 8, 3);
    }
    state.SetItemsProcessed(state.iterations() * kStepsPerIteration);
}
} // namespace

// The two run one after the other, not interleaved, so their ratio can shift with the machine's
// load between them.
BENCHMARK(BM_BareWorldStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineStep)->Unit(benchmark::kMillisecond);
