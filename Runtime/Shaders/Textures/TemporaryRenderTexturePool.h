#pragma once
// The process's pool of temporary render textures that cameras, grab passes and image effects
// borrow for a few frames. A returned texture keeps its surfaces and contents, so that a later
// request with the same description gets it back without the device making new ones; textures
// nobody asked for again are destroyed after a number of frames.
#include <cstdint>
#include <set>

class FixedBlockAllocator;
class RenderTexture;

enum TempBufferFlags : unsigned
{
    kTempBufferCube = 1,        // a cube map
    kTempBufferDiscardable = 2, // on reuse, the contents are discarded
    kTempBufferExtraDepth = 4,  // the depth surface gets the extra flag
};

class TemporaryRenderTexturePool
{
  public:
    TemporaryRenderTexturePool() = default;
    ~TemporaryRenderTexturePool();
    TemporaryRenderTexturePool(const TemporaryRenderTexturePool&) = delete;
    TemporaryRenderTexturePool& operator=(const TemporaryRenderTexturePool&) = delete;

    // readWrite: 0 sRGB when the colour space is linear, 1 linear, 2 sRGB. A non-positive side
    // sizes both after the current camera's viewport (divided by -width and -height when
    // negative). Null for a cube that is not a square power of two, an invalid antiAliasing or
    // a camera-sized request without a camera.
    RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, unsigned flags,
                                 int readWrite, int antiAliasing);
    void ReleaseTempBuffer(RenderTexture* rt);
    // One frame on; destroys textures released more than maxAge frames ago.
    void GarbageCollect(int maxAge);
    // Destroys every texture of the pool, handed out or free.
    void Cleanup();

    int GetFreeCount() const;
    int GetTakenCount() const { return int(m_Taken.size()); }
    int GetCreatedCount() const { return m_CreatedCount; }
    int GetFrame() const { return m_Frame; }

  private:
    // 16 bytes on 64-bit, one block of the pool's allocator each; oldest release first.
    struct FreeEntry
    {
        int32_t frame;
        int32_t instanceID;
        FreeEntry* next;
    };
    FreeEntry* NewEntry();
    void FreeEntryBlock(FreeEntry* entry);

    FreeEntry* m_FreeHead = nullptr;
    FreeEntry* m_FreeTail = nullptr;
    std::set<int32_t> m_Taken;
    int m_CreatedCount = 0;
    int m_Frame = 0;
};

// The process's pool; null outside the player's start-up and shutdown.
TemporaryRenderTexturePool* GetTemporaryRenderTexturePool();
void CreateTemporaryRenderTexturePool();
void DestroyTemporaryRenderTexturePool();
// The player loop's step (GarbageCollect with 15) and the scene-load clean-up (with 0).
void ReleaseUnusedTemporaryRenderTextures();
void ReleaseAllFreeTemporaryRenderTextures();
