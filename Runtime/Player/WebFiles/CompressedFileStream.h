#pragma once
// The streams of "VantuWeb" files: the payload is an LZMA stream in the SDK's classic form
// (5 property bytes, the uncompressed size as 8 little-endian bytes of which the low 4 count,
// then the compressed data), decompressed as it arrives through one 256 KB output buffer.
#include <lzma/LzmaDec.h>

#include "Runtime/Player/WebFiles/FileStream.h"
#include "Runtime/Player/WebFiles/StreamBlocks.h"

constexpr uint32_t kLzmaHeaderSize = 13;
constexpr uint32_t kDecompressBufferSize = 0x40000;
// A dictionary above this is refused as unsupported: a downloaded header must not make the
// decoder allocate whatever it names.
constexpr uint32_t kMaxLzmaDictionarySize = 0x4000000;

class CompressedFileStream : public FileStream
{
  public:
    CompressedFileStream();
    ~CompressedFileStream() override;
    void Finish() override;
    void Feed(const uint8_t* data, uint32_t length) override;
    uint32_t GetTotalSize() const override { return m_TotalSize; }
    uint32_t GetProcessedSize() const override { return m_ProcessedSize.load(std::memory_order_acquire); }

  protected:
    // Takes the count bytes just decompressed into m_OutputBuffer, which belong at stored-data
    // offset GetProcessedSize().
    virtual void ProcessDecompressed(uint32_t count) = 0;

    const uint8_t* GetOutputBuffer() const { return m_OutputBuffer; }

  private:
    bool ReadLzmaHeader(const uint8_t*& data, uint32_t& length);
    void ReleaseDecoder();

    CLzmaDec m_Decoder;
    bool m_HeaderRead = false;
    bool m_DecoderAllocated = false;
    uint32_t m_TotalSize = 0;
    std::atomic<uint32_t> m_ProcessedSize{0};
    uint8_t* m_OutputBuffer = nullptr;
};

// Keeps the stored data in memory blocks, where the asset bundle loader finds the files.
class CompressedFileStreamMemory : public CompressedFileStream
{
  public:
    void AddEntry(const char* name, uint32_t start, uint32_t end) override;
    void Finish() override;
    int GetKind() const override { return kFileStreamCompressedMemory; }

    // The tolerant directory parse the per-frame update runs while data arrives.
    bool ParseDirectoryTolerant()
    {
        return ParseDirectoryFromBlocks(m_Blocks.GetTable(), GetProcessedSize(), true);
    }

  protected:
    void ProcessDecompressed(uint32_t count) override;

  private:
    StreamBlocks m_Blocks;
};
