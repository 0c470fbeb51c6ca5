#pragma once
// The entry points of managed-field serialization: a script component's transfer calls the
// one of its transfer kind with its managed instance, the class of its script cache and that
// script cache, whose lists serve every instance of the class. The script cache may be null:
// the list is then built for this transfer only.
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Mono/Serialization/MonoTransferCommandList.h"

struct MonoScriptCache;

class BinaryReadTransfer;
class BinaryWriteTransfer;
class RemapPPtrTransfer;
class TypeTreeTransfer;

// Each does nothing for a null instance or class. The instance's fields follow one another in
// the stream in command order, with no names, counts or markers between them.
void TransferMonoFields(BinaryReadTransfer& transfer, MonoObject* instance, MonoClass* scriptClass,
                        MonoScriptCache* cache);
void TransferMonoFields(BinaryWriteTransfer& transfer, MonoObject* instance, MonoClass* scriptClass,
                        MonoScriptCache* cache);
void TransferMonoFields(RemapPPtrTransfer& transfer, MonoObject* instance, MonoClass* scriptClass,
                        MonoScriptCache* cache);
// Adds the fields' nodes below the transfer's current node.
void TransferMonoFields(TypeTreeTransfer& transfer, MonoObject* instance, MonoClass* scriptClass,
                        MonoScriptCache* cache);
