#pragma once
// The reachability scan as the scripting host offers it to the unused-asset collector: the
// host's liveness operations forward here. Managed classes and objects are the runtime's own.
#include "Runtime/Core/Objects/ScriptingHostInterface.h"

ScriptingHostInterface::LivenessState* MonoLivenessStateNew(ScriptingClassPtr filter, int capacity,
                                                            ScriptingHostInterface::LivenessCallback callback,
                                                            void* userData);
void MonoLivenessScanStatics(ScriptingHostInterface::LivenessState* state);
void MonoLivenessScanFromRoot(ScriptingHostInterface::LivenessState* state, ScriptingObject* root);
void MonoLivenessStateFree(ScriptingHostInterface::LivenessState* state);
// Marks the class of the object (a managed object that registered itself for asset collection).
void MonoLivenessMarkClassAlwaysReported(ScriptingObject* object);
