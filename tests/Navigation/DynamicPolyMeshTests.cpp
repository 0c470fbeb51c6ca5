#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Navigation/DynamicPolyMesh.h"

namespace
{
// The area value of a mesh polygon (twice its x-z area, positive for the stored winding).
float AreaValue(const DynamicPolyMesh& mesh, size_t index)
{
    const DynamicPolyMesh::Polygon& polygon = mesh.GetPolygon(index);
    const Vector3f& p0 = mesh.GetVertex(polygon.vertices[0]);
    float area = 0;
    for (uint32_t j = 2; j < polygon.vertexCount; ++j)
    {
        const Vector3f& a = mesh.GetVertex(polygon.vertices[j - 1]);
        const Vector3f& b = mesh.GetVertex(polygon.vertices[j]);
        area += (a.z - p0.z) * (b.x - p0.x) - (a.x - p0.x) * (b.z - p0.z);
    }
    return area;
}

bool IsConvex(const DynamicPolyMesh& mesh, size_t index)
{
    const DynamicPolyMesh::Polygon& polygon = mesh.GetPolygon(index);
    const uint32_t n = polygon.vertexCount;
    for (uint32_t k = 0; k < n; ++k)
    {
        const Vector3f& p = mesh.GetVertex(polygon.vertices[(k + n - 1) % n]);
        const Vector3f& q = mesh.GetVertex(polygon.vertices[k]);
        const Vector3f& s = mesh.GetVertex(polygon.vertices[(k + 1) % n]);
        if ((q.z - p.z) * (s.x - p.x) - (q.x - p.x) * (s.z - p.z) <= 0)
            return false;
    }
    return true;
}

// A square from (x0, z0) to (x1, z1) in the stored winding.
void AddSquare(DynamicPolyMesh& mesh, float x0, float z0, float x1, float z1, uint32_t source)
{
    const uint16_t first = uint16_t(mesh.GetVertexCount());
    for (const Vector3f& p :
         {Vector3f(x0, 0, z0), Vector3f(x0, 0, z1), Vector3f(x1, 0, z1), Vector3f(x1, 0, z0)})
        ASSERT_TRUE(mesh.AddSnappedVertex(p));
    const uint16_t indices[4] = {first, uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 3)};
    ASSERT_TRUE(mesh.AddPolygon(indices, 4, source));
}

// The box x0 <= x <= x1, z0 <= z <= z1 at every height.
CarveHull Box(float x0, float z0, float x1, float z1)
{
    CarveHull hull;
    hull.planes.push_back({Vector3f(-1, 0, 0), x0});
    hull.planes.push_back({Vector3f(1, 0, 0), -x1});
    hull.planes.push_back({Vector3f(0, 0, -1), z0});
    hull.planes.push_back({Vector3f(0, 0, 1), -z1});
    return hull;
}

float TotalArea(const DynamicPolyMesh& mesh)
{
    float total = 0;
    for (size_t i = 0; i < mesh.GetPolygonCount(); ++i)
        total += AreaValue(mesh, i);
    return total / 2;
}
} // namespace

TEST(DynamicPolyMesh, SnappingToTheGrid)
{
    const struct
    {
        float value, snapped;
    } cases[] = {{0.006f, 0.01f}, {1.234f, 1.23f}, {-0.014f, -0.01f}, {-0.016f, -0.02f}, {0, 0}, {5, 5}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(DynamicPolyMesh::SnapCoordinate(c.value), c.snapped) << c.value;
    DynamicPolyMesh mesh;
    ASSERT_TRUE(mesh.AddSnappedVertex(Vector3f(1.234f, -0.016f, 0.006f)));
    ASSERT_TRUE(mesh.AddSnappedVertex(Vector3f(1.234f, -0.016f, 0.006f)));
    EXPECT_EQ(mesh.GetVertexCount(), 2u) << "snapped vertices are never welded";
    EXPECT_FLOAT_EQ(mesh.GetVertex(0).y, -0.02f);
}

TEST(DynamicPolyMesh, AreaTestAndPolygonsFromPoints)
{
    const Vector3f wound[3] = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0)};
    const Vector3f reversed[3] = {wound[0], wound[2], wound[1]};
    const Vector3f line[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 1), Vector3f(2, 0, 2)};
    // A sliver whose area is tiny against its length.
    const Vector3f sliver[3] = {Vector3f(0, 0, 0), Vector3f(0, 0, 100), Vector3f(0.00001f, 0, 0)};
    EXPECT_TRUE(DynamicPolyMesh::PassesAreaTest(wound, 3));
    EXPECT_FALSE(DynamicPolyMesh::PassesAreaTest(reversed, 3));
    EXPECT_FALSE(DynamicPolyMesh::PassesAreaTest(line, 3));
    EXPECT_FALSE(DynamicPolyMesh::PassesAreaTest(sliver, 3));
    EXPECT_FALSE(DynamicPolyMesh::PassesAreaTest(wound, 2));

    DynamicPolyMesh mesh;
    EXPECT_TRUE(mesh.AddPolygon(wound, 3, 7, 1));
    EXPECT_FALSE(mesh.AddPolygon(reversed, 3, 8, 1));
    const Vector3f seven[7] = {};
    EXPECT_FALSE(mesh.AddPolygon(seven, 7, 9, 1));
    const Vector3f next[3] = {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1)};
    EXPECT_TRUE(mesh.AddPolygon(next, 3, 10, 1));
    EXPECT_EQ(mesh.GetPolygonCount(), 2u);
    EXPECT_EQ(mesh.GetVertexCount(), 4u) << "the shared points are welded";
    EXPECT_EQ(mesh.GetSourceIndex(1), 10u);
    EXPECT_EQ(mesh.GetPolygon(1).carved, 1u);

    const uint16_t past[3] = {0, 1, 9};
    EXPECT_FALSE(mesh.AddPolygon(past, 3, 0)) << "an index past the vertex table";
}

TEST(DynamicPolyMesh, CuttingAHoleOutOfASquare)
{
    DynamicPolyMesh mesh;
    AddSquare(mesh, 0, 0, 10, 10, 42);
    const CarveHull hole = Box(4, 4, 6, 6);
    ASSERT_TRUE(mesh.ClipPolygons(&hole, 1));
    ASSERT_GT(mesh.GetPolygonCount(), 1u);
    EXPECT_LT(mesh.GetPolygonCount(), 8u) << "the eight triangles are merged";
    EXPECT_NEAR(TotalArea(mesh), 96.0f, 1e-3f);
    for (size_t i = 0; i < mesh.GetPolygonCount(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(mesh.GetSourceIndex(i), 42u);
        EXPECT_EQ(mesh.GetPolygon(i).carved, 1u);
        EXPECT_LE(mesh.GetPolygon(i).vertexCount, 6u);
        EXPECT_TRUE(IsConvex(mesh, i));
        // No piece covers the hole: its centroid lies outside.
        const DynamicPolyMesh::Polygon& polygon = mesh.GetPolygon(i);
        float cx = 0, cz = 0;
        for (uint32_t k = 0; k < polygon.vertexCount; ++k)
        {
            cx += mesh.GetVertex(polygon.vertices[k]).x / float(polygon.vertexCount);
            cz += mesh.GetVertex(polygon.vertices[k]).z / float(polygon.vertexCount);
        }
        EXPECT_FALSE(cx > 4 && cx < 6 && cz > 4 && cz < 6);
    }
    // Finalised, the pieces are linked around the hole.
    mesh.Finalize();
    size_t links = 0;
    for (size_t i = 0; i < mesh.GetPolygonCount(); ++i)
        for (uint32_t e = 0; e < mesh.GetPolygon(i).vertexCount; ++e)
            links += mesh.GetPolygon(i).neighbours[e] != 0;
    EXPECT_GE(links, 2 * (mesh.GetPolygonCount() - 1)) << "the pieces form one connected ring";
}

TEST(DynamicPolyMesh, HullsThatMissSwallowOrFollowEachOther)
{
    // A hull that reaches no polygon changes nothing; one that swallows a polygon removes it
    // without pieces, and the later polygons keep their records while moving down.
    DynamicPolyMesh mesh;
    AddSquare(mesh, 0, 0, 1, 1, 0);
    AddSquare(mesh, 5, 5, 6, 6, 1);
    const CarveHull far = Box(20, 20, 30, 30);
    EXPECT_FALSE(mesh.ClipPolygons(&far, 1));
    EXPECT_EQ(mesh.GetPolygonCount(), 2u);
    const CarveHull swallow = Box(-1, -1, 2, 2);
    EXPECT_TRUE(mesh.ClipPolygons(&swallow, 1));
    ASSERT_EQ(mesh.GetPolygonCount(), 1u);
    EXPECT_EQ(mesh.GetSourceIndex(0), 1u);
    EXPECT_EQ(mesh.GetPolygon(0).carved, 0u);

    // The pieces one hull leaves are cut by the next: two overlapping holes leave the square
    // less their union (2 x 2 and 2 x 2 overlapping in 1 x 1: 7).
    DynamicPolyMesh twice;
    AddSquare(twice, 0, 0, 10, 10, 3);
    const CarveHull holes[2] = {Box(2, 2, 4, 4), Box(3, 3, 5, 5)};
    EXPECT_TRUE(twice.ClipPolygons(holes, 2));
    EXPECT_NEAR(TotalArea(twice), 100.0f - 7.0f, 1e-3f);
}

TEST(DynamicPolyMesh, FinalizeDropsDegeneratePolygonsAndLinksSharedEdges)
{
    DynamicPolyMesh mesh;
    // Three squares in a row, then a collinear polygon over existing vertices.
    AddSquare(mesh, 0, 0, 1, 1, 0); // vertices 0..3
    const uint16_t first = uint16_t(mesh.GetVertexCount());
    for (const Vector3f& p : {Vector3f(2, 0, 1), Vector3f(2, 0, 0)})
        ASSERT_TRUE(mesh.AddSnappedVertex(p));
    // The square from x = 1 to 2 shares vertices 3 (1, 0) and 2 (1, 1) with the first.
    const uint16_t second[4] = {3, 2, first, uint16_t(first + 1)};
    ASSERT_TRUE(mesh.AddPolygon(second, 4, 1));
    const uint16_t line[3] = {0, 1, 1};
    ASSERT_TRUE(mesh.AddPolygon(line, 3, 2)) << "index polygons take no area test";
    // A third polygon on the shared edge is not linked across it.
    const uint16_t third[3] = {3, 2, first};
    ASSERT_TRUE(mesh.AddPolygon(third, 3, 3));
    mesh.Finalize();
    ASSERT_EQ(mesh.GetPolygonCount(), 3u) << "the collinear polygon is dropped";
    EXPECT_EQ(mesh.GetSourceIndex(2), 3u);
    // The first square's edge 2 runs (1, 1) -> (1, 0): across it lies the second square.
    EXPECT_EQ(mesh.GetPolygon(0).neighbours[2], 2);
    EXPECT_EQ(mesh.GetPolygon(1).neighbours[0], 1);
    EXPECT_EQ(mesh.GetPolygon(2).neighbours[0], 0) << "the edge's third side";
    // Its second edge, (1, 1) -> (2, 1), is the second square's too.
    EXPECT_EQ(mesh.GetPolygon(2).neighbours[1], 2);
    EXPECT_EQ(mesh.GetPolygon(1).neighbours[1], 3);
    EXPECT_EQ(mesh.GetPolygon(2).neighbours[2], 0);
}

TEST(DynamicPolyMesh, HolesOnTheOutlineLeaveTheRestCoveredOnce)
{
    // A hull reaching past the polygon's side or corner: the pieces cover the square less the
    // overlap once (a clipped vertex on the outline fans only to the edges it sees).
    const struct
    {
        float x0, z0, x1, z1, area;
    } cases[] = {
        {8, 2, 12, 4, 96}, {2, 8, 4, 12, 96}, {-2, 2, 2, 4, 96}, {8, 8, 12, 12, 96}, {-1, -1, 3, 11, 70},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x0 << ", " << c.z0 << " to " << c.x1 << ", " << c.z1);
        DynamicPolyMesh mesh;
        AddSquare(mesh, 0, 0, 10, 10, 0);
        const CarveHull hull = Box(c.x0, c.z0, c.x1, c.z1);
        EXPECT_TRUE(mesh.ClipPolygons(&hull, 1));
        EXPECT_NEAR(TotalArea(mesh), c.area, 1e-3f);
        for (size_t i = 0; i < mesh.GetPolygonCount(); ++i)
            EXPECT_TRUE(IsConvex(mesh, i)) << i;
    }
}
