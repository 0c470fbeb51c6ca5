// The rotation modules: angular velocities over age and over speed that add up for a step,
// the rotation over age in closed form, and the speed range kept ordered on load.
#include <gtest/gtest.h>

#include "Particles/ParticleTestSupport.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"

namespace
{
// A straight line, given by its two ends and, optionally, more keys on it between them (four
// keys or more take the curve out of the two-segment form). Both curves hold it.
MinMaxCurve Line(float from, float to, int16_t state = MinMaxCurve::kCurve, int keys = 2)
{
    AnimationCurve c;
    for (int k = 0; k < keys; ++k)
    {
        const float t = float(k) / float(keys - 1);
        Keyframe key(t, from + (to - from) * t);
        key.inSlope = key.outSlope = to - from;
        c.AddKey(key);
    }
    c.SetInfinity(kCurveWrapClamp, kCurveWrapClamp);
    MinMaxCurve m;
    m.GetMaxCurve() = c;
    m.GetMinCurve() = c;
    m.SetState(state);
    m.SetScalar(1.0f);
    return m;
}
} // namespace

class RotationModuleTests : public ParticleFixture
{
};

TEST_F(RotationModuleTests, TheAngularVelocitiesOverAgeAndBySpeedAddUp)
{
    struct Case
    {
        const char* name;
        bool bySpeed;
        float perSecond;
    } cases[] = {{"over age 2", false, 2.0f}, {"and by speed 1", true, 3.0f}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        ParticleSystem* system = NewSystem(k.name);
        system->m_InitialModule.startRotation.SetScalar(0.0f);
        system->m_RotationModule->SetEnabled(true);
        system->m_RotationModule->curve.SetScalar(2.0f);
        system->m_RotationBySpeedModule->SetEnabled(k.bySpeed);
        Burst(system, 0, 0.0f, 3);
        system->Play();
        Frames(system, 1, 0.02f);
        ASSERT_EQ(system->GetParticleCount(), 3u);
        const float before = system->GetParticles().rotation[0];
        Frames(system, 5, 0.02f);
        EXPECT_NEAR(system->GetParticles().rotation[0] - before, k.perSecond * 0.1f, 1e-4f);
    }
}

TEST_F(RotationModuleTests, TheClosedFormTurnsByTheIntegralAndTheSpeedRangeMapsTheCurve)
{
    // A line from 0 to 4 over a life of 2: 2 * 4 * t² / 2 = 4t², so 1 at half the life, in every
    // state that holds curves: random between two constants also integrates the curves' forms,
    // as its steps read them.
    ParticleSystemMainSettings settings;
    ParticleSystemRuntimeState state;
    struct Case
    {
        const char* name;
        int16_t state;
        int keys;
        bool twoSegment;
    } cases[] = {{"curve", MinMaxCurve::kCurve, 2, true},
                 {"random between constants", MinMaxCurve::kRandomBetweenConstants, 2, true},
                 {"random between constants, polynomial", MinMaxCurve::kRandomBetweenConstants, 5, false},
                 {"random between curves, polynomial", MinMaxCurve::kRandomBetweenCurves, 5, false}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        RotationModule rotation;
        rotation.curve = Line(0.0f, 4.0f, k.state, k.keys);
        ASSERT_EQ(rotation.curve.UsesTwoSegmentForms(), k.twoSegment);
        ParticleBuffer one;
        one.Resize(1);
        one.rotation[0] = 0.5f;
        one.startLifetime[0] = 2.0f;
        one.lifetime[0] = 1.0f;
        one.randomSeed[0] = 3;
        rotation.UpdateProcedural(state, one);
        EXPECT_NEAR(one.rotation[0], 1.5f, 1e-4f) << "added to the start rotation";
    }

    ParticleBuffer p;
    p.EnableRotationalSpeed();
    p.Resize(3);
    const float speeds[3] = {1.0f, 3.0f, 6.0f};
    for (size_t i = 0; i < 3; ++i)
    {
        p.rotation[i] = 0.5f;
        p.rotationalSpeed[i] = 0.0f;
        p.startLifetime[i] = 2.0f;
        p.lifetime[i] = 1.0f;
        p.randomSeed[i] = 3;
        p.velocity[i] = Vector3f(0, speeds[i], 0);
        p.animatedVelocity[i] = Vector3f::zero;
    }

    // Range (2, 4) over a line from 5 to 7: below, inside and above.
    RotationBySpeedModule bySpeed;
    bySpeed.range = Vector2f(2.0f, 4.0f);
    bySpeed.curve = Line(5.0f, 7.0f);
    bySpeed.Update(settings, state, p, 0, 3);
    EXPECT_NEAR(p.rotationalSpeed[0], 5.0f, 1e-4f);
    EXPECT_NEAR(p.rotationalSpeed[1], 6.0f, 1e-4f);
    EXPECT_NEAR(p.rotationalSpeed[2], 7.0f, 1e-4f);
    ParticleBuffer none;
    none.Resize(1);
    none.velocity[0] = Vector3f::zero;
    none.animatedVelocity[0] = Vector3f::zero;
    bySpeed.Update(settings, state, none, 0, 1); // no rotational speed array: nothing to write

    ParticleSystem* system = NewSystem();
    system->m_RotationBySpeedModule->range = Vector2f(3.0f, 3.0f);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*system, bytes, kNoTransferFlags);
    ParticleSystem* copy = NewSystem("copy");
    ReadObjectFromBuffer(*copy, bytes, kNoTransferFlags);
    EXPECT_FLOAT_EQ(copy->m_RotationBySpeedModule->range.x, 3.0f);
    EXPECT_FLOAT_EQ(copy->m_RotationBySpeedModule->range.y, 3.001f);
}
