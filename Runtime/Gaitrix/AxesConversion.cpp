#include "Runtime/Gaitrix/AxesConversion.h"

#include "Runtime/Gaitrix/HumanMath.h"

namespace gaitrix
{
namespace
{
// Value to angle: a value of ±1 reaches the limit on its side; a limit of the wrong sign passes
// the value through, a limit of 0 locks that side.
float LimitAngle(float v, float mn, float mx)
{
    if (v < 0)
        return mn < 0 ? -mn * v : (mn > 0 ? v : 0);
    return mx > 0 ? mx * v : (mx < 0 ? v : 0);
}
float LimitValue(float a, float mn, float mx)
{
    if (a < 0)
        return mn < 0 ? a / -mn : (mn > 0 ? a : 0);
    return mx > 0 ? a / mx : (mx < 0 ? a : 0);
}
float4 LimitAngles(const Limit& limit, const float4& v)
{
    return {LimitAngle(v.x, limit.m_Min.x, limit.m_Max.x), LimitAngle(v.y, limit.m_Min.y, limit.m_Max.y),
            LimitAngle(v.z, limit.m_Min.z, limit.m_Max.z), 0};
}
float4 LimitValues(const Limit& limit, const float4& a)
{
    return {LimitValue(a.x, limit.m_Min.x, limit.m_Max.x), LimitValue(a.y, limit.m_Min.y, limit.m_Max.y),
            LimitValue(a.z, limit.m_Min.z, limit.m_Max.z), 0};
}

// 2·atan(n / d). A half turn has d = 0: n / 0 is infinite and gives ±π, but 0 / 0 would be
// NaN, so that one case gives 0 (no turn about this axis).
float HalfAngleAtan(float n, float d)
{
    if (d == 0 && n == 0)
        return 0;
    return 2.0f * std::atan(n / d);
}

float4 Swing(float y, float z)
{
    return Normalize(float4{0, std::tan(0.5f * y), std::tan(0.5f * z), 1});
}
} // namespace

const Axes* GetNodeAxes(const Skeleton& skeleton, int32_t node)
{
    if (node < 0 || uint32_t(node) >= skeleton.m_Count)
        return nullptr;
    const int32_t id = skeleton.m_Node.Get()[node].m_AxesId;
    if (id < 0 || uint32_t(id) >= skeleton.m_AxesCount)
        return nullptr;
    return skeleton.m_AxesArray.Get() + id;
}

float4 AxesValuesToQuat(const Axes* axes, const float4& v)
{
    if (!axes)
        return Normalize(float4{v.x, v.y, v.z, 1});
    float4 r;
    if (axes->m_Type == 3)
        r = QuatMul(QuatMul(QuatZ(v.z), QuatY(v.y)), QuatX(v.x));
    else
    {
        const float4 a = axes->m_Sgn * LimitAngles(axes->m_Limit, v);
        if (axes->m_Type == 1 || axes->m_Type == 2)
        {
            const float4 twist = QuatX(a.x);
            const float4 swing = Swing(a.y, a.z);
            r = axes->m_Type == 1 ? QuatMul(swing, twist) : QuatMul(twist, swing);
        }
        else
            r = Normalize(float4{std::tan(0.5f * a.x), std::tan(0.5f * a.y), std::tan(0.5f * a.z), 1});
    }
    return Normalize(QuatMul(QuatMul(axes->m_PreQ, r), QuatConj(axes->m_PostQ)));
}

float4 QuatToAxesValues(const Axes* axes, const float4& q)
{
    if (!axes)
    {
        if (q.w != 0)
            return {q.x / q.w, q.y / q.w, q.z / q.w, 0};
        // A half turn would give infinite values (NaN for a zero lane): the clamped reciprocal
        // keeps them finite and as large as a float holds.
        const float k = ClampedReciprocal(q.w);
        return {q.x * k, q.y * k, q.z * k, 0};
    }
    const float4 r = QuatMul(QuatMul(QuatConj(axes->m_PreQ), q), axes->m_PostQ);
    const float4 sgn{axes->m_Sgn.x, axes->m_Sgn.y, axes->m_Sgn.z, 0};
    if (axes->m_Type == 1 || axes->m_Type == 2)
    {
        const float x = HalfAngleAtan(r.x, r.w);
        const float4 t = QuatConj(QuatX(x));
        const float4 s = axes->m_Type == 1 ? QuatMul(r, t) : QuatMul(t, r);
        return LimitValues(axes->m_Limit,
                           sgn * float4{x, HalfAngleAtan(s.y, s.w), HalfAngleAtan(s.z, s.w), 0});
    }
    if (axes->m_Type == 3)
    {
        // At the poles of the middle (y) turn, x and z turn about one axis: all goes into x.
        const float h = r.w * r.y - r.z * r.x;
        constexpr float kPole = 0.49999899f;
        constexpr float kHalfPi = 1.5707963f;
        float4 e;
        if (h > kPole)
            e = {2.0f * std::atan2(r.x - r.z, r.w + r.y), kHalfPi, 0, 0};
        else if (h < -kPole)
            e = {2.0f * std::atan2(r.x + r.z, r.w - r.y), -kHalfPi, 0, 0};
        else
            e = {std::atan2(2 * (r.w * r.x + r.y * r.z), 1 - 2 * (r.x * r.x + r.y * r.y)),
                 float(std::asin(2.0 * double(h))),
                 std::atan2(2 * (r.w * r.z + r.x * r.y), 1 - 2 * (r.y * r.y + r.z * r.z)), 0};
        return LimitValues(axes->m_Limit, e);
    }
    return LimitValues(axes->m_Limit, sgn * float4{HalfAngleAtan(r.x, r.w), HalfAngleAtan(r.y, r.w),
                                                   HalfAngleAtan(r.z, r.w), 0});
}

void AxesToRotation(const Skeleton& skeleton, SkeletonPose& pose, const float4& values, int32_t node)
{
    pose.m_X.Get()[node].q = AxesValuesToQuat(GetNodeAxes(skeleton, node), values);
}

void RotationToAxes(float4& values, const Skeleton& skeleton, const SkeletonPose& pose, int32_t node)
{
    values = QuatToAxesValues(GetNodeAxes(skeleton, node), pose.m_X.Get()[node].q);
}

void AlignBoneAxis(const Skeleton& skeleton, const float4& reference, float4& rotation, int32_t node)
{
    const Axes* axes = GetNodeAxes(skeleton, node);
    if (!axes)
        return;
    const float4 x{1, 0, 0, 0};
    const float4 wanted = QuatRotate(QuatMul(reference, axes->m_PostQ), x);
    const float4 current = QuatRotate(QuatMul(rotation, axes->m_PostQ), x);
    // Opposite axes turn by half a turn about an axis perpendicular to the bone.
    rotation = Normalize(QuatMul(ShortestArc(current, wanted), rotation));
}
} // namespace gaitrix
