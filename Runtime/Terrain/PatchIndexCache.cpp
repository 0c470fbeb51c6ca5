/*
 * Builds the index list of an edge mask the first time it is asked for and keeps it in a
 * process-wide table. BuildTriangles lays fans along the sides that meet a coarser neighbour,
 * closes the corners between them and fills the rest with two-triangle cells; Get then turns the
 * result into a strip where it can. GetIndices and GetTopology both go through Get, so the two
 * answers for one mask belong together whichever is asked for first.
 */
#include "Runtime/Terrain/PatchIndexCache.h"

#include "Runtime/Core/Math/TriangleStrips.h"

namespace
{
constexpr int32_t kSide = 16;

// Numbers follow the heightmap's vertex order, 17 to a column of x: V(2, 3) is 37 and the last,
// V(16, 16), is 288.
uint16_t V(int32_t x, int32_t z)
{
    return uint16_t(17 * x + z);
}

struct Builder
{
    std::vector<uint16_t>& out;
    void Add(uint16_t a, uint16_t b, uint16_t c)
    {
        out.push_back(a);
        out.push_back(b);
        out.push_back(c);
    }
};

// The top-left corner (x near 0, z near 16), mirrored about x = 8 and / or z = 8 for the other
// three corners; one mirror turns the winding, which the swap puts back.
void AddCorner(Builder& b, bool stitchedX, bool stitchedZ, bool mirrorX, bool mirrorZ)
{
    // With neither side stitched the plain cells already reach into this corner, so anything added
    // would be drawn twice.
    if (!stitchedX && !stitchedZ)
        return;
    auto v = [&](int32_t x, int32_t z) { return V(mirrorX ? kSide - x : x, mirrorZ ? kSide - z : z); };
    const bool swap = mirrorX != mirrorZ;
    auto tri = [&](uint16_t p, uint16_t q, uint16_t r)
    {
        if (swap)
            b.Add(p, r, q);
        else
            b.Add(p, q, r);
    };
    if (stitchedX && stitchedZ)
    {
        // Both borders skip their odd vertex, (0, 15) and (1, 16); the cell from (1, 14) to (2,
        // 15) is left to the plain grid.
        tri(v(0, 14), v(1, 15), v(1, 14));
        tri(v(1, 15), v(2, 16), v(2, 15));
        tri(v(0, 16), v(1, 15), v(0, 14));
        tri(v(2, 16), v(1, 15), v(0, 16));
    }
    else if (stitchedX)
    {
        tri(v(1, 15), v(1, 14), v(0, 14));
        tri(v(0, 16), v(1, 15), v(0, 14));
        tri(v(1, 15), v(0, 16), v(1, 16));
    }
    else
    {
        tri(v(0, 16), v(1, 15), v(0, 15));
        tri(v(1, 15), v(2, 16), v(2, 15));
        tri(v(2, 16), v(1, 15), v(0, 16));
    }
}

struct CachedList
{
    std::vector<uint16_t> indices;
    int32_t topology = 1;
    bool built = false;
};

CachedList* g_Lists = nullptr;
} // namespace

namespace PatchIndexCache
{
std::vector<uint16_t> BuildTriangles(int32_t mask)
{
    mask &= 15;
    std::vector<uint16_t> list;
    Builder b{list};
    const bool left = !(mask & 1), right = !(mask & 2), top = !(mask & 4), bottom = !(mask & 8);
    // The loop stops at 12 because the corners own 0 to 2 and 14 to 16. At z0 = 2 the fan about
    // (1, 3) uses (0, 2) and (0, 4) but not (0, 3), which a coarser neighbour does not have.
    for (int32_t z0 = 2; z0 <= 12; z0 += 2)
    {
        if (left)
        {
            b.Add(V(1, z0), V(0, z0), V(1, z0 + 1));
            b.Add(V(0, z0), V(0, z0 + 2), V(1, z0 + 1));
            b.Add(V(1, z0 + 1), V(0, z0 + 2), V(1, z0 + 2));
        }
    }
    for (int32_t z0 = 2; z0 <= 12; z0 += 2)
    {
        if (right)
        {
            b.Add(V(15, z0), V(15, z0 + 1), V(16, z0));
            b.Add(V(16, z0), V(15, z0 + 1), V(16, z0 + 2));
            b.Add(V(16, z0 + 2), V(15, z0 + 1), V(15, z0 + 2));
        }
    }
    for (int32_t x0 = 2; x0 <= 12; x0 += 2)
    {
        if (top)
        {
            b.Add(V(x0, 16), V(x0 + 1, 15), V(x0, 15));
            b.Add(V(x0 + 1, 15), V(x0, 16), V(x0 + 2, 16));
            b.Add(V(x0 + 2, 16), V(x0 + 2, 15), V(x0 + 1, 15));
        }
    }
    for (int32_t x0 = 2; x0 <= 12; x0 += 2)
    {
        if (bottom)
        {
            b.Add(V(x0, 0), V(x0, 1), V(x0 + 1, 1));
            b.Add(V(x0 + 1, 1), V(x0 + 2, 0), V(x0, 0));
            b.Add(V(x0 + 2, 0), V(x0 + 1, 1), V(x0 + 2, 1));
        }
    }
    AddCorner(b, left, top, false, false);
    AddCorner(b, right, top, true, false);
    AddCorner(b, left, bottom, false, true);
    AddCorner(b, right, bottom, true, true);
    // A stitched side gives its outermost row of cells to the fans. Mask 15 leaves 16 x 16 cells,
    // 512 triangles; mask 0 leaves 14 x 14, 392 triangles, beside 72 along the sides and 16 in the
    // corners.
    const int32_t x0 = left ? 1 : 0, x1 = right ? 15 : 16;
    const int32_t z0 = bottom ? 1 : 0, z1 = top ? 15 : 16;
    for (int32_t z = z0; z < z1; ++z)
        for (int32_t x = x0; x < x1; ++x)
        {
            b.Add(V(x, z), V(x, z + 1), V(x + 1, z + 1));
            b.Add(V(x, z), V(x + 1, z + 1), V(x + 1, z));
        }
    return list;
}

namespace
{
CachedList& Get(int32_t mask)
{
    if (!g_Lists)
        g_Lists = new CachedList[16];
    CachedList& list = g_Lists[mask & 15];
    if (list.built)
        return list;
    const std::vector<uint16_t> triangles = BuildTriangles(mask);
    dynamic_array<uint32_t> wide(kMemTempAlloc);
    wide.resize(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i)
        wide[i] = triangles[i];
    dynamic_array<uint32_t> strip(kMemTempAlloc);
    if (StripifyTriangles(wide.data(), wide.size(), strip) && strip.size() <= 0xFFFF)
    {
        // No index exceeds 288, so narrowing back to 16 bits loses nothing.
        list.indices.assign(strip.begin(), strip.end());
        list.topology = 1;
    }
    else
    {
        // Without a stripifier the same triangles are drawn as a list.
        list.indices = triangles;
        list.topology = 0;
    }
    list.built = true;
    return list;
}
} // namespace

const uint16_t* GetIndices(int32_t mask, int32_t& outCount)
{
    CachedList& list = Get(mask);
    outCount = int32_t(list.indices.size());
    // The pointer stays good until Cleanup, as a built list is not changed again.
    return list.indices.data();
}

int32_t GetTopology(int32_t mask)
{
    return Get(mask).topology;
}

void Cleanup()
{
    delete[] g_Lists;
    g_Lists = nullptr;
}
} // namespace PatchIndexCache
