#pragma once
// The display's refresh timer as the application loop sees it: a frame interval in frames per
// second and a wait until the next refresh is due. Without a display the refreshes come from
// the monotonic clock at the same rate. Values at or below 0 become 30 and values above 60
// become 60, as the phone's display link allows.
#include <cstdint>

namespace Platform
{
class DisplayLink
{
  public:
    DisplayLink();
    void SetFramesPerSecond(int32_t framesPerSecond);
    int32_t GetFramesPerSecond() const { return m_FramesPerSecond; }
    // Sleeps until the next refresh is due; a late caller is not made to catch up.
    void WaitForNextFrame();

  private:
    int32_t m_FramesPerSecond = 60;
    int64_t m_NextFrameNanoseconds = 0;
};
} // namespace Platform
