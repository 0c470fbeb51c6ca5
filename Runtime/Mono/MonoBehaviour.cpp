#include "Runtime/Mono/MonoBehaviour.h"

#include <mono/metadata/reflection.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Core/Behaviours/BehaviourManager.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Player/Loading/Coroutine.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Player/Serialize/SerializationNameTables.h"

namespace
{
constexpr int32_t kAwakeDidApplyAnimationProperties = 16;
// Already due, at the next delayed-call point of any kind.
constexpr float kStartCallDelay = -10.0f;
constexpr int32_t kStartCallModes = kCallAfterFixedStep | kCallAfterUpdate | kCallAtFrameStart;

MonoBehaviourFieldTransfer g_FieldTransfer;

// A script may destroy its own component from any callback. Whether the behaviour survived is
// read from its managed instance (captured before the call), never from the behaviour itself.
bool IsBound(MonoObject* instance, const Object* behaviour)
{
    return instance && GetCachedPtrFromScriptingWrapper(instance) == behaviour;
}

void Warn(const std::string& message, int32_t instanceID)
{
    ReportLogMessage(message.c_str(), 0, "", __LINE__, LogModeWarning, instanceID, 0);
}

// Binding may run on the loading thread, which loads a script asset it meets the same way.
MonoScript* ResolveScriptThreadSafe(int32_t instanceID)
{
    Object* object = instanceID != 0 ? InstanceIDToObjectThreadSafe(instanceID) : nullptr;
    return object && object->IsDerivedFrom(ClassID_MonoScript) ? static_cast<MonoScript*>(object) : nullptr;
}
} // namespace

void SetMonoBehaviourFieldTransfer(const MonoBehaviourFieldTransfer& functions)
{
    g_FieldTransfer = functions;
}

const MonoBehaviourFieldTransfer& GetMonoBehaviourFieldTransfer()
{
    return g_FieldTransfer;
}

MonoBehaviour::MonoBehaviour(MemoryLabel label)
    : Behaviour(label), m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this),
      m_RenderObjectNode(this)
{
}

namespace
{
MonoBehaviourGUIHooks g_GUIHooks;
}

void SetMonoBehaviourGUIHooks(const MonoBehaviourGUIHooks& hooks)
{
    g_GUIHooks = hooks;
}

const MonoBehaviourGUIHooks& GetMonoBehaviourGUIHooks()
{
    return g_GUIHooks;
}

MonoBehaviour::~MonoBehaviour()
{
    // The filter goes first: releasing its unit waits for the mixer's block in progress, after
    // which nothing on the mixer thread reads this behaviour's instance or methods.
    if (m_AudioCustomFilter)
        if (IAudio* audio = GetAudioModule())
            audio->DestroyAudioCustomFilter(m_AudioCustomFilter);
    m_AudioCustomFilter = nullptr;
    LockObjectRegistry();
    ReleaseScriptInstance();
    UnlockObjectRegistry();
    // The instance ID is gone by now: pending continuations cannot be cancelled by owner, but
    // they are dropped with their owner when they come due, and every record lets go of us.
    while (Coroutine* coroutine = m_ActiveCoroutines.front())
        StopOneCoroutine(coroutine);
    DetachListNodes();
    if (m_GUIClient && g_GUIHooks.destroy)
        g_GUIHooks.destroy(m_GUIClient);
}

// Transfers ---------------------------------------------------------------------------------

namespace
{
template <class Transfer>
void CallFieldTransfer(void (*function)(MonoBehaviour&, Transfer&), MonoBehaviour& behaviour,
                       Transfer& transfer)
{
    if (function)
        function(behaviour, transfer);
}
} // namespace

void MonoBehaviour::TransferManagedFields(BinaryWriteTransfer& transfer)
{
    CallFieldTransfer(g_FieldTransfer.write, *this, transfer);
}

void MonoBehaviour::TransferManagedFields(BinaryReadTransfer& transfer)
{
    CallFieldTransfer(g_FieldTransfer.read, *this, transfer);
}

void MonoBehaviour::TransferManagedFields(RemapPPtrTransfer& transfer)
{
    CallFieldTransfer(g_FieldTransfer.remap, *this, transfer);
}

void MonoBehaviour::TransferManagedFields(TypeTreeTransfer& transfer)
{
    CallFieldTransfer(g_FieldTransfer.typeTree, *this, transfer);
}

// Queries -----------------------------------------------------------------------------------

bool MonoBehaviour::IsInstanceAlive() const
{
    MonoObject* instance = GetInstance();
    return instance && GetCachedPtrFromScriptingWrapper(instance) == this;
}

MonoScript* MonoBehaviour::GetScript() const
{
    return ResolveScriptThreadSafe(m_Script.GetInstanceID());
}

std::string MonoBehaviour::GetScriptClassName() const
{
    if (MonoScript* script = GetScript())
        return script->GetScriptClassName();
    if (MonoClass* klass = GetScriptingClass())
        return mono_class_get_name(klass);
    return std::string();
}

std::string MonoBehaviour::GetScriptFullClassName() const
{
    if (MonoScript* script = GetScript())
        return script->GetScriptFullClassName();
    MonoClass* klass = GetScriptingClass();
    if (!klass)
        return std::string();
    const std::string nameSpace = mono_class_get_namespace(klass);
    return nameSpace.empty() ? mono_class_get_name(klass) : nameSpace + "." + mono_class_get_name(klass);
}

ScriptingMethod* MonoBehaviour::FindMethod(const char* name) const
{
    if (!GetInstance() || !m_ScriptCache)
        return nullptr;
    return m_ScriptCache->FindMethod(name);
}

ScriptingMethod* MonoBehaviour::GetMethod(int32_t slot) const
{
    if (!m_Methods || slot < 0 || size_t(slot) >= m_Methods->size())
        return nullptr;
    return (*m_Methods)[size_t(slot)];
}

bool MonoBehaviour::HandlesMessage(const char* name) const
{
    MessageHandler* messages = GetMessageHandlerPtr();
    const int32_t id = messages ? messages->MessageNameToID(name) : -1;
    return id >= 0 && GetMethod(kScriptMessageCount + id);
}

uint32_t MonoBehaviour::GetSupportedMessages() const
{
    if (!GetInstance())
        return 0;
    uint32_t mask = 0;
    if (HandlesMessage("OnCollisionStay"))
        mask |= kScriptHandlesCollisionStay;
    if (HandlesMessage("OnCollisionEnter") || HandlesMessage("OnCollisionExit"))
        mask |= kScriptHandlesCollisionEnterExit;
    if (HandlesMessage("OnWillRenderObject"))
        mask |= kScriptHandlesWillRenderObject;
    if (HandlesMessage("OnAnimatorMove"))
        mask |= kScriptHandlesAnimatorMove;
    if (HandlesMessage("OnAnimatorIK"))
        mask |= kScriptHandlesAnimatorIK;
    if (HandlesMessage("OnCollisionEnter2D") || HandlesMessage("OnCollisionExit2D") ||
        HandlesMessage("OnCollisionStay2D"))
        mask |= kScriptHandlesCollision2D;
    return mask;
}

bool MonoBehaviour::IsGameObjectActive() const
{
    GameObject* gameObject = GetGameObject();
    return gameObject && gameObject->IsActiveInHierarchy();
}

const char* MonoBehaviour::GetName() const
{
    if (GetGameObject())
        return Super::GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (GetGameObject())
        Super::SetName(name);
    else
        m_Name = name ? name : "";
}

// Binding -----------------------------------------------------------------------------------

void MonoBehaviour::SetScript(int32_t scriptInstanceID, MonoObject* existing)
{
    if (scriptInstanceID == m_Script.GetInstanceID())
    {
        CheckScriptMissing();
        return;
    }
    m_Script.SetInstanceID(scriptInstanceID);
    MonoScript* script = ResolveScriptThreadSafe(scriptInstanceID);
    ChangeScript(script ? script->GetScriptingClass() : nullptr, existing);
}

void MonoBehaviour::ChangeScript(MonoClass* klass, MonoObject* existing)
{
    const bool wasListed = IsInUpdateLists();
    if (wasListed)
        RemoveFromManager();
    RebuildInstance(klass, existing);
    if (wasListed)
        AddToManager();
}

void MonoBehaviour::ReleaseScriptInstance()
{
    if (MonoObject* instance = GetInstance())
    {
        SetInstanceIDOnScriptingWrapper(instance, 0);
        SetCachedPtrOnScriptingWrapper(instance, nullptr);
        SetCachedScriptingObject(nullptr);
    }
    m_Methods = nullptr;
    if (m_ScriptCache)
        m_ScriptCache->Release();
    m_ScriptCache = nullptr;
}

void MonoBehaviour::BuildScriptCache(MonoClass* klass)
{
    if (MonoScript* script = GetScript())
        klass = script->GetScriptingClass();
    m_ScriptCache = BuildMonoScriptCache(klass, this);
    m_ScriptCache->AddRef();
}

void MonoBehaviour::RebuildInstance(MonoClass* klass, MonoObject* existing)
{
    ReleaseScriptInstance();
    BuildScriptCache(klass);
    const int32_t kind = m_ScriptCache->scriptKind;
    if (!IsValidScriptKind(kind))
    {
        if (IsSimulationRunning())
            Warn(GetScriptClassErrorText(kind, GetScriptFullClassName()), GetInstanceID());
        return;
    }
    if (existing)
    {
        AttachScriptingWrapper(existing, this);
        m_Methods = &m_ScriptCache->methods;
        return;
    }
    MonoObject* instance = NewScriptingObject(m_ScriptCache->klass);
    if (!instance)
    {
        if (IsSimulationRunning())
            Warn(FormatString("The script behaviour '%s' could not be instantiated!",
                              GetScriptFullClassName().c_str()),
                 GetInstanceID());
        return;
    }
    AttachScriptingWrapper(instance, this);
    m_Methods = &m_ScriptCache->methods;
    MonoObject* exception = nullptr;
    RunDefaultConstructor(instance, &exception);
    if (exception)
        LogScriptingException(exception, GetInstanceIDFromScriptingWrapper(instance), "");
}

MonoClass* MonoBehaviour::CheckScriptMissing()
{
    MonoClass* klass = GetScriptingClass();
    if (!klass && IsSimulationRunning())
        Warn("The referenced script on this Behaviour is missing!", GetInstanceID());
    return klass;
}

void MonoBehaviour::SetScriptingClass(MonoClass* klass, MonoObject* existing)
{
    if (!klass)
    {
        CheckScriptMissing();
        return;
    }
    MonoManager* manager = GetMonoManagerIfExists();
    MonoScript* script = manager ? manager->FindRuntimeScript(klass) : nullptr;
    if (script)
    {
        const char* name = mono_class_get_name(klass);
        if (!script->GetScriptingClass())
            ErrorStringObject(
                FormatString("Instance of %s couldn't be created. All script needs to successfully "
                             "compile first!",
                             name)
                    .c_str(),
                0);
        else if (!IsValidScriptKind(script->GetScriptKind()))
            ErrorStringObject(
                FormatString("Instance of %s couldn't be created. The the script class needs to "
                             "derive from ScriptableObject.",
                             name)
                    .c_str(),
                0);
        else
        {
            SetScript(script->GetInstanceID(), existing);
            return;
        }
    }
    ChangeScript(klass, existing);
}

void MonoBehaviour::CopyScriptFrom(MonoBehaviour& other)
{
    if (MonoScript* script = other.GetScript())
        SetScript(script->GetInstanceID());
    else
        SetScriptingClass(other.GetScriptingClass());
}

// Managers ----------------------------------------------------------------------------------

void MonoBehaviour::CallStartAndMainCallback(Object* owner, void*)
{
    if (owner && owner->IsDerivedFrom(ClassID_MonoBehaviour))
        static_cast<MonoBehaviour*>(owner)->CallStartAndMain();
}

void MonoBehaviour::AddToManagerLists()
{
    MonoScript* script = GetScript();
    const int32_t order = script ? script->GetExecutionOrder() : 0;
    if (GetMethod(kScriptUpdate))
        if (BehaviourManager* manager = GetBehaviourManagerPtr())
            manager->AddBehaviour(m_UpdateNode, order);
    if (GetMethod(kScriptFixedUpdate))
        if (FixedBehaviourManager* manager = GetFixedBehaviourManagerPtr())
            manager->AddBehaviour(m_FixedUpdateNode, order);
    if (GetMethod(kScriptLateUpdate))
        if (LateBehaviourManager* manager = GetLateBehaviourManagerPtr())
            manager->AddBehaviour(m_LateUpdateNode, order);
    if (GetMethod(kScriptOnGUI) && g_GUIHooks.join)
        m_GUIClient = g_GUIHooks.join(*this, m_GUIClient);
    if (GetMethod(kScriptRenderObject))
        if (CameraManager* cameras = GetCameraManagerPtr())
            cameras->AddRenderObjectBehaviour(m_RenderObjectNode);
}

ObjectGUIState* MonoBehaviour::GetObjectGUIState()
{
    if (!m_GUIClient && g_GUIHooks.make)
        m_GUIClient = g_GUIHooks.make(*this);
    return m_GUIClient && g_GUIHooks.objectState ? g_GUIHooks.objectState(m_GUIClient) : nullptr;
}

bool MonoBehaviour::DoGUI(int first, int second)
{
    return g_GUIHooks.doGUI && g_GUIHooks.doGUI(*this, first, second);
}

void MonoBehaviour::DetachListNodes()
{
    m_UpdateNode.Unlink();
    m_FixedUpdateNode.Unlink();
    m_LateUpdateNode.Unlink();
    m_RenderObjectNode.Unlink();
    if (m_GUIClient && g_GUIHooks.leave)
        g_GUIHooks.leave(m_GUIClient);
}

void MonoBehaviour::AddToManager()
{
    MonoObject* const instance = GetInstance();
    if (!instance)
        return;
    if (GetMethod(kScriptStart) || GetMethod(kScriptMain))
        if (DelayedCallManager* calls = GetDelayedCallManager())
            calls->QueueDelayedCall(&CallStartAndMainCallback, PPtr<Object>(this), kStartCallDelay, nullptr,
                                    0.0f, nullptr, kStartCallModes);
    AddToManagerLists();
    if (!m_DidAwake)
    {
        CallAwake();
        if (!IsBound(instance, this) || !GetEnabled())
            return;
    }
    if (ScriptingMethod* onEnable = GetMethod(kScriptOnEnable))
        if (IsGameObjectActive())
        {
            CallMethodLogged(onEnable);
            if (!IsBound(instance, this) || !GetEnabled())
                return;
        }
    if (GetAudioCustomFilter())
        SetAudioCustomFilterBypass(false);
    EnableFilters();
}

namespace
{
// Whether the method or its class carries the attribute (a class the engine assembly may lack).
bool HasImageEffectAttribute(ScriptingMethod& method, MonoClass* attribute)
{
    if (!attribute)
        return false;
    bool found = false;
    if (MonoCustomAttrInfo* info = mono_custom_attrs_from_method(method.monoMethod))
    {
        found = mono_custom_attrs_has_attr(info, attribute);
        mono_custom_attrs_free(info);
    }
    if (!found)
        if (MonoCustomAttrInfo* info = mono_custom_attrs_from_class(mono_method_get_class(method.monoMethod)))
        {
            found = mono_custom_attrs_has_attr(info, attribute);
            mono_custom_attrs_free(info);
        }
    return found;
}

// The camera beside the behaviour, whose chain its "OnRenderImage" joins; none while there is
// no camera manager.
Camera* CameraBeside(MonoBehaviour& behaviour)
{
    Vantu::GameObject* go = GetCameraManagerPtr() ? behaviour.GetGameObject() : nullptr;
    return go ? static_cast<Camera*>(go->QueryComponentDerivedFrom(ClassID_Camera)) : nullptr;
}

void CallScriptRenderObject(Behaviour& behaviour, BehaviourList& list)
{
    MonoBehaviour& script = static_cast<MonoBehaviour&>(behaviour);
    list.PushBack(script.GetRenderObjectNode());
    script.CallRenderObject();
}

void CallScriptImageFilter(Object& owner, RenderTexture* source, RenderTexture* destination)
{
    if (owner.IsDerivedFrom(ClassID_MonoBehaviour))
        static_cast<MonoBehaviour&>(owner).CallOnRenderImage(source, destination);
}
} // namespace

void MonoBehaviour::EnableFilters()
{
    ScriptingMethod* renderImage = GetMethod(kScriptRenderImage);
    Camera* camera = renderImage ? CameraBeside(*this) : nullptr;
    if (!camera)
        return;
    MonoManager* manager = GetMonoManager();
    const bool toLDR = manager && HasImageEffectAttribute(
                                      *renderImage, manager->GetCommonClasses().imageEffectTransformsToLDR);
    const bool opaque =
        manager && HasImageEffectAttribute(*renderImage, manager->GetCommonClasses().imageEffectOpaque);
    GetCameraImageFilters(*camera).AttachImageFilter(
        {GetInstanceID(), &CallScriptImageFilter, toLDR, opaque});
}

void MonoBehaviour::CallOnRenderImage(Object* source, Object* destination)
{
    MonoObject* const instance = GetInstance();
    if (!instance)
        return;
    CallStartAndMain();
    ScriptingMethod* method = IsBound(instance, this) ? GetMethod(kScriptRenderImage) : nullptr;
    if (!method)
        return;
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.logContext = GetInstanceID();
    invocation.AddObject(GetScriptingWrapper(source));
    invocation.AddObject(GetScriptingWrapper(destination));
    MonoObject* exception = nullptr;
    invocation.Invoke(&exception);
}

void MonoBehaviour::RemoveFromManager()
{
    MonoObject* const instance = GetInstance();
    DetachListNodes();
    if (!instance)
        return;
    if (GetMethod(kScriptRenderImage))
        if (Camera* camera = CameraBeside(*this))
            GetCameraImageFilters(*camera).DetachImageFilter(
                {GetInstanceID(), &CallScriptImageFilter, false, false});
    if (IsBound(instance, this) && m_DidAwake)
        if (ScriptingMethod* onDisable = GetMethod(kScriptOnDisable))
            CallMethodLogged(onDisable);
    if (IsBound(instance, this) && m_DidAwake)
        if (ScriptingMethod* onDisableInternal = GetMethod(kScriptOnDisableInternal))
            CallMethodLogged(onDisableInternal);
    if (IsBound(instance, this) && (GetMethod(kScriptStart) || GetMethod(kScriptMain)))
        if (DelayedCallManager* calls = GetDelayedCallManager())
            calls->CancelDelayedCalls(PPtr<Object>(this), &CallStartAndMainCallback, nullptr, nullptr);
    if (IsBound(instance, this) && GetAudioCustomFilter())
        SetAudioCustomFilterBypass(true);
}

Platform::AudioKit::DSP* MonoBehaviour::GetAudioCustomFilter()
{
    IAudio* audio = GetAudioModule();
    if (!audio)
        return nullptr;
    if (!m_AudioCustomFilter)
    {
        if (!m_Methods || !GetMethod(kScriptAudioFilterRead) || !IsGameObjectActive())
            return nullptr;
        m_AudioCustomFilter = audio->CreateAudioCustomFilter(*this);
        if (!m_AudioCustomFilter)
            return nullptr;
    }
    return audio->GetCustomFilterUnit(m_AudioCustomFilter);
}

Platform::AudioKit::DSP* MonoBehaviour::GetAudioCustomFilterDSP() const
{
    IAudio* audio = GetAudioModule();
    return audio && m_AudioCustomFilter ? audio->GetCustomFilterUnitIfExists(m_AudioCustomFilter) : nullptr;
}

void MonoBehaviour::SetAudioCustomFilterBypass(bool bypass)
{
    if (IAudio* audio = GetAudioModule())
        if (Platform::AudioKit::DSP* unit = GetAudioCustomFilterDSP())
            audio->SetUnitBypass(unit, bypass);
}

void MonoBehaviour::CallAwake()
{
    m_DidAwake = 1;
    if (ScriptingMethod* awake = GetMethod(kScriptAwake))
        if (!CallMethodLogged(awake))
            SetEnabled(false);
}

void MonoBehaviour::Deactivate(int32_t deactivationMode)
{
    if (deactivationMode != 1)
        StopAllCoroutines();
    Super::Deactivate(deactivationMode);
}

// Object model ------------------------------------------------------------------------------

void MonoBehaviour::AwakeAfterLoad(int32_t awakeMode)
{
    MonoObject* const instance = GetInstance();
    const int32_t instanceID = GetInstanceID();
    if (GameObject* gameObject = GetGameObject())
        gameObject->UpdateSupportedMessages();
    if (instance)
    {
        const bool active = IsGameObjectActive();
        if ((awakeMode & kAwakeDidApplyAnimationProperties) && active)
            if (ScriptingMethod* method = GetMethod(kScriptDidApplyAnimationProperties))
            {
                CallMethodLogged(method);
                if (!IsBound(instance, this))
                    return;
            }
        if (!(GetEnabled() && active) && !m_DidAwake && (active || IsAssetScriptKind(GetScriptKind())))
        {
            CallAwake();
            if (!IsBound(instance, this))
                return;
            if (IsAssetScriptKind(GetScriptKind()))
                if (ScriptingMethod* onEnable = GetMethod(kScriptOnEnable))
                {
                    CallMethodLogged(onEnable);
                    if (!IsBound(instance, this))
                        return;
                }
        }
    }
    // A script that destroyed its own object has nothing left to awake.
    if (Object::IDToPointer(instanceID) == this)
        Super::AwakeAfterLoad(awakeMode);
}

void MonoBehaviour::Reset()
{
    Super::Reset();
    if (GetInstance() && !IsSimulationRunning())
        CallMethodByName("Reset");
}

void MonoBehaviour::WillDestroyComponent()
{
    MonoObject* const instance = GetInstance();
    if (m_IsDestroying)
    {
        ErrorStringObject("DestroyImmediate should not be called on the same game object when destroying a "
                          "MonoBehaviour",
                          GetInstanceID());
        return;
    }
    m_IsDestroying = 1;
    if (!instance || !m_DidAwake)
        return;
    if (IsAssetScriptKind(GetScriptKind()))
    {
        if (ScriptingMethod* onDisable = GetMethod(kScriptOnDisable))
            CallMethodLogged(onDisable);
        if (IsBound(instance, this))
            if (ScriptingMethod* onDisableInternal = GetMethod(kScriptOnDisableInternal))
                CallMethodLogged(onDisableInternal);
    }
    if (IsBound(instance, this))
        if (ScriptingMethod* onDestroy = GetMethod(kScriptOnDestroy))
            CallMethodLogged(onDestroy);
}

bool MonoBehaviour::WillUnloadScriptAsset()
{
    MonoObject* const instance = GetInstance();
    if (m_Script.IsNull() || !instance)
        return true;
    if (IsAssetScriptKind(GetScriptKind()))
    {
        if (ScriptingMethod* onDisable = GetMethod(kScriptOnDisable))
            CallMethodLogged(onDisable);
        if (IsBound(instance, this))
            if (ScriptingMethod* onDisableInternal = GetMethod(kScriptOnDisableInternal))
                CallMethodLogged(onDisableInternal);
    }
    return IsBound(instance, this);
}

// Registration ------------------------------------------------------------------------------

namespace
{
void RegisterMonoBehaviourClass()
{
    RegisterObjectClass<MonoBehaviour>();
    RegisterObjectTransfers<MonoBehaviour>();
}

// The skin's and its settings' fields that are read through properties are stored with an "m_"
// prefix, since the properties carry the plain names; skins written with the plain names load
// all the same, and so do custom styles stored under their older name.
const char* const kSkinFieldRenames[][3] = {
    {"GUISkin", "customStyles", "m_CustomStyles"},
    {"GUISkin", "skinFont", "m_SkinFont"},
    {"GUISkin", "boxStyle", "m_BoxStyle"},
    {"GUISkin", "buttonStyle", "m_ButtonStyle"},
    {"GUISkin", "toggleStyle", "m_ToggleStyle"},
    {"GUISkin", "labelStyle", "m_LabelStyle"},
    {"GUISkin", "textFieldStyle", "m_TextFieldStyle"},
    {"GUISkin", "textAreaStyle", "m_TextAreaStyle"},
    {"GUISkin", "windowStyle", "m_WindowStyle"},
    {"GUISkin", "hSliderStyle", "m_HSliderStyle"},
    {"GUISkin", "hSliderThumbStyle", "m_HSliderThumbStyle"},
    {"GUISkin", "vSliderStyle", "m_VSliderStyle"},
    {"GUISkin", "vSliderThumbStyle", "m_VSliderThumbStyle"},
    {"GUISkin", "hScrollbarStyle", "m_HScrollbarStyle"},
    {"GUISkin", "hScrollbarThumbStyle", "m_HScrollbarThumbStyle"},
    {"GUISkin", "hScrollbarLeftStyle", "m_HScrollbarLeftStyle"},
    {"GUISkin", "hScrollbarRightStyle", "m_HScrollbarRightStyle"},
    {"GUISkin", "vScrollbarStyle", "m_VScrollbarStyle"},
    {"GUISkin", "vScrollbarThumbStyle", "m_VScrollbarThumbStyle"},
    {"GUISkin", "vScrollbarUpStyle", "m_VScrollbarUpStyle"},
    {"GUISkin", "vScrollbarDownStyle", "m_VScrollbarDownStyle"},
    {"GUISkin", "scrollViewStyle", "m_ScrollViewStyle"},
    {"GUISkin", "skinSettings", "m_SkinSettings"},
    {"GUISettings", "caretColor", "m_CaretColor"},
    {"GUISettings", "caretFlashSpeed", "m_CaretFlashSpeed"},
    {"GUISettings", "selectionTint", "m_SelectionTint"},
};

void InitializeMonoBehaviourClass()
{
    RegisterAllMessagesCallback(ClassID_MonoBehaviour, &MonoBehaviour::HandleNotifyMessage,
                                &MonoBehaviour::CanHandleNotifyMessage);
    for (const auto& rename : kSkinFieldRenames)
        RegisterFieldRename(rename[0], rename[1], rename[2]);
    RegisterFieldRename("MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    // Animation curves switch script components on and off through this binding.
    InitializeMonoBehaviourAnimationBindingInterface();
    SetRenderObjectCall(&CallScriptRenderObject);
}

void CleanupMonoBehaviourClass()
{
    CleanupMonoBehaviourAnimationBindingInterface();
    SetRenderObjectCall(nullptr);
}
} // namespace

MonoArray* GetRequiredComponentTypes(MonoClass* klass)
{
    MonoManager* manager = GetMonoManagerIfExists();
    ScriptingMethod* method =
        manager ? manager->GetCommonClasses().attributeHelperEngine_GetRequiredComponents : nullptr;
    if (!klass || !method)
        return nullptr;
    void* arguments[1] = {mono_type_get_object(mono_domain_get(), mono_class_get_type(klass))};
    return reinterpret_cast<MonoArray*>(InvokeScriptingMethodLogged(method->monoMethod, arguments));
}

MonoArray* GetRequiredComponentTypes(MonoBehaviour& behaviour)
{
    return GetRequiredComponentTypes(behaviour.GetScriptingClass());
}

void RegisterClass_MonoBehaviour()
{
    RegisterClassCallbacks(ClassID_MonoBehaviour, &RegisterMonoBehaviourClass, &InitializeMonoBehaviourClass,
                           nullptr, &CleanupMonoBehaviourClass);
}
