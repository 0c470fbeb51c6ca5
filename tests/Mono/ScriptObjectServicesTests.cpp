/*
 * Tests the native services behind script objects: messages sent through the game object
 * hierarchy, delayed destruction, creation of script objects, lookups by name or type, and the
 * animated enabled flag. ScriptServiceTests puts components on game objects and tells a
 * FakeScriptComponentHost which managed class and methods each one has. The host records the calls
 * and class bindings it receives, and the tests compare these by instance ID. DestroyTests adds a
 * delayed-call manager and running simulation on top of that. The host, the log capture and the
 * global slots are shared state, so tests clear or restore them between steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/Objects/GameObjectTestSupport.h"
#include "LogCapture.h"
#include "Mono/FakeScriptComponentHost.h"
#include "Mono/MonoTestSupport.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
// Wraps a class in the reflection object that managed code passes as a System.Type, the form the
// creation and search services take. It belongs to the calling thread's current domain.
MonoReflectionType* TypeOf(MonoClass* klass)
{
    return mono_type_get_object(mono_domain_get(), mono_class_get_type(klass));
}

// The members below are initialised when the fixture is constructed, before SetUp runs, so the
// runtime and the host are already in place when the first object is made.
struct ScriptServiceTests : GameObjectFixture
{
    void SetUp() override { GameObjectFixture::SetUp(); }

    // A script component of the fixture class with the given methods, appended to the game object.
    Vantu::Component* AddScript(GameObject* gameObject, const char* className,
                                std::set<std::string> methods = {})
    {
        // Made as a plain component under the MonoBehaviour class ID. What it is as a script comes
        // from the host alone, so a test can give it methods without the managed class declaring
        // them.
        Vantu::Component* script = MakeReset<Vantu::Component>(ClassID_MonoBehaviour);
        // With a null game object the script stays loose, which the search test uses for asset
        // scripts and detached components.
        if (gameObject)
            gameObject->AddComponentInternal(script);
        host.Bind(*script, GetFixtureClass(className), std::move(methods));
        return script;
    }
    // Keeps the order of the calls, so comparing the result checks the delivery order as well as
    // the receivers.
    std::vector<int32_t> CalledIDs() const
    {
        std::vector<int32_t> ids;
        for (const FakeScriptComponentHost::Call& call : host.calls)
            ids.push_back(call.componentID);
        return ids;
    }
    // Ascending, as the search answers: newer run-time objects (more negative IDs) first.
    static std::vector<int32_t> Sorted(std::vector<int32_t> ids)
    {
        // Works on its own copy of the list. IDs -4 and -8 come back as -8, -4.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    static std::vector<int32_t> IDsIn(MonoArray* array)
    {
        std::vector<int32_t> ids;
        // A null array gives an empty list here, the same as an array without elements. Tests that
        // must tell the two apart check the pointer first.
        for (uintptr_t i = 0; array && i < mono_array_length(array); ++i)
            ids.push_back(GetInstanceIDFromScriptingWrapper(mono_array_get(array, MonoObject*, i)));
        return ids;
    }

    // Started before the host below is installed: starting the runtime installs its own host.
    MonoManager* manager = &GetTestMonoManager();
    // Members are initialised in declaration order, so moving this above the manager would let the
    // starting runtime replace it as the installed host.
    FakeScriptComponentHost host;
};
} // namespace

// Builds a root with two scripts, an active child with one, and an inactive branch with two, then
// sends the same message down from the root and up from the child.
TEST_F(ScriptServiceTests, MessagesReachActiveScriptsDownAndUpTheHierarchy)
{
    GameObject* root = NewGameObject("root");
    Vantu::Component* first = AddScript(root, "QueryBase", {"Hit"});
    Vantu::Component* second = AddScript(root, "QueryOther", {"Hit"});
    GameObject* inactive = NewGameObject("inactive", root->GetTransform());
    AddScript(inactive, "QueryBase", {"Hit"});
    AddScript(NewGameObject("below inactive", inactive->GetTransform()), "QueryBase", {"Hit"});
    // The object below this one keeps its own active flag, yet its script must stay silent too: a
    // broadcast skips the whole branch.
    inactive->SetActive(false);
    GameObject* child = NewGameObject("child", root->GetTransform());
    Vantu::Component* childScript = AddScript(child, "QueryBase", {"Hit"});
    // Disabled behaviours receive messages too.
    static_cast<Behaviour*>(first)->SetEnabled(false);
    MonoObject* argument = reinterpret_cast<MonoObject*>(NewScriptingString("payload"));

    EXPECT_TRUE(BroadcastScriptMessage(*root, "Hit", argument));
    // Going down, the root's scripts come first in the order they were added, then the child's.
    EXPECT_EQ(CalledIDs(), (std::vector<int32_t>{first->GetInstanceID(), second->GetInstanceID(),
                                                 childScript->GetInstanceID()}));
    // The receiver gets the very same managed object, not a copy of the string.
    EXPECT_EQ(host.calls[0].argument, argument);

    // The host keeps adding to its list, so each part of the test starts by emptying it.
    host.calls.clear();
    EXPECT_TRUE(SendScriptMessageUpwards(*child, std::string("Hit"), nullptr));
    // Going up, the child's own script comes first, then the root's two, still in the order they
    // were added and not reversed.
    EXPECT_EQ(CalledIDs(), (std::vector<int32_t>{childScript->GetInstanceID(), first->GetInstanceID(),
                                                 second->GetInstanceID()}));

    host.calls.clear();
    // The result tells whether a handler was reached. No script was bound with "Miss", and on the
    // inactive object the scripts do have "Hit" but may not receive it, so both sends answer false
    // and the host sees no call.
    EXPECT_FALSE(SendScriptMessageToGameObject(*root, "Miss", nullptr));
    EXPECT_FALSE(BroadcastScriptMessage(*inactive, "Hit", nullptr));
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(ScriptServiceTests, AHandlerThatDestroysItsGameObjectEndsTheSend)
{
    GameObject* gameObject = NewGameObject("doomed");
    // Taken beforehand, because the pointer may not be used once the handler has destroyed the
    // object; the check at the end goes through the ID.
    const int32_t gameObjectID = gameObject->GetInstanceID();
    AddScript(gameObject, "QueryBase", {"Hit"});
    AddScript(gameObject, "QueryBase", {"Hit"});
    // Runs inside the first script's call, while the send is still walking the components of this
    // game object.
    host.onCall = [&](Vantu::Component&) { DestroyObjectChecked(gameObject, false); };

    // One handler ran, so the send still reports success. The second script went with its game
    // object and must not be called: one call for two scripts.
    EXPECT_TRUE(SendScriptMessageToGameObject(*gameObject, "Hit", nullptr));
    EXPECT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(Object::IDToPointer(gameObjectID), nullptr);
}

namespace
{
// Runs the fixture with simulation on and with its own delayed-call manager, so a test decides
// when queued destructions happen by calling Update on it.
struct DestroyTests : ScriptServiceTests
{
    void SetUp() override
    {
        ScriptServiceTests::SetUp();
        // The simulation flag is global to the process, so the old value is kept and put back in
        // TearDown.
        wasSimulating = IsSimulationRunning();
        SetSimulationRunning(true);
        calls = static_cast<DelayedCallManager*>(Make(ClassID_DelayedCallManager));
        GlobalManagerTable::SetSlot(kDelayedCallManagerSlot, calls);
    }
    void TearDown() override
    {
        // Cleared before the base teardown deletes the objects, so the slot never points to a
        // deleted manager.
        GlobalManagerTable::SetSlot(kDelayedCallManagerSlot, nullptr);
        SetSimulationRunning(wasSimulating);
        ScriptServiceTests::TearDown();
    }
    static bool Enabled(GameObject* gameObject)
    {
        // Index 0 holds the Transform, so index 1 is the Camera the tests ask for when they make
        // the object.
        return static_cast<Behaviour*>(gameObject->GetComponentAtIndex(1))->GetEnabled();
    }

    bool wasSimulating = true;
    DelayedCallManager* calls = nullptr;
};
} // namespace

// With a delay of zero, the behaviours stop at once but the object lives until the delayed calls
// run.
TEST_F(DestroyTests, ImmediateDelayDisablesTheObjectAndItsChildrenThenDestroysLater)
{
    GameObject* root = NewGameObject("root", nullptr, {ClassID_Camera});
    GameObject* child = NewGameObject("child", root->GetTransform(), {ClassID_Camera});
    GameObject* grandchild = NewGameObject("grandchild", child->GetTransform(), {ClassID_Camera});
    const int32_t rootID = root->GetInstanceID();

    DestroyObjectDelayed(rootID, 0.0f);
    EXPECT_FALSE(Enabled(root));
    EXPECT_FALSE(Enabled(child));
    // Disabling goes one level down: the root and its direct child are switched off, the
    // grandchild is not.
    EXPECT_TRUE(Enabled(grandchild));
    ASSERT_EQ(Object::IDToPointer(rootID), root);
    // The destruction was queued as a delayed call, and this update is what runs it.
    calls->Update(kCallAfterUpdate);
    EXPECT_EQ(Object::IDToPointer(rootID), nullptr);
}

TEST_F(DestroyTests, LaterDelaysQueueOnlyAndNothingHappensOutsideSimulation)
{
    GameObject* gameObject = NewGameObject("kept", nullptr, {ClassID_Camera});
    Behaviour* camera = static_cast<Behaviour*>(gameObject->GetComponentAtIndex(1));
    // A delay above zero leaves the component enabled and adds one pending call, which is not due
    // during this test.
    DestroyObjectDelayed(camera->GetInstanceID(), 5.0f);
    EXPECT_TRUE(camera->GetEnabled());
    EXPECT_EQ(calls->GetPendingCallCount(), 1u);
    // ID 0 stands for no object, so nothing is queued and the count stays at 1.
    DestroyObjectDelayed(0, 0.0f);
    EXPECT_EQ(calls->GetPendingCallCount(), 1u);

    // Outside simulation the request is refused as a whole: one message is logged, the camera
    // stays enabled, and the call queued earlier remains the single pending one.
    SetSimulationRunning(false);
    LogCapture log;
    DestroyObjectDelayed(gameObject->GetInstanceID(), 0.0f);
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(
        lines[0].find("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think "
                      "twice if you really want to destroy something in edit mode. Since this will "
                      "destroy objects permanently."),
        std::string::npos);
    EXPECT_TRUE(camera->GetEnabled());
    EXPECT_EQ(calls->GetPendingCallCount(), 1u);
}

TEST_F(ScriptServiceTests, ScriptObjectsFromATypeAreBoundToANewInstance)
{
    MonoObject* instance = CreateScriptableObjectFromType(TypeOf(GetFixtureClass("QueryAsset")));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(mono_object_get_class(instance), GetFixtureClass("QueryAsset"));
    // Goes from the managed wrapper through its instance ID to the native object, which shows that
    // the two are tied together.
    Object* object = Object::IDToPointer(GetInstanceIDFromScriptingWrapper(instance));
    ASSERT_NE(object, nullptr);
    // Registered with the fixture for deletion, since the service made this object and not one of
    // the fixture's helpers.
    created.push_back(object->GetInstanceID());
    EXPECT_EQ(object->GetClassID(), ClassID_MonoBehaviour);
    // Bound from the type, with a new managed instance (no existing one).
    EXPECT_EQ(host.setClassCalls, std::vector<ScriptingObjectPtr>{nullptr});
    EXPECT_EQ(CreateScriptableObjectFromType(nullptr), nullptr);
}

TEST_F(ScriptServiceTests, ManagedConstructionWarnsOnceAndBindsTheObject)
{
    // The warning gives the full name first and the short name after "new". Without a namespace
    // the full name has no leading dot, which the second case checks.
    struct Case
    {
        const char* nameSpace;
        const char* name;
        const char* warning;
    } cases[] = {
        {"VantuTests.Fixtures", "QueryAsset",
         "VantuTests.Fixtures.QueryAsset must be instantiated using the ScriptableObject.CreateInstance "
         "method "
         "instead of new QueryAsset."},
        {"", "NamespacelessAsset",
         "NamespacelessAsset must be instantiated using the ScriptableObject.CreateInstance method instead "
         "of "
         "new NamespacelessAsset."},
    };
    for (const Case& c : cases)
    {
        MonoClass* klass = mono_class_from_name(manager->GetAssemblyImage(2), c.nameSpace, c.name);
        ASSERT_NE(klass, nullptr) << c.name;
        // Mimics a script writing "new": the managed object exists before it has any native
        // counterpart.
        MonoObject* managed = NewScriptingObject(klass);
        LogCapture log;
        CreateScriptableObjectForManagedObject(managed);
        // The object was bound by the first call, so the second adds no warning. That is why one
        // line is expected from two calls.
        CreateScriptableObjectForManagedObject(managed);
        const std::vector<std::string> lines = log.Take();
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_NE(lines[0].find(c.warning), std::string::npos) << lines[0];
        Object* object = Object::IDToPointer(GetInstanceIDFromScriptingWrapper(managed));
        ASSERT_NE(object, nullptr) << c.name;
        created.push_back(object->GetInstanceID());
        // The managed object itself became the instance.
        EXPECT_EQ(ToMonoObject(object->GetCachedScriptingObject()), managed);
        // The host's list runs on over both cases, so the latest entry is the one that belongs to
        // this object. A new instance would have shown up as null, as in the test above.
        EXPECT_EQ(host.setClassCalls.back(), ToScriptingObject(managed));
    }
}

TEST_F(ScriptServiceTests, ComponentByTypeName)
{
    GameObject* gameObject = NewGameObject("named", nullptr, {ClassID_Camera});
    Vantu::Component* derived = AddScript(gameObject, "QueryDerived");
    Vantu::Component* other = AddScript(gameObject, "QueryOther");
    Object* script = Make(ClassID_MonoScript);
    // The host answers script lookups in two steps, from a name to an asset and from the asset to
    // its managed class. Only QueryBase gets an asset here.
    host.scripts["QueryBase"] = script;
    host.scriptClasses[script] = GetFixtureClass("QueryBase");

    // Native class names match derived components too, so "Behaviour" finds the Camera at index 1.
    // The short name "QueryOther" finds nothing, because it has no asset and is not the full class
    // name of the script.
    struct Case
    {
        const char* name;
        Object* expected;
    } cases[] = {
        {"Transform", gameObject->GetComponentAtIndex(0)},
        {"Behaviour", gameObject->GetComponentAtIndex(1)},
        // A script asset's class matches scripts derived from it.
        {"QueryBase", derived},
        // Without an asset: a script on the object with that full class name.
        {"VantuTests.Fixtures.QueryOther", other},
        {"QueryOther", nullptr},
        {"", nullptr},
        {"Nothing", nullptr},
    };
    for (const Case& c : cases)
    {
        MonoObject* found = GetComponentByTypeName(*gameObject, c.name);
        // A null result reads as instance ID 0, so found and not-found cases share one comparison.
        EXPECT_EQ(GetInstanceIDFromScriptingWrapper(found), c.expected ? c.expected->GetInstanceID() : 0)
            << c.name;
    }
}

// One object for each reason to be left out of a scene search: inactive, persistent, or carrying
// hide flags. The scene mode must return just the plain one, the other mode all four.
TEST_F(ScriptServiceTests, FindAllObjectsOfTypeFiltersByMode)
{
    GameObject* shown = NewGameObject("shown");
    GameObject* inactive = NewGameObject("inactive");
    inactive->SetActive(false);
    GameObject* persistent = NewGameObject("persistent");
    persistent->SetIsPersistent(true);
    GameObject* hidden = NewGameObject("hidden");
    hidden->SetHideFlags(4);
    MonoReflectionType* gameObjectType = TypeOf(manager->ClassIDToScriptingClass(ClassID_GameObject));
    EXPECT_EQ(IDsIn(FindAllObjectsOfType(gameObjectType, kFindObjectsInScene)),
              std::vector<int32_t>{shown->GetInstanceID()});
    EXPECT_EQ(IDsIn(FindAllObjectsOfType(gameObjectType, kFindObjectsAll)),
              Sorted({shown->GetInstanceID(), inactive->GetInstanceID(), persistent->GetInstanceID(),
                      hidden->GetInstanceID()}));
    persistent->SetIsPersistent(false);
}

TEST_F(ScriptServiceTests, FindAllScriptObjectsByManagedClass)
{
    Vantu::Component* derived = AddScript(NewGameObject("shown"), "QueryDerived");
    AddScript(NewGameObject("shown too"), "QueryOther");
    GameObject* inactive = NewGameObject("inactive");
    Vantu::Component* onInactive = AddScript(inactive, "QueryBase");
    inactive->SetActive(false);
    Vantu::Component* asset = AddScript(nullptr, "QueryBase");
    // This entry is what makes the host report the script as an asset. The detached script below
    // is built the same way without it, and is left out of the scene search.
    host.kinds[asset->GetInstanceID()] = 1;
    Vantu::Component* detached = AddScript(nullptr, "QueryBase");

    MonoClass* queryBase = GetFixtureClass("QueryBase");
    MonoArray* scene = FindAllObjectsOfType(TypeOf(queryBase), kFindObjectsInScene);
    ASSERT_NE(scene, nullptr);
    // The array is typed by the class asked for, not by a common base, so managed code can use it
    // as a QueryBase[] without converting it.
    EXPECT_EQ(mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(scene))),
              queryBase);
    // Asset scripts need no game object; other components do.
    EXPECT_EQ(IDsIn(scene), Sorted({derived->GetInstanceID(), asset->GetInstanceID()}));
    // QueryDerived counts as a QueryBase, while QueryOther is missing in both modes. This mode
    // adds the script on the inactive object and the detached one.
    EXPECT_EQ(IDsIn(FindAllObjectsOfType(TypeOf(queryBase), kFindObjectsAll)),
              Sorted({derived->GetInstanceID(), onInactive->GetInstanceID(), asset->GetInstanceID(),
                      detached->GetInstanceID()}));
}

// Both a null type and a type outside the engine's hierarchy give a null array and one log line
// each, in the order of the calls.
TEST_F(ScriptServiceTests, FindAllObjectsOfTypeRefusesNonEngineTypes)
{
    LogCapture log;
    EXPECT_EQ(FindAllObjectsOfType(nullptr, kFindObjectsInScene), nullptr);
    EXPECT_EQ(FindAllObjectsOfType(TypeOf(manager->GetCommonClasses().string), kFindObjectsAll), nullptr);
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("FindAllObjectsOfType: Invalid Type"), std::string::npos);
    EXPECT_NE(
        lines[1].find("FindAllObjectsOfType: The type has to be derived from VantuEngine.Object. Type is "
                      "String."),
        std::string::npos);
}

namespace
{
// Stands in for the animation system and notes each registration in order, including the one with
// a null binding that a cleanup sends.
struct RecordingBindingCache : AnimationBindingCacheInterface
{
    void RegisterIAnimationBinding(int32_t classID, int32_t customType, IAnimationBinding* binding) override
    {
        registrations.push_back({classID, customType, binding});
    }
    struct Registration
    {
        int32_t classID;
        int32_t customType;
        IAnimationBinding* binding;
    };
    std::vector<Registration> registrations;
};
} // namespace

TEST_F(ScriptServiceTests, AnimatedEnabledPropertySwitchesScripts)
{
    // The script component class's initialisation hook installed the binding at start-up.
    ASSERT_NE(GetMonoBehaviourPropertyBinding(), nullptr);
    // The binding from start-up was registered before the recorder existed, so it is removed and
    // installed again to make the registration visible.
    CleanupMonoBehaviourAnimationBindingInterface();
    RecordingBindingCache cache;
    // Must come before the initialisation, which registers with whatever cache is installed at
    // that moment.
    SetAnimationBindingCacheInterface(&cache);
    InitializeMonoBehaviourAnimationBindingInterface();
    const MonoBehaviourPropertyBinding* binding = GetMonoBehaviourPropertyBinding();
    ASSERT_NE(binding, nullptr);

    Behaviour* script = static_cast<Behaviour*>(AddScript(NewGameObject("animated"), "QueryBase"));
    GenericBoundCurve bound;
    bound.targetObject = script;
    // The sign is ignored and tiny values count as off: 0.0005 and -0.0005 disable the script,
    // 0.002 and -0.002 enable it.
    struct Case
    {
        float value;
        bool enabled;
    } cases[] = {{0.0005f, false}, {0.002f, true}, {-0.0005f, false}, {-0.002f, true}, {0.0f, false}};
    for (const Case& c : cases)
    {
        binding->SetFloatValue(bound, c.value);
        EXPECT_EQ(script->GetEnabled(), c.enabled) << c.value;
        // Reading gives the state and not the number written: after -0.002 the value is 1.0.
        EXPECT_EQ(binding->GetFloatValue(bound), c.enabled ? 1.0f : 0.0f) << c.value;
    }
    GenericBinding generic;
    EXPECT_TRUE(binding->GenerateBinding("m_Enabled", false, generic));
    EXPECT_FALSE(binding->GenerateBinding("m_Enabled", true, generic));
    EXPECT_FALSE(binding->GenerateBinding("m_Other", false, generic));
    EXPECT_EQ(binding->BindValue(*script, generic, bound.targetPtr), 100001) << "a bool-like value";

    // Done while the recorder is still installed, so the removal arrives as a second registration
    // with a null binding.
    CleanupMonoBehaviourAnimationBindingInterface();
    // The recorder is a local variable, so the global pointer to it has to go before the test
    // returns.
    SetAnimationBindingCacheInterface(nullptr);
    EXPECT_EQ(GetMonoBehaviourPropertyBinding(), nullptr);
    ASSERT_EQ(cache.registrations.size(), 2u);
    EXPECT_EQ(cache.registrations[0].classID, ClassID_MonoBehaviour);
    EXPECT_EQ(cache.registrations[0].customType, 24);
    EXPECT_EQ(cache.registrations[0].binding, binding);
    EXPECT_EQ(cache.registrations[1].binding, nullptr);
    // As the class hook left it.
    InitializeMonoBehaviourAnimationBindingInterface();
}
