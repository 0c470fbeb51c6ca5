// The size modules: the drawn size multiplied by a curve over age or over speed, never below
// zero, the same random factor for a particle in every draw, the speed range kept ordered.
#include <gtest/gtest.h>

#include <initializer_list>

#include "Particles/ParticleTestSupport.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"

namespace
{
// Builds a curve from (time, value) pairs that holds its end values outside the keys. No slopes
// are given, so the tests expect exact values only at the keys, half way between them, or where
// the result is cut to zero.
AnimationCurve Keys(std::initializer_list<std::pair<float, float>> keys)
{
    AnimationCurve curve;
    for (auto [t, v] : keys)
        curve.AddKey(Keyframe(t, v));
    curve.SetInfinity(kCurveWrapClamp, kCurveWrapClamp);
    return curve;
}

// Fills the greater curve alone; a test of randomness between two curves must set the lesser one
// and the state itself.
MinMaxCurve Curve(std::initializer_list<std::pair<float, float>> keys)
{
    MinMaxCurve c;
    c.GetMaxCurve() = Keys(keys);
    c.SetState(MinMaxCurve::kCurve);
    c.SetScalar(1.0f);
    return c;
}

// Particles of start size 2 with remaining life out of 2 and speed along x.
ParticleBuffer Particles(std::initializer_list<std::pair<float, float>> lifeAndSpeed)
{
    ParticleBuffer p;
    p.Resize(lifeAndSpeed.size());
    size_t i = 0;
    for (auto [life, speed] : lifeAndSpeed)
    {
        p.startLifetime[i] = 2.0f;
        p.lifetime[i] = life;
        p.velocity[i] = Vector3f(speed, 0, 0);
        p.animatedVelocity[i] = Vector3f::zero;
        p.size[i] = 2.0f;
        // Each particle gets its own seed (5, 104734, 209463 and so on), so random factors can
        // differ between them and still repeat.
        p.randomSeed[i] = uint32_t(i * 104729u + 5u);
        ++i;
    }
    return p;
}

// Runs the module on a copy of the start sizes, since the update multiplies in place. The buffer
// stays unchanged, and one buffer can be drawn again and again.
template <class M> std::vector<float> Sizes(const M& module, const ParticleBuffer& p)
{
    std::vector<float> s(p.size.begin(), p.size.end());
    module.Update(p, s.data(), 0, s.size());
    return s;
}
} // namespace

class SizeModuleTests : public ParticleFixture
{
};

TEST_F(SizeModuleTests, TheSizeOverLifetimeScalesByTheCurveAtTheParticlesAge)
{
    // Born, half way, three quarters, dead.
    const ParticleBuffer p = Particles({{2.0f, 0}, {1.0f, 0}, {0.5f, 0}, {0.0f, 0}});
    SizeModule module;
    EXPECT_EQ(Sizes(module, p), std::vector<float>({2, 2, 2, 2})) << "the default curve is 1";
    module.curve = Curve({{0, 1}, {1, 0}});
    std::vector<float> s = Sizes(module, p);
    EXPECT_FLOAT_EQ(s[0], 2.0f);
    EXPECT_FLOAT_EQ(s[1], 1.0f) << "half the start size at half the life";
    EXPECT_FLOAT_EQ(s[3], 0.0f);
    module.curve = Curve({{0, 1}, {1, -1}});
    s = Sizes(module, p);
    // This curve crosses zero at half the life, so at three quarters the factor is negative and
    // the size is cut to 0.
    EXPECT_EQ(s[2], 0.0f) << "below zero draws nothing";
    EXPECT_EQ(s[3], 0.0f);
    module.curve.SetState(MinMaxCurve::kConstant);
    module.curve.SetScalar(-2.0f);
    EXPECT_EQ(Sizes(module, p), std::vector<float>({0, 0, 0, 0}));

    // Random between two curves 1 and 3: a factor per particle, the same in every draw.
    module.curve = Curve({{0, 3}, {1, 3}});
    module.curve.GetMinCurve() = Keys({{0, 1}, {1, 1}});
    // Replaces the single curve state that the helper set. Factors from 1 to 3 on a start size of
    // 2 must give sizes from 2 to 6.
    module.curve.SetState(MinMaxCurve::kRandomBetweenCurves);
    module.curve.SetScalar(1.0f);
    s = Sizes(module, p);
    EXPECT_EQ(s, Sizes(module, p));
    for (float v : s)
    {
        EXPECT_GE(v, 2.0f);
        EXPECT_LE(v, 6.0f);
    }
    // One factor shared by all particles would pass the limits above; at least two of the first
    // three must differ.
    EXPECT_TRUE(s[0] != s[1] || s[1] != s[2]);
}

TEST_F(SizeModuleTests, TheSizeBySpeedMapsTheRangeOntoTheCurve)
{
    // All three have the same age, so only speed can make their sizes differ.
    const ParticleBuffer p = Particles({{1, 0.0f}, {1, 5.0f}, {1, 20.0f}});
    SizeBySpeedModule module;
    module.range = Vector2f(0.0f, 10.0f);
    module.curve = Curve({{0, 0}, {1, 2}});
    const std::vector<float> s = Sizes(module, p);
    EXPECT_FLOAT_EQ(s[0], 0.0f);
    EXPECT_FLOAT_EQ(s[1], 2.0f) << "speed 5 of 10: factor 1";
    EXPECT_FLOAT_EQ(s[2], 4.0f) << "beyond the range: the curve's end";

    ParticleSystem* system = NewSystem();
    // A range of no width cannot be mapped onto a curve, so loading moves the lower end down by
    // 0.001 and keeps the upper one.
    system->m_SizeBySpeedModule->range = Vector2f(5.0f, 5.0f);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*system, bytes, kNoTransferFlags);
    ParticleSystem* copy = NewSystem("copy");
    ReadObjectFromBuffer(*copy, bytes, kNoTransferFlags);
    EXPECT_FLOAT_EQ(copy->m_SizeBySpeedModule->range.x, 4.999f);
    EXPECT_FLOAT_EQ(copy->m_SizeBySpeedModule->range.y, 5.0f);
}
