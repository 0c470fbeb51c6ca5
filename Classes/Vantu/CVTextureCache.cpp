/*
 * Wraps the platform's texture cache, its textures and its pixel buffers as void* handles. A cache
 * is made once for a context, textures are then made from pixel buffers through it, and every
 * handle goes back through ReleaseCVObject. Failures come out as null or the name 0, which the
 * other functions here accept, so a chain of calls needs one check at its end.
 */
#include "Classes/Vantu/CVTextureCache.h"

#include <cstdio>

#include "Classes/Vantu/DisplayManager.h"
#include "Platform/GL/TextureCache.h"
#include "Runtime/GfxDevice/GLES/GLESIncludes.h"

extern bool ios50OrLater;

namespace
{
// The handles are made from TextureCacheObject pointers and must be cast back to that same type
// before going down to the real class; a direct cast could give a wrong address.
Platform::TextureCacheObject* CacheObject(void* object)
{
    return static_cast<Platform::TextureCacheObject*>(object);
}
} // namespace

bool IsCVTextureCacheSupported()
{
    // The flag is written at start; asked earlier, the answer is still false.
    return ios50OrLater;
}

void* CreateCVTextureCache()
{
    if (!IsCVTextureCacheSupported())
        return nullptr;
    // The cache is bound to the context given here, so the main display's context should exist by
    // now.
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    int32_t status = 0;
    Platform::TextureCache* cache = Platform::TextureCache::Create(main ? main->surface.context : nullptr, status);
    if (status != 0)
    {
        printf("Error at CVOpenGLESTextureCacheCreate: %d", status);
        return nullptr;
    }
    return static_cast<Platform::TextureCacheObject*>(cache);
}

void FlushCVTextureCache(void* cache)
{
    if (IsCVTextureCacheSupported() && cache)
        static_cast<Platform::TextureCache*>(CacheObject(cache))->Flush();
}

void* CreateCVTextureFromPixelBuffer(void* cache, void* pixelBuffer, int32_t width, int32_t height,
                                     int32_t format, int32_t internalFormat, int32_t type)
{
    // A null cache or buffer left by an earlier failed step ends here quietly, with nothing
    // printed.
    if (!IsCVTextureCacheSupported() || !cache || !pixelBuffer)
        return nullptr;
    int32_t status = 0;
    Platform::CacheTexture* texture = static_cast<Platform::TextureCache*>(CacheObject(cache))->CreateTexture(
        *static_cast<Platform::PixelBuffer*>(CacheObject(pixelBuffer)), uint32_t(width), uint32_t(height),
        uint32_t(format), uint32_t(internalFormat), uint32_t(type), status);
    if (status != 0)
    {
        printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d", status);
        return nullptr;
    }
    return static_cast<Platform::TextureCacheObject*>(texture);
}

uint32_t GetCVTextureName(void* texture)
{
    if (!IsCVTextureCacheSupported() || !texture)
        return 0;
    // The name belongs to the texture object and is good only while that object is held.
    return static_cast<Platform::CacheTexture*>(CacheObject(texture))->GetName();
}

// Does not ask for cache support, so a buffer can be had even where no texture can be made from
// it.
void* CreateGLCompatiblePixelBuffer(uint32_t width, uint32_t height)
{
    Platform::PixelBuffer* buffer = Platform::PixelBuffer::Create(width, height);
    return buffer ? static_cast<Platform::TextureCacheObject*>(buffer) : nullptr;
}

void* CreateCVTextureAndPixelBuffer(void* cache, uint32_t width, uint32_t height, void** outPixelBuffer)
{
    void* buffer = CreateGLCompatiblePixelBuffer(width, height);
    if (outPixelBuffer)
        *outPixelBuffer = buffer;
    // A null buffer needs no test of its own, since the call returns null for it. On success the
    // caller has two objects to release, the texture and the buffer.
    return CreateCVTextureFromPixelBuffer(cache, buffer, int32_t(width), int32_t(height), GL_BGRA_EXT, GL_RGBA,
                                          GL_UNSIGNED_BYTE);
}

void ReleaseCVObject(void* object)
{
    // One function serves caches, textures and buffers, through their common base.
    Platform::ReleaseTextureCacheObject(CacheObject(object));
}
