#pragma once
// Decoded video frames turned into GL textures: through the video texture cache where the
// system has one (no pixel copy), otherwise by plain uploads into two textures that alternate,
// so that the texture handed out for the previous frame is not overwritten while it may still
// be drawn. Main thread only, with the main display's context current.
#include <cstdint>

namespace Platform
{
class SampleBuffer;
}

struct CMVideoSampling
{
    void* cvTextureCache;
    void* cvTextureCacheTexture; // of the last sampled frame
    uint32_t glTex[2];           // 0: the front texture (uploaded last); 1: the back one
};

void InitVideoSampling(CMVideoSampling* sampling);
void ReleaseVideoSampling(CMVideoSampling* sampling);
// The GL name of a texture holding the sample's image of that size; 0 when none was made.
uint32_t SampleVideoFrame(CMVideoSampling* sampling, Platform::SampleBuffer* buffer, int32_t width,
                          int32_t height);
uint32_t LastVideoFrameTexture(CMVideoSampling* sampling);
