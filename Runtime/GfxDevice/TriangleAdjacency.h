#pragma once
// Edge adjacency of an indexed triangle list, built in linear time by radix-sorting the edges
// so that triangles sharing an edge meet. Only manifold meshes are accepted: an edge shared
// by three or more triangles makes the build fail.
#include <cstdint>

#include "Runtime/Core/Utilities/dynamic_array.h"

constexpr uint32_t kNoAdjacentTriangle = 0xFFFFFFFFu;
constexpr uint8_t kNoEdge = 255;

struct AdjacencyTriangle
{
    // Vertex references in input order.
    uint32_t refs[3];
    // Link k belongs to edge k (0: refs 0-1, 1: refs 0-2, 2: refs 1-2): the neighbour's index
    // in bits 0..29 and the shared edge's index inside the neighbour in bits 30..31.
    uint32_t links[3];

    // The index of the edge joining a and b (either order), or kNoEdge.
    uint8_t FindEdge(uint32_t a, uint32_t b) const;
    // The reference that is neither a nor b.
    uint32_t OppositeVertex(uint32_t a, uint32_t b) const;
    // The triangle runs r0 -> r1 -> r2 -> r0.
    bool HasDirectedEdge(uint32_t from, uint32_t to) const;
};

struct AdjacencyEdge
{
    uint32_t smallerRef;
    uint32_t largerRef;
    uint32_t triangle;
};

class TriangleAdjacency
{
  public:
    TriangleAdjacency();

    // Discards earlier data. False when memory cannot be had (including a size beyond 32 bits)
    // or an edge is shared by more than two triangles.
    bool Init(uint32_t triangleCount, const uint32_t* indices);
    bool Init(uint32_t triangleCount, const uint16_t* indices);
    void Clear();

    const AdjacencyTriangle& GetTriangle(uint32_t index) const { return m_Triangles[index]; }
    uint32_t GetTriangleCount() const { return m_TriangleCount; }

  private:
    template <class Index> bool Build(uint32_t triangleCount, const Index* indices);
    bool LinkSharedEdges();
    bool LinkPair(const AdjacencyEdge& first, const AdjacencyEdge& second);

    dynamic_array<AdjacencyTriangle> m_Triangles;
    dynamic_array<AdjacencyEdge> m_Edges;
    uint32_t m_TriangleCount = 0;
    uint32_t m_EdgeCount = 0;
};
