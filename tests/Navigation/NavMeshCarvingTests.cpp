/*
 * Tests the carving of box-shaped holes into a navigation mesh, from the planes of a single hull
 * up to a whole loaded tile. The tile tests run one path: a flat floor of 25 squares is turned
 * into set bytes, loaded, carved in slot 0 with the same bytes passed along, and then read back
 * from that slot. They compare polygons, detail meshes, stored links and references with what was
 * baked. The other tests skip the loader and call the hull, ordering and clipping code directly,
 * checking it against planes and areas worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <vector>

#include "NavigationTestSupport.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Navigation/NavMeshCarving.h"

namespace
{
constexpr float kRadians = 3.14159265f / 180.0f;

// Builds a box the way the carver takes it: the scale lives only in the matrix, so halfExtents
// stays unscaled. A half extent of 1 with a scale of 2 reaches 2 units from the centre. The angles
// are in degrees.
CarveShape Shape(const Vector3f& position, const Vector3f& eulerDegrees, const Vector3f& halfExtents,
                 const Vector3f& scale = Vector3f(1, 1, 1))
{
    CarveShape shape;
    shape.matrix.SetTRS(position, EulerToQuaternion(eulerDegrees * kRadians), scale);
    shape.halfExtents = halfExtents;
    // The bounds come from the finished matrix, so this has to follow SetTRS; hasBounds then marks
    // them as filled in.
    shape.bounds = NavMeshCarving::BoundsOf(shape.matrix, halfExtents);
    shape.hasBounds = true;
    return shape;
}

// A 10 x 10 tile of 2 x 2 squares; the corner square (8, 8)-(10, 10) has a detail surface of
// its own (two triangles of detail points).
NavSourceSet CarvingFloor(bool heightMesh = false, int32_t maxPolys = 1024)
{
    NavSourceSet set;
    set.tileWidth = set.tileDepth = 10.0f;
    set.maxPolys = maxPolys;
    NavSourceTile tile;
    tile.heightMesh = heightMesh;
    for (int z = 0; z < 5; ++z)
        for (int x = 0; x < 5; ++x)
        {
            // Squares are added row by row along x, so square (x, z) has index z * 5 + x and the
            // corner square (4, 4) is number 24, which the tests rely on.
            NavSourcePolygon square = Square(float(x * 2), float(z * 2), float(x * 2 + 2), float(z * 2 + 2));
            if (heightMesh || (x == 4 && z == 4))
            {
                const float x0 = float(x * 2), z0 = float(z * 2);
                // The two triangles split the square along the diagonal from its low corner to its
                // high one. That makes six detail points per square, the count the height mesh
                // test expects.
                square.detailTriangles.push_back({{{x0, 0, z0}, {x0, 0, z0 + 2}, {x0 + 2, 0, z0 + 2}}});
                square.detailTriangles.push_back({{{x0, 0, z0}, {x0 + 2, 0, z0 + 2}, {x0 + 2, 0, z0}}});
            }
            tile.polygons.push_back(square);
        }
    set.tiles.push_back(tile);
    return set;
}

// Carves slot 0 with the shapes in the order given and returns the carver's own verdict. The
// pointers refer into the caller's vector, so they hold just for this call. Tile data read before
// the call should be fetched again after it.
bool Carve(LoadedMesh& loaded, const std::vector<uint8_t>& set, const std::vector<CarveShape>& shapes)
{
    std::vector<const CarveShape*> pointers;
    for (const CarveShape& shape : shapes)
        pointers.push_back(&shape);
    return NavMeshCarving::CarveTile(loaded.mesh->slotAtIndex(0), *loaded.mesh, pointers.data(),
                                     pointers.size(), set.data(), set.size());
}
} // namespace

TEST(NavMeshCarvingTest, HullPlanesOfTurnedBoxes)
{
    const float center[3] = {0, 0, 0};
    // Pins the plane count on both sides of a small-angle limit: a turn of 9 degrees about y still
    // counts as upright with 6 planes, while 11 degrees about a single axis gives 10. A turn about
    // all three axes gives 12.
    struct Case
    {
        Vector3f euler;
        size_t planes;
    } cases[] = {
        {{0, 0, 0}, 6},   {{0, 9, 0}, 6},    {{0, 11, 0}, 10},
        {{11, 0, 0}, 10}, {{0, 0, -11}, 10}, {{30, 40, 20}, 12},
    };
    for (const Case& c : cases)
    {
        CarveHull hull;
        NavMeshCarving::BuildHull(Shape(Vector3f(1, 2, 3), c.euler, Vector3f(1, 1, 1)), center, 2.0f, 0.5f,
                                  hull);
        EXPECT_EQ(hull.planes.size(), c.planes) << c.euler.x << " " << c.euler.y << " " << c.euler.z;
    }

    // An upright box: each side grown by the agent's radius sideways and its height downwards.
    CarveHull hull;
    const float tileCenter[3] = {1, 0, 1};
    NavMeshCarving::BuildHull(
        Shape(Vector3f(3, 1, 4), Vector3f(0, 0, 0), Vector3f(1, 0.5f, 2), Vector3f(2, 1, 1)), tileCenter,
        2.0f, 0.5f, hull);
    ASSERT_EQ(hull.planes.size(), 6u);
    // Planes are relative to the tile centre, and a point is inside where dot(normal, p) +
    // distance is at most 0. In x the box sits at 3 - 1 = 2 with a scaled half extent of 1 * 2 =
    // 2, so with the radius it spans -0.5 to 4.5. In y the height of 2 is added below only, giving
    // -1.5 to 1.5, because an agent standing under the box would hit it.
    const float expected[6][4] = {{-1, 0, 0, 2 - 2 - 0.5f}, {1, 0, 0, -(2 + 2 + 0.5f)},
                                  {0, -1, 0, 1 - 0.5f - 2}, {0, 1, 0, -(1 + 0.5f)},
                                  {0, 0, -1, 3 - 2 - 0.5f}, {0, 0, 1, -(3 + 2 + 0.5f)}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(hull.planes[i].normal.x, expected[i][0], 1e-5f) << i;
        EXPECT_NEAR(hull.planes[i].normal.y, expected[i][1], 1e-5f) << i;
        EXPECT_NEAR(hull.planes[i].normal.z, expected[i][2], 1e-5f) << i;
        EXPECT_NEAR(hull.planes[i].distance, expected[i][3], 1e-5f) << i;
    }

    // A flattened axis carves nothing.
    NavMeshCarving::BuildHull(
        Shape(Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(1, 0, 1)), center, 2.0f, 0.5f,
        hull);
    // The hull still held the six planes of the upright box, so this also shows that BuildHull
    // drops old planes when it has none to give.
    EXPECT_TRUE(hull.planes.empty());
}

TEST(NavMeshCarvingTest, ShapeOrderAndBoxOverlap)
{
    // The first two pairs are asked both ways round, since an order that said yes to both could
    // not be used for sorting. The shape with the smaller x goes first, then the one with the
    // smaller y.
    const CarveShape low = Shape(Vector3f(1, 0, 1), Vector3f(), Vector3f(1, 1, 1));
    const CarveShape high = Shape(Vector3f(1, 3, 1), Vector3f(), Vector3f(1, 1, 1));
    const CarveShape big = Shape(Vector3f(1, 0, 1), Vector3f(), Vector3f(2, 1, 1));
    const CarveShape east = Shape(Vector3f(0, 9, 5), Vector3f(), Vector3f(1, 1, 1));
    EXPECT_TRUE(NavMeshCarving::ShapeComesFirst(low, high));
    EXPECT_FALSE(NavMeshCarving::ShapeComesFirst(high, low));
    EXPECT_TRUE(NavMeshCarving::ShapeComesFirst(big, low)) << "equal places: the larger first";
    EXPECT_FALSE(NavMeshCarving::ShapeComesFirst(low, big));
    EXPECT_TRUE(NavMeshCarving::ShapeComesFirst(east, low)) << "x decides before y";

    const CarveBox a = {{0, 0, 0}, {1, 1, 1}};
    // Shares just the face x = 1 with the first box, and contact without depth is not an overlap.
    // The next box reaches 0.1 into it and is.
    const CarveBox touching = {{1, 0, 0}, {2, 1, 1}};
    const CarveBox inside = {{0.9f, 0.5f, 0.5f}, {2, 2, 2}};
    EXPECT_FALSE(NavMeshCarving::BoxesOverlap(a, touching));
    EXPECT_TRUE(NavMeshCarving::BoxesOverlap(a, inside));
}

TEST(NavMeshCarvingTest, CarvedTileKeepsItsSlotAndGeneration)
{
    const std::vector<uint8_t> set = TileSetBytes(CarvingFloor());
    LoadedMesh loaded(set);
    ASSERT_EQ(loaded.status, kNavSuccess);
    const dtMeshTile* tile = loaded.mesh->slotAtIndex(0);
    const NavPolyRef before = loaded.mesh->tileRefOf(tile);
    // The corner square is far from the box, so its detail mesh must come through the carve
    // unchanged.
    const DetailSubMesh bakedDetail = tile->subMeshes[24];
    // Copied out, because the carve may rewrite the memory these points are read from.
    std::vector<float> bakedPoints(tile->detailPoints + bakedDetail.pointBase * 3,
                                   tile->detailPoints + (bakedDetail.pointBase + bakedDetail.pointCount) * 3);

    // A box in the middle square, grown by the agent radius to (4.2, 4.2)-(5.8, 5.8).
    ASSERT_TRUE(Carve(loaded, set, {Shape(Vector3f(5, 0, 5), Vector3f(), Vector3f(0.3f, 1, 0.3f))}));
    tile = loaded.mesh->slotAtIndex(0);
    // An equal reference means the contents changed without the slot being given a new generation.
    EXPECT_EQ(loaded.mesh->tileRefOf(tile), before);
    const NavTileHeader& h = *tile->tileHeader;
    // Ground polygons come before the off-mesh ones, so this index is also their count. 24 squares
    // stay whole, and anything above that is a piece of the middle one.
    EXPECT_GT(h.offMeshFirstPoly, 24);
    EXPECT_EQ(h.boundsNodeCount, 0);
    EXPECT_EQ(loaded.PolyAt(5, 0, 5), 0u);
    // The hole ends at 5 + 0.3 + 0.5 = 5.8, so 5.7 must find no polygon and 5.9 must find one. On
    // the low side it starts at 4.2, which leaves 4.1 walkable.
    EXPECT_EQ(loaded.PolyAt(5, 0, 5.7f), 0u);
    EXPECT_NE(loaded.PolyAt(5, 0, 5.9f), 0u);
    EXPECT_NE(loaded.PolyAt(4.1f, 0, 5), 0u);

    // Untouched polygons keep their baked detail; carved ones get a plain fan.
    int carved = 0;
    for (int32_t i = 0; i < h.offMeshFirstPoly; ++i)
    {
        const NavPolygon& poly = tile->polygons[i];
        const DetailSubMesh& sub = tile->subMeshes[i];
        // Carving may change the polygon order, so polygons are recognised by their lowest corner
        // instead of their index.
        float lowX = 1e9f, lowZ = 1e9f;
        for (int v = 0; v < poly.vertexCount; ++v)
        {
            lowX = std::min(lowX, tile->vertices[poly.vertexIndices[v] * 3]);
            lowZ = std::min(lowZ, tile->vertices[poly.vertexIndices[v] * 3 + 2]);
        }
        if (lowX == 8 && lowZ == 8 && poly.vertexCount == 4)
        {
            ASSERT_EQ(sub.pointCount, bakedDetail.pointCount);
            EXPECT_EQ(sub.triangleCount, bakedDetail.triangleCount);
            EXPECT_EQ(0, std::memcmp(tile->detailPoints + sub.pointBase * 3, bakedPoints.data(),
                                     bakedPoints.size() * sizeof(float)));
        }
        // Only pieces of the middle square have their lowest corner in the range from 4 up to, but
        // not including, 6. The neighbours starting at 6 are left out by the upper limit.
        if (lowX < 4 || lowX >= 6 || lowZ < 4 || lowZ >= 6)
            continue;
        ++carved;
        EXPECT_EQ(sub.pointCount, 0);
        ASSERT_EQ(sub.triangleCount, poly.vertexCount - 2);
        for (int j = 0; j < sub.triangleCount; ++j)
        {
            const DetailTriangle& tri = tile->detailTriangles[sub.triangleBase + j];
            EXPECT_EQ(tri.vertices[0], 0);
            EXPECT_EQ(tri.vertices[1], j + 1);
            EXPECT_EQ(tri.vertices[2], j + 2);
            // Each edge has two bits, and the low one marks an edge on the polygon's outline. The
            // middle edge of a fan triangle is on the outline in every case, the first edge just
            // in the first triangle and the last edge just in the last. A four-sided piece
            // therefore gives 5 and then 20, and a single triangle gives 21.
            EXPECT_EQ(tri.edgeFlags, (j == 0 ? 1 : 0) + 4 + (j == sub.triangleCount - 1 ? 16 : 0));
        }
    }
    EXPECT_GT(carved, 1);

    // A path still runs past the hole.
    const float from[3] = {1, 0, 5}, to[3] = {9, 0, 5};
    NavPolyRef path[64];
    int32_t count = 0;
    ASSERT_FALSE(NavStatusFailed(loaded.query->beginPathSearch(loaded.PolyAt(1, 0, 5), loaded.PolyAt(9, 0, 5),
                                                               from, to, loaded.filter)));
    int32_t done = 0;
    loaded.query->continuePathSearch(1000, &done);
    EXPECT_TRUE(NavStatusSucceeded(loaded.query->finishPathSearch(path, &count, 64)));
    ASSERT_GT(count, 0);
    // The goal polygon is checked too, so that a path which stops short of it does not pass. The
    // straight line at z = 5 runs through the hole, so the path has to go round.
    EXPECT_EQ(path[count - 1], loaded.PolyAt(9, 0, 5));
}

TEST(NavMeshCarvingTest, StoredLinksKeepTheirEnds)
{
    NavSourceSet source = CarvingFloor();
    for (float z : {1.0f, 9.0f})
    {
        NavSourceOffMeshLink link;
        link.start = {1, 0, z};
        link.end = {9, 0, z};
        // The value repeats z, giving 1 and 9, so a record that ends up with the wrong link is
        // noticed.
        link.userValue = uint32_t(z);
        source.tiles[0].offMeshLinks.push_back(link);
    }
    const std::vector<uint8_t> set = TileSetBytes(source);
    LoadedMesh loaded(set);
    ASSERT_EQ(loaded.status, kNavSuccess);
    ASSERT_TRUE(Carve(loaded, set, {Shape(Vector3f(5, 0, 5), Vector3f(0, 30, 0), Vector3f(0.3f, 1, 0.3f))}));
    const dtMeshTile* tile = loaded.mesh->slotAtIndex(0);
    const NavTileHeader& h = *tile->tileHeader;
    ASSERT_EQ(h.offMeshLinkCount, 2);
    for (int i = 0; i < 2; ++i)
    {
        const float z = i == 0 ? 1.0f : 9.0f;
        // Off-mesh polygons follow the ground polygons, whose number has grown. The links must
        // therefore move up with offMeshFirstPoly, and the polygonIndex in their records must
        // follow.
        const NavPolygon& poly = tile->polygons[h.offMeshFirstPoly + i];
        EXPECT_EQ(poly.GetType(), kNavPolyOffMesh);
        const float* a = tile->vertices + poly.vertexIndices[0] * 3;
        const float* b = tile->vertices + poly.vertexIndices[1] * 3;
        // Compared exactly, since the ends lie away from the hole and should be carried over as
        // they are, not computed anew.
        EXPECT_EQ(a[0], 1.0f);
        EXPECT_EQ(a[2], z);
        EXPECT_EQ(b[0], 9.0f);
        EXPECT_EQ(b[2], z);
        EXPECT_EQ(tile->offMeshRecords[i].polygonIndex, h.offMeshFirstPoly + i);
        EXPECT_EQ(tile->offMeshRecords[i].userValue, uint32_t(z));
        // The link is connected to the ground again.
        const NavPolyRef ref = loaded.mesh->polyRefOfStaticOffMesh(0, i);
        float start[3], end[3];
        EXPECT_TRUE(
            NavStatusSucceeded(loaded.mesh->offMeshEndPoints(loaded.PolyAt(1, 0, z), ref, start, end)));
    }
}

TEST(NavMeshCarvingTest, HeightMeshPiecesKeepOnlyTheirDetailPoints)
{
    const std::vector<uint8_t> set = TileSetBytes(CarvingFloor(true));
    LoadedMesh loaded(set);
    ASSERT_EQ(loaded.status, kNavSuccess);
    ASSERT_TRUE(Carve(loaded, set, {Shape(Vector3f(5, 0, 5), Vector3f(0, 20, 0), Vector3f(0.3f, 1, 0.3f))}));
    const dtMeshTile* tile = loaded.mesh->slotAtIndex(0);
    const NavTileHeader& h = *tile->tileHeader;
    ASSERT_GT(h.offMeshFirstPoly, 24);
    for (int32_t i = 0; i < h.offMeshFirstPoly; ++i)
    {
        const NavPolygon& poly = tile->polygons[i];
        const DetailSubMesh& sub = tile->subMeshes[i];
        // Pieces of the cut square are held to the same count as whole squares: the six points of
        // their two detail triangles.
        EXPECT_EQ(sub.pointCount, 6) << i;
        for (int j = 0; j < sub.triangleCount; ++j)
            for (uint16_t index : tile->detailTriangles[sub.triangleBase + j].vertices)
            {
                // Detail indices below vertexCount mean the polygon's own corners, and those from
                // vertexCount on mean its detail points. A three-sided piece may therefore use 3
                // to 8 and a four-sided one 4 to 9.
                EXPECT_GE(index, poly.vertexCount) << i;
                EXPECT_LT(index, poly.vertexCount + sub.pointCount) << i;
            }
    }
}

TEST(NavMeshCarvingTest, ATileThatWouldOutgrowItsReferencesStaysAsBaked)
{
    // Four polygon bits: the 25 squares fit in 32, the carved pieces do not.
    const std::vector<uint8_t> set = TileSetBytes(CarvingFloor(false, 32));
    LoadedMesh loaded(set);
    ASSERT_EQ(loaded.status, kNavSuccess);
    const dtMeshTile* tile = loaded.mesh->slotAtIndex(0);
    // A full copy of the tile's bytes, so that even a partly written carve would show up in the
    // comparison.
    const std::vector<uint8_t> before(tile->data, tile->data + tile->dataSize);
    std::vector<CarveShape> shapes;
    // One box goes in the middle of each of the first four squares on the diagonal. The other 21
    // squares stay whole, which leaves room for 32 - 21 = 11 pieces, fewer than three for each cut
    // square.
    for (int i = 0; i < 4; ++i)
        shapes.push_back(
            Shape(Vector3f(1.0f + 2 * i, 0, 1.0f + 2 * i), Vector3f(0, 15, 0), Vector3f(0.3f, 1, 0.3f)));
    EXPECT_FALSE(Carve(loaded, set, shapes));
    tile = loaded.mesh->slotAtIndex(0);
    // The refused carve must leave the tile loaded, and this is checked before its data is read.
    ASSERT_NE(tile->tileHeader, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(tile->data, tile->data + tile->dataSize), before);
}

TEST(NavMeshCarvingTest, AHexagonCutByATurnedBoxOfTwelvePlanes)
{
    // A turned box gives twelve planes, and each can add a point to the hexagon's clipped part.
    CarveHull hull;
    const float center[3] = {0, 0, 0};
    NavMeshCarving::BuildHull(
        Shape(Vector3f(0.2f, 0.3f, -0.1f), Vector3f(25, 35, 50), Vector3f(2.03f, 2.05f, 1.12f)), center, 2.0f,
        0.5f, hull);
    ASSERT_EQ(hull.planes.size(), 12u);

    DynamicPolyMesh mesh;
    uint16_t indices[6];
    Vector3f hexagon[6];
    for (int i = 0; i < 6; ++i)
    {
        // Clockwise seen from above: the stored winding.
        const float angle = -float(i) * 3.14159265f / 3.0f;
        hexagon[i] = Vector3f(4.0f * std::cos(angle), 0.0f, 4.0f * std::sin(angle));
        ASSERT_TRUE(mesh.AddSnappedVertex(hexagon[i]));
        indices[i] = uint16_t(i);
    }
    // The test reads the corners in the order they were added, while the polygon is built from
    // indices, so reversing the indices is enough to turn the winding round.
    if (!DynamicPolyMesh::PassesAreaTest(&mesh.GetVertex(0), 6))
        std::reverse(indices, indices + 6);
    ASSERT_TRUE(mesh.AddPolygon(indices, 6, 0));
    ASSERT_TRUE(mesh.ClipPolygons(&hull, 1));
    mesh.Finalize();

    // The slice of the hull at the hexagon's height, clipped from a large square by the same
    // planes, and the pieces' areas: together the hexagon's area.
    std::vector<Vector3f> slice = {{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10}};
    for (const CarvePlane& plane : hull.planes)
    {
        std::vector<Vector3f> next;
        for (size_t i = 0; i < slice.size(); ++i)
        {
            const Vector3f& a = slice[i];
            const Vector3f& b = slice[(i + 1) % slice.size()];
            const float da = Dot(plane.normal, a) + plane.distance,
                        db = Dot(plane.normal, b) + plane.distance;
            if (da <= 0)
                next.push_back(a);
            // Adds the point where the edge crosses the plane. With da = -1 and db = 3 the factor
            // is -1 / -4 = 0.25, a quarter of the way from a to b.
            if ((da < 0) != (db < 0) && da != db)
                next.push_back(a + (b - a) * (da / (da - db)));
        }
        slice = next;
    }
    // Checked before the slice is cut to the hexagon, to be sure this box really asks for more
    // points than the polygon started with.
    ASSERT_GE(slice.size(), 7u) << "more points than the hexagon had";
    // Only the part of the slice over the hexagon is cut out of it.
    for (int e = 0; e < 6; ++e)
    {
        const Vector3f& a = hexagon[e];
        const Vector3f& b = hexagon[(e + 1) % 6];
        // Positive on the centre's side of the edge.
        auto side = [&](const Vector3f& p) { return (b.x - a.x) * (p.z - a.z) - (b.z - a.z) * (p.x - a.x); };
        // Makes the test independent of the winding. For the first edge the centre gives about
        // -13.9, so inner is -1 and inner * side(p) is positive towards the centre.
        const float inner = side(Vector3f(0, 0, 0)) > 0 ? 1.0f : -1.0f;
        std::vector<Vector3f> next;
        for (size_t i = 0; i < slice.size(); ++i)
        {
            const Vector3f& p = slice[i];
            const Vector3f& q = slice[(i + 1) % slice.size()];
            // The sign is turned so that inside is at most 0, as with the hull planes, and the
            // same clipping steps apply.
            const float dp = -inner * side(p), dq = -inner * side(q);
            if (dp <= 0)
                next.push_back(p);
            if ((dp < 0) != (dq < 0) && dp != dq)
                next.push_back(p + (q - p) * (dp / (dp - dq)));
        }
        slice = next;
    }
    auto area = [](const std::vector<Vector3f>& p)
    {
        float twice = 0;
        for (size_t i = 0; i < p.size(); ++i)
            twice += p[i].x * p[(i + 1) % p.size()].z - p[(i + 1) % p.size()].x * p[i].z;
        // The absolute value lets pieces of either winding count as positive area.
        return std::fabs(twice) * 0.5f;
    };
    float pieces = 0;
    for (size_t i = 0; i < mesh.GetPolygonCount(); ++i)
    {
        const DynamicPolyMesh::Polygon& polygon = mesh.GetPolygon(i);
        // However many points the cut adds, the resulting pieces must stay within six corners.
        EXPECT_LE(polygon.vertexCount, 6u);
        std::vector<Vector3f> points;
        for (uint32_t v = 0; v < polygon.vertexCount; ++v)
            points.push_back(mesh.GetVertex(polygon.vertices[v]));
        pieces += area(points);
    }
    const float whole = area(std::vector<Vector3f>(hexagon, hexagon + 6));
    // A lost piece would make the sum too small and overlapping pieces too large. The hexagon
    // measures about 41.57, so 0.1 leaves room for rounding of about a quarter of a percent.
    EXPECT_NEAR(pieces + area(slice), whole, 0.1f);
}
