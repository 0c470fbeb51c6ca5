#pragma once
// The batch buffer of the render loops: for one material pass, renderers are fed in drawing
// order; consecutive renderers of one kind drawn with one channel binding are collected and
// drawn together by the batcher of that kind when the kind or binding changes or the pass ends.
// Also the vertex and index writers the device's batching fills its buffers with. Main thread.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4.h"

class BaseRenderer;
class ChannelAssigns;
class VertexData;
struct SpriteVertex;

struct BatchInstanceData
{
    Matrix4x4f xform;
    BaseRenderer* renderer = nullptr;
    int32_t subsetIndex = 0;
    int32_t xformType = 0;
};

// The batcher of a renderer kind that lives above this library (particle renderers): it draws a
// run of entries of its kind. Set at start-up; null clears it.
typedef void (*BatchRenderMultipleFunction)(const BatchInstanceData* entries, int count,
                                            const ChannelAssigns& channels);
void SetBatchRenderMultipleFunction(uint8_t rendererType, BatchRenderMultipleFunction function);
// Particle renderers (type 8) batch unless they draw meshes (render mode 4). Their class lives
// above this library: it answers a renderer's render mode. Set at start-up; null clears it.
constexpr uint8_t kParticleBatchRendererType = 8;
constexpr int32_t kParticleMeshRenderMode = 4;
typedef int32_t (*ParticleRenderModeFunction)(const BaseRenderer& renderer);
void SetParticleRenderModeFunction(ParticleRenderModeFunction function);

class BatchRenderer
{
  public:
    BatchRenderer() { m_Entries.reserve(128); }
    ~BatchRenderer() { Flush(); }
    void Add(BaseRenderer* renderer, int subsetIndex, const ChannelAssigns& channels,
             const Matrix4x4f& matrix, int32_t transformType);
    void Flush();

  private:
    void RenderSingle(const BatchInstanceData& entry, const ChannelAssigns& channels);

    std::vector<BatchInstanceData> m_Entries;
    const ChannelAssigns* m_Channels = nullptr;
    uint8_t m_Type = 0;
};

// Writes sprite vertices (position x, y, z and u, v each) packed in the dynamic layout of the
// channel mask: position, normal (when the mask has it), colour, uv, tangent (with normal and
// tangent both). Indices are copied, each increased by indexOffset. Answers the bytes written.
int WriteSpriteVertices(uint8_t* dstVertices, uint16_t* dstIndices, uint32_t channelMask,
                        const Matrix4x4f& matrix, const SpriteVertex* vertices, int vertexCount,
                        const uint16_t* indices, int indexCount, ColorRGBA color, uint16_t indexOffset);
// Appends count indices at dst + runningCount; strips are joined by degenerate triangles and an
// odd strip gets its last index repeated. Answers the new count.
int AppendBatchIndices(uint16_t* dst, int runningCount, const uint16_t* src, int count, bool isStrip);
// Where CopyBatchIndices writes: an index buffer and the count of indices already in it. The
// count travels with the buffer because a strip is joined on only when indices were written
// before; a bare buffer is taken as empty.
struct BatchIndexDestination
{
    BatchIndexDestination(uint16_t* indices, int count = 0) : indices(indices), count(count) {}
    uint16_t* indices;
    int count;
};
// The same as AppendBatchIndices with every copied index increased by vertexOffset, written
// after the destination's count. Answers the new count.
int CopyBatchIndices(BatchIndexDestination dst, const uint16_t* src, int vertexOffset, int count,
                     bool isStrip);
// One vertex channel read `stride` bytes a vertex; null data: the channel is not written.
struct StridedVertexSource
{
    const uint8_t* data = nullptr;
    int stride = 0;
};
// Writes vertexCount vertices packed (position, normal, colour, uv0, uv1, tangent; the given
// ones): positions through the matrix, normals and the tangents' xyz through the normal matrix
// (its 3x3 part scaled by 1 / the length of its first column, 1 when that is at most 1e-6),
// the tangents' w and the rest copied. Answers the bytes written.
int TransformVerticesStrided(StridedVertexSource position, StridedVertexSource normal,
                             StridedVertexSource color, StridedVertexSource texCoord0,
                             StridedVertexSource texCoord1, StridedVertexSource tangent, uint8_t* dst,
                             const Matrix4x4f& matrix, int vertexCount, bool normalOnly);
// Transforms a submesh's vertices of a vertex store into the dynamic layout of the mask.
int FillBatchVertices(uint8_t* dst, const Matrix4x4f& matrix, const VertexData& data, int firstVertex,
                      int vertexCount, uint32_t channelMask);
// Puts the writers above into the device's batching.
void InstallBatchingServices();
