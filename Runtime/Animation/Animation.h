#pragma once
// Animation: the legacy animation component. Holds a list of clips, makes one AnimationState per
// clip, and plays, blends, cross-fades and queues them onto the transforms and fields below its
// game object. The AnimationManager runs its update once per frame (or in each fixed step when
// it animates physics); sampling binds every distinct curve once and blends by layer.
//
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/LinkedList.h"

class Renderer;

class Animation : public Behaviour
{
    VANTU_OBJECT_CLASS(Animation, Behaviour)
  public:
    enum PlayMode
    {
        kStopSameLayer = 0,
        kQueuePlay = 1, // Play only: queue instead
        kStopAll = 4,
    };
    enum CullingType
    {
        kCullAlways = 0,
        kCullBasedOnRenderers = 1,
    };
    enum DirtyFlags
    {
        kRebindDirty = 1,
        kResortDirty = 2,
    };
    static constexpr int kMaxActiveStates = 32;
    typedef std::vector<AnimationState*> States;

    explicit Animation(MemoryLabel label);
    ~Animation() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void Deactivate(int32_t deactivationMode) override;
    void JoinUpdateLists() override { AddToManager(); }
    void LeaveUpdateLists() override { RemoveFromManager(); }

    // The component as an object.
    void SetClip(AnimationClip* clip) { m_Animation = PPtr<AnimationClip>(clip); }
    AnimationClip* GetClip() const { return m_Animation; }
    void SetWrapMode(int wrapMode);
    int GetWrapMode() const { return m_WrapMode; }
    void SetAnimatePhysics(bool animatePhysics);
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetCullingType(int type);
    int GetCullingType() const { return m_CullingType; }
    // Culling based on renderers for true, none for false.
    void SetAnimateOnlyIfVisible(bool onlyIfVisible)
    {
        SetCullingType(onlyIfVisible ? kCullBasedOnRenderers : kCullAlways);
    }
    bool GetAnimateOnlyIfVisible() const { return m_CullingType == kCullBasedOnRenderers; }
    void BuildAnimationStates();
    AnimationState* GetState(const std::string& name);
    AnimationState* GetStateAtIndex(int index);
    int GetStateCount();
    const States& GetStates() const { return m_States; }
    void AddClip(AnimationClip& clip, const std::string& newName, int firstFrame, int lastFrame, bool addLoopFrame);
    void RemoveClip(AnimationClip& clip);
    void RemoveClipByName(const std::string& name);
    int GetClipCount() const { return int(m_Animations.size()); }
    AnimationClip* CheckClipIsLegacy(AnimationClip* clip);
    void AddToManager();
    void RemoveFromManager();
    bool IsInManagerList() const { return m_ManagerNode.IsInList(); }
    ListNode<Animation>& GetManagerNode() { return m_ManagerNode; }
    bool IsVisible() const { return m_Visible; }

    // Playback.
    bool Play(const std::string& name, int playMode);
    void CrossFade(const std::string& name, float fadeLength, int playMode);
    void Blend(const std::string& name, float targetWeight, float fadeLength);
    AnimationState* QueueCrossFade(const std::string& name, float fadeLength, int queueMode, int playMode);
    void StopByName(const std::string& name);
    void Stop();
    void RewindByName(const std::string& name);
    void Rewind();
    bool IsPlaying();
    bool IsPlayingByName(const std::string& name);
    void SyncLayer(int layer);
    void Sample();
    bool PlayDefaultAnimation(int playMode);
    void UpdateAnimation(double time);

    void PlayState(AnimationState& state, int playMode);
    void CrossFadeState(AnimationState& state, float fadeLength, int playMode, bool cancelQueued);
    void BlendState(AnimationState& state, float targetWeight, float fadeLength);
    AnimationState* QueueCrossFadeState(AnimationState& state, float fadeLength, int queueMode, int playMode);
    AnimationState* CreateQueuedClone(AnimationState& state);

    // Sampling.
    void SampleInternal();
    const dynamic_array<AnimationBoundCurve>& GetBoundCurves() const { return m_BoundCurves; }
    // The layer weight rule over states in sorted order; a weight below 0 marks a state that
    // does not take part.
    static void CalculateWeights(const AnimationState* const* states, int count, float* weights);

    static void InitializeClass();
    static void CleanupClass();

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    PPtr<AnimationClip> m_Animation;
    std::vector<PPtr<AnimationClip>> m_Animations;

  private:
    struct QueuedPlay
    {
        uint32_t playMode;
        uint32_t unused;
        float fadeLength;
        AnimationState* state;
    };

    void ReportMissingState(const std::string& name);
    void ReportForeignState(const AnimationState& state);
    bool OwnsState(const AnimationState& state) const;
    void DeleteState(size_t index);
    void ClearStates();
    void StartQueuedPlays(bool& started);
    void SyncLayerNow(int layer);
    void MergeDirtyMasks();
    bool NeedsSampling() const;
    void SetupCulling();
    void ClearCullingRenderers();
    void RecomputeVisibility();
    void SetVisible(bool visible);
    static void OnRendererEvent(void* userData, Object* sender, int32_t eventType);

    void ValidateBoundCurves();
    void WatchTargets();
    void UnwatchTargets();
    static void OnTargetEvent(void* userData, Object* sender, int32_t eventType);
    void RebuildBindings();
    void SortStates();
    bool CollectActiveStates();
    void BlendFastPath();
    void BlendSlowPath();
    void ApplyAdditiveStates();
    void DropBindings();

    int32_t m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    bool m_Visible = false;
    int32_t m_CullingType = kCullAlways;
    std::vector<Transform*> m_AnimatedTransforms;
    uint32_t m_TransformChangeMask = 0;
    std::vector<Renderer*> m_CullingRenderers;
    dynamic_array<AnimationBoundCurve> m_BoundCurves{kMemAnimation};
    // The distinct targets of the bindings, each told to call OnTargetEvent when it is
    // destroyed: the bindings are checked by that call instead of by looking every target up
    // on every sample. Where an observer could not be added the lookups are made instead.
    std::vector<Object*> m_WatchedTargets;
    bool m_TargetGone = false;
    bool m_LookUpTargets = false;
    States m_States;
    AnimationState* m_ActiveStates[kMaxActiveStates] = {};
    int m_ActiveStateCount = 0;
    uint32_t m_DirtyFlags = 0;
    ListNode<Animation> m_ManagerNode;
    std::vector<int> m_SyncedLayers;
    std::vector<QueuedPlay> m_Queue;
    // While a state fires its clip's events a handler may remove or replace clips. The state
    // that is firing leaves the list at once but is deleted only once its update returns; the
    // update pass then finds its place again by the pass stamp of the states it has done.
    AnimationState* m_FiringState = nullptr;
    AnimationState* m_FiringStateRemoved = nullptr;
    uint32_t m_StatesVersion = 0;
    uint32_t m_UpdatePass = 0;
    // The states of this update that stopped and are posed once more; a deleted state leaves it.
    std::vector<AnimationState*> m_StoppedThisUpdate;
};

template <class TransferFunction> void Animation::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    Super::Transfer(transfer);
    transfer.Transfer(m_Animation, "m_Animation", 2048);
    transfer.Transfer(m_Animations, "m_Animations", 2048);
    if (transfer.IsRemapPPtrTransfer())
        return;
    TRANSFER(m_WrapMode);
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", 2048);
    TRANSFER(m_AnimatePhysics);
    transfer.Align();
    TRANSFER(m_CullingType);
    if (transfer.IsReading() && (m_CullingType == 2 || m_CullingType == 3))
        m_CullingType = kCullBasedOnRenderers;
}

void RegisterClass_Animation();
