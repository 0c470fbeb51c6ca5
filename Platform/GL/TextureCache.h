#pragma once
// Pixel buffers and a texture cache that turns them into OpenGL ES textures, the way the
// platform's video code hands decoded frames to GL. A pixel buffer is 32-bit BGRA memory; a
// cache texture is a GL texture of the cache's context holding the buffer's pixels as RGBA
// (blue and red swapped on the way in, so that sampling gives the frame's colours). Every
// object is reference counted and released with ReleaseTextureCacheObject.
//
// Main thread only; the cache's context must be current while textures are made or released.
#include <cstdint>
#include <vector>

namespace Platform
{
class GLContext;

class TextureCacheObject
{
  public:
    virtual ~TextureCacheObject() = default;
    void Retain() { ++m_References; }
    int GetReferences() const { return m_References; }

  private:
    friend void ReleaseTextureCacheObject(TextureCacheObject* object);
    int m_References = 1;
};
// Null is ignored.
void ReleaseTextureCacheObject(TextureCacheObject* object);

class PixelBuffer : public TextureCacheObject
{
  public:
    // Null when either edge is 0 or above 16384.
    static PixelBuffer* Create(uint32_t width, uint32_t height);
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    uint32_t GetBytesPerRow() const { return m_Width * 4; }
    uint8_t* GetBaseAddress() { return m_Pixels.data(); }

  private:
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    std::vector<uint8_t> m_Pixels;
};

class TextureCache;

class CacheTexture : public TextureCacheObject
{
  public:
    ~CacheTexture() override;
    uint32_t GetName() const { return m_Name; }

  private:
    friend class TextureCache;
    uint32_t m_Name = 0;
};

class TextureCache : public TextureCacheObject
{
  public:
    // Null, with a non-zero status, without a context.
    static TextureCache* Create(GLContext* context, int32_t& status);
    GLContext* GetContext() const { return m_Context; }
    void Flush() { ++m_Flushes; }
    int GetFlushCount() const { return m_Flushes; }
    // A texture of the buffer's pixels; null with a non-zero status when the size is not the
    // buffer's or the format is not 32-bit BGRA.
    CacheTexture* CreateTexture(PixelBuffer& buffer, uint32_t width, uint32_t height, uint32_t format,
                                uint32_t internalFormat, uint32_t type, int32_t& status);

  private:
    GLContext* m_Context = nullptr;
    int m_Flushes = 0;
};

// Status codes of the stand-in.
constexpr int32_t kTextureCacheErrorNoContext = -6660;
constexpr int32_t kTextureCacheErrorBadArgument = -6661;
} // namespace Platform
