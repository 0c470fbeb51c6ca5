/*
 * Finds the neighbour across each edge for every triangle of an index list. Both Init overloads
 * lead into Build, which writes one record per triangle and three edge records with ordered vertex
 * pairs. LinkSharedEdges then sorts the edge records so that equal pairs lie side by side, and
 * LinkPair writes the links into both triangles of a pair. A failure at any step leaves the object
 * cleared, so it holds either a complete result or none.
 */
#include "Runtime/GfxDevice/TriangleAdjacency.h"

#include <algorithm>

#include "Runtime/GfxDevice/RadixSort.h"

uint8_t AdjacencyTriangle::FindEdge(uint32_t a, uint32_t b) const
{
    auto joins = [a, b](uint32_t u, uint32_t v) { return (u == a && v == b) || (u == b && v == a); };
    if (joins(refs[0], refs[1]))
        return 0;
    if (joins(refs[0], refs[2]))
        return 1;
    if (joins(refs[1], refs[2]))
        return 2;
    return kNoEdge;
}

// The last reference is returned untested, so a and b must both belong to the triangle: with refs
// {4, 7, 9}, a = 9 and b = 4 give 7.
uint32_t AdjacencyTriangle::OppositeVertex(uint32_t a, uint32_t b) const
{
    if (refs[0] != a && refs[0] != b)
        return refs[0];
    if (refs[1] != a && refs[1] != b)
        return refs[1];
    return refs[2];
}

// Tells the winding, which FindEdge ignores: refs {4, 7, 9} run from 9 to 4 but not from 4 to 9.
bool AdjacencyTriangle::HasDirectedEdge(uint32_t from, uint32_t to) const
{
    return (refs[0] == from && refs[1] == to) || (refs[2] == from && refs[0] == to) ||
           (refs[1] == from && refs[2] == to);
}

TriangleAdjacency::TriangleAdjacency() : m_Triangles(kMemGfxDevice), m_Edges(kMemGfxDevice) {}

void TriangleAdjacency::Clear()
{
    m_Triangles.clear_dealloc();
    m_Edges.clear_dealloc();
    m_TriangleCount = 0;
    m_EdgeCount = 0;
}

bool TriangleAdjacency::Init(uint32_t triangleCount, const uint32_t* indices)
{
    return Build(triangleCount, indices);
}
bool TriangleAdjacency::Init(uint32_t triangleCount, const uint16_t* indices)
{
    return Build(triangleCount, indices);
}

template <class Index> bool TriangleAdjacency::Build(uint32_t triangleCount, const Index* indices)
{
    Clear();
    // Sizes whose byte count would not fit 32 bits are refused like a failed allocation.
    const uint64_t triangleBytes = uint64_t(triangleCount) * sizeof(AdjacencyTriangle);
    // Three edge records of 12 bytes make this the tighter limit, at 119304647 triangles. It also
    // keeps triangle indices inside the 30 bits a link has for them and triangleCount * 3 inside
    // 32 bits.
    const uint64_t edgeBytes = uint64_t(triangleCount) * 3 * sizeof(AdjacencyEdge);
    if (triangleBytes > UINT32_MAX || edgeBytes > UINT32_MAX)
        return false;
    if (!m_Triangles.resize(triangleCount) || !m_Edges.resize(size_t(triangleCount) * 3))
    {
        Clear();
        return false;
    }
    m_TriangleCount = triangleCount;
    m_EdgeCount = triangleCount * 3;

    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        AdjacencyTriangle& triangle = m_Triangles[t];
        const uint32_t a = indices[3 * t], b = indices[3 * t + 1], c = indices[3 * t + 2];
        triangle =
            AdjacencyTriangle{{a, b, c}, {kNoAdjacentTriangle, kNoAdjacentTriangle, kNoAdjacentTriangle}};
        // Putting the smaller reference first gives both triangles the same pair, whichever way
        // each runs the edge.
        m_Edges[3 * t] = AdjacencyEdge{std::min(a, b), std::max(a, b), t};
        m_Edges[3 * t + 1] = AdjacencyEdge{std::min(a, c), std::max(a, c), t};
        m_Edges[3 * t + 2] = AdjacencyEdge{std::min(b, c), std::max(b, c), t};
    }
    if (!LinkSharedEdges())
    {
        Clear();
        return false;
    }
    return true;
}

bool TriangleAdjacency::LinkPair(const AdjacencyEdge& first, const AdjacencyEdge& second)
{
    AdjacencyTriangle& a = m_Triangles[first.triangle];
    AdjacencyTriangle& b = m_Triangles[second.triangle];
    const uint8_t edgeInA = a.FindEdge(first.smallerRef, first.largerRef);
    const uint8_t edgeInB = b.FindEdge(first.smallerRef, first.largerRef);
    if (edgeInA == kNoEdge || edgeInB == kNoEdge)
        return false;
    // Neighbour 5 sharing its edge 2 is stored as 5 | 2 << 30 = 0x80000005. Edge numbers stop at
    // 2, so a link can never equal kNoAdjacentTriangle, whose top two bits are both set.
    a.links[edgeInA] = second.triangle | (uint32_t(edgeInB) << 30);
    b.links[edgeInB] = first.triangle | (uint32_t(edgeInA) << 30);
    return true;
}

bool TriangleAdjacency::LinkSharedEdges()
{
    // Sort by triangle, then by the smaller and finally the larger reference, so that equal
    // vertex pairs end up next to each other.
    dynamic_array<uint32_t> keys(kMemGfxDevice);
    if (!keys.resize(m_EdgeCount))
        return false;
    RadixSort sorter;
    // The least significant key goes first and each pass must keep the order of the one before, so
    // all three Sort calls have to share one sorter.
    for (int field = 0; field < 3; ++field)
    {
        for (uint32_t i = 0; i < m_EdgeCount; ++i)
        {
            const AdjacencyEdge& edge = m_Edges[i];
            keys[i] = field == 0 ? edge.triangle : field == 1 ? edge.smallerRef : edge.largerRef;
        }
        if (!sorter.Sort(keys.data(), m_EdgeCount))
            return false;
    }

    const uint32_t* order = sorter.GetRanks();
    for (uint32_t start = 0; start < m_EdgeCount;)
    {
        const AdjacencyEdge& first = m_Edges[order[start]];
        uint32_t end = start + 1;
        while (end < m_EdgeCount && m_Edges[order[end]].smallerRef == first.smallerRef &&
               m_Edges[order[end]].largerRef == first.largerRef)
            ++end;
        const uint32_t groupSize = end - start;
        // A group of one is a border edge, whose link stays kNoAdjacentTriangle.
        if (groupSize > 2)
            return false; // non-manifold edge
        if (groupSize == 2 && !LinkPair(first, m_Edges[order[start + 1]]))
            return false;
        start = end;
    }
    return true;
}
