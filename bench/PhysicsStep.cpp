// 1000 rigid boxes falling onto a ground box into a pile: 200 fixed steps of the engine's
// physics step (the kit's step, the write-back of every awake body into its transform, the
// report dispatch) against 200 steps of the kit alone on the same boxes in a scene of its own.
// Both report the time per step; the ratio is the engine's overhead (the goal is at most 1.3).
#include <benchmark/benchmark.h>

#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "Runtime/Core/Objects/ComponentAddition.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

namespace
{
constexpr int kSide = 10; // 10 x 10 x 10 boxes
constexpr int kSteps = 200;
constexpr float kStep = 0.02f;

Vector3f BoxPosition(int i)
{
    // Staggered a little, so that the pile tumbles rather than stacks.
    const int x = i % kSide, y = i / (kSide * kSide), z = (i / kSide) % kSide;
    return Vector3f(x * 1.2f + (y % 2) * 0.3f, 1 + y * 1.2f, z * 1.2f + (y % 2) * 0.3f);
}

PhysicsManager& GetManager()
{
    static PhysicsManager* manager = nullptr;
    if (!manager)
    {
        InitializeEngineClasses(RegisterAllClasses);
        CallClassPostInitializationHooks();
        BuildMessageTables();
        manager = static_cast<PhysicsManager*>(
            Object::Produce(ClassID_PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
        manager->Reset();
        GlobalManagerTable::SetSlot(kPhysicsManagerSlot, manager);
        manager->AwakeAfterLoad(0);
    }
    return *manager;
}

Vantu::GameObject* NewBox(const Vector3f& position, const Vector3f& size, bool dynamic)
{
    Vantu::GameObject* gameObject =
        dynamic ? CreateGameObject("box", "Transform", "Rigidbody", "BoxCollider", nullptr)
                : CreateGameObject("ground", "Transform", "BoxCollider", nullptr);
    gameObject->GetTransform()->SetPosition(position);
    static_cast<BoxCollider*>(gameObject->QueryComponentDerivedFrom(ClassID_BoxCollider))->SetSize(size);
    return gameObject;
}

void BM_EngineStep(benchmark::State& state)
{
    PhysicsManager& manager = GetManager();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<Vantu::GameObject*> objects;
        objects.push_back(NewBox(Vector3f(6, -0.5f, 6), Vector3f(60, 1, 60), false));
        for (int i = 0; i < kSide * kSide * kSide; ++i)
            objects.push_back(NewBox(BoxPosition(i), Vector3f(1, 1, 1), true));
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step)
            manager.FixedUpdate();
        state.PauseTiming();
        for (Vantu::GameObject* object : objects)
            DestroyGameObjectHierarchy(*object);
        state.ResumeTiming();
    }
    state.counters["us_per_step"] = benchmark::Counter(
        double(kSteps) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_KitStep(benchmark::State& state)
{
    GetManager(); // the same kit set-up (allocator, callbacks) as the engine's run
    for (auto _ : state)
    {
        state.PauseTiming();
        Kit::Scene* scene = Kit::CreateScene(Kit::Vec3{0, -9.81f, 0});
        std::vector<Kit::Actor*> actors;
        Kit::ShapeDesc ground;
        ground.kind = Kit::kShapeBox;
        ground.halfExtents = Kit::Vec3{30, 0.5f, 30};
        Kit::Actor* floor =
            Kit::CreateActor(*scene, Kit::Pose{Kit::Vec3{6, -0.5f, 6}, Kit::Quat{}}, nullptr, nullptr);
        Kit::CreateShape(*floor, ground);
        Kit::ShapeDesc box;
        box.kind = Kit::kShapeBox;
        box.halfExtents = Kit::Vec3{0.5f, 0.5f, 0.5f};
        for (int i = 0; i < kSide * kSide * kSide; ++i)
        {
            Kit::BodyDesc body;
            Kit::Actor* actor =
                Kit::CreateActor(*scene, MakePose(BoxPosition(i), Quaternionf()), &body, nullptr);
            Kit::CreateShape(*actor, box);
            Kit::UpdateMassFromShapes(*actor, 1);
            actors.push_back(actor);
        }
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step)
        {
            Kit::Simulate(*scene, kStep);
            Kit::FetchResults(*scene);
        }
        state.PauseTiming();
        Kit::ReleaseScene(scene);
        state.ResumeTiming();
    }
    state.counters["us_per_step"] = benchmark::Counter(
        double(kSteps) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_KitStep)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EngineStep)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
