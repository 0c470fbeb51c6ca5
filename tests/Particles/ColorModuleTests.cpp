// The colour modules: the drawn colour multiplied by a gradient over age or over speed, in
// 8-bit steps, the same random choice for a particle in every draw, and the speed range kept
// ordered on load.
#include <gtest/gtest.h>

#include "Particles/ParticleTestSupport.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"

namespace
{
// White to black over [0, 1], opaque throughout.
GradientNEW WhiteToBlack()
{
    GradientNEW g;
    const GradientColorKey colours[2] = {{ColorRGBAf{1, 1, 1, 1}, 0.0f}, {ColorRGBAf{0, 0, 0, 1}, 1.0f}};
    const GradientAlphaKey alphas[2] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
    g.SetKeys(colours, 2, alphas, 2);
    return g;
}

// One particle per entry with the given remaining life out of 2 and speed along x.
ParticleBuffer Particles(const std::vector<std::pair<float, float>>& lifeAndSpeed)
{
    ParticleBuffer p;
    p.Resize(lifeAndSpeed.size());
    for (size_t i = 0; i < lifeAndSpeed.size(); ++i)
    {
        p.startLifetime[i] = 2.0f;
        p.lifetime[i] = lifeAndSpeed[i].first;
        p.velocity[i] = Vector3f(lifeAndSpeed[i].second, 0, 0);
        p.animatedVelocity[i] = Vector3f::zero;
        p.randomSeed[i] = uint32_t(i * 7919u + 1u);
        p.color[i] = ColorRGBA(255, 200, 100, 255);
    }
    return p;
}

std::vector<ColorRGBA> Drawn(const ParticleBuffer& p)
{
    return std::vector<ColorRGBA>(p.color.begin(), p.color.end());
}
} // namespace

class ColorModuleTests : public ParticleFixture
{
};

TEST_F(ColorModuleTests, TheColourOverLifetimeMultipliesByTheGradientAtTheParticlesAge)
{
    // Born, half way, dead.
    const ParticleBuffer p = Particles({{2.0f, 0}, {1.0f, 0}, {0.0f, 0}});
    ColorModule module;
    module.gradient.minMaxState = MinMaxGradient::kGradient;
    module.gradient.maxGradient = WhiteToBlack();
    std::vector<ColorRGBA> c = Drawn(p);
    module.Update(p, c.data(), 0, 3);
    EXPECT_EQ(c[0], ColorRGBA(255, 200, 100, 255)) << "white keeps the colour";
    // Half way the gradient is 127: (127 + 1) * channel >> 8.
    EXPECT_EQ(c[1], ColorRGBA(127, 100, 50, 255));
    EXPECT_EQ(c[2], ColorRGBA(0, 0, 0, 255)) << "black clears it, alpha stays";

    module.gradient.minMaxState = MinMaxGradient::kColor;
    module.gradient.maxColor = ColorRGBA(127, 255, 0, 255);
    c = Drawn(p);
    module.Update(p, c.data(), 1, 2);
    EXPECT_EQ(c[0], p.color[0]) << "outside the range";
    EXPECT_EQ(c[1], ColorRGBA(127, 200, 0, 255));

    // Random between black and white: a grey chosen per particle, the same in every draw.
    module.gradient.minMaxState = MinMaxGradient::kRandomBetweenColors;
    module.gradient.minColor = ColorRGBA(0, 0, 0, 255);
    module.gradient.maxColor = ColorRGBA(255, 255, 255, 255);
    c = Drawn(p);
    module.Update(p, c.data(), 0, 3);
    std::vector<ColorRGBA> again = Drawn(p);
    module.Update(p, again.data(), 0, 3);
    EXPECT_EQ(c, again);
    EXPECT_TRUE(c[0] != c[1] || c[1] != c[2]) << "particles differ";

    // Random between two gradients: both white to black, so the same as one.
    module.gradient.minMaxState = MinMaxGradient::kRandomBetweenGradients;
    module.gradient.minGradient = WhiteToBlack();
    c = Drawn(p);
    module.Update(p, c.data(), 0, 3);
    EXPECT_EQ(c[1], ColorRGBA(127, 100, 50, 255));
}

TEST_F(ColorModuleTests, TheColourBySpeedMapsTheRangeOntoTheGradient)
{
    // Speeds below, inside and above the range 1 .. 3.
    const ParticleBuffer p = Particles({{1, 0.0f}, {1, 2.0f}, {1, 5.0f}});
    ColorBySpeedModule module;
    module.gradient.minMaxState = MinMaxGradient::kGradient;
    module.gradient.maxGradient = WhiteToBlack();
    module.range = Vector2f(1.0f, 3.0f);
    std::vector<ColorRGBA> c = Drawn(p);
    module.Update(p, c.data(), 0, 3);
    EXPECT_EQ(c[0], p.color[0]);
    EXPECT_EQ(c[1], ColorRGBA(127, 100, 50, 255));
    EXPECT_EQ(c[2], ColorRGBA(0, 0, 0, 255));

    // A reversed range is put back in order when the system is loaded.
    ParticleSystem* system = NewSystem();
    system->m_ColorBySpeedModule->range = Vector2f(2.0f, 1.0f);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*system, bytes, kNoTransferFlags);
    ParticleSystem* copy = NewSystem("copy");
    ReadObjectFromBuffer(*copy, bytes, kNoTransferFlags);
    EXPECT_FLOAT_EQ(copy->m_ColorBySpeedModule->range.x, 0.999f);
    EXPECT_FLOAT_EQ(copy->m_ColorBySpeedModule->range.y, 1.0f);
}

TEST_F(ColorModuleTests, GradientTablesClampTheirInput)
{
    OptimizedGradient table;
    WhiteToBlack().BuildOptimizedGradient(table);
    EXPECT_EQ(EvaluateOptimizedGradient(table, -3.0f), ColorRGBA(255, 255, 255, 255));
    EXPECT_EQ(EvaluateOptimizedGradient(table, 7.0f), ColorRGBA(0, 0, 0, 255));
    EXPECT_EQ(EvaluateOptimizedGradient(OptimizedGradient(), 0.5f), ColorRGBA(255, 255, 255, 255)) << "no keys";
}
