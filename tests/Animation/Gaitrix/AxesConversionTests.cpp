// Axis values and bone rotations: each Axes type with default and chosen limits and signs, the
// type-3 poles, a node without Axes, the bone axis alignment (also for opposite axes), half
// turns read back finitely, and random round trips over the test rig's bones.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "HumanTestRig.h"
#include "Runtime/Gaitrix/AxesConversion.h"
#include "Runtime/Gaitrix/HumanMath.h"

using namespace gaitrix;

namespace
{
// Float nearest to π, so QuatY(kPi / 2) and QuatZ(kPi) reach the pole and the half turn only up to
// rounding; the checks built on it use tolerances.
constexpr float kPi = 3.14159265f;

// A one-node skeleton whose node has the Axes (or none).
struct OneBone
{
    // Skeleton and pose refer to the members beside them, so they are usable only while this
    // object lives. Tests change axes or x directly and the next conversion sees it.
    gaitrix::Node node;
    uint32_t id = 1;
    Axes axes;
    Skeleton skeleton;
    xform x;
    SkeletonPose pose;
    explicit OneBone(bool withAxes = true)
    {
        // The node's index into the one-entry axes array, or -1 for none. The count and the array
        // below follow the same flag, so the three agree.
        node.m_AxesId = withAxes ? 0 : -1;
        skeleton.m_Count = 1;
        skeleton.m_Node.Reset(&node);
        skeleton.m_ID.Reset(&id);
        skeleton.m_AxesCount = withAxes ? 1 : 0;
        skeleton.m_AxesArray.Reset(withAxes ? &axes : nullptr);
        pose.m_Count = 1;
        pose.m_X.Reset(&x);
    }
    // The pose's transform array is x itself, so the conversion's result lands in x.q, where a
    // later read of node 0 finds it.
    float4 To(const float4& values)
    {
        AxesToRotation(skeleton, pose, values, 0);
        return x.q;
    }
    // Overwrites x.q before reading, so the result depends on q and the Axes and not on an earlier
    // To.
    float4 From(const float4& q)
    {
        x.q = q;
        float4 values;
        RotationToAxes(values, skeleton, pose, 0);
        return values;
    }
};

// Equal rotations: q or -q.
void ExpectRotation(const float4& actual, const float4& expected, float tolerance = 2e-5f)
{
    // Both signs describe one rotation, so the expected side is flipped when the two point apart:
    // actual (0, 0, 0, -1) against (0, 0, 0, 1) has dot -1 and is compared with (0, 0, 0, -1).
    const float sign = Dot(actual, expected) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(actual.x, sign * expected.x, tolerance);
    EXPECT_NEAR(actual.y, sign * expected.y, tolerance);
    EXPECT_NEAR(actual.z, sign * expected.z, tolerance);
    EXPECT_NEAR(actual.w, sign * expected.w, tolerance);
}
// Values are compared lane by lane without folding signs, since 0.3 and -0.3 are different turns.
// The w lane must be exactly 0.
void ExpectValues(const float4& actual, const float4& expected, float tolerance = 2e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_EQ(actual.w, 0.0f);
}
} // namespace

TEST(GaitrixAxes, ValuesToRotationByType)
{
    struct Row
    {
        const char* name;
        uint32_t type;
        float4 min, max, sgn;
        float4 values;
        float4 expected;
    };
    // A minimum above 0 and a maximum below 0 do not count as limits, so noMin and noMax leave the
    // values unscaled, as the wrong-sign row also shows.
    const float4 noMin{1, 1, 1, 1}, noMax{-1, -1, -1, -1}, plus{1, 1, 1, 1};
    // Positive values scale by the maximum and negative ones by the size of the minimum: 0.5 · 3 =
    // 1.5 rad, -0.5 · 0.5 = -0.25 rad. The sign then turns 1.5 into -1.5.
    const float4 lo{-0.5f, -0.5f, -0.5f, 0}, hi{3, 3, 3, 0}, minus{-1, -1, -1, 1};
    // Types 1 and 2 get the same values and differ only in the sign of z, because the product of
    // twist and swing is taken in opposite orders: QuatY(0.4) · QuatX(0.3) gives -0.02969, the
    // reverse +0.02969. The 7 in the first row's w lane must not reach the result.
    const Row rows[] = {
        {"type 1 twist", 1, noMin, noMax, plus, {0.5f, 0, 0, 7}, {0.2474040f, 0, 0, 0.9689124f}},
        {"type 1 swing after twist",
         1,
         noMin,
         noMax,
         plus,
         {0.3f, 0.4f, 0, 0},
         {0.14646f, 0.19644f, -0.02969f, 0.96906f}},
        {"type 2 twist after swing",
         2,
         noMin,
         noMax,
         plus,
         {0.3f, 0.4f, 0, 0},
         {0.14646f, 0.19644f, 0.02969f, 0.96906f}},
        {"limit max 3", 1, lo, hi, plus, {0.5f, 0, 0, 0}, QuatX(1.5f)},
        {"limit min -0.5", 1, lo, hi, plus, {-0.5f, 0, 0, 0}, QuatX(-0.25f)},
        {"limit with sign -1", 1, lo, hi, minus, {0.5f, 0, 0, 0}, QuatX(-1.5f)},
        {"locked side", 1, float4{0, 0, 0, 0}, hi, plus, {-0.5f, 0, 0, 0}, {0, 0, 0, 1}},
        {"limit of the wrong sign passes",
         1,
         float4{0.7f, 0, 0, 0},
         float4{-0.7f, 0, 0, 0},
         plus,
         {0.5f, 0, 0, 0},
         QuatX(0.5f)},
        {"type 3 ignores limit and sign", 3, lo, hi, minus, {0.5f, 0, 0, 0}, QuatX(0.5f)},
        {"type 3 order z y x",
         3,
         noMin,
         noMax,
         plus,
         {0.2f, 0.3f, 0.4f, 0},
         QuatMul(QuatMul(QuatZ(0.4f), QuatY(0.3f)), QuatX(0.2f))},
        {"other type",
         0,
         noMin,
         noMax,
         plus,
         {0.2f, 0.4f, -0.6f, 0},
         Normalize(float4{std::tan(0.1f), std::tan(0.2f), std::tan(-0.3f), 1})},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new bone for each row, so no limit, sign or rotation carries over from the row before.
        OneBone bone;
        bone.axes.m_Type = row.type;
        bone.axes.m_Limit.m_Min = row.min;
        bone.axes.m_Limit.m_Max = row.max;
        bone.axes.m_Sgn = row.sgn;
        bone.x.t = float4{1, 2, 3, 0};
        ExpectRotation(bone.To(row.values), row.expected);
        EXPECT_EQ(bone.x.t.y, 2.0f); // translation untouched
    }
}

TEST(GaitrixAxes, PreAndPostRotationsFrameTheTurn)
{
    OneBone bone;
    bone.axes.m_Type = 1;
    // Pre and post turn about different axes, so swapping them or leaving out the conjugate of the
    // post rotation changes the expected product.
    bone.axes.m_PreQ = QuatY(0.7f);
    bone.axes.m_PostQ = QuatZ(-0.4f);
    const float4 q = bone.To(float4{0.3f, 0.2f, 0.1f, 0});
    // Swing lanes are tangents of half the angles: 0.2 gives tan(0.1) on y and 0.1 gives tan(0.05)
    // on z.
    const float4 swing = Normalize(float4{0, std::tan(0.1f), std::tan(0.05f), 1});
    ExpectRotation(q, QuatMul(QuatMul(QuatY(0.7f), QuatMul(swing, QuatX(0.3f))), QuatConj(QuatZ(-0.4f))));
    ExpectValues(bone.From(q), float4{0.3f, 0.2f, 0.1f, 0});
    ExpectValues(bone.From(-1.0f * q), float4{0.3f, 0.2f, 0.1f, 0}); // either sign of q
}

TEST(GaitrixAxes, RotationToValuesOfTypeThreeAndWithoutAxes)
{
    // m_Type keeps its default, which behaves as type 3 here: the rotation is the product z · y ·
    // x.
    OneBone type3;
    type3.axes.m_Limit.m_Min = float4{-0.5f, -0.5f, -0.5f, 0};
    type3.axes.m_Limit.m_Max = float4{3, 3, 3, 0};
    // The sign leaves no trace in either direction: 0.5 goes in as +0.5 rad and comes back as +0.5
    // / 3, about 0.1667.
    type3.axes.m_Sgn = float4{-1, -1, -1, 1};
    // The limit is undone on the way back although it was not applied on the way in.
    ExpectValues(type3.From(type3.To(float4{0.5f, 0, 0, 0})), float4{0.5f / 3, 0, 0, 0});

    // With y at a quarter turn, x and z turn about the same line and only their combination can be
    // recovered. It is reported in x with z at 0: 0.2 - 0.3 = -0.1 at the upper pole, 0.2 + 0.3 =
    // 0.5 at the lower one.
    OneBone pole;
    ExpectValues(pole.From(QuatMul(QuatMul(QuatZ(0.3f), QuatY(kPi / 2)), QuatX(0.2f))),
                 float4{-0.1f, kPi / 2, 0, 0}, 1e-4f);
    ExpectValues(pole.From(QuatMul(QuatMul(QuatZ(0.3f), QuatY(-kPi / 2)), QuatX(0.2f))),
                 float4{0.5f, -kPi / 2, 0, 0}, 1e-4f);
    // Away from the poles all three angles come back separately.
    ExpectValues(pole.From(QuatMul(QuatMul(QuatZ(0.4f), QuatY(1.2f)), QuatX(-0.3f))),
                 float4{-0.3f, 1.2f, 0.4f, 0}, 1e-4f);

    // Without Axes the values are no angles: they are the xyz lanes beside w = 1 before
    // normalising, so reading back divides xyz by w.
    OneBone none(false);
    const float4 q = none.To(float4{0.5f, 0.2f, 0.1f, 0});
    ExpectRotation(q, Normalize(float4{0.5f, 0.2f, 0.1f, 1}));
    ExpectValues(none.From(q), float4{0.5f, 0.2f, 0.1f, 0});
}

TEST(GaitrixAxes, HalfTurnsReadBackFinitely)
{
    // r.w = 0: a non-zero lane gives ±π, a zero lane 0; q.w = 0 without Axes: the clamped
    // reciprocal keeps the values finite.
    for (uint32_t type : {0u, 1u, 2u, 3u})
    {
        SCOPED_TRACE(type);
        OneBone bone;
        bone.axes.m_Type = type;
        // The last entry is no rotation at all; it makes every lane and the real part 0 together.
        for (const float4& q :
             {float4{1, 0, 0, 0}, float4{0, 1, 0, 0}, float4{0, 0, -1, 0}, float4{0, 0, 0, 0}})
        {
            const float4 v = bone.From(q);
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        }
    }
    OneBone none(false);
    const float4 v = none.From(float4{0.6f, 0, -0.8f, 0});
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.z));
    EXPECT_GT(v.x, 1e30f);
    EXPECT_LT(v.z, -1e30f);
}

TEST(GaitrixAxes, ReadingValuesDividesByTheRealPart)
{
    // Bit for bit the quotients themselves, not a product with a reciprocal.
    std::mt19937 random(7);
    // The fixed seed gives the same quaternions on each run with a given standard library, so a
    // failing index can be repeated.
    std::uniform_real_distribution<float> lane(-1, 1);
    OneBone other, none(false);
    other.axes.m_Type = 0;
    for (int i = 0; i < 2000; ++i)
    {
        const float4 q = Normalize(float4{lane(random), lane(random), lane(random), lane(random)});
        const float4 v = other.From(q);
        // Exact equality holds only while the conversion uses these same float operations; an
        // algebraically equal form may round differently.
        EXPECT_EQ(v.x, 2.0f * std::atan(q.x / q.w));
        EXPECT_EQ(v.y, 2.0f * std::atan(q.y / q.w));
        EXPECT_EQ(v.z, 2.0f * std::atan(q.z / q.w));
        const float4 u = none.From(q);
        EXPECT_EQ(u.x, q.x / q.w);
        EXPECT_EQ(u.y, q.y / q.w);
        EXPECT_EQ(u.z, q.z / q.w);
    }
}

TEST(GaitrixAxes, AlignBoneAxisTurnsTheLeastToTheReferenceAxis)
{
    OneBone bone;
    struct Row
    {
        const char* name;
        float4 reference, rotation, expected;
    };
    // Only the direction of the bone's X axis is taken from the reference. QuatX(0.5) leaves that
    // axis in place, so the first row adds just the 0.4 swing and keeps the 0.5 twist; in the
    // second the axes already agree and the reference's 1.1 twist is ignored.
    const Row rows[] = {
        {"swing onto a twist", QuatY(0.4f), QuatX(0.5f), QuatMul(QuatY(0.4f), QuatX(0.5f))},
        {"coinciding axes", QuatX(1.1f), QuatX(0.5f), QuatX(0.5f)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        float4 q = row.rotation;
        AlignBoneAxis(bone.skeleton, row.reference, q, 0);
        ExpectRotation(q, row.expected);
    }
    // Opposite axes: half a turn about an axis perpendicular to the bone.
    float4 q = QuatX(0.3f);
    // The cross product of opposite axes vanishes and fixes no turning axis, so the checks pin
    // where the bone ends up and the unit length, not which perpendicular was chosen.
    AlignBoneAxis(bone.skeleton, QuatZ(kPi), q, 0);
    const float4 axis = QuatRotate(q, float4{1, 0, 0, 0});
    EXPECT_NEAR(axis.x, -1.0f, 1e-5f);
    EXPECT_NEAR(Dot(q, q), 1.0f, 1e-5f);
    // Without Axes nothing changes.
    OneBone none(false);
    float4 r = QuatX(0.5f);
    AlignBoneAxis(none.skeleton, QuatY(0.4f), r, 0);
    ExpectRotation(r, QuatX(0.5f));
}

TEST(GaitrixAxes, RandomValuesRoundTripOnTheRigsBones)
{
    HumanTestRig rig;
    SkeletonPose* pose = rig.NewPose();
    std::mt19937 random(105);
    std::uniform_real_distribution<float> angle(-3.0f, 3.0f);
    int checked = 0;
    for (uint32_t node = 0; node < rig.skeleton->m_Count; ++node)
    {
        const Axes* axes = GetNodeAxes(*rig.skeleton, int32_t(node));
        // Other types are left out because the round trip need not return the input: type 3 undoes
        // a limit it never applied.
        if (!axes || (axes->m_Type != 1 && axes->m_Type != 2))
            continue;
        for (int trial = 0; trial < 20; ++trial)
        {
            // Values whose angles lie within (-π, π) after the limits and signs.
            float4 values;
            float* lanes = &values.x;
            for (int c = 0; c < 3; ++c)
            {
                // The draw is the final angle, kept within ±3 to stay short of π, where an angle
                // would read back with the other sign.
                const float a = angle(random);
                const float mn = (&axes->m_Limit.m_Min.x)[c], mx = (&axes->m_Limit.m_Max.x)[c];
                // Dividing by the factor the conversion multiplies by gives the value for this
                // angle: a = -1 with minimum -0.5 gives -2, and -2 · 0.5 is -1 again.
                const float scale = a < 0 ? (mn < 0 ? -mn : 1) : (mx > 0 ? mx : 1);
                // A limit of 0 locks that side, so any value there would read back as 0; only 0
                // can survive the trip.
                lanes[c] = (a < 0 && mn == 0) || (a >= 0 && mx == 0) ? 0 : a / scale;
            }
            values.w = 0;
            AxesToRotation(*rig.skeleton, *pose, values, int32_t(node));
            float4 back;
            RotationToAxes(back, *rig.skeleton, *pose, int32_t(node));
            SCOPED_TRACE(rig.names[node]);
            // Looser than the default, since reading back divides rounding errors by the limit and
            // a small limit enlarges them.
            ExpectValues(back, values, 2e-3f);
            ++checked;
        }
    }
    // Fails if the filter above skipped every node, which would otherwise pass without a check.
    EXPECT_GT(checked, 0);
}
