/*
 * Covers a mesh with triangle strips and joins them into one. Init builds the adjacency and must
 * succeed before Compute, which resets its own output and so can be run again. ComputeStrips picks
 * the starting triangles, ComputeLongestStrip tries three edges of each through RunAttempt and
 * Track, and the winner goes through AppendStrip into the shared vertex and length arrays.
 * ConnectAllStrips reads those back and fills m_Joined. m_Used records from strip to strip which
 * triangles are taken; attempts work on a copy, so a losing one leaves no mark.
 */
#include "Runtime/GfxDevice/TriangleStripifier.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Math/TriangleStripifierInterface.h"
#include "Runtime/GfxDevice/RadixSort.h"

namespace
{
// Drops the neighbour's edge number from the top two bits of a link: 0x40000007 becomes triangle
// 7. The test for kNoAdjacentTriangle has to come before the masking.
constexpr uint32_t kLinkTriangleMask = 0x3FFFFFFFu;
} // namespace

TriangleStripifier::TriangleStripifier() : m_Used(kMemGfxDevice) {}

void TriangleStripifier::ResetState()
{
    m_Initialized = false;
    m_Used.clear_dealloc();
    m_StripCount = 0;
    m_StripLengths.Clear();
    m_StripVertices.Clear();
    m_Joined.Clear();
    m_JoinedLength = 0;
}

bool TriangleStripifier::Init(uint32_t triangleCount, const uint32_t* indices)
{
    ResetState();
    m_Initialized = m_Adjacency.Init(triangleCount, indices);
    return m_Initialized;
}

bool TriangleStripifier::Init(uint32_t triangleCount, const uint16_t* indices)
{
    ResetState();
    m_Initialized = m_Adjacency.Init(triangleCount, indices);
    return m_Initialized;
}

// The result points at m_JoinedLength and into m_Joined, which the next Init or Compute clears.
bool TriangleStripifier::Compute(StripifyResult& result)
{
    if (!m_Initialized)
        return false;
    m_StripCount = 0;
    m_StripLengths.Clear();
    m_StripVertices.Clear();
    m_Joined.Clear();
    m_JoinedLength = 0;
    if (!ComputeStrips())
        return false;

    const uint32_t* lengths = m_StripLengths.Collapse();
    const uint32_t* vertices = m_StripVertices.Collapse();
    if (m_StripCount > 0 && (!lengths || !vertices || !ConnectAllStrips(lengths, vertices)))
        return false;
    result.stripCount = m_StripCount > 0 ? 1 : 0;
    result.stripLengths = &m_JoinedLength;
    result.stripVertices = m_Joined.Collapse();
    // With no strips a null vertex pointer is no failure; the caller sees a stripCount of 0.
    return m_StripCount == 0 || result.stripVertices != nullptr;
}

bool TriangleStripifier::ComputeStrips()
{
    const uint32_t triangleCount = m_Adjacency.GetTriangleCount();
    if (!m_Used.resize(triangleCount))
        return false;
    std::fill(m_Used.begin(), m_Used.end(), 0);

    // Start from the least connected triangles: they are the ends strips are likely to have.
    dynamic_array<uint32_t> connectivity(kMemGfxDevice);
    if (!connectivity.resize(triangleCount))
        return false;
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        const AdjacencyTriangle& triangle = m_Adjacency.GetTriangle(t);
        connectivity[t] = 0;
        for (uint32_t link : triangle.links)
            connectivity[t] += link != kNoAdjacentTriangle ? 1 : 0;
    }
    RadixSort sorter;
    if (!sorter.Sort(connectivity.data(), triangleCount))
        return false;
    const uint32_t* order = sorter.GetRanks();

    Attempt best, work;
    uint32_t stripped = 0;
    for (uint32_t i = 0; i < triangleCount && stripped < triangleCount; ++i)
    {
        const uint32_t start = order[i];
        if (m_Used[start])
            continue;
        if (!ComputeLongestStrip(start, best, work))
            return false;
        ++m_StripCount;
        // best.length leaves out a vertex added for parity, so length - 2 is exactly the number of
        // newly covered triangles.
        stripped += best.length - 2;
    }
    return true;
}

// Each step adds the vertex opposite the edge p-q, then leaves across the edge between the two
// newest vertices. Three vertices and one triangle are written before any room is checked, so the
// buffers must hold at least that. Direction 0 means the triangle stands at an even place of the
// strip, 1 at an odd one.
uint32_t TriangleStripifier::Track(uint32_t triangle, uint32_t p, uint32_t q, int direction,
                                   uint32_t* vertices, uint32_t vertexRoom, uint32_t* triangles,
                                   uint32_t triangleRoom, uint8_t* flags) const
{
    uint32_t length = 0;
    uint32_t tracked = 0;
    vertices[length++] = p;
    vertices[length++] = q;
    for (;;)
    {
        const AdjacencyTriangle& current = m_Adjacency.GetTriangle(triangle);
        const uint32_t r = current.OppositeVertex(p, q);
        vertices[length++] = r;
        triangles[tracked++] = triangle;
        // Marking at once ends the walk on a closed ring of triangles instead of going round it
        // again.
        flags[triangle] = 1;

        const uint8_t edge = current.FindEdge(q, r);
        if (edge == kNoEdge || current.links[edge] == kNoAdjacentTriangle)
            break;
        const uint32_t next = current.links[edge] & kLinkTriangleMask;
        direction ^= 1;
        // Strips alternate winding: the neighbour must run the shared edge the way this
        // position of the strip needs.
        const AdjacencyTriangle& neighbour = m_Adjacency.GetTriangle(next);
        // Leaving p, q, r at an even place, the neighbour lands on an odd one and must run r to q,
        // against the triangle just left. A neighbour wound the other way ends the strip.
        const bool windingFits =
            direction == 1 ? neighbour.HasDirectedEdge(r, q) : neighbour.HasDirectedEdge(q, r);
        if (!windingFits || flags[next] || length >= vertexRoom || tracked >= triangleRoom)
            break;
        triangle = next;
        p = q;
        q = r;
    }
    return length;
}

// Tracks forward from p-q, turns that part round and continues from its new end, so the strip
// grows on both sides of the start triangle. The flags begin as a copy of m_Used and serve both
// walks, so neither steps onto a triangle of an earlier strip or of the other walk.
bool TriangleStripifier::RunAttempt(uint32_t start, uint32_t p, uint32_t q, Attempt& work)
{
    const uint32_t triangleCount = m_Adjacency.GetTriangleCount();
    if (!work.vertices.resize(size_t(triangleCount) + 5) ||
        !work.triangles.resize(size_t(triangleCount) + 2) || !work.flags.assign(m_Used.begin(), m_Used.end()))
        return false;
    uint32_t* vertices = work.vertices.data();
    uint32_t* triangles = work.triangles.data();
    const uint32_t vertexRoom = uint32_t(work.vertices.size());
    const uint32_t triangleRoom = uint32_t(work.triangles.size());

    const uint32_t forward =
        Track(start, p, q, 0, vertices, vertexRoom, triangles, triangleRoom, work.flags.data());
    std::reverse(vertices, vertices + forward);
    std::reverse(triangles, triangles + (forward - 2));

    // Grow the other way from the start triangle, over its own last three vertices.
    const uint32_t base = forward - 3;
    const uint32_t backward =
        Track(start, vertices[base], vertices[base + 1], 1, vertices + base, vertexRoom - base,
              triangles + base, triangleRoom - base, work.flags.data());
    work.forwardLength = forward;
    // The start triangle's three vertices are in both counts: 5 forward and 4 backward vertices
    // make a strip of 6, with 3 + 2 - 1 = 4 triangles.
    work.length = forward + backward - 3;
    return true;
}

bool TriangleStripifier::ComputeLongestStrip(uint32_t start, Attempt& best, Attempt& work)
{
    const AdjacencyTriangle& triangle = m_Adjacency.GetTriangle(start);
    // Each pair follows the triangle's own winding, as Track expects with direction 0.
    const uint32_t startEdges[3][2] = {{triangle.refs[0], triangle.refs[1]},
                                       {triangle.refs[2], triangle.refs[0]},
                                       {triangle.refs[1], triangle.refs[2]}};
    // An attempt has at least three vertices, so the first one always replaces this.
    best.length = 0;
    for (const auto& edge : startEdges)
    {
        if (!RunAttempt(start, edge[0], edge[1], work))
            return false;
        // On equal length the earlier attempt stays.
        if (work.length > best.length)
            std::swap(best, work);
    }

    const uint32_t stripTriangles = best.length - 2;
    for (uint32_t i = 0; i < stripTriangles; ++i)
        m_Used[best.triangles[i]] = 1;

    // The start triangle must keep its winding: it does when it sits at an odd position,
    // which is the case exactly when the forward part has an even length.
    uint32_t* vertices = best.vertices.data();
    uint32_t length = best.length;
    if (best.forwardLength % 2 == 1)
    {
        // The forward part is 3 here, so the start triangle comes first, as r, q, p. The swap
        // makes it r, p, q, which restores its winding, and a fourth vertex still forms its
        // triangle with p and q.
        if (length == 3 || length == 4)
            std::swap(vertices[1], vertices[2]);
        else
        {
            std::reverse(vertices, vertices + length);
            // After the reversal the start triangle begins at length - forwardLength and needs an
            // even place. A forward part of 5 in a strip of 6 puts it at 1, and the repeated
            // vertex moves it to 2. The spare room in RunAttempt's vertex buffer covers the extra
            // entry.
            if ((length - best.forwardLength) % 2 == 1)
            {
                // Shift by one behind a repeated first vertex to flip the parity.
                std::memmove(vertices + 1, vertices, length * sizeof(uint32_t));
                ++length;
            }
        }
    }
    return AppendStrip(vertices, length);
}

bool TriangleStripifier::AppendStrip(const uint32_t* vertices, uint32_t length)
{
    for (uint32_t i = 0; i < length; ++i)
        if (!m_StripVertices.Append(vertices[i]))
            return false;
    return m_StripLengths.Append(length);
}

bool TriangleStripifier::ConnectAllStrips(const uint32_t* lengths, const uint32_t* vertices)
{
    uint32_t total = 0;
    const uint32_t* previous = nullptr;
    uint32_t previousLength = 0;
    bool ok = true;
    for (uint32_t s = 0; s < m_StripCount; ++s)
    {
        const uint32_t* strip = vertices;
        uint32_t length = lengths[s];
        // Steps by the stored length, since the local one may shrink below when a doubled vertex
        // is dropped.
        vertices += lengths[s];
        if (previous)
        {
            // Two degenerate joins; an odd total would flip the next strip's winding, so one
            // more vertex fixes the parity (or a doubled first vertex is dropped).
            ok = ok && m_Joined.Append(previous[previousLength - 1]) && m_Joined.Append(strip[0]);
            total += 2;
            // For two strips of 3 the joins bring total to 5; one more strip[0] makes it 6, so the
            // second strip starts at an even index and ends at 9 vertices. If it began with a
            // doubled vertex, dropping one copy would put its strip[1] at index 5 instead of 1,
            // which is still odd.
            if (total % 2 == 1)
            {
                if (length >= 2 && strip[0] == strip[1])
                {
                    ++strip;
                    --length;
                }
                else
                {
                    ok = ok && m_Joined.Append(strip[0]);
                    ++total;
                }
            }
        }
        for (uint32_t i = 0; i < length; ++i)
            ok = ok && m_Joined.Append(strip[i]);
        total += length;
        previous = strip;
        previousLength = length;
    }
    m_JoinedLength = total;
    return ok;
}

namespace
{
// The engine core's view of the stripifier.
class CoreTriangleStripifier : public ITriangleStripifier
{
  public:
    bool Build(uint32_t triangleCount, const uint32_t* indices) override
    {
        return m_Stripifier.Init(triangleCount, indices) && m_Stripifier.Compute(m_Result);
    }
    // The pointers lead into m_Stripifier, so they must be read before the next Build and while
    // this object lives.
    bool GetStrips(int& stripCount, const uint32_t*& stripLengths, const uint32_t*& stripIndices) override
    {
        stripCount = int(m_Result.stripCount);
        stripLengths = m_Result.stripLengths;
        stripIndices = m_Result.stripVertices;
        return true;
    }

  private:
    TriangleStripifier m_Stripifier;
    StripifyResult m_Result;
};

ITriangleStripifier* CreateCoreTriangleStripifier()
{
    return new CoreTriangleStripifier();
}
} // namespace

void RegisterTriangleStripifier()
{
    SetTriangleStripifierFactory(CreateCoreTriangleStripifier);
}
