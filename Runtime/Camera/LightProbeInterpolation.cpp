/*
 * Lights a point from baked probes by walking a mesh of cells until one holds the point, then
 * summing that cell's probe coefficients by weight. InterpolateLightProbes drives it:
 * FindTetrahedron moves between neighbours by the signs of the weights from GetBarycentricWeights,
 * and AccumulateProbeSH blends the result. A renderer carries the last cell from one call to the
 * next, which keeps the walk short for slow movement. The scene's probe set is one global pointer.
 */
#include "Runtime/Camera/LightProbeInterpolation.h"

#include <cmath>
#include <cstring>

#include "Runtime/Rendering/Renderer.h"

namespace
{
double RealCubeRoot(double x)
{
    return x < 0 ? -std::cbrt(-x) : std::cbrt(x);
}

// A real root of t^3 + a t^2 + b t + c. The shift t = y - q turns it into y^3 + 3p y + 2r. For a =
// b = 0 and c = -8: r = -4, d = 16, s = 2, and the root is 2.
float SolveCubic(double a, double b, double c)
{
    const double q = a / 3, p = b / 3 - q * q, r = q * q * q - q * b / 2 + c / 2;
    const double d = p * p * p + r * r;
    if (d >= 0)
    {
        const double s = RealCubeRoot(std::sqrt(d) - r);
        // s is 0 only when p is 0 and r >= 0: the formula's p / s is then 0 / 0, and the root is
        // the triple root -q (a NaN that would blacken the object's lighting avoided).
        if (s == 0)
            return float(-q);
        return float(s - p / s - q);
    }
    // A negative d means three real roots, and p is then below zero, so m is positive. The angle
    // form picks the largest: t^3 - 7t + 6 has the roots -3, 1 and 2 and gives 2.
    const double m = std::sqrt(-p * p * p);
    const double theta = std::acos(-r / m);
    const double s = std::cbrt(m);
    return float((s - p / s) * std::cos(theta / 3) - q);
}

// Solves a t^2 + b t + c, taking the root with the added square root. A tiny a falls back to the
// line b t + c, and no real root gives 0.
float SolveQuadratic(float a, float b, float c)
{
    if (std::fabs(a) >= 1e-5f)
    {
        const float discriminant = b * b - 4 * a * c;
        return discriminant >= 0 ? (std::sqrt(discriminant) - b) / (2 * a) : 0.0f;
    }
    return std::fabs(b) > 1e-5f ? -c / b : 0.0f;
}
} // namespace

void GetBarycentricWeights(const LightProbes& probes, int tetrahedron, const Vector3f& position,
                           float weights[4], float& t)
{
    const ProbeTetrahedron& cell = probes.tetrahedra[size_t(tetrahedron)];
    const auto& m = cell.matrix;
    // Loaded data may name probes that are not there: such a cell weighs nothing.
    const size_t count = probes.positions.size();
    const int corners = cell.indices[3] >= 0 ? 4 : 3;
    for (int k = 0; k < corners; ++k)
        if (cell.indices[k] < 0 || size_t(cell.indices[k]) >= count ||
            (corners == 3 && size_t(cell.indices[k]) >= probes.hullRays.size()))
        {
            // All zeros pass FindTetrahedron's test, so the walk ends on such a cell instead of
            // following its links.
            weights[0] = weights[1] = weights[2] = weights[3] = 0;
            return;
        }
    if (cell.indices[3] >= 0)
    {
        const Vector3f d = position - probes.positions[size_t(cell.indices[3])];
        for (int i = 0; i < 3; ++i)
            weights[i] = m[i][0] * d.x + m[i][1] * d.y + m[i][2] * d.z;
        weights[3] = 1 - weights[0] - weights[1] - weights[2];
        return;
    }
    const Vector3f p[3] = {probes.positions[size_t(cell.indices[0])],
                           probes.positions[size_t(cell.indices[1])],
                           probes.positions[size_t(cell.indices[2])]};
    const Vector3f n = Cross(p[1] - p[0], p[2] - p[0]);
    // The point lies behind the hull triangle. The lone -1 makes the walk leave by face 3; t is
    // not written.
    if (Dot(n, position - p[0]) < 0)
    {
        weights[0] = weights[1] = weights[2] = 0;
        weights[3] = -1;
        return;
    }
    float k[3];
    for (int i = 0; i < 3; ++i)
        k[i] = m[i][0] * position.x + m[i][1] * position.y + m[i][2] * position.z + m[i][3];
    // t is how far the hull triangle slides along its three rays until its plane holds the point.
    t = cell.indices[3] == -1 ? SolveCubic(k[0], k[1], k[2]) : SolveQuadratic(k[0], k[1], k[2]);
    Vector3f q[3];
    for (int i = 0; i < 3; ++i)
        q[i] = p[i] + probes.hullRays[size_t(cell.indices[i])] * t;
    // Barycentric coordinates in the plane that drops the normal's largest component.
    const Vector3f normal = Cross(q[1] - q[0], q[2] - q[0]);
    // Dropping the largest component keeps the projected triangle as big as possible, so det is
    // zero only when the triangle itself has no area.
    int drop = 0;
    if (std::fabs(normal.y) > std::fabs(normal[drop]))
        drop = 1;
    if (std::fabs(normal.z) > std::fabs(normal[drop]))
        drop = 2;
    const int u = drop == 0 ? 1 : 0, v = drop == 2 ? 1 : 2;
    const float x0 = q[0][u] - q[2][u], y0 = q[0][v] - q[2][v];
    const float x1 = q[1][u] - q[2][u], y1 = q[1][v] - q[2][v];
    const float px = position[u] - q[2][u], py = position[v] - q[2][v];
    const float det = x0 * y1 - x1 * y0;
    weights[0] = det != 0 ? (px * y1 - x1 * py) / det : 0;
    weights[1] = det != 0 ? (x0 * py - px * y0) / det : 0;
    weights[2] = 1 - weights[0] - weights[1];
    weights[3] = 0;
}

void FindTetrahedron(const LightProbes& probes, const Vector3f& position, int& tetIndex, float weights[4],
                     float& t, int& steps)
{
    const int count = int(probes.tetrahedra.size());
    if (tetIndex < 0 || tetIndex >= count)
        tetIndex = 0;
    int previous = -1, beforePrevious = -1;
    steps = 0;
    for (int i = 0; i < count; ++i)
    {
        ++steps;
        GetBarycentricWeights(probes, tetIndex, position, weights, t);
        if (weights[0] >= 0 && weights[1] >= 0 && weights[2] >= 0 && weights[3] >= 0)
            return;
        // Ends a walk that swings between two cells: in A, B, A the third step finds A in
        // beforePrevious.
        if (tetIndex == beforePrevious)
            return;
        // Leaves by the face opposite the lowest weight: 0.6, -0.3, 0.8, -0.1 takes face 1.
        int face = 3;
        if (weights[0] < weights[1] && weights[0] < weights[2] && weights[0] < weights[3])
            face = 0;
        else if (weights[1] < weights[2] && weights[1] < weights[3])
            face = 1;
        else if (weights[2] < weights[3])
            face = 2;
        const int next = probes.tetrahedra[size_t(tetIndex)].neighbours[face];
        if (next < 0 || next >= count)
            return;
        beforePrevious = previous;
        previous = tetIndex;
        tetIndex = next;
    }
}

// Adds to sh without clearing it, so the caller zeroes it first.
void AccumulateProbeSH(const LightProbes& probes, int tetrahedron, const float weights[4], float sh[27])
{
    const ProbeTetrahedron& cell = probes.tetrahedra[size_t(tetrahedron)];
    const int corners = cell.indices[3] >= 0 ? 4 : 3;
    for (int k = 0; k < corners; ++k)
    {
        const size_t probe = size_t(cell.indices[k]);
        // The sign test is needed on its own: -1 becomes the largest size_t, and adding 1 wraps to
        // 0, which passes the size test.
        if (cell.indices[k] < 0 || (probe + 1) * 27 > probes.coefficients.size())
            continue;
        const float* c = probes.coefficients.data() + probe * 27;
        for (int j = 0; j < 27; ++j)
            sh[j] += weights[k] * c[j];
    }
}

void InterpolateLightProbes(const LightProbes& lightProbes, const Vector3f& position, Renderer* renderer,
                            float sh[27], int& tetIndex, float weights[4], float& t)
{
    std::memset(sh, 0, sizeof(float) * 27);
    const int count = int(lightProbes.tetrahedra.size());
    if (count == 0)
    {
        tetIndex = -1;
        weights[0] = weights[1] = weights[2] = weights[3] = 0;
        return;
    }
    if ((tetIndex < 0 || tetIndex >= count) && renderer)
        tetIndex = renderer->GetLightProbeTetrahedron();
    int steps = 0;
    FindTetrahedron(lightProbes, position, tetIndex, weights, t, steps);
    if (renderer)
        renderer->SetLightProbeTetrahedron(tetIndex);
    AccumulateProbeSH(lightProbes, tetIndex, weights, sh);
}

namespace
{
// Not owned: replacing it frees nothing, so whoever sets it keeps the probes alive.
LightProbes* g_LightProbes = nullptr;
} // namespace

LightProbes* GetLightProbes()
{
    return g_LightProbes;
}

void SetLightProbes(LightProbes* probes)
{
    g_LightProbes = probes;
}
