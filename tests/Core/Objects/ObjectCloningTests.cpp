/*
 * Checks what duplicating an object yields: a whole game object tree for a game object or one of
 * its components, a single object for an asset. The tests build a source, duplicate it, then
 * compare names, hierarchy, settings, references and awake calls on both the copy and the source.
 * The last two tests exercise the parts beneath this directly: the table that maps source IDs to
 * copy IDs, and the block stream that carries the copied data.
 */
#include <cmath>
#include <string>
#include <vector>

#include "FakeScriptingHost.h"
#include "GameObjectTestSupport.h"
#include "LogCapture.h"
#include "Runtime/Core/Objects/ObjectCloning.h"
#include "Runtime/Core/Objects/ObjectCopyTransfers.h"

namespace
{
struct ObjectCloningTests : GameObjectFixture
{
    static Transform* ChildOf(GameObject* gameObject, int index)
    {
        return gameObject->GetTransform()->GetChild(index);
    }
    // Compares each axis within 1e-4, as transform values may pick up rounding on the way.
    static void ExpectNear(const Vector3f& a, const Vector3f& b)
    {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }
};

TEST_F(ObjectCloningTests, CopyingAComponentCopiesItsWholeGameObjectTree)
{
    // The Transform sits at component index 0, so the listed components start at index 1 and the
    // root has two in all.
    GameObject* root = NewGameObject("Root", nullptr, {ClassID_Light});
    GameObject* child = NewGameObject("Child", root->GetTransform(), {ClassID_MeshFilter});
    root->SetLayer(3);
    root->SetTag(7);
    root->GetTransform()->SetLocalPosition(Vector3f(1, 2, 3));
    child->GetTransform()->SetLocalScale(Vector3f(2, 2, 2));
    // The light is switched off so that the copy's state differs from an enabled one and must have
    // come from the source.
    static_cast<Behaviour*>(root->GetComponentAtIndex(1))->SetEnabled(false);

    // Duplicating a component copies the game object that holds it and returns the matching
    // component of the copy, here the light at index 1.
    Object* copy = DuplicateObject(root->GetComponentAtIndex(1));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetClassIDFromFlags(), ClassID_Light);
    GameObject* rootCopy = static_cast<Vantu::Component*>(copy)->GetGameObject();
    ASSERT_NE(rootCopy, nullptr);
    EXPECT_NE(rootCopy, root);
    // Only the root of the copy gets the suffix. The child copy further down is still called
    // Child.
    EXPECT_STREQ(rootCopy->GetName(), "Root(Clone)");
    EXPECT_STREQ(root->GetName(), "Root");
    EXPECT_EQ(rootCopy->GetComponentCount(), 2);
    EXPECT_EQ(rootCopy->GetComponentAtIndex(1), copy);
    EXPECT_EQ(rootCopy->GetLayer(), 3u);
    EXPECT_EQ(rootCopy->GetTag(), 7u);
    EXPECT_TRUE(rootCopy->IsActiveInHierarchy());
    EXPECT_FALSE(static_cast<Behaviour*>(copy)->GetEnabled());
    ExpectNear(rootCopy->GetTransform()->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(rootCopy->GetTransform()->GetParent(), nullptr);

    ASSERT_EQ(rootCopy->GetTransform()->GetChildrenCount(), 1);
    Transform* childCopy = ChildOf(rootCopy, 0);
    // The child must be a new transform hung under the new root, not the source's child moved over
    // or shared.
    EXPECT_NE(childCopy, child->GetTransform());
    EXPECT_EQ(childCopy->GetParent(), rootCopy->GetTransform());
    EXPECT_STREQ(childCopy->GetGameObject()->GetName(), "Child");
    ExpectNear(childCopy->GetLocalScale(), Vector3f(2, 2, 2));
    EXPECT_EQ(childCopy->GetGameObject()->GetComponentClassIDAtIndex(1), ClassID_MeshFilter);
    // Awakened once, as copied, after naming.
    EXPECT_EQ(GetStandInRecord(copy)->awakeModes, std::vector<int32_t>{kAwakeAfterAddOrCopy});
    // The sources keep their hierarchy.
    EXPECT_EQ(root->GetTransform()->GetChildrenCount(), 1);
    EXPECT_EQ(ChildOf(root, 0), child->GetTransform());
}

TEST_F(ObjectCloningTests, CopyingAChildCopiesItsSubtreeAsANewRoot)
{
    GameObject* root = NewGameObject("Root");
    GameObject* child = NewGameObject("Child", root->GetTransform());
    NewGameObject("Grandchild", child->GetTransform());
    GameObject* copy = static_cast<GameObject*>(DuplicateObject(child));
    ASSERT_NE(copy, nullptr);
    // The source had a parent, but its copy is not attached to it: the copy has no parent and the
    // root still has one child.
    EXPECT_EQ(copy->GetTransform()->GetParent(), nullptr);
    EXPECT_EQ(copy->GetTransform()->GetChildrenCount(), 1);
    EXPECT_EQ(root->GetTransform()->GetChildrenCount(), 1);
    // The suffix is appended to whatever name the source has, so copying a copy repeats it.
    GameObject* again = static_cast<GameObject*>(DuplicateObject(copy));
    EXPECT_STREQ(again->GetName(), "Child(Clone)(Clone)");
}

TEST_F(ObjectCloningTests, ReferencesIntoTheCopiedTreeFollowTheCopies)
{
    GameObject* root = NewGameObject("Root", nullptr, {ClassID_Light});
    GameObject* child = NewGameObject("Child", root->GetTransform(), {ClassID_MeshFilter});
    GameObject* outside = NewGameObject("Outside");
    // One reference points inside the tree to be copied and the other outside it, which covers
    // both outcomes of the remapping.
    StandIn(root, 1)->reference = PPtr<Object>(child->GetComponentAtIndex(1));
    StandIn(child, 1)->reference = PPtr<Object>(outside);

    GameObject* copy = static_cast<GameObject*>(DuplicateObject(root));
    ASSERT_NE(copy, nullptr);
    GameObject* childCopy = ChildOf(copy, 0)->GetGameObject();
    Object* inTree = StandIn(copy, 1)->reference;
    // The light's reference now leads to the copied mesh filter, while the reference to the
    // outside object is kept as it was.
    EXPECT_EQ(inTree, childCopy->GetComponentAtIndex(1));
    EXPECT_EQ(static_cast<Object*>(StandIn(childCopy, 1)->reference), outside);
    // Remapping applies to the copy alone; the source still refers to its own child.
    EXPECT_EQ(static_cast<Object*>(StandIn(root, 1)->reference), child->GetComponentAtIndex(1));
}

TEST_F(ObjectCloningTests, AnAssetIsCopiedAlone)
{
    Object* material = Make(ClassID_Material);
    material->SetName("Shiny");
    Object* copy = DuplicateObject(material);
    ASSERT_NE(copy, nullptr);
    // The copy did not come from Make, so its ID is added to the fixture's list by hand.
    created.push_back(copy->GetInstanceID());
    EXPECT_NE(copy, material);
    EXPECT_EQ(copy->GetClassIDFromFlags(), ClassID_Material);
    EXPECT_STREQ(copy->GetName(), "Shiny(Clone)");
    EXPECT_EQ(DuplicateObject(nullptr), nullptr);
}

TEST_F(ObjectCloningTests, APlacedCopyTakesTheWorldPoseOnItsRootBeforeItIsAwakened)
{
    GameObject* parent = NewGameObject("Parent");
    // The parent's scale would distort the result if the requested pose were taken as relative to
    // the source's parent: a local position of (5, 6, 7) would end up at (10, 12, 14).
    parent->GetTransform()->SetLocalScale(Vector3f(2, 2, 2));
    GameObject* source = NewGameObject("Source", parent->GetTransform(), {ClassID_Light});
    // A quarter turn about the Y axis: both components are the sine and cosine of 45 degrees.
    const Quaternionf rotation(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    Object* copy = DuplicateObjectAtPose(source->GetComponentAtIndex(1), Vector3f(5, 6, 7), rotation);
    ASSERT_NE(copy, nullptr);
    Transform* transform = static_cast<Vantu::Component*>(copy)->GetGameObject()->GetTransform();
    ExpectNear(transform->GetPosition(), Vector3f(5, 6, 7));
    const Quaternionf world = transform->GetRotation();
    // A quaternion and its negation describe the same rotation, so only the magnitudes are
    // compared.
    EXPECT_NEAR(std::fabs(world.y), 0.70710677f, 1e-4f);
    EXPECT_NEAR(std::fabs(world.w), 0.70710677f, 1e-4f);
    // A single entry means that setting the pose did not lead to a second awakening.
    EXPECT_EQ(GetStandInRecord(copy)->awakeModes, std::vector<int32_t>{kAwakeAfterAddOrCopy});
}

TEST_F(ObjectCloningTests, ScriptCopiesGetTheSourcesScriptBeforeTheirFieldsAreRead)
{
    FakeScriptingHost host;
    FakeScriptClass* mover = host.AddClass("Mover");
    GameObject* source = NewGameObject("Source", nullptr, {ClassID_MonoBehaviour});
    // The host finds a component's class by instance ID. The copy has a new ID, so the final check
    // holds only if duplication gave it the class.
    host.componentClasses[source->GetComponentAtIndex(1)->GetInstanceID()] = mover;
    GameObject* copy = static_cast<GameObject*>(DuplicateObject(source));
    EXPECT_EQ(host.GetComponentScriptClass(*copy->GetComponentAtIndex(1)), AsClass(mover));
}

TEST_F(ObjectCloningTests, TheTableIsSortedWithUniqueSourcesAndRemapsOnlyItsSources)
{
    DuplicateIDTable table;
    EXPECT_TRUE(table.Insert(-4, -40));
    EXPECT_TRUE(table.Insert(10, 100));
    EXPECT_TRUE(table.Insert(-20, -200));
    // A repeated source is refused and the first mapping stays, so 10 still maps to 100 and not to
    // 7.
    EXPECT_FALSE(table.Insert(10, 7));
    ASSERT_EQ(table.GetEntries().size(), 3u);
    // Inserted as -4, 10, -20 but stored in ascending order as -20, -4, 10, with negative IDs
    // before positive ones.
    EXPECT_EQ(table.GetEntries()[0].source, -20);
    EXPECT_EQ(table.GetEntries()[2].source, 10);
    RemapFunctorTempRemapTable remap(table);
    EXPECT_EQ(remap.MapInstanceID(10, 0), 100);
    // An ID that is not in the table comes back unchanged, as does 0, the null reference. This is
    // what lets references to objects outside a copied tree survive.
    EXPECT_EQ(remap.MapInstanceID(12, 0), 12);
    EXPECT_EQ(remap.MapInstanceID(0, 0), 0);
}

TEST_F(ObjectCloningTests, TheStreamReusesItsBlocksAndReportsReadsPastItsEnd)
{
    ObjectCopyStream stream;
    std::vector<uint8_t> bytes(1000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    stream.BeginWriting();
    stream.Write(bytes.data(), bytes.size());
    // 1000 bytes in four blocks also makes the write and the read cross block borders.
    EXPECT_EQ(stream.GetBlockCount(), 4u);
    stream.BeginReading();
    std::vector<uint8_t> back(1000);
    EXPECT_TRUE(stream.Read(back.data(), back.size()));
    EXPECT_EQ(back, bytes);

    // Starting to write again resets the length but keeps the blocks: after a 4-byte write the
    // length is 4 while the block count is still four.
    stream.BeginWriting();
    const int32_t value = 42;
    stream.Write(&value, sizeof(value));
    EXPECT_EQ(stream.GetBlockCount(), 4u);
    EXPECT_EQ(stream.GetLength(), 4u);
    stream.BeginReading();
    // Both values start at -1 so that a zero can only have been written by the read. Of the 8
    // bytes asked for, the 4 that exist are delivered, the rest are zeroed and the call reports
    // failure.
    int32_t values[2] = {-1, -1};
    LogCapture log;
    EXPECT_FALSE(stream.Read(values, sizeof(values)));
    EXPECT_EQ(values[0], 42);
    EXPECT_EQ(values[1], 0);
    EXPECT_TRUE(log.Saw("Reading past the end of the copied object's data."));
}
} // namespace
