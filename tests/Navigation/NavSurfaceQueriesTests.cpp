/*
 * Runs the surface queries on small hand-made meshes: straight paths, sliding, ray casts, local
 * polygons and wall segments. Straight paths start from a polygon corridor, which a sliced path
 * search supplies, and turn it into corner points; the other queries start from one polygon and
 * walk outwards. Results go into buffers of the caller with a stated capacity. A buffer that is
 * too small still gives success, with kNavBufferTooSmall added and as many entries as fit.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "NavigationTestSupport.h"

namespace
{
// Runs a whole sliced search: begin, then steps of up to 16 iterations while the status says in
// progress, then finish, which writes the corridor. The query keeps the search state between these
// calls, so their order matters. The result holds at most 64 polygons, from the start's to the
// end's.
std::vector<NavPolyRef> Path(LoadedMesh& loaded, const float* start, const float* end)
{
    NavPolyRef path[64];
    int32_t count = 0, done;
    NavStatus status =
        loaded.query->beginPathSearch(loaded.PolyAt(start[0], start[1], start[2]),
                                      loaded.PolyAt(end[0], end[1], end[2]), start, end, loaded.filter);
    while (NavStatusInProgress(status))
        status = loaded.query->continuePathSearch(16, &done);
    loaded.query->finishPathSearch(path, &count, 64);
    return std::vector<NavPolyRef>(path, path + count);
}
} // namespace

TEST(NavSurface, StraightPaths)
{
    LoadedMesh loaded(FourSquares());
    // Points are packed as x, y, z, so point i begins at points[3 * i]; points[3] is the x of the
    // second one.
    float points[8 * 3];
    uint8_t flags[8];
    NavPolyRef refs[8];
    int32_t count = 0;
    const float a[3] = {0.2f, 0, 0.2f}, b[3] = {0.8f, 0, 0.7f};
    const NavPolyRef single = loaded.PolyAt(0.5f, 0, 0.5f);
    EXPECT_EQ(loaded.query->pullStraightPath(a, b, &single, 1, points, flags, refs, &count, 8), kNavSuccess);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(flags[0], kNavStraightStart);
    EXPECT_EQ(flags[1], kNavStraightEnd);
    EXPECT_EQ(points[3], 0.8f);
    // Even with no room for the start point the call succeeds, with a count of 0.
    EXPECT_EQ(loaded.query->pullStraightPath(a, b, &single, 1, points, flags, refs, &count, 0),
              kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(count, 0);
    const NavPolyRef none = 0;
    // A corridor that begins with the reference 0 is refused outright.
    EXPECT_EQ(loaded.query->pullStraightPath(a, b, &none, 1, points, flags, refs, &count, 8),
              kNavFailure | kNavInvalidParam);

    // The U corridor: round the wall by its two inner corners.
    LoadedMesh corridor(UCorridor());
    const float s[3] = {0.5f, 0, 2.5f}, e[3] = {2.5f, 0, 2.5f};
    const std::vector<NavPolyRef> path = Path(corridor, s, e);
    // Down one arm, across the bottom and up the other: 3 + 1 + 3 polygons.
    ASSERT_EQ(path.size(), 7u);
    EXPECT_EQ(corridor.query->pullStraightPath(s, e, path.data(), int32_t(path.size()), points, flags, refs,
                                               &count, 8),
              kNavSuccess);
    // The start, the inner corners (1, 1) and (2, 1) in x and z, and the end. Plain corners carry
    // no flag.
    ASSERT_EQ(count, 4);
    EXPECT_FLOAT_EQ(points[3], 1.0f);
    EXPECT_FLOAT_EQ(points[5], 1.0f);
    EXPECT_FLOAT_EQ(points[6], 2.0f);
    EXPECT_FLOAT_EQ(points[8], 1.0f);
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(flags[3], kNavStraightEnd);

    // An end within 1/16384 of the last corner takes its place and its end flag.
    const float nearCorner[3] = {1.0f + 1.0f / 32768.0f, 0, 1.0f};
    const std::vector<NavPolyRef> toCorner = Path(corridor, s, nearCorner);
    EXPECT_EQ(corridor.query->pullStraightPath(s, nearCorner, toCorner.data(), int32_t(toCorner.size()),
                                               points, flags, refs, &count, 8),
              kNavSuccess);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(flags[1], kNavStraightEnd);
    EXPECT_EQ(refs[1], 0u);
    EXPECT_EQ(points[3], nearCorner[0]);
}

TEST(NavSurface, StraightPathThroughAnOffMeshLink)
{
    LoadedMesh loaded(Islands());
    const float a[3] = {0.5f, 0, 1}, b[3] = {7.5f, 0, 1};
    const std::vector<NavPolyRef> path = Path(loaded, a, b);
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(path[1], loaded.mesh->polyRefOfStaticOffMesh(0, 0));
    float points[8 * 3];
    uint8_t flags[8];
    NavPolyRef refs[8];
    int32_t count = 0;
    EXPECT_EQ(loaded.query->pullStraightPath(a, b, path.data(), 3, points, flags, refs, &count, 8),
              kNavSuccess);
    ASSERT_EQ(count, 4);
    // The point where the path enters the link is flagged and carries the link's reference. The
    // four points are the start, the link's near end at 1.8, its far end at 6.2, and the end.
    EXPECT_EQ(flags[1], kNavStraightOffMesh);
    EXPECT_EQ(refs[1], path[1]);
    EXPECT_FLOAT_EQ(points[3], 1.8f);
    EXPECT_FLOAT_EQ(points[6], 6.2f);

    // The way back enters the link from its other end.
    const std::vector<NavPolyRef> back = Path(loaded, b, a);
    ASSERT_EQ(back.size(), 3u);
    float start[3], end[3];
    // The polygon one comes from decides which end is the start: coming from the far island, 6.2
    // is first although the link is stored the other way round.
    EXPECT_EQ(loaded.mesh->offMeshEndPoints(back[0], back[1], start, end), kNavSuccess);
    EXPECT_FLOAT_EQ(start[0], 6.2f);
    EXPECT_FLOAT_EQ(end[0], 1.8f);
}

TEST(NavSurface, RuntimeLinkIsEnteredFromBothPolygons)
{
    NavSourceSet set = Islands();
    // Without the stored link the runtime link is the one way across the gap, so both searches
    // have to use it.
    set.tiles[0].offMeshLinks.clear();
    LoadedMesh loaded(set);
    const float a[3] = {1.5f, 0, 1}, b[3] = {6.5f, 0, 1};
    const NavPolyRef link = loaded.mesh->addRuntimeOffMeshLink(a, b, 0, true, 0);
    ASSERT_NE(link, 0u);
    const float s[3] = {0.5f, 0, 1}, e[3] = {7.5f, 0, 1};
    std::vector<NavPolyRef> path = Path(loaded, s, e);
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(path[1], link);
    path = Path(loaded, e, s);
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(path[1], link);
    float points[8 * 3];
    uint8_t flags[8];
    int32_t count;
    // The path runs from e to s here, so the link is entered at its end b, x = 6.5. The array of
    // references may be null.
    EXPECT_EQ(loaded.query->pullStraightPath(e, s, path.data(), 3, points, flags, nullptr, &count, 8),
              kNavSuccess);
    ASSERT_EQ(count, 4);
    EXPECT_FLOAT_EQ(points[3], 6.5f);
}

TEST(NavSurface, SlideAlongSurface)
{
    LoadedMesh loaded(UCorridor());
    const NavPolyRef start = loaded.PolyAt(0.5f, 0, 2.5f);
    float pos[3];
    NavPolyRef visited[16];
    int32_t count;
    const float s[3] = {0.5f, 0, 2.5f}, inside[3] = {0.7f, 0, 2.2f};
    EXPECT_EQ(loaded.query->slideAlongSurface(start, s, inside, loaded.filter, pos, visited, &count, 16),
              kNavSuccess);
    EXPECT_EQ(count, 1);
    // The list of visited polygons includes the start, so a move within it counts 1.
    EXPECT_EQ(visited[0], start);
    EXPECT_FLOAT_EQ(pos[0], 0.7f);
    EXPECT_FLOAT_EQ(pos[2], 2.2f);

    // Into the wall: stopped at its edge.
    const float wall[3] = {1.5f, 0, 2.5f};
    // The target at x = 1.5 is beyond the edge at x = 1. The move ends on that edge, at the point
    // nearest to the target.
    EXPECT_EQ(loaded.query->slideAlongSurface(start, s, wall, loaded.filter, pos, visited, &count, 16),
              kNavSuccess);
    EXPECT_FLOAT_EQ(pos[0], 1.0f);
    EXPECT_FLOAT_EQ(pos[2], 2.5f);
    // Down the arm into the next polygon.
    const float down[3] = {0.5f, 0, 1.5f};
    // The move passes through two polygons and the list has room for one, so it is cut short and
    // flagged.
    EXPECT_EQ(loaded.query->slideAlongSurface(start, s, down, loaded.filter, pos, visited, &count, 1),
              kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(loaded.query->slideAlongSurface(0, s, down, loaded.filter, pos, visited, &count, 1),
              kNavFailure | kNavInvalidParam);
}

TEST(NavSurface, RayCasts)
{
    LoadedMesh loaded(UCorridor());
    const NavPolyRef start = loaded.PolyAt(0.5f, 0, 2.5f);
    float t, hit[3], normal[3];
    NavPolyRef path[8];
    int32_t count;
    const float s[3] = {0.5f, 0, 2.5f}, inside[3] = {0.6f, 0, 2.4f};
    EXPECT_EQ(loaded.query->castRayOnMesh(start, s, inside, loaded.filter, &t, hit, normal, path, &count, 8),
              kNavSuccess);
    // FLT_MAX means that the ray reached its end without meeting a wall; a hit gives a fraction of
    // the segment.
    EXPECT_EQ(t, FLT_MAX);
    EXPECT_EQ(count, 1);

    const float across[3] = {2.5f, 0, 2.5f};
    EXPECT_EQ(loaded.query->castRayOnMesh(start, s, across, loaded.filter, &t, hit, normal, path, &count, 8),
              kNavSuccess);
    // The ray is 2 long and the wall 0.5 away: 0.5 / 2 = 0.25, and 0.5 + 0.25 * 2 puts the hit at
    // x = 1.
    EXPECT_FLOAT_EQ(t, 0.25f);
    EXPECT_FLOAT_EQ(hit[0], 1.0f);
    // Only the axis of the normal is checked here, not which way it points.
    EXPECT_FLOAT_EQ(std::fabs(normal[0]), 1.0f);

    // A segment that stops short of its polygon fails the clip before any exit edge: it counts as
    // ending inside, not as a cast that never started.
    const float before[3] = {-1.5f, 0, 2.5f}, shortOf[3] = {-0.5f, 0, 2.5f};
    EXPECT_EQ(
        loaded.query->castRayOnMesh(start, before, shortOf, loaded.filter, &t, hit, normal, path, &count, 8),
        kNavSuccess);
    EXPECT_EQ(t, FLT_MAX);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(path[0], start);

    const float down[3] = {0.5f, 0, 0.2f};
    // The ray crosses three polygons and the list holds two. The full list does not count as a
    // hit, so t stays FLT_MAX.
    EXPECT_EQ(loaded.query->castRayOnMesh(start, s, down, loaded.filter, &t, hit, normal, path, &count, 2),
              kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(t, FLT_MAX);
    EXPECT_EQ(count, 2);

    LoadedMesh areas(TwoAreas());
    areas.filter.areaCost[1] = 1;
    areas.filter.areaCost[3] = 3;
    const float a[3] = {2.5f, 0, 2.5f}, b[3] = {7.5f, 0, 2.5f}, from[3] = {0, 0, 2.5f}, to[3] = {10, 0, 2.5f};
    uint32_t mask = 0;
    float cost = 0, height = -1;
    (void)a;
    (void)b;
    EXPECT_EQ(areas.query->castRayWithCost(areas.PolyAt(1, 0, 2.5f), from, to, areas.filter, &t, normal,
                                           &mask, &cost, &height),
              kNavSuccess);
    EXPECT_FLOAT_EQ(t, 1.0f);
    // Ten units across two areas: 5 * 1 + 5 * 3 = 20.
    EXPECT_FLOAT_EQ(cost, 20.0f);
    EXPECT_EQ(mask, 1u << 3);
    EXPECT_FLOAT_EQ(height, 0.0f);

    const float out[3] = {2.5f, 0, 9.0f};
    EXPECT_EQ(areas.query->castRayWithCost(areas.PolyAt(1, 0, 2.5f), a, out, areas.filter, &t, normal, &mask,
                                           &cost, nullptr),
              kNavSuccess);
    // The ray runs 6.5 along z and meets the edge at z = 5, 2.5 from its start. The mask still
    // held bit 3 from the cast before, so 0 shows that each cast begins it anew.
    EXPECT_NEAR(t, 2.5f / 6.5f, 1e-5f);
    EXPECT_EQ(mask, 0u);
}

TEST(NavSurface, LocalPolygonsAndWalls)
{
    LoadedMesh loaded(FourSquares());
    const NavPolyRef start = loaded.PolyAt(0.5f, 0, 0.5f);
    NavPolyRef refs[8], parents[8];
    int32_t count;
    const float center[3] = {0.5f, 0, 0.5f};
    // From the centre of a unit square the shared edges are 0.5 away, within 0.6, but the corner
    // shared with the diagonal square is about 0.71 away.
    EXPECT_EQ(loaded.query->gatherLocalPolygons(start, center, 0.6f, loaded.filter, refs, parents, &count, 8),
              kNavSuccess);
    EXPECT_EQ(count, 3); // the two neighbours within reach, not the diagonal square
    EXPECT_EQ(refs[0], start);
    // A parent is the polygon from which an entry was reached; parents and refs run in step.
    EXPECT_EQ(parents[1], start);
    EXPECT_EQ(loaded.query->gatherLocalPolygons(start, center, 5.0f, loaded.filter, refs, parents, &count, 2),
              kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(count, 2);

    NavSourceSet set;
    set.tileWidth = set.tileDepth = 4.0f;
    NavSourceTile tile;
    NavSourcePolygon triangle;
    // The two triangles share the edge from (1, 2) to (2, 1), so this one has two walls and one
    // edge to a neighbour.
    triangle.vertices = {{1, 0, 1}, {1, 0, 2}, {2, 0, 1}};
    NavSourcePolygon neighbour;
    neighbour.vertices = {{1, 0, 2}, {2, 0, 2}, {2, 0, 1}};
    tile.polygons = {triangle, neighbour};
    set.tiles.push_back(tile);
    LoadedMesh triangles(set);
    // Six floats for each segment: its two end points.
    float segments[6 * 8];
    NavPolyRef segmentRefs[8];
    const NavPolyRef tri = triangles.PolyAt(1.2f, 0, 1.2f);
    EXPECT_EQ(triangles.query->wallSegmentsOfPolygon(tri, triangles.filter, segments, nullptr, &count, 8),
              kNavSuccess);
    EXPECT_EQ(count, 2);
    // Passing the array of references changes what is collected: edges that lead to a neighbour
    // are then listed beside the walls, so 3 instead of 2.
    EXPECT_EQ(triangles.query->wallSegmentsOfPolygon(tri, triangles.filter, segments, segmentRefs, &count, 8),
              kNavSuccess);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(triangles.query->wallSegmentsOfPolygon(tri, triangles.filter, segments, nullptr, &count, 1),
              kNavSuccess | kNavBufferTooSmall);

    // Border edges between tiles: the linked part is no wall.
    LoadedMesh tiles(FourTiles());
    EXPECT_EQ(tiles.query->wallSegmentsOfPolygon(tiles.PolyAt(1.5f, 0, 0.5f), tiles.filter, segments, nullptr,
                                                 &count, 8),
              kNavSuccess);
    EXPECT_EQ(count, 1); // only the outer edge at z = 0
}
