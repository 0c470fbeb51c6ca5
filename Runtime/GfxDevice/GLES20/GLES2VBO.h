#pragma once
// A mesh's geometry under OpenGL ES 2.0. Per upload the vertices and the indices each go to GL
// buffer objects or stay in client memory (small, often rewritten geometry); dynamic streams
// rotate through three buffers. The indices are copied: quad draws expand them long after the
// caller's memory may be gone.
#include <cstdint>

#include "Runtime/GfxDevice/GLES/GLESIncludes.h"
#include "Runtime/GfxDevice/VBO.h"

class GfxDevice;

class GLES2VBO : public BufferedVBO
{
  public:
    explicit GLES2VBO(GfxDevice& device);
    ~GLES2VBO() override;

    void SetVertexData(const VertexBufferData& data) override;
    void SetIndexData(const IndexBufferData& data) override;
    void Draw(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology,
              uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawWithIndices(const ChannelAssigns& channels, const uint16_t* indices, int indexCount, int topology,
                         int firstVertex, int vertexEnd, int vertexCount) override;
    void RecreateBuffers() override;
    bool MapStream(VertexStreamMapping& out, int stream) override;
    void UnmapStream(int stream) override;
    bool VertexBufferLost() const override;
    bool IndexBufferLost() const override;
    bool NeedsSourceVertices() const override { return m_VertexBuffers[0] == 0; }
    bool NeedsSourceIndices() const override { return false; }
    int GetAllocatedSize() const override { return 0; }
    void ForgetBuffers() override;
    // Deletes the GL buffers.
    virtual void ReleaseBuffers();

    bool IsVertexInBuffer() const { return m_VertexInBuffer; }
    bool IsIndexInBuffer() const { return m_IndexInBuffer; }
    GLuint GetVertexBufferName(int slot) const { return m_VertexBuffers[slot]; }
    int GetCurrentVertexBuffer() const { return m_CurrentBuffer; }
    GLuint GetIndexBufferName() const { return m_IndexBuffer; }

  private:
    bool HasDynamicStream() const;
    void UploadVertexBuffer(bool respecify);
    void UploadIndexBuffer();
    void DeleteVertexBuffer(int slot);
    void DeleteIndexBuffer();
    // Drops every GL name without deleting it (the context that made them is gone).
    void ForgetNames();
    void DrawCore(GLuint vertexBuffer, GLuint indexBuffer, const ChannelAssigns& channels, const void* indices,
                  int count, int topology, int primitives, int vertexCount);

    GfxDevice& m_Device;
    ChannelInfo m_DrawChannels[kVertexChannelCount];
    uint16_t* m_Indices = nullptr; // private copy
    int m_IndexCount = 0;
    GLuint m_VertexBuffers[3] = {0, 0, 0};
    int m_VertexStorage[3] = {0, 0, 0}; // bytes last given to each buffer by glBufferData
    int m_CurrentBuffer = 0;
    GLuint m_IndexBuffer = 0;
    int m_IndexBufferSize = 0;
    GLenum m_VertexUsage = GL_STATIC_DRAW;
    GLenum m_IndexUsage = GL_STATIC_DRAW;
    bool m_VertexInBuffer = false;
    bool m_IndexInBuffer = false;
    bool m_WholeBufferMapped = false;
};

// The factory the OpenGL ES 2.0 device installs for CreateVBO.
VBO* CreateGLES2VBO(GfxDevice& device);
