// Light probe interpolation over two tetrahedra sharing a face: weights inside a cell, the walk
// from a remembered cell to its neighbour, the blend of the probes' coefficients, no probes.
#include <gtest/gtest.h>

#include "Runtime/Camera/LightProbeInterpolation.h"

namespace
{
// The inverse of the matrix whose columns are the cell's first three corners less its fourth.
void SetInnerMatrix(const LightProbes& probes, ProbeTetrahedron& cell)
{
    const Vector3f p3 = probes.positions[size_t(cell.indices[3])];
    Vector3f c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = probes.positions[size_t(cell.indices[i])] - p3;
    const float m[3][3] = {{c[0].x, c[1].x, c[2].x}, {c[0].y, c[1].y, c[2].y}, {c[0].z, c[1].z, c[2].z}};
    const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                      m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                      m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
        {
            const int r1 = (k + 1) % 3, r2 = (k + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            cell.matrix[r][k] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
        }
    for (auto& row : cell.matrix)
        row[3] = 0;
}

LightProbes TwoCells()
{
    LightProbes probes;
    probes.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    for (int k = 0; k < 5; ++k)
        for (int j = 0; j < 27; ++j)
            probes.coefficients.push_back(float(k + 1) * (j == 0 ? 1.0f : 0.5f));
    probes.hullRays.assign(5, Vector3f(0, 0, 0));
    ProbeTetrahedron a{{0, 1, 2, 3}, {1, -1, -1, -1}, {}};
    ProbeTetrahedron b{{1, 2, 3, 4}, {-1, -1, -1, 0}, {}};
    SetInnerMatrix(probes, a);
    SetInnerMatrix(probes, b);
    probes.tetrahedra = {a, b};
    return probes;
}

TEST(LightProbeInterpolationTests, APointInsideACellBlendsItsFourProbes)
{
    const LightProbes probes = TwoCells();
    float sh[27], weights[4], t = 0;
    int index = 0;
    InterpolateLightProbes(probes, Vector3f(0.1f, 0.2f, 0.3f), nullptr, sh, index, weights, t);
    EXPECT_EQ(index, 0);
    // Weights of (0,0,0), (1,0,0), (0,1,0) and (0,0,1) for (0.1, 0.2, 0.3).
    EXPECT_NEAR(weights[0], 0.4f, 1e-5);
    EXPECT_NEAR(weights[1], 0.1f, 1e-5);
    EXPECT_NEAR(weights[2], 0.2f, 1e-5);
    EXPECT_NEAR(weights[3], 0.3f, 1e-5);
    EXPECT_NEAR(sh[0], 0.4f * 1 + 0.1f * 2 + 0.2f * 3 + 0.3f * 4, 1e-5);
    EXPECT_NEAR(sh[26], 0.5f * (0.4f * 1 + 0.1f * 2 + 0.2f * 3 + 0.3f * 4), 1e-5);
}

TEST(LightProbeInterpolationTests, TheWalkReachesTheNeighbourAndStartsFromTheRememberedCell)
{
    const LightProbes probes = TwoCells();
    float weights[4], t = 0;
    int index = 0, steps = 0;
    const Vector3f inB(0.5f, 0.5f, 0.5f);
    FindTetrahedron(probes, inB, index, weights, t, steps);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(steps, 2);
    for (float w : weights)
        EXPECT_GE(w, -1e-6f);
    // A walk that starts in the cell finds it at once.
    index = 1;
    FindTetrahedron(probes, inB, index, weights, t, steps);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(steps, 1);
    // A point on the shared face counts as inside the first cell tried.
    index = 0;
    FindTetrahedron(probes, Vector3f(0.5f, 0.25f, 0.25f), index, weights, t, steps);
    EXPECT_EQ(steps, 1);
}

TEST(LightProbeInterpolationTests, WithoutTetrahedraTheSHIsZeroAndTheIndexNone)
{
    LightProbes probes;
    float sh[27], weights[4], t = 0;
    sh[5] = 3;
    int index = 4;
    InterpolateLightProbes(probes, Vector3f(0, 0, 0), nullptr, sh, index, weights, t);
    EXPECT_EQ(index, -1);
    for (float v : sh)
        EXPECT_EQ(v, 0.0f);
}

TEST(LightProbeInterpolationTests, ACellNamingAMissingProbeWeighsNothing)
{
    LightProbes probes = TwoCells();
    probes.tetrahedra[0].indices[2] = 40;
    float sh[27], weights[4], t = 0;
    int index = 0;
    InterpolateLightProbes(probes, Vector3f(0.1f, 0.2f, 0.3f), nullptr, sh, index, weights, t);
    for (float v : sh)
        EXPECT_EQ(v, 0.0f);
}
// An outer cell whose polynomial has all coefficients 0 at the point: the cubic's triple root
// t = 0 places the point in the hull triangle itself, as the quadratic does.
TEST(LightProbeInterpolationTests, AnOuterCellAtATripleRootPlacesThePointOnTheHull)
{
    LightProbes probes;
    probes.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    probes.hullRays = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    probes.coefficients.assign(27 * 3, 1.0f);
    ProbeTetrahedron cell{};
    cell.indices[0] = 0;
    cell.indices[1] = 1;
    cell.indices[2] = 2;
    for (int& neighbour : cell.neighbours)
        neighbour = -1;
    for (int32_t kind : {-1, -2})
    {
        cell.indices[3] = kind;
        probes.tetrahedra = {cell};
        float sh[27], weights[4], t = 1;
        int index = 0;
        InterpolateLightProbes(probes, Vector3f(0.25f, 0.25f, 0), nullptr, sh, index, weights, t);
        EXPECT_EQ(t, 0.0f) << kind;
        EXPECT_NEAR(weights[0], 0.5f, 1e-6f) << kind;
        EXPECT_NEAR(weights[1], 0.25f, 1e-6f) << kind;
        EXPECT_NEAR(weights[2], 0.25f, 1e-6f) << kind;
        EXPECT_EQ(weights[3], 0.0f) << kind;
        EXPECT_NEAR(sh[0], 1.0f, 1e-6f) << kind;
    }
}
} // namespace
