#pragma once
// The optional engine modules (3D and 2D physics, ray queries, terrain, audio, the animator,
// the legacy animation's network provider) are reached only through these interfaces, one
// slot each, so that the core and the player depend on no module's classes. A module stores
// its implementation when it starts and null when it shuts down; a caller that finds null
// treats the module as absent. Registering again replaces the pointer; the registry never
// destroys an implementation. Slots are written on the main thread at start-up and clean-up
// and read without locks.
//
// Each interface declares here only the operations the core itself calls; a module's own
// operations come with the module.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/PPtr.h"

struct ScriptingObject;
class Object;
namespace gaitrix
{
struct SkeletonPose;
}

class ModuleInterface
{
  public:
    ModuleInterface() = default;
    ModuleInterface(const ModuleInterface&) = delete;
    ModuleInterface& operator=(const ModuleInterface&) = delete;
    virtual ~ModuleInterface() = default;
};

class Behaviour;
class AudioCustomFilter;
class AudioClip;
class WWW;
class Mesh;
class MemoryStream;
namespace Platform
{
namespace AudioKit
{
class DSP;
}
namespace PhysicsKit
{
class HeightField;
struct HeightFieldDesc;
class Mesh;
} // namespace PhysicsKit
} // namespace Platform

// The slots 0 to 13 in their order; the last slot is this engine's own (see there).
class IAudio : public ModuleInterface
{
  public:
    virtual void SetPause(bool paused) = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual void StopVideoTextures() = 0;
    virtual void UpdateVideoTextures() = 0;
    // While a new level is loaded.
    virtual void PauseVideoTextures() = 0;

    // Clips of a download: one over its bytes as they arrive or once all are there (the type
    // from the URL's extension when 0), and one of the Ogg Vorbis bytes of a finished download.
    // Null (nothing left behind) when the download cannot make one.
    virtual AudioClip* CreateAudioClipFromDownload(WWW* download, bool is3D, bool playWhileDownloading,
                                                   int32_t type)
    {
        return nullptr;
    }
    virtual AudioClip* CreateAudioClipFromOggData(WWW* download) { return nullptr; }
    // A path or extension of a type the audio clips can play.
    virtual bool IsFormatSupported(const char* pathOrExtension) { return false; }

    // Script audio filters: the scripting host owns one per script with an audio filter method
    // and reaches it only through these (a module without them makes none).
    // The filter's unit, created on demand.
    virtual Platform::AudioKit::DSP* GetCustomFilterUnit(AudioCustomFilter* filter) { return nullptr; }
    virtual AudioCustomFilter* CreateAudioCustomFilter(Behaviour& behaviour) { return nullptr; }
    virtual Platform::AudioKit::DSP* GetCustomFilterUnitIfExists(AudioCustomFilter* filter)
    {
        return nullptr;
    }
    virtual void SetUnitBypass(Platform::AudioKit::DSP* unit, bool bypass) {}
    // The audio manager's awake, for a caller that cannot see the manager's class.
    virtual void AwakeAudioManager(int awakeMode) {}
    // The scripting host sits below the audio classes and sees the filter's class only by
    // name: C++ cannot delete an object through a pointer to an incomplete class, so the host
    // hands its filter back here to be deleted (an added slot, after the fourteen).
    virtual void DestroyAudioCustomFilter(AudioCustomFilter* filter) {}
};

// A rigid body's pose and motion, as a whole (saved and restored across a level load).
struct RigidbodyState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f velocity;
    Vector3f angularVelocity;
};

class IPhysics : public ModuleInterface
{
  public:
    // `rigidbody` derives from Rigidbody; other objects are left alone (and read as at rest).
    virtual void SetRigidbodyState(class Object& rigidbody, const RigidbodyState& state) {}
    virtual RigidbodyState GetRigidbodyState(class Object& rigidbody) { return RigidbodyState(); }
    // The velocity audio sources take for their Doppler shift.
    virtual Vector3f GetRigidbodyVelocity(class Object& rigidbody) { return Vector3f(0, 0, 0); }
    virtual Vector3f GetGravity() { return Vector3f(0, 0, 0); }
    // A kit convex or triangle mesh read from a cooked stream (null when the stream is refused,
    // or null itself).
    virtual Platform::PhysicsKit::Mesh* CreateCollisionMesh(bool convex, const MemoryStream* stream)
    {
        return nullptr;
    }
    virtual void ReleaseTriangleMesh(Platform::PhysicsKit::Mesh* mesh) {}
    virtual void ReleaseConvexMesh(Platform::PhysicsKit::Mesh* mesh) {}
    // `capsuleCollider` derives from CapsuleCollider (primitive creation stretches capsules).
    virtual void SetCapsuleHeight(class Object& capsuleCollider, float height) {}
    // The managed collision a script's collision message receives, from the report the
    // message carries, as the side the report names sees it; null without the managed classes.
    virtual ScriptingObject* ConvertCollision(const void* collisionReport) { return nullptr; }
    // A collider's shared physic material and a mesh collider's shared mesh (null: none, or
    // not such a collider).
    virtual PPtr<class PhysicMaterial> GetColliderMaterial(class Object& collider)
    {
        return PPtr<class PhysicMaterial>();
    }
    virtual PPtr<class Mesh> GetMeshColliderMesh(class Object& meshCollider) { return PPtr<class Mesh>(); }
    // Cooking a render mesh into collision geometry, transformed by `matrix` (null: as it is).
    // A null mesh or stream cooks nothing.
    virtual bool CookMesh(class Mesh* mesh, bool convex, const Matrix4x4f* matrix, uint32_t flags,
                          MemoryStream* stream)
    {
        return false;
    }
    virtual Platform::PhysicsKit::Mesh* CookAndCreateMesh(class Mesh* mesh, bool convex,
                                                          const Matrix4x4f* matrix, uint32_t flags)
    {
        return nullptr;
    }
    // A new stream the caller owns and hands back to DeleteStream.
    virtual MemoryStream* CookMeshToStream(class Mesh* mesh, bool convex) { return nullptr; }
    virtual void DeleteStream(MemoryStream* stream) {}
    // Kit height fields of terrain grids (the samples are copied; null for a refused
    // description).
    virtual void ReleaseHeightField(Platform::PhysicsKit::HeightField* field) {}
    virtual Platform::PhysicsKit::HeightField*
    CreateHeightField(const Platform::PhysicsKit::HeightFieldDesc& desc)
    {
        return nullptr;
    }
    // A skinned mesh renderer's freshly skinned vertices for the skinned cloth `cloth` (the
    // cloth later writes its results back into them); normals and tangents may be null.
    virtual void UpdateSkinnedCloth(class Object& cloth, void* positions, void* normals, void* tangents,
                                    int stride)
    {
    }
};

struct RaycastBatchSegment;

// A hit of the ray-query module: where, the surface normal, the collider's instance ID and the
// instance ID of its rigid body (the collider's own when it has none).
struct RaycastInterfaceHit
{
    Vector3f point;
    Vector3f normal;
    int32_t colliderInstanceID = 0;
    int32_t bodyOrColliderInstanceID = 0;
};

struct RaycastBatchHit
{
    int32_t segmentIndex;
    RaycastInterfaceHit hit;
};

class IRaycast : public ModuleInterface
{
  public:
    // The closest non-trigger hit of each segment that meets something (`hits` holds `count`);
    // answers the number of hits. Any thread may call it.
    virtual size_t BatchIntersect(const RaycastBatchSegment* segments, size_t count, RaycastBatchHit* hits,
                                  uint32_t layerMask, bool staticOnly)
    {
        return 0;
    }
    // The closest hit within the distance on the layers of the mask.
    virtual bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance,
                         uint32_t layerMask, RaycastInterfaceHit& hit)
    {
        return false;
    }
};

class IPhysics2D : public ModuleInterface
{
  public:
    virtual void FixedUpdate() = 0;
    virtual void InterpolatePoses() = 0;
};

class Object;
class Heightmap;
struct SceneTerrain;
struct SceneEntry;
struct AABB;
class ITerrainManager : public ModuleInterface
{
  public:
    // The kit height field of a terrain grid (made on demand; null without physics).
    virtual Platform::PhysicsKit::HeightField* GetHeightField(Heightmap& heightmap) { return nullptr; }
    // The kit index of the grid's physic material (0 without one).
    virtual int GetDefaultMaterialIndex(Heightmap& heightmap) { return 0; }
    // The grid's world size.
    virtual Vector3f GetTerrainSize(Heightmap& heightmap) { return Vector3f(0, 0, 0); }
    // The height under `point` of the terrain of `terrainData` placed at `position`: false when
    // the object is no terrain or the point lies outside its rectangle. Any thread may call it.
    virtual bool GetHeightAt(Object* terrainData, const float* position, const float* point, float& outHeight)
    {
        return false;
    }
    // Camera culling, before the scene is culled, while the camera is the current one: the
    // terrains on the mask's layers choose their patches and queue their renderers.
    virtual void CullTerrains(uint32_t cullingMask) {}
    virtual void SetLightmapIndexForAll(int index) {}
    // Lists the terrain once; it becomes the active terrain in every case.
    virtual void AddTerrain(SceneTerrain* terrain) {}
    virtual void RemoveTerrain(SceneTerrain* terrain) {}
    virtual SceneTerrain* GetActiveTerrain() { return nullptr; }
    virtual const std::vector<SceneTerrain*>& GetTerrainList() const
    {
        static const std::vector<SceneTerrain*> none;
        return none;
    }
    // The device dropped (or got back) its resources.
    virtual void ReleaseGpuResources() {}
    virtual void RestoreGpuResources() {}
    // Renderers the camera culls with its own (its terrain entry list).
    virtual void CollectTreeRenderers(std::vector<SceneEntry>& renderers, std::vector<AABB>& bounds) {}
};

// The skinning job record that the animator's skinning job reads: a skeleton pose, per bone its
// skeleton node, the matrix M the results are carried by, the bind poses and where the bone
// poses go (output[i] = M × pose of node index[i] × bindpose[i]).
struct SkinPoseJobRecord
{
    const gaitrix::SkeletonPose* pose = nullptr;
    const uint16_t* boneIndices = nullptr;
    Matrix4x4f rootSpace;
    int32_t boneCount = 0;
    const Matrix4x4f* bindPoses = nullptr;
    Matrix4x4f* output = nullptr;
};
typedef int32_t (*SkinPoseJobFunction)(void* record);

// What skinned meshes ask of the animator whose skeleton has no transforms (the animator is
// passed as its object).
class IAnimation : public ModuleInterface
{
  public:
    // The animator's global skeleton pose, or null when it has none ready.
    virtual const gaitrix::SkeletonPose* GetSkeletonPose(Object& animator) = 0;
    // One matrix per bone from the skeleton nodes the indices name; false when no avatar gives
    // a pose.
    virtual bool GetBoneMatrices(Object& animator, const uint16_t* boneIndices, int32_t boneCount,
                                 Matrix4x4f* output) = 0;
    virtual SkinPoseJobFunction GetSkinningJob() = 0;
    // Each bone path hash to the index of the skeleton node with that ID; false (and an error)
    // when one has none. Always false for an animator that keeps its transform hierarchy.
    virtual bool MapBonesToSkeleton(Object& animator, const uint32_t* boneHashes, int32_t count,
                                    uint16_t* indices) = 0;
    virtual void Unused(void*) {}
};

// One animation state as network synchronisation sends it: 12 bytes, the three bytes after the
// enabled flag left as they were.
struct AnimationStateNetworkRecord
{
    uint8_t enabled; // 0 or 1
    uint8_t unused[3];
    float weight;
    float time; // the state's time narrowed from double
};
static_assert(sizeof(AnimationStateNetworkRecord) == 12);

// The legacy animation component's states for network synchronisation. Each operation builds
// the component's states first; the caller keeps count within the number of states. The three
// operations are the whole table, in this order: no virtual destructor comes before them, so
// the provider is never deleted through this interface (its owner deletes it by its own type).
class IAnimationStateNetworkProvider
{
  public:
    IAnimationStateNetworkProvider(const IAnimationStateNetworkProvider&) = delete;
    IAnimationStateNetworkProvider& operator=(const IAnimationStateNetworkProvider&) = delete;

    virtual int32_t GetStateCount(Object& animation) = 0;
    virtual void GetStates(Object& animation, AnimationStateNetworkRecord* records, int32_t count) = 0;
    virtual void SetStates(Object& animation, const AnimationStateNetworkRecord* records, int32_t count) = 0;

  protected:
    IAnimationStateNetworkProvider() = default;
    ~IAnimationStateNetworkProvider() = default;
};

IAnimationStateNetworkProvider* GetAnimationStateNetworkProvider();
void SetAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider);
IPhysics* GetPhysicsModule();
void SetPhysicsModule(IPhysics* module);
IRaycast* GetRaycastInterface();
void SetRaycastInterface(IRaycast* raycast);
ITerrainManager* GetTerrainManager();
void SetTerrainManager(ITerrainManager* manager);
IAudio* GetAudioModule();
void SetAudioModule(IAudio* module);
// Read by the 2D physics module itself.
IPhysics2D* GetPhysics2DModule();
void SetPhysics2DModule(IPhysics2D* module);
IAnimation* GetAnimationInterface();
void SetAnimationInterface(IAnimation* animation);

// One segment of a raycast batch as the ray-query module lays it out (28 bytes).
struct RaycastBatchSegment
{
    uint32_t userWord; // the caller's
    Vector3f start;
    Vector3f end;
};
static_assert(sizeof(RaycastBatchSegment) == 28, "raycast batch segments are 28 bytes");

struct MinMaxBox
{
    Vector3f minimum;
    Vector3f maximum;
};

struct CenterExtentBox
{
    Vector3f center;
    Vector3f extent; // half the size on each axis
};

// The corners over every start and end point; an empty batch gives the inverted box
// (+infinity minimum, -infinity maximum), which overlaps nothing.
MinMaxBox ComputeRaycastBatchBounds(const RaycastBatchSegment* segments, size_t count);
// Tests the box spanned by the segment against each box in order (touching counts). On the
// first overlap answers true with `next` just after that box; otherwise false.
bool BoxOverlapsAny(const RaycastBatchSegment& segment, const CenterExtentBox* boxes, size_t count,
                    size_t& next);

// The player settings answer the colour space once they exist (1 linear, 0 gamma); until a
// query is installed the answer is -1.
typedef int32_t (*ColorSpaceQuery)();
void SetColorSpaceQuery(ColorSpaceQuery query);
int32_t GetActiveColorSpace();
