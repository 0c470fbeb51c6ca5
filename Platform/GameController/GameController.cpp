/*
 * Keeps one process-wide list of connected controllers and a flag for the framework's presence.
 * The class that LoadGameControllerClass hands out reaches the list through a pointer to
 * GetConnectedGameControllers.
 */
#include "Platform/GameController/GameController.h"

namespace Platform
{
namespace
{
bool g_FrameworkPresent = true;
// Each controller has its own allocation, so references from ConnectGameController survive the
// vector growing.
std::vector<std::unique_ptr<GameController>> g_Controllers;

const GameControllerClass kControllerClass = {GetConnectedGameControllers};
} // namespace

const GameControllerClass* LoadGameControllerClass(const std::string& frameworkPath)
{
    if (!g_FrameworkPresent || frameworkPath != "/System/Library/Frameworks/GameController.framework")
        return nullptr;
    return &kControllerClass;
}

void SetGameControllerFrameworkPresent(bool present)
{
    g_FrameworkPresent = present;
}

GameController& ConnectGameController(bool extended)
{
    g_Controllers.push_back(std::make_unique<GameController>(extended));
    return *g_Controllers.back();
}

void DisconnectAllGameControllers()
{
    g_Controllers.clear();
}

std::vector<GameController*> GetConnectedGameControllers()
{
    // These pointers are borrowed and dangle after DisconnectAllGameControllers.
    std::vector<GameController*> list;
    for (const auto& controller : g_Controllers)
        list.push_back(controller.get());
    return list;
}
} // namespace Platform
