/*
 * Works on column-major arrays of 16 floats and reads the matching input before writing each
 * output matrix, which is what permits in-place use.
 */
#include "Runtime/Core/Memory/MatrixKernels.h"

#include <cstring>

#include "Runtime/Core/Math/Simd4f.h"

void CopyMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination)
{
    std::memmove(destination->m_Data, source->m_Data, sizeof(source->m_Data));
}

void TransposeMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination)
{
    float result[16];
    // Element 1 (row 1, column 0) lands at index 4.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result[column + 4 * row] = source->m_Data[row + 4 * column];
    std::memcpy(destination->m_Data, result, sizeof(result));
}

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                    Matrix4x4f* result, size_t count)
{
    const Simd4fColumns left = LoadColumns(base->m_Data);
    for (size_t i = 0; i < count; ++i)
    {
        // A local product, because result[i] may be a[i] or b[i].
        Matrix4x4f product;
        MultiplyMatrices4x4(&a[i], &b[i], &product);
        const float* r = product.m_Data;
        // Output column j is the sum of base's columns weighted by the four floats from r[4 * j].
        for (int j = 0; j < 4; ++j)
            StoreSimd4f(result[i].m_Data + 4 * j, left.c0 * r[4 * j] + left.c1 * r[4 * j + 1] +
                                                      left.c2 * r[4 * j + 2] + left.c3 * r[4 * j + 3]);
    }
}
