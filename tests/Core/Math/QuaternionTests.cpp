/*
 * Checks quaternion rotations and their conversions to and from matrices and Euler angles. Most
 * results are compared as rotations, because q and -q turn a vector in the same way and either
 * sign may come back. The helpers wrap conversions that write through an output argument, so that
 * round trips can be written as one expression. Angles are in radians, products apply their right
 * factor first, and the degenerate inputs each have a pinned result. One slerp test compares exact
 * floats, since the order of its divisions shows up in the last bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "MathTestHelpers.h"

namespace
{
constexpr float kPI = 3.14159265f;

Matrix3x3f ToMatrix(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    return m;
}

Quaternionf ToQuaternion(const Matrix3x3f& m)
{
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}
} // namespace

TEST(Quaternion, MatrixConvention)
{
    const float angle = 0.6f;
    // The vector part holds the sine of half the angle and w, stored last, its cosine. A negative
    // sine in row 0, column 1 means the matrix is meant for column vectors.
    const Matrix3x3f m = ToMatrix(Quaternionf(0, 0, std::sin(angle / 2), std::cos(angle / 2)));
    EXPECT_NEAR(m.Get(0, 1), -std::sin(angle), 1e-6f);
    EXPECT_NEAR(m.Get(1, 0), std::sin(angle), 1e-6f);

    Matrix4x4f wide;
    // Starts with a translation so that the test notices a conversion that writes only the 3x3
    // part.
    wide.SetTranslate(Vector3f(5, 5, 5));
    QuaternionToMatrix(AxisAngle(Vector3f(1, 0, 0), 0.3f), wide);
    EXPECT_EQ(wide.GetPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(wide.Get(3, 3), 1.0f);

    ExpectNear(RotateVectorByQuat(AxisAngle(Vector3f(0, 1, 0), kPI / 2), Vector3f(1, 0, 0)),
               Vector3f(0, 0, -1));
}

TEST(Quaternion, MatrixRoundTripInEveryBranch)
{
    // Small angles take the trace branch, half turns about each axis the three others.
    const Quaternionf rotations[] = {
        AxisAngle(Vector3f(1, 2, 3), 0.5f),
        AxisAngle(Vector3f(1, 0.1f, 0), 3.0f),
        AxisAngle(Vector3f(0.1f, 1, 0), 3.0f),
        AxisAngle(Vector3f(0, 0.1f, 1), 3.0f),
        Quaternionf(0, 0, 0, 1),
    };
    for (const Quaternionf& q : rotations)
    {
        // At 3 radians the trace is 1 + 2 cos(3), about -0.98, and w is cos(1.5), about 0.07.
        // Dividing by so small a w would cost precision, which is why the other components have
        // their own branches.
        const Quaternionf back = ToQuaternion(ToMatrix(q));
        ExpectSameRotation(back, q);
        EXPECT_NEAR(Magnitude(back), 1.0f, 1e-6f);
    }
    // The result is normalised even for a scaled rotation matrix.
    Matrix3x3f scaled = ToMatrix(AxisAngle(Vector3f(1, 0, 0), 0.4f));
    Matrix3x3f s;
    s.SetScale(Vector3f(2, 2, 2));
    // Every column now has length 2, so a conversion that trusted its input to be a pure rotation
    // would not return a unit quaternion.
    scaled *= s;
    EXPECT_NEAR(Magnitude(ToQuaternion(scaled)), 1.0f, 1e-6f);
}

TEST(Quaternion, EulerOrderIsYXZ)
{
    // The components are the angles about x, y and z. The name of the test lists the factors of
    // the product from left to right, which is the reverse of the order in which a vector meets
    // them.
    const Vector3f euler(0.3f, -0.7f, 1.2f);
    const Quaternionf q = EulerToQuaternion(euler);
    const Quaternionf composed = AxisAngle(Vector3f(0, 1, 0), euler.y) *
                                 AxisAngle(Vector3f(1, 0, 0), euler.x) *
                                 AxisAngle(Vector3f(0, 0, 1), euler.z);
    ExpectSameRotation(q, composed);

    // Applied to a vector: about z first, then x, then y.
    const Vector3f v(1, 2, 3);
    const Vector3f stepwise =
        RotateVectorByQuat(AxisAngle(Vector3f(0, 1, 0), euler.y),
                           RotateVectorByQuat(AxisAngle(Vector3f(1, 0, 0), euler.x),
                                              RotateVectorByQuat(AxisAngle(Vector3f(0, 0, 1), euler.z), v)));
    ExpectNear(RotateVectorByQuat(q, v), stepwise);
}

TEST(Quaternion, EulerRoundTripIsWrappedIntoZeroTwoPi)
{
    const Vector3f cases[] = {{0.3f, 0.5f, 0.7f}, {-0.2f, -1.0f, 2.5f}, {1.0f, 3.0f, -3.0f}};
    for (const Vector3f& euler : cases)
    {
        // The angles themselves are not compared: -0.2 comes back as about 6.08, the same turn
        // plus a full circle.
        const Vector3f back = QuaternionToEuler(EulerToQuaternion(euler));
        for (int i = 0; i < 3; ++i)
        {
            // Slightly below zero is accepted, as rounding can leave a tiny negative angle.
            EXPECT_GE(back[i], -0.0001f);
            EXPECT_LT(back[i], 2 * kPI);
        }
        ExpectSameRotation(EulerToQuaternion(back), EulerToQuaternion(euler));
    }
}

TEST(Quaternion, MatrixToEulerCases)
{
    // The 9s make sure that each angle is written, zeros included.
    Vector3f euler(9, 9, 9);
    EXPECT_TRUE(MatrixToEuler(Matrix3x3f(), euler));
    ExpectNear(euler, Vector3f(0, 0, 0));

    EXPECT_TRUE(MatrixToEuler(ToMatrix(AxisAngle(Vector3f(1, 0, 0), -10.0f * kPI / 180.0f)), euler));
    // Ten degrees are 0.1745329 radians, so -10 degrees is returned as about 6.1087.
    EXPECT_NEAR(euler.x, 2 * kPI - 0.1745329f, 1e-5f);

    // m12 exactly 0.999 is already the gimbal case.
    Matrix3x3f gimbal;
    // With this angle order the element in row 1, column 2 is -sin(x), so a value near 1 means x
    // is near -pi/2, which is wrapped to 3 pi/2 = 4.712389. The matrix is otherwise the identity
    // and not a true rotation; that single element selects the case.
    gimbal.Get(1, 2) = 0.999f;
    EXPECT_FALSE(MatrixToEuler(gimbal, euler));
    EXPECT_NEAR(euler.x, 4.712389f, 1e-6f);
    EXPECT_EQ(euler.z, 0.0f);

    // Looking straight up: x is a quarter turn, y keeps the rest of the rotation.
    const Quaternionf up = AxisAngle(Vector3f(0, 1, 0), 0.5f) * AxisAngle(Vector3f(1, 0, 0), -kPI / 2);
    // False signals that y and z could not be told apart, not that the call failed: the angles are
    // still filled in, with z set to 0.
    EXPECT_FALSE(MatrixToEuler(ToMatrix(up), euler));
    EXPECT_NEAR(euler.x, 3 * kPI / 2, 1e-6f);
    EXPECT_NEAR(euler.y, 0.5f, 1e-3f);

    const Quaternionf down = AxisAngle(Vector3f(0, 1, 0), 0.5f) * AxisAngle(Vector3f(1, 0, 0), kPI / 2);
    EXPECT_FALSE(MatrixToEuler(ToMatrix(down), euler));
    EXPECT_NEAR(euler.x, kPI / 2, 1e-6f);
    EXPECT_NEAR(euler.y, 0.5f, 1e-3f);
}

TEST(Quaternion, Slerp)
{
    const Quaternionf a = AxisAngle(Vector3f(0, 0, 1), 0.0f);
    const Quaternionf b = AxisAngle(Vector3f(0, 0, 1), kPI / 2);
    ExpectSameRotation(QuaternionSlerp(a, b, 0.5f), AxisAngle(Vector3f(0, 0, 1), kPI / 4));

    // -a is the same rotation: the shorter arc stays at a.
    const Quaternionf q = AxisAngle(Vector3f(1, 2, 3), 1.0f);
    const Quaternionf minusQ(-q.x, -q.y, -q.z, -q.w);
    // One end has to be negated before blending, because q and -q added together would cancel.
    for (float t : {0.0f, 0.3f, 1.0f})
        ExpectSameRotation(QuaternionSlerp(q, minusQ, t), q);

    // Far apart: not renormalised (a short end stays short); close: normalised.
    const Quaternionf shortEnd(b.x * 0.5f, b.y * 0.5f, b.z * 0.5f, b.w * 0.5f);
    // The dot product is about 0.35, so the spherical formula applies and t = 1 returns the short
    // end with its length of 0.5.
    EXPECT_LT(Magnitude(QuaternionSlerp(a, shortEnd, 1.0f)), 0.9f);
    const Quaternionf nearEnd(0, 0, 0.05f, 1.5f);
    // The dot product is 1.5, so the ends count as close. Plain blending gives (0, 0, 0.025,
    // 1.25), and only normalising brings that back to length 1.
    EXPECT_NEAR(Magnitude(QuaternionSlerp(a, nearEnd, 0.5f)), 1.0f, 1e-6f);
}

TEST(Quaternion, SlerpDividesTheWeightedSumOnce)
{
    // (a sin((1 - t) angle) + b sin(t angle)) / sin(angle), to the last bit; dividing each
    // weight first rounds differently in these cases.
    struct Case
    {
        Quaternionf a, b;
        float t;
        Quaternionf expected;
    };
    // In the first case the dot product is 0.6, so sin(angle) is 0.8 and the angle about 0.927. At
    // t = 0.25, z is 0.8 * sin(0.232) / 0.8, about 0.2298, and the hexadecimal literal gives its
    // exact bits.
    const Case cases[] = {
        {{0, 0, 0, 1}, {0, 0, 0.8f, 0.6f}, 0.25f, {0, 0, 0x1.d688b2p-3f, 0x1.f24db2p-1f}},
        {{0, 0.28f, 0, 0.96f}, {0, 0.6f, 0, 0.8f}, 0.5f, {0, 0x1.c9f25ep-2f, 0, 0x1.c9f25ep-1f}},
        {{0.6f, 0, 0, 0.8f},
         {0.48f, 0.36f, 0, 0.8f},
         0.3f,
         {0x1.252026p-1f, 0x1.c44f56p-4f, 0, 0x1.9ff664p-1f}},
    };
    for (const Case& c : cases)
    {
        const Quaternionf q = QuaternionSlerp(c.a, c.b, c.t);
        EXPECT_EQ(q.x, c.expected.x) << c.t;
        EXPECT_EQ(q.y, c.expected.y) << c.t;
        EXPECT_EQ(q.z, c.expected.z) << c.t;
        EXPECT_EQ(q.w, c.expected.w) << c.t;
    }
}

TEST(Quaternion, Angle)
{
    const Quaternionf a = AxisAngle(Vector3f(0, 1, 0), 0.2f);
    EXPECT_NEAR(QuaternionAngle(a, AxisAngle(Vector3f(0, 1, 0), 1.0f)), 0.8f, 1e-5f);
    EXPECT_EQ(QuaternionAngle(a, a), 0.0f);
    const Quaternionf minusA(-a.x, -a.y, -a.z, -a.w);
    // The arc cosine is steep near 1: a dot product one float step below 1 already means an angle
    // of about 7e-4, so this tolerance has to be wider than the others.
    EXPECT_NEAR(QuaternionAngle(a, minusA), 0.0f, 1e-3f);
}

TEST(Quaternion, LookRotation)
{
    Matrix3x3f m;
    // The view direction has length 5 and must be normalised on the way. Forward maps to +z and up
    // to +y, so this pair gives the identity.
    ASSERT_TRUE(LookRotationToMatrix(Vector3f(0, 0, 5), Vector3f(0, 1, 0), &m));
    ExpectNear(m, Matrix3x3f());
    ASSERT_TRUE(LookRotationToMatrix(Vector3f(1, 0, 0), Vector3f(0, 1, 0), &m));
    ExpectNear(m.MultiplyVector3(Vector3f(0, 0, 1)), Vector3f(1, 0, 0));
    ExpectNear(m.MultiplyVector3(Vector3f(0, 1, 0)), Vector3f(0, 1, 0));

    // The view is parallel to up, has no length, or holds a NaN; none of these defines a rotation.
    const Vector3f failing[][2] = {
        {Vector3f(0, 2, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(std::numeric_limits<float>::quiet_NaN(), 0, 1), Vector3f(0, 1, 0)}};
    for (const auto& c : failing)
    {
        Matrix3x3f out;
        // Starts as a scale of 3, so the identity found afterwards must come from the failing
        // call.
        out.SetScale(Vector3f(3, 3, 3));
        EXPECT_FALSE(LookRotationToMatrix(c[0], c[1], &out));
        ExpectNear(out, Matrix3x3f());
        Quaternionf q(1, 2, 3, 4);
        EXPECT_FALSE(LookRotationToQuaternion(c[0], c[1], &q));
        // Unlike the matrix version, which resets its output to the identity, this one leaves the
        // caller's quaternion untouched on failure.
        EXPECT_EQ(q, Quaternionf(1, 2, 3, 4));
    }

    Quaternionf q;
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(1, 0, 0), Vector3f(0, 1, 0), &q));
    ExpectSameRotation(q, AxisAngle(Vector3f(0, 1, 0), kPI / 2));
}

TEST(Quaternion, FromTo)
{
    // Opposite vectors have a zero cross product, so the axis cannot come from it and any
    // perpendicular one will do. A half turn has w = cos(pi/2) = 0.
    const Quaternionf halfTurn = FromToQuaternion(Vector3f(0, 0, 1), Vector3f(0, 0, -1));
    ExpectNear(RotateVectorByQuat(halfTurn, Vector3f(0, 0, 1)), Vector3f(0, 0, -1));
    EXPECT_NEAR(halfTurn.w, 0.0f, 1e-6f);
    EXPECT_NEAR(halfTurn.z, 0.0f, 1e-6f); // the axis is perpendicular to z

    ExpectSameRotation(FromToQuaternion(Vector3f(1, 2, 3), Vector3f(2, 4, 6)), Quaternionf());
    EXPECT_EQ(FromToQuaternion(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), Quaternionf());
    // Input too short to have a usable direction counts like the zero vector and gives the
    // identity.
    EXPECT_EQ(FromToQuaternion(Vector3f(1, 0, 0), Vector3f(0, 1e-6f, 0)), Quaternionf());

    const Vector3f from(1, -2, 0.5f), to(-3, 0.2f, 4);
    // A rotation keeps lengths, so the two directions can only be compared after normalising.
    ExpectNear(RotateVectorByQuat(FromToQuaternion(from, to), Normalize(from)), Normalize(to));
}
