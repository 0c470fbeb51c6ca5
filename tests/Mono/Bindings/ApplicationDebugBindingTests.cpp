// The native side of the Application, Debug and console-writer internal calls, driven through
// the engine assembly's own managed members.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Mono/MonoTestSupport.h"
#include "Platform/Folders/AppBundle.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Player/Loading/PreloadManager.h"
#include "Runtime/Player/Screenshots/Screenshot.h"

namespace
{
// Finds a static or instance method of a class in the VantuEngine namespace by name and parameter
// count alone, so overloads with equal counts are not told apart. Null stands for a missing class
// as well as a missing method.
MonoMethod* EngineMethod(const char* className, const char* methodName, int parameters)
{
    MonoClass* klass = GetTestMonoManager().FindClass(className, "VantuEngine");
    return klass ? mono_class_get_method_from_name(klass, methodName, parameters) : nullptr;
}

// Invokes a static method, the target being null. Arguments follow mono_runtime_invoke's
// convention: the address of a value type, but the object pointer itself for a string.
MonoObject* CallEngine(const char* className, const char* methodName, std::vector<void*> arguments)
{
    MonoMethod* method = EngineMethod(className, methodName, int(arguments.size()));
    // EXPECT with an explicit return, since ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_NE(method, nullptr) << className << "." << methodName;
    if (!method)
        return nullptr;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments.data(), &exception);
    EXPECT_EQ(exception, nullptr) << className << "." << methodName;
    return result;
}

struct LoggedEntry
{
    std::string message;
    std::string file;
    int32_t line;
    uint32_t mode;
    int32_t instanceID;
};
// The hook is a plain function without a context argument, so it reaches the running test's vector
// through this pointer. RecordEntry does not check it: it must be set for as long as the hook is
// installed.
std::vector<LoggedEntry>* g_Entries = nullptr;

void RecordEntry(const char* message, std::string&, std::string&, int32_t, std::string& file, int32_t& line,
                 uint32_t mode, int32_t instanceID)
{
    g_Entries->push_back({message, file, line, mode, instanceID});
}

std::string* g_Console = nullptr;

// Appends each print as its kind, a colon, the formatted text and a bar, so the number of prints
// shows as well as their content. Text beyond 511 characters is cut.
int RecordConsole(int kind, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof(text), format, args);
    *g_Console += std::to_string(kind) + ":" + text + "|";
    return 0;
}
} // namespace

TEST(ApplicationDebugBindings, ScriptMessagesCarryTheirModeFileAndLine)
{
    GetTestMonoManager(); // starts the runtime before strings are made
    std::vector<LoggedEntry> entries;
    g_Entries = &entries;
    SetLogPreprocessHook(&RecordEntry);
    std::string console;
    g_Console = &console;
    SetConsolePrintHook(&RecordConsole);
    // 7 lies outside the run of 0 to 2 and is expected to log with the same mode as 2, 0x4100.
    const int32_t levels[] = {0, 1, 2, 7};
    for (int32_t level : levels)
    {
        int32_t value = level;
        CallEngine("Debug", "Internal_Log", {&value, NewScriptingString("message"), nullptr});
    }
    // The hooks are removed before the pointers are cleared, and both before the first ASSERT,
    // whose early return would otherwise leave them referring to dead locals.
    SetConsolePrintHook(nullptr);
    SetLogPreprocessHook(nullptr);
    g_Entries = nullptr;
    g_Console = nullptr;

    const uint32_t modes[] = {0x4400, 0x4200, 0x4100, 0x4100};
    ASSERT_EQ(entries.size(), 4u);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ(entries[i].message, "message");
        EXPECT_EQ(entries[i].file, "VantuEngineDebug");
        EXPECT_EQ(entries[i].line, 49);
        EXPECT_EQ(entries[i].mode, modes[i]) << "level " << levels[i];
        EXPECT_EQ(entries[i].instanceID, 0);
    }
    // Searched for rather than compared whole, because the console text holds all four messages
    // with their kind prefixes.
    EXPECT_NE(console.find("message\n \n(Filename: VantuEngineDebug Line: 49)\n\n"), std::string::npos) << console;
}

// The %s in the text would be expanded if the text were used as the format itself. The single
// expected record also shows that the null string printed nothing.
TEST(ApplicationDebugBindings, ConsoleWriterPrintsTextUnchangedAndNullNothing)
{
    GetTestMonoManager(); // starts the runtime before strings are made
    std::string console;
    g_Console = &console;
    SetConsolePrintHook(&RecordConsole);
    CallEngine("VantuLogWriter", "WriteStringToVantuLog", {NewScriptingString("a%sb\n")});
    CallEngine("VantuLogWriter", "WriteStringToVantuLog", {nullptr});
    SetConsolePrintHook(nullptr);
    g_Console = nullptr;
    EXPECT_EQ(console, "5:a%sb\n|");
}

TEST(ApplicationDebugBindings, ScreenshotFactorIsClamped)
{
    GetTestMonoManager(); // starts the runtime before strings are made
    const struct
    {
        int32_t factor;
        int stored;
    } cases[] = {{20, 16}, {-3, 0}, {4, 4}};
    // The factor is held between 0 and 16: 20 is stored as 16, -3 as 0, and 4 stays 4.
    for (const auto& c : cases)
    {
        int32_t factor = c.factor;
        CallEngine("Application", "CaptureScreenshot", {NewScriptingString("shot.png"), &factor});
        EXPECT_EQ(GetRequestedScreenshotSuperSize(), c.stored) << c.factor;
        EXPECT_NE(GetRequestedScreenshotPath().find("shot.png"), std::string::npos);
    }
    CaptureRequestedScreenshot(); // clears the request again
}

TEST(ApplicationDebugBindings, LoadingPriorityReachesOnlyARunningThread)
{
    GetTestMonoManager(); // starts the runtime before strings are made
    PreloadManager& manager = GetLoadingOperationManager();
    if (manager.IsThreadRunning())
        GTEST_SKIP() << "the loading thread runs in this process";
    const int32_t before = manager.GetThreadPriority();
    // Chosen to differ from the current priority, so that a setter that took effect without the
    // thread would show in the getter.
    int32_t other = before == 0 ? 4 : 0;
    CallEngine("Application", "set_backgroundLoadingPriority", {&other});
    MonoObject* boxed = CallEngine("Application", "get_backgroundLoadingPriority", {});
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(mono_object_unbox(boxed)), before);
}

TEST(ApplicationDebugBindings, DataPathsJoinTheBundleFolderWithOneSlash)
{
    GetTestMonoManager(); // starts the runtime before strings are made
    // The bundle path is shared by the whole process, so it is put back for the tests that follow.
    const std::string saved = Platform::GetAppBundlePath();
    for (const char* bundle : {"/opt/game", "/opt/game/"})
    {
        Platform::SetAppBundlePath(bundle);
        MonoObject* data = CallEngine("Application", "get_dataPath", {});
        MonoObject* raw = CallEngine("Application", "get_streamingAssetsPath", {});
        EXPECT_EQ(ScriptingStringToUTF8(reinterpret_cast<MonoString*>(data)), "/opt/game/Data") << bundle;
        EXPECT_EQ(ScriptingStringToUTF8(reinterpret_cast<MonoString*>(raw)), "/opt/game/Data/Raw") << bundle;
    }
    Platform::SetAppBundlePath(saved);
}
