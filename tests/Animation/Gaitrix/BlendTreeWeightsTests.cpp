// Blend node child weights of the four types, worked out by hand, and the degenerate data for
// which every type still gives finite weights in [0, 1] that sum to 1.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "Animation/Gaitrix/BlendTestSupport.h"

using namespace gaitrix;
using namespace blend_test;

namespace
{
struct BlendTreeWeightsTests : ::testing::Test
{
    memory::ChainedAllocator a{4096};

    void ExpectWeights(const std::vector<float>& actual, const std::vector<float>& expected, const char* name)
    {
        ASSERT_EQ(actual.size(), expected.size()) << name;
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-5f) << name << " child " << i;
    }

    static void ExpectSound(const std::vector<float>& weights, const char* name)
    {
        float sum = 0;
        for (float w : weights)
        {
            EXPECT_TRUE(std::isfinite(w) && w >= 0 && w <= 1) << name << ": " << w;
            sum += w;
        }
        EXPECT_NEAR(sum, 1, 1e-5f) << name;
    }

    std::vector<float> OneD(const std::vector<float>& thresholds, float x)
    {
        Blend1dDataConstant data;
        data.m_ChildCount = uint32_t(thresholds.size());
        data.m_ChildThresholdArray.Reset(Array(a, thresholds));
        std::vector<float> weights(thresholds.size(), -1);
        ComputeBlend1dWeights(data, x, weights.data());
        return weights;
    }

    std::vector<float> Simple(const std::vector<BlendVector2>& positions, float x, float y)
    {
        std::vector<float> weights(positions.size(), -1);
        ComputeBlend2dSimpleDirectionalWeights(*Data2d(a, positions), x, y, weights.data());
        return weights;
    }
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(BlendTreeWeightsTests, OneDimensional)
{
    struct Case
    {
        const char* name;
        std::vector<float> thresholds;
        float x;
        std::vector<float> expected;
        bool degenerate;
    } cases[] = {
        {"between the last two", {0, 1, 2}, 1.5f, {0, 0.5f, 0.5f}, false},
        {"below the first", {0, 1, 2}, -5, {1, 0, 0}, false},
        {"above the last", {0, 1, 2}, 9, {0, 0, 1}, false},
        {"at a threshold", {0, 1, 2}, 1, {0, 1, 0}, false},
        {"uneven spacing", {-1, 3}, 0, {0.75f, 0.25f}, false},
        {"one child", {4}, 9, {1}, false},
        // Equal neighbours: the later child takes the weight.
        {"equal neighbours at them", {0, 1, 1, 2}, 1, {0, 0, 1, 0}, true},
        {"equal neighbours beside them", {0, 1, 1, 2}, 1.5f, {0, 0, 0.5f, 0.5f}, true},
        {"all equal", {1, 1, 1}, 0, {0, 0, 1}, true},
        {"not a number", {0, 1, 2}, kNaN, {1, 0, 0}, true},
    };
    for (const Case& c : cases)
    {
        const std::vector<float> weights = OneD(c.thresholds, c.x);
        ExpectWeights(weights, c.expected, c.name);
        if (c.degenerate)
            ExpectSound(weights, c.name);
    }
}

TEST_F(BlendTreeWeightsTests, SimpleDirectional)
{
    const std::vector<BlendVector2> withCentre = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    const std::vector<BlendVector2> noCentre = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    struct Case
    {
        const char* name;
        std::vector<BlendVector2> positions;
        float x, y;
        std::vector<float> expected;
    } cases[] = {
        {"between two directions", withCentre, 0.5f, 0.5f, {0, 0.5f, 0.5f, 0, 0}},
        {"towards one direction", withCentre, 0.25f, 0, {0.75f, 0.25f, 0, 0, 0}},
        {"past the directions", withCentre, 2, 2, {0, 0.5f, 0.5f, 0, 0}},
        {"at the centre", withCentre, 0, 0, {1, 0, 0, 0, 0}},
        {"no centre child, at the centre", noCentre, 0, 0, {0.25f, 0.25f, 0.25f, 0.25f}},
        // The centre's share is spread over every child when none sits there.
        {"no centre child, towards one", noCentre, 0.5f, 0, {0.625f, 0.125f, 0.125f, 0.125f}},
        {"one child", {{1, 1}}, -3, 2, {1}},
        // In line with the centre: no triangle, the centre takes everything.
        {"collinear with a centre", {{0, 0}, {1, 0}, {-1, 0}}, 0.5f, 0.5f, {1, 0, 0}},
        {"collinear without a centre", {{1, 0}, {-1, 0}}, 0.5f, 0.5f, {0.5f, 0.5f}},
        {"not a number", withCentre, kNaN, 0.5f, {1, 0, 0, 0, 0}},
        {"two at the centre", {{0, 0}, {0, 0}, {1, 0}}, 0.5f, 0.5f, {0, 0, 0}},
    };
    for (const Case& c : cases)
        ExpectWeights(Simple(c.positions, c.x, c.y), c.expected, c.name);
    ExpectSound(Simple({{0, 0}, {1, 0}, {-1, 0}}, 0.5f, 0.5f), "collinear with a centre");
    ExpectSound(Simple({{1, 0}, {-1, 0}}, 0.5f, 0.5f), "collinear without a centre");
}

TEST_F(BlendTreeWeightsTests, FreeformDirectional)
{
    std::vector<BlendVector2> points(3);
    std::vector<float> weights(3, -1);
    // No neighbours: each child keeps its cap; 0.9 rad away gives 1, 2.5 rad 1 - 2/π.
    Blend2dDataConstant* caps =
        Data2d(a, {{std::cos(0.9f), std::sin(0.9f)}, {std::cos(2.5f), std::sin(2.5f)}});
    ComputeBlend2dFreeformDirectionalWeights(*caps, weights.data(), points.data(), 1, 0);
    EXPECT_NEAR(points[0].x, -0.9f, 1e-5f); // on the other side of the input: negative
    EXPECT_NEAR(points[1].x, -2.5f, 1e-5f);
    const float cap = 1 - 2 * 0.31830987f;
    EXPECT_NEAR(weights[0], 1 / (1 + cap), 1e-5f);
    EXPECT_NEAR(weights[1], cap / (1 + cap), 1e-5f);

    // Every pair term at or below 0: each child 1/n. Pair vector (0, 1), value 1: h = 1 - (m - mag).
    Blend2dDataConstant* zero =
        Data2d(a, {{1, 0}, {0, 1}}, {{0, 0}, {0, 1}, {0, 1}, {0, 0}}, {0, 1, 1, 0}, {{1}, {0}});
    ComputeBlend2dFreeformDirectionalWeights(*zero, weights.data(), points.data(), 3, 0);
    ExpectWeights({weights[0], weights[1]}, {0.5f, 0.5f}, "all zero");

    // Two children at one position: their pair term divides by 0 and is skipped.
    Blend2dDataConstant* same = Data2d(a, {{1, 0}, {1, 0}, {0, 1}}, {}, {}, {{1, 2}, {0, 2}, {0, 1}});
    ComputeBlend2dFreeformDirectionalWeights(*same, weights.data(), points.data(), 1, 0);
    ExpectSound(weights, "one position");
    EXPECT_NEAR(weights[0], weights[1], 1e-6f);

    ComputeBlend2dFreeformDirectionalWeights(*same, weights.data(), points.data(), kNaN, kNaN);
    ExpectSound(weights, "not a number");
}

TEST_F(BlendTreeWeightsTests, FreeformCartesian)
{
    std::vector<BlendVector2> points(2);
    std::vector<float> weights(2, -1);
    // Children at (0, 0) and (1, 0): pair vectors from each to the other, values 1 / |v|².
    Blend2dDataConstant* line =
        Data2d(a, {{0, 0}, {1, 0}}, {{0, 0}, {-1, 0}, {1, 0}, {0, 0}}, {0, 1, 1, 0}, {{0, 1}, {1, 0}});
    ComputeBlend2dFreeformCartesianWeights(*line, weights.data(), points.data(), 0.25f, 0);
    ExpectWeights(weights, {0.75f, 0.25f}, "between");
    EXPECT_EQ(points[1].x, -0.75f);
    ComputeBlend2dFreeformCartesianWeights(*line, weights.data(), points.data(), 3, 0);
    ExpectWeights(weights, {0, 1}, "beyond the second");

    // Pair data that zeroes every child: each gets 1/n instead of 0/0.
    Blend2dDataConstant* zero =
        Data2d(a, {{0, 0}, {1, 0}}, {{0, 0}, {1, 0}, {1, 0}, {0, 0}}, {0, 1, 1, 0}, {{1}, {0}});
    ComputeBlend2dFreeformCartesianWeights(*zero, weights.data(), points.data(), 5, 0);
    ExpectWeights(weights, {0.5f, 0.5f}, "sum 0");
}

TEST_F(BlendTreeWeightsTests, ByBlendType)
{
    TreeBuilder tree(a, 1);
    tree.Blend2d(0, 7, 1, 2, Data2d(a, {{1, 0}, {0, 1}}), {1, 2});
    BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(3, a);
    std::vector<float> weights(2, -1);
    ComputeBlendWeights(*tree.nodes[0], *workspace, weights.data(), 1, 0);
    EXPECT_EQ(weights, (std::vector<float>{-1, -1})); // an unknown type writes nothing
    tree.nodes[0]->m_BlendType = kSimpleDirectional2D;
    ComputeBlendWeights(*tree.nodes[0], *workspace, weights.data(), 1, 0);
    // Both children lie on one side of the input: the centre takes all, spread over them.
    ExpectWeights(weights, {0.5f, 0.5f}, "simple directional");
}
} // namespace
