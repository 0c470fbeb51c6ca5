/*
 * Accumulates a device's per-frame counters and derives the memory its screen buffers take.
 * ResetFrame zeroes the counters and CopyFrameFrom carries them between objects; the screen values
 * live apart from them and survive both.
 */
#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include <algorithm>

#include "Platform/Time/Ticks.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

GfxDeviceStats::GfxDeviceStats()
{
    SetScreenParams(64, 64, 4, 4, 4, 0);
}

void GfxDeviceStats::SetScreenParams(int width, int height, int backBufferBytesPerPixel,
                                     int frontBufferBytesPerPixel, int depthBytesPerPixel, int antiAliasing)
{
    m_Screen.width = width;
    m_Screen.height = height;
    if (backBufferBytesPerPixel >= 0)
        m_Screen.backBufferBytesPerPixel = backBufferBytesPerPixel;
    if (frontBufferBytesPerPixel >= 0)
        m_Screen.frontBufferBytesPerPixel = frontBufferBytesPerPixel;
    if (depthBytesPerPixel >= 0)
        m_Screen.depthBytesPerPixel = depthBytesPerPixel;
    if (antiAliasing >= 0)
        m_Screen.antiAliasing = antiAliasing;
    // Samples multiply the back buffer and depth but not the front buffer, and 0 samples count as
    // 1. The constructor's values give 4 + 1 * (4 + 4) = 12 bytes per pixel, so 49152 for 64 by
    // 64.
    const int64_t perPixel = int64_t(m_Screen.frontBufferBytesPerPixel) +
                             int64_t(std::max(m_Screen.antiAliasing, 1)) *
                                 (m_Screen.backBufferBytesPerPixel + m_Screen.depthBytesPerPixel);
    m_Screen.screenBytes = int32_t(int64_t(width) * height * perPixel);
}

void GfxDeviceStats::ResetFrame()
{
    m_Draw = DrawStats();
    m_ClearTime = 0;
    m_State = StateStats();
}

void GfxDeviceStats::CopyFrameFrom(const GfxDeviceStats& other)
{
    m_Draw = other.m_Draw;
    m_ClearTime = other.m_ClearTime;
    m_State = other.m_State;
    m_ClientFrameTime = other.m_ClientFrameTime;
    m_ClientFrameExtra = other.m_ClientFrameExtra;
}

void GfxDeviceStats::BeginFrameTiming()
{
    m_TimingClientFrame = true;
    m_ClientFrameStart = Platform::GetTimeSinceStartup();
}

void GfxDeviceStats::EndFrameTiming()
{
    m_TimingClientFrame = false;
    // Adds to the total, so several timed spans sum up. Subtracting as doubles before narrowing
    // keeps short spans precise.
    m_ClientFrameTime += float(Platform::GetTimeSinceStartup() - m_ClientFrameStart);
}

// Integer division drops an incomplete last primitive: 7 triangle indices give 2. Quads count as
// two triangles each, so 10 indices give 4.
int GetPrimitiveCount(int count, int topology)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        return count / 3;
    case kPrimitiveTriangleStripDeprecated:
        return count - 2;
    case kPrimitiveQuads:
        return count / 4 * 2;
    case kPrimitiveLines:
        return count / 2;
    case kPrimitiveLineStrip:
        return count - 1;
    case kPrimitivePoints:
        return count;
    default:
        return 0;
    }
}
