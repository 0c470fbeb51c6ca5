#pragma once
// The device's scratch geometry under OpenGL ES 2.0: immediate geometry and dynamic batches are
// written into staging blocks in the dynamic layout and drawn from client memory (the 2.0
// contexts always allow client-side arrays and indices); quads use a shared index buffer.
#include <cstdint>

#include "Runtime/GfxDevice/GLES/GLESIncludes.h"
#include "Runtime/GfxDevice/VBO.h"

class GfxDevice;

class DynamicGLES2VBO : public DynamicVBO
{
  public:
    explicit DynamicGLES2VBO(GfxDevice& device);
    ~DynamicGLES2VBO() override;
    bool AcquireChunk(uint32_t availableChannels, uint32_t maxVertices, uint32_t maxIndices, int renderMode,
                      void** outVertices, void** outIndices) override;
    void CommitChunk(uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const ChannelAssigns& channels) override;
    void RecreateBuffers() override;

    // 16,380 quads: the most whose vertices 16-bit indices reach in whole quads.
    static constexpr int kQuadCount = 16380;

  private:
    bool Grow(uint8_t*& block, uint32_t& size, uint32_t wanted);

    GfxDevice& m_Device;
    const uint8_t* m_ChannelBase[kVertexChannelCount] = {};
    int m_RenderMode = 0;
    GLuint m_QuadIndexBuffer = 0;
    uint16_t* m_QuadPattern = nullptr;
    uint8_t* m_VertexStaging = nullptr;
    uint32_t m_VertexStagingSize = 0;
    uint8_t* m_IndexStaging = nullptr;
    uint32_t m_IndexStagingSize = 0;
    uint32_t m_MaxVertices = 0;
    uint32_t m_MaxIndices = 0;
};
