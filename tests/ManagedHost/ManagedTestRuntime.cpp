#include "ManagedHost/ManagedTestRuntime.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "Runtime/Core/Files/CurrentDirectory.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/Bindings/InternalCallTable.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/ScriptBindingRegistration.h"

namespace
{
MonoManager* g_Manager = nullptr;
}

bool StartManagedTestRuntime(const std::string& givenFolder, const std::string& testAssembly)
{
    // A folder given relative to the current one is made absolute before the current folder
    // becomes the data folder.
    std::error_code ignored;
    const std::string dataFolder =
        std::filesystem::absolute(givenFolder, ignored).lexically_normal().string();
    // Assembly paths are relative to the data folder, as in the player.
    if (chdir(dataFolder.c_str()) != 0)
    {
        std::printf("cannot enter the data folder %s\n", givenFolder.c_str());
        return false;
    }
    SetCurrentDirectory(dataFolder);
    const std::string managed = dataFolder + "/Managed";
    SetEngineInterfaceRegistration(&RegisterAllInternalCalls);
    if (!InitializeMonoRuntime({managed}, managed))
    {
        std::printf("mono intialization failed\n");
        return false;
    }
    g_Manager =
        static_cast<MonoManager*>(Object::Produce(ClassID_MonoManager, 0, kMemMono, kCreateObjectDefault));
    if (!g_Manager)
    {
        std::printf("the MonoManager class is not registered\n");
        return false;
    }
    // The engine's script assemblies are the player's, so that their classes are stored and copied
    // as in the player (a nested class is stored only when its assembly is one of these).
    g_Manager->SetAssemblyNames({"VantuEngine.dll", "", testAssembly, "Game.dll", "Glidebone_Runtime.dll",
                                 "UIToolkit.dll", "TextMesh.dll"});
    return g_Manager->ReloadAssembly() == MonoManager::kReloadSucceeded;
}

MonoManager* GetManagedTestManager()
{
    return g_Manager;
}
