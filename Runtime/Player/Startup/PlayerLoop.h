#pragma once
// One frame of the engine.
class PlayerLoopHookObject;
bool PlayerLoop(bool batchMode, bool performRendering, PlayerLoopHookObject* hookObject);
