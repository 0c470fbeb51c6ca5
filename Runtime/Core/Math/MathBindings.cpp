/*
 * Answers the scripting side's quaternion, matrix, power-of-two and random calls by passing most
 * of them to the engine's math functions. What is added here is the handling of awkward input:
 * axes of any length, quaternions that are not unit length, interpolation factors outside 0 to 1
 * and look directions without a usable basis. The random calls all draw from the generator that
 * GetScriptingRand returns.
 */
#include "Runtime/Core/Math/MathBindings.h"

#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
// Below this the angle-axis construction has no usable axis.
constexpr float kAngleAxisEpsilon = 1e-6f;
} // namespace

// The angle is in degrees and the axis may have any length.
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis(float angle, const Vector3f& axis)
{
    const float length = std::sqrt((axis.x * axis.x + axis.y * axis.y) + axis.z * axis.z);
    // Written so that a NaN length also gives identity.
    if (!(length > kAngleAxisEpsilon))
        return Quaternionf::identity();
    const float half = ((angle / 360.0f) * 2.0f * 3.1415927f) * 0.5f;
    // Dividing by the length here normalizes the axis: 90 degrees about (0, 0, 2) gives s = 0.354,
    // so z = 0.707 and w = 0.707.
    const float s = std::sin(half) / length;
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation(const Vector3f& from, const Vector3f& to)
{
    return FromToQuaternion(from, to);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_LookRotation(const Vector3f& forward, const Vector3f& up)
{
    Quaternionf result = Quaternionf::identity();
    if (LookRotationToQuaternion(forward, up, &result))
        return result;
    // No basis from these two: turn the forward axis without regard to up, if there is a
    // forward at all.
    const float length = Magnitude(forward);
    if (length > kSmallLength)
        return FromToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), forward / length);
    LogString("Look rotation viewing vector is zero");
    return Quaternionf::identity();
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Slerp(const Quaternionf& from, const Quaternionf& to, float t)
{
    if (t < 0.0f)
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    return QuaternionSlerp(from, to, t);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Inverse(const Quaternionf& rotation)
{
    // The conjugate equals the inverse only for a unit quaternion; no division by the squared
    // length is made.
    return Conjugate(rotation);
}

Vector3f Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf& rotation)
{
    const float length = Magnitude(rotation);
    // Too short to divide by; the angles of the identity rotation are returned instead.
    if (length < kSmallLength)
        return QuaternionToEuler(Quaternionf::identity());
    const Quaternionf unit(rotation.x / length, rotation.y / length, rotation.z / length,
                           rotation.w / length);
    return QuaternionToEuler(unit);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f& euler)
{
    return EulerToQuaternion(euler);
}

Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_TRS(const Vector3f& position, const Quaternionf& rotation,
                                              const Vector3f& scale)
{
    Matrix4x4f matrix;
    matrix.SetTRS(position, rotation, scale);
    return matrix;
}

// Powers of two are kept: 8 gives 7, then 8, while 5 gives 4, filled to 7, then 8. An input of 0
// wraps to all ones and back to 0.
int32_t Mathf_CUSTOM_NextPowerOfTwo(int32_t value)
{
    // Every bit below the highest one of value - 1 is filled, then one is added: wraps to 0
    // for negative values, and 2^31 for values above 2^30.
    uint32_t v = uint32_t(value) - 1u;
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    return int32_t(v + 1u);
}

float Random_CUSTOM_Range(float min, float max)
{
    return RandomRangeFloat(GetScriptingRand(), min, max);
}

int32_t Random_CUSTOM_RandomRangeInt(int32_t min, int32_t max)
{
    return RandomRangeInt(GetScriptingRand(), min, max);
}

float Random_CUSTOM_get_value()
{
    return GetScriptingRand().GetFloat();
}
