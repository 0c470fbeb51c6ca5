/*
 * Loads tile sets and single tile blocks into a navigation mesh and checks what is accepted, what
 * is refused and which references stay valid. The loading tests damage chosen bytes of good data
 * and expect an exact status and a mesh without tiles. The reference tests follow a slot through
 * insert, erase and reload, where its generation decides whether an older reference is still live.
 * Tests that insert blocks directly have to initialise the grid first and manage the ownership of
 * each block; the others let LoadedMesh load a whole set.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "NavigationTestSupport.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
constexpr size_t kSetHeader = sizeof(NavMeshSetHeader);
// An entry puts 8 bytes before its block, the second 4 of them being the block size, so this is
// where the first tile header begins.
constexpr size_t kFirstBlock = kSetHeader + 8;

// Writes through memcpy, so the offset needs no alignment. The type of value sets how many bytes
// change: a 4-byte field needs a 4-byte argument.
template <class T> void Poke(std::vector<uint8_t>& bytes, size_t offset, T value)
{
    memcpy(bytes.data() + offset, &value, sizeof(T));
}

// A block copy the mesh can own, for insertTile.
uint8_t* OwnedCopy(const std::vector<uint8_t>& block)
{
    // The memory comes from the kMemNavigation allocator because a successful insertTile with
    // kNavTileOwnsData takes the block over. After a refusal it still belongs to the caller, who
    // has to release it with VANTU_FREE under the same label.
    uint8_t* copy = static_cast<uint8_t*>(VANTU_MALLOC(kMemNavigation, block.size()));
    memcpy(copy, block.data(), block.size());
    return copy;
}

// Writes one tile alone, without the set header and entry prefix, which is the form that
// insertTile takes.
std::vector<uint8_t> Block(const NavSourceSet& set, size_t tile)
{
    std::vector<uint8_t> block;
    std::string error;
    EXPECT_TRUE(WriteNavTileBlock(set, set.tiles[tile], block, error)) << error;
    return block;
}
} // namespace

TEST(NavMeshLoading, MalformedSetsAreRefusedWithTheirStatus)
{
    const std::vector<uint8_t> good = TileSetBytes(FourSquares());
    struct Case
    {
        const char* name;
        size_t offset;
        int32_t value;
        size_t cut; // bytes kept, 0: all
        NavStatus expected;
    };
    const size_t header = kFirstBlock;
    // Tile versions 12 and 14 both fail, so the version has to match exactly and is no minimum.
    // The truncated case writes the right magic back, so the cut is its only damage: 100 bytes
    // minus the 48 before the block leave 52, which ends inside the tile header.
    const Case cases[] = {
        {"set magic", 0, 0x12345678, 0, kNavFailure | kNavWrongMagic},
        {"set version", 4, 2, 0, kNavFailure | kNavWrongVersion},
        {"tile magic", header, 0x41414141, 0, kNavFailure | kNavWrongMagic},
        {"tile version 12", header + 4, 12, 0, kNavFailure | kNavWrongVersion},
        {"tile version 14", header + 4, 14, 0, kNavFailure | kNavWrongVersion},
        {"tile count beyond the entries", 8, 2, 0, kNavFailure | kNavInvalidParam},
        {"negative entry size", kSetHeader + 4, -8, 0, kNavFailure | kNavInvalidParam},
        {"truncated set", 0, 0x4D534554, 100, kNavFailure | kNavInvalidParam},
        {"negative tile count", 8, -1, 0, kNavFailure | kNavInvalidParam},
        {"zero tile width", 24, 0, 0, kNavFailure | kNavInvalidParam},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        Poke(bytes, c.offset, c.value);
        if (c.cut)
            bytes.resize(c.cut);
        LoadedMesh loaded(bytes);
        EXPECT_EQ(loaded.status, c.expected) << c.name;
        // A refused load still leaves a mesh that can be asked, and it has to be empty. With a
        // tile count of 2 the first block is intact and only the second entry is absent, so a tile
        // accepted earlier in the same load may not remain either.
        EXPECT_EQ(loaded.mesh->tileCount(), 0) << c.name;
    }
    // Each count of the tile header one too large for the block.
    for (size_t field = 24; field <= 52; field += 4)
    {
        std::vector<uint8_t> bytes = good;
        int32_t count;
        memcpy(&count, bytes.data() + header + field, 4);
        // Eight 4-byte counts lie at offsets 24 to 52. One record more than was written makes the
        // size implied by the counts disagree with the real size of the block.
        Poke(bytes, header + field, count + 1);
        LoadedMesh loaded(bytes);
        EXPECT_EQ(loaded.status, kNavFailure | kNavInvalidParam) << "count at " << field;
        EXPECT_EQ(loaded.mesh->tileCount(), 0) << "count at " << field;
    }
}

TEST(NavMeshLoading, BlocksWhoseIndicesLeaveTheirArraysAreRefused)
{
    const NavSourceSet set = Islands();
    const std::vector<uint8_t> good = Block(set, 0);
    NavTileHeader h;
    memcpy(&h, good.data(), sizeof(h));
    // The arrays follow the header without gaps, in the order vertices (12 bytes each), polygons
    // (36), links (12), detail sub-meshes (12), detail points (12), detail triangles (8), bounds
    // nodes (16) and off-mesh records. A change to a record size or to this order has to be
    // repeated here, or the cases damage the wrong bytes.
    const size_t polys = sizeof(NavTileHeader) + size_t(h.vertexCount) * 12;
    const size_t subs = polys + size_t(h.polygonCount) * 36 + size_t(h.linkCapacity) * 12;
    const size_t offMesh = subs + size_t(h.subMeshCount) * 12 + size_t(h.detailPointCount) * 12 +
                           size_t(h.detailTriangleCount) * 8 + size_t(h.boundsNodeCount) * 16;
    struct Case
    {
        const char* name;
        size_t offset;
        size_t width;
        uint32_t value;
    };
    // Within a polygon record, vertex indices start at 4 and neighbours at 16, two bytes each,
    // which leaves room for 6 vertices; a count of 7 therefore cannot fit. The vertex count is the
    // byte at 32, and the byte at 33 carries the type. Polygon 2 is the link, which has two ends
    // and so may not have 3 vertices.
    const Case cases[] = {
        {"vertex index", polys + 4, 2, 999},
        {"neighbour naming no polygon", polys + 16, 2, 0x7000},
        {"border side 8", polys + 16, 2, 0x8008},
        {"vertex count 7", polys + 32, 1, 7},
        {"ground polygon as a link", polys + 33, 1, 0x40},
        {"link polygon with 3 vertices", polys + 36 * 2 + 32, 1, 3},
        {"detail triangles beyond the array", subs + 4, 4, 1000},
        {"off-mesh record on a ground polygon", offMesh + 32, 2, 0},
        {"first link polygon off by one", 56, 4, 1},
    };
    // One mesh serves all the cases, so a refused block also must not use up a slot: there are
    // only 4 slots for nine attempts.
    dtNavMesh* mesh = createNavMesh();
    TileGridParams params{{0, 0, 0}, 10, 10, 64, 1024};
    ASSERT_EQ(mesh->initTileGrid(params, 4), kNavSuccess);
    for (const Case& c : cases)
    {
        std::vector<uint8_t> block = good;
        // Copies the first width bytes of the value, which are its low bytes on a little-endian
        // machine.
        memcpy(block.data() + c.offset, &c.value, c.width);
        uint8_t* copy = OwnedCopy(block);
        EXPECT_EQ(mesh->insertTile(copy, int32_t(block.size()), kNavTileOwnsData, 0, nullptr),
                  kNavFailure | kNavInvalidParam)
            << c.name;
        // The insert was refused, so the block was not taken over despite kNavTileOwnsData and has
        // to be freed here.
        VANTU_FREE(kMemNavigation, copy);
    }
    EXPECT_EQ(mesh->tileCount(), 0);
    destroyNavMesh(mesh);
}

TEST(NavMeshLoading, EmptySetLoadsEmpty)
{
    NavSourceSet set = FourSquares();
    set.tiles.clear();
    LoadedMesh loaded(set);
    EXPECT_EQ(loaded.status, kNavSuccess);
    EXPECT_EQ(loaded.mesh->tileCount(), 0);
    // A lookup in a mesh without tiles gives the zero reference.
    EXPECT_EQ(loaded.PolyAt(0.5f, 0, 0.5f), 0u);
}

TEST(NavMeshLoading, TilesWithAndWithoutBoundsTreeFindTheirPolygons)
{
    LoadedMesh loaded(FourTiles());
    ASSERT_EQ(loaded.status, kNavSuccess);
    EXPECT_EQ(loaded.mesh->tileCount(), 4);
    // Tile 0 is stored with a bounds tree and tile 1 without one, so the lookups below go through
    // both ways of finding polygons.
    EXPECT_NE(loaded.mesh->slotAtIndex(0)->boundsTree, nullptr);
    EXPECT_EQ(loaded.mesh->slotAtIndex(1)->boundsTree, nullptr);
    // Visits the centre of each of the 16 unit squares. For x = 2.5 the tile is int(2.5) / 2 = 1,
    // and the polygon's first vertex is the square's low corner at x = 2.
    for (float x = 0.5f; x < 4; x += 1)
        for (float z = 0.5f; z < 4; z += 1)
        {
            const NavPolyRef ref = loaded.PolyAt(x, 0, z);
            ASSERT_NE(ref, 0u) << x << "," << z;
            const dtMeshTile* tile;
            const NavPolygon* poly;
            ASSERT_EQ(loaded.mesh->resolveRef(ref, tile, poly), kNavSuccess);
            EXPECT_EQ(tile->tileHeader->tileX, int(x) / 2);
            EXPECT_EQ(tile->tileHeader->tileY, int(z) / 2);
            const float* v = &tile->vertices[poly->vertexIndices[0] * 3];
            EXPECT_EQ(v[0], float(int(x)));
            EXPECT_EQ(v[2], float(int(z)));
        }
    // Border links join the tiles: polygon (1.5, 0.5) of tile 0 reaches (2.5, 0.5) of tile 1.
    const NavPolyRef a = loaded.PolyAt(1.5f, 0, 0.5f), b = loaded.PolyAt(2.5f, 0, 0.5f);
    float left[3], right[3];
    EXPECT_EQ(loaded.query->portalPoints(a, b, left, right, nullptr, nullptr), kNavSuccess);
    EXPECT_FLOAT_EQ(left[0], 2.0f);
    EXPECT_FLOAT_EQ(right[0], 2.0f);
    // The smaller and larger z are compared, so the test does not depend on which end of the
    // portal counts as left.
    EXPECT_FLOAT_EQ(std::min(left[2], right[2]), 0.0f);
    EXPECT_FLOAT_EQ(std::max(left[2], right[2]), 1.0f);
}

TEST(NavMeshLoading, DetailIndexAtTheVertexCountNamesTheFirstDetailPoint)
{
    LoadedMesh loaded(StackedSurfaces());
    ASSERT_EQ(loaded.status, kNavSuccess);
    const dtMeshTile* tile = loaded.mesh->slotAtIndex(0);
    const NavPolygon& poly = tile->polygons[0];
    const DetailSubMesh& sub = tile->subMeshes[0];
    // Indices below vertexCount name the polygon's own vertices, and later ones the sub-mesh's
    // detail points, counted from pointBase. Using vertexCount itself catches an error of one at
    // the change from one array to the other.
    const float* first = dtNavMesh::detailVertex(tile, poly, sub, poly.vertexCount);
    EXPECT_EQ(first, &tile->detailPoints[sub.pointBase * 3]);
    EXPECT_EQ(dtNavMesh::detailVertex(tile, poly, sub, 1), &tile->vertices[poly.vertexIndices[1] * 3]);
}

TEST(NavMeshLoading, BridgeLayersShareTheirCell)
{
    LoadedMesh loaded(Bridge());
    ASSERT_EQ(loaded.status, kNavSuccess);
    EXPECT_EQ(loaded.mesh->tileCount(), 2);
    const NavPolyRef lower = loaded.PolyAt(1, 0, 1), upper = loaded.PolyAt(1, 5, 1);
    ASSERT_NE(lower, 0u);
    ASSERT_NE(upper, 0u);
    EXPECT_NE(lower, upper);
    const dtMeshTile* tile;
    const NavPolygon* poly;
    ASSERT_EQ(loaded.mesh->resolveRef(upper, tile, poly), kNavSuccess);
    EXPECT_EQ(tile->tileHeader->layer, 1);
    // Both tiles lie in cell (0, 0), so the layer is what tells them apart in the lookup.
    EXPECT_EQ(loaded.mesh->tileInCell(0, 0, 1), tile);
}

TEST(NavMeshReferences, BitCountsAndLookupSize)
{
    struct Case
    {
        int32_t maxTiles, maxPolys, slots;
        NavStatus status;
        int32_t slotBits, polyBits, generationBits, lookup;
    };
    // The slot bits follow maxTiles and not the slots in use: 1024 gives 10 bits even for 3 slots.
    // With 12 bits for 4096 polygons, 32 - 22 = 10 remain for the generation; 8192 polygons would
    // leave 9 and are refused. The lookup size does follow the slots: 16 give 4, and 3 give 1.
    const Case cases[] = {
        {1024, 4096, 3, kNavSuccess, 10, 12, 10, 1},
        {1024, 4096, 16, kNavSuccess, 10, 12, 10, 4},
        {1024, 8192, 3, kNavFailure | kNavInvalidParam, 0, 0, 0, 0},
        {0, 4096, 3, kNavFailure | kNavInvalidParam, 0, 0, 0, 0},
        {2, 4096, 3, kNavFailure | kNavInvalidParam, 0, 0, 0, 0}, // three slots need two bits
    };
    for (const Case& c : cases)
    {
        dtNavMesh* mesh = createNavMesh();
        const TileGridParams params{{0, 0, 0}, 1, 1, c.maxTiles, c.maxPolys};
        EXPECT_EQ(mesh->initTileGrid(params, c.slots), c.status);
        if (c.status == kNavSuccess)
        {
            EXPECT_EQ(mesh->slotBits(), c.slotBits);
            EXPECT_EQ(mesh->polyIndexBits(), c.polyBits);
            EXPECT_EQ(mesh->generationBits(), c.generationBits);
            EXPECT_EQ(mesh->lookupSize(), c.lookup);
        }
        destroyNavMesh(mesh);
    }
}

TEST(NavMeshReferences, EraseAndInsertAdvanceTheGeneration)
{
    const NavSourceSet set = FourSquares();
    const std::vector<uint8_t> block = Block(set, 0);
    dtNavMesh* mesh = createNavMesh();
    const TileGridParams params{{0, 0, 0}, 2, 2, 1024, 4096};
    ASSERT_EQ(mesh->initTileGrid(params, 1), kNavSuccess);
    NavPolyRef tileRef = 0;
    ASSERT_EQ(mesh->insertTile(OwnedCopy(block), int32_t(block.size()), kNavTileOwnsData, 0, &tileRef),
              kNavSuccess);
    EXPECT_EQ(mesh->slotAtIndex(0)->generation, 1u);
    // The polygon index sits in the low bits of a reference and is 0 in a tile reference, so
    // OR-ing in 2 names polygon 2 of that tile.
    const NavPolyRef oldPoly = tileRef | 2;
    EXPECT_TRUE(mesh->refIsLive(oldPoly));

    // The same cell and layer again: refused, nothing changes.
    uint8_t* again = OwnedCopy(block);
    // An occupied cell and layer gives the bare failure, without the invalid-parameter bit,
    // because the block itself is good.
    EXPECT_EQ(mesh->insertTile(again, int32_t(block.size()), kNavTileOwnsData, 0, nullptr), kNavFailure);
    VANTU_FREE(kMemNavigation, again);
    EXPECT_EQ(mesh->tileCount(), 1);
    EXPECT_TRUE(mesh->refIsLive(oldPoly));

    ASSERT_EQ(mesh->eraseTile(tileRef, nullptr, nullptr), kNavSuccess);
    // The first erase emptied the slot and advanced its generation, so the same reference no
    // longer names a tile.
    EXPECT_EQ(mesh->eraseTile(tileRef, nullptr, nullptr), kNavFailure | kNavInvalidParam);
    // Needs a new copy, since the mesh owned the earlier block and the erase ended its life.
    ASSERT_EQ(mesh->insertTile(OwnedCopy(block), int32_t(block.size()), kNavTileOwnsData, 0, &tileRef),
              kNavSuccess);
    EXPECT_EQ(mesh->slotAtIndex(0)->generation, 2u);
    EXPECT_FALSE(mesh->refIsLive(oldPoly));
    EXPECT_TRUE(mesh->refIsLive(tileRef | 2));

    // The generation after the largest wraps to 1, never 0.
    for (int i = 0; i < 1021; ++i)
    {
        // Starting at generation 2, 1021 rounds of erase and insert reach 1023, the largest number
        // that 10 bits hold. It is the erase that advances the generation, so the wrap to 1 shows
        // before another insert.
        ASSERT_EQ(mesh->eraseTile(tileRef, nullptr, nullptr), kNavSuccess);
        ASSERT_EQ(mesh->insertTile(OwnedCopy(block), int32_t(block.size()), kNavTileOwnsData, 0, &tileRef),
                  kNavSuccess);
    }
    EXPECT_EQ(mesh->slotAtIndex(0)->generation, 1023u);
    ASSERT_EQ(mesh->eraseTile(tileRef, nullptr, nullptr), kNavSuccess);
    EXPECT_EQ(mesh->slotAtIndex(0)->generation, 1u);

    // A wanted reference of generation 0 would make polygon 0 of slot 0 the reference 0.
    uint8_t* wanted = OwnedCopy(block);
    // With 12 polygon bits, 0x100 lies wholly in the polygon index, so its slot and generation are
    // both 0.
    EXPECT_EQ(mesh->insertTile(wanted, int32_t(block.size()), kNavTileOwnsData, 0x00000100u, nullptr),
              kNavFailure | kNavInvalidParam);
    VANTU_FREE(kMemNavigation, wanted);
    destroyNavMesh(mesh);
}

TEST(NavMeshReferences, StoredLinkBeyondItsRadiusGetsNoStartLink)
{
    NavSourceSet set = Islands();
    // The first island ends at x = 2, so the start point is out of reach of the link's radius
    // while the end point is unchanged.
    set.tiles[0].offMeshLinks[0].start = {3.0f, 0.0f, 1.0f}; // 1 unit from the first island
    LoadedMesh loaded(set);
    ASSERT_EQ(loaded.status, kNavSuccess);
    const dtMeshTile* tile = loaded.mesh->slotAtIndex(0);
    const NavPolygon& linkPoly = tile->polygons[2];
    ASSERT_EQ(linkPoly.GetType(), kNavPolyOffMesh);
    bool start = false, end = false;
    // Walks the polygon's linked list, whose entries are indices into the tile's link array and
    // which ends at kNavNoLink. Edge 0 of a link polygon is its start; the other edge is its end.
    for (uint32_t l = linkPoly.linkHead; l != kNavNoLink; l = tile->linkArray[l].nextLink)
        (tile->linkArray[l].edgeIndex == 0 ? start : end) = true;
    EXPECT_FALSE(start);
    EXPECT_TRUE(end);

    LoadedMesh joined(Islands());
    const dtMeshTile* t = joined.mesh->slotAtIndex(0);
    int links = 0;
    for (uint32_t l = t->polygons[2].linkHead; l != kNavNoLink; l = t->linkArray[l].nextLink)
        ++links;
    // For comparison, the unchanged set has both connections, one at each end of the link.
    EXPECT_EQ(links, 2);
}

TEST(NavMeshReferences, ReloadTileFromSet)
{
    const std::vector<uint8_t> bytes = TileSetBytes(FourTiles());
    LoadedMesh loaded(bytes);
    ASSERT_EQ(loaded.status, kNavSuccess);
    const NavPolyRef before = loaded.PolyAt(2.5f, 0, 0.5f);
    // The set has tiles 0 to 3, so index 4 names none and gives the bare failure.
    EXPECT_EQ(loaded.mesh->reloadTileFromSet(bytes.data(), bytes.size(), 4), kNavFailure);
    // The byte cut off belongs to the last tile, yet reloading tile 1 is refused as well. The
    // refusal has to come before the old tile is removed, which is why the earlier reference must
    // still be live afterwards.
    EXPECT_EQ(loaded.mesh->reloadTileFromSet(bytes.data(), bytes.size() - 1, 1),
              kNavFailure | kNavInvalidParam);
    EXPECT_TRUE(loaded.mesh->refIsLive(before));
    EXPECT_EQ(loaded.mesh->reloadTileFromSet(bytes.data(), bytes.size(), 1), kNavSuccess);
    // Reloading replaces the tile even though its bytes are the same, so references taken before
    // it go stale and have to be looked up again.
    EXPECT_FALSE(loaded.mesh->refIsLive(before));
    const NavPolyRef after = loaded.PolyAt(2.5f, 0, 0.5f);
    EXPECT_NE(after, 0u);
    // Linked to its neighbours again.
    float left[3], right[3];
    // The polygon at x = 1.5 belongs to tile 0, which was not reloaded. A portal between the two
    // exists only if the border links were rebuilt when tile 1 came back.
    EXPECT_EQ(loaded.query->portalPoints(loaded.PolyAt(1.5f, 0, 0.5f), after, left, right, nullptr, nullptr),
              kNavSuccess);
}
