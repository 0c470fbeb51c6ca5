// Indices and submeshes of a mesh: setting and reading them, strips and quads as triangle lists,
// the submesh count, each submesh's vertex range.
#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/Core/Math/TriangleStrips.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Rendering/Mesh/Mesh.h"

// Each check comes before the first write, so a refused call logs, returns false and leaves the
// old indices and submeshes as they were. The work is then done in order: ReplaceSubMeshIndices
// splices the data in, the submesh's vertex range and box are derived from what was stored, and
// the index data is marked for upload.
bool Mesh::SetTriangles(const void* indices, uint32_t count, int submesh, int topology, uint32_t flags)
{
    // With this flag only the space is set up: a null pointer is accepted for any count and no
    // index is read, so the range check below is skipped too.
    const bool sizeOnly = (flags & kSetTrianglesSizeOnly) != 0;
    if (!indices && count != 0 && !sizeOnly)
    {
        ErrorString("failed setting triangles. triangles is NULL");
        return false;
    }
    if (submesh < 0 || submesh >= GetSubMeshCount())
    {
        ErrorString("Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    // Only triangle lists are held to a multiple here. The other topologies pass with any count,
    // and a reader such as AppendSubMeshTriangles drops an incomplete last quad.
    if (topology == kMeshTopologyTriangles && count % 3 != 0)
    {
        ErrorString(
            "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    // Recorded difference: a topology outside the six is refused. Scripts hand any integer here,
    // and the rest of the engine takes a submesh's topology to be one of the six (the loader
    // refuses content with another, the 2.0 device draws an unknown one as triangles, batching and
    // collision cooking switch on it): storing one would give a wrong picture from outside input.
    if (topology < kMeshTopologyTriangles || topology > kMeshTopologyPoints)
    {
        ErrorString("Failed setting triangles. The topology is not one of the six.");
        return false;
    }
    if (!sizeOnly)
    {
        // Indices must be below the present vertex count, so vertices have to be set before the
        // triangles that use them. With 4 vertices, 3 passes and 4 is refused. A negative script
        // index seen as unsigned is huge and is refused as well.
        const uint32_t vertexCount = GetVertexCount();
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t index = (flags & kSetTrianglesIndices16)
                                       ? static_cast<const uint16_t*>(indices)[i]
                                       : static_cast<const uint32_t*>(indices)[i];
            if (index >= vertexCount)
            {
                ErrorString("Failed setting triangles. Some indices are referencing out of bounds vertices.");
                return false;
            }
        }
    }
    // Recorded difference: byte offsets of submeshes are 32-bit, and a count from a script is not
    // bounded; a buffer past 2 GB would wrap them (a wrong range) or ask for unbounded memory.
    if (uint64_t(m_IndexBuffer.size()) + 2 * uint64_t(count) > 0x7FFFFFFF)
    {
        ErrorString("Failed setting triangles. The index buffer would be too large.");
        return false;
    }
    // The range being replaced is not subtracted from the sum tested above, so that test can only
    // overestimate the new size.
    ReplaceSubMeshIndices(submesh, count, indices, topology, flags);
    if (flags & kSetTrianglesDontComputeRange)
    {
        SubMesh& first = m_SubMeshes[0];
        first.firstVertex = 0;
        first.vertexCount = GetVertexCount();
        first.localAABB = m_LocalAABB;
    }
    else
    {
        // Both calls read the indices just stored, so they have to follow the replacement. The
        // notification comes last, when the new box is in place.
        ComputeSubMeshVertexRange(submesh);
        ComputeSubMeshBounds(submesh);
        NotifyBoundsChanged();
    }
    if (flags & kSetTrianglesMarkCollisionStale)
        m_Collision.MarkStale();
    // No vertex channel changed, hence the empty mask; only the indices do.
    SetChannelsDirty(0, true);
    return true;
}

// Swaps one submesh's slice of the shared index buffer for a slice of another length, moving the
// slices behind it and then rewriting their start offsets. It does no checking of its own: the
// submesh must exist, the indices must fit 16 bits and the total size must fit the 32-bit offsets,
// all of which SetTriangles has established.
void Mesh::ReplaceSubMeshIndices(int submesh, uint32_t count, const void* indices, int topology,
                                 uint32_t flags)
{
    SubMesh& sub = m_SubMeshes[size_t(submesh)];
    // A range left beyond the buffer (read from content it is refused; kept safe here anyway).
    const size_t size = m_IndexBuffer.size();
    // The start is rounded down to an even byte, so the buffer can be read and written as 16-bit
    // values from there. Start and old length are both clamped to the buffer, which keeps the
    // moves below inside it.
    const size_t p = std::min<size_t>(sub.firstByte & ~1u, size);
    const size_t old = std::min<size_t>(size_t(sub.indexCount) * 2, size - p);
    const size_t fresh = size_t(count) * 2;
    if (fresh > old)
    {
        // Growing resizes first, to make room for the tail, and takes the data pointer afterwards
        // because resizing can move the storage. Going from 3 to 6 indices at byte 0 of a 12-byte
        // buffer: old is 6, fresh 12, the buffer becomes 18 bytes and the 6 tail bytes move from 6
        // to 12. The regions can overlap, hence memmove.
        const size_t delta = fresh - old;
        m_IndexBuffer.resize(size + delta);
        uint8_t* data = m_IndexBuffer.data();
        memmove(data + p + fresh, data + p + old, size - p - old);
        // Clears just the added bytes. In a size-only call these stay zero, while the part that
        // was there before keeps its former indices.
        memset(data + p + old, 0, delta);
    }
    else if (fresh < old)
    {
        // Shrinking goes the other way round: the tail is moved down before the resize, which
        // would otherwise cut off its end.
        uint8_t* data = m_IndexBuffer.data();
        memmove(data + p + fresh, data + p + old, size - p - old);
        m_IndexBuffer.resize(size - (old - fresh));
    }
    sub.firstByte = uint32_t(p);
    sub.indexCount = count;
    sub.topology = topology;
    // Rebuilds each later start from the end of the submesh before it, so the slices lie back to
    // back in submesh order. The new firstByte and indexCount must already be stored. With submesh
    // 0 at byte 0 holding 6 indices, submesh 1 starts at 12.
    for (size_t k = size_t(submesh) + 1; k < m_SubMeshes.size(); ++k)
        m_SubMeshes[k].firstByte = m_SubMeshes[k - 1].firstByte + 2 * m_SubMeshes[k - 1].indexCount;
    if (flags & kSetTrianglesSizeOnly)
        return;
    // Narrowing to 16 bits loses nothing, as the caller refused any index not below the vertex
    // count, and SetVertices caps that count.
    uint16_t* out = reinterpret_cast<uint16_t*>(m_IndexBuffer.data() + p);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = (flags & kSetTrianglesIndices16) ? static_cast<const uint16_t*>(indices)[i]
                                                  : uint16_t(static_cast<const uint32_t*>(indices)[i]);
}

// Finds the smallest and largest index used, giving the span of vertices a draw of this submesh
// touches. Indices 4, 9, 5 give firstVertex 4 and vertexCount 6, unused vertices in between
// included. An empty submesh gets 0 and 0, since there is no element to dereference.
void Mesh::ComputeSubMeshVertexRange(int submesh)
{
    SubMesh& sub = m_SubMeshes[size_t(submesh)];
    const uint16_t* indices = GetSubMeshIndices(submesh);
    if (sub.indexCount == 0 || !indices)
    {
        sub.firstVertex = sub.vertexCount = 0;
        return;
    }
    const auto [lo, hi] = std::minmax_element(indices, indices + sub.indexCount);
    sub.firstVertex = *lo;
    sub.vertexCount = uint32_t(*hi - *lo + 1);
}

// Takes a triangle list, not a strip, and stores it as one strip. It fails without changing the
// mesh if the triangles cannot be joined into a single strip. The indices are checked against the
// vertex count later, in SetTriangles; a count of 0 skips the conversion and empties the submesh.
bool Mesh::SetTriangleStrip(const int32_t* triangles, uint32_t count, int submesh)
{
    if (count % 3 != 0)
    {
        ErrorString(
            "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    dynamic_array<uint32_t> strip(kMemTempAlloc);
    if (count > 0 && !StripifyTriangles(reinterpret_cast<const uint32_t*>(triangles), count, strip))
    {
        ErrorString("Failed setting a triangle strip: the triangles do not make one strip.");
        return false;
    }
    return SetTriangles(strip.data(), uint32_t(strip.size()), submesh, kMeshTopologyTriangleStrip,
                        kSetTrianglesMarkCollisionStale);
}

// Adds to the end of out without clearing it, so GetTriangles can join all submeshes into one
// list.
void Mesh::AppendSubMeshTriangles(dynamic_array<int32_t>& out, int submesh) const
{
    if (submesh < 0 || submesh >= GetSubMeshCount())
    {
        ErrorString("Failed getting triangles. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& sub = m_SubMeshes[size_t(submesh)];
    const uint16_t* indices = GetSubMeshIndices(submesh);
    // The sum is made in 64 bits so that a large offset and count cannot wrap and pass the test.
    // The switch still runs without indices, so lines and points are reported even then.
    if (!indices || uint64_t(sub.firstByte) + 2 * uint64_t(sub.indexCount) > m_IndexBuffer.size())
        indices = nullptr;
    switch (sub.topology)
    {
    case kMeshTopologyTriangles:
        for (uint32_t i = 0; indices && i < sub.indexCount; ++i)
            out.push_back(indices[i]);
        break;
    case kMeshTopologyQuads:
        // Each quad is split along its a-c diagonal, keeping the winding: 0, 1, 2, 3 becomes 0, 1,
        // 2 and 0, 2, 3. With 6 indices only the first 4 are used.
        for (uint32_t q = 0; indices && q + 4 <= sub.indexCount; q += 4)
        {
            const int32_t a = indices[q], b = indices[q + 1], c = indices[q + 2], d = indices[q + 3];
            for (int32_t v : {a, b, c, a, c, d})
                out.push_back(v);
        }
        break;
    case kMeshTopologyTriangleStrip:
        if (indices)
        {
            dynamic_array<uint32_t> list(kMemTempAlloc);
            AppendStripAsTriangles16(indices, sub.indexCount, list);
            for (uint32_t v : list)
                out.push_back(int32_t(v));
        }
        break;
    default:
        ErrorString("Failed getting triangles. Submesh topology is lines or points.");
        break;
    }
}

// Submeshes follow one another in order. One made of lines or points logs an error and adds
// nothing, and the rest are still collected.
void Mesh::GetTriangles(dynamic_array<int32_t>& out) const
{
    out.clear();
    for (int i = 0; i < GetSubMeshCount(); ++i)
        AppendSubMeshTriangles(out, i);
}

void Mesh::GetSubMeshTriangles(dynamic_array<int32_t>& out, int submesh) const
{
    out.clear();
    AppendSubMeshTriangles(out, submesh);
}

// Unlike GetSubMeshTriangles, returns the stored indices as they are, for any topology and without
// conversion to triangles. On a bad submesh or a range beyond the buffer, out is left empty.
void Mesh::GetIndices(dynamic_array<int32_t>& out, int submesh) const
{
    out.clear();
    if (submesh < 0 || submesh >= GetSubMeshCount())
    {
        ErrorString("Failed getting indices. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& sub = m_SubMeshes[size_t(submesh)];
    const uint16_t* indices = GetSubMeshIndices(submesh);
    if (!indices || uint64_t(sub.firstByte) + 2 * uint64_t(sub.indexCount) > m_IndexBuffer.size())
        return;
    out.resize(sub.indexCount);
    for (uint32_t i = 0; i < sub.indexCount; ++i)
        out[i] = indices[i];
}

namespace
{
constexpr uint32_t kMaxSubMeshCount = 1u << 30;
} // namespace

void Mesh::SetSubMeshCount(uint32_t count)
{
    const uint32_t current = uint32_t(m_SubMeshes.size());
    if (count == current)
        return;
    if (count == 0)
    {
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
        return;
    }
    if (count < current)
    {
        // The slices lie in submesh order, so cutting the buffer where the first removed submesh
        // starts drops the indices of all removed ones. The offset has to be read before the
        // submeshes are resized.
        m_IndexBuffer.resize(std::min<size_t>(m_SubMeshes[count].firstByte, m_IndexBuffer.size()));
        m_SubMeshes.resize(count);
        return;
    }
    // Every submesh starts at a byte of the index buffer, which holds at most 2^30 indices; a
    // growth the memory cannot hold leaves the mesh as it was.
    if (count > kMaxSubMeshCount || !m_SubMeshes.reserve(count))
    {
        const std::string message = "Failed setting the submesh count. The index buffer cannot address " +
                                    std::to_string(count) + " submeshes.";
        ErrorString(message.c_str());
        return;
    }
    // The reserve above has already secured the memory. Each new submesh is reset and starts,
    // empty, at the end of the buffer; SetTriangles can then fill them one after another.
    const size_t before = m_SubMeshes.size();
    m_SubMeshes.resize(count);
    for (size_t i = before; i < count; ++i)
    {
        m_SubMeshes[i] = SubMesh();
        m_SubMeshes[i].firstByte = uint32_t(m_IndexBuffer.size());
    }
    ComputeBounds();
    NotifyBoundsChanged();
}

// The mask gets one bit for each topology in use: submeshes with topologies 0 and 2 give binary
// 101, which is 5. The test against 32 keeps the shift within the width of the mask.
void Mesh::FillIndexUploadDesc(IndexBufferData& desc) const
{
    desc.indices = m_IndexBuffer.empty() ? nullptr : GetIndexBuffer();
    desc.count = int(GetIndexCount());
    desc.topologyMask = 0;
    for (const SubMesh& sub : m_SubMeshes)
        if (sub.topology >= 0 && sub.topology < 32)
            desc.topologyMask |= 1u << sub.topology;
}
