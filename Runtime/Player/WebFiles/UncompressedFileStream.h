#pragma once
// The in-memory stream of "VantuRaw" files: the payload is the stored data itself, copied into
// blocks as it arrives. Its creator sets the total size (complete file size minus header size).
#include "Runtime/Player/WebFiles/FileStream.h"
#include "Runtime/Player/WebFiles/StreamBlocks.h"

class UncompressedFileStream : public FileStream
{
  public:
    explicit UncompressedFileStream(uint32_t totalSize) : m_TotalSize(totalSize) {}
    void AddEntry(const char* name, uint32_t start, uint32_t end) override;
    void Finish() override;
    // Bytes beyond the total size are reported and dropped; only what was kept counts as
    // received, so the sizes never claim data the blocks do not hold.
    void Feed(const uint8_t* data, uint32_t length) override;
    int GetKind() const override { return kFileStreamUncompressedMemory; }
    uint32_t GetTotalSize() const override { return m_TotalSize; }
    uint32_t GetProcessedSize() const override { return m_ReceivedSize.load(std::memory_order_acquire); }

    bool ParseDirectoryTolerant()
    {
        return ParseDirectoryFromBlocks(m_Blocks.GetTable(), GetProcessedSize(), true);
    }

  protected:
    // The part of a piece that still fits; reports the rest as dropped.
    uint32_t AcceptedLength(uint32_t length);
    void AddReceived(uint32_t length);

  private:
    uint32_t m_TotalSize;
    std::atomic<uint32_t> m_ReceivedSize{0};
    StreamBlocks m_Blocks;
};
