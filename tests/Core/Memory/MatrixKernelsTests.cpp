/*
 * Compares the matrix kernels with a plain triple-loop product and with element-by-element checks.
 * Results computed by a different route are compared within a tolerance, while a kernel run in
 * place must reproduce its separate-output result byte for byte. The in-place calls overwrite
 * their inputs, so the expected values are always computed first.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MatrixKernels.h"
#include "KernelTestData.h"

namespace
{
Matrix4x4f Reference(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.Get(r, k) * b.Get(k, c);
            out.Get(r, c) = sum;
        }
    return out;
}

void ExpectMatrixNear(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // The index runs over the flat storage, and the tolerance allows for rounding from a different
    // order of operations.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-4f) << i;
}
} // namespace

TEST(MatrixKernels, CopyAndTranspose)
{
    TestRandom random(1);
    const Matrix4x4f m = random.Matrix();
    Matrix4x4f copy, transposed;
    CopyMatrix4x4(&m, &copy);
    EXPECT_EQ(0, std::memcmp(copy.m_Data, m.m_Data, sizeof(m.m_Data)));
    TransposeMatrix4x4(&m, &transposed);
    TransposeMatrix4x4(&copy, &copy); // in place
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            // Transposing only moves values, so exact equality is right here.
            EXPECT_EQ(transposed.Get(r, c), m.Get(c, r));
            EXPECT_EQ(copy.Get(r, c), m.Get(c, r));
        }
}

TEST(MatrixKernels, MultiplyMatrices4x4IntoAnInput)
{
    TestRandom random(2);
    Matrix4x4f a = random.Matrix(), b = random.Matrix();
    // A nonzero entry in the bottom row exposes a kernel that assumes the row is 0 0 0 1.
    a.Get(3, 1) = 0.5f; // not affine
    const Matrix4x4f expected = Reference(a, b);
    Matrix4x4f separate;
    MultiplyMatrices4x4(&a, &b, &separate);
    ExpectMatrixNear(separate, expected);
    MultiplyMatrices4x4(&a, &b, &a);
    EXPECT_EQ(0, std::memcmp(a.m_Data, separate.m_Data, sizeof(a.m_Data)));
}

TEST(MatrixKernels, MultiplyMatrixArrayWithBase)
{
    TestRandom random(3);
    const Matrix4x4f identity;
    const Matrix4x4f bone = random.Matrix();
    Matrix4x4f result;
    // With identity as base and bind pose the product must be the bone itself.
    MultiplyMatrixArrayWithBase4x4(&identity, &bone, &identity, &result, 1);
    ExpectMatrixNear(result, bone);

    const Matrix4x4f base = random.Matrix();
    Matrix4x4f bones[5], bindPoses[5], results[5];
    for (int i = 0; i < 5; ++i)
    {
        bones[i] = random.Matrix();
        bindPoses[i] = random.Matrix();
    }
    MultiplyMatrixArrayWithBase4x4(&base, bones, bindPoses, results, 5);
    // Fixes the order of the product: base times bone times bind pose.
    for (int i = 0; i < 5; ++i)
        ExpectMatrixNear(results[i], Reference(base, Reference(bones[i], bindPoses[i])));

    // The result may overwrite the bone matrices.
    MultiplyMatrixArrayWithBase4x4(&base, bones, bindPoses, bones, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(0, std::memcmp(bones[i].m_Data, results[i].m_Data, sizeof(results[i].m_Data)));
    // A count of 0 must simply return; nothing is checked afterwards.
    MultiplyMatrixArrayWithBase4x4(&base, bones, bindPoses, results, 0);
}
