#include "Classes/Vantu/VideoTextureServices.h"

#include "Classes/Vantu/CVTextureCache.h"
#include "Runtime/Audio/VideoTextureCacheServices.h"

void InstallVideoTextureCacheServices()
{
    VideoTextureCacheServices services;
    services.isSupported = IsCVTextureCacheSupported;
    services.createCache = CreateCVTextureCache;
    services.flushCache = FlushCVTextureCache;
    services.createTextureFromPixelBuffer = CreateCVTextureFromPixelBuffer;
    services.getTextureName = GetCVTextureName;
    // The cache keeps a buffer's first row, the image's top, as the texture's first row.
    services.isTextureFlipped = [](void* texture) { return texture != nullptr; };
    services.release = ReleaseCVObject;
    SetVideoTextureCacheServices(&services);
}
