#include "Core/Math/MathTestHelpers.h"
#include "Core/Objects/GameObjectTestSupport.h"

#include <cmath>
#include <limits>

#include "LogCapture.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/ObjectAwakeQueue.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"

namespace
{
struct TransformTests : GameObjectFixture
{
    Transform* NewTransform(const char* name, Transform* parent = nullptr, bool activate = true)
    {
        return NewGameObject(name, parent, {}, activate)->GetTransform();
    }

    // A chain of `depth` transforms, each offset, rotated and scaled; returns the deepest.
    Transform* Chain(int depth, Transform** root = nullptr)
    {
        Transform* parent = nullptr;
        for (int i = 0; i < depth; ++i)
        {
            Transform* t = NewTransform("level", parent, false);
            t->SetLocalPosition(Vector3f(1.0f, 0.5f * i, -0.25f));
            t->SetLocalRotation(AxisAngle(Vector3f(0.3f, 1.0f, 0.2f * i), 0.1f + 0.05f * i));
            t->SetLocalScale(i % 3 == 0 ? Vector3f(1.1f, 1.1f, 1.1f) : Vector3f(1.0f, 1.0f, 1.0f));
            if (root && i == 0)
                *root = t;
            parent = t;
        }
        return parent;
    }
};

std::vector<std::pair<int32_t, int32_t>> g_TransformMessages;
} // namespace

TEST(TransformScaleKind, LocalScaleKinds)
{
    EnsureObjectModelForTests();
    struct Case
    {
        Vector3f scale;
        ScaleKind kind;
    };
    const Case cases[] = {{{2, 2, 2}, kScaleKindUniform},
                          {{-2, -2, -2}, ScaleKind(kScaleKindNonUniform | kScaleKindMirrored)},
                          {{1, 1, 1.00005f}, kScaleKindNone},
                          {{1, 2, 3}, kScaleKindNonUniform},
                          {{-1, 2, 3}, ScaleKind(kScaleKindNonUniform | kScaleKindMirrored)},
                          {{0, 0, 0}, kScaleKindUniform}};
    Transform* transform = static_cast<Transform*>(Object::Produce(ClassID_Transform, 0, kMemBaseObject, 0));
    for (const Case& c : cases)
    {
        transform->SetLocalScale(c.scale);
        EXPECT_EQ(transform->GetLocalScaleKind(), c.kind)
            << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
    Object::Delete(transform);
}

TEST_F(TransformTests, MirroringParityOverTheChain)
{
    Transform* a = NewTransform("a");
    Transform* b = NewTransform("b", a);
    Transform* c = NewTransform("c", b);
    a->SetLocalScale(Vector3f(-1, 1, 1));
    Matrix4x4f m;
    EXPECT_EQ(b->GetLocalToWorldMatrix(m), ScaleKind(kScaleKindNonUniform | kScaleKindMirrored));
    b->SetLocalScale(Vector3f(-1, 1, 1));
    EXPECT_EQ(c->GetLocalToWorldMatrix(m), kScaleKindNonUniform);
    EXPECT_EQ(b->GetLocalToWorldMatrix(m), kScaleKindNonUniform);
    Vector3f position;
    Quaternionf rotation;
    EXPECT_EQ(c->GetPositionRotationAndScaleKind(position, rotation), kScaleKindNonUniform);
    c->SetLocalScale(Vector3f(3, 3, 3));
    EXPECT_EQ(c->GetLocalToWorldMatrix(m), kScaleKindNonUniform);
}

TEST_F(TransformTests, WorldPoseComposesScaleThenRotationThenTranslation)
{
    Transform* parent = NewTransform("parent");
    Transform* child = NewTransform("child", parent);
    parent->SetLocalPosition(Vector3f(1, 2, 3));
    parent->SetLocalRotation(AxisAngle(Vector3f(0, 1, 0), float(M_PI / 2)));
    parent->SetLocalScale(Vector3f(2, 2, 2));
    child->SetLocalPosition(Vector3f(1, 0, 0));
    ExpectNear(child->GetPosition(), Vector3f(1, 2, 1));
    ExpectSameRotation(child->GetRotation(), parent->GetLocalRotation());
    ExpectNear(child->TransformPoint(Vector3f(0, 1, 0)), Vector3f(1, 4, 1));
    ExpectNear(child->InverseTransformPoint(Vector3f(1, 4, 1)), Vector3f(0, 1, 0));
    ExpectNear(child->TransformDirection(Vector3f(1, 0, 0)), Vector3f(0, 0, -1));
    ExpectNear(child->InverseTransformDirection(Vector3f(0, 0, -1)), Vector3f(1, 0, 0));
    ExpectNear(child->GetLossyScale(), Vector3f(2, 2, 2));

    Matrix4x4f world = child->GetLocalToWorldMatrix();
    ExpectNear(world.MultiplyPoint3(Vector3f(0, 1, 0)), Vector3f(1, 4, 1));
    Matrix4x4f product;
    const Matrix4x4f inverse = child->GetWorldToLocalMatrix();
    MultiplyMatrices4x4(&inverse, &world, &product);
    ExpectNear(product, Matrix4x4f(), 1e-5f);

    child->SetPosition(Vector3f(5, 5, 5));
    ExpectNear(child->GetPosition(), Vector3f(5, 5, 5), 1e-5f);
    const Quaternionf target = AxisAngle(Vector3f(1, 0, 0), 0.5f);
    child->SetRotation(target);
    ExpectSameRotation(child->GetRotation(), target);
    child->MoveLocalPointTo(Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    ExpectNear(child->TransformPoint(Vector3f(0, 1, 0)), Vector3f(0, 0, 0), 1e-5f);
}

TEST_F(TransformTests, DegenerateInputIsAbsorbed)
{
    Transform* parent = NewTransform("parent");
    Transform* child = NewTransform("child", parent);
    parent->SetLocalScale(Vector3f(0, 2, 2));
    const Vector3f local = child->InverseTransformPoint(Vector3f(7, 4, 4));
    EXPECT_EQ(local.x, 0.0f);
    EXPECT_NEAR(local.y, 2.0f, 1e-6f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Quaternionf& q : {Quaternionf(0, 0, 0, 0), Quaternionf(nan, 0, 0, 1)})
    {
        child->SetRotation(q);
        EXPECT_EQ(child->GetLocalRotation(), Quaternionf::identity());
        child->SetLocalRotation(q);
        EXPECT_EQ(child->GetLocalRotation(), Quaternionf::identity());
    }
    const Quaternionf before = child->GetLocalRotation();
    child->RotateAroundLocal(Vector3f(0, 0, 0), 1.0f);
    child->RotateAround(Vector3f(nan, 0, 0), 1.0f);
    EXPECT_EQ(child->GetLocalRotation(), before);

    // Re-parenting under a parent whose scale cannot be inverted: a zero scale, no crash.
    Transform* other = NewTransform("other");
    EXPECT_TRUE(other->SetParent(parent));
    EXPECT_EQ(other->GetLocalScale().x, 0.0f);
    Matrix4x4f scale, world;
    float uniform = 0;
    other->CalculateTransformMatrixAndScale(world, scale, uniform);
}

TEST_F(TransformTests, RotateAroundTurnsByTheAxisInLocalOrWorldTerms)
{
    Transform* parent = NewTransform("parent");
    Transform* child = NewTransform("child", parent);
    parent->SetLocalRotation(AxisAngle(Vector3f(0, 0, 1), float(M_PI / 2)));
    // About the world axis, after the current world rotation: z stays z under the parent,
    // then turns to x.
    child->RotateAround(Vector3f(0, 1, 0), float(M_PI / 2));
    ExpectNear(child->TransformDirection(Vector3f(0, 0, 1)), Vector3f(1, 0, 0), 1e-5f);
    ExpectNear(child->TransformDirection(Vector3f(1, 0, 0)), Vector3f(0, 1, 0), 1e-5f);
    child->SetLocalRotation(Quaternionf::identity());
    child->RotateAroundLocal(Vector3f(0, 2, 0), float(M_PI / 2));
    ExpectSameRotation(child->GetLocalRotation(), AxisAngle(Vector3f(0, 1, 0), float(M_PI / 2)));
    child->SetLocalEulerAngles(Vector3f(10, 20, 30));
    ExpectNear(child->GetLocalEulerAngles(), Vector3f(10, 20, 30), 1e-3f);
}

TEST_F(TransformTests, CachedMatrixMatchesTheWalkAndFollowsChanges)
{
    Transform* root = nullptr;
    for (int depth : {3, 31, 45})
    {
        Transform* leaf = Chain(depth, &root);
        for (int pass = 0; pass < 2; ++pass)
        {
            Matrix4x4f cached;
            leaf->GetLocalToWorldMatrix(cached);
            EXPECT_TRUE(leaf->HasCachedLocalToWorld());
            ExpectNear(cached.MultiplyPoint3(Vector3f(0.5f, -1, 2)),
                       leaf->TransformPoint(Vector3f(0.5f, -1, 2)), 1e-3f);
            Matrix4x4f world, scale;
            float uniform;
            leaf->CalculateTransformMatrixAndScale(world, scale, uniform);
            Matrix4x4f recombined;
            MultiplyMatrices4x4(&world, &scale, &recombined);
            ExpectNear(recombined, cached, 1e-3f);
            EXPECT_NEAR(uniform, std::pow(1.1f, (depth + 2) / 3), 1e-3f);
            // A change high up invalidates the whole subtree.
            root->SetLocalPosition(Vector3f(4, 0, pass));
            EXPECT_FALSE(leaf->HasCachedLocalToWorld());
        }
    }
}

TEST_F(TransformTests, ScaleShearMatrixHoldsWhatTheWorldPoseDoesNot)
{
    Transform* parent = NewTransform("parent");
    Transform* child = NewTransform("child", parent);
    parent->SetLocalRotation(AxisAngle(Vector3f(0, 1, 0), 0.7f));
    parent->SetLocalPosition(Vector3f(3, 0, 0));
    Matrix4x4f shear;
    EXPECT_EQ(child->GetWorldScaleShearMatrix(shear), kScaleKindNone);
    ExpectNear(shear, Matrix4x4f());
    parent->SetLocalScale(Vector3f(1, 2, 3));
    EXPECT_EQ(child->GetWorldScaleShearMatrix(shear), kScaleKindNonUniform);
    ExpectNear(Vector3f(shear.Get(0, 0), shear.Get(1, 1), shear.Get(2, 2)), child->GetLossyScale(), 1e-4f);
    EXPECT_EQ(shear.Get(0, 3), 0.0f);
    ExpectNear(child->GetLocalToWorldMatrixNoScale().GetPosition(), Vector3f(3, 0, 0));
}

TEST_F(TransformTests, SetParentRefusesCyclesAndKeepsTheWorldPose)
{
    Transform* a = NewTransform("a");
    Transform* b = NewTransform("b", a);
    Transform* c = NewTransform("c", b);
    EXPECT_FALSE(a->SetParent(a));
    EXPECT_FALSE(a->SetParent(c));
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(c->GetDepth(), 2);
    EXPECT_EQ(c->GetRoot(), a);
    EXPECT_TRUE(c->IsChildOf(a));
    EXPECT_FALSE(a->IsChildOf(c));

    Transform* d = NewTransform("d", a);
    EXPECT_EQ(b->GetSiblingIndex(), 0);
    a->SetLocalRotation(AxisAngle(Vector3f(1, 1, 0), 0.8f));
    a->SetLocalScale(Vector3f(2, 2, 2));
    b->SetLocalPosition(Vector3f(1, 2, 3));
    const Vector3f position = b->GetPosition();
    const Quaternionf rotation = b->GetRotation();
    EXPECT_TRUE(b->SetParent(a)); // the current parent: moves to the end
    EXPECT_EQ(b->GetSiblingIndex(), 1);
    EXPECT_EQ(d->GetSiblingIndex(), 0);
    ExpectNear(b->GetPosition(), position, 1e-4f);
    ExpectSameRotation(b->GetRotation(), rotation, 1e-5f);

    Transform* target = NewTransform("target");
    target->SetLocalScale(Vector3f(4, 4, 4));
    target->SetLocalRotation(AxisAngle(Vector3f(0, 0, 1), 0.3f));
    EXPECT_TRUE(b->SetParent(target));
    ExpectNear(b->GetPosition(), position, 1e-4f);
    ExpectSameRotation(b->GetRotation(), rotation, 1e-5f);
    ExpectNear(b->GetLocalScale(), Vector3f(0.5f, 0.5f, 0.5f), 1e-5f);
    ExpectNear(b->GetLossyScale(), Vector3f(2, 2, 2), 1e-4f);
    EXPECT_EQ(c->GetRoot(), target);

    // Without keeping the world pose the local values stay.
    const Vector3f local = b->GetLocalPosition();
    EXPECT_TRUE(b->SetParent(nullptr, 0));
    EXPECT_EQ(b->GetLocalPosition(), local);
    EXPECT_EQ(target->GetChildrenCount(), 0);
}

TEST_F(TransformTests, SetParentRefusedForDestroyedOrActivatingGameObjects)
{
    GameObject* parent = NewGameObject("parent", nullptr, {ClassID_Light});
    Transform* child = NewTransform("child", parent->GetTransform());
    Transform* loose = NewTransform("loose");
    bool refused = false;
    StandInComponentBase::onDeactivate = [&](StandInComponentBase*, int32_t)
    { refused = !child->SetParent(loose) && child->GetParent() == parent->GetTransform(); };
    LogCapture log;
    parent->SetActive(false);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(log.Saw("Cannot change GameObject hierarchy while activating or deactivating the parent."));

    loose->GetGameObject()->WillDestroyGameObject();
    EXPECT_FALSE(child->SetParent(loose));
    EXPECT_FALSE(loose->SetParent(child));
}

TEST_F(TransformTests, ReparentingReevaluatesActivation)
{
    Transform* inactive = NewTransform("inactive", nullptr, false);
    GameObject* child = NewGameObject("child", nullptr, {ClassID_MeshFilter});
    ASSERT_TRUE(child->IsActiveInHierarchy());
    child->GetTransform()->SetParent(inactive);
    EXPECT_FALSE(child->IsActiveInHierarchy());
    EXPECT_EQ(StandIn(child, 1)->deactivateModes, std::vector<int32_t>{0});
    child->GetTransform()->SetParent(nullptr);
    EXPECT_TRUE(child->IsActiveInHierarchy());
}

TEST_F(TransformTests, SiblingOrder)
{
    Transform* parent = NewTransform("parent");
    Transform* a = NewTransform("a", parent);
    Transform* b = NewTransform("b", parent);
    Transform* c = NewTransform("c", parent);
    auto order = [&]
    {
        std::string names;
        for (int i = 0; i < parent->GetChildrenCount(); ++i)
            names += parent->GetChild(i)->GetName();
        return names;
    };
    c->SetAsFirstSibling();
    EXPECT_EQ(order(), "cab");
    c->SetSiblingIndex(99);
    EXPECT_EQ(order(), "abc");
    c->SetSiblingIndex(1);
    EXPECT_EQ(order(), "acb");
    c->SetSiblingIndex(-3);
    EXPECT_EQ(order(), "cab");
    a->SetAsLastSibling();
    EXPECT_EQ(order(), "cba");
    EXPECT_EQ(a->GetSiblingIndex(), 2);
    EXPECT_EQ(b->GetSiblingIndex(), 1);

    parent->SetSiblingIndex(5); // a root: nothing
    EXPECT_EQ(parent->GetSiblingIndex(), 0);
    EXPECT_EQ(parent->GetChild(3), nullptr);
    EXPECT_EQ(parent->GetChild(-1), nullptr);
}

TEST_F(TransformTests, FindChildByPath)
{
    Transform* root = NewTransform("Root");
    Transform* first = NewTransform("Arm", root);
    Transform* second = NewTransform("Arm", root);
    Transform* hand = NewTransform("Hand", second);
    NewTransform("Leg", root);
    EXPECT_EQ(root->FindChildByPath("Arm"), first);
    EXPECT_EQ(root->FindChildByPath("Arm/"), first);
    EXPECT_EQ(root->FindChildByPath("Arm/Hand"), hand);
    EXPECT_EQ(root->FindChildByPath(""), root);
    EXPECT_EQ(root->FindChildByPath(".."), nullptr);
    EXPECT_EQ(root->FindChildByPath("../Arm"), nullptr);
    EXPECT_EQ(hand->FindChildByPath(".."), second);
    EXPECT_EQ(hand->FindChildByPath("../../Leg"), root->GetChild(2));
    EXPECT_EQ(root->FindChildByPath("arm"), nullptr);
    EXPECT_EQ(root->FindChildByPath("Ar"), nullptr);
    EXPECT_EQ(root->FindChildByPath("Arm/Hand/Finger"), nullptr);
    EXPECT_EQ(hand->FindChildByPath("/Root/Leg"), root->GetChild(2));

    // A path deeper than the search allows gives null instead of recursing on.
    std::string deep;
    for (int i = 0; i < 2100; ++i)
        deep += "../";
    EXPECT_EQ(hand->FindChildByPath(deep.c_str()), nullptr);
}

TEST_F(TransformTests, FindGameObjectByPathSearchesActiveObjects)
{
    Transform* ca = NewTransform("Ca");
    Transform* camera = NewTransform("Camera");
    Transform* lens = NewTransform("Lens", camera);
    Transform* hidden = NewTransform("Hidden", nullptr, false);
    NewTransform("Inside", hidden);
    EXPECT_EQ(FindGameObjectByPath("Camera"), camera);
    EXPECT_EQ(FindGameObjectByPath("Camera/Lens"), lens);
    EXPECT_EQ(FindGameObjectByPath("/Camera/Lens"), lens);
    EXPECT_EQ(FindGameObjectByPath("Lens"), lens);
    EXPECT_EQ(FindGameObjectByPath("/Lens"), nullptr);
    EXPECT_EQ(FindGameObjectByPath("Hidden"), nullptr);
    EXPECT_EQ(FindGameObjectByPath("Hidden/Inside"), nullptr);
    EXPECT_EQ(FindGameObjectByPath(""), nullptr);
    EXPECT_EQ(FindGameObjectByPath("/"), nullptr);
    // "Ca" comes first and has no child "mera": the search goes on to "Camera".
    NewTransform("mera", ca);
    EXPECT_EQ(FindGameObjectByPath("Camera"), ca->GetChild(0));
    ca->GetGameObject()->SetTag(1);
    EXPECT_EQ(FindGameObjectByPath("Ca"), ca);
}

TEST_F(TransformTests, NotificationsReachListeningComponentsAndTheSubtree)
{
    g_TransformMessages.clear();
    CreateMessageHandler();
    RegisterMessageCallback(
        ClassID_MeshFilter, kOnTransformChanged,
        [](Object* receiver, int32_t, MessageData& data) {
            g_TransformMessages.push_back({receiver->GetInstanceID(), data.GetInt()});
        },
        kIntArgument);
    BuildMessageTables();
    GameObject* parent = NewGameObject("parent", nullptr, {ClassID_MeshFilter});
    GameObject* child = NewGameObject("child", parent->GetTransform(), {ClassID_MeshFilter});
    GameObject* quiet = NewGameObject("quiet", parent->GetTransform(), {ClassID_Light});
    EXPECT_EQ(parent->GetSupportedMessages(), uint32_t(kSupportsTransformChanged));
    EXPECT_EQ(quiet->GetSupportedMessages(), 0u);
    quiet->GetTransform()->SetHasChanged(false);
    g_TransformMessages.clear();

    parent->GetTransform()->SetLocalRotation(AxisAngle(Vector3f(0, 1, 0), 1.0f));
    const int32_t parentFilter = parent->GetComponentAtIndex(1)->GetInstanceID();
    const int32_t childFilter = child->GetComponentAtIndex(1)->GetInstanceID();
    EXPECT_EQ(g_TransformMessages,
              (std::vector<std::pair<int32_t, int32_t>>{{parentFilter, 2}, {childFilter, 3}}));
    EXPECT_TRUE(quiet->GetTransform()->GetHasChanged());

    g_TransformMessages.clear();
    parent->GetTransform()->SetLocalPosition(Vector3f(1, 1, 1));
    child->GetTransform()->SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(g_TransformMessages, (std::vector<std::pair<int32_t, int32_t>>{
                                       {parentFilter, 1}, {childFilter, 1}, {childFilter, 11}}));
    CreateMessageHandler();
    BuildMessageTables();
}

TEST_F(TransformTests, ConsistencyRepairsLoadedChildLists)
{
    Transform* parent = NewTransform("parent");
    Transform* child = NewTransform("child", parent);
    Transform* stranger = NewTransform("stranger", NewTransform("elsewhere"));
    RecordingTransfer transfer(RecordingTransfer::kRead, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    transfer.floats = {0, nan, 0, 2, inf, 1, 2, 1, 1, -inf};
    // Children: the child twice, one that cannot be loaded, one with another parent; no father.
    transfer.ints = {parent->GetGameObject()->GetInstanceID(),
                     0,
                     5,
                     child->GetInstanceID(),
                     0,
                     child->GetInstanceID(),
                     0,
                     5000,
                     0,
                     stranger->GetInstanceID(),
                     0,
                     child->GetInstanceID(),
                     0,
                     0,
                     0};
    parent->Transform::Transfer(transfer);
    EXPECT_EQ(parent->GetLocalScaleKind(), ScaleKind(kScaleKindNonUniform | kScaleKindMirrored));

    LogCapture log;
    parent->CheckConsistency();
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("CheckConsistency: Transform child is linked multiple times to parent; removed "
                             "extraneous links from parent",
                             0),
              0u);
    EXPECT_EQ(lines[1].rfind("CheckConsistency: Transform child can't be loaded", 0), 0u);
    EXPECT_EQ(lines[2].rfind("CheckConsistency: Transform child has another parent", 0), 0u);
    ASSERT_EQ(parent->GetChildrenCount(), 1);
    EXPECT_EQ(parent->GetChild(0), child);
    EXPECT_EQ(parent->GetLocalRotation(), Quaternionf::identity());
    EXPECT_EQ(parent->GetLocalPosition(), Vector3f(0, 1, 2));
    EXPECT_EQ(parent->GetLocalScale(), Vector3f(1, 1, 0));

    // A transform missing from its parent's list is appended.
    Transform* lost = NewTransform("lost", parent);
    parent->GetChild(1)->UnlinkFromParentList();
    EXPECT_EQ(parent->GetChildrenCount(), 1);
    lost->CheckConsistency();
    EXPECT_EQ(parent->GetChild(1), lost);
}

TEST_F(TransformTests, SerializedFieldsInOrder)
{
    Transform* transform = NewTransform("t");
    RecordingTransfer typeTree(RecordingTransfer::kTypeTree, 0);
    transform->Transform::Transfer(typeTree);
    std::vector<std::string> fields;
    for (const RecordingTransfer::Field& field : typeTree.fields)
        if (field.depth == 0)
            fields.push_back(field.name + ":" + field.type + ":" + std::to_string(field.metaFlags));
    EXPECT_EQ(fields, (std::vector<std::string>{
                          "m_GameObject:PPtr<GameObject>:65601", "m_LocalRotation:Quaternionf:2099200",
                          "m_LocalPosition:Vector3f:2099200", "m_LocalScale:Vector3f:2099200",
                          "m_Children:vector:65601", "m_Father:PPtr<Transform>:65537"}));
    EXPECT_EQ(typeTree.fields[4].name, "x");
    EXPECT_EQ(typeTree.fields[4].type, "float");

    RecordingTransfer copy(RecordingTransfer::kTypeTree, kSkipHierarchyLinks);
    transform->Transform::Transfer(copy);
    EXPECT_EQ(copy.fields.back().name, "z");
    EXPECT_EQ(copy.fields.front().name, "m_LocalRotation");
}

TEST_F(TransformTests, WriteThenReadRoundTripsThePoseAndLinks)
{
    Transform* parent = NewTransform("parent");
    Transform* source = NewTransform("source", parent);
    NewTransform("kid", source);
    source->SetLocalPosition(Vector3f(1, 2, 3));
    source->SetLocalScale(Vector3f(-1, 1, 1));
    RecordingTransfer writer(RecordingTransfer::kWrite, 0);
    source->Transform::Transfer(writer);

    Transform* copy = MakeReset<Transform>(ClassID_Transform);
    RecordingTransfer reader(RecordingTransfer::kRead, 0);
    reader.ints = writer.ints;
    reader.floats = writer.floats;
    copy->Transform::Transfer(reader);
    EXPECT_EQ(copy->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(copy->GetLocalScaleKind(), ScaleKind(kScaleKindNonUniform | kScaleKindMirrored));
    EXPECT_EQ(copy->GetParent(), parent);
    ASSERT_EQ(copy->GetChildrenCount(), 1);
    EXPECT_EQ(copy->GetChild(0), source->GetChild(0));
    EXPECT_EQ(copy->GetGameObject(), source->GetGameObject());
}

TEST_F(TransformTests, ParentCycleInLoadedDataIsCut)
{
    Transform* a = NewTransform("a");
    Transform* b = NewTransform("b", a);
    Transform* c = NewTransform("c", b);
    Transform* leaf = NewTransform("leaf", c);
    // Loaded as a -> c: a, b and c form a loop above the leaf.
    RecordingTransfer transfer(RecordingTransfer::kRead, 0);
    transfer.floats = {0, 0, 0, 1, 0, 0, 0, 1, 1, 1};
    transfer.ints = {a->GetGameObject()->GetInstanceID(), 0, 1, b->GetInstanceID(), 0, c->GetInstanceID(), 0};
    a->Transform::Transfer(transfer);
    ASSERT_EQ(a->GetParent(), c);

    LogCapture log;
    leaf->CheckConsistency();
    EXPECT_TRUE(log.Saw("CheckConsistency: Transform parents form a cycle; the transform becomes a root"));
    EXPECT_EQ(leaf->GetParent(), c);
    EXPECT_LE(leaf->GetDepth(), 3);
    ExpectNear(leaf->GetPosition(), Vector3f(0, 0, 0));
    leaf->CheckConsistency();
    EXPECT_EQ(log.Take().size(), 1u);
}

TEST_F(TransformTests, ChildListsNamingTheTransformOrItsParentsAreRepairedBeforeAnyAwakening)
{
    // Loaded data: a lists itself and b; b (a's child) lists a, its own parent.
    Transform* a = NewTransform("a");
    Transform* b = NewTransform("b", a);
    RecordingTransfer readA(RecordingTransfer::kRead, 0);
    readA.floats = {0, 0, 0, 1, 0, 0, 0, 1, 1, 1};
    readA.ints = {a->GetGameObject()->GetInstanceID(), 0, 2, a->GetInstanceID(), 0, b->GetInstanceID(), 0, 0, 0};
    a->Transform::Transfer(readA);
    RecordingTransfer readB(RecordingTransfer::kRead, 0);
    readB.floats = readA.floats;
    readB.ints = {b->GetGameObject()->GetInstanceID(), 0, 1, a->GetInstanceID(), 0, a->GetInstanceID(), 0};
    b->Transform::Transfer(readB);

    // a awakes first and walks its subtree: b's list must be repaired by then.
    LogCapture log;
    ObjectAwakeQueue queue(kMemTempAlloc);
    queue.Add(*a);
    queue.Add(*b);
    queue.AwakeFromLoad(1); // loaded on the main thread
    EXPECT_EQ(log.Take().size(), 2u);
    ASSERT_EQ(a->GetChildrenCount(), 1);
    EXPECT_EQ(a->GetChild(0), b);
    EXPECT_EQ(b->GetChildrenCount(), 0);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(b->GetParent(), a);
}
