// Value array blending: weighted blends by kind, layer blends in both modes with the fresh
// flags, subtraction and the weighted delta, and the non-finite cases made safe.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Gaitrix/ValueArrayBlend.h"

using namespace gaitrix;

namespace
{
// One value of each blended kind.
struct BlendTest : ::testing::Test
{
    // Holds the constant, the masks and every array of a test; nothing is freed singly, so it
    // comes before the pointers into it.
    memory::ChainedAllocator allocator{4096};
    ValueArrayConstant* constant = nullptr;
    // A set flag lets an operation write that value. SetUp sets them all, and a test clears the
    // ones it wants left alone.
    ValueArrayMask* mask = nullptr;

    void SetUp() override
    {
        // One entry per kind means each value sits at index 0 of its own kind's array, which is
        // where the tests read and write. The count passed below must match this list.
        const uint32_t types[] = {kPositionType, kQuaternionType, kScaleType, kFloatType, kInt32Type};
        constant = CreateValueArrayConstantFromTypes(types, 5, allocator);
        mask = CreateValueArrayMask(*constant, allocator);
        SetValueArrayMask(*mask, true);
    }
    ValueArray* Values(float4 p, float4 q, float4 s, float f, int32_t i)
    {
        ValueArray* values = CreateValueArray(*constant, allocator);
        values->m_PositionValues.Get()[0] = p;
        values->m_QuaternionValues.Get()[0] = q;
        values->m_ScaleValues.Get()[0] = s;
        values->m_FloatValues.Get()[0] = f;
        values->m_IntValues.Get()[0] = i;
        return values;
    }
};

// Compares component by component, so q and -q count as different although they are the same
// rotation; expected quaternions must have the right sign.
void ExpectNear(const float4& a, const float4& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
    EXPECT_NEAR(a.w, b.w, 1e-5f) << what;
}
// Sine and cosine of 45 degrees, so {0, 0, kHalf, kHalf} is a quarter turn about z.
const float kHalf = std::sqrt(0.5f);
} // namespace

TEST_F(BlendTest, WeightedBlendByKind)
{
    ValueArray* output = Values({}, {0, 0, 0, 1}, {1, 1, 1, 1}, 0, 0);
    // The quaternion has length 2 on purpose, to show that the blend normalises its result even
    // for a single input.
    ValueArray* a = Values({4, 0, 0, 0}, {0, 0, 2 * kHalf, 2 * kHalf}, {2, 2, 2, 1}, 4, 3);
    // The quaternion is the negative of a's direction and so the same rotation; the blend of both
    // has to give that rotation back.
    ValueArray* b = Values({0, 8, 0, 0}, {0, 0, -kHalf, -kHalf}, {8, 8, 8, 1}, 8, 7);
    ValueArray* defaults = Values({0, 0, 4, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}, 2, 0);

    const ValueArray* one[] = {a};
    const float full[] = {1};
    ValueArrayWeightedBlend(nullptr, *output, one, full, 1, *mask);
    ExpectNear(output->m_PositionValues.Get()[0], {4, 0, 0, 0}, "one input");
    ExpectNear(output->m_QuaternionValues.Get()[0], {0, 0, kHalf, kHalf}, "one input, normalised");
    EXPECT_EQ(output->m_IntValues.Get()[0], 3);

    const ValueArray* two[] = {a, b};
    const float quarters[] = {0.25f, 0.25f};
    // The weights add up to 0.5, and the defaults fill the other half: the position is 0.25 * 4,
    // 0.25 * 8 and 0.5 * 4.
    ValueArrayWeightedBlend(defaults, *output, two, quarters, 2, *mask);
    ExpectNear(output->m_PositionValues.Get()[0], {1, 2, 2, 0}, "quarters with defaults");
    EXPECT_NEAR(output->m_FloatValues.Get()[0], 1 + 2 + 1, 1e-5f);
    // Integers are picked, not mixed: the input with the largest weight wins. The defaults do not
    // compete, although they make up half of the blend.
    EXPECT_EQ(output->m_IntValues.Get()[0], 3); // equal weights: the first

    const float halves[] = {0.5f, 0.5f};
    ValueArrayWeightedBlend(nullptr, *output, two, halves, 2, *mask);
    ExpectNear(output->m_QuaternionValues.Get()[0], {0, 0, kHalf, kHalf}, "q and -q");
    // Scales are averaged by powers: 2^0.5 * 8^0.5 = 4, where an arithmetic mean would give 5.
    ExpectNear(output->m_ScaleValues.Get()[0], {4, 4, 4, 1}, "geometric scales");

    const float uneven[] = {0.4f, 0.6f};
    ValueArrayWeightedBlend(nullptr, *output, two, uneven, 2, *mask);
    EXPECT_EQ(output->m_IntValues.Get()[0], 7);

    // A clear flag keeps the output's value.
    mask->m_FloatValues.Get()[0] = false;
    output->m_FloatValues.Get()[0] = 99;
    ValueArrayWeightedBlend(nullptr, *output, two, uneven, 2, *mask);
    EXPECT_EQ(output->m_FloatValues.Get()[0], 99.0f);

    // A zero-length quaternion sum becomes the identity.
    ValueArray* zero = Values({}, {0, 0, 0, 0}, {1, 1, 1, 1}, 0, 0);
    const ValueArray* zeros[] = {zero};
    // Normalising would divide by a length of zero here, so the identity stands in for the result.
    ValueArrayWeightedBlend(nullptr, *output, zeros, full, 1, *mask);
    ExpectNear(output->m_QuaternionValues.Get()[0], {0, 0, 0, 1}, "zero sum");
}

TEST_F(BlendTest, LayerBlendOverrideAndIntegers)
{
    ValueArray* defaults = Values({1, 1, 1, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}, 1, 3);
    ValueArray* input = Values({5, 6, 7, 0}, {0, kHalf, 0, kHalf}, {2, 3, 4, 1}, 9, 7);
    ValueArray* output = Values({}, {0, 0, 0, 1}, {1, 1, 1, 1}, 0, 0);
    ValueArrayMask* fresh = CreateValueArrayMask(*constant, allocator);

    struct Row
    {
        float weight;
        int32_t expected;
    };
    // The integer switches to the input only above a weight of 0.5; at exactly half it keeps the
    // default.
    for (const Row& row : {Row{0.5f, 3}, Row{0.51f, 7}})
    {
        // A blend clears the flags of the values it writes, so they are set again for every row.
        SetValueArrayMask(*fresh, true);
        ValueArrayLayerBlend(*defaults, *input, *mask, row.weight, 0, *output, *fresh);
        EXPECT_EQ(output->m_IntValues.Get()[0], row.expected) << row.weight;
    }

    SetValueArrayMask(*fresh, true);
    ValueArrayLayerBlend(*defaults, *input, *mask, 1, 0, *output, *fresh);
    // At full weight the input is matched bit for bit, without rounding from an interpolation; 16
    // bytes are the four floats of one value.
    EXPECT_EQ(memcmp(output->m_PositionValues.Get(), input->m_PositionValues.Get(), 16), 0);
    EXPECT_EQ(memcmp(output->m_QuaternionValues.Get(), input->m_QuaternionValues.Get(), 16), 0);
    EXPECT_EQ(memcmp(output->m_ScaleValues.Get(), input->m_ScaleValues.Get(), 16), 0);
    EXPECT_EQ(output->m_FloatValues.Get()[0], 9.0f);
    EXPECT_FALSE(fresh->m_PositionValues.Get()[0]);
    EXPECT_FALSE(fresh->m_FloatValues.Get()[0]);
    EXPECT_FALSE(fresh->m_IntValues.Get()[0]);

    // A fresh value starts from the default, a written one from the output.
    SetValueArrayMask(*fresh, true);
    ValueArrayLayerBlend(*defaults, *input, *mask, 0.5f, 0, *output, *fresh);
    // Halfway from the default 1 to the input 9.
    EXPECT_NEAR(output->m_FloatValues.Get()[0], 5.0f, 1e-6f);
    ValueArrayLayerBlend(*defaults, *input, *mask, 0.5f, 0, *output, *fresh);
    // The first call cleared the flag, so this one starts from the 5 it wrote: halfway from 5 to 9
    // is 7.
    EXPECT_NEAR(output->m_FloatValues.Get()[0], 7.0f, 1e-6f);
}

TEST_F(BlendTest, SubtractThenAdditiveRestores)
{
    ValueArray* reference = Values({1, 2, 3, 0}, {0, kHalf, 0, kHalf}, {2, 2, 2, 1}, 4, 0);
    ValueArray* target = Values({5, 5, 5, 0}, {0, 0, 0, 1}, {4, 6, 8, 1}, 10, 0);
    // A second copy of the target, because the subtraction overwrites its second argument in
    // place.
    ValueArray* original = Values({5, 5, 5, 0}, {0, 0, 0, 1}, {4, 6, 8, 1}, 10, 0);
    ValueArraySubtract(*reference, *target, *mask);
    ExpectNear(target->m_PositionValues.Get()[0], {4, 3, 2, 0}, "difference");
    EXPECT_EQ(target->m_FloatValues.Get()[0], 6.0f);

    ValueArray* output = Values({1, 2, 3, 0}, {0, kHalf, 0, kHalf}, {2, 2, 2, 1}, 4, 0);
    ValueArrayMask* fresh = CreateValueArrayMask(*constant, allocator); // nothing fresh
    // With no flag set, the difference is applied to what the output already holds, which is the
    // reference pose. Scales come back by multiplication: 4 / 2 = 2 is stored, and 2 * 2 = 4
    // restored.
    ValueArrayLayerBlend(*reference, *target, *mask, 1, kLayerBlendAdditive, *output, *fresh);
    ExpectNear(output->m_PositionValues.Get()[0], original->m_PositionValues.Get()[0], "position back");
    EXPECT_NEAR(output->m_FloatValues.Get()[0], 10.0f, 1e-5f);
    ExpectNear(output->m_ScaleValues.Get()[0], original->m_ScaleValues.Get()[0], "scale back");
    ExpectNear(output->m_QuaternionValues.Get()[0], original->m_QuaternionValues.Get()[0], "rotation back");

    // A zero reference scale leaves the target's component alone.
    ValueArray* zeroScale = Values({}, {0, 0, 0, 1}, {0, 2, 2, 1}, 0, 0);
    ValueArray* scaled = Values({}, {0, 0, 0, 1}, {3, 4, 4, 1}, 0, 0);
    ValueArraySubtract(*zeroScale, *scaled, *mask);
    // The x component would be divided by zero and keeps its 3; y and z become 4 / 2 = 2.
    ExpectNear(scaled->m_ScaleValues.Get()[0], {3, 2, 2, 1}, "zero reference scale");
    // The target is also the first input, so the call has to cope with the overlap as well as with
    // the zero divisor.
    ValueArrayAddWeightedDelta(*scaled, *zeroScale, *scaled, 1, *mask);
    EXPECT_TRUE(std::isfinite(scaled->m_ScaleValues.Get()[0].x));
}

TEST_F(BlendTest, AddWeightedDelta)
{
    ValueArray* a = Values({2, 0, 0, 0}, {0, 0, kHalf, kHalf}, {4, 4, 4, 1}, 3, 0);
    ValueArray* b = Values({0, 0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}, 1, 0);
    ValueArray* target = Values({1, 1, 1, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}, 0, 5);
    // Adds half the difference between a and b: the position's x goes from 1 to 1 + 0.5 * (2 - 0)
    // = 2 and the float from 0 to 0.5 * (3 - 1) = 1.
    ValueArrayAddWeightedDelta(*a, *b, *target, 0.5f, *mask);
    ExpectNear(target->m_PositionValues.Get()[0], {2, 1, 1, 0}, "position");
    // For scales the difference is a ratio and the weight an exponent: 1 * (4 / 1)^0.5 = 2.
    ExpectNear(target->m_ScaleValues.Get()[0], {2, 2, 2, 1}, "scale");
    EXPECT_NEAR(target->m_FloatValues.Get()[0], 1.0f, 1e-6f);
    EXPECT_EQ(target->m_IntValues.Get()[0], 5);
    // b's rotation is the identity, so the whole difference is a's quarter turn, weighted by half.
    ExpectNear(target->m_QuaternionValues.Get()[0], QuatWeight({0, 0, kHalf, kHalf}, 0.5f), "rotation");
}
