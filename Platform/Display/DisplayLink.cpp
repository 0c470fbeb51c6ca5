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
} // namespace

DisplayLink::DisplayLink() : m_NextFrameNanoseconds(NowNanoseconds()) {}

void DisplayLink::SetFramesPerSecond(int32_t framesPerSecond)
{
    m_FramesPerSecond = framesPerSecond <= 0 ? 30 : framesPerSecond > 60 ? 60 : framesPerSecond;
}

void DisplayLink::WaitForNextFrame()
{
    const int64_t interval = 1000000000 / m_FramesPerSecond;
    m_NextFrameNanoseconds += interval;
    const int64_t now = NowNanoseconds();
    if (m_NextFrameNanoseconds <= now)
    {
        m_NextFrameNanoseconds = now;
        return;
    }
    timespec wait;
    wait.tv_sec = time_t(m_NextFrameNanoseconds / 1000000000);
    wait.tv_nsec = long(m_NextFrameNanoseconds % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wait, nullptr) == EINTR)
    {
    }
}
} // namespace Platform
