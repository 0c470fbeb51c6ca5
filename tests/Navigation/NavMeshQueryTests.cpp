/*
 * Runs nearest-polygon, height, portal and path queries on small hand-built meshes and compares
 * the polygons, points and exact status bits that come back. FindPath drives a sliced search from
 * begin through repeated continue calls to finish, while tests that need the state between slices
 * make those calls themselves. The search state lives in the query object of the LoadedMesh, so
 * the calls have to come in that order on the same query. Expected polygons are looked up by
 * position with PolyAt, which keeps the tests independent of how references are numbered.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "NavigationTestSupport.h"

namespace
{
// Returns the path trimmed to the count that finish reports, and passes the finish status out
// through the optional pointer. A search that is already done at begin, such as one with equal
// ends, skips the loop and goes straight to finish.
std::vector<NavPolyRef> FindPath(LoadedMesh& loaded, const float* start, const float* end,
                                 NavStatus* finish = nullptr, int32_t maxPath = 64)
{
    const NavPolyRef a = loaded.PolyAt(start[0], start[1], start[2]);
    const NavPolyRef b = loaded.PolyAt(end[0], end[1], end[2]);
    // One element is allocated even for maxPath 0, so data() points to real storage while the
    // query is still told that it has no room.
    std::vector<NavPolyRef> path(size_t(std::max(maxPath, 1)));
    NavStatus status = loaded.query->beginPathSearch(a, b, start, end, loaded.filter);
    EXPECT_FALSE(NavStatusFailed(status));
    int32_t done = 0;
    // Slices of 2 iterations make a longer search stop and resume several times, so the state kept
    // between slices is exercised too.
    while (NavStatusInProgress(status))
        status = loaded.query->continuePathSearch(2, &done);
    int32_t count = 0;
    status = loaded.query->finishPathSearch(path.data(), &count, maxPath);
    if (finish)
        *finish = status;
    path.resize(size_t(count));
    return path;
}
} // namespace

TEST(NavMeshQuery, NearestPolygonAndClosestPoints)
{
    LoadedMesh loaded(FourSquares());
    // The box spans x 1.5 to 3.5 while the squares end at x = 2, so the nearest point is the
    // centre moved onto that edge.
    const float center[3] = {2.5f, 1.0f, 0.5f}, extents[3] = {1, 2, 1};
    NavPolyRef ref = 0;
    float point[3];
    EXPECT_EQ(loaded.query->findNearestPoly(center, extents, loaded.filter, &ref, point), kNavSuccess);
    EXPECT_EQ(ref, loaded.PolyAt(1.5f, 0, 0.5f));
    EXPECT_FLOAT_EQ(point[0], 2.0f);
    EXPECT_FLOAT_EQ(point[1], 0.0f);
    dtQueryFilter none;
    none.includeMask = 0;
    // Finding nothing is still a success. The zero reference tells the caller, who therefore has
    // to test ref as well as the status.
    EXPECT_EQ(loaded.query->findNearestPoly(center, extents, none, &ref, point), kNavSuccess);
    EXPECT_EQ(ref, 0u);
    EXPECT_EQ(loaded.query->closestPointOnPolygon(0, center, point), kNavFailure | kNavInvalidParam);
    // Box ends near 1e30 lie far outside the range of a 32-bit integer, so the search has to cope
    // with bounds that no tile coordinate can hold. A NaN centre has to match nothing rather than
    // fail.
    const float far[3] = {1e6f, 0, 0}, huge[3] = {1e30f, 1e30f, 1e30f}, nan[3] = {NAN, 0, 0};
    EXPECT_EQ(loaded.query->findNearestPoly(far, huge, loaded.filter, &ref, point), kNavSuccess);
    EXPECT_NE(ref, 0u);
    EXPECT_EQ(loaded.query->findNearestPoly(nan, extents, loaded.filter, &ref, point), kNavSuccess);
    EXPECT_EQ(ref, 0u);
}

TEST(NavMeshQuery, OffMeshLinkHeightWithBothEndsAtThePoint)
{
    NavSourceSet set = Islands();
    // With both ends equal the link has length 0, so there is no direction to interpolate a height
    // along; the answer has to be the end's own height.
    set.tiles[0].offMeshLinks[0].end = set.tiles[0].offMeshLinks[0].start;
    LoadedMesh loaded(set);
    const NavPolyRef link = loaded.mesh->polyRefOfStaticOffMesh(0, 0);
    const dtMeshTile* tile = loaded.mesh->slotAtIndex(0);
    // Polygon 2 is the link, stored after the two island polygons. The vertex array is flat with
    // three floats per vertex, hence the factor 3.
    const float* v = &tile->vertices[tile->polygons[2].vertexIndices[0] * 3];
    float h = -1;
    EXPECT_EQ(loaded.query->polygonHeight(link, v, &h), kNavSuccess);
    EXPECT_EQ(h, v[1]);
}

TEST(NavMeshQuery, Searches)
{
    LoadedMesh loaded(FourTiles());
    const float a[3] = {0.5f, 0, 0.5f}, b[3] = {3.5f, 0, 3.5f};
    NavStatus status;
    std::vector<NavPolyRef> path = FindPath(loaded, a, b, &status);
    EXPECT_EQ(status, kNavSuccess);
    // The squares are 1 unit wide, so going from cell (0, 0) to (3, 3) over shared edges takes 3 +
    // 3 steps: 7 polygons with the start.
    ASSERT_GE(path.size(), 7u);
    EXPECT_EQ(path.front(), loaded.PolyAt(0.5f, 0, 0.5f));
    EXPECT_EQ(path.back(), loaded.PolyAt(3.5f, 0, 3.5f));

    // Equal start and end: the start alone, a plain success whenever it fits; finishing the
    // partial way gives the same. With no room at all it is cut.
    const NavPolyRef start = loaded.PolyAt(0.5f, 0, 0.5f);
    for (int32_t maxPath : {1, 2, 64})
    {
        path = FindPath(loaded, a, a, &status, maxPath);
        EXPECT_EQ(status, kNavSuccess) << maxPath;
        EXPECT_EQ(path, std::vector<NavPolyRef>{start}) << maxPath;
        // Begin reports success at once instead of in progress, so no continue call is needed
        // before the finish.
        ASSERT_EQ(loaded.query->beginPathSearch(start, start, a, a, loaded.filter), kNavSuccess);
        NavPolyRef out[64] = {};
        int32_t count = 0;
        EXPECT_EQ(loaded.query->finishPartialPathSearch(&start, 1, out, &count, maxPath), kNavSuccess)
            << maxPath;
        EXPECT_EQ(count, 1) << maxPath;
        EXPECT_EQ(out[0], start) << maxPath;
    }
    path = FindPath(loaded, a, a, &status, 0);
    EXPECT_EQ(status, kNavSuccess | kNavBufferTooSmall);
    EXPECT_TRUE(path.empty());

    // Exactly maxPath polygons: whole, and the buffer-too-small bit.
    const float c[3] = {3.5f, 0, 0.5f};
    // The row from x = 0.5 to 3.5 has exactly 4 polygons. The status equals that of the cut path
    // with room for 3 below, so a caller has to look at the last polygon to tell a whole path from
    // a cut one.
    path = FindPath(loaded, a, c, &status, 4);
    EXPECT_EQ(status, kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(path.size(), 4u);
    EXPECT_EQ(path.back(), loaded.PolyAt(3.5f, 0, 0.5f));
    path = FindPath(loaded, a, c, &status, 3);
    EXPECT_EQ(status, kNavSuccess | kNavBufferTooSmall);

    // A start polygon that the filter excludes.
    dtQueryFilter none;
    none.includeMask = 0;
    // An excluded polygon gives the bare failure, while a zero reference also sets the
    // invalid-parameter bit, so the two cases can be told apart.
    EXPECT_EQ(
        loaded.query->beginPathSearch(loaded.PolyAt(0.5f, 0, 0.5f), loaded.PolyAt(3.5f, 0, 0.5f), a, c, none),
        kNavFailure);
    EXPECT_EQ(loaded.query->beginPathSearch(0, loaded.PolyAt(3.5f, 0, 0.5f), a, c, loaded.filter),
              kNavFailure | kNavInvalidParam);
}

// Pools of 1 to 3 nodes (one hash bucket) still search: one node holds only the start, so
// the path ends there as a partial one; two reach the start's one neighbour.
TEST(NavMeshQuery, TinyNodePoolsSearch)
{
    const float start[3] = {2.5f, 0, 2.5f}, end[3] = {7.5f, 0, 2.5f};
    for (int32_t nodes : {1, 2, 3})
    {
        LoadedMesh loaded(TwoAreas(), nodes);
        ASSERT_NE(loaded.query, nullptr) << nodes;
        const NavPolyRef a = loaded.PolyAt(2.5f, 0, 2.5f), b = loaded.PolyAt(7.5f, 0, 2.5f);
        NavStatus status = 0;
        const std::vector<NavPolyRef> path = FindPath(loaded, start, end, &status);
        const std::vector<NavPolyRef> expected =
            nodes == 1 ? std::vector<NavPolyRef>{a} : std::vector<NavPolyRef>{a, b};
        EXPECT_EQ(path, expected) << nodes;
        EXPECT_TRUE(NavStatusSucceeded(status)) << nodes;
        // Compared in both directions: the partial bit has to be set with one node and absent as
        // soon as the end is reached.
        EXPECT_EQ((status & kNavPartialResult) != 0, nodes == 1) << nodes;
    }
}

TEST(NavMeshQuery, UnreachableEndGivesAPartialPathToTheNearestNode)
{
    NavSourceSet set = Islands();
    // The link is the only way between the islands, so without it the search can expand nothing
    // but the start polygon.
    set.tiles[0].offMeshLinks.clear();
    LoadedMesh loaded(set);
    const float a[3] = {0.5f, 0, 1}, b[3] = {7, 0, 1};
    NavStatus status;
    const std::vector<NavPolyRef> path = FindPath(loaded, a, b, &status);
    EXPECT_EQ(status, kNavSuccess | kNavPartialResult);
    ASSERT_EQ(path.size(), 1u);
    EXPECT_EQ(path[0], loaded.PolyAt(0.5f, 0, 1));
}

TEST(NavMeshQuery, CostsChooseTheCheaperWay)
{
    // A 3 x 2 strip: the straight middle row costs 5, the way round through the top row 1.
    NavSourceSet set;
    set.tileWidth = set.tileDepth = 3.0f;
    NavSourceTile tile;
    tile.polygons.push_back(Square(0, 0, 1, 1, 0, 0));
    tile.polygons.push_back(Square(1, 0, 2, 1, 0, 5));
    tile.polygons.push_back(Square(2, 0, 3, 1, 0, 0));
    tile.polygons.push_back(Square(0, 1, 1, 2, 0, 0));
    tile.polygons.push_back(Square(1, 1, 2, 2, 0, 0));
    tile.polygons.push_back(Square(2, 1, 3, 2, 0, 0));
    set.tiles.push_back(tile);
    LoadedMesh loaded(set);
    const float a[3] = {0.5f, 0, 0.5f}, b[3] = {2.5f, 0, 0.5f};
    std::vector<NavPolyRef> path = FindPath(loaded, a, b);
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(path[1], loaded.PolyAt(1.5f, 0, 0.5f));
    // With cost multiplying distance, the straight way now costs 0.5 + 3 + 0.5 = 4 instead of 2.
    // The way round, close to the corners (1, 1) and (2, 1), is about 2.41 at its shortest, so
    // five polygons beat three.
    loaded.filter.areaCost[5] = 3.0f;
    path = FindPath(loaded, a, b);
    ASSERT_EQ(path.size(), 5u);
    EXPECT_EQ(path[2], loaded.PolyAt(1.5f, 0, 1.5f));
}

TEST(NavMeshQuery, NodePositionsOnPortals)
{
    // A portal of 0.005: the node sits at its left end.
    NavSourceSet set;
    set.tileWidth = set.tileDepth = 4.0f;
    NavSourceTile tile;
    NavSourcePolygon left;
    // The shared edge runs from z = 0.995 to 1 at x = 1. The slanted edges of both polygons pass z
    // = 0.4975 halfway along, so the lookups at z = 0.5 below land just inside.
    left.vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0.995f}};
    NavSourcePolygon right;
    right.vertices = {{1, 0, 0.995f}, {1, 0, 1}, {2, 0, 1}, {2, 0, 0}};
    tile.polygons = {left, right};
    set.tiles.push_back(tile);
    LoadedMesh loaded(set);
    const NavPolyRef a = loaded.PolyAt(0.5f, 0, 0.5f), b = loaded.PolyAt(1.5f, 0, 0.5f);
    float l[3], r[3];
    ASSERT_EQ(loaded.query->portalPoints(a, b, l, r, nullptr, nullptr), kNavSuccess);
    const float start[3] = {0.5f, 0, 0.5f}, end[3] = {1.9f, 0, 0.1f};
    ASSERT_EQ(loaded.query->beginPathSearch(a, b, start, end, loaded.filter), kNavInProgress);
    int32_t done;
    // One iteration expands the start polygon, which creates the node for b and sets its position;
    // the pool is read before any finish call.
    loaded.query->continuePathSearch(1, &done);
    const SearchNode* node = loaded.query->nodePool().lookupNode(b);
    ASSERT_NE(node, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(node->pos[i], l[i]);

    // A parent at the wide portal's left end: 0.05 of the way along.
    LoadedMesh squares(FourSquares());
    const NavPolyRef p0 = squares.PolyAt(0.5f, 0, 0.5f), p1 = squares.PolyAt(1.5f, 0, 0.5f);
    const NavPolyRef p3 = squares.PolyAt(1.5f, 0, 1.5f);
    ASSERT_EQ(squares.query->portalPoints(p0, p1, l, r, nullptr, nullptr), kNavSuccess);
    const float to[3] = {1.5f, 0, 1.5f};
    // The start position is l itself, so the closest point on the portal would be its very end.
    // The node is held 5% inside instead: this portal is 1 long, so it sits 0.05 from l.
    ASSERT_EQ(squares.query->beginPathSearch(p0, p3, l, to, squares.filter), kNavInProgress);
    squares.query->continuePathSearch(1, &done);
    node = squares.query->nodePool().lookupNode(p1);
    ASSERT_NE(node, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(node->pos[i], l[i] + (r[i] - l[i]) * 0.05f, 1e-6f);
}
