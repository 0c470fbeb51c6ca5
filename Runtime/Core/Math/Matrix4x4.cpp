/*
 * Implements the 4x4 transforms: building them from position, rotation, scale or a projection,
 * multiplying and inverting them, and applying them to points. Storage is column-major and vectors
 * are columns, so translation sits at indices 12 to 14 and the right-hand factor of a product acts
 * first. There are two inverses, a general one by elimination and a cheaper one for matrices whose
 * bottom row is 0, 0, 0, 1. Both write zeros and return false when they reject a matrix. The bulk
 * point functions all end in one strided loop.
 */
#include "Runtime/Core/Math/Matrix4x4.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Simd4f.h"

namespace
{
constexpr float kPI = 3.14159265358979323846f;

void SetZero(Matrix4x4f& m)
{
    std::fill(m.m_Data, m.m_Data + 16, 0.0f);
}
} // namespace

// The sixteen floats are taken in storage order, column after column.
Matrix4x4f::Matrix4x4f(const float data[16])
{
    std::memcpy(m_Data, data, sizeof(m_Data));
}

// Treats p as having w = 1 and ignores the bottom row, so there is no perspective divide; a
// projection matrix needs more than this.
Vector3f Matrix4x4f::MultiplyPoint3(const Vector3f& p) const
{
    const float* m = m_Data;
    return Vector3f(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                    m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                    m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
}

// Leaves out the translation column, as suits directions and offsets.
Vector3f Matrix4x4f::MultiplyVector3(const Vector3f& v) const
{
    const float* m = m_Data;
    return Vector3f(m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                    m[2] * v.x + m[6] * v.y + m[10] * v.z);
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    SetZero(*this);
    m_Data[0] = m_Data[5] = m_Data[10] = m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::FromMatrix3x3(const Matrix3x3f& m)
{
    SetIdentity();
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& scale)
{
    SetIdentity();
    m_Data[0] = scale.x;
    m_Data[5] = scale.y;
    m_Data[10] = scale.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& translation)
{
    SetIdentity();
    m_Data[12] = translation.x;
    m_Data[13] = translation.y;
    m_Data[14] = translation.z;
    return *this;
}

// Multiplies by a scale on the right, so the scale acts before what the matrix already does. The
// translation column is therefore untouched.
Matrix4x4f& Matrix4x4f::Scale(const Vector3f& scale)
{
    for (int row = 0; row < 4; ++row)
    {
        Get(row, 0) *= scale.x;
        Get(row, 1) *= scale.y;
        Get(row, 2) *= scale.z;
    }
    return *this;
}

// Multiplies by a translation on the right: t is measured in the matrix's own axes. With a scale
// of 2 in the matrix, a t of (1, 0, 0) moves the origin by 2. Only column 3 is written, so the
// columns being read stay intact.
Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    for (int row = 0; row < 4; ++row)
        Get(row, 3) += Get(row, 0) * t.x + Get(row, 1) * t.y + Get(row, 2) * t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation)
{
    // Nothing is cleared here first; the elements outside the position are whatever this
    // conversion writes.
    QuaternionToMatrix(rotation, *this);
    m_Data[12] = position.x;
    m_Data[13] = position.y;
    m_Data[14] = position.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    QuaternionToMatrix(rotation, *this);
    // Scaling the columns puts the scale before the rotation. With scale (2, 1, 1) and a quarter
    // turn about z, the point (1, 0, 0) goes to (0, 2, 0) and then moves by position.
    for (int row = 0; row < 3; ++row)
    {
        Get(row, 0) *= scale.x;
        Get(row, 1) *= scale.y;
        Get(row, 2) *= scale.z;
    }
    m_Data[12] = position.x;
    m_Data[13] = position.y;
    m_Data[14] = position.z;
    return *this;
}

// The inverse of translate-after-rotate is the opposite rotation applied after the opposite
// translation, which is why Translate comes second. The rotation must be a unit quaternion, since
// its conjugate stands in for its inverse.
Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation)
{
    QuaternionToMatrix(Conjugate(rotation), *this);
    return Translate(-position);
}

// The axes become columns, so the matrix takes local coordinates to the space the axes are given
// in.
Matrix4x4f& Matrix4x4f::SetPositionAndOrthoNormalBasis(const Vector3f& position, const Vector3f& x,
                                                       const Vector3f& y, const Vector3f& z)
{
    SetIdentity();
    for (int row = 0; row < 3; ++row)
    {
        Get(row, 0) = x[row];
        Get(row, 1) = y[row];
        Get(row, 2) = z[row];
        Get(row, 3) = position[row];
    }
    return *this;
}

// The axes become rows. This transpose undoes the basis only if the axes are unit length and
// perpendicular to each other; nothing here checks that.
Matrix4x4f& Matrix4x4f::SetOrthoNormalBasisInverse(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    SetIdentity();
    for (int column = 0; column < 3; ++column)
    {
        Get(0, column) = x[column];
        Get(1, column) = y[column];
        Get(2, column) = z[column];
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& other)
{
    Matrix4x4f temp;
    MultiplyMatrices4x4(this, &other, &temp);
    *this = temp;
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    // Starts past the diagonal so that each pair is swapped once; a full loop would swap
    // everything back.
    for (int row = 0; row < 4; ++row)
        for (int column = row + 1; column < 4; ++column)
            std::swap(Get(row, column), Get(column, row));
    return *this;
}

double Matrix4x4f::GetDeterminant() const
{
    // Widened to double, where the product of two floats is exact; rounding enters only with the
    // subtractions and later products.
    auto e = [this](int row, int column) { return double(Get(row, column)); };
    // 2x2 minors of the bottom two rows, then expansion along the top two.
    const double s0 = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
    const double s1 = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
    const double s2 = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
    const double s3 = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
    const double s4 = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
    const double s5 = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
    const double c5 = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
    const double c4 = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
    const double c3 = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
    const double c2 = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
    const double c1 = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
    const double c0 = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
    return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

// Gauss-Jordan elimination: row operations that turn the left half into the identity turn the
// right half into the inverse. All work happens in wm, so out may be this matrix, as
// Matrix3x3f::Invert relies on.
bool Matrix4x4f::Invert(Matrix4x4f& out) const
{
    // [M | I], one row of eight per matrix row.
    float wm[4][8];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            wm[row][column] = Get(row, column);
            wm[row][column + 4] = row == column ? 1.0f : 0.0f;
        }

    for (int column = 0; column < 4; ++column)
    {
        // The largest remaining entry of the column becomes the pivot, which limits rounding error
        // and avoids a zero on the diagonal when another row can serve. Whole rows of eight are
        // swapped, so the right half follows and no reordering is needed at the end.
        int pivot = column;
        for (int row = column + 1; row < 4; ++row)
            if (std::fabs(wm[row][column]) > std::fabs(wm[pivot][column]))
                pivot = row;
        if (pivot != column)
            std::swap(wm[pivot], wm[column]);

        const float pivotValue = wm[column][column];
        // No remaining row has a nonzero entry in this column, so the matrix is singular.
        if (pivotValue == 0.0f)
        {
            SetZero(out);
            return false;
        }
        const float scale = 1.0f / pivotValue;
        for (int k = 0; k < 8; ++k)
            wm[column][k] *= scale;

        // Clears the column above the pivot as well as below it, so no back substitution follows.
        for (int row = 0; row < 4; ++row)
        {
            if (row == column)
                continue;
            const float factor = wm[row][column];
            if (factor == 0.0f)
                continue;
            for (int k = 0; k < 8; ++k)
                wm[row][k] -= factor * wm[column][k];
        }
    }

    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out.Get(row, column) = wm[row][column + 4];
    return true;
}

// Takes the bottom row to be 0, 0, 0, 1 without reading it. The upper 3x3 is inverted by cofactors
// and may hold scale and shear.
bool Matrix4x4f::InvertAffine(Matrix4x4f& out) const
{
    const Matrix4x4f in = *this; // out may be this matrix
    auto e = [&in](int row, int column) { return in.Get(row, column); };

    // Positive and negative products summed apart, which keeps the cancellation in one step.
    float positive = 0.0f;
    float negative = 0.0f;
    const float products[6] = {
        e(0, 0) * e(1, 1) * e(2, 2),  e(1, 0) * e(2, 1) * e(0, 2),  e(2, 0) * e(0, 1) * e(1, 2),
        -e(2, 0) * e(1, 1) * e(0, 2), -e(1, 0) * e(0, 1) * e(2, 2), -e(0, 0) * e(2, 1) * e(1, 2),
    };
    for (float product : products)
    {
        // A NaN product fails this test and lands in the negative sum, so the determinant becomes
        // NaN and is rejected below.
        if (product >= 0.0f)
            positive += product;
        else
            negative += product;
    }
    const float det = positive + negative;
    // Rejects determinants smaller than about 3.2e-13 in size, and NaN. A uniform scale of 1e-4
    // has determinant 1e-12, squared 1e-24, and passes; a scale of 1e-5 gives 1e-30 and fails.
    if (!(double(det) * double(det) >= 1e-25))
    {
        SetZero(out);
        return false;
    }

    // Divided, not multiplied by 1/det: the product rounds twice and loses exact results.
    out.Get(0, 0) = (e(1, 1) * e(2, 2) - e(2, 1) * e(1, 2)) / det;
    out.Get(1, 0) = -(e(1, 0) * e(2, 2) - e(2, 0) * e(1, 2)) / det;
    out.Get(2, 0) = (e(1, 0) * e(2, 1) - e(2, 0) * e(1, 1)) / det;
    out.Get(0, 1) = -(e(0, 1) * e(2, 2) - e(2, 1) * e(0, 2)) / det;
    out.Get(1, 1) = (e(0, 0) * e(2, 2) - e(2, 0) * e(0, 2)) / det;
    out.Get(2, 1) = -(e(0, 0) * e(2, 1) - e(2, 0) * e(0, 1)) / det;
    out.Get(0, 2) = (e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2)) / det;
    out.Get(1, 2) = -(e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2)) / det;
    out.Get(2, 2) = (e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1)) / det;

    // The new translation is the old one, negated and taken through the inverted 3x3, so those
    // nine elements must already be in out.
    for (int row = 0; row < 3; ++row)
        out.Get(row, 3) =
            -(out.Get(row, 0) * e(0, 3) + out.Get(row, 1) * e(1, 3) + out.Get(row, 2) * e(2, 3));
    out.Get(3, 0) = out.Get(3, 1) = out.Get(3, 2) = 0.0f;
    out.Get(3, 3) = 1.0f;
    return true;
}

// The field of view is the full vertical angle in degrees: 90 gives a cotangent of 1, and an
// aspect of 2 then gives 0.5 for x.
Matrix4x4f& Matrix4x4f::SetPerspective(float fovY, float aspect, float zNear, float zFar)
{
    const float halfAngle = fovY * 0.5f / 360.0f * 2.0f * kPI;
    const float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    // Must follow SetPerspectiveCotan, which writes the same cotangent for x and y.
    m_Data[0] = cotangent / aspect;
    return *this;
}

// The view looks down negative z. After the divide by w, which is -z, a point at z = -zNear has
// depth -1 and one at z = -zFar has depth 1.
Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    SetZero(*this);
    const float deltaZ = zNear - zFar;
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    Get(2, 2) = (zNear + zFar) / deltaZ;
    Get(2, 3) = 2.0f * zNear * zFar / deltaZ;
    Get(3, 2) = -1.0f;
    return *this;
}

// Maps the box linearly to -1 to 1 on each axis: with left 0 and right 4, x is scaled by 0.5 and
// shifted by -1, so 4 lands at 1. Opposite bounds must differ, as their differences are divisors.
Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero(*this);
    Get(0, 0) = 2.0f / (right - left);
    Get(0, 3) = -(left + right) / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(1, 3) = -(bottom + top) / (top - bottom);
    Get(2, 2) = -2.0f / (zFar - zNear);
    Get(2, 3) = -(zNear + zFar) / (zFar - zNear);
    Get(3, 3) = 1.0f;
    return *this;
}

// The bounds are those of the window on the near plane. There x0 lands at -1 and x1 at 1, but y0
// lands at 1 and y1 at -1, so the y pair is given top first.
Matrix4x4f& Matrix4x4f::SetFrustum(float x0, float x1, float y0, float y1, float zNear, float zFar)
{
    SetZero(*this);
    Get(0, 0) = 2.0f * zNear / (x1 - x0);
    Get(0, 2) = (x0 + x1) / (x1 - x0);
    Get(1, 1) = 2.0f * zNear / (y0 - y1);
    Get(1, 2) = (y0 + y1) / (y0 - y1);
    Get(2, 2) = -(zNear + zFar) / (zFar - zNear);
    Get(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    Get(3, 2) = -1.0f;
    return *this;
}

// Column j of the product is the sum of a's columns weighted by the four entries of b's column j.
void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    const Simd4fColumns left = LoadColumns(a->m_Data);
    const float* r = b->m_Data;
    Simd4f result[4];
    for (int j = 0; j < 4; ++j)
        result[j] =
            left.c0 * r[4 * j] + left.c1 * r[4 * j + 1] + left.c2 * r[4 * j + 2] + left.c3 * r[4 * j + 3];
    // Stored only after all four columns are computed, so out may be a or b.
    for (int j = 0; j < 4; ++j)
        StoreSimd4f(out->m_Data + 4 * j, result[j]);
}

// Takes both bottom rows to be 0, 0, 0, 1 and writes that row itself, which saves the products
// with it. The local buffer lets out be either operand.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    float result[16];
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
            result[row + 4 * column] = a.Get(row, 0) * b.Get(0, column) + a.Get(row, 1) * b.Get(1, column) +
                                       a.Get(row, 2) * b.Get(2, column);
        result[row + 12] = a.Get(row, 0) * b.Get(0, 3) + a.Get(row, 1) * b.Get(1, 3) +
                           a.Get(row, 2) * b.Get(2, 3) + a.Get(row, 3);
    }
    result[3] = result[7] = result[11] = 0.0f;
    result[15] = 1.0f;
    std::memcpy(out.m_Data, result, sizeof(result));
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float dist)
{
    // The limit is exclusive, so a dist of 0 fails even for equal matrices. The negated test makes
    // a NaN element count as different.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a[i] - b[i]) < dist))
            return false;
    return true;
}

// Judges by the lengths of the three axes alone, so mirroring goes unseen: a scale of (-1, 1, 1)
// counts as none. uniformScale stays 1 unless the uniform case is returned.
int ClassifyMatrixScale(const Matrix4x4f& m, float epsilon, float& uniformScale)
{
    uniformScale = 1.0f;
    const float a = Magnitude(m.GetAxisX());
    const float b = Magnitude(m.GetAxisY());
    const float c = Magnitude(m.GetAxisZ());
    const float lo = std::min(a, std::min(b, c));
    const float hi = std::max(a, std::max(b, c));
    if (double(lo) >= 1.0 - double(epsilon) && double(hi) <= 1.0 + double(epsilon))
        return kMatrixNoScale;
    // Compares the lengths as a ratio, so epsilon is relative to the size. Lengths of 2, 2, 2 give
    // ratio 1 and a uniform scale of 2; 1, 1, 3 gives ratio 3 and is non-uniform. The zero test
    // guards the division.
    if (lo != 0.0f && hi / lo < 1.0f + epsilon)
    {
        uniformScale = lo;
        return kMatrixUniformScale;
    }
    return kMatrixNonUniformScale;
}

namespace
{
// kTranslate selects points or directions at compile time. Strides are in bytes, so positions can
// be read from and written into larger vertex records.
template <bool kTranslate>
void TransformPointsStrided(const Matrix4x4f& matrix, const uint8_t* in, size_t inStride, uint8_t* out,
                            size_t outStride, size_t count)
{
    const Simd4fColumns m = LoadColumns(matrix.m_Data);
    for (size_t i = 0; i < count; ++i, in += inStride, out += outStride)
    {
        float p[3];
        // Copies exactly three floats, so the last element is not read past its end. Each input is
        // taken before its output is written, which allows in and out to be the same array with
        // the same stride.
        std::memcpy(p, in, sizeof(p));
        const Simd4f r =
            kTranslate ? TransformPoint(m, p[0], p[1], p[2]) : TransformDirection(m, p[0], p[1], p[2]);
        StoreSimd3f(reinterpret_cast<float*>(out), r);
    }
}
} // namespace

// Tightly packed arrays are the strided case with a stride of one vector.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count)
{
    TransformPoints3x3(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count)
{
    TransformPoints3x4(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out,
                        size_t outStride, size_t count)
{
    TransformPointsStrided<false>(m, reinterpret_cast<const uint8_t*>(in), inStride,
                                  reinterpret_cast<uint8_t*>(out), outStride, count);
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out,
                        size_t outStride, size_t count)
{
    TransformPointsStrided<true>(m, reinterpret_cast<const uint8_t*>(in), inStride,
                                 reinterpret_cast<uint8_t*>(out), outStride, count);
}
