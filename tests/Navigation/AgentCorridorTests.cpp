/*
 * Checks the pieces an agent steers with (corridor, wall list, path request queue, hash grid)
 * against small meshes and lists whose answers can be worked out by hand. Most tests load a strip
 * of unit squares, where the square under x is number floor(x), so path lengths and wall distances
 * follow from the coordinates. Polygon references are looked up by position with PolyAt instead of
 * being written down as numbers. Within a test the steps build on each other: corridor, queue and
 * grid keep their state from one check to the next, so reordering calls changes the expected
 * values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "NavigationTestSupport.h"
#include "Runtime/Navigation/AgentCorridor.h"
#include "Runtime/Navigation/AgentHashGrid.h"

namespace
{
// A straight strip of unit squares along x.
NavSourceSet Strip(int length)
{
    NavSourceSet set;
    // The tile is as deep as it is long, but only the row z 0 to 1 gets polygons. Strip(6) gives
    // six squares in a 6 x 6 tile, and x = 3.5 lies in the fourth.
    set.tileWidth = set.tileDepth = float(length);
    NavSourceTile tile;
    for (int x = 0; x < length; ++x)
        tile.polygons.push_back(Square(float(x), 0, float(x + 1), 1));
    set.tiles.push_back(tile);
    return set;
}

} // namespace

TEST(AgentCorridor, MergesOnHandMadeLists)
{
    struct Case
    {
        const char* name;
        // All three merges share this signature: path buffer edited in place, its count, its
        // capacity, then the visited list and its count. The return value is the new path count.
        int32_t (*merge)(NavPolyRef*, int32_t, int32_t, const NavPolyRef*, int32_t);
        std::vector<NavPolyRef> path, visited, expected;
        int32_t max;
    };
    // In the first case 3 is the last polygon both lists share, so 1 and 2 are dropped and {3, 4}
    // stays. In the second only 1 is shared, so the visited part after it goes in front, newest
    // first: {9, 1, 2, 3}. The fourth would be {8, 9, 1, 2, 3}, and a capacity of 3 cuts its tail.
    const Case cases[] = {
        {"moved start: walked into the third polygon", mergeMovedStart, {1, 2, 3, 4}, {1, 2, 3}, {3, 4}, 16},
        {"moved start: back out to a new polygon", mergeMovedStart, {1, 2, 3}, {1, 9}, {9, 1, 2, 3}, 16},
        {"moved start: nothing shared", mergeMovedStart, {1, 2, 3}, {7, 8}, {1, 2, 3}, 16},
        {"moved start: cut to the buffer", mergeMovedStart, {1, 2, 3}, {1, 9, 8}, {8, 9, 1}, 3},
        {"moved end: target slid on", mergeMovedEnd, {1, 2, 3}, {3, 4, 5}, {1, 2, 3, 4, 5}, 16},
        {"moved end: target slid back", mergeMovedEnd, {1, 2, 3}, {2, 6}, {1, 2, 6}, 16},
        {"moved end: nothing shared", mergeMovedEnd, {1, 2, 3}, {7}, {1, 2, 3}, 16},
        {"shortcut: ray reaches a later polygon",
         mergeShortcutStart,
         {1, 2, 3, 4, 5},
         {1, 7, 4},
         {1, 7, 4, 5},
         16},
        {"shortcut: common element first", mergeShortcutStart, {1, 2, 3}, {3, 8}, {1, 2, 3}, 16},
    };
    for (const Case& c : cases)
    {
        // The buffer has 16 entries whatever the case's max is, so a path can grow in place and
        // the cut in the capacity case comes from the max argument alone.
        std::vector<NavPolyRef> buffer(16, 0);
        std::copy(c.path.begin(), c.path.end(), buffer.begin());
        const int32_t n = c.merge(buffer.data(), int32_t(c.path.size()), c.max, c.visited.data(),
                                  int32_t(c.visited.size()));
        // Only the first n entries count; what a merge leaves behind them is not compared.
        EXPECT_EQ(std::vector<NavPolyRef>(buffer.begin(), buffer.begin() + n), c.expected) << c.name;
    }
}

TEST(AgentCorridor, MovesAndLinks)
{
    LoadedMesh strip(Strip(6));
    ASSERT_TRUE(NavStatusSucceeded(strip.status));
    AgentCorridor corridor;
    ASSERT_TRUE(corridor.initCorridor(strip.mesh, 32));
    const float start[3] = {0.5f, 0, 0.5f};
    corridor.resetCorridor(strip.PolyAt(0.5f, 0, 0.5f), start);

    // Straight up changes nothing.
    const float above[3] = {0.5f, 1.0f, 0.5f};
    corridor.moveCorridorPosition(above, *strip.query, strip.filter);
    EXPECT_EQ(corridor.position[1], 0.0f);
    EXPECT_EQ(corridor.pathCount, 1);

    // Moving the target along the strip grows the path; moving the position shrinks it.
    const float far[3] = {3.5f, 0, 0.5f};
    corridor.moveCorridorTarget(far, *strip.query, strip.filter);
    // The target moved from the first square to the fourth, so the path holds squares 0 to 3.
    // Walking to x = 2.5 then drops squares 0 and 1 and leaves two.
    EXPECT_EQ(corridor.pathCount, 4);
    EXPECT_EQ(corridor.lastPoly(), strip.PolyAt(3.5f, 0, 0.5f));
    const float walked[3] = {2.5f, 0, 0.5f};
    corridor.moveCorridorPosition(walked, *strip.query, strip.filter);
    EXPECT_EQ(corridor.pathCount, 2);
    EXPECT_EQ(corridor.firstPoly(), strip.PolyAt(2.5f, 0, 0.5f));

    // A link that is not in the path.
    const std::vector<NavPolyRef> before(corridor.path, corridor.path + corridor.pathCount);
    float linkStart[3], linkEnd[3];
    // The first square was dropped by the walk above, so the search for it runs through the whole
    // path and must leave it as it was.
    EXPECT_FALSE(corridor.passOffMeshLink(strip.PolyAt(0.5f, 0, 0.5f), linkStart, linkEnd, *strip.mesh));
    EXPECT_EQ(std::vector<NavPolyRef>(corridor.path, corridor.path + corridor.pathCount), before);
    corridor.releaseCorridor();
}

TEST(AgentCorridor, CornersStopAtAnOffMeshLinkAndItCanBePassed)
{
    LoadedMesh islands(Islands());
    ASSERT_TRUE(NavStatusSucceeded(islands.status));
    const float from[3] = {0.5f, 0, 1.0f}, to[3] = {7.5f, 0, 1.0f};
    const NavPolyRef startRef = islands.PolyAt(0.5f, 0, 1.0f), endRef = islands.PolyAt(7.5f, 0, 1.0f);
    NavPolyRef path[8];
    int32_t count = 0, done = 0;
    islands.query->beginPathSearch(startRef, endRef, from, to, islands.filter);
    islands.query->continuePathSearch(100, &done);
    islands.query->finishPathSearch(path, &count, 8);
    // The three entries are the near island, the link and the far island, which makes path[1] the
    // link used below. This count also stands in for a check of done.
    ASSERT_EQ(count, 3);

    AgentCorridor corridor;
    ASSERT_TRUE(corridor.initCorridor(islands.mesh, 32));
    corridor.resetCorridor(startRef, from);
    corridor.setCorridorPath(to, path, count, false, *islands.query);
    float corners[4 * 3];
    uint8_t flags[4];
    NavPolyRef refs[4];
    int32_t cornerCount = 0;
    corridor.findCornerPoints(*islands.query, corners, flags, refs, &cornerCount, 4);
    // The end position lies beyond the link, yet only the link's entry comes back, because the
    // corners past it can't be walked to directly.
    ASSERT_EQ(cornerCount, 1);
    EXPECT_TRUE(flags[0] & kNavStraightOffMesh);
    EXPECT_EQ(refs[0], path[1]);

    float linkStart[3], linkEnd[3];
    // Passing the link removes the near island and the link from the path and puts the position at
    // the link's far end, x = 6.2, so corridor and agent agree on where the agent lands.
    ASSERT_TRUE(corridor.passOffMeshLink(path[1], linkStart, linkEnd, *islands.mesh));
    EXPECT_NEAR(linkEnd[0], 6.2f, 1e-4f);
    EXPECT_EQ(corridor.pathCount, 1);
    EXPECT_EQ(corridor.firstPoly(), endRef);
    EXPECT_NEAR(corridor.position[0], 6.2f, 1e-4f);
    corridor.releaseCorridor();
}

TEST(LocalWallSet, KeepsTheEightNearest)
{
    LocalWallSet walls;
    // One segment serves every insert, since only the distance decides order and eviction.
    const float points[6] = {0, 0, 0, 1, 0, 0};
    for (int i = 0; i < 8; ++i)
        walls.insertWall(float(i + 1), points);
    // With eight walls held, one farther than the last is ignored. The 2.5 below goes between 2
    // and 3 instead and pushes out the 8.
    walls.insertWall(100.0f, points);
    ASSERT_EQ(walls.segmentCount, 8);
    EXPECT_EQ(walls.segments[7].distSqr, 8.0f);
    walls.insertWall(2.5f, points);
    ASSERT_EQ(walls.segmentCount, 8);
    const float expected[8] = {1, 2, 2.5f, 3, 4, 5, 6, 7};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(walls.segments[i].distSqr, expected[i]) << i;

    // Around the strip's first square: its three open sides, then the two of the next square
    // within reach; the shared edge is no wall.
    LoadedMesh strip(Strip(3));
    const float at[3] = {0.5f, 0, 0.5f};
    // From (0.5, 0.5) the three open sides are 0.5 away, squared 0.25. The next square's sides
    // begin at x = 1, so their nearest points give 0.25 + 0.25 = 0.5, within 0.8 squared = 0.64.
    // The third square's begin at x = 2 and are out of reach.
    walls.refreshWalls(strip.PolyAt(0.5f, 0, 0.5f), at, 0.8f, *strip.query, strip.filter);
    ASSERT_EQ(walls.segmentCount, 5);
    const float distances[5] = {0.25f, 0.25f, 0.25f, 0.5f, 0.5f};
    for (int i = 0; i < walls.segmentCount; ++i)
        EXPECT_NEAR(walls.segments[i].distSqr, distances[i], 1e-5f) << i;
    // A zero reference empties the list, so no walls from the earlier place remain.
    walls.refreshWalls(0, at, 0.8f, *strip.query, strip.filter);
    EXPECT_EQ(walls.segmentCount, 0);
}

TEST(PathRequestQueue, SlotsBudgetsAndKeepAlive)
{
    LoadedMesh strip(Strip(40));
    ASSERT_TRUE(NavStatusSucceeded(strip.status));
    PathRequestQueue queue;
    ASSERT_TRUE(queue.initQueue(strip.mesh, 256, 4096));
    const float from[3] = {0.5f, 0, 0.5f}, to[3] = {39.5f, 0, 0.5f};
    const NavPolyRef a = strip.PolyAt(0.5f, 0, 0.5f), b = strip.PolyAt(39.5f, 0, 0.5f);

    uint32_t handles[8];
    // Eight requests fill every slot; the ninth gets 0, the handle that stands for no request.
    for (uint32_t& handle : handles)
        handle = queue.requestPath(a, b, from, to, strip.filter);
    EXPECT_NE(handles[7], 0u);
    EXPECT_EQ(queue.requestPath(a, b, from, to, strip.filter), 0u);

    // A budget spent mid-search leaves the first slot in progress, and it goes on next time.
    queue.updateQueue(10);
    EXPECT_TRUE(NavStatusInProgress(queue.requestStatus(handles[0])));
    // The budget is shared in slot order: the first search used all of it, so the second has not
    // begun and its status is still 0.
    EXPECT_EQ(queue.requestStatus(handles[1]), 0u);
    queue.invalidateRequestStamp(handles[0]);
    queue.updateQueue(100);
    ASSERT_TRUE(NavStatusSucceeded(queue.requestStatus(handles[0])));
    NavPolyRef path[256];
    int32_t count = 0;
    // Starts at 1 so that the 0 expected below must have been written by takeResult.
    uint32_t stamp = 1;
    EXPECT_TRUE(NavStatusSucceeded(queue.takeResult(handles[0], path, &count, &stamp, nullptr, 256)));
    EXPECT_EQ(count, 40);
    EXPECT_EQ(stamp, 0u) << "invalidated while in progress";
    // Taking a result frees its slot, so the same handle fails the second time.
    EXPECT_TRUE(NavStatusFailed(queue.takeResult(handles[0], path, &count, &stamp, nullptr, 256)));

    // Results nobody takes: freed in the third update after they finished.
    for (int i = 0; i < 20; ++i)
        queue.updateQueue(1000);
    for (int i = 1; i < 8; ++i)
        EXPECT_TRUE(NavStatusFailed(queue.requestStatus(handles[i]))) << i;

    // Start and end are the same polygon, so the first update finishes the search. The next two
    // keep the result and the one after frees it; asking for the status in between does not extend
    // its life.
    const uint32_t one = queue.requestPath(a, a, from, from, strip.filter);
    queue.updateQueue(1000);
    ASSERT_TRUE(NavStatusSucceeded(queue.requestStatus(one)));
    queue.updateQueue(1000);
    queue.updateQueue(1000);
    EXPECT_TRUE(NavStatusSucceeded(queue.requestStatus(one)));
    queue.updateQueue(1000);
    EXPECT_TRUE(NavStatusFailed(queue.requestStatus(one)));
}

TEST(PathRequestQueue, SnapshotsOfTheSearchNodes)
{
    LoadedMesh strip(Strip(10));
    ASSERT_TRUE(NavStatusSucceeded(strip.status));
    PathRequestQueue queue;
    ASSERT_TRUE(queue.initQueue(strip.mesh, 256, 4096));
    const float from[3] = {0.5f, 0, 0.5f}, to[3] = {9.5f, 0, 0.5f};
    const NavPolyRef a = strip.PolyAt(0.5f, 0, 0.5f), b = strip.PolyAt(9.5f, 0, 0.5f);
    const uint32_t plain = queue.requestPath(a, b, from, to, strip.filter);
    const uint32_t captured = queue.requestPath(a, b, from, to, strip.filter, true);
    queue.updateQueue(1000);
    NavPolyRef path[256];
    int32_t count = 0;
    uint32_t stamp = 0;
    PathSearchSnapshotHolder holder;
    // Both takes use the same holder, with the plain request first, so the null check is made
    // before a snapshot has been put there.
    EXPECT_TRUE(NavStatusSucceeded(queue.takeResult(plain, path, &count, &stamp, &holder, 256)));
    EXPECT_EQ(holder.snapshot, nullptr) << "not asked for";
    EXPECT_TRUE(NavStatusSucceeded(queue.takeResult(captured, path, &count, &stamp, &holder, 256)));
    ASSERT_NE(holder.snapshot, nullptr);
    const PathSearchSnapshot& snapshot = *holder.snapshot;
    EXPECT_EQ(snapshot.startRef, a);
    EXPECT_EQ(snapshot.endRef, b);
    EXPECT_EQ(snapshot.endPos[0], 9.5f);
    EXPECT_EQ(snapshot.agentIndex, -1);
    ASSERT_GE(snapshot.nodeCount, 10) << "every polygon of the strip was entered";
    // One root; every other node's parents lead to it without a cycle.
    int roots = 0;
    for (int32_t i = 0; i < snapshot.nodeCount; ++i)
    {
        roots += snapshot.parentIndices[i] == -1;
        int32_t at = i, steps = 0;
        // A parent of -1 marks the root. The step bound ends the walk if the parents form a cycle:
        // with 10 nodes a sound chain takes at most 9 steps, while a cycle leaves steps at 11 and
        // fails the check below.
        while (snapshot.parentIndices[at] != -1 && steps++ < snapshot.nodeCount)
        {
            ASSERT_LT(snapshot.parentIndices[at], snapshot.nodeCount);
            at = snapshot.parentIndices[at];
        }
        EXPECT_LE(steps, snapshot.nodeCount);
        EXPECT_GE(snapshot.nodePositions[i * 3], 0.0f);
        EXPECT_LE(snapshot.nodePositions[i * 3], 10.0f);
    }
    EXPECT_EQ(roots, 1);

    PathSearchSnapshotHolder copy;
    setSnapshotAgent(holder, 3);
    copySnapshot(copy, holder);
    ASSERT_NE(copy.snapshot, nullptr);
    EXPECT_EQ(copy.snapshot->agentIndex, -1) << "the owner sets it";
    ASSERT_EQ(copy.snapshot->nodeCount, snapshot.nodeCount);
    EXPECT_EQ(0, std::memcmp(copy.snapshot->nodePositions, snapshot.nodePositions,
                             sizeof(float) * 3 * size_t(snapshot.nodeCount)));
    // Captures into a holder that is already filled, with the ends swapped so the new contents can
    // be told from the old. The checks after it read holder.snapshot again instead of the earlier
    // reference, so they don't depend on the old block surviving.
    captureSnapshot(holder, b, a, to, from, *queue.searchQuery());
    EXPECT_EQ(holder.snapshot->agentIndex, 3) << "kept by a new capture";
    EXPECT_EQ(holder.snapshot->startRef, b);
    releaseSnapshot(holder);
    releaseSnapshot(copy);
    EXPECT_EQ(holder.snapshot, nullptr);
}

TEST(AgentHashGrid, CellsAndQueries)
{
    AgentHashGrid grid;
    ASSERT_TRUE(grid.initGrid(1000));
    // The requested 1000 is rounded up to the next power of two.
    EXPECT_EQ(grid.bucketCount(), 1024);
    grid.clearGrid(1.0f, 1.0f);
    // A box over 2 x 2 cells takes four items and is found once.
    grid.addItem(7, 0.5f, 0.5f, 1.5f, 1.5f);
    EXPECT_EQ(grid.poolUsed(), 4);
    uint16_t ids[128];
    // The query meets all four of the item's entries, but its id is reported once.
    EXPECT_EQ(grid.queryItems(0.0f, 0.0f, 1.9f, 1.9f, ids, 128, 0), 1);
    EXPECT_EQ(grid.queryItems(5.0f, 5.0f, 6.0f, 6.0f, ids, 128, 0), 0);
    // A small box is found only by queries touching its cell.
    grid.addItem(8, 3.2f, 0.2f, 3.4f, 0.4f);
    // The query box ends at 3.1 and the item starts at 3.2, so they don't overlap. They share cell
    // (3, 0), and that is enough: results are exact to the cell, not to the box.
    EXPECT_EQ(grid.queryItems(3.0f, 0.0f, 3.1f, 0.1f, ids, 128, 0), 1);
    EXPECT_EQ(grid.queryItems(2.0f, 0.0f, 2.9f, 0.9f, ids, 128, 0), 0);
    // Boxes far out are held to the 16-bit cell range; non-finite ones are not entered.
    const int32_t used = grid.poolUsed();
    grid.addItem(9, 1e30f, 1e30f, 1e30f, 1e30f);
    grid.addItem(10, std::nanf(""), 0, 1, 1);
    // The far item is held to a single cell and adds one entry; the NaN box adds none.
    EXPECT_EQ(grid.poolUsed(), used + 1);
    EXPECT_EQ(grid.queryItems(0.0f, 0.0f, 1.0f, 1.0f, ids, 128, 0), 1);

    // 100 overlapping items, one per cell of a 10 x 10 block: 64 come back, from the walk's start.
    grid.clearGrid(1.0f, 1.0f);
    for (int i = 0; i < 100; ++i)
        grid.addItem(uint16_t(i), float(i % 10) + 0.5f, float(i / 10) + 0.5f, float(i % 10) + 0.5f,
                     float(i / 10) + 0.5f);
    // Item i lies in column i % 10 and row i / 10, so 37 is in cell (7, 3). With a last argument
    // of 0 the walk goes up row by row and the full buffer holds 0 to 63.
    ASSERT_EQ(grid.queryItems(0.0f, 0.0f, 9.9f, 9.9f, ids, 64, 0), 64);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[63], 63);
    // With 3 the walk starts at the opposite corner and runs backwards, so the 64 ids go from 99
    // down to 99 - 63 = 36. When the buffer is too small, this argument decides which items are
    // left out.
    ASSERT_EQ(grid.queryItems(0.0f, 0.0f, 9.9f, 9.9f, ids, 64, 3), 64);
    EXPECT_EQ(ids[0], 99);
    EXPECT_EQ(ids[63], 36);
}
