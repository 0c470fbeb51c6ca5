// Wind sources on a box and the gradient noise.
#include <gtest/gtest.h>

#include <cmath>

#include "Core/Objects/GameObjectTestSupport.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Rendering/WindZone.h"

namespace
{
class WindZoneTests : public GameObjectFixture
{
};

TEST_F(WindZoneTests, SourcesPushByModeDistanceAndPulse)
{
    Vantu::GameObject* go = NewGameObject("wind", nullptr, {}, true);
    go->GetTransform()->SetLocalEulerAngles(Vector3f(0, 90, 0)); // forward is +x
    WindSource directional;
    directional.transform = go->GetTransform();
    directional.windMain = 2;
    directional.windTurbulence = 0.5f;
    directional.windPulseMagnitude = 0;
    const AABB box(Vector3f(3, 0, 4), Vector3f(1, 2, 1));
    Vector4Wind f = ComputeWindForce(directional, box.m_Center, box.m_Extent, 12.0f);
    EXPECT_NEAR(f.x, 2.0f, 1e-5f);
    EXPECT_NEAR(f.z, 0.0f, 1e-5f);
    EXPECT_EQ(f.w, 0.5f);

    // With a pulse the force swings with time and place: at phase 0 all three cosines are 1.
    directional.windPulseMagnitude = 1;
    f = ComputeWindForce(directional, Vector3f::zero, Vector3f::zero, 0.0f);
    EXPECT_NEAR(f.w, 0.5f * (1 + 3 * 0.333f), 1e-5f);

    // A spherical source falls off to nothing at its radius and aims at the box's upper middle.
    WindSource spherical;
    spherical.mode = WindSource::kSpherical;
    spherical.radius = 10;
    spherical.windPulseMagnitude = 0;
    Vantu::GameObject* at = NewGameObject("sphere", nullptr, {}, true);
    spherical.transform = at->GetTransform();
    f = ComputeWindForce(spherical, Vector3f(0, 0, 5), Vector3f(0, 2, 0), 0.0f);
    // Squared distance to the box 25 of 100: a = 0.75; direction towards (0, 1, 5).
    const float length = std::sqrt(26.0f);
    EXPECT_NEAR(f.y, 0.75f / length, 1e-5f);
    EXPECT_NEAR(f.z, 0.75f * 5 / length, 1e-5f);
    EXPECT_NEAR(f.w, 0.75f, 1e-5f);
    f = ComputeWindForce(spherical, Vector3f(0, 0, 11), Vector3f::zero, 0.0f);
    EXPECT_EQ(f.x + f.y + f.z + f.w, 0.0f);

    // Without a time manager the sum is taken at time 0.
    WindSourceList list;
    EXPECT_EQ(ComputeTotalWind(list, box).w, 0.0f);
    list.Add(directional);
    list.Add(spherical);
    list.Add(directional); // once only
    directional.windPulseMagnitude = 0;
    EXPECT_NEAR(ComputeTotalWind(list, AABB(Vector3f(0, 0, 5), Vector3f(0, 2, 0))).w, 1.25f, 1e-5f);
    list.Remove(spherical);
    EXPECT_NEAR(ComputeTotalWind(list, AABB(Vector3f(0, 0, 5), Vector3f(0, 2, 0))).w, 0.5f, 1e-5f);
    EXPECT_EQ(list.GetHead()->source, &directional);
    list.Clear();
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_FALSE(directional.node.listed);
    // A list that goes away unlinks every node it still holds.
    {
        WindSourceList scoped;
        scoped.Add(spherical);
    }
    EXPECT_FALSE(spherical.node.listed);
}

TEST(PerlinNoiseTests, IsSymmetricBoundedAndZeroAtIntegerPoints)
{
    bool varies = false;
    for (float x = -5.3f; x < 5.3f; x += 0.37f)
        for (float y = -4.1f; y < 4.1f; y += 0.29f)
        {
            const float n = PerlinNoise(x, y);
            EXPECT_GE(n, -1.0f);
            EXPECT_LE(n, 1.0f);
            EXPECT_EQ(n, PerlinNoise(-x, y));
            EXPECT_EQ(n, PerlinNoise(x, -y));
            varies = varies || std::fabs(n) > 0.1f;
        }
    EXPECT_TRUE(varies);
    for (int x = -3; x <= 3; ++x)
        for (int y = -3; y <= 3; ++y)
            EXPECT_EQ(PerlinNoise(float(x), float(y)), 0.0f);
    // Near an integer point the noise is continuous.
    EXPECT_LT(std::fabs(PerlinNoise(2.001f, 3.0f)), 0.01f);
}
} // namespace
