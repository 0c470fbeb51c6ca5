#pragma once
// The native side of the scripting interface's math types: the rotation constructions and
// conversions that Quaternion and Matrix4x4 leave to the engine, Mathf's power of two, the
// three Random draws, and the managed Plane that GeometryUtility's frustum planes (the culling's
// own planes) are written as. Value types come in by reference and go back by value, laid out
// exactly as their managed counterparts. None of these raises; they are pure functions of their
// arguments except for the shared random generator and the one look-rotation log line.
// Registration with the runtime lives with the scripting host
// (Runtime/Mono/Bindings/MathValueBindings.cpp).
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

// The managed Plane: a normal and the distance d with normal . p + d = 0 on the plane.
struct PlaneValue
{
    Vector3f normal;
    float distance;
};

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis(float angle, const Vector3f& axis);
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation(const Vector3f& from, const Vector3f& to);
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_LookRotation(const Vector3f& forward, const Vector3f& up);
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Slerp(const Quaternionf& from, const Quaternionf& to, float t);
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Inverse(const Quaternionf& rotation);
Vector3f Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf& rotation);
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f& euler);
Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_TRS(const Vector3f& position, const Quaternionf& rotation,
                                              const Vector3f& scale);
int32_t Mathf_CUSTOM_NextPowerOfTwo(int32_t value);
float Random_CUSTOM_Range(float min, float max);
int32_t Random_CUSTOM_RandomRangeInt(int32_t min, int32_t max);
float Random_CUSTOM_get_value();
