#pragma once
// Bulk 4x4 matrix kernels for the transform, skinning and rendering code. The two-matrix
// product `MultiplyMatrices4x4` lives with the matrix type and is part of this family too.
#include <cstddef>

#include "Runtime/Core/Math/Matrix4x4.h"

void CopyMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination);
// destination may be source.
void TransposeMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination);
// result[i] = base * (a[i] * b[i]) for i < count. The skinned renderer passes its
// world-to-local matrix as base, the bone matrices as a and the bind poses as b. result may
// be a or b.
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                    Matrix4x4f* result, size_t count);
