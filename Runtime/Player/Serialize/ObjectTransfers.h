#pragma once
// Enters a class's templated Transfer, instantiated for the four transfers, in the transfer
// table behind Object's virtual transfer operations. The type-tree instance opens "Base"
// typed with the object's registered class name around the class's fields.
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/ObjectTransferTable.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Player/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

template <class T, class TransferFunction>
void TransferObjectOfClass(Object& object, TransferFunction& transfer)
{
    static_cast<T&>(object).Transfer(transfer);
}

template <class T> void TransferTypeTreeOfClass(Object& object, TypeTreeTransfer& transfer)
{
    transfer.BeginField("Base", Object::ClassIDToString(object.GetClassID()), &object, 0);
    static_cast<T&>(object).Transfer(transfer);
    transfer.EndField();
}

template <class T> void RegisterObjectTransfers()
{
    SetObjectTransferFunctions(T::kClassID, ObjectTransferFunctions{
                                                &TransferObjectOfClass<T, BinaryWriteTransfer>,
                                                &TransferObjectOfClass<T, BinaryReadTransfer>,
                                                &TransferObjectOfClass<T, RemapPPtrTransfer>,
                                                &TransferTypeTreeOfClass<T>,
                                            });
}

// The classes of the object-model core, whose code lies below the transfers. Called once at
// start-up, before any object is read or written.
void RegisterCoreClassTransfers();
