#pragma once
// The sixteen modules a particle system is made of, the random numbers they draw and the module
// space matrices. Modules do not know their owner: the system hands its settings, its runtime
// state and its particles to every call. The Initial module gives new particles their start
// values and applies gravity; the Emission module says how many particles a step creates,
// continuously or in bursts; the Sub module names the sub-emitters; the Shape module places new
// particles; the others change living particles each step or their drawn values at each draw.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/CollisionPlaneCache.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleBuffer.h"

class IRaycast;
class ParticleSystem;
class Transform;
struct ParticleSystemMainSettings;
struct ParticleSystemRuntimeState;

// Marsaglia's xorshift generator with 128 bits of state.
struct XorShift128
{
    uint32_t x = 0, y = 1, z = 1812433254u, w = 1900727103u;

    void Seed(uint32_t s)
    {
        x = s;
        y = x * 1812433253u + 1;
        z = y * 1812433253u + 1;
        w = z * 1812433253u + 1;
    }
    uint32_t Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
    // A result as a unit value in [0, 1].
    static float ToUnit(uint32_t v) { return float(v & 0x7FFFFFu) * 1.1920930376e-07f; }
    // Bits 15 to 22 of a result.
    static int ToColorByte(uint32_t v) { return int((v >> 15) & 0xFFu); }
};

// The unit value of the first result of a generator seeded with seed + offset: each module's
// own stable random value per particle.
inline float Random01FromSeed(uint32_t seed, uint32_t offset)
{
    XorShift128 generator;
    generator.Seed(seed + offset);
    return XorShift128::ToUnit(generator.Next());
}

constexpr uint32_t kStartSpeedRandomOffset = 0x96AA4DE3u;

class ParticleSystemModule
{
  public:
    explicit ParticleSystemModule(bool enabledByDefault) : enabled(enabledByDefault) {}
    virtual ~ParticleSystemModule() = default;
    bool GetEnabled() const { return enabled; }
    void SetEnabled(bool on) { enabled = on; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
    }

    bool enabled;
};

// One wind source as the external-forces module sees it for one update.
struct ParticleWindRecord
{
    Vector3f position;  // world space
    Vector3f direction; // the source transform's z column, scale included
    int32_t mode = 0;   // 0 directional, 1 spherical, others ignored
    float radius = 0.0f;
    float strength = 0.0f; // pulsed for this update
};

// Lets the engine's wind sources push particles: directional ones along their axis, spherical
// ones towards their centre within their radius. The sources are read once per update.
class ExternalForcesModule : public ParticleSystemModule
{
  public:
    ExternalForcesModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "ExternalForcesModule"; }
    // Main thread, before the steps: the snapshot of the wind sources.
    void BeginUpdate(const ParticleSystemMainSettings& settings, ParticleSystemRuntimeState& state) const;
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state,
                ParticleBuffer& particles, size_t first, size_t end, float dt) const;
    // Frees the snapshot, if any; safe on every update whether or not the module ran.
    void EndUpdate(ParticleSystemRuntimeState& state) const;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(multiplier, "multiplier");
    }
    float multiplier = 1.0f;
};

// One vertex of the mesh shape's cache: copied from the mesh when it changes, so that emission
// never reads the mesh itself.
struct ShapeMeshVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA color;
};

struct ShapeMeshTriangle
{
    float area;
    uint16_t indices[3];
};

// Where a new particle starts and which way it flies: a point and a direction sampled on one of
// ten shapes, placed through the emission matrix. The mesh shape samples a cache of the mesh's
// vertices and of its first submesh's triangles, largest first; the owning system is one of the
// mesh's users, so that the cache follows the mesh's changes and forgets a deleted mesh.
class Mesh;
class Object;
class ShapeModule : public ParticleSystemModule
{
  public:
    enum ShapeType
    {
        kSphere = 0,
        kSphereSurface = 1,
        kHemisphere = 2,
        kHemisphereSurface = 3,
        kConeBase = 4,
        kBox = 5,
        kMesh = 6,
        kConeBaseRim = 7,
        kConeVolume = 8,
        kConeSurface = 9,
    };
    enum ShapePlacementMode
    {
        kVertex = 0,
        kEdge = 1,
        kTriangle = 2,
    };

    ShapeModule() : ParticleSystemModule(true) { generator.Seed(0); }
    ~ShapeModule() override;
    // Copies the settings and the generator; the copy keeps its own mesh link and caches until
    // its next awake.
    ShapeModule(const ShapeModule& other) : ShapeModule() { *this = other; }
    ShapeModule& operator=(const ShapeModule& other);
    static const char* GetTypeString() { return "ShapeModule"; }

    // Joins the mesh's users on behalf of the owner, rebuilds the caches and reseeds.
    void AwakeFromLoad(Object& owner, const ParticleSystemMainSettings& settings);
    void DidModifyMesh() { RebuildMeshCaches(); }
    // The mesh is going away: it forgets its users itself.
    void DidDeleteMesh();
    const dynamic_array<ShapeMeshVertex>& GetMeshVertices() const { return meshVertices; }
    const dynamic_array<ShapeMeshTriangle>& GetMeshTriangles() const { return meshTriangles; }
    float GetMeshTotalArea() const { return totalArea; }
    Mesh* GetCachedMesh() const { return cachedMesh; }

    void CheckConsistency();
    void ResetSeed(const ParticleSystemMainSettings& settings);
    // Shapes particles [first, count) emitted through the emission matrix with the emitter scale.
    void Start(const Vector3f& emitterScale, ParticleBuffer& particles, const Matrix4x4f& emission,
               size_t first);
    // The box the particles of the shape can reach between the two distances.
    void CalculateBounds(Vector3f& boxMin, Vector3f& boxMax, const Vector3f& scale, float nearDistance,
                         float farDistance) const;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(type, "type");
        transfer.Transfer(radius, "radius");
        transfer.Transfer(angle, "angle");
        transfer.Transfer(length, "length");
        transfer.Transfer(boxX, "boxX");
        transfer.Transfer(boxY, "boxY");
        transfer.Transfer(boxZ, "boxZ");
        transfer.Transfer(placementMode, "placementMode");
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(randomDirection, "randomDirection");
        transfer.Align();
    }

    int32_t type = kConeBase;
    float radius = 1.0f;
    float angle = 25.0f;
    float length = 5.0f;
    float boxX = 1.0f, boxY = 1.0f, boxZ = 1.0f;
    int32_t placementMode = kVertex;
    PPtr<Mesh> m_Mesh;

  private:
    // The usable mesh; cleared when the mesh is deleted or its first submesh is neither a
    // triangle list nor a strip.
    Mesh* cachedMesh = nullptr;
    dynamic_array<ShapeMeshVertex> meshVertices{kMemParticles};
    dynamic_array<ShapeMeshTriangle> meshTriangles{kMemParticles};
    float totalArea = 0.0f;
    // The owner's place in the mesh's users; its owner is set on awake.
    ListNode<Object> meshUserLink;

  public:
    bool randomDirection = false;
    XorShift128 generator;

  private:
    void RebuildMeshCaches();
    void Unlink();
    void SampleMesh(XorShift128& g, Vector3f& p, Vector3f& d, ColorRGBA& color) const;
};

// The next seed for a system whose stored seed is 0; main thread only.
uint32_t NextAutomaticParticleSeed();

constexpr uint32_t kColorRandomOffset = 0x591BC05Cu;
constexpr uint32_t kColorBySpeedRandomOffset = 0x40EB95E4u;

// The gradient's table evaluated at x in [0, 1] (clamped) in integer steps.
ColorRGBA EvaluateOptimizedGradient(const OptimizedGradient& table, float x);
// (g + 1)·c >> 8 per channel: 255 keeps c, 0 clears it.
ColorRGBA MultiplyColorByte(ColorRGBA c, ColorRGBA g);
// How far through its life a particle is: 0 at birth, 1 at death.
inline float NormalizedAge(const ParticleBuffer& p, size_t i)
{
    const float start = p.startLifetime[i];
    return start > 0.0f ? (start - p.lifetime[i]) / start : 0.0f;
}

// Multiplies the drawn colour by a gradient over the particle's age.
class ColorModule : public ParticleSystemModule
{
  public:
    ColorModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "ColorModule"; }
    void Update(const ParticleBuffer& particles, ColorRGBA* colors, size_t first, size_t end) const;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(gradient, "gradient");
    }
    MinMaxGradient gradient;
};

// Multiplies the drawn colour by a gradient over the particle's speed within a range.
class ColorBySpeedModule : public ParticleSystemModule
{
  public:
    ColorBySpeedModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    void Update(const ParticleBuffer& particles, ColorRGBA* colors, size_t first, size_t end) const;
    void CheckConsistency() { range.x = std::min(range.x, range.y - 0.001f); }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(range, "range", TransferMetaFlags(0x200000));
    }
    MinMaxGradient gradient;
    Vector2f range{0.0f, 1.0f};
};

constexpr uint32_t kSizeRandomOffset = 0x8D2C8431u;
constexpr uint32_t kSizeBySpeedRandomOffset = 0xF3857F6Fu;

// A curve of the modules that change existing particles, at x with random factor r. Unlike
// MinMaxCurve::Evaluate, random between constants is read as the curves themselves at x.
float EvaluateModuleCurve(const MinMaxCurve& curve, float x, float r);
// Where a particle's speed falls in a speed range, clamped to [0, 1].
float NormalizedSpeed(const ParticleBuffer& p, size_t i, float scale, float bias);

// Multiplies the drawn size by a curve over the particle's age.
class SizeModule : public ParticleSystemModule
{
  public:
    SizeModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "SizeModule"; }
    void Update(const ParticleBuffer& particles, float* sizes, size_t first, size_t end) const;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(curve, "curve");
    }
    MinMaxCurve curve;
};

// Multiplies the drawn size by a curve over the particle's speed within a range.
class SizeBySpeedModule : public ParticleSystemModule
{
  public:
    SizeBySpeedModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "SizeBySpeedModule"; }
    void Update(const ParticleBuffer& particles, float* sizes, size_t first, size_t end) const;
    void CheckConsistency() { range.x = std::min(range.x, range.y - 0.001f); }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range", TransferMetaFlags(0x200000));
    }
    MinMaxCurve curve;
    Vector2f range{0.0f, 1.0f};
};

constexpr uint32_t kVelocityRandomOffset = 0xE0FBD834u;

// The integral of a curve from 0 to x with random factor r.
float IntegrateModuleCurve(const MinMaxCurve& curve, float x, float r);

// The same integral with the curve's forms built and integrated once, for closed forms that
// evaluate it for every particle. With useTwoSegmentForms the curve's two-segment forms are
// integrated; otherwise its segmented polynomial forms. The curve must outlive this object.
class ModuleCurveIntegral
{
  public:
    // With formsInEveryState the forms are integrated in the constant states too (0 and 3), as
    // the stepped evaluation of a module curve reads them there; otherwise those states
    // integrate the constants.
    ModuleCurveIntegral(const MinMaxCurve& curve, bool useTwoSegmentForms, bool formsInEveryState = false);
    float Evaluate(float x, float r) const;

  private:
    enum Kind
    {
        kScalars,
        kTwoSegment,
        kPolynomial,
        kSummed
    };
    const MinMaxCurve& m_Curve;
    Kind m_Kind = kSummed;
    bool m_Random = false;
    TwoSegmentCurve m_MinForm, m_MaxForm;
    SegmentedPolynomialCurve m_MinPolynomial, m_MaxPolynomial;
};
// (min, max) of that integral over [0, 1] for any random factor.
std::pair<float, float> ModuleCurveIntegralRange(const MinMaxCurve& curve);

// Adds a velocity over lifetime, one curve per axis, in emitter or world space.
class VelocityModule : public ParticleSystemModule
{
  public:
    VelocityModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "VelocityModule"; }
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state,
                ParticleBuffer& particles, size_t first, size_t end) const;
    // Closed form: the distance the velocity carried each particle since birth, and its velocity now.
    void UpdateProcedural(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state,
                          ParticleBuffer& particles) const;
    void CalculateBounds(Vector3f& boxMin, Vector3f& boxMax, const Matrix4x4f& localToWorld,
                         float lifetime) const;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
    }
    MinMaxCurve x, y, z;
    bool inWorldSpace = false;
};

constexpr uint32_t kRotationRandomOffset = 0x6AED452Eu;
constexpr uint32_t kRotationBySpeedRandomOffset = 0xDEC4AEA1u;

// Adds an angular velocity over the particle's age to its rotational speed for one step.
class RotationModule : public ParticleSystemModule
{
  public:
    RotationModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "RotationModule"; }
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state,
                ParticleBuffer& particles, size_t first, size_t end) const;
    // Closed form: the rotation gained from birth to the particle's age.
    void UpdateProcedural(const ParticleSystemRuntimeState& state, ParticleBuffer& particles) const;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(curve, "curve");
    }
    MinMaxCurve curve;
};

// Adds an angular velocity over the particle's speed within a range.
class RotationBySpeedModule : public ParticleSystemModule
{
  public:
    RotationBySpeedModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state,
                ParticleBuffer& particles, size_t first, size_t end) const;
    void CheckConsistency() { range.y = std::max(range.y, range.x + 0.001f); }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range", TransferMetaFlags(0x200000));
    }
    MinMaxCurve curve;
    Vector2f range{0.0f, 1.0f};
};

constexpr uint32_t kUVRandomOffset = 0x13740583u;
constexpr uint32_t kUVRowRandomOffset = 0xAF502044u;

// Animates the drawn frame through a texture sheet of tilesX × tilesY tiles read row by row:
// each particle's sheet position (frame / frame count, in [0, 1)) follows a curve over its age,
// repeated a whole number of cycles, over the whole sheet or over one row.
class UVModule : public ParticleSystemModule
{
  public:
    enum AnimationType
    {
        kWholeSheet = 0,
        kSingleRow = 1,
    };
    UVModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "UVModule"; }
    void Update(const ParticleBuffer& particles, float* sheet, size_t first, size_t end) const;
    // (tilesX, tilesY).
    std::pair<int32_t, int32_t> GetNumTiles() const { return {tilesX, tilesY}; }
    void CheckConsistency();
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(frameOverTime, "frameOverTime");
        transfer.Transfer(tilesX, "tilesX");
        transfer.Transfer(tilesY, "tilesY");
        transfer.Transfer(animationType, "animationType");
        transfer.Transfer(rowIndex, "rowIndex");
        transfer.Transfer(cycles, "cycles");
        transfer.Transfer(randomRow, "randomRow");
        transfer.Align();
    }
    MinMaxCurve frameOverTime;
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    int32_t animationType = kWholeSheet;
    int32_t rowIndex = 0;
    float cycles = 1.0f;
    bool randomRow = true;
};

constexpr uint32_t kForceRandomOffset = 0x12460F3Bu;

// The range of a curve integrated twice from 0 over [0, 1], for any random factor.
std::pair<float, float> ModuleCurveDoubleIntegralRange(const MinMaxCurve& curve);

// Accelerates particles by a force over their age, one curve per axis, in emitter or world
// space; the random factors are the particle's own or, with randomizePerFrame, fresh each step.
class ForceModule : public ParticleSystemModule
{
  public:
    ForceModule() : ParticleSystemModule(false) { generator.Seed(0); }
    static const char* GetTypeString() { return "ForceModule"; }
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state,
                ParticleBuffer& particles, size_t first, size_t end, float dt);
    // Closed form: the velocity and the distance the force gave each particle since birth.
    void UpdateProcedural(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state,
                          ParticleBuffer& particles) const;
    // The displacement box of the force over the longest life, in the emitter's space.
    void CalculateProceduralBounds(Vector3f& boxMin, Vector3f& boxMax, const Matrix4x4f& emitter,
                                   float lifetime) const;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Transfer(randomizePerFrame, "randomizePerFrame");
        transfer.Align();
    }
    MinMaxCurve x, y, z;
    bool inWorldSpace = false;
    bool randomizePerFrame = false;
    // Only for randomizePerFrame: runs on across particles, steps and frames; never reseeded.
    XorShift128 generator;
};

constexpr uint32_t kClampVelocityRandomOffset = 0x13371337u;

// Slows particles that move faster than a limit over their age, on the speed or per axis; the
// dampen factor is the share of the excess removed in one step.
class ClampVelocityModule : public ParticleSystemModule
{
  public:
    ClampVelocityModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "ClampVelocityModule"; }
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state,
                ParticleBuffer& particles, size_t first, size_t end) const;
    void CheckConsistency();
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(magnitude, "magnitude");
        transfer.Transfer(separateAxis, "separateAxis");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
        transfer.Transfer(dampen, "dampen");
    }
    MinMaxCurve x, y, z, magnitude;
    bool inWorldSpace = false;
    bool separateAxis = false;
    float dampen = 1.0f;
};

// A plane (n, d) of the collision module holds the points x with n·x + d = 0.
struct ParticleCollisionPlane
{
    Vector3f normal;
    float distance = 0.0f;
};

// A particle's collision candidate for one step; distance FLT_MAX means none.
struct CollisionHitRecord
{
    Vector3f normal;
    float distance = 0.0f;
    bool exact = false;
    int32_t colliderInstanceID = 0;
    int32_t bodyInstanceID = 0;
};

// The layer mask as stored: a "BitField" node holding "m_Bits".
struct ParticleLayerMaskTransfer
{
    uint32_t& bits;
    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(bits, "m_Bits");
    }
};

// Makes particles bounce off, slide along, lose life on and die at up to six planes placed by
// transforms, or the colliders of the 3D physics world reached through the ray-query module.
// World rays are cast in one batch per step; below High quality only a window of particles
// casts each step and the others reuse planes cached per voxel and direction.
class CollisionModule : public ParticleSystemModule
{
  public:
    enum CollisionType
    {
        kPlanes = 0,
        kWorld = 1,
    };
    enum CollisionQuality
    {
        kHigh = 0,
        kMedium = 1,
        kLow = 2,
    };
    static constexpr int kMaxPlanes = 6;

    CollisionModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "CollisionModule"; }
    void CheckConsistency();
    // The planes in simulation space for this update; main thread.
    void PreparePlanes(const ParticleSystemMainSettings& settings, ParticleSystemRuntimeState& state) const;
    static void ReleasePlanes(ParticleSystemRuntimeState& state);
    // Collides particles [first, count) of the system over the step, killing those that die.
    void Update(ParticleSystem& system, size_t first, float dt);

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(type, "type");
        transfer.Transfer(planes[0], "plane0");
        transfer.Transfer(planes[1], "plane1");
        transfer.Transfer(planes[2], "plane2");
        transfer.Transfer(planes[3], "plane3");
        transfer.Transfer(planes[4], "plane4");
        transfer.Transfer(planes[5], "plane5");
        transfer.Transfer(dampen, "dampen");
        transfer.Transfer(bounce, "bounce");
        transfer.Transfer(energyLossOnCollision, "energyLossOnCollision");
        transfer.Transfer(minKillSpeed, "minKillSpeed");
        transfer.Transfer(particleRadius, "particleRadius");
        transfer.Align();
        ParticleLayerMaskTransfer mask{collidesWith};
        transfer.Transfer(mask, "collidesWith");
        transfer.Transfer(quality, "quality");
        transfer.Align();
        transfer.Transfer(voxelSize, "voxelSize");
        transfer.Transfer(collisionMessages, "collisionMessages");
    }

    CollisionPlaneCache planeCache;
    int32_t type = kPlanes;
    float dampen = 0.0f;
    float bounce = 1.0f;
    float energyLossOnCollision = 0.0f;
    float minKillSpeed = 0.0f;
    float particleRadius = 0.01f;
    uint32_t collidesWith = 0xFFFFFFFFu;
    int32_t quality = kHigh;
    float voxelSize = 0.5f;
    bool collisionMessages = false;
    PPtr<Transform> planes[kMaxPlanes];

  private:
    // Bounces particle i off its hit; answers whether that killed it (the last particle then
    // holds slot i).
    bool Respond(ParticleSystem& system, size_t i, const CollisionHitRecord& h, float dt);
    // Answers the number of rays cast.
    size_t WorldTest(bool local, const ParticleSystemRuntimeState& state, const ParticleBuffer& p,
                     size_t first, size_t windowStart, size_t budget, float dt, IRaycast& raycast,
                     CollisionHitRecord* hits);
};

// Fractional emission carried between steps and the spacing of the particles of one step.
struct EmissionAccumulator
{
    float inverse = 0.0f;   // 1 / the last step's emission amount
    float remainder = 0.0f; // carried to the next step
};

class InitialModule : public ParticleSystemModule
{
  public:
    InitialModule() : ParticleSystemModule(true) {}
    static const char* GetTypeString() { return "InitialModule"; }

    void Reseed(const ParticleSystemMainSettings& settings);
    // Start values of particles [first, count) at the cycle time.
    void InitializeParticles(const ParticleSystemMainSettings& settings, ParticleBuffer& particles,
                             const Matrix4x4f& emitter, size_t first, float cycleTime);
    Vector3f ComputeGravity(const ParticleSystemMainSettings& settings,
                            const ParticleSystemRuntimeState& state) const;
    void ApplyGravity(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state,
                      ParticleBuffer& particles, size_t first, size_t end, float dt) const;
    // Appends the surviving particles of a closed-form emission record.
    void InitializeFromRecord(const ParticleSystemMainSettings& settings, ParticleBuffer& particles,
                              const Matrix4x4f& emitter, float cycleTime, float age, float remainder,
                              float spacing, int count, int spread);
    void CheckConsistency();

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        enabled = true;
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(startLifetime, "startLifetime");
        transfer.Transfer(startSpeed, "startSpeed");
        transfer.Transfer(startColor, "startColor");
        transfer.Transfer(startSize, "startSize");
        transfer.Transfer(startRotation, "startRotation");
        transfer.Transfer(gravityModifier, "gravityModifier");
        transfer.Transfer(inheritVelocity, "inheritVelocity");
        transfer.Transfer(maxNumParticles, "maxNumParticles");
    }

    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startRotation;
    float gravityModifier = 0.0f;
    float inheritVelocity = 0.0f;
    int32_t maxNumParticles = 1000;
    XorShift128 generator;
};

// Gravity of the 3D physics world, when a physics module is there; installed with the class
// list, which sees both. Main thread: the systems take it before their jobs start.
typedef bool (*ParticleGravityQuery)(Vector3f& gravity);
void SetParticleGravityQuery(ParticleGravityQuery query);
Vector3f QueryParticleGravity();

class EmissionModule : public ParticleSystemModule
{
  public:
    static constexpr int kMaxBursts = 4;
    enum Type
    {
        kEmitOverTime = 0,
        kEmitOverDistance = 1,
    };

    EmissionModule() : ParticleSystemModule(true) {}
    static const char* GetTypeString() { return "EmissionModule"; }

    // Particles for the step [t0, t1) of length dt; count and spread count (particles born
    // inside the step rather than at its end). Bursts fire for time emission only.
    void ComputeEmitCount(EmissionAccumulator& accumulator, const Vector3f& emitterVelocity, float t0,
                          float t1, float dt, float lengthInSec, int& count, int& spread) const;
    int CountBursts(float from, float to) const;
    void CheckConsistency();

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(type, "m_Type");
        transfer.Transfer(rate, "rate");
        transfer.Transfer(burstCounts[0], "cnt0");
        transfer.Transfer(burstCounts[1], "cnt1");
        transfer.Transfer(burstCounts[2], "cnt2");
        transfer.Transfer(burstCounts[3], "cnt3");
        transfer.Transfer(burstTimes[0], "time0");
        transfer.Transfer(burstTimes[1], "time1");
        transfer.Transfer(burstTimes[2], "time2");
        transfer.Transfer(burstTimes[3], "time3");
        transfer.Transfer(burstCount, "m_BurstCount");
        transfer.Align();
    }

    int32_t type = kEmitOverTime;
    MinMaxCurve rate;
    float burstTimes[kMaxBursts] = {0, 0, 0, 0};
    uint16_t burstCounts[kMaxBursts] = {30, 30, 30, 30};
    uint8_t burstCount = 0;
};

enum SubEmitterKind
{
    kSubEmitterBirth = 0,
    kSubEmitterCollision = 1,
    kSubEmitterDeath = 2,
    kSubEmitterKindCount = 3,
};

class SubModule : public ParticleSystemModule
{
  public:
    SubModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "SubModule"; }

    // The systems of one kind that resolve, packed from index 0; answers how many (0 to 2).
    int GetSubEmitters(int kind, ParticleSystem* out[2]) const;
    // Every resolving system, birth then collision then death, packed; answers how many.
    int GetAllSubEmitters(ParticleSystem* out[6]) const;
    int CountSubEmitters(int kind) const;
    // Birth timing for [first, end) of particles (the system's live buffer or its pending one)
    // over dt: requests emission from every particle whose age is inside a birth sub-emitter's
    // cycle.
    void UpdateBirthEmitters(ParticleSystem& system, ParticleBuffer& particles, size_t first, size_t end,
                             float dt) const;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(emitters[0][0], "subEmitterBirth");
        transfer.Transfer(emitters[0][1], "subEmitterBirth1");
        transfer.Transfer(emitters[1][0], "subEmitterCollision");
        transfer.Transfer(emitters[1][1], "subEmitterCollision1");
        transfer.Transfer(emitters[2][0], "subEmitterDeath");
        transfer.Transfer(emitters[2][1], "subEmitterDeath1");
    }

    PPtr<ParticleSystem> emitters[kSubEmitterKindCount][2];
};

// The matrix that brings a module's space into the simulation space; differs is false (and
// the matrix the identity) when the two are the same.
Matrix4x4f GetModuleToSimulationMatrix(bool moduleInWorldSpace, const ParticleSystemMainSettings& settings,
                                       const ParticleSystemRuntimeState& state, bool& differs);
// The same matrix together with its inverse.
void GetModuleToSimulationMatrices(bool moduleInWorldSpace, const ParticleSystemMainSettings& settings,
                                   const ParticleSystemRuntimeState& state, Matrix4x4f& moduleToSimulation,
                                   Matrix4x4f& simulationToModule, bool& differs);
// (scale, bias) that map a speed range onto [0, 1] for the by-speed modules.
std::pair<float, float> SpeedRangeScaleBias(float minSpeed, float maxSpeed);
