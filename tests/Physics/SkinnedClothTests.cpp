// Skinned cloth: a skinned mesh renderer's vertices handed to the cloth frame by frame as the
// player loop does (late update, the cloth scene jobs writing back, the next skin), the
// coefficients that keep each vertex near its skinned position, the root bone's motion as an
// acceleration, and the cloth made again when the renderer's mesh changes.
#include <cmath>
#include <cstring>
#include <vector>

#include "Physics/ClothTestSupport.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Physics/ClothScenePool.h"
#include "Runtime/Player/Loading/LevelActivation.h"
#include "Runtime/Rendering/SkinnedMeshRenderer.h"

using Vantu::GameObject;
namespace Kit = Platform::PhysicsKit;

namespace
{
const bool g_SkinnedClothRealClasses =
    UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh) &&
    UseRealClassForTests(ClassID_Renderer, &RegisterClass_Renderer) &&
    UseRealClassForTests(ClassID_SkinnedMeshRenderer, &RegisterClass_SkinnedMeshRenderer) &&
    UseRealClassForTests(ClassID_TimeManager, &RegisterClass_TimeManager) &&
    UseRealClassForTests(ClassID_Cloth, &RegisterClass_Cloth) &&
    UseRealClassForTests(ClassID_SkinnedCloth, &RegisterClass_SkinnedCloth);

double g_SkinnedClothClock = 0;
double SkinnedClothFakeClock()
{
    return g_SkinnedClothClock;
}

// What the renderer's skinning writes: position and normal, 24 bytes a vertex.
struct SkinnedVertex
{
    Vector3f position;
    Vector3f normal;
};

struct SkinnedClothFixture : PhysicsFixture
{
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        g_SkinnedClothClock = 10;
        SetTimeManagerClock(&SkinnedClothFakeClock);
        time = static_cast<TimeManager*>(Make(ClassID_TimeManager));
        time->Reset();
        time->AwakeAfterLoad(0);
        GlobalManagerTable::SetSlot(kTimeManagerSlot, time);
        time->Update();
        time->Update();
    }
    void TearDown() override
    {
        // A test that started workers stops them even when it stopped early.
        if (GetJobScheduler())
            DestroyJobScheduler();
        PhysicsFixture::TearDown();
        meshes.DeleteAll();
        // The pooled scenes and the smoothed frame time go back to how the class left them.
        RemoveClothScenePool();
        InstallClothScenePool();
        GlobalManagerTable::SetSlot(kTimeManagerSlot, nullptr);
        SetTimeManagerClock(nullptr);
    }

    // A renderer of a 4 x 4 grid (top row at y = 0) and a skinned cloth whose top row may not
    // move and whose other vertices may move 0.5 from their skinned positions. Not awake: the
    // game object is still inactive, so settings can be changed before the cloth is made.
    SkinnedCloth* NewSkinnedCloth(Mesh* mesh, bool awake = true)
    {
        GameObject* gameObject = NewGameObject("skinned", nullptr, {}, false);
        renderer = Add<SkinnedMeshRenderer>(gameObject, ClassID_SkinnedMeshRenderer);
        renderer->SetMesh(mesh);
        SkinnedCloth* cloth = Add<SkinnedCloth>(gameObject, ClassID_SkinnedCloth);
        cloth->m_Coefficients.resize(25);
        for (size_t i = 0; i < 25; ++i)
            cloth->m_Coefficients[i].maxDistance = i < 5 ? 0 : 0.5f;
        if (awake)
            Wake(*cloth);
        return cloth;
    }
    static void Wake(SkinnedCloth& cloth)
    {
        cloth.GetGameObject()->Activate();
        cloth.AwakeAfterLoad(0);
    }
    // The skinned pose of the mesh: the mesh itself, as skinning without bones leaves it.
    static void Skin(Mesh& mesh, std::vector<SkinnedVertex>& out)
    {
        std::vector<Vector3f> positions(mesh.GetVertexCount());
        mesh.CopyVertices(positions.data());
        out.resize(positions.size());
        for (size_t i = 0; i < positions.size(); ++i)
            out[i] = SkinnedVertex{positions[i], Vector3f(0, 0, -1)};
    }
    void Skin(Mesh& mesh) { Skin(mesh, skinned); }
    static void Feed(SkinnedCloth& cloth, std::vector<SkinnedVertex>& buffer)
    {
        GetPhysicsModule()->UpdateSkinnedCloth(cloth, &buffer[0].position, &buffer[0].normal, nullptr,
                                               sizeof(SkinnedVertex));
    }
    void Feed(SkinnedCloth& cloth) { Feed(cloth, skinned); }
    // One frame: time moves on, the late update, the cloth scenes, then the next skin.
    void Frame(SkinnedCloth& cloth, Mesh& mesh)
    {
        g_SkinnedClothClock += 0.02;
        time->Update();
        cloth.LateUpdate();
        GetPhysicsManager().StartClothScenes();
        GetPhysicsManager().FinishClothScenes();
        written = skinned;
        Skin(mesh);
        Feed(cloth);
    }

    TimeManager* time = nullptr;
    SkinnedMeshRenderer* renderer = nullptr;
    ClothMeshes meshes;
    std::vector<SkinnedVertex> skinned, written;
};

TEST_F(SkinnedClothFixture, FollowsTheSkinWithinItsCoefficientsAndWritesBack)
{
    Mesh* mesh = meshes.NewGrid(4, 4, -1, 0, 2, 2);
    SkinnedCloth* cloth = NewSkinnedCloth(mesh);
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(renderer->GetClothLink(), cloth->GetInstanceID());
    EXPECT_EQ(Kit::GetFlags(*cloth->GetKitCloth()) & Kit::kClothDisableCollision,
              Kit::kClothDisableCollision);
    EXPECT_NE(cloth->GetClothScene(), GetDynamicsScene());
    EXPECT_GE(GetClothSceneCount(), 1u);
    Skin(*mesh);
    Feed(*cloth);
    EXPECT_FALSE(cloth->ArePositionsPending()) << "the first vertex update teleports";
    for (int frame = 0; frame < 60; ++frame)
        Frame(*cloth, *mesh);
    EXPECT_EQ(cloth->GetCoefficientScale(), 1.0f);
    std::vector<Vector3f> rest(mesh->GetVertexCount());
    mesh->CopyVertices(rest.data());
    ASSERT_EQ(written.size(), 25u);
    for (size_t i = 0; i < written.size(); ++i)
    {
        const Vector3f& p = written[i].position;
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
        const float away = Magnitude(p - rest[i]);
        if (i < 5)
            EXPECT_LT(away, 1e-5f) << "pinned vertex " << i;
        else
        {
            EXPECT_LE(away, 0.5f + 1e-4f) << i;
            EXPECT_LT(p.y, rest[i].y) << "hangs below its skinned position: " << i;
        }
    }
}

// A level load that rebuilds the emptied active scene keeps the pooled scene of a skinned
// cloth kept across the load: releasing it would free the kit cloth under the component.
TEST_F(SkinnedClothFixture, AKeptSkinnedClothKeepsItsPooledSceneAcrossALevelLoad)
{
    Mesh* mesh = meshes.NewGrid(4, 4, -1, 0, 2, 2);
    SkinnedCloth* cloth = NewSkinnedCloth(mesh);
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    Kit::Scene* pooled = cloth->GetClothScene();
    Kit::Scene* active = GetDynamicsScene();
    // A second pooled scene without cloths goes with the load.
    GetPhysicsManager().FindLeastLoadedClothScene();
    ASSERT_EQ(GetClothSceneCount(), 2u);
    GameObject* kept = cloth->GetGameObject();
    kept->SetHideFlags(kept->GetHideFlags() | 4); // not unloaded with the level
    UnloadCurrentScene();
    kept->SetHideFlags(kept->GetHideFlags() & ~4u);
    EXPECT_NE(GetDynamicsScene(), active) << "the emptied active scene is rebuilt";
    EXPECT_EQ(GetClothSceneCount(), 1u);
    EXPECT_EQ(GetClothScenePool()[0], pooled);
    EXPECT_EQ(cloth->GetClothScene(), pooled);
    Skin(*mesh);
    Feed(*cloth);
    for (int frame = 0; frame < 5; ++frame)
        Frame(*cloth, *mesh);
    ASSERT_EQ(written.size(), 25u);
    for (const SkinnedVertex& vertex : written)
        EXPECT_TRUE(std::isfinite(vertex.position.y));
}

TEST_F(SkinnedClothFixture, ClothsInSeveralScenesStepOnTheWorkersAtOnce)
{
    CreateJobScheduler();
    Mesh* mesh = meshes.NewGrid(4, 4, -1, 0, 2, 2);
    SkinnedCloth* first = NewSkinnedCloth(mesh);
    SkinnedMeshRenderer* firstRenderer = renderer;
    SkinnedCloth* second = NewSkinnedCloth(mesh);
    ASSERT_TRUE(first->GetKitCloth() && second->GetKitCloth());
    EXPECT_NE(first->GetClothScene(), second->GetClothScene()) << "the second goes to an empty scene";
    std::vector<SkinnedVertex> a, b, writtenA, writtenB;
    auto frame = [&]
    {
        g_SkinnedClothClock += 0.02;
        time->Update();
        first->LateUpdate();
        second->LateUpdate();
        GetPhysicsManager().StartClothScenes();
        GetPhysicsManager().FinishClothScenes();
        writtenA = a;
        writtenB = b;
        Skin(*mesh, a);
        Skin(*mesh, b);
        Feed(*first, a);
        Feed(*second, b);
    };
    Skin(*mesh, a);
    Skin(*mesh, b);
    Feed(*first, a);
    Feed(*second, b);
    for (int i = 0; i < 20; ++i)
        frame();
    ASSERT_EQ(writtenA.size(), 25u);
    EXPECT_LT(writtenA[24].position.y, -2.0f) << "it hangs";
    EXPECT_EQ(std::memcmp(writtenA.data(), writtenB.data(), writtenA.size() * sizeof(SkinnedVertex)), 0)
        << "two equal cloths in two scenes at once give equal results";
    // A renderer that no longer feeds its cloth is not written into any more.
    firstRenderer->SetClothLink(0);
    a.assign(a.size(), SkinnedVertex{Vector3f(7, 7, 7), Vector3f(7, 7, 7)});
    g_SkinnedClothClock += 0.02;
    time->Update();
    GetPhysicsManager().StartClothScenes();
    GetPhysicsManager().FinishClothScenes();
    EXPECT_EQ(a[24].position.x, 7.0f);
    DestroyJobScheduler();
}

TEST_F(SkinnedClothFixture, StartsPinnedAndLoosensOverABlendTime)
{
    Mesh* mesh = meshes.NewGrid(4, 4, -1, 0, 2, 2);
    SkinnedCloth* cloth = NewSkinnedCloth(mesh);
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    Skin(*mesh);
    Feed(*cloth);
    Frame(*cloth, *mesh);
    EXPECT_NEAR(cloth->GetCoefficientScale(), 0.2f, 1e-5f);
    // Scale 0.2 of 0.5: no vertex more than 0.1 from its skinned place yet.
    for (size_t i = 0; i < written.size(); ++i)
        EXPECT_LE(Magnitude(written[i].position - skinned[i].position), 0.1f + 1e-4f) << i;
    // Disabling unlinks the renderer; enabling links it again, pinned.
    cloth->SetEnabled(false);
    EXPECT_EQ(renderer->GetClothLink(), 0);
    EXPECT_TRUE(Kit::IsSleeping(*cloth->GetKitCloth()));
    cloth->SetEnabled(true);
    EXPECT_EQ(renderer->GetClothLink(), cloth->GetInstanceID());
    EXPECT_EQ(cloth->GetCoefficientScale(), 0.0f);
    EXPECT_TRUE(cloth->ArePositionsPending());
}

TEST_F(SkinnedClothFixture, RootMotionBecomesAnAccelerationOnlyThroughItsScales)
{
    Mesh* mesh = meshes.NewGrid(4, 4, -1, 0, 2, 2);
    struct Case
    {
        const char* name;
        float velocityScale, accelerationScale;
        int frame;     // the frame checked
        float expectX; // acceleration along x on that frame, the root moving at +1 unit a frame
    } cases[] = {
        // v = (previous - current) / dt = -50 a frame: the velocity term is v |v| scale.
        {"both scales 0", 0, 0, 3, 0.5f},
        {"constant velocity: the acceleration term is 0 from the second frame on", 0, 1, 3, 0.5f},
        {"velocity term", 0.5f, 0, 3, 0.5f - 50 * 50 * 0.5f},
        {"the first frame's acceleration term", 0, 1, 1, 0.5f - 50 * 50},
    };
    for (const Case& c : cases)
    {
        SkinnedCloth* cloth = NewSkinnedCloth(mesh, false);
        cloth->m_WorldVelocityScale = c.velocityScale;
        cloth->m_WorldAccelerationScale = c.accelerationScale;
        cloth->m_ExternalAcceleration = Vector3f(0.5f, 0, 0);
        Wake(*cloth);
        ASSERT_NE(cloth->GetKitCloth(), nullptr) << c.name;
        Transform* root = cloth->GetGameObject()->GetTransform();
        for (int frame = 1; frame <= c.frame; ++frame)
        {
            g_SkinnedClothClock += 0.02;
            time->Update();
            root->SetPosition(Vector3f(float(frame), 0, 0));
            cloth->LateUpdate();
        }
        EXPECT_NEAR(Kit::GetExternalAcceleration(*cloth->GetKitCloth()).x, c.expectX, 0.5f) << c.name;
        Object::Delete(cloth->GetGameObject());
    }
}

TEST_F(SkinnedClothFixture, CoefficientsGrowWithDefaultsAndAMissingMeshMakesNoCloth)
{
    Mesh* mesh = meshes.NewGrid(4, 4, -1, 0, 2, 2);
    SkinnedCloth* cloth = NewSkinnedCloth(mesh, false);
    cloth->m_Coefficients.resize(3);
    Wake(*cloth);
    ASSERT_EQ(cloth->m_Coefficients.size(), 25u);
    const ClothConstrainCoefficients& added = cloth->m_Coefficients[3];
    EXPECT_EQ(added.maxDistance, 0.05f);
    EXPECT_EQ(added.maxDistanceBias, 0.0f);
    EXPECT_EQ(added.collisionSphereRadius, 0.5f);
    EXPECT_EQ(added.collisionSphereDistance, 0.0f);

    // A new mesh on the renderer: the next vertex update builds the cloth again from it.
    Mesh* bigger = meshes.NewGrid(6, 6, -1, 0, 2, 2);
    renderer->SetMesh(bigger);
    Skin(*bigger);
    Feed(*cloth);
    EXPECT_EQ(cloth->m_NumVertices, 49u);
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(Kit::GetNumberOfParticles(*cloth->GetKitCloth()), 49u);

    SkinnedCloth* bare = NewSkinnedCloth(nullptr);
    EXPECT_EQ(bare->GetKitCloth(), nullptr);
    Skin(*mesh);
    Feed(*bare); // no mesh on its renderer: nothing reaches a kit
    EXPECT_EQ(bare->GetKitCloth(), nullptr);
}
} // namespace
