#pragma once
// NavMeshCarving keeps the runtime nav mesh free of the boxes of carving obstacles. Each carving
// obstacle owns a shape (its transform's matrix and the half extents of its box); places a shape
// used to cover are kept as dirty boxes. At each navigation step every tile under a moved or
// removed shape is restored from the asset's baked tile set and the current shapes are cut out
// of it again, so carving never accumulates and a tile no shape touches any more is exactly as
// baked. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/DynamicPolyMesh.h"

class NavMeshObstacle;
class dtNavMesh;
struct dtMeshTile;

struct CarveBox
{
    float min[3];
    float max[3];
};

struct CarveShape
{
    Matrix4x4f matrix;
    Vector3f halfExtents;
    CarveBox bounds;
    bool hasBounds = false;
    NavMeshObstacle* owner = nullptr;

    CarveShape();
};

class NavMeshCarving
{
  public:
    // A shape with a zero matrix and no bounds; the index is the obstacle's to keep.
    int32_t AddShape(NavMeshObstacle& owner);
    // Its bounds become dirty; the last shape takes the index and its owner is told.
    void RemoveShape(int32_t& index);
    // True when at least one tile was restored or carved.
    bool Update();

    // Restores and carves the tiles of the mesh that the shapes or dirty boxes reach, from the
    // baked tile set; empties the dirty list. True when a tile changed.
    bool CarveTiles(dtNavMesh& mesh, const uint8_t* set, size_t setSize);

    // The convex volume the shape takes out of a tile of the given agent height and radius,
    // relative to the tile centre. No planes for a shape with a zero axis.
    static void BuildHull(const CarveShape& shape, const float* center, float agentHeight, float agentRadius,
                          CarveHull& hull);
    // Carves the tile in its slot with the ordered shapes; the tile keeps its slot and its
    // generation. When the carved tile cannot be put in, the baked tile is loaded again from the
    // set. True when the tile was replaced.
    static bool CarveTile(const dtMeshTile* tile, dtNavMesh& mesh, const CarveShape* const* shapes,
                          size_t shapeCount, const uint8_t* set, size_t setSize);
    // A tile block made of the carved polygons and the source tile's off-mesh links and detail
    // data, allocated under the navigation label; null when it cannot be allocated or would not
    // fit the tile format and the mesh's references.
    static uint8_t* BuildTileBlock(const DynamicPolyMesh& mesh, const dtMeshTile& source, const float* center,
                                   int64_t maxPolygons, int32_t& outSize);
    // The order shapes are cut in: by translation x, then z, then y, then the larger box first.
    static bool ShapeComesFirst(const CarveShape& a, const CarveShape& b);
    // The world box around the matrix's box of the half extents, centred on its local origin.
    static CarveBox BoundsOf(const Matrix4x4f& matrix, const Vector3f& halfExtents);
    // Strict overlap on every axis: touching boxes do not overlap.
    static bool BoxesOverlap(const CarveBox& a, const CarveBox& b);

    size_t GetShapeCount() const { return m_Shapes.size(); }
    const CarveShape& GetShape(size_t index) const { return m_Shapes[index]; }
    const std::vector<CarveBox>& GetDirtyBounds() const { return m_DirtyBounds; }

  private:
    std::vector<CarveShape> m_Shapes;
    std::vector<CarveBox> m_DirtyBounds;
};
