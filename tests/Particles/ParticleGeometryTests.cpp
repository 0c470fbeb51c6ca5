// Particle geometry: the quad modes' corners, sizes and normals, the texture-sheet corners,
// sorting, mesh instances (choice, colours, missing channels) and their chunks, which never
// let a 16-bit index wrap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleRenderArrays.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

namespace
{
// One generated quad, read back from its vertex bytes: for each corner the position, normal, and
// texture coordinates in the current and the next frame. The frame blend is held once, as the four
// vertices share it.
struct Quad
{
    Vector3f corner[4];
    Vector3f normal[4];
    float uv[4][2];
    float next[4][2];
    float blend;
};

// The camera: orthographic or perspective with its near plane; the largest size as a share of a
// viewport 10 wide.
struct QuadCamera
{
    // By default the size limit is so generous that it does not touch the sizes used here; the
    // clamp test passes 0.05 instead.
    bool orthographic = true;
    float nearPlane = 0.3f;
    float maxParticleSize = 100.0f;
};

// A single particle with its render arrays, kept between Generate calls so that a test can change
// it and generate again. A sheet array allocated by one call stays for the later ones.
struct OneParticle
{
    ParticleBuffer p;
    ParticleRenderArrays arrays;
    OneParticle(const Vector3f& position, float size, float rotation = 0.0f)
    {
        p.Resize(1);
        p.position[0] = position;
        // At rest until a test says otherwise; the stretched mode takes its length from these
        // velocities.
        p.velocity[0] = p.animatedVelocity[0] = Vector3f::zero;
        p.rotation[0] = rotation;
        arrays.Allocate(1, false);
        arrays.size[0] = size;
        arrays.color[0] = ColorRGBA(1, 2, 3, 4);
    }

    // Runs the context builder and the generator for this particle with a default view, so corners
    // come back in the same space as the position. The sheet's default of −10 means no sheet,
    // which leaves small negative values such as −0.1 free to be tested as sheet positions.
    Quad Generate(int mode, float normalDirection = 1.0f, int tiles = 1, float sheet = -10.0f,
                  const QuadCamera& camera = QuadCamera())
    {
        ParticleQuadSettings settings;
        settings.normalDirection = normalDirection;
        settings.maxParticleSize = camera.maxParticleSize;
        if (sheet > -10.0f)
        {
            arrays.AllocateSheet();
            arrays.sheet[0] = sheet;
        }
        ParticleQuadContext context;
        const Matrix4x4f view;
        // The camera stands still and the viewport is 10 wide. The tile count is used for both
        // directions, so 2 makes a sheet of four frames.
        BuildParticleQuadContext(context, view, Vector3f(), 10.0f, camera.orthographic, camera.nearPlane,
                                 tiles, tiles, arrays.sheet != nullptr, mode, settings);
        std::vector<uint8_t> bytes(kParticleQuadSize);
        GenerateParticleQuads(bytes.data(), context, settings, p, arrays, 0, 1, view, view, mode);
        Quad q;
        for (int k = 0; k < 4; ++k)
        {
            // Reads the fields at their byte offsets: position at 0, normal at 12, texture
            // coordinates at 28, those of the next frame at 36 and the blend at 44. The colour at
            // 24 is not read back.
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
// The quad modes written the plain way, one corner at a time (a sine and cosine per particle,
// each corner direction rotated on its own, the sheet corners worked out per particle): the
// generators must write exactly these bytes.
void PutReferenceWords(uint8_t* out, const Vector3f& position, const Vector3f& normal, ColorRGBA color,
                       const float uv[2], const float next[2], float blend)
{
    // The last four bytes of a vertex are written as zero. Whole vertices are compared byte by
    // byte, so this tail counts too.
    const float zero = 0.0f;
    std::memcpy(out, &position, 12);
    std::memcpy(out + 12, &normal, 12);
    std::memcpy(out + 24, &color, 4);
    std::memcpy(out + 28, uv, 8);
    std::memcpy(out + 36, next, 8);
    std::memcpy(out + 44, &blend, 4);
    std::memcpy(out + 48, &zero, 4);
}

// Texture corners of frame i, in the order top-left, top-right, bottom-right, bottom-left. Rows
// count from the top while v grows upwards. In a 2 x 2 sheet frame 3 is column 1, row 1: u runs
// from 0.5 to 1 and v from 0 to 0.5. Frames past the sheet are not wrapped: frame 4 lands in row
// 2, with v from −0.5 to 0.
void ReferenceFrameCorners(uint32_t i, const ParticleQuadContext& c, float u[4], float v[4])
{
    // At least one column, so that the remainder and the division below are defined.
    const uint32_t tilesX = uint32_t(std::max(1, c.tilesX));
    const float col = float(i % tilesX), row = float(i / tilesX);
    const float u0 = col * c.invTilesX, u1 = u0 + c.invTilesX;
    // The order of these operations matters, as the results are compared bit for bit and a
    // rearranged sum could round differently.
    const float vB = (1.0f - c.invTilesY) - row * c.invTilesY, vT = vB + c.invTilesY;
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {vT, vT, vB, vB};
    std::copy(us, us + 4, u);
    std::copy(vs, vs + 4, v);
}

// Writes all particles in buffer order. Each mode only supplies four corners and four corner
// directions; texture coordinates, normals and the vertex layout are common to all modes.
void ReferenceQuads(uint8_t* out, const ParticleQuadContext& c, const ParticleQuadSettings& settings,
                    const ParticleBuffer& p, const ParticleRenderArrays& a, const Matrix4x4f& M,
                    const Matrix4x4f& Vinv, int mode)
{
    // The camera's axes in the space that the inverse view leads to; they carry the corner
    // directions out of camera space for the normals.
    const Vector3f ax = Vinv.GetAxisX(), ay = Vinv.GetAxisY(), az = Vinv.GetAxisZ();
    for (size_t i = 0; i < p.GetCount(); ++i)
    {
        const Vector3f P = M.MultiplyPoint3(p.position[i]);
        // Half the size after the on-screen limit, which is linear in the depth. With the limit of
        // 0.5 from the orthographic clamp case, a particle of size 2 gets h = 0.25.
        const float h = std::min(a.size[i], c.sizeSlope * P.z + c.sizeOffset) * 0.5f;
        Vector3f corners[4], directions[4];
        if (mode == kParticleFacingQuad)
        {
            const float S = std::sin(p.rotation[i]), C = std::cos(p.rotation[i]);
            // The directions have length √2, so the corners lie h · √2 from the centre and the
            // side is the full size 2h. Unrotated, d0 is (−1, 1), the top-left corner, and d1 is
            // (1, 1).
            const Vector3f d0(S - C, S + C, 0), d1(S + C, C - S, 0);
            const Vector3f cs[4] = {P + d0 * h, P + d1 * h, P - d0 * h, P - d1 * h};
            const Vector3f ds[4] = {d0, d1, -d0, -d1};
            std::copy(cs, cs + 4, corners);
            std::copy(ds, ds + 4, directions);
        }
        else if (mode == kParticleStretchedQuad)
        {
            // Motion in camera space, reduced by a share of the camera's own, so a particle
            // standing still can be stretched by a moving camera.
            const Vector3f v = M.MultiplyVector3(p.velocity[i] + p.animatedVelocity[i]) -
                               c.cameraVelocity * settings.cameraVelocityScale;
            const float speed2 = SqrMagnitude(v);
            // For a particle at rest the tail T stays on the centre and the side is plain x, so
            // the quad keeps its width but has no length.
            Vector3f T = P;
            float sa = 1.0f, sb = 0.0f;
            // Compares the squared speed, and keeps the division by the speed below away from
            // zero.
            if (speed2 > 1e-5f)
            {
                // The length scale's part divides by the speed, so its length is the scale times
                // the size however fast the particle is; the velocity scale's part grows with the
                // speed. For v = (4, 0, 0), size 1 and length scale 2 the former is 4 · 2 / 4 = 2,
                // back along the motion.
                T = P - v * (settings.velocityScale + settings.lengthScale * a.size[i] / std::sqrt(speed2));
                // These are the x and y of T × P, which is normal to the plane through the eye,
                // the head and the tail. Widening the quad along it turns its broad side to the
                // camera.
                sa = P.z * T.y - P.y * T.z;
                sb = P.x * T.z - P.z * T.x;
                const float length = std::sqrt(sa * sa + sb * sb);
                // The length is zero when head and tail lie on one line through the eye. The side
                // then becomes zero and the quad collapses, instead of filling with NaN.
                sa = length > 0.0f ? sa / length : 0.0f;
                sb = length > 0.0f ? sb / length : 0.0f;
            }
            const Vector3f side(sa, sb, 0);
            const Vector3f cs[4] = {P + side * h, T + side * h, T - side * h, P - side * h};
            const Vector3f ds[4] = {side, side, -side, -side};
            std::copy(cs, cs + 4, corners);
            std::copy(ds, ds + 4, directions);
        }
        else
        {
            // The extra eighth of a turn points the directions at the corners. They are as long as
            // the context's axes, so with unit axes the corners lie h from the centre and the side
            // is size / √2, not the full size as in the facing mode.
            const float theta = p.rotation[i] + 0.7853982f;
            const float S = std::sin(theta), C = std::cos(theta);
            const Vector3f A = c.right * C + c.up * S, B = c.up * C - c.right * S;
            const Vector3f cs[4] = {P + A * h, P + B * h, P - A * h, P - B * h};
            const Vector3f ds[4] = {A, B, -A, -B};
            std::copy(cs, cs + 4, corners);
            std::copy(ds, ds + 4, directions);
        }
        // Without a sheet both frames show the whole texture and the blend stays 0.
        float u[4] = {0, 1, 1, 0}, v[4] = {1, 1, 0, 0}, nu[4] = {0, 1, 1, 0}, nv[4] = {1, 1, 0, 0};
        float blend = 0.0f;
        if (c.hasSheet && a.sheet)
        {
            const float x = a.sheet[i] * c.frameCount;
            // Keeps the conversion defined for any x: negative values and NaN give frame 0, and
            // large ones stop at 4294967040, the largest float below 2^32.
            const uint32_t frame = x > 0.0f ? (x < 4294967040.0f ? uint32_t(x) : 4294967040u) : 0u;
            // Not clamped, so it turns negative along with the sheet value: −0.1 in four frames
            // gives x = −0.4, frame 0 and a blend of −0.4.
            blend = x - float(frame);
            ReferenceFrameCorners(frame, c, u, v);
            // The next frame is not wrapped back to the first, so after the last one it lies
            // outside the sheet.
            ReferenceFrameCorners(frame + 1, c, nu, nv);
        }
        for (int k = 0; k < 4; ++k)
        {
            const Vector3f& d = directions[k];
            // The normal is a shared base plus a share of the corner's direction. d is √2 long in
            // the facing mode and 1 or less in the stretched one, so bendScale has to suit the
            // mode for the normals to come out at unit length.
            const Vector3f n = c.bendBase + (ax * d.x + ay * d.y + az * d.z) * c.bendScale;
            const float uv[2] = {u[k], v[k]}, next[2] = {nu[k], nv[k]};
            PutReferenceWords(out, corners[k], n, a.color[i], uv, next, blend);
            out += kParticleQuadVertexSize;
        }
    }
}
} // namespace

TEST(ParticleGeometryTests, SquareModesAndTheirSizes)
{
    // The size is 2 throughout. Facing quads have it as their side, while the horizontal and
    // upright ones have it as their diagonal, which makes their side 2 / √2 = 1.414.
    struct Case
    {
        int mode;
        float side;
    } cases[] = {{kParticleFacingQuad, 2.0f},
                 {kParticleHorizontalQuad, 2.0f / std::sqrt(2.0f)},
                 {kParticleUprightQuad, 2.0f / std::sqrt(2.0f)}};
    for (const Case& k : cases)
    {
        OneParticle one(Vector3f(1, 2, -5), 2.0f);
        const Quad q = one.Generate(k.mode);
        EXPECT_NEAR(Magnitude(q.corner[1] - q.corner[0]), k.side, 1e-5f) << k.mode;
        EXPECT_NEAR(Magnitude(q.corner[2] - q.corner[1]), k.side, 1e-5f) << k.mode;
        // The midpoint of a diagonal, which must be the particle's position.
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

// The on-screen size limit: a fixed size for an orthographic camera, growing with the distance
// for a perspective one; a perspective camera whose near plane is 0 limits nothing.
TEST(ParticleGeometryTests, TheSizeClampFollowsTheCamera)
{
    struct Case
    {
        bool orthographic;
        float nearPlane, depth, side;
    } cases[] = {
        {true, 0.3f, -5.0f, 0.5f},  // 10 x 0.05 at any depth
        {false, 0.3f, -0.3f, 0.5f}, // the viewport's share at the near plane
        {false, 0.3f, -0.6f, 1.0f}, // twice as far, twice the size
        {false, 0.3f, -6.0f, 2.0f}, // far enough for the particle's own size
        {false, 0.0f, -5.0f, 2.0f}, // no limit
        {false, 0.0f, -0.001f, 2.0f},
    };
    for (const Case& k : cases)
    {
        OneParticle one(Vector3f(0, 0, k.depth), 2.0f);
        // The sheet value of −10 is the default that means none; it is spelled out only to reach
        // the camera argument. The particle's size is 2, so any smaller side comes from the limit.
        const Quad q =
            one.Generate(kParticleFacingQuad, 1.0f, 1, -10.0f, {k.orthographic, k.nearPlane, 0.05f});
        EXPECT_NEAR(Magnitude(q.corner[1] - q.corner[0]), k.side, 1e-5f)
            << k.orthographic << " near " << k.nearPlane << " depth " << k.depth;
    }
}

TEST(ParticleGeometryTests, NormalsBendWithTheNormalDirection)
{
    for (int mode :
         {kParticleFacingQuad, kParticleStretchedQuad, kParticleHorizontalQuad, kParticleUprightQuad})
    {
        OneParticle one(Vector3f(0, 0, -5), 1.0f, 0.3f);
        // With a direction of 0 the normals are bent fully towards the corners and must still have
        // unit length, in each mode.
        const Quad corner = one.Generate(mode, 0.0f);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(Magnitude(corner.normal[k]), 1.0f, 1e-5f) << mode;
        // With a direction of 1 the corners play no part, so all four normals agree.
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
    // Only the particle changes; Generate builds its context and settings anew, so the default
    // length scale applies here too.
    one.p.velocity[0] = Vector3f(4, 0, 0);
    const Quad moving = one.Generate(kParticleStretchedQuad);
    // Length scale 2 × size 1, pointing back against the motion.
    EXPECT_NEAR(moving.corner[1].x - moving.corner[0].x, -2.0f, 1e-5f);
}

TEST(ParticleGeometryTests, SheetCornersOfFramesAndTheNextFrame)
{
    // The sheet has 2 x 2 frames, so the value times 4 is the frame position: 0.95 gives 3.8,
    // which is frame 3 with a blend of 0.8. Frame 4 would then be row 2, whose lower edge is at
    // 0.5 − 2 · 0.5 = −0.5.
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
        // Corner 3 is the bottom-left one. The next frame is checked just for the last frame,
        // where it leaves the sheet.
        if (k.sheet > 0.9f)
            EXPECT_NEAR(q.next[3][1], k.nextVBottom, 1e-5f);
    }
}

TEST(ParticleGeometryTests, SortingOrdersByAgeOrDepth)
{
    ParticleBuffer p;
    p.Resize(3);
    // Neither rising nor falling, so both sorts have to move something.
    const float ages[3] = {0.5f, 2.0f, 1.0f};
    for (int i = 0; i < 3; ++i)
    {
        p.startLifetime[i] = 5.0f;
        // The lifetime is what remains, so the age is the start lifetime less this: 5 − 4.5 = 0.5
        // for the youngest.
        p.lifetime[i] = 5.0f - ages[i];
        // Depth follows age, so the same three particles serve for both orders.
        p.position[i] = Vector3f(0, 0, -ages[i]);
    }
    SortParticles(p, nullptr, 3, kParticleSortOldestOnTop, Matrix4x4f());
    EXPECT_FLOAT_EQ(p.lifetime[0], 4.5f) << "the youngest first, the oldest drawn last";
    EXPECT_FLOAT_EQ(p.lifetime[2], 3.0f);
    SortParticles(p, nullptr, 3, kParticleSortByDepth, Matrix4x4f());
    // The camera looks along −z, so the smallest z is the farthest.
    EXPECT_FLOAT_EQ(p.position[0].z, -2.0f) << "the farthest first";
    // Keys on the stack up to 248 particles, in temporary memory beyond.
    for (size_t n : {248u, 249u, 600u})
    {
        ParticleBuffer many;
        many.Resize(n);
        // Stored in exactly the reverse of the wanted order and without equal depths, so just one
        // result is right: z = 1, 2, ... n.
        for (size_t i = 0; i < n; ++i)
            many.position[i] = Vector3f(0, 0, float(n - i));
        SortParticles(many, nullptr, n, kParticleSortByDepth, Matrix4x4f());
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(many.position[i].z, float(i + 1)) << n;
    }
}

TEST(ParticleGeometryTests, MeshInstanceVerticesAndMissingChannels)
{
    const float positions[2][3] = {{1, 0, 0}, {0, 1, 0}};
    const uint8_t colours[2][4] = {{255, 0, 128, 255}, {255, 255, 255, 255}};
    // One block of zeros stands in for all the channels the mesh lacks, so the writers can read
    // through the pointers without testing for null.
    static const float zero[4] = {0, 0, 0, 0};
    ParticleMeshSource m;
    m.vertexCount = 2;
    m.position = reinterpret_cast<const uint8_t*>(positions);
    m.positionStride = 12;
    m.colour = colours[0];
    m.colourStride = 4;
    m.normal = m.tangent = m.texcoord0 = reinterpret_cast<const uint8_t*>(zero);
    // Places an instance at (5, 0, 0), turned a quarter about z, with size 2. The vertex (1, 0, 0)
    // turns to (0, 1, 0), doubles to (0, 2, 0) and moves to (5, 2, 0); the vertex (0, 1, 0) ends
    // at (3, 0, 0).
    Matrix4x4f instance, rotation;
    ComputeMeshInstanceMatrix(Vector3f(5, 0, 0), Vector3f(0, 0, 1), float(M_PI / 2), 2.0f, instance,
                              rotation);
    EXPECT_EQ(SelectMeshInstanceFormat(0x20), 0x22u) << "a tangent brings the normal";
    EXPECT_EQ(SelectMeshInstanceFormat(0x2), 0x2u);
    // Channel bits other than 0x2 and 0x20 do not affect the format.
    EXPECT_EQ(SelectMeshInstanceFormat(0x1D), 0x0u);
    using Writer =
        void (*)(const ParticleMeshSource&, uint32_t, const Matrix4x4f&, const Matrix4x4f&, uint8_t*&);
    // One writer per format: its vertex size and where its colour sits.
    const struct
    {
        // Format 0 has the position (12 bytes), colour (4) and texture coordinates (8), 24 in all.
        // A normal adds 12 bytes before the colour, moving it to 24, and a tangent adds 16 bytes
        // at the end.
        uint32_t format;
        Writer write;
        int size, colourAt;
    } kWriters[] = {
        {0x0u, &WriteMeshInstanceVertices<0x0u>, 24, 12},
        {0x2u, &WriteMeshInstanceVertices<0x2u>, 36, 24},
        {0x22u, &WriteMeshInstanceVertices<0x22u>, 52, 24},
    };
    for (const auto& w : kWriters)
    {
        SCOPED_TRACE(testing::Message() << "format " << w.format);
        ASSERT_EQ(MeshInstanceVertexSize(w.format), w.size);
        // One byte more than needed, with a known value, to show that the writer stops after its
        // second vertex.
        std::vector<uint8_t> bytes(2 * w.size + 1, 0xCD);
        uint8_t* cursor = bytes.data();
        const uint32_t particleColour = 0xC8C8C8C8u; // 200 in every byte
        w.write(m, particleColour, instance, rotation, cursor);
        // The cursor is passed by reference and left behind the last vertex, so the next instance
        // can be written straight after this one.
        EXPECT_EQ(cursor, bytes.data() + 2 * w.size);
        EXPECT_EQ(bytes.back(), 0xCD);
        float p[3];
        std::memcpy(p, bytes.data(), 12);
        EXPECT_NEAR(p[0], 5.0f, 1e-5f);
        EXPECT_NEAR(p[1], 2.0f, 1e-5f) << "turned about z and scaled by the size";
        const uint8_t* colour = bytes.data() + w.colourAt;
        // The product has to be exact at both ends: 200 stays 200 under a mesh byte of 255, where
        // a plain division by 256 would give 199.
        EXPECT_EQ(colour[0], 200) << "mesh byte 255 keeps the particle byte";
        EXPECT_EQ(colour[1], 0) << "mesh byte 0 gives 0";
        float uv[2];
        // The texture coordinates follow the four colour bytes in every format.
        std::memcpy(uv, colour + 4, 8);
        EXPECT_EQ(uv[0], 0.0f) << "a mesh without texture coordinates gives (0, 0)";
        std::memcpy(p, bytes.data() + w.size, 12);
        EXPECT_NEAR(p[0], 3.0f, 1e-5f) << "the second vertex";
    }
}

TEST(ParticleGeometryTests, MeshChunksNeverPassSixteenBitIndices)
{
    // Meshes of 1000 vertices and 30 indices: 65 fit (65000), the 66th starts a new chunk,
    // before 32000 indices would stop it.
    ParticleMeshSource sources[1];
    sources[0].vertexCount = 1000;
    sources[0].indexCount = 30;
    // Two hundred instances, all of mesh 0.
    std::vector<int32_t> choice(200, 0);
    uint32_t vertices, indices;
    // Returns the first instance that no longer fits and gives the chunk's totals. 65 instances
    // make 65000 vertices and only 1950 indices; a 66th would make 66000 vertices, more than
    // 16-bit indices can address.
    size_t end = PlanMeshInstanceChunk(choice.data(), 0, choice.size(), sources, vertices, indices);
    EXPECT_EQ(end, 65u);
    EXPECT_LE(vertices, 65536u);
    size_t chunks = 1, first = end;
    while (first < choice.size())
    {
        // Each chunk starts where the one before ended: 65, 65, 65 and the remaining 5 make four.
        // Every call has to take at least one instance, or this loop would not end.
        first = PlanMeshInstanceChunk(choice.data(), first, choice.size(), sources, vertices, indices);
        ++chunks;
        EXPECT_LE(vertices, 65536u);
    }
    EXPECT_EQ(chunks, 4u);
    // Small meshes stop at the index limit instead.
    sources[0].vertexCount = 4;
    sources[0].indexCount = 600;
    // The index limit is checked before an instance is added, so the last one may go past it: 53
    // instances give 31800 indices, still under 32000, and the 54th brings 32400. The vertices,
    // 216, are far from their limit.
    end = PlanMeshInstanceChunk(choice.data(), 0, choice.size(), sources, vertices, indices);
    EXPECT_EQ(indices, 32400u);
    EXPECT_EQ(end, 54u);
}

TEST(ParticleGeometryTests, MeshChoiceIsStablePerSeed)
{
    // Both ends of the seed range are included, as the index must stay below the mesh count there
    // too.
    for (uint32_t seed : {0u, 12345u, 0xFFFFFFFFu})
    {
        const int j = ChooseParticleMesh(seed, 4);
        EXPECT_GE(j, 0);
        EXPECT_LT(j, 4);
        EXPECT_EQ(ChooseParticleMesh(seed, 4), j);
    }
    // With one mesh every seed must lead to index 0.
    EXPECT_EQ(ChooseParticleMesh(99, 1), 0);
}

// Many particles in every quad mode, with and without a sheet, under a turned and moved view:
// rotations shared by neighbours, both signed zeros and distinct ones, particles at rest and
// moving. The generators' bytes are the plain formulas' bytes.
TEST(ParticleGeometryTests, QuadsAreThePlainFormulasBitForBit)
{
    constexpr size_t n = 48;
    ParticleBuffer p;
    p.Resize(n);
    ParticleRenderArrays arrays;
    arrays.Allocate(n, true);
    // Equal neighbours let a generator reuse a sine and cosine. The two zeros compare equal
    // although their sines differ in sign, and 1e-30 is almost, but not quite, zero, so reuse must
    // not change a bit. The list repeats every ten particles.
    const float rotations[] = {1.0f, 1.0f, 0.0f, -0.0f, -0.0f, 0.0f, 2.5f, -1.25f, 2.5f, 1e-30f};
    for (size_t i = 0; i < n; ++i)
    {
        const float f = float(i);
        p.position[i] = Vector3f(0.37f * f - 5.0f, std::sin(f) * 3.0f, 2.0f + 0.11f * f);
        // Every fifth particle has no velocity of its own. The animated velocity on every third
        // one has to be added on top, as the reference does.
        p.velocity[i] = i % 5 == 0 ? Vector3f::zero : Vector3f(std::cos(f), 0.5f * f, -0.25f * f);
        p.animatedVelocity[i] = Vector3f(0.0f, i % 3 == 0 ? 0.75f : 0.0f, 0.0f);
        p.rotation[i] = rotations[i % (sizeof(rotations) / sizeof(rotations[0]))];
        arrays.size[i] = 0.05f + 0.13f * float(i % 9);
        arrays.color[i] = ColorRGBA(uint8_t(i), uint8_t(3 * i), uint8_t(255 - i), uint8_t(7 * i));
        // Runs from −0.5 to about 2.8, so there are particles before the first frame, within the
        // sheet and beyond its last frame.
        arrays.sheet[i] = -0.5f + 0.07f * f;
    }
    Matrix4x4f view;
    view.SetTR(Vector3f(1.5f, -2.0f, 7.0f), Quaternionf(0.2f, -0.3f, 0.1f, 0.927f));
    Matrix4x4f inverse;
    view.InvertAffine(inverse);
    ParticleQuadSettings settings;
    settings.normalDirection = 0.6f;
    // Together with the moving camera below, this stretches even the particles that have no
    // velocity.
    settings.cameraVelocityScale = 0.3f;
    settings.velocityScale = 0.2f;
    for (int mode :
         {kParticleFacingQuad, kParticleStretchedQuad, kParticleHorizontalQuad, kParticleUprightQuad})
        for (bool sheet : {false, true})
        {
            SCOPED_TRACE(testing::Message()
                         << "mode " << mode << (sheet ? " with" : " without") << " a sheet");
            ParticleQuadContext context;
            // The sheet array is allocated in both rounds, so without a sheet it is the context's
            // flag alone that must keep the generators from using it.
            BuildParticleQuadContext(context, view, Vector3f(0.5f, 0, 1), 10.0f, false, 0.3f, 4, 2, sheet,
                                     mode, settings);
            // The two buffers start with different contents, zero and 0xCD, so a byte that the
            // generator leaves unwritten shows up as a difference.
            std::vector<uint8_t> expected(n * kParticleQuadSize), actual(n * kParticleQuadSize, 0xCD);
            ReferenceQuads(expected.data(), context, settings, p, arrays, view, inverse, mode);
            GenerateParticleQuads(actual.data(), context, settings, p, arrays, 0, n, view, inverse, mode);
            const auto differ = std::mismatch(expected.begin(), expected.end(), actual.begin());
            EXPECT_TRUE(differ.first == expected.end())
                << "first difference at byte " << (differ.first - expected.begin());
            // The mode's own generator writes particles [first, first + count) from the start
            // of its destination, and nothing past their quads.
            using Generator = void (*)(uint8_t*, const ParticleQuadContext&, const ParticleQuadSettings&,
                                       const ParticleBuffer&, const ParticleRenderArrays&, size_t, size_t,
                                       const Matrix4x4f&, const Matrix4x4f&);
            // The horizontal and upright modes share one generator; they differ in the axes held
            // by the context.
            const Generator generator = mode == kParticleFacingQuad      ? &GenerateFacingQuads
                                        : mode == kParticleStretchedQuad ? &GenerateStretchedQuads
                                                                         : &GenerateOrientedQuads;
            // Starts away from 0, so that reading and writing positions differ: particle 5 has to
            // land in the first quad of the destination.
            constexpr size_t first = 5, count = 11;
            // Room for one quad more than is asked for, filled with 0xCD to reveal any write past
            // the end.
            std::vector<uint8_t> part((count + 1) * kParticleQuadSize, 0xCD);
            generator(part.data(), context, settings, p, arrays, first, count, view, inverse);
            EXPECT_TRUE(std::equal(part.begin(), part.begin() + count * kParticleQuadSize,
                                   expected.begin() + first * kParticleQuadSize));
            EXPECT_TRUE(std::all_of(part.begin() + count * kParticleQuadSize, part.end(),
                                    [](uint8_t b) { return b == 0xCD; }));
        }
    // Any mode but the four quad modes writes nothing.
    std::vector<uint8_t> untouched(kParticleQuadSize, 0xCD);
    ParticleQuadContext context;
    BuildParticleQuadContext(context, view, Vector3f(), 10.0f, false, 0.3f, 1, 1, false,
                             kParticleMeshInstance, settings);
    // One particle is asked for, so an empty result is due to the mode and not to the count.
    GenerateParticleQuads(untouched.data(), context, settings, p, arrays, 0, 1, view, inverse,
                          kParticleMeshInstance);
    EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](uint8_t b) { return b == 0xCD; }));
}
