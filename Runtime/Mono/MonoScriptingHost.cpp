/*
 * Adapts the core's two scripting interfaces to the Mono runtime, so that core code can work with
 * managed objects through opaque handles alone. InstallMonoScriptingHost registers one static
 * object per interface. From then on a core call enters a virtual method here, has its handles
 * cast to Mono types where needed, and goes on to a free function, the component's MonoBehaviour,
 * the MonoManager or the runtime itself. The two objects have no fields: changing state lives in
 * the manager and the runtime, so methods that need the manager look it up at each call and cope
 * with its absence.
 */
#include "Runtime/Mono/MonoScriptingHost.h"

#include <cstring>

#include "Runtime/Core/Objects/GenerateIDFunctor.h"
#include "Runtime/Core/Objects/ScriptingHostInterface.h"
#include "Runtime/Core/Objects/ScriptingWrapperInterface.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/Liveness/MonoLiveness.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/ScriptComponentHost.h"
#include "Runtime/Mono/ScriptingClassQueries.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Serialization/GUIStyle.h"
#include "Runtime/Player/Loading/Coroutine.h"
#include "Runtime/Player/WebFiles/WWW.h"

namespace
{
class MonoWrapperHost : public ScriptingWrapperInterface
{
  public:
    uint32_t ScriptingGCHandleNewPinned(ScriptingObjectPtr object) override
    {
        // The leading :: is needed: inside the class the plain name finds this method first, and
        // it would call itself without end. The other two methods need it for the same reason.
        return ::ScriptingGCHandleNewPinned(ToMonoObject(object));
    }
    void ScriptingGCHandleFree(uint32_t handle) override { ::ScriptingGCHandleFree(handle); }
    void SetCachedPtrOnScriptingWrapper(ScriptingObjectPtr wrapper, Object* object) override
    {
        ::SetCachedPtrOnScriptingWrapper(ToMonoObject(wrapper), object);
    }
};

// The first field after the object header.
void* FirstField(ScriptingObjectPtr object)
{
    // Stepping through char* counts in bytes. The header is two pointers, so on a 64-bit platform
    // an object at 0x1000 has its first field at 0x1010. The caller must rule out null, which
    // would give a small non-null address.
    return reinterpret_cast<char*>(object) + sizeof(MonoObject);
}

// Work on script assets and much of the work on components is forwarded to free functions ending
// in Host. Simpler component queries are answered here through a dynamic_cast to MonoBehaviour,
// and a component of another type gets null, an empty string or -1 instead of an error.
class MonoHost : public ScriptingHostInterface
{
  public:
    // Script assets and script components.
    Object* GetScriptForClass(ScriptingClassPtr klass) override { return GetScriptForClassHost(klass); }
    Object* GetScriptForClassName(const char* name) override { return GetScriptForClassNameHost(name); }
    ScriptingClassPtr GetScriptingClass(Object* script) override { return GetScriptingClassHost(script); }
    int32_t GetScriptValidity(Object* script) override { return GetScriptValidityHost(script); }
    bool IsEditorScript(Object* script) override { return IsEditorScriptHost(script); }
    std::string GetScriptClassName(Object* script) override { return GetScriptClassNameHost(script); }
    bool FindScriptPropertiesHash(const std::string& className, const std::string& nameSpace,
                                  const std::string& assemblyName, uint32_t& propertiesHash) override
    {
        return FindScriptPropertiesHashHost(className, nameSpace, assemblyName, propertiesHash);
    }
    ScriptingClassPtr GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass) override
    {
        return GetParentTypeDisallowingMultipleInclusionHost(klass);
    }
    void GetRequiredComponents(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& required) override
    {
        GetRequiredComponentsHost(klass, required);
    }
    ScriptingClassPtr GetComponentScriptClass(Vantu::Component& component) override
    {
        return GetComponentScriptClassHost(component);
    }
    void SetScript(Vantu::Component& component, Object* script) override { SetScriptHost(component, script); }
    void SetClass(Vantu::Component& component, ScriptingClassPtr klass) override
    {
        SetClassHost(component, klass);
    }
    bool IsBeingDestroyed(Vantu::Component& component) override { return IsBeingDestroyedHost(component); }
    void SetScriptingClass(Vantu::Component& component, ScriptingClassPtr klass,
                           ScriptingObjectPtr existing) override
    {
        if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&component))
            behaviour->SetScriptingClass(ToMonoClass(klass), ToMonoObject(existing));
    }
    ScriptingObjectPtr GetScriptInstance(Vantu::Component& component) override
    {
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&component);
        return behaviour ? ToScriptingObject(behaviour->GetInstance()) : nullptr;
    }
    ScriptingMethodPtr FindScriptMethod(Vantu::Component& component, const char* name) override
    {
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&component);
        // The lookup needs a live instance, since a caller would otherwise have no object to run
        // the method on. Null can thus mean that the component is no MonoBehaviour or that its
        // instance does not exist.
        return behaviour && behaviour->GetInstance() ? behaviour->FindMethod(name) : nullptr;
    }
    ScriptingObjectPtr CallMethodOrStartCoroutine(Vantu::Component& component, ScriptingMethodPtr method,
                                                  ScriptingObjectPtr argument) override
    {
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&component);
        if (!behaviour || !method)
            return nullptr;
        Coroutine* coroutine = behaviour->CallMethodOrStartCoroutine(method, ToMonoObject(argument));
        // Null comes back both when the call was refused above and when no coroutine resulted, so
        // it does not tell the caller whether the method ran.
        return coroutine ? coroutine->m_CoroutineEnumerator : nullptr;
    }
    std::string GetScriptFullClassName(Vantu::Component& component) override
    {
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&component);
        return behaviour ? behaviour->GetScriptFullClassName() : std::string();
    }
    int32_t GetScriptKind(Vantu::Component& component) override
    {
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&component);
        // The same value as kScriptKindNotInitialized, which IsValidScriptKind rejects because
        // valid kinds run from 0 to 2.
        return behaviour ? behaviour->GetScriptKind() : -1;
    }
    void SetScriptOfCopy(Vantu::Component& source, Vantu::Component& copy) override
    {
        SetScriptOfCopyHost(source, copy);
    }
    void GetManagedRoots(Vantu::Component& component, dynamic_array<ScriptingObject*>& roots) override
    {
        GetManagedRootsHost(component, roots);
    }
    int32_t GetScriptInstanceID(Vantu::Component& component) override
    {
        return GetScriptInstanceIDHost(component);
    }
    void WillUnloadScriptComponent(Vantu::Component& component) override
    {
        WillUnloadScriptComponentHost(component);
    }

    LivenessState* LivenessStateNew(ScriptingClassPtr filter, int capacity, LivenessCallback callback,
                                    void* userData) override
    {
        return MonoLivenessStateNew(filter, capacity, callback, userData);
    }
    void LivenessScanStatics(LivenessState* state) override { MonoLivenessScanStatics(state); }
    void LivenessScanFromRoot(LivenessState* state, ScriptingObject* root) override
    {
        MonoLivenessScanFromRoot(state, root);
    }
    void LivenessStateFree(LivenessState* state) override { MonoLivenessStateFree(state); }
    void LivenessMarkClassAlwaysReported(ScriptingObject* object) override
    {
        MonoLivenessMarkClassAlwaysReported(object);
    }
    // A style a script holds keeps its font and its eight state backgrounds loaded: they are
    // instance IDs in the native record, which the managed scan cannot see.
    void ReportStyleReferences(ScriptingObject* style, GenerateIDFunctor& functor) override
    {
        GUIStyle* record = style ? static_cast<GUIStyle*>(GetHandleRecord(ToMonoObject(style))) : nullptr;
        if (!record)
            return;
        // An ID of 0 refers to no object and is skipped: a style with its font set and no
        // backgrounds reports one ID.
        for (int i = 0; i < GUIStyle::kReferenceCount; ++i)
            if (const int32_t id = record->Reference(i))
                functor.MapInstanceID(id, 0);
    }
    ScriptingClassPtr GetClassForClassID(int32_t classID) override
    {
        return ToScriptingClass(GetScriptingClassForClassID(classID));
    }
    bool IsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base) override
    {
        return ScriptingClassIsSubclassOf(ToMonoClass(klass), ToMonoClass(base));
    }
    std::string GetClassName(ScriptingClassPtr klass) override
    {
        return GetScriptingClassName(ToMonoClass(klass));
    }
    std::string GetClassNamespace(ScriptingClassPtr klass) override
    {
        return GetScriptingClassNamespace(ToMonoClass(klass));
    }

    // Mono keeps the current domain per thread, so this must be asked on the thread whose domain
    // is wanted. The result can then go to AttachThread on a new thread.
    void* GetCurrentDomain() override { return mono_domain_get(); }
    void AttachThread(void* domain) override
    {
        AttachCurrentThreadToRuntime(static_cast<MonoDomain*>(domain));
    }
    void DetachThread() override { DetachCurrentThreadFromRuntime(); }
    void CollectAllGarbage() override { mono_gc_collect(mono_gc_max_generation()); }
    bool ScriptAssembliesLoaded() override
    {
        MonoManager* manager = GetMonoManagerIfExists();
        // Without a manager the answer is true, so false means one thing: a manager exists and its
        // last reload did not succeed.
        return !manager || manager->GetLastReloadResult() == MonoManager::kReloadSucceeded;
    }

    ScriptingClassPtr GetCommonClass(CommonScriptClass which) override
    {
        // The classes are read from the manager at each call and not kept here, because a class
        // pointer is of no use once the domain that loaded its assembly is unloaded.
        MonoManager* manager = GetMonoManagerIfExists();
        if (!manager)
            return nullptr;
        const CommonScriptingClasses& classes = manager->GetCommonClasses();
        switch (which)
        {
        case kCommonClassWaitForSeconds:
            return ToScriptingClass(classes.waitForSeconds);
        case kCommonClassWaitForFixedUpdate:
            return ToScriptingClass(classes.waitForFixedUpdate);
        case kCommonClassWaitForEndOfFrame:
            return ToScriptingClass(classes.waitForEndOfFrame);
        case kCommonClassCoroutine:
            return ToScriptingClass(classes.coroutine);
        case kCommonClassWWW:
            return ToScriptingClass(classes.www);
        case kCommonClassAsyncOperation:
            return ToScriptingClass(classes.asyncOperation);
        }
        return nullptr;
    }
    ScriptingClassPtr GetObjectClass(ScriptingObjectPtr object) override
    {
        return ToScriptingClass(GetScriptingObjectClass(ToMonoObject(object)));
    }
    std::string GetMethodName(ScriptingMethodPtr method) override { return GetScriptingMethodName(method); }
    bool InvokeBoolean(ScriptingMethodPtr method, ScriptingObjectPtr target, ScriptingClassPtr klass,
                       int32_t instanceID, ScriptingObjectPtr* exception) override
    {
        ScriptingInvocation invocation(method);
        invocation.object = ToMonoObject(target);
        invocation.logContext = instanceID;
        // Starts as null so that the caller's exception slot, if given, is written on each call:
        // null there means nothing was thrown, and the caller need not clear it first.
        MonoObject* thrown = nullptr;
        const bool result = invocation.InvokeBoolean(&thrown);
        if (exception)
            *exception = ToScriptingObject(thrown);
        return result;
    }
    ScriptingObjectPtr Invoke(ScriptingMethodPtr method, ScriptingObjectPtr target, ScriptingClassPtr klass,
                              int32_t instanceID, ScriptingObjectPtr* exception) override
    {
        ScriptingInvocation invocation(method);
        invocation.object = ToMonoObject(target);
        invocation.logContext = instanceID;
        MonoObject* thrown = nullptr;
        MonoObject* result = invocation.Invoke(&thrown);
        if (exception)
            *exception = ToScriptingObject(thrown);
        return ToScriptingObject(result);
    }
    float GetFirstFieldFloat(ScriptingObjectPtr object) override
    {
        float value = 0.0f;
        // Copying the bytes avoids reading the memory through an unrelated type. The object's
        // class must begin with a float field for the value to mean anything; a null object gives
        // 0.
        if (object)
            std::memcpy(&value, FirstField(object), sizeof(value));
        return value;
    }
    void* GetFirstFieldPointer(ScriptingObjectPtr object) override
    {
        void* value = nullptr;
        if (object)
            std::memcpy(&value, FirstField(object), sizeof(value));
        return value;
    }
    void CallWebRequestWhenDone(void* request, ScriptContinuationFunction* function, Object* owner,
                                void* payload, ScriptContinuationReleaseFunction* release) override
    {
        // The request arrives as void*, so the cast cannot check it: the pointer must have been a
        // WWW* when it was turned into void*, not a pointer to a base or another class.
        WWW::CallWhenDone(static_cast<WWW*>(request), function, owner, payload, release);
    }
    int32_t GetInstanceIDOfManagedObject(ScriptingObject* object) override
    {
        return GetInstanceIDFromScriptingWrapper(ToMonoObject(object));
    }
    void DoSendMouseEvents(int32_t mouseUsed, int32_t skipTextureCameras) override
    {
        MonoManager* manager = GetMonoManagerIfExists();
        ScriptingMethod* method =
            manager ? manager->GetCommonClasses().sendMouseEvents_DoSendMouseEvents : nullptr;
        if (!method)
            return;
        // An exception in a message handler is logged as any script exception is.
        ScriptingInvocation invocation(method);
        // Arguments are positional, so the order here must match the managed method's parameter
        // list: mouseUsed, then skipTextureCameras. No target object is set, as fits a static
        // method.
        invocation.AddInt(mouseUsed);
        invocation.AddInt(skipTextureCameras);
        invocation.InvokeNoException();
    }
    // The message is passed as data behind a fixed format, so a percent sign in it is kept as it
    // stands instead of being read as a format directive.
    void RaiseVantuException(const char* message) override { ::RaiseVantuException("%s", message); }
    const uint16_t* GetStringChars(ScriptingObjectPtr string, int32_t& length) override
    {
        MonoString* text = reinterpret_cast<MonoString*>(string);
        length = text ? int32_t(mono_string_length(text)) : 0;
        // Points into the managed string itself, not to a copy: the caller must not free it and
        // must keep the string alive while reading. The length counts UTF-16 units, so a character
        // outside the basic plane counts as two. An empty string still gives a pointer; a null one
        // gives null.
        return text ? reinterpret_cast<const uint16_t*>(mono_string_chars(text)) : nullptr;
    }
    std::string GetStringUTF8(ScriptingObjectPtr string) override
    {
        return ScriptingStringToUTF8(reinterpret_cast<MonoString*>(string));
    }
    ScriptingObjectPtr NewStringUTF16(const uint16_t* units, int32_t length) override
    {
        // This allocation does not switch to the managed state by itself (see MonoThreadStates.h).
        MonoGCUnsafeRegion managedState;
        // The return value is computed before managedState is destroyed, so the whole allocation
        // runs inside the region. The length counts UTF-16 units and alone decides where the text
        // ends; no terminator is looked for.
        return reinterpret_cast<ScriptingObjectPtr>(
            mono_string_new_utf16(mono_domain_get(), reinterpret_cast<const mono_unichar2*>(units), length));
    }
};

MonoWrapperHost g_WrapperHost;
MonoHost g_Host;
} // namespace

void InstallMonoScriptingHost()
{
    SetScriptingWrapperInterface(&g_WrapperHost);
    SetScriptingHostInterface(&g_Host);
    InstallScriptAssetHost();
}

void UninstallMonoScriptingHost()
{
    // Runs in the reverse order of the install, so the script asset host goes while both
    // interfaces are still set.
    UninstallScriptAssetHost();
    SetScriptingHostInterface(nullptr);
    SetScriptingWrapperInterface(nullptr);
}
