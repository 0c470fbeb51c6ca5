#pragma once
// 4x4 single-precision matrix, column-major, acting on column vectors: element (row r,
// column c) is at index r + 4c, a point p transforms as M * p and A * B applies B first.
// The translation of an affine matrix is column 3. Nothing here allocates or logs; failures
// are a false result with a defined output.
#include <cstddef>

#include "Runtime/Core/Math/Vector3.h"

class Matrix3x3f;
struct Quaternionf;

class Matrix4x4f
{
  public:
    float m_Data[16];

    // Identity.
    Matrix4x4f() { SetIdentity(); }
    // Sixteen floats in memory (column-major) order.
    explicit Matrix4x4f(const float data[16]);

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    float Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    float operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }

    // M * (p, 1) and M * (v, 0), x, y, z only.
    Vector3f MultiplyPoint3(const Vector3f& p) const;
    Vector3f MultiplyVector3(const Vector3f& v) const;

    Matrix4x4f& SetIdentity();
    // 3x3 in the upper left, no translation, last row (0, 0, 0, 1).
    Matrix4x4f& FromMatrix3x3(const Matrix3x3f& m);
    Matrix4x4f& SetScale(const Vector3f& scale);
    Matrix4x4f& SetTranslate(const Vector3f& translation);
    // this = this * S and this = this * T.
    Matrix4x4f& Scale(const Vector3f& scale);
    Matrix4x4f& Translate(const Vector3f& translation);
    Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // R^-1 * T(-position): the inverse of SetTR.
    Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetPositionAndOrthoNormalBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y,
                                               const Vector3f& z);
    // Rows 0, 1, 2 = x, y, z: the inverse of the rotation with those columns.
    Matrix4x4f& SetOrthoNormalBasisInverse(const Vector3f& x, const Vector3f& y, const Vector3f& z);

    // this = this * other; the operands may be the same object.
    Matrix4x4f& operator*=(const Matrix4x4f& other);
    Matrix4x4f& Transpose();

    // Full determinant, evaluated in double precision.
    double GetDeterminant() const;
    // General inverse by Gauss-Jordan elimination with partial pivoting. A singular matrix
    // gives sixteen zeros and false. out may be this matrix.
    bool Invert(Matrix4x4f& out) const;
    // Inverse of an affine matrix from its upper 3x4 part; a 3x3 part whose determinant
    // squared is below 1e-25 gives sixteen zeros and false. out may be this matrix.
    bool InvertAffine(Matrix4x4f& out) const;

    // OpenGL clip convention: view space looks down -z, clip depth -1..1. fovY in degrees.
    Matrix4x4f& SetPerspective(float fovY, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Off-centre perspective; the vertical terms divide by (y0 - y1), the horizontal ones by
    // (x1 - x0).
    Matrix4x4f& SetFrustum(float x0, float x1, float y0, float y1, float zNear, float zFar);

    // Serialized as the type "Matrix4x4f" with the float fields "e00", "e01" ... "e33" written
    // row by row, which is not the memory order.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(Get(row, column), kNames[row * 4 + column]);
    }
};

// out = a * b over all sixteen elements. Both inputs are read completely before out is
// written, so out may be either input.
void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
// out = a * b for affine matrices: b's last row is taken as (0, 0, 0, 1) and out's last row
// becomes (0, 0, 0, 1). out may be either input.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);

// True when every element differs by strictly less than dist.
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float dist);

enum MatrixScaleKind
{
    kMatrixNoScale = 0,
    kMatrixUniformScale = 1,
    kMatrixNonUniformScale = 2,
};
// Classifies the scale of the upper 3x3 by its column lengths; uniformScale is set to the
// scale for a uniform result and to 1 otherwise.
int ClassifyMatrixScale(const Matrix4x4f& m, float epsilon, float& uniformScale);

// Bulk point transforms. The 3x3 forms ignore the translation; the 3x4 forms include it.
// The strided forms step inStride / outStride bytes between elements, so that positions
// inside interleaved vertex data can be transformed.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count);
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count);
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out,
                        size_t outStride, size_t count);
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out,
                        size_t outStride, size_t count);
