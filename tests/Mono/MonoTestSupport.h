#pragma once
// The one started runtime of the suite: the engine classes (with the real MonoManager), the
// engine assembly and the test assembly with its fixtures.
#include "Runtime/Mono/MonoManager.h"

MonoManager& GetTestMonoManager();
// A class of the test assembly's fixtures namespace.
MonoClass* GetFixtureClass(const char* name);
MonoMethod* GetFixtureMethod(const char* className, const char* methodName);
