#pragma once
// Particle values that may vary over the emitter's cycle or a particle's life and from particle
// to particle: `MinMaxCurve` (a float: a constant, a curve, or random between two curves or two
// constants) and `MinMaxGradient` (a colour, likewise). Both are read at a normalized time in
// [0, 1] with a per-particle random factor. Simple curves (at most three keys spanning 0 to 1)
// are also kept as two cubic polynomials, evaluated without the general curve search; any curve
// of at most eight segments can be turned into piecewise polynomials and integrated once or
// twice for the closed-form rebuild of culled systems.
//
// Evaluation allocates nothing and takes no locks, but the keyed curves keep a segment cache:
// one value is evaluated by one thread at a time (the owning system's job).
#include <cstdint>
#include <utility>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Player/Assets/AnimationCurve.h"
#include "Runtime/Player/Assets/Gradient.h"

// Two cubic segments, the first for x in [0, s), the second (at u = x − s) above; I is the
// integral of the first segment over [0, s] once the form is integrated twice.
struct TwoSegmentCurve
{
    float segments[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}}; // a, b, c, d
    float splitTime = 1.0f;
    float integralConstant = 0.0f;

    float Evaluate(float x) const;
    // Replaces the coefficients by those of the integral; evaluate with EvaluateIntegral.
    void Integrate();
    float EvaluateIntegral(float x) const;
    void DoubleIntegrate();
    float EvaluateDoubleIntegral(float x) const;
    // (min, max) of the once-integrated form over [0, 1], from 0 and the extremes.
    std::pair<float, float> IntegralRange() const;
    std::pair<float, float> DoubleIntegralRange() const;
};

// Up to eight cubic segments on the stack of the operation that needs them; the last segment
// ends at 1.01 so that every x in [0, 1] falls into one.
struct SegmentedPolynomialCurve
{
    static constexpr int kMaxSegments = 8;
    float coefficients[kMaxSegments][4] = {}; // a, b, c, d
    float integralConstants[kMaxSegments] = {};
    float doubleIntegralConstants[kMaxSegments] = {};
    float endTimes[kMaxSegments] = {};
    int segmentCount = 0;

    // False when the curve needs more than eight segments (the form is then unusable).
    bool Build(const AnimationCurve& curve, float multiplier);
    void Integrate();
    void DoubleIntegrate();
    float EvaluateIntegral(float x) const;
    float EvaluateDoubleIntegral(float x) const;
    // (min, max) of the once-integrated form over its segments, from 0 and the extremes.
    std::pair<float, float> IntegralRange() const;
    // (min, max) of the twice-integrated form sampled over (0, 1].
    std::pair<float, float> DoubleIntegralRange() const;

  private:
    int FindSegment(float x, float& u) const;
};

// Real roots of a·x³ + b·x² + c·x + d in double precision; answers how many (up to 3).
int SolveCubic(double a, double b, double c, double d, double roots[3]);
// The union of two ranges.
inline std::pair<float, float> UniteRanges(std::pair<float, float> a, std::pair<float, float> b)
{
    return {a.first < b.first ? a.first : b.first, a.second > b.second ? a.second : b.second};
}

// The number of polynomial segments a keyed curve needs.
int CountPolynomialSegments(const AnimationCurve& curve);
// The power-form cubic (a, b, c, d) of the Hermite segment from key `left` to key `right`.
void HermiteCubic(const Keyframe& left, const Keyframe& right, float out[4]);

class MinMaxCurve
{
  public:
    enum State : int16_t
    {
        kConstant = 0,
        kCurve = 1,
        kRandomBetweenCurves = 2,
        kRandomBetweenConstants = 3,
    };

    MinMaxCurve();

    float Evaluate(float x, float r) const;
    bool BuildTwoSegmentForms();
    bool IsPolynomialCompatible() const;
    void BuildPolynomialForms(SegmentedPolynomialCurve& maxOut, SegmentedPolynomialCurve& minOut) const;
    // Bounds of every value the curve can produce; both ends multiplied by scalar, so a negative
    // scalar swaps their meaning.
    std::pair<float, float> GetRange() const;

    void SetScalar(float scalar)
    {
        m_Scalar = scalar;
        BuildTwoSegmentForms();
    }
    float GetScalar() const { return m_Scalar; }
    void SetState(int16_t state) { m_State = state; }
    int16_t GetState() const { return m_State; }
    bool UsesTwoSegmentForms() const { return m_TwoSegment; }
    AnimationCurve& GetMaxCurve() { return m_MaxCurve; }
    AnimationCurve& GetMinCurve() { return m_MinCurve; }
    const TwoSegmentCurve& GetMaxForm() const { return m_MaxForm; }
    const TwoSegmentCurve& GetMinForm() const { return m_MinForm; }

    static const char* GetTypeString() { return "MinMaxCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Scalar, "scalar");
        transfer.Transfer(m_MaxCurve, "maxCurve");
        transfer.Transfer(m_MinCurve, "minCurve");
        transfer.Transfer(m_State, "minMaxState");
        transfer.Align();
        if (transfer.IsReading())
            BuildTwoSegmentForms();
    }

  private:
    TwoSegmentCurve m_MaxForm;
    TwoSegmentCurve m_MinForm;
    float m_Scalar = 1.0f;
    int16_t m_State = kConstant;
    bool m_TwoSegment = false;
    // Evaluation fills the curves' segment caches.
    mutable AnimationCurve m_MaxCurve;
    mutable AnimationCurve m_MinCurve;
};

class MinMaxGradient
{
  public:
    enum State : int16_t
    {
        kColor = 0,
        kGradient = 1,
        kRandomBetweenColors = 2,
        kRandomBetweenGradients = 3,
    };

    ColorRGBA Evaluate(float t, int randomByte) const;

    GradientNEW maxGradient;
    GradientNEW minGradient;
    ColorRGBA minColor{255, 255, 255, 255};
    ColorRGBA maxColor{255, 255, 255, 255};
    int16_t minMaxState = kColor;

    static const char* GetTypeString() { return "MinMaxGradient"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxGradient, "maxGradient");
        transfer.Transfer(minGradient, "minGradient");
        transfer.Transfer(minColor, "minColor");
        transfer.Transfer(maxColor, "maxColor");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
    }
};

// Channel-wise a + (b − a)·r / 256 in 8-bit fixed point.
ColorRGBA LerpColorByte(ColorRGBA a, ColorRGBA b, int r);
