#pragma once
// The streams that turn a web file's payload, fed piece by piece on a download's worker
// thread, into complete named files. The payload's stored data starts with a directory
// (big-endian: file count, then per file a NUL-terminated name, its offset and its size)
// followed by the files' bytes.
//
// For the asset bundle loader: hold GetEntryMutex() while reading GetEntries(), or use
// FindEntry() for a copy. An entry is listed only once all of its bytes have arrived; an
// in-memory stream's entry reaches them through its block table (ReadEntryBytes), a disk-cache
// stream's entry has none (its file is in the cache folder).
#include <atomic>
#include <cstdint>
#include <string>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

struct FileStreamEntry
{
    std::string name;
    uint32_t end = 0;                 // offset + size in the stored data
    uint8_t* const* blocks = nullptr; // the stream's block table; null for disk-cache streams
    uint32_t start = 0;

    uint32_t GetSize() const { return end - start; }
};

enum FileStreamKind
{
    kFileStreamCompressedMemory = 0,
    kFileStreamCompressedDiskCache = 1,
    kFileStreamUncompressedMemory = 2,
    kFileStreamUncompressedDiskCache = 3,
};

extern const char kWebFileDirectoryError[]; // "Invalid Vantu Web File (Can't read Directory)."

class FileStream
{
  public:
    FileStream();
    virtual void AddEntry(const char* name, uint32_t start, uint32_t end) = 0;
    virtual ~FileStream();
    virtual void Finish() = 0;
    virtual void Feed(const uint8_t* data, uint32_t length) = 0;
    virtual int GetKind() const = 0;
    virtual uint32_t GetTotalSize() const = 0;
    virtual uint32_t GetProcessedSize() const = 0;

    // Reads the directory from the stored data's first bytes, replacing the entry list. Every
    // entry must lie within the total size. False with the directory error otherwise.
    bool ParseDirectory(const uint8_t* data, uint32_t length);
    // Compares the listed files' bytes, in directory order, with the expected CRC (0: none).
    void CheckCrc();

    bool HasError() const { return m_HasError.load(std::memory_order_acquire); }
    std::string GetError() const;
    void SetError(const std::string& error);

    void SetExpectedCrc(uint32_t crc) { m_ExpectedCrc = crc; }
    uint32_t GetExpectedCrc() const { return m_ExpectedCrc; }

    // Bytes that arrived beyond the total size and were not kept.
    uint32_t GetDroppedSize() const { return m_DroppedSize.load(std::memory_order_acquire); }

    Mutex& GetEntryMutex() const { return m_Mutex; }
    const dynamic_array<FileStreamEntry>& GetEntries() const { return m_Entries; }
    bool FindEntry(const char* name, FileStreamEntry& entry) const;
    // Copies length bytes from offset within an in-memory entry's file (both checked).
    static bool ReadEntryBytes(const FileStreamEntry& entry, uint32_t offset, void* destination,
                               uint32_t length);

  protected:
    // The tolerant parse of the in-memory streams: the directory from the first block with
    // the bytes processed so far. While data is arriving (tolerant), an error it produced is
    // dropped again when the stream had none before.
    bool ParseDirectoryFromBlocks(uint8_t* const* blocks, uint32_t available, bool tolerant);
    void PushEntry(const char* name, uint32_t start, uint32_t end, uint8_t* const* blocks);

    dynamic_array<FileStreamEntry> m_Entries{kMemFile};
    mutable Mutex m_Mutex; // guards the entry list and the error text
    std::string m_Error;
    uint32_t m_ExpectedCrc = 0;
    std::atomic<bool> m_HasError{false};
    std::atomic<uint32_t> m_DroppedSize{0};
};
