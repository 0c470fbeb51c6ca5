#pragma once
// The vector and rotation helpers of the humanoid solvers: three-lane cross and dot products,
// lengths, the clamped reciprocal, nlerp, and the shortest-arc turn between two directions,
// which stays a unit quaternion for zero-length and opposite directions.
#include <cfloat>
#include <cmath>

#include "Runtime/Gaitrix/GaitrixMath.h"

namespace gaitrix
{
inline float Dot3(const float4& a, const float4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline float4 Cross3(const float4& a, const float4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
inline float Length3(const float4& a)
{
    return std::sqrt(Dot3(a, a));
}
inline float4 Vector3(const float4& a)
{
    return {a.x, a.y, a.z, 0};
}
// A unit direction, or the zero vector for a zero-length one.
inline float4 Normalize3(const float4& a)
{
    const float length = Length3(a);
    return length > 0 ? (1.0f / length) * Vector3(a) : float4{};
}

// 1/x held to the largest finite float, so that a zero divisor gives a huge finite value (of
// the divisor's sign) instead of an infinity.
inline float ClampedReciprocal(float x)
{
    if (x == 0)
        return std::signbit(x) ? -FLT_MAX : FLT_MAX;
    const float r = 1.0f / x;
    return r > FLT_MAX ? FLT_MAX : (r < -FLT_MAX ? -FLT_MAX : r);
}

inline float4 QuatX(float angle)
{
    return {std::sin(0.5f * angle), 0, 0, std::cos(0.5f * angle)};
}
inline float4 QuatY(float angle)
{
    return {0, std::sin(0.5f * angle), 0, std::cos(0.5f * angle)};
}
inline float4 QuatZ(float angle)
{
    return {0, 0, std::sin(0.5f * angle), std::cos(0.5f * angle)};
}

// normalise(a + t·(σ·b − a)), σ the sign that puts b on a's side.
inline float4 QuatNlerp(const float4& a, const float4& b, float t)
{
    const float4 near = Dot(a, b) >= 0 ? b : -1.0f * b;
    return Normalize(a + t * (near - a));
}

// A unit axis perpendicular to the direction d: d crossed with the coordinate axis along which
// d has its smallest component. The fixed choice for half turns between opposite directions.
inline float4 PerpendicularAxis(const float4& d)
{
    const float4 a = Abs(d);
    const float4 e = a.x <= a.y && a.x <= a.z ? float4{1, 0, 0, 0}
                                              : (a.y <= a.z ? float4{0, 1, 0, 0} : float4{0, 0, 1, 0});
    return Normalize3(Cross3(d, e));
}

// The shortest rotation that turns the direction of u into that of v: normalise(u × v,
// |u|·|v| + u·v). A zero-length vector leaves the turn undefined: the identity. Exactly opposite
// directions give the half turn about PerpendicularAxis(u).
inline float4 ShortestArc(const float4& u, const float4& v)
{
    const float lu = Length3(u), lv = Length3(v);
    if (!(lu > 0) || !(lv > 0))
        return {0, 0, 0, 1};
    const float4 c = Cross3(u, v);
    const float4 q{c.x, c.y, c.z, lu * lv + Dot3(u, v)};
    // Relative to |u|·|v|, a remainder this small is opposite within float precision.
    if (Dot(q, q) <= 1e-12f * (lu * lv) * (lu * lv))
    {
        const float4 axis = PerpendicularAxis(u);
        return {axis.x, axis.y, axis.z, 0};
    }
    return Normalize(q);
}
} // namespace gaitrix
