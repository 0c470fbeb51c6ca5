#include "ManagedHost/ManagedTestGUI.h"

#include <string>

#include <mono/metadata/loader.h>

#include "Runtime/IMGUI/GUIState.h"

namespace
{
// The control state of the test code's passes, as a behaviour with OnGUI has its own.
ObjectGUIState g_TestControlState;

MonoBoolean TestPlatform_BeginGUIPass()
{
    GUIState* state = GetGUIStatePtr();
    if (!state)
        return 0;
    state->BeginBehaviourGUI(g_TestControlState);
    // The clip frame of a pass, for the current event, as the GUI manager opens it.
    if (state->currentEvent)
        state->clipStack.BeginFrame(*state->currentEvent);
    return 1;
}

void TestPlatform_EndGUIPass()
{
    if (GUIState* state = GetGUIStatePtr(); state && state->guiDepth > 0)
    {
        if (state->currentEvent)
            state->clipStack.EndFrame(*state->currentEvent);
        state->EndBehaviourGUI();
    }
}

void AddGUIFunction(const char* name, const void* function)
{
    mono_add_internal_call((std::string("VantuTests.TestPlatform::") + name).c_str(), function);
}
} // namespace

void RegisterManagedTestGUI()
{
    AddGUIFunction("BeginGUIPass", reinterpret_cast<const void*>(&TestPlatform_BeginGUIPass));
    AddGUIFunction("EndGUIPass", reinterpret_cast<const void*>(&TestPlatform_EndGUIPass));
}
