/*
 * Checks immediate destruction of hierarchies, single components and plain objects, together with
 * the cases in which it is refused. Objects are followed by instance ID, because their pointers
 * dangle once destruction succeeds. A shared deactivation hook lets tests observe the order of
 * steps or start a destruction in the middle of one, and a log capture tells refusals from silent
 * success. The later tests cover batches by ID, detaching from persistent files and the collecting
 * of scene objects.
 */
#include <string>
#include <vector>

#include "FakeScriptingHost.h"
#include "GameObjectTestSupport.h"
#include "LogCapture.h"
#include "Runtime/Core/Objects/ComponentAddition.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"

namespace
{
struct ObjectDestructionTests : GameObjectFixture
{
    // Looks the ID up in the registry and never touches the object itself, so it can be asked
    // about one that has been deleted.
    static bool Alive(int32_t instanceID) { return Object::IDToPointer(instanceID) != nullptr; }
    static int32_t IDOf(Object* object) { return object->GetInstanceID(); }
};

constexpr char kActivating[] = "Cannot destroy GameObject while it is being activated or deactivated.";

TEST_F(ObjectDestructionTests, AHierarchyGoesWithItsComponentsAndLeavesItsParent)
{
    GameObject* parent = NewGameObject("parent");
    GameObject* root = NewGameObject("root", parent->GetTransform(), {ClassID_Light});
    GameObject* child = NewGameObject("child", root->GetTransform(), {ClassID_MeshFilter});
    // IDs are gathered while everything is alive; after the destruction none of these pointers may
    // be followed.
    const std::vector<int32_t> ids = {
        IDOf(root),  IDOf(root->GetTransform()),  IDOf(root->GetComponentAtIndex(1)),
        IDOf(child), IDOf(child->GetTransform()), IDOf(child->GetComponentAtIndex(1))};
    StandInComponentBase* light = StandIn(root, 1);
    std::vector<int32_t> lightDeactivations;
    StandInComponentBase::onDeactivate = [&](StandInComponentBase* component, int32_t mode)
    {
        if (component == light)
            lightDeactivations.push_back(mode);
    };
    LogCapture log;
    DestroyObjectChecked(root, false);
    for (int32_t id : ids)
        EXPECT_FALSE(Alive(id));
    // Exactly one deactivation, with the mode for a whole game object going away rather than the
    // one for a single component.
    EXPECT_EQ(lightDeactivations, std::vector<int32_t>{Vantu::kWillDestroyGameObjectDeactivate});
    EXPECT_EQ(parent->GetTransform()->GetChildrenCount(), 0);
    EXPECT_TRUE(log.GetLines().empty());
}

TEST_F(ObjectDestructionTests, RefusalsAreLoggedAndLeaveEverythingAlive)
{
    GameObject* box = NewGameObject("Box", nullptr, {ClassID_MeshFilter});
    LogCapture log;
    // A Transform cannot be removed on its own; it goes only with its game object.
    DestroyObjectChecked(box->GetTransform(), false);
    EXPECT_TRUE(log.Saw("Can't destroy Transform component of 'Box'."));

    // The switch is global and must be turned back off, or the later requests here would be
    // refused for this reason instead of their own.
    SetDisallowDestroyImmediate(true);
    DestroyObjectChecked(box, false);
    DestroyObjectChecked(box->GetComponentAtIndex(1), false);
    SetDisallowDestroyImmediate(false);
    EXPECT_TRUE(log.Saw("Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                        "animation event callbacks or OnValidate. You must use Destroy instead."));
    EXPECT_TRUE(log.Saw("Destroying components immediately is not permitted during physics trigger/contact, "
                        "animation event callbacks or OnValidate. You must use Destroy instead."));

    Object* bundle = Make(ClassID_AssetBundle);
    DestroyObjectChecked(bundle, false);
    EXPECT_TRUE(log.Saw("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to "
                        "destroy an asset bundle."));
    // The box and its two components outlast all the refusals above, which shows that each request
    // was turned down before anything was changed.
    EXPECT_TRUE(Alive(IDOf(bundle)));
    EXPECT_EQ(box->GetComponentCount(), 2);
    EXPECT_TRUE(Alive(IDOf(box)));

    // Being destroyed already: the repeated request only reports.
    box->WillDestroyGameObject();
    log.Clear();
    DestroyObjectChecked(box, false);
    DestroyObjectChecked(box->GetComponentAtIndex(1), false);
    // The game object and its component each produce this one message. The log was cleared just
    // before, so the comparison also rules out anything further.
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>(2, "Destroying object multiple times. Don't use "
                                          "DestroyImmediate on the same object in OnDisable or "
                                          "OnDestroy."));
    EXPECT_EQ(box->GetComponentCount(), 2);
}

TEST_F(ObjectDestructionTests, AComponentIsDeactivatedToldAndRemovedBeforeItIsDeleted)
{
    GameObject* box = NewGameObject("Box", nullptr, {ClassID_MeshFilter, ClassID_Light});
    StandInComponentBase* filter = StandIn(box, 1);
    const int32_t filterID = IDOf(filter);
    std::vector<int32_t> modes;
    StandInComponentBase::onDeactivate = [&](StandInComponentBase* component, int32_t mode)
    {
        // The component has not yet been told of its destruction when it is deactivated, which
        // fixes the order of the two steps.
        EXPECT_EQ(component->willDestroyCount, 0);
        modes.push_back(mode);
    };
    DestroyObjectChecked(filter, false);
    EXPECT_EQ(modes, std::vector<int32_t>{Vantu::kWillDestroySingleComponentDeactivate});
    EXPECT_FALSE(Alive(filterID));
    // Three components become two, and the light moves down from index 2 to index 1.
    EXPECT_EQ(box->GetComponentCount(), 2);
    EXPECT_EQ(box->GetComponentClassIDAtIndex(1), ClassID_Light);

    // Detached components and plain objects are deleted at once.
    Object* detached = Make(ClassID_MeshFilter);
    Object* material = Make(ClassID_Material);
    const int32_t detachedID = IDOf(detached), materialID = IDOf(material);
    DestroyObjectChecked(detached, false);
    DestroyObjectChecked(material, false);
    // Null is accepted and does nothing.
    DestroyObjectChecked(nullptr, false);
    EXPECT_FALSE(Alive(detachedID));
    EXPECT_FALSE(Alive(materialID));
}

TEST_F(ObjectDestructionTests, ADependedOnComponentNeedsForceToBeDestroyed)
{
    GameObject* text = NewGameObject("Text");
    // Adding the TextMesh also brings in the MeshRenderer it depends on, placed before it at index
    // 1.
    AddComponent(*text, ClassID_TextMesh, nullptr, nullptr);
    Vantu::Component* renderer = text->GetComponentAtIndex(1);
    const int32_t rendererID = IDOf(renderer);
    LogCapture log;
    DestroyObjectChecked(renderer, false);
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"Can't remove MeshRenderer because TextMesh depends on it"});
    EXPECT_TRUE(Alive(rendererID));
    // Force overrides the dependency check and removes the renderer alone: the Transform and the
    // TextMesh remain, hence a count of two.
    DestroyObjectChecked(renderer, true);
    EXPECT_FALSE(Alive(rendererID));
    EXPECT_EQ(text->GetComponentCount(), 2);
}

TEST_F(ObjectDestructionTests, AScriptComponentBeingDestroyedReportsAMultipleDestroy)
{
    FakeScriptingHost host;
    GameObject* box = NewGameObject("Box", nullptr, {ClassID_MonoBehaviour});
    Vantu::Component* script = box->GetComponentAtIndex(1);
    // For script components the scripting host is asked too, so a destruction under way there
    // blocks the request although the game object is not being destroyed.
    host.beingDestroyed[IDOf(script)] = true;
    LogCapture log;
    DestroyObjectChecked(script, false);
    EXPECT_TRUE(log.Saw("Destroying object multiple times."));
    EXPECT_TRUE(Alive(IDOf(script)));
}

// A descendant that is being activated when its ancestor is destroyed survives with its whole
// subtree: nothing below it may be collected (the batch is sized by what was prepared) or
// freed while its transform is still listed under the survivor.
TEST_F(ObjectDestructionTests, ADescendantBeingActivatedSurvivesWithItsSubtree)
{
    // The tree is root with busy and sibling beneath it, and below under busy. Destroying root
    // must take sibling but stop at busy.
    GameObject* root = NewGameObject("root");
    GameObject* busy = NewGameObject("busy", root->GetTransform(), {ClassID_Light});
    GameObject* below = NewGameObject("below", busy->GetTransform(), {ClassID_MeshFilter, ClassID_Light});
    GameObject* sibling = NewGameObject("sibling", root->GetTransform());
    const int32_t rootID = IDOf(root), busyID = IDOf(busy), belowID = IDOf(below), siblingID = IDOf(sibling);
    StandInComponentBase* trigger = StandIn(busy, 1);
    bool destroyed = false;
    StandInComponentBase::onDeactivate = [&](StandInComponentBase* component, int32_t mode)
    {
        // Inside busy's own deactivation: busy is being deactivated, root is not.
        if (component != trigger || destroyed)
            return;
        // Set before the call, since destroying root may deactivate further components and come
        // back into this hook.
        destroyed = true;
        DestroyObjectChecked(root, false);
    };
    LogCapture log;
    // Deactivating busy reaches its light, whose hook then destroys root from inside this call.
    busy->SetActive(false);
    ASSERT_TRUE(destroyed);
    EXPECT_FALSE(Alive(rootID));
    EXPECT_FALSE(Alive(siblingID));
    // Fatal checks, because the lines that follow use the busy and below pointers.
    ASSERT_TRUE(Alive(busyID));
    ASSERT_TRUE(Alive(belowID));
    EXPECT_TRUE(log.Saw(kActivating));
    // Neither survivor may be left marked as being destroyed, or the later request to destroy busy
    // would be refused as a repeat.
    EXPECT_FALSE(busy->IsDestroying());
    EXPECT_FALSE(below->IsDestroying());
    // The survivor is a root of its own and keeps its subtree intact.
    Transform* busyTransform = busy->GetTransform();
    EXPECT_EQ(busyTransform->GetParent(), nullptr);
    ASSERT_EQ(busyTransform->GetChildrenCount(), 1);
    EXPECT_EQ(busyTransform->GetChild(0), below->GetTransform());
    EXPECT_EQ(below->GetComponentCount(), 3);
    // With the hook gone and no deactivation in progress, the same subtree can be destroyed
    // normally.
    StandInComponentBase::onDeactivate = nullptr;
    DestroyObjectChecked(busy, false);
    EXPECT_FALSE(Alive(busyID));
    EXPECT_FALSE(Alive(belowID));
}

TEST_F(ObjectDestructionTests, BatchesByInstanceIDIgnoreUnloadedAndRepeatedIDs)
{
    Object* first = Make(ClassID_Material);
    Object* second = Make(ClassID_Mesh);
    // Mixes two live objects with an ID that is not loaded, a repeat of the first and a zero. By
    // the time the repeat is reached its object may be gone, so a pointer kept from an earlier
    // lookup must not be used.
    const int32_t ids[] = {IDOf(first), 123456, IDOf(second), IDOf(first), 0};
    DestroyObjectsByInstanceID(ids, 5);
    EXPECT_FALSE(Alive(ids[0]));
    EXPECT_FALSE(Alive(ids[2]));
    // A null array is ignored whatever the count, and so is a negative count.
    DestroyObjectsByInstanceID(nullptr, 3);
    DestroyObjectsByInstanceID(ids, -1);
}

TEST_F(ObjectDestructionTests, PersistentObjectsLeaveTheirFileWhenTheirHierarchyIsDestroyed)
{
    GameObject* root = NewGameObject("root");
    // Only the transform is made persistent, not its game object, so exactly one detach call is
    // expected and it must name the transform.
    root->GetTransform()->SetIsPersistent(true);
    const int32_t transformID = IDOf(root->GetTransform());
    DestroyGameObjectHierarchy(*root);
    ASSERT_EQ(persistentManager.detachCalls.size(), 1u);
    EXPECT_EQ(persistentManager.detachCalls[0], std::make_pair(transformID, true));
}

TEST_F(ObjectDestructionTests, SceneGameObjectsExcludePersistentAndHiddenOnes)
{
    GameObject* scene = NewGameObject("scene");
    GameObject* asset = NewGameObject("asset", nullptr, {}, false);
    asset->SetIsPersistent(true);
    GameObject* hidden = NewGameObject("hidden");
    hidden->SetHideFlags(4);
    GameObject* other = NewGameObject("other");
    // A nonzero hide-flags value alone does not exclude an object: with 4 it is left out, with 1
    // it is still collected.
    other->SetHideFlags(1);
    dynamic_array<int32_t> ids;
    CollectSceneGameObjectIDs(ids);
    std::vector<int32_t> found(ids.begin(), ids.end());
    // Both lists are sorted because the order of collection is not part of what is checked.
    std::sort(found.begin(), found.end());
    std::vector<int32_t> expected = {IDOf(scene), IDOf(other)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    asset->SetIsPersistent(false);
}
} // namespace
