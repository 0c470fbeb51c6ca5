// The shape module: where new particles start and which way they fly for each shape, the
// clamping of loaded values, placement through the emission matrix and scale, the bounds
// estimate, and the same samples from the same seed.
#include <gtest/gtest.h>

#include <cmath>

#include "Particles/ParticleTestSupport.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

namespace
{
// Absolute tolerance for lengths and positions; angles and quotients, which gather more rounding,
// get wider ones where they are checked.
constexpr float kEps = 1e-4f;
constexpr size_t kCount = 400;

// kCount particles at the origin moving along +z at unit speed, shaped with identity placement.
ParticleBuffer Shaped(ShapeModule& shape, const Vector3f& scale = Vector3f(1, 1, 1),
                      const Matrix4x4f& emission = Matrix4x4f())
{
    // The axis of rotation array is switched on before the buffer is sized, because the box case
    // reads it back for each particle.
    ParticleBuffer p;
    p.EnableAxisOfRotation();
    p.Resize(kCount);
    for (size_t i = 0; i < kCount; ++i)
    {
        p.position[i] = Vector3f::zero;
        p.velocity[i] = Vector3f(0, 0, 1);
    }
    // The generator is seeded anew at every call, so a shape's samples do not depend on how often
    // it was used before.
    shape.generator.Seed(11);
    shape.Start(scale, p, emission, 0);
    return p;
}

// Angle between a direction and +z, in degrees. The direction must not be zero, since its length
// divides. The clamp is needed because rounding can push the cosine just past 1, where acos gives
// NaN.
float AngleToForward(const Vector3f& d)
{
    return std::acos(std::clamp(d.z / Magnitude(d), -1.0f, 1.0f)) * 57.2957795f;
}

// Distance from the z axis, with z ignored. It serves for positions and for the sideways part of a
// velocity.
float RadialDistance(const Vector3f& p)
{
    return std::sqrt(p.x * p.x + p.y * p.y);
}
} // namespace

class ShapeModuleTests : public ParticleFixture
{
};

// Samples each shape with the same seed and checks every particle twice: against the shape's own
// bounds estimate, then against the geometry of that shape. Angle and length are not set in the
// loop, so the cone limits of 25 and 5 rest on the module's defaults.
TEST_F(ShapeModuleTests, EachShapeStartsParticlesInsideItAndAimsThemItsWay)
{
    // Radius 2, angle 25, length 5, box 2 x 4 x 0.
    struct Case
    {
        int type;
        const char* name;
    };
    const Case cases[] = {
        {ShapeModule::kSphere, "sphere"},         {ShapeModule::kSphereSurface, "sphere surface"},
        {ShapeModule::kHemisphere, "hemisphere"}, {ShapeModule::kHemisphereSurface, "hemisphere surface"},
        {ShapeModule::kConeBase, "cone base"},    {ShapeModule::kBox, "box"},
        {ShapeModule::kConeBaseRim, "rim"},       {ShapeModule::kConeVolume, "cone volume"},
        {ShapeModule::kConeSurface, "cone surface"},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        ShapeModule shape;
        shape.type = k.type;
        shape.radius = 2.0f;
        shape.boxX = 2.0f;
        shape.boxY = 4.0f;
        shape.boxZ = 0.0f;
        const ParticleBuffer p = Shaped(shape);
        Vector3f lo, hi;
        shape.CalculateBounds(lo, hi, Vector3f(1, 1, 1), 0.0f, 0.0f);
        // Greatest distance from the z axis over all samples. The upper limits below would also
        // pass if every particle stayed at the origin; this value shows that they spread out.
        float farthest = 0.0f;
        for (size_t i = 0; i < kCount; ++i)
        {
            const Vector3f& x = p.position[i];
            const Vector3f& v = p.velocity[i];
            // The particles came in at unit speed, so a shape may turn a velocity but not rescale
            // it.
            ASSERT_NEAR(Magnitude(v), 1.0f, kEps) << "speed kept";
            // The estimate tops a cone volume at length·cos(angle); samples near the axis reach length.
            for (int a = 0; a < (k.type == ShapeModule::kConeVolume ? 2 : 3); ++a)
                ASSERT_TRUE(x[a] >= lo[a] - kEps && x[a] <= hi[a] + kEps) << "inside the bounds, axis " << a;
            const float r = Magnitude(x);
            farthest = std::max(farthest, RadialDistance(x));
            switch (k.type)
            {
                case ShapeModule::kSphere:
                case ShapeModule::kHemisphere:
                case ShapeModule::kSphereSurface:
                case ShapeModule::kHemisphereSurface:
                    // Surface shapes must hit the radius exactly, filled ones only stay within it;
                    // the hemispheres also keep to z at or above 0.
                    if (k.type == ShapeModule::kSphereSurface || k.type == ShapeModule::kHemisphereSurface)
                        ASSERT_NEAR(r, 2.0f, kEps);
                    else
                        ASSERT_LE(r, 2.0f + kEps);
                    if (k.type == ShapeModule::kHemisphere || k.type == ShapeModule::kHemisphereSurface)
                        ASSERT_GE(x.z, 0.0f);
                    // The velocity has length 1, so it equals the position divided by its distance
                    // only when it points straight away from the centre.
                    ASSERT_NEAR(Magnitude(v - x / r), 0.0f, 1e-3f) << "outward";
                    break;
                // On the base z is 0, so the distance from the origin is also the distance from
                // the axis. Half way out, at 1 of 2, the sideways part over the forward part must
                // be half of tan 25, about 0.233, a tilt of some 13 degrees.
                case ShapeModule::kConeBase:
                    ASSERT_EQ(x.z, 0.0f);
                    ASSERT_LE(r, 2.0f + kEps);
                    // The tilt grows with the distance from the axis: tan 25 degrees at the rim.
                    ASSERT_NEAR(RadialDistance(v) / v.z / std::tan(25.0f / 57.2957795f), RadialDistance(x) / 2.0f,
                                1e-3f);
                    break;
                case ShapeModule::kBox:
                    ASSERT_EQ(x.z, 0.0f) << "box depth 0";
                    // The box is centred on the origin, so sides of 2 and 4 reach 1 and 2 each
                    // way.
                    ASSERT_LE(std::fabs(x.x), 1.0f);
                    ASSERT_LE(std::fabs(x.y), 2.0f);
                    ASSERT_EQ(v, Vector3f(0, 0, 1));
                {
                    // +z flight has no turn of its own: the axis comes from the position.
                    const Vector3f side = Cross(Vector3f(0, 0, 1), x);
                    // A particle more than 0.1 from the z axis turns about the normalised cross
                    // product: one at (0, 2, 0) gets (-1, 0, 0). Closer in, the product is too
                    // short to give a steady direction, and the y axis is expected.
                    ASSERT_EQ(p.axisOfRotation[i], SqrMagnitude(side) > 0.01f ? Normalize(side) : Vector3f(0, 1, 0));
                }
                    break;
                case ShapeModule::kConeBaseRim:
                    ASSERT_EQ(x.z, 0.0f);
                    ASSERT_NEAR(r, 2.0f, kEps);
                    ASSERT_NEAR(AngleToForward(v), 25.0f, 1e-2f) << "along the cone's side";
                    break;
                case ShapeModule::kConeVolume:
                case ShapeModule::kConeSurface:
                {
                    // For a cone volume the angle is compared with itself, so this line binds the
                    // surface alone; the next one holds both to the 25 degree limit.
                    ASSERT_NEAR(AngleToForward(v), k.type == ShapeModule::kConeSurface ? 25.0f : AngleToForward(v), 1e-2f);
                    ASSERT_LE(AngleToForward(v), 25.0f + 1e-2f);
                    ASSERT_GE(x.z, 0.0f);
                    ASSERT_LE(x.z, 5.0f + kEps);
                    // The point lies on the ray from its base point along its direction.
                    const float t = x.z / v.z;
                    // Going back along the velocity until z is 0 finds the base point. With z at
                    // 4.53 and a forward part of 0.906, t is 5. The forward part is at least cos
                    // 25 here, so the division is well away from zero.
                    const Vector3f base = x - v * t;
                    ASSERT_LE(RadialDistance(base), 2.0f + kEps);
                    if (k.type == ShapeModule::kConeSurface)
                        ASSERT_NEAR(RadialDistance(base), 2.0f, 1e-3f);
                    break;
                }
            }
        }
        if (k.type != ShapeModule::kBox)
            EXPECT_GT(farthest, 1.5f) << "the samples spread over the shape";
    }
}

// Uses the default box, whose sides of 1 reach 0.5 each way. The scale of 4 stretches y to 2, and
// the turn about y leaves that height as it is.
TEST_F(ShapeModuleTests, PlacementScalesThenTurnsWithTheEmissionMatrixAndRandomDirectionsAreUnit)
{
    ShapeModule shape;
    shape.type = ShapeModule::kBox;
    // A quarter turn about y takes +z to +x; the translation is the Initial module's concern.
    Matrix4x4f m;
    m.SetTR(Vector3f(9, 9, 9), Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    const ParticleBuffer p = Shaped(shape, Vector3f(1, 4, 1), m);
    float tallest = 0.0f;
    for (size_t i = 0; i < kCount; ++i)
    {
        ASSERT_NEAR(Magnitude(p.velocity[i] - Vector3f(1, 0, 0)), 0.0f, kEps);
        // The matrix also moves by 9 on every axis, so these limits fail if the shape applies the
        // translation.
        ASSERT_LE(std::fabs(p.position[i].y), 2.0f + kEps);
        ASSERT_LE(std::fabs(p.position[i].x), 0.5f + kEps);
        // An unscaled box would stop at 0.5, so a sample above 1.5 can only come from the scale.
        tallest = std::max(tallest, std::fabs(p.position[i].y));
    }
    EXPECT_GT(tallest, 1.5f) << "scaled by 4 along y";

    shape.randomDirection = true;
    const ParticleBuffer r = Shaped(shape);
    int backwards = 0;
    for (size_t i = 0; i < kCount; ++i)
    {
        ASSERT_NEAR(Magnitude(r.velocity[i]), 1.0f, kEps);
        // Adds 1 for each particle flying towards -z. A box alone aims everything along +z, so one
        // such particle proves that the direction was drawn at random.
        backwards += r.velocity[i].z < 0.0f;
    }
    EXPECT_GT(backwards, 0);
    Vector3f lo, hi;
    // The half side of 0.5 plus the distance of 2 gives 2.5 on every side.
    shape.CalculateBounds(lo, hi, Vector3f(1, 1, 1), -1.0f, -2.0f);
    EXPECT_EQ(lo, Vector3f(-2.5f, -2.5f, -2.5f)) << "random directions reach every way, distances made positive";
    EXPECT_EQ(hi, Vector3f(2.5f, 2.5f, 2.5f));
}

TEST_F(ShapeModuleTests, LoadedValuesAreClampedAndTheSameSeedGivesTheSameSamples)
{
    ParticleSystem* system = NewSystem();
    ShapeModule& shape = system->m_ShapeModule;
    // These fields are written directly and stay out of range until the copy reads them, so the
    // expectations below test the clamping done on load.
    shape.radius = 0.0f;
    shape.angle = 120.0f;
    shape.type = 12;
    shape.placementMode = -1;
    shape.boxZ = -3.0f;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*system, bytes, kNoTransferFlags);
    ParticleSystem* copy = NewSystem("copy");
    ReadObjectFromBuffer(*copy, bytes, kNoTransferFlags);
    EXPECT_FLOAT_EQ(copy->m_ShapeModule.radius, 0.01f);
    EXPECT_FLOAT_EQ(copy->m_ShapeModule.angle, 90.0f);
    EXPECT_EQ(copy->m_ShapeModule.type, ShapeModule::kConeSurface);
    EXPECT_EQ(copy->m_ShapeModule.placementMode, ShapeModule::kVertex);
    EXPECT_FLOAT_EQ(copy->m_ShapeModule.boxZ, 0.0f);
    // The load covered an angle that is too large; this direct call covers one below zero.
    shape.angle = -4.0f;
    shape.CheckConsistency();
    EXPECT_FLOAT_EQ(shape.angle, 0.0f);

    // Default shape settings: a 25 degree cone base of radius 1, reseeded from the system seed.
    ParticleSystem* a = NewSystem("a");
    ParticleSystem* b = NewSystem("b");
    for (ParticleSystem* s : {a, b})
    {
        // NewSystem switched the shape off and woke the system already, so the fresh module is
        // enabled and the system woken again before it plays.
        s->m_ShapeModule = ShapeModule();
        s->m_ShapeModule.SetEnabled(true);
        s->AwakeAfterLoad(1);
        // The rate is 0, so the burst at time 0 is the sole source of particles and one frame
        // gives exactly 20.
        Burst(s, 0, 0.0f, 20);
        s->Play();
        Frames(s, 1, 0.02f);
        ASSERT_EQ(s->GetParticleCount(), 20u);
    }
    for (size_t i = 0; i < 20; ++i)
    {
        EXPECT_EQ(a->GetParticles().position[i], b->GetParticles().position[i]);
        EXPECT_LE(RadialDistance(a->GetParticles().position[i]), 1.0f + kEps);
        EXPECT_LE(AngleToForward(a->GetParticles().velocity[i]), 25.0f + 1e-2f);
    }
    // Equal systems would also pass if each placed all its particles at one point; this rules that
    // out.
    EXPECT_NE(a->GetParticles().position[0], a->GetParticles().position[1]);
}

// Builds the type tree from a module to pin its stored layout. Raising the version, adding or
// removing a stored field, or moving the second one fails here, a reminder that data already saved
// has this layout.
TEST_F(ShapeModuleTests, TheStoredFormIsVersionTwo)
{
    ShapeModule shape;
    TypeTree tree;
    TypeTreeTransfer transfer(0, tree, &shape, sizeof(shape));
    transfer.Transfer(shape, "ShapeModule");
    EXPECT_EQ(tree.m_Version, 2);
    ASSERT_EQ(tree.m_Children.size(), 11u);
    EXPECT_EQ(std::next(tree.m_Children.begin())->m_Name, "type");
}
