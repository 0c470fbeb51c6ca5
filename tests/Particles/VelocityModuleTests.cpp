// The velocity over lifetime: added to the animated velocity each step, turned with the
// emitter when its curves are local to a world-space system, integrated for the closed form,
// and its displacement box for the bounds.
#include <gtest/gtest.h>

#include "Particles/ParticleTestSupport.h"

namespace
{
MinMaxCurve Constant(float v)
{
    MinMaxCurve c;
    c.SetScalar(v);
    return c;
}
} // namespace

class VelocityModuleTests : public ParticleFixture
{
  protected:
    // Five still particles from a system whose velocity curves are (1, 0, 0).
    ParticleSystem* Moving(const char* name, bool worldSimulation, bool worldCurves)
    {
        ParticleSystem* system = NewSystem(name);
        system->GetSettings().moveWithTransform = !worldSimulation;
        system->m_InitialModule.startSpeed.SetScalar(0.0f);
        VelocityModule& v = *system->m_VelocityModule;
        v.SetEnabled(true);
        v.x = Constant(1.0f);
        v.y = Constant(0.0f);
        v.z = Constant(0.0f);
        v.inWorldSpace = worldCurves;
        // A quarter turn about y: local +x is world -z.
        system->GetGameObject()->GetTransform()->SetRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
        Burst(system, 0, 0.0f, 5);
        system->Play();
        Frames(system, 2, 0.02f);
        return system;
    }
};

TEST_F(VelocityModuleTests, TheCurveVelocityIsAddedEachStepInTheSimulationSpace)
{
    struct Case
    {
        const char* name;
        bool worldSimulation, worldCurves;
        Vector3f want;
    } cases[] = {
        {"local system, local curves", false, false, Vector3f(1, 0, 0)},
        {"world system, world curves", true, true, Vector3f(1, 0, 0)},
        {"world system, local curves turn with the emitter", true, false, Vector3f(0, 0, -1)},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        ParticleSystem* system = Moving(k.name, k.worldSimulation, k.worldCurves);
        const ParticleBuffer& p = system->GetParticles();
        ASSERT_EQ(p.GetCount(), 5u);
        for (size_t i = 0; i < p.GetCount(); ++i)
        {
            EXPECT_NEAR(Magnitude(p.animatedVelocity[i] - k.want), 0.0f, 1e-5f) << "not summed across steps";
            EXPECT_NEAR(Magnitude(p.velocity[i]), 0.0f, 1e-6f) << "the stored velocity is untouched";
        }
    }
    // The first frame moved the particles by the curve velocity over the part of it they lived.
    ParticleSystem* system = Moving("moved", false, false);
    EXPECT_GT(system->GetParticles().position[0].x, 0.019f);
}

TEST_F(VelocityModuleTests, TheClosedFormAddsTheIntegratedDistanceAndTheBoundsHoldIt)
{
    VelocityModule v;
    v.x = Constant(3.0f);
    v.y = MinMaxCurve();
    AnimationCurve rise;
    rise.AddKey(Keyframe(0.0f, 0.0f));
    rise.AddKey(Keyframe(1.0f, 2.0f));
    v.y.GetMaxCurve() = rise;
    v.y.SetState(MinMaxCurve::kCurve);
    v.y.SetScalar(1.0f);
    v.z = Constant(-2.0f);
    ParticleBuffer p;
    p.Resize(1);
    p.position[0] = Vector3f::zero;
    p.animatedVelocity[0] = Vector3f::zero;
    p.startLifetime[0] = 2.0f;
    p.lifetime[0] = 1.0f;
    p.randomSeed[0] = 9;
    ParticleSystemMainSettings settings;
    ParticleSystemRuntimeState state;
    v.UpdateProcedural(settings, state, p);
    // Half way through a life of 2: 3 * 1; the flat-ended rise 2(3t² − 2t³) integrates to
    // 2(t³ − t⁴/2) = 0.1875 at 0.5, times the life.
    EXPECT_NEAR(p.position[0].x, 3.0f, 1e-5f);
    EXPECT_NEAR(p.position[0].y, 0.375f, 1e-4f);
    EXPECT_NEAR(p.position[0].z, -2.0f, 1e-5f);
    EXPECT_NEAR(p.animatedVelocity[0].y, 1.0f, 1e-5f);

    Vector3f lo, hi;
    v.CalculateBounds(lo, hi, Matrix4x4f(), 3.0f);
    EXPECT_NEAR(lo.x, 0.0f, 1e-5f);
    EXPECT_NEAR(hi.x, 9.0f, 1e-5f);
    // The rise integrates to 1 over the life; the polynomial form runs on a little past 1.
    EXPECT_GE(hi.y, 3.0f);
    EXPECT_LE(hi.y, 3.1f);
    EXPECT_NEAR(lo.z, -6.0f, 1e-5f);
    EXPECT_NEAR(hi.z, 0.0f, 1e-5f);
    // World-space curves: the box comes back into the emitter's space.
    v.inWorldSpace = true;
    Matrix4x4f turn;
    turn.SetTR(Vector3f::zero, Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    v.CalculateBounds(lo, hi, turn, 3.0f);
    EXPECT_NEAR(lo.x, 0.0f, 1e-4f) << "world -z is local +x";
    EXPECT_NEAR(hi.x, 6.0f, 1e-4f);
    EXPECT_NEAR(hi.z, 9.0f, 1e-4f) << "world +x is local +z";
}
