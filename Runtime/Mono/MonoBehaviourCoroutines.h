#pragma once
// The managed Coroutine object of a native coroutine record, and its release by the managed
// side, which may come from the collector's finalizer thread.
#include "Runtime/Mono/MonoTypes.h"

class Coroutine;

// Null for a null record. The record stays allocated until the object's release.
MonoObject* CreateManagedCoroutineObject(Coroutine* coroutine);
// From any thread; off the main thread the release waits for the main thread's next
// coroutine start, the next frame or ProcessDeferredCoroutineReleases.
void ReleaseCoroutineFromManaged(Coroutine* coroutine);
void ProcessDeferredCoroutineReleases();
