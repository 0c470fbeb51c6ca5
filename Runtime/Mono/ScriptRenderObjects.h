#pragma once
// Where behaviours whose script has "OnRenderObject" join the list the camera manager calls
// after each camera's render. The render pipeline (above the scripting host) installs the hook
// while its camera manager exists; without it no behaviour is listed. A behaviour leaves by
// unlinking its node. Main thread.
class BehaviourListNode;

// Appends the node to the camera manager's list.
typedef void (*ScriptRenderObjectJoin)(BehaviourListNode& node);

// Null (the default) lists nothing.
void SetScriptRenderObjectJoin(ScriptRenderObjectJoin join);
ScriptRenderObjectJoin GetScriptRenderObjectJoin();
