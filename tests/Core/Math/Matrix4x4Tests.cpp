/*
 * Checks the 4x4 matrix mostly through identities: a matrix times its inverse must give the
 * identity, a composed builder must equal the product of the simple ones, and points with known
 * images must land on them. An affine matrix with rotation and non-uniform scale, and a projective
 * copy of it, feed many of the tests. A default-constructed matrix serves as the identity. Results
 * are compared within a tolerance, except where one particular float is required, and failing
 * calls are also checked for what they leave in the output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "MathTestHelpers.h"

namespace
{
// The scale factors multiply to 2 * 0.5 * 3 = 3, and rotation and translation leave the
// determinant alone, so the Determinant test expects 3 for this matrix. Changing the scale here
// means changing that number too.
const Matrix4x4f kGeneral =
    MakeTRS(Vector3f(1, -2, 3), AxisAngle(Vector3f(0.3f, 1, -0.2f), 1.1f), Vector3f(2, 0.5f, 3));

// Returns the result by value from a separate local, so calls can be nested and the output never
// overlaps an operand.
Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(&a, &b, &out);
    return out;
}

// The last row becomes (0.1, -0.2, 0, 2), so w varies with x and y. Code that silently assumes a
// last row of (0, 0, 0, 1) gives a different answer for this matrix.
Matrix4x4f Projective()
{
    Matrix4x4f m = kGeneral;
    m.Get(3, 0) = 0.1f;
    m.Get(3, 1) = -0.2f;
    m.Get(3, 3) = 2.0f;
    return m;
}
} // namespace

TEST(Matrix4x4, MultiplyAppliesRightOperandFirst)
{
    Matrix4x4f t, s;
    t.SetTranslate(Vector3f(10, 0, 0));
    s.SetScale(Vector3f(2, 2, 2));
    // The scale acts first: (1, 0, 0) becomes (2, 0, 0), then the translation gives 12. The
    // opposite order would give (1 + 10) * 2 = 22.
    ExpectNear(Product(t, s).MultiplyPoint3(Vector3f(1, 0, 0)), Vector3f(12, 0, 0));

    Matrix4x4f inPlace = t;
    inPlace *= s;
    ExpectNear(inPlace, Product(t, s));
    // Scale and Translate multiply on the right, as *= does, so the added step reaches a point
    // before whatever the matrix already held.
    Matrix4x4f scaled = t, translated = s;
    scaled.Scale(Vector3f(2, 2, 2));
    translated.Translate(Vector3f(10, 0, 0));
    ExpectNear(scaled, Product(t, s));
    ExpectNear(translated, Product(s, t));
}

TEST(Matrix4x4, MultiplyMayWriteIntoAnOperand)
{
    const Matrix4x4f a = Projective(), b = kGeneral;
    const Matrix4x4f expected = Product(a, b);
    Matrix4x4f intoA = a, intoB = b;
    // The output is first the left operand and then the right one. A multiply that stored elements
    // while it still had to read the old ones would differ from the product built in a separate
    // matrix.
    MultiplyMatrices4x4(&intoA, &b, &intoA);
    MultiplyMatrices4x4(&a, &intoB, &intoB);
    ExpectNear(intoA, expected, 0.0f + 1e-6f);
    ExpectNear(intoB, expected, 1e-6f);
    // Here both operands and the destination are one object, the hardest overlap.
    Matrix4x4f self = a;
    self *= self;
    ExpectNear(self, Product(a, a), 1e-5f);
}

TEST(Matrix4x4, MultiplyMatrices3x4IgnoresTheLastRows)
{
    Matrix4x4f out;
    MultiplyMatrices3x4(
        kGeneral, MakeTRS(Vector3f(4, 5, 6), AxisAngle(Vector3f(1, 0, 0), 0.4f), Vector3f(1, 2, 1)), out);
    ExpectNear(out, Product(kGeneral, MakeTRS(Vector3f(4, 5, 6), AxisAngle(Vector3f(1, 0, 0), 0.4f),
                                              Vector3f(1, 2, 1))));

    Matrix4x4f b = kGeneral;
    b.Get(3, 0) = 7.0f; // taken as (0, 0, 0, 1) anyway
    // If the 7 were used, seven times the translation (1, -2, 3) would be added to the first
    // column of the result, so comparing with the product of the unchanged matrices exposes it.
    MultiplyMatrices3x4(kGeneral, b, out);
    ExpectNear(out, Product(kGeneral, kGeneral), 1e-4f);
}

TEST(Matrix4x4, SetTRSIsTranslationRotationScale)
{
    const Vector3f t(1, 2, 3), s(2, 3, 4);
    const Quaternionf q = AxisAngle(Vector3f(1, 1, 0), 0.8f);
    Matrix4x4f tm, rm, sm;
    tm.SetTranslate(t);
    QuaternionToMatrix(q, rm);
    sm.SetScale(s);
    // The scale stands rightmost, so it acts along the object's own axes before the rotation turns
    // them.
    ExpectNear(MakeTRS(t, q, s), Product(Product(tm, rm), sm));

    Matrix4x4f tr, trInverse;
    tr.SetTR(t, q);
    // Takes the same t and q as SetTR, not negated or conjugated ones; the inversion happens
    // inside.
    trInverse.SetTRInverse(t, q);
    ExpectNear(Product(trInverse, tr), Matrix4x4f());
}

TEST(Matrix4x4, OrthoNormalBasisAndItsInverse)
{
    Matrix3x3f r;
    QuaternionToMatrix(AxisAngle(Vector3f(1, 2, 3), 0.9f), r);
    // The basis vectors are the columns of r, since Get takes the row first.
    const Vector3f x(r.Get(0, 0), r.Get(1, 0), r.Get(2, 0));
    const Vector3f y(r.Get(0, 1), r.Get(1, 1), r.Get(2, 1));
    const Vector3f z(r.Get(0, 2), r.Get(1, 2), r.Get(2, 2));
    Matrix4x4f basis, inverse;
    // The inverse builder has no position argument, so the product is the identity only while the
    // basis sits at the origin.
    basis.SetPositionAndOrthoNormalBasis(Vector3f(0, 0, 0), x, y, z);
    inverse.SetOrthoNormalBasisInverse(x, y, z);
    ExpectNear(Product(inverse, basis), Matrix4x4f());
    basis.SetPositionAndOrthoNormalBasis(Vector3f(4, 5, 6), x, y, z);
    ExpectNear(basis.GetPosition(), Vector3f(4, 5, 6));
}

TEST(Matrix4x4, InvertGeneralAndAffine)
{
    for (const Matrix4x4f& m : {kGeneral, Projective()})
    {
        Matrix4x4f inverse;
        ASSERT_TRUE(m.Invert(inverse));
        ExpectNear(Product(m, inverse), Matrix4x4f(), 1e-5f);
    }
    Matrix4x4f general, affine;
    ASSERT_TRUE(kGeneral.Invert(general));
    ASSERT_TRUE(kGeneral.InvertAffine(affine));
    // For an affine matrix the shorter method must agree with the general one; the two may round
    // differently, hence the tolerance.
    ExpectNear(affine, general, 1e-5f);

    // The output may be the matrix itself.
    Matrix4x4f self = kGeneral;
    ASSERT_TRUE(self.Invert(self));
    ExpectNear(self, general, 1e-6f);
    self = kGeneral;
    ASSERT_TRUE(self.InvertAffine(self));
    ExpectNear(self, general, 1e-5f);
}

TEST(Matrix4x4, InvertAffineDividesTheAdjugateByTheDeterminant)
{
    // Integer matrices: each element is one correctly rounded quotient (cofactor / det), so
    // -90 / 960 is exactly -0.09375 and 44 / 110 is 0.4f; multiplying by 1/det misses both.
    struct Case
    {
        float rows[3][4];
        int row, column;
        float expected;
    };
    // In the first matrix the determinant is 960 and the numerator for row 0, column 2 is (-5 * 9)
    // - (-9 * -5) = -90. The last matrix has determinant -110 and cofactors -44 and -11, so the
    // signs cancel to 0.4f and 0.1f. Hexadecimal literals spell out the expected bits where a
    // short decimal would not.
    const Case cases[] = {
        {{{8, -5, -9, 5}, {2, -5, 9, 7}, {-5, -6, 1, 6}}, 0, 2, -0.09375f},
        {{{8, -5, -9, 5}, {2, -5, 9, 7}, {-5, -6, 1, 6}}, 1, 2, -0.09375f},
        {{{8, -5, -9, 5}, {2, -5, 9, 7}, {-5, -6, 1, 6}}, 0, 0, 0x1.a22222p-5f},
        {{{8, -5, -9, 5}, {2, -5, 9, 7}, {-5, -6, 1, 6}}, 0, 1, 0x1.f77778p-5f},
        {{{8, 8, -7, -1}, {0, -2, 5, -3}, {3, -6, -1, -8}}, 2, 1, 0x1.b97c2ap-3f},
        {{{3, -4, -2, 8}, {-1, -1, 4, -2}, {-2, 9, 8, 6}}, 0, 0, 0.4f},
        {{{3, -4, -2, 8}, {-1, -1, 4, -2}, {-2, 9, 8, 6}}, 2, 0, 0.1f},
    };
    for (const Case& c : cases)
    {
        // Only three rows are filled in; the fourth keeps the (0, 0, 0, 1) of the default
        // identity, which the affine inverse relies on.
        Matrix4x4f m;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                m.Get(row, column) = c.rows[row][column];
        Matrix4x4f out;
        ASSERT_TRUE(m.InvertAffine(out));
        // Exact equality is intended: a tolerance would hide the last-bit difference this test is
        // about.
        EXPECT_EQ(out.Get(c.row, c.column), c.expected) << c.rows[0][0] << " at " << c.row << "," << c.column;
    }
}

TEST(Matrix4x4, InvertNeedsPivoting)
{
    // A zero in the first pivot position, fine after a row swap.
    const float data[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // This matrix exchanges x and y, so applying it twice changes nothing and it is its own
    // inverse. The array is symmetric and reads the same by rows or by columns.
    const Matrix4x4f swap(data);
    Matrix4x4f inverse;
    ASSERT_TRUE(swap.Invert(inverse));
    ExpectNear(inverse, swap);
}

TEST(Matrix4x4, SingularMatricesGiveZerosAndFalse)
{
    auto expectZeros = [](const Matrix4x4f& m)
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(m[i], 0.0f);
    };
    // Doubling a float is exact, so column 2 is an exact multiple of column 0 and the matrix is
    // truly singular, not just nearly so.
    Matrix4x4f singular = kGeneral;
    for (int row = 0; row < 4; ++row)
        singular.Get(row, 2) = 2.0f * singular.Get(row, 0); // dependent columns
    Matrix4x4f out;
    EXPECT_FALSE(singular.Invert(out));
    expectZeros(out);
    EXPECT_FALSE(singular.InvertAffine(out));
    expectZeros(out);

    // Tiny but regular: the full inverse exists, the affine one refuses (det^2 = 1e-30).
    Matrix4x4f tiny;
    tiny.SetScale(Vector3f(1e-5f, 1e-5f, 1e-5f));
    EXPECT_TRUE(tiny.Invert(out));
    // At this point out holds the full inverse, with about 1e5 on its diagonal, so the zeros
    // checked next must have been written by the refusing call.
    EXPECT_FALSE(tiny.InvertAffine(out));
    expectZeros(out);

    Matrix4x4f zero;
    zero.SetScale(Vector3f(0, 0, 0));
    EXPECT_FALSE(zero.Invert(out));
}

TEST(Matrix4x4, NaNDoesNotCrash)
{
    Matrix4x4f m = kGeneral;
    m.Get(1, 1) = std::numeric_limits<float>::quiet_NaN();
    Matrix4x4f out;
    // The result is left unchecked because only termination matters here. The affine version does
    // have to report false, so its determinant test must let a NaN fail, although a NaN compares
    // false with any threshold.
    m.Invert(out);
    EXPECT_FALSE(m.InvertAffine(out));
    (void)m.GetDeterminant();
    float s;
    ClassifyMatrixScale(m, 1e-4f, s);
}

TEST(Matrix4x4, Determinant)
{
    Matrix4x4f s;
    s.SetScale(Vector3f(2, 3, 4));
    EXPECT_DOUBLE_EQ(s.GetDeterminant(), 24.0);
    EXPECT_NEAR(kGeneral.GetDeterminant(), 3.0, 1e-5);
    const float data[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 0, 2, 1};
    // The second group of four numbers is twice the first, so the determinant is zero whether the
    // array is read by rows or by columns.
    EXPECT_DOUBLE_EQ(Matrix4x4f(data).GetDeterminant(), 0.0);
}

TEST(Matrix4x4, TransposeAndCompareApproximately)
{
    Matrix4x4f m = Projective();
    Matrix4x4f t = m;
    t.Transpose();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(t.Get(r, c), m.Get(c, r));

    Matrix4x4f a, b;
    // Element 5 is on the diagonal, so it goes from 1 to 1.5. Both values and their difference of
    // 0.5 are exact in binary, which makes the boundary check below reliable.
    b[5] = 1.5f;
    EXPECT_TRUE(CompareApproximately(a, b, 0.6f));
    EXPECT_FALSE(CompareApproximately(a, b, 0.5f)); // strict: a difference equal to dist fails
}

TEST(Matrix4x4, ClassifyMatrixScale)
{
    struct Case
    {
        Vector3f scale;
        float epsilon;
        int kind;
        float uniform;
    };
    // A mirrored axis still counts as uniform and the positive size 3 is reported. Non-uniform
    // scale reports 1, and so does a scale of zero, which is classed with it. The 1.00001 row lies
    // within epsilon and passes as unscaled.
    const Case cases[] = {
        {{1, 1, 1}, 1e-4f, kMatrixNoScale, 1},         {{1, 1, 1.00001f}, 1e-4f, kMatrixNoScale, 1},
        {{2, 2, 2}, 1e-4f, kMatrixUniformScale, 2},    {{-3, 3, 3}, 1e-4f, kMatrixUniformScale, 3},
        {{1, 2, 3}, 1e-4f, kMatrixNonUniformScale, 1}, {{0, 0, 0}, 1e-4f, kMatrixNonUniformScale, 1},
    };
    for (const Case& c : cases)
    {
        // Starts at a value that no row expects, so a call that left it unset would be noticed.
        float uniform = -1.0f;
        EXPECT_EQ(ClassifyMatrixScale(MakeTRS(Vector3f(5, 5, 5), AxisAngle(Vector3f(1, 1, 1), 0.5f), c.scale),
                                      c.epsilon, uniform),
                  c.kind);
        EXPECT_NEAR(uniform, c.uniform, 1e-5f);
    }
}

TEST(Matrix4x4, ProjectionsMapTheirVolumeToClipSpace)
{
    // MultiplyPoint3 does not divide by w, so w is worked out from the last row here and the
    // division done by hand.
    auto project = [](const Matrix4x4f& m, const Vector3f& p)
    {
        const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
        return m.MultiplyPoint3(p) / w;
    };
    Matrix4x4f perspective;
    // Half of 90 degrees has cotangent 1, which is the y factor; the aspect ratio of 2 halves the
    // x factor to 0.5. The view looks along -z, so w equals -z.
    perspective.SetPerspective(90.0f, 2.0f, 1.0f, 100.0f);
    EXPECT_NEAR(perspective.Get(1, 1), 1.0f, 1e-6f);
    EXPECT_NEAR(perspective.Get(0, 0), 0.5f, 1e-6f);
    EXPECT_EQ(perspective.Get(3, 2), -1.0f);
    // On the near plane w is 1 and x is 2 * 0.5 = 1, the corner of the volume. Depth runs from -1
    // at the near plane to 1 at the far one.
    ExpectNear(project(perspective, Vector3f(2, 1, -1)), Vector3f(1, 1, -1));
    ExpectNear(project(perspective, Vector3f(-200, -100, -100)), Vector3f(-1, -1, 1), 1e-4f);

    Matrix4x4f cotan;
    cotan.SetPerspectiveCotan(1.0f, 1.0f, 100.0f);
    EXPECT_EQ(cotan.Get(0, 0), 1.0f);
    // The depth terms depend on the near and far distances alone, so equal distances must give
    // equal values here.
    EXPECT_EQ(cotan.Get(2, 3), perspective.Get(2, 3));

    Matrix4x4f ortho;
    ortho.SetOrtho(-2, 4, -1, 3, 0.5f, 10);
    ExpectNear(ortho.MultiplyPoint3(Vector3f(-2, -1, -0.5f)), Vector3f(-1, -1, -1));
    ExpectNear(ortho.MultiplyPoint3(Vector3f(4, 3, -10)), Vector3f(1, 1, 1));

    // The vertical terms divide by (y0 - y1): y0 is the top edge for an upright image.
    Matrix4x4f frustum;
    frustum.SetFrustum(-1, 3, 2, -2, 1, 10);
    // The x factor is 2 * 1 / (3 + 1) = 0.5 and the off-centre term (3 - 1) / 4 = 0.5. For the
    // corner (3, 2, -1) that gives 3 * 0.5 - 0.5 = 1 with w = 1.
    EXPECT_NEAR(frustum.Get(0, 0), 0.5f, 1e-6f);
    EXPECT_NEAR(frustum.Get(0, 2), 0.5f, 1e-6f);
    EXPECT_NEAR(frustum.Get(1, 1), 0.5f, 1e-6f);
    EXPECT_NEAR(frustum.Get(1, 2), 0.0f, 1e-6f);
    ExpectNear(project(frustum, Vector3f(3, 2, -1)), Vector3f(1, 1, -1));
}

TEST(Matrix4x4, TransformPoints)
{
    const Vector3f in[3] = {{1, 0, 0}, {0, 2, 0}, {1, 2, 3}};
    Vector3f out[3];
    TransformPoints3x4(kGeneral, in, out, 3);
    for (int i = 0; i < 3; ++i)
        ExpectNear(out[i], kGeneral.MultiplyPoint3(in[i]));
    // The 3x3 form leaves out the translation, so it matches MultiplyVector3 instead of
    // MultiplyPoint3.
    TransformPoints3x3(kGeneral, in, out, 3);
    for (int i = 0; i < 3; ++i)
        ExpectNear(out[i], kGeneral.MultiplyVector3(in[i]));

    // Positions inside 20-byte interleaved vertices, written into 16-byte records.
    struct Vertex
    {
        Vector3f position;
        float uv[2];
    } vertices[3] = {{in[0], {9, 9}}, {in[1], {9, 9}}, {in[2], {9, 9}}};
    struct Record
    {
        Vector3f position;
        // Lies directly behind the position, so a transform that stored four floats per point
        // would overwrite the 7.
        float tag;
    } records[3] = {{{}, 7}, {{}, 7}, {{}, 7}};
    // Strides are in bytes and differ between input and output, so each pointer must advance by
    // its own.
    TransformPoints3x4(kGeneral, &vertices[0].position, sizeof(Vertex), &records[0].position, sizeof(Record),
                       3);
    for (int i = 0; i < 3; ++i)
    {
        ExpectNear(records[i].position, kGeneral.MultiplyPoint3(in[i]));
        EXPECT_EQ(records[i].tag, 7.0f);
    }
    TransformPoints3x3(kGeneral, &vertices[0].position, sizeof(Vertex), &records[0].position, sizeof(Record),
                       3);
    ExpectNear(records[2].position, kGeneral.MultiplyVector3(in[2]));
}
