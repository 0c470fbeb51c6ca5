#include "Runtime/Particles/ParticleGeometry.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cmath>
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

// The sheet corners of each particle: from its sheet position when the sheet is animated, else
// the whole texture, the same for every quad and so set once.
class SheetSource
{
  public:
    SheetSource(const ParticleQuadContext& c, const ParticleRenderArrays& a)
        : m_Context(c), m_Arrays(a), m_Animated(c.hasSheet && a.sheet)
    {
        static const float kU[4] = {0, 1, 1, 0}, kV[4] = {1, 1, 0, 0};
        for (int k = 0; k < 4; ++k)
        {
            m_Corners.u[k] = m_Corners.nu[k] = kU[k];
            m_Corners.v[k] = m_Corners.nv[k] = kV[k];
        }
        m_Corners.blend = 0.0f;
    }
    const SheetCorners& Get(size_t i)
    {
        if (m_Animated)
            ComputeSheet(m_Context, m_Arrays, i, m_Corners);
        return m_Corners;
    }

  private:
    const ParticleQuadContext& m_Context;
    const ParticleRenderArrays& m_Arrays;
    const bool m_Animated;
    SheetCorners m_Corners;
};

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

// The particles' matrix, read once per call and applied inline (the matrix's own products are
// calls of their own): the same sums in the same order, so the same results to the bit.
struct PointTransform
{
    float m[15];
    explicit PointTransform(const Matrix4x4f& matrix) { std::memcpy(m, matrix.GetPtr(), sizeof(m)); }
    Vector3f Point(const Vector3f& p) const
    {
        return Vector3f(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                        m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
    }
    Vector3f Vector(const Vector3f& v) const
    {
        return Vector3f(m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                        m[2] * v.x + m[6] * v.y + m[10] * v.z);
    }
};

// The rotation of the inverse view as three columns, taken once per call.
struct InverseAxes
{
    Vector3f x, y, z;
    explicit InverseAxes(const Matrix4x4f& m) : x(m.GetAxisX()), y(m.GetAxisY()), z(m.GetAxisZ()) {}
    Vector3f Rotate(const Vector3f& v) const { return x * v.x + y * v.y + z * v.z; }
};

// Four words of the quad, stored as one piece.
inline void PutWords(uint8_t* out, float a, float b, float c, float d)
{
    const float words[4] = {a, b, c, d};
    std::memcpy(out, words, sizeof(words));
}

// Writes one quad from its corners; the corner directions are a, b, -a, -b. A negated direction
// gives exactly the negated normal offset, so two rotations serve the four corners. The quad's
// four vertices of thirteen words each are stored straight into the destination as thirteen
// pieces of four words, each assembled from values at hand: a quad assembled in a local and
// copied over afterwards is read back in wider pieces than it was written in, and those reads
// stall; a vertex stored by itself leaves pieces that straddle the vertices and the cache lines.
inline uint8_t* WriteQuad(uint8_t* out, const ParticleQuadContext& c, const InverseAxes& inverse,
                          const Vector3f corners[4], const Vector3f& a, const Vector3f& b, ColorRGBA color,
                          const SheetCorners& s)
{
    static_assert(sizeof(QuadVertex) * 4 == 13 * 4 * sizeof(float), "a quad is thirteen pieces of four words");
    const Vector3f ra = inverse.Rotate(a) * c.bendScale, rb = inverse.Rotate(b) * c.bendScale;
    const Vector3f n0 = c.bendBase + ra, n1 = c.bendBase + rb, n2 = c.bendBase - ra, n3 = c.bendBase - rb;
    const Vector3f &p0 = corners[0], &p1 = corners[1], &p2 = corners[2], &p3 = corners[3];
    const float rgba = std::bit_cast<float>(color), blend = s.blend, zero = std::bit_cast<float>(0u);
    PutWords(out + 0, p0.x, p0.y, p0.z, n0.x);
    PutWords(out + 16, n0.y, n0.z, rgba, s.u[0]);
    PutWords(out + 32, s.v[0], s.nu[0], s.nv[0], blend);
    PutWords(out + 48, zero, p1.x, p1.y, p1.z);
    PutWords(out + 64, n1.x, n1.y, n1.z, rgba);
    PutWords(out + 80, s.u[1], s.v[1], s.nu[1], s.nv[1]);
    PutWords(out + 96, blend, zero, p2.x, p2.y);
    PutWords(out + 112, p2.z, n2.x, n2.y, n2.z);
    PutWords(out + 128, rgba, s.u[2], s.v[2], s.nu[2]);
    PutWords(out + 144, s.nv[2], blend, zero, p3.x);
    PutWords(out + 160, p3.y, p3.z, n3.x, n3.y);
    PutWords(out + 176, n3.z, rgba, s.u[3], s.v[3]);
    PutWords(out + 192, s.nu[3], s.nv[3], blend, zero);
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

void GenerateFacing(uint8_t* out, const ParticleQuadContext& c, const ParticleBuffer& p,
                    const ParticleRenderArrays& a, size_t first, size_t end, const PointTransform& M,
                    const InverseAxes& Vinv)
{
    SheetSource sheet(c, a);
    SinCosOfAngle sinCos;
    for (size_t i = first; i < end; ++i)
    {
        const Vector3f P = M.Point(p.position[i]);
        const float h = ClampedSize(c, a.size[i], P.z) * 0.5f;
        float S, C;
        sinCos.Get(p.rotation[i], S, C);
        const Vector3f d0(S - C, S + C, 0), d1(S + C, C - S, 0);
        const Vector3f corners[4] = {P + d0 * h, P + d1 * h, P - d0 * h, P - d1 * h};
        out = WriteQuad(out, c, Vinv, corners, d0, d1, a.color[i], sheet.Get(i));
    }
}

void GenerateStretched(uint8_t* out, const ParticleQuadContext& c, const ParticleQuadSettings& settings,
                       const ParticleBuffer& p, const ParticleRenderArrays& a, size_t first, size_t end,
                       const PointTransform& M, const InverseAxes& Vinv)
{
    SheetSource sheet(c, a);
    for (size_t i = first; i < end; ++i)
    {
        const Vector3f P = M.Point(p.position[i]);
        const float size = a.size[i];
        const float h = ClampedSize(c, size, P.z) * 0.5f;
        const Vector3f v = M.Vector(p.velocity[i] + p.animatedVelocity[i]) -
                           c.cameraVelocity * settings.cameraVelocityScale;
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
        const Vector3f corners[4] = {P + side * h, T + side * h, T - side * h, P - side * h};
        out = WriteQuad(out, c, Vinv, corners, side, side, a.color[i], sheet.Get(i));
    }
}

void GenerateOriented(uint8_t* out, const ParticleQuadContext& c, const ParticleBuffer& p,
                      const ParticleRenderArrays& a, size_t first, size_t end, const PointTransform& M,
                      const InverseAxes& Vinv)
{
    SheetSource sheet(c, a);
    SinCosOfAngle sinCos;
    for (size_t i = first; i < end; ++i)
    {
        const Vector3f P = M.Point(p.position[i]);
        const float h = ClampedSize(c, a.size[i], P.z) * 0.5f;
        const float theta = p.rotation[i] + 0.7853982f;
        float S, C;
        sinCos.Get(theta, S, C);
        const Vector3f A = c.right * C + c.up * S;
        const Vector3f B = c.up * C - c.right * S;
        const Vector3f corners[4] = {P + A * h, P + B * h, P - A * h, P - B * h};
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
        c.sizeSlope = nearPlane != 0.0f ? -w / nearPlane : 0.0f;
        c.sizeOffset = 0.0f;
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

void GenerateParticleQuads(uint8_t* destination, const ParticleQuadContext& context,
                           const ParticleQuadSettings& settings, const ParticleBuffer& particles,
                           const ParticleRenderArrays& arrays, size_t first, size_t count,
                           const Matrix4x4f& M, const Matrix4x4f& Vinv, int renderMode)
{
    const size_t end = first + count;
    const InverseAxes inverse(Vinv);
    const PointTransform transform(M);
    switch (renderMode)
    {
    case kParticleFacingQuad:
        GenerateFacing(destination, context, particles, arrays, first, end, transform, inverse);
        break;
    case kParticleStretchedQuad:
        GenerateStretched(destination, context, settings, particles, arrays, first, end, transform, inverse);
        break;
    case kParticleHorizontalQuad:
    case kParticleUprightQuad:
        GenerateOriented(destination, context, particles, arrays, first, end, transform, inverse);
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

void WriteMeshInstanceVertices(const ParticleMeshSource& m, uint32_t particleColour,
                               const Matrix4x4f& instance, const Matrix4x4f& R, uint32_t format,
                               uint8_t*& cursor)
{
    const bool normals = (format & 0x2u) != 0, tangents = (format & 0x20u) != 0;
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
        if (normals)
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
        if (tangents)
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
