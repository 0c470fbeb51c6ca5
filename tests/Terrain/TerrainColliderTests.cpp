// The terrain collider: the height-field shape where the ground is (rows along x, the cell
// diagonal of the grid), axis-aligned whatever the rotation (on a body too), tree capsules, the change
// messages and rebuilds, and a body coming to rest on the ground.
#include <cmath>

#include "LogCapture.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Terrain/TerrainTestSupport.h"

using Vantu::GameObject;

namespace
{
// A ramp rising along x with a bump near (20, 9): different along x and z, and not planar in
// its cells.
int16_t RampWithBump(int32_t x, int32_t z)
{
    const float dx = float(x - 20), dz = float(z - 9);
    return int16_t(x * 400 + 6000.0f * std::exp(-(dx * dx + dz * dz) / 18.0f));
}

struct TerrainColliderFixture : TerrainFixture
{
    TerrainCollider* NewTerrain(TerrainData* data, const Vector3f& position, GameObject** out = nullptr)
    {
        GameObject* gameObject = NewGameObject("terrain");
        gameObject->GetTransform()->SetPosition(position);
        TerrainCollider* collider = Add<TerrainCollider>(gameObject, ClassID_TerrainCollider);
        collider->SetTerrainData(data);
        if (out)
            *out = gameObject;
        return collider;
    }
};

TEST_F(TerrainColliderFixture, RaysDownHitTheSampledHeight)
{
    TerrainData* data = NewTerrainData(1, &RampWithBump, Vector3f(2, 120, 1.5f));
    const Vector3f position(-10, 3, 7);
    GameObject* gameObject = nullptr;
    TerrainCollider* collider = NewTerrain(data, position, &gameObject);
    ASSERT_NE(collider->GetShape(), nullptr);
    const Heightmap& map = data->GetHeightmap();
    const Vector3f size = map.GetWorldSize();
    const float points[][2] = {{0.31f, 0.27f}, {0.6f, 0.28f}, {0.62f, 0.3f}, {0.05f, 0.9f},
                               {0.97f, 0.5f},  {0.5f, 0.5f},  {0.64f, 0.26f}};
    for (const Quaternionf& rotation :
         {Quaternionf::identity(), Quaternionf(0, std::sqrt(0.5f), 0, std::sqrt(0.5f))})
    {
        gameObject->GetTransform()->SetRotation(rotation);
        for (const auto& p : points)
        {
            const Vector3f origin(position.x + p[0] * size.x, 500, position.z + p[1] * size.z);
            Kit::RaycastHit hit;
            ASSERT_TRUE(Kit::Raycast(*collider->GetShape(), ToKit(origin), Kit::Vec3{0, -1, 0}, 1000, hit))
                << p[0] << " " << p[1];
            EXPECT_NEAR(hit.point.y, position.y + map.SampleHeight(p[0], p[1]), 2e-3f) << p[0] << " " << p[1];
            EXPECT_NEAR(hit.point.x, origin.x, 1e-3f);
        }
    }
}

// On a body the shape goes with the body's actor, yet a transform change still puts it at the
// terrain's world position without rotation, and leaves the body where its transform is.
TEST_F(TerrainColliderFixture, OnATurnedBodyTheHeightFieldStaysAxisAligned)
{
    TerrainData* data = NewTerrainData(0, &RampWithBump, Vector3f(1, 50, 1));
    GameObject* carrier = NewGameObject("carrier");
    carrier->GetTransform()->SetPosition(Vector3f(5, 2, -3));
    Add<Rigidbody>(carrier, ClassID_Rigidbody)->SetIsKinematic(true);
    GameObject* terrain = nullptr;
    TerrainCollider* collider = NewTerrain(data, Vector3f(9, 2, -3), &terrain);
    terrain->GetTransform()->SetParent(carrier->GetTransform());
    ASSERT_NE(collider->GetShape(), nullptr);
    ASSERT_EQ(collider->GetAttachedRigidbody(), BodyOf(carrier));

    const Quaternionf quarter(0, std::sqrt(0.5f), 0, std::sqrt(0.5f));
    carrier->GetTransform()->SetRotation(quarter);
    const Vector3f position = terrain->GetTransform()->GetPosition();
    ASSERT_NEAR(position.x, 5, 1e-4f); // the terrain swung round with its parent
    ASSERT_NEAR(position.z, -7, 1e-4f);
    const Kit::Pose pose = Kit::GetShapeGlobalPose(*collider->GetShape());
    EXPECT_NEAR(std::fabs(pose.rotation.w), 1, 1e-5f);
    EXPECT_NEAR(pose.position.x, position.x, 1e-4f);
    EXPECT_NEAR(pose.position.y, position.y, 1e-4f);
    EXPECT_NEAR(pose.position.z, position.z, 1e-4f);
    const Kit::Pose bodyPose = Kit::GetGlobalPose(*BodyOf(carrier)->GetActor());
    EXPECT_NEAR(bodyPose.position.x, 5, 1e-4f);
    EXPECT_NEAR(bodyPose.position.z, -3, 1e-4f);
    EXPECT_NEAR(std::fabs(bodyPose.rotation.y), std::sqrt(0.5f), 1e-5f);

    // The ground under a point is the height sampled there, along x and z unturned.
    const Heightmap& map = data->GetHeightmap();
    const Vector3f size = map.GetWorldSize();
    Kit::RaycastHit hit;
    const Vector3f origin(position.x + 0.2f * size.x, 500, position.z + 0.7f * size.z);
    ASSERT_TRUE(Kit::Raycast(*collider->GetShape(), ToKit(origin), Kit::Vec3{0, -1, 0}, 1000, hit));
    EXPECT_NEAR(hit.point.y, position.y + map.SampleHeight(0.2f, 0.7f), 2e-3f);
}

TEST_F(TerrainColliderFixture, TreeCapsulesFromPrefabsWithCapsuleColliders)
{
    TerrainData* data = NewTerrainData(
        0, [](int32_t, int32_t) { return int16_t(0); }, Vector3f(4, 10, 2));
    GameObject* prefab = NewGameObject("tree");
    prefab->SetLayer(5);
    CapsuleCollider* capsule = Add<CapsuleCollider>(prefab, ClassID_CapsuleCollider);
    capsule->SetRadius(0.5f);
    capsule->SetHeight(2);
    capsule->SetCenter(Vector3f(1, 0.5f, 0));
    GameObject* bare = NewGameObject("bush");
    TreeInstanceStore& trees = data->GetTreeDatabase();
    trees.prototypes.resize(2);
    trees.prototypes[0].prefab = prefab;
    trees.prototypes[1].prefab = bare;
    struct Case
    {
        Vector3f position;
        float width, height;
        int32_t index;
    } instances[] = {
        {Vector3f(0.5f, 0, 0.25f), 2, 1, 0},  // radius 1, height 2 - 2 held at the minimum
        {Vector3f(0.25f, 0, 0.5f), -2, 3, 0}, // negative width: |w| for the size, w for the offset
        {Vector3f(0.5f, 0, 0.5f), 1, 1, 1},   // no capsule on the prefab
        {Vector3f(0.5f, 0, 0.5f), 1, 1, 7},   // no such prototype
    };
    for (const Case& c : instances)
    {
        TreeInstance tree;
        tree.position = c.position;
        tree.widthScale = c.width;
        tree.heightScale = c.height;
        tree.index = c.index;
        trees.instances.push_back(tree);
    }
    const Vector3f position(100, 0, 200); // terrain size (64, 10, 32)
    SetSimulationRunning(false);
    TerrainCollider* collider = NewTerrain(data, position);
    EXPECT_TRUE(collider->GetTreeShapes().empty());
    SetSimulationRunning(true);
    collider->SetCreateTreeColliders(false);
    collider->CreateShape(nullptr);
    EXPECT_TRUE(collider->GetTreeShapes().empty());
    collider->SetCreateTreeColliders(true);
    collider->CreateShape(nullptr);
    ASSERT_EQ(collider->GetTreeShapes().size(), 2u);
    struct Expected
    {
        float radius, height;
        Vector3f at;
    } expected[] = {
        {1, 0.00001f, Vector3f(100 + 32 + 2, 0.5f, 200 + 8)},
        {1, 4, Vector3f(100 + 16 - 2, 1.5f, 200 + 16)},
    };
    for (size_t i = 0; i < 2; ++i)
    {
        Kit::Shape& shape = *collider->GetTreeShapes()[i];
        EXPECT_FLOAT_EQ(Kit::GetRadius(shape), expected[i].radius) << i;
        EXPECT_FLOAT_EQ(Kit::GetHeight(shape), expected[i].height) << i;
        EXPECT_EQ(Kit::GetGroup(shape), 5) << i;
        EXPECT_FALSE(Kit::IsDynamic(Kit::GetActor(shape)));
        const Kit::Pose pose = Kit::GetGlobalPose(Kit::GetActor(shape));
        EXPECT_EQ(FromKit(pose.position), expected[i].at) << i;
    }
    collider->ReleaseShape();
    EXPECT_TRUE(collider->GetTreeShapes().empty());
    SetSimulationRunning(false);
}

TEST_F(TerrainColliderFixture, ChangeMessagesAndRebuilds)
{
    TerrainData* data = NewTerrainData(0, &RampWithBump, Vector3f(1, 50, 1));
    GameObject* firstObject = nullptr;
    TerrainCollider* first = NewTerrain(data, Vector3f(0, 0, 0), &firstObject);
    TerrainCollider* second = NewTerrain(data, Vector3f(40, 0, 0));
    Heightmap& map = data->GetHeightmap();
    EXPECT_EQ(map.GetColliders().size(), 2u);
    EXPECT_EQ(Kit::GetLiveHeightFieldCount(), 1u);

    // Changed heights: each collider is rebuilt exactly once and meets the new ground.
    const size_t meshesBefore = Kit::GetLiveMeshCount();
    // The old shape is marked with a group of its own: a rebuilt collider's shape has the
    // terrain's group again.
    const int group = Kit::GetGroup(*first->GetShape()), mark = group == 31 ? 30 : 31;
    Kit::SetGroup(*first->GetShape(), mark);
    std::vector<int16_t> raised(17 * 17, 16383);
    map.SetGrid(17, 17, 0, raised, Vector3f(1, 50, 1));
    map.RefreshColliders();
    EXPECT_EQ(Kit::GetLiveMeshCount(), meshesBefore);
    EXPECT_EQ(map.GetColliders().size(), 2u);
    ASSERT_NE(first->GetShape(), nullptr);
    EXPECT_EQ(Kit::GetGroup(*first->GetShape()), group);
    for (TerrainCollider* collider : {first, second})
    {
        Kit::RaycastHit hit;
        const Kit::Pose pose = Kit::GetShapeGlobalPose(*collider->GetShape());
        ASSERT_TRUE(Kit::Raycast(*collider->GetShape(), Kit::Vec3{pose.position.x + 3, 100, 5},
                                 Kit::Vec3{0, -1, 0}, 1000, hit));
        EXPECT_NEAR(hit.point.y, 16383 * 50.0f / 32766, 1e-3f);
    }

    MessageData keep = MessageData::Int(8);
    firstObject->SendMessageToComponents(kOnTerrainChanged, keep);
    EXPECT_NE(first->GetShape(), nullptr);
    MessageData destroyed = MessageData::Int(256);
    firstObject->SendMessageToComponents(kOnTerrainChanged, destroyed);
    EXPECT_EQ(first->GetShape(), nullptr);
    EXPECT_EQ(map.GetColliders().size(), 1u);

    // Destroying the asset takes the height field and the remaining shape with it.
    Object::Delete(data);
    EXPECT_EQ(second->GetShape(), nullptr);
    EXPECT_EQ(Kit::GetLiveHeightFieldCount(), 0u);
    second->CreateShape(nullptr); // the reference no longer resolves: nothing, no message
    EXPECT_EQ(second->GetShape(), nullptr);
}

TEST_F(TerrainColliderFixture, ABodyComesToRestOnTheGround)
{
    // Level ground with one raised cell row far from the drop: the body stays where it lands.
    TerrainData* data = NewTerrainData(
        1, [](int32_t x, int32_t) { return int16_t(x == 30 ? 12000 : 8000); }, Vector3f(1, 40, 1));
    const Vector3f position(-5, 1, -5);
    NewTerrain(data, position);
    GameObject* sphere = NewSphere("ball", Vector3f(position.x + 9.3f, 30, position.z + 24.6f), 0.5f, true);
    Step(300);
    const Vector3f at = sphere->GetTransform()->GetPosition();
    const float ground =
        position.y + data->GetHeightmap().SampleHeight((at.x - position.x) / 32, (at.z - position.z) / 32);
    EXPECT_NEAR(at.y, ground + 0.5f, 0.03f);
    EXPECT_NEAR(at.x, position.x + 9.3f, 0.05f);
    EXPECT_TRUE(Kit::IsSleeping(*BodyOf(sphere)->GetActor()) ||
                std::fabs(FromKit(Kit::GetLinearVelocity(*BodyOf(sphere)->GetActor())).y) < 0.05f);
}
} // namespace
