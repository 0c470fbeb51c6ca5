/*
 * Converts rotations between quaternions, matrices and Euler angles, and builds them from
 * direction vectors. Matrix3x3f is the common intermediate: rotating a vector, reading Euler
 * angles and both direction-based quaternion builders pass through one. WriteRotation expands a
 * quaternion into matrix elements, and MatrixToQuaternion goes back and normalises its result.
 * Nothing is kept between calls.
 */
#include "Runtime/Core/Math/Quaternion.h"

#include <algorithm>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"

namespace
{
constexpr float kPI = 3.14159265358979323846f;
constexpr float kTwoPI = 2.0f * kPI;

// The nine rotation elements, as (row, column) -> value.
template <class Matrix> void WriteRotation(const Quaternionf& q, Matrix& m)
{
    // The products already carry the factor 2, so xx is 2x². A quarter turn about z, (0, 0,
    // 0.7071, 0.7071), has zz = wz = 1, which gives m(0, 0) = 0, m(0, 1) = -1 and m(1, 0) = 1.
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;

    m.Get(0, 0) = 1.0f - (yy + zz);
    m.Get(0, 1) = xy - wz;
    m.Get(0, 2) = xz + wy;
    m.Get(1, 0) = xy + wz;
    m.Get(1, 1) = 1.0f - (xx + zz);
    m.Get(1, 2) = yz - wx;
    m.Get(2, 0) = xz - wy;
    m.Get(2, 1) = yz + wx;
    m.Get(2, 2) = 1.0f - (xx + yy);
}

// Brings an angle into [0, 2pi) with a small tolerance on both ends.
float WrapAngle(float angle)
{
    // One correction is enough because asin and atan2 stay within [-pi, pi]: -pi/2 becomes 3pi/2.
    // Values down to -0.0001 pass unchanged, so rounding noise around zero does not jump to a full
    // turn.
    if (angle < -0.0001f)
        return angle + kTwoPI;
    if (angle > 6.283085f)
        return angle - kTwoPI;
    return angle;
}

// q must not have zero length, since the division has no guard.
Quaternionf NormalizeQuaternion(const Quaternionf& q)
{
    const float length = Magnitude(q);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}
} // namespace

Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    return m.MultiplyVector3(v);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m)
{
    WriteRotation(q, m);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m)
{
    // WriteRotation sets just the upper 3x3, so the rest has to be filled first.
    m.SetIdentity();
    WriteRotation(q, m);
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    // For a rotation the trace is 4w² - 1, so this branch means |w| > 0.5 and s = 2|w| is well
    // away from zero. The identity has trace 3, s = 2 and w = 1.
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f);
        const float f = 0.5f / s;
        q = Quaternionf(f * (m.Get(2, 1) - m.Get(1, 2)), f * (m.Get(0, 2) - m.Get(2, 0)),
                        f * (m.Get(1, 0) - m.Get(0, 1)), s * 0.5f);
    }
    else
    {
        // The largest diagonal element decides which component is computed first.
        static const int kNext[3] = {1, 2, 0};
        int i = m.Get(1, 1) > m.Get(0, 0) ? 1 : 0;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        // i, j, k stay in cyclic order, which keeps the signs of the differences right. A half
        // turn about x has diagonal (1, -1, -1): i = 0, s = 2, v[0] = 1 and w = 0.
        const int j = kNext[i];
        const int k = kNext[j];

        const float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        const float f = 0.5f / s;
        float v[3];
        v[i] = s * 0.5f;
        v[j] = f * (m.Get(i, j) + m.Get(j, i));
        v[k] = f * (m.Get(i, k) + m.Get(k, i));
        q = Quaternionf(v[0], v[1], v[2], f * (m.Get(k, j) - m.Get(j, k)));
    }
    q = NormalizeQuaternion(q);
}

Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    const float sx = std::sin(euler.x * 0.5f), cx = std::cos(euler.x * 0.5f);
    const float sy = std::sin(euler.y * 0.5f), cy = std::cos(euler.y * 0.5f);
    const float sz = std::sin(euler.z * 0.5f), cz = std::cos(euler.z * 0.5f);
    // This is the product qy * qx * qz of the three half-angle quaternions, multiplied out.
    return Quaternionf(sx * cy * cz + cx * sy * sz, cx * sy * cz - sx * cy * sz, cx * cy * sz - sx * sy * cz,
                       cx * cy * cz + sx * sy * sz);
}

Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    Vector3f euler;
    MatrixToEuler(m, euler);
    return euler;
}

bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler)
{
    // In Ry * Rx * Rz this element is -sin(x). The other elements read below carry a factor
    // cos(x), which atan2 cancels but which vanishes near a quarter turn; 0.999 is reached at
    // about 87.4 degrees.
    const float m12 = m.Get(1, 2);
    if (m12 < 0.999f && m12 > -0.999f)
    {
        euler.x = WrapAngle(std::asin(-m12));
        euler.y = WrapAngle(std::atan2(m.Get(0, 2), m.Get(2, 2)));
        euler.z = WrapAngle(std::atan2(m.Get(1, 0), m.Get(1, 1)));
        return true;
    }
    // Gimbal lock: x is a quarter turn either way and z is folded into y.
    if (m12 >= 0.999f)
    {
        euler.x = 3.0f * kPI / 2.0f;
        // Here sin(x) = -1 and the first row depends on y + z alone, so y receives that sum.
        euler.y = WrapAngle(std::atan2(-m.Get(0, 1), m.Get(0, 0)));
    }
    else
    {
        euler.x = kPI / 2.0f;
        // With sin(x) = 1 the first row depends on y - z instead.
        euler.y = WrapAngle(std::atan2(m.Get(0, 1), m.Get(0, 0)));
    }
    euler.z = 0.0f;
    return false;
}

Quaternionf QuaternionSlerp(const Quaternionf& a, const Quaternionf& end, float t)
{
    Quaternionf b = end;
    float d = Dot(a, b);
    // q and -q are the same rotation; flipping one end selects the shorter arc.
    if (d < 0.0f)
    {
        b = Quaternionf(-b.x, -b.y, -b.z, -b.w);
        d = -d;
    }
    // Below 0.95 the angle exceeds about 18 degrees, so its sine is above 0.3. With d = 0.5 and t
    // = 0.5 both weights are sin(30°) / sin(60°) = 0.577.
    if (d < 0.95f)
    {
        const float angle = std::acos(d);
        const float sinAngle = std::sin(angle);
        const float wa = std::sin((1.0f - t) * angle);
        const float wb = std::sin(t * angle);
        // The weighted sum is divided once, so the result rounds once.
        return Quaternionf((a.x * wa + b.x * wb) / sinAngle, (a.y * wa + b.y * wb) / sinAngle,
                           (a.z * wa + b.z * wb) / sinAngle, (a.w * wa + b.w * wb) / sinAngle);
    }
    // Close together: a normalised lerp is accurate and avoids dividing by a tiny sine.
    return NormalizeQuaternion(Quaternionf(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y),
                                           a.z + t * (b.z - a.z), a.w + t * (b.w - a.w)));
}

float QuaternionAngle(const Quaternionf& a, const Quaternionf& b)
{
    // The dot product is the cosine of half the angle. The absolute value treats q and -q as
    // equal, and the clamp keeps a rounded 1.0000001 from turning acos into NaN.
    return 2.0f * std::acos(std::min(std::fabs(Dot(a, b)), 1.0f));
}

bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f* m)
{
    const float forwardLength = Magnitude(forward);
    // Written as a negated comparison so that a NaN length also fails.
    if (!(forwardLength >= kSmallLength))
    {
        m->SetIdentity();
        return false;
    }
    const Vector3f z = forward / forwardLength;
    Vector3f x = Cross(up, z);
    const float xLength = Magnitude(x);
    // The length is |up| times the sine of the angle to forward, so a zero up fails here too.
    if (!(xLength >= kSmallLength))
    {
        m->SetIdentity();
        return false;
    }
    x /= xLength;
    // z and x are perpendicular unit vectors by now, so y needs no scaling of its own.
    const Vector3f y = Cross(z, x);
    if (!(std::fabs(SqrMagnitude(y) - 1.0f) < 1e-6f))
        return false;

    for (int row = 0; row < 3; ++row)
    {
        m->Get(row, 0) = x[row];
        m->Get(row, 1) = y[row];
        m->Get(row, 2) = z[row];
    }
    return true;
}

bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf* q)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(forward, up, &m))
        return false;
    MatrixToQuaternion(m, *q);
    return true;
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to)
{
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    if (!(fromLength >= kSmallLength) || !(toLength >= kSmallLength))
        return Quaternionf::identity();
    Matrix3x3f m;
    m.SetFromToRotation(from / fromLength, to / toLength);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}
