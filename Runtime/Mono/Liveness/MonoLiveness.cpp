/*
 * Turns the scripting host's opaque state, class and object handles into the runtime's types and
 * forwards each call to the reachability scan. A state made here serves its scans and must then be
 * freed, since other threads' collections wait until that happens.
 */
#include "Runtime/Mono/Liveness/MonoLiveness.h"

#include "Runtime/Mono/Liveness/vantu_liveness.h"

namespace
{
LivenessState* ToScan(ScriptingHostInterface::LivenessState* state)
{
    return reinterpret_cast<LivenessState*>(state);
}
} // namespace

ScriptingHostInterface::LivenessState* MonoLivenessStateNew(ScriptingClassPtr filter, int capacity,
                                                            ScriptingHostInterface::LivenessCallback callback,
                                                            void* userData)
{
    // A negative capacity would wrap to a huge unsigned count, so -1 is passed as 0, which the
    // scan raises to its minimum of 1000.
    LivenessState* state = liveness_state_new(reinterpret_cast<MonoClass*>(filter),
                                              capacity > 0 ? uint32_t(capacity) : 0, callback, userData);
    return reinterpret_cast<ScriptingHostInterface::LivenessState*>(state);
}

void MonoLivenessScanStatics(ScriptingHostInterface::LivenessState* state)
{
    liveness_scan_statics(ToScan(state));
}

void MonoLivenessScanFromRoot(ScriptingHostInterface::LivenessState* state, ScriptingObject* root)
{
    liveness_scan_from_root(reinterpret_cast<MonoObject*>(root), ToScan(state));
}

void MonoLivenessStateFree(ScriptingHostInterface::LivenessState* state)
{
    liveness_state_free(ToScan(state));
}

void MonoLivenessMarkClassAlwaysReported(ScriptingObject* object)
{
    if (object)
        liveness_mark_class_always_reported(mono_object_get_class(reinterpret_cast<MonoObject*>(object)));
}
