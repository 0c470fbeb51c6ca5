#pragma once
// Animation events reach the scripts of the animated game object: each script with a method of
// the event's function name gets one call, its argument chosen by the method's parameter type.
// Animation's class initialisation installs this as the clips' event handler.
#include "Runtime/Animation/AnimationClip.h"

void SendAnimationEventToScripts(AnimationEvent& event, Object& component);
