#pragma once
// A mesh's geometry and the device's scratch geometry under OpenGL ES 3.0. All GL storage comes
// from the data-buffer pool: one buffer per vertex stream (three in rotation for rewritten
// streams), private CPU copies of every stream and of the indices, and up to eight cached
// vertex array objects per buffer.
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GLES/GLESIncludes.h"
#include "Runtime/GfxDevice/VBO.h"

class GfxDevice;
class DataBufferGLES30;

constexpr int kVertexLocationCountGLES3 = 11;

// Enabled locations with, per location, the buffer, offset (or client address), format,
// components and stride.
struct VertexArrayDescGLES3
{
    uint32_t enabled = 0;
    GLuint buffer[kVertexLocationCountGLES3] = {};
    uintptr_t offset[kVertexLocationCountGLES3] = {};
    uint8_t format[kVertexLocationCountGLES3] = {};
    uint8_t components[kVertexLocationCountGLES3] = {};
    uint16_t stride[kVertexLocationCountGLES3] = {};
};

class GLES3VBO : public VBO
{
  public:
    explicit GLES3VBO(GfxDevice& device);
    ~GLES3VBO() override;

    void SetVertexData(const VertexBufferData& data) override;
    void SetIndexData(const IndexBufferData& data) override;
    void Draw(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology,
              uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawWithIndices(const ChannelAssigns& channels, const uint16_t* indices, int indexCount, int topology,
                         int firstVertex, int vertexEnd, int vertexCount) override;
    void RecreateBuffers() override;
    bool MapStream(VertexStreamMapping& out, int stream) override;
    void UnmapStream(int stream) override;
    bool VertexBufferLost() const override { return false; }
    bool IndexBufferLost() const override { return false; }
    bool NeedsSourceVertices() const override { return false; }
    bool NeedsSourceIndices() const override { return true; }
    int GetAllocatedSize() const override;
    virtual void ReleaseBuffers();
    GLuint GetSkinningTargetBuffer();

    int GetCurrentSlot(int stream) const { return m_StreamData[stream].current; }
    int GetCachedVertexArrayCount() const;

  private:
    struct Stream
    {
        uint32_t channelMask = 0;
        int stride = 0;
        int current = 0;
        DataBufferGLES30* buffers[3] = {nullptr, nullptr, nullptr};
        uint8_t* copy = nullptr;
    };
    struct CachedArray
    {
        uint32_t key = 0xFFFFFFFFu;
        ChannelAssigns assigns;
        GLuint vao = 0;
        VertexArrayDescGLES3 desc;
    };

    void ClearVertexArrays();
    GLuint VertexArrayFor(const ChannelAssigns& channels);
    void BuildDescription(const ChannelAssigns& channels, VertexArrayDescGLES3& desc) const;
    void DrawCore(GLuint indexBuffer, const ChannelAssigns& channels, int topology, int count, uintptr_t offset,
                  int primitives, int vertexCount);
    int StreamBinding(int stream) const;

    GfxDevice& m_Device;
    Stream m_StreamData[kMaxVertexStreams];
    ChannelInfo m_Channels[kVertexChannelCount];
    int m_VertexCount = 0;
    std::vector<uint16_t> m_Indices;
    DataBufferGLES30* m_IndexBuffer = nullptr;
    CachedArray m_Arrays[8];
    int m_NextArray = 0;
};

class DynamicGLES3VBO : public DynamicVBO
{
  public:
    explicit DynamicGLES3VBO(GfxDevice& device) : m_Device(device) {}
    ~DynamicGLES3VBO() override;
    bool AcquireChunk(uint32_t availableChannels, uint32_t maxVertices, uint32_t maxIndices, int renderMode,
                      void** outVertices, void** outIndices) override;
    void CommitChunk(uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const ChannelAssigns& channels) override;
    void RecreateBuffers() override { EndChunk(); }

    bool UsesVertexBuffer() const { return m_VertexBuffer != nullptr; }

  private:
    void EndChunk();

    GfxDevice& m_Device;
    std::vector<uint8_t> m_VertexStaging;
    std::vector<uint16_t> m_IndexStaging;
    DataBufferGLES30* m_VertexBuffer = nullptr;
    DataBufferGLES30* m_IndexBuffer = nullptr;
    DataBufferGLES30* m_QuadBuffer = nullptr;
    bool m_VertexMapped = false;
    bool m_IndexMapped = false;
    int m_RenderMode = 0;
    uint32_t m_MaxVertices = 0;
    uint32_t m_MaxIndices = 0;
};

// Applies a description without a vertex array object (client memory where a location has no
// buffer), enabling and disabling arrays only where the enabled set changes.
void ApplyVertexArrayDesc(const VertexArrayDescGLES3& desc);
// Disables every attribute array below the attribute limit and forgets the enabled set.
void ResetVertexArraysGLES3();
// Plain factories for the 3.0 device.
VBO* CreateGLES3VBO(GfxDevice& device);
DynamicVBO* CreateDynamicGLES3VBO(GfxDevice& device);
