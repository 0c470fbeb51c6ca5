/*
 * Turns small JSON descriptions of navigation tiles into mesh data and checks both sides that
 * judge them: the tool's expansion, which refuses with an error text, and the player's mesh, which
 * refuses bytes with a failed status. ReadNavMeshSource and TileSetBytes go round the expansion's
 * limits, so a set it refuses can still be handed to dtNavMesh. DescribeTileSetProblem then has to
 * give a reason for refused bytes and an empty string for good ones. SquareSet supplies the base
 * set that the limit and damage cases alter.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "NavigationTestSupport.h"

namespace
{
// The mesh data the source expands into; empty, with a failure, when it is refused.
std::vector<uint8_t> ExpandedMeshData(const Json& source)
{
    Json fields = Json::object();
    std::string error;
    std::vector<uint8_t> bytes;
    // A failed expectation does not stop the function. If a refusal left m_MeshData unset, the
    // lookup below adds a null entry, which iterates as empty, so the caller gets no bytes.
    EXPECT_TRUE(ExpandNavMeshSource(source, fields, error)) << error;
    for (const Json& b : fields["m_MeshData"])
        bytes.push_back(b.get<uint8_t>());
    return bytes;
}
} // namespace

TEST(NavMeshSource, ExpandsIntoMeshDataThatLoads)
{
    const Json source = Json::parse(R"({"tileWidth": 4, "tileDepth": 4, "tiles": [{"polygons": [
        {"vertices": [[0, 0, 0], [4, 0, 0], [4, 0, 4], [0, 0, 4]], "area": 2}]}]})");
    const std::vector<uint8_t> bytes = ExpandedMeshData(source);
    LoadedMesh loaded(bytes);
    ASSERT_EQ(loaded.status, kNavSuccess);
    const NavPolyRef ref = loaded.PolyAt(1, 0, 3);
    ASSERT_NE(ref, 0u);
    const dtMeshTile* tile;
    const NavPolygon* poly;
    ASSERT_EQ(loaded.mesh->resolveRef(ref, tile, poly), kNavSuccess);
    EXPECT_EQ(poly->GetArea(), 2);
    // The flags follow from the area: one bit at the area's number, so area 2 gives 4.
    EXPECT_EQ(poly->polyFlags, 1u << 2);
    // Every edge lies on the tile's border.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(poly->neighbours[i] & kNavBorderEdge);
}

TEST(NavMeshSource, RefusesWhatCannotBeWritten)
{
    // Refused in turn: a polygon of 2 vertices, area 40, a vertex with 2 coordinates, tiles that
    // are not an array, and a link without an end.
    const char* cases[] = {
        R"({"tiles": [{"polygons": [{"vertices": [[0, 0, 0], [1, 0, 0]]}]}]})",
        R"({"tiles": [{"polygons": [{"vertices": [[0, 0, 0], [1, 0, 0], [1, 0, 1]], "area": 40}]}]})",
        R"({"tiles": [{"polygons": [{"vertices": [[0, 0], [1, 0, 0], [1, 0, 1]]}]}]})",
        R"({"tiles": 3})",
        R"({"tiles": [{"polygons": [], "offMeshLinks": [{"start": [0, 0, 0]}]}]})",
    };
    for (const char* text : cases)
    {
        Json fields = Json::object();
        std::string error;
        EXPECT_FALSE(ExpandNavMeshSource(Json::parse(text), fields, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // Here the fields already hold an m_MeshData entry when the expansion is asked for, and the
    // call has to report failure.
    Json fields = {{"m_MeshData", Json::array()}};
    std::string error;
    EXPECT_FALSE(ExpandNavMeshSource(Json::parse(R"({"tiles": []})"), fields, error));
}

namespace
{
const char* kSquareSource = R"({"vertices": [[0, 0, 0], [4, 0, 0], [4, 0, 4], [0, 0, 4]]})";

// Builds tiles in a row along x, each with the same square at the same coordinates. grid is raw
// JSON text placed before the tile sizes; where it names no maxTiles or maxPolys, 64 and 1024
// apply, as the messages below show.
Json SquareSet(const std::string& grid, int tiles = 1)
{
    std::string text =
        "{" + grid + (grid.empty() ? "" : ", ") + "\"tileWidth\": 4, \"tileDepth\": 4, \"tiles\": [";
    for (int i = 0; i < tiles; ++i)
        text += std::string(i ? ", " : "") + "{\"x\": " + std::to_string(i) + ", \"polygons\": [" +
                kSquareSource + "]}";
    return Json::parse(text + "]}");
}
} // namespace

// What the player cannot make is refused with the value and its bound; the same set written
// anyway is refused by the player's mesh, which names the same problem. At each bound the set is
// built and made.
TEST(NavMeshSource, RefusesSetsThePlayerCannotMake)
{
    Json twice = SquareSet("");
    twice["tiles"].push_back(twice["tiles"][0]);
    Json links = SquareSet("");
    // Each off-mesh link takes a polygon of its own, so 1024 links and the square make 1025, one
    // over the limit.
    for (int i = 0; i < 1024; ++i)
        links["tiles"][0]["offMeshLinks"].push_back({{"start", {1, 0, 1}}, {"end", {3, 0, 3}}});
    Json detail = SquareSet("");
    // Leaves a triangle. With 3 points for each detail triangle plus the 3 vertices, 21845
    // triangles make 65538, while 21844 make 65535, the largest 16-bit number.
    detail["tiles"][0]["polygons"][0]["vertices"].erase(3);
    for (int i = 0; i < 21845; ++i)
        detail["tiles"][0]["polygons"][0]["detailTriangles"].push_back({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}});
    Json narrow = SquareSet("");
    narrow["tileWidth"] = 0;
    Json negative = SquareSet("");
    negative["tileDepth"] = -10;
    struct Case
    {
        Json source;
        std::string error;
        bool written; // the bytes can be written to show the player's refusal
    };
    // Counts round up to a power of two: 64 tiles take 6 bits and 2147483647 polygons 31, together
    // 37; 1024 and 8192 take 10 + 13 = 23. Likewise maxTiles 3 takes 2 bits, which can number 4
    // tiles, so 5 are too many.
    const Case cases[] = {
        {SquareSet("\"maxTiles\": 0"), "\"maxTiles\" is 0: at least 1", true},
        {SquareSet("\"maxPolys\": 0"), "\"maxPolys\" is 0: at least 1", true},
        {SquareSet("\"maxPolys\": 2147483647"),
         "\"maxTiles\" 64 and \"maxPolys\" 2147483647 take 37 bits of a polygon reference: at most 22", true},
        {SquareSet("\"maxTiles\": 1024, \"maxPolys\": 8192"),
         "\"maxTiles\" 1024 and \"maxPolys\" 8192 take 23 bits of a polygon reference: at most 22", true},
        {narrow, "\"tileWidth\" is 0: a finite number above 0", true},
        {negative, "\"tileDepth\" is -10: a finite number above 0", true},
        {SquareSet("\"maxTiles\": 3", 5), "5 tiles: \"maxTiles\" 3 allows at most 4", true},
        {twice, "tile (0, 0) of layer 0 is given twice", true},
        {links,
         "tile (0, 0) of layer 0 holds 1025 polygons with its off-mesh links: \"maxPolys\" 1024 allows at "
         "most 1024",
         true},
        {detail,
         "a polygon of tile (0, 0) of layer 0 has 21845 detail triangles: at most 21844 with its 3 vertices",
         false},
    };
    for (const Case& c : cases)
    {
        Json fields = Json::object();
        std::string error;
        EXPECT_FALSE(ExpandNavMeshSource(c.source, fields, error)) << c.error;
        EXPECT_EQ(error, c.error);
        if (!c.written)
            continue;
        NavSourceSet set;
        // Reading does not apply these limits, so it has to succeed on a source that the expansion
        // has just refused.
        ASSERT_TRUE(ReadNavMeshSource(c.source, set, error)) << error;
        const std::vector<uint8_t> bytes = TileSetBytes(set);
        dtNavMesh mesh;
        EXPECT_TRUE(NavStatusFailed(mesh.initFromSetData(bytes.data(), bytes.size()))) << c.error;
        EXPECT_FALSE(DescribeTileSetProblem(bytes.data(), bytes.size()).empty()) << c.error;
    }
    // The bounds themselves.
    Json fewerTriangles = detail;
    // This refers into the copy, so erasing from index 21844 onwards leaves detail itself whole.
    Json& triangles = fewerTriangles["tiles"][0]["polygons"][0]["detailTriangles"];
    triangles.erase(triangles.begin() + 21844, triangles.end());
    Json fewerLinks = links;
    Json& linkList = fewerLinks["tiles"][0]["offMeshLinks"];
    linkList.erase(linkList.begin() + 1023, linkList.end());
    // One tile takes 0 bits and 4194304 is 2 to the power 22, so the first set uses exactly the 22
    // bits allowed. In the third, 1023 links and the square make 1024 polygons.
    Json atBounds[] = {SquareSet("\"maxTiles\": 1, \"maxPolys\": 4194304"), SquareSet("\"maxTiles\": 4", 4),
                       fewerLinks, fewerTriangles};
    for (const Json& source : atBounds)
    {
        const std::vector<uint8_t> bytes = ExpandedMeshData(source);
        EXPECT_EQ(DescribeTileSetProblem(bytes.data(), bytes.size()), "");
        LoadedMesh loaded(bytes);
        EXPECT_EQ(loaded.status, kNavSuccess) << source.dump().substr(0, 80);
    }
}

// The player's words for a set it cannot make, damaged after the tool built it.
TEST(NavMeshSource, ThePlayersReasonForADamagedSet)
{
    NavSourceSet set;
    std::string error;
    ASSERT_TRUE(ReadNavMeshSource(SquareSet("", 2), set, error)) << error;
    const std::vector<uint8_t> good = TileSetBytes(set);
    // Each call damages a fresh copy, so no case carries over into the next. The value goes in as
    // raw bits; an integer 0 in a float field reads as 0.0.
    auto with = [&](size_t offset, int32_t value)
    {
        std::vector<uint8_t> bytes = good;
        memcpy(bytes.data() + offset, &value, sizeof value);
        return bytes;
    };
    // With ten bytes gone, the size recorded in the last entry is larger than what remains.
    std::vector<uint8_t> cut = good;
    cut.resize(cut.size() - 10);
    // The second tile's entry starts after the header and the first entry.
    int32_t firstSize;
    memcpy(&firstSize, good.data() + 44, 4);
    // An entry puts 8 bytes before its block, the last 4 being the block size, which is at 44 for
    // the first tile. The final 8 skips the second entry's own prefix, so the sum lands on the
    // second tile's block.
    const size_t secondTile = 40 + 8 + size_t(firstSize) + 8;
    struct Case
    {
        std::vector<uint8_t> bytes;
        std::string reason;
    };
    // Offset 8 of a block holds the tile's x, so writing 0 makes the second tile claim the first
    // one's cell. The polygon count at 24 is measured against maxPolys, while a bad count at 28 is
    // reported only as a damaged entry.
    const Case cases[] = {
        {std::vector<uint8_t>(good.begin(), good.begin() + 20),
         "the data holds 20 bytes, less than the 40 of a tile set's header"},
        {with(0, 0), "the data is not a tile set"},
        {with(4, 7), "the tile set's version is 7, not 1"},
        {cut, "a tile entry runs past the end of the data"},
        {with(32, 0), "maxTiles is 0: at least 1"},
        {with(36, -5), "maxPolys is -5: at least 1"},
        {with(36, 0x7FFFFFFF),
         "maxTiles 64 and maxPolys 2147483647 take 37 bits of a polygon reference: at most 22"},
        {with(24, 0), "tileWidth is 0: a finite number above 0"},
        {with(secondTile + 8, 0), "tile (0, 0) of layer 0 is given twice"},
        {with(secondTile + 24, 5000),
         "tile (1, 0) holds 5000 polygons with its off-mesh links: maxPolys 1024 allows at most 1024"},
        {with(secondTile + 28, 5000), "tile entry 1 is damaged"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(DescribeTileSetProblem(c.bytes.data(), c.bytes.size()), c.reason);
        dtNavMesh mesh;
        EXPECT_TRUE(NavStatusFailed(mesh.initFromSetData(c.bytes.data(), c.bytes.size()))) << c.reason;
    }
    EXPECT_EQ(DescribeTileSetProblem(good.data(), good.size()), "");
}
