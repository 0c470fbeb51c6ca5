/*
 * Checks the quaternion, matrix and integer binding functions against the plain math functions or
 * values worked out by hand. Much of it concerns inputs at the edge: axes without length, a zero
 * view direction, t outside 0 to 1, scaled quaternions and integers with no larger power of two.
 * Comparison is exact where the results should agree bit for bit and uses a tolerance elsewhere.
 */
#include "Runtime/Core/Math/MathBindings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "LogCapture.h"
#include "MathTestHelpers.h"

namespace
{
// Compares without tolerance. q and -q count as different here, 0 and -0 as equal, and a NaN
// component fails.
void ExpectSame(const Quaternionf& expected, const Quaternionf& actual)
{
    EXPECT_EQ(expected.x, actual.x);
    EXPECT_EQ(expected.y, actual.y);
    EXPECT_EQ(expected.z, actual.z);
    EXPECT_EQ(expected.w, actual.w);
}
} // namespace

TEST(MathBindings, AngleAxisTakesAnyAxisLength)
{
    const Quaternionf unit = Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis(90.0f, Vector3f(0, 0, 1));
    ExpectSame(unit, Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis(90.0f, Vector3f(0, 0, 2)));
    // The angle is in degrees: half of 90 is 45, whose sine and cosine are both sqrt(0.5).
    EXPECT_NEAR(unit.z, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(unit.w, std::sqrt(0.5f), 1e-6f);
    // At and below the axis threshold: the identity, whatever the angle.
    for (const Vector3f& axis : {Vector3f(0, 0, 0), Vector3f(1e-6f, 0, 0), Vector3f(NAN, 0, 0)})
        ExpectSame(Quaternionf::identity(), Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis(123.0f, axis));
    // This axis is just above the threshold, so it still gives a real rotation instead of the
    // identity.
    EXPECT_NE(Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis(90.0f, Vector3f(2e-6f, 0, 0)).x, 0.0f);
}

TEST(MathBindings, LookRotationFallsBackAndLogsAZeroForward)
{
    LogCapture log;
    const Quaternionf right =
        Quaternion_CUSTOM_INTERNAL_CALL_LookRotation(Vector3f(1, 0, 0), Vector3f(0, 1, 0));
    ExpectNear(RotateVectorByQuat(right, Vector3f(0, 0, 1)), Vector3f(1, 0, 0));
    ExpectNear(RotateVectorByQuat(right, Vector3f(0, 1, 0)), Vector3f(0, 1, 0));
    // The log is checked after each call, so the one line found at the end must come from the zero
    // forward.
    EXPECT_TRUE(log.Take().empty());

    // Forward along up: the turn from +z onto forward, up ignored.
    const Quaternionf parallel =
        Quaternion_CUSTOM_INTERNAL_CALL_LookRotation(Vector3f(0, 3, 0), Vector3f(0, 1, 0));
    ExpectSame(FromToQuaternion(Vector3f(0, 0, 1), Vector3f(0, 1, 0)), parallel);
    EXPECT_TRUE(log.Take().empty());

    ExpectSame(Quaternionf::identity(),
               Quaternion_CUSTOM_INTERNAL_CALL_LookRotation(Vector3f(0, 0, 0), Vector3f(0, 1, 0)));
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Look rotation viewing vector is zero"), std::string::npos) << lines[0];
}

TEST(MathBindings, SlerpLimitsT)
{
    const Quaternionf a = Quaternionf::identity();
    const Quaternionf b = AxisAngle(Vector3f(0, 1, 0), 1.5f);
    ExpectSame(Quaternion_CUSTOM_INTERNAL_CALL_Slerp(a, b, 1.0f),
               Quaternion_CUSTOM_INTERNAL_CALL_Slerp(a, b, 2.0f));
    ExpectSame(Quaternion_CUSTOM_INTERNAL_CALL_Slerp(a, b, 0.0f),
               Quaternion_CUSTOM_INTERNAL_CALL_Slerp(a, b, -1.0f));
    // Half of 1.5 radians is 0.75. The result may carry the opposite sign and still be the same
    // rotation.
    ExpectSameRotation(Quaternion_CUSTOM_INTERNAL_CALL_Slerp(a, b, 0.5f),
                       AxisAngle(Vector3f(0, 1, 0), 0.75f));
}

TEST(MathBindings, InverseAndEulerConversions)
{
    // Only x, y and z are negated; nothing is divided by the squared length, which is 30 here. The
    // result undoes a rotation only if the input has unit length.
    ExpectSame(Quaternionf(-1, -2, -3, 4), Quaternion_CUSTOM_INTERNAL_CALL_Inverse(Quaternionf(1, 2, 3, 4)));
    const Quaternionf negativeZero = Quaternion_CUSTOM_INTERNAL_CALL_Inverse(Quaternionf(0, 0, 0, 1));
    // An equality check cannot tell -0 from 0, so the sign bit is read directly.
    EXPECT_TRUE(std::signbit(negativeZero.x)) << "the sign bit flips";

    ExpectNear(Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(Quaternionf(0, 0, 0, 0)),
               Vector3f(0, 0, 0), 0);
    // Several angle triples can describe one rotation. These stay below a quarter turn, so the
    // same triple comes back.
    const Vector3f euler(0.3f, 1.1f, 0.2f);
    const Quaternionf q = Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad(euler);
    ExpectSame(EulerToQuaternion(euler), q);
    ExpectNear(Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(q), euler);
    // A scaled quaternion is normalised before the conversion.
    ExpectNear(
        Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(Quaternionf(q.x * 5, q.y * 5, q.z * 5, q.w * 5)),
        euler);
}

TEST(MathBindings, TRSAndNextPowerOfTwo)
{
    const Vector3f t(1, 2, 3), s(2, 3, 4);
    const Quaternionf r = AxisAngle(Vector3f(1, 1, 0), 0.7f);
    const Matrix4x4f m = Matrix4x4_CUSTOM_INTERNAL_CALL_TRS(t, r, s);
    ExpectNear(m, MakeTRS(t, r, s), 0);

    // Values round up to a power of two, and 0 and -7 give 0. Above 2^30 the next power is 2^31,
    // whose 32-bit pattern is INT_MIN as a signed number.
    struct Case
    {
        int32_t value, expected;
    } cases[] = {{0, 0},
                 {1, 1},
                 {2, 2},
                 {3, 4},
                 {5, 8},
                 {64, 64},
                 {1024, 1024},
                 {1025, 2048},
                 {-7, 0},
                 {(1 << 30) + 1, INT_MIN},
                 {INT_MAX, INT_MIN},
                 {INT_MIN, INT_MIN}};
    for (const Case& c : cases)
        EXPECT_EQ(Mathf_CUSTOM_NextPowerOfTwo(c.value), c.expected) << c.value;
}
