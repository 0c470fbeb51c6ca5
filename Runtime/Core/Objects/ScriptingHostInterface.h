#pragma once
// What adding, destroying, finding and copying components need of the scripting host: script
// assets (MonoScript objects) and their managed classes, the class attributes that require
// components or forbid a second instance, and the set-up of script components (class 114).
// The scripting host implements it when the runtime starts; until then the default knows no
// scripts and no managed classes, so a script component is a plain component without a class.
#include <cstdint>
#include <string>

#include "Runtime/Core/Utilities/dynamic_array.h"

class Object;
class GenerateIDFunctor;
namespace Vantu
{
class Component;
}

// A managed class, opaque to the core.
struct ScriptingClass;
typedef ScriptingClass* ScriptingClassPtr;
// A managed object and a managed method, opaque to the core.
struct ScriptingObject;
typedef ScriptingObject* ScriptingObjectPtr;
struct ScriptingMethod;
typedef ScriptingMethod* ScriptingMethodPtr;

// The classes of the host's common script class table that a coroutine may yield.
enum CommonScriptClass
{
    kCommonClassWaitForSeconds,
    kCommonClassWaitForFixedUpdate,
    kCommonClassWaitForEndOfFrame,
    kCommonClassCoroutine,
    kCommonClassWWW, // absent (null) from builds without web requests
    kCommonClassAsyncOperation,
};

typedef void ScriptContinuationFunction(Object* owner, void* payload);
typedef void ScriptContinuationReleaseFunction(void* payload);

class ScriptingHostInterface
{
  public:
    virtual ~ScriptingHostInterface() = default;

    // Script assets: by managed class and by class name; null when there is none.
    virtual Object* GetScriptForClass(ScriptingClassPtr klass) { return nullptr; }
    virtual Object* GetScriptForClassName(const char* className) { return nullptr; }
    virtual ScriptingClassPtr GetScriptingClass(Object* script) { return nullptr; }
    // 0 valid, -1 not compiled yet, -3 file and class names differ, -4 abstract, -5 interface,
    // -6 generic, anything else: not derived from MonoBehaviour.
    virtual int32_t GetScriptValidity(Object* script) { return 0; }
    virtual bool IsEditorScript(Object* script) { return false; }
    // The script's m_ClassName.
    virtual std::string GetScriptClassName(Object* script) { return std::string(); }
    // The script registry: whether a loaded script has this class name, namespace and assembly
    // name, and then its properties hash (the layout its serialized fields were written with).
    virtual bool FindScriptPropertiesHash(const std::string& className, const std::string& nameSpace,
                                          const std::string& assemblyName, uint32_t& propertiesHash)
    {
        return false;
    }

    // Managed classes.
    virtual ScriptingClassPtr GetClassForClassID(int32_t classID) { return nullptr; }
    // True when klass is base or derives from it.
    virtual bool IsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base)
    {
        return klass && klass == base;
    }
    virtual std::string GetClassName(ScriptingClassPtr klass) { return std::string(); }
    virtual std::string GetClassNamespace(ScriptingClassPtr klass) { return std::string(); }
    // The class attributes: the class in klass's ancestry that forbids more than one instance
    // per game object (null when none), and the classes klass requires beside it.
    virtual ScriptingClassPtr GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass)
    {
        return nullptr;
    }
    virtual void GetRequiredComponents(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& required) {}

    // Script components.
    // The class of the component's managed instance; null without one.
    virtual ScriptingClassPtr GetComponentScriptClass(Vantu::Component& component) { return nullptr; }
    // Either creates the managed instance and may run the script's first callbacks.
    virtual void SetScript(Vantu::Component& component, Object* script) {}
    virtual void SetClass(Vantu::Component& component, ScriptingClassPtr klass) {}
    // The component's own being-destroyed flag.
    virtual bool IsBeingDestroyed(Vantu::Component& component) { return false; }
    // A blank copy gets the source's script before its fields are read.
    virtual void SetScriptOfCopy(Vantu::Component& source, Vantu::Component& copy) {}
    // Binds the class with an existing managed object as the instance (its constructor is not
    // run again), or creates the instance when existing is null.
    virtual void SetScriptingClass(Vantu::Component& component, ScriptingClassPtr klass,
                                   ScriptingObjectPtr existing);
    // The managed instance; the default is the object's bound managed object.
    virtual ScriptingObjectPtr GetScriptInstance(Vantu::Component& component);
    // The script's method of that name from its method-name map; null without an instance.
    virtual ScriptingMethodPtr FindScriptMethod(Vantu::Component& component, const char* name)
    {
        return nullptr;
    }
    // Calls the method with the argument (or none) and starts a coroutine when it returns an
    // enumerator; the coroutine, or null. Exceptions are reported by the host.
    virtual ScriptingObjectPtr CallMethodOrStartCoroutine(Vantu::Component& component,
                                                          ScriptingMethodPtr method,
                                                          ScriptingObjectPtr argument)
    {
        return nullptr;
    }
    // "Namespace.Class", or the class name alone without a namespace; empty without a class.
    virtual std::string GetScriptFullClassName(Vantu::Component& component) { return std::string(); }
    // 0 behaviour script, 1 or 2 asset script, negative: refused or not bound yet.
    virtual int32_t GetScriptKind(Vantu::Component& component) { return -1; }

    // Threads and the collector. Engine threads that may run managed code (the loading
    // thread) attach to the domain of the thread that started them; the default has no
    // runtime, so there is no domain and nothing to attach or collect.
    virtual void* GetCurrentDomain() { return nullptr; }
    virtual void AttachThread(void* domain) {}
    virtual void DetachThread() {}
    // A full collection of the managed heap.
    virtual void CollectAllGarbage() {}
    // False when an assembly that the content names could not be loaded (the host reported
    // which and why); content without scripting, and the default, have nothing to fail.
    virtual bool ScriptAssembliesLoaded() { return true; }

    // Coroutines. The default runtime has no managed objects: nothing is invoked and every
    // object has no class.
    virtual ScriptingClassPtr GetCommonClass(CommonScriptClass which) { return nullptr; }
    virtual ScriptingClassPtr GetObjectClass(ScriptingObjectPtr object) { return nullptr; }
    virtual std::string GetMethodName(ScriptingMethodPtr method) { return std::string(); }
    // Invoke the method on target (of class klass) on behalf of the object with instanceID.
    // A raised exception is stored in *exception (the host reports it) and the result is then
    // false / null.
    virtual bool InvokeBoolean(ScriptingMethodPtr method, ScriptingObjectPtr target, ScriptingClassPtr klass,
                               int32_t instanceID, ScriptingObjectPtr* exception)
    {
        return false;
    }
    virtual ScriptingObjectPtr Invoke(ScriptingMethodPtr method, ScriptingObjectPtr target,
                                      ScriptingClassPtr klass, int32_t instanceID,
                                      ScriptingObjectPtr* exception)
    {
        return nullptr;
    }
    // The first field of a yield instruction: the delay of a WaitForSeconds, the native
    // record, request or operation of a Coroutine, WWW or AsyncOperation.
    virtual float GetFirstFieldFloat(ScriptingObjectPtr object) { return 0.0f; }
    virtual void* GetFirstFieldPointer(ScriptingObjectPtr object) { return nullptr; }
    // Asks a native web request to call function(owner, payload) once it is done, then
    // release(payload). Without web requests there is nothing to wait for: the default gives
    // the payload back at once so that the waiter's reference is not lost.
    virtual void CallWebRequestWhenDone(void* request, ScriptContinuationFunction* function, Object* owner,
                                        void* payload, ScriptContinuationReleaseFunction* release)
    {
        if (release)
            release(payload);
    }

    // The reachability scan of the unused-asset collector. Creating a state stops the managed
    // world and freeing it restarts it. The callback receives at most 64 values at a time: the
    // address of a reached managed object whose class derives from the filter class, or an
    // object of an always-reported class with bit 0 of its address set. The default has no
    // managed heap: no state, nothing reported.
    typedef void (*LivenessCallback)(void** values, int count, void* userData);
    struct LivenessState;
    virtual LivenessState* LivenessStateNew(ScriptingClassPtr filter, int capacity, LivenessCallback callback,
                                            void* userData)
    {
        return nullptr;
    }
    virtual void LivenessScanStatics(LivenessState* state) {}
    virtual void LivenessScanFromRoot(LivenessState* state, ScriptingObject* root) {}
    virtual void LivenessStateFree(LivenessState* state) {}
    virtual void LivenessMarkClassAlwaysReported(ScriptingObject* object) {}
    // The managed roots a script component holds: its managed instance and the managed objects
    // of its running coroutines.
    virtual void GetManagedRoots(Vantu::Component& component, dynamic_array<ScriptingObject*>& roots) {}
    // The instance ID a managed engine object stores; 0 without one.
    virtual int32_t GetInstanceIDOfManagedObject(ScriptingObject* object) { return 0; }
    // A script component's script asset, by instance ID; 0 without one.
    virtual int32_t GetScriptInstanceID(Vantu::Component& component) { return 0; }
    // A managed style object (always reported): hands the references of its native style (the
    // state background textures and the font) to the functor; nothing when it has none.
    virtual void ReportStyleReferences(ScriptingObject* style, GenerateIDFunctor& functor) {}
    // Called before the collector deletes an unreached script component: the script receives
    // its disable callbacks.
    virtual void WillUnloadScriptComponent(Vantu::Component& component) {}

    // The managed side of mouse events on colliders: the static DoSendMouseEvents of the
    // common script method table, called once per frame with the GUI's mouse-used flag and a
    // second integer. The default has no scripts to tell.
    virtual void DoSendMouseEvents(int32_t mouseUsed, int32_t second) {}

    // Raises the engine's managed exception with the message; the default reports it as an
    // error instead, and returns.
    virtual void RaiseVantuException(const char* message);

    // A managed string's UTF-16 units and their count, and its text as UTF-8. The default
    // knows no managed strings.
    virtual const uint16_t* GetStringChars(ScriptingObjectPtr string, int32_t& length)
    {
        length = 0;
        return nullptr;
    }
    virtual std::string GetStringUTF8(ScriptingObjectPtr string) { return std::string(); }
    // A new managed string of the units; the default has no runtime to make one (null).
    virtual ScriptingObjectPtr NewStringUTF16(const uint16_t* units, int32_t length) { return nullptr; }
};

// Never null.
ScriptingHostInterface& GetScriptingHostInterface();
// Null restores the default.
void SetScriptingHostInterface(ScriptingHostInterface* host);
