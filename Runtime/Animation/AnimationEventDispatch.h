#pragma once
// The one dispatch of animation events to scripts, for legacy animation states and animators
// alike: every script on the source component's game object that has a method of the event's
// function name gets one call, its argument chosen by the method's parameter class (float, int,
// string, AnimationEvent, an engine object, an enum). Scripts cannot destroy objects immediately
// from inside the call. The module's start-up installs it as the clips' event handler.
#include "Runtime/Animation/AnimationClip.h"

// False when nothing could be dispatched because the game object is inactive; true otherwise,
// also when no script has the method.
bool FireEvent(AnimationEvent& event, AnimationState* firingState, Object& source);
