#pragma once
// Media times and sample buffers as the platform's media and capture frameworks hand them out.
// A time is a rational number of seconds (value / timescale) with validity flags and an epoch;
// a sample buffer carries one decoded video frame (a 32-bit BGRA pixel buffer of the texture
// cache layer) and its presentation time. Sample buffers are reference counted like every
// texture cache object and released with ReleaseTextureCacheObject.
#include <cstdint>

#include "Platform/GL/TextureCache.h"

namespace Platform
{
constexpr uint32_t kMediaTimeFlagValid = 1;

struct MediaTime
{
    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;
    int64_t epoch = 0;

    static MediaTime Zero() { return {0, 1, kMediaTimeFlagValid, 0}; }
    // Rounded to the nearest unit of the timescale (a timescale below 1 becomes 1).
    static MediaTime FromSeconds(double seconds, int32_t timescale);
    bool IsValid() const { return (flags & kMediaTimeFlagValid) != 0; }
    // 0 for an invalid time.
    double Seconds() const;
};

// -1, 0 or 1 as a is earlier than, equal to or later than b; invalid times are earlier than
// every valid one and equal to each other.
int CompareMediaTime(const MediaTime& a, const MediaTime& b);

class SampleBuffer : public TextureCacheObject
{
  public:
    // Takes a reference to the pixel buffer (which may be null for a frame without an image).
    SampleBuffer(PixelBuffer* image, const MediaTime& presentationTime);
    ~SampleBuffer() override;
    PixelBuffer* GetImageBuffer() const { return m_Image; }
    const MediaTime& GetPresentationTimeStamp() const { return m_Time; }

  private:
    PixelBuffer* m_Image;
    MediaTime m_Time;
};
} // namespace Platform
