#include "Runtime/GfxDevice/GLES20/DynamicGLES2VBO.h"

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GLES/CheckGLESError.h"
#include "Runtime/GfxDevice/GLES/GLESIncludes.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
// A chunk larger than 16-bit indices can address is refused.
constexpr uint32_t kMaxChunkVertices = 65536;
constexpr uint32_t kMaxChunkIndices = 65536 * 6;
} // namespace

bool DynamicGLES2VBO::AcquireChunk(uint32_t availableChannels, uint32_t maxVertices, uint32_t maxIndices,
                                   int renderMode, void** outVertices, void** outIndices)
{
    if (m_ChunkOpen || maxVertices == 0 || maxVertices > kMaxChunkVertices || maxIndices > kMaxChunkIndices)
        return false;
    m_Channels = availableChannels;
    m_Stride = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (availableChannels & (1u << c))
            m_Stride += uint32_t(GetDynamicChannelSize(c));
    m_Vertices.resize(size_t(maxVertices) * m_Stride);
    m_Indices.resize(maxIndices);
    m_RenderMode = renderMode;
    m_VertexCount = m_IndexCount = 0;
    m_ChunkOpen = true;
    *outVertices = m_Vertices.data();
    *outIndices = maxIndices ? m_Indices.data() : nullptr;
    return true;
}

void DynamicGLES2VBO::CommitChunk(uint32_t vertexCount, uint32_t indexCount)
{
    m_VertexCount = std::min<uint32_t>(vertexCount, uint32_t(m_Vertices.size() / (m_Stride ? m_Stride : 1)));
    m_IndexCount = std::min<uint32_t>(indexCount, uint32_t(m_Indices.size()));
    m_ChunkOpen = false;
}

void DynamicGLES2VBO::DrawChunk(const ChannelAssigns& channels)
{
    if (m_VertexCount == 0)
        return;
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
    // Attribute locations of the devices: 0 position, 1 colour, 2 normal, 3 + n coordinate n.
    static const int kLocations[kShaderChannelCount] = {0, 2, 1, 3, 4, 5};
    static const int kComponents[kShaderChannelCount] = {3, 3, 4, 2, 2, 4};
    uint32_t offset = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(m_Channels & (1u << c)))
            continue;
        const GLuint location = GLuint(kLocations[c]);
        GLES_CHK(glEnableVertexAttribArray(location));
        const bool colour = c == kShaderChannelColor;
        GLES_CHK(glVertexAttribPointer(location, kComponents[c], colour ? GL_UNSIGNED_BYTE : GL_FLOAT,
                                       colour ? GL_TRUE : GL_FALSE, GLsizei(m_Stride),
                                       m_Vertices.data() + offset));
        offset += uint32_t(GetDynamicChannelSize(c));
    }
    m_Device.PrepareDrawState(false);
    static const GLenum kModes[7] = {GL_TRIANGLES, GL_TRIANGLES, GL_TRIANGLES, GL_TRIANGLE_STRIP,
                                     GL_LINES,     GL_POINTS,    GL_TRIANGLES};
    const GLenum mode = m_RenderMode >= 0 && m_RenderMode < 7 ? kModes[m_RenderMode] : GL_TRIANGLES;
    if (m_IndexCount)
        GLES_CHK(glDrawElements(mode, GLsizei(m_IndexCount), GL_UNSIGNED_SHORT, m_Indices.data()));
    else
        GLES_CHK(glDrawArrays(mode, 0, GLsizei(m_VertexCount)));
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (m_Channels & (1u << c))
            GLES_CHK(glDisableVertexAttribArray(GLuint(kLocations[c])));
}
