#pragma once
// The arithmetic that mixes value arrays: weighted blends of many arrays, one layer's result
// onto the accumulated output, differences from a reference and their weighted application.
// Only values whose mask flag is set are touched; integers are never interpolated, booleans
// never written.
#include <cstdint>

#include "Runtime/Gaitrix/ValueArray.h"

namespace gaitrix
{
constexpr int32_t kLayerBlendAdditive = 1;

// count >= 1 inputs of the output's layout; defaults may be null.
void ValueArrayWeightedBlend(const ValueArray* defaults, ValueArray& output, const ValueArray* const* inputs,
                             const float* weights, int32_t count, const ValueArrayMask& mask);
// mode kLayerBlendAdditive adds, any other mode overrides. fresh marks output values that no
// earlier layer wrote: they start from the defaults, and their flags are cleared once written.
void ValueArrayLayerBlend(const ValueArray& defaults, const ValueArray& input, const ValueArrayMask& mask,
                          float weight, int32_t mode, ValueArray& output, ValueArrayMask& fresh);
void ValueArraySubtract(const ValueArray& reference, ValueArray& target, const ValueArrayMask& mask);
void ValueArrayAddWeightedDelta(const ValueArray& a, const ValueArray& b, ValueArray& target, float weight,
                                const ValueArrayMask& mask);
} // namespace gaitrix
