/*
 * Adds, removes and edits off-mesh links on a loaded mesh and checks what that does to the chains
 * of the polygons they join. A runtime link has a record in the tile of its start and a reference
 * built like a polygon's, from slot, index and generation; the ground polygons at its ends carry
 * chain entries that lead to it. The tests follow those entries through adding, removal, tile
 * erasure and reload, where a reference must stop resolving once its tile has changed.
 */
#include <gtest/gtest.h>

#include "NavigationTestSupport.h"

namespace
{
// Counts the runtime links leaving a polygon by walking its chain up to kNavNoLink. The chain is
// found through the polygon's tile, so the reference must belong to a tile that is still loaded.
int RuntimeLinksOf(const dtNavMesh& mesh, NavPolyRef ref)
{
    const dtMeshTile* tile = mesh.slotOfRef(ref);
    int n = 0;
    for (uint32_t l = mesh.runtimeFirstLink(tile, ref); l != kNavNoLink; l = mesh.runtimeNextLink(tile, l))
        ++n;
    return n;
}
} // namespace

TEST(NavRuntimeLinks, AddWithinATileAndAcrossABorder)
{
    LoadedMesh loaded(FourTiles());
    ASSERT_EQ(loaded.status, kNavSuccess);
    dtNavMesh& mesh = *loaded.mesh;
    const uint32_t stamp = mesh.changeStamp();
    const float a[3] = {0.5f, 0, 0.5f}, b[3] = {1.5f, 0, 1.5f}, c[3] = {2.5f, 0, 0.5f};
    // After the two ends come the user value, whether the link works both ways, and a bit number:
    // 3 gives the polygon flags 1 << 3.
    const NavPolyRef inside = mesh.addRuntimeOffMeshLink(a, b, 5, false, 3);
    ASSERT_NE(inside, 0u);
    EXPECT_EQ(mesh.changeStamp(), stamp + 1);
    const RuntimeOffMeshLink* record = mesh.findRuntimeOffMeshLink(inside);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->endSide, kNavInsideTile);
    EXPECT_EQ(record->polyFlags, 1u << 3);
    uint32_t value = 0;
    EXPECT_EQ(mesh.getOffMeshUserValue(inside, value), kNavSuccess);
    EXPECT_EQ(value, 5u);
    // The link's own polygon leads to both ends, so it counts 2. A ground polygon counts 1 only
    // where the link can be entered.
    EXPECT_EQ(RuntimeLinksOf(mesh, inside), 2);
    EXPECT_EQ(RuntimeLinksOf(mesh, loaded.PolyAt(0.5f, 0, 0.5f)), 1);
    EXPECT_EQ(RuntimeLinksOf(mesh, loaded.PolyAt(1.5f, 0, 1.5f)), 0); // one way

    const NavPolyRef across = mesh.addRuntimeOffMeshLink(a, c, 6, true, 0);
    ASSERT_NE(across, 0u);
    // The end lies in the neighbouring tile further along x, so the record names that side instead
    // of kNavInsideTile.
    EXPECT_EQ(mesh.findRuntimeOffMeshLink(across)->endSide, 0);
    EXPECT_EQ(RuntimeLinksOf(mesh, loaded.PolyAt(2.5f, 0, 0.5f)), 1);
    EXPECT_TRUE(mesh.hasRuntimeLinkFrom(loaded.PolyAt(2.5f, 0, 0.5f), across));
    EXPECT_FALSE(mesh.hasRuntimeLinkFrom(loaded.PolyAt(1.5f, 0, 1.5f), across));

    // Erasing the start tile takes its links and those that cross towards it.
    const NavPolyRef endPoly = loaded.PolyAt(2.5f, 0, 0.5f);
    // The end polygon's reference was taken beforehand. It lies in the neighbouring tile, which
    // stays loaded, so its chain can still be walked to show that nothing leads to the erased
    // tile.
    ASSERT_EQ(mesh.eraseTile(mesh.tileRefOf(mesh.tileInCell(0, 0, 0)), nullptr, nullptr), kNavSuccess);
    EXPECT_EQ(mesh.findRuntimeOffMeshLink(across), nullptr);
    EXPECT_EQ(mesh.findRuntimeOffMeshLink(inside), nullptr);
    EXPECT_EQ(RuntimeLinksOf(mesh, endPoly), 0);
}

TEST(NavRuntimeLinks, EndsBeyondTheAgentRadiusAreRefused)
{
    LoadedMesh loaded(Islands());
    // One end hangs in the gap between the islands, the other 3 units above the floor. Neither has
    // a polygon near enough to join, and the refusal is the reference 0.
    const float a[3] = {1, 0, 1}, gap[3] = {4, 0, 1}, high[3] = {1, 3, 1};
    EXPECT_EQ(loaded.mesh->addRuntimeOffMeshLink(a, gap, 0, true, 0), 0u);
    EXPECT_EQ(loaded.mesh->addRuntimeOffMeshLink(a, high, 0, true, 0), 0u);
    LoadedMesh empty(NavSourceSet{});
    EXPECT_EQ(empty.mesh->addRuntimeOffMeshLink(a, a, 0, true, 0), 0u);
}

TEST(NavRuntimeLinks, RemoveTwiceAndReset)
{
    LoadedMesh loaded(FourSquares());
    dtNavMesh& mesh = *loaded.mesh;
    const float a[3] = {0.5f, 0, 0.5f}, b[3] = {1.5f, 0, 1.5f};
    const NavPolyRef ref = mesh.addRuntimeOffMeshLink(a, b, 0, true, 0);
    ASSERT_NE(ref, 0u);
    const NavPolyRef start = loaded.PolyAt(0.5f, 0, 0.5f), end = loaded.PolyAt(1.5f, 0, 1.5f);
    EXPECT_EQ(RuntimeLinksOf(mesh, start), 1);
    EXPECT_EQ(RuntimeLinksOf(mesh, end), 1);
    // The stamp rises by one for each removal call, even for the second, which finds nothing left
    // to remove. That repeat must also leave the slot's list of active records empty.
    uint32_t stamp = mesh.changeStamp();
    mesh.removeRuntimeOffMeshLink(ref);
    EXPECT_EQ(mesh.changeStamp(), stamp + 1);
    EXPECT_EQ(RuntimeLinksOf(mesh, start), 0);
    EXPECT_EQ(RuntimeLinksOf(mesh, end), 0);
    EXPECT_EQ(mesh.runtimeLinksOfSlot(0).activeHead, -1);
    stamp = mesh.changeStamp();
    mesh.removeRuntimeOffMeshLink(ref);
    EXPECT_EQ(mesh.changeStamp(), stamp + 1);
    EXPECT_EQ(mesh.runtimeLinksOfSlot(0).activeHead, -1);

    // The freed record is reused; a reset frees everything again.
    const NavPolyRef again = mesh.addRuntimeOffMeshLink(a, b, 0, true, 0);
    // Removal does not change the tile's generation, so the same record gives the very same
    // reference again.
    EXPECT_EQ(again, ref);
    mesh.resetRuntimeLinkTables();
    EXPECT_EQ(RuntimeLinksOf(mesh, start), 0);
    EXPECT_EQ(mesh.runtimeLinksOfSlot(0).activeHead, -1);
}

TEST(NavRuntimeLinks, RecordIndicesStayInsideThePolygonBits)
{
    NavSourceSet set = FourSquares();
    set.maxPolys = 8; // 3 polygon bits: 4 polygons and room for 4 links
    LoadedMesh loaded(set);
    ASSERT_EQ(loaded.status, kNavSuccess);
    const float a[3] = {0.5f, 0, 0.5f}, b[3] = {1.5f, 0, 1.5f};
    int added = 0;
    // Equal links are not merged: each add takes a record of its own. Three bits number 8 entries
    // and the polygons use 4, so adds 1 to 4 succeed and the other six return 0.
    for (int i = 0; i < 10; ++i)
        added += loaded.mesh->addRuntimeOffMeshLink(a, b, 0, false, 0) != 0;
    EXPECT_EQ(added, 4);
}

TEST(NavRuntimeLinks, SettingsOfStoredAndRuntimeLinks)
{
    LoadedMesh loaded(Islands());
    dtNavMesh& mesh = *loaded.mesh;
    const NavPolyRef stored = mesh.polyRefOfStaticOffMesh(0, 0);
    ASSERT_NE(stored, 0u);
    EXPECT_EQ(mesh.staticOffMeshIndexOf(stored), 0);
    EXPECT_EQ(mesh.staticOffMeshIndexOf(loaded.PolyAt(1, 0, 1)), -1);
    uint32_t value = 0;
    EXPECT_EQ(mesh.getOffMeshUserValue(stored, value), kNavSuccess);
    EXPECT_EQ(value, 77u);
    EXPECT_EQ(mesh.setOffMeshUserValue(stored, 9), kNavSuccess);
    EXPECT_EQ(mesh.getOffMeshUserValue(stored, value), kNavSuccess);
    EXPECT_EQ(value, 9u);
    // A ground polygon has no user value, so a valid reference alone is not enough.
    EXPECT_EQ(mesh.setOffMeshUserValue(loaded.PolyAt(1, 0, 1), 9), kNavFailure);

    const dtMeshTile* tile = mesh.slotOfRef(stored);
    // Held by reference, so the checks below see each change to the flags in the mesh itself.
    const NavPolygon& poly = tile->polygons[mesh.polyIndexOfRef(stored)];
    EXPECT_EQ(mesh.setOffMeshActivated(stored, false), kNavSuccess);
    EXPECT_EQ(poly.polyFlags, 0u);
    EXPECT_EQ(mesh.setOffMeshActivated(stored, true), kNavSuccess);
    EXPECT_EQ(poly.polyFlags, 1u << 2);

    // A negative override is stored as -1, the value a link carries when none was set.
    EXPECT_EQ(mesh.setOffMeshCostOverride(stored, -5.0f), kNavSuccess);
    EXPECT_EQ(tile->offMeshRecords[0].costOverride, -1.0f);
    EXPECT_EQ(mesh.setOffMeshCostOverride(stored, 4.0f), kNavSuccess);
    EXPECT_EQ(loaded.query->costPerUnit(loaded.filter, stored), 4.0f);

    const float a[3] = {1, 0, 1}, b[3] = {1.5f, 0, 1.5f};
    const NavPolyRef runtime = mesh.addRuntimeOffMeshLink(a, b, 3, false, 1);
    // Activation works on stored links only, while the cost override takes both kinds.
    EXPECT_EQ(mesh.setOffMeshActivated(runtime, false), kNavFailure);
    EXPECT_EQ(mesh.setOffMeshCostOverride(runtime, 2.5f), kNavSuccess);
    EXPECT_EQ(loaded.query->costPerUnit(loaded.filter, runtime), 2.5f);
    EXPECT_EQ(mesh.setOffMeshCostOverride(0x7FFFFFFF, 1.0f), kNavFailure);
}

TEST(NavRuntimeLinks, AStaleReferenceLeavesTheLinkThatReusedItsRecordAlone)
{
    const std::vector<uint8_t> bytes = TileSetBytes(FourSquares());
    LoadedMesh loaded(bytes);
    dtNavMesh& mesh = *loaded.mesh;
    const float a[3] = {0.5f, 0, 0.5f}, b[3] = {1.5f, 0, 1.5f};
    const NavPolyRef old = mesh.addRuntimeOffMeshLink(a, b, 5, true, 0);
    ASSERT_NE(old, 0u);
    // Reloading drops the runtime links and gives the tile a new generation. The next link gets
    // the same record index, so the generation is all that tells the two references apart.
    ASSERT_EQ(mesh.reloadTileFromSet(bytes.data(), bytes.size(), 0), kNavSuccess);
    const NavPolyRef fresh = mesh.addRuntimeOffMeshLink(a, b, 6, true, 0);
    ASSERT_NE(fresh, 0u);
    // The same slot and record index, another generation.
    ASSERT_EQ(mesh.polyIndexOfRef(fresh), mesh.polyIndexOfRef(old));
    ASSERT_NE(fresh, old);

    uint32_t value = 0;
    EXPECT_EQ(mesh.getOffMeshUserValue(old, value), kNavFailure);
    EXPECT_EQ(mesh.setOffMeshCostOverride(old, 7.0f), kNavFailure);
    // The refused write must not have reached the record through the old reference.
    EXPECT_EQ(mesh.findRuntimeOffMeshLink(fresh)->costOverride, -1.0f);
    EXPECT_EQ(mesh.getOffMeshUserValue(fresh, value), kNavSuccess);
    EXPECT_EQ(value, 6u);
}
