/*
 * Runs test scripts inside an embedded Mono runtime and checks what a script behaviour does over
 * its life: binding, callbacks, messages, GUI, rendering, destruction, serialization and cloning.
 * Scripts are added to live objects through AddScript() or brought up as loaded ones through
 * LoadScript(), and most write their callbacks to a journal that is emptied by reading it.
 * NextFrame() drives the frame, while LogCapture collects the errors that are logged instead of
 * thrown. Tests that replace a global hook, manager or GUI state remember what was there and put
 * it back, because these outlive a single test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "LogCapture.h"
#include "Mono/ScriptTestSupport.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CullOutput.h"
#include "Runtime/Camera/SceneRegistry.h"
#include "Runtime/Core/Utilities/RenderPipelineInterface.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Core/Objects/ComponentAddition.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/ObjectCloning.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Objects/ScriptingHostInterface.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/ScriptGUIBehaviour.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Player/Serialize/BinaryCloneStream.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"

namespace
{
// Evaluated while statics are initialized, before any test runs. The chain stops at the first
// class that can't be set up and leaves the flag false, which the camera test asserts on.
const bool g_RealCamera = UseRealClassForTests(ClassID_Camera, &RegisterClass_Camera) &&
                          UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh) &&
                          UseRealClassForTests(ClassID_Renderer, &RegisterClass_Renderer) &&
                          UseRealClassForTests(ClassID_MeshRenderer, &RegisterClass_MeshRenderer) &&
                          UseRealClassForTests(ClassID_MeshFilter, &RegisterClass_MeshFilter);

struct MonoBehaviourTests : ScriptFixture
{
    // A behaviour read from a file: attached without being woken, bound, then awoken.
    MonoBehaviour* LoadScript(GameObject* gameObject, const char* className, bool enabled)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Make(ClassID_MonoBehaviour));
        // Set before the awake, which reads it: a script loaded as disabled gets Awake but no
        // OnEnable.
        behaviour->SetEnabled(enabled);
        if (gameObject)
            gameObject->AttachComponentQuietly(behaviour);
        // Bound by instance ID, as a file would refer to it. A class that doesn't exist is allowed
        // here, and the behaviour then ends up without an instance.
        behaviour->SetScript(MakeScript(className)->GetInstanceID());
        behaviour->AwakeAfterLoad(1);
        return behaviour;
    }

    static MonoObject* Box(int32_t value)
    {
        // Boxing copies the value into a new managed object, so the address of a parameter is good
        // enough. The class must match the C++ type, because its size decides how many bytes are
        // copied.
        return mono_value_box(mono_domain_get(), mono_get_int32_class(), &value);
    }
    static MonoObject* BoxShort(int16_t value)
    {
        return mono_value_box(mono_domain_get(), mono_get_int16_class(), &value);
    }
    static MonoObject* Box(double value)
    {
        return mono_value_box(mono_domain_get(), mono_get_double_class(), &value);
    }
};

// Moves on by one character after each match, so overlapping matches count: "aa" is found twice in
// "aaa".
int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}
} // namespace

TEST_F(MonoBehaviourTests, CallbacksRunInLifecycleOrder)
{
    GameObject* gameObject = NewGameObject("player");
    MonoBehaviour* behaviour = AddScript(gameObject, "LifecycleScript");
    // Start isn't there yet. It waits for the first frame, while Awake and OnEnable run during the
    // adding.
    EXPECT_EQ(Journal(), "Awake,OnEnable");
    // The script's own reset runs only outside the simulation.
    behaviour->Reset();
    SetSimulationRunning(false);
    behaviour->Reset();
    SetSimulationRunning(true);
    // Two resets were made but only one is in the journal, the one outside the simulation.
    EXPECT_EQ(Journal(), "Reset");
    NextFrame();
    // Main and Start come before the first FixedUpdate and only in this frame; the next one has
    // just the three updates.
    EXPECT_EQ(Journal(), "Main,Start,FixedUpdate,Update,LateUpdate");
    NextFrame();
    EXPECT_EQ(Journal(), "FixedUpdate,Update,LateUpdate");

    behaviour->SetEnabled(false);
    NextFrame();
    // OnDisable ran at once, inside SetEnabled(). The frame after it added nothing.
    EXPECT_EQ(Journal(), "OnDisable");
    behaviour->SetEnabled(true);
    EXPECT_EQ(Journal(), "OnEnable");
    DestroyObjectChecked(behaviour, false);
    // The behaviour was enabled, so destroying it disables it first.
    EXPECT_EQ(Journal(), "OnDisable,OnDestroy");
    NextFrame();
    EXPECT_EQ(Journal(), "");
}

TEST_F(MonoBehaviourTests, AScriptThatThrowsEveryFrameDoesNotStopTheFrame)
{
    AddScript(NewGameObject("bad"), "ThrowingUpdateScript");
    AddScript(NewGameObject("good"), "CountingUpdateScript");
    LogCapture log;
    for (int frame = 0; frame < 3; ++frame)
        NextFrame();
    // The throwing script was added first and still doesn't keep the other one from its turn, nor
    // does it lose its own turn in later frames.
    EXPECT_EQ(Journal(), "Throw,Count,Throw,Count,Throw,Count");
    const std::string text = log.Text();
    // One log entry for each frame: repeated exceptions are neither merged nor muted.
    EXPECT_EQ(Count(text, "InvalidOperationException: update failed"), 3) << text;
    EXPECT_NE(text.find("ThrowingUpdateScript.Update"), std::string::npos) << text;
}

TEST_F(MonoBehaviourTests, AnAwakeThatThrowsDisablesTheBehaviour)
{
    LogCapture log;
    MonoBehaviour* behaviour = AddScript(NewGameObject("g"), "ThrowingAwakeScript");
    // The component itself survives the failed Awake; only its enabled flag is cleared.
    EXPECT_FALSE(behaviour->GetEnabled());
    EXPECT_EQ(Journal(), "");
    EXPECT_NE(log.Text().find("awake failed"), std::string::npos);
    // Disabled, it gets neither Start nor any Update, frame after frame, until it is enabled.
    NextFrame();
    NextFrame();
    EXPECT_EQ(Journal(), "");
    behaviour->SetEnabled(true);
    NextFrame();
    // Enabling it later picks up where it stopped. Awake isn't tried again, and Start, which
    // hadn't run, comes before the first Update.
    EXPECT_EQ(Journal(), "OnEnable,Start,Update");
}

TEST_F(MonoBehaviourTests, StartRunsOnceAtTheFirstCallPointUnlessTheBehaviourLeftItsManagers)
{
    MonoBehaviour* behaviour = AddScript(NewGameObject("g"), "LifecycleScript");
    // Disabled before any frame, so Awake and OnEnable have run but Start is still due.
    behaviour->SetEnabled(false);
    Journal();
    NextFrame();
    EXPECT_EQ(Journal(), "");
    EXPECT_FALSE(behaviour->DidStart());

    // The first update runs the first-call step itself when no delayed call has yet.
    behaviour->SetEnabled(true);
    Journal();
    // Calls the update directly, without a frame around it, so no delayed call has had the chance
    // to run Start.
    behaviour->CallUpdateMethod(kScriptUpdate);
    EXPECT_EQ(Journal(), "Main,Start,Update");
    NextFrame();
    // The frame's own delayed call finds Start already done and doesn't repeat it.
    EXPECT_EQ(Journal(), "FixedUpdate,Update,LateUpdate");

    DestroyObjectChecked(behaviour, false);
    AddScript(NewGameObject("h"), "CoroutineStartScript");
    Journal();
    NextFrame();
    // The Start of this script is itself a coroutine: its first step runs in the first frame and
    // the rest in the next.
    EXPECT_EQ(Journal(), "Start0");
    NextFrame();
    EXPECT_EQ(Journal(), "Start1");
}

TEST_F(MonoBehaviourTests, AGUICallStartsTheBehaviourFirstAndAFailedOnGUIUsesNothing)
{
    // The state is created on demand by GetGUIState(), so whether it existed has to be noted
    // first. Only a state this test brought into being is destroyed at the end.
    const bool hadState = GetGUIStatePtr() != nullptr;
    GUIState& state = GetGUIState();
    InputEvent* const savedEvent = state.currentEvent;
    ObjectGUIState controlState;
    InputEvent press;
    press.type = kInputEventMouseDown;
    // The managed event that Event.current gives is the one the GUI state reads.
    MonoObject* raised = nullptr;
    // Makes the managed current event and state.currentEvent the same one. The test then writes
    // the press through the native pointer and the scripts see it.
    mono_runtime_invoke(FindEngineMethod("Event", "Internal_MakeMasterEventCurrent"), nullptr, nullptr,
                        &raised);
    EXPECT_EQ(raised, nullptr);

    // Before the delayed call of the frame runs the first-call step.
    MonoBehaviour* behaviour = AddScript(NewGameObject("g"), "GUIStartScript");
    Journal();
    *state.currentEvent = press;
    // The behaviour was just added and no frame has passed, so this call has to run Start itself
    // before OnGUI. False means that the script didn't use the event.
    EXPECT_FALSE(DoMonoBehaviourGUI(*behaviour, controlState, 0, 0));
    EXPECT_EQ(Journal(), "Start,OnGUI");
    *state.currentEvent = press;
    DoMonoBehaviourGUI(*behaviour, controlState, 0, 0);
    // The second call has nothing left to start.
    EXPECT_EQ(Journal(), "OnGUI");

    // Used, then thrown: logged, and the event counts as not used.
    MonoBehaviour* thrower = AddScript(NewGameObject("h"), "ThrowingGUIScript");
    LogCapture log;
    *state.currentEvent = press;
    // The script uses the event and then throws. The two results differ on purpose: the event's
    // type stays "used", while the return value says it wasn't.
    EXPECT_FALSE(DoMonoBehaviourGUI(*thrower, controlState, 0, 0));
    EXPECT_EQ(state.currentEvent->type, kInputEventUsed) << log.Text();
    EXPECT_NE(log.Text().find("InvalidOperationException: gui failed"), std::string::npos) << log.Text();

    // Put back before the state may be destroyed, since the pointer is a member of that state.
    state.currentEvent = savedEvent;
    if (!hadState)
        DestroyGUIState();
}

TEST_F(MonoBehaviourTests, TheBehavioursGUICallAndObjectStateComeFromTheGUICode)
{
    // The hooks are global, so the set found here is kept to be restored after the behaviour is
    // gone.
    const MonoBehaviourGUIHooks saved = GetMonoBehaviourGUIHooks();
    const bool hadState = GetGUIStatePtr() != nullptr;
    GUIState& state = GetGUIState();
    InputEvent* const savedEvent = state.currentEvent;
    MonoObject* raised = nullptr;
    mono_runtime_invoke(FindEngineMethod("Event", "Internal_MakeMasterEventCurrent"), nullptr, nullptr,
                        &raised);
    MonoBehaviour* behaviour = AddScript(NewGameObject("g"), "GUIStartScript");
    Journal();

    // Without the GUI code there is neither a state nor a call.
    SetMonoBehaviourGUIHooks(MonoBehaviourGUIHooks());
    // With an empty set of hooks both calls have to cope with having nothing to call: no state is
    // made, and Start isn't run either.
    EXPECT_EQ(behaviour->GetObjectGUIState(), nullptr);
    EXPECT_FALSE(behaviour->DoGUI(0, 0));
    EXPECT_EQ(Journal(), "");

    SetMonoBehaviourGUIHooks(GetScriptGUIHooks());
    ObjectGUIState* objectState = behaviour->GetObjectGUIState();
    ASSERT_NE(objectState, nullptr);
    // Made on the first request and kept, so the second request gives the same pointer, and so
    // does the one after the GUI call.
    EXPECT_EQ(behaviour->GetObjectGUIState(), objectState);
    state.currentEvent->type = kInputEventMouseDown;
    EXPECT_FALSE(behaviour->DoGUI(0, 0));
    EXPECT_EQ(Journal(), "Start,OnGUI");
    EXPECT_EQ(behaviour->GetObjectGUIState(), objectState);

    // The state goes with the behaviour, through the hooks that made it.
    DestroyObjectChecked(behaviour, false);
    // Not before the destruction above, which still needs the hooks that created the object's GUI
    // state.
    SetMonoBehaviourGUIHooks(saved);
    state.currentEvent = savedEvent;
    if (!hadState)
        DestroyGUIState();
}

TEST_F(MonoBehaviourTests, RequiredComponentTypesComeInTheClassesOrder)
{
    // Turns one slot of the managed type array into a name, going from the reflection object to
    // its type and then to its class. An unused slot is null and has no class to ask, so it is
    // written as "null".
    auto typeName = [](MonoArray* types, uintptr_t i) -> std::string
    {
        MonoReflectionType* type = mono_array_get(types, MonoReflectionType*, i);
        return type ? mono_class_get_name(mono_class_from_mono_type(mono_reflection_type_get_type(type)))
                    : "null";
    };
    struct Case
    {
        const char* className;
        std::vector<std::string> types;
    };
    const Case cases[] = {
        // One attribute on a direct behaviour: its three slots as they are.
        {"NeedsCameraScript", {"Camera", "null", "null"}},
        // The class's own first, then its base's.
        {"NeedsRigidbodyTooScript", {"Rigidbody", "Camera"}},
    };
    for (const Case& c : cases)
    {
        MonoClass* klass = MakeScript(c.className)->GetScriptingClass();
        // The two cases differ in shape as well as order. A single attribute's array comes back
        // with its empty slots, three long, while requirements gathered from a class and its base
        // are packed without gaps.
        MonoArray* types = GetRequiredComponentTypes(klass);
        ASSERT_NE(types, nullptr) << c.className;
        std::vector<std::string> names;
        for (uintptr_t i = 0; i < mono_array_length(types); ++i)
            names.push_back(typeName(types, i));
        EXPECT_EQ(names, c.types) << c.className;
    }
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Make(ClassID_MonoBehaviour));
    behaviour->SetScript(MakeScript("NeedsRigidbodyTooScript")->GetInstanceID());
    MonoArray* types = GetRequiredComponentTypes(*behaviour);
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(typeName(types, 0), "Rigidbody");
    // A behaviour without a script gives null, not an empty array, so callers have to check before
    // asking for a length.
    EXPECT_EQ(GetRequiredComponentTypes(*static_cast<MonoBehaviour*>(Make(ClassID_MonoBehaviour))), nullptr);
}

TEST_F(MonoBehaviourTests, LoadedBehavioursAwakeByKind)
{
    LoadScript(NewGameObject("g"), "LifecycleScript", false);
    // Loaded as disabled on an active object: Awake runs, OnEnable doesn't.
    EXPECT_EQ(Journal(), "Awake");
    LoadScript(NewGameObject("inactive", nullptr, {}, false), "LifecycleScript", true);
    // On an inactive object not even Awake runs, although the behaviour itself is enabled.
    EXPECT_EQ(Journal(), "");

    // An asset script has no game object and still gets its callbacks.
    MonoBehaviour* asset = LoadScript(nullptr, "AssetScript", true);
    EXPECT_EQ(Journal(), "Awake,OnEnable");
    EXPECT_EQ(asset->GetScriptKind(), kScriptKindScriptableObject);
    DestroyObjectChecked(asset, false);
    // This kind of script has one more callback than a component, between OnDisable and OnDestroy.
    EXPECT_EQ(Journal(), "OnDisable,OnDisableINTERNAL,OnDestroy");
}

TEST_F(MonoBehaviourTests, ScriptMessagesConvertOrRefuseTheirArgument)
{
    MonoBehaviour* behaviour = AddScript(NewGameObject("g"), "MessageScript");
    const struct
    {
        const char* method;
        MonoObject* argument;
        // The expected text shows the value after the conversion. The double -2.9 reaches the int
        // parameter as -2, cut towards zero rather than rounded to -3, and the method without
        // parameters runs with its argument dropped.
        const char* journal;
    } cases[] = {
        {"TakeFloat", Box(int32_t(3)), "TakeFloat 3"},
        {"TakeInt", Box(-2.9), "TakeInt -2"},
        {"TakeString", reinterpret_cast<MonoObject*>(NewScriptingString("hi")), "TakeString hi"},
        {"NoParameters", Box(int32_t(1)), "NoParameters"},
        // No native conversion from a short: the managed side's reflection widens it.
        {"TakeFloat", BoxShort(7), "TakeFloat 7"},
    };
    for (const auto& c : cases)
    {
        MonoObject* exception = nullptr;
        // A conversion problem is reported through the exception output, so the pointer starts as
        // null in each round.
        behaviour->CallMethodWithArgument(behaviour->FindMethod(c.method), c.argument, &exception);
        EXPECT_EQ(exception, nullptr) << c.method;
        EXPECT_EQ(Journal(), c.journal);
    }

    // Reflection finds no conversion from a string either.
    MonoObject* exception = nullptr;
    behaviour->CallMethodWithArgument(behaviour->FindMethod("TakeInt"),
                                      reinterpret_cast<MonoObject*>(NewScriptingString("5")), &exception);
    ASSERT_NE(exception, nullptr);
    // The text "5" isn't parsed into a number. The mismatch comes back as an exception for the
    // caller and isn't turned into a call with a default value.
    EXPECT_STREQ(mono_class_get_name(mono_object_get_class(exception)), "MissingMethodException");

    LogCapture log;
    // No argument for a method that needs one is handled differently from a wrong one: it is
    // logged, the call is skipped, and the empty journal below confirms that the method didn't
    // run.
    EXPECT_EQ(behaviour->CallMethodWithArgument(behaviour->FindMethod("TakeInt"), nullptr, &exception),
              nullptr);
    EXPECT_TRUE(
        log.Saw("Failed to call function TakeInt of class MessageScript\nCalling function TakeInt with no "
                "parameters but the function requires 1."))
        << log.Text();
    EXPECT_EQ(Journal(), "");
}

TEST_F(MonoBehaviourTests, EngineMessagesReachTheirHandlers)
{
    GameObject* gameObject = NewGameObject("g");
    MonoBehaviour* behaviour = AddScript(gameObject, "MessageScript");
    MessageData force = MessageData::Float(2.5f);
    // The message carries its argument as a tagged value, which reaches the script's handler as
    // its float parameter.
    gameObject->SendMessageToComponents(kOnJointBreak, force);
    MessageData none;
    gameObject->SendMessageToComponents(kOnBecameVisible, none);
    EXPECT_EQ(Journal(), "OnJointBreak 2.5,OnBecameVisible");

    // This message skips disabled scripts; the others do not.
    behaviour->SetEnabled(false);
    MessageData layer = MessageData::Int(3);
    gameObject->SendMessageToComponents(kOnAnimatorIK, layer);
    gameObject->SendMessageToComponents(kOnBecameVisible, none);
    // Only the second message got through to the disabled script.
    EXPECT_EQ(Journal(), "OnBecameVisible");
    behaviour->SetEnabled(true);
    gameObject->SendMessageToComponents(kOnAnimatorIK, layer);
    EXPECT_EQ(Journal(), "OnAnimatorIK 3");
    // The mask isn't a list of every message the script handles: OnJointBreak and OnBecameVisible
    // reached it above and have no bit here.
    EXPECT_EQ(behaviour->GetSupportedMessages(), uint32_t(kScriptHandlesAnimatorIK));

    // A managed argument must be of the handler's parameter class; null always is.
    LogCapture log;
    MessageData hit;
    hit.type = kScriptObjectArgument;
    // A string where the handler expects a Camera. The class is checked before the call, so the
    // script doesn't see the wrong object.
    hit.scriptArgument = ToScriptingObject(reinterpret_cast<MonoObject*>(NewScriptingString("x")));
    gameObject->SendMessageToComponents(kOnControllerColliderHit, hit);
    EXPECT_TRUE(
        log.Saw("OnControllerColliderHit couldn't be called because the expected parameter Camera doesn't "
                "match String."))
        << log.Text();
    hit.scriptArgument = nullptr;
    gameObject->SendMessageToComponents(kOnControllerColliderHit, hit);
    // Just one entry, from the null argument; the refused string left none.
    EXPECT_EQ(Journal(), "Hit");
}

TEST_F(MonoBehaviourTests, ACameraTellsItsScriptsAboutItsFrame)
{
    // Without the real classes the objects made below wouldn't be cameras, and the casts would be
    // wrong.
    ASSERT_TRUE(g_RealCamera);
    const bool hadManager = GetCameraManagerPtr() != nullptr;
    if (!hadManager)
        CreateCameraManager();
    // Gives the cameras a small window of 16 by 16 to render to.
    GetCameraManagerPtr()->SetWindowRect(Rectf(0, 0, 16, 16));
    GameObject* gameObject = NewGameObject("camera");
    Camera* camera = static_cast<Camera*>(Make(ClassID_Camera));
    camera->Reset();
    gameObject->AddComponentInternal(camera);
    AddScript(gameObject, "CameraMessageScript");
    Journal();

    CullOutput output;
    camera->Cull(output);
    camera->Render(output, kRenderFlagSetRenderTarget);
    // OnPreCull comes from Cull() and the other two from Render(), so a caller has to make both
    // calls in this order for the scripts to hear the whole frame.
    EXPECT_EQ(Journal(), "OnPreCull,OnPreRender,OnPostRender");
    // A replacement render tells the scripts only about the cull.
    CullOutput replaced;
    camera->Cull(replaced);
    camera->Render(replaced, kRenderFlagReplacement);
    EXPECT_EQ(Journal(), "OnPreCull");

    // The camera goes while its manager still exists.
    DestroyObjectChecked(gameObject, false);
    if (!hadManager)
        DestroyCameraManager();
}

TEST_F(MonoBehaviourTests, DestroyingAgainDuringDestructionIsRefusedOnce)
{
    MonoBehaviour* behaviour = AddScript(NewGameObject("g"), "LifecycleScript");
    Journal();
    LogCapture log;
    // Calls the destruction step directly and leaves the behaviour marked as being destroyed, the
    // state in which a script's own destroy call would find it.
    behaviour->WillDestroyComponent();
    EXPECT_TRUE(GetScriptingHostInterface().IsBeingDestroyed(*behaviour));
    behaviour->WillDestroyComponent();
    // The second call doesn't run OnDestroy again; it only logs the refusal.
    EXPECT_EQ(Journal(), "OnDestroy");
    EXPECT_EQ(Count(log.Text(),
                    "DestroyImmediate should not be called on the same game object when destroying "
                    "a MonoBehaviour"),
              1);
}

TEST_F(MonoBehaviourTests, BindingFailuresLeaveNoInstanceAndWarn)
{
    LogCapture log;
    MonoBehaviour* missing = LoadScript(NewGameObject("a"), "NoSuchClass", true);
    MonoBehaviour* abstract = LoadScript(NewGameObject("b"), "AbstractScript", true);
    // The behaviours themselves exist and stay attached. Code that uses GetInstance() has to
    // expect null, and looking up a method on such a behaviour gives null as well.
    EXPECT_EQ(missing->GetInstance(), nullptr);
    EXPECT_EQ(abstract->GetInstance(), nullptr);
    EXPECT_EQ(missing->GetMethod(kScriptUpdate), nullptr);
    const std::string text = log.Text();
    EXPECT_NE(text.find("The referenced script on this Behaviour is missing!"), std::string::npos) << text;
    EXPECT_NE(text.find("The class named 'VantuTests.Fixtures.AbstractScript' is abstract."),
              std::string::npos);

    // A constructor that throws is logged; the instance stays bound.
    MonoBehaviour* throwing = AddScript(NewGameObject("c"), "ThrowingConstructorScript");
    EXPECT_NE(log.Text().find("constructor failed"), std::string::npos);
    // Different from the two cases above: the object was allocated before its constructor ran, so
    // there is an instance to keep.
    EXPECT_TRUE(throwing->IsInstanceAlive());
}

TEST_F(MonoBehaviourTests, RebindingReplacesTheInstanceAndTheSeamAnswersFromIt)
{
    GameObject* gameObject = NewGameObject("g");
    MonoBehaviour* behaviour = AddScript(gameObject, "LifecycleScript");
    // Kept to look at the old managed object after it has been replaced.
    MonoObject* first = behaviour->GetInstance();
    ScriptingHostInterface& host = GetScriptingHostInterface();
    EXPECT_EQ(host.GetComponentScriptClass(*behaviour), ToScriptingClass(GetFixtureClass("LifecycleScript")));

    MonoScript* other = MakeScript("CountingUpdateScript");
    Journal();
    host.SetScript(*behaviour, other);
    // The old instance is disabled but gets no OnDestroy, since the component itself lives on.
    EXPECT_EQ(Journal(), "OnDisable");
    EXPECT_NE(behaviour->GetInstance(), first);
    // The old object is cut off from the component: its native pointer and instance ID are both
    // cleared, so a script still holding it can't reach the behaviour through it.
    EXPECT_EQ(GetCachedPtrFromScriptingWrapper(first), nullptr);
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(first), 0);
    NextFrame();
    EXPECT_EQ(Journal(), "Count");
    EXPECT_EQ(host.GetScriptInstanceID(*behaviour), other->GetInstanceID());

    // A copy takes the source's script; validity codes are those of component adding.
    MonoBehaviour* copy = static_cast<MonoBehaviour*>(Make(ClassID_MonoBehaviour));
    host.SetScriptOfCopy(*behaviour, *copy);
    EXPECT_EQ(copy->GetScriptingClass(), GetFixtureClass("CountingUpdateScript"));
    // Zero accepts the script and each refusal has its own code: -1 when the class isn't found, -2
    // for a script that isn't a component, and -6 for a generic class. The "`1" is how the runtime
    // names a class with one type parameter.
    EXPECT_EQ(host.GetScriptValidity(other), 0);
    EXPECT_EQ(host.GetScriptValidity(MakeScript("AssetScript")), -2);
    EXPECT_EQ(host.GetScriptValidity(MakeScript("NoSuchClass")), -1);
    EXPECT_EQ(host.GetScriptValidity(MakeScript("GenericScript`1")), -6);
    // The way back from a class finds the existing script object instead of making another.
    EXPECT_EQ(host.GetScriptForClass(ToScriptingClass(GetFixtureClass("CountingUpdateScript"))), other);
}

namespace
{
int g_FieldWrites = 0;
int g_FieldReads = 0;
void CountWrite(MonoBehaviour&, BinaryWriteTransfer&)
{
    ++g_FieldWrites;
}
void CountRead(MonoBehaviour&, BinaryReadTransfer&)
{
    ++g_FieldReads;
}
} // namespace

TEST_F(MonoBehaviourTests, SerializedStateBindsTheScriptAndRunsTheFieldHookOnlyWithAnInstance)
{
    // The real field transfer comes back however the test ends.
    struct RestoreFieldTransfer
    {
        MonoBehaviourFieldTransfer saved = GetMonoBehaviourFieldTransfer();
        // Done in a destructor because a failed assertion returns from the test early, and the
        // counting hooks would otherwise stay installed for later tests.
        ~RestoreFieldTransfer() { SetMonoBehaviourFieldTransfer(saved); }
    } restore;
    MonoBehaviourFieldTransfer hook;
    hook.write = &CountWrite;
    hook.read = &CountRead;
    SetMonoBehaviourFieldTransfer(hook);
    g_FieldWrites = g_FieldReads = 0;

    MonoBehaviour* source = LoadScript(NewGameObject("g"), "CountingUpdateScript", true);
    MonoScript* script = source->GetScript();
    ASSERT_NE(script, nullptr);
    dynamic_array<uint8_t> bytes;
    WriteObjectToBuffer(*source, bytes, 0);
    // Game object, enabled byte and padding, script, empty name: no managed fields here.
    ASSERT_EQ(bytes.size(), 24u);
    int32_t scriptID = 0;
    // Offset 12 lies behind the game object reference and the enabled byte with its padding. The
    // ID is copied out, since the buffer is only an array of bytes.
    std::memcpy(&scriptID, bytes.data() + 12, sizeof(scriptID));
    EXPECT_EQ(scriptID, script->GetInstanceID());

    MonoBehaviour* copy = static_cast<MonoBehaviour*>(Make(ClassID_MonoBehaviour));
    ReadObjectFromBuffer(*copy, bytes, 0);
    EXPECT_EQ(copy->GetScriptInstanceID(), script->GetInstanceID());
    // The new behaviour had no script before the read. Reading the reference binds it and creates
    // the instance, which has to happen before the field hook can run.
    EXPECT_EQ(copy->GetScriptingClass(), GetFixtureClass("CountingUpdateScript"));
    EXPECT_TRUE(copy->IsInstanceAlive());
    EXPECT_EQ(g_FieldWrites, 1);
    EXPECT_EQ(g_FieldReads, 1);

    // Without an instance the managed part is skipped on both sides; while simulating, the
    // read says why there is none.
    LogCapture log;
    MonoBehaviour* unbound = static_cast<MonoBehaviour*>(Make(ClassID_MonoBehaviour));
    WriteObjectToBuffer(*unbound, bytes, 0);
    ReadObjectFromBuffer(*unbound, bytes, 0);
    EXPECT_TRUE(log.Saw("The referenced script on this Behaviour is missing!"));
    // Still 1 from the first round trip: the second one, without an instance, reached neither
    // hook.
    EXPECT_EQ(g_FieldWrites, 1);
    EXPECT_EQ(g_FieldReads, 1);
}

TEST_F(MonoBehaviourTests, ScriptAttributesReachComponentAdding)
{
    // The script object of the required class is made first, so that adding NeedsCounting can find
    // it.
    MakeScript("CountingUpdateScript");
    GameObject* gameObject = NewGameObject("g");
    AddScript(gameObject, "NeedsCounting");
    // The object's own transform, the required script and the one that asked for it. The required
    // one sits at index 1, so it was added before the script that depends on it.
    ASSERT_EQ(gameObject->GetComponentCount(), 3);
    ScriptingHostInterface& host = GetScriptingHostInterface();
    EXPECT_EQ(host.GetComponentScriptClass(*gameObject->GetComponentAtIndex(1)),
              ToScriptingClass(GetFixtureClass("CountingUpdateScript")));

    AddScript(gameObject, "OnlyOne");
    std::string error;
    // The class allows one instance for each object. The second is refused with null and a message
    // that names the class, and nothing is thrown.
    EXPECT_EQ(AddComponent(*gameObject, ClassID_MonoBehaviour, ToScriptingClass(GetFixtureClass("OnlyOne")),
                           &error),
              nullptr);
    EXPECT_NE(error.find("OnlyOne"), std::string::npos) << error;
}

TEST_F(MonoBehaviourTests, UpdatesFollowTheScriptsExecutionOrder)
{
    // The orders are set before the scripts are added, and against the order of adding, so the
    // expected sequence can't come about by chance.
    MakeScript("CountingUpdateScript")->SetExecutionOrder(5);
    MakeScript("LifecycleScript")->SetExecutionOrder(-5);
    AddScript(NewGameObject("late"), "CountingUpdateScript");
    AddScript(NewGameObject("early"), "LifecycleScript");
    Journal();
    NextFrame();
    // Update of the script at -5 comes before Count at 5. LateUpdate follows both, because one
    // kind of update runs through all scripts before the next kind begins.
    EXPECT_EQ(Journal(), "Main,Start,FixedUpdate,Update,Count,LateUpdate");
}

namespace
{
// The native side of the fixtures' DestroyNow(). It destroys the component in the middle of the
// callback that called it, so whoever invoked that callback must not assume the component is still
// there afterwards.
void DestroyNow(MonoObject* target)
{
    DestroyObjectChecked(GetCachedPtrFromScriptingWrapper(target), true);
}
} // namespace

TEST_F(MonoBehaviourTests, AScriptMayDestroyItsOwnComponentFromItsCallbacks)
{
    // A static initializer runs once for the process, so repeating the test doesn't register the
    // call again. It must come before the script first calls the method, or the runtime finds no
    // implementation.
    static const bool registered = []
    {
        mono_add_internal_call("VantuTests.Fixtures.SelfDestroyingScript::DestroyNow",
                               reinterpret_cast<const void*>(&DestroyNow));
        return true;
    }();
    ASSERT_TRUE(registered);
    MonoClassField* inAwake =
        mono_class_get_field_from_name(GetFixtureClass("SelfDestroyingScript"), "inAwake");
    MonoVTable* vtable = mono_class_vtable(mono_domain_get(), GetFixtureClass("SelfDestroyingScript"));
    MonoBoolean yes = 1, no = 0;

    // A static field of a value type is set through the address of the value.
    mono_field_static_set_value(vtable, inAwake, &yes);
    GameObject* gameObject = NewGameObject("g");
    std::string error;
    // The component is gone by the time Awake returns, so the adding has to notice that and give
    // null instead of a dangling pointer. OnEnable isn't called either.
    EXPECT_EQ(AddComponent(*gameObject, ClassID_MonoBehaviour,
                           ToScriptingClass(GetFixtureClass("SelfDestroyingScript")), &error),
              nullptr);
    EXPECT_EQ(Journal(), "Awake,OnDestroy");
    EXPECT_EQ(gameObject->GetComponentCount(), 1);

    // From Start, run at the first call point: the frame goes on without it.
    mono_field_static_set_value(vtable, inAwake, &no);
    AddScript(gameObject, "SelfDestroyingScript");
    EXPECT_EQ(Journal(), "Awake,OnEnable");
    NextFrame();
    NextFrame();
    // Two frames, one Start: the second frame has nothing left to call.
    EXPECT_EQ(Journal(), "Start,OnDestroy");
    EXPECT_EQ(gameObject->GetComponentCount(), 1);
}

TEST_F(MonoBehaviourTests, ARenderersScriptHearsBeforeItIsDrawnAndMayDestroyIt)
{
    static const bool registered = []
    {
        mono_add_internal_call("VantuTests.Fixtures.WillRenderScript::DestroyNow",
                               reinterpret_cast<const void*>(&DestroyNow));
        return true;
    }();
    ASSERT_TRUE(registered);
    // Either one may already exist from elsewhere in the process. Each is noted separately, so
    // that only what is made here is destroyed at the end.
    const bool hadManager = GetCameraManagerPtr() != nullptr, hadRegistry = GetSceneRegistryPtr() != nullptr;
    if (!hadManager)
        CreateCameraManager();
    if (!hadRegistry)
        CreateSceneRegistry();
    GetCameraManagerPtr()->SetWindowRect(Rectf(0, 0, 16, 16));
    // Created inactive so that the camera is in place and positioned before anything is activated.
    GameObject* cameraObject = NewGameObject("camera", nullptr, {}, false);
    Camera* camera = static_cast<Camera*>(Make(ClassID_Camera));
    camera->Reset();
    cameraObject->AddComponentInternal(camera);
    // Five units in front of the triangle, which lies in the plane z = 0.
    cameraObject->GetTransform()->SetPosition(Vector3f(0, 0, -5));
    cameraObject->Activate();

    Mesh* mesh = static_cast<Mesh*>(Make(ClassID_Mesh));
    const Vector3f positions[3] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
    const uint32_t triangle[3] = {0, 1, 2};
    mesh->SetVertices(positions, 3);
    ASSERT_TRUE(mesh->SetTriangles(triangle, 3, 0, kMeshTopologyTriangles, 0));
    auto newRendererObject = [&](const char* name)
    {
        // Inactive until the filter has its mesh and the renderer has been awoken. The script is
        // added last, to an object that can already be drawn.
        GameObject* go = NewGameObject(name, nullptr, {}, false);
        MeshFilter* filter = static_cast<MeshFilter*>(Make(ClassID_MeshFilter));
        filter->Reset();
        go->AddComponentInternal(filter);
        filter->SetSharedMesh(mesh);
        MeshRenderer* renderer = static_cast<MeshRenderer*>(Make(ClassID_MeshRenderer));
        renderer->Reset();
        go->AddComponentInternal(renderer);
        renderer->AwakeAfterLoad(0);
        filter->AwakeAfterLoad(0);
        go->Activate();
        AddScript(go, "WillRenderScript");
        return go;
    };
    newRendererObject("first");
    newRendererObject("second");
    // Brings the scene's records up to date with the new renderers; the cull below works from
    // those records.
    GetRenderPipelineInterface().UpdateChangedRenderers();
    Journal();

    CullOutput output;
    camera->Cull(output);
    EXPECT_EQ(Journal(), "OnWillRenderObject,OnWillRenderObject");
    // One entry and one callback for each of the two objects.
    EXPECT_EQ(output.visibleEntries.size(), 2u);

    // Both destroy themselves from the callback: nothing is left to draw, nothing dangles.
    MonoClass* klass = GetFixtureClass("WillRenderScript");
    MonoClassField* destroy = mono_class_get_field_from_name(klass, "destroy");
    MonoVTable* vtable = mono_class_vtable(mono_domain_get(), klass);
    MonoBoolean yes = 1, no = 0;
    // The flag is static, so it switches both scripts at once. It is turned off right after the
    // cull.
    mono_field_static_set_value(vtable, destroy, &yes);
    CullOutput again;
    camera->Cull(again);
    mono_field_static_set_value(vtable, destroy, &no);
    EXPECT_EQ(Journal(), "OnWillRenderObject,OnWillRenderObject");
    // The callbacks ran while the list of visible objects was being made. Entries of renderers
    // that died there have to be dropped, or rendering would follow pointers to freed objects.
    EXPECT_TRUE(again.visibleEntries.empty());
    // Their entries went when the registry could let them go.
    CullOutput after;
    camera->Cull(after);
    EXPECT_TRUE(after.visibleEntries.empty());
    // Removal from the registry is deferred, since entries can't be taken out while a cull walks
    // them. The count is only checked after this call.
    GetSceneRegistryPtr()->ApplyPendingRemovals();
    EXPECT_EQ(GetSceneRegistryPtr()->GetCount(), 0);

    // The objects go before the registry and the manager they are listed in.
    DestroyObjectChecked(cameraObject, false);
    DestroyObjectChecked(mesh, false);
    if (!hadRegistry)
        DestroySceneRegistry();
    if (!hadManager)
        DestroyCameraManager();
}

TEST_F(MonoBehaviourTests, AnUpdateMayDestroyAnotherComponentAndItsOwn)
{
    static const bool registered = []
    {
        mono_add_internal_call("VantuTests.Fixtures.UpdateDestroyingScript::DestroyNow",
                               reinterpret_cast<const void*>(&DestroyNow));
        return true;
    }();
    ASSERT_TRUE(registered);
    MonoClass* klass = GetFixtureClass("UpdateDestroyingScript");
    GameObject* first = NewGameObject("first");
    GameObject* second = NewGameObject("second");
    AddScript(first, "UpdateDestroyingScript");
    // Added after the first script, so its own Update is still to come in the frame when the first
    // one destroys it.
    MonoBehaviour* victim = AddScript(second, "UpdateDestroyingScript");
    AddScript(NewGameObject("after"), "CountingUpdateScript");
    // A reference field is given the object itself, unlike the value fields in the other tests,
    // which take an address.
    mono_field_static_set_value(mono_class_vtable(mono_domain_get(), klass),
                                mono_class_get_field_from_name(klass, "victim"), victim->GetInstance());
    Journal();
    // The second one never runs; the frame goes on with the next script.
    NextFrame();
    // A single Update, from the first script, which destroys the victim and then itself. The list
    // of scripts shrinks by two while it is being walked, and the walk still reaches the counting
    // script.
    EXPECT_EQ(Journal(), "Update,OnDestroy,OnDestroy,Count");
    // Only the transform is left on each object.
    EXPECT_EQ(first->GetComponentCount(), 1);
    EXPECT_EQ(second->GetComponentCount(), 1);
    NextFrame();
    EXPECT_EQ(Journal(), "Count");
}

// A script component's serialized managed fields travel with its native ones: written from one
// behaviour and read into another bound to the same script, they arrive whole, and survive a
// full collection in between.
TEST_F(MonoBehaviourTests, ManagedFieldsAreSerializedWithTheComponent)
{
    GameObject* gameObject = NewGameObject("Fields");
    // Both behaviours use the same script, so the fields written from one have a matching place in
    // the other. The copy starts with the default values, which makes the later comparisons
    // meaningful.
    MonoBehaviour* source = LoadScript(gameObject, "FieldScript", true);
    MonoBehaviour* copy = LoadScript(gameObject, "FieldScript", true);
    ASSERT_NE(source->GetInstance(), nullptr);
    MonoClass* klass = GetFixtureClass("FieldScript");
    int32_t count = 42;
    float speed = 2.5f;
    // Numbers are passed by address and the string as the object itself, as the embedding
    // interface asks for value and reference types.
    mono_field_set_value(source->GetInstance(), mono_class_get_field_from_name(klass, "count"), &count);
    mono_field_set_value(source->GetInstance(), mono_class_get_field_from_name(klass, "speed"), &speed);
    mono_field_set_value(source->GetInstance(), mono_class_get_field_from_name(klass, "label"),
                         mono_string_new(mono_domain_get(), "board"));

    dynamic_array<uint8_t> bytes;
    WriteObjectToBuffer(*source, bytes, 0);
    // The buffer must not depend on managed objects staying where or what they were; a collection
    // between writing and reading would reveal it.
    CollectGarbageAndFinalize();
    ReadObjectFromBuffer(*copy, bytes, 0);
    // The second collection checks that the string read back is properly held by the copy's
    // instance, and not just by something left over from the read.
    CollectGarbageAndFinalize();

    int32_t readCount = 0;
    float readSpeed = 0;
    MonoString* readLabel = nullptr;
    mono_field_get_value(copy->GetInstance(), mono_class_get_field_from_name(klass, "count"), &readCount);
    mono_field_get_value(copy->GetInstance(), mono_class_get_field_from_name(klass, "speed"), &readSpeed);
    // Reading a reference field stores the reference in the local, so the text belongs to the
    // managed heap and is converted before it is compared.
    mono_field_get_value(copy->GetInstance(), mono_class_get_field_from_name(klass, "label"), &readLabel);
    EXPECT_EQ(readCount, 42);
    EXPECT_EQ(readSpeed, 2.5f);
    ASSERT_NE(readLabel, nullptr);
    EXPECT_EQ(ScriptingStringToUTF8(readLabel), "board");
}

// A clone of a script component goes through the component's own transfers, managed fields
// included, and lands on a copy of its game object.
TEST_F(MonoBehaviourTests, AClonedScriptComponentKeepsItsManagedFields)
{
    // The stream factory is global. The one found here is restored at the end, so that other tests
    // clone the way they did before.
    const ObjectCloneStreamFactory previous = GetObjectCloneStreamFactory();
    InstallBinaryCloneStream();
    GameObject* gameObject = NewGameObject("Fields");
    MonoBehaviour* source = LoadScript(gameObject, "FieldScript", true);
    ASSERT_NE(source->GetInstance(), nullptr);
    MonoClass* klass = GetFixtureClass("FieldScript");
    int32_t count = 42;
    mono_field_set_value(source->GetInstance(), mono_class_get_field_from_name(klass, "count"), &count);

    // Cloning a component clones its whole game object and returns the matching component on the
    // copy, which is why the copy has an owner of its own.
    MonoBehaviour* copy = static_cast<MonoBehaviour*>(DuplicateObject(source));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetGameObject(), nullptr);
    EXPECT_NE(copy->GetGameObject(), gameObject);
    ASSERT_NE(copy->GetInstance(), nullptr);
    int32_t copiedCount = 0;
    mono_field_get_value(copy->GetInstance(), mono_class_get_field_from_name(klass, "count"), &copiedCount);
    // Managed fields aren't reached by copying the native object; the value gets here only through
    // the script's field transfer.
    EXPECT_EQ(copiedCount, 42);
    // The test owns the cloned object, so it destroys the whole of it and not just the component.
    DestroyGameObjectHierarchy(*copy->GetGameObject());
    SetObjectCloneStreamFactory(previous);
}
