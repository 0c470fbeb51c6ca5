#pragma once
// What the device counts per frame: uploads, draws, batches and their time, and the screen.
#include <cstdint>

class GfxDeviceStats
{
  public:
    struct DrawStats
    {
        int32_t renderTargetChanges = 0;
        int32_t vertexUploads = 0;
        int32_t vertexUploadBytes = 0;
        int32_t indexUploads = 0;
        int32_t indexUploadBytes = 0;
        int32_t calls = 0;
        int32_t triangles = 0;
        int32_t trianglesSent = 0;
        int32_t vertices = 0;
        int32_t batchedCalls = 0;
        int32_t batchedDrawCalls = 0;
        int32_t batchedTriangles = 0;
        int32_t batchedVertices = 0;
        uint64_t drawTime = 0;  // ticks of the monotonic clock spent issuing draws
        uint64_t batchTime = 0; // and batches
    };
    // Copied by save and restore with the draw group; not changed by the device. The shadow-map
    // drawing counts the caster parts it draws, render textures their grabs, the skinning on the
    // graphics processor its meshes and their vertices.
    struct StateStats
    {
        int32_t shadowCasters = 0;
        int32_t grabs = 0;
        int32_t skinnedMeshes = 0;
        int32_t skinnedVertices = 0;
        int32_t spare = 0;
    };
    struct ScreenStats
    {
        int32_t width = 0;
        int32_t height = 0;
        int32_t frontBufferBytesPerPixel = 0;
        int32_t backBufferBytesPerPixel = 0;
        int32_t depthBytesPerPixel = 0;
        int32_t antiAliasing = 0;
        int32_t screenBytes = 0;
    };

    GfxDeviceStats();
    virtual ~GfxDeviceStats() = default;

    // Negative byte counts (and a negative antiAliasing) keep the old values.
    virtual void SetScreenParams(int width, int height, int backBufferBytesPerPixel,
                                 int frontBufferBytesPerPixel, int depthBytesPerPixel, int antiAliasing);
    virtual void ScreenParamsHook() {}

    // One non-batched draw of `primitives` primitives and `vertexCount` vertices.
    void AddDrawCall(int primitives, int vertexCount)
    {
        m_Draw.calls++;
        m_Draw.triangles += primitives;
        m_Draw.trianglesSent += primitives;
        m_Draw.vertices += vertexCount;
    }
    // One finished batch.
    void AddBatch(int meshes, int primitives, int vertexCount, uint64_t ticks)
    {
        m_Draw.batchedCalls++;
        m_Draw.batchedDrawCalls += meshes;
        m_Draw.batchedTriangles += primitives;
        m_Draw.batchedVertices += vertexCount;
        m_Draw.batchTime += ticks;
    }

    // Both counter groups to zero.
    void ResetFrame();
    // The draw group, the state group, the extra field, the client frame time and the value
    // after it, from `other`.
    void CopyFrameFrom(const GfxDeviceStats& other);
    void BeginFrameTiming();
    void EndFrameTiming();

    // Ticks a camera's clear took.
    void AddClearTime(uint64_t ticks) { m_ClearTime += ticks; }
    uint64_t GetClearTime() const { return m_ClearTime; }
    DrawStats& GetDrawStats() { return m_Draw; }
    const DrawStats& GetDrawStats() const { return m_Draw; }
    StateStats& GetStateStats() { return m_State; }
    const ScreenStats& GetScreenStats() const { return m_Screen; }
    double GetClientFrameStart() const { return m_ClientFrameStart; }
    float GetClientFrameTime() const { return m_ClientFrameTime; }
    bool IsTimingClientFrame() const { return m_TimingClientFrame; }

  private:
    DrawStats m_Draw;
    // Ticks of the monotonic clock spent clearing cameras; copied with the draw group.
    uint64_t m_ClearTime = 0;
    StateStats m_State;
    ScreenStats m_Screen;
    int32_t m_Reserved[2] = {0, 0};
    double m_ClientFrameStart = 0.0;
    float m_ClientFrameTime = 0.0f;
    int32_t m_ClientFrameExtra = 0; // copied with the draw group
    bool m_TimingClientFrame = false;
};

// Primitives drawn by `count` indices or vertices of a topology (GfxPrimitiveType).
int GetPrimitiveCount(int count, int topology);
