#pragma once
// The 3D physics kit's contract as the engine uses it. The kit the engine was written against
// is not on this platform: this stand-in provides only the operations the engine's physics
// components ask of it (scenes stepped by a fixed time, actors with shapes, bodies, materials
// with combine modes, group collision flags, trigger and contact reports, ray queries,
// triangle and convex meshes from cooked streams, static height fields, continuous detection through swept
// skeleton spheres, wheels with suspension and tire curves) over the Bullet library. Never includes
// Runtime/.
//
// Values the kit keeps for itself (sleep thresholds, bounce threshold, maximum angular
// velocity) are scene-wide parameters here. Main thread only; a scene's report callbacks run
// inside FetchResults.
#include <cstddef>
#include <cstdint>

namespace Platform
{
namespace PhysicsKit
{
struct Vec3
{
    float x = 0, y = 0, z = 0;
};
struct Quat
{
    float x = 0, y = 0, z = 0, w = 1;
};
struct Pose
{
    Vec3 position;
    Quat rotation;
};

class Scene;
class Actor;
class Shape;
class Mesh;
class HeightField;

// Combine modes of two materials' values; of two different modes the larger one applies.
enum CombineMode : int32_t
{
    kCombineAverage = 0,
    kCombineMinimum = 1,
    kCombineMultiply = 2,
    kCombineMaximum = 3,
};
float CombineValues(float a, int32_t modeA, float b, int32_t modeB);

struct MaterialDesc
{
    float dynamicFriction = 0;
    float staticFriction = 0;
    float restitution = 0;
    float dynamicFriction2 = 0;
    float staticFriction2 = 0;
    Vec3 anisotropyDirection{1, 0, 0};
    uint32_t flags = 0; // 1: anisotropic
    int32_t frictionCombine = kCombineAverage;
    int32_t restitutionCombine = kCombineAverage;
};

enum ShapeKind : int32_t
{
    kShapeBox,
    kShapeSphere,
    kShapeCapsule, // along the shape's own Y axis; height between the two sphere centres
    kShapeTriangleMesh,
    kShapeConvexMesh,
    // A suspended wheel: no geometry of its own; each step it casts along its own -Y and
    // pushes its (dynamic) actor up with its spring and damper where it meets something.
    kShapeWheel,
    // A static grid of heights from a height field (rows along the shape's X, columns along
    // its Z); each cell is two triangles split on its diagonal from (row, column) to
    // (row + 1, column + 1). The shape keeps the heights the field held when it was made.
    kShapeHeightField,
};

// The wheel's description: radius, suspension travel, spring, damper and target (0..1 of the
// travel), the inverse wheel mass, and the tire curves (extremum slip, extremum value,
// asymptote slip, asymptote value, stiffness), kept as given. The wheel rolls about its own X
// axis along its +Z and spins freely (no motor or brake). While its spring carries load, the
// longitudinal curve turns the slip of its rim over the ground (rim speed less the speed along
// the wheel) and the lateral curve its sideways speed, each divided by the speed along the
// wheel (at least 1), into a force: the curve rises from 0 to the extremum value at the
// extremum slip, eases to the asymptote value at the asymptote slip and stays there, times the
// stiffness. A step's tire impulse never exceeds what would stop that slip.
struct WheelDesc
{
    float radius = 1;
    float suspensionTravel = 0.1f;
    float spring = 1;
    float damper = 0;
    float targetValue = 0;
    float inverseWheelMass = 1;
    float longitudinal[5] = {1, 0.02f, 2, 0.01f, 1000000};
    float lateral[5] = {1, 0.02f, 2, 0.01f, 1000000};
};

// Shape flags.
enum ShapeFlags : uint32_t
{
    kTriggerOnEnter = 0x1,
    kTriggerOnLeave = 0x2,
    kTriggerOnStay = 0x4,
    kTriggerFlags = kTriggerOnEnter | kTriggerOnLeave | kTriggerOnStay,
    kShapeDisableRaycasting = 0x40,
    // The shape's continuous detection also meets dynamic bodies (not only static and
    // kinematic ones).
    kShapeDynamicContinuous = 0x2000,
};

struct ShapeDesc
{
    ShapeKind kind = kShapeBox;
    Vec3 halfExtents;     // box
    float radius = 0;     // sphere, capsule
    float height = 0;     // capsule
    Mesh* mesh = nullptr; // triangle and convex meshes
    WheelDesc wheel;      // wheels
    // Height fields: the field, the world height of one sample unit and the world steps
    // between rows and between columns. The material's high bits and the hole material are
    // kept as given; this kit makes no holes.
    HeightField* heightField = nullptr;
    float heightScale = 1, rowScale = 1, columnScale = 1;
    uint16_t materialIndexHighBits = 0;
    uint16_t holeMaterial = 0;
    uint32_t meshFlags = 0;
    // Continuous detection: the radius of the sphere (the shape's skeleton, inside the shape)
    // swept along the shape's path when a step would carry it further than that radius; the
    // body stops at the first thing the sphere meets. 0: discrete only.
    float skeletonRadius = 0;
    Pose localPose;
    uint32_t flags = 0;
    uint16_t group = 0; // 0..31
    uint16_t materialIndex = 0;
    void* userData = nullptr;
};
// Finite, non-negative box extents; a height field with finite scales whose row and column
// steps are not 0; finite sphere and capsule sizes above 0; a mesh; a wheel
// with finite radius and inverse mass above 0, a finite travel of at least 0, spring and
// damper of at least 0, and tire curves with 0 < extremum slip < asymptote slip, both values
// above 0 and a stiffness of at least 0.
bool IsShapeDescValid(const ShapeDesc& desc);

// Body flags.
enum BodyFlags : uint32_t
{
    kBodyDisableGravity = 0x1,
    kBodyFreezePositionX = 0x2,
    kBodyFreezePositionY = 0x4,
    kBodyFreezePositionZ = 0x8,
    kBodyFreezeRotationX = 0x10,
    kBodyFreezeRotationY = 0x20,
    kBodyFreezeRotationZ = 0x40,
    kBodyFreezeMask = 0x7e,
    kBodyKinematic = 0x80,
};

struct BodyDesc
{
    float mass = 1;
    float linearDamping = 0;
    float angularDamping = 0.05f;
    uint32_t flags = 0;
    Vec3 linearVelocity;
    Vec3 angularVelocity;
};

// Force modes.
enum ForceMode : int32_t
{
    kForce = 0,
    kImpulse = 1,
    kVelocityChange = 2,
    kSmoothImpulse = 3,
    kSmoothVelocityChange = 4,
    kAcceleration = 5,
};

// Contact pair events.
enum PairEvents : uint32_t
{
    kStartTouch = 2,
    kEndTouch = 4,
    kTouch = 8,
};

struct ContactPoint
{
    Shape* shape0; // of actor 0, null when the shape is gone
    Shape* shape1;
    Vec3 point;
    Vec3 normal; // from actor 1 towards actor 0
};

// The trigger overlaps of a step, delivered by FetchResults.
class TriggerReportCallback
{
  public:
    virtual ~TriggerReportCallback() = default;
    // status: 1 enter, 2 leave, 4 stay.
    virtual void OnTrigger(Shape& trigger, Shape& other, int32_t status) = 0;
};

// The touching actor pairs of a step whose groups' pair flags ask for the events, delivered by
// FetchResults after the triggers.
class ContactReportCallback
{
  public:
    virtual ~ContactReportCallback() = default;
    virtual void OnContact(Actor& actor0, Actor& actor1, uint32_t events, const ContactPoint* points,
                           size_t count) = 0;
};

struct RaycastHit
{
    Shape* shape = nullptr;
    Vec3 point;
    Vec3 normal;
    uint32_t faceIndex = 0;
    float distance = 0;
    float u = 0, v = 0;
};

// Scene parameters.
struct SceneParameters
{
    float bounceThreshold = 2; // relative speeds below it do not bounce
    float sleepLinearVelocity = 0.15f;
    float sleepAngularVelocity = 0.14f;
    float maxAngularVelocity = 7;
    float minPenetrationForPenalty = 0.01f;
    int32_t solverIterations = 6;
};

// Where the kit's own memory comes from (until an SDK is made: the C heap).
class AllocatorCallback
{
  public:
    virtual ~AllocatorCallback() = default;
    virtual void* Allocate(size_t size, int alignment) = 0;
    virtual void Free(void* block) = 0;
};

// What the kit has to say of itself: errors with its error code and source place, violated
// assertions (the answer is whether to stop; 0 goes on) and plain prints.
class OutputStreamCallback
{
  public:
    virtual ~OutputStreamCallback() = default;
    virtual void ReportError(int code, const char* message, const char* file, int line) = 0;
    virtual int ReportAssertViolation(const char* message, const char* file, int line) = 0;
    virtual void Print(const char* message) = 0;
};

// The kit as a whole, made once before any scene with the memory it draws on and the stream
// its messages go to (both must outlive it); null when it cannot be made. Releasing it leaves
// the allocator in place, so that memory the kit still holds goes back where it came from.
class SDK;
SDK* CreateSDK(AllocatorCallback& allocator, OutputStreamCallback& output);
void ReleaseSDK(SDK* sdk);
// Mesh cooking, started after the SDK with the stream its messages go to and closed at
// shutdown; false when it cannot start.
bool InitCooking(OutputStreamCallback& output);
void CloseCooking();

// Scenes.
Scene* CreateScene(const Vec3& gravity);
void ReleaseScene(Scene* scene);
void SetGravity(Scene& scene, const Vec3& gravity);
Vec3 GetGravity(const Scene& scene);
SceneParameters& GetParameters(Scene& scene);
void SetGroupCollisionFlag(Scene& scene, int group0, int group1, bool collide);
bool GetGroupCollisionFlag(const Scene& scene, int group0, int group1);
// The report flags of actor-group pairs (groups 0..2).
void SetActorGroupPairFlags(Scene& scene, int group0, int group1, uint32_t events);
// The report objects a scene calls (null: none); the scene does not own them.
void SetTriggerReportCallback(Scene& scene, TriggerReportCallback* callback);
TriggerReportCallback* GetTriggerReportCallback(const Scene& scene);
void SetContactReportCallback(Scene& scene, ContactReportCallback* callback);
ContactReportCallback* GetContactReportCallback(const Scene& scene);
// One step of exactly `dt` (0 only refreshes reports); reports are delivered by FetchResults.
void Simulate(Scene& scene, float dt);
void FetchResults(Scene& scene);
// The contact pairs a scene keeps at most: pairs that begin to touch beyond them in a step are
// dropped for that step (they pass through each other) and counted until the next step.
size_t GetMaxContactPairs();
size_t GetDroppedContactPairs(const Scene& scene);
size_t GetActorCount(const Scene& scene);

// Materials: index 0 is the scene's default material and always exists.
int CreateMaterial(Scene& scene, const MaterialDesc& desc); // -1 on failure
void ReleaseMaterial(Scene& scene, int index);
void LoadMaterial(Scene& scene, int index, const MaterialDesc& desc);
bool SaveMaterial(const Scene& scene, int index, MaterialDesc& desc);

// Actors. A null body makes a static actor.
Actor* CreateActor(Scene& scene, const Pose& pose, const BodyDesc* body, void* userData);
void ReleaseActor(Actor* actor);
Scene& GetScene(const Actor& actor);
void* GetUserData(const Actor& actor);
bool IsDynamic(const Actor& actor);
Shape* CreateShape(Actor& actor, const ShapeDesc& desc); // null when the desc is invalid
void ReleaseShape(Shape* shape);
size_t GetShapeCount(const Actor& actor);
Shape* GetShape(const Actor& actor, size_t index);
void SetActorGroup(Actor& actor, int group);
int GetActorGroup(const Actor& actor);
Pose GetGlobalPose(const Actor& actor);
void SetGlobalPose(Actor& actor, const Pose& pose);
void SetGlobalPosition(Actor& actor, const Vec3& position);
void SetGlobalOrientation(Actor& actor, const Quat& rotation);
// Kinematic targets, reached in the next step.
void MoveGlobalPose(Actor& actor, const Pose& pose);
void MoveGlobalPosition(Actor& actor, const Vec3& position);
void MoveGlobalOrientation(Actor& actor, const Quat& rotation);
// Bodies (ignored on static actors).
void SaveBody(const Actor& actor, BodyDesc& desc);
Vec3 GetLinearVelocity(const Actor& actor);
Vec3 GetAngularVelocity(const Actor& actor);
void SetLinearVelocity(Actor& actor, const Vec3& velocity);
void SetAngularVelocity(Actor& actor, const Vec3& velocity);
void AddForce(Actor& actor, const Vec3& force, int32_t mode, bool wake);
void AddLocalForce(Actor& actor, const Vec3& force, int32_t mode, bool wake);
void AddTorque(Actor& actor, const Vec3& torque, int32_t mode, bool wake);
void AddLocalTorque(Actor& actor, const Vec3& torque, int32_t mode, bool wake);
float GetMass(const Actor& actor);
void SetMass(Actor& actor, float mass);
// The mass stays `totalMass`; the inertia follows the shapes the filter accepts (every
// non-trigger shape when it is null). Without a counting shape the inertia is (1, 1, 1).
void UpdateMassFromShapes(Actor& actor, float totalMass, bool (*counts)(const Shape&) = nullptr);
void SetMassSpaceInertia(Actor& actor, const Vec3& inertia);
Vec3 GetMassSpaceInertia(const Actor& actor);
// Damping coefficients d (1/s): each step of dt scales the velocity by e^(-d dt), so a falling
// body nears the speed g / d. Values below 0 or not finite mean no damping.
void SetLinearDamping(Actor& actor, float damping);
void SetAngularDamping(Actor& actor, float damping);
uint32_t GetBodyFlags(const Actor& actor);
void RaiseBodyFlags(Actor& actor, uint32_t flags);
void ClearBodyFlags(Actor& actor, uint32_t flags);
bool IsSleeping(const Actor& actor);
void WakeUp(Actor& actor, float wakeCounter);
void PutToSleep(Actor& actor);

// Shapes.
Actor& GetActor(const Shape& shape);
void* GetUserData(const Shape& shape);
void SetUserData(Shape& shape, void* userData);
ShapeKind GetKind(const Shape& shape);
uint32_t GetFlags(const Shape& shape);
void SetFlags(Shape& shape, uint32_t flags);
int GetGroup(const Shape& shape);
void SetGroup(Shape& shape, int group);
int GetMaterial(const Shape& shape);
void SetMaterial(Shape& shape, int index);
Pose GetLocalPose(const Shape& shape);
void SetLocalPose(Shape& shape, const Pose& pose);
// Static actors only: the shape's world pose (its actor moves with it).
void SetShapeGlobalPose(Shape& shape, const Pose& pose);
void SetBoxHalfExtents(Shape& shape, const Vec3& halfExtents);
void SetRadius(Shape& shape, float radius);
void SetHeight(Shape& shape, float height);
Vec3 GetBoxHalfExtents(const Shape& shape);
float GetRadius(const Shape& shape);
float GetHeight(const Shape& shape);
Mesh* GetMesh(const Shape& shape);
// The mesh flags the shape was made with (bit 0: smooth sphere collisions).
uint32_t GetMeshFlags(const Shape& shape);
// A continuous-detection skeleton from a closed triangle mesh in the shape's frame: vertices
// of three floats each `vertexStride` bytes, triangles of three 32-bit vertex indices each
// `triangleStride` bytes. This kit keeps a skeleton as the sphere about the shape's origin
// that the mesh holds (its radius is the distance to the nearest triangle plane) and answers
// that radius, for SetSkeletonRadius; 0 for a mesh it cannot use (no triangles, an index out
// of range, a stride shorter than its element, a value that is not finite). Flags: none yet.
float CreateSkeleton(uint32_t vertexCount, uint32_t triangleCount, uint32_t vertexStride,
                     uint32_t triangleStride, const void* vertices, const void* triangles, uint32_t flags);
// 0 removes the skeleton.
void SetSkeletonRadius(Shape& shape, float radius);
float GetSkeletonRadius(const Shape& shape);
const WheelDesc& GetWheel(const Shape& shape);
void SetWheel(Shape& shape, const WheelDesc& wheel);
Pose GetShapeGlobalPose(const Shape& shape);
void GetWorldBounds(const Shape& shape, Vec3& minimum, Vec3& maximum);
// The shape alone; `direction` is normalised.
bool Raycast(const Shape& shape, const Vec3& origin, const Vec3& direction, float maxDistance,
             RaycastHit& hit);

// Scene queries over shapes whose group bit is in `groupMask`; `kinds` 1 static, 2 dynamic, 3 both.
bool RaycastClosest(Scene& scene, const Vec3& origin, const Vec3& direction, float maxDistance, int kinds,
                    uint32_t groupMask, RaycastHit& hit);
// Receives the hits of RaycastAll, in the kit's order; answers false to stop.
class RaycastReportCallback
{
  public:
    virtual ~RaycastReportCallback() = default;
    virtual bool OnHit(const RaycastHit& hit) = 0;
};
// Every hit, each handed to the report; answers the number of hits reported.
size_t RaycastAll(Scene& scene, const Vec3& origin, const Vec3& direction, float maxDistance, int kinds,
                  uint32_t groupMask, RaycastReportCallback& report);
size_t OverlapBounds(Scene& scene, const Vec3& minimum, const Vec3& maximum, int kinds, uint32_t groupMask,
                     Shape** shapes, size_t capacity);

// Character controllers: an upright capsule moved by sweeps, not simulated. Its actor is a
// kinematic actor with one capsule shape (the shape other bodies and rays meet). A move
// climbs steps up to the step offset, slides along what it touches, and stands only on slopes
// whose normal's y is at least the slope limit (a cosine).
class Controller;
struct ControllerHit
{
    Controller* controller;
    Shape* shape;
    double worldPosition[3];
    Vec3 worldNormal;
    Vec3 direction;
    float length;
};
// A controller's capsule meeting another controller's capsule.
struct ControllerPairHit
{
    Controller* controller; // the one moving
    Controller* other;
};
// Called during a move for each thing the capsule meets: another controller's capsule through
// OnControllerHit, any other shape through OnShapeHit. The answers are behaviour flags for the
// hit; this kit defines none and ignores them.
class ControllerHitReport
{
  public:
    virtual ~ControllerHitReport() = default;
    virtual uint32_t OnShapeHit(const ControllerHit& hit) = 0;
    virtual uint32_t OnControllerHit(const ControllerPairHit& hit) = 0;
};
// The axis a controller stands along.
enum ControllerUpDirection : int32_t
{
    kControllerUpX = 0,
    kControllerUpY = 1,
    kControllerUpZ = 2,
};
// The up direction, the interaction mode and the climbing mode are kept with the controller
// (GetControllerDesc) and change nothing here: this kit's controller always stands along Y,
// meets every shape the move's group mask lets through, and climbs by the step offset alone,
// whatever the modes say.
struct ControllerDesc
{
    double position[3] = {0, 0, 0}; // the capsule's centre
    ControllerUpDirection upDirection = kControllerUpY;
    float radius = 0.5f;
    float height = 1; // between the sphere centres
    float slopeLimit = 0.707f;
    float skinWidth = 0.08f;
    float stepOffset = 0.3f;
    uint32_t interactionMode = 0;
    uint32_t climbingMode = 0;
    ControllerHitReport* callback = nullptr;
    void* userData = nullptr;
};
// Group filters of a move, beside its group mask. This kit has none of its own: a given
// filter is ignored, and a move reads only its group mask.
struct ControllerMoveFilters
{
    uint32_t bits[4] = {0, 0, 0, 0};
};
// Collision flags of a move.
enum ControllerFlags : uint32_t
{
    kCollisionSides = 1,
    kCollisionUp = 2,
    kCollisionDown = 4,
};
// Controllers belong to a manager, made with the memory its controllers are drawn from (the
// allocator must outlive it); releasing the manager releases the controllers it still holds.
class ControllerAllocatorCallback
{
  public:
    virtual ~ControllerAllocatorCallback() = default;
    // The type name, file and line say who asks; an allocator may ignore them.
    virtual void* Allocate(size_t size, const char* typeName, const char* file, int line) = 0;
    virtual void* Reallocate(void* block, size_t size) = 0;
    virtual void Free(void* block) = 0;
};
class CharacterControllerManager;
// Null when the allocator gives no memory.
CharacterControllerManager* CreateCharacterControllerManager(ControllerAllocatorCallback& allocator);
void ReleaseCharacterControllerManager(CharacterControllerManager* manager);
size_t GetControllerCount(const CharacterControllerManager& manager);
// A controller in the scene; null when the description is refused (sizes not above 0,
// negative skin, step or slope) or the allocator gives no memory.
Controller* CreateController(CharacterControllerManager& manager, Scene& scene, const ControllerDesc& desc);
// Releases a controller of the manager; null does nothing.
void ReleaseController(CharacterControllerManager& manager, Controller* controller);
Actor& GetControllerActor(const Controller& controller);
void* GetUserData(const Controller& controller);
// The description the controller was made with.
const ControllerDesc& GetControllerDesc(const Controller& controller);
// Drops the controller's cached view of the scene, so the next move sees shapes moved, added
// or removed since. This kit caches nothing between moves (each sweep reads the scene as it
// is), so there is nothing to drop.
void InvalidateCache(Controller& controller);
// Shapes in groups outside `groupMask` and triggers are passed through. `sharpness` (0 to 1)
// smooths the controller's height over steps, 1 meaning none; this kit never smooths and
// ignores it. `filters` may be null (see ControllerMoveFilters).
uint32_t Move(Controller& controller, const Vec3& motion, uint32_t groupMask, float minDistance,
              float sharpness, const ControllerMoveFilters* filters);
void GetPosition(const Controller& controller, double position[3]);
void SetPosition(Controller& controller, const double position[3]);
void SetControllerSize(Controller& controller, float radius, float height);
void SetCollisionEnabled(Controller& controller, bool enabled);

// Meshes. The cooked stream format is the stand-in's own: "VKM1", convex flag, vertex count,
// triangle count, the points (3 floats each), the triangles (3 uint32 each), little-endian.
// Cooking writes it through the writer; creating reads it back, checking every count against
// the bytes that remain, and answers null for anything malformed.
typedef void (*StreamWriter)(const void* bytes, size_t size, void* user);
bool CookTriangleMesh(const float* points, uint32_t pointCount, const uint16_t* indices,
                      uint32_t triangleCount, bool flipWinding, StreamWriter writer, void* user);
bool CookConvexMesh(const float* points, uint32_t pointCount, StreamWriter writer, void* user);
Mesh* CreateMeshFromCooked(const uint8_t* bytes, size_t size, bool convex);
// A new mesh with the same geometry.
Mesh* DuplicateMesh(const Mesh& mesh);
// Shapes that use the mesh keep it until they are released.
void ReleaseMesh(Mesh* mesh);
bool IsConvex(const Mesh& mesh);
uint32_t GetMeshTriangleCount(const Mesh& mesh);
uint32_t GetMeshPointCount(const Mesh& mesh);
// The number of meshes alive (released when the last shape using one is gone and it was released).
size_t GetLiveMeshCount();

// Height fields: `rows` x `columns` 32-bit samples in row order (sample (r, c) at r x columns
// + c), `sampleStride` bytes apart; bits 0-15 of a sample are its signed height, the rest
// (material indices and the tessellation bit) are kept and unused. Format 1 is the only one.
// The samples are copied: the caller may free them at once. Null (or false) for a description
// with fewer than 2 rows or columns, another format, a stride below 4 or no samples.
struct HeightFieldDesc
{
    uint32_t rows = 0;
    uint32_t columns = 0;
    uint32_t format = 1;
    uint32_t sampleStride = 4;
    const void* samples = nullptr;
    float verticalExtent = 0;
    float convexEdgeThreshold = 0;
    float thickness = 0;
    uint32_t flags = 0;
};
HeightField* CreateHeightField(const HeightFieldDesc& desc);
// Replaces the samples in place; shapes made before keep their own heights.
bool LoadHeightField(HeightField& field, const HeightFieldDesc& desc);
void ReleaseHeightField(HeightField* field);
uint32_t GetHeightFieldRows(const HeightField& field);
uint32_t GetHeightFieldColumns(const HeightField& field);
uint32_t GetHeightFieldSample(const HeightField& field, uint32_t row, uint32_t column);
size_t GetLiveHeightFieldCount();
} // namespace PhysicsKit
} // namespace Platform
