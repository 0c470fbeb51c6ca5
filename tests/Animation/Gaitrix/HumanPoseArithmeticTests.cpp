// Human pose copies and arithmetic: masked copies, add and subtract against identity and
// itself, weights 0 and 1, mirroring (once by the sign table, twice back), the blend with its
// identity fill, the override blend and the additive layer by mask bit.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Gaitrix/HumanMath.h"
#include "Runtime/Gaitrix/HumanPoseArithmetic.h"

using namespace gaitrix;

namespace
{
// A pose with every treated element set to something distinct.
HumanPose SamplePose()
{
    HumanPose pose;
    InitHumanPose(pose);
    // The root gets a turn about a tilted axis and a scale with one negative component, y = -0.8.
    // The later tests rely on that sign to see how weighting, blending and overriding treat
    // mirrored scales.
    pose.m_RootX.t = float4{0.5f, 1.0f, -0.2f, 0};
    pose.m_RootX.q = Normalize(float4{0.1f, 0.3f, -0.2f, 0.9f});
    pose.m_RootX.s = float4{1.2f, -0.8f, 1.5f, 1};
    for (int k = 0; k < kHumanGoalCount; ++k)
    {
        pose.m_GoalArray[k].m_X.t = float4{0.1f * float(k + 1), 0.2f, -0.3f * float(k), 0};
        pose.m_GoalArray[k].m_X.q = Normalize(float4{0.2f, -0.1f * float(k), 0.4f, 0.8f});
        // A weight other than zero lets the copy tests tell a weight left alone from one that was
        // written.
        pose.m_GoalArray[k].m_WeightT = 0.25f;
    }
    // Values run upwards from -0.2 in steps of 0.01, so neighbouring muscles differ: muscle 5
    // holds -0.15, muscle 30 holds 0.1 and muscle 31 holds 0.11.
    for (int i = 0; i < kHumanMuscleCount; ++i)
        pose.m_DoFArray[i] = 0.01f * float(i) - 0.2f;
    // The hands carry opposite signs, so a value read from the wrong hand fails the comparison.
    // Entry 0 is zero on both, which is why the tests look at higher entries.
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = 0.02f * float(i);
        pose.m_RightHandPose.m_DoFArray[i] = -0.03f * float(i);
    }
    return pose;
}

// Compares component by component, w included, so q and -q count as different here although they
// are the same rotation. Callers therefore also check which sign a quaternion comes out with.
void HumanPoseArithmeticExpectNear(const float4& a, const float4& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}
// The scale is a parameter because a weight of 0 brings scales to unit size but keeps their signs,
// so the neutral result can hold a -1.
void ExpectIdentity(const xform& x, const float4& scale = float4{1, 1, 1, 1})
{
    HumanPoseArithmeticExpectNear(Vector3(x.t), float4{});
    HumanPoseArithmeticExpectNear(x.q, float4{0, 0, 0, 1});
    HumanPoseArithmeticExpectNear(x.s, scale);
}
// Looks at the root and the goals but not at goal weights or muscles; muscles have their own check
// below.
void ExpectSameTransforms(const HumanPose& a, const HumanPose& b, float tolerance = 1e-5f)
{
    HumanPoseArithmeticExpectNear(a.m_RootX.t, b.m_RootX.t, tolerance);
    HumanPoseArithmeticExpectNear(a.m_RootX.q, b.m_RootX.q, tolerance);
    HumanPoseArithmeticExpectNear(a.m_RootX.s, b.m_RootX.s, tolerance);
    for (int k = 0; k < kHumanGoalCount; ++k)
    {
        HumanPoseArithmeticExpectNear(a.m_GoalArray[k].m_X.t, b.m_GoalArray[k].m_X.t, tolerance);
        HumanPoseArithmeticExpectNear(a.m_GoalArray[k].m_X.q, b.m_GoalArray[k].m_X.q, tolerance);
        HumanPoseArithmeticExpectNear(a.m_GoalArray[k].m_X.s, b.m_GoalArray[k].m_X.s, tolerance);
    }
}
// Expects a = factor × b over the body and both hands. A factor of 0 turns it into a check that
// everything in a is zero.
void ExpectSameMuscles(const HumanPose& a, const HumanPose& b, float factor = 1)
{
    for (int i = 0; i < kHumanMuscleCount; ++i)
        EXPECT_NEAR(a.m_DoFArray[i], factor * b.m_DoFArray[i], 1e-6f) << i;
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        EXPECT_NEAR(a.m_LeftHandPose.m_DoFArray[i], factor * b.m_LeftHandPose.m_DoFArray[i], 1e-6f) << i;
        EXPECT_NEAR(a.m_RightHandPose.m_DoFArray[i], factor * b.m_RightHandPose.m_DoFArray[i], 1e-6f) << i;
    }
}
} // namespace

TEST(GaitrixHumanPoseArithmetic, CopiesWholeMusclesOnlyAndMasked)
{
    const HumanPose source = SamplePose();
    HumanPose muscles;
    InitHumanPose(muscles);
    // With the last argument true the body and hand muscles are copied and the root stays at the
    // identity it was given by InitHumanPose.
    CopyHumanPose(muscles, source, true);
    ExpectSameMuscles(muscles, source);
    ExpectIdentity(muscles.m_RootX);
    EXPECT_EQ(muscles.m_GoalArray[1].m_WeightT, 0.0f); // weights are never copied

    // The destination starts full of sample values, not at identity. This shows that a masked copy
    // resets what the mask leaves out: muscles go to 0 and goals to identity, instead of keeping
    // their old contents.
    HumanPose masked = SamplePose();
    HumanPoseMask rootOnly;
    rootOnly.Set(0, true);
    CopyHumanPoseMasked(masked, source, rootOnly);
    HumanPoseArithmeticExpectNear(masked.m_RootX.t, source.m_RootX.t);
    for (int i = 0; i < kHumanMuscleCount; ++i)
        EXPECT_EQ(masked.m_DoFArray[i], 0.0f);
    EXPECT_EQ(masked.m_LeftHandPose.m_DoFArray[7], 0.0f);
    EXPECT_EQ(masked.m_RightHandPose.m_DoFArray[7], 0.0f);
    for (int k = 0; k < kHumanGoalCount; ++k)
        ExpectIdentity(masked.m_GoalArray[k].m_X);
    // The goal transform was reset, yet its weight is still the 0.25 that the destination started
    // with.
    EXPECT_EQ(masked.m_GoalArray[1].m_WeightT, 0.25f);

    HumanPoseMask some;
    // Mask bits run in one sequence: 0 is the root, 1 + i is muscle i, 53 + k is goal k, 57 is the
    // left hand and 58 the right. Muscle 30 is therefore bit 31, and goal 2 is bit 55.
    some.Set(1 + 30, true); // muscle 30
    some.Set(53 + 2, true); // goal 2
    some.Set(58, true);     // right hand
    HumanPose partial = SamplePose();
    // Source and destination come from the same sample, so without this change a muscle that was
    // skipped would look the same as one that was copied. The copy must replace 9 with 0.1.
    partial.m_DoFArray[30] = 9;
    CopyHumanPoseMasked(partial, source, some);
    EXPECT_EQ(partial.m_DoFArray[30], source.m_DoFArray[30]);
    EXPECT_EQ(partial.m_DoFArray[31], 0.0f);
    HumanPoseArithmeticExpectNear(partial.m_GoalArray[2].m_X.q, source.m_GoalArray[2].m_X.q);
    ExpectIdentity(partial.m_RootX);
    EXPECT_EQ(partial.m_RightHandPose.m_DoFArray[5], source.m_RightHandPose.m_DoFArray[5]);
    EXPECT_EQ(partial.m_LeftHandPose.m_DoFArray[5], 0.0f);

    HumanPoseMask full;
    InitFullHumanPoseMask(full);
    HumanPose all;
    InitHumanPose(all);
    CopyHumanPoseMasked(all, source, full);
    ExpectSameTransforms(all, source);
    ExpectSameMuscles(all, source);
}

TEST(GaitrixHumanPoseArithmetic, AddSubtractAndWeightEdgeCases)
{
    const HumanPose pose = SamplePose();
    HumanPose identity;
    InitHumanPose(identity);

    HumanPose sum;
    // Identity is the neutral element of the sum: transforms and muscles must come out as they
    // went in.
    HumanPoseAdd(sum, pose, identity);
    ExpectSameTransforms(sum, pose);
    ExpectSameMuscles(sum, pose);

    HumanPose difference = pose;
    // The output is also the first operand, so each element has to be read before its result is
    // stored.
    HumanPoseSubtract(difference, difference, pose); // out may be a
    // Index 0 stands for the root and i for goal i - 1, so one loop covers the root and all goals.
    for (int i = 0; i <= kHumanGoalCount; ++i)
        ExpectIdentity(i == 0 ? difference.m_RootX : difference.m_GoalArray[i - 1].m_X);
    ExpectSameMuscles(difference, pose, 0);

    HumanPose none;
    HumanPoseWeight(none, pose, 0);
    // Weighting raises the size of a scale to the weight and keeps its sign: 0.8 to the power 0 is
    // 1, so y = -0.8 becomes -1 and not 1.
    ExpectIdentity(none.m_RootX, float4{1, -1, 1, 1}); // unit scales with the input's signs
    ExpectIdentity(none.m_GoalArray[3].m_X);
    ExpectSameMuscles(none, pose, 0);
    HumanPose whole = pose;
    // Input and output are the same pose here, so weighting must also work in place.
    HumanPoseWeight(whole, whole, 1);
    ExpectSameTransforms(whole, pose);
    ExpectSameMuscles(whole, pose);

    // The composition and difference undo each other.
    HumanPose delta, back;
    HumanPoseSubtract(delta, pose, identity);
    // The base has both a rotation and an offset. With an identity base the order in which
    // transforms are composed would not matter, and a wrong order would pass unnoticed.
    HumanPose rotated = identity;
    rotated.m_RootX.q = QuatY(0.6f);
    rotated.m_RootX.t = float4{1, 0, 0, 0};
    HumanPoseSubtract(delta, pose, rotated);
    // The base goes first and the difference second, matching the subtraction above, where the
    // base was the operand taken away.
    HumanPoseAdd(back, rotated, delta);
    HumanPoseArithmeticExpectNear(back.m_RootX.t, pose.m_RootX.t);
    HumanPoseArithmeticExpectNear(back.m_RootX.q, pose.m_RootX.q);
}

TEST(GaitrixHumanPoseArithmetic, MirrorExchangesSidesAndTwiceRestores)
{
    const HumanPose pose = SamplePose();
    HumanPose mirrored = pose;
    HumanPoseMirror(mirrored);
    struct Row
    {
        int muscle, from;
        float sign;
    };
    // Each row reads: mirrored muscle = sign × original muscle `from`. Low muscles stay in place,
    // some with a changed sign: muscle 1 goes from -0.19 to 0.19. From 18 on, values change sides,
    // 8 apart up to 33 and 9 apart from 34 to 51. Muscle 18 thus takes the 0.06 of muscle 26.
    const Row rows[] = {{0, 0, 1},   {1, 1, -1},   {2, 2, -1},  {6, 6, 1},    {8, 8, -1},
                        {12, 12, 1}, {13, 13, -1}, {16, 16, 1}, {17, 17, -1}, {18, 26, 1},
                        {33, 25, 1}, {34, 43, 1},  {51, 42, 1}};
    for (const Row& row : rows)
        EXPECT_FLOAT_EQ(mirrored.m_DoFArray[row.muscle], row.sign * pose.m_DoFArray[row.from]) << row.muscle;
    // Hands are exchanged without a sign change, so the left entry 4 becomes -0.12.
    EXPECT_EQ(mirrored.m_LeftHandPose.m_DoFArray[4], pose.m_RightHandPose.m_DoFArray[4]);
    // Goals trade places in pairs and their x is negated: goal 1 sits at x = 0.2, so goal 0 ends
    // at -0.2.
    EXPECT_FLOAT_EQ(mirrored.m_GoalArray[0].m_X.t.x, -pose.m_GoalArray[1].m_X.t.x);
    EXPECT_EQ(mirrored.m_GoalArray[0].m_WeightT, pose.m_GoalArray[0].m_WeightT);
    const float4 q = pose.m_GoalArray[3].m_X.q;
    // Goal 2 takes the rotation of goal 3 reflected across the x axis, which negates y and z,
    // followed by a half turn about z. Reflecting that half turn gives its inverse, so on a second
    // mirroring the two cancel and the original returns.
    HumanPoseArithmeticExpectNear(mirrored.m_GoalArray[2].m_X.q,
                                  Normalize(QuatMul(float4{q.x, -q.y, -q.z, q.w}, float4{0, 0, 1, 0})));
    const float4 r = pose.m_RootX.q;
    // The root is reflected in the same way but without the extra half turn.
    HumanPoseArithmeticExpectNear(mirrored.m_RootX.q, float4{r.x, -r.y, -r.z, r.w});
    EXPECT_FLOAT_EQ(mirrored.m_RootX.t.x, -0.5f);

    // Mirroring is its own inverse. The comparison below has no sign correction, so quaternions
    // must return with their original sign as well.
    HumanPoseMirror(mirrored);
    ExpectSameMuscles(mirrored, pose);
    ExpectSameTransforms(mirrored, pose);
}

TEST(GaitrixHumanPoseArithmetic, BlendFillsTheMissingWeightWithIdentity)
{
    const HumanPose pose = SamplePose();
    const HumanPose* poses[] = {&pose};
    const float half[] = {0.5f};
    HumanPose out;
    // The weights add up to 0.5, and the other half is filled with identity. Muscles and
    // translation are therefore halved: the root at (0.5, 1, -0.2) ends at (0.25, 0.5, -0.1).
    HumanPoseBlend(out, poses, half, 1);
    ExpectSameMuscles(out, pose, 0.5f);
    HumanPoseArithmeticExpectNear(out.m_RootX.t, 0.5f * pose.m_RootX.t);
    // The fill adds 0.5 to w alone, since the identity rotation is (0, 0, 0, 1); the sum is then
    // normalised.
    HumanPoseArithmeticExpectNear(out.m_RootX.q, Normalize(0.5f * pose.m_RootX.q + float4{0, 0, 0, 0.5f}));
    // Scales blend geometrically, with the signs of the poses.
    EXPECT_NEAR(out.m_RootX.s.y, -std::sqrt(0.8f), 1e-5f);

    // Two poses, the second's rotation on the other hemisphere: sign-corrected, no fill.
    HumanPose flipped = pose;
    // The negated quaternion is the same rotation. Summed as it stands, 0.3q - 0.7q = -0.4q would
    // normalise to -q; aligned with the first pose, the sum is q, which is what the check asks
    // for.
    flipped.m_RootX.q = -1.0f * pose.m_RootX.q;
    const HumanPose* two[] = {&pose, &flipped};
    const float weights[] = {0.3f, 0.7f};
    HumanPoseBlend(out, two, weights, 2);
    HumanPoseArithmeticExpectNear(out.m_RootX.q, pose.m_RootX.q);
    ExpectSameMuscles(out, pose);
}

TEST(GaitrixHumanPoseArithmetic, OverrideBlendsWhereTheMaskAllows)
{
    const HumanPose input = SamplePose();
    HumanPoseMask mask;
    mask.Set(0, true);
    mask.Set(1 + 5, true);
    mask.Set(57, true);
    struct Row
    {
        float weight;
        float muscle5, root_tx;
    };
    // Weights of 0 and below change nothing, and weights above 1 act as 1. At 0.25 the root moves
    // 0.25 × 0.5 = 0.125 in x, and muscle 5 goes to 0.25 × -0.15 = -0.0375.
    const Row rows[] = {{0, 0, 0},
                        {-1, 0, 0},
                        {0.25f, 0.25f * input.m_DoFArray[5], 0.125f},
                        {1, input.m_DoFArray[5], 0.5f},
                        {2, input.m_DoFArray[5], 0.5f}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.weight);
        HumanPose out;
        InitHumanPose(out);
        HumanPoseOverride(out, input, row.weight, mask);
        EXPECT_NEAR(out.m_DoFArray[5], row.muscle5, 1e-6f);
        // Muscle 6 is -0.14 in the input, but its bit is clear, so the output keeps its 0.
        EXPECT_EQ(out.m_DoFArray[6], 0.0f);
        EXPECT_NEAR(out.m_RootX.t.x, row.root_tx, 1e-6f);
        // Bit 57 covers the whole left hand. Entry 3 is 0.06 in the input and follows the clamped
        // weight, giving 0.015 at 0.25.
        EXPECT_NEAR(out.m_LeftHandPose.m_DoFArray[3],
                    row.weight <= 0 ? 0 : std::fmin(row.weight, 1.f) * 0.06f, 1e-6f);
        EXPECT_EQ(out.m_RightHandPose.m_DoFArray[3], 0.0f);
        ExpectIdentity(out.m_GoalArray[0].m_X);
    }
    // Partial weights: nlerp of rotations, geometric scales with the sign of the heavier side.
    HumanPose out;
    InitHumanPose(out);
    HumanPoseOverride(out, input, 0.75f, mask);
    HumanPoseArithmeticExpectNear(out.m_RootX.q, QuatNlerp(float4{0, 0, 0, 1}, input.m_RootX.q, 0.75f));
    // The size is interpolated as 1^0.25 × 0.8^0.75, about 0.846. The input weighs more here, so
    // its negative sign is taken.
    EXPECT_NEAR(out.m_RootX.s.y, -std::pow(0.8f, 0.75f), 1e-5f);
    // The override blends into what the output already holds, so it must be reset before the
    // second case. There the output's own side weighs more and the sign stays positive, at about
    // 0.946.
    InitHumanPose(out);
    HumanPoseOverride(out, input, 0.25f, mask);
    EXPECT_NEAR(out.m_RootX.s.y, std::pow(0.8f, 0.25f), 1e-5f);
}

TEST(GaitrixHumanPoseArithmetic, AdditiveLayerByMaskBit)
{
    HumanPose layer;
    InitHumanPose(layer);
    layer.m_RootX.t = float4{1, 0, 0, 0};
    // At weight 0.5 this becomes -(2^0.5), about -1.414: the size is raised to the weight and the
    // sign kept.
    layer.m_GoalArray[1].m_X.s = float4{-2, 1, 1, 1};
    layer.m_GoalArray[2].m_X.q = float4{0, 0.70710678f, 0, 0.70710678f}; // 90° about y
    layer.m_DoFArray[9] = 0.4f;
    layer.m_LeftHandPose.m_DoFArray[2] = 0.6f;
    layer.m_RightHandPose.m_DoFArray[2] = 0.6f;
    HumanPoseMask mask;
    InitFullHumanPoseMask(mask);
    mask.Set(58, false);

    HumanPose out;
    InitHumanPose(out);
    HumanPoseAddWeighted(out, layer, 0.5f, mask);
    HumanPoseArithmeticExpectNear(Vector3(out.m_RootX.t), float4{0.5f, 0, 0, 0});
    EXPECT_NEAR(out.m_GoalArray[1].m_X.s.x, -1.4142136f, 1e-5f);
    const float4 q = out.m_GoalArray[2].m_X.q;
    // A rotation is weighted by scaling its vector part and normalising, not by halving its angle.
    // The half angle then has a tangent of 0.5, so 90° at weight 0.5 gives 2 × 26.565 = 53.13° and
    // not 45°.
    HumanPoseArithmeticExpectNear(q, Normalize(float4{0, 0.5f * 0.70710678f, 0, 0.70710678f}));
    EXPECT_NEAR(2 * std::acos(q.w) * 180 / 3.14159265f, 53.13f, 0.01f);
    EXPECT_NEAR(out.m_DoFArray[9], 0.2f, 1e-6f);
    EXPECT_NEAR(out.m_LeftHandPose.m_DoFArray[2], 0.3f, 1e-6f);
    EXPECT_EQ(out.m_RightHandPose.m_DoFArray[2], 0.0f);

    // A negative weight does nothing, just like 0; it does not take the layer away.
    for (float w : {0.0f, -0.5f})
    {
        HumanPose unchanged;
        InitHumanPose(unchanged);
        HumanPoseAddWeighted(unchanged, layer, w, mask);
        ExpectIdentity(unchanged.m_RootX);
        EXPECT_EQ(unchanged.m_DoFArray[9], 0.0f);
    }
    HumanPoseMask rootOnly;
    rootOnly.Set(0, true);
    HumanPose root;
    InitHumanPose(root);
    // The layer also holds values for muscle 9 and goal 1, but with the root bit alone they must
    // not reach the output, even at full weight.
    HumanPoseAddWeighted(root, layer, 1, rootOnly);
    EXPECT_NEAR(root.m_RootX.t.x, 1.0f, 1e-6f);
    EXPECT_EQ(root.m_DoFArray[9], 0.0f);
    ExpectIdentity(root.m_GoalArray[1].m_X);
}
