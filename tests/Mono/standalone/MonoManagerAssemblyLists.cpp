// The MonoManager's assembly list at its edges: empty, the engine assembly alone, entry 1 never
// loaded, user assemblies that are missing (not wanted) or broken (a failure). Each case reloads
// a fresh manager, which the shared suite's manager cannot do, so the cases have their own
// program and their own data folder (copies of the built assemblies).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/Files/TempFolder.h"
#include "LogCapture.h"
#include "Runtime/Core/Files/CurrentDirectory.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Classes/Registration/RegisterClasses.h"

namespace
{
TempFolder* g_Data = nullptr;

std::string DataPath(const std::string& name)
{
    return g_Data->Path() + "/" + name;
}

// A manager of its own per case; slot 5 is cleared with it.
struct ManagerScope
{
    explicit ManagerScope(const std::vector<std::string>& names)
    {
        manager = static_cast<MonoManager*>(
            Object::Produce(ClassID_MonoManager, 0, kMemMono, kCreateObjectDefault));
        manager->SetAssemblyNames(names);
    }
    ~ManagerScope()
    {
        Object::Delete(manager);
        GlobalManagerTable::SetSlot(kMonoManagerSlot, nullptr);
    }
    std::vector<bool> Loaded() const
    {
        std::vector<bool> loaded;
        for (size_t i = 0; i < manager->GetAssemblyNames().size(); ++i)
            loaded.push_back(manager->GetAssemblyImage(int(i)) != nullptr);
        return loaded;
    }
    MonoManager* manager = nullptr;
};

bool SawContaining(const LogCapture& log, const std::string& text)
{
    for (const std::string& message : log.Messages())
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}
} // namespace

TEST(MonoManagerAssemblyLists, ReloadLoadsWhatTheListNamesAndFindsOnDisk)
{
    struct Case
    {
        const char* label;
        std::vector<std::string> names;
        int result;
        std::vector<bool> loaded;
        const char* error; // a reported message, or null for none
    } cases[] = {
        // Nothing to load is no failure; the engine's classes are then all missing.
        {"empty", {}, MonoManager::kReloadSucceeded, {}, "couldn't be found!"},
        {"engine only", {"VantuEngine.dll"}, MonoManager::kReloadSucceeded, {true}, nullptr},
        // Entry 1 is never loaded, even when its file is there.
        {"entry 1",
         {"VantuEngine.dll", "VantuEngineTests.dll"},
         MonoManager::kReloadSucceeded,
         {true, false},
         nullptr},
        // A user assembly that the list names but whose file is missing is not wanted: no
        // failure, and the later ones still load.
        {"missing user assembly",
         {"VantuEngine.dll", "", "Missing.dll", "VantuEngineTests.dll"},
         MonoManager::kReloadSucceeded,
         {true, false, false, true},
         nullptr},
        {"missing engine assembly",
         {"Missing.dll", "", "VantuEngineTests.dll"},
         MonoManager::kReloadEngineAssemblyFailed,
         {false, false, false},
         "Loading script assembly \"Managed/Missing.dll\" failed!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ManagerScope scope(c.names);
        LogCapture log;
        EXPECT_EQ(scope.manager->ReloadAssembly(), c.result);
        EXPECT_EQ(scope.Loaded(), c.loaded);
        if (c.error)
            EXPECT_TRUE(SawContaining(log, c.error)) << log.Text();
        else
            EXPECT_FALSE(SawContaining(log, "failed!") || SawContaining(log, "couldn't be found"))
                << log.Text();
        EXPECT_FALSE(log.Saw("Failed loading assembly"));
    }
}

TEST(MonoManagerAssemblyLists, WantedUserAssemblyThatCannotBeHadFailsAndTheOthersStillLoad)
{
    TempFolder::Touch(DataPath("Managed/Broken.dll"), "not an assembly");
    ManagerScope scope({"VantuEngine.dll", "", "Missing.dll", "Broken.dll", "VantuEngineTests.dll"});
    ASSERT_EQ(scope.manager->ReloadAssembly(), MonoManager::kReloadScriptAssemblyFailed);

    LogCapture log;
    EXPECT_EQ(scope.manager->LoadAssemblies({false, false, true, true, true}), 1);
    EXPECT_EQ(scope.Loaded(), (std::vector<bool>{false, false, false, false, true}));
    // An unreadable file has no console line of its own, only the report.
    EXPECT_TRUE(SawContaining(log, "Loading script assembly \"Managed/Missing.dll\" failed!"));
    EXPECT_FALSE(SawContaining(log, "Failed loading assembly Managed/Missing.dll"));
    EXPECT_TRUE(SawContaining(log, "Failed loading assembly Managed/Broken.dll"));
    EXPECT_TRUE(SawContaining(log, "Loading script assembly \"Managed/Broken.dll\" failed!"));
}

TEST(MonoManagerAssemblyLists, AReloadLetsEveryBehaviourGoOfItsInstanceAndScriptCache)
{
    ManagerScope scope({"VantuEngine.dll", "", "VantuEngineTests.dll"});
    ASSERT_EQ(scope.manager->ReloadAssembly(), MonoManager::kReloadSucceeded);
    MonoClass* klass =
        mono_class_from_name(scope.manager->GetAssemblyImage(2), "VantuTests.Fixtures", "AssetScript");
    ASSERT_NE(klass, nullptr);
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
        Object::Produce(ClassID_MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->SetScriptingClass(klass);
    ASSERT_NE(behaviour->GetInstance(), nullptr);
    ASSERT_NE(behaviour->GetScriptCache(), nullptr);
    const uint32_t instance = mono_gchandle_new(behaviour->GetInstance(), false);
    const uint32_t hash = behaviour->GetScriptCache()->keyHash;

    // The player reloads once; a second reload is reported and goes on.
    LogCapture log;
    MonoManager::ReloadState state;
    EXPECT_EQ(scope.manager->BeginReloadAssembly(state), MonoManager::kReloadSucceeded);
    EXPECT_TRUE(SawContaining(log, "Reload Assembly may not be called multiple times in the player"));
    EXPECT_EQ(state.behaviourIDs, std::vector<int32_t>{behaviour->GetInstanceID()});
    // Nothing of the old load stays with the behaviour: the instance forgets it, and the cache
    // of the old class leaves the map with its last user.
    EXPECT_EQ(behaviour->GetInstance(), nullptr);
    EXPECT_EQ(behaviour->GetScriptCache(), nullptr);
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(mono_gchandle_get_target(instance)), 0);
    EXPECT_EQ(scope.manager->FindScriptCache(hash, klass), nullptr);
    mono_gchandle_free(instance);
    Object::Delete(behaviour);
}

int main(int argc, char** argv)
{
    CurrentThread::RecordMainThread();
    GetProcessAllocator().ThreadInitialize(0);
    CreateRuntimeStatics();
    ::testing::InitGoogleTest(&argc, argv);
    InitializeEngineClasses(RegisterAllClasses);

    // Assembly paths are relative to the data folder, as in the player.
    TempFolder data;
    g_Data = &data;
    std::filesystem::create_directories(DataPath("Managed"));
    for (const char* name : {"VantuEngine.dll", "VantuEngineTests.dll"})
        std::filesystem::copy_file(std::string(VANTU_DATA_DIR) + "/Managed/" + name,
                                   DataPath("Managed/") + name);
    if (chdir(data.Path().c_str()) != 0)
        return 1;
    SetCurrentDirectory(data.Path());
    if (!InitializeMonoRuntime({DataPath("Managed")}, DataPath("Managed")))
        return 1;
    const int result = RUN_ALL_TESTS();
    CleanupMonoRuntime();
    return result;
}
