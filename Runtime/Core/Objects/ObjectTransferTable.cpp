#include "Runtime/Core/Objects/ObjectTransferTable.h"

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/Object.h"

namespace
{
// Filled on the main thread at start-up, read afterwards from any thread.
struct TransferTableEntry
{
    ObjectTransferFunctions functions;
    bool present;
};
TransferTableEntry g_TransferTable[kClassIDCount];
} // namespace

void SetObjectTransferFunctions(int32_t classID, const ObjectTransferFunctions& functions)
{
    if (classID < 0 || classID >= kClassIDCount)
        return;
    g_TransferTable[classID] = TransferTableEntry{functions, true};
}

void ClearObjectTransferFunctions(int32_t classID)
{
    if (classID >= 0 && classID < kClassIDCount)
        g_TransferTable[classID] = TransferTableEntry();
}

const ObjectTransferFunctions* FindObjectTransferFunctions(int32_t classID)
{
    // Bounded: the registry's base chains end at Object, whose base is -1.
    for (int steps = 0; classID >= 0 && classID < kClassIDCount && steps < kClassIDCount; ++steps)
    {
        if (g_TransferTable[classID].present)
            return &g_TransferTable[classID].functions;
        if (classID == ClassID_Object)
            break;
        classID = Object::GetSuperClassID(classID);
    }
    return nullptr;
}

// Object's transfer operations: the class's entry, nothing when it has none.
void Object::TransferWrite(BinaryWriteTransfer& transfer)
{
    if (const ObjectTransferFunctions* functions = FindObjectTransferFunctions(GetClassID()))
        functions->write(*this, transfer);
}
void Object::TransferRead(BinaryReadTransfer& transfer)
{
    if (const ObjectTransferFunctions* functions = FindObjectTransferFunctions(GetClassID()))
        functions->read(*this, transfer);
}
void Object::TransferRemap(RemapPPtrTransfer& transfer)
{
    if (const ObjectTransferFunctions* functions = FindObjectTransferFunctions(GetClassID()))
        functions->remap(*this, transfer);
}
void Object::TransferTypeTree(TypeTreeTransfer& transfer)
{
    if (const ObjectTransferFunctions* functions = FindObjectTransferFunctions(GetClassID()))
        functions->typeTree(*this, transfer);
}
