/*
 * Computes each child's share of one blend node from the inputs x and y, with the scheme that
 * ComputeBlendWeights picks by the node's type. 1D interpolates between two thresholds, and simple
 * directional solves a triangle between the centre and two children. Both freeform types first
 * write each child's relative input to the points scratch, then let its listed neighbours hold its
 * weight down, and last divide by the sum. Incomplete freeform data falls back to equal shares.
 */
#include "Runtime/Gaitrix/BlendTreeWeights.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Gaitrix/BlendTree.h"

namespace gaitrix
{
namespace
{
constexpr float kInversePi = 0.31830987f;

bool AtCentre(const BlendVector2& v)
{
    return v.x == 0 && v.y == 0;
}

float Cross(const BlendVector2& c, float x, float y)
{
    return c.x * y - c.y * x;
}

void Spread(float* weights, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = 1.0f / float(count);
}

// Divides by the sum; a sum that is not positive gives every child the same share.
void NormalizeWeights(float* weights, uint32_t count)
{
    float sum = 0;
    for (uint32_t i = 0; i < count; ++i)
        sum += weights[i];
    // Written as a negation so that a NaN sum, for which every comparison is false, takes this
    // branch too; isfinite catches a sum that overflowed.
    if (!(sum > 0) || !std::isfinite(sum))
    {
        Spread(weights, count);
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        weights[i] /= sum;
}

// Whether the pair arrays and neighbour lists hold what the freeform types read for n children.
bool FreeformDataComplete(const Blend2dDataConstant& data)
{
    const uint64_t n = data.m_ChildCount, pairs = n * n;
    return !data.m_ChildPositionArray.IsNull() && data.m_ChildPairCount >= pairs &&
           !data.m_ChildPairVectorArray.IsNull() && data.m_ChildPairAvgMagInvCount >= pairs &&
           !data.m_ChildPairAvgMagInvArray.IsNull() && data.m_ChildNeighborListCount >= n &&
           !data.m_ChildNeighborListArray.IsNull();
}
} // namespace

// Thresholds must ascend. Only the children around x get a weight: with thresholds 0, 1 and 3 and
// x = 1.5, child 0 gets 0, child 1 gets (1.5 - 3) / (1 - 3) = 0.75 and child 2 gets (1.5 - 1) / (3
// - 1) = 0.25.
void ComputeBlend1dWeights(const Blend1dDataConstant& data, float x, float* weights)
{
    const uint32_t n = data.m_ChildCount;
    const float* t = data.m_ChildThresholdArray.Get();
    if (n == 0 || !t)
        return;
    // A NaN would pass through both std::max and std::min below, so it is replaced before the
    // clamp.
    if (std::isnan(x))
        x = t[0];
    x = std::min(std::max(x, t[0]), t[n - 1]);
    for (uint32_t i = 0; i < n; ++i)
    {
        float w;
        if (x >= t[i])
        {
            if (i + 1 == n)
                w = 1;
            else if (t[i + 1] < x)
                w = 0;
            else if (t[i] == t[i + 1])
                w = 0; // equal neighbours: the later child takes the weight
            else
                w = (x - t[i + 1]) / (t[i] - t[i + 1]);
        }
        else if (i == 0)
            w = 1;
        else if (x < t[i - 1])
            w = 0;
        else
            w = (x - t[i - 1]) / (t[i] - t[i - 1]);
        weights[i] = w;
    }
}

void ComputeBlend2dSimpleDirectionalWeights(const Blend2dDataConstant& data, float x, float y, float* weights)
{
    const uint32_t n = data.m_ChildCount;
    const BlendVector2* positions = data.m_ChildPositionArray.Get();
    if (n == 0 || !positions)
        return;
    std::fill(weights, weights + n, 0.0f);
    if (n < 2)
    {
        weights[0] = 1;
        return;
    }
    int32_t centre = -1;
    if (x == 0 && y == 0)
    {
        for (uint32_t i = 0; i < n && centre < 0; ++i)
            if (AtCentre(positions[i]))
                centre = int32_t(i);
        if (centre >= 0)
            weights[centre] = 1;
        else
            Spread(weights, n);
        return;
    }
    int32_t first = -1, second = -1;
    float firstBest = -100000.0f, secondBest = -100000.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        const BlendVector2& c = positions[i];
        if (AtCentre(c))
        {
            if (centre >= 0)
                return; // two children at the centre: no weights
            centre = int32_t(i);
            continue;
        }
        // Dividing by the child's length leaves the input's length times the cosine, so the
        // largest dot marks the child nearest in direction, whatever its distance. Doubles keep
        // the squares from overflowing.
        const double length = std::sqrt(double(c.x) * c.x + double(c.y) * c.y);
        const float dot = float((double(x) * c.x + double(y) * c.y) / length);
        // The nearest child is kept on each side of the input's direction; a child exactly in line
        // with it counts for the second side.
        if (Cross(c, x, y) > 0)
        {
            if (dot > firstBest)
                firstBest = dot, first = int32_t(i);
        }
        else if (dot > secondBest)
            secondBest = dot, second = int32_t(i);
    }
    float centreWeight = 1;
    if (first >= 0 && second >= 0)
    {
        const BlendVector2& a = positions[first];
        const BlendVector2& b = positions[second];
        const float det = b.y * a.x - b.x * a.y;
        // Two children in line with the centre span no triangle: as if a side were empty.
        if (det != 0)
        {
            // Cramer's rule for input = wa * a + wb * b, with the rest going to the centre. For a
            // = (1, 0), b = (0, 1) and input (0.25, 0.5) the weights are 0.25 and 0.5, which
            // leaves 0.25.
            float wa = (x * b.y - y * b.x) / det;
            float wb = (y * a.x - x * a.y) / det;
            centreWeight = 1 - wa - wb;
            // Beyond the line from a to b the two weights are scaled back to a sum of 1: with the
            // same children an input of (1, 2) gives 1/3 and 2/3.
            if (centreWeight < 0)
            {
                centreWeight = 0;
                const float sum = wa + wb;
                wa /= sum, wb /= sum;
            }
            else if (centreWeight > 1)
                centreWeight = 1, wa = wb = 0;
            if (std::isfinite(wa) && std::isfinite(wb))
            {
                weights[first] = wa;
                weights[second] = wb;
            }
            else
                centreWeight = 1;
        }
    }
    // Without a child at the centre its weight is spread over all children, on top of what the
    // pair has: 0.25 left over among four children adds 0.0625 to each.
    if (centre >= 0)
        weights[centre] = centreWeight;
    else
        for (uint32_t i = 0; i < n; ++i)
            weights[i] += centreWeight / float(n);
}

void ComputeBlend2dFreeformDirectionalWeights(const Blend2dDataConstant& data, float* weights,
                                              BlendVector2* points, float x, float y)
{
    const uint32_t n = data.m_ChildCount;
    if (n == 0)
        return;
    if (!FreeformDataComplete(data) || data.m_ChildMagnitudeCount < n || data.m_ChildMagnitudeArray.IsNull())
    {
        Spread(weights, n);
        return;
    }
    const BlendVector2* positions = data.m_ChildPositionArray.Get();
    const float* magnitudes = data.m_ChildMagnitudeArray.Get();
    const BlendVector2 input{x, y};
    const bool inputAtCentre = AtCentre(input);
    const float m = std::sqrt(x * x + y * y);
    // Each point holds the signed angle from the child to the input in x and the difference of
    // their magnitudes in y. At the centre there is no direction, so the angle is 0 there.
    for (uint32_t i = 0; i < n; ++i)
    {
        const BlendVector2& c = positions[i];
        float angle = 0;
        if (!inputAtCentre && !AtCentre(c))
        {
            const float length = std::sqrt(c.x * c.x + c.y * c.y);
            float cosine = (x * c.x + y * c.y) / (m * length);
            // Rounding can push the quotient just past 1, where acos would give NaN.
            cosine = std::isnan(cosine) ? 1.0f : std::min(std::max(cosine, -1.0f), 1.0f);
            angle = std::acos(cosine);
            if (Cross(c, x, y) < 0)
                angle = -angle;
        }
        points[i] = BlendVector2{angle, m - magnitudes[i]};
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        // The angle lowers the starting weight in whole-radian steps: 2.5 radians gives 1 - 2 /
        // pi, about 0.36. Angles end at pi, so the start stays above 0.
        const float turns = std::trunc(std::min(std::fabs(points[i].x), 4.0f));
        float weight = 1.0f - turns * kInversePi;
        const MotionNeighborList& list = data.m_ChildNeighborListArray.Get()[i];
        const uint32_t* neighbours = list.m_NeighborArray.Get();
        for (uint32_t k = 0; neighbours && k < list.m_Count; ++k)
        {
            const uint32_t j = neighbours[k];
            if (j >= n)
                continue;
            const BlendVector2& v = data.m_ChildPairVectorArray.Get()[i + j * n];
            const float s = data.m_ChildPairAvgMagInvArray.Get()[i + j * n];
            // a is the angle that spans the pair, b the angle from child i to the input. A child
            // at the centre has no direction, so the input's angle to the other child stands in
            // for the pair's.
            float a, b;
            if (AtCentre(positions[i]))
                a = points[j].x, b = points[i].x;
            else if (AtCentre(positions[j]))
                a = b = points[i].x;
            else
            {
                a = v.x;
                b = v.x == 0 || inputAtCentre ? v.x : points[i].x;
            }
            const float denominator = v.y * v.y + a * a;
            if (!(denominator > 0))
                continue; // two children at one position: the pair tells nothing
            // Projects the input's offset from child i onto the pair: an input on child i has
            // offset 0 and gives 1, and h falls as the input moves towards child j.
            const float h = 1 - (v.y * points[i].y * s + a * b) / denominator;
            if (h <= 0)
            {
                weight = 0;
                break;
            }
            // The strictest neighbour decides. With weight as the first argument std::min keeps it
            // when h is NaN, so a NaN input ends in equal shares and not in NaN weights.
            weight = std::min(weight, h);
        }
        weights[i] = weight;
    }
    NormalizeWeights(weights, n);
}

void ComputeBlend2dFreeformCartesianWeights(const Blend2dDataConstant& data, float* weights,
                                            BlendVector2* points, float x, float y)
{
    const uint32_t n = data.m_ChildCount;
    if (n == 0)
        return;
    if (!FreeformDataComplete(data))
    {
        Spread(weights, n);
        return;
    }
    const BlendVector2* positions = data.m_ChildPositionArray.Get();
    for (uint32_t i = 0; i < n; ++i)
        points[i] = BlendVector2{x - positions[i].x, y - positions[i].y};
    for (uint32_t i = 0; i < n; ++i)
    {
        float weight = 1;
        const MotionNeighborList& list = data.m_ChildNeighborListArray.Get()[i];
        const uint32_t* neighbours = list.m_NeighborArray.Get();
        for (uint32_t k = 0; neighbours && k < list.m_Count; ++k)
        {
            const uint32_t j = neighbours[k];
            if (j == i || j >= n)
                continue;
            const BlendVector2& v = data.m_ChildPairVectorArray.Get()[i + j * n];
            const float s = data.m_ChildPairAvgMagInvArray.Get()[i + j * n];
            // With s as the inverse squared length of the pair vector, h is 1 at child i and 0 at
            // child j. A vector (2, 0) with s = 0.25 and an input offset of (0.5, 0) gives 1 -
            // 0.25 * 1 = 0.75.
            const float h = 1 - s * (points[i].x * v.x + points[i].y * v.y);
            if (h < 0)
            {
                weight = 0;
                break;
            }
            weight = std::min(weight, h);
        }
        weights[i] = weight;
    }
    NormalizeWeights(weights, n);
}

// Absent data or a differing child count leaves weights untouched, as an unknown type does, so the
// caller must clear them first. The freeform types also need m_InputPoints to have a slot per
// child, which EvaluateBlendTree ensures by its check against m_Count.
void ComputeBlendWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* weights,
                         float x, float y)
{
    // The data must describe exactly the node's children: the scratch holds no more.
    const uint32_t children = node.m_ChildCount;
    switch (node.m_BlendType)
    {
    case kSimple1D:
        if (const Blend1dDataConstant* data = node.m_Blend1dData.Get();
            data && data->m_ChildCount == children)
            ComputeBlend1dWeights(*data, x, weights);
        break;
    case kSimpleDirectional2D:
        if (const Blend2dDataConstant* data = node.m_Blend2dData.Get();
            data && data->m_ChildCount == children)
            ComputeBlend2dSimpleDirectionalWeights(*data, x, y, weights);
        break;
    case kFreeformDirectional2D:
        if (const Blend2dDataConstant* data = node.m_Blend2dData.Get();
            data && data->m_ChildCount == children)
            ComputeBlend2dFreeformDirectionalWeights(*data, weights, workspace.m_InputPoints, x, y);
        break;
    case kFreeformCartesian2D:
        if (const Blend2dDataConstant* data = node.m_Blend2dData.Get();
            data && data->m_ChildCount == children)
            ComputeBlend2dFreeformCartesianWeights(*data, weights, workspace.m_InputPoints, x, y);
        break;
    default:
        break;
    }
}
} // namespace gaitrix
