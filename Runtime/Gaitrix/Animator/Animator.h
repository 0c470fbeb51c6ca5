#pragma once
// Animator: the component that plays a controller asset's layers of state machines on an
// optional avatar and writes the result into the transforms and properties below it. It owns
// the per-animator blocks of one bound avatar and controller (the workspace), built on demand
// from the two assets and dropped whenever either of them changes; it takes part in the
// animator manager's lists while it has a controller and is enabled and active; it can stop
// posing while none of the renderers below it is visible.
//
// Main thread only, except the evaluation jobs of the update passes, which read and write only
// the animator's own blocks.
#include <cstdint>

#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/MutualLinkList.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Gaitrix/Allocator.h"
#include "Runtime/Gaitrix/AnimatorMemory.h"
#include "Runtime/Gaitrix/SkeletonValues.h"

class Avatar;
class AnimationClip;
class Renderer;
class Transform;

// The runtime blocks of one bound avatar and controller.
struct AnimatorWorkspace
{
    gaitrix::AvatarConstant* avatarConstant = nullptr;
    gaitrix::AvatarInput* avatarInput = nullptr;
    gaitrix::AvatarOutput* avatarOutput = nullptr;
    gaitrix::AvatarMemory* avatarMemory = nullptr;
    gaitrix::AvatarWorkspace* avatarWorkspace = nullptr;
    const gaitrix::ControllerConstant* controllerConstant = nullptr; // not owned
    gaitrix::AnimationSetMemory* animationSetMemory = nullptr;
    AnimatorBindings::ControllerBindings* genericBindings = nullptr;
    AnimatorBindings::SkeletonBindings* avatarBindings = nullptr;
    const AnimatorBindings::AnimationSetBindings* animationSetBindings = nullptr; // not owned
    // The evaluation's view of the generic bindings' value state (valid with the bindings).
    gaitrix::ValueStateView valueState;
    // The transform the bindings were made below (the avatar root).
    Transform* avatarRoot = nullptr;
    bool ownsAvatarConstant = false;
};

class Animator : public Behaviour
{
    VANTU_OBJECT_CLASS(Animator, Behaviour)
  public:
    enum CullingMode
    {
        kCullAlwaysAnimate = 0,
        kCullBasedOnRenderers = 1,
    };
    enum UpdateMode
    {
        kUpdateNormal = 0,
        kUpdateAnimatePhysics = 1,
        kUpdateUnscaledTime = 2,
    };
    static constexpr size_t kSamplingBlockSize = 262144;

    explicit Animator(MemoryLabel label);
    ~Animator() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void Reset() override;
    void Deactivate(int32_t deactivationMode) override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    // Binding.
    bool IsBound();
    // Bound without binding on demand.
    bool IsBoundNow() const;
    void CreateBindings();
    void ClearBindings();
    const gaitrix::AvatarConstant* GetAvatarConstant();
    bool HasController() const { return m_Controller.GetInstanceID() != 0; }
    Avatar* GetAvatar() const;
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    bool IsHuman() const;
    const gaitrix::SkeletonPose* GetSkeletonPoseOutput() const;
    AnimatorWorkspace& GetWorkspace() { return m_Workspace; }
    // The transform the bindings are made for.
    Transform* GetAvatarRoot();

    // Culling.
    void SetVisible(bool visible);
    bool IsVisible() const { return m_Visible; }
    const dynamic_array<Renderer*>& GetRenderers() const { return m_Renderers; }

    // Stored settings as they act: unknown modes act as 0.
    int32_t GetCullingMode() const { return m_CullingMode == kCullBasedOnRenderers ? m_CullingMode : 0; }
    int32_t GetUpdateMode() const { return m_UpdateMode == 1 || m_UpdateMode == 2 ? m_UpdateMode : 0; }

    // Manager lists.
    int32_t GetNormalListIndex() const { return m_NormalListIndex; }
    int32_t GetFixedListIndex() const { return m_FixedListIndex; }
    void SetNormalListIndex(int32_t index) { m_NormalListIndex = index; }
    void SetFixedListIndex(int32_t index) { m_FixedListIndex = index; }

    // Root motion of the last evaluation, world space.
    const Vector3f& GetDeltaPosition() const { return m_DeltaPosition; }
    void SetDeltaPosition(const Vector3f& delta) { m_DeltaPosition = delta; }

    // State control.
    static uint32_t StringToHash(const char* text);
    bool ValidateLayer(int32_t layer);
    static bool FindLayerAndState(const gaitrix::ControllerConstant& constant, uint32_t id, int32_t& layer,
                                  int32_t& stateIndex);
    void GotoState(int32_t layer, uint32_t id, float normalizedTime, float transitionDuration,
                   float transitionTime);
    bool GetAnimatorStateInfo(int32_t layer, bool current, struct AnimatorStateInfoRecord& out);

    // Evaluation of this animator alone over both passes. A time that is not finite is refused
    // with kNonFiniteParameterMessage, as are GotoState's (but for a normalized time of minus
    // infinity, which plays the state unless it already plays).
    using Behaviour::Update;
    void Update(float deltaTime);
    static constexpr const char* kNonFiniteParameterMessage =
        "Invalid parameter because it was infinity or nan.";

    // Clip sampling through the animator.
    int32_t SampleClip(AnimationClip& clip, float time);
    void ResetSamplingWorkspace();
    AnimatorWorkspace& GetSamplingWorkspace() { return m_SamplingWorkspace; }
    gaitrix::memory::ChainedAllocator& GetSamplingAllocator() { return m_SamplingAllocator; }

    // The transform-changed handler.
    void OnTransformChanged(int32_t changeFlags);
    void InitializeVisibilityCulling();

    static void InitializeClass();
    static void CleanupClass();

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    void SetupAvatar(AnimatorWorkspace& workspace, gaitrix::AvatarConstant* constant,
                     gaitrix::memory::Allocator& allocator);
    bool SetupController(AnimatorWorkspace& workspace, const gaitrix::ControllerConstant& constant,
                         const AnimatorBindings::AnimationSetBindings& set,
                         gaitrix::memory::Allocator& allocator);
    void DestroyWorkspace(AnimatorWorkspace& workspace, gaitrix::memory::Allocator& allocator,
                          bool freeBlocks);
    void ClearRenderers();
    void ReconcileManagerMembership();
    static void OnRendererEvent(void* userData, Object* sender, int32_t eventType);

    // The runtime state in its listed order; the stored fields are public among it.
    int32_t m_NormalListIndex = -1;
    int32_t m_FixedListIndex = -1;
    bool m_Visible = false;

  public:
    int32_t m_CullingMode = 0;
    int32_t m_UpdateMode = 0;
    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;

  private:
    gaitrix::memory::GaitrixAllocator m_Allocator;
    AnimatorWorkspace m_Workspace;
    gaitrix::memory::ChainedAllocator m_SamplingAllocator{kSamplingBlockSize};
    AnimatorWorkspace m_SamplingWorkspace;
    Vector3f m_DeltaPosition = Vector3f(0, 0, 0);

  public:
    bool m_ApplyRootMotion = true;

  private:
    dynamic_array<Renderer*> m_Renderers;
    MutualLinkNode m_AvatarUser;
    MutualLinkNode m_ControllerUser;

  public:
    bool m_AllowConstantClipSamplingOptimization = true;
    bool m_HasTransformHierarchy = true;
};

// The state information record (the managed AnimatorStateInfo's 24 bytes).
struct AnimatorStateInfoRecord
{
    uint32_t nameID;
    uint32_t pathID;
    float normalizedTime;
    float length;
    uint32_t tagID;
    int32_t loop;
};
static_assert(sizeof(AnimatorStateInfoRecord) == 24, "the state information record is 24 bytes");

template <class TransferFunction> void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    TRANSFER(m_Avatar);
    TRANSFER(m_Controller);
    if (transfer.IsRemapPPtrTransfer())
        return;
    TRANSFER(m_CullingMode);
    TRANSFER(m_UpdateMode);
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", 0x800000);
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", 0x800000);
    TRANSFER(m_AllowConstantClipSamplingOptimization);
}

void RegisterClass_Animator();
