#include "Runtime/Particles/ParticleGeometry.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cmath>
#include <limits>
#include <cstring>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleRenderArrays.h"
#include "Runtime/Particles/ParticleSystemModules.h"

namespace
{
constexpr uint32_t kMeshChoiceOffset = 0xBC524E5Fu;
constexpr uint32_t kMaxChunkVertices = 65536;
constexpr uint32_t kMaxChunkIndices = 32000;

Vector3f Rotate(const Matrix4x4f& m, const Vector3f& v)
{
    return m.MultiplyVector3(v);
}

Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f::zero;
}

struct SheetCorners
{
    float u[4], v[4];
    float nu[4], nv[4];
    float blend;
};

void FrameCorners(uint32_t i, const ParticleQuadContext& c, float u[4], float v[4])
{
    const uint32_t tilesX = uint32_t(std::max(1, c.tilesX));
    const float col = float(i % tilesX), row = float(i / tilesX);
    const float u0 = col * c.invTilesX, u1 = u0 + c.invTilesX;
    const float vB = (1.0f - c.invTilesY) - row * c.invTilesY, vT = vB + c.invTilesY;
    u[0] = u0, v[0] = vT;
    u[1] = u1, v[1] = vT;
    u[2] = u1, v[2] = vB;
    u[3] = u0, v[3] = vB;
}

void ComputeSheet(const ParticleQuadContext& c, const ParticleRenderArrays& arrays, size_t i,
                  SheetCorners& out)
{
    const float x = arrays.sheet[i] * c.frameCount;
    // A negative position gives frame 0 (and a negative blend); a huge one saturates.
    const uint32_t frame = x > 0.0f ? (x < 4294967040.0f ? uint32_t(x) : 4294967040u) : 0u;
    out.blend = x - float(frame);
    FrameCorners(frame, c, out.u, out.v);
    FrameCorners(frame + 1, c, out.nu, out.nv);
}

struct QuadVertex
{
    float position[3];
    float normal[3];
    ColorRGBA color;
    float uv[2];
    float next[2];
    float blend;
    float zero;
};
static_assert(sizeof(QuadVertex) == kParticleQuadVertexSize, "the quad vertex layout");

// Four floats that the compiler keeps in one vector register: each operation works lane by lane,
// and the sums below are in the order of the matrix's and the vectors' own scalar ones, so the
// results are the same to the bit.
typedef float Float4 __attribute__((vector_size(16)));

inline Float4 Load3(const Vector3f& v)
{
    return Float4{v.x, v.y, v.z, 0.0f};
}

// The particles' matrix, read once per call and applied inline (the matrix's own products are
// calls of their own): m[0] * x + m[4] * y + m[8] * z + m[12] in each lane.
struct PointTransform
{
    Float4 x, y, z, t;
    explicit PointTransform(const Matrix4x4f& matrix)
    {
        const float* m = matrix.GetPtr();
        x = Float4{m[0], m[1], m[2], 0.0f};
        y = Float4{m[4], m[5], m[6], 0.0f};
        z = Float4{m[8], m[9], m[10], 0.0f};
        t = Float4{m[12], m[13], m[14], 0.0f};
    }
    Float4 Point(const Vector3f& p) const { return x * p.x + y * p.y + z * p.z + t; }
    Vector3f Vector(const Vector3f& v) const
    {
        const Float4 r = x * v.x + y * v.y + z * v.z;
        return Vector3f(r[0], r[1], r[2]);
    }
};

// The rotation of the inverse view as three columns, taken once per call.
struct InverseAxes
{
    Float4 x, y, z;
    explicit InverseAxes(const Matrix4x4f& m)
        : x(Load3(m.GetAxisX())), y(Load3(m.GetAxisY())), z(Load3(m.GetAxisZ()))
    {
    }
    Float4 Rotate(Float4 v) const { return x * v[0] + y * v[1] + z * v[2]; }
};

inline void Store4(uint8_t* out, Float4 words)
{
    std::memcpy(out, &words, sizeof(words));
}

// The sheet's words of each corner around the colour: (colour, u, v, next u) and (next v, blend,
// 0, 0); the colour's lane is filled per particle.
struct SheetWords
{
    Float4 t[4], w[4];
    explicit SheetWords(const SheetCorners& s) { Set(s); }
    void Set(const SheetCorners& s)
    {
        for (int k = 0; k < 4; ++k)
        {
            t[k] = Float4{0.0f, s.u[k], s.v[k], s.nu[k]};
            w[k] = Float4{s.nv[k], s.blend, 0.0f, 0.0f};
        }
    }
};

// Writes one quad from its corners; the corner directions are a, b, -a, -b. A negated direction
// gives exactly the negated normal offset, so two rotations serve the four corners. The quad's
// four vertices of thirteen words each are stored straight into the destination as thirteen
// pieces of four words, each put together from the vectors at hand: a quad assembled in a local
// and copied over afterwards is read back in wider pieces than it was written in, and those reads
// stall; a vertex stored by itself leaves pieces that straddle the vertices and the cache lines.
inline uint8_t* WriteQuad(uint8_t* out, const ParticleQuadContext& c, const InverseAxes& inverse,
                          const Float4 corners[4], Float4 a, Float4 b, ColorRGBA color, const SheetWords& s)
{
    static_assert(sizeof(QuadVertex) * 4 == 13 * sizeof(Float4), "a quad is thirteen pieces of four words");
    const Float4 base = Load3(c.bendBase);
    const Float4 ra = inverse.Rotate(a) * c.bendScale, rb = inverse.Rotate(b) * c.bendScale;
    const Float4 n0 = base + ra, n1 = base + rb, n2 = base - ra, n3 = base - rb;
    const Float4 &p0 = corners[0], &p1 = corners[1], &p2 = corners[2], &p3 = corners[3];
    const Float4 rgba = Float4{std::bit_cast<float>(color), 0.0f, 0.0f, 0.0f};
    const Float4 t0 = __builtin_shufflevector(rgba, s.t[0], 0, 5, 6, 7);
    const Float4 t1 = __builtin_shufflevector(rgba, s.t[1], 0, 5, 6, 7);
    const Float4 t2 = __builtin_shufflevector(rgba, s.t[2], 0, 5, 6, 7);
    const Float4 t3 = __builtin_shufflevector(rgba, s.t[3], 0, 5, 6, 7);
    Store4(out + 0, __builtin_shufflevector(p0, n0, 0, 1, 2, 4));
    Store4(out + 16, __builtin_shufflevector(n0, t0, 1, 2, 4, 5));
    Store4(out + 32, __builtin_shufflevector(t0, s.w[0], 2, 3, 4, 5));
    Store4(out + 48, __builtin_shufflevector(s.w[0], p1, 2, 4, 5, 6));
    Store4(out + 64, __builtin_shufflevector(n1, t1, 0, 1, 2, 4));
    Store4(out + 80, __builtin_shufflevector(t1, s.w[1], 1, 2, 3, 4));
    Store4(out + 96, __builtin_shufflevector(s.w[1], p2, 1, 2, 4, 5));
    Store4(out + 112, __builtin_shufflevector(p2, n2, 2, 4, 5, 6));
    Store4(out + 128, t2);
    Store4(out + 144, __builtin_shufflevector(s.w[2], p3, 0, 1, 2, 4));
    Store4(out + 160, __builtin_shufflevector(p3, n3, 1, 2, 4, 5));
    Store4(out + 176, __builtin_shufflevector(n3, t3, 2, 4, 5, 6));
    Store4(out + 192, __builtin_shufflevector(t3, s.w[3], 3, 4, 5, 6));
    return out + sizeof(QuadVertex) * 4;
}

// The sine and cosine of particles' rotations, remembering the last angle by its bits: particles
// of one system mostly share their rotation (a constant start rotation and no rotation module),
// and the same bits give the same results without the library call.
class SinCosOfAngle
{
  public:
    void Get(float angle, float& s, float& c)
    {
        const uint32_t bits = std::bit_cast<uint32_t>(angle);
        if (bits != m_Bits)
        {
            m_Bits = bits;
            m_Sin = std::sin(angle);
            m_Cos = std::cos(angle);
        }
        s = m_Sin;
        c = m_Cos;
    }

  private:
    // sin(+0) and cos(+0) are exactly 0 and 1.
    uint32_t m_Bits = 0;
    float m_Sin = 0.0f, m_Cos = 1.0f;
};

float ClampedSize(const ParticleQuadContext& c, float size, float depth)
{
    return std::min(size, c.sizeSlope * depth + c.sizeOffset);
}

// The sheet's words of each particle's quad: from its sheet position when the sheet is animated,
// else the whole texture's, the same for every quad and so set once.
class SheetSource
{
  public:
    SheetSource(const ParticleQuadContext& c, const ParticleRenderArrays& a)
        : m_Context(c), m_Arrays(a), m_Animated(c.hasSheet && a.sheet), m_Words(WholeTexture())
    {
    }
    const SheetWords& Get(size_t i)
    {
        if (m_Animated)
        {
            SheetCorners corners;
            ComputeSheet(m_Context, m_Arrays, i, corners);
            m_Words.Set(corners);
        }
        return m_Words;
    }

  private:
    static SheetCorners WholeTexture()
    {
        static const float kU[4] = {0, 1, 1, 0}, kV[4] = {1, 1, 0, 0};
        SheetCorners corners;
        for (int k = 0; k < 4; ++k)
        {
            corners.u[k] = corners.nu[k] = kU[k];
            corners.v[k] = corners.nv[k] = kV[k];
        }
        corners.blend = 0.0f;
        return corners;
    }

    const ParticleQuadContext& m_Context;
    const ParticleRenderArrays& m_Arrays;
    const bool m_Animated;
    SheetWords m_Words;
};

void GenerateFacing(uint8_t* out, const ParticleQuadContext& c, const ParticleBuffer& p,
                    const ParticleRenderArrays& a, size_t first, size_t end, const PointTransform& M,
                    const InverseAxes& Vinv)
{
    SheetSource sheet(c, a);
    SinCosOfAngle sinCos;
    // The arrays in locals: the vertex stores may alias anything, and their pointers would be
    // read again for every particle.
    const Vector3f* position = p.position.data();
    const float* rotation = p.rotation.data();
    const float* size = a.size;
    const ColorRGBA* color = a.color;
    // The corner directions of the last angle, by its bits, as the sine and cosine are.
    uint32_t bits = 0;
    Float4 d0 = {-1.0f, 1.0f, 0.0f, 0.0f}, d1 = {1.0f, 1.0f, 0.0f, 0.0f};
    for (size_t i = first; i < end; ++i)
    {
        const Float4 P = M.Point(position[i]);
        const float h = ClampedSize(c, size[i], P[2]) * 0.5f;
        const float angle = rotation[i];
        if (std::bit_cast<uint32_t>(angle) != bits)
        {
            bits = std::bit_cast<uint32_t>(angle);
            float S, C;
            sinCos.Get(angle, S, C);
            d0 = Float4{S - C, S + C, 0.0f, 0.0f};
            d1 = Float4{S + C, C - S, 0.0f, 0.0f};
        }
        const Float4 corners[4] = {P + d0 * h, P + d1 * h, P - d0 * h, P - d1 * h};
        out = WriteQuad(out, c, Vinv, corners, d0, d1, color[i], sheet.Get(i));
    }
}

void GenerateStretched(uint8_t* out, const ParticleQuadContext& c, const ParticleQuadSettings& settings,
                       const ParticleBuffer& p, const ParticleRenderArrays& a, size_t first, size_t end,
                       const PointTransform& M, const InverseAxes& Vinv)
{
    SheetSource sheet(c, a);
    for (size_t i = first; i < end; ++i)
    {
        const Float4 P4 = M.Point(p.position[i]);
        const Vector3f P(P4[0], P4[1], P4[2]);
        const float size = a.size[i];
        const float h = ClampedSize(c, size, P.z) * 0.5f;
        const Vector3f v =
            M.Vector(p.velocity[i] + p.animatedVelocity[i]) - c.cameraVelocity * settings.cameraVelocityScale;
        const float speed2 = SqrMagnitude(v);
        Vector3f T = P;
        float sa = 1.0f, sb = 0.0f;
        if (speed2 > 1e-5f)
        {
            const float f = settings.velocityScale + settings.lengthScale * size / std::sqrt(speed2);
            T = P - v * f;
            sa = P.z * T.y - P.y * T.z;
            sb = P.x * T.z - P.z * T.x;
            const float length = std::sqrt(sa * sa + sb * sb);
            if (length > 0.0f)
            {
                sa /= length;
                sb /= length;
            }
            else
                sa = sb = 0.0f;
        }
        const Vector3f side(sa, sb, 0);
        const Float4 corners[4] = {Load3(P + side * h), Load3(T + side * h), Load3(T - side * h),
                                   Load3(P - side * h)};
        out = WriteQuad(out, c, Vinv, corners, Load3(side), Load3(side), a.color[i], sheet.Get(i));
    }
}

void GenerateOriented(uint8_t* out, const ParticleQuadContext& c, const ParticleBuffer& p,
                      const ParticleRenderArrays& a, size_t first, size_t end, const PointTransform& M,
                      const InverseAxes& Vinv)
{
    SheetSource sheet(c, a);
    SinCosOfAngle sinCos;
    const Float4 right = Load3(c.right), up = Load3(c.up);
    for (size_t i = first; i < end; ++i)
    {
        const Float4 P = M.Point(p.position[i]);
        const float h = ClampedSize(c, a.size[i], P[2]) * 0.5f;
        const float theta = p.rotation[i] + 0.7853982f;
        float S, C;
        sinCos.Get(theta, S, C);
        const Float4 A = right * C + up * S;
        const Float4 B = up * C - right * S;
        const Float4 corners[4] = {P + A * h, P + B * h, P - A * h, P - B * h};
        out = WriteQuad(out, c, Vinv, corners, A, B, a.color[i], sheet.Get(i));
    }
}
} // namespace

void BuildParticleQuadContext(ParticleQuadContext& c, const Matrix4x4f& view, const Vector3f& cameraVelocity,
                              float viewportWorldWidth, bool orthographic, float nearPlane, int tilesX,
                              int tilesY, bool hasSheet, int renderMode, const ParticleQuadSettings& settings)
{
    c.view = view;
    c.cameraVelocity = Rotate(view, cameraVelocity);
    const float w = viewportWorldWidth * settings.maxParticleSize;
    if (orthographic)
    {
        c.sizeSlope = 0.0f;
        c.sizeOffset = w;
    }
    else
    {
        c.sizeSlope = -w / nearPlane;
        c.sizeOffset = 0.0f;
        // Recorded difference: a near plane of 0 (a script may set one) makes the slope infinite,
        // which leaves particles in front of the camera unclamped but writes NaN sizes at depth
        // 0 and infinite ones behind the camera into the vertices. Such a camera gets the same
        // visible result without the infinities: no clamp at all.
        if (!std::isfinite(c.sizeSlope))
        {
            c.sizeSlope = 0.0f;
            c.sizeOffset = std::numeric_limits<float>::max();
        }
    }
    c.tilesX = std::max(1, tilesX);
    c.tilesY = std::max(1, tilesY);
    c.frameCount = float(c.tilesX) * float(c.tilesY); // an int product of stored tile counts may overflow
    c.invTilesX = 1.0f / float(c.tilesX);
    c.invTilesY = 1.0f / float(c.tilesY);
    c.hasSheet = hasSheet;
    Vector3f R(-1, 0, 0), U(0, 0, 1);
    if (renderMode == kParticleUprightQuad)
    {
        const Vector3f d = Rotate(view, Vector3f(0, 0, 1));
        const Vector3f r(d.z, 0, -d.x);
        R = NormalizedOrZero(r);
        U = Vector3f(0, 1, 0);
    }
    c.right = Rotate(view, R);
    c.up = Rotate(view, U);
    const float angle = settings.normalDirection * 90.0f * 0.017453292f;
    c.bendScale = (renderMode == kParticleFacingQuad ? 0.70710677f : 1.0f) * std::cos(angle);
    Vector3f B(0, 0, 1);
    if (renderMode == kParticleHorizontalQuad || renderMode == kParticleUprightQuad)
        B = Rotate(view, NormalizedOrZero(Cross(c.right, c.up)));
    Matrix4x4f inverse;
    view.InvertAffine(inverse);
    c.bendBase = Rotate(inverse, B) * std::sin(angle);
}

void GenerateFacingQuads(uint8_t* destination, const ParticleQuadContext& context,
                         const ParticleQuadSettings&, const ParticleBuffer& particles,
                         const ParticleRenderArrays& arrays, size_t first, size_t count, const Matrix4x4f& M,
                         const Matrix4x4f& Vinv)
{
    GenerateFacing(destination, context, particles, arrays, first, first + count, PointTransform(M),
                   InverseAxes(Vinv));
}

void GenerateStretchedQuads(uint8_t* destination, const ParticleQuadContext& context,
                            const ParticleQuadSettings& settings, const ParticleBuffer& particles,
                            const ParticleRenderArrays& arrays, size_t first, size_t count,
                            const Matrix4x4f& M, const Matrix4x4f& Vinv)
{
    GenerateStretched(destination, context, settings, particles, arrays, first, first + count,
                      PointTransform(M), InverseAxes(Vinv));
}

void GenerateOrientedQuads(uint8_t* destination, const ParticleQuadContext& context,
                           const ParticleQuadSettings&, const ParticleBuffer& particles,
                           const ParticleRenderArrays& arrays, size_t first, size_t count,
                           const Matrix4x4f& M, const Matrix4x4f& Vinv)
{
    GenerateOriented(destination, context, particles, arrays, first, first + count, PointTransform(M),
                     InverseAxes(Vinv));
}

void GenerateParticleQuads(uint8_t* destination, const ParticleQuadContext& context,
                           const ParticleQuadSettings& settings, const ParticleBuffer& particles,
                           const ParticleRenderArrays& arrays, size_t first, size_t count,
                           const Matrix4x4f& M, const Matrix4x4f& Vinv, int renderMode)
{
    switch (renderMode)
    {
    case kParticleFacingQuad:
        GenerateFacingQuads(destination, context, settings, particles, arrays, first, count, M, Vinv);
        break;
    case kParticleStretchedQuad:
        GenerateStretchedQuads(destination, context, settings, particles, arrays, first, count, M, Vinv);
        break;
    case kParticleHorizontalQuad:
    case kParticleUprightQuad:
        GenerateOrientedQuads(destination, context, settings, particles, arrays, first, count, M, Vinv);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Mesh instances

uint32_t SelectMeshInstanceFormat(uint32_t requested)
{
    uint32_t format = requested & 0x22u;
    if (format & 0x20u)
        format |= 0x2u;
    return format;
}

int MeshInstanceVertexSize(uint32_t format)
{
    return format == 0x22u ? 52 : format == 0x2u ? 36 : 24;
}

int ChooseParticleMesh(uint32_t randomSeed, int meshCount)
{
    if (meshCount <= 1)
        return 0;
    XorShift128 generator;
    generator.Seed(randomSeed + kMeshChoiceOffset);
    const float value = XorShift128::ToUnit(generator.Next());
    for (int j = 0; j < meshCount; ++j)
        if (float(j) / float(meshCount) <= value && value <= float(j + 1) / float(meshCount))
            return j;
    return meshCount - 1;
}

void ComputeMeshInstanceMatrix(const Vector3f& position, const Vector3f& axisIn, float rotation, float size,
                               Matrix4x4f& instance, Matrix4x4f& rotationOnly)
{
    const float length = Magnitude(axisIn);
    const Vector3f axis = length > 1e-5f ? axisIn / length : Vector3f(0, 1, 0);
    const float s = std::sin(rotation * 0.5f), c = std::cos(rotation * 0.5f);
    rotationOnly.SetTR(position, Quaternionf(axis.x * s, axis.y * s, axis.z * s, c));
    instance = rotationOnly;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 4; ++row)
            instance.Get(row, column) *= size;
}

template <uint32_t Format>
void WriteMeshInstanceVertices(const ParticleMeshSource& m, uint32_t particleColour,
                               const Matrix4x4f& instance, const Matrix4x4f& R, uint8_t*& cursor)
{
    static_assert(Format == 0x0u || Format == 0x2u || Format == 0x22u,
                  "the three mesh-instance vertex formats");
    constexpr bool normals = (Format & 0x2u) != 0, tangents = (Format & 0x20u) != 0;
    uint8_t particle[4];
    std::memcpy(particle, &particleColour, 4);
    uint8_t* out = cursor;
    for (int v = 0; v < m.vertexCount; ++v)
    {
        Vector3f p;
        std::memcpy(&p, m.position + size_t(v) * size_t(m.positionStride), 12);
        const Vector3f wp = instance.MultiplyPoint3(p);
        std::memcpy(out, &wp, 12);
        out += 12;
        if constexpr (normals)
        {
            Vector3f n;
            std::memcpy(&n, m.normal + size_t(v) * size_t(m.normalStride), 12);
            const Vector3f rn = Rotate(R, n);
            std::memcpy(out, &rn, 12);
            out += 12;
        }
        const uint8_t* mc = m.colour + size_t(v) * size_t(m.colourStride);
        for (int k = 0; k < 4; ++k)
            out[k] = uint8_t(((uint32_t(mc[k]) + 1) * particle[k]) >> 8);
        out += 4;
        std::memcpy(out, m.texcoord0 + size_t(v) * size_t(m.texcoord0Stride), 8);
        out += 8;
        if constexpr (tangents)
        {
            float t[4];
            std::memcpy(t, m.tangent + size_t(v) * size_t(m.tangentStride), 16);
            const Vector3f rt = Rotate(R, Vector3f(t[0], t[1], t[2]));
            const float w[4] = {rt.x, rt.y, rt.z, t[3]};
            std::memcpy(out, w, 16);
            out += 16;
        }
    }
    cursor = out;
}

template void WriteMeshInstanceVertices<0x0u>(const ParticleMeshSource&, uint32_t, const Matrix4x4f&,
                                              const Matrix4x4f&, uint8_t*&);
template void WriteMeshInstanceVertices<0x2u>(const ParticleMeshSource&, uint32_t, const Matrix4x4f&,
                                              const Matrix4x4f&, uint8_t*&);
template void WriteMeshInstanceVertices<0x22u>(const ParticleMeshSource&, uint32_t, const Matrix4x4f&,
                                               const Matrix4x4f&, uint8_t*&);

size_t PlanMeshInstanceChunk(const int32_t* meshOfParticle, size_t first, size_t count,
                             const ParticleMeshSource* sources, uint32_t& vertices, uint32_t& indices)
{
    vertices = indices = 0;
    size_t i = first;
    for (; i < count; ++i)
    {
        const ParticleMeshSource& m = sources[meshOfParticle[i]];
        const uint32_t mv = uint32_t(m.vertexCount), mi = uint32_t(m.indexCount - m.indexCount % 3);
        // A particle whose vertices would pass the 16-bit index range starts the next chunk.
        if (i > first && (vertices + mv > kMaxChunkVertices || indices >= kMaxChunkIndices))
            break;
        vertices += mv;
        indices += mi;
    }
    return i;
}
