#pragma once
// What the device relies on of a mesh's device geometry and of its scratch buffer for
// immediate geometry and dynamic batching. The vertex-buffer code derives its buffers from
// these and owns everything else about them.
#include <cstddef>
#include <cstdint>

class ChannelAssigns;

// A mapped stream: its first vertex, its channels, stride and vertex count.
struct VertexStreamMapping
{
    void* data = nullptr;
    uint32_t channelMask = 0;
    int stride = 0;
    int vertexCount = 0;
};

class VBO
{
  public:
    virtual ~VBO() = default;
    // Draws indices from client memory over the vertex range [firstVertex, vertexEnd).
    virtual void DrawWithIndices(const ChannelAssigns& channels, const uint16_t* indices, int indexCount,
                                 int topology, int firstVertex, int vertexEnd, int vertexCount) = 0;
    // The rendering context is gone: drop the API objects without deleting them.
    virtual void ForgetBuffers() = 0;
    // Make the API objects again and upload what they held.
    virtual void RecreateBuffers() = 0;
    // Maps one stream for writing; false when it cannot be mapped.
    virtual bool MapStream(VertexStreamMapping& out, int stream) = 0;
    virtual void UnmapStream(int stream) = 0;

    // The device's list of every live buffer (circular, with the device's sentinel).
    VBO* m_ListPrev = this;
    VBO* m_ListNext = this;
};

class DynamicVBO
{
  public:
    virtual ~DynamicVBO() = default;
    // Reserves a chunk for up to maxVertices vertices of availableChannels and maxIndices
    // indices, drawn in renderMode; false when no chunk could be had.
    virtual bool AcquireChunk(uint32_t availableChannels, uint32_t maxVertices, uint32_t maxIndices,
                              int renderMode, void** outVertices, void** outIndices) = 0;
    // Ends the chunk with what was written into it.
    virtual void CommitChunk(uint32_t vertexCount, uint32_t indexCount) = 0;
    virtual void DrawChunk(const ChannelAssigns& channels) = 0;
    virtual void RecreateBuffers() = 0;
};

// The byte size of source channel `channel` in the dynamic layout (position 12, normal 12,
// colour 4, texture coordinates 8 each, tangent 16).
int GetDynamicChannelSize(int channel);
