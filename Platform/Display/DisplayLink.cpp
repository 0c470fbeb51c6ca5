#include "Platform/Display/DisplayLink.h"

#include <cerrno>
#include <ctime>

namespace Platform
{
namespace
{
int64_t NowNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The stand-in screen's refresh: a real display link blocks until the next vertical refresh,
// which here is a point on the monotonic clock. Runs with a fixed step never come here.
void SleepUntil(int64_t nanoseconds)
{
    timespec wait;
    wait.tv_sec = time_t(nanoseconds / 1000000000);
    wait.tv_nsec = long(nanoseconds % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wait, nullptr) == EINTR)
    {
    }
}
} // namespace

DisplayLink::DisplayLink(Action action) : m_Action(std::move(action)) {}

void DisplayLink::SetFrameInterval(int32_t interval)
{
    m_FrameInterval = interval < 1 ? 1 : interval;
}

void DisplayLink::WaitAndFire()
{
    if (m_FixedStep > 0.0)
        m_Timestamp = double(m_Calls) * m_FixedStep;
    else
    {
        const int64_t now = NowNanoseconds();
        if (m_StartNanoseconds < 0)
            m_StartNanoseconds = m_NextNanoseconds = now;
        else
        {
            m_NextNanoseconds += int64_t(m_FrameInterval) * (1000000000 / kRefreshesPerSecond);
            if (m_NextNanoseconds > now)
                SleepUntil(m_NextNanoseconds); // the display's pace, not a poll
            else
                m_NextNanoseconds = now;
        }
        m_Timestamp = double(m_NextNanoseconds - m_StartNanoseconds) * 1e-9;
    }
    ++m_Calls;
    if (m_Action)
        m_Action();
}
} // namespace Platform
