// Fuzz target of the navigation tile-set reader: the bytes are a nav mesh's "m_MeshData". A set
// that loads is then asked for the nearest polygon, a full path search, a straight path and a
// ray between points taken from the input's last bytes; then every tile is carved with a turned
// box between those points (the rebuilt block reads the loaded tile's polygons, detail data and
// off-mesh links), searched again and restored from the set. A set that loads has no words of
// refusal. Whatever the bytes: no read or
// write outside the blocks, no unbounded walk, no crash.
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <string>

#include "FuzzEngine.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Navigation/NavMeshCarving.h"
#include "Runtime/Navigation/Navigation.h"

namespace
{
void PointFrom(const uint8_t* data, size_t size, size_t salt, const float* lo, const float* hi, float* out)
{
    for (int a = 0; a < 3; ++a)
    {
        const uint8_t byte = size ? data[(salt * 3 + size_t(a)) % size] : 0;
        out[a] = lo[a] + (hi[a] - lo[a]) * (float(byte) / 255.0f);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartFuzzEngineOnce();
    // The reader takes the set from memory of its own, as the asset's byte array is.
    uint8_t* copy = static_cast<uint8_t*>(VANTU_MALLOC(kMemTempAlloc, size ? size : 1));
    if (size)
        memcpy(copy, data, size);
    dtNavMesh* mesh = createNavMesh();
    const NavStatus status = mesh->initFromSetData(copy, size);
    // The words for a set that does not load come from the same bytes, and exactly then.
    const std::string problem = DescribeTileSetProblem(copy, size);
    if (NavStatusSucceeded(status) && !problem.empty())
        __builtin_trap();
    dtNavMeshQuery* query = NavStatusSucceeded(status) ? createNavMeshQuery(mesh, 256) : nullptr;
    if (query && mesh->tileCount() > 0)
    {
        float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        bool first = true;
        for (int32_t i = 0; i < mesh->slotCount(); ++i)
            if (const NavTileHeader* h = mesh->slotAtIndex(i)->tileHeader)
                for (int a = 0; a < 3; ++a)
                {
                    lo[a] = first ? h->boundsMin[a] : std::fmin(lo[a], h->boundsMin[a]);
                    hi[a] = first ? h->boundsMax[a] : std::fmax(hi[a], h->boundsMax[a]);
                    first = false;
                }
        float a[3], b[3];
        PointFrom(data, size, 1, lo, hi, a);
        PointFrom(data, size, 2, lo, hi, b);
        const float extents[3] = {2, 4, 2};
        dtQueryFilter filter;
        NavPolyRef startRef = 0, endRef = 0;
        float startPos[3], endPos[3];
        query->findNearestPoly(a, extents, filter, &startRef, startPos);
        query->findNearestPoly(b, extents, filter, &endRef, endPos);
        if (startRef && endRef)
        {
            NavStatus search = query->beginPathSearch(startRef, endRef, startPos, endPos, filter);
            int32_t done = 0;
            for (int round = 0; round < 64 && NavStatusInProgress(search); ++round)
                search = query->continuePathSearch(64, &done);
            NavPolyRef path[32];
            int32_t count = 0;
            query->finishPathSearch(path, &count, 32);
            float points[16 * 3];
            uint8_t flags[16];
            NavPolyRef refs[16];
            int32_t pointCount = 0;
            if (count > 0)
                query->pullStraightPath(startPos, endPos, path, count, points, flags, refs, &pointCount, 16);
            float t, hit[3], normal[3];
            int32_t rayCount = 0;
            query->castRayOnMesh(startRef, startPos, endPos, filter, &t, hit, normal, path, &rayCount, 32);
            uint32_t mask;
            float cost, height;
            query->castRayWithCost(startRef, startPos, endPos, filter, &t, normal, &mask, &cost, &height);
            NavPolyRef visited[16];
            int32_t visitedCount;
            float slid[3];
            query->slideAlongSurface(startRef, startPos, endPos, filter, slid, visited, &visitedCount, 16);
            float walls[6 * 16];
            int32_t wallCount;
            query->wallSegmentsOfPolygon(startRef, filter, walls, refs, &wallCount, 16);
            query->gatherLocalPolygons(startRef, startPos, 3.0f, filter, visited, refs, &visitedCount, 16);
            const NavPolyRef link = mesh->addRuntimeOffMeshLink(a, b, 1, true, 0);
            mesh->removeRuntimeOffMeshLink(link);
        }

        CarveShape shape;
        const float turn = float(size ? data[size / 2] : 0) * 0.05f;
        shape.matrix.SetTRS(Vector3f((a[0] + b[0]) * 0.5f, (a[1] + b[1]) * 0.5f, (a[2] + b[2]) * 0.5f),
                            EulerToQuaternion(Vector3f(turn * 0.3f, turn, turn * 0.7f)), Vector3f(1, 1, 1));
        shape.halfExtents =
            Vector3f(std::fabs(a[0] - b[0]) * 0.25f + 0.1f, 1.0f, std::fabs(a[2] - b[2]) * 0.25f + 0.1f);
        shape.bounds = NavMeshCarving::BoundsOf(shape.matrix, shape.halfExtents);
        shape.hasBounds = true;
        const CarveShape* shapes[1] = {&shape};
        for (int32_t i = 0; i < mesh->slotCount(); ++i)
            NavMeshCarving::CarveTile(mesh->slotAtIndex(i), *mesh, shapes, 1, copy, size);
        query->findNearestPoly(a, extents, filter, &startRef, startPos);
        query->findNearestPoly(b, extents, filter, &endRef, endPos);
        if (startRef && endRef)
        {
            NavStatus search = query->beginPathSearch(startRef, endRef, startPos, endPos, filter);
            int32_t done = 0;
            for (int round = 0; round < 64 && NavStatusInProgress(search); ++round)
                search = query->continuePathSearch(64, &done);
            NavPolyRef path[32];
            int32_t count = 0;
            query->finishPathSearch(path, &count, 32);
        }
        for (int32_t i = 0; i < mesh->slotCount(); ++i)
            mesh->reloadTileFromSet(copy, size, i);
    }
    destroyNavMeshQuery(query);
    destroyNavMesh(mesh);
    VANTU_FREE(kMemTempAlloc, copy);
    return 0;
}
