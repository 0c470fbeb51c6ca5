/*
 * Runs Coroutine records against a fake scripting host and a hand-driven clock, checking when
 * steps run and when records, handles and awaited objects are let go. A test scripts an enumerator
 * as a list of steps; Start links a record and runs it, and the host plays the steps back, noting
 * each in a shared trace. The class of the yielded FakeValue decides what the record waits for.
 * NextFrame moves the clock and runs the delayed calls, and Take empties the trace, so a check
 * sees only what ran since the last Take. The final test waits for a web request without a
 * coroutine.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Core/Objects/ObjectTestSupport.h"
#include "LogCapture.h"
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/ScriptingHostInterface.h"
#include "Runtime/Core/Objects/ScriptingWrapperInterface.h"
#include "Runtime/Player/Loading/AsyncOperation.h"
#include "Runtime/Player/Loading/Coroutine.h"
#include "Runtime/Player/WebFiles/WWW.h"

namespace
{
// The clock is installed as a plain function pointer and cannot carry state, so the time lives
// outside the fixture. SetUp puts it back to 10 for each test.
double g_Now = 0.0;
double FakeClock()
{
    return g_Now;
}

// Fake managed classes: one per common class, one the engine does not know.
ScriptingClass* const kClasses[] = {
    reinterpret_cast<ScriptingClass*>(0x100), reinterpret_cast<ScriptingClass*>(0x200),
    reinterpret_cast<ScriptingClass*>(0x300), reinterpret_cast<ScriptingClass*>(0x400),
    reinterpret_cast<ScriptingClass*>(0x500), reinterpret_cast<ScriptingClass*>(0x600),
};
// An address that is only compared and never dereferenced. It differs from the entries of
// kClasses, so a yield of it is treated like a null yield.
ScriptingClass* const kUnknownClass = reinterpret_cast<ScriptingClass*>(0x700);

// A yielded managed object: its class and its first field.
struct FakeValue
{
    ScriptingClassPtr klass;
    float seconds = 0.0f;
    // What GetFirstFieldPointer answers: the awaited Coroutine, AsyncOperation or request. Null
    // plays a web request object without a native request.
    void* pointer = nullptr;
};

// One step of a scripted enumerator: what it yields (null for a null yield), whether it
// raises, and what else happens while it runs.
struct Step
{
    // Implicit on purpose of use in braces: {&zero} is a step yielding that value, and {nullptr,
    // true} is one that raises.
    Step(FakeValue* yielded = nullptr, bool raising = false) : yield(yielded), raises(raising) {}
    FakeValue* yield;
    bool raises;
    // Runs inside MoveNext, after the trace entry but before the step raises or its yield is
    // stored.
    std::function<void()> during;
};

struct FakeEnumerator
{
    std::string name;
    std::vector<Step> steps;
    size_t next = 0;
    FakeValue* current = nullptr;
    std::vector<std::string>* trace = nullptr;
};

// Made-up addresses that only need to differ, so the host can check that the record calls the
// right method for each purpose.
ScriptingMethodPtr const kMoveNext = reinterpret_cast<ScriptingMethodPtr>(0x10);
ScriptingMethodPtr const kCurrent = reinterpret_cast<ScriptingMethodPtr>(0x20);
ScriptingMethodPtr const kStartMethod = reinterpret_cast<ScriptingMethodPtr>(0x30);
ScriptingObject* const kException = reinterpret_cast<ScriptingObject*>(0x99);

class FakeHost : public ScriptingHostInterface
{
  public:
    ScriptingClassPtr GetCommonClass(CommonScriptClass which) override
    {
        // The enum value indexes kClasses directly, so it must stay within the six entries.
        return which == kCommonClassWWW && !hasWWW ? nullptr : kClasses[which];
    }
    ScriptingClassPtr GetObjectClass(ScriptingObjectPtr object) override
    {
        return object ? reinterpret_cast<FakeValue*>(object)->klass : nullptr;
    }
    std::string GetMethodName(ScriptingMethodPtr method) override
    {
        return method == kStartMethod ? "Fade" : "";
    }
    // Plays one step of the enumerator. Both a finished script and a raising step answer false;
    // only the exception slot tells them apart.
    bool InvokeBoolean(ScriptingMethodPtr method, ScriptingObjectPtr target, ScriptingClassPtr, int32_t,
                       ScriptingObjectPtr* exception) override
    {
        EXPECT_EQ(method, kMoveNext);
        FakeEnumerator& e = *reinterpret_cast<FakeEnumerator*>(target);
        if (e.next == e.steps.size())
        {
            e.trace->push_back(e.name + " ends");
            return false;
        }
        // The index moves on before the trace is written, so step numbers start at 1: the first
        // step of "a" reads "a step 1".
        Step& step = e.steps[e.next++];
        e.trace->push_back(e.name + " step " + std::to_string(e.next));
        if (step.during)
            step.during();
        if (step.raises)
        {
            *exception = kException;
            return false;
        }
        // Stored only when the step succeeds. A raising step leaves the previous yield in place,
        // so Current must not be read after an exception.
        e.current = step.yield;
        return true;
    }
    ScriptingObjectPtr Invoke(ScriptingMethodPtr method, ScriptingObjectPtr target, ScriptingClassPtr,
                              int32_t, ScriptingObjectPtr*) override
    {
        EXPECT_EQ(method, kCurrent);
        return reinterpret_cast<ScriptingObjectPtr>(reinterpret_cast<FakeEnumerator*>(target)->current);
    }
    float GetFirstFieldFloat(ScriptingObjectPtr object) override
    {
        return reinterpret_cast<FakeValue*>(object)->seconds;
    }
    void* GetFirstFieldPointer(ScriptingObjectPtr object) override
    {
        return reinterpret_cast<FakeValue*>(object)->pointer;
    }
    // Keeps the callback instead of acting on it, so that the test decides when the request
    // completes by calling webFunction and then webRelease.
    void CallWebRequestWhenDone(void* request, ScriptContinuationFunction* function, Object* owner,
                                void* payload, ScriptContinuationReleaseFunction* release) override
    {
        webFunction = function;
        webOwner = owner;
        webPayload = payload;
        webRelease = release;
    }

    bool hasWWW = true;
    ScriptContinuationFunction* webFunction = nullptr;
    Object* webOwner = nullptr;
    void* webPayload = nullptr;
    ScriptContinuationReleaseFunction* webRelease = nullptr;
};

class FakeHandles : public ScriptingWrapperInterface
{
  public:
    void ScriptingGCHandleFree(uint32_t handle) override { freed.push_back(handle); }
    std::vector<uint32_t> freed;
};

// Setting done does not notify a waiter. The test has to call InvokeCoroutine itself to resume
// one.
class PendingOperation : public AsyncOperation
{
  public:
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }
    bool done = false;
};

struct CoroutineTests : ObjectFixture
{
    void SetUp() override
    {
        ObjectFixture::SetUp();
        SetScriptingHostInterface(&host);
        SetScriptingWrapperInterface(&handles);
        g_Now = 10.0;
        SetTimeManagerClock(&FakeClock);
        time = static_cast<TimeManager*>(Make(ClassID_TimeManager));
        GlobalManagerTable::SetSlot(kTimeManagerSlot, time);
        calls = static_cast<DelayedCallManager*>(Make(ClassID_DelayedCallManager));
        GlobalManagerTable::SetSlot(kDelayedCallManagerSlot, calls);
        behaviour = static_cast<Behaviour*>(Make(ClassID_MonoBehaviour));
        ASSERT_NE(behaviour, nullptr);
        Frame(0.0);
        Frame(0.0);
    }
    void TearDown() override
    {
        // Done while the fake interfaces are still installed, because freeing a coroutine that has
        // a handle goes through the wrapper interface.
        calls->DropAllCalls();
        SetScriptingHostInterface(nullptr);
        SetScriptingWrapperInterface(nullptr);
        SetTimeManagerClock(nullptr);
        ObjectFixture::TearDown();
    }
    // Moves the clock and updates the time manager but runs no delayed calls, so a test can pick
    // the passes one by one.
    void Frame(double seconds)
    {
        g_Now += seconds;
        time->Update();
    }
    // The next frame: its per-frame update pass, then its end-of-frame pass.
    void NextFrame(double seconds = 0.02)
    {
        // Time moves first, so that the passes below judge due calls by the new time. The
        // fixed-step pass is not run here; a test that needs it calls Update itself.
        Frame(seconds);
        calls->Update(kCallAfterUpdate);
        calls->Update(kCallAtEndOfFrame);
    }
    FakeEnumerator& Script(const std::string& name, std::vector<Step> steps)
    {
        // Allocated separately so that the returned reference, and the address kept in a record,
        // stay valid when the vector grows.
        enumerators.push_back(new FakeEnumerator{name, std::move(steps), 0, nullptr, &trace});
        return *enumerators.back();
    }
    // What the script component does: a record with one reference, linked, first step run,
    // the starter's reference released; answers the record when still referenced.
    Coroutine* Start(FakeEnumerator& e, bool wrapped = false, uint32_t handle = 0)
    {
        Coroutine* coroutine = new Coroutine;
        coroutine->Reset();
        coroutine->SetMoveNextMethod(kMoveNext);
        coroutine->SetCurrentMethod(kCurrent);
        coroutine->m_CoroutineEnumerator = reinterpret_cast<ScriptingObjectPtr>(&e);
        coroutine->m_CoroutineEnumeratorGCHandle = handle;
        coroutine->m_CoroutineMethod = kStartMethod;
        coroutine->m_Behaviour = behaviour;
        coroutine->m_IsReferencedByMono = wrapped;
        // Linked before the run, since a coroutine may already finish in its first step and must
        // then leave the list again.
        list.push_back(coroutine->m_Node);
        Coroutine::Run(coroutine);
        // Read before the release, which may free the record. A count of 2 means the starter's
        // reference plus one held by a pending wait; a coroutine that has ended is back at 1.
        const bool suspended = coroutine->m_RefCount >= 2;
        Coroutine::Release(coroutine);
        // A wrapped record outlives its last native reference until CleanupFromManaged, so it is
        // returned even when it has finished.
        return suspended || wrapped ? coroutine : nullptr;
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(trace);
        return taken;
    }
    ~CoroutineTests() override
    {
        // The destructor runs after TearDown, so the enumerators outlive the pending calls whose
        // records point to them.
        for (FakeEnumerator* e : enumerators)
            delete e;
    }

    FakeHost host;
    FakeHandles handles;
    TimeManager* time = nullptr;
    DelayedCallManager* calls = nullptr;
    Behaviour* behaviour = nullptr;
    // Links the records through their own m_Node, so an empty list shows that no started coroutine
    // is left in it.
    List<Coroutine> list;
    std::vector<FakeEnumerator*> enumerators;
    std::vector<std::string> trace;
};

typedef std::vector<std::string> Trace;

FakeValue Value(CommonScriptClass which)
{
    return FakeValue{kClasses[which]};
}
} // namespace

TEST_F(CoroutineTests, AFinishedCoroutineIsFreedAtStartAndFreesItsHandle)
{
    FakeEnumerator& e = Script("a", {});
    // With no steps the first MoveNext answers false, so the record is freed inside Start, which
    // returns null, and handle 42 is given back exactly once.
    EXPECT_EQ(Start(e, false, 42), nullptr);
    EXPECT_EQ(Take(), (Trace{"a ends"}));
    EXPECT_EQ(handles.freed, (std::vector<uint32_t>{42}));
    EXPECT_TRUE(list.empty());
}

TEST_F(CoroutineTests, NullAndZeroSecondsContinueNextFrameAfterTheUpdate)
{
    FakeValue zero = Value(kCommonClassWaitForSeconds);
    FakeValue other{kUnknownClass};
    // Three yields that should behave alike: null, a wait of zero seconds and an object of a class
    // the engine does not know.
    FakeEnumerator& e = Script("a", {{nullptr}, {&zero}, {&other}});
    ASSERT_NE(Start(e), nullptr);
    EXPECT_EQ(Take(), (Trace{"a step 1"}));
    // Not in this frame's update pass.
    calls->Update(kCallAfterUpdate);
    EXPECT_TRUE(Take().empty());
    for (const char* expected : {"a step 2", "a step 3"})
    {
        // Frame is used instead of NextFrame so that the other two passes can run first and show
        // that they do not continue the coroutine.
        Frame(0.02);
        calls->Update(kCallAfterFixedStep | kCallAtEndOfFrame);
        EXPECT_TRUE(Take().empty());
        calls->Update(kCallAfterUpdate);
        EXPECT_EQ(Take(), (Trace{expected}));
    }
    NextFrame();
    EXPECT_EQ(Take(), (Trace{"a ends"}));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(calls->GetPendingCallCount(), 0u);
}

TEST_F(CoroutineTests, WaitsForSecondsFixedStepAndEndOfFrame)
{
    FakeValue seconds = Value(kCommonClassWaitForSeconds);
    seconds.seconds = 0.5f;
    FakeValue fixed = Value(kCommonClassWaitForFixedUpdate);
    FakeValue endOfFrame = Value(kCommonClassWaitForEndOfFrame);
    FakeEnumerator& e = Script("a", {{&seconds}, {&fixed}, {&endOfFrame}});
    Start(e);
    Take();
    NextFrame(0.3);
    EXPECT_TRUE(Take().empty());
    // One frame of 0.3 s falls short of the 0.5 s wait; the second brings the elapsed time to 0.6
    // s and step 2 runs.
    NextFrame(0.3);
    EXPECT_EQ(Take(), (Trace{"a step 2"}));
    // Step 2 yielded the fixed-step wait, so the other passes must leave it alone. The same check
    // follows for the end-of-frame wait with its own two other passes.
    calls->Update(kCallAfterUpdate | kCallAtEndOfFrame);
    EXPECT_TRUE(Take().empty());
    calls->Update(kCallAfterFixedStep);
    EXPECT_EQ(Take(), (Trace{"a step 3"}));
    calls->Update(kCallAfterUpdate | kCallAfterFixedStep);
    EXPECT_TRUE(Take().empty());
    calls->Update(kCallAtEndOfFrame);
    EXPECT_EQ(Take(), (Trace{"a ends"}));
    EXPECT_TRUE(list.empty());
}

TEST_F(CoroutineTests, AWaiterResumesInsideTheStepThatFinishesTheAwaitedCoroutine)
{
    FakeEnumerator& inner = Script("inner", {{nullptr}});
    Coroutine* innerRecord = Start(inner);
    FakeValue yieldInner = Value(kCommonClassCoroutine);
    yieldInner.pointer = innerRecord;
    FakeEnumerator& outer = Script("outer", {{&yieldInner}});
    Coroutine* outerRecord = Start(outer);
    ASSERT_NE(outerRecord, nullptr);
    // The link runs both ways: the awaited record knows whom to continue, and the waiter knows
    // what it waits for.
    EXPECT_EQ(innerRecord->m_ContinueWhenFinished, outerRecord);
    EXPECT_EQ(outerRecord->m_WaitingFor, innerRecord);
    Take();

    NextFrame();
    // Only the inner coroutine had a delayed call. The outer one follows in the same pass,
    // directly from the inner one's end, without waiting another frame.
    EXPECT_EQ(Take(), (Trace{"inner ends", "outer ends"}));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(calls->GetPendingCallCount(), 0u);
}

TEST_F(CoroutineTests, YieldingAFinishedCoroutineContinuesAtOnceAndASecondWaiterIsRefused)
{
    FakeEnumerator& done = Script("done", {});
    // Wrapped, because an unwrapped record that finishes in Start would be freed and could not be
    // yielded afterwards.
    Coroutine* doneRecord = Start(done, true);
    ASSERT_TRUE(doneRecord->IsDone());
    FakeValue yieldDone = Value(kCommonClassCoroutine);
    yieldDone.pointer = doneRecord;
    FakeEnumerator& a = Script("a", {{&yieldDone}});
    // Null because "a" ran to its end within Start: awaiting a finished coroutine does not cost a
    // frame.
    EXPECT_EQ(Start(a), nullptr);
    EXPECT_EQ(Take(), (Trace{"done ends", "a step 1", "a ends"}));
    Coroutine::CleanupFromManaged(doneRecord); // frees it

    FakeEnumerator& slow = Script("slow", {{nullptr}});
    FakeValue yieldSlow = Value(kCommonClassCoroutine);
    yieldSlow.pointer = Start(slow);
    Start(Script("first", {{&yieldSlow}}));
    LogCapture log;
    // The refused waiter logs the error and is not continued in any later pass. With no wait
    // holding it, the starter's release frees it, which is why "second" is absent from the trace
    // below.
    EXPECT_EQ(Start(Script("second", {{&yieldSlow}})), nullptr);
    EXPECT_TRUE(log.Saw("Another coroutine is already waiting for this coroutine!\nCurrently only one "
                        "coroutine can wait for another coroutine!"));
    Take();
    NextFrame();
    EXPECT_EQ(Take(), (Trace{"slow ends", "first ends"}));
    EXPECT_TRUE(list.empty());
}

TEST_F(CoroutineTests, AsynchronousOperations)
{
    PendingOperation* operation = new PendingOperation;
    FakeValue yieldOperation = Value(kCommonClassAsyncOperation);
    yieldOperation.pointer = operation;
    Start(Script("a", {{&yieldOperation}}));
    // One reference is the test's, the other was taken by the waiting coroutine.
    EXPECT_EQ(operation->GetReferenceCount(), 2);
    EXPECT_TRUE(operation->HasCoroutineCallback());

    // A second yield of the same operation: an error, then the next frame.
    LogCapture log;
    // The refused yield leaves the callback of "a" in place; "b" falls back to the next frame and
    // ends there.
    Start(Script("b", {{&yieldOperation}}));
    EXPECT_TRUE(log.Saw("This asynchronous operation is already being yielded from another coroutine. An "
                        "asynchronous operation can only be yielded once."));
    Take();
    NextFrame();
    EXPECT_EQ(Take(), (Trace{"b ends"}));

    operation->done = true;
    operation->InvokeCoroutine();
    EXPECT_EQ(Take(), (Trace{"a ends"}));
    EXPECT_EQ(operation->GetReferenceCount(), 1); // the coroutine gave its retain back

    // Already done: next frame, not at once.
    Start(Script("c", {{&yieldOperation}}));
    Take();
    // An operation that is already done gets no callback, as nothing would be left to invoke it;
    // the coroutine uses a delayed call instead.
    EXPECT_FALSE(operation->HasCoroutineCallback());
    NextFrame();
    EXPECT_EQ(Take(), (Trace{"c ends"}));
    operation->Release();
}

TEST_F(CoroutineTests, AwaitingASecondOperationGivesTheFirstBack)
{
    PendingOperation* first = new PendingOperation;
    PendingOperation* second = new PendingOperation;
    FakeValue yieldFirst = Value(kCommonClassAsyncOperation), yieldSecond = Value(kCommonClassAsyncOperation);
    yieldFirst.pointer = first;
    yieldSecond.pointer = second;
    Start(Script("a", {{&yieldFirst}, {&yieldSecond}}));
    // Resuming "a" runs its second step, which awaits the other operation while this call is still
    // in progress. The first operation must still drop from 2 to 1, although the coroutine now
    // waits for the second.
    first->InvokeCoroutine();
    EXPECT_EQ(first->GetReferenceCount(), 1);
    EXPECT_EQ(second->GetReferenceCount(), 2);
    second->InvokeCoroutine();
    EXPECT_EQ(second->GetReferenceCount(), 1);
    EXPECT_TRUE(list.empty());
    first->Release();
    second->Release();
}

TEST_F(CoroutineTests, WebRequestsResumeThroughTheirCallback)
{
    int request = 0;
    FakeValue yieldRequest = Value(kCommonClassWWW);
    yieldRequest.pointer = &request;
    Coroutine* coroutine = Start(Script("a", {{&yieldRequest}}));
    // The record itself travels as the payload, which is how the callback finds the coroutine to
    // continue.
    ASSERT_EQ(host.webPayload, coroutine);
    EXPECT_EQ(host.webOwner, behaviour);
    Take();
    host.webFunction(host.webOwner, host.webPayload);
    // Comes after the call, because it gives back the reference the wait held. The starter's is
    // already gone, so releasing first could free the record before it is continued.
    host.webRelease(host.webPayload);
    EXPECT_EQ(Take(), (Trace{"a ends"}));
    EXPECT_TRUE(list.empty());

    // Without a native request nothing continues it.
    FakeValue noRequest = Value(kCommonClassWWW);
    // No wait is taken, so the starter's release frees the record at once.
    EXPECT_EQ(Start(Script("b", {{&noRequest}})), nullptr);
}

TEST_F(CoroutineTests, AnExceptionEndsTheCoroutine)
{
    Start(Script("a", {{nullptr}, {nullptr, true}, {nullptr}}));
    NextFrame();
    NextFrame();
    // The raising step is still traced, since the entry is written before the exception. The
    // second frame shows that step 3 is never reached.
    EXPECT_EQ(Take(), (Trace{"a step 1", "a step 2"}));
    EXPECT_TRUE(list.empty());
}

TEST_F(CoroutineTests, DestroyingTheBehaviourDropsThePendingStep)
{
    Start(Script("a", {{nullptr}}), false, 7);
    Take();
    // The deletion drops the delayed call and with it the reference it held, so the record leaves
    // the list and frees handle 7 without running to its end.
    Object::Delete(behaviour);
    NextFrame();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(handles.freed, (std::vector<uint32_t>{7}));
    EXPECT_TRUE(list.empty());
}

TEST_F(CoroutineTests, LettingGoDuringAStepEndsTheRecordWithoutItsYield)
{
    // The starter is the only holder and stops the coroutine while its first step runs.
    FakeEnumerator& e = Script("a", {{nullptr}});
    // Built by hand instead of through Start, whose own release would come on top of the one made
    // during the step.
    Coroutine* record = new Coroutine;
    record->SetMoveNextMethod(kMoveNext);
    record->SetCurrentMethod(kCurrent);
    record->m_CoroutineEnumerator = reinterpret_cast<ScriptingObjectPtr>(&e);
    record->m_Behaviour = behaviour;
    list.push_back(record->m_Node);
    // Gives up the starter's reference in the middle of MoveNext. The null yield that follows
    // would normally queue a call for the next frame; the pending count of 0 shows that none is
    // queued.
    e.steps[0].during = [record] { Coroutine::Release(record); };
    Coroutine::Run(record);
    EXPECT_EQ(Take(), (Trace{"a step 1"}));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(calls->GetPendingCallCount(), 0u);
}

TEST_F(CoroutineTests, ContinuingForAnotherObjectFails)
{
    Coroutine* record = Start(Script("a", {{nullptr}}));
    LogCapture log;
    // The time manager is not the behaviour that owns the record, so the call logs an error and
    // runs no step.
    Coroutine::ContinueCallback(time, record);
    EXPECT_TRUE(log.Saw("Coroutine continue failure"));
    EXPECT_EQ(Take(), (Trace{"a step 1"}));
}

TEST_F(CoroutineTests, ManagedWrapperKeepsTheRecordUntilCollected)
{
    Coroutine* record = Start(Script("a", {{nullptr}}), true);
    // The name comes from the host, which answers "Fade" for kStartMethod. The comparison is
    // case-sensitive.
    EXPECT_TRUE(Coroutine::IsStartedBy(record, "Fade"));
    EXPECT_FALSE(Coroutine::IsStartedBy(record, "fade"));
    // Collected while suspended: the native side frees it when it ends.
    Coroutine::CleanupFromManaged(record);
    EXPECT_FALSE(record->m_IsReferencedByMono);
    NextFrame();
    EXPECT_TRUE(list.empty());

    // The opposite order: the coroutine ends first and leaves the list, but the wrapper keeps the
    // record readable until CleanupFromManaged frees it.
    Coroutine* finished = Start(Script("b", {}), true);
    EXPECT_TRUE(finished->IsDone());
    EXPECT_FALSE(finished->IsInList());
    Coroutine::CleanupFromManaged(finished);
}

namespace
{
// A web request whose transfer the test ends; it tells when it is deleted.
class PendingWebRequest : public WWW
{
  public:
    explicit PendingWebRequest(bool* deleted) : WWW(false, 0, 0), m_Deleted(deleted) {}
    ~PendingWebRequest() override { *m_Deleted = true; }
    const uint8_t* GetData() override { return nullptr; }
    const uint8_t* GetReceivedData() override { return nullptr; }
    size_t GetSize() override { return 0; }
    size_t GetReceivedSize() override { return 0; }
    double GetTimeRemaining() override { return 0; }
    void LockReceivedData() override {}
    void UnlockReceivedData() override {}
    void Abort() override {}
    float GetDownloadProgress() override { return 0; }
    float GetUploadProgress() override { return 0; }
    std::string GetUrl() override { return "http://localhost/"; }
    bool IsDataReady() override { return done; }
    void WaitForWebStream() override {}
    int GetKind() override { return kWebRequestPlain; }
    bool IsTransferDone() override { return done; }
    bool done = false;

  private:
    // Points to a flag of the test, which must outlive the request because the destructor writes
    // to it.
    bool* m_Deleted;
};

struct RequestWaiter
{
    int called = 0, cleaned = 0;
};
void CountRequestDone(Object*, void* data)
{
    ++static_cast<RequestWaiter*>(data)->called;
}
void CountRequestCleanup(void* data)
{
    ++static_cast<RequestWaiter*>(data)->cleaned;
}
} // namespace

// The wait holds the request from the next frame on until it is done, calls back once and lets
// go of the request; a wait whose owner goes is cleaned up without a call.
TEST_F(CoroutineTests, AWaitForARequestCallsBackOnceWhenItIsDone)
{
    bool deleted = false;
    PendingWebRequest* request = new PendingWebRequest(&deleted);
    RequestWaiter waiter;
    WWW::CallWhenDone(request, &CountRequestDone, behaviour, &waiter, &CountRequestCleanup);
    // The test gives up its reference right away, so from here on only the wait keeps the request
    // alive.
    request->Release();
    EXPECT_FALSE(deleted);
    NextFrame();
    NextFrame();
    EXPECT_EQ(waiter.called, 0);
    request->done = true;
    // A single frame does it all: the callback, the cleanup and the release of the last reference,
    // which deletes the request.
    NextFrame();
    EXPECT_EQ(waiter.called, 1);
    EXPECT_EQ(waiter.cleaned, 1);
    EXPECT_TRUE(deleted);
    NextFrame();
    EXPECT_EQ(waiter.called, 1);
    EXPECT_EQ(calls->GetPendingCallCount(), 0u);

    bool otherDeleted = false;
    PendingWebRequest* other = new PendingWebRequest(&otherDeleted);
    RequestWaiter orphan;
    Behaviour* owner = static_cast<Behaviour*>(Make(ClassID_MonoBehaviour));
    WWW::CallWhenDone(other, &CountRequestDone, owner, &orphan, &CountRequestCleanup);
    // Marked done before the owner goes, so the missing owner is the only reason left for not
    // calling back.
    other->done = true;
    Object::Delete(owner);
    NextFrame();
    // Deletes the request only if the abandoned wait has given its reference back, which
    // otherDeleted confirms.
    other->Release();
    EXPECT_EQ(orphan.called, 0);
    EXPECT_EQ(orphan.cleaned, 1);
    EXPECT_TRUE(otherDeleted);
}
