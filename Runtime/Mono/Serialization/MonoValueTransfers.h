#pragma once
// Serialization helpers shared by the managed-field commands and the engine's own classes:
// object references in the stream, the 4x4 matrix's element order, the bit field of a layer
// mask, and turning a read instance ID back into a managed reference.
#include <cstdint>
#include <string>

#include "Runtime/Mono/MonoTypes.h"

class BinaryReadTransfer;
class BinaryWriteTransfer;
class TypeTreeTransfer;

// With the transfer's file bit set a reference is (file ID, local ID) of the file being read
// or written; otherwise the instance ID and a second int32 that is ignored.
void TransferPPtrRead(int32_t& instanceID, BinaryReadTransfer& transfer);
void TransferPPtrWrite(int32_t instanceID, BinaryWriteTransfer& transfer);

// Sixteen floats in the order e00, e01, ..., e33 (row first) of a column-major matrix.
void TransferMatrix4x4Read(float* matrix, BinaryReadTransfer& transfer);
void TransferMatrix4x4Write(const float* matrix, BinaryWriteTransfer& transfer);
// The children "e00" ... "e33" of the current node.
void TransferMatrix4x4TypeTree(float* matrix, TypeTreeTransfer& transfer);
// Version 2 and the "m_Bits" child of the current node.
void TransferBitFieldTypeTree(uint32_t* bits, TypeTreeTransfer& transfer);

// "PPtr<" + class name + ">", of any length.
std::string MakeScriptPPtrTypeName(const char* className);

// The managed wrapper of the object with that ID, loading it when needed; null for 0 and for
// objects that can be neither found nor loaded. Threaded: the caller is not the main thread,
// so the instance-ID map is read under the object-registry lock and a missing object is loaded
// with the persistent manager's threaded load.
MonoObject* ResolveScriptReference(int32_t instanceID, bool threaded);
// The same, null also when the object is not of the class (a field's or an array's element
// class) or one derived from it.
MonoObject* ResolveScriptReferenceOfClass(int32_t instanceID, bool threaded, MonoClass* klass);

// A type-tree node with no children: a field of a fixed size.
void AddMonoTypeTreeLeaf(TypeTreeTransfer& transfer, const char* name, const char* type, int32_t byteSize,
                         uint32_t metaFlags, const void* data = nullptr);
