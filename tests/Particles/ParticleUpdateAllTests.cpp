// The frame update of all particle systems through the time manager: preparation, the jobs
// (run where they are submitted, or on the real scheduler's workers), the finish with deferred
// sub-emitter events, removal of inactive and finished systems; culling and the rebuild on
// uncull; a shape mesh changed while the jobs run.
#include <gtest/gtest.h>

#include "Particles/ParticleTestSupport.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Rendering/Mesh/Mesh.h"

namespace
{
const bool g_RealTime = UseRealClassForTests(ClassID_TimeManager, &RegisterClass_TimeManager) &&
                        UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh);

double g_Now = 0.0;
double Clock()
{
    return g_Now;
}

class ParticleUpdateAllTests : public ParticleFixture
{
  protected:
    void SetUp() override
    {
        ParticleFixture::SetUp();
        g_Now = 0.0;
        SetTimeManagerClock(&Clock);
        time = static_cast<TimeManager*>(Make(ClassID_TimeManager));
        GlobalManagerTable::SetSlot(kTimeManagerSlot, time);
        time->Update();
        wasRunning = IsSimulationRunning();
    }
    void TearDown() override
    {
        SetSimulationRunning(wasRunning);
        ParticleFixture::TearDown();
        GlobalManagerTable::SetSlot(kTimeManagerSlot, nullptr);
        SetTimeManagerClock(nullptr);
    }
    // One pass of the player loop's particle calls.
    void Frame(double dt = 0.02)
    {
        g_Now += dt;
        time->Update();
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }

    TimeManager* time = nullptr;
    bool wasRunning = false;
};
} // namespace

TEST_F(ParticleUpdateAllTests, ListedSystemsAreSimulatedAndInactiveOnesDropped)
{
    ParticleSystem* a = NewSystem("a");
    ParticleSystem* b = NewSystem("b");
    for (ParticleSystem* s : {a, b})
    {
        s->m_EmissionModule.rate.SetScalar(50.0f);
        s->Play();
    }
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_GT(a->GetParticleCount(), 5u);
    EXPECT_GT(b->GetParticleCount(), 5u);
    EXPECT_FALSE(ParticleSystem::AreJobsPending());
    a->GetGameObject()->Deactivate(Vantu::kNormalDeactivate);
    const size_t before = b->GetParticleCount();
    Frame();
    EXPECT_EQ(a->GetListIndex(), -1);
    EXPECT_GT(b->GetParticleCount(), before) << "the system moved into the freed slot is still prepared";
}

TEST_F(ParticleUpdateAllTests, DeferredDeathEventsReachTheSubEmitterAtTheFinish)
{
    ParticleSystem* parent = NewSystem("parent");
    parent->m_InitialModule.startLifetime.SetScalar(0.1f);
    Burst(parent, 0, 0.0f, 3);
    ParticleSystem* child = NewSystem("child");
    child->GetSettings().moveWithTransform = false;
    Burst(child, 0, 0.0f, 4);
    child->m_InitialModule.startLifetime.SetScalar(5.0f);
    parent->m_SubModule->SetEnabled(true);
    parent->m_SubModule->emitters[kSubEmitterDeath][0] = PPtr<ParticleSystem>(child);
    parent->Play();
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(parent->GetParticleCount(), 0u);
    EXPECT_EQ(child->GetParticleCount(), 12u);
    EXPECT_TRUE(child->GetState().isSubEmitter);
    EXPECT_TRUE(child->GetState().stopEmitting) << "it emits only what its parent hands over";
}

// A system simulated at once while the frame's jobs are out (a prewarmed system that starts
// playing in a late update) hands its births straight to its sub-emitter's pending particles;
// those run the sub-emitter's own Sub module for their first part-step, so its birth sub-emitter
// is fed as well.
TEST_F(ParticleUpdateAllTests, PendingParticlesOfASubEmitterFeedItsOwnBirthSubEmitter)
{
    ParticleSystem* parent = NewSystem("parent");
    parent->m_EmissionModule.rate.SetScalar(50.0f);
    ParticleSystem* middle = NewSystem("middle");
    middle->m_EmissionModule.rate.SetScalar(100.0f);
    ParticleSystem* last = NewSystem("last");
    last->m_EmissionModule.rate.SetScalar(10000.0f);
    // Only the first moments of a middle particle's life feed the last system.
    last->GetSettings().looping = false;
    last->GetSettings().lengthInSec = 0.005f;
    parent->m_SubModule->SetEnabled(true);
    parent->m_SubModule->emitters[kSubEmitterBirth][0] = PPtr<ParticleSystem>(middle);
    middle->m_SubModule->SetEnabled(true);
    middle->m_SubModule->emitters[kSubEmitterBirth][0] = PPtr<ParticleSystem>(last);
    // The middle system is in this frame's update, emitting nothing of its own.
    middle->Play();
    middle->GetState().stopEmitting = true;

    g_Now += 0.02;
    time->Update();
    ParticleSystem::BeginUpdateAll();
    parent->Simulate(0.1f, false);
    const size_t pending = middle->GetPendingParticles().GetCount();
    ParticleSystem::EndUpdateAll();
    EXPECT_GT(pending, 0u) << "the parent's births wait in the middle system's pending buffer";
    EXPECT_GT(last->GetParticleCount() + last->GetPendingParticles().GetCount(), 0u)
        << "the pending particles' births reached the last system";
}

TEST_F(ParticleUpdateAllTests, ACulledSystemIsRebuiltWhenVisibleAgain)
{
    SetSimulationRunning(true);
    ParticleSystem* system = NewSystem();
    system->m_InitialModule.startLifetime.SetScalar(2.0f);
    system->m_InitialModule.startSpeed.SetScalar(1.0f);
    system->m_EmissionModule.rate.SetScalar(10.13f);
    system->Play();
    ASSERT_TRUE(system->CanUseClosedForm());
    for (int i = 0; i < 50; ++i)
        Frame();
    system->Cull();
    EXPECT_TRUE(system->GetState().culled);
    EXPECT_EQ(system->GetParticleCount(), 0u);
    EXPECT_EQ(system->GetListIndex(), -1);
    for (int i = 0; i < 500; ++i)
        Frame();
    system->Uncull();
    EXPECT_FALSE(system->GetState().culled);
    EXPECT_TRUE(system->IsPlaying());
    EXPECT_GE(system->GetListIndex(), 0);
    EXPECT_NEAR(float(system->GetParticleCount()), 20.0f, 1.5f);
    const ParticleBuffer& p = system->GetParticles();
    for (size_t i = 0; i < p.GetCount(); ++i)
    {
        const float age = p.startLifetime[i] - p.lifetime[i];
        EXPECT_GE(age, 0.0f);
        EXPECT_LE(age, 2.0f);
        EXPECT_NEAR(p.position[i].z, age, 1e-3f) << "spread along the emission direction";
    }
    // A system that was stopping stays stopped and empty.
    ParticleSystem* stopping = NewSystem("stopping");
    stopping->m_EmissionModule.rate.SetScalar(10.0f);
    stopping->Play();
    Frame();
    stopping->GetState().stopEmitting = true;
    stopping->Cull();
    stopping->Uncull();
    EXPECT_EQ(stopping->GetParticleCount(), 0u);
    EXPECT_FALSE(stopping->IsPlaying());
}

TEST_F(ParticleUpdateAllTests, AShapeMeshChangedWhileTheJobsRunWaitsForThemFirst)
{
    ASSERT_EQ(GetJobScheduler(), nullptr);
    CreateJobScheduler();
    struct Workers
    {
        ~Workers() { DestroyJobScheduler(); }
    } workers;
    ASSERT_GT(GetJobScheduler()->GetWorkerCount(), 0) << "the jobs run beside the main thread";

    // Two meshes' worth of vertices, at x = 10 and at x = 20 with more vertices, so that the
    // cache is made anew in other memory at every change.
    auto vertices = [](float x, int count)
    {
        std::vector<Vector3f> v;
        for (int i = 0; i < count; ++i)
            v.emplace_back(x + float(i) / float(count), float(i % 3), 0.0f);
        return v;
    };
    const std::vector<Vector3f> near = vertices(10, 3), far = vertices(20, 300);
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->SetVertices(near.data(), uint32_t(near.size()));
    const uint32_t triangle[3] = {0, 1, 2};
    mesh->SetTriangles(triangle, 3, 0, kMeshTopologyTriangles, 0);

    ParticleSystem* system = NewSystem("mesh shape");
    ShapeModule& shape = system->m_ShapeModule;
    shape.SetEnabled(true);
    shape.type = ShapeModule::kMesh;
    shape.placementMode = ShapeModule::kVertex;
    shape.m_Mesh = PPtr<Mesh>(mesh);
    system->AwakeAfterLoad(1);
    // Thousands of particles per frame, each living less than a frame: what is alive at the end
    // of a frame was all born in that frame's job.
    system->m_InitialModule.maxNumParticles = 100000;
    system->m_InitialModule.startSpeed.SetScalar(0.0f);
    system->m_InitialModule.startLifetime.SetScalar(0.015f);
    system->m_EmissionModule.rate.SetScalar(500000.0f);
    system->Play();

    for (int frame = 0; frame < 6; ++frame)
    {
        SCOPED_TRACE(frame);
        const std::vector<Vector3f>& before = frame % 2 ? far : near;
        const std::vector<Vector3f>& after = frame % 2 ? near : far;
        g_Now += 0.02;
        time->Update();
        ParticleSystem::BeginUpdateAll();
        ASSERT_TRUE(ParticleSystem::AreJobsPending());
        mesh->SetVertices(after.data(), uint32_t(after.size()));
        EXPECT_FALSE(ParticleSystem::AreJobsPending()) << "the mesh's message finished the jobs first";
        ParticleSystem::EndUpdateAll();
        EXPECT_EQ(shape.GetMeshVertices().size(), after.size());
        // The frame's job sampled the mesh as it was before the change, and only that.
        const ParticleBuffer& p = system->GetParticles();
        ASSERT_GT(p.GetCount(), 1000u);
        for (size_t i = 0; i < p.GetCount(); ++i)
            ASSERT_TRUE(p.position[i].x >= before[0].x && p.position[i].x < before[0].x + 1.0f)
                << i << ": " << p.position[i].x;
    }
    Object::Delete(mesh);
}
