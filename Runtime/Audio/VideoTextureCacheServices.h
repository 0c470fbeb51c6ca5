#pragma once
// What the camera texture needs of the platform layer's video texture cache: pixel buffers
// turned into GL textures without copying. The platform layer installs its functions at
// start-up; until then (and with a null table) the cache counts as unsupported. Main thread.
#include <cstdint>

struct VideoTextureCacheServices
{
    bool (*isSupported)() = nullptr;
    void* (*createCache)() = nullptr;
    void (*flushCache)(void* cache) = nullptr;
    // A platform texture of the pixel buffer, or null.
    void* (*createTextureFromPixelBuffer)(void* cache, void* pixelBuffer, int32_t width, int32_t height,
                                          int32_t format, int32_t internalFormat, int32_t type) = nullptr;
    uint32_t (*getTextureName)(void* texture) = nullptr;
    // Whether the texture's first row is the image's top row.
    bool (*isTextureFlipped)(void* texture) = nullptr;
    // Releases a cache or a platform texture; null is ignored.
    void (*release)(void* object) = nullptr;
};

// Null removes the table. The table is copied.
void SetVideoTextureCacheServices(const VideoTextureCacheServices* services);
const VideoTextureCacheServices& GetVideoTextureCacheServices();
bool IsVideoTextureCacheSupported();
