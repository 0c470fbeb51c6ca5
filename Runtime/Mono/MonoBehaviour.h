#pragma once
// The native half of every script (class 114): a behaviour component whose managed instance is
// an object of a class derived from VantuEngine.MonoBehaviour, or a script asset without a game
// object whose class derives from VantuEngine.ScriptableObject. The managed instance is also
// the object's managed wrapper. Message methods come from the shared script cache, looked up
// once per class; per-frame calls index its method table, and a script without a method is not
// in the list that would call it. Every managed call logs what it throws and goes on. Main
// thread only, except binding, which may start on the loading thread.
#include <cstdint>
#include <string>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Behaviours/BehaviourListNode.h"
#include "Runtime/Core/Objects/MessageIdentifier.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoTypes.h"

class Coroutine;
class AudioCustomFilter;
namespace Platform
{
namespace AudioKit
{
class DSP;
}
} // namespace Platform
class BinaryWriteTransfer;
class BinaryReadTransfer;
class RemapPPtrTransfer;
class TypeTreeTransfer;
class MonoBehaviour;
struct ObjectGUIState;

// The managed fields of a script component are serialized by the managed-field serializer,
// which installs one function per transfer kind. Each runs after the native fields, only while
// the behaviour has a managed instance. Unset entries transfer nothing.
struct MonoBehaviourFieldTransfer
{
    void (*write)(MonoBehaviour& behaviour, BinaryWriteTransfer& transfer) = nullptr;
    void (*read)(MonoBehaviour& behaviour, BinaryReadTransfer& transfer) = nullptr;
    void (*remap)(MonoBehaviour& behaviour, RemapPPtrTransfer& transfer) = nullptr;
    void (*typeTree)(MonoBehaviour& behaviour, TypeTreeTransfer& transfer) = nullptr;
};
void SetMonoBehaviourFieldTransfer(const MonoBehaviourFieldTransfer& functions);
const MonoBehaviourFieldTransfer& GetMonoBehaviourFieldTransfer();

// Bits of GetSupportedMessages: the events physics, rendering and animation report only to
// scripts that handle them.
enum ScriptSupportedMessageBits : uint32_t
{
    kScriptHandlesCollisionStay = 1,
    kScriptHandlesCollisionEnterExit = 2,
    kScriptHandlesWillRenderObject = 16,
    kScriptHandlesAnimatorMove = 64,
    kScriptHandlesAnimatorIK = 128,
    kScriptHandlesCollision2D = 256,
};

// The immediate-mode GUI's side of a script with OnGUI: a client that joins the GUI manager's
// list when the behaviour joins its update lists, leaves it with them and is destroyed with the
// behaviour. The client holds the behaviour's GUI node and object GUI state. The GUI code
// installs the hooks; without them scripts' OnGUI is never called.
struct MonoBehaviourGUIHooks
{
    // Answers the behaviour's client (the given one, or a new one when it is null).
    void* (*join)(MonoBehaviour& behaviour, void* client) = nullptr;
    void (*leave)(void* client) = nullptr;
    void (*destroy)(void* client) = nullptr;
    // A new client, not in the GUI manager's list.
    void* (*make)(MonoBehaviour& behaviour) = nullptr;
    ObjectGUIState* (*objectState)(void* client) = nullptr;
    // The GUI call of MonoBehaviour::DoGUI.
    bool (*doGUI)(MonoBehaviour& behaviour, int first, int second) = nullptr;
};
void SetMonoBehaviourGUIHooks(const MonoBehaviourGUIHooks& hooks);
const MonoBehaviourGUIHooks& GetMonoBehaviourGUIHooks();

class MonoBehaviour : public Behaviour
{
    VANTU_OBJECT_CLASS(MonoBehaviour, Behaviour)
  public:
    explicit MonoBehaviour(MemoryLabel label);
    ~MonoBehaviour() override;

    // Object model.
    void AwakeAfterLoad(int32_t awakeMode) override;
    // Calls the script's "Reset" while the engine is not simulating.
    void Reset() override;
    const char* GetName() const override;
    void SetName(const char* name) override;
    bool HasInstanceSpecificLayout() const override { return true; }
    uint32_t QueryMessageMask() override { return GetSupportedMessages(); }
    void WillDestroyComponent() override;
    void Deactivate(int32_t deactivationMode) override;
    void Update() override { CallUpdateMethod(kScriptUpdate); }
    void FixedUpdate() override { CallUpdateMethod(kScriptFixedUpdate); }
    void LateUpdate() override { CallUpdateMethod(kScriptLateUpdate); }
    void JoinUpdateLists() override { AddToManager(); }
    void LeaveUpdateLists() override { RemoveFromManager(); }
    void AddToManager();
    void RemoveFromManager();
    // The GUI manager's call for each event (first: the layout mode, second: the skin mode);
    // true when the event was used. False without the GUI code.
    bool DoGUI(int first, int second);

    // Binding.
    void SetScript(int32_t scriptInstanceID, MonoObject* existing = nullptr);
    void SetScriptingClass(MonoClass* klass, MonoObject* existing = nullptr);
    void CopyScriptFrom(MonoBehaviour& other);
    void ChangeScript(MonoClass* klass, MonoObject* existing);
    void RebuildInstance(MonoClass* klass, MonoObject* existing);
    // The script asset's class when m_Script resolves to one, else the given class: its cache,
    // with a reference taken.
    void BuildScriptCache(MonoClass* klass);
    void ReleaseScriptInstance();
    MonoClass* CheckScriptMissing();

    // Queries.
    MonoObject* GetInstance() const { return ToMonoObject(GetCachedScriptingObject()); }
    // The instance still holds this behaviour's native pointer.
    bool IsInstanceAlive() const;
    int32_t GetScriptInstanceID() const { return m_Script.GetInstanceID(); }
    MonoScript* GetScript() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    MonoClass* GetScriptingClass() const { return m_ScriptCache ? m_ScriptCache->klass : nullptr; }
    int32_t GetScriptKind() const
    {
        return m_ScriptCache ? m_ScriptCache->scriptKind : kScriptKindNotInitialized;
    }
    std::string GetScriptClassName() const;
    std::string GetScriptFullClassName() const;
    ScriptingMethod* FindMethod(const char* name) const;
    // Null without a bound instance.
    ScriptingMethod* GetMethod(int32_t slot) const;
    uint32_t GetSupportedMessages() const;
    bool GetUseGUILayout() const { return m_UseGUILayout != 0; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use ? 1 : 0; }
    // Made on first use; null without the GUI code.
    ObjectGUIState* GetObjectGUIState();
    bool IsDestroying() const { return m_IsDestroying != 0; }
    bool DidAwake() const { return m_DidAwake != 0; }
    bool DidStart() const { return m_DidStart != 0; }

    // Calls.
    void CallUpdateMethod(int32_t slot);
    // For the render manager's OnRenderObject pass.
    void CallRenderObject() { CallUpdateMethod(kScriptRenderObject); }
    BehaviourListNode& GetRenderObjectNode() { return m_RenderObjectNode; }
    // The camera's image filter callback: the first-call step, then "OnRenderImage" with the
    // wrappers of the two render textures (null: the back buffer).
    void CallOnRenderImage(Object* source, Object* destination);
    // The first-call step: "Main", then "Start", once.
    void CallStartAndMain();
    // True when it raised nothing.
    bool CallMethodLogged(ScriptingMethod* method);
    // Attaches "OnRenderImage" to the image filter chain of the camera beside the behaviour.
    void EnableFilters();
    // Parameterless methods only; false when there is none of that name.
    bool CallMethodByName(const char* name);
    MonoObject* CallMethodWithArgument(ScriptingMethod* method, MonoObject* argument, MonoObject** exception);
    // The result when it is not an enumerator; a started coroutine answers its record.
    Coroutine* CallMethodOrStartCoroutine(ScriptingMethod* method, MonoObject* argument);
    static void HandleNotifyMessage(Object* receiver, int32_t messageID, MessageData& data);
    static bool CanHandleNotifyMessage(Object* receiver, int32_t messageID, MessageData& data);
    // Before the unused-asset collector unloads the script asset; answers whether still bound.
    bool WillUnloadScriptAsset();

    // Script audio filter. The unit of the behaviour's filter, made through the audio module on
    // first use when the script has "OnAudioFilterRead" and the game object is active; null
    // otherwise and without the module.
    Platform::AudioKit::DSP* GetAudioCustomFilter();
    // The unit of a filter that exists, without making one.
    Platform::AudioKit::DSP* GetAudioCustomFilterDSP() const;
    void SetAudioCustomFilterBypass(bool bypass);
    AudioCustomFilter* GetExistingAudioCustomFilter() const { return m_AudioCustomFilter; }
    ScriptingMethod* GetAudioFilterMethod() const { return GetMethod(kScriptAudioFilterRead); }

    // Coroutines.
    Coroutine* CreateCoroutine(MonoObject* enumerator, ScriptingMethod* method);
    Coroutine* StartCoroutine(const char* name, MonoObject* argument);
    MonoObject* StartCoroutineManaged(const char* name, MonoObject* argument);
    MonoObject* StartCoroutineManagedEnumerator(MonoObject* enumerator);
    Coroutine* StartCoroutineIfEnumerator(ScriptingMethod* method, MonoObject* result);
    void StopCoroutine(const char* name);
    void StopAllCoroutines();
    void StopOneCoroutine(Coroutine* coroutine);
    const List<Coroutine>& GetCoroutines() const { return m_ActiveCoroutines; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    void AddToManagerLists();
    void DetachListNodes();
    void CallAwake();
    bool IsGameObjectActive() const;
    bool HandlesMessage(const char* name) const;
    void TransferManagedFields(BinaryWriteTransfer& transfer);
    void TransferManagedFields(BinaryReadTransfer& transfer);
    void TransferManagedFields(RemapPPtrTransfer& transfer);
    void TransferManagedFields(TypeTreeTransfer& transfer);
    template <class Other> void TransferManagedFields(Other&) {}
    static void CallStartAndMainCallback(Object* owner, void* payload);

  public:
    // What the per-frame update reads of every script (the script cache, its method table, the
    // update list node and the flags) sits together after the base's fields, so that a pass over
    // thousands of scripts touches as few cache lines of each as it can.
    PPtr<MonoScript> m_Script;
    MonoScriptCache* m_ScriptCache = nullptr;
    const MonoScriptCache::MethodTable* m_Methods = nullptr;
    BehaviourListNode m_UpdateNode;
    uint8_t m_DidAwake = 0;
    uint8_t m_DidStart = 0;
    uint8_t m_UseGUILayout = 1;
    uint8_t m_IsDestroying = 0;
    std::string m_Name;
    List<Coroutine> m_ActiveCoroutines;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    BehaviourListNode m_RenderObjectNode;
    // The GUI node and the object GUI state live in the GUI code's client (through
    // MonoBehaviourGUIHooks), not here: a script may destroy its own behaviour from OnGUI while
    // the dispatch still walks the node and the GUI call still writes the state, and the client
    // outlives the behaviour until that dispatch ends (a use after free avoided).
    void* m_GUIClient = nullptr;
    AudioCustomFilter* m_AudioCustomFilter = nullptr;
};

template <class TransferFunction> void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
    {
        int32_t remapped = 0;
        if (TransferInstanceIDReference(m_Script.GetInstanceID(), remapped, transfer))
            SetScript(remapped);
        TransferManagedFields(transfer);
        return;
    }
    PPtr<MonoScript> script = m_Script;
    transfer.Transfer(script, "m_Script");
    transfer.Transfer(m_Name, "m_Name", 0x1);
    if (transfer.IsReading())
        SetScript(script.GetInstanceID());
    if (GetInstance())
        TransferManagedFields(transfer);
}

// The components the script class asks for (its RequireComponent attributes), from the managed
// AttributeHelperEngine.GetRequiredComponents, in its order: an array of System.Type (entries may
// be null) or null. Exceptions are logged.
MonoArray* GetRequiredComponentTypes(MonoClass* klass);
// The same for the class of the behaviour's script cache.
MonoArray* GetRequiredComponentTypes(MonoBehaviour& behaviour);

// The script component class: its message handler for every engine message, and the field
// renames of older content.
void RegisterClass_MonoBehaviour();
