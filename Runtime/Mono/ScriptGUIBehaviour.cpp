/*
 * Connects script behaviours that have an OnGUI method to the immediate-mode GUI. Each behaviour
 * has a native client, passed through a table of hooks as an untyped pointer, which joins and
 * leaves the GUI manager's list and forwards events to the behaviour. DoMonoBehaviourGUI does the
 * actual work: it brackets OnGUI with managed begin and end calls and sends a failure to
 * HandleGUIException. Window functions and the authorization dialog come in through hooks of their
 * own. The managed methods are cached for as long as the script manager stays the same.
 */
#include "Runtime/Mono/ScriptGUIBehaviour.h"

#include "Runtime/Core/Utilities/UserAuthorizationManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Player/Startup/PlayerModuleHooks.h"

namespace
{
class ScriptGUIBehaviour : public GUIBehaviour
{
  public:
    explicit ScriptGUIBehaviour(MonoBehaviour* behaviour) : m_Behaviour(behaviour) {}
    bool DoGUI(int layoutMode, int skinMode) override
    {
        return m_Behaviour && m_Behaviour->DoGUI(layoutMode, skinMode);
    }
    bool GetUseGUILayout() const override { return m_Behaviour && m_Behaviour->GetUseGUILayout(); }
    // The behaviour's object GUI state, which its GUI call writes (the dialog stand-in's too).
    ObjectGUIState& GetBehaviourGUIState() override
    {
        ObjectGUIState* state = m_Behaviour ? m_Behaviour->GetObjectGUIState() : nullptr;
        return state ? *state : OwnState();
    }
    // The qualified call bypasses the override above, which itself calls OwnState and would
    // recurse without end when there is no behaviour.
    ObjectGUIState& OwnState() { return GUIBehaviour::GetBehaviourGUIState(); }
    void SetBehaviour(MonoBehaviour* behaviour) { m_Behaviour = behaviour; }
    MonoBehaviour* GetBehaviour() const { return m_Behaviour; }

  private:
    MonoBehaviour* m_Behaviour;
};

// The managed entry points, looked up once per runtime.
struct GUIEntryPoints
{
    MonoMethod* beginGUI = nullptr;
    MonoMethod* endGUI = nullptr;
    MonoMethod* endGUIFromException = nullptr;
    MonoMethod* callWindowDelegate = nullptr;
    MonoMethod* makeMasterEventCurrent = nullptr;
    MonoManager* lookedUpFor = nullptr;
};
GUIEntryPoints g_Entry;

const GUIEntryPoints& Entry()
{
    MonoManager* manager = GetMonoManagerIfExists();
    // The cache is keyed by the manager's address. A different manager, or none, first empties
    // every entry, so methods of an earlier runtime are not invoked. Null results are kept as well
    // and not looked up again for the same manager.
    if (manager != g_Entry.lookedUpFor)
    {
        g_Entry = GUIEntryPoints();
        g_Entry.lookedUpFor = manager;
        if (manager)
        {
            g_Entry.beginGUI = FindEngineMethod("GUIUtility", "BeginGUI");
            g_Entry.endGUI = FindEngineMethod("GUIUtility", "EndGUI");
            g_Entry.endGUIFromException = FindEngineMethod("GUIUtility", "EndGUIFromException");
            g_Entry.callWindowDelegate = FindEngineMethod("GUI", "CallWindowDelegate");
            g_Entry.makeMasterEventCurrent = FindEngineMethod("Event", "Internal_MakeMasterEventCurrent");
        }
    }
    return g_Entry;
}

// The exception goes to "EndGUIFromException"; logged unless that takes it. True when taken.
bool HandleGUIException(MonoObject* exception, int32_t contextInstanceID)
{
    bool taken = false;
    if (MonoMethod* method = Entry().endGUIFromException)
    {
        void* arguments[1] = {exception};
        MonoObject* inner = nullptr;
        MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &inner);
        // The order of the tests matters, since a null result must not be unboxed. If the helper
        // itself throws, its exception is dropped and the original one is logged below.
        taken = !inner && result && *static_cast<MonoBoolean*>(mono_object_unbox(result)) != 0;
    }
    if (!taken)
        LogScriptingException(exception, contextInstanceID, "");
    return taken;
}

void* MakeGUI(MonoBehaviour& behaviour)
{
    return new ScriptGUIBehaviour(&behaviour);
}

ObjectGUIState* ObjectStateOf(void* client)
{
    return &static_cast<ScriptGUIBehaviour*>(client)->OwnState();
}

bool BehaviourGUI(MonoBehaviour& behaviour, int first, int second)
{
    if (!behaviour.GetInstance() || !behaviour.GetMethod(kScriptOnGUI))
        return false;
    // Taken before the first-call step, which may destroy the behaviour; the state is the
    // client's and outlives it until the dispatch ends.
    ObjectGUIState* state = behaviour.GetObjectGUIState();
    return state && DoMonoBehaviourGUI(behaviour, *state, first, second);
}

void* JoinGUI(MonoBehaviour& behaviour, void* client)
{
    ScriptGUIBehaviour* gui = static_cast<ScriptGUIBehaviour*>(client);
    // A null client means the first join. The caller has to keep the returned pointer, as leaving
    // and destroying need it; without a GUI manager the client is still made but joins no list.
    if (!gui)
        gui = static_cast<ScriptGUIBehaviour*>(MakeGUI(behaviour));
    if (GUIManager* manager = GetGUIManagerPtr())
        manager->AddGUIBehaviour(*gui);
    return gui;
}

void LeaveGUI(void* client)
{
    // Only unlinks the client. It stays allocated and can be passed to JoinGUI again.
    static_cast<ScriptGUIBehaviour*>(client)->GetGUINode().RemoveFromList();
}

ScriptGUIBehaviour g_Dialog(nullptr);

// The script behaviour is going away: neither its own GUI client nor the dialog stand-in may
// reach it any more, though a running dispatch may still hold the client.
void DestroyGUI(void* client)
{
    ScriptGUIBehaviour* gui = static_cast<ScriptGUIBehaviour*>(client);
    // Compared before the client's own pointer is cleared, because afterwards the two could no
    // longer be matched.
    if (g_Dialog.GetBehaviour() == gui->GetBehaviour())
        g_Dialog.SetBehaviour(nullptr);
    gui->SetBehaviour(nullptr);
    // Disposal goes through the GUI manager and not a plain delete here, since a dispatch may
    // still be using the client.
    GUIManager::DestroyGUIBehaviour(gui);
}

GUIBehaviour* AuthorizationDialog()
{
    Vantu::Component* dialog = GetUserAuthorizationManager().GetAuthorizationDialog();
    // The class check is what makes the static_cast below valid. The one static client is then
    // pointed at whichever dialog is current.
    if (!dialog || !dialog->IsDerivedFrom(ClassID_MonoBehaviour))
        return nullptr;
    g_Dialog.SetBehaviour(static_cast<MonoBehaviour*>(dialog));
    return &g_Dialog;
}

void CallWindowFunction(GUIWindow& window, GUIState& state)
{
    MonoMethod* method = Entry().callWindowDelegate;
    // Managed code may run only on a thread attached to the runtime; elsewhere the window function
    // is skipped.
    if (!method || !IsCurrentThreadAttachedToRuntime())
        return;
    int32_t id = window.id;
    int32_t forceRect = window.forceRect ? 1 : 0;
    float width = window.rect.width, height = window.rect.height;
    // Mono takes value types by address and objects as the pointer itself, hence the local copies
    // of the ID, flag and sizes. The order has to match the parameters of CallWindowDelegate.
    void* arguments[7] = {ScriptingGCHandleGetTarget(window.function),
                          &id,
                          ScriptingGCHandleGetTarget(window.skin),
                          &forceRect,
                          &width,
                          &height,
                          ScriptingGCHandleGetTarget(window.style)};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, nullptr, arguments, &exception);
    // No behaviour is known at this point, so the context ID is 0.
    if (exception)
        HandleGUIException(exception, 0);
}

void MakeMasterEventCurrent()
{
    if (MonoMethod* method = Entry().makeMasterEventCurrent)
        if (IsCurrentThreadAttachedToRuntime())
        {
            MonoObject* exception = nullptr;
            // The exception is caught in a local and ignored, so a failing managed call does not
            // disturb the native caller.
            mono_runtime_invoke(method, nullptr, nullptr, &exception);
        }
}

void CreateGUIManagerHook()
{
    CreateGUIManager();
}

void SetDefaultFontHook()
{
    GUIStyle::SetDefaultFont(nullptr);
}
} // namespace

bool DoMonoBehaviourGUI(MonoBehaviour& behaviour, ObjectGUIState& controlState, int layoutMode, int skinMode)
{
    // Instance and method are fetched before CallStartAndMain, because the behaviour may be gone
    // when it returns and could not be asked any more.
    MonoObject* instance = behaviour.GetInstance();
    ScriptingMethod* onGUI = behaviour.GetMethod(kScriptOnGUI);
    if (!instance || !onGUI)
        return false;
    behaviour.CallStartAndMain();
    // Main or Start may have destroyed the behaviour: ask the instance before touching it.
    if (GetCachedPtrFromScriptingWrapper(instance) != &behaviour)
        return false;
    GUIState& state = GetGUIState();
    InputEvent& event = *state.currentEvent;
    // Opens the clip stack's frame and then the behaviour's GUI. Each exit below has to close
    // both, so a new early return from here on must do the same.
    state.clipStack.BeginFrame(event);
    state.BeginBehaviourGUI(controlState);
    const GUIEntryPoints& entry = Entry();
    // Copies serve two needs: Mono wants the addresses of the values, and the ID must still be at
    // hand for logging if OnGUI destroys the behaviour.
    int32_t skin = skinMode, id = behaviour.GetInstanceID(), layout = layoutMode;
    MonoObject* exception = nullptr;
    if (entry.beginGUI)
    {
        void* arguments[3] = {&skin, &id, &layout};
        mono_runtime_invoke(entry.beginGUI, nullptr, arguments, &exception);
        // Logged; the script's OnGUI still gets the event.
        if (exception)
            LogScriptingException(exception, id, "");
        // Cleared so that a failure in BeginGUI is not taken for one in OnGUI by the tests below.
        exception = nullptr;
    }
    // OnGUI may destroy this very behaviour: from here on only its ID and the control state
    // (kept until the dispatch ends) are used.
    InvokeScriptingMethod(onGUI, instance, nullptr, &exception);
    // Skipped when OnGUI threw, as HandleGUIException then calls EndGUIFromException in its place.
    // An exception from EndGUI itself takes that same path.
    if (!exception && entry.endGUI)
    {
        void* arguments[1] = {&layout};
        mono_runtime_invoke(entry.endGUI, nullptr, arguments, &exception);
    }
    if (exception)
    {
        const bool taken = HandleGUIException(exception, id);
        // Reset stands in for EndFrame here, because a script that threw may have left clips
        // pushed without their matching pops.
        state.clipStack.Reset(*state.currentEvent);
        state.EndBehaviourGUI();
        // A GUI that failed used nothing, whatever it marked before it threw; the GUI's own exit
        // leaves the event as the script left it.
        return taken && state.currentEvent->type == kInputEventUsed;
    }
    state.EndBehaviourGUI();
    state.clipStack.EndFrame(*state.currentEvent);
    // The event is read again through the state and counts as used whoever marked it, be it
    // BeginGUI, OnGUI or EndGUI.
    return state.currentEvent->type == kInputEventUsed;
}

MonoBehaviourGUIHooks GetScriptGUIHooks()
{
    MonoBehaviourGUIHooks hooks;
    hooks.join = &JoinGUI;
    hooks.leave = &LeaveGUI;
    hooks.destroy = &DestroyGUI;
    hooks.make = &MakeGUI;
    hooks.objectState = &ObjectStateOf;
    hooks.doGUI = &BehaviourGUI;
    return hooks;
}

void InstallScriptGUIHooks()
{
    SetMonoBehaviourGUIHooks(GetScriptGUIHooks());
    GUIManager::SetAuthorizationDialogGetter(&AuthorizationDialog);
    GUIWindowScripting windows;
    windows.callWindowFunction = &CallWindowFunction;
    // Lets the window code free the GC handles that CallWindowFunction resolves for the function,
    // skin and style.
    windows.releaseHandle = &ScriptingGCHandleFree;
    SetGUIWindowScripting(windows);
    SetGUIMakeMasterEventCurrent(&MakeMasterEventCurrent);
}

void RegisterIMGUIModule()
{
    InstallScriptGUIHooks();
    // Fills in just the three GUI entries of the shared hook table and leaves the others as they
    // are.
    PlayerModuleHooks& hooks = GetPlayerModuleHooks();
    hooks.createGUIManager = &CreateGUIManagerHook;
    hooks.destroyGUIManager = &DestroyGUIManager;
    hooks.setDefaultFont = &SetDefaultFontHook;
}
