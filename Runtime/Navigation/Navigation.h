#pragma once
// The navigation subsystem's public surface.
// Stored form: NavTileData.h (tile set and tile block layouts, the block check), NavTileSetCheck.h
// (why a set cannot become a mesh, in words).
// Geometry: NavGeometry.h (points, segments, triangles, convex polygons).
// Mesh: NavMeshTiles.h (dtNavMesh: tiles, references, links, run-time off-mesh links).
// Searches: NavNodePool.h (node pool and open heap), NavMeshQuery.h (dtNavMeshQuery).
// Every runtime operation answers a NavStatus (NavStatus.h) and never logs.
#include "Runtime/Navigation/NavGeometry.h"
#include "Runtime/Navigation/NavMeshQuery.h"
#include "Runtime/Navigation/NavMeshTiles.h"
#include "Runtime/Navigation/NavStatus.h"
#include "Runtime/Navigation/NavTileData.h"
#include "Runtime/Navigation/NavTileSetCheck.h"
