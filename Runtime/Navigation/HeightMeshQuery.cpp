/*
 * Runs two independent searches at the point's x-z, one over the polygon's detail triangles and
 * one over the terrains, each keeping the hit nearest the raised point. The two winners are then
 * compared by the same measure. Triangle hits come from heightOnTriangle, terrain hits from the
 * terrain manager.
 */
#include "Runtime/Navigation/HeightMeshQuery.h"

#include <cfloat>
#include <cmath>

#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Navigation/NavGeometry.h"

NavStatus HeightMeshQuery::getHeight(const dtMeshTile* tile, const NavPolygon* polygon, const float* position,
                                     float* outHeight) const
{
    const float q[3] = {position[0], position[1] + m_Offset, position[2]};
    bool haveDetail = false, haveTerrain = false;
    float detail = 0, terrain = 0;
    const uint32_t index = uint32_t(polygon - tile->polygons);
    // Polygons from offMeshFirstPoly on skip the detail search, so only a terrain can answer for
    // them. The index comes from pointer subtraction, so polygon must point into this tile's own
    // polygon array.
    if (index < uint32_t(tile->tileHeader->offMeshFirstPoly))
    {
        const DetailSubMesh& sub = tile->subMeshes[index];
        float best = FLT_MAX;
        for (uint32_t t = 0; t < sub.triangleCount; ++t)
        {
            const DetailTriangle& tri = tile->detailTriangles[sub.triangleBase + t];
            float h;
            if (!heightOnTriangle(q, dtNavMesh::detailVertex(tile, *polygon, sub, tri.vertices[0]),
                                  dtNavMesh::detailVertex(tile, *polygon, sub, tri.vertices[1]),
                                  dtNavMesh::detailVertex(tile, *polygon, sub, tri.vertices[2]), h))
                continue;
            const float d = std::fabs(q[1] - h);
            if (!haveDetail || d < best)
            {
                best = d;
                detail = h;
                haveDetail = true;
            }
        }
    }
    ITerrainManager* terrains = GetTerrainManager();
    if (terrains && m_Heightmaps)
    {
        float best = FLT_MAX;
        for (const HeightmapData& heightmap : *m_Heightmaps)
        {
            // The crowd asks for heights from its worker threads too.
            Object* data = InstanceIDToObjectThreadSafe(heightmap.terrainData.GetInstanceID());
            // A reference that resolves to no object, or to one of another class, is passed over;
            // the remaining terrains are still tried.
            if (!data || data->GetClassID() != ClassID_TerrainData)
                continue;
            const float at[3] = {heightmap.position.x, heightmap.position.y, heightmap.position.z};
            float h;
            if (!terrains->GetHeightAt(data, at, q, h))
                continue;
            const float d = std::fabs(h - q[1]);
            if (!haveTerrain || d < best)
            {
                best = d;
                terrain = h;
                haveTerrain = true;
            }
        }
    }
    // The comparison is strict, so a tie goes to the terrain: with q at height 2, detail 1.5 and
    // terrain 2.5 give 2.5.
    if (haveDetail && haveTerrain)
    {
        *outHeight = std::fabs(q[1] - detail) < std::fabs(q[1] - terrain) ? detail : terrain;
        return kNavSuccess;
    }
    if (haveDetail || haveTerrain)
    {
        *outHeight = haveDetail ? detail : terrain;
        return kNavSuccess;
    }
    *outHeight = position[1];
    // On failure the output still holds the input height, without the offset.
    return kNavFailure;
}
