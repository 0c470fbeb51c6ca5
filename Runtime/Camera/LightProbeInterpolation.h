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

// The scene's baked light probes, as the forward path reads them.
//
// Left open: no class carries this asset. The lightmap settings keep a reference to it by name
// ("PPtr<LightProbes>"), but no class ID or stored form is given for it, so nothing can load one
// and the reference never resolves to probe data. The probes are therefore a plain object here:
// the scene's set is the one handed to SetLightProbes (none until then), which GetLightProbes
// answers.
class LightProbes
{
  public:
    std::vector<Vector3f> positions;
    // 27 floats per probe: 9 coefficients of R, G, B.
    std::vector<float> coefficients;
    std::vector<Vector3f> hullRays;
    std::vector<ProbeTetrahedron> tetrahedra;
};

class Renderer;

// The scene's light probes, or null.
LightProbes* GetLightProbes();
// Null: the scene has none.
void SetLightProbes(LightProbes* probes);

void GetBarycentricWeights(const LightProbes& probes, int tetrahedron, const Vector3f& position,
                           float weights[4], float& t);
// Walks from tetIndex towards the point; tetIndex ends on the cell found (the last one visited
// when none holds it) and steps counts the cells tried.
void FindTetrahedron(const LightProbes& probes, const Vector3f& position, int& tetIndex, float weights[4],
                     float& t, int& steps);
void AccumulateProbeSH(const LightProbes& probes, int tetrahedron, const float weights[4], float sh[27]);
// The blended SH at the position; with no tetrahedra the SH stays zero and tetIndex becomes -1.
// The renderer, when given, remembers the cell found: the walk starts there when tetIndex is
// out of range.
void InterpolateLightProbes(const LightProbes& lightProbes, const Vector3f& position, Renderer* renderer,
                            float sh[27], int& tetIndex, float weights[4], float& t);
