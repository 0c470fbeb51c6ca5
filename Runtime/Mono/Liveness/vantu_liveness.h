#pragma once
// The reachability scan of the managed heap: which managed objects of one class (and derived
// classes) can still be reached from the static fields of the game's classes or from single
// root objects. The unused-asset collector uses it to keep engine objects that managed code
// still references.
//
// The runtime we embed has no such scan and no public way to stop its world from outside, so
// the scan is built from what it does offer:
// - Creating a state runs a full collection; while that collection still has every thread
//   stopped, a heap walk records every live object with the references the collector knows.
//   The scans then follow that snapshot, never the live heap, so they see the heap as it was
//   with the world stopped even though the world runs again afterwards.
// - The visited marks live in the state (one flag per recorded object), not in object headers.
// - Until the state is freed, a collection started by any other thread waits before it stops
//   the world, so no object moves and every reported address stays valid. The scanning thread
//   itself must neither run managed code nor allocate managed objects meanwhile: a collection
//   it started would move the objects, and one it needed while another thread waits would
//   never come.
// - The static roots are the static-data areas the runtime registers as collector roots for
//   the classes whose statics hold references; InitializeLivenessScan must run before any
//   assembly beyond the core library is loaded so that none of them is missed.
//
// Everything here runs on one thread at a time (the main thread): one state exists at a time.
#include <cstdint>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

extern "C"
{

    // Receives up to 64 reported values at a time: the address of each newly reached object that
    // the filter accepts, with bit 0 set when its class is always reported.
    typedef void (*LivenessReportCallback)(void** objects, int count, void* userData);

    struct LivenessState;

    // Null filter reports every reached object. Returns null when the scan cannot start (another
    // state is alive on this thread).
    LivenessState* liveness_state_new(MonoClass* filter, uint32_t expectedCount,
                                      LivenessReportCallback callback, void* userData);
    // From the static fields of the current domain's classes, except the core library's and
    // except thread and context statics.
    void liveness_scan_statics(LivenessState* state);
    // From one object; the root itself is reported only when it is reached again.
    void liveness_scan_from_root(MonoObject* root, LivenessState* state);
    // Lets collections run again and frees the state.
    void liveness_state_free(LivenessState* state);
    // Instances of exactly this class are reported whatever the filter, with bit 0 set.
    void liveness_mark_class_always_reported(MonoClass* klass);
}

// Installs the runtime event hooks the scan depends on. Call once, right after the runtime
// has started and before the engine's assemblies load; later calls do nothing.
void InitializeLivenessScan();
// After the runtime has shut down: frees what the scan recorded (its static areas outlive
// the memory manager's last clean-up otherwise).
void ShutdownLivenessScan();
