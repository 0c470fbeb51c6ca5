#include <gtest/gtest.h>

#include "NavigationTestSupport.h"

TEST(NavMeshSource, ExpandsIntoMeshDataThatLoads)
{
    const Json source = Json::parse(R"({"tileWidth": 4, "tileDepth": 4, "tiles": [{"polygons": [
        {"vertices": [[0, 0, 0], [4, 0, 0], [4, 0, 4], [0, 0, 4]], "area": 2}]}]})");
    Json fields = Json::object();
    std::string error;
    ASSERT_TRUE(ExpandNavMeshSource(source, fields, error)) << error;
    std::vector<uint8_t> bytes;
    for (const Json& b : fields["m_MeshData"])
        bytes.push_back(b.get<uint8_t>());
    LoadedMesh loaded(bytes);
    ASSERT_EQ(loaded.status, kNavSuccess);
    const NavPolyRef ref = loaded.PolyAt(1, 0, 3);
    ASSERT_NE(ref, 0u);
    const dtMeshTile* tile;
    const NavPolygon* poly;
    ASSERT_EQ(loaded.mesh->resolveRef(ref, tile, poly), kNavSuccess);
    EXPECT_EQ(poly->GetArea(), 2);
    EXPECT_EQ(poly->polyFlags, 1u << 2);
    // Every edge lies on the tile's border.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(poly->neighbours[i] & kNavBorderEdge);
}

TEST(NavMeshSource, RefusesWhatCannotBeWritten)
{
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
    Json fields = {{"m_MeshData", Json::array()}};
    std::string error;
    EXPECT_FALSE(ExpandNavMeshSource(Json::parse(R"({"tiles": []})"), fields, error));
}
