#pragma once
// AnimatorController: the controller asset that owns a controller constant, the clips its clip
// IDs refer to and the table of strings of its names. The constant and the animation set
// bindings built for it at awake come from the controller's chained allocator and go in one
// reset. Users (animators, override controllers) hear "OnDidModifyAnimatorController" when a
// clip it lists changes, when it is read again and before its memory goes. A changed clip may
// have lost the muscle constant the set points to: after telling the users the controller drops
// the set, and builds it again on the next request (from an allocator of its own, so that a
// script that changes clips every frame leaves nothing behind).
//
// A constant that fails its read or its check is not kept: GetControllerConstant answers null
// and an error names the controller and the first broken field. Main thread only.
#include <cstdint>
#include <string>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Gaitrix/ControllerConstant.h"

class AnimatorController : public RuntimeAnimatorController
{
    VANTU_OBJECT_CLASS(AnimatorController, RuntimeAnimatorController)
  public:
    static constexpr size_t kBlockSize = 4096;

    explicit AnimatorController(MemoryLabel label);
    ~AnimatorController() override;

    // Builds the animation set bindings once, when there is a constant.
    void AwakeAfterLoad(int32_t awakeMode) override;

    const gaitrix::ControllerConstant* GetControllerConstant() override
    {
        return m_Valid ? m_Controller : nullptr;
    }
    // Built again here after a clip changed.
    AnimatorBindings::AnimationSetBindings* GetAnimationSetBindings() override;
    AnimationClips GetAnimationClips() override { return m_AnimationClips; }
    AnimationClips GetOriginalAnimationClips() override { return m_AnimationClips; }
    std::string StringFromID(uint32_t id) override { return gaitrix::StringFromID(m_TOS, id); }

    // The first broken field of the constant the last read refused, empty when it was kept.
    const std::string& GetBrokenField() const { return m_BrokenField; }
    gaitrix::TOSMap& GetTOS() { return m_TOS; }
    gaitrix::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }
    // Tells the users that what they derived from the controller is stale.
    void NotifyUsers();
    // Tells the users, then drops the set: a clip it lists changed.
    void ClipsChanged();

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    AnimationClips m_AnimationClips;
    uint32_t m_ControllerSize = 0;

  private:
    template <class TransferFunction> void TransferContents(TransferFunction& transfer);
    template <class TransferFunction> void PrepareConstant(TransferFunction& transfer);
    void ReleaseConstant();
    void DropAnimationSet();
    void FinishRead(bool failed);

    gaitrix::memory::ChainedAllocator m_Allocator{kBlockSize};
    gaitrix::ControllerConstant* m_Controller = nullptr;
    bool m_Valid = false;
    std::string m_BrokenField;
    AnimatorBindings::AnimationSetBindings* m_AnimationSetBindings = nullptr;
    // The set built after a clip changed comes from here and goes back when it is dropped.
    gaitrix::memory::GaitrixAllocator m_RebuildAllocator{kMemAnimation};
    bool m_SetRebuilt = false;     // the set is from the rebuild allocator
    bool m_RebuildPending = false; // dropped after a clip changed: build on the next request
    gaitrix::TOSMap m_TOS;
};

template <class TransferFunction> void AnimatorController::PrepareConstant(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsReading())
    {
        // Read again (a reload): the users drop what points into the old constant and its
        // bindings first; the read starts from a fresh constant, whose bindings awake builds.
        if (m_Controller)
        {
            NotifyUsers();
            ReleaseConstant();
        }
    }
    if (!m_Controller)
    {
        if constexpr (requires { transfer.GetReader().GetBytesLeft(); })
        {
            // The stored size is only a hint: never more than the object's data can hold.
            const uint64_t left = transfer.GetReader().GetBytesLeft();
            const uint64_t hint = m_ControllerSize < left ? m_ControllerSize : left;
            if (hint > kBlockSize)
                m_Allocator.Reserve(size_t(hint));
        }
        m_Controller = m_Allocator.Construct<gaitrix::ControllerConstant>(4);
        m_Valid = m_Controller != nullptr;
    }
    transfer.SetUserData(static_cast<gaitrix::memory::Allocator*>(&m_Allocator));
}

template <class TransferFunction> void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // The constant and the names hold no references.
        TRANSFER(m_AnimationClips);
    }
    else
        TransferContents(transfer);
}

template <class TransferFunction> void AnimatorController::TransferContents(TransferFunction& transfer)
{
    TRANSFER(m_ControllerSize);
    if constexpr (!TransferFunction::IsReading() && !TransferFunction::IsWriting())
    {
        // The type tree describes a default constant.
        gaitrix::memory::ChainedAllocator scratch(kBlockSize);
        transfer.SetUserData(static_cast<gaitrix::memory::Allocator*>(&scratch));
        gaitrix::ControllerConstant prototype;
        transfer.Transfer(prototype, "m_Controller");
        transfer.SetUserData(nullptr);
    }
    else
    {
        PrepareConstant(transfer);
        if (m_Controller)
            transfer.Transfer(*m_Controller, "m_Controller");
        transfer.SetUserData(nullptr);
    }
    gaitrix::TransferTOS(transfer, m_TOS);
    TRANSFER(m_AnimationClips);
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        FinishRead(gaitrix::ReadFailed(transfer) || !m_Controller);
}

void RegisterClass_AnimatorController();
