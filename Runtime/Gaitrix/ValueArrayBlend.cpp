/*
 * Combines arrays of positions, quaternions, scales, floats and integers element by element,
 * working only where the mask flag is set. Positions and floats mix linearly, rotations as
 * quaternions, and scales by multiplying powers. ValueArraySubtract turns a pose into a difference
 * from a reference, in the form that the additive mode of ValueArrayLayerBlend puts back on top of
 * a base. Layer calls depend on their order, because each reads what earlier ones left in the
 * output and in the fresh flags. Apart from the mask and fresh flags, array lengths are not
 * checked, so the arrays passed together must cover the count that each loop runs over.
 */
#include "Runtime/Gaitrix/ValueArrayBlend.h"

#include <cmath>

namespace gaitrix
{
namespace
{
// The bounds test comes before the read, so an index past the end of the mask counts as unset. A
// mask shorter than the value array therefore leaves the tail of that array untouched.
bool Flag(const OffsetPtr<bool>& flags, uint32_t count, uint32_t i)
{
    return i < count && flags.Get()[i];
}

// 1/r per component; a zero reference component gives factor 1, leaving the target's component
// as it is instead of writing an infinite or NaN scale.
float4 SafeReciprocal(const float4& r)
{
    return {r.x != 0 ? 1 / r.x : 1, r.y != 0 ? 1 / r.y : 1, r.z != 0 ? 1 / r.z : 1, r.w != 0 ? 1 / r.w : 1};
}

// a/b per component, 1 where b is 0.
float4 SafeRatio(const float4& a, const float4& b)
{
    return {b.x != 0 ? a.x / b.x : 1, b.y != 0 ? a.y / b.y : 1, b.z != 0 ? a.z / b.z : 1,
            b.w != 0 ? a.w / b.w : 1};
}

// Raises only the magnitude to the weight and multiplies the sign back in, because a negative base
// with a fractional exponent has no real power. A factor of 4 at weight 0.5 becomes 2, and -4
// becomes -2.
float4 ScaleFactor(const float4& value, float weight)
{
    return Sign(value) * Pow(Abs(value), weight);
}

// q and -q stand for the same rotation, so a quaternion pointing away from the running sum is
// added negated; otherwise the two would partly cancel. The first one meets a zero sum, gives a
// dot product of 0 and keeps its sign. The sum is not of unit length, so the caller has to
// normalize it.
void AddQuaternion(float4& sum, const float4& q, float weight)
{
    sum = sum + (Dot(sum, q) < 0 ? -weight : weight) * q;
}
} // namespace

void ValueArrayWeightedBlend(const ValueArray* defaults, ValueArray& output, const ValueArray* const* inputs,
                             const float* weights, int32_t count, const ValueArrayMask& mask)
{
    // With no inputs the output stays as it is. The integer step further down reads inputs[0] in
    // any case, so it relies on at least one input.
    if (count < 1)
        return;
    float total = 0;
    for (int32_t k = 0; k < count; ++k)
        total += weights[k];
    // The defaults only fill up weight that is missing: weights 0.25 and 0.5 leave a rest of 0.25
    // for them. At a total of 1 or more they stay out, and the sums are not divided by the total,
    // so two inputs of weight 1 add up to twice their average position.
    const bool useDefaults = defaults && total < 1;
    const float rest = 1 - total;

    for (uint32_t i = 0; i < output.m_PositionCount; ++i)
    {
        if (!Flag(mask.m_PositionValues, mask.m_PositionCount, i))
            continue;
        float4 p{0, 0, 0, 0};
        for (int32_t k = 0; k < count; ++k)
            p = p + weights[k] * inputs[k]->m_PositionValues.Get()[i];
        if (useDefaults)
            p = p + rest * defaults->m_PositionValues.Get()[i];
        output.m_PositionValues.Get()[i] = p;
    }
    for (uint32_t i = 0; i < output.m_QuaternionCount; ++i)
    {
        if (!Flag(mask.m_QuaternionValues, mask.m_QuaternionCount, i))
            continue;
        float4 r{0, 0, 0, 0};
        for (int32_t k = 0; k < count; ++k)
            AddQuaternion(r, inputs[k]->m_QuaternionValues.Get()[i], weights[k]);
        if (useDefaults)
            AddQuaternion(r, defaults->m_QuaternionValues.Get()[i], rest);
        // Normalizing removes the length that the weighted sum picked up, so here only the ratio
        // between the weights matters, not their total.
        output.m_QuaternionValues.Get()[i] = Normalize(r);
    }
    for (uint32_t i = 0; i < output.m_ScaleCount; ++i)
    {
        if (!Flag(mask.m_ScaleValues, mask.m_ScaleCount, i))
            continue;
        // Scales multiply, so the neutral start is 1 and the result is a weighted geometric mean:
        // scales 4 and 1 at weight 0.5 each give 2, not 2.5. The powers work on magnitudes, and
        // the sign is that of the value folded in last.
        float4 r{1, 1, 1, 1};
        for (int32_t k = 0; k < count; ++k)
        {
            const float4 s = inputs[k]->m_ScaleValues.Get()[i];
            r = Sign(s) * Abs(r) * Pow(Abs(s), weights[k]);
        }
        if (useDefaults)
        {
            const float4 s = defaults->m_ScaleValues.Get()[i];
            r = Sign(s) * Abs(r) * Pow(Abs(s), rest);
        }
        output.m_ScaleValues.Get()[i] = r;
    }
    for (uint32_t i = 0; i < output.m_FloatCount; ++i)
    {
        if (!Flag(mask.m_FloatValues, mask.m_FloatCount, i))
            continue;
        float f = 0;
        for (int32_t k = 0; k < count; ++k)
            f += weights[k] * inputs[k]->m_FloatValues.Get()[i];
        if (useDefaults)
            f += rest * defaults->m_FloatValues.Get()[i];
        output.m_FloatValues.Get()[i] = f;
    }
    // Integers cannot be mixed, so they come whole from the input with the largest weight. The
    // strict comparison keeps the earliest input on a tie, and the defaults never take part.
    int32_t heaviest = 0;
    for (int32_t k = 1; k < count; ++k)
        if (weights[k] > weights[heaviest])
            heaviest = k;
    for (uint32_t i = 0; i < output.m_IntCount; ++i)
        if (Flag(mask.m_IntValues, mask.m_IntCount, i))
            output.m_IntValues.Get()[i] = inputs[heaviest]->m_IntValues.Get()[i];
}

void ValueArrayLayerBlend(const ValueArray& defaults, const ValueArray& input, const ValueArrayMask& mask,
                          float weight, int32_t mode, ValueArray& output, ValueArrayMask& fresh)
{
    const bool additive = mode == kLayerBlendAdditive;
    const float w = weight;

    for (uint32_t i = 0; i < input.m_PositionCount; ++i)
    {
        if (!Flag(mask.m_PositionValues, mask.m_PositionCount, i))
            continue;
        // Where the fresh mask is too short for this index the pointer is null, and the value
        // counts as already written: the base comes from the output and there is no flag to clear.
        bool* isFresh = i < fresh.m_PositionCount ? fresh.m_PositionValues.Get() + i : nullptr;
        const float4 base =
            isFresh && *isFresh ? defaults.m_PositionValues.Get()[i] : output.m_PositionValues.Get()[i];
        const float4 v = input.m_PositionValues.Get()[i];
        // With base 2, input 6 and weight 0.25, overriding gives 2 + 0.25 * 4 = 3 and adding gives
        // 2 + 0.25 * 6 = 3.5. From weight 1 on, an override takes the input exactly, without
        // rounding from the interpolation. At weight 0 a fresh value still receives its default
        // here, and its flag is cleared below.
        output.m_PositionValues.Get()[i] = additive ? base + w * v : w < 1 ? base + w * (v - base) : v;
        if (isFresh)
            *isFresh = false;
    }
    for (uint32_t i = 0; i < input.m_QuaternionCount; ++i)
    {
        if (!Flag(mask.m_QuaternionValues, mask.m_QuaternionCount, i))
            continue;
        bool* isFresh = i < fresh.m_QuaternionCount ? fresh.m_QuaternionValues.Get() + i : nullptr;
        const float4 base =
            isFresh && *isFresh ? defaults.m_QuaternionValues.Get()[i] : output.m_QuaternionValues.Get()[i];
        const float4 v = input.m_QuaternionValues.Get()[i];
        float4 result;
        // The weighted difference is multiplied on the right of the base. That matches
        // ValueArraySubtract, which puts the conjugated reference on the left; swapping the
        // factors in just one of the two would turn about the wrong axes.
        if (additive)
            result = QuatMul(base, QuatWeight(v, w));
        else if (w < 1)
        {
            // Flips the input into the half of quaternion space where the base lies, so the
            // straight-line interpolation takes the shorter way round before it is normalized.
            const float s = Dot(v, base) < 0 ? -1.f : 1.f;
            result = Normalize(base + w * (s * v - base));
        }
        else
            result = v;
        output.m_QuaternionValues.Get()[i] = result;
        if (isFresh)
            *isFresh = false;
    }
    for (uint32_t i = 0; i < input.m_ScaleCount; ++i)
    {
        if (!Flag(mask.m_ScaleValues, mask.m_ScaleCount, i))
            continue;
        bool* isFresh = i < fresh.m_ScaleCount ? fresh.m_ScaleValues.Get() + i : nullptr;
        const float4 base =
            isFresh && *isFresh ? defaults.m_ScaleValues.Get()[i] : output.m_ScaleValues.Get()[i];
        const float4 v = input.m_ScaleValues.Get()[i];
        // An override interpolates geometrically: base 1 and input 4 at weight 0.5 give 2. The
        // sign cannot be interpolated that way, so it switches from the base's to the input's once
        // the weight passes one half.
        float4 result;
        if (additive)
            result = base * ScaleFactor(v, w);
        else if (w < 1)
            result = Sign(w > 0.5f ? v : base) * Pow(Abs(base), 1 - w) * Pow(Abs(v), w);
        else
            result = v;
        output.m_ScaleValues.Get()[i] = result;
        if (isFresh)
            *isFresh = false;
    }
    for (uint32_t i = 0; i < input.m_FloatCount; ++i)
    {
        if (!Flag(mask.m_FloatValues, mask.m_FloatCount, i))
            continue;
        bool* isFresh = i < fresh.m_FloatCount ? fresh.m_FloatValues.Get() + i : nullptr;
        const float base =
            isFresh && *isFresh ? defaults.m_FloatValues.Get()[i] : output.m_FloatValues.Get()[i];
        const float v = input.m_FloatValues.Get()[i];
        output.m_FloatValues.Get()[i] = additive ? base + w * v : w < 1 ? w * v + (1 - w) * base : v;
        if (isFresh)
            *isFresh = false;
    }
    for (uint32_t i = 0; i < input.m_IntCount; ++i)
    {
        if (!Flag(mask.m_IntValues, mask.m_IntCount, i))
            continue;
        bool* isFresh = i < fresh.m_IntCount ? fresh.m_IntValues.Get() + i : nullptr;
        const int32_t base =
            isFresh && *isFresh ? defaults.m_IntValues.Get()[i] : output.m_IntValues.Get()[i];
        // The mode makes no difference to integers: the input wins only above one half, and at
        // exactly 0.5 the base stays. The write happens in both cases, so a fresh value gets its
        // default even when the input loses.
        output.m_IntValues.Get()[i] = w > 0.5f ? input.m_IntValues.Get()[i] : base;
        if (isFresh)
            *isFresh = false;
    }
}

void ValueArraySubtract(const ValueArray& reference, ValueArray& target, const ValueArrayMask& mask)
{
    for (uint32_t i = 0; i < target.m_PositionCount; ++i)
        if (Flag(mask.m_PositionValues, mask.m_PositionCount, i))
            target.m_PositionValues.Get()[i] =
                target.m_PositionValues.Get()[i] - reference.m_PositionValues.Get()[i];
    // The conjugate is the inverse only for a unit quaternion, so the reference rotations must be
    // normalized. Reference times result then gives the original target rotation back.
    for (uint32_t i = 0; i < target.m_QuaternionCount; ++i)
        if (Flag(mask.m_QuaternionValues, mask.m_QuaternionCount, i))
            target.m_QuaternionValues.Get()[i] = Normalize(
                QuatMul(QuatConj(reference.m_QuaternionValues.Get()[i]), target.m_QuaternionValues.Get()[i]));
    for (uint32_t i = 0; i < target.m_ScaleCount; ++i)
        if (Flag(mask.m_ScaleValues, mask.m_ScaleCount, i))
            target.m_ScaleValues.Get()[i] =
                target.m_ScaleValues.Get()[i] * SafeReciprocal(reference.m_ScaleValues.Get()[i]);
    for (uint32_t i = 0; i < target.m_FloatCount; ++i)
        if (Flag(mask.m_FloatValues, mask.m_FloatCount, i))
            target.m_FloatValues.Get()[i] -= reference.m_FloatValues.Get()[i];
}

// Moves the target by the weighted step that leads from b to a, leaving both of them unchanged.
// Floats 5 in a and 3 in b at weight 0.5 add 1. If the target equals b, weight 1 brings it to a.
void ValueArrayAddWeightedDelta(const ValueArray& a, const ValueArray& b, ValueArray& target, float weight,
                                const ValueArrayMask& mask)
{
    const float w = weight;
    for (uint32_t i = 0; i < target.m_PositionCount; ++i)
        if (Flag(mask.m_PositionValues, mask.m_PositionCount, i))
            target.m_PositionValues.Get()[i] =
                target.m_PositionValues.Get()[i] +
                w * (a.m_PositionValues.Get()[i] - b.m_PositionValues.Get()[i]);
    for (uint32_t i = 0; i < target.m_QuaternionCount; ++i)
        if (Flag(mask.m_QuaternionValues, mask.m_QuaternionCount, i))
        {
            // The difference is taken relative to b and later applied on the right of the target,
            // the same order as in the subtract and additive steps.
            const float4 delta =
                QuatMul(QuatConj(b.m_QuaternionValues.Get()[i]), a.m_QuaternionValues.Get()[i]);
            target.m_QuaternionValues.Get()[i] =
                Normalize(QuatMul(target.m_QuaternionValues.Get()[i], QuatWeight(delta, w)));
        }
    for (uint32_t i = 0; i < target.m_ScaleCount; ++i)
        if (Flag(mask.m_ScaleValues, mask.m_ScaleCount, i))
        {
            // Where b is zero the ratio is 1, which stays 1 at any weight, so the target keeps
            // that component.
            const float4 ratio = SafeRatio(a.m_ScaleValues.Get()[i], b.m_ScaleValues.Get()[i]);
            target.m_ScaleValues.Get()[i] = target.m_ScaleValues.Get()[i] * ScaleFactor(ratio, w);
        }
    for (uint32_t i = 0; i < target.m_FloatCount; ++i)
        if (Flag(mask.m_FloatValues, mask.m_FloatCount, i))
            target.m_FloatValues.Get()[i] += w * (a.m_FloatValues.Get()[i] - b.m_FloatValues.Get()[i]);
}
} // namespace gaitrix
