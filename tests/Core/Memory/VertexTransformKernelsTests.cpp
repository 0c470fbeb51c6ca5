/*
 * Runs the vertex transform kernels over interleaved vertices and checks the packed output against
 * a slow, field-by-field rebuild. MakeSource fills a seeded buffer, ReferenceTransform builds the
 * expected bytes, and ExpectSameVertices compares the two for each row and column of the kernel
 * table. The remaining tests use small inputs with hand-worked results: a 24-byte layout, strides
 * that cannot advance, and the sprite kernels, which write their own normal, colour and tangent.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Core/Memory/VertexTransformKernels.h"
#include "KernelTestData.h"

namespace
{
// Interleaved source: position, normal, extra channels (up to 20 bytes), tangent, padding.
constexpr int kStride = 72;
// Six floats of position and normal take 24 bytes. The extra channels then fill bytes 24 to 43,
// the tangent bytes 44 to 59, and 12 bytes of padding complete the stride of 72.
constexpr int kExtraOffset = 24;
constexpr int kTangentOffset = 44;

// All 18 floats of a vertex, padding included, are random first; the extra bytes are then
// overwritten with a pattern that depends on vertex and position. Vertex 2, byte 3 holds 2 * 31 +
// 3 = 65, so a kernel that copies from the wrong vertex or offset shows up in the comparison.
std::vector<uint8_t> MakeSource(int vertexCount, TestRandom& random)
{
    std::vector<uint8_t> bytes(size_t(vertexCount) * kStride);
    for (int v = 0; v < vertexCount; ++v)
    {
        uint8_t* vertex = bytes.data() + size_t(v) * kStride;
        const std::vector<float> floats = random.Floats(18, 4.0f);
        std::memcpy(vertex, floats.data(), 18 * sizeof(float));
        for (int i = 0; i < 20; ++i)
            vertex[kExtraOffset + i] = uint8_t(v * 31 + i);
    }
    return bytes;
}

// The row selects the transformed channels: 0 is position, 1 adds the normal, 2 adds the tangent
// as well. Output is packed without padding, and the extra bytes sit before the tangent. Row 2
// with 12 extra bytes gives 12 + 12 + 12 + 16 = 52 bytes per vertex.
std::vector<uint8_t> ReferenceTransform(const std::vector<uint8_t>& source, int row, int extraBytes,
                                        const Matrix4x4f& m)
{
    std::vector<uint8_t> out;
    for (size_t v = 0; v < source.size() / kStride; ++v)
    {
        const uint8_t* vertex = source.data() + v * kStride;
        float in[10], result[4];
        std::memcpy(in, vertex, 6 * sizeof(float));
        std::memcpy(in + 6, vertex + kTangentOffset, 4 * sizeof(float));
        auto append = [&out](const void* p, size_t n)
        { out.insert(out.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n); };
        ReferencePoint(m, in, result);
        append(result, 12);
        if (row >= 1)
        {
            ReferenceDirection(m, in + 3, result);
            append(result, 12);
        }
        append(vertex + kExtraOffset, extraBytes);
        if (row == 2)
        {
            ReferenceDirection(m, in + 6, result);
            // Only the tangent's first three components are transformed; the fourth is carried
            // over from the source unchanged.
            result[3] = in[9];
            append(result, 16);
        }
    }
    return out;
}

void ExpectSameVertices(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected)
{
    // Bytes are compared as floats where they are floats: exact equality is expected, as the
    // kernels evaluate the same expression in the same order.
    ASSERT_EQ(actual.size(), expected.size());
    // A bytewise compare is stricter than float equality: 0.0 and -0.0 would count as different.
    EXPECT_EQ(0, std::memcmp(actual.data(), expected.data(), actual.size()));
}
} // namespace

TEST(VertexTransformKernels, EveryVariantMatchesTheReference)
{
    TestRandom random(5);
    const Matrix4x4f m = random.Matrix();
    const int vertexCount = 23;
    const std::vector<uint8_t> source = MakeSource(vertexCount, random);
    for (int row = 0; row < kTransformVerticesRowCount; ++row)
        for (int column = 0; column < kTransformVerticesColumnCount; ++column)
        {
            // The column counts extra data in units of four bytes, so column 3 copies 12 bytes per
            // vertex.
            const std::vector<uint8_t> expected = ReferenceTransform(source, row, 4 * column, m);
            std::vector<uint8_t> out(expected.size()); // exactly the packed size
            TransformVertices[row][column](source.data(), source.data() + source.size(),
                                           source.data() + kExtraOffset, m, out.data(), kStride,
                                           source.data() + kTangentOffset);
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
            ExpectSameVertices(out, expected);
        }
}

TEST(VertexTransformKernels, PositionWithTwelveExtraBytesMakesTwentyFourByteVertices)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    struct Vertex
    {
        float position[3];
        uint32_t extra[3];
    } source[2] = {{{0, 0, 0}, {1, 2, 3}}, {{1, 1, 1}, {4, 5, 6}}};
    // Two vertices of 12 position bytes and 12 extra bytes fill these 12 floats exactly. The
    // second vertex therefore starts at out + 6 and its extra data at out + 9.
    float out[12];
    // No tangent pointer is needed, because the position row has no tangent to read.
    TransformVertices[kTransformPosition][3](reinterpret_cast<const uint8_t*>(source),
                                             reinterpret_cast<const uint8_t*>(source + 2),
                                             reinterpret_cast<const uint8_t*>(&source[0].extra), m,
                                             reinterpret_cast<uint8_t*>(out), sizeof(Vertex), nullptr);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(std::vector<float>(out + 6, out + 9), (std::vector<float>{2, 3, 4}));
    uint32_t extra[3];
    std::memcpy(extra, out + 9, 12);
    EXPECT_EQ(extra[2], 6u);
}

// The end pointer alone must not drive the loop: with a stride of 0 or -12 the source position
// would never reach it. One float is enough as a sentinel, since a written position would start
// with 0 and replace the 7.
TEST(VertexTransformKernels, StrideThatDoesNotAdvanceWritesNothing)
{
    const float source[6] = {};
    float out = 7.0f;
    const auto* begin = reinterpret_cast<const uint8_t*>(source);
    TransformVertices[kTransformPosition][0](begin, begin + sizeof(source), begin, Matrix4x4f(),
                                             reinterpret_cast<uint8_t*>(&out), 0, nullptr);
    TransformVertices[kTransformPosition][0](begin, begin + sizeof(source), begin, Matrix4x4f(),
                                             reinterpret_cast<uint8_t*>(&out), -12, nullptr);
    EXPECT_EQ(out, 7.0f);
}

TEST(VertexTransformKernels, SpriteVertices)
{
    // Two sprite vertices of five floats each: position, then texture coordinates. The second one
    // starts at source + 5.
    const float source[10] = {1, 2, 0, 0.25f, 0.75f, -1, 0, 0, 1, 1};
    const uint32_t color = 0xFF8040C0u;
    const auto* begin = reinterpret_cast<const uint8_t*>(source);

    // Identity: normal (0, 0, -1), tangent (1, 0, 0, -1).
    float out[2 * 13];
    TransformSpriteVertices[kSpriteWithNormalTangent](begin, begin + sizeof(source), Matrix4x4f(),
                                                      reinterpret_cast<uint8_t*>(out), color);
    EXPECT_EQ(std::vector<float>(out, out + 6), (std::vector<float>{1, 2, 0, 0, 0, -1}));
    uint32_t written;
    // The colour is read back as raw bits. Seen as a float, 0xFF8040C0 is a NaN, which would not
    // even compare equal to itself.
    std::memcpy(&written, out + 6, 4);
    EXPECT_EQ(written, color);
    EXPECT_EQ(std::vector<float>(out + 7, out + 13), (std::vector<float>{0.25f, 0.75f, 1, 0, 0, -1}));
    EXPECT_EQ(std::vector<float>(out + 13, out + 16), (std::vector<float>{-1, 0, 0}));

    TestRandom random(9);
    const Matrix4x4f m = random.Matrix();
    // Bytes per output vertex, indexed by variant: position, colour and coordinates take 12 + 4 +
    // 8 = 24, a normal adds 12, and a tangent adds 16.
    const int sizes[kSpriteVertexVariantCount] = {24, 36, 52};
    for (int variant = 0; variant < kSpriteVertexVariantCount; ++variant)
    {
        std::vector<uint8_t> bytes(2 * size_t(sizes[variant]));
        TransformSpriteVertices[variant](begin, begin + sizeof(source), m, bytes.data(), color);
        float position[3], expected[3];
        // The checks look at the second vertex, so a wrong output size per vertex fails as well as
        // a wrong transform.
        std::memcpy(position, bytes.data() + sizes[variant], 12);
        ReferencePoint(m, source + 5, expected);
        EXPECT_EQ(std::vector<float>(position, position + 3), std::vector<float>(expected, expected + 3));
        // The coordinates follow the colour: 12 + 4 = 16 without a normal, 12 + 12 + 4 = 28 with
        // one.
        const size_t uvOffset = variant == kSpritePlain ? 16 : 28;
        float uv[2];
        std::memcpy(uv, bytes.data() + sizes[variant] + uvOffset, 8);
        EXPECT_EQ(uv[0], 1.0f);
        if (variant == kSpriteWithNormalTangent)
        {
            float tangent[4];
            std::memcpy(tangent, bytes.data() + sizes[variant] + 36, 16);
            // The expected tangent is the full matrix times (1, 0, 0, -1), which is column 0 minus
            // column 3. The fourth component goes through the matrix too, unlike in the general
            // kernels above; with the identity it stays -1.
            for (int r = 0; r < 4; ++r)
                EXPECT_EQ(tangent[r], m.Get(r, 0) - m.Get(r, 3));
        }
    }
}
