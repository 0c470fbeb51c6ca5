/*
 * Gives scripting tests a small player loop to step by hand. SetUp installs a time manager and a
 * delayed-call manager in their global slots, with time read from g_Now, and NextFrame moves that
 * clock and runs the managers. Fixture scripts note what happens to them in a managed journal,
 * which Journal reads and empties. TearDown deletes the scripts while both managers are still
 * installed, then clears the slots.
 */
#include "Mono/ScriptTestSupport.h"

#include "Runtime/Core/Behaviours/BehaviourManager.h"
#include "Runtime/Core/Objects/ComponentAddition.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
// Runs during static initialisation, before any test; the variable exists for that side effect. A
// registration that fails stops the ones after it.
const bool g_RealScriptClasses = UseRealClassForTests(ClassID_TextAsset, &RegisterClass_TextAsset) &&
                                 UseRealClassForTests(ClassID_MonoScript, &RegisterClass_MonoScript) &&
                                 UseRealClassForTests(ClassID_MonoBehaviour, &RegisterClass_MonoBehaviour);

double g_Now = 0.0;
double TestClock()
{
    return g_Now;
}
} // namespace

void ScriptFixture::SetUp()
{
    GetTestMonoManager();
    GameObjectFixture::SetUp();
    g_Now = 10.0;
    SetTimeManagerClock(&TestClock);
    time = static_cast<TimeManager*>(Make(ClassID_TimeManager));
    GlobalManagerTable::SetSlot(kTimeManagerSlot, time);
    calls = static_cast<DelayedCallManager*>(Make(ClassID_DelayedCallManager));
    GlobalManagerTable::SetSlot(kDelayedCallManagerSlot, calls);
    // The clock stands at 10.0 for both updates, so the first NextFrame moves it to 10.02.
    time->Update();
    time->Update();
    // Throws away entries left from earlier, so a test reads only its own.
    Journal();
}

// The base fixtures would also delete every game manager, the suite's MonoManager with them.
void ScriptFixture::TearDown()
{
    for (int32_t classID : {ClassID_GameObject, ClassID_Component})
    {
        dynamic_array<Object*> objects;
        // Collected afresh for each class, so the component pass does not see those that went with
        // their game objects.
        Object::CollectObjectsOfClass(classID, &objects, false);
        for (Object* object : objects)
            Object::Delete(object);
    }
    // Comes after the deletions, so calls queued while scripts were being destroyed are dropped
    // too.
    calls->DropAllCalls();
    for (int32_t instanceID : created)
        Object::Delete(Object::IDToPointer(instanceID));
    created.clear();
    SetPersistentManagerInterface(nullptr);
    GlobalManagerTable::SetSlot(kDelayedCallManagerSlot, nullptr);
    GlobalManagerTable::SetSlot(kTimeManagerSlot, nullptr);
    SetTimeManagerClock(nullptr);
    Journal();
}

MonoBehaviour* ScriptFixture::AddScript(GameObject* gameObject, const char* className)
{
    std::string error;
    Vantu::Component* component = AddComponent(*gameObject, ClassID_MonoBehaviour,
                                               ToScriptingClass(GetFixtureClass(className)), &error);
    // A failure is recorded with its reason but does not stop the test, and the caller then gets
    // null.
    EXPECT_NE(component, nullptr) << error;
    return static_cast<MonoBehaviour*>(component);
}

MonoScript* ScriptFixture::MakeScript(const char* className)
{
    MonoScript* script = CreateMonoScriptForClass(GetFixtureClass(className));
    if (script)
        created.push_back(script->GetInstanceID());
    return script;
}

std::string ScriptFixture::Journal()
{
    MonoObject* exception = nullptr;
    // If Take throws, the exception is swallowed and the result is an empty string.
    MonoObject* text = mono_runtime_invoke(GetFixtureMethod("Journal", "Take"), nullptr, nullptr, &exception);
    return ScriptingStringToUTF8(reinterpret_cast<MonoString*>(text));
}

void ScriptFixture::NextFrame()
{
    g_Now += 0.02;
    time->Update();
    calls->Update(kCallAtFrameStart);
    GetFixedBehaviourManager().Update();
    calls->Update(kCallAfterFixedStep);
    GetBehaviourManager().Update();
    calls->Update(kCallAfterUpdate);
    GetLateBehaviourManager().Update();
    // Runs a second time so that calls queued during the late update do not wait for the next
    // frame.
    calls->Update(kCallAfterUpdate);
}

// The finalizers run on the runtime's finalizer thread; this waits for them.
void CollectGarbageAndFinalize()
{
    static MonoMethod* wait = mono_class_get_method_from_name(
        mono_class_from_name(mono_get_corlib(), "System", "GC"), "WaitForPendingFinalizers", 0);
    // An object with a finalizer survives the collection that finds it dead. The second round can
    // reclaim it, with whatever it alone kept alive.
    for (int round = 0; round < 2; ++round)
    {
        mono_gc_collect(mono_gc_max_generation());
        MonoObject* exception = nullptr;
        mono_runtime_invoke(wait, nullptr, nullptr, &exception);
    }
}
