/*
 * Keeps one permanent main screen and at most one second screen, and tells observers when the
 * second comes or goes. The main screen asks the device for its measures at each query, while the
 * second answers from the pixel size stored when it was connected. Listing the screens first reads
 * the environment, once, which may itself connect the second screen. Pointers to the second screen
 * end with its disconnection or replacement.
 */
#include "Platform/Display/DisplayScreens.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Device.h"

namespace Platform
{
const char* const kScreenDidConnectNotification = "UIScreenDidConnectNotification";
const char* const kScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";

namespace
{
std::unique_ptr<DisplayScreen> g_Second;
bool g_EnvironmentRead = false;

void ReadEnvironment()
{
    if (g_EnvironmentRead)
        return;
    g_EnvironmentRead = true;
    const char* text = getenv("VANTU_SECOND_SCREEN");
    unsigned width = 0, height = 0;
    char end = 0;
    // The trailing %c catches leftovers: "1920x1080" converts two items and connects, while
    // "1920x1080p" converts three and "1920" only one, so both are ignored.
    if (text && sscanf(text, "%ux%u%c", &width, &height, &end) == 2)
        ConnectSecondScreen(width, height);
}
} // namespace

Rect DisplayScreen::GetBounds() const
{
    if (m_Main)
        return Screen::Main().GetBounds();
    Rect bounds;
    bounds.width = float(m_PixelWidth);
    bounds.height = float(m_PixelHeight);
    return bounds;
}

float DisplayScreen::GetScale() const
{
    return m_Main ? Screen::Main().GetScale() : 1.0f;
}

Size DisplayScreen::GetCurrentModeSize() const
{
    const Rect bounds = GetBounds();
    const float scale = GetScale();
    return {bounds.width * scale, bounds.height * scale};
}

DisplayScreen& GetMainDisplayScreen()
{
    static DisplayScreen screen = []
    {
        DisplayScreen made;
        made.m_Main = true;
        return made;
    }();
    return screen;
}

std::vector<DisplayScreen*> GetDisplayScreens()
{
    ReadEnvironment();
    std::vector<DisplayScreen*> screens = {&GetMainDisplayScreen()};
    if (g_Second)
        screens.push_back(g_Second.get());
    return screens;
}

DisplayScreen* ConnectSecondScreen(uint32_t width, uint32_t height)
{
    // An explicit call settles the matter: the environment is not read afterwards, even when this
    // size is refused.
    g_EnvironmentRead = true;
    if (width == 0 || height == 0 || width > 16384 || height > 16384)
        return nullptr;
    if (g_Second)
        DisconnectSecondScreen();
    g_Second = std::make_unique<DisplayScreen>();
    g_Second->m_PixelWidth = width;
    g_Second->m_PixelHeight = height;
    NotificationCenter::Default().Post(kScreenDidConnectNotification, g_Second.get(), nullptr);
    // Read again after the post, so the result is null if an observer disconnected the screen
    // meanwhile.
    return g_Second.get();
}

void DisconnectSecondScreen()
{
    if (!g_Second)
        return;
    // Listeners see the screen while they are told; it goes afterwards.
    std::unique_ptr<DisplayScreen> screen = std::move(g_Second);
    NotificationCenter::Default().Post(kScreenDidDisconnectNotification, screen.get(), nullptr);
}
} // namespace Platform
