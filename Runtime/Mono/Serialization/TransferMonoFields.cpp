/*
 * Moves the fields of one managed object through a transfer by running a list of commands made for
 * its class. The four public overloads differ in the transfer type and the kind they pass on; the
 * shared function takes the cached list, or builds one, and runs it on the instance. The transfer
 * travels on as an untyped pointer, so the kind must match its real type.
 */
#include "Runtime/Mono/Serialization/TransferMonoFields.h"

#include "Runtime/Mono/MonoManager.h"

namespace
{
void RunMonoFieldCommands(void* transfer, MonoTransferKind kind, MonoObject* instance, MonoClass* scriptClass,
                          MonoScriptCache* cache)
{
    if (!instance || !scriptClass)
        return;
    const MonoTransferKey key = MonoTransferKeyForKind(kind);
    const MonoTransferCommandList* list = GetMonoTransferCommands(cache, key);
    // Without a script cache (or an entry for the key) the list lives for this transfer only.
    MonoTransferCommandList temporary;
    if (!list)
    {
        MonoManager* manager = GetMonoManagerIfExists();
        // Building a list needs the manager's common classes, so without a manager nothing is
        // transferred. A cached list does not need it.
        if (!manager)
            return;
        MonoTransferBuildContext context;
        context.klass = scriptClass;
        context.commonClasses = &manager->GetCommonClasses();
        context.key = key;
        BuildMonoTransferCommands(context, temporary, false);
        // temporary is declared outside this block because list points to it until the commands
        // have run.
        list = &temporary;
    }
    MonoTransferData data;
    data.isObject = true;
    data.address = reinterpret_cast<uint8_t*>(instance);
    RunMonoTransferCommands(list->begin(), list->end(), transfer, data);
}
} // namespace

void TransferMonoFields(BinaryReadTransfer& transfer, MonoObject* instance, MonoClass* scriptClass,
                        MonoScriptCache* cache)
{
    RunMonoFieldCommands(&transfer, kMonoTransferRead, instance, scriptClass, cache);
}

void TransferMonoFields(BinaryWriteTransfer& transfer, MonoObject* instance, MonoClass* scriptClass,
                        MonoScriptCache* cache)
{
    RunMonoFieldCommands(&transfer, kMonoTransferWrite, instance, scriptClass, cache);
}

void TransferMonoFields(RemapPPtrTransfer& transfer, MonoObject* instance, MonoClass* scriptClass,
                        MonoScriptCache* cache)
{
    RunMonoFieldCommands(&transfer, kMonoTransferRemap, instance, scriptClass, cache);
}

void TransferMonoFields(TypeTreeTransfer& transfer, MonoObject* instance, MonoClass* scriptClass,
                        MonoScriptCache* cache)
{
    RunMonoFieldCommands(&transfer, kMonoTransferTypeTree, instance, scriptClass, cache);
}
