#pragma once
// Vertex data of particles. The quad modes write four vertices per particle (position in view
// space, normal, colour, sheet corner, next-frame corner and blend: 52 bytes) straight into the
// dynamic buffer's memory; the mesh mode writes a transformed copy of a mesh per particle with
// its triangle indices. The per-draw values (axes, normal bend, tiling, size clamp) live in the
// context, computed once per draw. Main thread, inside camera rendering.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

class ParticleBuffer;
class ParticleSystemRenderer;
struct ParticleRenderArrays;

enum ParticleRenderMode
{
    kParticleFacingQuad = 0,
    kParticleStretchedQuad = 1,
    kParticleHorizontalQuad = 2,
    kParticleUprightQuad = 3,
    kParticleMeshInstance = 4,
};

constexpr int kParticleQuadVertexSize = 52;
constexpr int kParticleQuadSize = 4 * kParticleQuadVertexSize;
// Position, normal, colour, texture coordinate 0 and tangent.
constexpr uint32_t kParticleQuadChannels = 0x2F;

struct ParticleQuadContext
{
    Matrix4x4f view;
    Vector3f cameraVelocity;
    const ParticleSystemRenderer* renderer = nullptr;
    int32_t tilesX = 1, tilesY = 1;
    float sizeSlope = 0.0f, sizeOffset = 0.0f;
    float frameCount = 1.0f;
    float invTilesX = 1.0f, invTilesY = 1.0f;
    Vector3f right, up;
    bool hasSheet = false;
    float bendScale = 0.0f;
    Vector3f bendBase;
};

// The settings of a draw the generators read.
struct ParticleQuadSettings
{
    float maxParticleSize = 0.5f;
    float cameraVelocityScale = 0.0f;
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    float normalDirection = 1.0f;
};

// The context for a draw: view matrix V, camera velocity (world), the viewport's world width,
// the camera's kind and near plane, the sheet tiling and the render mode.
void BuildParticleQuadContext(ParticleQuadContext& context, const Matrix4x4f& view, const Vector3f& cameraVelocity,
                              float viewportWorldWidth, bool orthographic, float nearPlane, int tilesX, int tilesY,
                              bool hasSheet, int renderMode, const ParticleQuadSettings& settings);

// Particles [first, first + count) in the mode's quads at destination, kParticleQuadSize bytes
// each; M maps particle space to view space, Vinv is the inverse view. Modes 0 to 3 only; any
// other mode writes nothing.
void GenerateParticleQuads(uint8_t* destination, const ParticleQuadContext& context,
                           const ParticleQuadSettings& settings, const ParticleBuffer& particles,
                           const ParticleRenderArrays& arrays, size_t first, size_t count, const Matrix4x4f& M,
                           const Matrix4x4f& Vinv, int renderMode);
// The generators of the quad modes, with the arguments above but the mode: each writes
// kParticleQuadSize bytes per particle, the first of [first, first + count) at destination.
// GenerateOrientedQuads serves both HorizontalQuad and UprightQuad (their axes are in the
// context); the facing and oriented quads read no settings.
void GenerateFacingQuads(uint8_t* destination, const ParticleQuadContext& context,
                         const ParticleQuadSettings& settings, const ParticleBuffer& particles,
                         const ParticleRenderArrays& arrays, size_t first, size_t count, const Matrix4x4f& M,
                         const Matrix4x4f& Vinv);
void GenerateStretchedQuads(uint8_t* destination, const ParticleQuadContext& context,
                            const ParticleQuadSettings& settings, const ParticleBuffer& particles,
                            const ParticleRenderArrays& arrays, size_t first, size_t count,
                            const Matrix4x4f& M, const Matrix4x4f& Vinv);
void GenerateOrientedQuads(uint8_t* destination, const ParticleQuadContext& context,
                           const ParticleQuadSettings& settings, const ParticleBuffer& particles,
                           const ParticleRenderArrays& arrays, size_t first, size_t count,
                           const Matrix4x4f& M, const Matrix4x4f& Vinv);

// One usable mesh of a mesh-instance draw: channel pointers with strides (stride 0 reads a
// constant) and the cached triangle list.
struct ParticleMeshSource
{
    int32_t vertexCount = 0;
    const uint8_t* position = nullptr;
    int positionStride = 0;
    const uint8_t* normal = nullptr;
    int normalStride = 0;
    const uint8_t* tangent = nullptr;
    int tangentStride = 0;
    const uint8_t* colour = nullptr;
    int colourStride = 0;
    const uint8_t* texcoord0 = nullptr;
    int texcoord0Stride = 0;
    int32_t indexCount = 0;
    const uint16_t* indices = nullptr;
};

// 0 (position, colour, uv), 2 (with normal) or 0x22 (with normal and tangent) from the shader's
// requested channel mask.
uint32_t SelectMeshInstanceFormat(uint32_t requestedChannels);
int MeshInstanceVertexSize(uint32_t format);
// The mesh of a particle from its seed among n meshes (1 to 4).
int ChooseParticleMesh(uint32_t randomSeed, int meshCount);
// The instance matrix of a particle: position, rotation about its axis, render size.
void ComputeMeshInstanceMatrix(const Vector3f& position, const Vector3f& axis, float rotation, float size,
                               Matrix4x4f& instance, Matrix4x4f& rotationOnly);
// Writes the mesh's vertexCount vertices in one of the three formats and advances the cursor:
// WriteMeshInstanceVertices<0> (position, colour, uv: 24 bytes), <0x2> (with the normal: 36) and
// <0x22> (with normal and tangent: 52). Only these three exist.
template <uint32_t Format>
void WriteMeshInstanceVertices(const ParticleMeshSource& source, uint32_t particleColour,
                               const Matrix4x4f& instance, const Matrix4x4f& rotationOnly, uint8_t*& cursor);
extern template void WriteMeshInstanceVertices<0x0u>(const ParticleMeshSource&, uint32_t, const Matrix4x4f&,
                                                     const Matrix4x4f&, uint8_t*&);
extern template void WriteMeshInstanceVertices<0x2u>(const ParticleMeshSource&, uint32_t, const Matrix4x4f&,
                                                     const Matrix4x4f&, uint8_t*&);
extern template void WriteMeshInstanceVertices<0x22u>(const ParticleMeshSource&, uint32_t, const Matrix4x4f&,
                                                      const Matrix4x4f&, uint8_t*&);

// Particles of one mesh-instance chunk from first: a particle joins while the chunk holds fewer
// than 32000 indices and its vertices keep the chunk within 65536 (the first particle always
// joins), so every index fits 16 bits. Answers the end particle and the chunk's vertex and
// index totals.
size_t PlanMeshInstanceChunk(const int32_t* meshOfParticle, size_t first, size_t count,
                             const ParticleMeshSource* sources, uint32_t& vertices, uint32_t& indices);
