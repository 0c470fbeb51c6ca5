#pragma once
// Loops over the particles' packed Vector3f arrays, four particles (twelve floats, three vectors)
// at a time. Each component takes the operations of the one-particle loop in its order, so the
// results are the same to the bit; the rest after the last four goes one particle at a time.
#include <cstddef>

#include "Runtime/Core/Math/Simd4f.h"
#include "Runtime/Core/Math/Vector3.h"

static_assert(sizeof(Vector3f) == 3 * sizeof(float), "particle vectors are packed");

// The three vectors that repeat a per-particle value over four particles' twelve floats.
struct Vector3fPattern
{
    Simd4f a, b, c;
    explicit Vector3fPattern(const Vector3f& v)
        : a(Simd4f{v.x, v.y, v.z, v.x}), b(Simd4f{v.y, v.z, v.x, v.y}), c(Simd4f{v.z, v.x, v.y, v.z})
    {
    }
};

// Four particles' (x + y) + z from the twelve packed floats q0, q1, q2 of their products.
inline Simd4f SumComponentsOfFour(Simd4f q0, Simd4f q1, Simd4f q2)
{
    const Simd4f x = {q0[0], q0[3], q1[2], q2[1]}, y = {q0[1], q1[0], q1[3], q2[2]},
                 z = {q0[2], q1[1], q2[0], q2[3]};
    return x + y + z;
}

// v[i] += d for i in [first, end).
inline void AddToParticleVectors(Vector3f* v, size_t first, size_t end, const Vector3f& d)
{
    const Vector3fPattern pattern(d);
    size_t i = first;
    for (; i + 4 <= end; i += 4)
    {
        float* f = &v[i].x;
        StoreSimd4f(f, LoadSimd4f(f) + pattern.a);
        StoreSimd4f(f + 4, LoadSimd4f(f + 4) + pattern.b);
        StoreSimd4f(f + 8, LoadSimd4f(f + 8) + pattern.c);
    }
    for (; i < end; ++i)
        v[i] += d;
}

// position[i] += (velocity[i] + animated[i]) * dt for i in [first, end).
inline void IntegrateParticleVectors(Vector3f* position, const Vector3f* velocity, const Vector3f* animated,
                                     size_t first, size_t end, float dt)
{
    size_t i = first;
    for (; i + 4 <= end; i += 4)
    {
        float* p = &position[i].x;
        const float* v = &velocity[i].x;
        const float* a = &animated[i].x;
        for (int k = 0; k < 12; k += 4)
            StoreSimd4f(p + k, LoadSimd4f(p + k) + (LoadSimd4f(v + k) + LoadSimd4f(a + k)) * dt);
    }
    for (; i < end; ++i)
        position[i] += (velocity[i] + animated[i]) * dt;
}
