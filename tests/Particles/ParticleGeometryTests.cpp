// Particle geometry: the quad modes' corners, sizes and normals, the texture-sheet corners,
// sorting, mesh instances (choice, colours, missing channels) and their chunks, which never
// let a 16-bit index wrap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleRenderArrays.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

namespace
{
struct Quad
{
    Vector3f corner[4];
    Vector3f normal[4];
    float uv[4][2];
    float next[4][2];
    float blend;
};

struct OneParticle
{
    ParticleBuffer p;
    ParticleRenderArrays arrays;
    OneParticle(const Vector3f& position, float size, float rotation = 0.0f)
    {
        p.Resize(1);
        p.position[0] = position;
        p.velocity[0] = p.animatedVelocity[0] = Vector3f::zero;
        p.rotation[0] = rotation;
        arrays.Allocate(1, false);
        arrays.size[0] = size;
        arrays.color[0] = ColorRGBA(1, 2, 3, 4);
    }

    Quad Generate(int mode, float normalDirection = 1.0f, int tiles = 1, float sheet = -10.0f)
    {
        ParticleQuadSettings settings;
        settings.normalDirection = normalDirection;
        settings.maxParticleSize = 100.0f;
        if (sheet > -10.0f)
        {
            arrays.AllocateSheet();
            arrays.sheet[0] = sheet;
        }
        ParticleQuadContext context;
        const Matrix4x4f view;
        BuildParticleQuadContext(context, view, Vector3f(), 10.0f, true, 0.3f, tiles, tiles, arrays.sheet != nullptr,
                                 mode, settings);
        std::vector<uint8_t> bytes(kParticleQuadSize);
        GenerateParticleQuads(bytes.data(), context, settings, p, arrays, 0, 1, view, view, mode);
        Quad q;
        for (int k = 0; k < 4; ++k)
        {
            const uint8_t* v = bytes.data() + k * kParticleQuadVertexSize;
            std::memcpy(&q.corner[k], v, 12);
            std::memcpy(&q.normal[k], v + 12, 12);
            std::memcpy(q.uv[k], v + 28, 8);
            std::memcpy(q.next[k], v + 36, 8);
            std::memcpy(&q.blend, v + 44, 4);
        }
        return q;
    }
};
} // namespace

TEST(ParticleGeometryTests, SquareModesAndTheirSizes)
{
    struct Case
    {
        int mode;
        float side;
    } cases[] = {{kParticleFacingQuad, 2.0f}, {kParticleHorizontalQuad, 2.0f / std::sqrt(2.0f)},
                 {kParticleUprightQuad, 2.0f / std::sqrt(2.0f)}};
    for (const Case& k : cases)
    {
        OneParticle one(Vector3f(1, 2, -5), 2.0f);
        const Quad q = one.Generate(k.mode);
        EXPECT_NEAR(Magnitude(q.corner[1] - q.corner[0]), k.side, 1e-5f) << k.mode;
        EXPECT_NEAR(Magnitude(q.corner[2] - q.corner[1]), k.side, 1e-5f) << k.mode;
        const Vector3f centre = (q.corner[0] + q.corner[2]) * 0.5f;
        EXPECT_NEAR(Magnitude(centre - Vector3f(1, 2, -5)), 0.0f, 1e-5f) << k.mode;
    }
    // An unrotated facing quad: top-left, top-right, bottom-right, bottom-left.
    OneParticle one(Vector3f(0, 0, -5), 2.0f);
    const Quad q = one.Generate(kParticleFacingQuad);
    EXPECT_NEAR(q.corner[0].x, -1.0f, 1e-6f);
    EXPECT_NEAR(q.corner[0].y, 1.0f, 1e-6f);
    EXPECT_NEAR(q.corner[2].x, 1.0f, 1e-6f);
    EXPECT_NEAR(q.corner[2].y, -1.0f, 1e-6f);
}

TEST(ParticleGeometryTests, NormalsBendWithTheNormalDirection)
{
    for (int mode : {kParticleFacingQuad, kParticleStretchedQuad, kParticleHorizontalQuad, kParticleUprightQuad})
    {
        OneParticle one(Vector3f(0, 0, -5), 1.0f, 0.3f);
        const Quad corner = one.Generate(mode, 0.0f);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(Magnitude(corner.normal[k]), 1.0f, 1e-5f) << mode;
        const Quad flat = one.Generate(mode, 1.0f);
        for (int k = 1; k < 4; ++k)
            EXPECT_NEAR(Magnitude(flat.normal[k] - flat.normal[0]), 0.0f, 1e-5f) << mode;
    }
}

TEST(ParticleGeometryTests, StretchedQuadOfAParticleAtRestHasNoLength)
{
    OneParticle one(Vector3f(0, 0, -5), 1.0f);
    const Quad q = one.Generate(kParticleStretchedQuad);
    EXPECT_NEAR(Magnitude(q.corner[1] - q.corner[0]), 0.0f, 1e-6f);
    one.p.velocity[0] = Vector3f(4, 0, 0);
    const Quad moving = one.Generate(kParticleStretchedQuad);
    // Length scale 2 × size 1, pointing back against the motion.
    EXPECT_NEAR(moving.corner[1].x - moving.corner[0].x, -2.0f, 1e-5f);
}

TEST(ParticleGeometryTests, SheetCornersOfFramesAndTheNextFrame)
{
    struct Case
    {
        float sheet;
        float u0, vTop, nextVBottom, blend;
    } cases[] = {
        {0.0f, 0.0f, 1.0f, 0.5f, 0.0f},   // frame 0, the top band
        {0.95f, 0.5f, 0.5f, -0.5f, 0.8f}, // last frame: the next one is a row below the sheet
        {-0.1f, 0.0f, 1.0f, 0.5f, -0.4f}, // negative: frame 0 with a negative blend
    };
    for (const Case& k : cases)
    {
        OneParticle one(Vector3f(0, 0, -5), 1.0f);
        const Quad q = one.Generate(kParticleFacingQuad, 1.0f, 2, k.sheet);
        EXPECT_NEAR(q.uv[0][0], k.u0, 1e-5f) << k.sheet;
        EXPECT_NEAR(q.uv[0][1], k.vTop, 1e-5f) << k.sheet;
        EXPECT_NEAR(q.blend, k.blend, 1e-5f) << k.sheet;
        if (k.sheet > 0.9f)
            EXPECT_NEAR(q.next[3][1], k.nextVBottom, 1e-5f);
    }
}

TEST(ParticleGeometryTests, SortingOrdersByAgeOrDepth)
{
    ParticleBuffer p;
    p.Resize(3);
    const float ages[3] = {0.5f, 2.0f, 1.0f};
    for (int i = 0; i < 3; ++i)
    {
        p.startLifetime[i] = 5.0f;
        p.lifetime[i] = 5.0f - ages[i];
        p.position[i] = Vector3f(0, 0, -ages[i]);
    }
    SortParticles(p, nullptr, 3, kParticleSortOldestOnTop, Matrix4x4f());
    EXPECT_FLOAT_EQ(p.lifetime[0], 4.5f) << "the youngest first, the oldest drawn last";
    EXPECT_FLOAT_EQ(p.lifetime[2], 3.0f);
    SortParticles(p, nullptr, 3, kParticleSortByDepth, Matrix4x4f());
    EXPECT_FLOAT_EQ(p.position[0].z, -2.0f) << "the farthest first";
}

TEST(ParticleGeometryTests, MeshInstanceVerticesAndMissingChannels)
{
    const float positions[2][3] = {{1, 0, 0}, {0, 1, 0}};
    const uint8_t colours[2][4] = {{255, 0, 128, 255}, {255, 255, 255, 255}};
    static const float zero[4] = {0, 0, 0, 0};
    ParticleMeshSource m;
    m.vertexCount = 2;
    m.position = reinterpret_cast<const uint8_t*>(positions);
    m.positionStride = 12;
    m.colour = colours[0];
    m.colourStride = 4;
    m.normal = m.tangent = m.texcoord0 = reinterpret_cast<const uint8_t*>(zero);
    Matrix4x4f instance, rotation;
    ComputeMeshInstanceMatrix(Vector3f(5, 0, 0), Vector3f(0, 0, 1), float(M_PI / 2), 2.0f, instance, rotation);
    const uint32_t format = SelectMeshInstanceFormat(0x20);
    ASSERT_EQ(format, 0x22u) << "a tangent brings the normal";
    std::vector<uint8_t> bytes(2 * MeshInstanceVertexSize(format));
    uint8_t* cursor = bytes.data();
    const uint32_t particleColour = 0xC8C8C8C8u; // 200 in every byte
    WriteMeshInstanceVertices(m, particleColour, instance, rotation, format, cursor);
    EXPECT_EQ(cursor, bytes.data() + bytes.size());
    float p[3];
    std::memcpy(p, bytes.data(), 12);
    EXPECT_NEAR(p[0], 5.0f, 1e-5f);
    EXPECT_NEAR(p[1], 2.0f, 1e-5f) << "turned about z and scaled by the size";
    const uint8_t* colour = bytes.data() + 24;
    EXPECT_EQ(colour[0], 200) << "mesh byte 255 keeps the particle byte";
    EXPECT_EQ(colour[1], 0) << "mesh byte 0 gives 0";
}

TEST(ParticleGeometryTests, MeshChunksNeverPassSixteenBitIndices)
{
    // Meshes of 1000 vertices and 30 indices: 65 fit (65000), the 66th starts a new chunk,
    // before 32000 indices would stop it.
    ParticleMeshSource sources[1];
    sources[0].vertexCount = 1000;
    sources[0].indexCount = 30;
    std::vector<int32_t> choice(200, 0);
    uint32_t vertices, indices;
    size_t end = PlanMeshInstanceChunk(choice.data(), 0, choice.size(), sources, vertices, indices);
    EXPECT_EQ(end, 65u);
    EXPECT_LE(vertices, 65536u);
    size_t chunks = 1, first = end;
    while (first < choice.size())
    {
        first = PlanMeshInstanceChunk(choice.data(), first, choice.size(), sources, vertices, indices);
        ++chunks;
        EXPECT_LE(vertices, 65536u);
    }
    EXPECT_EQ(chunks, 4u);
    // Small meshes stop at the index limit instead.
    sources[0].vertexCount = 4;
    sources[0].indexCount = 600;
    end = PlanMeshInstanceChunk(choice.data(), 0, choice.size(), sources, vertices, indices);
    EXPECT_EQ(indices, 32400u);
    EXPECT_EQ(end, 54u);
}

TEST(ParticleGeometryTests, MeshChoiceIsStablePerSeed)
{
    for (uint32_t seed : {0u, 12345u, 0xFFFFFFFFu})
    {
        const int j = ChooseParticleMesh(seed, 4);
        EXPECT_GE(j, 0);
        EXPECT_LT(j, 4);
        EXPECT_EQ(ChooseParticleMesh(seed, 4), j);
    }
    EXPECT_EQ(ChooseParticleMesh(99, 1), 0);
}
