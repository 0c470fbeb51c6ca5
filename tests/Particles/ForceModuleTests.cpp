// The force module: force × step added to the velocity in the simulation space, the curve
// forms each loop reads, fixed and per-step random factors, the closed form and its bounds.
#include <gtest/gtest.h>

#include <functional>

#include "Particles/ParticleTestSupport.h"

namespace
{
MinMaxCurve Constant(float v)
{
    MinMaxCurve c;
    c.SetScalar(v);
    return c;
}

// Both slopes are equal, so the curve passes through the key without a kink. Line relies on this
// to stay straight.
Keyframe Key(float time, float value, float slope)
{
    Keyframe k(time, value);
    k.inSlope = k.outSlope = slope;
    return k;
}

// Giving both end keys the slope to − from over a unit of time turns the cubic segment into a
// straight line, so expected values can be read off by proportion: Line(0, 4) is 2 at 0.5, and
// Line(2, 0) is 1.
AnimationCurve Line(float from, float to)
{
    AnimationCurve c;
    c.AddKey(Key(0.0f, from, to - from));
    c.AddKey(Key(1.0f, to, to - from));
    return c;
}

// An omitted min curve arrives without keys, and the default min curve is then left alone. The
// scalar of 1 keeps the values as drawn, so a test can compare against the keys directly.
MinMaxCurve Curves(int16_t state, const AnimationCurve& max, const AnimationCurve& min = AnimationCurve())
{
    MinMaxCurve c;
    c.GetMaxCurve() = max;
    if (min.GetKeyCount())
        c.GetMinCurve() = min;
    c.SetState(state);
    c.SetScalar(1.0f);
    return c;
}

// Still particles of life 2 at age 1 (normalized age 0.5), seeds 1, 2, …
ParticleBuffer Still(size_t n)
{
    ParticleBuffer p;
    p.Resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        // Starting from zero makes the velocity after an update equal to exactly what the force
        // added.
        p.position[i] = p.velocity[i] = p.animatedVelocity[i] = Vector3f::zero;
        p.startLifetime[i] = 2.0f;
        // This is the life that remains, not the age: (2 − 1) / 2 gives the normalized age 0.5.
        // Force updates don't age the particle, so repeated steps read the curves at the same
        // place.
        p.lifetime[i] = 1.0f;
        p.randomSeed[i] = uint32_t(i + 1);
    }
    return p;
}

// Recomputes the three factors expected for a particle with this seed. The draws are taken in the
// order x, y, z from a generator seeded with the offset sum; another order would pair factors with
// the wrong axes.
void Randoms(uint32_t seed, float r[3])
{
    XorShift128 g;
    g.Seed(seed + kForceRandomOffset);
    for (int a = 0; a < 3; ++a)
        r[a] = XorShift128::ToUnit(g.Next());
}
} // namespace

class ForceModuleTests : public ParticleFixture
{
};

TEST_F(ForceModuleTests, TheForceIsAddedOverTheStepInTheSimulationSpace)
{
    ParticleSystemRuntimeState state;
    // A quarter turn about y: local +x is world -z.
    state.localToWorld.SetTR(Vector3f::zero, Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    // The case of a world force on a local system needs the inverse, so it has to follow the
    // rotation set above.
    state.localToWorld.InvertAffine(state.worldToLocal);
    struct Case
    {
        const char* name;
        bool defaults, worldSimulation, worldForce;
        Vector3f want;
    } cases[] = {
        {"the defaults: (1, 1, 1)", true, false, false, Vector3f(1, 1, 1)},
        {"world force, world system: unturned", false, true, true, Vector3f(1, 0, 0)},
        {"local force, local system: unturned", false, false, false, Vector3f(1, 0, 0)},
        {"local force, world system: along the emitter's x", false, true, false, Vector3f(0, 0, -1)},
        {"world force, local system: world x is local z", false, false, true, Vector3f(0, 0, 1)},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        ForceModule force;
        if (!k.defaults)
        {
            // Only y and z are cleared. The default x of 1 stays, which leaves a unit push along x
            // whose turning is easy to see.
            force.y = Constant(0.0f);
            force.z = Constant(0.0f);
        }
        force.inWorldSpace = k.worldForce;
        ParticleSystemMainSettings settings;
        settings.moveWithTransform = !k.worldSimulation;
        ParticleBuffer p = Still(2);
        force.Update(settings, state, p, 0, 2, 0.5f);
        // The range starts at 1, so only particle 1 gets the second step: a unit force gives
        // particle 0 a speed of 0.5 and particle 1 a speed of 1. This also shows that particles
        // before the range are left alone.
        force.Update(settings, state, p, 1, 2, 0.5f);
        EXPECT_NEAR(Magnitude(p.velocity[0] - k.want * 0.5f), 0.0f, 1e-5f);
        EXPECT_NEAR(Magnitude(p.velocity[1] - k.want), 0.0f, 1e-5f) << "two steps";
        // The module changes velocity only; moving the particle is left to whoever integrates the
        // velocity.
        EXPECT_EQ(p.position[1], Vector3f::zero);
    }
}

TEST_F(ForceModuleTests, EachLoopReadsTheFormsItsStatesCallFor)
{
    // At the age 0.5 used here, these read 2, 1 and 3.
    const AnimationCurve up = Line(0, 4), down = Line(2, 0), flat = Line(3, 3);
    ParticleSystemMainSettings settings;
    ParticleSystemRuntimeState state;
    const ParticleBuffer start = Still(3);
    for (int c = 0; c < 4; ++c)
    {
        ForceModule force;
        const char* names[] = {"random between curves on all axes: blended", "mixed states: max curves only",
                               "one axis without forms: the curves", "all constants"};
        SCOPED_TRACE(names[c]);
        std::function<Vector3f(const float r[3])> want;
        if (c == 0)
        {
            // All three axes share one state, so each blends with its own factor: a factor of 0.25
            // gives 0.75 · 1 + 0.25 · 2 = 1.25.
            force.x = force.y = force.z = Curves(MinMaxCurve::kRandomBetweenCurves, up, down);
            // At age 0.5 the max line is 2, the min line 1.
            want = [](const float r[3]) {
                return Vector3f((1 - r[0]) * 1 + r[0] * 2, (1 - r[1]) * 1 + r[1] * 2,
                                (1 - r[2]) * 1 + r[2] * 2);
            };
        }
        else if (c == 1)
        {
            // The min curve of x has no effect here: since y and z are in another state, x is
            // expected at 2, its max curve, whatever the factor.
            force.x = Curves(MinMaxCurve::kRandomBetweenCurves, up, down);
            force.y = force.z = Curves(MinMaxCurve::kCurve, flat);
            want = [](const float*) { return Vector3f(2, 3, 3); };
        }
        else if (c == 2)
        {
            // Four keys: no two-segment form, so every axis reads its curves.
            AnimationCurve steps = Line(0, 4);
            // Both extra keys lie on the line from 0 to 4, so the value at 0.5 is still 2 and only
            // the key count changes.
            steps.AddKey(Key(0.25f, 1.0f, 4.0f));
            steps.AddKey(Key(0.75f, 3.0f, 4.0f));
            force.x = Curves(MinMaxCurve::kRandomBetweenCurves, steps, down);
            force.y = Curves(MinMaxCurve::kCurve, flat);
            force.z = Constant(-1.0f);
            // Unlike the mixed case above, x is blended again although the states differ, because
            // reading the curves themselves honours the state of each axis.
            want = [](const float r[3]) { return Vector3f(r[0] * 2 + (1 - r[0]) * 1, 3, -1); };
        }
        else
        {
            force.x = Constant(2.0f);
            force.y = Constant(-1.0f);
            force.z = Constant(0.5f);
            want = [](const float*) { return Vector3f(2, -1, 0.5f); };
        }
        ParticleBuffer p = start;
        force.Update(settings, state, p, 0, 3, 1.0f);
        // A second step with the same seeds must add the same amount. Factors redrawn per step
        // would break the doubled expectation below.
        force.Update(settings, state, p, 0, 3, 1.0f);
        for (size_t i = 0; i < 3; ++i)
        {
            float r[3];
            Randoms(p.randomSeed[i], r);
            EXPECT_NEAR(Magnitude(p.velocity[i] - want(r) * 2.0f), 0.0f, 1e-4f)
                << "particle " << i << ": the same factors in both steps";
        }
    }
}

TEST_F(ForceModuleTests, PerStepRandomFactorsRunOnAcrossParticlesAndSteps)
{
    ForceModule force;
    force.randomizePerFrame = true;
    force.x = force.y = force.z = Curves(MinMaxCurve::kRandomBetweenCurves, Line(0, 4), Line(2, 0));
    ParticleSystemMainSettings settings;
    ParticleSystemRuntimeState state;
    XorShift128 g;
    // The expected draws come from a generator seeded with 0, the sequence a fresh module is
    // expected to start on.
    g.Seed(0);
    ParticleBuffer p = Still(2);
    // With equal seeds, factors tied to the seed would give both particles the same velocity, so a
    // difference can only come from the running sequence.
    p.randomSeed[1] = p.randomSeed[0];
    Vector3f want[2];
    // The nesting mirrors the order of consumption: step, then particle, then axis. The first step
    // takes draws 1 to 6 and the second 7 to 12, so a module that restarted its sequence on each
    // update would fail.
    for (int step = 0; step < 2; ++step)
        for (int i = 0; i < 2; ++i)
            for (int a = 0; a < 3; ++a)
            {
                const float r = XorShift128::ToUnit(g.Next());
                want[i][a] += (1 - r) * 1 + r * 2;
            }
    force.Update(settings, state, p, 0, 2, 1.0f);
    force.Update(settings, state, p, 0, 2, 1.0f);
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(Magnitude(p.velocity[i] - want[i]), 0.0f, 1e-4f);
    EXPECT_NE(p.velocity[0], p.velocity[1]) << "equal seeds, different draws";
}

TEST_F(ForceModuleTests, TheClosedFormIntegratesTheForceAndTheBoundsHoldIt)
{
    ForceModule force;
    force.x = Constant(2.0f);
    force.y = Curves(MinMaxCurve::kCurve, Line(0, 1));
    force.z = Constant(-1.0f);
    ParticleSystemMainSettings settings;
    ParticleSystemRuntimeState state;
    ParticleBuffer p = Still(1);
    // One call yields the state at the particle's current age, without stepping. For x, with force
    // 2, the velocity is 2 · 2 · 0.5 = 2 and the offset 4 · 2 · 0.125 = 1.
    force.UpdateProcedural(settings, state, p);
    // Life 2 at normalized age 0.5: Δv = L·∫f, Δp = L²·∬f; the line s integrates to s²/2 and s³/6.
    EXPECT_NEAR(p.velocity[0].x, 2.0f * 2.0f * 0.5f, 1e-5f);
    EXPECT_NEAR(p.position[0].x, 4.0f * 2.0f * 0.125f, 1e-5f);
    EXPECT_NEAR(p.velocity[0].y, 2.0f * 0.125f, 1e-5f);
    EXPECT_NEAR(p.position[0].y, 4.0f * 0.125f / 6.0f, 1e-5f);
    EXPECT_NEAR(p.position[0].z, -4.0f * 0.125f, 1e-5f);
    // A constant step-by-step force over the same time lands close to the closed form.
    ParticleBuffer stepped = Still(1);
    // Stepping has to begin at birth, with the full life remaining; 1000 steps of 0.001 then reach
    // the age of 1 that the closed form was asked for.
    stepped.lifetime[0] = 2.0f;
    const float dt = 0.001f;
    for (int k = 0; k < 1000; ++k)
    {
        force.Update(settings, state, stepped, 0, 1, dt);
        // Ageing inside the loop lets the y curve rise as it is read. Moving after the push
        // overshoots slightly, x ending near 1.001 instead of 1, which the tolerance of 0.01
        // covers.
        stepped.lifetime[0] -= dt;
        stepped.position[0] += stepped.velocity[0] * dt;
    }
    EXPECT_NEAR(stepped.position[0].x, p.position[0].x, 0.01f);
    EXPECT_NEAR(stepped.position[0].y, p.position[0].y, 0.01f);

    Vector3f lo, hi;
    force.CalculateProceduralBounds(lo, hi, Matrix4x4f(), 3.0f);
    // Zero belongs to the box because a particle starts with no offset, so a positive force sets
    // only the upper end and a negative one only the lower.
    EXPECT_NEAR(lo.x, 0.0f, 1e-4f);
    EXPECT_NEAR(hi.x, 9.0f, 1e-4f) << "L² · 2 · ½";
    EXPECT_NEAR(hi.y, 9.0f / 6.0f, 1e-3f);
    EXPECT_NEAR(lo.z, -4.5f, 1e-4f);
    EXPECT_NEAR(hi.z, 0.0f, 1e-4f);

    // Given in world space, the box is taken into the emitter's space: an emitter turned 90
    // degrees about y (its x axis along world -z) and moved to (5, 0, 0).
    force.inWorldSpace = true;
    Matrix4x4f emitter;
    // Only the entries that differ from the identity are written; the y axis keeps its own.
    emitter.Get(0, 0) = 0.0f, emitter.Get(2, 0) = -1.0f;
    emitter.Get(0, 2) = 1.0f, emitter.Get(2, 2) = 0.0f;
    emitter.Get(0, 3) = 5.0f;
    force.CalculateProceduralBounds(lo, hi, emitter, 3.0f);
    EXPECT_NEAR(lo.x, 0.0f, 1e-4f);
    // Local x is world −z, so the world range −4.5 .. 0 becomes 0 .. 4.5.
    EXPECT_NEAR(hi.x, 4.5f, 1e-4f);
    EXPECT_NEAR(lo.y, 0.0f, 1e-4f);
    EXPECT_NEAR(hi.y, 1.5f, 1e-3f);
    // Local z is world x less the emitter's 5, so 0 .. 9 becomes −5 .. 4.
    EXPECT_NEAR(lo.z, -5.0f, 1e-4f);
    EXPECT_NEAR(hi.z, 4.0f, 1e-4f);
}

TEST_F(ForceModuleTests, ASystemWithAForceFallsTheWayItPushes)
{
    ParticleSystem* system = NewSystem();
    // Without a start speed, the force is the only source of motion.
    system->m_InitialModule.startSpeed.SetScalar(0.0f);
    ForceModule& force = *system->m_ForceModule;
    force.SetEnabled(true);
    force.x = Constant(0.0f);
    force.y = Constant(-10.0f);
    force.z = Constant(0.0f);
    Burst(system, 0, 0.0f, 3);
    system->Play();
    Frames(system, 10, 0.02f);
    const ParticleBuffer& p = system->GetParticles();
    ASSERT_EQ(p.GetCount(), 3u);
    // Born at the end of the first frame, then nine steps of 0.02 s: −0.2 each, and the
    // positions integrate the velocity after each step.
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(p.velocity[i].y, -1.8f, 1e-4f);
        // The sum 1 + 2 + … + 9 = 45 counts steps of 0.2 · 0.02 = 0.004. Moving before the push
        // would give 36 instead, so this pins the order within a frame.
        EXPECT_NEAR(p.position[i].y, -0.004f * 45.0f, 1e-4f);
    }
}
