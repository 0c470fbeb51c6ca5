#pragma once
// The device's scratch geometry for dynamic batching under OpenGL ES 2.0: chunks are written
// into client memory in the dynamic layout and drawn from there.
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/VBO.h"

class GfxDevice;

class DynamicGLES2VBO : public DynamicVBO
{
  public:
    explicit DynamicGLES2VBO(GfxDevice& device) : m_Device(device) {}
    bool AcquireChunk(uint32_t availableChannels, uint32_t maxVertices, uint32_t maxIndices, int renderMode,
                      void** outVertices, void** outIndices) override;
    void CommitChunk(uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const ChannelAssigns& channels) override;
    void RecreateBuffers() override {}

  private:
    GfxDevice& m_Device;
    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_Indices;
    uint32_t m_Channels = 0;
    uint32_t m_Stride = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_IndexCount = 0;
    int m_RenderMode = 0;
    bool m_ChunkOpen = false;
};
