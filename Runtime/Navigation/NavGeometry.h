#pragma once
// Small pure functions on points (x, y, z with y up), segments, triangles and convex polygons
// that the mesh, its queries and the surface operations share. The 2D functions use x and z
// only. None allocates; none fails except by its boolean result.
#include <cmath>
#include <cstdint>

inline void NavVecCopy(float* out, const float* a)
{
    out[0] = a[0], out[1] = a[1], out[2] = a[2];
}
inline void NavVecSet(float* out, float x, float y, float z)
{
    out[0] = x, out[1] = y, out[2] = z;
}
inline void NavVecSub(float* out, const float* a, const float* b)
{
    out[0] = a[0] - b[0], out[1] = a[1] - b[1], out[2] = a[2] - b[2];
}
inline void NavVecAdd(float* out, const float* a, const float* b)
{
    out[0] = a[0] + b[0], out[1] = a[1] + b[1], out[2] = a[2] + b[2];
}
// out = a + b * s
inline void NavVecMad(float* out, const float* a, const float* b, float s)
{
    out[0] = a[0] + b[0] * s, out[1] = a[1] + b[1] * s, out[2] = a[2] + b[2] * s;
}
inline void NavVecLerp(float* out, const float* a, const float* b, float t)
{
    out[0] = a[0] + (b[0] - a[0]) * t, out[1] = a[1] + (b[1] - a[1]) * t, out[2] = a[2] + (b[2] - a[2]) * t;
}
inline float NavVecDot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline float NavVecDistSqr(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return dx * dx + dy * dy + dz * dz;
}
inline float NavVecDist(const float* a, const float* b)
{
    return std::sqrt(NavVecDistSqr(a, b));
}
inline float NavVecDist2DSqr(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dz = b[2] - a[2];
    return dx * dx + dz * dz;
}
// Twice the signed x-z area of triangle abc.
inline float NavTriArea2D(const float* a, const float* b, const float* c)
{
    return (c[0] - a[0]) * (b[2] - a[2]) - (b[0] - a[0]) * (c[2] - a[2]);
}
// Equal within 1/16384 (squared distance below 3.7252903e-9).
inline bool NavVecEqual(const float* a, const float* b)
{
    return NavVecDistSqr(a, b) < (1.0f / 16384.0f) * (1.0f / 16384.0f);
}

void closestPointOnTriangle(float* out, const float* p, const float* a, const float* b, const float* c);
bool heightOnTriangle(const float* p, const float* a, const float* b, const float* c, float& outHeight);
float distPointSegmentSqr2D(const float* p, const float* a, const float* b, float& outT);
// verts holds n points of 3 floats.
bool pointInConvexPolygon2D(const float* p, const float* verts, int n);
bool pointInPolygonWithEdgeDistances2D(const float* p, const float* verts, int n, float* outDistSqr,
                                       float* outT);
bool clipSegmentByPolygon2D(const float* p0, const float* p1, const float* verts, int n, float& outTMin,
                            float& outTMax, int& outEdgeMin, int& outEdgeMax);
bool convexPolygonsOverlap2D(const float* polyA, int nA, const float* polyB, int nB);
// The side number (0 +x, 1 +x+z, ... 7 +x-z) of p outside the bounds, 0xFF inside.
uint8_t sideOfBounds(const float* p, const float* boundsMin, const float* boundsMax);
