#pragma once
// Handle objects (keyboards, notifications, banners) give back their native records from their
// finalizers, which run on the collector's thread, while the records belong to the main
// thread's platform objects. A release from another thread waits here until the main thread's
// next handle call or ProcessDeferredHandleReleases.
#include "Runtime/Mono/MonoTypes.h"

typedef void (*HandleRecordRelease)(void* record);

// From any thread: at once on the main thread, queued otherwise. A null record is ignored.
void ReleaseHandleRecordOnMainThread(HandleRecordRelease release, void* record);
// Main thread: runs the queued releases in the order they came.
void ProcessDeferredHandleReleases();

// The record in the handle object's first field, taken out (the field reads zero afterwards);
// null for a null object.
void* TakeHandleRecord(MonoObject* handle);
// Stores a record in the handle object's first field.
void SetHandleRecord(MonoObject* handle, void* record);
