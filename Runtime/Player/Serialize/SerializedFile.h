#pragma once
// One opened content file: a header, a metadata block listing every object with its class ID
// and the byte range of its data, the other files its objects refer to, and the objects' data
// in the binary form of the transfers. Headers are big-endian; metadata is in the file's byte
// order; object data is little-endian. The persistent manager opens files and asks them for
// single objects by path ID.
//
// Everything the header and metadata give (sizes, counts, offsets) is checked against what
// the file holds before use: a file that fails is not opened, and no object is read beyond
// its own range.
#include <cstdint>
#include <string>

#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Player/Serialize/CacheReaderBase.h"
#include "Runtime/Player/Serialize/ResourceImage.h"

class Object;

struct ObjectTableEntry
{
    int32_t pathID;
    uint32_t byteStart; // absolute within the file: the data offset is added
    uint32_t byteSize;
    int32_t typeID;
    int16_t classID;
    int16_t destroyed;
};

struct ExternalReference
{
    std::string path;
    int32_t type = 0;
    uint32_t guid[4] = {0, 0, 0, 0};
};

// External references in chunks of 1024, so that growing never moves an entry.
class ExternalReferenceList
{
  public:
    static constexpr size_t kChunkSize = 1024;

    ExternalReferenceList() : m_Chunks(kMemSerialization) {}
    ~ExternalReferenceList() { Clear(); }
    ExternalReferenceList(const ExternalReferenceList&) = delete;
    ExternalReferenceList& operator=(const ExternalReferenceList&) = delete;

    size_t size() const { return m_Size; }
    ExternalReference& operator[](size_t i) { return m_Chunks[i / kChunkSize][i % kChunkSize]; }
    const ExternalReference& operator[](size_t i) const { return m_Chunks[i / kChunkSize][i % kChunkSize]; }
    // New entries have an empty path, type 0 and a zero GUID. False when memory ran out.
    bool Resize(size_t count);
    void Clear();

  private:
    dynamic_array<ExternalReference*> m_Chunks;
    size_t m_Size = 0;
};

class SerializedFile
{
  public:
    // Creation modes of ReadObject.
    enum
    {
        kReadOnMainThread = 0,
        kReadOnLoadingThread = 1,
    };

    static constexpr int32_t kHeaderSize = 20;
    // The largest path ID a level may hold: a level's objects get instance IDs up to twice
    // their highest path ID past the highest ID so far, and many levels must fit in 31 bits.
    // The content builder refuses larger ones.
    static constexpr int32_t kMaxPathID = (1 << 24) - 1;
    static constexpr int32_t kCurrentFormatVersion = 9;
    static constexpr int32_t kTargetPlatform = 9;

    SerializedFile();
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // A file on disk read through a block cache, with the resource images beside it (not
    // owned; they may outlive the file).
    bool OpenFromDisk(const std::string& path, ResourceImage* const images[kResourceImageCount],
                      uint32_t blockSize, uint32_t blockLimit, uint32_t options, uint32_t readOffset);
    // A file held in memory blocks of kMemoryBlockSize bytes (not owned), starting at readOffset
    // inside them. The path names the file; messages name the source ("none").
    static constexpr uint32_t kMemoryBlockSize = 102400;
    bool OpenFromMemory(const std::string& path, uint8_t** blocks, uint32_t length, uint32_t readOffset,
                        uint32_t options);
    // Options with 0x100 added become the file's transfer flags; 0x200 is the byte order
    // assumed before the header is read. Reads the header when the file has a source.
    bool FinishOpen(uint32_t options);

    bool ReadHeader();
    bool ReadMetadata(int32_t version, uint32_t dataOffset, const uint8_t* data, uint32_t length,
                      uint32_t dataLimit);
    bool ReadMetadataSwapped(int32_t version, uint32_t dataOffset, const uint8_t* data, uint32_t length,
                             uint32_t dataLimit);

    bool IsAvailable(int32_t pathID) const;
    // For a path ID that has an entry; -1 otherwise.
    int32_t GetClassID(int32_t pathID) const;
    // Every entry not destroyed whose class can be produced, in path-ID order.
    // With `classIDs`, the class of each path ID beside it, from the same pass over the table.
    void GetAllPathIDs(dynamic_array<int32_t>& pathIDs, dynamic_array<int32_t>* classIDs = nullptr) const;
    int32_t GetHighestPathID() const;
    // Marks the entry destroyed (true), or adds a destroyed entry when there is none (false).
    bool DestroyObject(int32_t pathID);
    // Creates the object when the pointer is null, then reads its data.
    void ReadObject(int32_t pathID, int32_t instanceID, int32_t mode, bool persistent, bool* typeTreeChanged,
                    Object*& object);
    // The file ID of the appended reference.
    int32_t AddExternal(const ExternalReference& reference);

    const dynamic_array<ObjectTableEntry>& GetObjectTable() const { return m_Objects; }
    const ExternalReferenceList& GetExternalReferences() const { return m_Externals; }
    CacheReaderBase* GetSource() const { return m_Source; }
    uint8_t GetByteOrder() const { return m_ByteOrder; }
    uint32_t GetOptions() const { return m_Options; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    uint32_t GetReadOffset() const { return m_ReadOffset; }
    bool IsDirty() const { return m_Dirty; }
    bool IsFromMemory() const { return m_FromMemory; }

  private:
    template <bool Swapped>
    bool ReadMetadataInOrder(int32_t version, uint32_t dataOffset, const uint8_t* data, uint32_t length,
                             uint32_t dataLimit);
    const ObjectTableEntry* FindEntry(int32_t pathID) const;
    size_t LowerBound(int32_t pathID) const;
    bool IsVersionAccepted(const std::string& engineVersion) const;
    // One line for the entries the file's table marks destroyed, when there are any.
    void ReportDestroyedEntries() const;

    uint32_t m_ReadOffset = 0;
    dynamic_array<ObjectTableEntry> m_Objects;
    uint8_t m_ByteOrder = 0;
    bool m_Dirty = false;
    mutable bool m_ReportedUnknownClasses = false;
    bool m_FromMemory = false;
    uint32_t m_Options = 0;
    int32_t m_TargetPlatform = -2;
    ExternalReferenceList m_Externals;
    CacheReaderBase* m_Source = nullptr;
    ResourceImage* m_ResourceImages[kResourceImageCount] = {nullptr, nullptr, nullptr};
};
