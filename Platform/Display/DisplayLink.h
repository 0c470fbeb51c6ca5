#pragma once
// The display's refresh timer: calls its action on every n-th refresh of a 60 Hz screen (the
// frame interval n, at least 1) from the application's run loop. The refreshes come from the
// monotonic clock; with a fixed step they come back to back instead, and the link's clock
// advances by exactly that step per call: deterministic and as fast as the work allows.
//
// Main thread only.
#include <cstdint>
#include <functional>

namespace Platform
{
class DisplayLink
{
  public:
    typedef std::function<void()> Action;
    static constexpr int32_t kRefreshesPerSecond = 60;

    explicit DisplayLink(Action action);
    // Values below 1 become 1.
    void SetFrameInterval(int32_t interval);
    int32_t GetFrameInterval() const { return m_FrameInterval; }
    // Seconds of the link's clock at the latest call, 0 before the first.
    double GetTimestamp() const { return m_Timestamp; }
    uint64_t GetCallCount() const { return m_Calls; }

    // 0 (the default) follows the real refresh; otherwise seconds per call.
    void SetFixedStep(double secondsPerCall) { m_FixedStep = secondsPerCall; }
    double GetFixedStep() const { return m_FixedStep; }

    // For the run loop: waits until the next call is due (not at all with a fixed step; a late
    // caller is not made to catch up), then calls the action.
    void WaitAndFire();

  private:
    Action m_Action;
    int32_t m_FrameInterval = 1;
    double m_FixedStep = 0.0;
    double m_Timestamp = 0.0;
    uint64_t m_Calls = 0;
    int64_t m_StartNanoseconds = -1;
    int64_t m_NextNanoseconds = 0;
};
} // namespace Platform
