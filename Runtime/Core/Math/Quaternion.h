#pragma once
// Rotation quaternion (x, y, z, w): vector part first, scalar last; the identity is
// (0, 0, 0, 1). These functions do not normalise their arguments: a rotation is expected to
// be of unit length. Euler angles are in radians and mean Ry(y) * Rx(x) * Rz(z): about z
// first, then x, then y.
#include <cmath>

#include "Runtime/Core/Math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;

struct Quaternionf
{
    float x, y, z, w;

    constexpr Quaternionf() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    static constexpr Quaternionf identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }

    bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternionf& q) const { return !(*this == q); }

    // Serialized as the type "Quaternionf" with the float fields "x", "y", "z", "w".
    static const char* GetTypeString() { return "Quaternionf"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

// Hamilton product: a * b rotates by b first, then by a.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
        a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
inline float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline Quaternionf Conjugate(const Quaternionf& q)
{
    return Quaternionf(-q.x, -q.y, -q.z, q.w);
}
inline float Magnitude(const Quaternionf& q)
{
    return std::sqrt(Dot(q, q));
}

// Rotates v with the rotation matrix of q (no renormalisation).
Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v);

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m);
// Zero translation, element (3, 3) = 1.
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m);
// Trace method; the result is normalised.
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q);

Quaternionf EulerToQuaternion(const Vector3f& euler);
Vector3f QuaternionToEuler(const Quaternionf& q);
// Angles wrapped into [0, 2pi). False in the two gimbal cases, which set z to 0.
bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler);

// Along the shorter arc. Not renormalised when the ends are far apart (dot < 0.95).
Quaternionf QuaternionSlerp(const Quaternionf& a, const Quaternionf& b, float t);
// Angle between two rotations, in radians.
float QuaternionAngle(const Quaternionf& a, const Quaternionf& b);

// +z forward, +y up; the columns of the result are the right, up and forward axes. A zero
// forward or an up parallel to it gives the identity and false.
bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f* m);
// False (and q untouched) when the look matrix cannot be built.
bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf* q);
// The rotation that turns from into to; the identity when either is shorter than 1e-5.
Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to);
