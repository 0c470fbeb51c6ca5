#include "Runtime/Mono/MonoRuntime.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/Liveness/RuntimeAdditions.h"
#include "Runtime/Mono/Liveness/vantu_liveness.h"
#include "Runtime/Mono/ModuleRegistry.h"
#include "Runtime/Mono/MonoScriptingHost.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/ScriptingProcessExit.h"
#include "Runtime/Mono/Serialization/MonoBehaviourFields.h"
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>

// Exported by the runtime library, but its installed headers do not declare them.
extern "C" void mono_set_defaults(int verboseLevel, uint32_t optimizations);
extern "C" uint32_t mono_parse_default_optimizations(const char* options);
extern "C" void* mono_thread_internal_current(void);

namespace
{
const int kAttachSlotCount = 4;

struct AttachSlot
{
    ThreadID thread;
    // The runtime's thread object, a managed object that collections move: kept through a
    // handle, since an address kept here would name whatever came to lie there after the next
    // collection, and the detach at the thread's end would hand that to the runtime.
    uint32_t runtimeThread;
    uint32_t count;
    // The thread's GC-safe state, entered right after a fresh attach (see MonoThreadStates.h);
    // null when the thread was the runtime's already or the runtime never switches states.
    void* safeState;
};

std::vector<std::string>* g_PlatformAssemblyFolders = nullptr;
AttachSlot g_AttachSlots[kAttachSlotCount] = {};
Mutex g_AttachMutex;
bool g_RuntimeInitialized = false;

std::string JoinWithColons(const std::vector<std::string>& paths)
{
    std::string joined;
    for (size_t i = 0; i < paths.size(); ++i)
    {
        if (i)
            joined += ':';
        joined += paths[i];
    }
    return joined;
}

mono_bool IsPlatformAssemblyCallback(const char* imagePath)
{
    return IsPlatformAssembly(imagePath);
}
} // namespace

// The environment the runtime reads as it starts. A variable already as wanted is left alone:
// the player sets these before its driver thread starts, and a change of the environment while
// another thread reads it can crash that thread.
void PrepareMonoEnvironment()
{
    // A native crash under the runtime writes its report to the output and, unless told not
    // to, a dump file into whatever the current folder is (the user's, or the data folder):
    // files nothing reads or removes. The report on the output is kept.
    const char* noFile = getenv("MONO_CRASH_NOFILE");
    if (!noFile || strcmp(noFile, "1") != 0)
        setenv("MONO_CRASH_NOFILE", "1", 1);
    // Nor does it attach a debugger to the dying process to print native stacks: that takes
    // tens of seconds, can hang for good, and the report already holds the stacks.
    const char* debug = getenv("MONO_DEBUG");
    if (debug && strstr(debug, "no-gdb-backtrace"))
        return;
    std::string options = debug && *debug ? std::string(debug) + ",no-gdb-backtrace" : "no-gdb-backtrace";
    setenv("MONO_DEBUG", options.c_str(), 1);
}

bool InitializeMonoRuntime(const std::vector<std::string>& monoPaths, const std::string& configPath)
{
    if (monoPaths.empty())
    {
        ErrorString("InitializeMonoRuntime needs at least one Mono path");
        return false;
    }
    for (size_t i = 0; i < monoPaths.size(); ++i)
        PrintConsole("Mono path[%d] = '%s'\n", int(i), monoPaths[i].c_str());
    PrintConsole("Mono config path = '%s'\n", configPath.c_str());

    // The runtime's own class libraries live with the system's runtime, not in the data folder:
    // the data folder's assemblies are found through the assemblies path.
    mono_set_dirs(VANTU_MONO_SYSTEM_ASSEMBLY_DIR, VANTU_MONO_SYSTEM_CONFIG_DIR);
    mono_set_assemblies_path(JoinWithColons(monoPaths).c_str());
    delete g_PlatformAssemblyFolders;
    g_PlatformAssemblyFolders = new std::vector<std::string>(monoPaths);
    mono_config_parse(nullptr);
    // Quiet, with the optimizations the runtime picks by default.
    mono_set_defaults(0, mono_parse_default_optimizations(nullptr));

    PrepareMonoEnvironment();
    // Source files and lines of managed frames come from the .mdb files beside the assemblies.
    mono_debug_init(MONO_DEBUG_FORMAT_MONO);
    // The only runtime version this runtime carries.
    MonoDomain* domain = mono_jit_init_version("Vantu Root Domain", "v4.0.30319");
    if (!domain)
        return false;
    // Before any assembly but the core library loads: the scan learns the classes' static
    // data as the runtime sets each class up.
    InitializeLivenessScan();
    RegisterRuntimeAdditions();
    RegisterScriptingProcessExitBindings();
    InstallScriptingProcessExit();
    InstallMonoBehaviourFieldTransfer();
    {
        // The runtime's start-up leaves this thread GC safe, and making it the main thread
        // registers a root under the collector's lock without switching states first: when
        // that lock is contended (the runtime's own threads are starting), waiting for it
        // from the GC-safe state aborts the process.
        MonoGCUnsafeRegion unsafeRegion;
        mono_thread_set_main(mono_thread_current());
    }
    // The legacy unhandled-exception policy: an exception that nothing catches on a thread a
    // script started (or in a finalizer, or in a pool work item) ends only that thread's work,
    // not the game. This runtime version has no call that sets the policy
    // (mono_runtime_unhandled_exception_policy_set is not exported); its configuration reader
    // sets it from this element, as an application's configuration file would. Under the legacy
    // policy this runtime raises no UnhandledException event for such a thread: it ends quietly.
    mono_config_parse_memory(
        "<configuration><legacyUnhandledExceptionPolicy enabled=\"1\"/></configuration>");
    mono_security_set_core_clr_platform_callback(&IsPlatformAssemblyCallback);
    g_RuntimeInitialized = true;

    RegisterAllEngineInternalCalls();
    InstallMonoScriptingHost();
    return true;
}

void CleanupMonoRuntime()
{
    if (!g_RuntimeInitialized)
        return;
    UninstallMonoScriptingHost();
    // Nothing managed may run for a log line from here on.
    SetLogPreprocessHook(nullptr);
    mono_runtime_set_shutting_down();
    // Not in this runtime version, so not called: mono_threads_set_shutting_down and
    // mono_thread_pool_cleanup (neither is exported; mono_jit_cleanup marks the threads as
    // shutting down and cleans the thread pool up itself), and
    // mono_thread_suspend_all_other_threads (removed from the runtime; nothing exported
    // suspends another thread for good, and mono_jit_cleanup first waits for every foreground
    // thread and aborts the background ones).
    // A thread parked for the end of the process never returns to the runtime, whose shutdown
    // would wait for it: the process ends with the runtime still standing.
    if (!IsScriptingThreadParked())
        mono_jit_cleanup(mono_get_root_domain());
    ShutdownLivenessScan();
    g_RuntimeInitialized = false;
    delete g_PlatformAssemblyFolders;
    g_PlatformAssemblyFolders = nullptr;
}

bool IsMonoRuntimeInitialized()
{
    return g_RuntimeInitialized;
}

bool IsPlatformAssembly(const char* imagePath)
{
    std::string path(imagePath ? imagePath : "");
    for (char& c : path)
        if (c == '\\')
            c = '/';
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    bool platform = false;
    if (g_PlatformAssemblyFolders)
        for (const std::string& candidate : *g_PlatformAssemblyFolders)
            platform = platform || candidate == folder;
    if (platform)
        PrintConsole("Platform assembly: %s (this message is harmless)\n", imagePath);
    else
        PrintConsole("Non platform assembly: %s (this message is harmless)\n", imagePath);
    return platform;
}

ThreadID AttachCurrentThreadToRuntime(MonoDomain* domain)
{
    MutexLock lock(g_AttachMutex);
    const ThreadID self = Thread::GetCurrentThreadID();
    for (AttachSlot& slot : g_AttachSlots)
        if (slot.thread && Thread::EqualsCurrentThreadID(slot.thread))
        {
            ++slot.count;
            return self;
        }
    for (AttachSlot& slot : g_AttachSlots)
        if (!slot.thread)
        {
            // A thread the runtime runs already (one of its own, or a script's) keeps its state.
            // One detached before is still known to the runtime, but it runs native code as it
            // did the first time: it is marked again, or the next collection waits for it.
            const bool fresh = !IsCurrentThreadKnownToRuntime() || !mono_domain_get();
            slot.thread = self;
            slot.runtimeThread =
                mono_gchandle_new(reinterpret_cast<MonoObject*>(mono_thread_attach(domain)), false);
            slot.count = 1;
            // Attaching leaves the thread in the managed state, where a collection waits for
            // it to reach a safe point, which a thread blocked in a native wait never does.
            // Engine threads run native code between their managed calls: mark them so.
            slot.safeState = fresh ? EnterMonoGCSafeState() : nullptr;
            return self;
        }
    return ThreadID();
}

bool DetachCurrentThreadFromRuntime()
{
    MutexLock lock(g_AttachMutex);
    for (AttachSlot& slot : g_AttachSlots)
        if (slot.thread && Thread::EqualsCurrentThreadID(slot.thread))
        {
            if (--slot.count == 0)
            {
                LeaveMonoGCSafeState(slot.safeState);
                MonoThread* runtimeThread =
                    reinterpret_cast<MonoThread*>(mono_gchandle_get_target(slot.runtimeThread));
                mono_gchandle_free(slot.runtimeThread);
                mono_thread_detach(runtimeThread);
                slot = AttachSlot();
            }
            return true;
        }
    return false;
}

bool CurrentThreadHasRuntimeThreadObject()
{
    return g_RuntimeInitialized && mono_thread_internal_current() != nullptr;
}

bool IsCurrentThreadAttachedToRuntime()
{
    if (!g_RuntimeInitialized)
        return false;
    if (CurrentThread::IsMainThread())
        return true;
    MutexLock lock(g_AttachMutex);
    for (const AttachSlot& slot : g_AttachSlots)
        if (slot.thread && Thread::EqualsCurrentThreadID(slot.thread))
            return true;
    return false;
}
