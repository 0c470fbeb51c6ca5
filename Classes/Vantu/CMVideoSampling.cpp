/*
 * Turns a decoded frame into a GL texture name by one of two routes, chosen by
 * IsCVTextureCacheSupported. With the cache, a new texture is wrapped around the frame's pixel
 * buffer and the previous one released; without it, the pixels are uploaded into the back one of
 * two textures, which then becomes the front. InitVideoSampling must run first, and
 * ReleaseVideoSampling ends the use.
 */
#include "Classes/Vantu/CMVideoSampling.h"

#include <cstring>
#include <utility>

#include "Classes/Vantu/CVTextureCache.h"
#include "Platform/Media/SampleBuffer.h"
#include "Runtime/GfxDevice/GLES/CheckGLESError.h"
#include "Runtime/GfxDevice/GLES/GLESIncludes.h"

// One statement after expansion, so it can be the body of the unbraced else in InitVideoSampling.
#define SAMPLING_GL(call)                                                                                    \
    do                                                                                                       \
    {                                                                                                        \
        call;                                                                                                \
        CheckGLESError(__FILE__, __LINE__);                                                                  \
    } while (0)

void InitVideoSampling(CMVideoSampling* sampling)
{
    // Overwrites the handles without releasing them, so the struct must be new or already
    // released.
    std::memset(sampling, 0, sizeof(*sampling));
    if (IsCVTextureCacheSupported())
        sampling->cvTextureCache = CreateCVTextureCache();
    else
        SAMPLING_GL(glGenTextures(2, sampling->glTex));
}

// The texture goes before the cache it came from. Handles are cleared as they are released, so a
// second call does nothing.
void ReleaseVideoSampling(CMVideoSampling* sampling)
{
    if (sampling->cvTextureCacheTexture)
    {
        ReleaseCVObject(sampling->cvTextureCacheTexture);
        sampling->cvTextureCacheTexture = nullptr;
    }
    if (sampling->cvTextureCache)
    {
        ReleaseCVObject(sampling->cvTextureCache);
        sampling->cvTextureCache = nullptr;
    }
    // Both names are generated together, so the first one stands for the pair.
    if (sampling->glTex[0])
    {
        SAMPLING_GL(glDeleteTextures(2, sampling->glTex));
        sampling->glTex[0] = sampling->glTex[1] = 0;
    }
}

uint32_t SampleVideoFrame(CMVideoSampling* sampling, Platform::SampleBuffer* buffer, int32_t width,
                          int32_t height)
{
    Platform::PixelBuffer* image = buffer ? buffer->GetImageBuffer() : nullptr;
    GLuint name = 0;
    if (IsCVTextureCacheSupported())
    {
        // The previous frame's texture is let go first, because a flush can only recycle textures
        // that nobody holds. The name returned for that frame must not be used after this call.
        if (sampling->cvTextureCacheTexture)
        {
            ReleaseCVObject(sampling->cvTextureCacheTexture);
            sampling->cvTextureCacheTexture = nullptr;
            FlushCVTextureCache(sampling->cvTextureCache);
        }
        // The cast to the common base matters: the pointer travels as void* and is cast back to
        // exactly that type. A null image gives a null texture and so the name 0.
        sampling->cvTextureCacheTexture = CreateCVTextureFromPixelBuffer(
            sampling->cvTextureCache, static_cast<Platform::TextureCacheObject*>(image), width, height,
            GL_BGRA_EXT, GL_RGBA, GL_UNSIGNED_BYTE);
        name = sampling->cvTextureCacheTexture ? GetCVTextureName(sampling->cvTextureCacheTexture) : 0;
    }
    else
    {
        // A frame of another size than asked would be read past its end.
        if (!image || image->GetWidth() != uint32_t(width) || image->GetHeight() != uint32_t(height))
            return 0;
        name = sampling->glTex[1];
        SAMPLING_GL(glBindTexture(GL_TEXTURE_2D, name));
        SAMPLING_GL(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                                 image->GetBaseAddress()));
        // With names 7 and 8, the first frame goes into 8 and leaves {8, 7}; the next goes into 7
        // while 8 may still be drawn.
        std::swap(sampling->glTex[0], sampling->glTex[1]);
    }
    if (name == 0)
        return 0;
    // Set for every frame, since the cache route makes a new texture each time. Only level 0
    // exists, so a mipmap filter would leave the texture incomplete, and clamping is what OpenGL
    // ES 2.0 requires for sizes that are not powers of two.
    SAMPLING_GL(glBindTexture(GL_TEXTURE_2D, name));
    SAMPLING_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
    SAMPLING_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    SAMPLING_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    SAMPLING_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    SAMPLING_GL(glBindTexture(GL_TEXTURE_2D, 0));
    return name;
}

// Gives 0 on the cache route while no texture is held. On the upload route before the first frame
// it gives a generated name that has no image yet.
uint32_t LastVideoFrameTexture(CMVideoSampling* sampling)
{
    return sampling->cvTextureCacheTexture ? GetCVTextureName(sampling->cvTextureCacheTexture)
                                           : sampling->glTex[0];
}
