#pragma once
// A file on disk as a block source, read through a small least-recently-used cache of blocks.
// Every open serialized file owns one (7168-byte blocks, 2 cached), so the cache stays small;
// bulk reads of whole blocks bypass it. Not safe for concurrent use: the persistent manager's
// lock serializes every read.
#include <map>

#include "Runtime/Core/Files/File.h"
#include "Runtime/Player/Serialize/CacheReaderBase.h"

class FileCacherRead : public CacheReaderBase
{
  public:
    // The path is made absolute against the current directory. A file that cannot be opened is
    // reported; the source stays usable and answers every read with nothing.
    FileCacherRead(const std::string& path, uint32_t blockSize, uint32_t blockLimit);
    ~FileCacherRead() override;

    void ReadRange(void* buffer, uint32_t position, uint32_t size) override;
    void AcquireBlock(int32_t blockIndex, uint8_t*& begin, uint8_t*& end) override;
    void ReleaseBlock(int32_t blockIndex) override;
    uint32_t GetBlockSize() const override { return m_BlockSize; }
    std::string GetSourceName() const override { return m_Path; }
    uint32_t GetLength() const override { return m_FileSize; }

    size_t GetCachedBlockCount() const { return m_Blocks.size(); }

  private:
    struct CachedBlock
    {
        uint8_t* data;
        int32_t blockIndex;
        int32_t acquireCount;
        uint32_t lastUse;
    };

    // Frees the idle block used longest ago; false when every block is acquired.
    bool EvictBlock();
    // Bytes of the file that block i holds.
    uint32_t BlockLength(int32_t blockIndex) const;
    // Bytes read; the rest of the buffer is zeroed and a short read reported.
    uint32_t ReadFromFile(void* buffer, uint64_t position, uint32_t size);

    std::map<int32_t, CachedBlock> m_Blocks;
    uint32_t m_BlockSize;
    uint32_t m_BlockLimit;
    uint32_t m_FileSize;
    uint32_t m_UseCounter = 0;
    bool m_ReportedShortRead = false;
    std::string m_Path;
    File m_File;
};
