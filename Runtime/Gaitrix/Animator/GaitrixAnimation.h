#pragma once
// The animator's side of the engine's animation interface: skinned meshes whose animator keeps
// no transform hierarchy take their bone matrices from the animator's evaluated skeleton pose,
// map their bones to its skeleton nodes and run the skinning job below. One instance exists
// while the Animator class is initialised. Main thread only, except the skinning job.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"

class Animator;
class AnimationClip;
namespace Vantu
{
class GameObject;
}

class GaitrixAnimation : public IAnimation
{
  public:
    const gaitrix::SkeletonPose* GetSkeletonPose(Object& animator) override;
    bool GetBoneMatrices(Object& animator, const uint16_t* boneIndices, int32_t boneCount,
                         Matrix4x4f* output) override;
    SkinPoseJobFunction GetSkinningJob() override;
    bool MapBonesToSkeleton(Object& animator, const uint32_t* boneHashes, int32_t count,
                            uint16_t* indices) override;
};

// Creates the instance and registers it as the animation interface; destroying unregisters it.
void CreateGaitrixAnimation();
void DestroyGaitrixAnimation();

// Bone matrices from the animator's ready output pose, else from a pose made of the avatar's
// default pose placed at the game object. Indices at or past the pose's node count (0xFFFF
// for a bone that was not mapped) give the identity.
bool GetBoneMatrices(Animator& animator, const uint16_t* boneIndices, int32_t boneCount, Matrix4x4f* output);
// The skinning job over a SkinPoseJobRecord. Returns 0.
int32_t ComputeSkinMatricesJob(void* record);

// GameObject.SampleAnimation: the clip at the time (wrapped with the wrap mode) on the game
// object, through its animator for an animator clip, else curve by curve through the generic
// binding cache. The animator's error code when the animator sampled the clip, else 0.
int32_t SampleClipOnGameObject(Vantu::GameObject& gameObject, AnimationClip& clip, float time,
                               int32_t wrapMode);
