#pragma once
// Fingers on the main engine view made by the player itself (a script of input events, the
// mouse of a desktop window): each finger is a platform touch that lives from its began event
// to its ended or cancelled one, delivered through the view's touch methods as the platform
// delivers real ones. Points are in points of the engine view, origin top left. Main thread only.
#include <cstdint>
#include <map>
#include <memory>

#include "Platform/UI/Touch.h"

class SimulatedTouches
{
  public:
    // One event of one finger. A began event of a finger that is down ends the old touch
    // first; any other event of a finger that is not down is ignored (false).
    bool Send(int32_t finger, int32_t phase, float x, float y, double timestamp);
    bool IsDown(int32_t finger) const { return m_Fingers.count(finger) != 0; }
    void Clear() { m_Fingers.clear(); }

  private:
    Platform::TouchSet AllTouches() const;
    std::map<int32_t, std::unique_ptr<Platform::Touch>> m_Fingers;
};
