// The external-forces module: wind sources read once per update, directional ones pushing
// along their axis and spherical ones pulling towards their centre within their radius, scaled
// by the multiplier and skipped when they miss the system's bounds.
#include <gtest/gtest.h>

#include "Particles/ParticleTestSupport.h"
#include "Runtime/Rendering/WindZone.h"

namespace
{
// Sources linked for one test; the list is the engine's own.
struct WindScope
{
    ~WindScope()
    {
        for (WindSource* s : sources)
            GetWindSourceList().Remove(*s);
    }
    void Add(WindSource& s)
    {
        GetWindSourceList().Add(s);
        sources.push_back(&s);
    }
    std::vector<WindSource*> sources;
};

ParticleBuffer At(std::initializer_list<Vector3f> positions)
{
    ParticleBuffer p;
    p.Resize(positions.size());
    size_t i = 0;
    for (const Vector3f& x : positions)
    {
        p.position[i] = x;
        p.velocity[i] = Vector3f::zero;
        ++i;
    }
    return p;
}
} // namespace

class ExternalForcesModuleTests : public ParticleFixture
{
};

TEST_F(ExternalForcesModuleTests, SphericalSourcesPullTowardsTheirCentreWithinTheirRadius)
{
    WindSource zone;
    WindScope wind; // after the source: unlinks it before it goes
    Vantu::GameObject* go = NewGameObject("zone");
    zone.mode = WindSource::kSpherical;
    zone.radius = 10.0f;
    zone.windMain = 1.0f;
    zone.windPulseMagnitude = 0.0f;
    zone.transform = go->GetTransform();
    wind.Add(zone);
    ParticleSystemMainSettings settings;
    settings.moveWithTransform = false;
    ParticleSystemRuntimeState state;
    state.boundsMin = Vector3f(-20, -20, -20);
    state.boundsMax = Vector3f(20, 20, 20);
    ExternalForcesModule module;
    module.BeginUpdate(settings, state);
    ASSERT_EQ(state.windRecords.size(), 1u);
    EXPECT_EQ(state.windRecords[0].strength, 1.0f);
    ParticleBuffer p = At({{5, 0, 0}, {0, 10, 0}, {0, 0, 0.000001f}, {0, -12, 0}});
    module.Update(settings, state, p, 0, 4, 0.1f);
    EXPECT_NEAR(Magnitude(p.velocity[0] - Vector3f(-0.075f, 0, 0)), 0.0f, 1e-6f) << "(1 − 0.5²) · dt";
    EXPECT_EQ(p.velocity[1], Vector3f::zero) << "at the radius";
    EXPECT_EQ(p.velocity[2], Vector3f::zero) << "at the centre";
    EXPECT_EQ(p.velocity[3], Vector3f::zero) << "beyond the radius";

    // A negative multiplier pushes away; a zone that misses the bounds is skipped.
    module.multiplier = -2.0f;
    p = At({{5, 0, 0}});
    module.Update(settings, state, p, 0, 1, 0.1f);
    EXPECT_NEAR(p.velocity[0].x, 0.15f, 1e-6f);
    state.boundsMin = Vector3f(30, 30, 30);
    state.boundsMax = Vector3f(40, 40, 40);
    p = At({{5, 0, 0}});
    module.Update(settings, state, p, 0, 1, 0.1f);
    EXPECT_EQ(p.velocity[0], Vector3f::zero);
    module.EndUpdate(state);
    EXPECT_TRUE(state.windRecords.empty());
}

TEST_F(ExternalForcesModuleTests, DirectionalSourcesPushAlongTheirAxisWithAPulsedStrength)
{
    WindSource zone;
    WindScope wind;
    Vantu::GameObject* go = NewGameObject("zone");
    // A quarter turn about y: the source blows along world +x.
    go->GetTransform()->SetRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    zone.mode = WindSource::kDirectional;
    zone.windMain = 2.0f;
    zone.windPulseMagnitude = 0.5f;
    zone.transform = go->GetTransform();
    wind.Add(zone);
    ParticleSystem* system = NewSystem();
    system->GetGameObject()->GetTransform()->SetRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    system->m_InitialModule.startSpeed.SetScalar(0.0f);
    system->m_ExternalForcesModule->SetEnabled(true);
    Burst(system, 0, 0.0f, 2);
    system->Play();
    Frames(system, 2, 0.02f);
    // No time manager: time 0, so every cosine is 1 and the strength 2 · (1 + 0.5 · 0.999).
    const float strength = 2.0f * (1.0f + 0.5f * 0.333f * 3.0f);
    const ParticleBuffer& p = system->GetParticles();
    ASSERT_EQ(p.GetCount(), 2u);
    // The local system turned like the source: world +x is its local +z.
    EXPECT_NEAR(Magnitude(p.velocity[0] - Vector3f(0, 0, strength * 0.02f)), 0.0f, 1e-5f);
    EXPECT_TRUE(system->GetState().windRecords.empty()) << "released at the end of the update";
}

// The push is formed left to right, force × strength × step (and × falloff before the step for
// a spherical zone): grouping the scalars first can differ in the last bit.
TEST_F(ExternalForcesModuleTests, PushesAreFormedLeftToRight)
{
    ParticleSystemMainSettings settings;
    settings.moveWithTransform = false;
    ParticleSystemRuntimeState state;
    state.boundsMin = Vector3f(-20, -20, -20);
    state.boundsMax = Vector3f(20, 20, 20);
    ExternalForcesModule module;
    const float dt = 0.1f;
    struct Case
    {
        int32_t mode;
        Vector3f direction, particle;
        float strength;
    };
    const Case cases[] = {
        {0, {1.7f, 0.9f, 0.3f}, {0, 0, 0}, 0.7f},
        {0, {0.3f, 1.1f, 1.7f}, {0, 0, 0}, 3.7f},
        {1, {}, {-3, 3, 2}, 2.9f},
        {1, {}, {-1, 2, 6}, 1.3f},
    };
    for (const Case& c : cases)
    {
        state.windRecords.clear_dealloc();
        ParticleWindRecord record;
        record.mode = c.mode;
        record.direction = c.direction;
        record.radius = 10.0f;
        record.strength = c.strength;
        state.windRecords.push_back(record);
        ParticleBuffer p = At({c.particle});
        module.Update(settings, state, p, 0, 1, dt);
        const float s = c.strength * module.multiplier;
        Vector3f expected, grouped;
        if (c.mode == 0)
        {
            expected = c.direction * s * dt;
            grouped = c.direction * (s * dt);
        }
        else
        {
            const Vector3f v = -c.particle;
            const float length = Magnitude(v);
            const Vector3f n = v / length;
            const float g = length / record.radius;
            expected = n * s * (1.0f - g * g) * dt;
            grouped = n * (s * (1.0f - g * g) * dt);
        }
        SCOPED_TRACE(c.mode);
        EXPECT_NE(expected, grouped) << "the fixture should tell the two groupings apart";
        EXPECT_EQ(p.velocity[0], expected);
    }
    state.windRecords.clear_dealloc();
}
