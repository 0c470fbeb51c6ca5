// The physics manager's stored form: the fields in their order, the thresholds kept by the
// kit, the solver iteration count clamped when read, and the layer collision matrix.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "LogCapture.h"
#include "Physics/PhysicsTestSupport.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Physics/KitServices.h"
#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Player/Loading/LevelActivation.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"

using Vantu::GameObject;

namespace
{
// Offsets in the binary form: gravity (12 bytes), the default material (file and path ID),
// bounce threshold, sleep velocity, sleep angular velocity, maximum angular velocity, minimum
// penetration, solver iterations, rays hit triggers, alignment, then the matrix.
constexpr size_t kBounceThreshold = 20;
constexpr size_t kSolverIterations = 40;
constexpr size_t kMatrixCount = 48;

template <class T> T Read(const dynamic_array<uint8_t>& bytes, size_t offset)
{
    T value;
    memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}
template <class T> void Write(dynamic_array<uint8_t>& bytes, size_t offset, T value)
{
    memcpy(bytes.data() + offset, &value, sizeof(T));
}

TEST_F(PhysicsFixture, TheStoredFormKeepsItsOrderAndTheKitKeepsTheThresholds)
{
    manager->SetGravity(Vector3f(0, -3, 0));
    manager->SetLayerCollisionMask(2, 0x0F);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*manager, bytes, kReadWriteFromSerializedFile);
    ASSERT_EQ(bytes.size(), kMatrixCount + 4 + 32 * 4);
    EXPECT_EQ(Read<float>(bytes, 4), -3);
    EXPECT_EQ(Read<int32_t>(bytes, kSolverIterations), 6);
    EXPECT_EQ(Read<uint8_t>(bytes, kSolverIterations + 4), 1);
    EXPECT_EQ(Read<int32_t>(bytes, kMatrixCount), 32);
    EXPECT_EQ(Read<uint32_t>(bytes, kMatrixCount + 4 + 2 * 4), 0x0Fu);

    struct Case
    {
        int32_t stored, read;
    } cases[] = {{0, 1}, {500, 100}, {12, 12}};
    for (const Case& c : cases)
    {
        Write<int32_t>(bytes, kSolverIterations, c.stored);
        Write<float>(bytes, kBounceThreshold, 2.5f);
        ReadObjectFromBuffer(*manager, bytes, kReadWriteFromSerializedFile);
        EXPECT_EQ(manager->GetSolverIterationCount(), c.read) << c.stored;
        EXPECT_EQ(Kit::GetParameters(*GetDynamicsScene()).bounceThreshold, 2.5f);
    }
    // The matrix applies only the row of the lower layer of each pair.
    manager->AwakeAfterLoad(0);
    EXPECT_TRUE(Kit::GetGroupCollisionFlag(*GetDynamicsScene(), 2, 3));
    EXPECT_FALSE(Kit::GetGroupCollisionFlag(*GetDynamicsScene(), 2, 4));
    EXPECT_FALSE(Kit::GetGroupCollisionFlag(*GetDynamicsScene(), 4, 2));
    EXPECT_EQ(manager->GetGravity().y, -3);
    // A stored matrix of another length is kept as it is; a layer without a row collides with
    // every layer.
    Write<int32_t>(bytes, kMatrixCount, 3);
    bytes.resize(kMatrixCount + 4 + 3 * 4);
    Kit::SetGroupCollisionFlag(*GetDynamicsScene(), 5, 6, false);
    ReadObjectFromBuffer(*manager, bytes, kReadWriteFromSerializedFile);
    manager->AwakeAfterLoad(0);
    EXPECT_FALSE(Kit::GetGroupCollisionFlag(*GetDynamicsScene(), 2, 4));
    EXPECT_TRUE(Kit::GetGroupCollisionFlag(*GetDynamicsScene(), 5, 6));
    EXPECT_EQ(manager->GetLayerCollisionMask(5), 0xFFFFFFFFu);
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToBuffer(*manager, again, kReadWriteFromSerializedFile);
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_EQ(Read<int32_t>(again, kMatrixCount), 3);
    manager->Reset();
    EXPECT_EQ(manager->GetLayerCollisionMask(2), 0xFFFFFFFFu);
    // The kit's thresholds outlive the manager: back to the kit's own.
    Kit::GetParameters(*GetDynamicsScene()) = Kit::SceneParameters();
}

// The scene's reports fill the queues of the manager that set them up last; one that goes
// while the manager of slot 9 stays hands them back to it.
TEST_F(PhysicsFixture, ReportsGoToTheLastSetUpManagerAndComeBackWhenItGoes)
{
    NewBox("floor", Vector3f(0, 0, 0), Vector3f(10, 1, 10), false);
    GameObject* box = NewBox("box", Vector3f(0, 0.9f, 0), Vector3f(1, 1, 1), true);
    static_cast<Collider*>(box->QueryComponentDerivedFrom(ClassID_Collider))->SetIsTrigger(true);
    auto touch = []
    {
        Kit::Simulate(*GetDynamicsScene(), 0.02f);
        Kit::FetchResults(*GetDynamicsScene());
    };
    PhysicsManager* copy = static_cast<PhysicsManager*>(Make(ClassID_PhysicsManager));
    touch();
    EXPECT_FALSE(copy->GetReportQueues().triggers.empty());
    EXPECT_TRUE(manager->GetReportQueues().triggers.empty());
    copy->GetReportQueues().triggers.clear();
    Object::Delete(copy);
    touch();
    EXPECT_FALSE(manager->GetReportQueues().triggers.empty()) << "back with the manager of slot 9";
    manager->ReleaseReports();
    manager->GetReportQueues().triggers.clear();
    touch();
    EXPECT_TRUE(manager->GetReportQueues().triggers.empty());
    manager->SetupReports();
    touch();
    EXPECT_FALSE(manager->GetReportQueues().triggers.empty());
    manager->ProcessReports();
}

TEST_F(PhysicsMessageFixture, ALevelLoadRebuildsTheEmptiedSceneWithWhatItCarried)
{
    manager->SetGravity(Vector3f(0, -2, 0));
    manager->SetLayerCollisionMask(3, ~(1u << 4));
    Kit::GetParameters(*GetDynamicsScene()).bounceThreshold = 3;
    PhysicMaterial* material = NewMaterial(0.25f, 0.5f, 0, 0);
    NewBox("level object", Vector3f::zero, Vector3f::one, true);
    // Set on the scene alone: only a rebuilt scene forgets it.
    Kit::SetGroupCollisionFlag(*GetDynamicsScene(), 7, 8, false);

    // A scene that still holds actors stays as it is.
    PhysicsManager::RecreateScene();
    EXPECT_FALSE(Kit::GetGroupCollisionFlag(*GetDynamicsScene(), 7, 8));

    UnloadCurrentScene();
    Kit::Scene& scene = *GetDynamicsScene();
    EXPECT_TRUE(Kit::GetGroupCollisionFlag(scene, 7, 8));
    EXPECT_FALSE(Kit::GetGroupCollisionFlag(scene, 3, 4));
    EXPECT_EQ(Kit::GetGravity(scene).y, -2);
    EXPECT_EQ(Kit::GetParameters(scene).bounceThreshold, 3);
    Kit::MaterialDesc desc;
    ASSERT_GE(material->GetKitMaterialIndex(), 1);
    ASSERT_TRUE(Kit::SaveMaterial(scene, material->GetKitMaterialIndex(), desc));
    EXPECT_EQ(desc.dynamicFriction, 0.25f);
    EXPECT_EQ(desc.restitution, 0.5f);

    // Reports reach the manager from the new scene.
    GameObject* ball = NewSphere("ball", Vector3f(0, 1, 0), 0.5f, true);
    AddRecorder(ball, 2);
    NewBox("ground", Vector3f(0, -0.5f, 0), Vector3f(10, 1, 10), false);
    Step(50);
    std::vector<std::string> names = MessagesOf(ball);
    EXPECT_NE(std::find(names.begin(), names.end(), "OnCollisionEnter"), names.end());
    Kit::GetParameters(scene) = Kit::SceneParameters();
}

// The call after unloading unused assets rebuilds a scene left without actors.
// Only a level's unload rebuilds an empty scene; unloading unused assets leaves it.
TEST_F(PhysicsFixture, UnloadingUnusedAssetsKeepsTheScene)
{
    Kit::Scene* scene = GetDynamicsScene();
    Kit::SetGroupCollisionFlag(*scene, 7, 8, false);
    GetGlobalCallbacks().Invoke(GlobalCallbacks::kAfterUnloadUnusedAssets);
    EXPECT_EQ(GetDynamicsScene(), scene);
    EXPECT_FALSE(Kit::GetGroupCollisionFlag(*GetDynamicsScene(), 7, 8));
    Kit::SetGroupCollisionFlag(*scene, 7, 8, true);
}
} // namespace

namespace
{
// What the rest of the engine reaches through the physics module: a body's state as a whole,
// its velocity, the gravity and a collider's shared assets; other objects read as nothing.
TEST_F(PhysicsFixture, TheModuleForwardsBodyStateGravityAndColliderAssets)
{
    IPhysics* physics = GetPhysicsModule();
    ASSERT_NE(physics, nullptr);
    GameObject* ball = NewSphere("ball", Vector3f(0, 10, 0), 0.5f, true);
    RigidbodyState state;
    state.position = Vector3f(1, 2, 3);
    state.rotation = Quaternionf(0, 0.70710678f, 0, 0.70710678f);
    state.velocity = Vector3f(4, 5, 6);
    state.angularVelocity = Vector3f(0, 1, 0);
    physics->SetRigidbodyState(*BodyOf(ball), state);
    const RigidbodyState back = physics->GetRigidbodyState(*BodyOf(ball));
    EXPECT_EQ(back.position, state.position);
    EXPECT_NEAR(back.rotation.y, state.rotation.y, 1e-6f);
    EXPECT_EQ(back.velocity, state.velocity);
    EXPECT_EQ(back.angularVelocity, state.angularVelocity);
    EXPECT_EQ(physics->GetRigidbodyVelocity(*BodyOf(ball)), state.velocity);
    manager->SetGravity(Vector3f(0, -3, 0));
    EXPECT_EQ(physics->GetGravity(), Vector3f(0, -3, 0));

    PhysicMaterial* material = NewMaterial(0.2f, 0.3f, 0, 0);
    ColliderOf(ball)->SetMaterial(material);
    EXPECT_EQ(physics->GetColliderMaterial(*ColliderOf(ball)), PPtr<PhysicMaterial>(material));
    // Not a rigid body, not a mesh collider: nothing.
    EXPECT_EQ(physics->GetRigidbodyVelocity(*ColliderOf(ball)), Vector3f(0, 0, 0));
    EXPECT_TRUE(physics->GetMeshColliderMesh(*ColliderOf(ball)).IsNull());
    EXPECT_TRUE(physics->GetColliderMaterial(*BodyOf(ball)).IsNull());
}
} // namespace

namespace
{
std::vector<Rigidbody*> BodiesOf(const List<Rigidbody>& list)
{
    std::vector<Rigidbody*> bodies;
    for (const ListNode<Rigidbody>* node = list.First(); node != list.End(); node = node->GetNext())
        bodies.push_back(node->GetOwner());
    return bodies;
}

std::vector<Rigidbody*> BodiesOf(const List<InterpolationEntry>& list)
{
    std::vector<Rigidbody*> bodies;
    for (const ListNode<InterpolationEntry>* node = list.First(); node != list.End(); node = node->GetNext())
        bodies.push_back(node->GetOwner()->body);
    return bodies;
}

// Bodies join their lists at the front, and a node moves from one depth list to another (or
// leaves its list) without a search.
TEST_F(PhysicsFixture, BodiesAreLinkedFirstAndRelinkedBetweenDepthLists)
{
    Rigidbody* a = BodyOf(NewSphere("a", Vector3f(0, 0, 0), 0.5f, true));
    Rigidbody* b = BodyOf(NewSphere("b", Vector3f(3, 0, 0), 0.5f, true));
    Rigidbody* c = BodyOf(NewSphere("c", Vector3f(6, 0, 0), 0.5f, true));
    EXPECT_EQ(BodiesOf(manager->GetDepthList(0)), (std::vector<Rigidbody*>{c, b, a}));

    manager->AddRigidbodyToDepthList(2, b->GetDepthListNode());
    EXPECT_EQ(BodiesOf(manager->GetDepthList(0)), (std::vector<Rigidbody*>{c, a}));
    EXPECT_EQ(BodiesOf(manager->GetDepthList(2)), (std::vector<Rigidbody*>{b}));
    manager->AddRigidbodyToDepthList(2, a->GetDepthListNode());
    EXPECT_EQ(BodiesOf(manager->GetDepthList(2)), (std::vector<Rigidbody*>{a, b}));
    {
        LogCapture log;
        manager->AddRigidbodyToDepthList(70, c->GetDepthListNode());
        EXPECT_NE(log.Text().find("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies "
                                  "might look strange"),
                  std::string::npos);
    }
    EXPECT_TRUE(manager->GetDepthList(0).empty());
    EXPECT_EQ(BodiesOf(manager->GetDepthList(63)), (std::vector<Rigidbody*>{c}));
    manager->RemoveRigidbodyFromDepthList(a->GetDepthListNode());
    EXPECT_EQ(BodiesOf(manager->GetDepthList(2)), (std::vector<Rigidbody*>{b}));

    // The interpolation list: new entries first, each knowing its body, teleported until a step.
    a->SetInterpolation(kInterpolate);
    c->SetInterpolation(kExtrapolate);
    EXPECT_EQ(BodiesOf(manager->GetInterpolationList()), (std::vector<Rigidbody*>{c, a}));
    const InterpolationEntry& entry = *a->GetInterpolationEntry();
    EXPECT_EQ(entry.teleported, 1);
    EXPECT_EQ(entry.position, Vector3f(0, 0, 0));
    EXPECT_EQ(entry.rotation, Quaternionf::identity());
    Step(1);
    EXPECT_EQ(entry.teleported, 0);
    c->SetInterpolation(kNoInterpolation);
    EXPECT_EQ(BodiesOf(manager->GetInterpolationList()), (std::vector<Rigidbody*>{a}));
}

// A velocity handler destroys the rigidbody the write-back is to visit next.
Rigidbody* g_BodyToDestroy = nullptr;
void DestroyTheBody(Object*, int32_t, MessageData&)
{
    if (Rigidbody* body = std::exchange(g_BodyToDestroy, nullptr))
        DestroyObjectChecked(body, true);
}

struct VelocityHandlerFixture : PhysicsMessageFixture
{
    void SetUp() override
    {
        PhysicsMessageFixture::SetUp();
        // The base fixture's tear-down builds the tables again without this handler.
        CreateMessageHandler();
        RegisterPhysicsMessageHandlers();
        RegisterMessageCallback(ClassID_Light, kOnDidVelocityChange, &DestroyTheBody,
                                kOnDidVelocityChange.parameterType);
        BuildMessageTables();
    }
    void TearDown() override
    {
        g_BodyToDestroy = nullptr;
        PhysicsMessageFixture::TearDown();
    }
};

TEST_F(VelocityHandlerFixture, TheWriteBackWalksOnPastABodyDestroyedBeforeItsTurn)
{
    GameObject* first = NewSphere("first", Vector3f(0, 0, 0), 0.5f, true);
    GameObject* second = NewSphere("second", Vector3f(3, 0, 0), 0.5f, true);
    GameObject* third = NewSphere("third", Vector3f(6, 0, 0), 0.5f, true);
    AddRecorder(third, kSupportsVelocityChanged);
    // Newest first: third is written back, then second, then first.
    g_BodyToDestroy = BodyOf(second);
    Step(1);
    EXPECT_EQ(g_BodyToDestroy, nullptr);
    EXPECT_EQ(BodyOf(second), nullptr);
    EXPECT_LT(first->GetTransform()->GetPosition().y, 0);
    EXPECT_LT(third->GetTransform()->GetPosition().y, 0);
    EXPECT_EQ(second->GetTransform()->GetPosition().y, 0);
    EXPECT_EQ(BodiesOf(manager->GetDepthList(0)), (std::vector<Rigidbody*>{BodyOf(third), BodyOf(first)}));
}
} // namespace

namespace
{
// The kit's messages reach the log; its error 206 does not, and an assertion goes on.
TEST(ErrorStreamTests, KitMessagesAreLoggedExceptError206)
{
    LogCapture log;
    ErrorStream stream;
    stream.ReportError(206, "dropped", "kit.cpp", 3);
    stream.ReportError(12, "kit error", "kit.cpp", 4);
    EXPECT_EQ(stream.ReportAssertViolation("kit assertion", "kit.cpp", 5), 0);
    stream.Print("kit print");
    const std::string text = log.Text();
    EXPECT_EQ(text.find("dropped"), std::string::npos);
    EXPECT_NE(text.find("kit error"), std::string::npos);
    EXPECT_NE(text.find("kit.cpp"), std::string::npos);
    EXPECT_NE(text.find("kit assertion"), std::string::npos);
    EXPECT_NE(text.find("kit print"), std::string::npos);
}
} // namespace
