#pragma once
// The runtime's thread states as the engine uses them. The runtime suspends a thread for a
// collection in one of two ways: a thread marked as running managed code must reach one of the
// runtime's safe points by itself, a thread marked as running native code ("GC safe") is
// stopped from outside at any instruction. Engine threads spend their time in native code,
// blocked in waits or in long loads, so every engine thread that knows the runtime stays GC
// safe outside the runtime's own calls: the main thread is left so by the runtime's start-up,
// attached threads are put so by AttachCurrentThreadToRuntime, and the engine's internal calls
// run so (the runtime switches to the GC-safe state around every internal call the engine
// registers). Most of the runtime's embedding calls switch to the managed state and back by
// themselves.
//
// A few runtime entry points do not switch: they allocate, or run managed code, in whatever
// state they find. A collection that starts inside one of them on a GC-safe thread aborts the
// process (the collector's stop-the-world enters the GC-safe state a second time). Calls to
// them from native code go inside a MonoGCUnsafeRegion: among those the engine uses,
// mono_object_new_specific, mono_string_new_utf16, mono_object_to_string and
// mono_thread_set_main. mono_raise_exception switches by itself (and stays in the managed state,
// where the managed frames it unwinds to run).

// True when the calling thread is registered with the runtime (the main thread after start-up,
// attached threads, the runtime's own threads).
bool IsCurrentThreadKnownToRuntime();

// The managed state for the scope, from the GC-safe state of a thread known to the runtime.
// Nothing on threads that the runtime does not know, nor when the runtime never switches
// states (preemptive suspension).
class MonoGCUnsafeRegion
{
  public:
    MonoGCUnsafeRegion();
    ~MonoGCUnsafeRegion();
    MonoGCUnsafeRegion(const MonoGCUnsafeRegion&) = delete;
    MonoGCUnsafeRegion& operator=(const MonoGCUnsafeRegion&) = delete;

  private:
    void* m_Cookie = nullptr;
};

// Unbalanced forms for states that span calls (an attach and its detach). Enter gives the
// cookie that leave needs; both do nothing for a thread the runtime does not know.
void* EnterMonoGCSafeState();
void LeaveMonoGCSafeState(void* cookie);
