#include "Runtime/Mono/MonoThreadStates.h"

// Exported by the runtime library, not declared by its installed headers. Each takes the
// address of a word on the caller's stack, which marks where the caller's frames begin.
extern "C"
{
    void* mono_thread_info_current_unchecked(void);
    void* mono_threads_enter_gc_unsafe_region_unbalanced(void** stackdata);
    void mono_threads_exit_gc_unsafe_region_unbalanced(void* cookie, void** stackdata);
    void* mono_threads_enter_gc_safe_region_unbalanced(void** stackdata);
    void mono_threads_exit_gc_safe_region_unbalanced(void* cookie, void** stackdata);
}

// The runtime copies the stack between the caller's mark and its own frames when a thread
// changes state. The functions that pass the mark keep their frames free of the address
// sanitizer's poisoned guard zones, and stay out of line so that the mark lies in such a frame.
#define VANTU_STATE_TRANSITION __attribute__((noinline, no_sanitize("address")))

bool IsCurrentThreadKnownToRuntime()
{
    return mono_thread_info_current_unchecked() != nullptr;
}

VANTU_STATE_TRANSITION MonoGCUnsafeRegion::MonoGCUnsafeRegion()
{
    if (!IsCurrentThreadKnownToRuntime())
        return;
    void* stackMark = nullptr;
    m_Cookie = mono_threads_enter_gc_unsafe_region_unbalanced(&stackMark);
}

VANTU_STATE_TRANSITION MonoGCUnsafeRegion::~MonoGCUnsafeRegion()
{
    if (!m_Cookie)
        return;
    void* stackMark = nullptr;
    mono_threads_exit_gc_unsafe_region_unbalanced(m_Cookie, &stackMark);
}

VANTU_STATE_TRANSITION void* EnterMonoGCSafeState()
{
    if (!IsCurrentThreadKnownToRuntime())
        return nullptr;
    void* stackMark = nullptr;
    return mono_threads_enter_gc_safe_region_unbalanced(&stackMark);
}

VANTU_STATE_TRANSITION void LeaveMonoGCSafeState(void* cookie)
{
    if (!cookie)
        return;
    void* stackMark = nullptr;
    mono_threads_exit_gc_safe_region_unbalanced(cookie, &stackMark);
}
