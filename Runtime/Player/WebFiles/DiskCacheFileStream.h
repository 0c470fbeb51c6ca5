#pragma once
// Streams of cached downloads: each file of the web file is written into a temporary folder of
// the web player cache (reached through WebCacheAccess) and the folder is moved into place when
// the download finishes. Entries carry no block table: their bytes are in the cache folder.
// A temporary folder holds "__lock", open and locked for the stream's life, so the cache's
// clean-up and eviction see that it is in use.
#include <ctime>
#include <vector>

#include "Runtime/Core/Files/File.h"
#include "Runtime/Player/WebFiles/CompressedFileStream.h"
#include "Runtime/Player/WebFiles/UncompressedFileStream.h"
#include "Runtime/Player/WebFiles/WebPlayerCache.h"

constexpr uint32_t kDiskCacheStagingSize = 0x40000;

// The file writing both disk-cache streams share.
class DiskCacheWriter
{
  public:
    DiskCacheWriter(const std::string& url, int32_t version);
    ~DiskCacheWriter();

    // The temporary folder and its lock; false (with the stream's error) when there is none.
    bool Open(FileStream& stream);
    // Checks that the cache can hold totalSize bytes, making room when it must.
    bool CheckSpace(FileStream& stream, uint32_t totalSize);
    // Writes stored-data bytes [offset, offset + count) into the entries' files.
    void Write(FileStream& stream, uint32_t offset, const uint8_t* data, uint32_t count, uint32_t totalSize);
    // Moves the finished folder into the cache.
    void Commit(FileStream& stream);

  private:
    // One walk of the entries; true when it kept an entry out because another file was open.
    bool WritePass(FileStream& stream, uint32_t offset, const uint8_t* data, uint32_t count);
    void CloseDataFile();
    void CloseFiles();

    static constexpr size_t kNoEntry = size_t(-1);

    File m_DataFile;
    // The entry whose file is open (kNoEntry when none is), and how far each entry's file has
    // been written from its start: a directory need not list the files in the order of their
    // data, so a piece may reach an entry before the one it lists first.
    size_t m_CurrentEntry = kNoEntry;
    std::vector<uint32_t> m_Written;
    WebCacheLockFile m_LockFile;
    std::string m_CurrentFileName;
    std::string m_TemporaryFolder;
    std::string m_URL;
    int32_t m_Version;
    uint64_t m_BytesWritten = 0;
    bool m_FolderExists = false;
};

class CompressedFileStreamDiskCache : public CompressedFileStream
{
  public:
    CompressedFileStreamDiskCache(const std::string& url, int32_t version);
    void AddEntry(const char* name, uint32_t start, uint32_t end) override;
    void Finish() override;
    int GetKind() const override { return kFileStreamCompressedDiskCache; }

  protected:
    void ProcessDecompressed(uint32_t count) override;

  private:
    DiskCacheWriter m_Writer;
    bool m_FirstBytes = true;
};

class UncompressedFileStreamDiskCache : public UncompressedFileStream
{
  public:
    UncompressedFileStreamDiskCache(uint32_t totalSize, const std::string& url, int32_t version);
    ~UncompressedFileStreamDiskCache() override;
    void AddEntry(const char* name, uint32_t start, uint32_t end) override;
    void Finish() override;
    void Feed(const uint8_t* data, uint32_t length) override;
    int GetKind() const override { return kFileStreamUncompressedDiskCache; }

  private:
    void WritePart(const uint8_t* data, uint32_t length);

    DiskCacheWriter m_Writer;
    uint8_t* m_Staging = nullptr;
    // The directory is read from the first bytes; until then each piece is kept here too.
    std::string m_DirectoryBytes;
    bool m_DirectoryRead = false;
};
