// The particle system component: stored settings and their repair, emission over time and in
// bursts, the start delay, the end of a non-looping cycle, the particle limit, restarts with a
// fixed seed, simulation with restart (delay, over, precision), prewarm, the closed form
// against stepping, sub-emitters and the render-time pass.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iomanip>

#include "LogCapture.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Particles/ParticleTestSupport.h"
#include "Runtime/Particles/ParticleRenderArrays.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"

namespace
{
class ParticleSystemTests : public ParticleFixture
{
};
} // namespace

TEST_F(ParticleSystemTests, StoredSettingsAreRepairedAfterReading)
{
    struct Case
    {
        float length, delay, speed, life, size;
        float wantLength, wantDelay, wantSpeed, wantLife, wantSize;
    } cases[] = {
        {0.0f, -1.0f, -2.0f, 0.01f, -1.0f, 0.1f, 0.0f, 0.0f, 0.05f, 0.0f},
        {1e9f, 3.0f, 2.0f, 1e9f, 2.0f, 100000.0f, 3.0f, 2.0f, 100000.0f, 2.0f},
        // The speed is only raised to at least 0, never lowered.
        {5.0f, 0.0f, 150.0f, 3.0f, 2.0f, 5.0f, 0.0f, 150.0f, 3.0f, 2.0f},
        {5.0f, 0.0f, 3e38f, 3.0f, 2.0f, 5.0f, 0.0f, 3e38f, 3.0f, 2.0f},
        {5.0f, 0.0f, NAN, 3.0f, 2.0f, 5.0f, 0.0f, 0.0f, 3.0f, 2.0f},
    };
    for (const Case& k : cases)
    {
        ParticleSystem* system = NewSystem();
        system->GetSettings().lengthInSec = k.length;
        system->GetSettings().startDelay = k.delay;
        system->GetSettings().speed = k.speed;
        system->m_InitialModule.startLifetime.SetScalar(k.life);
        system->m_InitialModule.startSize.SetScalar(k.size);
        system->m_EmissionModule.burstCount = 9;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBuffer(*system, bytes, kNoTransferFlags);
        ParticleSystem* copy = NewSystem("copy");
        ReadObjectFromBuffer(*copy, bytes, kNoTransferFlags);
        EXPECT_FLOAT_EQ(copy->GetSettings().lengthInSec, k.wantLength);
        EXPECT_FLOAT_EQ(copy->GetSettings().startDelay, k.wantDelay);
        EXPECT_FLOAT_EQ(copy->GetSettings().speed, k.wantSpeed);
        EXPECT_FLOAT_EQ(copy->m_InitialModule.startLifetime.GetScalar(), k.wantLife);
        EXPECT_FLOAT_EQ(copy->m_InitialModule.startSize.GetScalar(), k.wantSize);
        EXPECT_EQ(copy->m_EmissionModule.burstCount, 4) << "four burst slots exist";
        EXPECT_EQ(copy->GetSettings().randomSeed, 7u);
    }
}

// Hostile stored values are cut to the engine's limits when read, each with a warning naming the
// setting, so that no frame hangs on them and no buffer grows for them.
TEST_F(ParticleSystemTests, StoredValuesBeyondTheEngineLimitsAreCutWithAWarning)
{
    struct Case
    {
        const char* setting;
        std::function<void(ParticleSystem*)> set;
        std::function<float(ParticleSystem*)> get;
        float want;
    };
    auto startSpeed = [](float v)
    { return [v](ParticleSystem* p) { p->m_InitialModule.startSpeed.SetScalar(v); }; };
    auto getStartSpeed = [](ParticleSystem* p) { return p->m_InitialModule.startSpeed.GetScalar(); };
    auto startSize = [](float v)
    { return [v](ParticleSystem* p) { p->m_InitialModule.startSize.SetScalar(v); }; };
    auto getStartSize = [](ParticleSystem* p) { return p->m_InitialModule.startSize.GetScalar(); };
    const float inf = INFINITY;
    const Case cases[] = {
        {"startSpeed 3e+38", startSpeed(3e38f), getStartSpeed, 100000.0f},
        {"startSpeed -inf", startSpeed(-inf), getStartSpeed, -100000.0f},
        {"startSpeed nan", startSpeed(NAN), getStartSpeed, 0.0f},
        {"startSize inf", startSize(inf), getStartSize, 100000.0f},
        {"maxNumParticles 2147483647",
         [](ParticleSystem* p) { p->m_InitialModule.maxNumParticles = 2147483647; },
         [](ParticleSystem* p) { return float(p->m_InitialModule.maxNumParticles); }, 100000.0f},
    };
    for (const Case& c : cases)
    {
        ParticleSystem* system = NewSystem("hostile");
        c.set(system);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        {
            LogCapture quiet;
            WriteObjectToBuffer(*system, bytes, kNoTransferFlags);
        }
        LogCapture log;
        ParticleSystem* copy = NewSystem("hostile copy");
        ReadObjectFromBuffer(*copy, bytes, kNoTransferFlags);
        EXPECT_FLOAT_EQ(c.get(copy), c.want) << c.setting;
        const std::vector<std::string> lines = log.Messages();
        ASSERT_EQ(lines.size(), 1u) << c.setting;
        EXPECT_EQ(lines[0].rfind(std::string("Particle system 'hostile': ") + c.setting +
                                     " is beyond the engine's limit",
                                 0),
                  0u)
            << lines[0];
    }
    // Values within the limits are read without a word; the speed has no limit of its own.
    LogCapture log;
    ParticleSystem* fine = NewSystem("fine");
    fine->GetSettings().speed = 1e9f;
    fine->m_InitialModule.maxNumParticles = 100000;
    EXPECT_FLOAT_EQ(Reloaded(fine)->GetSettings().speed, 1e9f);
    EXPECT_TRUE(log.Messages().empty());
}

// Any speed, and long frames, still advance a bounded number of steps: the time beyond them is
// dropped with one warning per system.
TEST_F(ParticleSystemTests, AnUpdateAdvancesABoundedNumberOfSteps)
{
    for (float speed : {1e6f, 1e9f, 3e38f})
    {
        LogCapture log;
        ParticleSystem* system = NewSystem("fast");
        system->GetSettings().lengthInSec = 0.3f;
        system->GetSettings().speed = speed;
        system->Play();
        Frames(system, 2, 0.02f);
        // Each step of 0.03 s is a tenth of a cycle.
        const int cycles = (ParticleSystem::kMaxStepsPerUpdate + 1) / 10 + 1;
        EXPECT_LE(system->GetState().loopCount, 2 * cycles) << speed;
        EXPECT_GT(system->GetState().loopCount, 0) << speed;
        EXPECT_LT(system->GetState().accumulatedTime, 0.03f) << speed;
        const std::vector<std::string> lines = log.Messages();
        ASSERT_EQ(lines.size(), 1u) << speed;
        EXPECT_EQ(lines[0].rfind("Particle system 'fast' would need ", 0), 0u) << lines[0];
    }
}

// However fast a system emits and however short its particles live, one update spawns at most
// the engine's particle limit.
TEST_F(ParticleSystemTests, AnUpdateSpawnsAtMostTheParticleLimit)
{
    ParticleSystem* system = NewSystem();
    system->m_InitialModule.maxNumParticles = ParticleSystem::kMaxParticles;
    system->m_InitialModule.startLifetime.SetScalar(0.05f);
    system->m_EmissionModule.rate.SetScalar(1e9f);
    system->Play();
    // Ten steps; the particles of one step are dead two steps later.
    Frames(system, 1, 0.3f);
    EXPECT_EQ(system->GetState().spawnedThisUpdate, ParticleSystem::kMaxParticles);
    EXPECT_LE(system->GetParticleCount(), size_t(ParticleSystem::kMaxParticles));
}

TEST_F(ParticleSystemTests, RateAndBurstsEmitOverTime)
{
    ParticleSystem* rate = NewSystem();
    rate->m_EmissionModule.rate.SetScalar(10.0f);
    rate->Play();
    Frames(rate, 50, 0.02f);
    EXPECT_NEAR(float(rate->GetParticleCount()), 10.0f, 1.0f);
    // Particles start at the emitter's origin moving along its forward axis at the start speed.
    const ParticleBuffer& p = rate->GetParticles();
    EXPECT_FLOAT_EQ(p.velocity[0].z, 1.0f);
    EXPECT_NEAR(p.position[0].x, 0.0f, 1e-6f);

    ParticleSystem* burst = NewSystem("burst");
    Burst(burst, 0, 0.51f, 3);
    burst->Play();
    Frames(burst, 25, 0.02f);
    EXPECT_EQ(burst->GetParticleCount(), 0u);
    Frames(burst, 1, 0.02f);
    EXPECT_EQ(burst->GetParticleCount(), 3u) << "the step whose range holds the burst time";
}

TEST_F(ParticleSystemTests, PlayingAPlayingSystemStartsItsCycleAgain)
{
    // A burst at the start of the cycle fires again when a script plays the system while it is
    // still in its cycle.
    ParticleSystem* burst = NewSystem("again");
    Burst(burst, 0, 0.0f, 3);
    burst->Play();
    Frames(burst, 10, 0.02f);
    EXPECT_EQ(burst->GetParticleCount(), 3u);
    burst->Play();
    Frames(burst, 2, 0.02f);
    EXPECT_EQ(burst->GetParticleCount(), 6u) << "the opening burst fired again";
}

TEST_F(ParticleSystemTests, WrappedStepCountsBothEndsOfTheCycle)
{
    EmissionModule e;
    e.rate.SetScalar(10.0f);
    e.burstCount = 3;
    e.burstTimes[0] = 0.0f;
    e.burstTimes[1] = 4.99f;
    e.burstTimes[2] = 5.0f;
    e.burstCounts[0] = e.burstCounts[1] = e.burstCounts[2] = 100;
    EmissionAccumulator accumulator;
    int count, spread;
    e.ComputeEmitCount(accumulator, Vector3f(), 4.95f, 0.05f, 0.1f, 5.0f, count, spread);
    EXPECT_EQ(spread, 1);
    EXPECT_EQ(count, 301);
    // A negative rate gives nothing and leaves the remainder alone.
    e.rate.SetScalar(-5.0f);
    e.burstCount = 0;
    accumulator.remainder = 0.25f;
    e.ComputeEmitCount(accumulator, Vector3f(), 1.0f, 1.1f, 0.1f, 5.0f, count, spread);
    EXPECT_EQ(count, 0);
    EXPECT_FLOAT_EQ(accumulator.remainder, 0.25f);
}

TEST_F(ParticleSystemTests, FramesAreSplitIntoStepsAndShortFramesDoNothing)
{
    ParticleSystem* system = NewSystem();
    system->m_EmissionModule.rate.SetScalar(100.0f);
    system->Play();
    Frames(system, 1, 0.00005f);
    EXPECT_EQ(system->GetParticleCount(), 0u);
    EXPECT_FLOAT_EQ(ParticleSystem::ComputeTimeStep(false, 0.1f), 0.025f);
    Frames(system, 1, 0.1f);
    EXPECT_EQ(system->GetParticleCount(), 10u);
    // Two particles of one step are born at different moments within it.
    const std::vector<float> lifetimes = SortedLifetimes(system);
    EXPECT_NE(lifetimes[8], lifetimes[9]);
    system->GetSettings().speed = 0.0f;
    Frames(system, 5, 0.1f);
    EXPECT_EQ(system->GetParticleCount(), 10u) << "speed 0 freezes the system";
}

TEST_F(ParticleSystemTests, StartDelayIsPaidFromScaledTime)
{
    ParticleSystem* system = NewSystem();
    system->GetSettings().startDelay = 1.0f;
    system->m_EmissionModule.rate.SetScalar(100.0f);
    system->Play();
    Frames(system, 2, 0.4f);
    EXPECT_EQ(system->GetParticleCount(), 0u);
    Frames(system, 1, 0.4f);
    // The 0.2 s left after the delay (a step of 0.4 / 14 may fit six or seven times).
    EXPECT_NEAR(float(system->GetParticleCount()), 18.5f, 2.0f);
}

TEST_F(ParticleSystemTests, NonLoopingSystemStopsEmittingThenLeavesTheList)
{
    ParticleSystem* system = NewSystem();
    system->GetSettings().looping = false;
    system->GetSettings().lengthInSec = 2.0f;
    system->m_InitialModule.startLifetime.SetScalar(1.0f);
    system->m_EmissionModule.rate.SetScalar(10.0f);
    system->Play();
    EXPECT_GE(system->GetListIndex(), 0);
    Frames(system, 102, 0.02f);
    EXPECT_TRUE(system->GetState().stopEmitting);
    const size_t left = system->GetParticleCount();
    EXPECT_GT(left, 0u);
    Frames(system, 60, 0.02f);
    EXPECT_EQ(system->GetParticleCount(), 0u);
    ParticleSystem::EndUpdateAll();
    EXPECT_FALSE(system->IsPlaying());
    EXPECT_EQ(system->GetListIndex(), -1);
}

TEST_F(ParticleSystemTests, TheParticleLimitCutsABurst)
{
    ParticleSystem* system = NewSystem();
    system->m_InitialModule.maxNumParticles = 10;
    Burst(system, 0, 0.0f, 30);
    system->Play();
    Frames(system, 1, 0.02f);
    EXPECT_EQ(system->GetParticleCount(), 10u);
}

TEST_F(ParticleSystemTests, AFixedSeedRepeatsAfterRestartAndAutomaticSeedsDiffer)
{
    auto first = [&](ParticleSystem* system) {
        system->m_InitialModule.startLifetime.SetState(MinMaxCurve::kRandomBetweenConstants);
        system->m_InitialModule.startLifetime.GetMinCurve().AddKey(Keyframe(0.5f, 0));
        system->m_InitialModule.startLifetime.GetMaxCurve().AddKey(Keyframe(0.5f, 1));
        Burst(system, 0, 0.0f, 1);
        system->Simulate(0.05f, true);
        return system->GetParticles().randomSeed[0];
    };
    ParticleSystem* fixed = NewSystem();
    const uint32_t a = first(fixed);
    EXPECT_EQ(first(fixed), a);
    ParticleSystem* one = NewSystem("one");
    ParticleSystem* two = NewSystem("two");
    one->GetSettings().randomSeed = two->GetSettings().randomSeed = 0;
    EXPECT_NE(first(one), first(two));
}

TEST_F(ParticleSystemTests, SimulateWithRestart)
{
    LogCapture log;
    // Over before the time asked for: nothing simulated, left cleared and stopped.
    ParticleSystem* over = NewSystem();
    over->GetSettings().looping = false;
    over->m_InitialModule.startLifetime.SetScalar(3.0f);
    over->m_EmissionModule.rate.SetScalar(10.0f);
    over->Simulate(10.0f, true);
    EXPECT_EQ(over->GetParticleCount(), 0u);
    EXPECT_FALSE(over->IsPlaying());
    // The delay absorbs the time.
    ParticleSystem* delayed = NewSystem("delayed");
    delayed->GetSettings().startDelay = 2.0f;
    delayed->m_EmissionModule.rate.SetScalar(10.0f);
    delayed->Simulate(1.5f, true);
    EXPECT_EQ(delayed->GetParticleCount(), 0u);
    EXPECT_FLOAT_EQ(delayed->GetState().delayRemaining, 0.5f);
    EXPECT_EQ(int(log.GetLines().size()), 0);
    // A fixed step no longer changes a time of that size.
    ParticleSystem* huge = NewSystem("huge");
    huge->m_EmissionModule.rate.SetScalar(10.0f);
    huge->Simulate(1000000.0f, true);
    EXPECT_EQ(int(log.GetLines().size()), 1);
    EXPECT_NE(log.Text().find("Precision issue while prewarming particle system"), std::string::npos);
    EXPECT_EQ(huge->GetParticleCount(), 0u);
}

// A start delay is not applied to a prewarm: the prewarm is not spent waiting for it.
TEST_F(ParticleSystemTests, PrewarmShowsTheLastLifeOfACycle)
{
    for (float delay : {0.0f, 2.0f})
    {
        ParticleSystem* system = NewSystem();
        system->GetSettings().prewarm = true;
        system->GetSettings().startDelay = delay;
        system->m_InitialModule.startLifetime.SetScalar(3.0f);
        system->m_EmissionModule.rate.SetScalar(10.0f);
        system->Play();
        EXPECT_NEAR(float(system->GetParticleCount()), 30.0f, 1.0f) << delay;
        EXPECT_EQ(system->GetState().cycleTime, 0.0f) << delay;
        EXPECT_EQ(system->GetState().delayRemaining, 0.0f) << delay;
        EXPECT_TRUE(system->IsPlaying()) << delay;
        const std::vector<float> lifetimes = SortedLifetimes(system);
        ASSERT_FALSE(lifetimes.empty()) << delay;
        EXPECT_LT(lifetimes.front(), 0.15f) << delay;
        EXPECT_GT(lifetimes.back(), 2.85f) << delay;
    }
}

// A prewarm whose lifetime is so long that a cycle no longer moves the start ends with the
// precision error instead of catching up for ever.
TEST_F(ParticleSystemTests, APrewarmTooLongForItsCycleStopsWithThePrecisionError)
{
    LogCapture log;
    ParticleSystem* system = NewSystem();
    system->GetSettings().prewarm = true;
    system->GetSettings().lengthInSec = 0.1f;
    system->m_InitialModule.startLifetime.SetScalar(3.0e6f);
    system->m_EmissionModule.rate.SetScalar(10.0f);
    system->Play();
    EXPECT_NE(log.Text().find("Precision issue while prewarming particle system"), std::string::npos);
    EXPECT_EQ(system->GetParticleCount(), 0u);
}

// The prewarm's emission walk yields only the emission phase (the accumulator's remainder), so
// past the steps of one update it walks only the last of them and carries a constant rate's
// remainder over the rest in closed form: it lands within one step's emission of the full walk.
TEST_F(ParticleSystemTests, ALongPrewarmWalksTheEmissionPhaseInBoundedSteps)
{
    TimeManager* time = GetTimeManager();
    const float f = time ? time->GetFixedDeltaTime() : 0.02f;
    const float rate = 1.01f; // 50 s skipped carry half a particle
    const float D = 5.0f, L = f * float(ParticleSystem::kMaxStepsPerUpdate) + 50.0f;
    ParticleSystem* system = NewSystem();
    system->GetSettings().prewarm = true;
    system->GetSettings().lengthInSec = D;
    system->m_InitialModule.startLifetime.SetScalar(L);
    system->m_EmissionModule.rate.SetScalar(rate);
    float d = 0.0f;
    ASSERT_TRUE(system->ComputeSimulationStart(0.0f, d));
    // The full walk, step by step from the start a whole number of cycles before.
    float s = -L;
    while (s < 0.0f)
        s += D;
    EmissionAccumulator full;
    int count, spread;
    for (float x = s; x + 1e-4f < L + s; x += f)
        system->m_EmissionModule.ComputeEmitCount(full, Vector3f::zero, std::fmod(x, D), std::fmod(x + f, D),
                                                  f, D, count, spread);
    const float want = 1.0f - full.remainder + 1e-4f; // the walk started before time 0
    const float got = system->GetState().emissionAccumulator.remainder;
    const float apart = std::fabs(got - want);
    EXPECT_LT(std::min(apart, 1.0f - apart), 2.0f * rate * f) << got << " against " << want;

    // A chain of two lives of 100000 s at the fixed step is ten million steps of that walk: the
    // bounded walk still lands its phase inside one emission.
    ParticleSystem* top = NewSystem("top");
    ParticleSystem* below = NewSystem("below");
    for (ParticleSystem* p : {top, below})
        p->m_InitialModule.startLifetime.SetScalar(100000.0f);
    top->GetSettings().prewarm = true;
    top->m_SubModule->SetEnabled(true);
    top->m_SubModule->emitters[kSubEmitterBirth][0] = PPtr<ParticleSystem>(below);
    ASSERT_TRUE(top->ComputeSimulationStart(0.0f, d));
    EXPECT_NEAR(d, 200000.0f, 1.0f);
    const float remainder = top->GetState().emissionAccumulator.remainder;
    EXPECT_TRUE(remainder >= 1e-4f && remainder <= 1.0f + 1e-4f) << remainder;
}

TEST_F(ParticleSystemTests, ClosedFormMatchesSteppingFrameByFrame)
{
    auto make = [&](const char* name) {
        ParticleSystem* system = NewSystem(name);
        // Births and deaths off the step grid, so that float rounding moves none across a step.
        system->m_InitialModule.startLifetime.SetScalar(2.05f);
        system->m_InitialModule.startSpeed.SetScalar(3.0f);
        system->m_EmissionModule.rate.SetScalar(7.13f);
        return system;
    };
    ParticleSystem* stepped = make("stepped");
    stepped->Play();
    Frames(stepped, 500, 0.02f); // 10 s with the fixed step of the closed form
    ParticleSystem* closed = make("closed");
    ASSERT_TRUE(closed->ComputeClosedFormSupport());
    closed->Simulate(10.0f, true);
    EXPECT_FALSE(closed->GetState().closedFormRecords.empty()) << "the closed form was used";
    const std::vector<float> a = SortedLifetimes(stepped), b = SortedLifetimes(closed);
    ASSERT_NEAR(float(a.size()), float(b.size()), 1.0f);
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i + 1 < n; ++i)
        EXPECT_NEAR(a[i + (a.size() > n)], b[i + (b.size() > n)], 0.021f) << i;
    // Spread along the emission direction: distance = speed × age.
    const ParticleBuffer& p = closed->GetParticles();
    for (size_t i = 0; i < p.GetCount(); ++i)
        EXPECT_NEAR(p.position[i].z, 3.0f * (p.startLifetime[i] - p.lifetime[i]), 1e-3f);
}

TEST_F(ParticleSystemTests, ClosedFormSupportDependsOnTheSettings)
{
    ParticleSystem* system = NewSystem();
    EXPECT_TRUE(system->ComputeClosedFormSupport());
    system->m_InitialModule.startLifetime.SetState(MinMaxCurve::kRandomBetweenConstants);
    EXPECT_FALSE(system->ComputeClosedFormSupport());
    system->m_InitialModule.startLifetime.SetState(MinMaxCurve::kConstant);
    system->GetSettings().moveWithTransform = false;
    EXPECT_FALSE(system->ComputeClosedFormSupport());
    system->GetSettings().moveWithTransform = true;
    system->m_CollisionModule->SetEnabled(true);
    EXPECT_FALSE(system->ComputeClosedFormSupport());
    system->m_CollisionModule->SetEnabled(false);

    // Curves of more than eight polynomial segments, and a force drawn afresh every step, have no
    // exact closed form: each of them keeps the system simulated.
    MinMaxCurve tenKeys;
    for (int k = 0; k < 10; ++k)
        tenKeys.GetMaxCurve().AddKey(Keyframe(float(k) / 9.0f, float(k % 2)));
    tenKeys.SetState(MinMaxCurve::kCurve);
    struct Case
    {
        const char* what;
        std::function<void(ParticleSystem&)> set;
    } cases[] = {
        {"velocity x of ten keys", [&](ParticleSystem& p) { p.m_VelocityModule->x = tenKeys; }},
        {"velocity z of ten keys", [&](ParticleSystem& p) { p.m_VelocityModule->z = tenKeys; }},
        {"rotation of ten keys", [&](ParticleSystem& p) { p.m_RotationModule->curve = tenKeys; }},
        {"force y of ten keys", [&](ParticleSystem& p) { p.m_ForceModule->y = tenKeys; }},
        {"force random per step", [&](ParticleSystem& p) { p.m_ForceModule->randomizePerFrame = true; }},
    };
    for (const Case& k : cases)
    {
        ParticleSystem* s = NewSystem(k.what);
        s->m_VelocityModule->SetEnabled(true);
        s->m_RotationModule->SetEnabled(true);
        s->m_ForceModule->SetEnabled(true);
        EXPECT_TRUE(s->ComputeClosedFormSupport()) << k.what << ": default curves";
        k.set(*s);
        EXPECT_FALSE(s->ComputeClosedFormSupport()) << k.what;
        s->m_VelocityModule->SetEnabled(false);
        s->m_RotationModule->SetEnabled(false);
        s->m_ForceModule->SetEnabled(false);
        EXPECT_TRUE(s->ComputeClosedFormSupport()) << k.what << ": the module is off";
    }
}

TEST_F(ParticleSystemTests, BoundsMarginCoversTheSizeModules)
{
    // One particle of start size 1 at rest at the origin: the margin is 0.71 times each enabled
    // size module's largest factor.
    struct Case
    {
        float size, bySpeed; // 0: module off
        float margin;
    } cases[] = {
        {0, 0, 0.71f},
        {10, 0, 7.1f},
        {0, 3, 2.13f},
        {10, 3, 21.3f},
    };
    for (const Case& k : cases)
    {
        ParticleSystem* system = NewSystem();
        system->m_InitialModule.startSpeed.SetScalar(0.0f);
        system->m_InitialModule.startSize.SetScalar(1.0f);
        system->GetSettings().moveWithTransform = false; // keeps the bounds from the particles
        if (k.size > 0)
        {
            system->m_SizeModule->SetEnabled(true);
            system->m_SizeModule->curve.SetState(MinMaxCurve::kConstant);
            system->m_SizeModule->curve.SetScalar(k.size);
        }
        if (k.bySpeed > 0)
        {
            system->m_SizeBySpeedModule->SetEnabled(true);
            system->m_SizeBySpeedModule->curve.SetState(MinMaxCurve::kConstant);
            system->m_SizeBySpeedModule->curve.SetScalar(k.bySpeed);
        }
        Burst(system, 0, 0.0f, 1);
        system->Play();
        Frames(system, 1, 0.02f);
        ASSERT_EQ(system->GetParticleCount(), 1u);
        EXPECT_NEAR(system->GetState().boundsMax.x, k.margin, 1e-4f) << k.size << " " << k.bySpeed;
        EXPECT_NEAR(system->GetState().boundsMin.y, -k.margin, 1e-4f) << k.size << " " << k.bySpeed;
    }
}

TEST_F(ParticleSystemTests, DeathSubEmitterEmitsItsBurstWhereParticlesDie)
{
    ParticleSystem* parent = NewSystem("parent");
    parent->m_InitialModule.startLifetime.SetScalar(0.1f);
    parent->GetSettings().moveWithTransform = false;
    Burst(parent, 0, 0.0f, 2);
    ParticleSystem* child = NewSystem("child");
    child->GetSettings().moveWithTransform = false;
    child->m_EmissionModule.rate.SetScalar(100.0f);
    Burst(child, 0, 0.0f, 10);
    parent->m_SubModule->SetEnabled(true);
    parent->m_SubModule->emitters[kSubEmitterDeath][0] = PPtr<ParticleSystem>(child);
    parent->Play();
    Frames(parent, 10, 0.02f);
    EXPECT_EQ(parent->GetParticleCount(), 0u);
    EXPECT_TRUE(child->IsPlaying()) << "the first particles start a stopped sub-emitter";
    EXPECT_EQ(child->GetParticles().GetCount() + child->GetPendingParticles().GetCount(), 20u);
    // A particle dying at rest spawns with the identity orientation at its position.
    const ParticleBuffer& p = child->GetPendingParticles().GetCount() ? child->GetPendingParticles() : child->GetParticles();
    EXPECT_NEAR(p.velocity[0].z, 1.0f, 1e-5f);
}

TEST_F(ParticleSystemTests, SubEmitterCycleIsCutAndReportedOnce)
{
    LogCapture log;
    ParticleSystem* a = NewSystem("a");
    ParticleSystem* b = NewSystem("b");
    for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}})
    {
        from->m_SubModule->SetEnabled(true);
        from->m_SubModule->emitters[kSubEmitterDeath][0] = PPtr<ParticleSystem>(to);
        from->m_InitialModule.startLifetime.SetScalar(2.0f);
    }
    float d = 0.0f;
    ASSERT_TRUE(a->ComputeSimulationStart(100.0f, d));
    EXPECT_NEAR(d, 4.0f, 0.03f) << "a's life plus b's, and no further round";
    ASSERT_TRUE(a->ComputeSimulationStart(100.0f, d));
    EXPECT_EQ(int(log.GetLines().size()), 1);
}

TEST_F(ParticleSystemTests, SharedSubEmittersAreWalkedOnceEach)
{
    // A ladder of 31 systems where every slot of one names the next: 6^30 chains, one longest
    // life (every life 1).
    LogCapture log;
    std::vector<ParticleSystem*> ladder;
    for (int i = 0; i <= 30; ++i)
    {
        ladder.push_back(NewSystem("rung"));
        ladder.back()->m_InitialModule.startLifetime.SetScalar(1.0f);
    }
    for (int i = 0; i < 30; ++i)
    {
        ladder[i]->m_SubModule->SetEnabled(true);
        for (int kind = 0; kind < kSubEmitterKindCount; ++kind)
            for (PPtr<ParticleSystem>& slot : ladder[i]->m_SubModule->emitters[kind])
                slot = PPtr<ParticleSystem>(ladder[i + 1]);
    }
    float d = 0.0f;
    ASSERT_TRUE(ladder[0]->ComputeSimulationStart(1000.0f, d));
    EXPECT_NEAR(d, 31.0f, 0.03f);
    EXPECT_TRUE(log.GetLines().empty()) << "no cycle";
}

TEST_F(ParticleSystemTests, ChainLivesAddUpFromTheTopInChainOrder)
{
    // a -> b -> c with lives 0.1, 0.1, 0.7: (0.1 + 0.1) + 0.7 and 0.1 + (0.1 + 0.7) differ in
    // the last bit. And a diamond, a -> {b, c} -> e, whose shared e must be reached through the
    // longer of its two parents (b is walked first).
    struct Case
    {
        const char* name;
        std::vector<float> lives;
        std::vector<std::pair<int, int>> subs;
        std::vector<float> longest; // the lives of the longest chain, from the top
    };
    const Case cases[] = {
        {"chain", {0.1f, 0.1f, 0.7f}, {{0, 1}, {1, 2}}, {0.1f, 0.1f, 0.7f}},
        {"diamond", {0.3f, 0.1f, 0.7f, 0.9f}, {{0, 1}, {0, 2}, {1, 3}, {2, 3}}, {0.3f, 0.7f, 0.9f}},
    };
    for (const Case& c : cases)
    {
        std::vector<ParticleSystem*> systems;
        for (float life : c.lives)
        {
            systems.push_back(NewSystem(c.name));
            systems.back()->m_InitialModule.startLifetime.SetScalar(life);
        }
        int slot[8] = {};
        for (auto [from, to] : c.subs)
        {
            systems[from]->m_SubModule->SetEnabled(true);
            systems[from]->m_SubModule->emitters[kSubEmitterBirth][slot[from]++] =
                PPtr<ParticleSystem>(systems[to]);
        }
        float expected = 0.0f;
        for (float life : c.longest)
            expected = expected + life;
        TimeManager* time = GetTimeManager();
        expected = expected + std::fmod(1000.0f, time ? time->GetFixedDeltaTime() : 0.02f);
        float d = 0.0f;
        ASSERT_TRUE(systems[0]->ComputeSimulationStart(1000.0f, d)) << c.name;
        EXPECT_EQ(d, expected) << c.name << ": " << std::setprecision(9) << d << " against " << expected;
    }
}

TEST_F(ParticleSystemTests, RenderPassCopiesColourAndSize)
{
    ParticleSystem* system = NewSystem();
    system->m_InitialModule.startSize.SetScalar(0.25f);
    system->m_InitialModule.startColor.maxColor = ColorRGBA(10, 20, 30, 40);
    Burst(system, 0, 0.0f, 3);
    system->Play();
    Frames(system, 1, 0.02f);
    ParticleRenderArrays arrays;
    ASSERT_TRUE(arrays.Allocate(3, false));
    system->ApplyRenderModules(system->GetParticles(), arrays, 0, 3);
    EXPECT_FLOAT_EQ(arrays.size[2], 0.25f);
    EXPECT_EQ(arrays.color[1].b, 30);
}

TEST_F(ParticleSystemTests, ResetAddsARendererWithoutMaterial)
{
    ParticleSystem* system = NewSystem();
    system->Reset();
    auto* renderer = static_cast<ParticleSystemRenderer*>(
        system->GetGameObject()->QueryComponentByExactClassID(ClassID_ParticleSystemRenderer));
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_TRUE(renderer->GetMaterialPPtr(0).IsNull());
}

TEST_F(ParticleSystemTests, AwakeModesZeroAndSixteenDoNotPlay)
{
    for (int mode : {0, 16})
    {
        ParticleSystem* system = NewSystem();
        system->GetSettings().playOnAwake = true;
        system->AwakeAfterLoad(mode);
        EXPECT_FALSE(system->IsPlaying()) << mode;
    }
}

TEST_F(ParticleSystemTests, GravityPullsByTheModifier)
{
    SetParticleGravityQuery([](Vector3f& g) {
        g = Vector3f(0, -10, 0);
        return true;
    });
    ParticleSystem* system = NewSystem();
    system->m_InitialModule.gravityModifier = 0.5f;
    system->m_InitialModule.startSpeed.SetScalar(0.0f);
    Burst(system, 0, 0.0f, 1);
    system->Play();
    Frames(system, 51, 0.02f);
    SetParticleGravityQuery(nullptr);
    ASSERT_EQ(system->GetParticleCount(), 1u);
    EXPECT_NEAR(system->GetParticles().velocity[0].y, -5.0f, 0.01f);
    EXPECT_NEAR(system->GetParticles().position[0].y, -2.5f, 0.06f);
}

TEST_F(ParticleSystemTests, RecordsOrientTheSubEmitterAlongTheParticle)
{
    struct Case
    {
        Vector3f velocity, wantDirection;
    } cases[] = {{Vector3f(3, 0, 0), Vector3f(1, 0, 0)}, {Vector3f(0, 0, 0), Vector3f(0, 0, 1)}};
    for (const Case& k : cases)
    {
        ParticleSystem* child = NewSystem("child");
        child->GetSettings().moveWithTransform = false;
        child->m_InitialModule.startSpeed.SetScalar(2.0f);
        SubEmitterRecord record;
        record.position = Vector3f(4, 5, 6);
        record.velocity = k.velocity;
        record.count = 1;
        ParticleSystem::EmitFromRecord(*child, record, false);
        ASSERT_EQ(child->GetParticleCount(), 1u);
        const ParticleBuffer& p = child->GetParticles();
        EXPECT_NEAR(Magnitude(p.velocity[0] - k.wantDirection * 2.0f), 0.0f, 1e-5f);
        EXPECT_NEAR(Magnitude(p.position[0] - Vector3f(4, 5, 6)), 0.0f, 1e-5f);
    }
    // A sub-emitter that moves with its transform receives positions in its own space.
    ParticleSystem* local = NewSystem("local");
    local->GetGameObject()->GetTransform()->SetPosition(Vector3f(1, 0, 0));
    local->UpdateNow(0.02f, false, false, 0);
    SubEmitterRecord record;
    record.position = Vector3f(4, 0, 0);
    record.count = 1;
    ParticleSystem::EmitFromRecord(*local, record, false);
    EXPECT_NEAR(local->GetParticles().position[0].x, 3.0f, 1e-5f);
}

// A renderer's tree: the root and, through child game objects with or without systems, the
// systems below it, leaving out a child with a renderer of its own and everything below it.
TEST_F(ParticleSystemTests, TheRenderersTreeServicesWalkTheSystemsItDraws)
{
    ParticleSystem* root = NewSystem("root", true);
    Transform* top = root->GetGameObject()->GetTransform();
    ParticleSystem* a = NewSystem("a", false, top);
    ParticleSystem* g = NewSystem("g", false, a->GetGameObject()->GetTransform());
    ParticleSystem* b = NewSystem("b", true, top);
    ParticleSystem* h = NewSystem("h", false, b->GetGameObject()->GetTransform());
    Vantu::GameObject* plain = NewGameObject("plain", top);
    ParticleSystem* k = NewSystem("k", false, plain->GetTransform());
    const struct
    {
        ParticleSystem* system;
        size_t count;
        float min, max; // the x range of its bounds, in world space unless it moves with its transform
        bool local;
    } members[] = {
        {root, 1, 9, 11, false}, {a, 2, 10, 14, false},  {g, 4, 10, 10, false},
        {b, 8, 50, 60, false},   {h, 16, 50, 60, false}, {k, 32, -3, -2, true},
    };
    root->GetGameObject()->GetTransform()->SetPosition(Vector3f(10, 0, 0));
    for (const auto& m : members)
    {
        m.system->GetParticles().Resize(m.count);
        m.system->GetSettings().moveWithTransform = m.local;
        m.system->GetState().boundsMin = Vector3f(m.min, 0, 0);
        m.system->GetState().boundsMax = Vector3f(m.max, 0, 0);
    }

    const struct
    {
        ParticleSystem* system;
        bool isRoot;
        size_t added;
    } counts[] = {{root, true, 1 + 2 + 4 + 32}, {b, false, 0}, {b, true, 8 + 16}, {a, false, 2 + 4}};
    for (const auto& c : counts)
    {
        size_t total = 100;
        CountRenderedParticles(total, *c.system, c.isRoot);
        EXPECT_EQ(total, 100 + c.added) << c.system->GetGameObject()->GetName() << " " << c.isRoot;
    }

    // The root's box replaces what the box held; in the frame of the root at x = 10 the
    // world-space members move by -10, the local-space one stays.
    MinMaxAABB box(Vector3f(-50, -50, -50), Vector3f(50, 50, 50));
    CombineParticleBounds(*root, box, true);
    EXPECT_FLOAT_EQ(box.m_Min.x, -3.0f);
    EXPECT_FLOAT_EQ(box.m_Max.x, 4.0f);
    EXPECT_FLOAT_EQ(box.m_Min.y, 0.0f);
    // A member's boxes are merged into the box, in the frame of the renderer that draws it.
    box = MinMaxAABB(Vector3f(100, 0, 0), Vector3f(101, 0, 0));
    CombineParticleBounds(*a, box, false);
    EXPECT_FLOAT_EQ(box.m_Min.x, 0.0f);
    EXPECT_FLOAT_EQ(box.m_Max.x, 101.0f);

    RequireAxisOfRotation(*b, false);
    EXPECT_FALSE(b->GetParticles().HasAxisOfRotation()) << "drawn by its own renderer";
    RequireAxisOfRotation(*root, true);
    for (ParticleSystem* s : {root, a, g, k})
    {
        EXPECT_TRUE(s->GetParticles().HasAxisOfRotation()) << s->GetGameObject()->GetName();
        EXPECT_TRUE(s->GetPendingParticles().HasAxisOfRotation()) << s->GetGameObject()->GetName();
    }
    EXPECT_FALSE(h->GetParticles().HasAxisOfRotation());
}

// A mesh-drawing renderer's system gives its whole tree the axis of rotation before it updates.
TEST_F(ParticleSystemTests, AMeshRenderersSystemGivesItsTreeTheAxisBeforeItsUpdate)
{
    ParticleSystem* root = NewSystem("root", true);
    ParticleSystem* child = NewSystem("child", false, root->GetGameObject()->GetTransform());
    static_cast<ParticleSystemRenderer*>(
        root->GetGameObject()->QueryComponentByExactClassID(ClassID_ParticleSystemRenderer))
        ->m_RenderMode = kParticleMeshInstance;
    Frames(root, 1, 0.02f);
    EXPECT_TRUE(root->GetParticles().HasAxisOfRotation());
    EXPECT_TRUE(child->GetParticles().HasAxisOfRotation());
    EXPECT_TRUE(child->GetPendingParticles().HasAxisOfRotation());
}
