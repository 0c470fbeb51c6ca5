#pragma once
// What the engine knows of one script class, looked up once and shared by every script asset
// and script component of that class: the class, its message methods (validated against the
// signatures the engine calls them with), every instance method by name, and the script kind.
// The MonoManager's cache map holds one reference; each user holds another. Built and changed
// on the main thread; only the reference count is atomic, because loading-thread code holds
// references too.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Utilities/MurmurHash2.h"
#include "Runtime/Mono/ScriptingMethod.h"

class Object;
class MonoManager;
struct MonoTransferCommandCache;

// The fixed message slots of the method table; engine messages follow from slot
// kScriptMessageCount on, in message-ID order.
enum ScriptMessageSlot : int32_t
{
    kScriptUpdate = 0,
    kScriptLateUpdate = 1,
    kScriptFixedUpdate = 2,
    kScriptAwake = 3,
    kScriptStartPlain = 4,
    kScriptMainPlain = 5,
    kScriptRenderObject = 6,
    kScriptOnEnable = 7,
    kScriptOnDisable = 8,
    kScriptOnDisableInternal = 9,
    kScriptStart = 10,
    kScriptMain = 11,
    kScriptRenderImage = 12,
    kScriptDrawGizmos = 13,
    kScriptOnGUI = 14,
    kScriptValidate = 15,
    kScriptSerializeNetworkView = 16,
    kScriptNetworkInstantiate = 17,
    kScriptOnDestroy = 18,
    kScriptAudioFilterRead = 19,
    kScriptDidApplyAnimationProperties = 20,
    kScriptMessageCount = 21,
};

// Script kinds: 0 behaviour, 1 and 2 asset scripts, negative ones refusals.
enum ScriptKind : int32_t
{
    kScriptKindBehaviour = 0,
    kScriptKindScriptableObject = 1,
    kScriptKindNotInitialized = -1,
    kScriptKindNotDerived = -2,
    kScriptKindClassNotFound = -3,
    kScriptKindAbstract = -4,
    kScriptKindInterface = -5,
    kScriptKindGeneric = -6,
    kScriptKindMissing = -7,
};

inline bool IsValidScriptKind(int32_t kind)
{
    return kind >= 0 && kind <= 2;
}
inline bool IsAssetScriptKind(int32_t kind)
{
    return kind == 1 || kind == 2;
}

struct MonoScriptCache
{
    typedef std::vector<ScriptingMethod*> MethodTable;
    // Compared byte-wise; the first method seen under a name (the most derived) wins.
    typedef std::map<std::string, ScriptingMethod*> MethodMap;

    std::atomic<int32_t> refCount{1};
    MonoClass* klass = nullptr;
    MethodTable methods;
    MethodMap methodsByName;
    int32_t scriptKind = kScriptKindNotInitialized;
    // The runtime's compiled entries (instance, exception slot) of Update, LateUpdate and
    // FixedUpdate where they return nothing: the per-frame calls go through them, a third
    // cheaper than the runtime's generic invoke. Null where the method is absent or returns a
    // value.
    typedef void (*FrameEntry)(MonoObject* instance, MonoException** exception);
    FrameEntry frameEntries[3] = {nullptr, nullptr, nullptr};
    uint32_t keyHash = 0;
    // The managed-field serialization's command lists of this class: null until the first
    // transfer of an instance builds them, then published once (by either thread) and never
    // changed; freed with the cache.
    std::atomic<MonoTransferCommandCache*> serializationData{nullptr};

    // Then enters the cache in the map under its key hash when no entry of its key and class
    // exists.
    void AddRef();
    // The last user's release also drops the map's reference, which frees the cache.
    void Release();
    ScriptingMethod* GetMethod(int32_t slot) const
    {
        return slot >= 0 && size_t(slot) < methods.size() ? methods[size_t(slot)] : nullptr;
    }
    ScriptingMethod* FindMethod(const char* name) const;
};

// The cache for the class (found in the map or built); the caller adds its own reference.
// The context object only names the source of the error messages.
MonoScriptCache* BuildMonoScriptCache(MonoClass* klass, Object* context);
// "%s:%s:%s" of the class's image name, namespace and name; "ClassNotFound" for null.
std::string MakeScriptCacheKey(MonoClass* klass);
uint32_t HashScriptCacheKey(const std::string& key);

// The refusal text of a script kind for the class name ("Unknown" when empty); "" for others.
std::string GetScriptClassErrorText(int32_t kind, const std::string& className);

// The method takes exactly count parameters, each System.Object or a class that the expected
// class derives from or implements; refusals are reported with the context object.
bool ValidateMessageMethodSignature(ScriptingMethod* method, MonoClass* klass, MonoClass* const* expected,
                                    int count, Object* context, MonoManager& manager);

// Called with the name of every method that carries the RPC attribute when a cache is built;
// null (the default) does nothing.
typedef void (*RemoteProcedureCallback)(const char* methodName);
void SetRemoteProcedureCallback(RemoteProcedureCallback callback);
