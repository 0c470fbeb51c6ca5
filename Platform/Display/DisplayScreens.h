#pragma once
// The screens the device offers: the main screen and, when one is configured, a second
// stand-in screen (an external display). Each has its bounds in points, a scale, a current mode
// (its size in pixels) and an overscan compensation. A second screen is connected with
// ConnectSecondScreen, or at the first query from the environment variable
// VANTU_SECOND_SCREEN=WxH; connecting and disconnecting post kScreenDidConnectNotification and
// kScreenDidDisconnectNotification on the default centre with the screen as object.
//
// Main thread only.
#include <cstdint>
#include <vector>

#include "Platform/UI/View.h"

namespace Platform
{
extern const char* const kScreenDidConnectNotification;
extern const char* const kScreenDidDisconnectNotification;

class DisplayScreen
{
  public:
    Rect GetBounds() const;
    float GetScale() const;
    // The current mode's size in pixels; zero without a mode.
    Size GetCurrentModeSize() const;
    bool IsMain() const { return m_Main; }
    void SetOverscanCompensation(int32_t value) { m_Overscan = value; }
    int32_t GetOverscanCompensation() const { return m_Overscan; }

  private:
    friend DisplayScreen& GetMainDisplayScreen();
    friend DisplayScreen* ConnectSecondScreen(uint32_t, uint32_t);
    bool m_Main = false;
    uint32_t m_PixelWidth = 0; // second screen only; the main one follows the device
    uint32_t m_PixelHeight = 0;
    int32_t m_Overscan = 0;
};

DisplayScreen& GetMainDisplayScreen();
// Every connected screen, the main one first.
std::vector<DisplayScreen*> GetDisplayScreens();
// A second screen of that size in pixels at scale 1 (replacing a connected one); null for a
// size of 0 or above 16384.
DisplayScreen* ConnectSecondScreen(uint32_t width, uint32_t height);
void DisconnectSecondScreen();
} // namespace Platform
