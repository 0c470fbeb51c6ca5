/*
 * Registers the avatar class, judges each finished read and tells dependents when the avatar loads
 * or goes. Transfer in the header ends a read in FinishRead, which either keeps the constant or
 * drops it with an error. CheckConsistency then goes through GetAsset, so it repairs only a
 * constant that was kept.
 */
#include "Runtime/Gaitrix/Assets/Avatar.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

Avatar::Avatar(MemoryLabel label) : NamedObject(label), m_Dependents(this, kMemAnimation) {}

Avatar::~Avatar()
{
    // The dependents may still read the constant while they hear of it.
    m_Dependents.SendMessage(kOnDidModifyAvatar);
    m_Dependents.Clear();
    m_TOS.clear();
    ReleaseConstant();
}

void Avatar::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    m_Dependents.SendMessage(kOnDidModifyAvatar);
}

void Avatar::CheckConsistency()
{
    Super::CheckConsistency();
    if (GetAsset())
        gaitrix::RepairHumanSkeletonIndexArray(*m_Avatar, m_Allocator);
}

void Avatar::ReleaseConstant()
{
    // The reset frees the memory m_Avatar points into, so pointer and flag must be cleared with
    // it. m_TOS and m_BrokenField stay, which lets GetBrokenField answer after a refused read.
    m_Allocator.Reset();
    m_Avatar = nullptr;
    m_Valid = false;
}

void Avatar::FinishRead(bool failed)
{
    // Transfer passes failed as true when m_Avatar is null, so the check below dereferences only
    // an existing constant.
    std::string brokenField;
    if (failed)
        brokenField = "m_Avatar";
    else if (!gaitrix::ValidateAvatarConstant(*m_Avatar, brokenField))
        failed = true;
    m_BrokenField = failed ? brokenField : std::string();
    if (!failed)
    {
        m_Valid = true;
        return;
    }
    const std::string message = "The avatar '" + std::string(GetName()) + "' has a broken constant (" +
                                brokenField + "): it is not used";
    ErrorStringObject(message.c_str(), GetInstanceID());
    // Nothing may evaluate it; the next read starts from a fresh constant.
    ReleaseConstant();
}

namespace
{
void RegisterAvatarClass()
{
    RegisterObjectClass<Avatar>();
    RegisterObjectTransfers<Avatar>();
}

void InitializeAvatarClass()
{
    gaitrix::RegisterAvatarConstantRenames();
}
} // namespace

void RegisterClass_Avatar()
{
    RegisterClassCallbacks(ClassID_Avatar, &RegisterAvatarClass, &InitializeAvatarClass, nullptr, nullptr);
}
