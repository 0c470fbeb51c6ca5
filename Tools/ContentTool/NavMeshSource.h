#pragma once
// Navigation meshes in the content sources. An object of class NavMesh may carry, beside its
// fields,
//   "navMesh": {"origin": [x, y, z], "tileWidth": w, "tileDepth": d, "maxTiles": n, "maxPolys": n,
//               "tiles": [{"x": 0, "y": 0, "layer": 0, "boundsTree": false, "heightMesh": false,
//                          "agentHeight": 2, "agentRadius": 0.5, "maxClimb": 0.4,
//                          "polygons": [{"vertices": [[x, y, z], ...], "area": 0,
//                                        "detailTriangles": [[[x, y, z], [x, y, z], [x, y, z]], ...]}],
//                          "offMeshLinks": [{"start": [x, y, z], "end": [x, y, z], "radius": r,
//                                            "bidirectional": true, "area": 0, "costOverride": -1,
//                                            "userValue": 0}]}]}
// Polygons are convex, 3 to 6 vertices, in either winding; neighbours come from shared edges,
// border sides from the tile's bounds (the tile's cell in x and z), the detail surface of a
// polygon is its own fan unless triangles are given, and a bounds tree is written on request.
// The builder writes the tile set into "m_MeshData". Nothing is baked from scene geometry.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Tools/ContentTool/TypeTreeJson.h"

constexpr const char* kNavMeshSourceMember = "navMesh";

struct NavSourcePolygon
{
    std::vector<std::array<float, 3>> vertices;
    uint8_t area = 0;
    // Empty: the fan of the polygon's own vertices.
    std::vector<std::array<std::array<float, 3>, 3>> detailTriangles;
};

struct NavSourceOffMeshLink
{
    std::array<float, 3> start{};
    std::array<float, 3> end{};
    float radius = 0.5f;
    float costOverride = -1.0f;
    bool bidirectional = true;
    uint8_t area = 0;
    uint32_t userValue = 0;
};

struct NavSourceTile
{
    int32_t x = 0, y = 0, layer = 0;
    bool boundsTree = false;
    bool heightMesh = false;
    float agentHeight = 2.0f, agentRadius = 0.5f, maxClimb = 0.4f;
    std::vector<NavSourcePolygon> polygons;
    std::vector<NavSourceOffMeshLink> offMeshLinks;
};

struct NavSourceSet
{
    std::array<float, 3> origin{};
    float tileWidth = 10.0f, tileDepth = 10.0f;
    int32_t maxTiles = 64, maxPolys = 1024;
    std::vector<NavSourceTile> tiles;
};

// One tile block; false with a message naming the problem.
bool WriteNavTileBlock(const NavSourceSet& set, const NavSourceTile& tile, std::vector<uint8_t>& out,
                       std::string& error);
// The whole tile set: header and one entry per tile (references 1, 2, ... in slot order).
bool WriteNavTileSet(const NavSourceSet& set, std::vector<uint8_t>& out, std::string& error);
bool ReadNavMeshSource(const Json& source, NavSourceSet& set, std::string& error);

// False with a message naming the value and its bound when the player could not make the set
// (its grid, a tile given twice, a tile's polygons beyond "maxPolys", a polygon's detail
// triangles beyond what its 16-bit detail indices reach).
bool CheckNavSourceSet(const NavSourceSet& set, std::string& error);

// Lays "m_MeshData" over the source's fields; false with a message naming the problem.
bool ExpandNavMeshSource(const Json& source, Json& fields, std::string& error);
