/*
 * Answers geometric questions about points, segments, triangles and polygons given as packed x, y,
 * z floats. The closest point on a triangle is found in full 3D; the other functions work in the
 * x-z plane, and y matters only where a triangle's height is interpolated. Nothing is kept between
 * calls. Loops over edges run j one vertex behind i, so edge j goes from vertex j to the next one,
 * wrapping at the end, and per-edge results use that index.
 */
#include "Runtime/Navigation/NavGeometry.h"

#include <algorithm>

// The signs of dot products tell whether p is nearest a corner, an edge or the face; the first
// match returns, so the last step is reached only when no corner or edge fits.
void closestPointOnTriangle(float* out, const float* p, const float* a, const float* b, const float* c)
{
    float ab[3], ac[3], ap[3];
    NavVecSub(ab, b, a);
    NavVecSub(ac, c, a);
    NavVecSub(ap, p, a);
    const float d1 = NavVecDot(ab, ap), d2 = NavVecDot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return NavVecCopy(out, a);
    float bp[3];
    NavVecSub(bp, p, b);
    const float d3 = NavVecDot(ab, bp), d4 = NavVecDot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return NavVecCopy(out, b);
    const float vc = d1 * d4 - d3 * d2;
    // Edge ab: with a (0,0,0), b (4,0,0), c (0,0,4) and p (1,0,-2), d1 is 4 and d3 is -12, so the
    // fraction is 4 / 16 and the result (1,0,0).
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return NavVecMad(out, a, ab, d1 / (d1 - d3));
    float cp[3];
    NavVecSub(cp, p, c);
    const float d5 = NavVecDot(ab, cp), d6 = NavVecDot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return NavVecCopy(out, c);
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return NavVecMad(out, a, ac, d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
    {
        float bc[3];
        NavVecSub(bc, c, b);
        return NavVecMad(out, b, bc, (d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    // Face case: va, vb and vc are the unscaled weights of a, b and c, and dividing by their sum
    // makes them add up to one.
    const float s = 1.0f / (va + vb + vc);
    float r[3];
    NavVecMad(r, a, ab, vb * s);
    NavVecMad(out, r, ac, vc * s);
}

bool heightOnTriangle(const float* p, const float* a, const float* b, const float* c, float& outHeight)
{
    const float e[2] = {c[0] - a[0], c[2] - a[2]};
    const float f[2] = {b[0] - a[0], b[2] - a[2]};
    const float g[2] = {p[0] - a[0], p[2] - a[2]};
    const float ee = e[0] * e[0] + e[1] * e[1], ef = e[0] * f[0] + e[1] * f[1];
    const float eg = e[0] * g[0] + e[1] * g[1], ff = f[0] * f[0] + f[1] * f[1];
    const float fg = f[0] * g[0] + f[1] * g[1];
    // Zero when the triangle has no area in x-z, as a vertical one has. Otherwise u is the weight
    // of c and w that of b, whichever way the triangle is wound.
    const float denom = ee * ff - ef * ef;
    if (denom == 0.0f || !std::isfinite(denom))
        return false; // degenerate: never inside
    const float inv = 1.0f / denom;
    const float u = (ff * eg - ef * fg) * inv;
    const float w = (ee * fg - ef * eg) * inv;
    const float eps = 1e-4f;
    // The tolerance lets a point on an edge shared by two triangles hit despite rounding.
    // outHeight is written only on a hit.
    if (u >= -eps && w >= -eps && (u + w) <= 1.0f + eps)
    {
        outHeight = a[1] + (c[1] - a[1]) * u + (b[1] - a[1]) * w;
        return true;
    }
    return false;
}

float distPointSegmentSqr2D(const float* p, const float* a, const float* b, float& outT)
{
    const float abx = b[0] - a[0], abz = b[2] - a[2];
    float dx = p[0] - a[0], dz = p[2] - a[2];
    const float d = abx * abx + abz * abz;
    float t = 0.0f;
    // A zero-length segment leaves t at 0, so the distance is measured to a.
    if (d > 0.0f)
        t = std::clamp((abx * dx + abz * dz) / d, 0.0f, 1.0f);
    if (!(t >= 0.0f)) // NaN from non-finite input
        t = 0.0f;
    dx = a[0] + t * abx - p[0];
    dz = a[2] + t * abz - p[2];
    outT = t;
    return dx * dx + dz * dz;
}

// Needs the winding whose x-z area value is positive; with the other one, interior points are
// rejected. A point exactly on an edge counts as inside.
bool pointInConvexPolygon2D(const float* p, const float* verts, int n)
{
    for (int i = 0, j = n - 1; i < n; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        if ((p[0] - vj[0]) * (vi[2] - vj[2]) < (p[2] - vj[2]) * (vi[0] - vj[0]))
            return false;
    }
    return true;
}

bool pointInPolygonWithEdgeDistances2D(const float* p, const float* verts, int n, float* outDistSqr,
                                       float* outT)
{
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        // Each edge crossed on one side of p flips the result, so winding does not matter. The
        // strict comparison on both ends counts a vertex level with p once, and also keeps the
        // divisor from being zero.
        if (((vi[2] > p[2]) != (vj[2] > p[2])) &&
            (p[0] < (vj[0] - vi[0]) * (p[2] - vi[2]) / (vj[2] - vi[2]) + vi[0]))
            inside = !inside;
        outDistSqr[j] = distPointSegmentSqr2D(p, vj, vi, outT[j]);
    }
    return inside;
}

// Narrows the range 0..1 edge by edge. For a square from 0 to 2, a segment from x -1 to x 3 at z 1
// gives 0.25 and 0.75. An edge output of -1 means that end of the segment was not cut. After false
// the outputs may be partly updated.
bool clipSegmentByPolygon2D(const float* p0, const float* p1, const float* verts, int n, float& outTMin,
                            float& outTMax, int& outEdgeMin, int& outEdgeMax)
{
    outTMin = 0.0f;
    outTMax = 1.0f;
    outEdgeMin = -1;
    outEdgeMax = -1;
    float dir[3];
    NavVecSub(dir, p1, p0);
    for (int i = 0, j = n - 1; i < n; j = i++)
    {
        float e[3], d[3];
        NavVecSub(e, &verts[i * 3], &verts[j * 3]);
        NavVecSub(d, p0, &verts[j * 3]);
        const float num = e[2] * d[0] - e[0] * d[2];
        const float den = dir[2] * e[0] - dir[0] * e[2];
        // Parallel to this edge: the segment is either wholly outside it, or the edge sets no
        // limit.
        if (std::fabs(den) < 1e-8f)
        {
            if (num < 0.0f)
                return false;
            continue;
        }
        const float t = num / den;
        // A negative den means the segment is crossing to the inner side, so t can only raise the
        // entry; otherwise it can only lower the exit.
        if (den < 0.0f)
        {
            if (t > outTMin)
            {
                outTMin = t;
                outEdgeMin = j;
                if (outTMin > outTMax)
                    return false;
            }
        }
        else
        {
            if (t < outTMax)
            {
                outTMax = t;
                outEdgeMax = j;
                if (outTMax < outTMin)
                    return false;
            }
        }
    }
    return true;
}

namespace
{
void ProjectPolygon(const float* axis, const float* poly, int n, float& outMin, float& outMax)
{
    outMin = outMax = axis[0] * poly[0] + axis[2] * poly[2];
    for (int i = 1; i < n; ++i)
    {
        const float d = axis[0] * poly[i * 3] + axis[2] * poly[i * 3 + 2];
        outMin = std::min(outMin, d);
        outMax = std::max(outMax, d);
    }
}

bool SeparatedOnEdges(const float* edgesOf, int nE, const float* polyA, int nA, const float* polyB, int nB)
{
    for (int i = 0, j = nE - 1; i < nE; j = i++)
    {
        const float* va = &edgesOf[j * 3];
        const float* vb = &edgesOf[i * 3];
        // The edge's normal in x-z, not normalised, so the projections and the 1e-4 margin below
        // scale with edge length. Polygons that merely touch count as separated.
        const float axis[3] = {vb[2] - va[2], 0.0f, -(vb[0] - va[0])};
        float minA, maxA, minB, maxB;
        ProjectPolygon(axis, polyA, nA, minA, maxA);
        ProjectPolygon(axis, polyB, nB, minB, maxB);
        if (maxB < minA + 1e-4f || minB > maxA - 1e-4f)
            return true;
    }
    return false;
}
} // namespace

// Both edge sets are needed, since the separating axis may be normal to an edge of either polygon.
bool convexPolygonsOverlap2D(const float* polyA, int nA, const float* polyB, int nB)
{
    if (SeparatedOnEdges(polyA, nA, polyA, nA, polyB, nB))
        return false;
    return !SeparatedOnEdges(polyB, nB, polyA, nA, polyB, nB);
}

// Sides are numbered 0 to 7 from +x through +z, with corners odd and opposites four apart; 0xFF
// means inside. The minimum is inclusive and the maximum exclusive. Past the x maximum and below
// the z minimum, the bits 1 and 8 give side 7.
uint8_t sideOfBounds(const float* p, const float* boundsMin, const float* boundsMax)
{
    const unsigned xp = p[0] >= boundsMax[0] ? 1 : 0;
    const unsigned zp = p[2] >= boundsMax[2] ? 2 : 0;
    const unsigned xm = p[0] < boundsMin[0] ? 4 : 0;
    const unsigned zm = p[2] < boundsMin[2] ? 8 : 0;
    switch (xp | zp | xm | zm)
    {
    case 1:
        return 0;
    case 1 | 2:
        return 1;
    case 2:
        return 2;
    case 4 | 2:
        return 3;
    case 4:
        return 4;
    case 4 | 8:
        return 5;
    case 8:
        return 6;
    case 1 | 8:
        return 7;
    default:
        return 0xFF;
    }
}
