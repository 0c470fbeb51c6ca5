#pragma once
// Light probe interpolation: the cell of a tetrahedral mesh of baked probes (or the outer cell
// beyond its hull) that holds a point, its four barycentric weights, and the probes' 9 RGB
// spherical-harmonics coefficients blended with them.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"

struct ProbeTetrahedron
{
    // In an outer cell the fourth index is -1 (cubic) or -2 (quadratic) and three probes count.
    int32_t indices[4];
    // Neighbour k lies across the face opposite vertex k.
    int32_t neighbours[4];
    // Inner cell: the 3x3 part maps (point - fourth probe) to the first three weights. Outer
    // cell: the coefficients of the polynomial whose root places the point's triangle.
    float matrix[3][4];
};

struct LightProbeData
{
    std::vector<Vector3f> positions;
    // 27 floats per probe: 9 coefficients of R, G, B.
    std::vector<float> coefficients;
    std::vector<Vector3f> hullRays;
    std::vector<ProbeTetrahedron> tetrahedra;
};

void GetBarycentricWeights(const LightProbeData& probes, int tetrahedron, const Vector3f& position,
                           float weights[4], float& t);
// Walks from tetIndex towards the point; tetIndex ends on the cell found (the last one visited
// when none holds it) and steps counts the cells tried.
void FindTetrahedron(const LightProbeData& probes, const Vector3f& position, int& tetIndex, float weights[4],
                     float& t, int& steps);
void AccumulateProbeSH(const LightProbeData& probes, int tetrahedron, const float weights[4], float sh[27]);
// The blended SH at the position; with no tetrahedra the SH stays zero and tetIndex becomes -1.
// rememberedIndex, when given, is where the walk starts (when tetIndex is out of range) and
// receives the cell found.
void InterpolateLightProbes(const LightProbeData& probes, const Vector3f& position, int32_t* rememberedIndex,
                            float sh[27], int& tetIndex, float weights[4], float& t);
