/*
 * Instantiates one template for the four transfer kinds and registers the results as the functions
 * for script components' managed fields. Each passes the component's instance, class and script
 * cache to TransferMonoFields, so the four kinds share one path.
 */
#include "Runtime/Mono/Serialization/MonoBehaviourFields.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/Serialization/TransferMonoFields.h"

namespace
{
template <class Transfer> void TransferFields(MonoBehaviour& behaviour, Transfer& transfer)
{
    TransferMonoFields(transfer, behaviour.GetInstance(), behaviour.GetScriptingClass(),
                       behaviour.GetScriptCache());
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
