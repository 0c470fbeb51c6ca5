/*
 * Gathers reachable objects by posing as the ID generator of a remapping pass: each pass calls
 * back into MapInstanceID, which records new strong references and queues them for the outermost
 * call's loop.
 */
#include "Runtime/Player/Serialize/IDCollectorFunctor.h"

#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Player/Serialize/RemapPPtrTransfer.h"

int32_t IDCollectorFunctor::MapInstanceID(int32_t instanceID, uint32_t metaFlags)
{
    if (!(metaFlags & kStrongPPtrMask))
        return instanceID;
    Object* object = ResolveInstanceID(instanceID);
    if (!object)
        return instanceID;
    // Inserting before walking ends cycles: when A refers to B and B back to A, the second sight
    // of A stops here.
    if (!m_InstanceIDs->insert(instanceID).second)
        return instanceID;
    m_Pending.push_back(instanceID);
    // Calls made from within a walk only queue their ID; the loop below picks it up.
    if (m_Walking)
        return instanceID;
    // The outermost call walks everything found until nothing new turns up.
    m_Walking = true;
    while (!m_Pending.empty())
    {
        const int32_t next = m_Pending.back();
        m_Pending.pop_back();
        // Walking an object may load others and so move or drop earlier ones: resolve anew.
        if (Object* pending = ResolveInstanceID(next))
            WalkReferencesOf(*pending);
    }
    m_Walking = false;
    return instanceID;
}

void IDCollectorFunctor::WalkReferencesOf(Object& object)
{
    RemapPPtrTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(this);
    object.TransferRemap(transfer);
}

void CollectReferencedInstanceIDs(Object& object, std::set<int32_t>& instanceIDs)
{
    IDCollectorFunctor collector(instanceIDs);
    collector.MapInstanceID(object.GetInstanceID(), kStrongPPtrMask);
}
