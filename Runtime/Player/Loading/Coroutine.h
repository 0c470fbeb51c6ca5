#pragma once
// The native side of a coroutine: a script method written as a managed enumerator whose
// yielded values say when its next step runs. The script component that starts a coroutine
// allocates this record (reference count 1), links it into its list and runs the first step;
// from then on each step interprets what the enumerator yielded and hands the record to
// exactly one continuation (a delayed call, the coroutine it waits for, a web request or an
// asynchronous operation), which holds one reference. The record is freed when the count
// reaches 0 and no managed Coroutine object wraps it, or later when that wrapper is
// collected. Main thread only.
#include <cstdint>

#include "Runtime/Core/Objects/ScriptingHostInterface.h"
#include "Runtime/Core/Utilities/LinkedList.h"

class AsyncOperation;
class Behaviour;
class Object;

class Coroutine
{
  public:
    Coroutine();
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;

    // Set-up by the starter.
    void Reset()
    {
        m_Node.RemoveFromList();
        m_DoneRunning = false;
    }
    void SetMoveNextMethod(ScriptingMethodPtr method) { m_MoveNext = method; }
    void SetCurrentMethod(ScriptingMethodPtr method) { m_Current = method; }

    // One step of the enumerator.
    static void Run(Coroutine* coroutine);
    // Handed to delayed calls and awaited objects; owner is the object the call belongs to.
    static void ContinueCallback(Object* owner, void* coroutine);
    // Drops one reference; the last one ends the coroutine.
    static void Release(void* coroutine);
    // True only when the invocation succeeded, answered true and raised nothing.
    static bool MoveNext(Coroutine* coroutine, ScriptingObjectPtr* exception);
    static void ProcessCurrent(Coroutine* coroutine);
    static void HandleYieldInstruction(Coroutine* coroutine, ScriptingObjectPtr yielded);
    // The managed Coroutine object that wrapped the record was collected.
    static void CleanupFromManaged(Coroutine* coroutine);
    // The managed object's release from any thread: off the main thread it waits for
    // ProcessDeferredReleases, which the preload manager calls once a frame.
    static void CleanupFromManagedAnyThread(Coroutine* coroutine);
    static void ProcessDeferredReleases();
    static bool IsStartedBy(const Coroutine* coroutine, const char* methodName);

    bool IsInList() const { return m_Node.IsInList(); }
    bool IsDone() const { return m_DoneRunning; }

    ListNode<Coroutine> m_Node;
    ScriptingObjectPtr m_CoroutineEnumerator = nullptr;
    uint32_t m_CoroutineEnumeratorGCHandle = 0;
    ScriptingMethodPtr m_CoroutineMethod = nullptr; // the start method, may be null
    ScriptingMethodPtr m_MoveNext = nullptr;
    ScriptingMethodPtr m_Current = nullptr;
    Behaviour* m_Behaviour = nullptr;
    int32_t m_RefCount = 1;
    // The order of these members and the width of the managed flag are free: the managed
    // Coroutine object holds only this record's address and hands it back to native calls, and no
    // script, managed code or stored file reads the record's fields.
    bool m_IsReferencedByMono = false;
    bool m_DoneRunning = false;
    Coroutine* m_WaitingFor = nullptr;
    Coroutine* m_ContinueWhenFinished = nullptr;
    AsyncOperation* m_AsyncOperation = nullptr;

  private:
    static void QueueContinuation(Coroutine* coroutine, float delay, int32_t modeBits);
    static void Free(Coroutine* coroutine);
};
