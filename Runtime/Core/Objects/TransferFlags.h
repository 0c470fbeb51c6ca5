#pragma once
// The words every transfer function speaks: the transfer flags a transfer is made with, the
// meta flags a field carries, and the field macros. The transfers themselves (type tree,
// binary read and write, reference remap) live with the serialized files; core classes only
// need this vocabulary to write their one templated Transfer function.
//
// What a core class's Transfer function asks of a transfer `t`:
//   t.Transfer(data, "m_Name", metaFlags)  one field; class types recurse into data.Transfer(t)
//                                          and name their type through GetTypeString()
//   t.Align()                              pad (or skip) to a multiple of 4 bytes
//   t.SetVersion(n)                        layout version of the current node
//   t.GetFlags()                           the TransferFlags word
//   t.IsReading(), t.IsWriting()           binary read / binary write
//   t.IsRemapPPtrTransfer()                the reference-remapping pass, which also answers
//   t.IsWriteBack(), t.GetGenerateIDFunctor(), t.GetMetaFlags()   (see GenerateIDFunctor.h)
// A type-tree transfer answers false to the three kind questions.
#include <cstdint>

enum TransferFlags : uint32_t
{
    kNoTransferFlags = 0,
    // References are translated between instance IDs and (file ID, path ID) of a content file.
    kReadWriteFromSerializedFile = 0x1,
    // Type-tree nodes whose meta flags carry kTakesNoIndexMask take no index.
    kSkipIndexOfMarkedNodes = 0x20,
    kSerializedFileData = 0x100,
    kSwapEndianess = 0x200,
    // Copying and cloning: the links between game objects, components and transforms are skipped.
    kSkipHierarchyLinks = 0x4000,
    // The object was created on the loading thread and is not yet in the instance-ID map.
    kThreadedLoad = 0x800000,
    kBuiltinResourceFile = 0x1000000,
};

enum TransferMetaFlags : uint32_t
{
    kNoTransferMetaFlags = 0,
    // The reference is strong: reference collection follows it.
    kStrongPPtrMask = 0x40,
    kTakesNoIndexMask = 0x1000,
    // The data of this node is followed by padding to a multiple of 4.
    kAlignBytesFlag = 0x4000,
    // Some node below this one carries kAlignBytesFlag; never inherited by children.
    kAnyChildUsesAlignBytesFlag = 0x8000,
};
// Other meta-flag bits (0x1, 0x10, 0x100, 0x800, 0x10000, 0x400000, 0x800000) are stored in
// the type tree and passed to the remap functor unchanged; classes pass them as numbers.

// Transfers a member under its own name: TRANSFER(m_Name) names the field "m_Name".
#define TRANSFER(x) transfer.Transfer(x, #x)
#define TRANSFER_WITH_FLAGS(x, metaFlags) transfer.Transfer(x, #x, metaFlags)
