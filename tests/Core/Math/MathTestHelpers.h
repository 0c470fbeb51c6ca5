/*
 * Gives the math tests tolerant comparisons for vectors, matrices and rotations, and builders for
 * the quaternions and matrices they start from. The checks are non-fatal, so one call reports each
 * component that differs.
 */
#pragma once
// Comparisons shared by the math tests.
#include <gtest/gtest.h>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"

inline void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

inline void ExpectNear(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

inline void ExpectNear(const Matrix3x3f& a, const Matrix3x3f& b, float tolerance = 1e-5f)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

// The same rotation: q and -q both count.
inline void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b, float tolerance = 1e-5f)
{
    // For unit quaternions the dot product is the cosine of half the angle between the rotations,
    // so 1 or -1 means they agree. Other lengths distort it.
    EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, tolerance) << a.x << " " << a.y << " " << a.z << " " << a.w;
}

// The angle is in radians. The axis may have any length except zero.
inline Quaternionf AxisAngle(const Vector3f& axis, float angle)
{
    const Vector3f n = Normalize(axis);
    const float s = std::sin(angle * 0.5f);
    return Quaternionf(n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f));
}

inline Matrix4x4f MakeTRS(const Vector3f& t, const Quaternionf& r, const Vector3f& s)
{
    Matrix4x4f m;
    m.SetTRS(t, r, s);
    return m;
}
