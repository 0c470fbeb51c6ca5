#pragma once
// The engine classes this build contains: the one list of class registrars, kept above every
// subsystem because it names classes of all of them (the scripting host's among them). The
// platform layer's launch hands it to the engine's start-up; the content tool, the test hosts
// and the benchmarks hand it to InitializeEngineClasses themselves.
#include "Runtime/Player/Startup/ClassRegistration.h"

// Every class registrar of the build, each calling RegisterClassCallbacks for its class.
void RegisterAllClasses();

// The 3D physics module's classes in the module table's order of registration.
void RegisterPhysicsClasses();
