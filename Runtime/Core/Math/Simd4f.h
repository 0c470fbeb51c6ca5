#pragma once
// Four-lane float vector for the bulk kernels. GCC's vector extension compiles to the
// processor's 128-bit unit (SSE here) and to plain scalar code elsewhere. Every operation is
// lane-wise with the same order as the scalar formulas, so vector and scalar paths give the
// same results bit for bit. Loads and stores go through memcpy: no alignment is assumed.
#include <cmath>
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

typedef float Simd4f __attribute__((vector_size(16)));
// The lane masks of comparisons: all bits set where a lane's comparison holds.
typedef int Simd4i __attribute__((vector_size(16)));

inline Simd4f LoadSimd4f(const float* p)
{
    Simd4f v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}
inline Simd4f LoadSimd3f(const float* p)
{
    return Simd4f{p[0], p[1], p[2], 0.0f};
}
inline void StoreSimd4f(float* p, Simd4f v)
{
    std::memcpy(p, &v, sizeof(v));
}
inline void StoreSimd3f(float* p, Simd4f v)
{
    std::memcpy(p, &v, 3 * sizeof(float));
}
inline Simd4f SplatSimd4f(float s)
{
    return Simd4f{s, s, s, s};
}
// a where the mask is set, b elsewhere.
inline Simd4f SelectSimd4f(Simd4i mask, Simd4f a, Simd4f b)
{
    return reinterpret_cast<Simd4f>((reinterpret_cast<Simd4i>(a) & mask) |
                                    (reinterpret_cast<Simd4i>(b) & ~mask));
}
// The square root of each lane, correctly rounded as std::sqrt's.
inline Simd4f SqrtSimd4f(Simd4f v)
{
#if defined(__SSE__)
    return _mm_sqrt_ps(v);
#else
    return Simd4f{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

// The four columns of a column-major 4x4 matrix.
struct Simd4fColumns
{
    Simd4f c0, c1, c2, c3;
};
inline Simd4fColumns LoadColumns(const float* m)
{
    return {LoadSimd4f(m), LoadSimd4f(m + 4), LoadSimd4f(m + 8), LoadSimd4f(m + 12)};
}
// M * (x, y, z, 1) and M * (x, y, z, 0).
inline Simd4f TransformPoint(const Simd4fColumns& m, float x, float y, float z)
{
    return m.c0 * x + m.c1 * y + m.c2 * z + m.c3;
}
inline Simd4f TransformDirection(const Simd4fColumns& m, float x, float y, float z)
{
    return m.c0 * x + m.c1 * y + m.c2 * z;
}
