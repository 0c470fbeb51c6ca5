/*
 * Converts between seconds and rational media times, orders such times, and ties a reference on a
 * pixel buffer to the life of its sample buffer.
 */
#include "Platform/Media/SampleBuffer.h"

#include <cmath>

namespace Platform
{
MediaTime MediaTime::FromSeconds(double seconds, int32_t timescale)
{
    if (timescale < 1)
        timescale = 1;
    if (!std::isfinite(seconds))
        return {};
    // 1.5 seconds at timescale 600 give the value 900.
    return {int64_t(std::llround(seconds * timescale)), timescale, kMediaTimeFlagValid, 0};
}

double MediaTime::Seconds() const
{
    if (!IsValid() || timescale <= 0)
        return 0.0;
    return double(value) / double(timescale);
}

// The epoch outranks the value. Within one epoch, 1/3 against 333/1000 compares 1000 with 999 and
// gives 1. A timescale of 0 counts as invalid even with the flag set.
int CompareMediaTime(const MediaTime& a, const MediaTime& b)
{
    const bool av = a.IsValid() && a.timescale > 0, bv = b.IsValid() && b.timescale > 0;
    if (!av || !bv)
        return av == bv ? 0 : (av ? 1 : -1);
    if (a.epoch != b.epoch)
        return a.epoch < b.epoch ? -1 : 1;
    // Cross-multiplied in 128 bits: both sides are exact.
    const __int128 left = __int128(a.value) * b.timescale;
    const __int128 right = __int128(b.value) * a.timescale;
    return left < right ? -1 : (left > right ? 1 : 0);
}

SampleBuffer::SampleBuffer(PixelBuffer* image, const MediaTime& presentationTime)
    : m_Image(image), m_Time(presentationTime)
{
    if (m_Image)
        m_Image->Retain();
}

SampleBuffer::~SampleBuffer()
{
    ReleaseTextureCacheObject(m_Image);
}
} // namespace Platform
