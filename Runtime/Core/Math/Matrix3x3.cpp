/*
 * Builds, combines and inverts 3x3 matrices in place; most operations return the matrix itself so
 * that calls can be chained. Inversion is borrowed from the 4x4 class: the matrix is widened,
 * inverted there and narrowed again. Elements are addressed by row and column through Get, which
 * hides the column-major storage, except where a method indexes the nine floats directly.
 */
#include "Runtime/Core/Math/Matrix3x3.h"

#include <utility>

#include "Runtime/Core/Math/Matrix4x4.h"

Vector3f Matrix3x3f::MultiplyVector3(const Vector3f& v) const
{
    const float* m = m_Data;
    return Vector3f(m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
                    m[2] * v.x + m[5] * v.y + m[8] * v.z);
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    // The diagonal sits at indices 0, 4 and 8.
    for (int i = 0; i < 9; ++i)
        m_Data[i] = (i % 4 == 0) ? 1.0f : 0.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::FromMatrix4x4(const Matrix4x4f& m)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
    return *this;
}

// With the axes as rows, multiplying a vector gives its dot products with a, b and c, which for
// orthonormal axes are its coordinates in that basis.
Matrix3x3f& Matrix3x3f::SetAxes(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    for (int column = 0; column < 3; ++column)
    {
        Get(0, column) = a[column];
        Get(1, column) = b[column];
        Get(2, column) = c[column];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& scale)
{
    for (int i = 0; i < 9; ++i)
        m_Data[i] = 0.0f;
    m_Data[0] = scale.x;
    m_Data[4] = scale.y;
    m_Data[8] = scale.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& other)
{
    // Collected apart, because this matrix, and other if it is the same object, is still being
    // read.
    Matrix3x3f result;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            result.Get(row, column) = Get(row, 0) * other.Get(0, column) +
                                      Get(row, 1) * other.Get(1, column) + Get(row, 2) * other.Get(2, column);
    *this = result;
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f wide;
    // The added row and column are those of the identity, so the upper-left 3x3 of the wide
    // inverse is the inverse wanted here.
    wide.FromMatrix3x3(*this);
    const bool inverted = wide.Invert(wide);
    FromMatrix4x4(wide);
    return inverted;
}

// The matrix that carries normals: a scale of (2, 1, 1) becomes (0.5, 1, 1). A singular matrix
// stays nine zeros after the transpose.
bool Matrix3x3f::InvertTranspose()
{
    const bool inverted = Invert();
    Transpose();
    return inverted;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    // For unit vectors this is the cosine of the angle between them. Near 1 and -1 the cross
    // product below almost vanishes and gives no usable axis, so both ends are handled apart.
    const float e = Dot(from, to);
    if (double(e) > 0.999999)
        return SetIdentity();

    // Rows of the result, filled row-major and stored column-major below.
    float rows[3][3];
    if (double(e) < -0.999999)
    {
        // Opposite vectors: a half turn about an axis perpendicular to from.
        Vector3f u(0.0f, from.z, -from.y);
        // When from lies almost along x, the first choice of u is nearly zero, so a perpendicular
        // in the xz plane replaces it.
        if (double(from.y) * from.y + double(from.z) * from.z < 1e-6)
            u = Vector3f(-from.z, 0.0f, from.x);
        u = Normalize(u);
        const Vector3f w = Cross(u, from);
        // In the orthonormal frame of w, from and u, this keeps w and negates the other two, which
        // sends from to its opposite.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                rows[r][c] = w[r] * w[c] - from[r] * from[c] - u[r] * u[c];
    }
    else
    {
        const Vector3f v = Cross(from, to);
        // Equals 1 / (1 + e) for unit vectors. From x to y, e = 0, v = (0, 0, 1) and h = 1, so the
        // first column becomes (0, 1, 0), which is where x must go.
        const float h = (1.0f - e) / Dot(v, v);
        rows[0][0] = e + h * v.x * v.x;
        rows[0][1] = h * v.x * v.y - v.z;
        rows[0][2] = h * v.x * v.z + v.y;
        rows[1][0] = h * v.x * v.y + v.z;
        rows[1][1] = e + h * v.y * v.y;
        rows[1][2] = h * v.y * v.z - v.x;
        rows[2][0] = h * v.x * v.z - v.y;
        rows[2][1] = h * v.y * v.z + v.x;
        rows[2][2] = e + h * v.z * v.z;
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            Get(r, c) = rows[r][c];
    return *this;
}
