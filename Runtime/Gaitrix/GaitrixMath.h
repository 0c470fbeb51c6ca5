#pragma once
// The value types every gaitrix structure is made of, and the few quaternion and transform
// operations the runtime needs: four-float vectors, rigid transforms with scale.
#include <cmath>
#include <cstdint>

namespace gaitrix
{
struct alignas(16) float4
{
    float x = 0, y = 0, z = 0, w = 0;
    static const char* GetTypeString() { return "float4"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

struct alignas(16) xform
{
    float4 t;
    float4 q{0, 0, 0, 1};
    float4 s{1, 1, 1, 1};
    static const char* GetTypeString() { return "xform"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(t, "t");
        transfer.Transfer(q, "q");
        transfer.Transfer(s, "s");
    }
};

inline float4 operator+(const float4& a, const float4& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline float4 operator-(const float4& a, const float4& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline float4 operator*(const float4& a, const float4& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}
inline float4 operator*(float k, const float4& a)
{
    return {k * a.x, k * a.y, k * a.z, k * a.w};
}
inline float Dot(const float4& a, const float4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline float4 Abs(const float4& a)
{
    return {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), std::fabs(a.w)};
}
// Per component +1 or -1 from the sign bit, so -0 gives -1.
inline float4 Sign(const float4& a)
{
    return {std::signbit(a.x) ? -1.f : 1.f, std::signbit(a.y) ? -1.f : 1.f, std::signbit(a.z) ? -1.f : 1.f,
            std::signbit(a.w) ? -1.f : 1.f};
}
inline float4 Pow(const float4& a, float e)
{
    return {std::pow(a.x, e), std::pow(a.y, e), std::pow(a.z, e), std::pow(a.w, e)};
}

inline float4 QuatConj(const float4& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}
// The Hamilton product a * b.
inline float4 QuatMul(const float4& a, const float4& b)
{
    return {a.w * b.x + b.w * a.x + (a.y * b.z - a.z * b.y), a.w * b.y + b.w * a.y + (a.z * b.x - a.x * b.z),
            a.w * b.z + b.w * a.z + (a.x * b.y - a.y * b.x), a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z)};
}
// A zero-length quaternion normalises to the identity rather than to NaNs.
inline float4 Normalize(const float4& q)
{
    const float length = std::sqrt(Dot(q, q));
    if (!(length > 0) || !std::isfinite(length))
        return {0, 0, 0, 1};
    return (1.0f / length) * q;
}
// Rotates the vector part (w ignored) of v by q.
inline float4 QuatRotate(const float4& q, const float4& v)
{
    const float4 r = QuatMul(QuatMul(q, float4{v.x, v.y, v.z, 0}), QuatConj(q));
    return {r.x, r.y, r.z, 0};
}
// A fraction w of the rotation q, measured from the identity.
inline float4 QuatWeight(const float4& q, float w)
{
    return Normalize(float4{w * q.x, w * q.y, w * q.z, q.w});
}

// a * b: b expressed in a's space.
inline xform XformMul(const xform& a, const xform& b)
{
    xform r;
    r.t = a.t + QuatRotate(a.q, a.s * b.t);
    r.q = Normalize(QuatMul(a.q, b.q));
    r.s = a.s * b.s;
    return r;
}
inline float4 Divide(const float4& a, const float4& b)
{
    return {a.x / b.x, a.y / b.y, a.z / b.z, a.w / b.w};
}
// Infinities become the largest float of their sign and NaN becomes 0, so that a transform
// divided by a zero scale (content can hold one) stays usable.
inline float ClampFinite(float x)
{
    if (std::isnan(x))
        return 0;
    return x > 3.4028235e38f ? 3.4028235e38f : x < -3.4028235e38f ? -3.4028235e38f : x;
}
inline float4 ClampFinite(const float4& a)
{
    return {ClampFinite(a.x), ClampFinite(a.y), ClampFinite(a.z), ClampFinite(a.w)};
}
// 1 / a per lane, clamped to the largest float: a zero scale divides to a finite result.
inline float4 ReciprocalClamped(const float4& a)
{
    return ClampFinite(float4{1.0f / a.x, 1.0f / a.y, 1.0f / a.z, 1.0f / a.w});
}
// inverse(a) * b: b expressed relative to a. Lanes of a non-zero scale divide exactly.
inline xform XformInvMul(const xform& a, const xform& b)
{
    xform r;
    r.t = ClampFinite(Divide(QuatRotate(QuatConj(a.q), b.t - a.t), a.s));
    r.t.w = 0;
    r.q = Normalize(QuatMul(QuatConj(a.q), b.q));
    r.s = ClampFinite(Divide(b.s, a.s));
    return r;
}
} // namespace gaitrix
