/*
 * Turns keyed curves into cubic polynomials, evaluates and integrates them, and blends two curves
 * or colours by a random factor. HermiteCubic supplies the coefficients for both polynomial forms,
 * and Cubic reads them at a time measured from the segment's start. BuildTwoSegmentForms caches
 * the short form with the scalar multiplied in; Evaluate falls back to the keyed curves when that
 * form does not fit. Integrate and DoubleIntegrate rewrite coefficients in place, so a form is
 * built, integrated by one of the two, and then read through the matching evaluation and range
 * methods.
 */
#include "Runtime/Particles/MinMaxCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float kKeyTimeTolerance = 1e-4f;
constexpr float kLastSegmentEnd = 1.01f;

// Horner's scheme: c[3] is the value at the segment's start, c[0] the factor of u³. The integrated
// forms reuse it and multiply the missing u or u² outside.
float Cubic(const float c[4], float u)
{
    return c[3] + u * (c[2] + u * (c[1] + u * c[0]));
}

// Value range of one keyed curve, extending (lo, hi).
void ExtendByCurveRange(const AnimationCurve& curve, float& lo, float& hi)
{
    const int n = curve.GetKeyCount();
    // An empty curve leaves lo and hi as they came in.
    if (n == 0)
        return;
    auto extend = [&](float v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    };
    // Key values alone are not enough, since a segment can bulge past both of its keys. Two keys
    // of value 0, one unit apart, with slopes 1 and -1 give t - t², whose turning point at 0.5
    // extends hi to 0.25.
    extend(curve.GetKey(0).value);
    for (int i = 0; i + 1 < n; ++i)
    {
        const Keyframe& l = curve.GetKey(i);
        const Keyframe& r = curve.GetKey(i + 1);
        float c[4];
        HermiteCubic(l, r, c);
        const float length = r.time - l.time;
        // Roots of 3a·t² + 2b·t + c.
        const float qa = 3 * c[0], qb = 2 * c[1], qc = c[2];
        float roots[2];
        int count = 0;
        // Without a real cubic term the derivative is a line with one root, and dividing by 2·qa
        // would blow up.
        if (std::fabs(qa) < 1e-5f)
        {
            if (std::fabs(qb) > 1e-5f)
                roots[count++] = -qc / qb;
        }
        else
        {
            const float disc = qb * qb - 4 * qa * qc;
            if (disc >= 0)
            {
                const float s = std::sqrt(disc);
                roots[count++] = (-qb + s) / (2 * qa);
                roots[count++] = (-qb - s) / (2 * qa);
            }
        }
        // Roots outside the segment lie on the polynomial's continuation, which the curve does not
        // follow.
        for (int k = 0; k < count; ++k)
            if (roots[k] >= 0 && roots[k] < length)
                extend(Cubic(c, roots[k]));
        // Needed for a stepped segment too: its polynomial holds the left value and does not reach
        // the right key's.
        extend(r.value);
    }
}
} // namespace

// Matches value and slope at both keys. Values 0 and 1, one unit apart with flat slopes, give a =
// -2, b = 3, c = d = 0, so u = 0.5 yields 0.75 - 0.25 = 0.5.
void HermiteCubic(const Keyframe& left, const Keyframe& right, float out[4])
{
    // The floor keeps two keys at the same time from dividing by zero below.
    const float dx = std::max(right.time - left.time, 1e-5f);
    const float v0 = left.value, v1 = right.value;
    const float m0 = left.outSlope, m1 = right.inSlope;
    // An infinite slope on either side means a step: the left value holds for the whole segment.
    // Let through, it would put infinities or NaN into the coefficients.
    if (std::isinf(m0) || std::isinf(m1))
    {
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = v0;
        return;
    }
    const float slope = (v1 - v0) / dx;
    out[3] = v0;
    out[2] = m0;
    out[1] = (3 * slope - 2 * m0 - m1) / dx;
    out[0] = (m0 + m1 - 2 * slope) / (dx * dx);
}

// Keys that do not reach 0 or 1 cost a flat segment on that side: times 0.2, 0.5 and 0.9 need 2 +
// 1 + 1 = 4. Build makes the same exact comparisons, so this count must stay in step with it.
int CountPolynomialSegments(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n < 2)
        return 1;
    return (n - 1) + (curve.GetKey(0).time != 0.0f ? 1 : 0) + (curve.GetKey(n - 1).time != 1.0f ? 1 : 0);
}

// Roots come unordered and a double root can appear twice. For x³ - x, q = -1/3 and r = 0 give
// theta = π/2 and a first root of 1; the remaining x² + x yields 0 and -1.
int SolveCubic(double a, double b, double c, double d, double roots[3])
{
    if (std::fabs(a) < 1e-4)
    {
        if (std::fabs(b) < 1e-5)
        {
            // Negated so that a NaN c ends here as well.
            if (!(std::fabs(c) > 1e-5))
                return 0;
            roots[0] = -d / c;
            return 1;
        }
        const double disc = c * c - 4 * b * d;
        if (disc < 0)
            return 0;
        const double s = std::sqrt(disc);
        roots[0] = (-c + s) / (2 * b);
        roots[1] = (-c - s) / (2 * b);
        return 2;
    }
    // One real root in closed form, then the deflated quadratic.
    const double A = b / a, B = c / a, C = d / a;
    // These belong to the cubic with its x² term shifted away by A / 3, which is why the root
    // subtracts A / 3 again.
    const double q = (3 * B - A * A) / 9, r = (9 * A * B - 27 * C - 2 * A * A * A) / 54;
    const double disc = q * q * q + r * r;
    double root;
    if (disc >= 0)
    {
        const double s = std::sqrt(disc);
        root = std::cbrt(r + s) + std::cbrt(r - s) - A / 3;
    }
    else
    {
        // A negative disc forces q below zero and |r| below sqrt(-q³), so the square roots and
        // acos stay within their domains.
        const double theta = std::acos(r / std::sqrt(-q * q * q));
        root = 2 * std::sqrt(-q) * std::cos(theta / 3) - A / 3;
    }
    int n = 0;
    roots[n++] = root;
    // x² + (A + root)·x + (B + root·(A + root)) = 0
    const double qb = A + root, qc = B + root * qb;
    const double qdisc = qb * qb - 4 * qc;
    if (qdisc >= 0)
    {
        const double s = std::sqrt(qdisc);
        roots[n++] = (-qb + s) / 2;
        roots[n++] = (-qb - s) / 2;
    }
    return n;
}

// ---------------------------------------------------------------------------------------------
// Two-segment form

float TwoSegmentCurve::Evaluate(float x) const
{
    // A form of two keys repeats its one segment after the split at 1: the end of the curve
    // belongs to the first segment, not to the start of the copy.
    if (x < splitTime || (splitTime >= 1.0f && x <= splitTime))
        return Cubic(segments[0], x);
    return Cubic(segments[1], x - splitTime);
}

// The constant term keeps its value, its divisor being 1. One factor of u is left out here and
// multiplied back in EvaluateIntegral. A second call would divide again.
void TwoSegmentCurve::Integrate()
{
    for (auto& s : segments)
    {
        s[0] /= 4;
        s[1] /= 3;
        s[2] /= 2;
    }
}

// Clamping replaces a branch: up to the split the second term is 0, and past it the first stays at
// its segment's full integral. With d = 2 in both segments, other coefficients 0 and a split at
// 0.5, x = 0.8 gives 0.5·2 + 0.3·2 = 1.6.
float TwoSegmentCurve::EvaluateIntegral(float x) const
{
    const float u0 = std::min(x, splitTime), u1 = std::max(0.0f, x - splitTime);
    return u0 * Cubic(segments[0], u0) + u1 * Cubic(segments[1], u1);
}

std::pair<float, float> TwoSegmentCurve::IntegralRange() const
{
    float lo = 0.0f, hi = 0.0f;
    auto extend = [&](float x) {
        const float v = EvaluateIntegral(x);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    };
    const float starts[2] = {0.0f, splitTime}, ends[2] = {splitTime, 1.0f};
    for (int i = 0; i < 2; ++i)
    {
        // The derivative of the integral is the curve itself: (4a, 3b, 2c, d) of the integrated
        // coefficients.
        const float* c = segments[i];
        double roots[3];
        const int n = SolveCubic(4.0 * c[0], 3.0 * c[1], 2.0 * c[2], c[3], roots);
        for (int k = 0; k < n; ++k)
        {
            // Roots count from the segment's start, so they are shifted before being compared with
            // its end.
            const double x = starts[i] + roots[k];
            if (roots[k] >= 0 && x <= ends[i])
                extend(float(x));
        }
        extend(ends[i]);
    }
    return {lo, hi};
}

// Expects the form after DoubleIntegrate. It samples twenty steps of 0.05 instead of solving for
// extremes, so a peak between two samples is only approximated.
std::pair<float, float> TwoSegmentCurve::DoubleIntegralRange() const
{
    float lo = 0.0f, hi = 0.0f, x = 0.0f;
    for (int i = 0; i < 20; ++i)
    {
        x += 0.05f;
        const float v = EvaluateDoubleIntegral(x);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return {lo, hi};
}

void TwoSegmentCurve::DoubleIntegrate()
{
    const float s = splitTime;
    const float* a = segments[0];
    // Must come before the loop, which divides the coefficients this area is computed from. For
    // the same reason the form must not have been through Integrate.
    integralConstant = s * (a[3] + s * (a[2] / 2 + s * (a[1] / 3 + s * a[0] / 4)));
    for (auto& seg : segments)
    {
        seg[0] /= 20;
        seg[1] /= 12;
        seg[2] /= 6;
        seg[3] /= 2;
    }
}

// Past the split the double integral keeps growing by the first segment's area times u1. For a
// constant 2 split at 0.5, x = 0.8 gives 0.25 + 0.09 + 0.3·1 = 0.64, which is 0.8².
float TwoSegmentCurve::EvaluateDoubleIntegral(float x) const
{
    const float u0 = std::min(x, splitTime), u1 = std::max(0.0f, x - splitTime);
    return u0 * u0 * Cubic(segments[0], u0) + u1 * u1 * Cubic(segments[1], u1) + u1 * integralConstant;
}

// ---------------------------------------------------------------------------------------------
// Segmented polynomial form

bool SegmentedPolynomialCurve::Build(const AnimationCurve& curve, float k)
{
    *this = SegmentedPolynomialCurve();
    // The reset zeroed the coefficients, so an empty curve becomes one segment of value 0.
    segmentCount = 1;
    endTimes[0] = kLastSegmentEnd;
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    if (n == 1)
    {
        coefficients[0][3] = k * curve.GetKey(0).value;
        return true;
    }
    if (CountPolynomialSegments(curve) > kMaxSegments)
        return false;
    int s = 0;
    const Keyframe& first = curve.GetKey(0);
    if (first.time != 0.0f)
    {
        // Setting the constant term alone makes the lead-in flat at the first key's value.
        coefficients[s][3] = first.value;
        endTimes[s++] = first.time;
    }
    for (int i = 0; i + 1 < n; ++i)
    {
        HermiteCubic(curve.GetKey(i), curve.GetKey(i + 1), coefficients[s]);
        endTimes[s++] = curve.GetKey(i + 1).time;
    }
    const Keyframe& last = curve.GetKey(n - 1);
    if (last.time != 1.0f)
    {
        coefficients[s][3] = last.value;
        endTimes[s++] = 1.0f;
    }
    segmentCount = s;
    // Applies to a keyed last segment as well as a flat tail: keys at 0.25 and 1 give ends of 0.25
    // and 1.01.
    endTimes[s - 1] = kLastSegmentEnd;
    for (int i = 0; i < s; ++i)
        for (float& c : coefficients[i])
            c *= k;
    return true;
}

// Segments are in time order and an x equal to an end belongs to the earlier one. On -1, u stays
// unset, so callers test the index first.
int SegmentedPolynomialCurve::FindSegment(float x, float& u) const
{
    for (int i = 0; i < segmentCount; ++i)
        if (endTimes[i] >= x)
        {
            u = x - (i == 0 ? 0.0f : endTimes[i - 1]);
            return i;
        }
    return -1;
}

void SegmentedPolynomialCurve::Integrate()
{
    float sum = 0.0f, start = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        float* c = coefficients[i];
        c[0] /= 4;
        c[1] /= 3;
        c[2] /= 2;
        // Stored before this segment's own area is added, which keeps EvaluateIntegral continuous
        // from one segment to the next.
        integralConstants[i] = sum;
        const float length = endTimes[i] - start;
        sum += length * Cubic(c, length);
        start = endTimes[i];
    }
}

void SegmentedPolynomialCurve::DoubleIntegrate()
{
    float single = 0.0f, dbl = 0.0f, start = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        float* c = coefficients[i];
        const float length = endTimes[i] - start;
        // Full single integral before the coefficients change.
        const float segmentIntegral = length * (c[3] + length * (c[2] / 2 + length * (c[1] / 3 + length * c[0] / 4)));
        c[0] /= 20;
        c[1] /= 12;
        c[2] /= 6;
        c[3] /= 2;
        integralConstants[i] = single;
        doubleIntegralConstants[i] = dbl;
        // Uses single as it stood at the segment's start, so it has to run before single advances.
        dbl += length * length * Cubic(c, length) + single * length;
        single += segmentIntegral;
        start = endTimes[i];
    }
}

float SegmentedPolynomialCurve::EvaluateIntegral(float x) const
{
    float u;
    const int i = FindSegment(x, u);
    if (i < 0)
        return 1.0f;
    return integralConstants[i] + u * Cubic(coefficients[i], u);
}

float SegmentedPolynomialCurve::EvaluateDoubleIntegral(float x) const
{
    float u;
    const int i = FindSegment(x, u);
    if (i < 0)
        return 1.0f;
    return u * u * Cubic(coefficients[i], u) + u * integralConstants[i] + doubleIntegralConstants[i];
}

std::pair<float, float> SegmentedPolynomialCurve::IntegralRange() const
{
    float lo = 0.0f, hi = 0.0f, start = 0.0f;
    auto extend = [&](float x) {
        const float v = EvaluateIntegral(x);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    };
    for (int i = 0; i < segmentCount; ++i)
    {
        const float* c = coefficients[i];
        double roots[3];
        // Multiplying by 4, 3 and 2 undoes Integrate and recovers the curve, whose zeros are the
        // integral's turning points.
        const int n = SolveCubic(4.0 * c[0], 3.0 * c[1], 2.0 * c[2], c[3], roots);
        for (int k = 0; k < n; ++k)
            if (roots[k] >= 0 && start + roots[k] <= endTimes[i])
                extend(float(start + roots[k]));
        extend(endTimes[i]);
        start = endTimes[i];
    }
    return {lo, hi};
}

std::pair<float, float> SegmentedPolynomialCurve::DoubleIntegralRange() const
{
    float lo = 0.0f, hi = 0.0f, x = 0.0f;
    for (int i = 0; i < 20; ++i)
    {
        x += 0.05f;
        const float v = EvaluateDoubleIntegral(x);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return {lo, hi};
}

// ---------------------------------------------------------------------------------------------
// MinMaxCurve

namespace
{
// A refusal returns before out is written; an empty curve is accepted as constant 0. The first
// segment is read at x itself, not at x minus the key's time, hence the demand that the first key
// sit at 0.
bool BuildTwoSegment(const AnimationCurve& curve, float k, TwoSegmentCurve& out)
{
    const int n = curve.GetKeyCount();
    if (n > 3)
        return false;
    // Written as comparisons with the ends so that 0.9999 counts as within 1e-4 of 1.
    if (n >= 2 && (!(std::fabs(curve.GetKey(0).time) <= kKeyTimeTolerance) ||
                   !(curve.GetKey(n - 1).time >= 1.0f - kKeyTimeTolerance &&
                     curve.GetKey(n - 1).time <= 1.0f + kKeyTimeTolerance)))
        return false;
    TwoSegmentCurve form;
    if (n == 1)
        form.segments[0][3] = form.segments[1][3] = k * curve.GetKey(0).value;
    else if (n >= 2)
    {
        HermiteCubic(curve.GetKey(0), curve.GetKey(1), form.segments[0]);
        if (n == 3)
        {
            HermiteCubic(curve.GetKey(1), curve.GetKey(2), form.segments[1]);
            form.splitTime = curve.GetKey(1).time;
        }
        else
            std::copy_n(form.segments[0], 4, form.segments[1]);
        for (auto& s : form.segments)
            for (float& c : s)
                c *= k;
    }
    out = form;
    return true;
}

AnimationCurve MakeFlatCurve(float value)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, value));
    curve.AddKey(Keyframe(1.0f, value));
    curve.SetInfinity(kCurveWrapClamp, kCurveWrapClamp);
    return curve;
}
} // namespace

MinMaxCurve::MinMaxCurve() : m_MaxCurve(MakeFlatCurve(1.0f)), m_MinCurve(MakeFlatCurve(0.0f)) {}

// Has to run again after a change of state or keys, since the forms are copies with the scalar
// baked in. Without a min curve in use, the max curve fills both forms, so any r blends to the
// same value.
bool MinMaxCurve::BuildTwoSegmentForms()
{
    const bool usesMin = m_State == kRandomBetweenCurves || m_State == kRandomBetweenConstants;
    const bool maxOk = BuildTwoSegment(m_MaxCurve, m_Scalar, m_MaxForm);
    const bool minOk = BuildTwoSegment(usesMin ? m_MinCurve : m_MaxCurve, m_Scalar, m_MinForm);
    m_TwoSegment = maxOk && minOk;
    return m_TwoSegment;
}

// The factor r weighs the max side. Between constants, scalar 2 with first keys 0.5 and 1.5 and r
// = 0.25 gives 0.75·1 + 0.25·3 = 1.5.
float MinMaxCurve::Evaluate(float x, float r) const
{
    switch (m_State)
    {
    case kConstant:
        return m_Scalar;
    case kRandomBetweenConstants:
    {
        const float lo = m_MinCurve.GetKeyCount() ? m_MinCurve.GetKey(0).value : 0.0f;
        const float hi = m_MaxCurve.GetKeyCount() ? m_MaxCurve.GetKey(0).value : 0.0f;
        return (1 - r) * (m_Scalar * lo) + r * (m_Scalar * hi);
    }
    default:
        break;
    }
    if (m_TwoSegment)
        return (1 - r) * m_MinForm.Evaluate(x) + r * m_MaxForm.Evaluate(x);
    // The keyed curves do not contain the scalar, unlike the forms above, so it is applied here.
    const float v = m_MaxCurve.Evaluate(x) * m_Scalar;
    if (m_State != kRandomBetweenCurves)
        return v;
    return r * v + (1 - r) * (m_Scalar * m_MinCurve.Evaluate(x));
}

bool MinMaxCurve::IsPolynomialCompatible() const
{
    if (CountPolynomialSegments(m_MaxCurve) > SegmentedPolynomialCurve::kMaxSegments)
        return false;
    if ((m_State == kRandomBetweenCurves || m_State == kRandomBetweenConstants) &&
        CountPolynomialSegments(m_MinCurve) > SegmentedPolynomialCurve::kMaxSegments)
        return false;
    return true;
}

// Drops the results of Build; IsPolynomialCompatible tests the same limit on the same curves and
// should be asked first.
void MinMaxCurve::BuildPolynomialForms(SegmentedPolynomialCurve& maxOut, SegmentedPolynomialCurve& minOut) const
{
    const bool usesMin = m_State == kRandomBetweenCurves || m_State == kRandomBetweenConstants;
    maxOut.Build(m_MaxCurve, m_Scalar);
    minOut.Build(usesMin ? m_MinCurve : m_MaxCurve, m_Scalar);
}

std::pair<float, float> MinMaxCurve::GetRange() const
{
    // Inverted infinities let the first key value set both ends.
    float lo = std::numeric_limits<float>::infinity(), hi = -std::numeric_limits<float>::infinity();
    ExtendByCurveRange(m_MaxCurve, lo, hi);
    if (m_State == kRandomBetweenCurves || m_State == kRandomBetweenConstants)
        ExtendByCurveRange(m_MinCurve, lo, hi);
    return {lo * m_Scalar, hi * m_Scalar};
}

// ---------------------------------------------------------------------------------------------
// MinMaxGradient

ColorRGBA LerpColorByte(ColorRGBA a, ColorRGBA b, int r)
{
    // Works in int so that a falling channel can have a negative difference. Dividing by 256 means
    // r = 255 stops short of b: from 0 to 255 it gives 65025 >> 8 = 254.
    auto channel = [r](int lo, int hi) { return uint8_t(lo + (((hi - lo) * r) >> 8)); };
    return ColorRGBA(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
}

ColorRGBA MinMaxGradient::Evaluate(float t, int randomByte) const
{
    switch (minMaxState)
    {
    case kColor:
        return maxColor;
    case kGradient:
        return maxGradient.Evaluate(t);
    case kRandomBetweenColors:
        return LerpColorByte(minColor, maxColor, randomByte);
    default:
        return LerpColorByte(minGradient.Evaluate(t), maxGradient.Evaluate(t), randomByte);
    }
}
