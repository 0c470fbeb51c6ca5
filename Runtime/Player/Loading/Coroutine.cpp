/*
 * Steps script coroutines and arranges their next step. Run calls MoveNext on the enumerator; when
 * it yielded a value, ProcessCurrent reads it and HandleYieldInstruction picks what will continue
 * the coroutine, which later leads back into Run. Each continuation that is queued or attached
 * takes a reference first and gives it back through Release. When the last reference goes, Release
 * cuts the record's links, and either Release or CleanupFromManaged frees it, whichever side lets
 * go last.
 */
#include "Runtime/Player/Loading/Coroutine.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Objects/ScriptingWrapperInterface.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Loading/AsyncOperation.h"

namespace
{
// Managed Coroutine objects are finalized on the collector's thread, while records are only
// ever touched on the main thread: releases from elsewhere wait here for the main thread.
std::mutex g_DeferredMutex;
// Guarded by g_DeferredMutex. It holds bare pointers, and the records behind them are not read
// until the main thread takes the list.
std::vector<Coroutine*> g_DeferredReleases;

// The next frame, after its per-frame script updates.
const int32_t kNextFrameMode = kCallAfterUpdate | kCallNotBeforeNextFrame;

int32_t BehaviourID(const Coroutine* coroutine)
{
    return coroutine->m_Behaviour ? coroutine->m_Behaviour->GetInstanceID() : 0;
}

bool IsOfCommonClass(ScriptingClassPtr klass, CommonScriptClass which)
{
    ScriptingHostInterface& host = GetScriptingHostInterface();
    ScriptingClassPtr common = host.GetCommonClass(which);
    return klass && common && host.IsSubclassOf(klass, common);
}

ScriptingClassPtr ScriptClassOf(const Coroutine* coroutine)
{
    if (!coroutine->m_Behaviour)
        return nullptr;
    return GetScriptingHostInterface().GetComponentScriptClass(*coroutine->m_Behaviour);
}
} // namespace

Coroutine::Coroutine() : m_Node(this) {}

void Coroutine::Run(Coroutine* coroutine)
{
    // The step runs script code that may stop this very coroutine, so this extra reference keeps
    // the record alive until the count has been read. A count of 1 then means only this reference
    // is left; with a continuation's still there it is 2 or more.
    ++coroutine->m_RefCount;
    ScriptingObjectPtr exception = nullptr;
    const bool movedOn = MoveNext(coroutine, &exception);

    const int32_t countBefore = coroutine->m_RefCount;
    Release(coroutine);
    // Everyone else let go during the step (it was stopped): the record is gone.
    if (countBefore == 1)
        return;
    // A step that threw queues nothing more and does not resume a waiter here.
    if (exception)
        return;

    if (movedOn)
    {
        if (coroutine->m_Behaviour)
            ProcessCurrent(coroutine);
        return;
    }

    Coroutine* waiter = coroutine->m_ContinueWhenFinished;
    if (!waiter)
        return;
    // Both links are cut before the waiter runs: its step may start waiting for something else and
    // set m_WaitingFor anew, and a later Release of the finished coroutine must not give the
    // waiter's reference back a second time.
    waiter->m_WaitingFor = nullptr;
    coroutine->m_ContinueWhenFinished = nullptr;
    if (waiter->m_Behaviour)
        Run(waiter);
    // The reference the waiter took when it started waiting.
    Release(waiter);
}

// A coroutine whose behaviour is gone or was cleared takes no step and logs instead. The caller's
// reference is not dropped here; that is left to the cleanup function it was given.
void Coroutine::ContinueCallback(Object* owner, void* payload)
{
    Coroutine* coroutine = static_cast<Coroutine*>(payload);
    if (owner && owner == coroutine->m_Behaviour)
        Run(coroutine);
    else
        ErrorString("Coroutine continue failure");
}

bool Coroutine::MoveNext(Coroutine* coroutine, ScriptingObjectPtr* exception)
{
    *exception = nullptr;
    const bool result = GetScriptingHostInterface().InvokeBoolean(
        coroutine->m_MoveNext, coroutine->m_CoroutineEnumerator, ScriptClassOf(coroutine),
        BehaviourID(coroutine), exception);
    return result && !*exception;
}

void Coroutine::ProcessCurrent(Coroutine* coroutine)
{
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectPtr current =
        GetScriptingHostInterface().Invoke(coroutine->m_Current, coroutine->m_CoroutineEnumerator,
                                           ScriptClassOf(coroutine), BehaviourID(coroutine), &exception);
    if (exception)
        return;
    if (!current)
    {
        QueueContinuation(coroutine, 0.0f, kNextFrameMode);
        return;
    }
    HandleYieldInstruction(coroutine, current);
}

// Tests the known classes in turn and acts on the first that matches; any other value, such as a
// boxed number, means the next frame.
void Coroutine::HandleYieldInstruction(Coroutine* coroutine, ScriptingObjectPtr yielded)
{
    ScriptingHostInterface& host = GetScriptingHostInterface();
    ScriptingClassPtr klass = host.GetObjectClass(yielded);

    if (IsOfCommonClass(klass, kCommonClassWaitForSeconds))
    {
        // The delay is combined with the next-frame mode, so a wait of 0 seconds still does not
        // continue within this frame.
        QueueContinuation(coroutine, host.GetFirstFieldFloat(yielded), kNextFrameMode);
        return;
    }
    if (IsOfCommonClass(klass, kCommonClassWaitForFixedUpdate))
    {
        QueueContinuation(coroutine, 0.0f, kCallAfterFixedStep);
        return;
    }
    if (IsOfCommonClass(klass, kCommonClassWaitForEndOfFrame))
    {
        QueueContinuation(coroutine, 0.0f, kCallAtEndOfFrame);
        return;
    }
    // A managed Coroutine without its native record is treated as an unknown value below.
    Coroutine* other = IsOfCommonClass(klass, kCommonClassCoroutine)
                           ? static_cast<Coroutine*>(host.GetFirstFieldPointer(yielded))
                           : nullptr;
    if (other)
    {
        if (other->m_DoneRunning)
        {
            // An ended record stays readable while its managed wrapper exists. The coroutine goes
            // on at once, inside this call, so yielding several ended coroutines in a row nests
            // Run calls.
            ContinueCallback(coroutine->m_Behaviour, coroutine);
        }
        else if (other->m_ContinueWhenFinished)
        {
            ErrorStringObject("Another coroutine is already waiting for this coroutine!\nCurrently only one "
                              "coroutine can wait for another coroutine!",
                              BehaviourID(coroutine));
        }
        else
        {
            // The awaited coroutine holds this reference; Run gives it back after resuming the
            // waiter, or Release does when the awaited one ends without finishing.
            ++coroutine->m_RefCount;
            other->m_ContinueWhenFinished = coroutine;
            coroutine->m_WaitingFor = other;
        }
        return;
    }
    if (IsOfCommonClass(klass, kCommonClassWWW))
    {
        void* request = host.GetFirstFieldPointer(yielded);
        if (!request)
            return;
        ++coroutine->m_RefCount;
        host.CallWebRequestWhenDone(request, &ContinueCallback, coroutine->m_Behaviour, coroutine, &Release);
        return;
    }
    AsyncOperation* operation = IsOfCommonClass(klass, kCommonClassAsyncOperation)
                                    ? static_cast<AsyncOperation*>(host.GetFirstFieldPointer(yielded))
                                    : nullptr;
    if (operation)
    {
        if (operation->IsDone())
        {
            QueueContinuation(coroutine, 0.0f, kNextFrameMode);
        }
        else if (!operation->HasCoroutineCallback())
        {
            ++coroutine->m_RefCount;
            operation->SetCoroutineCallback(&ContinueCallback, coroutine->m_Behaviour, coroutine, &Release);
            // This reference keeps the operation valid for the detach in Release. It is taken
            // before the old one is given back, so the count stays above zero even when both are
            // the same operation.
            operation->Retain();
            // An operation awaited earlier has already resumed this coroutine; only its
            // reference is left to give back.
            if (coroutine->m_AsyncOperation)
                coroutine->m_AsyncOperation->Release();
            coroutine->m_AsyncOperation = operation;
        }
        else
        {
            ErrorStringObject(
                "This asynchronous operation is already being yielded from another coroutine. An "
                "asynchronous operation can only be yielded once.",
                BehaviourID(coroutine));
            QueueContinuation(coroutine, 0.0f, kNextFrameMode);
        }
        return;
    }
    QueueContinuation(coroutine, 0.0f, kNextFrameMode);
}

void Coroutine::QueueContinuation(Coroutine* coroutine, float delay, int32_t modeBits)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    if (!manager)
        return; // nothing can be scheduled before the managers exist
    ++coroutine->m_RefCount;
    manager->QueueDelayedCall(&ContinueCallback, PPtr<Object>(coroutine->m_Behaviour), delay, coroutine, 0.0f,
                              &Release, modeBits);
}

void Coroutine::Release(void* payload)
{
    Coroutine* coroutine = static_cast<Coroutine*>(payload);
    const int32_t count = --coroutine->m_RefCount;
    if (count > 0)
        return;

    // Stays set on a record that outlives its last reference through its wrapper, which is how a
    // later yield sees that the coroutine has ended.
    coroutine->m_DoneRunning = true;
    if (Coroutine* waiter = coroutine->m_ContinueWhenFinished)
    {
        // A waiter still attached here was not resumed by Run, so it only loses its reference. The
        // link is cleared first because that Release may end the waiter too and reach back here
        // through m_WaitingFor.
        coroutine->m_ContinueWhenFinished = nullptr;
        Release(waiter);
    }
    if (Coroutine* awaited = coroutine->m_WaitingFor)
    {
        awaited->m_ContinueWhenFinished = nullptr;
        coroutine->m_WaitingFor = nullptr;
    }
    coroutine->m_Node.RemoveFromList();
    if (AsyncOperation* operation = coroutine->m_AsyncOperation)
    {
        // Detached first, so that an operation others still hold cannot call back into this
        // record.
        operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
        coroutine->m_AsyncOperation = nullptr;
    }
    if (coroutine->m_CoroutineEnumeratorGCHandle != 0)
    {
        GetScriptingWrapperInterface().ScriptingGCHandleFree(coroutine->m_CoroutineEnumeratorGCHandle);
        coroutine->m_CoroutineEnumeratorGCHandle = 0;
    }
    // The managed wrapper still points here; its collection frees the record.
    if (coroutine->m_IsReferencedByMono)
        return;
    Free(coroutine);
}

// The managed half of the release frees the record only if the count is already 0. With a count of
// 2 just the flag is cleared, and the Release that takes 1 to 0 then frees it.
void Coroutine::CleanupFromManaged(Coroutine* coroutine)
{
    if (!coroutine->m_IsReferencedByMono)
        return;
    if (coroutine->m_RefCount != 0)
    {
        // Still running or suspended: the last native release frees it.
        coroutine->m_IsReferencedByMono = false;
        return;
    }
    if (coroutine->IsInList())
        ErrorString("coroutine->IsInList()");
    Free(coroutine);
}

bool Coroutine::IsStartedBy(const Coroutine* coroutine, const char* methodName)
{
    // A coroutine without a recorded start method matches no name.
    if (!coroutine->m_CoroutineMethod || !methodName)
        return false;
    return GetScriptingHostInterface().GetMethodName(coroutine->m_CoroutineMethod) == methodName;
}

void Coroutine::Free(Coroutine* coroutine)
{
    coroutine->m_Node.RemoveFromList();
    delete coroutine;
}

void Coroutine::CleanupFromManagedAnyThread(Coroutine* coroutine)
{
    if (!coroutine)
        return;
    if (!CurrentThread::IsMainThread())
    {
        std::lock_guard<std::mutex> lock(g_DeferredMutex);
        g_DeferredReleases.push_back(coroutine);
        return;
    }
    CleanupFromManaged(coroutine);
}

void Coroutine::ProcessDeferredReleases()
{
    std::vector<Coroutine*> pending;
    {
        std::lock_guard<std::mutex> lock(g_DeferredMutex);
        // Swapping keeps the lock short and lets the finalizer thread add more while these records
        // are freed; the additions wait for the next call.
        pending.swap(g_DeferredReleases);
    }
    for (Coroutine* coroutine : pending)
        CleanupFromManaged(coroutine);
}
