#include "Runtime/Mono/Serialization/MonoBehaviourFields.h"

#include <mutex>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/Serialization/TransferMonoFields.h"

namespace
{
void ReleaseSlot(void* data)
{
    MonoTransferCommandCacheSlot* slot = static_cast<MonoTransferCommandCacheSlot*>(data);
    DestroyMonoTransferCommandCache(slot->exchange(nullptr));
    delete slot;
}

// Script caches are shared by the main and the loading thread; the slot is made once.
MonoTransferCommandCacheSlot* SlotOf(MonoScriptCache* cache)
{
    if (!cache)
        return nullptr;
    static std::mutex creation;
    std::lock_guard<std::mutex> hold(creation);
    if (!cache->serializationData)
    {
        cache->serializationData = new MonoTransferCommandCacheSlot(nullptr);
        cache->releaseSerializationData = ReleaseSlot;
    }
    return static_cast<MonoTransferCommandCacheSlot*>(cache->serializationData);
}

template <class Transfer> void TransferFields(MonoBehaviour& behaviour, Transfer& transfer)
{
    TransferMonoFields(transfer, behaviour.GetInstance(), behaviour.GetScriptingClass(),
                       SlotOf(behaviour.GetScriptCache()));
}
} // namespace

void InstallMonoBehaviourFieldTransfer()
{
    MonoBehaviourFieldTransfer functions;
    functions.write = TransferFields<BinaryWriteTransfer>;
    functions.read = TransferFields<BinaryReadTransfer>;
    functions.remap = TransferFields<RemapPPtrTransfer>;
    functions.typeTree = TransferFields<TypeTreeTransfer>;
    SetMonoBehaviourFieldTransfer(functions);
}
