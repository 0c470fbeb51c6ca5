// The limit-velocity module: the speed pulled towards its limit by the dampen share each step,
// per-axis limits in the emitter's space or the world's, and the correction of loaded settings.
#include <gtest/gtest.h>

#include "Particles/ParticleTestSupport.h"

namespace
{
MinMaxCurve LimitVelocityModuleConstant(float v)
{
    MinMaxCurve c;
    c.SetScalar(v);
    return c;
}

// The two velocities are passed separately because the limit applies to their sum while only the
// first may be rewritten.
ParticleBuffer OneParticle(const Vector3f& velocity, const Vector3f& animated)
{
    ParticleBuffer p;
    p.Resize(1);
    p.velocity[0] = velocity;
    p.animatedVelocity[0] = animated;
    p.startLifetime[0] = 2.0f;
    p.lifetime[0] = 1.0f;
    p.randomSeed[0] = 5;
    return p;
}
} // namespace

class LimitVelocityModuleTests : public ParticleFixture
{
};

TEST_F(LimitVelocityModuleTests, TheSpeedApproachesItsLimitByTheDampenShareEachStep)
{
    struct Case
    {
        const char* name;
        Vector3f velocity, animated;
        // A step leaves limit + (speed − limit) · (1 − dampen): from 10 with limit 4 and dampen
        // 0.5 that is 7, then 5.5, then 4.75. A speed under the limit is not raised.
        float limit, dampen;
        std::vector<float> speeds; // after each step
    } cases[] = {
        {"half the excess each step", Vector3f(0, 10, 0), Vector3f::zero, 4.0f, 0.5f, {7.0f, 5.5f, 4.75f}},
        {"dampen 1 clamps at once", Vector3f(6, 0, 8), Vector3f::zero, 4.0f, 1.0f, {4.0f, 4.0f}},
        {"dampen 0 keeps the speed", Vector3f(6, 0, 8), Vector3f::zero, 4.0f, 0.0f, {10.0f}},
        {"slower than the limit", Vector3f(1, 2, 2), Vector3f::zero, 4.0f, 1.0f, {3.0f}},
        {"the animated velocity counts", Vector3f(0, 0, 6), Vector3f(0, 0, 4), 4.0f, 1.0f, {4.0f}},
    };
    ParticleSystemMainSettings settings;
    ParticleSystemRuntimeState state;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        ClampVelocityModule clamp;
        clamp.magnitude = LimitVelocityModuleConstant(k.limit);
        clamp.dampen = k.dampen;
        ParticleBuffer p = OneParticle(k.velocity, k.animated);
        // Taken from the sum before any step, since the limiter may shorten that vector but not
        // turn it.
        const Vector3f direction = Normalize(k.velocity + k.animated);
        for (float want : k.speeds)
        {
            clamp.Update(settings, state, p, 0, 1);
            const Vector3f total = p.velocity[0] + p.animatedVelocity[0];
            EXPECT_NEAR(Magnitude(total), want, 1e-4f);
            EXPECT_NEAR(Magnitude(total - direction * want), 0.0f, 1e-4f) << "direction kept";
        }
        // The stored velocity absorbs the whole correction. With 6 stored and 4 animated, a limit
        // of 4 leaves 0 stored and 4 animated.
        EXPECT_EQ(p.animatedVelocity[0], k.animated) << "only the stored velocity changes";
    }
    // A particle that barely moves stops: its total velocity becomes exactly zero.
    ClampVelocityModule clamp;
    // Dampen 0 rules out the ordinary pull towards the limit, so the change below can only come
    // from the handling of tiny speeds.
    clamp.dampen = 0.0f;
    ParticleBuffer p = OneParticle(Vector3f(0.000001f, 1, 0), Vector3f(0, -1, 0));
    clamp.Update(settings, state, p, 0, 1);
    // The sum was (0.000001, 0, 0). The stored velocity becomes the exact opposite of the animated
    // one, dropping the small x, hence the exact comparison.
    EXPECT_EQ(p.velocity[0], Vector3f(0, 1, 0));
}

TEST_F(LimitVelocityModuleTests, PerAxisLimitsKeepTheSignAndTurnWithTheEmitter)
{
    ClampVelocityModule clamp;
    clamp.separateAxis = true;
    clamp.x = LimitVelocityModuleConstant(2.0f);
    // Limits far above the test speeds leave y and z free, so a clamped component shows which
    // direction was taken as x.
    clamp.y = LimitVelocityModuleConstant(100.0f);
    clamp.z = LimitVelocityModuleConstant(100.0f);
    ParticleSystemMainSettings settings;
    ParticleSystemRuntimeState state;
    // A quarter turn about y: local +x is world -z, local +z is world +x.
    state.localToWorld.SetTR(Vector3f(3, 0, 0), Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    state.localToWorld.InvertAffine(state.worldToLocal);
    struct Case
    {
        const char* name;
        bool worldSimulation, worldLimits;
        Vector3f total, want;
    } cases[] = {
        {"local limits, local system", false, false, Vector3f(-5, 1, 0), Vector3f(-2, 1, 0)},
        {"world limits, world system", true, true, Vector3f(-5, 1, 0), Vector3f(-2, 1, 0)},
        {"local limits on a world system: local x is world -z", true, false, Vector3f(5, 0, -5),
         Vector3f(5, 0, -2)},
        {"world limits on a local system: world x is local z", false, true, Vector3f(-5, 0, 5),
         Vector3f(-5, 0, 2)},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        settings.moveWithTransform = !k.worldSimulation;
        // When the two spaces differ, the velocity is turned, limited and turned back. In the
        // third case world z −5 is local x 5, which is cut to 2 and returns as −2, while world x 5
        // falls under the limit of 100.
        clamp.inWorldSpace = k.worldLimits;
        // Part of y is moved into the animated velocity, so the per-axis path also has to limit
        // the sum. Dampen keeps its default, which reaches the limit in a single step.
        ParticleBuffer p = OneParticle(k.total - Vector3f(0, 0.5f, 0), Vector3f(0, 0.5f, 0));
        clamp.Update(settings, state, p, 0, 1);
        EXPECT_NEAR(Magnitude(p.velocity[0] + p.animatedVelocity[0] - k.want), 0.0f, 1e-4f);
    }
}

TEST_F(LimitVelocityModuleTests, LoadedDampenAndLimitsAreCorrected)
{
    ParticleSystem* system = NewSystem();
    ClampVelocityModule& clamp = *system->m_ClampVelocityModule;
    // Loading brings dampen into 0 .. 1: −1 becomes 0 here, and 3 becomes 1 further down.
    clamp.dampen = -1.0f;
    clamp.magnitude.SetScalar(-3.0f);
    clamp.x.SetScalar(2.0f);
    ClampVelocityModule& got = *Reloaded(system)->m_ClampVelocityModule;
    EXPECT_EQ(got.dampen, 0.0f);
    EXPECT_EQ(got.magnitude.GetScalar(), 0.0f);
    // The evaluated form is checked apart from the scalar because it could still carry the old −3
    // after the scalar itself was corrected.
    EXPECT_EQ(got.magnitude.GetMaxForm().Evaluate(0.5f), 0.0f) << "forms rebuilt with the new scalar";
    // A limit that is already valid must come through unchanged.
    EXPECT_EQ(got.x.GetScalar(), 2.0f);
    clamp.dampen = 3.0f;
    EXPECT_EQ(Reloaded(system)->m_ClampVelocityModule->dampen, 1.0f);

    // A zero limit with dampen 1 stops every particle of a running system.
    clamp.SetEnabled(true);
    clamp.dampen = 1.0f;
    // The system that runs is the original, which still holds the −3 set above, so the zero is
    // written explicitly.
    clamp.magnitude.SetScalar(0.0f);
    Burst(system, 0, 0.0f, 4);
    system->Play();
    Frames(system, 3, 0.02f);
    const ParticleBuffer& p = system->GetParticles();
    ASSERT_EQ(p.GetCount(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(Magnitude(p.velocity[i]), 0.0f, 1e-6f);
}
