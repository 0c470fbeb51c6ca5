#pragma once
// The 3D physics kit's cloth, as the engine's cloth components use it: cloth meshes cooked
// from positions and 16-bit triangles, cloths made in a scene from a description, simulated
// with the scene's step and written into buffers the caller owns (receive buffers) when the
// step's results are fetched. Bullet's soft bodies give none of what the engine asks of a
// cloth here (receive buffers, per-vertex constraint spheres around a skinned pose, a pausing
// that holds the cloth still), so this is the stand-in's own small solver: position-based
// particles with stretching, bending, pressure and self-collision constraints, collisions with
// the scene's box, sphere and capsule shapes, and attachments to shapes. Never includes
// Runtime/.
//
// What the solver does not do: it never tears (the tearable flags and factors are kept and
// reported, no vertex is ever split), it collides with no mesh or wheel shape, and a cloth
// sleeps only when it is put to sleep.
//
// Threads: everything on the main thread, except that each cloth-only scene (one without
// actors) may be stepped by SimulateCloths and FetchClothResults on its own worker thread,
// several scenes at once, while no cloth is created or released.
#include <cstddef>
#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace Platform
{
namespace PhysicsKit
{
class Cloth;
class ClothMesh;

// Cloth flags.
enum ClothFlags : uint32_t
{
    kClothPressure = 0x1,
    kClothStatic = 0x2,           // not simulated: the particles hold still
    kClothDisableCollision = 0x4, // meets no shape of the scene
    kClothSelfCollision = 0x8,
    kClothGravity = 0x20,
    kClothBending = 0x40,
    kClothDamping = 0x100,
    kClothCollisionTwoWay = 0x200,
    kClothTearable = 0x1000,
};

// Attachment flags.
enum ClothAttachmentFlags : uint32_t
{
    kClothAttachmentTwoWay = 0x1,
    kClothAttachmentTearable = 0x2,
};

// Cloth-mesh description flags.
enum ClothMeshFlags : uint32_t
{
    kClothMesh16BitIndices = 0x2,
    kClothMeshTearable = 0x100,
};

struct ClothMeshDesc
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    const void* points = nullptr; // 3 floats each
    uint32_t pointStrideBytes = 12;
    const void* triangles = nullptr; // 3 uint16 each
    uint32_t triangleStrideBytes = 6;
    uint32_t flags = 0;
};

// Where a cloth writes its results when they are fetched. A count pointer receives the number
// written (never more than the capacity); a null buffer is skipped.
struct ClothMeshData
{
    void* positions = nullptr;
    uint32_t positionStrideBytes = 12;
    void* normals = nullptr;
    uint32_t normalStrideBytes = 12;
    uint32_t maxVertices = 0;
    uint32_t* numVertices = nullptr;
    void* indices = nullptr; // 16-bit
    uint32_t indexStrideBytes = 2;
    uint32_t maxIndices = 0;
    uint32_t* numIndices = nullptr;
    void* parentIndices = nullptr; // 16-bit: the vertex each vertex was made from
    uint32_t parentIndexStrideBytes = 2;
    uint32_t maxParentIndices = 0;
    uint32_t* numParentIndices = nullptr;
    uint32_t flags = 0; // 1: 16-bit indices
};

// The values a description starts from.
struct ClothDesc
{
    ClothMesh* clothMesh = nullptr;
    Pose globalPose;
    float thickness = 0.01f;
    float selfCollisionThickness = 0.2f;
    float density = 1.0f;
    float bendingStiffness = 1.0f;
    float stretchingStiffness = 1.0f;
    float hardStretchLimitationFactor = 1.0f;
    float dampingCoefficient = 0.5f;
    float friction = 0.5f;
    float pressure = 1.0f;
    float tearFactor = 1.5f;
    float collisionResponseCoefficient = 0.2f;
    float attachmentResponseCoefficient = 0.2f;
    float attachmentTearFactor = 1.5f;
    float toFluidResponseCoefficient = 1.0f;
    float fromFluidResponseCoefficient = 1.0f;
    float minAdhereVelocity = 1.0f;
    uint32_t solverIterations = 5;
    uint32_t hierarchicalSolverIterations = 2;
    Vec3 externalAcceleration;
    Vec3 windAcceleration;
    float wakeUpCounter = 0.39999998f;
    float sleepLinearVelocity = -1.0f;
    uint16_t collisionGroup = 0;
    uint32_t groupsMask = 0;
    uint16_t forceFieldMaterial = 0;
    Vec3 validBoundsMinimum{3.40282347e+38f, 3.40282347e+38f, 3.40282347e+38f};
    Vec3 validBoundsMaximum{-3.40282347e+38f, -3.40282347e+38f, -3.40282347e+38f};
    float relativeGridSpacing = 0.25f;
    uint32_t flags = kClothGravity;
    ClothMeshData meshData;
    void* userData = nullptr;
    const char* name = nullptr;
};

// A description the kit takes: a cloth mesh, finite values, thickness and density above 0,
// stiffnesses in (0, 1] (bending [0, 1]), damping, friction and the response coefficients in
// [0, 1], pressure and the tear factors at least 0, at least one solver iteration, and receive
// buffers with room for the mesh.
bool IsClothDescValid(const ClothDesc& desc);

// Cloth meshes. The cooked stream is the stand-in's own: "VKC1", flags, vertex count,
// triangle count, the points (3 floats each), the triangles (3 uint16 each), little-endian.
// Cooking refuses a description without points or triangles, with a triangle index outside
// the points or with a point that is not finite.
bool CookClothMesh(const ClothMeshDesc& desc, StreamWriter writer, void* user);
// Null for anything malformed (every count is checked against the bytes that remain).
ClothMesh* CreateClothMesh(const uint8_t* bytes, size_t size);
// A mesh in use by a cloth lives until that cloth is released.
void ReleaseClothMesh(ClothMesh* mesh);
uint32_t GetClothMeshVertexCount(const ClothMesh& mesh);
uint32_t GetClothMeshTriangleCount(const ClothMesh& mesh);
uint32_t GetClothMeshFlags(const ClothMesh& mesh);
size_t GetLiveClothMeshCount();

// Cloths. Null when the description is refused.
Cloth* CreateCloth(Scene& scene, const ClothDesc& desc);
void ReleaseCloth(Scene& scene, Cloth* cloth);
size_t GetClothCount(const Scene& scene);
// In creation order; null past the end.
Cloth* GetCloth(const Scene& scene, size_t index);
Scene& GetScene(const Cloth& cloth);
ClothMesh* GetClothMesh(const Cloth& cloth);
void* GetUserData(const Cloth& cloth);
uint32_t GetNumberOfParticles(const Cloth& cloth);

uint32_t GetFlags(const Cloth& cloth);
void SetFlags(Cloth& cloth, uint32_t flags);
float GetThickness(const Cloth& cloth);
void SetThickness(Cloth& cloth, float thickness);
float GetSelfCollisionThickness(const Cloth& cloth);
void SetSelfCollisionThickness(Cloth& cloth, float thickness);
float GetBendingStiffness(const Cloth& cloth);
void SetBendingStiffness(Cloth& cloth, float stiffness);
float GetStretchingStiffness(const Cloth& cloth);
void SetStretchingStiffness(Cloth& cloth, float stiffness);
float GetDampingCoefficient(const Cloth& cloth);
void SetDampingCoefficient(Cloth& cloth, float damping);
float GetFriction(const Cloth& cloth);
void SetFriction(Cloth& cloth, float friction);
float GetPressure(const Cloth& cloth);
void SetPressure(Cloth& cloth, float pressure);
float GetTearFactor(const Cloth& cloth);
void SetTearFactor(Cloth& cloth, float factor);
float GetAttachmentTearFactor(const Cloth& cloth);
void SetAttachmentTearFactor(Cloth& cloth, float factor);
float GetCollisionResponseCoefficient(const Cloth& cloth);
void SetCollisionResponseCoefficient(Cloth& cloth, float coefficient);
float GetAttachmentResponseCoefficient(const Cloth& cloth);
void SetAttachmentResponseCoefficient(Cloth& cloth, float coefficient);
float GetDensity(const Cloth& cloth);
Vec3 GetExternalAcceleration(const Cloth& cloth);
void SetExternalAcceleration(Cloth& cloth, const Vec3& acceleration);

bool IsSleeping(const Cloth& cloth);
void PutToSleep(Cloth& cloth);
void WakeUp(Cloth& cloth, float wakeCounter);

// Fastens the particles that lie within the cloth's thickness of the shape (inside it or on
// its surface) to the shape: they move with it from then on. With kClothAttachmentTearable a
// particle pulled further than the attachment tear factor times its edges' rest length comes
// loose. With kClothAttachmentTwoWay the shape's dynamic actor feels the pull. Answers the
// number of particles fastened.
uint32_t AttachToShape(Cloth& cloth, const Shape& shape, uint32_t attachmentFlags);
uint32_t GetAttachedParticleCount(const Cloth& cloth);

// Per-particle constraints of a cloth that follows a pose: each particle stays within
// `maxDistance` of its constraint position (moved along its constraint normal by
// `maxDistanceBias` x `maxDistance`) and, with a radius and a distance above 0, outside the
// sphere of that radius whose centre lies `collisionSphereDistance` + radius behind it.
struct ClothConstraintCoefficients
{
    float maxDistance;
    float maxDistanceBias;
    float collisionSphereRadius;
    float collisionSphereDistance;
};
// Teleports the particles (no velocity is kept).
void SetPositions(Cloth& cloth, const void* positions, uint32_t strideBytes);
void SetConstrainPositions(Cloth& cloth, const void* positions, uint32_t strideBytes);
void SetConstrainNormals(Cloth& cloth, const void* normals, uint32_t strideBytes);
void SetConstrainCoefficients(Cloth& cloth, const ClothConstraintCoefficients* coefficients,
                              uint32_t strideBytes);

// The cloth step of a scene: Simulate and FetchResults run them for every scene; a scene that
// holds only cloths may be stepped by these two alone.
void SimulateCloths(Scene& scene, float dt);
void FetchClothResults(Scene& scene);
// Every cloth of the scene (ReleaseScene calls it).
void ReleaseSceneCloths(Scene& scene);
// A shape that goes lets go of the particles fastened to it (ReleaseShape calls it).
void DetachShapeFromCloths(const Shape& shape);
} // namespace PhysicsKit
} // namespace Platform
