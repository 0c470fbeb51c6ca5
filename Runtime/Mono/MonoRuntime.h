#pragma once
// Start-up and shutdown of the embedded managed runtime, the platform assembly folders and the
// attach table through which threads other than the main thread enter the runtime.
#include <string>
#include <vector>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/MonoTypes.h"

// The player's start-up entry: monoPaths holds at least one folder (the data folder's
// "Managed"). True when the root domain exists; the scripting host's seams are then installed.
bool InitializeMonoRuntime(const std::vector<std::string>& monoPaths, const std::string& configPath);
// The environment variables the runtime reads as it starts. InitializeMonoRuntime sets them too;
// a program that starts other threads first calls this before them.
void PrepareMonoEnvironment();
// After the engine's objects are gone; managed code cannot run afterwards.
void CleanupMonoRuntime();
bool IsMonoRuntimeInitialized();

// The runtime's platform-code predicate: the image's folder is one of the Mono paths.
bool IsPlatformAssembly(const char* imagePath);

// The calling thread's identifier when it is (now) attached; 0 when the four slots are held by
// other threads.
ThreadID AttachCurrentThreadToRuntime(MonoDomain* domain);
// True when the calling thread had a slot; the thread leaves the runtime at its last detach.
bool DetachCurrentThreadFromRuntime();
// The main thread and every thread attached to the runtime may run managed code.
bool IsCurrentThreadAttachedToRuntime();
// True when the calling thread has a runtime thread object: the main thread, a thread attached
// through the table above, and every thread the runtime runs of its own or for a script.
bool CurrentThreadHasRuntimeThreadObject();
