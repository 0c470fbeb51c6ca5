/*
 * Cuts the boxes of registered shapes out of the runtime mesh, tile by tile. Update asks each
 * owner whether its shape changed, moves the old bounds to m_DirtyBounds, captures the new box and
 * hands over to CarveTiles. That method reloads each touched tile from the baked set before
 * CarveTile turns the overlapping shapes into convex hulls, clips a tile-local polygon mesh with
 * them and swaps in the block that BuildTileBlock writes. m_Shapes and m_DirtyBounds are the only
 * state kept between steps, and a shape's index changes when another one is removed.
 */
#include "Runtime/Navigation/NavMeshCarving.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/NavMeshTiles.h"

namespace
{
// Cosine of 10 degrees: a world axis this close to an axis of the box adds no planes.
constexpr float kAxisAlignedCosine = 0.9848077f;
// Compared with a squared length, so an axis shorter than 1e-4 counts as zero.
constexpr float kDegenerateAxis = 1e-8f;
// Vertices have the tile centre subtracted and added again, so they need not match the header's
// bounds exactly.
constexpr float kBorderTolerance = 0.01f;
constexpr size_t kMaxTileVertices = 0xFFFF;
constexpr int64_t kMaxTilePolygons = 0x7FFF;

// The plane of the box side facing along the unit normal n: the box grown sideways by a square
// of half side r and downwards by h, where an agent standing next to it would touch it.
void AddPlane(CarveHull& hull, const Vector3f& n, const Vector3f& t, float e, float agentHeight,
              float agentRadius)
{
    // Points inside the hull satisfy Dot(normal, p) + distance <= 0. With n = (1,0,0), t.x = 3, e
    // = 1 and radius 0.5 the distance is -4.5, which puts the side at x = 4.5. With n = (0,-1,0),
    // t.y = 2, e = 1 and height 2 it is -1: the box bottom at y = 1 drops to y = -1. An upward
    // normal gets no height term, so the top stays where it is.
    CarvePlane plane;
    plane.normal = n;
    plane.distance = -(Dot(n, t) + e + agentRadius * (std::fabs(n.x) + std::fabs(n.z)) +
                       agentHeight * std::max(-n.y, 0.0f));
    hull.planes.push_back(plane);
}

} // namespace

// Each world extent sums the absolute matrix entries of its row times the half extents, so
// rotation, scale and mirroring are all covered. A box of half extents 1 turned 45 degrees about y
// reaches 0.707 + 0.707 = 1.414 along x.
CarveBox NavMeshCarving::BoundsOf(const Matrix4x4f& m, const Vector3f& e)
{
    CarveBox box;
    const float half[3] = {e.x, e.y, e.z};
    for (int row = 0; row < 3; ++row)
    {
        float extent = 0.0f;
        for (int column = 0; column < 3; ++column)
            extent += std::fabs(m.Get(row, column)) * half[column];
        const float centre = m.Get(row, 3);
        box.min[row] = centre - extent;
        box.max[row] = centre + extent;
    }
    return box;
}

namespace
{
// The sides grow by the agent radius because hulls do too: a box that ends just outside the tile
// can still take a strip out of it.
CarveBox GrownTileBox(const NavTileHeader& h)
{
    CarveBox box;
    const float r = h.agentRadius;
    box.min[0] = h.boundsMin[0] - r, box.min[1] = h.boundsMin[1], box.min[2] = h.boundsMin[2] - r;
    box.max[0] = h.boundsMax[0] + r, box.max[1] = h.boundsMax[1] + r, box.max[2] = h.boundsMax[2] + r;
    return box;
}

struct TileView
{
    const NavTileHeader* header;
    const float* vertices;
    const NavPolygon* polygons;
    const DetailSubMesh* subMeshes;
    const float* detailPoints;
    const DetailTriangle* detailTriangles;
    const TileOffMeshLink* offMeshRecords;
};

bool IsHeightMeshTile(const NavTileHeader& h)
{
    return (h.tileFlags & kNavTileHeightMesh) != 0;
}

// A triangle of a height-mesh source polygon survives in a carved piece only when it is made of
// the source's detail points alone: the polygon's own vertices are not the piece's.
bool KeepsHeightTriangle(const DetailTriangle& tri, uint32_t sourceVertexCount, uint32_t vertexCount)
{
    // Indices below sourceVertexCount are polygon corners, the rest are detail points. With 4
    // source corners and a piece of 6, index 5 is detail point 1 and becomes 7, while index 3 is a
    // corner and rejects the triangle. The second test rejects a shifted index that would not fit
    // 16 bits.
    for (uint16_t index : tri.vertices)
        if (index < sourceVertexCount || uint32_t(index) - sourceVertexCount + vertexCount > 0xFFFF)
            return false;
    return true;
}

// Gives the border code of the tile side that both ends lie on, or 0 for an edge inside the tile.
// Heights play no part. Both ends must be near the same side, so an edge that cuts a corner from
// one side to another is not a border edge.
uint16_t BorderCode(const float* a, const float* b, const NavTileHeader& h)
{
    auto near = [](float p, float q) { return std::fabs(p - q) <= kBorderTolerance; };
    if (near(a[0], h.boundsMax[0]) && near(b[0], h.boundsMax[0]))
        return kNavBorderEdge | 0;
    if (near(a[2], h.boundsMax[2]) && near(b[2], h.boundsMax[2]))
        return kNavBorderEdge | 2;
    if (near(a[0], h.boundsMin[0]) && near(b[0], h.boundsMin[0]))
        return kNavBorderEdge | 4;
    if (near(a[2], h.boundsMin[2]) && near(b[2], h.boundsMin[2]))
        return kNavBorderEdge | 6;
    return 0;
}
} // namespace

CarveShape::CarveShape() : halfExtents(0.0f, 0.0f, 0.0f), bounds()
{
    // Zero-length axes make BuildHull return no planes, so a shape that was never captured cuts
    // nothing.
    std::memset(matrix.m_Data, 0, sizeof(matrix.m_Data));
}

// The owner pointer is kept and called in Update and RemoveShape, so the obstacle must remove its
// shape before it goes away. The new shape has no bounds, so its first capture adds no dirty box.
int32_t NavMeshCarving::AddShape(NavMeshObstacle& owner)
{
    CarveShape shape;
    shape.owner = &owner;
    m_Shapes.push_back(shape);
    return int32_t(m_Shapes.size() - 1);
}

// Removes by moving the last shape into the gap, so the array stays dense but its order changes.
// With shapes A, B and C, removing index 0 leaves C, B and tells C's owner that its index is now
// 0.
void NavMeshCarving::RemoveShape(int32_t& index)
{
    // An index that is out of range is only reset to -1, so removing twice does nothing the second
    // time.
    if (index < 0 || size_t(index) >= m_Shapes.size())
    {
        index = -1;
        return;
    }
    // Has to run before the last shape overwrites this entry, or the tiles under the removed box
    // would never be restored.
    if (m_Shapes[size_t(index)].hasBounds)
        m_DirtyBounds.push_back(m_Shapes[size_t(index)].bounds);
    m_Shapes[size_t(index)] = m_Shapes.back();
    m_Shapes.pop_back();
    // When the removed shape was the last one, index now equals the size and there is no moved
    // owner to tell.
    if (size_t(index) < m_Shapes.size() && m_Shapes[size_t(index)].owner)
        m_Shapes[size_t(index)].owner->SetCarveShapeIndex(index);
    index = -1;
}

bool NavMeshCarving::BoxesOverlap(const CarveBox& a, const CarveBox& b)
{
    // Compares the distance of the centres with the sum of the half sizes. For 0..2 and 2..4 both
    // are 2, so the boxes only touch and the result is false.
    for (int axis = 0; axis < 3; ++axis)
    {
        const float distance = std::fabs((a.min[axis] + a.max[axis]) - (b.min[axis] + b.max[axis])) * 0.5f;
        const float halves = ((a.max[axis] - a.min[axis]) + (b.max[axis] - b.min[axis])) * 0.5f;
        // Written as a negation so that a bound that is not a number ends in no overlap.
        if (!(distance < halves))
            return false;
    }
    return true;
}

// Gives a cutting order that does not depend on the array order, which RemoveShape disturbs. Size
// is judged by the half extents alone, without the matrix's scale. Shapes equal in everything
// compare false both ways, and the stable sort then leaves them in array order.
bool NavMeshCarving::ShapeComesFirst(const CarveShape& a, const CarveShape& b)
{
    const Vector3f ta = a.matrix.GetPosition(), tb = b.matrix.GetPosition();
    if (ta.x != tb.x)
        return ta.x < tb.x;
    if (ta.z != tb.z)
        return ta.z < tb.z;
    if (ta.y != tb.y)
        return ta.y < tb.y;
    return Dot(a.halfExtents, a.halfExtents) > Dot(b.halfExtents, b.halfExtents);
}

bool NavMeshCarving::Update()
{
    NavMeshSettings* settings = GetNavMeshSettings();
    NavMesh* asset = settings ? settings->GetNavMesh() : nullptr;
    if (!asset)
        return false;
    bool refreshed = false;
    for (CarveShape& shape : m_Shapes)
    {
        if (!shape.owner || !shape.owner->NeedsCarveUpdate())
            continue;
        // The old box is saved before the capture overwrites it, so tiles the shape has left are
        // restored. The new place needs no dirty box, since CarveTiles tests the shape itself.
        if (shape.hasBounds)
            m_DirtyBounds.push_back(shape.bounds);
        shape.owner->CaptureCarveShape(shape.matrix, shape.halfExtents);
        shape.bounds = BoundsOf(shape.matrix, shape.halfExtents);
        shape.hasBounds = true;
        refreshed = true;
    }
    // A removed shape leaves only a dirty box behind, so either condition alone is enough to go
    // on.
    if (!refreshed && m_DirtyBounds.empty())
        return false;
    dtNavMesh* mesh = asset->GetRuntimeNavMesh();
    const std::vector<uint8_t>& set = asset->GetMeshData();
    // The dirty boxes stay in the list here, because only CarveTiles empties it.
    if (!mesh)
        return false;
    return CarveTiles(*mesh, set.data(), set.size());
}

bool NavMeshCarving::CarveTiles(dtNavMesh& mesh, const uint8_t* set, size_t setSize)
{
    bool changed = false;
    std::vector<const CarveShape*> overlapping;
    // Restoring a tile takes it out and puts it back, so the count is read once.
    const int32_t tileCount = std::min(mesh.tileCount(), mesh.slotCount());
    for (int32_t j = 0; j < tileCount; ++j)
    {
        const dtMeshTile* tile = mesh.slotAtIndex(j);
        // A slot without a header holds no tile.
        if (!tile->tileHeader)
            continue;
        const CarveBox box = GrownTileBox(*tile->tileHeader);
        overlapping.clear();
        for (const CarveShape& shape : m_Shapes)
            if (shape.hasBounds && BoxesOverlap(shape.bounds, box))
                overlapping.push_back(&shape);
        // A tile under any current shape is restored and cut again on each call, even when none of
        // its shapes moved. The dirty boxes add the tiles that shapes have left.
        bool dirty = !overlapping.empty();
        for (size_t i = 0; i < m_DirtyBounds.size() && !dirty; ++i)
            dirty = BoxesOverlap(m_DirtyBounds[i], box);
        if (!dirty)
            continue;
        // The cut must start from the baked polygons. Cutting the already carved tile would split
        // its pieces further and keep the holes of shapes that moved away.
        mesh.reloadTileFromSet(set, setSize, j);
        // Set for the restore alone, whatever CarveTile returns: the old tile has been replaced
        // either way, and the caller has to renew what depended on it.
        changed = true;
        if (overlapping.empty())
            continue;
        // The pointers lead into m_Shapes, which must not grow or shrink during this loop.
        std::stable_sort(overlapping.begin(), overlapping.end(),
                         [](const CarveShape* a, const CarveShape* b) { return ShapeComesFirst(*a, *b); });
        // The slot is read again because the reload replaced the tile found at the top of the
        // loop.
        CarveTile(mesh.slotAtIndex(j), mesh, overlapping.data(), overlapping.size(), set, setSize);
    }
    m_DirtyBounds.clear();
    return changed;
}

void NavMeshCarving::BuildHull(const CarveShape& shape, const float* center, float agentHeight,
                               float agentRadius, CarveHull& hull)
{
    // Cleared first, so the early return for a degenerate axis leaves an empty hull, which
    // CarveTile drops.
    hull.planes.clear();
    const Vector3f c(center[0], center[1], center[2]);
    const Vector3f axes[3] = {shape.matrix.GetAxisX(), shape.matrix.GetAxisY(), shape.matrix.GetAxisZ()};
    for (const Vector3f& axis : axes)
        if (Dot(axis, axis) < kDegenerateAxis)
            return;
    const float half[3] = {shape.halfExtents.x, shape.halfExtents.y, shape.halfExtents.z};
    // Working relative to the tile centre keeps the numbers small, which preserves float precision
    // far from the origin. CarveTile subtracts the same centre from the vertices, and the two must
    // agree.
    const Vector3f t = shape.matrix.GetPosition() - c;
    Vector3f units[3];
    for (int k = 0; k < 3; ++k)
    {
        const float length = Magnitude(axes[k]);
        units[k] = axes[k] / length;
        // The matrix axes carry the scale, so the half extent is multiplied by the axis length:
        // 0.5 on an axis of length 4 gives 2.
        const float e = half[k] * length;
        AddPlane(hull, -units[k], t, e, agentHeight, agentRadius);
        AddPlane(hull, units[k], t, e, agentHeight, agentRadius);
    }
    const Vector3f boundsCentre((shape.bounds.min[0] + shape.bounds.max[0]) * 0.5f,
                                (shape.bounds.min[1] + shape.bounds.max[1]) * 0.5f,
                                (shape.bounds.min[2] + shape.bounds.max[2]) * 0.5f);
    // Growing a turned box along its own normals alone leaves sharp corners that reach too far,
    // and planes along the world axes trim them. For half extents 1, a 45 degree turn about y and
    // radius 0.5, the side planes meet at x = 2.414, while the world plane stands at 1.414 + 0.5 =
    // 1.914. The y axis is aligned there, so x and z add four planes to the six of the box.
    for (int w = 0; w < 3; ++w)
    {
        Vector3f world(0.0f, 0.0f, 0.0f);
        world[w] = 1.0f;
        bool aligned = false;
        for (const Vector3f& u : units)
            aligned = aligned || std::fabs(Dot(u, world)) > kAxisAlignedCosine;
        if (aligned)
            continue;
        const float e = (shape.bounds.max[w] - shape.bounds.min[w]) * 0.5f;
        AddPlane(hull, -world, boundsCentre - c, e, agentHeight, agentRadius);
        AddPlane(hull, world, boundsCentre - c, e, agentHeight, agentRadius);
    }
}

bool NavMeshCarving::CarveTile(const dtMeshTile* tile, dtNavMesh& mesh, const CarveShape* const* shapes,
                               size_t shapeCount, const uint8_t* set, size_t setSize)
{
    if (shapeCount == 0 || !tile || !tile->tileHeader)
        return false;
    // This reference and the tile pointer are only used up to eraseTile.
    const NavTileHeader& h = *tile->tileHeader;
    const float center[3] = {(h.boundsMin[0] + h.boundsMax[0]) * 0.5f,
                             (h.boundsMin[1] + h.boundsMax[1]) * 0.5f,
                             (h.boundsMin[2] + h.boundsMax[2]) * 0.5f};
    std::vector<CarveHull> hulls;
    hulls.reserve(shapeCount);
    for (size_t i = 0; i < shapeCount; ++i)
    {
        CarveHull hull;
        BuildHull(*shapes[i], center, h.agentHeight, h.agentRadius, hull);
        if (!hull.planes.empty())
            hulls.push_back(hull);
    }
    // With only degenerate shapes the tile stays as it was restored.
    if (hulls.empty())
        return false;

    DynamicPolyMesh polyMesh;
    if (!polyMesh.Reserve(size_t(h.offMeshFirstPoly), size_t(h.vertexCount)))
        return false;
    // Every vertex goes in, in tile order, because AddPolygon is given the tile's own vertex
    // indices.
    for (int32_t v = 0; v < h.vertexCount; ++v)
    {
        const float* p = tile->vertices + size_t(v) * 3;
        if (!polyMesh.AddSnappedVertex(Vector3f(p[0] - center[0], p[1] - center[1], p[2] - center[2])))
            return false;
    }
    for (int32_t i = 0; i < h.offMeshFirstPoly; ++i)
    {
        const NavPolygon& poly = tile->polygons[i];
        if (poly.GetType() != kNavPolyGround)
            continue;
        // The polygon's index travels with its pieces, and BuildTileBlock uses it to find their
        // area and detail data again.
        if (!polyMesh.AddPolygon(poly.vertexIndices, poly.vertexCount, uint32_t(i)))
            return false;
    }
    if (!polyMesh.ClipPolygons(hulls.data(), hulls.size()))
        return false;
    polyMesh.Finalize();

    int32_t size = 0;
    // The block is built while the old tile is still in the mesh: it reads from that tile, and a
    // failure here leaves the tile in place. With 10 polygon bits the limit passed is 1024.
    uint8_t* block = BuildTileBlock(polyMesh, *tile, center, int64_t(1) << mesh.polyIndexBits(), size);
    if (!block)
        return false;
    // The reference and the slot must be read before eraseTile, while the tile still has them.
    const NavPolyRef ref = mesh.tileRefOf(tile);
    const int32_t slot = mesh.slotIndexOf(tile);
    mesh.eraseTile(ref, nullptr, nullptr);
    // The mesh takes over the block only when the insertion succeeds, so the failure branch has to
    // free it.
    if (NavStatusFailed(mesh.insertTile(block, size, kNavTileOwnsData, ref, nullptr)))
    {
        VANTU_FREE(kMemNavigation, block);
        // A hole would drop every agent standing on the tile: the baked tile goes back instead.
        mesh.reloadTileFromSet(set, setSize, slot);
        return false;
    }
    return true;
}

// Works in two passes: the first counts detail points and triangles to size the block, the second
// fills it. Both must take the same decisions for every polygon, or the second would write past
// its section. The caller owns the returned block until a tile insertion takes it.
uint8_t* NavMeshCarving::BuildTileBlock(const DynamicPolyMesh& m, const dtMeshTile& source, const float* c,
                                        int64_t maxPolygons, int32_t& outSize)
{
    outSize = 0;
    if (!source.tileHeader)
        return nullptr;
    const NavTileHeader& sh = *source.tileHeader;
    const bool heightMesh = IsHeightMeshTile(sh);
    const int64_t V = int64_t(m.GetVertexCount());
    const int64_t P = int64_t(m.GetPolygonCount());
    const int64_t G = sh.offMeshLinkCount;
    // Carving only adds vertices and polygons: past the 16-bit indices, the neighbour codes or the
    // reference's polygon bits the tile would name the wrong vertices and polygons. The vertex
    // table is full at its limit, so a mesh that reached it may have lost a piece.
    if (size_t(V) >= kMaxTileVertices || V + 2 * G > int64_t(kMaxTileVertices) || P + G > kMaxTilePolygons ||
        P + G > maxPolygons)
        return nullptr;

    int64_t E = 0, detailPoints = 0, detailTriangles = 0;
    for (size_t i = 0; i < size_t(P); ++i)
    {
        const DynamicPolyMesh::Polygon& poly = m.GetPolygon(i);
        const uint32_t src = m.GetSourceIndex(i);
        // A piece must come from a ground polygon, since the entries from offMeshFirstPoly on are
        // off-mesh links and the new block gives those no detail mesh.
        if (src >= uint32_t(sh.offMeshFirstPoly))
            return nullptr;
        const DetailSubMesh& sub = source.subMeshes[src];
        E += poly.vertexCount;
        if (heightMesh)
        {
            // A carved piece keeps all the points of its source, even those outside its outline,
            // so the surviving triangles need only a constant shift of their indices.
            detailPoints += sub.pointCount;
            if (!poly.carved)
                detailTriangles += sub.triangleCount;
            else
                for (uint32_t t = 0; t < sub.triangleCount; ++t)
                    detailTriangles +=
                        KeepsHeightTriangle(source.detailTriangles[sub.triangleBase + t],
                                            source.polygons[src].vertexCount, poly.vertexCount);
        }
        else if (poly.carved)
            detailTriangles += int64_t(poly.vertexCount) - 2;
        else
        {
            detailPoints += sub.pointCount;
            detailTriangles += sub.triangleCount;
        }
    }
    // The strides are 12 bytes for a vertex, 36 for a polygon, 12 for a link, 12 for a sub mesh,
    // 12 for a detail point, 8 for a detail triangle and 40 for an off-mesh record. They must
    // match the structures and the pointer steps below. Each off-mesh link adds two vertices, one
    // polygon and four link entries, so 2 of them add 4, 2 and 8.
    const int64_t size = int64_t(sizeof(NavTileHeader)) + 12 * (V + 2 * G) + 36 * (P + G) + 12 * (E + 4 * G) +
                         12 * P + 12 * detailPoints + 8 * detailTriangles + 40 * G;
    if (size > INT32_MAX)
        return nullptr;
    uint8_t* block = static_cast<uint8_t*>(VANTU_MALLOC_ALIGNED(kMemNavigation, size_t(size), 16));
    if (!block)
        return nullptr;
    // Zeroing gives the link section and the unused vertex and neighbour entries of each polygon a
    // defined value.
    std::memset(block, 0, size_t(size));

    uint8_t* p = block + sizeof(NavTileHeader);
    float* vertices = reinterpret_cast<float*>(p);
    p += size_t(V + 2 * G) * 12;
    NavPolygon* polygons = reinterpret_cast<NavPolygon*>(p);
    // Steps over the polygons and the link section together, since no links are written here.
    p += size_t(P + G) * 36 + size_t(E + 4 * G) * 12;
    DetailSubMesh* subMeshes = reinterpret_cast<DetailSubMesh*>(p);
    p += size_t(P) * 12;
    float* points = reinterpret_cast<float*>(p);
    p += size_t(detailPoints) * 12;
    DetailTriangle* triangles = reinterpret_cast<DetailTriangle*>(p);
    p += size_t(detailTriangles) * 8;
    TileOffMeshLink* links = reinterpret_cast<TileOffMeshLink*>(p);

    for (size_t v = 0; v < size_t(V); ++v)
    {
        const Vector3f& q = m.GetVertex(v);
        // Adds back the centre that CarveTile subtracted, so the tile holds world positions again.
        vertices[v * 3 + 0] = q.x + c[0];
        vertices[v * 3 + 1] = q.y + c[1];
        vertices[v * 3 + 2] = q.z + c[2];
    }
    // Each link's end points through its own polygon's indices: the baked tile need not keep
    // them last.
    for (int64_t i = 0; i < G; ++i)
    {
        const NavPolygon& link = source.polygons[sh.offMeshFirstPoly + i];
        for (int end = 0; end < 2; ++end)
            std::memcpy(vertices + size_t(V + 2 * i + end) * 3,
                        source.vertices + size_t(link.vertexIndices[end]) * 3, 12);
    }

    for (size_t i = 0; i < size_t(P); ++i)
    {
        const DynamicPolyMesh::Polygon& poly = m.GetPolygon(i);
        const uint8_t area = source.polygons[m.GetSourceIndex(i)].GetArea();
        NavPolygon& out = polygons[i];
        out.linkHead = kNavNoLink;
        out.vertexCount = uint8_t(poly.vertexCount);
        out.areaAndType = area;
        // Area 3 gives the flag 8. The test keeps the shift below 32, beyond which it would be
        // undefined.
        out.polyFlags = area < 32 ? 1u << area : 0u;
        for (uint32_t e = 0; e < poly.vertexCount; ++e)
        {
            out.vertexIndices[e] = poly.vertices[e];
            out.neighbours[e] = poly.neighbours[e];
        }
        // A second loop, because BorderCode also needs the edge's next vertex index, which the
        // first loop has to have written. Only edges without a neighbour are tested, so
        // connections inside the tile are kept, and an edge made by a cut stays 0 unless it lies
        // on the tile's side.
        for (uint32_t e = 0; e < poly.vertexCount; ++e)
            if (out.neighbours[e] == 0)
                out.neighbours[e] =
                    BorderCode(vertices + size_t(out.vertexIndices[e]) * 3,
                               vertices + size_t(out.vertexIndices[(e + 1) % poly.vertexCount]) * 3, sh);
    }
    for (int64_t i = 0; i < G; ++i)
    {
        NavPolygon& out = polygons[P + i];
        out = source.polygons[sh.offMeshFirstPoly + i];
        // The copied head belongs to the old tile's link list and must not be carried over.
        out.linkHead = kNavNoLink;
        // Matches the places the end points were copied to above: with V = 100, link 1 uses
        // vertices 102 and 103.
        out.vertexIndices[0] = uint16_t(V + 2 * i);
        out.vertexIndices[1] = uint16_t(V + 2 * i + 1);
    }

    uint32_t pointCount = 0, triangleCount = 0;
    for (size_t i = 0; i < size_t(P); ++i)
    {
        const DynamicPolyMesh::Polygon& poly = m.GetPolygon(i);
        const uint32_t src = m.GetSourceIndex(i);
        const DetailSubMesh& sub = source.subMeshes[src];
        const uint32_t sourceVertexCount = source.polygons[src].vertexCount;
        DetailSubMesh& out = subMeshes[i];
        out.pointBase = pointCount;
        out.triangleBase = triangleCount;
        if (!heightMesh && poly.carved)
        {
            out.pointBase = 0;
            const uint32_t n = poly.vertexCount;
            // Covers the piece with a fan around corner 0, which works because the piece is
            // convex. Five corners give the triangles 0-1-2, 0-2-3 and 0-3-4.
            for (uint32_t j = 0; j + 2 < n; ++j)
            {
                DetailTriangle& tri = triangles[triangleCount++];
                tri.vertices[0] = 0;
                tri.vertices[1] = uint16_t(j + 1);
                tri.vertices[2] = uint16_t(j + 2);
                // Two bits per triangle edge mark those on the polygon's outline. The middle edge
                // is on it in each triangle, the first edge only in the first and the last edge
                // only in the last. Five corners give 5, 4 and 20, and a single triangle gives 21.
                tri.edgeFlags = uint16_t((j == 0 ? 1 : 0) + 4 + (j + 3 == n ? 16 : 0));
            }
            out.pointCount = 0;
            out.triangleCount = uint16_t(n - 2);
            continue;
        }
        std::memcpy(points + size_t(pointCount) * 3, source.detailPoints + size_t(sub.pointBase) * 3,
                    size_t(sub.pointCount) * 12);
        pointCount += sub.pointCount;
        out.pointCount = sub.pointCount;
        const uint32_t first = triangleCount;
        for (uint32_t t = 0; t < sub.triangleCount; ++t)
        {
            const DetailTriangle& tri = source.detailTriangles[sub.triangleBase + t];
            if (!heightMesh || !poly.carved)
            {
                DetailTriangle& copy = triangles[triangleCount++];
                copy = tri;
                if (heightMesh)
                    copy.edgeFlags = 0;
                continue;
            }
            // The same test as in the counting pass, so the triangles written match the space
            // reserved.
            if (!KeepsHeightTriangle(tri, sourceVertexCount, poly.vertexCount))
                continue;
            DetailTriangle& shifted = triangles[triangleCount++];
            // Detail points are numbered after the corners, so the indices shift by the change in
            // corner count: 5 becomes 7 when 4 corners turn into 6.
            for (int k = 0; k < 3; ++k)
                shifted.vertices[k] = uint16_t(tri.vertices[k] - sourceVertexCount + poly.vertexCount);
            shifted.edgeFlags = 0;
        }
        out.triangleCount = uint16_t(triangleCount - first);
    }

    for (int64_t i = 0; i < G; ++i)
    {
        links[i] = source.offMeshRecords[i];
        // The link polygons have moved behind the carved ones, so the record must name the new
        // position.
        links[i].polygonIndex = uint16_t(P + i);
    }

    // Starts from the source header so that the bounds and agent sizes carry over, then replaces
    // the counts that describe the block's sections.
    NavTileHeader header = sh;
    header.polygonCount = int32_t(P + G);
    header.vertexCount = int32_t(V + 2 * G);
    header.linkCapacity = int32_t(E + 4 * G);
    header.subMeshCount = int32_t(P);
    header.detailPointCount = int32_t(pointCount);
    header.detailTriangleCount = int32_t(triangleCount);
    // The block has no section for bounds nodes, so the count copied from the source must be
    // cleared.
    header.boundsNodeCount = 0;
    header.offMeshLinkCount = int32_t(G);
    header.offMeshFirstPoly = int32_t(P);
    std::memcpy(block, &header, sizeof(header));
    outSize = int32_t(size);
    return block;
}
