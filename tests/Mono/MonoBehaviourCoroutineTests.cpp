/*
 * Starts coroutines on a script behaviour, by name from native code and through the script's own
 * methods, and checks when they step, stop and free their records. The fixture scripts write each
 * step to a journal; reading it also empties it, so every expectation covers just what happened
 * since the last read. The first step runs inside the start call, and later ones run as
 * NextFrame() advances the player. A native record can be held by the behaviour's list and by a
 * managed Coroutine object, and the last tests let go of these two in either order.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "LogCapture.h"
#include "Mono/ScriptTestSupport.h"
#include "Runtime/Mono/MonoBehaviourCoroutines.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Player/Loading/Coroutine.h"

namespace
{
// Gives each test an active game object with one MessageScript on it. Both are raw pointers into
// objects the base fixture made, valid until its TearDown.
struct CoroutineStartTests : ScriptFixture
{
    void SetUp() override
    {
        ScriptFixture::SetUp();
        gameObject = NewGameObject("owner");
        behaviour = AddScript(gameObject, "MessageScript");
        // Drops what the script wrote while it was being added, so that tests start from an empty
        // journal.
        Journal();
    }
    // Records that scripts' Coroutine objects still hold are freed by their finalizers.
    void TearDown() override
    {
        // The order matters: the objects go first, then the collection runs the finalizers of the
        // Coroutine objects, and only then are there deferred releases to process.
        ScriptFixture::TearDown();
        CollectGarbageAndFinalize();
        ProcessDeferredCoroutineReleases();
    }
    // Calls a public parameterless method of the script.
    void Call(const char* method)
    {
        MonoObject* exception = nullptr;
        // The 0 asks for the overload without parameters. The assertion below returns from this
        // helper only; the calling test goes on, marked as failed.
        mono_runtime_invoke(mono_class_get_method_from_name(GetFixtureClass("MessageScript"), method, 0),
                            behaviour->GetInstance(), nullptr, &exception);
        ASSERT_EQ(exception, nullptr) << method;
    }
    // Counts the coroutines the behaviour still lists, including one that waits on another.
    size_t Running() const { return behaviour->GetCoroutines().size(); }

    GameObject* gameObject = nullptr;
    MonoBehaviour* behaviour = nullptr;
};
} // namespace

TEST_F(CoroutineStartTests, WhatFinishesOrIsNoCoroutineGivesNoRecord)
{
    // Null here doesn't mean that nothing ran. "Immediate" runs to its end in its first step, and
    // "NotACoroutine" is called too, as the journal shows, but returns nothing that could be
    // continued.
    EXPECT_EQ(behaviour->StartCoroutine("Immediate", nullptr), nullptr);
    EXPECT_EQ(behaviour->StartCoroutine("NotACoroutine", nullptr), nullptr);
    EXPECT_EQ(Journal(), "Immediate,Plain");
    EXPECT_EQ(Running(), 0u);
    // From a script: by name and from an enumerator.
    Call("StartByNameTwice");
    Call("StartFromEnumerator");
    // C0 is the first step of the counting coroutine, the only one that doesn't end at once and so
    // the one still listed.
    EXPECT_EQ(Journal(), "Immediate,null,C0,coroutine,null");
    EXPECT_EQ(Running(), 1u);
}

TEST_F(CoroutineStartTests, RefusalsStartNothing)
{
    LogCapture log;
    EXPECT_EQ(behaviour->StartCoroutine("NoSuchMethod", nullptr), nullptr);
    EXPECT_TRUE(log.Saw("Coroutine 'NoSuchMethod' couldn't be started!"));
    gameObject->SetActive(false);
    EXPECT_EQ(behaviour->StartCoroutine("Counting", nullptr), nullptr);
    EXPECT_TRUE(
        log.Saw("Coroutine 'Counting' couldn't be started because the the game object 'owner' is inactive!"));
    Call("StartFromEnumerator");
    EXPECT_TRUE(log.Saw("Coroutine couldn't be started because the the game object 'owner' is inactive!"));
    // The script got null for its refused start, and there is no C0: on an inactive object not
    // even the first step runs.
    EXPECT_EQ(Journal(), "null");
    // An object without MoveNext and Current is no enumerator.
    EXPECT_EQ(behaviour->CreateCoroutine(reinterpret_cast<MonoObject*>(NewScriptingString("x")), nullptr),
              nullptr);
    // The object is still inactive, yet the message is the plain one with the exclamation mark,
    // not the one about inactivity.
    EXPECT_TRUE(log.Saw("Coroutine couldn't be started!"));
}

TEST_F(CoroutineStartTests, CoroutinesContinueEachFrameUntilDone)
{
    Coroutine* record = behaviour->StartCoroutine("Counting", nullptr);
    // The record is read before any frame goes by, while the coroutine is certainly unfinished.
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_Behaviour, behaviour);
    EXPECT_EQ(Journal(), "C0");
    NextFrame();
    EXPECT_EQ(Journal(), "C1");
    CollectGarbageAndFinalize(); // the enumerator survives in its handle
    NextFrame();
    EXPECT_EQ(Journal(), "C2");
    // The step that writes C2 is the last one, and the coroutine leaves the list in that same
    // frame.
    EXPECT_EQ(Running(), 0u);
}

TEST_F(CoroutineStartTests, StopCoroutineCancelsEveryWaitingOneOfThatName)
{
    behaviour->StartCoroutine("Counting", nullptr);
    behaviour->StartCoroutine("Counting", nullptr);
    EXPECT_EQ(Running(), 2u);
    behaviour->StopCoroutine("Counting");
    EXPECT_EQ(Running(), 0u);
    NextFrame();
    // Only the two first steps, which ran at the start; the frame after the stop adds nothing.
    EXPECT_EQ(Journal(), "C0,C0");
}

TEST_F(CoroutineStartTests, StopCoroutineUnlinksTheFirstOfThatNameEvenWhileItWaitsOnAnother)
{
    ASSERT_NE(behaviour->StartCoroutine("Waiter", nullptr), nullptr);
    EXPECT_EQ(Journal(), "C0");
    // Two entries from one start: the waiter and the counting coroutine it started and waits on,
    // whose first step wrote C0.
    EXPECT_EQ(Running(), 2u);
    behaviour->StopCoroutine("Waiter");
    EXPECT_EQ(Running(), 1u);
    NextFrame();
    NextFrame();
    // Stopping the waiter doesn't reach the coroutine it waited on, which counts to its end by
    // itself.
    EXPECT_EQ(Journal(), "C1,C2");
    EXPECT_EQ(Running(), 0u);
}

TEST_F(CoroutineStartTests, StopAllFromInsideAStepLetsTheStepFinishAndResumesNothing)
{
    // The coroutine was stopped before its first step returned, so there is no record to hand out,
    // although the rest of that step still ran.
    EXPECT_EQ(behaviour->StartCoroutine("StopsAll", nullptr), nullptr);
    EXPECT_EQ(Journal(), "S0,S0 after stop");
    NextFrame();
    EXPECT_EQ(Journal(), "");
    EXPECT_EQ(Running(), 0u);
}

TEST_F(CoroutineStartTests, DeactivationStopsTheCoroutines)
{
    behaviour->StartCoroutine("Counting", nullptr);
    Journal();
    gameObject->SetActive(false);
    EXPECT_EQ(Running(), 0u);
    gameObject->SetActive(true);
    NextFrame();
    // Activating the object again doesn't bring the stopped coroutine back.
    EXPECT_EQ(Journal(), "");
}

TEST_F(CoroutineStartTests, AManagedCoroutineKeptByAScriptOutlivesItsCoroutine)
{
    Call("StartKept");
    MonoClassField* kept = mono_class_get_field_from_name(GetFixtureClass("MessageScript"), "kept");
    MonoVTable* vtable = mono_class_vtable(mono_domain_get(), GetFixtureClass("MessageScript"));
    MonoObject* handle = nullptr;
    mono_field_static_get_value(vtable, kept, &handle);
    ASSERT_NE(handle, nullptr);
    Coroutine* record = nullptr;
    MonoClassField* native = mono_class_get_field_from_name(mono_object_get_class(handle), "m_NativeRecord");
    // For an instance field of a class the offset already counts the object header, so it is added
    // to the object's address as it is.
    std::memcpy(&record, reinterpret_cast<char*>(handle) + mono_field_get_offset(native), sizeof(record));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->m_IsReferencedByMono);

    NextFrame();
    EXPECT_EQ(Journal(), "E0");
    // Finished and off the behaviour's list, the record can still be read because the managed
    // object refers to it.
    EXPECT_TRUE(record->IsDone());
    EXPECT_EQ(Running(), 0u);
    // The script lets go: the collector's finalizer hands the record back, which frees it.
    MonoObject* none = nullptr;
    mono_field_static_set_value(vtable, kept, none);
    // The local is cleared as well, since a collector that scans the native stack could take it
    // for a live reference.
    handle = nullptr;
    CollectGarbageAndFinalize();
    ProcessDeferredCoroutineReleases();
}

TEST_F(CoroutineStartTests, TheRecordOfAStillRunningCoroutineOutlivesItsManagedObject)
{
    Coroutine* record = behaviour->StartCoroutine("Counting", nullptr);
    MonoObject* handle = CreateManagedCoroutineObject(record);
    ASSERT_NE(handle, nullptr);
    MonoClassField* kept = mono_class_get_field_from_name(GetFixtureClass("MessageScript"), "kept");
    // A reference field takes the object itself, not the address of a variable holding it.
    // ReleaseKept finds the handle in this field.
    mono_field_static_set_value(mono_class_vtable(mono_domain_get(), GetFixtureClass("MessageScript")), kept,
                                handle);
    // What the managed object's finalizer does, once.
    Call("ReleaseKept");
    // Only the managed side's claim has ended. The record stays usable because the coroutine is
    // still running, and the next two frames show it finishing.
    EXPECT_FALSE(record->m_IsReferencedByMono);
    NextFrame();
    NextFrame();
    EXPECT_EQ(Journal(), "C0,C1,C2");
    EXPECT_EQ(Running(), 0u);
}
