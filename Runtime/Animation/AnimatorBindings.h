#pragma once
// The binding sets through which the animator reaches the scene. An animation set is the union
// of the generic bindings of a controller's clips, each given a value kind and an index into the
// value array, with per clip the map from its curves to those indices. Controller bindings tie
// each binding of a set to its live target below one animator's root (a transform, or a bound
// curve of the generic binding cache) and write evaluated values back.
//
// Every structure comes from the allocator passed in and goes back to it. Bindings keep raw
// pointers to scene objects; each bound object carries an event callback that forgets it when
// it is destroyed, so later writes skip it. Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Animation/AnimatorConstants.h"
#include "Runtime/Gaitrix/Allocator.h"
#include "Runtime/Gaitrix/ValueArray.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Core/Objects/PPtr.h"

class AnimationClip;
class Transform;

namespace AnimatorBindings
{
enum TransformBindingKind : int32_t
{
    kBindPosition = 1,
    kBindRotation = 2,
    kBindScale = 3,
};

struct TransformBinding
{
    uint32_t pathHash = 0;
    int32_t kind = 0;
};

struct AnimationSetBindings
{
    int32_t floatBindingCount = 0;
    GenericBinding* floatBindings = nullptr;
    int32_t objectBindingCount = 0;
    GenericBinding* objectBindings = nullptr;
    // Transform bindings from this index on hold the same constant in every clip.
    int32_t firstConstantTransformBinding = 0;
    int32_t transformBindingCount = 0;
    TransformBinding* transformBindings = nullptr;
    // The constants of those bindings in their order: 3 per position or scale, 4 per rotation.
    int32_t constantValueCount = 0;
    float* constantValues = nullptr;
    gaitrix::AnimationSet* setConstant = nullptr;
};

// What an evaluation of one animator needs besides the set: its values and per node where
// they are.
struct AnimatorValueState
{
    gaitrix::ValueArray values;
    int32_t nodeCount = 0;
    int32_t* nodePositionIndex = nullptr;
    int32_t* nodeRotationIndex = nullptr;
    int32_t* nodeScaleIndex = nullptr;
    int32_t layerCount = 0;
    uint8_t* layerFlags = nullptr; // the layer's mask lets the root-motion bone through
    const gaitrix::AvatarConstant* avatar = nullptr;
    const gaitrix::ControllerConstant* controller = nullptr;
    const gaitrix::AnimationSet* setConstant = nullptr;
};

struct ControllerBindings
{
    int32_t transformCount = 0;
    GenericBoundCurve* transformEntries = nullptr; // kind 1, 2 or 3; targetObject the transform
    int32_t floatCount = 0;
    GenericBoundCurve* floatEntries = nullptr;
    int32_t objectCount = 0;
    GenericBoundCurve* objectEntries = nullptr;
    // Transform-changed bits of what the bindings write: 1 | 2, and 8 when scales are bound.
    int32_t changeMask = 0;
    AnimatorValueState* state = nullptr;
    bool allConstantsMatch = false;
    int32_t rootPosition = -1, rootRotation = -1, rootScale = -1;
};

struct ExposedTransform
{
    Transform* transform = nullptr;
    int32_t nodeIndexByPath = -1; // in the avatar's exposed transform paths
    int32_t nodeIndex = -1;       // the skeleton node whose global pose places it
};

// Which transform stands for each skeleton node (a hierarchy the animator keeps), or the
// transforms an optimised hierarchy still exposes.
struct SkeletonBindings
{
    int32_t nodeCount = 0;
    Transform** nodeTransforms = nullptr; // null where not bound
    int32_t changeBits = 0;               // 3 when any node is bound
    int32_t exposedCount = 0;
    ExposedTransform* exposed = nullptr;
};

// One transform of a subtree: the hash of its path below the root (0 for the root), the
// transform, and its node index in the list the record was made against (-1 when absent).
struct TransformPathRecord
{
    uint32_t pathHash = 0;
    Transform* transform = nullptr;
    int32_t nodeIndex = -1;
};

// Appends a record for the transform and then, depth first in child order, for its subtree.
// crcState is the path's running CRC state (all ones for the root). The node index is the
// position of the path hash among the avatar skeleton's node IDs (which are also the paths an
// optimised hierarchy exposes); without an avatar or skeleton every node index is -1.
void CollectTransformPaths(Transform& transform, uint32_t crcState, std::vector<TransformPathRecord>& records,
                           const gaitrix::AvatarConstant* avatar);

// Binds the nodes an evaluation writes: a human's human nodes, or the root-motion bone of a
// generic avatar; the first of them with its chain of ancestors, the others alone. Null when the
// allocator runs out.
SkeletonBindings* CreateSkeletonBindings(Transform& root, const gaitrix::AvatarConstant& avatar,
                                         gaitrix::memory::Allocator& allocator);
// Only direct children of the root can be exposed.
SkeletonBindings* CreateExposedBindings(Transform& root, const gaitrix::AvatarConstant& avatar,
                                        gaitrix::memory::Allocator& allocator);
void DestroySkeletonBindings(SkeletonBindings* bindings, gaitrix::memory::Allocator& allocator);
// Local poses of the bound nodes (all but node 0); pose holds one transform per node.
void WriteSkeletonPose(const SkeletonBindings& bindings, const gaitrix::xform* pose, int32_t poseCount);
// World positions and rotations of the exposed transforms from the global pose of their nodes.
void WriteExposedTransforms(const SkeletonBindings& bindings, const gaitrix::xform* globalPose,
                            int32_t poseCount);

// Null when the allocator runs out. Clips that are missing or have no muscle constant take no
// part; their entries stay empty.
AnimationSetBindings* CreateAnimationSet(const gaitrix::ControllerConstant& controller,
                                         const std::vector<PPtr<AnimationClip>>& clips,
                                         gaitrix::memory::Allocator& allocator);
void DestroyAnimationSet(AnimationSetBindings* set, gaitrix::memory::Allocator& allocator);

// For an animator that keeps its transform hierarchy. With compareWithScene, constant transform
// bindings the scene already holds are left out. The avatar may be null (no skeleton).
ControllerBindings* CreateControllerBindings(const AnimationSetBindings& set, Transform& root,
                                             const gaitrix::AvatarConstant* avatar,
                                             const gaitrix::ControllerConstant& controller,
                                             bool compareWithScene, gaitrix::memory::Allocator& allocator);
// For an animator whose hierarchy is optimised away: no transform entries; floats and object
// references bind to the exposed transforms, and the avatar's default pose stands for the scene.
ControllerBindings* CreateOptimizedControllerBindings(const AnimationSetBindings& set, Transform& root,
                                                      const gaitrix::AvatarConstant& avatar,
                                                      const gaitrix::ControllerConstant& controller,
                                                      bool compareWithScene,
                                                      gaitrix::memory::Allocator& allocator);
void DestroyControllerBindings(ControllerBindings* bindings, gaitrix::memory::Allocator& allocator);

void SetObjectValues(const ControllerBindings& bindings, const gaitrix::ValueArray& values);
void SetFloatValues(const ControllerBindings& bindings, const gaitrix::ValueArray& values);
// Writes every bound transform except the excluded one (which may be null).
void WriteTransforms(const ControllerBindings& bindings, const gaitrix::ValueArray& values,
                     const Transform* excluded);
// Writes the root's own bound values and tells it once what changed.
void WriteRootTransform(const ControllerBindings& bindings, const gaitrix::ValueArray& values,
                        Transform& root);
bool HasRootBindings(const ControllerBindings& bindings);
// Tells the root (or with childrenOnly each of its children) that the bits of mask the skeleton
// bindings write changed.
void NotifyTransforms(Transform& root, const SkeletonBindings& bindings, bool childrenOnly, int32_t mask);
// The same with the controller bindings' change mask, then the skeleton's bits not in it.
void NotifyTransforms(Transform& root, const ControllerBindings& controller, const SkeletonBindings& skeleton,
                      bool childrenOnly);

// The rotation divided by its length (a reciprocal square root estimate refined twice).
gaitrix::float4 NormalizeRotation(const gaitrix::float4& q);
} // namespace AnimatorBindings
