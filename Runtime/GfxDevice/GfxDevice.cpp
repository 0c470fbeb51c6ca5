/*
 * Holds the device-independent half of the graphics device: CPU skinning, static and dynamic
 * batching, buffer lists, texture bookkeeping, simple debug shapes and the process-wide install
 * and shutdown of a device. Skinning and batching are bracketed: Begin resets the state, each mesh
 * call adds to it, and End waits or draws and records the statistics. Batches gather in one
 * process-wide g_Batch, so a static and a dynamic batch cannot be built at the same time.
 * Skinning, batching and reload work goes through installable service tables; batching falls back
 * to plain routines here, while skinning without its services reports an error. SetGfxDevice
 * connects the installed device to the engine's frame loop through a small bridge object.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <sparsehash/dense_hash_map>

#include "Platform/Time/Ticks.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Core/Utilities/GraphicsDeviceInterface.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GLES/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// 0xC000 is 49152 indices, which makes the shared buffer 98304 bytes of 16-bit indices.
constexpr int kStaticBatchIndexCapacity = 0xC000;

GfxDevice* g_Device = nullptr;
GfxDevice* g_OverrideDevice = nullptr;
// Kept apart from g_Device because ShutdownGfxDevice deletes this one alone; a device installed
// directly through SetGfxDevice stays its caller's to delete.
GfxDevice* g_CreatedDevice = nullptr; // made by InitializeGfxDevice
GfxDeviceFactory g_Factory = nullptr;
// CreateTextureID returns the value after its increment, so the first ID handed out is 11.
std::atomic<uint32_t> g_TextureIDCounter{10};
std::atomic<int> g_ResourceSerial{0};
SkinningServices g_SkinningServices;
BatchingServices g_BatchingServices;
GraphicsReloadServices g_ReloadServices;
// A pointer rather than a vector object, so it is null before dynamic initialisation starts and a
// callback can be registered from another static initialiser.
std::vector<RenderPluginCallback>* g_RenderPlugins = nullptr;

typedef google::dense_hash_map<TextureID, intptr_t> TextureIDMap;
TextureIDMap* g_TextureIDMap = nullptr;

// Built on first use. A dense_hash_map must have its empty key set before it is touched and its
// deleted key before anything is erased, which is why both happen here, next to the allocation.
// The two key values can then never be stored as textures, and the lookup, insert and erase
// functions below turn them away first.
TextureIDMap& GetTextureIDMap()
{
    if (!g_TextureIDMap)
    {
        g_TextureIDMap = new TextureIDMap();
        g_TextureIDMap->set_empty_key(TextureID(-1));
        g_TextureIDMap->set_deleted_key(TextureID(-2));
    }
    return *g_TextureIDMap;
}

// Makes the engine's frame loop talk to the installed device.
class GfxDeviceBridge : public GraphicsDeviceInterface
{
  public:
    explicit GfxDeviceBridge(GfxDevice& device) : m_Device(device) {}
    bool HasGraphicsDevice() override { return true; }
    std::string GetDeviceVersionString() override { return GetGraphicsCaps().fixedVersionString; }
    int GetShaderLevel() override { return GetGraphicsCaps().shaderCapsLevel; }
    bool IsValidState() override { return m_Device.IsValidState(); }
    bool HandleInvalidState() override { return m_Device.HandleInvalidState(); }
    bool PresentsAtEndOfFrame() override { return m_Device.PresentsBeforeUpdate(); }
    void ResetFrameStats() override { m_Device.ResetFrameStats(); }
    void BeginFrame() override { m_Device.BeginFrame(); }
    bool IsInsideFrame() override { return m_Device.IsInsideFrame(); }
    void EndFrame() override { m_Device.EndFrame(); }
    void InvalidateState() override { m_Device.InvalidateState(); }
    void PresentFrame() override { m_Device.PresentFrameForPlayer(0); }

  private:
    // Not owned. The bridge must go before the device does, which ShutdownGfxDevice ensures by
    // uninstalling the device before deleting it.
    GfxDevice& m_Device;
};
GfxDeviceBridge* g_Bridge = nullptr;

// The shared index buffer of static batching and the open batch (one at a time, process-wide).
struct BatchState
{
    // Allocated by the first BeginStaticBatching and reused by later batches, until a device is
    // destroyed or the process exits.
    uint16_t* staticIndices = nullptr;
    ChannelAssigns channels;
    int topology = 0;
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
    uint32_t meshCount = 0;
    // With highestVertexEnd this is the half-open range of vertices the static batch refers to.
    // Meshes at vertices 100 to 149 and 300 to 319 give 100 and 320, while vertexCount is 70.
    uint32_t lowestFirstVertex = 0;
    uint32_t highestVertexEnd = 0;
    uint64_t startTicks = 0;
    bool open = false;
    // Dynamic batches.
    uint32_t availableChannels = 0;
    uint32_t maxVertices = 0;
    // Counted in indices as written to the chunk, so for quads it is the limit after conversion to
    // triangles.
    uint32_t maxIndices = 0;
    uint32_t stride = 0;
    // Where the next mesh's vertices go. It advances by the bytes the transform or copy routine
    // reports, so a replacement routine must return exactly what it wrote.
    uint8_t* vertexCursor = nullptr;
    uint16_t* indexBase = nullptr; // the chunk's first index
    bool chunkOpen = false;
};
BatchState g_Batch;

// Clears the pointer after freeing, so the device destructor and the exit-time releaser can both
// call it, and the next static batch allocates afresh.
void FreeStaticBatchIndices()
{
    if (g_Batch.staticIndices)
    {
        VANTU_FREE(kMemBatchedGeometry, g_Batch.staticIndices);
        g_Batch.staticIndices = nullptr;
    }
}

// Defined after g_Batch in the same file, so it is destroyed first and still finds the pointer
// intact.
struct StaticBatchBufferReleaser
{
    ~StaticBatchBufferReleaser() { FreeStaticBatchIndices(); }
} g_StaticBatchBufferReleaser;

// Appends src to dst; for strips, stitches with degenerate triangles and keeps the winding.
int PlainAppendIndices(uint16_t* dst, int dstCount, const uint16_t* src, int indexCount, int firstVertex,
                       int baseVertex, int topology)
{
    // Must come before the strip stitching, which reads src[0].
    if (indexCount <= 0)
        return dstCount;
    // Moves indices from the mesh's numbering to the batch's. With firstVertex 100 and baseVertex
    // 40 the shift is -60, so source index 103 becomes 43. The result is stored in 16 bits, so the
    // batch's vertices have to stay below 65536.
    const int shift = baseVertex - firstVertex;
    // Repeating the last index and the next strip's first one makes triangles of no area that join
    // the two strips. The first mesh in the buffer needs none.
    if (topology == kPrimitiveTriangleStripDeprecated && dstCount > 0)
    {
        dst[dstCount] = dst[dstCount - 1];
        dst[dstCount + 1] = uint16_t(src[0] + shift);
        dstCount += 2;
        // A strip's winding alternates with each position, so the new mesh must start at an even
        // one. After 3 indices the two stitches give 5, and a third brings it to 6; after 4 they
        // give 6 and no more is needed. This is where the allowance of three extra indices in the
        // capacity checks comes from.
        if (dstCount & 1)
            dst[dstCount++] = uint16_t(src[0] + shift);
    }
    for (int i = 0; i < indexCount; ++i)
        dst[dstCount + i] = uint16_t(src[i] + shift);
    return dstCount + indexCount;
}

// Rebases nothing: with both vertex arguments zero the shift is zero, because the static meshes
// are drawn from one vertex buffer that their indices already address.
int DefaultAppendStaticBatchIndices(uint16_t* dst, int dstCount, const uint16_t* src, int indexCount,
                                    int topology)
{
    return PlainAppendIndices(dst, dstCount, src, indexCount, 0, 0, topology);
}

int DefaultAppendRebasedIndices(uint16_t* dst, int dstCount, const uint16_t* src, int indexCount,
                                int firstVertex, int baseVertex, int topology)
{
    return PlainAppendIndices(dst, dstCount, src, indexCount, firstVertex, baseVertex, topology);
}

// Channels are packed without gaps in ascending channel number. TransformDynamicVertices walks its
// offsets in the same order, so the two must change together.
uint32_t DynamicStride(uint32_t channels)
{
    uint32_t stride = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (channels & (1u << c))
            stride += uint32_t(GetDynamicChannelSize(c));
    return stride;
}

// Vertices in the dynamic layout of `channels`: positions by the matrix, normals and tangents
// by its rotation part, the rest copied.
void TransformDynamicVertices(const Matrix4x4f& matrix, const uint8_t* src, int vertexCount,
                              uint32_t channels, const float* color, uint8_t* dst)
{
    const uint32_t stride = DynamicStride(channels);
    for (int v = 0; v < vertexCount; ++v)
    {
        const uint8_t* in = src + size_t(v) * stride;
        uint8_t* out = dst + size_t(v) * stride;
        // The whole vertex is copied first, so whatever the loop below does not overwrite keeps
        // its source value, including anything a channel holds after its first three floats.
        std::memcpy(out, in, stride);
        uint32_t offset = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if (!(channels & (1u << c)))
                continue;
            float value[3];
            // These channels are read as three floats. Normals and tangents are not renormalised
            // here, so a scaling matrix leaves them scaled; the transform type given to
            // EndDynamicBatching is what sets the device's normalisation.
            if (c == kShaderChannelVertex || c == kShaderChannelNormal || c == kShaderChannelTangent)
            {
                // Copied through a local array because a packed vertex gives no promise of float
                // alignment.
                std::memcpy(value, in + offset, sizeof(value));
                Vector3f p(value[0], value[1], value[2]);
                Vector3f r = c == kShaderChannelVertex ? matrix.MultiplyPoint3(p) : matrix.MultiplyVector3(p);
                float result[3] = {r.x, r.y, r.z};
                std::memcpy(out + offset, result, sizeof(result));
            }
            else if (c == kShaderChannelColor && color)
            {
                uint8_t packed[4];
                // Clamping comes before the conversion, since a float outside a byte's range has
                // no defined result. The fraction is dropped: 0.5 becomes 127.
                for (int i = 0; i < 4; ++i)
                    packed[i] = uint8_t(std::clamp(color[i], 0.0f, 1.0f) * 255.0f);
                std::memcpy(out + offset, packed, 4);
            }
            offset += uint32_t(GetDynamicChannelSize(c));
        }
    }
}

// `vertexData` is the start of the source vertices, and firstVertex selects where this mesh begins
// in them. Returns the bytes written, by which the caller moves its vertex cursor.
int DefaultTransformBatchVertices(const Matrix4x4f& matrix, const void* vertexData, int firstVertex,
                                  int vertexCount, uint32_t channels, void* dst)
{
    const uint32_t stride = DynamicStride(channels);
    TransformDynamicVertices(matrix, static_cast<const uint8_t*>(vertexData) + size_t(firstVertex) * stride,
                             vertexCount, channels, nullptr, static_cast<uint8_t*>(dst));
    return int(stride) * vertexCount;
}

// Unlike the routine above, this one takes data that already starts at the mesh's first vertex,
// and it can replace the vertex colours with one colour.
int DefaultCopyBatchVertexBlock(const Matrix4x4f& matrix, const void* vertexData, int vertexCount,
                                uint32_t channels, const float color[4], void* dst)
{
    TransformDynamicVertices(matrix, static_cast<const uint8_t*>(vertexData), vertexCount, channels, color,
                             static_cast<uint8_t*>(dst));
    return int(DynamicStride(channels)) * vertexCount;
}

// The chunk holds what BeginDynamicBatching asked for; a mesh beyond it is left out instead of
// written past the chunk (strips may need three stitching indices more).
bool DynamicBatchHasRoom(uint32_t vertexCount, uint32_t indexCount)
{
    // Reserves the worst case even if fewer stitches turn out to be needed. A strip batch holding
    // 100 of at most 110 indices refuses a mesh of 8, since 100 + 8 + 3 is 111.
    const uint32_t stitching =
        g_Batch.topology == kPrimitiveTriangleStripDeprecated && g_Batch.indexCount ? 3 : 0;
    // Summed in 64 bits, so that a huge count cannot wrap round and pass the test.
    if (g_Batch.chunkOpen && uint64_t(g_Batch.vertexCount) + vertexCount <= g_Batch.maxVertices &&
        uint64_t(g_Batch.indexCount) + indexCount + stitching <= g_Batch.maxIndices)
        return true;
    ErrorString("Dynamic batch is full or not open; the mesh is left out");
    return false;
}

// Maps a topology to the render mode number AcquireChunk is given. Quads have a mode of their own
// although DynamicBatchMesh writes them as triangle indices.
int DynamicRenderMode(int topology)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        return 0;
    case kPrimitiveTriangleStripDeprecated:
        return 3;
    case kPrimitiveQuads:
        return 6;
    case kPrimitiveLines:
        return 4;
    case kPrimitivePoints:
        return 5;
    // Any other topology shares the mode of plain triangles.
    default:
        return 0;
    }
}
} // namespace

// The table is copied, so the caller's struct may go away, but the functions it points to must
// stay valid until it is replaced.
void SetSkinningServices(const SkinningServices& services)
{
    g_SkinningServices = services;
}

void SetBatchingServices(const BatchingServices& services)
{
    g_BatchingServices = services;
}

void SetGraphicsReloadServices(const GraphicsReloadServices& services)
{
    g_ReloadServices = services;
}

const GraphicsReloadServices& GetGraphicsReloadServices()
{
    return g_ReloadServices;
}

GfxDevice::GfxDevice()
{
    // CommonInit creates the list head only when this is null, so it has to be cleared first.
    m_VBOList = nullptr;
    CommonInit();
}

GfxDevice::~GfxDevice()
{
    if (m_VBOList)
    {
        // Detaches the buffers still linked without deleting them, as they belong to others.
        // Deleting the head first would leave their links pointing at freed memory.
        while (m_VBOList->GetNext() != m_VBOList)
            m_VBOList->GetNext()->RemoveFromList();
        delete m_VBOList;
        m_VBOList = nullptr;
    }
    FreeStaticBatchIndices();
    for (SkinJob& job : m_SkinJobs)
        if (g_SkinningServices.release)
            g_SkinningServices.release(job.info);
}

void GfxDevice::CommonInit()
{
    m_Stats.ResetFrame();
    m_SavedStats.ResetFrame();
    m_InsideFrame = false;
    m_IsRecording = false;
    m_InvertProjectionMatrix = false;
    m_DepthBufferFormat = kDepthFormatNone;
    // Each entry points at the default table from the start, so it can be dereferenced before a
    // program supplies its own indices.
    for (const BuiltinShaderParamIndices*& indices : m_BuiltinParamIndices)
        indices = &m_DefaultBuiltinParamIndices;
    // An existing head is kept, so running this again does not lose the buffers linked to it.
    if (!m_VBOList)
    {
        m_VBOList = new ListElement();
        m_VBOList->MakeListHead();
    }
    GetTextureIDMap();
}

void GfxDevice::LinkVBO(VBO* vbo)
{
    // The list is circular, so inserting before the head appends at the end and walks visit
    // buffers in the order they were linked.
    vbo->InsertInListBefore(*m_VBOList);
}

void GfxDevice::UnlinkVBO(VBO* vbo)
{
    vbo->RemoveFromList();
}

void GfxDevice::ForgetAllVBOs()
{
    // The next link is read after the call, so ForgetBuffers must leave its element in the list.
    // The same holds for RecreateBuffers in the next method.
    for (ListElement* element = m_VBOList->GetNext(); element != m_VBOList; element = element->GetNext())
        static_cast<VBO*>(element)->ForgetBuffers();
}

void GfxDevice::RecreateAllVBOs()
{
    for (ListElement* element = m_VBOList->GetNext(); element != m_VBOList; element = element->GetNext())
        static_cast<VBO*>(element)->RecreateBuffers();
    GetDynamicVBO().RecreateBuffers();
}

// The bits of `flags` are independent and run in a fixed order: 5 reloads textures and then
// releases render textures. A service that is not installed is skipped.
void GfxDevice::ReloadGraphicsResources(uint32_t flags)
{
    if ((flags & 4) && g_ReloadServices.reloadAllTextures)
        g_ReloadServices.reloadAllTextures();
    if ((flags & 2) && g_ReloadServices.reloadAllShaders)
        g_ReloadServices.reloadAllShaders();
    if ((flags & 1) && g_ReloadServices.releaseAllRenderTextures)
        g_ReloadServices.releaseAllRenderTextures();
}

void GfxDevice::SetInvertProjectionMatrix(bool invert)
{
    // The flip below negates in place, so a repeated call with the same value has to stop here or
    // it would undo the flip.
    if (m_InvertProjectionMatrix == invert)
        return;
    m_InvertProjectionMatrix = invert;
    ShaderVector4 params = m_BuiltinParamValues.GetVectorParam(kShaderVecProjectionParams);
    params.x = invert ? -1.0f : 1.0f;
    m_BuiltinParamValues.SetVectorParam(kShaderVecProjectionParams, params);
    Matrix4x4f& projection = m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatProj);
    projection[5] = -projection[5];
    projection[13] = -projection[13];
}

void GfxDevice::RecordSetBlendState(const DeviceBlendState*, float, const ShaderPropertySheet*)
{
    ErrorString("GfxDevice does not support recording");
}

void GfxDevice::RecordSetMaterial(const float*, const float*, const float*, const float*, float,
                                  const ShaderPropertySheet*)
{
    ErrorString("GfxDevice does not support recording");
}

void GfxDevice::RecordSetColor(const float*, const ShaderPropertySheet*)
{
    ErrorString("GfxDevice does not support recording");
}

void GfxDevice::RecordEnableFog(int, const float*, float, float, float, const ShaderPropertySheet*)
{
    ErrorString("GfxDevice does not support recording");
}

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, TransformType type)
{
    SetWorldMatrix(matrix);
    // Bits 0 and 1 of the type are the normalisation mode and bit 2 the winding flag: type 5
    // passes 1 and true.
    SetNormalizationAndWinding(int(type & 3), ((type >> 2) & 1) != 0);
}

void GfxDevice::SetInverseScale(float invScale)
{
    m_BuiltinParamValues.SetInstanceVectorParam({0.0f, 0.0f, 0.0f, invScale});
}

void GfxDevice::SetMaterialProperties(const CustomPropertyBlock& block)
{
    m_MaterialProperties = block;
}

GpuProgram* GfxDevice::CreateGpuProgram(const char* source, GpuProgramCreateOutput& output)
{
    return CreateGpuProgramFromText(source, output);
}

void GfxDevice::DeleteGpuProgramParameters(GpuProgramParameters* parameters)
{
    delete parameters;
}

void GfxDevice::BeginSkinning(int maxSkinCount)
{
    JobScheduler* scheduler = GetJobScheduler();
    // A group of -1 means there is no scheduler to use, and SkinMesh then runs each job itself.
    m_SkinJobGroup = scheduler ? scheduler->CreateJobGroup(maxSkinCount) : -1;
    // A negative count cast to size_t would ask for an enormous reservation, hence the floor of
    // zero.
    m_SkinJobs.reserve(size_t(std::max(maxSkinCount, 0)));
}

// Maps the target, copies the description, points the copy at the mapped memory and starts the
// job. On true the result is not ready until EndSkinning, and the buffer stays mapped until then.
// A null `vbo` is allowed and gives the job a null output.
bool GfxDevice::SkinMesh(const SkinMeshInfo& skin, VBO* vbo)
{
    const SkinningServices& services = g_SkinningServices;
    if (!services.copy || !services.job)
    {
        ErrorString("Skinning is not available: no skinning job is installed");
        return false;
    }
    VertexStreamMapping mapping;
    // Mapping comes before the copy, so a failure has only the caller's own source to release and
    // no job to undo.
    if (vbo && !vbo->MapStream(mapping, 0))
    {
        if (services.releaseSource)
            services.releaseSource(skin);
        return false;
    }
    // From here on the job and the final release work with this copy, not with the caller's
    // struct.
    SkinMeshInfo* info = services.copy(skin);
    if (services.setOutput)
        services.setOutput(info, vbo ? mapping.data : nullptr);
    m_SkinJobs.push_back({info, vbo});
    JobScheduler* scheduler = GetJobScheduler();
    // The tests short-circuit, so with no scheduler, no group or a refused submission the job runs
    // at once on the calling thread and the mesh is still skinned.
    if (!scheduler || m_SkinJobGroup < 0 ||
        !scheduler->SubmitJob(m_SkinJobGroup, services.job, info, nullptr))
        services.job(info);
    return true;
}

void GfxDevice::EndSkinning()
{
    // The wait has to come first: the jobs write into the mapped streams and read the copies that
    // the loop below unmaps and releases.
    if (JobScheduler* scheduler = GetJobScheduler(); scheduler && m_SkinJobGroup >= 0)
        scheduler->WaitForJobGroup(m_SkinJobGroup);
    m_SkinJobGroup = -1;
    for (SkinJob& job : m_SkinJobs)
    {
        if (job.vbo)
            job.vbo->UnmapStream(0);
        if (g_SkinningServices.release)
            g_SkinningServices.release(job.info);
    }
    m_SkinJobs.clear();
}

void GfxDevice::BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology)
{
    if (!g_Batch.staticIndices)
        g_Batch.staticIndices = static_cast<uint16_t*>(
            VANTU_MALLOC_ALIGNED(kMemBatchedGeometry, kStaticBatchIndexCapacity * sizeof(uint16_t), 32));
    g_Batch.startTicks = Platform::GetTicks();
    g_Batch.channels = channels;
    g_Batch.indexCount = g_Batch.vertexCount = g_Batch.meshCount = 0;
    // The largest value, so the first mesh's firstVertex always replaces it in the minimum.
    g_Batch.lowestFirstVertex = UINT32_MAX;
    g_Batch.highestVertexEnd = 0;
    g_Batch.topology = topology;
    g_Batch.open = true;
}

// Returns the number of meshes in the batch. A refused mesh leaves that number unchanged, which is
// how a caller can tell.
int GfxDevice::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                               uint32_t firstIndexByte, uint32_t indexCount)
{
    // Recorded difference: the buffer is checked. Callers stop at the capacity; one that does
    // not loses the mesh, not the memory after the buffer. A strip that already holds indices
    // needs up to three more to stitch the mesh on.
    const uint32_t stitching =
        g_Batch.topology == kPrimitiveTriangleStripDeprecated && g_Batch.indexCount ? 3 : 0;
    // The sum is made in 64 bits so it cannot wrap. A strip batch holding 49140 indices refuses a
    // mesh of 10, because 49140 + 10 + 3 is 49153, one over the capacity.
    if (!g_Batch.open ||
        uint64_t(g_Batch.indexCount) + indexCount + stitching > uint64_t(kStaticBatchIndexCapacity))
    {
        ErrorString("Static batch is full or not open; the mesh is left out");
        return int(g_Batch.meshCount);
    }
    g_Batch.vertexCount += vertexCount;
    g_Batch.lowestFirstVertex = std::min(g_Batch.lowestFirstVertex, firstVertex);
    g_Batch.highestVertexEnd = std::max(g_Batch.highestVertexEnd, firstVertex + vertexCount);
    auto append = g_BatchingServices.appendStaticBatchIndices ? g_BatchingServices.appendStaticBatchIndices
                                                              : DefaultAppendStaticBatchIndices;
    // The offset is in bytes, not indices: 12 starts at the seventh 16-bit index.
    const uint16_t* source =
        reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(indices) + firstIndexByte);
    // The append routine returns the new total, stitching included, not the number it added.
    g_Batch.indexCount = uint32_t(
        append(g_Batch.staticIndices, int(g_Batch.indexCount), source, int(indexCount), g_Batch.topology));
    return int(++g_Batch.meshCount);
}

void GfxDevice::EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, TransformType type, int sourceChannels)
{
    // The matrix and winding must be in place before the draw, as the static vertices are not
    // transformed on the CPU.
    SetWorldMatrixAndType(matrix, type);
    vbo.DrawWithIndices(g_Batch.channels, g_Batch.staticIndices, int(g_Batch.indexCount), g_Batch.topology,
                        int(g_Batch.lowestFirstVertex), int(g_Batch.highestVertexEnd),
                        int(g_Batch.vertexCount));
    m_Stats.AddBatch(int(g_Batch.meshCount), GetPrimitiveCount(int(g_Batch.indexCount), g_Batch.topology),
                     int(g_Batch.vertexCount), Platform::GetTicks() - g_Batch.startTicks);
    // Later StaticBatchMesh calls are refused until the next BeginStaticBatching. The index buffer
    // itself is kept.
    g_Batch.open = false;
}

bool GfxDevice::BeginDynamicBatching(const ChannelAssigns& channels, uint32_t availableChannels,
                                     uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology)
{
    g_Batch.startTicks = Platform::GetTicks();
    g_Batch.channels = channels;
    g_Batch.availableChannels = availableChannels;
    g_Batch.maxVertices = maxVertices;
    // Each quad of four indices becomes two triangles of six: 400 allows 600. Dividing first drops
    // an incomplete quad, so 10 gives 12 and not 15.
    g_Batch.maxIndices = topology == kPrimitiveQuads ? maxIndices / 4 * 6 : maxIndices;
    g_Batch.vertexCount = g_Batch.indexCount = g_Batch.meshCount = 0;
    g_Batch.stride = DynamicStride(availableChannels);
    g_Batch.topology = topology;
    void* vertices = nullptr;
    void* indices = nullptr;
    // The layout comes from availableChannels, the channels stored per vertex, while `channels` is
    // kept for the draw. On failure chunkOpen is false and the mesh calls leave their meshes out
    // instead of writing through the pointers.
    g_Batch.chunkOpen = GetDynamicVBO().AcquireChunk(availableChannels, maxVertices, g_Batch.maxIndices,
                                                     DynamicRenderMode(topology), &vertices, &indices);
    g_Batch.vertexCursor = static_cast<uint8_t*>(vertices);
    g_Batch.indexBase = static_cast<uint16_t*>(indices);
    return g_Batch.chunkOpen;
}

int GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const void* vertexData, uint32_t firstVertex,
                                uint32_t vertexCount, const uint16_t* indexData, uint32_t firstIndexByte,
                                uint32_t indexCount)
{
    // The room check needs the count after conversion, in the same units as maxIndices.
    if (!DynamicBatchHasRoom(vertexCount,
                             g_Batch.topology == kPrimitiveQuads ? indexCount / 4 * 6 : indexCount))
        return int(g_Batch.meshCount);
    auto append = g_BatchingServices.appendRebasedIndices ? g_BatchingServices.appendRebasedIndices
                                                          : DefaultAppendRebasedIndices;
    // As in StaticBatchMesh, the offset counts bytes.
    const uint16_t* source =
        reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(indexData) + firstIndexByte);
    int written;
    if (g_Batch.topology == kPrimitiveQuads)
    {
        const uint32_t quads = indexCount / 4;
        std::vector<uint16_t> triangles(size_t(quads) * 6);
        for (uint32_t q = 0; q < quads; ++q)
        {
            const uint16_t* quad = source + q * 4;
            uint16_t* out = &triangles[q * 6];
            // Splits along the diagonal from corner 0 to corner 2: quad 0 1 2 3 becomes 0 1 2 and
            // 0 2 3, both with the quad's winding.
            out[0] = quad[0], out[1] = quad[1], out[2] = quad[2];
            out[3] = quad[0], out[4] = quad[2], out[5] = quad[3];
        }
        // The vertices already in the batch are the new base: with 24 held and firstVertex 100,
        // index 103 becomes 27. Passing triangles as the topology also keeps strip stitching out
        // of it.
        written = append(g_Batch.indexBase, int(g_Batch.indexCount), triangles.data(), int(triangles.size()),
                         int(firstVertex), int(g_Batch.vertexCount), kPrimitiveTriangles);
    }
    else
        written = append(g_Batch.indexBase, int(g_Batch.indexCount), source, int(indexCount),
                         int(firstVertex), int(g_Batch.vertexCount), g_Batch.topology);
    // Turns the returned total into the number added, stitching included.
    written -= int(g_Batch.indexCount);
    auto transform = g_BatchingServices.transformBatchVertices ? g_BatchingServices.transformBatchVertices
                                                               : DefaultTransformBatchVertices;
    const int bytes = transform(matrix, vertexData, int(firstVertex), int(vertexCount),
                                g_Batch.availableChannels, g_Batch.vertexCursor);
    // The counters move only after both copies, since the index rebasing and the vertex write
    // above depend on their old values.
    g_Batch.indexCount += uint32_t(written);
    g_Batch.vertexCursor += bytes;
    g_Batch.vertexCount += vertexCount;
    return int(++g_Batch.meshCount);
}

// For geometry whose indices count from its own first vertex, so the rebasing starts from 0. It
// shares the batch opened by BeginDynamicBatching and can be mixed with DynamicBatchMesh calls.
int GfxDevice::DynamicBatchVertices(const Matrix4x4f& matrix, const void* vertexData, uint32_t vertexCount,
                                    const uint16_t* indices, uint32_t indexCount, const float color[4])
{
    auto append = g_BatchingServices.appendRebasedIndices ? g_BatchingServices.appendRebasedIndices
                                                          : DefaultAppendRebasedIndices;
    if (!DynamicBatchHasRoom(vertexCount, indexCount))
        return int(g_Batch.meshCount);
    const int written = append(g_Batch.indexBase, int(g_Batch.indexCount), indices, int(indexCount), 0,
                               int(g_Batch.vertexCount), g_Batch.topology) -
                        int(g_Batch.indexCount);
    auto copy = g_BatchingServices.copyBatchVertexBlock ? g_BatchingServices.copyBatchVertexBlock
                                                        : DefaultCopyBatchVertexBlock;
    const int bytes =
        copy(matrix, vertexData, int(vertexCount), g_Batch.availableChannels, color, g_Batch.vertexCursor);
    g_Batch.indexCount += uint32_t(written);
    g_Batch.vertexCursor += bytes;
    g_Batch.vertexCount += vertexCount;
    return int(++g_Batch.meshCount);
}

void GfxDevice::EndDynamicBatching(TransformType type)
{
    DynamicVBO& dynamic = GetDynamicVBO();
    // Tells the dynamic buffer how much of the requested space was used, and has to come before
    // the draw.
    dynamic.CommitChunk(g_Batch.vertexCount, g_Batch.indexCount);
    // Each mesh's matrix was already applied while its vertices were copied, so none is passed on
    // here; the type still sets normalisation and winding.
    SetWorldMatrixAndType(Matrix4x4f(), type);
    dynamic.DrawChunk(g_Batch.channels);
    // Quads were written as triangle indices: they count as the triangles they became.
    const int topology = g_Batch.topology == kPrimitiveQuads ? int(kPrimitiveTriangles) : g_Batch.topology;
    m_Stats.AddBatch(int(g_Batch.meshCount), GetPrimitiveCount(int(g_Batch.indexCount), topology),
                     int(g_Batch.vertexCount), Platform::GetTicks() - g_Batch.startTicks);
    g_Batch.chunkOpen = false;
}

void GfxDevice::AddBatchingStats(int batchedTriangles, int batchedVertices, int batchedDrawCalls)
{
    // The time is given as 0, so only the counts grow.
    m_Stats.AddBatch(batchedDrawCalls, batchedTriangles, batchedVertices, 0);
}

void GfxDevice::SetRenderTarget(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                int mipLevel, int cubeFace, uint32_t flags)
{
    SetRenderTargets(count, colors, depth, mipLevel, cubeFace);
}

bool GfxDevice::IsRenderTargetConfigValid(int width, int height, int colorFormat, int depthFormat)
{
    // Only the upper size limit is tested here; the two formats do not affect the answer.
    const int limit = GetGraphicsCaps().maxRenderTextureSize;
    return width <= limit && height <= limit;
}

void GfxDevice::SetTextureMemory(TextureID texture, int64_t bytes)
{
    // Texture 0 is not tracked.
    if (texture == 0)
        return;
    if (texture >= m_TextureBytes.size())
    {
        // Clearing a texture that was never recorded must not grow the table.
        if (bytes == 0)
            return;
        m_TextureBytes.resize(size_t(texture) + 1, 0);
    }
    // Adds the difference to the running total, so setting a size again does not count it twice:
    // going from 1000 to 400 bytes lowers the total by 600. Negative sizes count as zero.
    m_TextureMemory += std::max<int64_t>(bytes, 0) - m_TextureBytes[texture];
    m_TextureBytes[texture] = std::max<int64_t>(bytes, 0);
}

TextureID GfxDevice::CreateTextureID()
{
    // The atomic increment gives concurrent callers different IDs.
    return g_TextureIDCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
}

void GfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture)
{
    InsertTextureIDMap(texture, nativeTexture);
}

intptr_t GfxDevice::LookupNativeTexture(TextureID texture)
{
    return LookupTextureIDMap(texture);
}

void GfxDevice::IssuePluginEvent(int eventID)
{
    if (!IsGfxDevice() || !g_RenderPlugins)
        return;
    // A copy, so a callback may register or unregister callbacks without invalidating this loop.
    // Such changes take effect from the next event.
    const std::vector<RenderPluginCallback> callbacks = *g_RenderPlugins;
    for (RenderPluginCallback callback : callbacks)
    {
        // Each callback gets its own begin and end pair, so the device can act around every one
        // separately.
        BeginPluginEvent();
        callback(eventID);
        EndPluginEvent();
    }
}

int GfxDevice::NextResourceSerial()
{
    return g_ResourceSerial.fetch_add(1, std::memory_order_seq_cst) + 1;
}

void GfxDevice::ImmediateShape(float x, float y, float z, float size, int shape)
{
    // For the cube this is half an edge: size 1 at the origin spans -1 to 1 on each axis.
    const float s = size;
    if (shape == kShapeCube)
    {
        ImmediateBegin(kPrimitiveQuads);
        ImmediateNormal(0, 0, 0);
        // Four corners per face, in the order each face's winding needs.
        const float a[6][4][2] = {{{x + s, y - s}, {x - s, y - s}, {x - s, y + s}, {x + s, y + s}},
                                  {{x - s, y - s}, {x + s, y - s}, {x + s, y + s}, {x - s, y + s}},
                                  {{y + s, z - s}, {y - s, z - s}, {y - s, z + s}, {y + s, z + s}},
                                  {{y - s, z - s}, {y + s, z - s}, {y + s, z + s}, {y - s, z + s}},
                                  {{x - s, z - s}, {x + s, z - s}, {x + s, z + s}, {x - s, z + s}},
                                  {{x + s, z - s}, {x - s, z - s}, {x - s, z + s}, {x + s, z + s}}};
        // Each row holds the two coordinates that vary over its face, and the loops supply the
        // fixed third: rows 0 and 1 are x and y, 2 and 3 are y and z, 4 and 5 are x and z.
        for (int i = 0; i < 4; ++i)
            ImmediateVertex(a[0][i][0], a[0][i][1], z - s);
        for (int i = 0; i < 4; ++i)
            ImmediateVertex(a[1][i][0], a[1][i][1], z + s);
        for (int i = 0; i < 4; ++i)
            ImmediateVertex(x - s, a[2][i][0], a[2][i][1]);
        for (int i = 0; i < 4; ++i)
            ImmediateVertex(x + s, a[3][i][0], a[3][i][1]);
        for (int i = 0; i < 4; ++i)
            ImmediateVertex(a[4][i][0], y - s, a[4][i][1]);
        for (int i = 0; i < 4; ++i)
            ImmediateVertex(a[5][i][0], y + s, a[5][i][1]);
        ImmediateEnd();
        return;
    }
    if (shape == kShapeSphere)
    {
        // These are directions of length one up to rounding, so r alone sets the distance of the
        // corners from the centre.
        static const float kDirections[20][3] = {
            {0.607f, 0, 0.795f},         {0.188f, 0.577f, 0.795f},   {-0.491f, 0.357f, 0.795f},
            {-0.491f, -0.357f, 0.795f},  {0.188f, -0.577f, 0.795f},  {0.982f, 0, 0.188f},
            {0.795f, 0.577f, -0.188f},   {0.304f, 0.934f, 0.188f},   {-0.304f, 0.934f, -0.188f},
            {-0.795f, 0.577f, 0.188f},   {-0.982f, 0, -0.188f},      {-0.795f, -0.577f, 0.188f},
            {-0.304f, -0.934f, -0.188f}, {0.304f, -0.934f, 0.188f},  {0.795f, -0.577f, -0.188f},
            {0.491f, 0.357f, -0.795f},   {-0.188f, 0.577f, -0.795f}, {-0.607f, 0, -0.795f},
            {-0.188f, -0.577f, -0.795f}, {0.491f, -0.357f, -0.795f}};
        static const int kFaces[12][5] = {{0, 1, 2, 3, 4},      {0, 1, 5, 6, 7},      {0, 4, 5, 13, 14},
                                          {1, 2, 7, 8, 9},      {2, 3, 9, 10, 11},    {3, 4, 11, 12, 13},
                                          {5, 6, 14, 15, 19},   {6, 7, 8, 15, 16},    {8, 9, 10, 16, 17},
                                          {10, 11, 12, 17, 18}, {12, 13, 14, 18, 19}, {15, 16, 17, 18, 19}};
        const float r = size * 1.258408f;
        ImmediateBegin(kPrimitiveTriangles);
        ImmediateNormal(0, 0, 0);
        // Each face of five corners is emitted as three triangles sharing its first corner, so the
        // 12 faces make 36 triangles and 108 vertices.
        for (const int* face : kFaces)
            for (int t = 1; t <= 3; ++t)
                for (int corner : {face[0], face[t], face[t + 1]})
                    ImmediateVertex(x + r * kDirections[corner][0], y + r * kDirections[corner][1],
                                    z + r * kDirections[corner][2]);
        ImmediateEnd();
        return;
    }
    ErrorString("Unknown ImmediateShape");
}

void GfxThreadableDevice::SetShadersMainThread(ShaderLabSubProgram* const*, const ShaderPropertySheet*)
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

// Does not delete the device it replaces. Passing null leaves the frame loop without a graphics
// interface.
void SetGfxDevice(GfxDevice* device)
{
    g_Device = device;
    if (g_Bridge)
    {
        // The interface is cleared before the bridge is deleted, so the frame loop is never left
        // holding a freed pointer.
        SetGraphicsDeviceInterface(nullptr);
        delete g_Bridge;
        g_Bridge = nullptr;
    }
    if (device)
    {
        g_Bridge = new GfxDeviceBridge(*device);
        SetGraphicsDeviceInterface(g_Bridge);
    }
}

GfxDevice* GetGfxDevice()
{
    return g_Device;
}

GfxDevice* GetActiveGfxDevice()
{
    // The override affects callers of this function only; GetGfxDevice and IsGfxDevice keep
    // looking at the installed device.
    return g_OverrideDevice ? g_OverrideDevice : g_Device;
}

bool IsGfxDevice()
{
    return g_Device != nullptr;
}

void SetGfxDeviceOverride(GfxDevice* device)
{
    g_OverrideDevice = device;
}

void SetGfxDeviceFactory(GfxDeviceFactory factory)
{
    g_Factory = factory;
}

bool InitializeGfxDevice()
{
    GfxDevice* device = g_Factory ? g_Factory() : nullptr;
    if (!device)
        return false;
    g_CreatedDevice = device;
    SetGfxDevice(device);
    // Runs after the factory and the installation, as it works on the capabilities of a device
    // that now exists.
    ComputePrePassSupport(GetGraphicsCaps());
    return true;
}

void ShutdownGfxDevice()
{
    if (!g_CreatedDevice)
        return;
    // If another device has been installed since, it stays in place and only the created one is
    // deleted.
    if (g_Device == g_CreatedDevice)
        SetGfxDevice(nullptr);
    delete g_CreatedDevice;
    g_CreatedDevice = nullptr;
}

int GetStaticBatchIndexCapacity()
{
    return kStaticBatchIndexCapacity;
}

void ApplyTexEnvData(int unit, int samplerUnit, const TexEnvData& data)
{
    GfxDevice* device = GetActiveGfxDevice();
    if (!device)
        return;
    // The flags pack the dimension in bits 0 to 3, the texgen mode in bits 4 to 7 and a switch in
    // bit 8: 0x112 is dimension 2, mode 1 and the switch on.
    const TextureDimension dimension = TextureDimension(data.flags & 15);
    device->SetTexture(kShaderFragment, unit, samplerUnit, data.texture, dimension, data.mipBias);
    // Units from 8 up get their texture but no texture transform.
    if (unit < 8)
        device->SetTextureTransform(unit, dimension, TexGenMode((data.flags >> 4) & 15),
                                    ((data.flags >> 8) & 1) != 0, data.matrix);
}

void SetupVertexLightParams(GfxDevice& device, int index, const GfxVertexLight& light)
{
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // Positions and directions are stored in view space, so the view matrix must be set before the
    // lights are.
    const Matrix4x4f& view = values.GetMatrixParam(kShaderMatView);
    // Adding the index relies on the parameters of successive lights having consecutive numbers,
    // here and in the calls below.
    values.SetVectorParam(kShaderVecLightColor0 + index, light.color[0], light.color[1], light.color[2],
                          light.color[3]);
    const Vector3f position(light.position[0], light.position[1], light.position[2]);
    // For type 1 `position` holds a direction: it is rotated but not translated, negated, and
    // marked by a w of 0. Other lights store a real point with w 1.
    if (light.type == 1)
    {
        const Vector3f direction = view.MultiplyVector3(position);
        values.SetVectorParam(kShaderVecLightPosition0 + index, -direction.x, -direction.y, -direction.z,
                              0.0f);
    }
    else
    {
        const Vector3f p = view.MultiplyPoint3(position);
        values.SetVectorParam(kShaderVecLightPosition0 + index, p.x, p.y, p.z, 1.0f);
    }
    const float range2 = light.range * light.range;
    if (light.spotAngle > 0.0f)
    {
        const Vector3f spot = view.MultiplyVector3(
            Vector3f(light.spotDirection[0], light.spotDirection[1], light.spotDirection[2]));
        values.SetVectorParam(kShaderVecSpotDirection0 + index, -spot.x, -spot.y, -spot.z, 0.0f);
        const float angle = light.spotAngle / 360.0f * 2.0f * float(M_PI);
        // The cone angle is the full width, so its half gives the outer edge and a quarter the
        // inner one. For 60 degrees these are cos 30 = 0.866 and cos 15 = 0.966, whose difference
        // of about 0.1 gives a scale of about 10.
        const float cosOuter = std::cos(angle * 0.5f);
        const float cosInner = std::cos(angle * 0.25f);
        const float difference = cosInner - cosOuter;
        // A very narrow cone can round both cosines to the same value; the scale is then 1 instead
        // of a division by zero.
        values.SetVectorParam(kShaderVecLightAtten0 + index, cosOuter,
                              difference != 0.0f ? 1.0f / difference : 1.0f, light.quadAtten, range2);
    }
    else
    {
        values.SetVectorParam(kShaderVecSpotDirection0 + index, 0.0f, 0.0f, 1.0f, 0.0f);
        // No cosine is below -1, so this outer limit excludes no direction for a light without a
        // cone.
        values.SetVectorParam(kShaderVecLightAtten0 + index, -1.0f, 1.0f, light.quadAtten, range2);
    }
}

intptr_t LookupTextureIDMap(TextureID texture)
{
    TextureIDMap& map = GetTextureIDMap();
    // The map's two reserved keys must not be looked up. The answer is 0, the same as for a
    // texture that was never registered.
    if (texture == TextureID(-1) || texture == TextureID(-2))
        return 0;
    auto found = map.find(texture);
    return found == map.end() ? 0 : found->second;
}

void InsertTextureIDMap(TextureID texture, intptr_t nativeTexture)
{
    if (texture == TextureID(-1) || texture == TextureID(-2))
        return;
    // A texture registered again has its native handle replaced.
    GetTextureIDMap()[texture] = nativeTexture;
}

void EraseTextureIDMap(TextureID texture)
{
    if (texture == TextureID(-1) || texture == TextureID(-2))
        return;
    GetTextureIDMap().erase(texture);
}

void RegisterRenderPluginCallback(RenderPluginCallback callback)
{
    if (!g_RenderPlugins)
        g_RenderPlugins = new std::vector<RenderPluginCallback>();
    // Duplicates are kept: a callback registered twice runs twice per event, and one unregister
    // call removes both.
    g_RenderPlugins->push_back(callback);
}

void UnregisterRenderPluginCallback(RenderPluginCallback callback)
{
    if (!g_RenderPlugins)
        return;
    auto& list = *g_RenderPlugins;
    list.erase(std::remove(list.begin(), list.end(), callback), list.end());
}
