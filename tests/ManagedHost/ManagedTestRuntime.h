#pragma once
// Starts the engine's classes and its managed runtime headless on a data folder, with a
// MonoManager that loads the engine assembly and a test assembly as a script assembly.
#include <string>

class MonoManager;

// False (printed) when the runtime or the engine assembly cannot be had.
bool StartManagedTestRuntime(const std::string& dataFolder, const std::string& testAssembly);
MonoManager* GetManagedTestManager();
