/*
 * Builds tiny navigation sources out of axis-aligned squares and turns them into loaded meshes for
 * the tests. The scene builders fill a NavSourceSet by hand, TileSetBytes runs it through
 * WriteNavTileSet, and LoadedMesh loads those bytes and puts a query on top. A LoadedMesh can also
 * start from raw bytes, which skips the writer. PolyAt then turns a point into a polygon
 * reference.
 */
#include "NavigationTestSupport.h"

NavSourcePolygon Square(float x0, float z0, float x1, float z1, float y, uint8_t area)
{
    NavSourcePolygon polygon;
    // The corners keep one winding for every square. Neighbours built from the same whole-number
    // coordinates share the two corners of their common edge exactly.
    polygon.vertices = {{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}};
    polygon.area = area;
    return polygon;
}

NavSourceSet FourSquares()
{
    NavSourceSet set;
    set.tileWidth = set.tileDepth = 2.0f;
    NavSourceTile tile;
    for (int z = 0; z < 2; ++z)
        for (int x = 0; x < 2; ++x)
            tile.polygons.push_back(Square(float(x), float(z), float(x + 1), float(z + 1)));
    set.tiles.push_back(tile);
    return set;
}

NavSourceSet FourTiles()
{
    NavSourceSet set;
    set.tileWidth = set.tileDepth = 2.0f;
    for (int ty = 0; ty < 2; ++ty)
        for (int tx = 0; tx < 2; ++tx)
        {
            NavSourceTile tile;
            tile.x = tx;
            tile.y = ty;
            // True for (0, 0) and (1, 1), which are pushed first and last, so the set mixes tiles
            // with and without a bounds tree.
            tile.boundsTree = (tx == ty);
            // Vertices are in world units, not relative to the tile: tile 1 with cell 1 spans 1 *
            // 2 + 1 = 3 to 4.
            for (int z = 0; z < 2; ++z)
                for (int x = 0; x < 2; ++x)
                    tile.polygons.push_back(Square(float(tx * 2 + x), float(ty * 2 + z),
                                                   float(tx * 2 + x + 1), float(ty * 2 + z + 1)));
            set.tiles.push_back(tile);
        }
    return set;
}

NavSourceSet Bridge()
{
    NavSourceSet set = FourSquares();
    NavSourceTile upper;
    // The cell stays the default one, as in FourSquares, so only the layer tells the two tiles
    // apart.
    upper.layer = 1;
    upper.polygons.push_back(Square(0.0f, 0.8f, 2.0f, 1.2f, 5.0f));
    set.tiles.push_back(upper);
    return set;
}

NavSourceSet UCorridor()
{
    // Cells of a 3 x 3 grid; the middle column's two upper cells are a wall.
    NavSourceSet set;
    set.tileWidth = set.tileDepth = 3.0f;
    NavSourceTile tile;
    tile.polygons.push_back(Square(0, 0, 1, 1));
    tile.polygons.push_back(Square(1, 0, 2, 1));
    tile.polygons.push_back(Square(2, 0, 3, 1));
    tile.polygons.push_back(Square(0, 1, 1, 2));
    tile.polygons.push_back(Square(0, 2, 1, 3));
    tile.polygons.push_back(Square(2, 1, 3, 2));
    tile.polygons.push_back(Square(2, 2, 3, 3));
    set.tiles.push_back(tile);
    return set;
}

NavSourceSet Islands()
{
    NavSourceSet set;
    set.tileWidth = set.tileDepth = 10.0f;
    NavSourceTile tile;
    tile.polygons.push_back(Square(0, 0, 2, 2));
    tile.polygons.push_back(Square(6, 0, 8, 2));
    NavSourceOffMeshLink link;
    // Both ends lie 0.2 inside the facing edges at x = 2 and x = 6, so each stands on its island.
    link.start = {1.8f, 0.0f, 1.0f};
    link.end = {6.2f, 0.0f, 1.0f};
    link.radius = 0.5f;
    link.bidirectional = true;
    link.area = 2;
    link.userValue = 77;
    tile.offMeshLinks.push_back(link);
    set.tiles.push_back(tile);
    return set;
}

NavSourceSet StackedSurfaces()
{
    NavSourceSet set;
    set.tileWidth = set.tileDepth = 1.0f;
    NavSourceTile tile;
    tile.heightMesh = true;
    NavSourcePolygon polygon = Square(0, 0, 1, 1);
    // Both heights go into the same polygon, whose own outline stays at y = 0.
    for (float y : {0.0f, 3.0f})
    {
        polygon.detailTriangles.push_back({{{0, y, 0}, {0, y, 1}, {1, y, 1}}});
        polygon.detailTriangles.push_back({{{0, y, 0}, {1, y, 1}, {1, y, 0}}});
    }
    tile.polygons.push_back(polygon);
    set.tiles.push_back(tile);
    return set;
}

NavSourceSet TwoAreas()
{
    NavSourceSet set;
    set.tileWidth = set.tileDepth = 10.0f;
    NavSourceTile tile;
    tile.polygons.push_back(Square(0, 0, 5, 5, 0.0f, 1));
    tile.polygons.push_back(Square(5, 0, 10, 5, 0.0f, 3));
    set.tiles.push_back(tile);
    return set;
}

std::vector<uint8_t> TileSetBytes(const NavSourceSet& set)
{
    std::vector<uint8_t> bytes;
    std::string error;
    // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function with a
    // result; after a failure the caller still gets whatever bytes were written.
    EXPECT_TRUE(WriteNavTileSet(set, bytes, error)) << error;
    return bytes;
}

LoadedMesh::LoadedMesh(const NavSourceSet& set, int32_t nodes) : LoadedMesh(TileSetBytes(set), nodes) {}

LoadedMesh::LoadedMesh(const std::vector<uint8_t>& bytes, int32_t nodes)
{
    mesh = createNavMesh();
    // The status is kept, not checked, and the query is created whatever it says, so a test that
    // needs a good mesh looks at status first.
    status = mesh->initFromSetData(bytes.data(), bytes.size());
    query = createNavMeshQuery(mesh, nodes);
}

LoadedMesh::~LoadedMesh()
{
    // The query works on the mesh, so it goes first.
    destroyNavMeshQuery(query);
    destroyNavMesh(mesh);
}

NavPolyRef LoadedMesh::PolyAt(float x, float y, float z) const
{
    const float center[3] = {x, y, z};
    // Half sizes: the narrow x and z keep a neighbouring square from answering, and 0.5 in y keeps
    // a point at height 0 from finding the Bridge strip at 5. With no polygon in reach the result
    // is 0.
    const float extents[3] = {0.01f, 0.5f, 0.01f};
    NavPolyRef ref = 0;
    query->findNearestPoly(center, extents, filter, &ref, nullptr);
    return ref;
}
