/*
 * Moves object references and matrices through the binary streams, adds the type-tree nodes for
 * matrices, bit fields and single leaves, and turns instance IDs into managed wrappers. The read,
 * write and tree forms of a value must keep the same order and sizes, since the tree describes
 * what the other two put through the stream.
 */
#include "Runtime/Mono/Serialization/MonoValueTransfers.h"

#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

namespace
{
// The float of the matrix that the stream's i-th value is: row r = i / 4, column c = i % 4.
int MatrixStreamIndex(int i)
{
    // Value 6 is e12, row 1 and column 2, and comes from float 4 * 2 + 1 = 9: memory goes column
    // by column, the stream row by row.
    return 4 * (i % 4) + i / 4;
}
// In stream order, so it is indexed with i itself and not with the matrix index.
const char* const kMatrixElementNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                             "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
} // namespace

void TransferPPtrRead(int32_t& instanceID, BinaryReadTransfer& transfer)
{
    int32_t fileID = 0, pathID = 0;
    transfer.GetReader().Read4(&fileID);
    // Read even when the flag is off and the value goes unused; otherwise the next field would
    // start 4 bytes early.
    transfer.GetReader().Read4(&pathID);
    if (transfer.GetFlags() & kReadWriteFromSerializedFile)
        instanceID = LocalFileIDToInstanceID(fileID, pathID);
    else
        instanceID = fileID;
}

void TransferPPtrWrite(int32_t instanceID, BinaryWriteTransfer& transfer)
{
    // Outside a serialized file the instance ID travels in the first number with 0 in the second,
    // which is how TransferPPtrRead takes it back.
    FileReference reference{instanceID, 0};
    if (transfer.GetFlags() & kReadWriteFromSerializedFile)
        reference = InstanceIDToFileAndLocalID(instanceID);
    transfer.GetWriter().Write4(&reference.fileID);
    transfer.GetWriter().Write4(&reference.pathID);
}

void TransferMatrix4x4Read(float* matrix, BinaryReadTransfer& transfer)
{
    for (int i = 0; i < 16; ++i)
        transfer.GetReader().Read4(&matrix[MatrixStreamIndex(i)]);
}

void TransferMatrix4x4Write(const float* matrix, BinaryWriteTransfer& transfer)
{
    for (int i = 0; i < 16; ++i)
        transfer.GetWriter().Write4(&matrix[MatrixStreamIndex(i)]);
}

void TransferMatrix4x4TypeTree(float* matrix, TypeTreeTransfer& transfer)
{
    for (int i = 0; i < 16; ++i)
        AddMonoTypeTreeLeaf(transfer, kMatrixElementNames[i], "float", 4, 0,
                            matrix ? &matrix[MatrixStreamIndex(i)] : nullptr);
}

void TransferBitFieldTypeTree(uint32_t* bits, TypeTreeTransfer& transfer)
{
    // Applies to the node the caller has opened; this function opens only the leaf.
    transfer.SetVersion(2);
    AddMonoTypeTreeLeaf(transfer, "m_Bits", "unsigned int", 4, 0x400001, bits);
}

std::string MakeScriptPPtrTypeName(const char* className)
{
    return std::string("PPtr<") + (className ? className : "") + ">";
}

MonoObject* ResolveScriptReference(int32_t instanceID, bool threaded)
{
    // Zero stands for no object, so neither lookup is tried.
    if (instanceID == 0)
        return nullptr;
    Object* object = nullptr;
    if (threaded)
    {
        // The lock covers only the lookup and is released before the load is started.
        LockObjectRegistry();
        object = Object::IDToPointerUnlocked(instanceID);
        UnlockObjectRegistry();
        if (!object)
            object = GetPersistentManagerInterface().LoadObjectThreaded(instanceID);
    }
    else
    {
        object = ResolveInstanceID(instanceID);
    }
    return GetScriptingWrapper(object);
}

// A null class turns the check off, and the wrapper is returned whatever its class.
MonoObject* ResolveScriptReferenceOfClass(int32_t instanceID, bool threaded, MonoClass* klass)
{
    MonoObject* wrapper = ResolveScriptReference(instanceID, threaded);
    // The runtime stores into a field or array whatever it is given: an object of another
    // class in a damaged file would be seen through the wrong type.
    if (wrapper && klass && !mono_object_isinst(wrapper, klass))
        return nullptr;
    return wrapper;
}

void AddMonoTypeTreeLeaf(TypeTreeTransfer& transfer, const char* name, const char* type, int32_t byteSize,
                         uint32_t metaFlags, const void* data)
{
    transfer.BeginField(name, type, data, metaFlags);
    // The size is set on the current node, so this has to happen before EndField.
    transfer.GetCurrentNode()->m_ByteSize = byteSize;
    transfer.EndField();
}
