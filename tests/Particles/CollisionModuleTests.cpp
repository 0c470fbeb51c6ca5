// The collision module: particles against planes placed by transforms (bounce, dampen, energy
// loss, kill speed, the last particle collided in a killed one's slot), against the world
// through a ray-query stand-in (exact rays, the ray window and the plane cache), collision
// sub-emitters, recorded events, and the world ray budget shared among systems.
#include <gtest/gtest.h>

#include <cfloat>

#include "Particles/ParticleTestSupport.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Player/Settings/QualitySettings.h"

namespace
{
// Initialised before main runs, so the class is registered before the budget test makes a
// QualitySettings and casts it to the real type.
const bool g_CollisionModuleRealClasses =
    UseRealClassForTests(ClassID_QualitySettings, &RegisterClass_QualitySettings);

// One particle as Place takes it: where it stands at the end of the step, and the velocity that
// brought it there.
struct Motion
{
    Vector3f position, velocity;
};

// The world as one floor at y = 0 that every segment crossing it downwards hits.
class FloorRaycast : public IRaycast
{
  public:
    // Hits are packed at the front of the output, so hits[n] belongs to the segment named by its
    // segmentIndex and not to segment n. The return value is the number of hits; a segment that
    // misses gets no entry. The layer mask is ignored.
    size_t BatchIntersect(const RaycastBatchSegment* segments, size_t count, RaycastBatchHit* hits,
                          uint32_t layerMask, bool staticOnly) override
    {
        ++batches;
        lastStaticOnly = staticOnly;
        size_t n = 0;
        for (size_t i = 0; i < count; ++i)
        {
            // Noted before the hit test, so rays lists the misses too. The tests compare these
            // words with particle indices.
            rays.push_back(segments[i].userWord);
            const Vector3f a = segments[i].start, b = segments[i].end;
            // A segment that starts on the floor, or comes up from below, does not count as a hit.
            // What passes has a.y above b.y, so the division below never has a zero divisor.
            if (!(a.y > 0.0f && b.y <= 0.0f))
                continue;
            // The fraction of the segment above the floor: from 0.05 to −0.05 it is 0.05 / 0.1 =
            // 0.5.
            const float t = a.y / (a.y - b.y);
            hits[n].segmentIndex = int32_t(i);
            hits[n].hit.point = a + (b - a) * t;
            hits[n].hit.normal = Vector3f(0, 1, 0);
            hits[n].hit.colliderInstanceID = collider;
            hits[n].hit.bodyOrColliderInstanceID = body;
            ++n;
        }
        return n;
    }
    // Grows over all batches; a test that looks at a single update clears it first.
    std::vector<uint32_t> rays;
    int batches = 0;
    bool lastStaticOnly = false;
    int32_t collider = 0, body = 0;
};

// The ray-query slot holds the stand-in for the test's lifetime.
struct RaycastScope
{
    // The previous interface is read before the new one is set, and the destructor puts it back
    // even when an ASSERT leaves the test early. Declared after its FloorRaycast, the scope ends
    // first, so the slot never points at a destroyed floor.
    explicit RaycastScope(IRaycast* raycast) : previous(GetRaycastInterface())
    {
        SetRaycastInterface(raycast);
    }
    ~RaycastScope() { SetRaycastInterface(previous); }
    IRaycast* previous;
};
} // namespace

// Most tests here skip the full frame loop: they write the particle arrays with Place, call the
// module's Update with a start index and a time step, and read the same arrays back. That keeps
// each expected number computable by hand from one step.
class CollisionModuleTests : public ParticleFixture
{
  protected:
    // Replaces the system's particles by still-living ones of life 2 aged 0.5.
    static void Place(ParticleSystem* system, std::initializer_list<Motion> motions)
    {
        ParticleBuffer& p = system->GetParticles();
        p.Resize(motions.size());
        size_t i = 0;
        for (const Motion& m : motions)
        {
            p.position[i] = m.position;
            p.velocity[i] = m.velocity;
            // With no animated part, velocity alone describes the step that the module traces
            // back.
            p.animatedVelocity[i] = Vector3f::zero;
            p.startLifetime[i] = 2.0f;
            p.lifetime[i] = 1.5f;
            p.size[i] = 1.0f;
            p.rotation[i] = 0.0f;
            p.color[i] = ColorRGBA(255, 255, 255, 255);
            p.randomSeed[i] = uint32_t(i);
            ++i;
        }
    }

    // A system colliding with a floor plane at y = 0 (normal +y).
    ParticleSystem* OverFloorPlane(const char* name)
    {
        ParticleSystem* system = NewSystem(name);
        Vantu::GameObject* floor = NewGameObject("floor");
        CollisionModule& c = *system->m_CollisionModule;
        c.SetEnabled(true);
        // Slot 3 with the slots before it left alone: the planes in use need not start at slot 0.
        c.planes[3] = PPtr<Transform>(floor->GetTransform());
        // Turns the transform into a plane in the system's state. Tests that call Update directly
        // have no frame to do this for them, so it must follow the assignment to planes.
        c.PreparePlanes(system->GetSettings(), system->GetState());
        return system;
    }
};

TEST_F(CollisionModuleTests, PlaneCollisionsMirrorDampenAndKill)
{
    // A particle at (1, −0.05) moving (1, −1) after its step: radius 0.01 puts the contact at
    // (0.94, 0.01); the motion past it, (0.06, −0.06), is mirrored to (0.06, 0.06).
    struct Case
    {
        const char* name;
        float bounce, dampen, energyLoss, killSpeed;
        Vector3f position, velocity;
        // When false, the expected position and velocity stay empty, as the check ends with the
        // particle count.
        bool alive;
    } cases[] = {
        {"bounce 1: mirrored about the lifted plane",
         1.0f,
         0.0f,
         0.0f,
         0.0f,
         {1.0f, 0.07f, 0},
         {1, 1, 0},
         true},
        {"bounce 0: slides", 0.0f, 0.0f, 0.0f, 0.0f, {1.0f, 0.01f, 0}, {1, 0, 0}, true},
        {"bounce 2: doubles the normal part", 2.0f, 0.0f, 0.0f, 0.0f, {1.0f, 0.13f, 0}, {1, 2, 0}, true},
        {"dampen 0.5 halves the reflected motion",
         1.0f,
         0.5f,
         0.0f,
         0.0f,
         {0.97f, 0.04f, 0},
         {0.5f, 0.5f, 0},
         true},
        {"sliding slower than the kill speed dies", 0.0f, 0.0f, 0.0f, 1.5f, {}, {}, false},
        {"losing all of the start life dies once aged", 1.0f, 0.0f, 1.0f, 0.0f, {}, {}, false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        ParticleSystem* system = OverFloorPlane(k.name);
        CollisionModule& c = *system->m_CollisionModule;
        c.bounce = k.bounce;
        c.dampen = k.dampen;
        // A share of the start lifetime: a loss of 1 takes 2 from a particle with 1.5 left, which
        // kills it. With no loss the lifetime stays at 1.5, as checked at the end of the loop.
        c.energyLossOnCollision = k.energyLoss;
        // With bounce 0 only the sideways speed of 1 is left, which is below the kill speed of
        // 1.5.
        c.minKillSpeed = k.killSpeed;
        Place(system, {{{1.0f, -0.05f, 0}, {1, -1, 0}}});
        // The step is traced back from where the particle stands: (1, −0.05) less 0.1 * (1, −1) is
        // (0.9, 0.05). It touches at height 0.01 after 0.04 of the 0.1 fall, so 0.4 of the way
        // along, at x = 0.94.
        c.Update(*system, 0, 0.1f);
        const ParticleBuffer& p = system->GetParticles();
        ASSERT_EQ(p.GetCount(), k.alive ? 1u : 0u);
        // A killed particle leaves the buffer empty, so there is no element 0 to read.
        if (!k.alive)
            continue;
        EXPECT_NEAR(Magnitude(p.position[0] - k.position), 0.0f, 1e-5f);
        EXPECT_NEAR(Magnitude(p.velocity[0] - k.velocity), 0.0f, 1e-5f);
        EXPECT_EQ(p.lifetime[0], 1.5f);
    }
}

TEST_F(CollisionModuleTests, ParticlesClearOfThePlaneOrAtRestAreLeftAlone)
{
    ParticleSystem* system = OverFloorPlane("clear");
    CollisionModule& c = *system->m_CollisionModule;
    // Three ways to have no collision: a step from 0.6 to 0.5 that stays clear of the radius, a
    // particle behind the plane with no motion, and one inside the radius whose velocity has no
    // part towards the plane.
    Place(system, {{{0, 0.5f, 0}, {0, -1, 0}}, {{0, -0.2f, 0}, {0, 0, 0}}, {{2, 0.005f, 0}, {1, 0, 0}}});
    c.Update(*system, 0, 0.1f);
    const ParticleBuffer& p = system->GetParticles();
    ASSERT_EQ(p.GetCount(), 3u);
    EXPECT_EQ(p.position[0], Vector3f(0, 0.5f, 0)) << "above the radius";
    EXPECT_EQ(p.position[1], Vector3f(0, -0.2f, 0)) << "behind the plane, not moving";
    EXPECT_EQ(p.velocity[2], Vector3f(1, 0, 0)) << "moving along the plane";
    // The start index equals the particle count.
    c.Update(*system, 3, 0.1f);
    EXPECT_EQ(p.GetCount(), 3u) << "an empty range does nothing";
}

TEST_F(CollisionModuleTests, TheLastParticleMovesIntoAKilledSlotAndCollidesTheSameStep)
{
    ParticleSystem* system = OverFloorPlane("refill");
    CollisionModule& c = *system->m_CollisionModule;
    c.bounce = 0.0f;
    c.minKillSpeed = 1.5f;
    c.collisionMessages = true;
    // The first particle slides on at speed 1, below 1.5, and dies; the last one takes slot 0. It
    // slides at speed 3 and lives. A pass that moved on after the kill without looking at slot 0
    // again would leave its velocity at (3, −1).
    Place(system, {{{0, -0.05f, 0}, {1, -1, 0}}, {{5, -0.05f, 0}, {3, -1, 0}}});
    c.Update(*system, 0, 0.1f);
    const ParticleBuffer& p = system->GetParticles();
    ASSERT_EQ(p.GetCount(), 1u);
    EXPECT_NEAR(Magnitude(p.velocity[0] - Vector3f(3, 0, 0)), 0.0f, 1e-5f) << "the moved particle slid too";
    // Recording is switched on above, so the empty list comes from the kind of collision and not
    // from the setting.
    EXPECT_TRUE(p.collisionEvents.GetCurrent().empty()) << "planes have no collider to report";
}

TEST_F(CollisionModuleTests, PlanesComeFromTransformsInTheSimulationSpace)
{
    ParticleSystem* system = NewSystem();
    system->GetGameObject()->GetTransform()->SetPosition(Vector3f(1, 0, 0));
    // PreparePlanes is handed only the settings and the state, not the system's transform, so a
    // frame runs after the move and before the planes are prepared.
    Frames(system, 1, 0.02f);
    Vantu::GameObject* wall = NewGameObject("wall");
    // A quarter turn about z turns the plane's +y normal to −x.
    wall->GetTransform()->SetPosition(Vector3f(2, 5, 0));
    wall->GetTransform()->SetRotation(Quaternionf(0.0f, 0.0f, 0.70710678f, 0.70710678f));
    CollisionModule& c = *system->m_CollisionModule;
    c.planes[0] = PPtr<Transform>(); // skipped
    c.planes[4] = PPtr<Transform>(wall->GetTransform());
    ParticleSystemRuntimeState& state = system->GetState();
    for (bool local : {true, false})
    {
        SCOPED_TRACE(local ? "local simulation" : "world simulation");
        system->GetSettings().moveWithTransform = local;
        c.PreparePlanes(system->GetSettings(), state);
        // The empty slot adds nothing and slot 4 lands at index 0. The second pass still finds one
        // plane, so each call replaces the earlier list instead of adding to it.
        ASSERT_EQ(state.collisionPlanes.size(), 1u);
        const ParticleCollisionPlane& plane = state.collisionPlanes[0];
        EXPECT_NEAR(Magnitude(plane.normal - Vector3f(-1, 0, 0)), 0.0f, 1e-5f);
        // In world space P is (2, 5, 0), and −(−1 * 2) = 2. Relative to the system at x = 1, P is
        // (1, 5, 0), which gives 1. The wall's height of 5 drops out because the normal has no y
        // part.
        EXPECT_NEAR(plane.distance, local ? 1.0f : 2.0f, 1e-5f) << "−n·P with P where the wall stands";
    }
    CollisionModule::ReleasePlanes(state);
    EXPECT_TRUE(state.collisionPlanes.empty());
}

TEST_F(CollisionModuleTests, WorldCollisionCastsExactRaysAndRecordsEvents)
{
    FloorRaycast floor;
    // Two different ids, so the event check below can tell which one became the collider and which
    // one the receiver.
    floor.collider = 41;
    floor.body = 40;
    RaycastScope scope(&floor);
    ParticleSystem* system = NewSystem();
    CollisionModule& c = *system->m_CollisionModule;
    c.SetEnabled(true);
    c.type = CollisionModule::kWorld;
    c.collisionMessages = true;
    Place(system, {{{0, -0.05f, 0}, {0, -1, 0}}, {{3, 0.5f, 0}, {0, -1, 0}}});
    // More than the two particles need, so the 3 left afterwards shows that each ray is paid for,
    // the miss included.
    system->GetState().raycastBudget = 5;
    c.Update(*system, 0, 0.1f);
    EXPECT_EQ(floor.rays.size(), 2u) << "High quality casts for every particle";
    EXPECT_FALSE(floor.lastStaticOnly);
    EXPECT_EQ(system->GetState().raycastBudget, 3);
    // A reference to the live buffer, so it also shows the result of the later Place and Update.
    const ParticleBuffer& p = system->GetParticles();
    // From (0, 0.05) the step crosses the floor half way; the contact is lifted by 0.00001.
    EXPECT_NEAR(p.position[0].y, 0.05f + 0.00002f, 1e-6f);
    EXPECT_NEAR(Magnitude(p.velocity[0] - Vector3f(0, 1, 0)), 0.0f, 1e-6f);
    EXPECT_EQ(p.position[1], Vector3f(3, 0.5f, 0)) << "a step above the floor hits nothing";
    const dynamic_array<ParticleCollisionEvent>& events = p.collisionEvents.GetCurrent();
    // Both particles cast a ray, but only the one that hit leaves an event.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NEAR(events[0].intersection.y, 0.00001f, 1e-6f);
    EXPECT_EQ(events[0].velocity, Vector3f(0, -1, 0)) << "the velocity before the impact";
    EXPECT_EQ(events[0].colliderInstanceID, 41);
    EXPECT_EQ(events[0].receiverInstanceID, 40);

    // Without a ray-query module the world is empty.
    SetRaycastInterface(nullptr);
    // The first update turned the particle upwards, so it is put back on its way down. With
    // nothing to hit it keeps that velocity.
    Place(system, {{{0, -0.05f, 0}, {0, -1, 0}}});
    c.Update(*system, 0, 0.1f);
    EXPECT_EQ(p.velocity[0], Vector3f(0, -1, 0));
}

TEST_F(CollisionModuleTests, BelowHighQualityAWindowOfParticlesCastsAndTheRestReadTheCache)
{
    FloorRaycast floor;
    RaycastScope scope(&floor);
    ParticleSystem* system = NewSystem();
    CollisionModule& c = *system->m_CollisionModule;
    c.SetEnabled(true);
    c.type = CollisionModule::kWorld;
    c.quality = CollisionModule::kMedium;
    // Five particles in voxels of their own, well apart.
    auto placeApart = [&]
    {
        // The same positions in each round, so a particle that does not cast looks up the spot
        // where an earlier ray of its own struck.
        Place(system, {{{0, -0.05f, 0}, {0, -1, 0}},
                       {{10, -0.05f, 0}, {0, -1, 0}},
                       {{20, -0.05f, 0}, {0, -1, 0}},
                       {{30, -0.05f, 0}, {0, -1, 0}},
                       {{40, -0.05f, 0}, {0, -1, 0}}});
    };
    // Two rays a round over five particles: the third window is cut short at the last particle and
    // does not wrap round, and the fourth starts again at 0.
    const std::vector<std::vector<uint32_t>> windows = {{0, 1}, {2, 3}, {4}, {0, 1}};
    for (const std::vector<uint32_t>& window : windows)
    {
        placeApart();
        floor.rays.clear();
        // Update spends the budget, so each round has to set it again.
        system->GetState().raycastBudget = 2;
        c.Update(*system, 0, 0.1f);
        EXPECT_EQ(floor.rays, window);
        EXPECT_TRUE(floor.lastStaticOnly) << "the cache holds static colliders only";
    }
    // Every particle has cast once by now: all of them find their plane in the cache.
    placeApart();
    floor.rays.clear();
    // With no rays left to spend, a bounce can only come from a cached plane.
    system->GetState().raycastBudget = 0;
    c.Update(*system, 0, 0.1f);
    EXPECT_TRUE(floor.rays.empty());
    const ParticleBuffer& p = system->GetParticles();
    for (size_t i = 0; i < p.GetCount(); ++i)
        EXPECT_GT(p.velocity[i].y, 0.99f) << "particle " << i << " bounced off its cached plane";
}

TEST_F(CollisionModuleTests, LoadedSettingsAreClampedAndACollisionStartsItsSubEmitter)
{
    ParticleSystem* system = OverFloorPlane("clamped");
    CollisionModule& c = *system->m_CollisionModule;
    c.dampen = 2.0f;
    c.bounce = -1.0f;
    c.energyLossOnCollision = 3.0f;
    c.particleRadius = 0.0f;
    c.voxelSize = -2.0f;
    c.quality = 7;
    // The limits show on the reloaded copy. c keeps the values set above, and from here on only
    // its floor transform is used.
    const CollisionModule& got = *Reloaded(system)->m_CollisionModule;
    EXPECT_EQ(got.dampen, 1.0f);
    EXPECT_EQ(got.bounce, 0.0f);
    EXPECT_EQ(got.energyLossOnCollision, 1.0f);
    EXPECT_EQ(got.particleRadius, 0.01f);
    // The voxel size and the quality come back unchanged even out of range, so code that reads
    // them cannot count on loading to limit them.
    EXPECT_EQ(got.voxelSize, -2.0f) << "used as stored";
    EXPECT_EQ(got.quality, 7);
    EXPECT_EQ(got.planes[3].GetInstanceID(), c.planes[3].GetInstanceID());

    // A burst of particles falls onto the floor plane; each collision emits the child's burst.
    ParticleSystem* parent = NewSystem("parent");
    // The particles then live in world space, so their height and velocity can be compared with
    // the floor directly.
    parent->GetSettings().moveWithTransform = false;
    parent->GetGameObject()->GetTransform()->SetPosition(Vector3f(0, 0.05f, 0));
    // A quarter turn about x, which takes +z to −y.
    parent->GetGameObject()->GetTransform()->SetRotation(Quaternionf(0.70710678f, 0.0f, 0.0f, 0.70710678f));
    CollisionModule& pc = *parent->m_CollisionModule;
    pc.SetEnabled(true);
    // The floor made by OverFloorPlane is used again. No PreparePlanes call follows, as the frames
    // of the playing system see to it.
    pc.planes[0] = c.planes[3];
    ParticleSystem* child = NewSystem("child");
    child->GetSettings().moveWithTransform = false;
    Burst(child, 0, 0.0f, 4);
    parent->m_SubModule->SetEnabled(true);
    parent->m_SubModule->emitters[kSubEmitterCollision][0] = PPtr<ParticleSystem>(child);
    Burst(parent, 0, 0.0f, 2);
    parent->Play();
    // 0.2 seconds in all: the fall to the contact height takes about 0.04, and the rest is spent
    // rising, so there is no second bounce.
    Frames(parent, 10, 0.02f);
    ASSERT_EQ(parent->GetParticleCount(), 2u);
    // Turned to fly down at unit speed from 0.05 above the floor: one bounce each.
    EXPECT_NEAR(parent->GetParticles().velocity[0].y, 1.0f, 1e-5f);
    EXPECT_GT(parent->GetParticles().position[0].y, 0.0f);
    // Two collisions with a burst of 4 each. Both buffers are counted, as new particles may still
    // be waiting in the pending one.
    EXPECT_EQ(child->GetParticles().GetCount() + child->GetPendingParticles().GetCount(), 8u);
}

TEST_F(CollisionModuleTests, TheFrameRayBudgetIsSharedAndLowQualityCastsEveryFifthFrame)
{
    QualitySettings* quality = static_cast<QualitySettings*>(Make(ClassID_QualitySettings));
    quality->GetLevelsForEditing().assign(1, QualitySetting());
    quality->GetLevelsForEditing()[0].particleRaycastBudget = 256;
    quality->SetCurrentIndexForEditing(0);
    struct SlotScope
    {
        // Read when slot is constructed, before SetSlot below replaces the entry, and put back
        // when the test ends.
        GameManager* previous = GlobalManagerTable::GetSlot(kQualitySettingsSlot);
        ~SlotScope() { GlobalManagerTable::SetSlot(kQualitySettingsSlot, previous); }
    } slot;
    GlobalManagerTable::SetSlot(kQualitySettingsSlot, quality);

    auto worldSystem = [&](const char* name, size_t particles, int32_t q)
    {
        ParticleSystem* system = NewSystem(name);
        CollisionModule& c = *system->m_CollisionModule;
        c.SetEnabled(true);
        c.type = CollisionModule::kWorld;
        c.quality = q;
        // Only the number of particles matters here: nothing is simulated, so their contents are
        // never filled in.
        system->GetParticles().Resize(particles);
        system->AddToUpdateList();
        return system;
    };
    ParticleSystem* a = worldSystem("a", 300, CollisionModule::kMedium);
    ParticleSystem* b = worldSystem("b", 50, CollisionModule::kMedium);
    ParticleSystem* high = worldSystem("high", 70, CollisionModule::kHigh);
    ParticleSystem* planes = worldSystem("planes", 70, CollisionModule::kHigh);
    planes->m_CollisionModule->type = CollisionModule::kPlanes;
    ParticleSystem::ScheduleWorldCollision();
    // The two Medium systems split 256 into 128 each. b needs 50 and leaves 78, so a gets 128 + 78
    // = 206 of the 300 it could use. Those two already add up to 256, so the 70 of the High system
    // come on top of the shared budget.
    EXPECT_EQ(a->GetRaycastBudget(), 206) << "128, then what b left over";
    EXPECT_EQ(b->GetRaycastBudget(), 50);
    EXPECT_EQ(high->GetRaycastBudget(), 70) << "High quality casts for every particle";
    EXPECT_EQ(planes->GetRaycastBudget(), 0);

    // Low quality: the countdown starts at 4 and lets one frame in five through.
    a->m_CollisionModule->quality = CollisionModule::kLow;
    std::vector<int> casting;
    for (int frame = 1; frame <= 10; ++frame)
    {
        ParticleSystem::ScheduleWorldCollision();
        if (a->GetRaycastBudget() > 0)
            casting.push_back(frame);
    }
    // Four calls are held back before each one that casts. The earlier call, made while a was
    // still Medium, did not use up any of the countdown.
    EXPECT_EQ(casting, (std::vector<int>{5, 10}));
    EXPECT_EQ(b->GetRaycastBudget(), 50) << "b alone shares the budget on a's frames off";
    // ScheduleWorldCollision is static and works from a list shared by all systems, so these must
    // leave it before later tests run.
    for (ParticleSystem* s : {a, b, high, planes})
        s->RemoveFromUpdateList();
}

TEST_F(CollisionModuleTests, AFrameEndHandsTheRecordedEventsOnAndStartsAFreshList)
{
    FloorRaycast floor;
    RaycastScope scope(&floor);
    ParticleSystem* system = NewSystem();
    Vantu::GameObject* ground = NewGameObject("ground");
    // The ids belong to an object that exists, since the events are sent on below and not only
    // read back.
    floor.collider = floor.body = ground->GetTransform()->GetInstanceID();
    CollisionModule& c = *system->m_CollisionModule;
    c.SetEnabled(true);
    c.type = CollisionModule::kWorld;
    c.collisionMessages = true;
    Place(system, {{{0, -0.05f, 0}, {0, -1, 0}}, {{1, -0.05f, 0}, {0, -1, 0}}});
    c.Update(*system, 0, 0.1f);
    ParticleCollisionEvents& events = system->GetParticles().collisionEvents;
    ASSERT_EQ(events.GetCurrent().size(), 2u);
    // Names the list being recorded into. Sending switches to another one, so the index is kept
    // here to find the sent events afterwards.
    const int before = events.GetCurrentIndex();
    system->SendCollisionMessages();
    EXPECT_NE(events.GetCurrentIndex(), before);
    EXPECT_TRUE(events.GetCurrent().empty());
    EXPECT_EQ(events.GetList(before).size(), 2u) << "the list just sent is kept for a frame";
    // Recording switched off drops both lists.
    c.collisionMessages = false;
    // The bounced particles now move upwards, which the floor ignores, so this update has no new
    // hits and only the switched-off setting is at work.
    c.Update(*system, 0, 0.1f);
    EXPECT_TRUE(events.GetList(before).empty());
}
