/*
 * Carries audio samples between native float buffers and managed script callbacks.
 * InstallAudioScriptCallbacks registers the functions as hooks. The filter and reader hooks attach
 * the calling thread if needed, take a pinned array of the exact length from a shared set, invoke
 * the script on it and copy the samples out; the position hook passes one integer instead.
 * FindClipCallbacks yields the method pointers that the two clip hooks expect back as void
 * pointers. An output buffer stays unwritten when its call is not possible or throws.
 */
#include "Runtime/Mono/Bindings/AudioScriptCallbacks.h"

#include <cstring>
#include <vector>

#include "Runtime/Audio/AudioScriptingHooks.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethodRegistry.h"
#include "Runtime/Mono/ScriptingObjects.h"

namespace
{
// Managed float arrays held by pinned handles, one per length asked for: the kit's block and
// read sizes are fixed, so a set rarely holds more than one, and a script always receives an
// array of exactly the samples it is to process. Used under the kit's lock only (every kit
// callback runs under it), which serializes the users of one set.
class SampleArrays
{
  public:
    explicit SampleArrays(uint32_t capacity) : m_Capacity(capacity) {}
    MonoArray* Get(uint32_t length)
    {
        if (length == 0 || length > m_Capacity)
            return nullptr;
        for (const Entry& entry : m_Entries)
            if (entry.length == length)
                return reinterpret_cast<MonoArray*>(ScriptingGCHandleGetTarget(entry.handle));
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_single_class(), length);
        if (!array)
            return nullptr;
        // Evicts the entry added first, not the one least recently used: with 256, 512, 1024 and
        // 2048 held, a request for 4096 frees the 256 array. An array from an earlier Get may thus
        // lose its pin, so callers must not keep one across calls.
        if (m_Entries.size() == kMaxEntries)
        {
            ScriptingGCHandleFree(m_Entries.front().handle);
            m_Entries.erase(m_Entries.begin());
        }
        // Pinning keeps the array at a fixed address, so the raw pointer from Samples stays valid
        // while the script runs and the collector works.
        m_Entries.push_back({length, ScriptingGCHandleNewPinned(reinterpret_cast<MonoObject*>(array))});
        return array;
    }
    void Release()
    {
        // Handles mean nothing once the runtime is down, so they are then dropped without being
        // freed. The set stays usable and fills again on the next Get.
        if (IsMonoRuntimeInitialized())
            for (const Entry& entry : m_Entries)
                ScriptingGCHandleFree(entry.handle);
        m_Entries.clear();
    }

  private:
    struct Entry
    {
        uint32_t length;
        uint32_t handle;
    };
    static constexpr size_t kMaxEntries = 4;
    uint32_t m_Capacity;
    std::vector<Entry> m_Entries;
};

// A: the PCM reads of script-made clips (the kit asks at most 4096 floats a call). B: script
// filters, a mixer block of up to 8 channels.
SampleArrays g_ClipArrays(4096);
// The limit counts floats over all channels, 4096 * 8 = 32768; for a larger block Get returns null
// and the filter reports kCallNotPossible.
SampleArrays g_FilterArrays(4096 * 8);

// Attaches a kit thread to the domain for one call; the main thread and attached threads stay.
class CallAttachment
{
  public:
    explicit CallAttachment(void* domain)
    {
        if (!IsMonoRuntimeInitialized())
            return;
        // Tested before attaching, so that the destructor detaches only a thread this object
        // attached itself. An unattached thread with a null domain stays unattached, and CanCall
        // is then false.
        m_Known = IsCurrentThreadAttachedToRuntime();
        if (!m_Known && domain)
            m_Attached = AttachCurrentThreadToRuntime(static_cast<MonoDomain*>(domain)) != ThreadID();
    }
    ~CallAttachment()
    {
        if (m_Attached)
            DetachCurrentThreadFromRuntime();
    }
    bool CanCall() const { return m_Known || m_Attached; }

  private:
    bool m_Known = false;
    bool m_Attached = false;
};

float* Samples(MonoArray* array)
{
    return static_cast<float*>(GetScriptingArrayElementAddress(array, 0, sizeof(float)));
}

// The cast is unchecked, so component must be a MonoBehaviour. With create set, the first call is
// made for its effect and its result is ignored.
AudioCustomFilter* GetScriptFilter(Object& component, bool create)
{
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
    if (create)
        behaviour.GetAudioCustomFilter();
    return behaviour.GetExistingAudioCustomFilter();
}

// The domain is that of the calling thread, so an unattached thread cannot obtain it here. The
// value has the form CallAttachment takes and casts back.
void* CurrentDomain()
{
    return IsMonoRuntimeInitialized() ? mono_domain_get() : nullptr;
}

AudioScriptingHooks::CallOutcome RunScriptFilter(Object& object, void* domain, const float* in, float* out,
                                                 uint32_t count, int channels)
{
    // Must precede Get, which may allocate a managed array, and must outlive the invocation, since
    // its destructor can detach the thread.
    CallAttachment attachment(domain);
    if (!attachment.CanCall())
        return AudioScriptingHooks::kCallNotPossible;
    MonoArray* array = g_FilterArrays.Get(count);
    if (!array)
        return AudioScriptingHooks::kCallNotPossible;
    float* samples = Samples(array);
    std::memcpy(samples, in, count * sizeof(float));
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(object);
    MonoObject* instance = behaviour.GetInstance();
    ScriptingMethod* method = behaviour.GetAudioFilterMethod();
    // Without an instance or a filter method the array still holds the input, so the block passes
    // through unchanged and counts as done.
    if (instance && method)
    {
        ScriptingInvocation invocation(method);
        invocation.object = instance;
        // The exception is logged below instead, with the behaviour's instance ID.
        invocation.logException = false;
        invocation.AddArray(array);
        invocation.AddInt(channels);
        MonoObject* exception = nullptr;
        invocation.Invoke(&exception);
        if (exception)
        {
            LogScriptingException(exception, behaviour.GetInstanceID(), "");
            return AudioScriptingHooks::kCallThrew;
        }
    }
    std::memcpy(out, samples, count * sizeof(float));
    return AudioScriptingHooks::kCallDone;
}

void FindClipCallbacks(Object& clip, void** reader, void** setPosition)
{
    *reader = *setPosition = nullptr;
    MonoManager* scripts = GetMonoManagerIfExists();
    // Both outputs are already null here, so a clip without a managed object reports no callbacks.
    if (!scripts || !clip.GetCachedScriptingObject())
        return;
    ScriptingMethodRegistry& methods = scripts->GetMethodRegistry();
    *reader = methods.GetMethodByNames(VANTU_ENGINE_DLL, "VantuEngine", "AudioClip",
                                       "InvokePCMReaderCallback_Internal");
    *setPosition = methods.GetMethodByNames(VANTU_ENGINE_DLL, "VantuEngine", "AudioClip",
                                            "InvokePCMSetPositionCallback_Internal");
}

// Logged with the clip on an exception.
bool InvokeClipCallback(Object& clip, ScriptingMethod* method, MonoArray* array, const int32_t* position)
{
    // Looked up anew on each call, since the managed object found by FindClipCallbacks may be gone
    // by now; the call then counts as failed.
    MonoObject* wrapper = ToMonoObject(clip.GetCachedScriptingObject());
    if (!wrapper)
        return false;
    ScriptingInvocation invocation(method);
    invocation.object = wrapper;
    invocation.logContext = clip.GetInstanceID();
    if (array)
        invocation.AddArray(array);
    // Passed by pointer so that position 0 still counts as an argument, while null means the
    // method takes none.
    if (position)
        invocation.AddInt(*position);
    MonoObject* exception = nullptr;
    invocation.Invoke(&exception);
    return exception == nullptr;
}

bool RunClipReader(Object& clip, void* domain, void* reader, float* out, uint32_t count)
{
    CallAttachment attachment(domain);
    // The array is requested only once the thread can call managed code; a count of zero or above
    // 4096 also ends in false.
    MonoArray* array = attachment.CanCall() ? g_ClipArrays.Get(count) : nullptr;
    if (!array)
        return false;
    float* samples = Samples(array);
    // A script that leaves the array alone gives silence, not what an earlier call left there.
    std::memset(samples, 0, count * sizeof(float));
    if (!InvokeClipCallback(clip, static_cast<ScriptingMethod*>(reader), array, nullptr))
        return false;
    std::memcpy(out, samples, count * sizeof(float));
    return true;
}

// Nothing is returned, so a call that cannot be made or that throws goes unnoticed by the caller.
void RunClipSetPosition(Object& clip, void* domain, void* setPosition, int32_t position)
{
    CallAttachment attachment(domain);
    if (attachment.CanCall())
        InvokeClipCallback(clip, static_cast<ScriptingMethod*>(setPosition), nullptr, &position);
}

void ReleaseSampleArrays()
{
    g_ClipArrays.Release();
    g_FilterArrays.Release();
}
} // namespace

void InstallAudioScriptCallbacks()
{
    AudioScriptingHooks hooks;
    hooks.getScriptFilter = &GetScriptFilter;
    hooks.currentDomain = &CurrentDomain;
    hooks.runScriptFilter = &RunScriptFilter;
    hooks.findClipCallbacks = &FindClipCallbacks;
    hooks.runClipReader = &RunClipReader;
    hooks.runClipSetPosition = &RunClipSetPosition;
    hooks.releaseSampleArrays = &ReleaseSampleArrays;
    SetAudioScriptingHooks(hooks);
}
