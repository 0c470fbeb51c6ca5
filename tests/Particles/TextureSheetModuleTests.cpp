// The texture-sheet animation: the sheet position of each particle at known ages over the
// whole sheet and over one row, the correction of loaded settings, and what the render pass
// and the renderer are told while the module is on and off.
#include <gtest/gtest.h>

#include <cmath>

#include "Particles/ParticleTestSupport.h"
#include "Runtime/Particles/ParticleRenderArrays.h"

namespace
{
// Particles of life 1 at the given ages, with seeds 1, 2, 3 …
ParticleBuffer Aged(std::initializer_list<float> ages)
{
    ParticleBuffer p;
    p.Resize(ages.size());
    size_t i = 0;
    for (float age : ages)
    {
        // Age is not stored: it follows from lifetime counting down from startLifetime, so with a
        // life of 1 an age of 0.3 is stored as 0.7 left.
        p.startLifetime[i] = 1.0f;
        p.lifetime[i] = 1.0f - age;
        // Seeds follow the index, so a test can recompute the random draw of particle i from i + 1
        // without reading the buffer.
        p.randomSeed[i] = uint32_t(i + 1);
        ++i;
    }
    return p;
}

MinMaxCurve Ramp()
{
    MinMaxCurve c;
    AnimationCurve ramp;
    Keyframe a(0.0f, 0.0f), b(1.0f, 1.0f);
    // Slopes of 1 at both keys make the curve a straight line, so its value equals the age. Flat
    // ends would ease it instead: about 0.156 at age 0.25, and the expected values below would no
    // longer hold.
    a.inSlope = a.outSlope = b.inSlope = b.outSlope = 1.0f;
    ramp.AddKey(a);
    ramp.AddKey(b);
    c.GetMaxCurve() = ramp;
    c.SetState(MinMaxCurve::kCurve);
    c.SetScalar(1.0f);
    return c;
}
} // namespace

class TextureSheetModuleTests : public ParticleFixture
{
};

TEST_F(TextureSheetModuleTests, TheSheetPositionFollowsTheCurveOverAgeForEachCycle)
{
    // The wanted position is the fractional part of cycles times the curve value: 2 * 0.75 = 1.5
    // gives 0.5, while 2 * 1 = 2 and the constant 1 both wrap to 0.
    struct Case
    {
        const char* name;
        bool ramp;
        float cycles;
        float age;
        float want;
    } cases[] = {
        {"the default constant 1 shows the first frame", false, 1.0f, 0.3f, 0.0f},
        {"a ramp once: a quarter through life", true, 1.0f, 0.25f, 0.25f},
        {"a ramp twice: three quarters through life", true, 2.0f, 0.75f, 0.5f},
        {"a ramp twice: at death the first frame again", true, 2.0f, 1.0f, 0.0f},
        {"a ramp three times", true, 3.0f, 0.5f, 0.5f},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        UVModule uv;
        if (k.ramp)
            uv.frameOverTime = Ramp();
        uv.cycles = k.cycles;
        const ParticleBuffer p = Aged({k.age});
        // A start value outside the 0 to 1 range, so an update that writes nothing cannot pass.
        float sheet = -1.0f;
        uv.Update(p, &sheet, 0, 1);
        // Seed 1 is the one Aged gives its first particle.
        const float x = k.cycles * uv.frameOverTime.Evaluate(k.age, Random01FromSeed(1, kUVRandomOffset));
        EXPECT_NEAR(sheet, x - std::floor(x), 1e-5f);
        // The check above shares the curve evaluation with the module; this one compares with a
        // number worked out by hand.
        EXPECT_NEAR(sheet, k.want, 1e-4f);
    }
}

TEST_F(TextureSheetModuleTests, ASingleRowRunsThroughItsOwnFramesOnly)
{
    UVModule uv;
    uv.frameOverTime = Ramp();
    // Sixteen tiles in rows of four: row 2 holds frames 8 to 11, which is 0.5 up to 0.75 of the
    // sheet.
    uv.tilesX = uv.tilesY = 4;
    uv.animationType = UVModule::kSingleRow;
    uv.randomRow = false;
    uv.rowIndex = 2;
    const ParticleBuffer p = Aged({0.0f, 0.3f, 0.6f, 0.99f});
    float sheet[4];
    uv.Update(p, sheet, 0, 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_GE(sheet[i], 0.5f);
        EXPECT_LT(sheet[i], 0.75f);
        const int frame = int(sheet[i] * 16.0f);
        EXPECT_GE(frame, 8);
        EXPECT_LE(frame, 11);
    }
    // Age 0.3 lies 0.3 of the way through a row a quarter of the sheet long: 0.5 + 0.075 = 0.575,
    // frame 9.
    EXPECT_NEAR(sheet[1], 0.5f + 0.25f * 0.3f, 1e-5f);

    // A random row is the particle's own for its whole life: the same at every age.
    uv.randomRow = true;
    ParticleBuffer young = Aged({0.1f, 0.1f, 0.1f, 0.1f});
    // Same seeds as the young particles, so age is the only difference between the two buffers.
    ParticleBuffer old = Aged({0.8f, 0.8f, 0.8f, 0.8f});
    float a[4], b[4];
    uv.Update(young, a, 0, 4);
    uv.Update(old, b, 0, 4);
    for (int i = 0; i < 4; ++i)
    {
        const float r = Random01FromSeed(uint32_t(i + 1), kUVRowRandomOffset);
        // A draw of 0.6 gives 2.4 and so row 2. The cap keeps a draw of exactly 1 in the last row,
        // 3, instead of a fifth row.
        const float row = std::min(std::floor(4.0f * r), 3.0f);
        EXPECT_NEAR(a[i], 0.25f * row + 0.25f * 0.1f, 1e-5f);
        // Four times the position has the row as its whole part: ages 0.1 and 0.8 add only 0.4 and
        // 3.2 quarters of a row.
        EXPECT_EQ(int(a[i] * 4.0f), int(b[i] * 4.0f)) << "row kept";
    }
}

TEST_F(TextureSheetModuleTests, LoadedSettingsAreCorrected)
{
    // Inputs come first, then what a reload must yield. Row 7 of 4 becomes 3, types -3 and 9
    // become 0 and 1, scalars 2 and -1 become 1 and 0, and cycles end up whole and at least 1,
    // even from NAN.
    struct Case
    {
        const char* name;
        int32_t tilesX, tilesY, type, row;
        float cycles, scalar;
        int32_t wantX, wantY, wantType, wantRow;
        float wantCycles, wantScalar;
    } cases[] = {
        {"tiles below 1", 0, -2, 0, 0, 1.0f, 1.0f, 1, 1, 0, 0, 1.0f, 1.0f},
        {"cycles truncated", 2, 2, 0, 0, 2.7f, 0.5f, 2, 2, 0, 0, 2.0f, 0.5f},
        {"fewer than one cycle", 2, 2, 0, 0, 0.5f, 1.0f, 2, 2, 0, 0, 1.0f, 1.0f},
        {"row past the last", 4, 4, 1, 7, 1.0f, 2.0f, 4, 4, 1, 3, 1.0f, 1.0f},
        {"negative row and type", 4, 4, -3, -1, 1.0f, -1.0f, 4, 4, 0, 0, 1.0f, 0.0f},
        {"type past single row", 4, 4, 9, 1, NAN, 1.0f, 4, 4, 1, 1, 1.0f, 1.0f},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        ParticleSystem* system = NewSystem(k.name);
        UVModule& uv = *system->m_UVModule;
        uv.tilesX = k.tilesX;
        uv.tilesY = k.tilesY;
        uv.animationType = k.type;
        uv.rowIndex = k.row;
        uv.cycles = k.cycles;
        uv.frameOverTime.SetScalar(k.scalar);
        // The values assigned above are out of range on purpose and are read back from the
        // reloaded system, since loading is what corrects them.
        const UVModule& got = *Reloaded(system)->m_UVModule;
        EXPECT_EQ(got.tilesX, k.wantX);
        EXPECT_EQ(got.tilesY, k.wantY);
        EXPECT_EQ(got.animationType, k.wantType);
        EXPECT_EQ(got.rowIndex, k.wantRow);
        EXPECT_EQ(got.cycles, k.wantCycles);
        EXPECT_EQ(got.frameOverTime.GetScalar(), k.wantScalar);
    }
}

TEST_F(TextureSheetModuleTests, TheRenderPassWritesSheetPositionsOnlyWhileTheModuleIsOn)
{
    ParticleSystem* system = NewSystem();
    Burst(system, 0, 0.0f, 3);
    system->Play();
    Frames(system, 1, 0.02f);
    ParticleBuffer& p = system->GetParticles();
    ASSERT_EQ(p.GetCount(), 3u);
    // Puts each particle at half its life whatever its start lifetime is, so the ramp gives 0.5
    // for all three.
    for (size_t i = 0; i < 3; ++i)
        p.lifetime[i] = 0.5f * p.startLifetime[i];
    UVModule& uv = *system->m_UVModule;
    uv.tilesX = 3;
    uv.tilesY = 2;
    uv.frameOverTime = Ramp();

    EXPECT_EQ(system->GetUVTiles(), std::make_pair(1, 1)) << "one tile while off";
    ParticleRenderArrays arrays;
    ASSERT_TRUE(arrays.Allocate(3, false));
    system->ApplyRenderModules(p, arrays, 0, 3);
    EXPECT_EQ(arrays.sheet, nullptr) << "no sheet array is made while off";

    uv.SetEnabled(true);
    EXPECT_EQ(system->GetUVTiles(), std::make_pair(3, 2));
    EXPECT_EQ(uv.GetNumTiles(), std::make_pair(3, 2));
    // Starting at 1 leaves particle 0 out, which shows what the new array holds outside the range
    // being updated.
    system->ApplyRenderModules(p, arrays, 1, 3);
    ASSERT_NE(arrays.sheet, nullptr) << "made on demand for the whole draw";
    EXPECT_EQ(arrays.sheet[0], 0.0f) << "before the range: zero";
    EXPECT_NEAR(arrays.sheet[1], 0.5f, 1e-4f);
    EXPECT_NEAR(arrays.sheet[2], 0.5f, 1e-4f);

    // The array still holds 0.5 from the pass before, so a zero afterwards can only come from
    // clearing; stale positions would otherwise stay in use.
    uv.SetEnabled(false);
    system->ApplyRenderModules(p, arrays, 0, 3);
    EXPECT_EQ(arrays.sheet[1], 0.0f) << "an existing array is cleared over the range";
}
