#include "Runtime/Player/Serialize/BinaryCloneStream.h"

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/ObjectCloning.h"
#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Player/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Player/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Player/Serialize/RemapPPtrTransfer.h"

namespace
{
class BinaryCloneStream : public ObjectCloneStream
{
  public:
    BinaryCloneStream() : m_Writer(kMemTempAlloc) {}

    void CopyObject(Object& source, Object& copy, GenerateIDFunctor& remap) override
    {
        BinaryWriteTransfer write(kSkipHierarchyLinks, BinaryWriteTransfer::kNoTargetPlatform);
        write.GetWriter().Begin(m_Writer);
        source.TransferWrite(write);
        write.GetWriter().End();

        // The reader reports reading past the written length itself.
        const uint32_t length = m_Writer.GetLength();
        MemoryCacherReadBlocks blocks(m_Writer.GetBlocks(), length, BlockMemoryCacheWriter::kBlockSize);
        BinaryReadTransfer read(kSkipHierarchyLinks);
        BlockReader& reader = read.GetReader();
        reader.InitRead();
        reader.Begin(blocks, 0, length);
        copy.TransferRead(read);
        reader.End();

        RemapPPtrTransfer remapTransfer(kSkipHierarchyLinks, true);
        remapTransfer.SetGenerateIDFunctor(&remap);
        copy.TransferRemap(remapTransfer);
    }

  private:
    BlockMemoryCacheWriter m_Writer;
};

ObjectCloneStream* CreateBinaryCloneStream()
{
    return new BinaryCloneStream();
}
} // namespace

void InstallBinaryCloneStream()
{
    SetObjectCloneStreamFactory(&CreateBinaryCloneStream);
}
