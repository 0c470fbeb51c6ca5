/*
 * Exercises adding components to game objects and checking whether they may be removed, for native
 * classes as well as script classes supplied by a fake scripting host. An addition first has to
 * pass the refusal rules, then brings in missing required components, and finally attaches the
 * requested one, so the order of the component list shows the order of the work. Refusals return
 * null and put their reason into an optional error text. The removal tests read the same
 * requirements in the other direction, from a component to those that depend on it.
 */
#include <string>
#include <vector>

#include "FakeScriptingHost.h"
#include "GameObjectTestSupport.h"
#include "LogCapture.h"
#include "Runtime/Core/Objects/ComponentAddition.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"

namespace
{
struct ComponentAdditionTests : GameObjectFixture
{
    // Lists the attached classes in index order. Tests compare the whole list, so a component that
    // is surplus, missing or out of order fails.
    std::vector<int32_t> ClassesOf(GameObject* gameObject)
    {
        std::vector<int32_t> classes;
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            classes.push_back(gameObject->GetComponentClassIDAtIndex(i));
        return classes;
    }
    // Passes no script class, which suits native components; script tests call AddComponent
    // directly.
    Vantu::Component* Add(GameObject* gameObject, int32_t classID, std::string* error = nullptr)
    {
        return AddComponent(*gameObject, classID, nullptr, error);
    }
    // Links a script asset to the fake class and gives it the class name. A required script class
    // without such an asset is skipped when requirements are added.
    Object* NewScriptAsset(FakeScriptClass* klass)
    {
        klass->script = Make(ClassID_MonoScript);
        klass->script->SetName(klass->name.c_str());
        return klass->script;
    }

    // As a member it is built after the fixture base and destroyed before it, so each test starts
    // with a fresh host that has no classes from earlier tests.
    FakeScriptingHost host;
};

// Lists with several entries need parentheses around them inside the test macros, because the
// preprocessor would split the arguments at their commas.
typedef std::vector<int32_t> Classes;

TEST_F(ComponentAdditionTests, RulesComeFromRegisteredNamesAndReachDerivedClasses)
{
    // Joint requires Rigidbody: entered for every joint class; Transform for all renderers.
    const dynamic_array<int32_t>& hinge = GetRequiredComponentClasses(ClassID_HingeJoint);
    EXPECT_EQ(Classes(hinge.begin(), hinge.end()), Classes{ClassID_Rigidbody});
    const dynamic_array<int32_t>& text = GetRequiredComponentClasses(ClassID_TextMesh);
    EXPECT_EQ(Classes(text.begin(), text.end()), (Classes{ClassID_Transform, ClassID_MeshRenderer}));
    EXPECT_TRUE(GetRequiredComponentClasses(ClassID_Transform).empty());
    // IDs outside the valid range, below or above, give an empty list, so callers need no range
    // check of their own.
    EXPECT_TRUE(GetRequiredComponentClasses(-5).empty());
    EXPECT_TRUE(GetRequiredComponentClasses(100000).empty());
    const dynamic_array<int32_t>& circle = GetConflictingComponentClasses(ClassID_CircleCollider2D);
    EXPECT_EQ(Classes(circle.begin(), circle.end()),
              (Classes{ClassID_Rigidbody, ClassID_Collider, ClassID_Joint, ClassID_ConstantForce}));
    // Multiples are allowed for the exact classes only.
    EXPECT_TRUE(AllowsMultipleComponents(ClassID_BoxCollider));
    // Permission is not inherited in either direction: BoxCollider allows several instances, while
    // its base Collider does not.
    EXPECT_FALSE(AllowsMultipleComponents(ClassID_Collider));
    EXPECT_FALSE(AllowsMultipleComponents(ClassID_CharacterController));
}

TEST_F(ComponentAdditionTests, RequiredComponentsAreAddedFirstAndTheRequestedOneReturned)
{
    GameObject* box = NewGameObject("Box");
    Vantu::Component* joint = Add(box, ClassID_HingeJoint);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetClassIDFromFlags(), ClassID_HingeJoint);
    // The new game object starts with its Transform. HingeJoint needs a Rigidbody, which is
    // attached before the joint, yet the returned pointer is the joint.
    EXPECT_EQ(ClassesOf(box), (Classes{ClassID_Transform, ClassID_Rigidbody, ClassID_HingeJoint}));
    // Produced, reset twice around attaching, awakened as attached and then as added.
    StandInRecord* record = GetStandInRecord(joint);
    EXPECT_EQ(record->resetCount, 2);
    EXPECT_EQ(record->awakeModes,
              (std::vector<int32_t>{kAwakeActivatedWithGameObject, kAwakeAfterAddOrCopy}));

    GameObject* text = NewGameObject("Text");
    Add(text, ClassID_TextMesh);
    // TextMesh requires Transform and MeshRenderer; the Transform is already present, so only the
    // renderer is added.
    EXPECT_EQ(ClassesOf(text), (Classes{ClassID_Transform, ClassID_MeshRenderer, ClassID_TextMesh}));
}

// The box holds a MeshRenderer and a BoxCollider, which set up the duplicate and the conflict
// case. Rigidbody2D conflicts through a rule on the collider base class, and the message names the
// BoxCollider that was actually found.
TEST_F(ComponentAdditionTests, RefusalsLeaveTheGameObjectUnchangedWithTheirMessages)
{
    GameObject* box = NewGameObject("Box");
    Add(box, ClassID_MeshRenderer);
    Add(box, ClassID_BoxCollider);
    struct Case
    {
        int32_t classID;
        const char* message;
    };
    const Case cases[] = {
        {ClassID_AudioLowPassFilter,
         "Adding component failed. Add required component of type 'AudioListener' or "
         "'AudioSource' to the game object 'Box' first."},
        {ClassID_MeshRenderer, "Can't add component 'MeshRenderer' to Box because such a component is "
                               "already added to the game object!"},
        {ClassID_Rigidbody2D,
         "Can't add component 'Rigidbody2D' to Box because it conflicts with the existing "
         "'BoxCollider' derived component!"},
        {ClassID_Joint,
         "Cannot add component of type 'Joint' because it is abstract. Add component of type "
         "that is derived from 'Joint' instead."},
        {ClassID_Material, "Can't add component because 'Material' is not derived from Component."},
        {ClassID_GameObject, "Can't add component because 'GameObject' is not derived from Component."},
    };
    const Classes before = ClassesOf(box);
    for (const Case& c : cases)
    {
        // Starting with old text proves that a refusal replaces the string instead of appending to
        // it.
        std::string error = "previous text";
        EXPECT_EQ(Add(box, c.classID, &error), nullptr) << c.message;
        EXPECT_EQ(error, c.message);
        // Checked after each case, so a refusal that had already attached a required component
        // would be noticed.
        EXPECT_EQ(ClassesOf(box), before);
    }
    // A second box collider is allowed.
    EXPECT_NE(Add(box, ClassID_BoxCollider), nullptr);

    // Without an error text every refusal is silent.
    LogCapture log;
    // The same cases run without an error string; the reason is then dropped, not sent to the log.
    for (const Case& c : cases)
        EXPECT_EQ(Add(box, c.classID), nullptr);
    EXPECT_TRUE(log.GetLines().empty());
}

// The refusal applies to a game object that is persistent and carries this hide flag. MeshFilter
// would otherwise be a valid addition.
TEST_F(ComponentAdditionTests, GeneratedPrefabsAreNotModified)
{
    GameObject* prefab = NewGameObject("Prefab", nullptr, {}, false);
    prefab->SetIsPersistent(true);
    prefab->SetHideFlags(8);
    std::string error;
    EXPECT_EQ(Add(prefab, ClassID_MeshFilter, &error), nullptr);
    EXPECT_EQ(error,
              "Can't add component 'MeshFilter' to Prefab because the game object is a generated prefab and "
              "can only be modified through an AssetPostprocessor.");
    // Clears the persistent mark again before the fixture tears the object down.
    prefab->SetIsPersistent(false);
}

// A native class name is tried with the engine prefix removed, which is why the later message says
// 'Material' and not the full name. A name that matches no native class, such as "Mover", is
// looked up among the script classes.
TEST_F(ComponentAdditionTests, ByNameStripsTheEnginePrefixAndFallsBackToScripts)
{
    GameObject* box = NewGameObject("Box");
    Vantu::Component* body = AddComponentByName(*box, "VantuEngine.Rigidbody", nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetClassIDFromFlags(), ClassID_Rigidbody);

    std::string error;
    EXPECT_EQ(AddComponentByName(*box, "Foo", &error), nullptr);
    EXPECT_EQ(error, "Can't add component because class 'Foo' doesn't exist!");
    EXPECT_EQ(AddComponentByName(*box, "VantuEngine.Material", &error), nullptr);
    EXPECT_EQ(error, "Can't add component because 'Material' is not derived from Component.");

    FakeScriptClass* mover = host.AddClass("Mover");
    NewScriptAsset(mover);
    Vantu::Component* script = AddComponentByName(*box, "Mover", &error);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetClassIDFromFlags(), ClassID_MonoBehaviour);
    // The class ID only says MonoBehaviour, so the host has to confirm which script class was
    // attached.
    EXPECT_EQ(host.GetComponentScriptClass(*script), AsClass(mover));
}

TEST_F(ComponentAdditionTests, CreatedGameObjectsAreActiveAndEveryNameIsTried)
{
    LogCapture log;
    // The null pointer ends the list of names. "Foo" fails, but the loop goes on to MeshFilter; as
    // this call has no error parameter, the reason goes to the log.
    GameObject* made = CreateGameObject("Made", "Transform", "Foo", "MeshFilter", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetName(), "Made");
    EXPECT_TRUE(made->IsActiveInHierarchy());
    EXPECT_EQ(ClassesOf(made), (Classes{ClassID_Transform, ClassID_MeshFilter}));
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"Can't add component because class 'Foo' doesn't exist!"});

    // The 0 creates the object inactive, and the hide flags of 1 reach its Transform as well as
    // the object itself.
    GameObject* hidden = CreateGameObjectWithHideFlags("Hidden", 0, 1, "Transform", nullptr);
    EXPECT_FALSE(hidden->IsActive());
    EXPECT_EQ(hidden->GetHideFlags(), 1u);
    EXPECT_EQ(hidden->GetTransform()->GetHideFlags(), 1u);
}

// Each validity code leads to its own message. The editor flag changes the text for -5 but not for
// -3, where the file name message comes first, so the order of the checks matters.
TEST_F(ComponentAdditionTests, ScriptValidityRefusesByStateFirstMatchWinning)
{
    GameObject* box = NewGameObject("Box");
    FakeScriptClass* broken = host.AddClass("Broken");
    NewScriptAsset(broken);
    struct Case
    {
        int32_t validity;
        bool editor;
        const char* message;
    };
    const Case cases[] = {
        {-3, true,
         "Can't add script behaviour Broken. The scripts file name does not match the name of the class "
         "defined in the script!"},
        {-5, true,
         "Can't add script behaviour Broken because it is an editor script. To attach a script it needs to "
         "be outside the 'Editor' folder."},
        {-5, false, "Can't add script behaviour Broken. The script can't be an interface!"},
        {-4, false, "Can't add script behaviour Broken. The script class can't be abstract!"},
        {-1, false,
         "Script Broken has not finished compilation yet. Please wait until compilation of the script has "
         "finished and try again."},
        {-6, false, "Can't add script behaviour Broken. Generic MonoBehaviours are not supported!"},
        {-2, false, "Can't add script behaviour Broken. The script needs to derive from MonoBehaviour!"},
    };
    for (const Case& c : cases)
    {
        // One fake class is reused and changed for each case, which works only if validity is read
        // afresh on every addition.
        broken->validity = c.validity;
        broken->editorScript = c.editor;
        std::string error;
        EXPECT_EQ(AddComponent(*box, ClassID_MonoBehaviour, AsClass(broken), &error), nullptr);
        EXPECT_EQ(error, c.message);
    }
    // Only the Transform is left: none of the refused scripts was attached.
    EXPECT_EQ(box->GetComponentCount(), 1);
}

TEST_F(ComponentAdditionTests, ScriptAttributesRequireComponentsAndForbidSecondInstances)
{
    GameObject* box = NewGameObject("Box");
    FakeScriptClass* engineBody = host.AddClass("Rigidbody", nullptr, "vantuengine");
    FakeScriptClass* helper = host.AddClass("Helper");
    FakeScriptClass* unknown = host.AddClass("NoAsset"); // no script asset: skipped silently
    FakeScriptClass* single = host.AddClass("Single");
    FakeScriptClass* derived = host.AddClass("DerivedSingle", single);
    // The ban is declared on Single and holds for DerivedSingle too, since that class inherits
    // from it.
    single->disallowsMultiple = single;
    // Requirements are met in this order. The engine class becomes a native Rigidbody, Helper a
    // script component, and the class without an asset and the null entry are passed over.
    single->required = {engineBody, helper, unknown, nullptr};
    NewScriptAsset(helper);
    NewScriptAsset(single);
    NewScriptAsset(derived);

    Vantu::Component* script = AddComponent(*box, ClassID_MonoBehaviour, AsClass(single), nullptr);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(ClassesOf(box),
              (Classes{ClassID_Transform, ClassID_Rigidbody, ClassID_MonoBehaviour, ClassID_MonoBehaviour}));
    EXPECT_EQ(host.GetComponentScriptClass(*box->GetComponentAtIndex(2)), AsClass(helper));
    EXPECT_EQ(box->GetComponentAtIndex(3), script);

    std::string error;
    EXPECT_EQ(AddComponent(*box, ClassID_MonoBehaviour, AsClass(derived), &error), nullptr);
    // The message names both classes: the one being added and the one that carries the ban.
    EXPECT_EQ(error,
              "Can't add 'DerivedSingle' to Box because a 'Single' is already added to the game object!");
}

// A component may destroy itself while it is still being added. AddComponent then has to return
// null and not a pointer to the dead object. Callers must therefore accept null with an empty
// error text.
TEST_F(ComponentAdditionTests, AComponentDestroyedByItsFirstCallbacksGivesNullWithoutMessage)
{
    GameObject* box = NewGameObject("Box");
    FakeScriptClass* suicidal = host.AddClass("Suicidal");
    host.onSetUp = [](Vantu::Component& component) { DestroyObjectChecked(&component, true); };
    LogCapture log;
    std::string error;
    EXPECT_EQ(AddComponent(*box, ClassID_MonoBehaviour, AsClass(suicidal), &error), nullptr);
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(log.GetLines().empty());
    EXPECT_EQ(box->GetComponentCount(), 1);
}

TEST_F(ComponentAdditionTests, RemovalIsRefusedWhileAnotherComponentDependsOnIt)
{
    GameObject* text = NewGameObject("Text");
    Add(text, ClassID_TextMesh);
    // Index 1 is the renderer that was added on behalf of the TextMesh, which itself sits at index
    // 2.
    Vantu::Component* renderer = text->GetComponentAtIndex(1);
    std::string error;
    EXPECT_FALSE(CheckComponentRemovable(*renderer, error));
    EXPECT_EQ(error, "Can't remove MeshRenderer because TextMesh depends on it");
    // The Transform has its own refusal, which does not depend on what else is attached.
    EXPECT_FALSE(CheckComponentRemovable(*text->GetTransform(), error));
    EXPECT_EQ(
        error,
        "Can't destroy Transform component of 'Text'. If you want to destroy the game object, please "
        "call 'Destroy' on the game object instead. Destroying the transform component is not allowed.");
    EXPECT_TRUE(CheckComponentRemovable(*text->GetComponentAtIndex(2), error));
    // The string still held the Transform message, so a successful check must clear it.
    EXPECT_TRUE(error.empty());

    // A requirement on a base class does not make the filter depend on the source.
    GameObject* audio = NewGameObject("Audio");
    Add(audio, ClassID_AudioSource);
    Add(audio, ClassID_AudioLowPassFilter);
    // The filter accepts any of several audio classes, and such a requirement does not block
    // removal: the AudioSource may go although the filter stays.
    EXPECT_TRUE(CheckComponentRemovable(*audio->GetComponentAtIndex(1), error));
}

TEST_F(ComponentAdditionTests, ScriptDependentsCountTwinsOfTheSameScriptClass)
{
    GameObject* box = NewGameObject("Box");
    FakeScriptClass* needed = host.AddClass("Needed");
    FakeScriptClass* user = host.AddClass("User");
    user->required = {needed};
    NewScriptAsset(needed);
    Vantu::Component* first = AddComponent(*box, ClassID_MonoBehaviour, AsClass(needed), nullptr);
    // The requirement is already met by the first component, so no second one is created; a twin
    // would make the refusal below fail.
    AddComponent(*box, ClassID_MonoBehaviour, AsClass(user), nullptr);
    std::string error;
    EXPECT_FALSE(CheckComponentRemovable(*first, error));
    EXPECT_EQ(error, "Can't remove Needed (Script) because User (Script) depends on it");

    AddComponent(*box, ClassID_MonoBehaviour, AsClass(needed), nullptr);
    error.clear();
    // With a second Needed on the box, removing the first still leaves User with what it requires.
    EXPECT_TRUE(CheckComponentRemovable(*first, error));
}
} // namespace
