#include "Runtime/Core/Memory/VertexTransformKernels.h"

#include <cstddef>
#include <cstring>

#include "Runtime/Core/Math/Simd4f.h"

namespace
{
template <int kRow, int kExtraWords>
void TransformVerticesT(const uint8_t* sourceBegin, const uint8_t* sourceEnd, const uint8_t* extraSource,
                        const Matrix4x4f& matrix, uint8_t* output, int sourceStride,
                        const uint8_t* tangentSource)
{
    // A stride that does not advance would never reach the end.
    if (sourceStride <= 0)
        return;
    constexpr size_t kExtraBytes = kExtraWords * 4;
    const Simd4fColumns m = LoadColumns(matrix.m_Data);

    // Every vertex that starts before the end is transformed.
    const size_t bytes = sourceEnd > sourceBegin ? size_t(sourceEnd - sourceBegin) : 0;
    const size_t count = (bytes + size_t(sourceStride) - 1) / size_t(sourceStride);
    const uint8_t* source = sourceBegin;
    for (size_t i = 0; i < count; ++i, source += sourceStride)
    {
        __builtin_prefetch(source + 4 * sourceStride);
        float v[6];
        std::memcpy(v, source, (kRow >= kTransformPositionNormal ? 6 : 3) * sizeof(float));
        float* out = reinterpret_cast<float*>(output);
        StoreSimd3f(out, TransformPoint(m, v[0], v[1], v[2]));
        output += 12;
        if constexpr (kRow >= kTransformPositionNormal)
        {
            StoreSimd3f(reinterpret_cast<float*>(output), TransformDirection(m, v[3], v[4], v[5]));
            output += 12;
        }
        if constexpr (kExtraBytes > 0)
        {
            std::memcpy(output, extraSource, kExtraBytes);
            output += kExtraBytes;
        }
        extraSource += sourceStride;
        if constexpr (kRow == kTransformPositionNormalTangent)
        {
            float t[4];
            std::memcpy(t, tangentSource, sizeof(t));
            Simd4f tangent = TransformDirection(m, t[0], t[1], t[2]);
            tangent[3] = t[3];
            StoreSimd4f(reinterpret_cast<float*>(output), tangent);
            output += 16;
            tangentSource += sourceStride;
        }
    }
}

template <int kVariant>
void TransformSpriteVerticesT(const uint8_t* sourceBegin, const uint8_t* sourceEnd, const Matrix4x4f& matrix,
                              uint8_t* output, uint32_t color)
{
    constexpr size_t kSourceSize = 20;
    const Simd4fColumns m = LoadColumns(matrix.m_Data);
    // Every sprite vertex faces -z and runs along +x in the sprite's own space.
    const Simd4f normal = -m.c2;
    const Simd4f tangent = m.c0 - m.c3;
    const size_t count = sourceEnd > sourceBegin ? size_t(sourceEnd - sourceBegin) / kSourceSize : 0;

    const uint8_t* source = sourceBegin;
    for (size_t i = 0; i < count; ++i, source += kSourceSize)
    {
        __builtin_prefetch(source + 8 * kSourceSize);
        float v[5];
        std::memcpy(v, source, sizeof(v));
        StoreSimd3f(reinterpret_cast<float*>(output), TransformPoint(m, v[0], v[1], v[2]));
        output += 12;
        if constexpr (kVariant >= kSpriteWithNormal)
        {
            StoreSimd3f(reinterpret_cast<float*>(output), normal);
            output += 12;
        }
        std::memcpy(output, &color, 4);
        std::memcpy(output + 4, v + 3, 8);
        output += 12;
        if constexpr (kVariant == kSpriteWithNormalTangent)
        {
            StoreSimd4f(reinterpret_cast<float*>(output), tangent);
            output += 16;
        }
    }
}

} // namespace

TransformVerticesFunction const TransformVertices[kTransformVerticesRowCount][kTransformVerticesColumnCount] =
    {
        {TransformVerticesT<0, 0>, TransformVerticesT<0, 1>, TransformVerticesT<0, 2>,
         TransformVerticesT<0, 3>, TransformVerticesT<0, 4>, TransformVerticesT<0, 5>},
        {TransformVerticesT<1, 0>, TransformVerticesT<1, 1>, TransformVerticesT<1, 2>,
         TransformVerticesT<1, 3>, TransformVerticesT<1, 4>, TransformVerticesT<1, 5>},
        {TransformVerticesT<2, 0>, TransformVerticesT<2, 1>, TransformVerticesT<2, 2>,
         TransformVerticesT<2, 3>, TransformVerticesT<2, 4>, TransformVerticesT<2, 5>},
};

TransformSpriteVerticesFunction const TransformSpriteVertices[kSpriteVertexVariantCount] = {
    TransformSpriteVerticesT<kSpritePlain>,
    TransformSpriteVerticesT<kSpriteWithNormal>,
    TransformSpriteVerticesT<kSpriteWithNormalTangent>,
};
