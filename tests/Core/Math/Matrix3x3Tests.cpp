/*
 * Checks the storage layout, products, inverses and from-to rotation of Matrix3x3f, often by
 * applying the result to a vector whose image is known. The first test fixes the row and column
 * order on which the element checks of the later ones rely.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "MathTestHelpers.h"

TEST(Matrix3x3, LayoutIsColumnMajor)
{
    Matrix3x3f m;
    m.SetAxes(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    // Rows are the axes; element (r, c) at r + 3c.
    EXPECT_EQ(m[1], 4.0f);
    // Index 3 is row 0, column 1, so it holds the second component of the first axis.
    EXPECT_EQ(m[3], 2.0f);
    EXPECT_EQ(m.Get(2, 1), 8.0f);
    ExpectNear(m.MultiplyVector3(Vector3f(1, 0, 0)), Vector3f(1, 4, 7));
}

TEST(Matrix3x3, MultiplyInPlaceAppliesOtherFirst)
{
    Matrix3x3f rotation;
    QuaternionToMatrix(AxisAngle(Vector3f(0, 0, 1), 1.5707964f), rotation);
    Matrix3x3f scale;
    scale.SetScale(Vector3f(2, 1, 1));
    Matrix3x3f m = rotation;
    m *= scale; // rotation * scale: scale x first, then turn x into y
    // In the opposite order x would turn into y first and miss the scale, giving (0, 1, 0).
    ExpectNear(m.MultiplyVector3(Vector3f(1, 0, 0)), Vector3f(0, 2, 0));
    Matrix3x3f self = scale;
    // Here the right operand is the matrix being overwritten; the product must still be 2 * 2 = 4.
    self *= self;
    ExpectNear(self.MultiplyVector3(Vector3f(1, 0, 0)), Vector3f(4, 0, 0));
}

TEST(Matrix3x3, InvertAndInvertTranspose)
{
    Matrix3x3f m;
    m.FromMatrix4x4(MakeTRS(Vector3f(5, 6, 7), AxisAngle(Vector3f(1, 2, 3), 0.7f), Vector3f(2, 3, 0.5f)));
    Matrix3x3f inverse = m;
    ASSERT_TRUE(inverse.Invert());
    Matrix3x3f product = m;
    product *= inverse;
    ExpectNear(product, Matrix3x3f());

    Matrix3x3f inverseTranspose = m;
    ASSERT_TRUE(inverseTranspose.InvertTranspose());
    EXPECT_NEAR(inverseTranspose.Get(0, 1), inverse.Get(1, 0), 1e-6f);
    EXPECT_NEAR(inverseTranspose.Get(2, 0), inverse.Get(0, 2), 1e-6f);
}

TEST(Matrix3x3, InvertSingularGivesZeros)
{
    Matrix3x3f m;
    // The second row is twice the first, so the determinant is 0. A failed inversion overwrites
    // the matrix with zeros, so callers that still need the input must keep a copy.
    m.SetAxes(Vector3f(1, 2, 3), Vector3f(2, 4, 6), Vector3f(0, 1, 0));
    EXPECT_FALSE(m.Invert());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m[i], 0.0f);

    Matrix3x3f zero;
    zero.SetScale(Vector3f(0, 0, 0));
    EXPECT_FALSE(zero.InvertTranspose());
}

TEST(Matrix3x3, SetFromToRotation)
{
    // Both vectors of a pair have unit length. For opposite vectors the cross product is zero and
    // gives no turning axis, so another must be found.
    const Vector3f pairs[][2] = {
        {Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {Normalize(Vector3f(1, 2, 3)), Normalize(Vector3f(-3, 1, 0.5f))},
        {Vector3f(0, 0, 1), Vector3f(0, 0, -1)}, // half turn
        {Vector3f(1, 0, 0), Vector3f(-1, 0, 0)}, // half turn, other helper axis
        {Normalize(Vector3f(1, 1, 1)), Normalize(Vector3f(1, 1, 1))},
    };
    for (const auto& pair : pairs)
    {
        Matrix3x3f m;
        m.SetFromToRotation(pair[0], pair[1]);
        ExpectNear(m.MultiplyVector3(pair[0]), pair[1]);
        // A rotation: orthonormal columns, determinant +1.
        Matrix4x4f wide;
        wide.FromMatrix3x3(m);
        // A reflection could also carry the first vector onto the second, but its determinant
        // would be -1.
        EXPECT_NEAR(wide.GetDeterminant(), 1.0, 1e-5);
    }
}
