// Runs the [Test] methods of a managed test assembly inside the engine's embedded runtime and
// prints "N passed, N failed". Usage: vantu-managed-tests DATA_FOLDER ASSEMBLY.dll [CLASS,CLASS...]
// (only the tests of the named classes, e.g. the drawing ones once more on another device).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ManagedHost/ManagedTestPlatform.h"
#include "ManagedHost/ManagedTestRuntime.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"
#include <mono/metadata/tokentype.h>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Classes/Registration/RegisterClasses.h"
#include "Runtime/Player/Loading/AsyncOperation.h"
#include "Runtime/Player/Loading/Coroutine.h"
#include "Runtime/Player/WebFiles/WWW.h"

namespace
{
struct Counts
{
    int passed = 0;
    int failed = 0;
};

bool IsTest(MonoMethod* method, MonoClass* testAttribute)
{
    MonoCustomAttrInfo* attributes = mono_custom_attrs_from_method(method);
    if (!attributes)
        return false;
    const bool marked = mono_custom_attrs_has_attr(attributes, testAttribute);
    mono_custom_attrs_free(attributes);
    return marked;
}

void RunTest(MonoClass* klass, MonoMethod* method, Counts& counts)
{
    MonoObject* target = nullptr;
    MonoObject* exception = nullptr;
    if (mono_signature_is_instance(mono_method_signature(method)))
    {
        target = NewScriptingObject(klass);
        RunDefaultConstructor(target, &exception);
    }
    if (!exception)
        mono_runtime_invoke(method, target, nullptr, &exception);
    const std::string name = std::string(mono_class_get_name(klass)) + "." + mono_method_get_name(method);
    if (!exception)
    {
        ++counts.passed;
        return;
    }
    ++counts.failed;
    ExceptionDescription description = ExtractExceptionMessageAndStackTrace(exception);
    std::printf("FAILED %s: %s\n%s\n", name.c_str(), description.message.c_str(),
                description.rawStackTrace.c_str());
}

// Empty: every class.
bool IsChosen(const std::string& classes, const char* name)
{
    if (classes.empty())
        return true;
    const std::string padded = "," + classes + ",";
    return padded.find("," + std::string(name) + ",") != std::string::npos;
}

void RunTestsOfImage(MonoImage* image, MonoClass* testAttribute, const std::string& classes, Counts& counts)
{
    const int rows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
    for (int row = 1; row < rows; ++row)
    {
        MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | uint32_t(row + 1));
        if (!klass || !IsChosen(classes, mono_class_get_name(klass)))
            continue;
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
            if (IsTest(method, testAttribute))
                RunTest(klass, method, counts);
    }
}
// The scripts' documents, caches and preferences go below a user root. Without one given, the
// run makes a temporary root of its own (removed at the end) rather than write into the real
// home folder's.
class UserRoot
{
  public:
    UserRoot()
    {
        const char* given = std::getenv("VANTU_USER_ROOT");
        if (given && *given)
            return;
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vantu-managed-tests-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        m_Made = pattern;
        setenv("VANTU_USER_ROOT", m_Made.c_str(), 1);
    }
    ~UserRoot()
    {
        std::error_code ignored;
        if (!m_Made.empty())
            std::filesystem::remove_all(m_Made, ignored);
    }

  private:
    std::string m_Made;
};
} // namespace

// The tests draw with the GL driver: as in the rendering suites, the sanitizer's tracking of the
// driver's dynamic TLS is off, which could crash the leak check at exit after a passing run. The
// leak check still runs, with the runtime's suppressions compiled into this program.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

int main(int argc, char** argv)
{
    // The engine's audio manager plays on SDL2's dummy driver here, never on a device.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The interface toolkit's tests read the kit's shaders from the content sources: by default
    // those of the checkout this host was built from.
    setenv("VANTU_CONTENT_SOURCES", VANTU_CHECKOUT_CONTENT_SOURCES, 0);
    if (argc != 3 && argc != 4)
    {
        std::printf("usage: %s DATA_FOLDER ASSEMBLY.dll [CLASS,CLASS...]\n", argv[0]);
        return 2;
    }
    UserRoot userRoot;
    CurrentThread::RecordMainThread();
    GetProcessAllocator().ThreadInitialize(0);
    CreateRuntimeStatics();
    InitializeEngineClasses(RegisterAllClasses);
    // Engine messages (transform changes, contacts, a mesh filter handing its mesh to a renderer
    // added after it) reach their handlers as in the player.
    BuildMessageTables();
    if (!StartManagedTestRuntime(argv[1], argv[2]))
        return 1;
    StartManagedTestPlatform();
    MonoImage* image = GetManagedTestManager()->GetAssemblyImage(2);
    MonoClass* testAttribute = image ? mono_class_from_name(image, "VantuTests", "TestAttribute") : nullptr;
    if (!testAttribute)
    {
        std::printf("no VantuTests.TestAttribute in %s\n", argv[2]);
        return 1;
    }
    Counts counts;
    RunTestsOfImage(image, testAttribute, argc == 4 ? argv[3] : "", counts);
    // Handles finalized during the tests left their releases for the main thread, which runs
    // no frames here.
    WWW::ProcessDeferredReleases();
    AsyncOperation::ProcessDeferredReleases();
    DrainManagedTestPlatform();
    // What the drain's finalizers released waits for the main thread too.
    WWW::ProcessDeferredReleases();
    AsyncOperation::ProcessDeferredReleases();
    Coroutine::ProcessDeferredReleases();
    std::printf("%d passed, %d failed\n", counts.passed, counts.failed);
    std::fflush(stdout);
    return counts.failed == 0 ? 0 : 1;
}
