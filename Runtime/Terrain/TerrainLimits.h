#pragma once
// The bounds that stored terrain values are held to before they reach a transform, a count, a
// square or a shader: a value that is not a number falls to the low end, like one below it.

// Distances are squared for their comparisons: from about this bound on the square overflows.
constexpr float kMaxTerrainDistance = 1e19f;
// Scales and sizes of what stands on a terrain (trees, details, the grid's cells): float
// positions lose whole units from 2^24 on, so a larger size covers more than any terrain does.
constexpr float kMaxTerrainSize = 16777216.0f;

// The value when it lies above low, at most high; low otherwise (a value that is not a number
// too: a clamp would let it through).
inline float HoldToRange(float value, float low, float high)
{
    return value > low ? (value < high ? value : high) : low;
}
