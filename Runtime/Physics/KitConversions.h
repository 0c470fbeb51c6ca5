#pragma once
// Engine vectors, rotations and poses to the physics kit's and back, and the finiteness checks
// that keep infinite and not-a-number values away from the kit.
#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

namespace Kit = Platform::PhysicsKit;

inline Kit::Vec3 ToKit(const Vector3f& v)
{
    return Kit::Vec3{v.x, v.y, v.z};
}
inline Vector3f FromKit(const Kit::Vec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}
inline Kit::Quat ToKit(const Quaternionf& q)
{
    return Kit::Quat{q.x, q.y, q.z, q.w};
}
inline Quaternionf FromKit(const Kit::Quat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}
inline Kit::Pose MakePose(const Vector3f& position, const Quaternionf& rotation)
{
    return Kit::Pose{ToKit(position), ToKit(rotation)};
}
inline bool IsFiniteVector(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool IsFiniteRotation(const Quaternionf& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
inline bool IsFinitePose(const Kit::Pose& pose)
{
    return IsFiniteVector(FromKit(pose.position)) && IsFiniteRotation(FromKit(pose.rotation));
}

// The error reported when a value that is not finite would reach the kit.
constexpr const char* kInvalidParameterMessage = "Invalid parameter because it was infinity or nan.";
