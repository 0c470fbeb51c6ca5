#pragma once
// 3x3 single-precision matrix, column-major: element (row r, column c) at index r + 3c.
#include "Runtime/Core/Math/Vector3.h"

class Matrix4x4f;

class Matrix3x3f
{
  public:
    float m_Data[9];

    // Identity.
    Matrix3x3f() { SetIdentity(); }

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    float Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int index) { return m_Data[index]; }
    float operator[](int index) const { return m_Data[index]; }

    Vector3f MultiplyVector3(const Vector3f& v) const;

    Matrix3x3f& SetIdentity();
    // Upper-left 3x3 of m.
    Matrix3x3f& FromMatrix4x4(const Matrix4x4f& m);
    // Rows 0, 1, 2 become a, b, c.
    Matrix3x3f& SetAxes(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    Matrix3x3f& SetScale(const Vector3f& scale);
    // this = this * other; the operands may be the same object.
    Matrix3x3f& operator*=(const Matrix3x3f& other);
    Matrix3x3f& Transpose();
    // Through the 4x4 inverse; a singular matrix becomes nine zeros and gives false.
    bool Invert();
    bool InvertTranspose();
    // The rotation that turns the unit vector from into the unit vector to.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);
};
