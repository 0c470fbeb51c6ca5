#include "Classes/VantuAppController.h"

#include <cstdio>

#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/TriangleStripifier.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Startup/PlayerLoop.h"
#include "Runtime/Player/Startup/PlayerModuleHooks.h"
#include "Runtime/Player/Startup/PlayerShutdown.h"
#include "Runtime/Player/Startup/PlayerStartup.h"

namespace
{
// The runtime looks for its assemblies and its configuration in the data folder's "Managed".
bool StartMonoRuntime(const std::string& managedFolder)
{
    return InitializeMonoRuntime({managedFolder}, managedFolder);
}
} // namespace

VantuAppController::VantuAppController(const std::string& bundlePath) : m_BundlePath(bundlePath)
{
    PlayerModuleHooks& hooks = GetPlayerModuleHooks();
    hooks.initializeScriptingRuntime = StartMonoRuntime;
    hooks.cleanupScriptingRuntime = CleanupMonoRuntime;
}

int VantuAppController::Fail(const char* message)
{
    printf("   %s\n", message);
    fflush(stdout);
    return 1;
}

int VantuAppController::ApplicationDidFinishLaunchingWithOptions()
{
    m_DataFolder = DataFolderForBundle(m_BundlePath);
    m_ManagedFolder = ManagedFolderForDataFolder(m_DataFolder);
    PlayerModuleHooks& hooks = GetPlayerModuleHooks();
    if (hooks.initializeScriptingRuntime && !hooks.initializeScriptingRuntime(m_ManagedFolder))
        return Fail("mono intialization failed");
    if (!PlayerInitEngineNoGraphics(m_DataFolder, m_BundlePath))
        return Fail("engine intialization failed");
    return 0;
}

int VantuAppController::StartVantu()
{
    // The stripifier belongs to the graphics library and comes with the device.
    RegisterTriangleStripifier();
    if (!CreateNullGfxDevice() && !GetGraphicsDeviceInterface().HasGraphicsDevice())
        return Fail("gfx device intialization failed");
    if (!PlayerInitEngineGraphics())
        return Fail("gfx intialization failed");
    if (!LoadFirstLevel())
        return Fail("the first level could not be loaded");
    m_Started = true;
    return 0;
}

bool VantuAppController::Repaint()
{
    if (m_ShutDown)
        return false;
    if (GetPlayerPause() == kPlayerRunning)
        PlayerLoop(false, true, nullptr);
    InputManager* input = GetInputManager();
    if (input && input->ShouldQuit())
    {
        ShutdownPlayer(true, true);
        m_ShutDown = true;
        DestroyNullGfxDevice();
        return false;
    }
    return true;
}

void VantuAppController::ApplicationWillResignActive()
{
    if (!m_Started || m_ShutDown)
        return;
    SetPlayerPause(kPlayerPaused);
    PlayerLoop(false, true, nullptr);
}

void VantuAppController::ApplicationDidBecomeActive()
{
    if (!m_Started || m_ShutDown)
        return;
    SetPlayerPause(kPlayerRunning);
}

void VantuAppController::ApplicationWillTerminate()
{
    if (m_ShutDown)
        return;
    m_ShutDown = true;
    ShutdownPlayer(true, true);
    DestroyNullGfxDevice();
}
