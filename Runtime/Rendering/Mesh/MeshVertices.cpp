// Vertex count and channels of a mesh: resizing, setters and copies, clearing, bounds, normals.
#include <cmath>
#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Rendering/SkinJob.h"

namespace
{
// Bytes per element, indexed by vertex channel, matching the element sizes the setters below pass.
const int kChannelElementSize[kVertexChannelCount] = {12, 12, 4, 8, 8, 16};

// NaN and negatives give 0, values above 1 give 255. Without branches (max with 0 first turns a
// NaN into 0), so that a mesh's colours written every frame convert at the speed of a copy.
uint8_t ToByte(float component)
{
    // The order of the arguments matters: std::max returns its first one when the comparison
    // fails, as it does with a NaN.
    const float v = std::min(std::max(0.0f, component), 1.0f);
    // Adding a half rounds to nearest: 0.5 gives 127.5 + 0.5, so 128, and 1 gives 255.5, cut to
    // 255.
    return uint8_t(v * 255.0f + 0.5f);
}

void LogOutOfBounds(const char* name)
{
    char message[200];
    snprintf(
        message, sizeof(message),
        "Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
        name);
    ErrorString(message);
}

} // namespace

// Every change of vertex count, channel set or layout in this code comes through here, apart from
// a full clear. Returns the mask of channels that were not there before, or 0 if nothing had to
// change. It gives new channels and vertices no defaults; callers that need them use
// FillNewVertexDefaults.
uint32_t Mesh::ResizeVertices(uint32_t count, uint32_t channels, const StreamLayout& streams,
                              const ChannelLayout& layout)
{
    const uint32_t old = m_VertexData.GetChannelMask();
    // The last condition matters once the CPU data has been freed: count, channels and layout may
    // all still match while there is no memory behind them, and the resize must then go ahead.
    if (count == m_VertexData.GetVertexCount() && channels == old &&
        m_VertexData.ConformsToStreamLayout(streams) && m_VertexData.ConformsToChannelLayout(layout) &&
        (m_VertexData.GetData() || m_VertexData.GetDataSize() == 0))
        return 0;
    m_VertexData.Resize(count, channels, streams, layout);
    // The skin, if there is one, keeps one entry per vertex, which readers of it rely on. Added
    // vertices get a default influence.
    if (!m_Skin.empty())
    {
        const size_t before = m_Skin.size();
        m_Skin.resize(count);
        for (size_t i = before; i < m_Skin.size(); ++i)
            m_Skin[i] = BoneInfluence();
    }
    return m_VertexData.GetChannelMask() & ~old;
}

uint32_t Mesh::ResizeVerticesDefault(uint32_t count, uint32_t channels)
{
    return ResizeVertices(count, channels, GetStreamsLayout(), GetChannelsLayout());
}

// Keeps count and channels and changes only the layout. If the current one already conforms,
// ResizeVertices returns at once, so this is cheap to call.
void Mesh::RefreshVertexLayout()
{
    ResizeVerticesDefault(GetVertexCount(), GetAvailableChannels());
}

// Gives vertices first to first + count - 1 a neutral value in each channel of the mask: opaque
// white for colours, the first texture coordinate for the second, and zero for the rest, including
// a second coordinate with no first to copy. Channels absent from the vertex data are passed over.
void Mesh::FillNewVertexDefaults(uint32_t first, uint32_t count, uint32_t channels)
{
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if (!(channels & (1u << c)))
            continue;
        int stride = 0;
        uint8_t* p = m_VertexData.GetChannelBegin(c, stride);
        if (!p)
            continue;
        int uvStride = 0;
        const uint8_t* uv0 = c == kVertexChannelTexCoord1
                                 ? m_VertexData.GetChannelBegin(kVertexChannelTexCoord0, uvStride)
                                 : nullptr;
        for (uint32_t v = first; v < first + count; ++v)
        {
            uint8_t* element = p + size_t(v) * stride;
            if (c == kVertexChannelColor)
                memset(element, 0xFF, 4);
            else if (uv0)
                memcpy(element, uv0 + size_t(v) * uvStride, 8);
            else
                memset(element, 0, size_t(kChannelElementSize[c]));
        }
    }
}

// Sets the positions and, with them, the vertex count of the whole mesh. Too many vertices, or too
// few for the present indices, is refused before anything changes; a mesh with compressed streams
// is left alone without a message.
void Mesh::SetVertices(const Vector3f* values, uint32_t count)
{
    if (m_StreamCompression != 0)
        return;
    if (count > kMeshMaxVertexCount)
    {
        ErrorString("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
        return;
    }
    const uint32_t oldCount = GetVertexCount();
    // Only shrinking can leave an index dangling. If the highest index is 7, a count of 8 is
    // accepted and 7 is refused; callers wanting fewer must clear or replace the triangles first.
    if (count < oldCount)
    {
        const uint16_t* indices = GetIndexBuffer();
        for (uint32_t i = 0, n = GetIndexCount(); i < n; ++i)
            if (indices[i] >= count)
            {
                ErrorString(
                    "Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                    "referenced by the triangles array.");
                return;
            }
    }
    const bool countChanged = count != oldCount;
    const uint32_t channels = GetAvailableChannels();
    if (countChanged || !(channels & 1u))
    {
        ResizeVerticesDefault(count, channels | 1u);
        const uint32_t others = channels & ~1u;
        // Vertices added to existing ones need values in the other channels, as the caller gives
        // only positions. Growing from 4 to 6 fills elements 4 and 5 and leaves 0 to 3 alone.
        if (oldCount > 0 && count > oldCount && others != 0)
            FillNewVertexDefaults(oldCount, count - oldCount, others);
    }
    // The channel pointer is fetched after the resize, which can move the storage. Elements are
    // copied one by one because channels may be interleaved, with stride bytes from one to the
    // next.
    int stride = 0;
    uint8_t* p = m_VertexData.GetChannelBegin(kVertexChannelPosition, stride);
    for (uint32_t v = 0; p && values && v < count; ++v, p += stride)
        memcpy(p, &values[v], 12);
    SetChannelsDirty(1u << kVertexChannelPosition, false);
    // With an unchanged count the old bounds stay, so code that moves vertices has to call
    // RecalculateBounds itself.
    if (countChanged)
        RecalculateBounds();
}

// The common part of the channel setters. No values removes the channel and counts as success; a
// count other than the vertex count logs under the given name and fails. The result tells the
// setter whether to mark the mesh dirty and notify, which is not done here. elementSize must be
// the size of both the source element and the stored one.
bool Mesh::SetChannelValues(int channel, const char* name, const void* values, uint32_t count,
                            int elementSize)
{
    if (m_StreamCompression != 0)
        return false;
    const uint32_t bit = 1u << channel;
    if (!values || count == 0)
    {
        ResizeVerticesDefault(GetVertexCount(), GetAvailableChannels() & ~bit);
        return true;
    }
    if (count != GetVertexCount())
    {
        LogOutOfBounds(name);
        return false;
    }
    // A channel added here needs no defaults, since the loop below writes every vertex.
    if (!(GetAvailableChannels() & bit))
        ResizeVerticesDefault(count, GetAvailableChannels() | bit);
    int stride = 0;
    uint8_t* p = m_VertexData.GetChannelBegin(channel, stride);
    const uint8_t* source = static_cast<const uint8_t*>(values);
    for (uint32_t v = 0; p && v < count; ++v, p += stride)
        memcpy(p, source + size_t(v) * elementSize, size_t(elementSize));
    return true;
}

// Nothing is marked or announced after a refused call. Removing the normals returns true and so is
// announced like a change.
void Mesh::SetNormals(const Vector3f* values, uint32_t count)
{
    if (SetChannelValues(kVertexChannelNormal, "normals", values, count, 12))
    {
        m_VerticesDirty = true;
        NotifyUsers(kOnDidModifyMesh);
    }
}

void Mesh::SetTangents(const Vector4f* values, uint32_t count)
{
    if (SetChannelValues(kVertexChannelTangent, "tangents", values, count, 16))
    {
        m_VerticesDirty = true;
        NotifyUsers(kOnDidModifyMesh);
    }
}

// Index 0 is the first set; any other index selects the second.
void Mesh::SetUVs(int index, const Vector2f* values, uint32_t count)
{
    const int channel = index == 0 ? kVertexChannelTexCoord0 : kVertexChannelTexCoord1;
    if (SetChannelValues(channel, index == 0 ? "uv" : "uv2", values, count, 8))
        SetChannelsDirty(1u << channel, false);
}

void Mesh::SetColors32(const ColorRGBA* values, uint32_t count)
{
    if (SetChannelValues(kVertexChannelColor, "colors", values, count, 4))
    {
        m_VerticesDirty = true;
        NotifyUsers(kOnDidModifyMesh);
    }
}

// Does the work of SetChannelValues itself for valid input, so its steps must stay in line with
// that method: the compression test, adding the channel, then writing each vertex.
void Mesh::SetColors(const ColorRGBAf* values, uint32_t count)
{
    // The cast pointer is not read as bytes: with a count of 0 or a wrong one, SetChannelValues
    // returns before its copy loop. A null pointer is passed on with count 0 and removes the
    // channel.
    if (!values || count == 0 || count != GetVertexCount())
    {
        // Removal and the size check need no conversion.
        SetColors32(values ? reinterpret_cast<const ColorRGBA*>(values) : nullptr, values ? count : 0);
        return;
    }
    if (m_StreamCompression != 0)
        return;
    // Converted straight into the colour channel: no intermediate array for every assignment.
    const uint32_t bit = 1u << kVertexChannelColor;
    if (!(GetAvailableChannels() & bit))
        ResizeVerticesDefault(count, GetAvailableChannels() | bit);
    int stride = 0;
    uint8_t* p = m_VertexData.GetChannelBegin(kVertexChannelColor, stride);
    for (uint32_t v = 0; p && v < count; ++v, p += stride)
    {
        const ColorRGBAf& c = values[v];
        p[0] = ToByte(c.r);
        p[1] = ToByte(c.g);
        p[2] = ToByte(c.b);
        p[3] = ToByte(c.a);
    }
    m_VerticesDirty = true;
    NotifyUsers(kOnDidModifyMesh);
}

namespace
{
// Writes one element per vertex, so out must have room for the full vertex count. A channel that
// is missing or not stored as floats gives default values instead of raw bytes.
template <class T> void CopyChannel(const VertexData& data, int channel, T* out)
{
    int stride = 0;
    const uint8_t* p = data.GetChannelBegin(channel, stride);
    const uint32_t n = data.GetVertexCount();
    for (uint32_t v = 0; v < n; ++v)
    {
        if (p && data.GetChannel(channel).format == kVertexFormatFloat)
            memcpy(&out[v], p + size_t(v) * stride,
                   std::min(sizeof(T), size_t(data.GetChannel(channel).dimension) * 4));
        else
            out[v] = T();
    }
}
} // namespace

void Mesh::CopyVertices(Vector3f* out) const
{
    CopyChannel(m_VertexData, kVertexChannelPosition, out);
}

void Mesh::CopyNormals(Vector3f* out) const
{
    CopyChannel(m_VertexData, kVertexChannelNormal, out);
}

void Mesh::CopyTangents(Vector4f* out) const
{
    CopyChannel(m_VertexData, kVertexChannelTangent, out);
}

void Mesh::CopyUVs(int index, Vector2f* out) const
{
    CopyChannel(m_VertexData, index == 0 ? kVertexChannelTexCoord0 : kVertexChannelTexCoord1, out);
}

void Mesh::CopyColors32(ColorRGBA* out) const
{
    int stride = 0;
    const uint8_t* p = m_VertexData.GetChannelBegin(kVertexChannelColor, stride);
    for (uint32_t v = 0, n = GetVertexCount(); v < n; ++v)
        if (p)
            memcpy(&out[v], p + size_t(v) * stride, 4);
        else
            out[v] = ColorRGBA();
}

// Goes through the 8-bit colours, so a value set as a float comes back rounded: 0.5 is stored as
// 128 and read as about 0.502.
void Mesh::CopyColors(ColorRGBAf* out) const
{
    std::vector<ColorRGBA> bytes(GetVertexCount());
    CopyColors32(bytes.data());
    for (size_t v = 0; v < bytes.size(); ++v)
        out[v] = {bytes[v].r / 255.0f, bytes[v].g / 255.0f, bytes[v].b / 255.0f, bytes[v].a / 255.0f};
}

// Leaves an empty mesh that can be filled again. With keepVertexLayout the channels survive at
// zero vertices, so later SetVertices calls keep them; otherwise they go as well.
void Mesh::Clear(bool keepVertexLayout)
{
    // Read before the data is cleared, because the channels that existed are the ones to mark
    // dirty at the end.
    const uint32_t oldChannels = GetAvailableChannels();
    m_SubMeshes.clear();
    // One empty submesh remains, so SetTriangles on submesh 0 works without a call to
    // SetSubMeshCount.
    m_SubMeshes.resize(1);
    m_Shapes.Clear();
    m_IndexBuffer.clear();
    if (GetVertexCount() > 0)
    {
        if (keepVertexLayout)
            ResizeVerticesDefault(0, oldChannels);
        else
            m_VertexData.Clear();
    }
    m_Skin.clear();
    DropSkinningCaches();
    SetChannelsDirty(oldChannels, true);
}

// Recomputes the mesh box and then the box of each submesh, without telling anyone: callers follow
// up with NotifyBoundsChanged, as RecalculateBounds does. Without vertices the box is a default
// AABB.
void Mesh::ComputeBounds()
{
    MinMaxAABB box;
    int stride = 0;
    const uint8_t* p = m_VertexData.GetChannelBegin(kVertexChannelPosition, stride);
    const uint32_t n = GetVertexCount();
    for (uint32_t v = 0; p && v < n; ++v)
    {
        Vector3f position;
        memcpy(&position, p + size_t(v) * stride, 12);
        box.Encapsulate(position);
    }
    // Widens the box by each blend shape offset applied alone at full strength: a vertex at x = 1
    // with an offset of 2 extends it to 3. Entries naming a vertex that does not exist are
    // ignored.
    for (const BlendShapeVertex& shape : m_Shapes.vertices)
        if (p && shape.index < n)
        {
            Vector3f position;
            memcpy(&position, p + size_t(shape.index) * stride, 12);
            box.Encapsulate(position + shape.vertex);
        }
    m_LocalAABB = n > 0 && box.IsValid() ? AABB::FromMinMax(box) : AABB();
    for (int i = 0; i < GetSubMeshCount(); ++i)
        ComputeSubMeshBounds(i);
}

// Covers only the vertices the submesh refers to, at their undeformed positions; blend shapes
// count in the mesh box alone. Indices past the vertex count are skipped, and an empty submesh
// gets a default box.
void Mesh::ComputeSubMeshBounds(int submesh)
{
    SubMesh& sub = m_SubMeshes[size_t(submesh)];
    MinMaxAABB box;
    int stride = 0;
    const uint8_t* p = m_VertexData.GetChannelBegin(kVertexChannelPosition, stride);
    const uint16_t* indices = GetSubMeshIndices(submesh);
    const uint32_t n = GetVertexCount();
    // The range is compared in 64 bits, so offset plus length cannot wrap around and seem to fit.
    if (p && indices && uint64_t(sub.firstByte) + 2 * uint64_t(sub.indexCount) <= m_IndexBuffer.size())
        for (uint32_t i = 0; i < sub.indexCount; ++i)
            if (indices[i] < n)
            {
                Vector3f position;
                memcpy(&position, p + size_t(indices[i]) * stride, 12);
                box.Encapsulate(position);
            }
    sub.localAABB = sub.indexCount > 0 && box.IsValid() ? AABB::FromMinMax(box) : AABB();
}

void Mesh::RecalculateBounds()
{
    ComputeBounds();
    NotifyBoundsChanged();
}

// Works on all submeshes together as one triangle list, so strips and quads count too, and a
// vertex shared between submeshes is seen by both. Compressed meshes are left unchanged.
void Mesh::RecalculateNormals()
{
    if (m_StreamCompression != 0)
        return;
    const uint32_t n = GetVertexCount();
    if (n > 0)
    {
        // The channel has to exist before its pointer is fetched further down, since adding it
        // reallocates the vertex data.
        if (!(GetAvailableChannels() & (1u << kVertexChannelNormal)))
            ResizeVerticesDefault(n, GetAvailableChannels() | (1u << kVertexChannelNormal));
        dynamic_array<int32_t> triangles(kMemTempAlloc);
        GetTriangles(triangles);
        // The positions are copied into a packed array for the computation, while the normals are
        // written straight into the vertex data with its stride.
        std::vector<Vector3f> positions(n);
        CopyVertices(positions.data());
        int stride = 0;
        uint8_t* normals = m_VertexData.GetChannelBegin(kVertexChannelNormal, stride);
        if (normals)
            RecalculateNormalsCore(positions.data(), n, triangles.data(), uint32_t(triangles.size() / 3),
                                   normals, stride);
    }
    m_VerticesDirty = true;
    NotifyUsers(kOnDidModifyMesh);
}
