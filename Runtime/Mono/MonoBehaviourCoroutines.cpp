// Starting and stopping a script component's coroutines, and the managed Coroutine object that
// scripts yield on. Stepping a coroutine belongs to the native record (Coroutine::Run).
#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourCoroutines.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Player/Loading/AsyncOperation.h"
#include "Runtime/Player/Loading/Coroutine.h"
#include "Runtime/Player/WebFiles/WWW.h"

namespace
{
// The runtime asserts when asked for an override of an interface the class lacks.
MonoMethod* VirtualOverride(MonoObject* object, ScriptingMethod* interfaceMethod)
{
    if (!interfaceMethod)
        return nullptr;
    // The interface that declares the method is what the object's class is tested against.
    MonoClass* declaring = mono_method_get_class(interfaceMethod->monoMethod);
    if (!mono_class_is_assignable_from(declaring, mono_object_get_class(object)))
        return nullptr;
    // Finds the implementation in the object's own class, so that later steps call it directly
    // instead of the interface method.
    return mono_object_get_virtual_method(object, interfaceMethod->monoMethod);
}

// The declared return class, not the class of a returned object. Null when the method has no
// signature.
MonoClass* ReturnClass(ScriptingMethod* method)
{
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    MonoType* type = signature ? mono_signature_get_return_type(signature) : nullptr;
    return type ? mono_class_from_mono_type(type) : nullptr;
}

// Adapter for the delayed-call manager, which knows both values only as untyped pointers: the
// payload is the coroutine, the name is what StopCoroutine passes.
bool MatchesStartingMethod(void* payload, void* name)
{
    return Coroutine::IsStartedBy(static_cast<Coroutine*>(payload), static_cast<const char*>(name));
}
} // namespace

void ReleaseCoroutineFromManaged(Coroutine* coroutine)
{
    Coroutine::CleanupFromManagedAnyThread(coroutine);
}

void ProcessDeferredCoroutineReleases()
{
    Coroutine::ProcessDeferredReleases();
}

MonoObject* CreateManagedCoroutineObject(Coroutine* coroutine)
{
    ProcessDeferredCoroutineReleases();
    MonoManager* manager = GetMonoManagerIfExists();
    // A null record is an ordinary case: the start failed, or the coroutine ended within its first
    // step. The script then receives null.
    if (!coroutine || !manager || !manager->GetCommonClasses().coroutine)
        return nullptr;
    MonoClass* klass = manager->GetCommonClasses().coroutine;
    MonoObject* object = NewScriptingObject(klass);
    MonoClassField* field = object ? mono_class_get_field_from_name(klass, "m_NativeRecord") : nullptr;
    // Leaves before the record is marked, so a record is never flagged as referenced by an object
    // that does not hold its address.
    if (!field)
        return nullptr;
    // A native address, not a managed reference: no write barrier is involved.
    std::memcpy(reinterpret_cast<char*>(object) + mono_field_get_offset(field), &coroutine,
                sizeof(coroutine));
    // Set once the address is stored. From here on the managed object's release also has a say in
    // the record's lifetime.
    coroutine->m_IsReferencedByMono = true;
    return object;
}

// Builds the native record for an enumerator and runs its first step at once. Answers the record
// only while something still holds it afterwards, so a coroutine that ends without yielding gives
// null.
Coroutine* MonoBehaviour::CreateCoroutine(MonoObject* enumerator, ScriptingMethod* method)
{
    ProcessDeferredCoroutineReleases();
    MonoManager* manager = GetMonoManagerIfExists();
    MonoMethod* moveNext = nullptr;
    MonoMethod* current = nullptr;
    if (manager && enumerator)
    {
        // Both methods are resolved once per coroutine and kept in the record.
        moveNext = VirtualOverride(enumerator, manager->GetCommonClasses().iEnumerator_MoveNext);
        current = VirtualOverride(enumerator, manager->GetCommonClasses().iEnumerator_Current);
    }
    ScriptingMethodRegistry* registry = manager ? &manager->GetMethodRegistry() : nullptr;
    // The registry is non-null whenever a method was found, because both depend on the manager.
    ScriptingMethod* moveNextMethod = moveNext ? registry->GetMethodForRuntimeMethod(moveNext) : nullptr;
    ScriptingMethod* currentMethod = current ? registry->GetMethodForRuntimeMethod(current) : nullptr;
    // Covers a null enumerator, an object that is no enumerator and a missing manager. Nothing has
    // been allocated yet, so there is nothing to undo.
    if (!moveNextMethod || !currentMethod)
    {
        // Without a method, as when a script passes the enumerator itself, there is no name to
        // report.
        const std::string message = method ? FormatString("Coroutine '%s' couldn't be started!",
                                                          mono_method_get_name(method->monoMethod))
                                           : std::string("Coroutine couldn't be started!");
        ReportLogMessage(message.c_str(), 0, "", __LINE__, LogModeLog, GetInstanceID(), 0);
        return nullptr;
    }

    Coroutine* coroutine = new Coroutine();
    coroutine->m_CoroutineEnumerator = ToScriptingObject(enumerator);
    // The collector does not see the reference held in native memory. The pinned handle keeps the
    // enumerator alive and at the same address.
    coroutine->m_CoroutineEnumeratorGCHandle = ScriptingGCHandleNewPinned(enumerator);
    coroutine->m_CoroutineMethod = method;
    coroutine->m_MoveNext = moveNextMethod;
    coroutine->m_Current = currentMethod;
    coroutine->m_Behaviour = this;
    // Linked before the first step, so that a stop requested from inside that step finds the
    // coroutine in the list.
    m_ActiveCoroutines.push_back(coroutine->m_Node);

    Coroutine::Run(coroutine);
    // Read before the release, which may delete the record. A count of 1 is this function's own
    // reference: the coroutine has finished and null is returned. With 2, a pending continuation
    // or another holder remains, the release leaves 1 and the pointer stays valid for the caller.
    const int32_t count = coroutine->m_RefCount;
    Coroutine::Release(coroutine);
    return count >= 2 ? coroutine : nullptr;
}

Coroutine* MonoBehaviour::StartCoroutine(const char* name, MonoObject* argument)
{
    if (!IsGameObjectActive())
    {
        ErrorStringObject(
            FormatString("Coroutine '%s' couldn't be started because the the game object '%s' is "
                         "inactive!",
                         name, GetName())
                .c_str(),
            GetInstanceID());
        return nullptr;
    }
    ScriptingMethod* method = FindMethod(name);
    if (!method)
    {
        ErrorStringObject(FormatString("Coroutine '%s' couldn't be started!", name).c_str(), GetInstanceID());
        return nullptr;
    }
    // The method runs even when it is no coroutine. Null then means that it returned no
    // enumerator, that it threw, or that its coroutine has already ended.
    return CallMethodOrStartCoroutine(method, argument);
}

MonoObject* MonoBehaviour::StartCoroutineManaged(const char* name, MonoObject* argument)
{
    return CreateManagedCoroutineObject(StartCoroutine(name, argument));
}

MonoObject* MonoBehaviour::StartCoroutineManagedEnumerator(MonoObject* enumerator)
{
    if (!IsGameObjectActive())
    {
        ErrorStringObject(
            FormatString("Coroutine couldn't be started because the the game object '%s' is inactive!",
                         GetName())
                .c_str(),
            GetInstanceID());
        return nullptr;
    }
    // There is no starting method to pass on, only its enumerator.
    return CreateManagedCoroutineObject(CreateCoroutine(enumerator, nullptr));
}

Coroutine* MonoBehaviour::StartCoroutineIfEnumerator(ScriptingMethod* method, MonoObject* result)
{
    MonoManager* manager = GetMonoManagerIfExists();
    MonoClass* enumerator = manager ? manager->GetCommonClasses().iEnumerator : nullptr;
    // Compares the declared return class exactly. A method declared to return object does not
    // start a coroutine, even when the object it returns is an enumerator.
    if (!result || !enumerator || ReturnClass(method) != enumerator)
        return nullptr;
    return CreateCoroutine(result, method);
}

// Cancels the pending continuations that match the name, then unlinks a matching coroutine. A null
// name does nothing.
void MonoBehaviour::StopCoroutine(const char* name)
{
    if (!name)
        return;
    // The cast only fits the manager's untyped parameter: the matching function reads the name and
    // does not change it.
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->CancelDelayedCalls(PPtr<Object>(this), &Coroutine::ContinueCallback, &MatchesStartingMethod,
                                  const_cast<char*>(name));
    for (ListNode<Coroutine>* node = m_ActiveCoroutines.First(); node != m_ActiveCoroutines.End();
         node = node->GetNext())
    {
        if (Coroutine::IsStartedBy(node->GetOwner(), name))
        {
            StopOneCoroutine(node->GetOwner());
            // The search must end here: the node is unlinked and its record may be gone, so the
            // loop could not step on from it.
            return;
        }
    }
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_ActiveCoroutines.empty())
        return;
    // Both kinds of continuation: the next step and the wait for a download.
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->CancelDelayedCallsWithCallbacks(PPtr<Object>(this), &Coroutine::ContinueCallback,
                                               &WWW::CheckRequestDone);
    // Reads the front anew on each pass instead of keeping a node across a release. Stopping
    // unlinks the node first, so the list shrinks each time and the loop ends.
    while (Coroutine* coroutine = m_ActiveCoroutines.front())
        StopOneCoroutine(coroutine);
}

void MonoBehaviour::StopOneCoroutine(Coroutine* coroutine)
{
    // Unlinked and cut from its behaviour before any release, while the record is certain to
    // exist.
    coroutine->m_Node.RemoveFromList();
    coroutine->m_Behaviour = nullptr;
    if (Coroutine* awaited = coroutine->m_WaitingFor)
    {
        // Cuts the wait on both sides, so that the awaited coroutine does not resume this one when
        // it finishes. The awaited one itself is not stopped.
        awaited->m_ContinueWhenFinished = nullptr;
        coroutine->m_WaitingFor = nullptr;
        // Gives back the reference held for the wait. The record may be deleted by this, so the
        // function returns without reading it again.
        Coroutine::Release(coroutine);
        return;
    }
    // The operation holds a reference through its callback: take both back together, so that
    // its completion neither resumes a stopped coroutine nor releases the record twice.
    AsyncOperation* operation = coroutine->m_AsyncOperation;
    // Without a callback the operation holds no reference, and releasing here would take one that
    // belongs to another holder.
    if (operation && operation->HasCoroutineCallback())
    {
        operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
        Coroutine::Release(coroutine);
    }
}
