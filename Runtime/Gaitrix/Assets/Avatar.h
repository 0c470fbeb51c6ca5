#pragma once
// Avatar: the asset that carries one rig as an avatar constant, with the table of strings that
// names its skeleton nodes. Animators depend on it through its dependents list and are told
// "OnDidModifyAvatar" when it loads and before its memory goes. All of the constant's memory
// comes from the avatar's chained allocator and is released in one reset.
//
// A constant that fails its read or its check is not kept: GetAsset answers null and an error
// names the avatar and the first broken field. Main thread only.
#include <cstdint>
#include <string>

#include "Runtime/Core/Objects/MutualLinkList.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Gaitrix/AvatarConstant.h"
#include "Runtime/Gaitrix/ValueArray.h"

class Avatar : public NamedObject
{
    VANTU_OBJECT_CLASS(Avatar, NamedObject)
  public:
    static constexpr size_t kBlockSize = 4096;

    explicit Avatar(MemoryLabel label);
    ~Avatar() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    // Rebuilds a human avatar's skeleton index array when it does not match the human skeleton.
    void CheckConsistency() override;

    // Null when there is no valid constant.
    const gaitrix::AvatarConstant* GetAsset() const { return m_Valid ? m_Avatar : nullptr; }
    // The first broken field of the constant the last read refused, empty when it was kept.
    const std::string& GetBrokenField() const { return m_BrokenField; }
    bool IsHuman() const { return GetAsset() && m_Avatar->IsHuman(); }
    const std::string& StringFromID(uint32_t id) const { return gaitrix::StringFromID(m_TOS, id); }
    gaitrix::TOSMap& GetTOS() { return m_TOS; }
    MutualLinkList& GetDependents() { return m_Dependents; }
    gaitrix::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    uint32_t m_AvatarSize = 0;

  private:
    // Steps shared by every transfer: the reservation hint, the allocator of the transfer and a
    // default constant when there is none.
    template <class TransferFunction> void PrepareConstant(TransferFunction& transfer);
    void ReleaseConstant();
    void FinishRead(bool failed);

    gaitrix::memory::ChainedAllocator m_Allocator{kBlockSize};
    gaitrix::AvatarConstant* m_Avatar = nullptr;
    bool m_Valid = false;
    std::string m_BrokenField;
    gaitrix::TOSMap m_TOS;
    MutualLinkList m_Dependents;
};

template <class TransferFunction> void Avatar::PrepareConstant(TransferFunction& transfer)
{
    if (!m_Avatar)
    {
        if constexpr (requires { transfer.GetReader().GetBytesLeft(); })
        {
            // The stored size is only a hint: never more than the object's data can hold.
            const uint64_t left = transfer.GetReader().GetBytesLeft();
            const uint64_t hint = m_AvatarSize < left ? m_AvatarSize : left;
            if (hint > kBlockSize)
                m_Allocator.Reserve(size_t(hint));
        }
        m_Avatar = m_Allocator.Construct<gaitrix::AvatarConstant>(16);
        m_Valid = m_Avatar != nullptr;
    }
    transfer.SetUserData(static_cast<gaitrix::memory::Allocator*>(&m_Allocator));
}

template <class TransferFunction> void Avatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return; // the constant holds no references
    TRANSFER(m_AvatarSize);
    if constexpr (!TransferFunction::IsReading() && !TransferFunction::IsWriting())
    {
        // The type tree describes a default constant.
        gaitrix::memory::ChainedAllocator scratch(kBlockSize);
        transfer.SetUserData(static_cast<gaitrix::memory::Allocator*>(&scratch));
        gaitrix::AvatarConstant prototype;
        transfer.Transfer(prototype, "m_Avatar");
        transfer.SetUserData(nullptr);
    }
    else
    {
        PrepareConstant(transfer);
        if (m_Avatar)
            transfer.Transfer(*m_Avatar, "m_Avatar");
        transfer.SetUserData(nullptr);
    }
    gaitrix::TransferTOS(transfer, m_TOS);
    if constexpr (TransferFunction::IsReading())
        FinishRead(gaitrix::ReadFailed(transfer) || !m_Avatar);
}

void RegisterClass_Avatar();
