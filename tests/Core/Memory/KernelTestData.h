/*
 * Supplies the vector kernel tests with inputs that depend only on a seed, and with plain formulas
 * to compare against. Each draw advances the one state word, so adding or removing a draw changes
 * all the values after it. The matrices combine translation, rotation and scale.
 */
#pragma once
// Deterministic inputs and scalar reference formulas for the vector kernel tests.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"

// Repeatable pseudo-random floats in [-range, range].
class TestRandom
{
  public:
    explicit TestRandom(uint32_t seed) : m_State(seed) {}
    float Next(float range = 1.0f)
    {
        m_State = m_State * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly and give [0, 1), then [-1, 1): 2^23 becomes 0.5 and
        // then 0.
        return (float(m_State >> 8) / float(1u << 24) * 2.0f - 1.0f) * range;
    }
    std::vector<float> Floats(size_t count, float range = 1.0f)
    {
        std::vector<float> v(count);
        for (float& f : v)
            f = Next(range);
        return v;
    }
    Matrix4x4f Matrix()
    {
        Matrix4x4f m;
        // x lies in [0.5, 2.5), so the axis never has zero length and the division by its
        // magnitude is defined.
        const Vector3f axis(Next() + 1.5f, Next(), Next());
        const float angle = Next(3.0f);
        const float s = std::sin(angle / 2) / Magnitude(axis);
        m.SetTRS(Vector3f(Next(5), Next(5), Next(5)),
                 Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2)),
                 Vector3f(Next() + 1.5f, Next() + 1.5f, Next() + 1.5f));
        return m;
    }

  private:
    uint32_t m_State;
};

// Reference transforms, one element at a time.
inline void ReferencePoint(const Matrix4x4f& m, const float* in, float* out)
{
    // Row 3 is ignored, so there is no divide by w. out must not overlap in, which is read again
    // for each row.
    for (int r = 0; r < 3; ++r)
        out[r] = m.Get(r, 0) * in[0] + m.Get(r, 1) * in[1] + m.Get(r, 2) * in[2] + m.Get(r, 3);
}
inline void ReferenceDirection(const Matrix4x4f& m, const float* in, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = m.Get(r, 0) * in[0] + m.Get(r, 1) * in[1] + m.Get(r, 2) * in[2];
}
