#pragma once
// The scripting side of the immediate-mode GUI: script behaviours with OnGUI as dispatch
// participants (their GUI call around the managed "GUIUtility.BeginGUI" and "EndGUI"), the
// managed window functions, the permission dialog and the managed master event. Installed once
// by the GUI module's registration.
class MonoBehaviour;

void InstallScriptGUIHooks();
// The script behaviours' part of those hooks (their GUI client, object GUI state and GUI call).
struct MonoBehaviourGUIHooks GetScriptGUIHooks();
// The behaviour's GUI call: false without an instance or OnGUI; true when the event was used.
bool DoMonoBehaviourGUI(MonoBehaviour& behaviour, struct ObjectGUIState& controlState, int layoutMode,
                        int skinMode);

// The GUI module: the player's start-up makes the manager and the default font, shutdown
// destroys the manager; script behaviours join the dispatch.
void RegisterIMGUIModule();
