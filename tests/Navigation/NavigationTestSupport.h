#pragma once
// Small navigation meshes for the tests, written by the content tool's tile-set writer, and a
// loaded mesh with its query that frees itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Navigation/Navigation.h"
#include "Tools/ContentTool/NavMeshSource.h"

NavSourcePolygon Square(float x0, float z0, float x1, float z1, float y = 0.0f, uint8_t area = 0);

// One 2 x 2 unit tile of four unit squares.
NavSourceSet FourSquares();
// 2 x 2 tiles, each of 2 x 2 unit squares; bounds trees in tiles 0 and 3.
NavSourceSet FourTiles();
// A second layer over the same cell, 5 units above.
NavSourceSet Bridge();
// A U-shaped corridor in a 3 x 3 tile: the straight line from one arm to the other crosses the
// wall between them.
NavSourceSet UCorridor();
// Two islands, 4 units apart, joined by a stored bidirectional off-mesh link.
NavSourceSet Islands();
// One unit square whose detail surface is two stacked squares 3 units apart.
NavSourceSet StackedSurfaces();
// Two 5-unit squares side by side with areas 1 and 3.
NavSourceSet TwoAreas();

std::vector<uint8_t> TileSetBytes(const NavSourceSet& set);

struct LoadedMesh
{
    explicit LoadedMesh(const NavSourceSet& set, int32_t nodes = 2048);
    explicit LoadedMesh(const std::vector<uint8_t>& bytes, int32_t nodes = 2048);
    ~LoadedMesh();
    LoadedMesh(const LoadedMesh&) = delete;
    LoadedMesh& operator=(const LoadedMesh&) = delete;

    // The polygon under a point (within 0.5 up and down).
    NavPolyRef PolyAt(float x, float y, float z) const;

    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    NavStatus status = 0;
    dtQueryFilter filter;
};
