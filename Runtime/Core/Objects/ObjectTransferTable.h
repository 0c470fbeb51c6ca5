#pragma once
// The four transfer operations of a class, by class ID. A class's one templated Transfer
// function is instantiated for the four transfers where those are defined (with the serialized
// files, above the object model); that layer enters the instances here when it starts, and
// Object's virtual transfer operations call them. A class ID with no entry uses the nearest
// base class that has one, so a class without fields of its own needs no entry.
#include <cstdint>

class Object;
class BinaryWriteTransfer;
class BinaryReadTransfer;
class RemapPPtrTransfer;
class TypeTreeTransfer;

struct ObjectTransferFunctions
{
    void (*write)(Object& object, BinaryWriteTransfer& transfer);
    void (*read)(Object& object, BinaryReadTransfer& transfer);
    void (*remap)(Object& object, RemapPPtrTransfer& transfer);
    void (*typeTree)(Object& object, TypeTreeTransfer& transfer);
};

// Class IDs outside the registry's range are ignored. A later entry replaces an earlier one.
void SetObjectTransferFunctions(int32_t classID, const ObjectTransferFunctions& functions);
void ClearObjectTransferFunctions(int32_t classID);
// The entry of the class or of its nearest base that has one; null when none has.
const ObjectTransferFunctions* FindObjectTransferFunctions(int32_t classID);
