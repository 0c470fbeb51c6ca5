/*
 * Copies CPU pixel memory into newly made GL textures and ends the life of these objects by
 * reference count. An object starts with one reference, and dropping the last one deletes it
 * through the virtual destructor, where a texture's GL name goes too.
 */
#include "Platform/GL/TextureCache.h"

#include <cstddef>
#include <utility>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace Platform
{
void ReleaseTextureCacheObject(TextureCacheObject* object)
{
    if (object && --object->m_References == 0)
        delete object;
}

PixelBuffer* PixelBuffer::Create(uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0 || width > 16384 || height > 16384)
        return nullptr;
    PixelBuffer* buffer = new PixelBuffer();
    buffer->m_Width = width;
    buffer->m_Height = height;
    // The edge limit keeps this at 2^30 bytes at most; a new buffer starts as all zero bytes.
    buffer->m_Pixels.assign(size_t(width) * height * 4, 0);
    return buffer;
}

CacheTexture::~CacheTexture()
{
    if (m_Name)
        glDeleteTextures(1, &m_Name);
}

TextureCache* TextureCache::Create(GLContext* context, int32_t& status)
{
    if (!context)
    {
        status = kTextureCacheErrorNoContext;
        return nullptr;
    }
    status = 0;
    TextureCache* cache = new TextureCache();
    cache->m_Context = context;
    return cache;
}

CacheTexture* TextureCache::CreateTexture(PixelBuffer& buffer, uint32_t width, uint32_t height, uint32_t format,
                                          uint32_t internalFormat, uint32_t type, int32_t& status)
{
    if (width != buffer.GetWidth() || height != buffer.GetHeight() || format != GL_BGRA_EXT ||
        internalFormat != GL_RGBA || type != GL_UNSIGNED_BYTE)
    {
        status = kTextureCacheErrorBadArgument;
        return nullptr;
    }
    // The swap works on a copy, so the caller's buffer stays BGRA: bytes 10 20 30 40 are uploaded
    // as 30 20 10 40.
    std::vector<uint8_t> rgba(buffer.GetBaseAddress(), buffer.GetBaseAddress() + size_t(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4)
        std::swap(rgba[i], rgba[i + 2]);
    CacheTexture* texture = new CacheTexture();
    // The active unit's 2D binding is saved here and put back after the upload, so the caller's
    // binding survives.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGenTextures(1, &texture->m_Name);
    glBindTexture(GL_TEXTURE_2D, texture->m_Name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(width), GLsizei(height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    status = 0;
    return texture;
}
} // namespace Platform
