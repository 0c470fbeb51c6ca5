#pragma once
// How a blend node shares its weight among its children from one or two float parameters: by
// thresholds along one axis, or by positions in the plane (simple directional, freeform
// directional, freeform cartesian). The weights of every type are finite, lie in [0, 1] and sum
// to 1, also for degenerate data: equal thresholds, children in line with the centre, children
// at one position, parameters that are not numbers.
#include <cstdint>

#include "Runtime/Gaitrix/ControllerConstant.h"

namespace gaitrix
{
struct BlendTreeWorkspace;

// One weight per child.
void ComputeBlend1dWeights(const Blend1dDataConstant& data, float x, float* weights);
void ComputeBlend2dSimpleDirectionalWeights(const Blend2dDataConstant& data, float x, float y,
                                            float* weights);
// points: one per child, the relative input each child is weighed by.
void ComputeBlend2dFreeformDirectionalWeights(const Blend2dDataConstant& data, float* weights,
                                              BlendVector2* points, float x, float y);
void ComputeBlend2dFreeformCartesianWeights(const Blend2dDataConstant& data, float* weights,
                                            BlendVector2* points, float x, float y);
// By the node's blend type; a type of no known kind writes nothing.
void ComputeBlendWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* weights,
                         float x, float y);
} // namespace gaitrix
