/*
 * Duplicates an object's state by serializing the source into a temporary byte array and
 * deserializing that into the destination. CopySerializedData compares the classes, and where
 * needed the layouts, before it touches the destination; it then runs both halves and wakes the
 * destination last.
 */
#include "Runtime/Player/Serialize/SerializedDataCopy.h"

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Player/Serialize/MemoryCacheReader.h"
#include "Runtime/Player/Serialize/MemoryCacheWriter.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

void WriteObjectToBuffer(Object& object, dynamic_array<uint8_t>& bytes, uint32_t transferFlags)
{
    bytes.clear_dealloc();
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer transfer(transferFlags, BinaryWriteTransfer::kNoTargetPlatform);
    BlockWriter& writer = transfer.GetWriter();
    writer.Begin(sink);
    object.TransferWrite(transfer);
    const uint32_t position = writer.GetPosition();
    // The array's size is compared only once End() has succeeded, as || evaluates from left to
    // right.
    if (!writer.End() || position != bytes.size())
        ErrorString("Error while writing serialized data.");
}

void ReadObjectFromBuffer(Object& object, dynamic_array<uint8_t>& bytes, uint32_t transferFlags)
{
    MemoryCacheReader source(bytes);
    BinaryReadTransfer transfer(transferFlags);
    BlockReader& reader = transfer.GetReader();
    reader.InitRead();
    reader.Begin(source, 0, source.GetLength());
    object.TransferRead(transfer);
    // The block reader stops at the end of its range and marks itself instead of moving past
    // it: a read beyond the array shows as the mark.
    const bool outOfBounds = reader.IsOutOfBounds();
    const uint32_t position = reader.End();
    if (bytes.size() < position || outOfBounds)
        ErrorString("Error while reading serialized data.");
}

void CopySerializedData(Object& source, Object& destination)
{
    if (source.GetClassID() != destination.GetClassID())
    {
        ErrorString("Source and Destination Types do not match");
        return;
    }
    // For other objects an equal class ID already means an equal layout. Script components can
    // share a class ID and still have different fields, so their trees are compared.
    if (source.HasInstanceSpecificLayout())
    {
        TypeTree sourceTree, destinationTree;
        BuildTypeTreeOfObject(source, sourceTree, kSkipHierarchyLinks);
        BuildTypeTreeOfObject(destination, destinationTree, kSkipHierarchyLinks);
        if (!TypeTreesEqual(sourceTree, destinationTree))
        {
            ErrorString("Source and Destination Types do not match");
            return;
        }
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // Both halves must get the same flags: a field left out by the write but expected by the read
    // would shift every field behind it.
    WriteObjectToBuffer(source, bytes, kSkipHierarchyLinks);
    ReadObjectFromBuffer(destination, bytes, kSkipHierarchyLinks);
    destination.AwakeAfterLoad(kAwakeAfterAddOrCopy);
}
