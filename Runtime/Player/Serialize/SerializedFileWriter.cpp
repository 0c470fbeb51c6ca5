/*
 * Collects objects as finished byte blocks and lays them out as one content file in memory. Adding
 * stores copies and remembers which entry belongs to a path ID. Writing sorts pointers to the
 * entries, fixes the data starts, builds the metadata from them and only then sizes the file,
 * since the data offset depends on the metadata's length. The two layouts share these steps and
 * differ in where data and metadata go. Writing changes nothing in the writer, so it can be
 * repeated or followed by more additions.
 */
#include "Runtime/Player/Serialize/SerializedFileWriter.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Player/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Player/Serialize/MemoryCacheWriter.h"
#include "Runtime/Player/Serialize/SerializedFile.h"

namespace
{
constexpr uint32_t kObjectAlignment = 8;
constexpr uint32_t kDataOffsetAlignment = 16;

// Integer division drops the remainder: 13 aligned to 8 gives 20 / 8 * 8 = 16, while 16 stays 16.
uint32_t AlignUp(uint32_t value, uint32_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Appends metadata fields in the file's byte order.
class MetadataBuilder
{
  public:
    explicit MetadataBuilder(bool bigEndian) : m_BigEndian(bigEndian) {}

    template <class T> void Put(T value)
    {
        uint8_t bytes[sizeof(T)];
        memcpy(bytes, &value, sizeof(T));
        // The value's bytes are taken as little-endian in memory, so only big-endian output needs
        // reversing.
        if (m_BigEndian)
            std::reverse(bytes, bytes + sizeof(T));
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + sizeof(T));
    }
    void PutString(const std::string& text)
    {
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
        m_Bytes.push_back(0);
    }
    std::vector<uint8_t>& Bytes() { return m_Bytes; }

  private:
    bool m_BigEndian;
    std::vector<uint8_t> m_Bytes;
};

// Used for the header, which stays big-endian whatever byte order the metadata has.
void PutBigEndian(uint8_t* out, uint32_t value)
{
    out[0] = uint8_t(value >> 24);
    out[1] = uint8_t(value >> 16);
    out[2] = uint8_t(value >> 8);
    out[3] = uint8_t(value);
}
} // namespace

bool SerializedFileWriter::AddObject(int32_t pathID, Object& object, uint32_t transferFlags)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer transfer(transferFlags, m_Options.targetPlatform);
    transfer.GetWriter().Begin(sink);
    object.TransferWrite(transfer);
    // Leaving here adds nothing, so an earlier entry for the path ID keeps its data.
    if (!transfer.GetWriter().End())
        return false;
    AddObjectData(pathID, object.GetClassID(), bytes.data(), bytes.size());
    return true;
}

void SerializedFileWriter::AddObjectData(int32_t pathID, int32_t classID, const void* data, size_t size,
                                         bool destroyed)
{
    const uint8_t* begin = static_cast<const uint8_t*>(data);
    PendingObject object{pathID, classID, destroyed, std::vector<uint8_t>(begin, begin + size)};
    // emplace leaves an existing key alone and returns its entry, whose index then tells which
    // object to replace. The class ID and destroyed mark are replaced along with the data.
    const auto [entry, added] = m_ObjectIndex.emplace(pathID, m_Objects.size());
    if (!added)
    {
        m_Objects[entry->second] = std::move(object);
        return;
    }
    m_Objects.push_back(std::move(object));
}

int32_t SerializedFileWriter::AddExternal(const std::string& pathName)
{
    m_Externals.push_back(pathName);
    // File IDs start at 1: the size after appending is the ID. The same path added twice gets two
    // IDs.
    return int32_t(m_Externals.size());
}

// Both arrays run in parallel: starts[i] belongs to objects[i]. Each version test adds a field
// that older formats lack, so the order of the calls is the file format itself.
std::vector<uint8_t> SerializedFileWriter::BuildMetadata(const std::vector<const PendingObject*>& objects,
                                                         const std::vector<uint32_t>& starts) const
{
    const int32_t version = m_Options.formatVersion;
    const bool longPathIDs = m_Options.longPathIDs && version >= 7;
    MetadataBuilder metadata(m_Options.bigEndian);
    if (version >= 7)
        metadata.PutString(m_Options.engineVersion);
    if (version >= 8)
        metadata.Put<int32_t>(m_Options.targetPlatform);
    metadata.Put<int32_t>(m_Options.hasTypeTrees);
    if (version >= 7)
        metadata.Put<int32_t>(longPathIDs ? 1 : 0);
    metadata.Put<uint32_t>(uint32_t(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const PendingObject& object = *objects[i];
        if (longPathIDs)
            metadata.Put<int64_t>(object.pathID);
        else
            metadata.Put<int32_t>(object.pathID);
        metadata.Put<uint32_t>(starts[i]);
        metadata.Put<uint32_t>(uint32_t(object.data.size()));
        metadata.Put<int32_t>(object.classID); // type ID
        metadata.Put<uint16_t>(uint16_t(object.classID));
        // A destroyed object still has its table entry and its data in the file; only this mark
        // differs.
        metadata.Put<uint16_t>(object.destroyed ? 1 : 0);
    }
    metadata.Put<uint32_t>(uint32_t(m_Externals.size()));
    for (const std::string& path : m_Externals)
    {
        if (version >= 6)
            metadata.PutString("");
        if (version >= 5)
        {
            for (int i = 0; i < 4; ++i)
                metadata.Put<uint32_t>(0);
            metadata.Put<int32_t>(0);
        }
        metadata.PutString(path);
    }
    if (version >= 5)
        metadata.PutString(m_Options.userInformation);
    // Bytes returns a reference, so without the move the whole vector would be copied.
    return std::move(metadata.Bytes());
}

bool SerializedFileWriter::WriteToBytes(dynamic_array<uint8_t>& bytes) const
{
    std::vector<const PendingObject*> objects;
    for (const PendingObject& object : m_Objects)
        objects.push_back(&object);
    // Path IDs are unique here because AddObjectData replaces duplicates, so the order is fully
    // determined.
    std::sort(objects.begin(), objects.end(),
              [](const PendingObject* a, const PendingObject* b) { return a->pathID < b->pathID; });

    // Object starts relative to the data area, each at a multiple of 8.
    std::vector<uint32_t> starts;
    uint64_t dataSize = 0;
    for (const PendingObject* object : objects)
    {
        // The cast loses nothing, as the check below kept the previous total within 31 bits.
        // Objects of 5 and 12 bytes start at 0 and 8 and give a total of 20; the end of the last
        // one is not padded.
        dataSize = AlignUp(uint32_t(dataSize), kObjectAlignment);
        starts.push_back(uint32_t(dataSize));
        dataSize += object->data.size();
        if (dataSize > uint64_t(INT32_MAX))
            return false;
    }

    // Below format 9 object positions count from the start of the file (data offset 0): the
    // data follows the header, then come the byte-order byte and the metadata.
    const bool current = m_Options.formatVersion >= SerializedFile::kCurrentFormatVersion;
    // A multiple of 8, so the shifted starts keep their alignment: 0 and 8 become 32 and 40.
    constexpr uint32_t kOldLayoutDataStart = 32;
    if (!current)
        for (uint32_t& start : starts)
            start += kOldLayoutDataStart;
    const std::vector<uint8_t> metadata = BuildMetadata(objects, starts);
    uint32_t dataOffset, fileSize, metadataSize;
    if (current)
    {
        metadataSize = uint32_t(metadata.size());
        // With 100 bytes of metadata, 20 + 100 is rounded up to 128; 20 bytes of data then make a
        // file of 148.
        dataOffset = AlignUp(SerializedFile::kHeaderSize + metadataSize, kDataOffsetAlignment);
        fileSize = dataOffset + uint32_t(dataSize);
    }
    else
    {
        // The extra byte is the byte-order mark in front of the metadata. With 100 bytes of
        // metadata and 20 of data the file has 32 + 20 + 101 = 153 bytes, and the mark lands at
        // 153 - 101 = 52, right behind the data.
        metadataSize = uint32_t(metadata.size()) + 1;
        dataOffset = 0;
        fileSize = kOldLayoutDataStart + uint32_t(dataSize) + metadataSize;
    }

    bytes.clear();
    if (!bytes.resize(fileSize))
        return false;
    // Gaps left by alignment and unused header bytes are never written later, so they stay zero.
    memset(bytes.data(), 0, fileSize);
    PutBigEndian(bytes.data(), metadataSize);
    PutBigEndian(bytes.data() + 4, fileSize);
    PutBigEndian(bytes.data() + 8, uint32_t(m_Options.formatVersion));
    PutBigEndian(bytes.data() + 12, dataOffset);
    const uint8_t byteOrder = m_Options.bigEndian ? 1 : 0;
    uint8_t* metadataOut;
    if (current)
    {
        bytes[16] = byteOrder;
        metadataOut = bytes.data() + SerializedFile::kHeaderSize;
    }
    else
    {
        uint8_t* byteOrderOut = bytes.data() + fileSize - metadataSize;
        *byteOrderOut = byteOrder;
        metadataOut = byteOrderOut + 1;
    }
    memcpy(metadataOut, metadata.data(), metadata.size());
    // One expression serves both layouts: the older one has a data offset of 0 and starts that
    // already count from the file's beginning. Empty objects are skipped because their vector may
    // hand memcpy a null pointer.
    for (size_t i = 0; i < objects.size(); ++i)
        if (!objects[i]->data.empty())
            memcpy(bytes.data() + dataOffset + starts[i], objects[i]->data.data(), objects[i]->data.size());
    return true;
}

bool SerializedFileWriter::WriteToFile(const std::string& path) const
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    // A failed build stops before the file is touched.
    return WriteToBytes(bytes) && WriteWholeFile(bytes.data(), bytes.size(), path);
}
