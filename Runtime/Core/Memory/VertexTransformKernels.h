#pragma once
// Transformation of interleaved vertex streams for dynamic batching, and expansion of sprite
// vertices. Positions transform with w = 1, normals and tangents with w = 0; a tangent's
// fourth component is copied; nothing is renormalised. Outputs are tightly packed.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"

// Per vertex: position (and, in rows 1 and 2, the normal right after it) is read at the
// source pointer, the extra bytes (colour and texture coordinates, copied unchanged) at the
// extra-channel pointer and the tangent at the tangent pointer; all three advance by
// sourceStride until the source pointer reaches sourceEnd. Output per vertex: position,
// normal (rows 1, 2), the extra bytes, tangent (row 2). tangentSource is unused in rows 0, 1.
typedef void (*TransformVerticesFunction)(const uint8_t* sourceBegin, const uint8_t* sourceEnd,
                                          const uint8_t* extraSource, const Matrix4x4f& matrix,
                                          uint8_t* output, int sourceStride, const uint8_t* tangentSource);

enum TransformVerticesRow
{
    kTransformPosition = 0,
    kTransformPositionNormal = 1,
    kTransformPositionNormalTangent = 2,
    kTransformVerticesRowCount = 3
};
// Columns: extra bytes per vertex / 4, from 0 to 20 bytes.
constexpr int kTransformVerticesColumnCount = 6;

extern TransformVerticesFunction const TransformVertices[kTransformVerticesRowCount]
                                                        [kTransformVerticesColumnCount];

// Sprite source vertices are position (3 floats) and texture coordinate (2 floats), 20 bytes.
// Output per vertex: position, normal (minus the matrix's z axis; variants 1, 2), colour,
// texture coordinate, tangent (column 0 minus column 3, all four components; variant 2).
typedef void (*TransformSpriteVerticesFunction)(const uint8_t* sourceBegin, const uint8_t* sourceEnd,
                                                const Matrix4x4f& matrix, uint8_t* output, uint32_t color);

enum SpriteVertexVariant
{
    kSpritePlain = 0,
    kSpriteWithNormal = 1,
    kSpriteWithNormalTangent = 2,
    kSpriteVertexVariantCount = 3
};

extern TransformSpriteVerticesFunction const TransformSpriteVertices[kSpriteVertexVariantCount];
