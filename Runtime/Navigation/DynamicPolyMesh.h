#pragma once
// An editable copy of a navigation tile's ground polygons, for carving: each convex carving
// volume is subtracted from every polygon it touches, the rest is cut into triangles that are
// merged back into convex polygons of at most six vertices, degenerate polygons are dropped and
// the neighbour links rebuilt. Coordinates are relative to the tile's centre, on a grid of 0.01;
// polygons are convex and wound so that their area value (x-z) is positive. Main thread or one
// carving job; nothing here is shared.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

// A convex volume: a point p is inside when normal . p + distance <= 0 for every plane.
struct CarvePlane
{
    Vector3f normal;
    float distance = 0.0f;
};

struct CarveHull
{
    dynamic_array<CarvePlane> planes{kMemNavigation};
};

class DynamicPolyMesh
{
  public:
    static constexpr int kMaxVertices = 6;

    struct Polygon
    {
        uint16_t neighbours[kMaxVertices]; // 0 none, else the index + 1 of the polygon across the edge
        uint16_t vertices[kMaxVertices];
        uint32_t vertexCount;
        uint32_t carved; // 0 taken from the tile, 1 made by carving
    };

    DynamicPolyMesh();

    bool Reserve(size_t polygonCount, size_t vertexCount);
    // Appends the point with each coordinate on the 0.01 grid, never welded. False when the
    // vertex table is full (16-bit indices) or out of memory.
    bool AddSnappedVertex(const Vector3f& point);
    // A tile polygon from vertex indices, carved flag 0, no area test. False for a count outside
    // 3..6, an index past the vertex table, or no memory.
    bool AddPolygon(const uint16_t* indices, int count, uint32_t sourceIndex);
    // A polygon from points, each welded to an exactly equal vertex or appended; refused (false)
    // with fewer than 3 or more than 6 points, or when the points or the welded vertices fail the
    // area test.
    bool AddPolygon(const Vector3f* points, int count, uint32_t sourceIndex, uint32_t carved);
    // Order kept: later polygons move down one place.
    void RemovePolygon(size_t index);

    // Cuts every hull out of the polygons, in order; true when at least one polygon was cut.
    bool ClipPolygons(const CarveHull* hulls, size_t hullCount);
    // Removes degenerate polygons, then connects neighbours across shared edges.
    void Finalize();

    size_t GetVertexCount() const { return m_Vertices.size(); }
    const Vector3f& GetVertex(size_t index) const { return m_Vertices[index]; }
    size_t GetPolygonCount() const { return m_Polygons.size(); }
    const Polygon& GetPolygon(size_t index) const { return m_Polygons[index]; }
    uint32_t GetSourceIndex(size_t index) const { return m_SourceIndices[index]; }

    // The grid rule: a = 100 v + 0.5, lowered by 0.99999994 when negative, truncated, times 0.01.
    static float SnapCoordinate(float value);
    // The area value of points (x-z) passes when positive and large against the points' spread.
    static bool PassesAreaTest(const Vector3f* points, int count);

  private:
    bool PolygonPassesAreaTest(const Polygon& polygon) const;
    void RemoveDegeneratePolygons();
    void ConnectNeighbours();

    dynamic_array<Vector3f> m_Vertices;
    dynamic_array<Polygon> m_Polygons;
    dynamic_array<uint32_t> m_SourceIndices;
};
