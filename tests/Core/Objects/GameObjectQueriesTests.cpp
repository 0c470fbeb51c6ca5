/*
 * Checks searches over game objects and components: by tag, by class up and down the hierarchy, by
 * script class, plus the main camera, object descriptions and tag lookup from script text. Objects
 * come from the fixture's NewGameObject, which puts a Transform at index 0, so requested
 * components start at index 1. Message delivery is observed through Receive, which writes to
 * globals that ReceiveWithLights prepares and TearDown detaches. Tests that need script classes or
 * script strings create a fake host as a local, so it is unregistered before TearDown runs.
 */
#include <functional>
#include <string>
#include <vector>

#include "FakeScriptingHost.h"
#include "GameObjectTestSupport.h"
#include "Runtime/Core/Input/TagManager.h"
#include "Runtime/Core/Objects/GameObjectQueries.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"

namespace
{
// Both are globals because Receive is registered as a plain function and cannot reach the fixture.
std::vector<int32_t> g_Receivers;
std::function<void(Object*)> g_OnReceive;

// The ID is noted before the hook runs, so a receiver is recorded whatever the hook then does to
// it.
void Receive(Object* receiver, int32_t, MessageData&)
{
    g_Receivers.push_back(receiver->GetInstanceID());
    if (g_OnReceive)
        g_OnReceive(receiver);
}

// The script strings of this host are std::string texts.
struct TextHost : FakeScriptingHost
{
    // Undoes AsScriptString: the handle is the address of a std::string.
    std::string GetStringUTF8(ScriptingObjectPtr string) override
    {
        return *reinterpret_cast<const std::string*>(string);
    }
};
// Passes the address of the caller's text without copying it, so the string must outlive the
// handle.
ScriptingObjectPtr AsScriptString(const std::string& text)
{
    return reinterpret_cast<ScriptingObjectPtr>(const_cast<std::string*>(&text));
}

struct GameObjectQueriesTests : GameObjectFixture
{
    // The hook may capture a finished test's locals by reference, so it is dropped first.
    // Rebuilding the message tables without a registration keeps Receive out of the base teardown
    // and later tests.
    void TearDown() override
    {
        g_OnReceive = nullptr;
        CreateMessageHandler();
        BuildMessageTables();
        GameObjectFixture::TearDown();
    }
    // The callback is registered between creating the handler and building the tables. IDs left by
    // an earlier test are cleared here, since TearDown does not do so.
    static void ReceiveWithLights()
    {
        g_Receivers.clear();
        CreateMessageHandler();
        RegisterMessageCallback(ClassID_Light, kOnLayersChanged, &Receive, kNoArgument);
        BuildMessageTables();
    }
    // Copies into a std::vector so that EXPECT_EQ can compare whole lists, order included.
    static std::vector<Vantu::Component*> Vector(const dynamic_array<Vantu::Component*>& array)
    {
        return std::vector<Vantu::Component*>(array.begin(), array.end());
    }
};

TEST_F(GameObjectQueriesTests, TheMainCameraIsTheFirstEnabledCameraTaggedMainCamera)
{
    EXPECT_EQ(FindMainCamera(), nullptr);
    GameObject* first = NewGameObject("first", nullptr, {ClassID_Camera});
    GameObject* second = NewGameObject("second", nullptr, {ClassID_Camera});
    GameObject* untagged = NewGameObject("untagged", nullptr, {ClassID_Camera});
    // 5 is the tag that TagFromScriptString returns for "MainCamera" in the last test below.
    first->SetTag(5);
    second->SetTag(5);
    // Disabling the first camera forces the search past a tagged but disabled candidate to the
    // second.
    static_cast<Behaviour*>(first->GetComponentAtIndex(1))->SetEnabled(false);
    EXPECT_EQ(FindMainCamera(), second->GetComponentAtIndex(1));
    // Now the one enabled camera left is the untagged one, so the null below shows that being
    // enabled is not enough.
    static_cast<Behaviour*>(second->GetComponentAtIndex(1))->SetEnabled(false);
    EXPECT_EQ(FindMainCamera(), nullptr);
    EXPECT_NE(untagged, nullptr);
}

TEST_F(GameObjectQueriesTests, TagSearchesWalkTheActiveTaggedList)
{
    GameObject* a = NewGameObject("a");
    GameObject* b = NewGameObject("b");
    GameObject* inactive = NewGameObject("inactive", nullptr, {}, false);
    NewGameObject("untagged");
    a->SetTag(7);
    b->SetTag(7);
    inactive->SetTag(7);
    EXPECT_EQ(FindGameObjectWithTag(7), a);
    // Tag 0 finds nothing although an active untagged game object exists.
    EXPECT_EQ(FindGameObjectWithTag(0), nullptr);
    EXPECT_EQ(FindGameObjectWithTag(8), nullptr);
    dynamic_array<GameObject*> found;
    FindGameObjectsWithTag(7, found);
    EXPECT_EQ(std::vector<GameObject*>(found.begin(), found.end()), (std::vector<GameObject*>{a, b}));
    // The array still holds a and b from the search above. A size of 2 shows that searching for
    // tag 0 adds nothing and leaves the array as it was.
    FindGameObjectsWithTag(0, found);
    EXPECT_EQ(found.size(), 2u);
}

TEST_F(GameObjectQueriesTests, MessagesToAllActiveGameObjectsSkipWhatReceiversDeactivateOrDestroy)
{
    GameObject* first = NewGameObject("first", nullptr, {ClassID_Light});
    GameObject* deactivated = NewGameObject("deactivated", nullptr, {ClassID_Light});
    GameObject* destroyed = NewGameObject("destroyed", nullptr, {ClassID_Light});
    GameObject* last = NewGameObject("last", nullptr, {ClassID_Light});
    NewGameObject("inactive", nullptr, {ClassID_Light}, false);
    ReceiveWithLights();
    // Run-time instance IDs count down: the newest game object comes first.
    GameObject* created = nullptr;
    // Acts when the newest light, visited first, receives the message, so the other objects change
    // while the send is still under way.
    g_OnReceive = [&](Object* receiver)
    {
        if (receiver != last->GetComponentAtIndex(1))
            return;
        deactivated->SetActive(false);
        DestroyObjectChecked(destroyed, false);
        created = NewGameObject("created", nullptr, {ClassID_Light});
    };
    const int32_t firstLight = first->GetComponentAtIndex(1)->GetInstanceID();
    const int32_t lastLight = last->GetComponentAtIndex(1)->GetInstanceID();
    MessageData data;
    SendMessageToAllActiveGameObjects(kOnLayersChanged, data);
    ASSERT_NE(created, nullptr);
    // By descending ID the visit order would be last, destroyed, deactivated, first. The hook
    // removes the middle two, and the game object created during the send gets no message, which
    // leaves two receivers.
    EXPECT_EQ(g_Receivers, (std::vector<int32_t>{lastLight, firstLight}));
}

TEST_F(GameObjectQueriesTests, ComponentsInChildrenArePreOrderAndSkipInactiveSubtrees)
{
    GameObject* root = NewGameObject("root", nullptr, {ClassID_Light});
    GameObject* child = NewGameObject("child", root->GetTransform(), {ClassID_Light});
    GameObject* grandchild = NewGameObject("grandchild", child->GetTransform(), {ClassID_Light});
    GameObject* other = NewGameObject("other", root->GetTransform(), {ClassID_MeshFilter, ClassID_Light});
    dynamic_array<Vantu::Component*> found;
    GetComponentsInChildren(*root, false, ClassID_Light, found);
    // Pre-order puts the grandchild before its parent's sibling. The light of "other" is at index
    // 2 because a MeshFilter was added before it.
    EXPECT_EQ(Vector(found), (std::vector<Vantu::Component*>{
                                 root->GetComponentAtIndex(1), child->GetComponentAtIndex(1),
                                 grandchild->GetComponentAtIndex(1), other->GetComponentAtIndex(2)}));
    // An inactive parent with active-flagged children contributes nothing below it.
    child->SetActive(false);
    found.clear();
    // The grandchild's own flag is still set, but the search starts at an inactive object and so
    // finds nothing.
    GetComponentsInChildren(*child, false, ClassID_Behaviour, found);
    EXPECT_TRUE(found.empty());
    // With inactive objects included, the lights of child and grandchild give 2.
    GetComponentsInChildren(*child, true, ClassID_Light, found);
    EXPECT_EQ(found.size(), 2u);
    found.clear();
    // Four transforms: root, child, grandchild and other, although child is inactive.
    GetComponentsInChildrenAll(*root, ClassID_Transform, found);
    EXPECT_EQ(found.size(), 4u);
}

TEST_F(GameObjectQueriesTests, ComponentsInParentsWalkUpToTheRoot)
{
    GameObject* root = NewGameObject("root", nullptr, {ClassID_MeshRenderer});
    GameObject* middle = NewGameObject("middle", root->GetTransform(), {ClassID_SkinnedMeshRenderer});
    GameObject* leaf = NewGameObject("leaf", middle->GetTransform());
    // A search by base class stops at the nearest renderer, the skinned one on middle. The exact
    // search passes over it and reaches the MeshRenderer on root, and an exact search for Renderer
    // matches neither.
    EXPECT_EQ(GameObject::GetComponentInParents(*leaf, ClassID_Renderer), middle->GetComponentAtIndex(1));
    EXPECT_EQ(GetComponentInParentsExact(*leaf, ClassID_MeshRenderer), root->GetComponentAtIndex(1));
    EXPECT_EQ(GetComponentInParentsExact(*leaf, ClassID_Renderer), nullptr);
    // Built without a Transform, so there is no hierarchy to climb and no component to find.
    GameObject* bare = MakeReset<GameObject>(ClassID_GameObject);
    EXPECT_EQ(GameObject::GetComponentInParents(*bare, ClassID_Component), nullptr);
}

TEST_F(GameObjectQueriesTests, ScriptComponentsAreFoundByTheirScriptsClass)
{
    FakeScriptingHost host;
    FakeScriptClass* base = host.AddClass("Base");
    FakeScriptClass* derived = host.AddClass("Derived", base, "Game");
    base->script = Make(ClassID_MonoScript);
    // No class is given this script, so the host's GetScriptingClass returns null for it.
    Object* classless = Make(ClassID_MonoScript);
    GameObject* box = NewGameObject("Box", nullptr, {ClassID_MonoBehaviour, ClassID_MeshFilter});
    Vantu::Component* script = box->GetComponentAtIndex(1);
    // Writing the map directly sets the class without running the host's setup callback.
    host.componentClasses[script->GetInstanceID()] = derived;
    // The component's class is Derived, yet the script of Base finds it, because Derived's base
    // chain leads to Base.
    EXPECT_EQ(GameObject::GetComponentByClassOrScript(*box, ClassID_MonoBehaviour, base->script), script);
    EXPECT_EQ(GameObject::GetComponentByClassOrScript(*box, ClassID_MonoBehaviour, classless), nullptr);
    // A null script matches no MonoBehaviour, while for the MeshFilter below the class ID alone is
    // enough.
    EXPECT_EQ(GameObject::GetComponentByClassOrScript(*box, ClassID_MonoBehaviour, nullptr), nullptr);
    EXPECT_EQ(GameObject::GetComponentByClassOrScript(*box, ClassID_MeshFilter, nullptr),
              box->GetComponentAtIndex(2));

    EXPECT_EQ(GetObjectDescription(script), "Box (Game.Derived)");
    // Base has no namespace, so the description must then leave out the dot as well.
    host.componentClasses[script->GetInstanceID()] = base;
    EXPECT_EQ(GetObjectDescription(script), "Box (Base)");
}

TEST_F(GameObjectQueriesTests, DescriptionsAndTagsFromScriptText)
{
    GameObject* root = NewGameObject("Root");
    EXPECT_EQ(GetObjectDescription(root->GetTransform()), "Root (VantuEngine.Transform)");
    EXPECT_EQ(GetObjectDescription(root), "Root (VantuEngine.GameObject)");
    EXPECT_EQ(GetObjectDescription(nullptr), "null");

    TextHost host;
    // The 3000 characters check that a very long name reaches the message uncut.
    const std::string mainCamera = "MainCamera", nope = "Nope", longName(3000, 'x');
    EXPECT_EQ(TagFromScriptString(AsScriptString(mainCamera)), 5u);
    EXPECT_TRUE(host.exceptions.empty());
    EXPECT_EQ(TagFromScriptString(AsScriptString(nope)), 0u);
    EXPECT_EQ(TagFromScriptString(AsScriptString(longName)), 0u);
    EXPECT_EQ(TagFromScriptString(nullptr), 0u);
    // Four lookups leave three messages, as MainCamera is defined. The null string is reported as
    // an empty name, hence the two spaces in the last text.
    EXPECT_EQ(host.exceptions,
              (std::vector<std::string>{"Tag: Nope is not defined!", "Tag: " + longName + " is not defined!",
                                        "Tag:  is not defined!"}));
}
} // namespace
