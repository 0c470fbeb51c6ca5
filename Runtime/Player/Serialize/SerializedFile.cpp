/*
 * Opens a serialized file from disk or from memory blocks, turns its metadata into a table of
 * objects and a list of references to other files, and reads single objects on request. Both open
 * functions install a data source and end in ReadHeader, which checks the header, loads the
 * metadata block and hands it to a cursor of the matching byte order. Later queries search the
 * object table, which stays sorted by path ID. ReadObject takes an entry from it, creates the
 * object if needed and passes its bytes through a binary read transfer.
 */
#include "Runtime/Player/Serialize/SerializedFile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/FileCacherRead.h"
#include "Runtime/Player/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Player/Serialize/NulTerminatedString.h"

namespace
{
// The mismatch message in ReadMetadataInOrder spells this version out again, so the two must
// change together.
const char kExpectedEngineVersion[] = "4.5.4p2";
constexpr int32_t kMonoBehaviourClassID = 114;
constexpr uint32_t kAllHideFlags = 0xF;

uint32_t FromBigEndian(const uint8_t* bytes)
{
    // The header's words are big-endian whatever order the metadata uses: the bytes 00 00 01 2C
    // give 300.
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

void ReportError(const std::string& message)
{
    ReportLogMessage(message.c_str(), 0, "", __LINE__, LogModeError, 0, 0);
}

// Reads the metadata block field by field in the file's byte order. Every read is checked
// against the end of the block; a failed read leaves the cursor failed.
template <bool Swapped> class MetadataCursor
{
  public:
    MetadataCursor(const uint8_t* data, uint32_t length) : m_Data(data), m_Length(length) {}

    // A failed read leaves the value as it was, and every later Read fails too, so a run of reads
    // can be checked once, at its last one. The bytes go through a local array because the
    // position need not be aligned for T.
    template <class T> bool Read(T& value)
    {
        if (m_Failed || Remaining() < sizeof(T))
            return Fail();
        uint8_t bytes[sizeof(T)];
        memcpy(bytes, m_Data + m_Position, sizeof(T));
        // The stored bytes 00 00 00 05 become 05 00 00 00, which a little-endian machine takes as
        // 5.
        if constexpr (Swapped)
            std::reverse(bytes, bytes + sizeof(T));
        memcpy(&value, bytes, sizeof(T));
        m_Position += sizeof(T);
        return true;
    }

    // The bytes up to the first zero byte or the end of the block, whichever comes first; the
    // cursor moves one past the stopping point.
    void ReadString(std::string& out)
    {
        out.clear();
        ReadNulTerminatedString(out, m_Data, m_Position, m_Length);
    }

    // A string without a zero byte leaves the position at m_Length + 1; the comparison keeps the
    // unsigned subtraction from wrapping to a huge count.
    uint64_t Remaining() const { return m_Position < m_Length ? m_Length - m_Position : 0; }
    bool Fail()
    {
        m_Failed = true;
        return false;
    }

  private:
    const uint8_t* m_Data;
    uint64_t m_Length;
    uint64_t m_Position = 0;
    bool m_Failed = false;
};
} // namespace

// Grows by whole chunks, so existing entries never move. Shrinking keeps the chunks for later
// growth. On failure the size is unchanged, and chunks already added stay in the list until Clear.
bool ExternalReferenceList::Resize(size_t count)
{
    // Rounds up: kChunkSize entries need one chunk, kChunkSize + 1 need two.
    const size_t chunks = (count + kChunkSize - 1) / kChunkSize;
    while (m_Chunks.size() < chunks)
    {
        void* memory = MemoryAllocate(sizeof(ExternalReference) * kChunkSize, 16, kMemSerialization, 0,
                                      __FILE__, __LINE__);
        if (!memory)
            return false;
        ExternalReference* chunk = static_cast<ExternalReference*>(memory);
        // Every slot is constructed at once, also those beyond m_Size, so Clear can destroy whole
        // chunks without knowing how many entries are in use.
        for (size_t i = 0; i < kChunkSize; ++i)
            new (chunk + i) ExternalReference();
        if (!m_Chunks.push_back(chunk))
        {
            // The list doesn't hold this chunk yet, so Clear would never reach it; it has to be
            // undone here.
            for (size_t i = 0; i < kChunkSize; ++i)
                chunk[i].~ExternalReference();
            MemoryFree(chunk, kMemSerialization);
            return false;
        }
    }
    // Entries dropped by shrinking start fresh when the list grows again.
    for (size_t i = count; i < m_Size; ++i)
        (*this)[i] = ExternalReference();
    m_Size = count;
    return true;
}

void ExternalReferenceList::Clear()
{
    for (ExternalReference* chunk : m_Chunks)
    {
        for (size_t i = 0; i < kChunkSize; ++i)
            chunk[i].~ExternalReference();
        MemoryFree(chunk, kMemSerialization);
    }
    m_Chunks.clear_dealloc();
    m_Size = 0;
}

SerializedFile::SerializedFile() : m_Objects(kMemSerialization) {}

SerializedFile::~SerializedFile()
{
    // The resource images are not deleted here: the file only borrows the pointers, which must
    // stay valid while objects are read.
    delete m_Source;
}

bool SerializedFile::OpenFromDisk(const std::string& path, ResourceImage* const images[kResourceImageCount],
                                  uint32_t blockSize, uint32_t blockLimit, uint32_t options,
                                  uint32_t readOffset)
{
    delete m_Source;
    m_Source = new FileCacherRead(path, blockSize, blockLimit);
    m_ReadOffset = readOffset;
    for (int i = 0; i < kResourceImageCount; ++i)
        m_ResourceImages[i] = images ? images[i] : nullptr;
    return FinishOpen(options);
}

bool SerializedFile::OpenFromMemory(const std::string& path, uint8_t** blocks, uint32_t length,
                                    uint32_t readOffset, uint32_t options)
{
    delete m_Source;
    m_Source = new MemoryCacherReadBlocks(blocks, length, kMemoryBlockSize);
    m_FromMemory = true;
    m_ReadOffset = readOffset;
    return FinishOpen(options);
}

bool SerializedFile::FinishOpen(uint32_t options)
{
    // Kept as the base of the transfer flags in ReadObject.
    m_Options = options | kSerializedFileData;
    // Provisional: ReadHeader replaces it with the order stored in the file. Without a source the
    // value stands, and the file opens with no objects.
    m_ByteOrder = (options & kSwapEndianess) ? 1 : 0;
    if (!m_Source)
        return true;
    return ReadHeader();
}

bool SerializedFile::ReadHeader()
{
    // Header checks fail silently.
    const uint64_t sourceLength = m_Source->GetLength();
    // Summed in 64 bits: in 32 bits a large m_ReadOffset could wrap around and pass the test.
    if (sourceLength < uint64_t(kHeaderSize) || uint64_t(m_ReadOffset) + kHeaderSize > sourceLength)
        return false;
    uint8_t header[kHeaderSize];
    m_Source->ReadRange(header, m_ReadOffset, kHeaderSize);
    const uint32_t metadataSize = FromBigEndian(header);
    const uint32_t fileSize = FromBigEndian(header + 4);
    const int32_t version = int32_t(FromBigEndian(header + 8));
    uint32_t dataOffset = FromBigEndian(header + 12);
    // Accepts version 0 and versions 2 to kCurrentFormatVersion. The word is taken as signed, so
    // one with its top bit set is negative and refused.
    if (metadataSize == 0xFFFFFFFFu || version == 1 || version > kCurrentFormatVersion || version < 0)
        return false;
    // The stored size counts from m_ReadOffset, so the file may sit inside a larger source with
    // other bytes behind it.
    if (uint64_t(m_ReadOffset) + fileSize > sourceLength)
        return false;

    uint8_t byteOrder;
    uint32_t metadataStart, metadataLength, dataLimit;
    if (version == kCurrentFormatVersion)
    {
        // The metadata must lie inside the file, or it would be read from beyond it.
        if (dataOffset > fileSize || uint64_t(kHeaderSize) + metadataSize > fileSize)
            return false;
        byteOrder = header[16];
        metadataStart = kHeaderSize;
        metadataLength = metadataSize;
        dataLimit = fileSize;
    }
    else
    {
        // Older layouts keep the byte order and the metadata at the end of the file.
        if (metadataSize == 0 || metadataSize > fileSize)
            return false;
        // With a file size of 1000 and a metadata size of 200, the byte order is at 800, the
        // metadata takes the 199 bytes from 801, and object data must end by 800.
        const uint32_t byteOrderPosition = fileSize - metadataSize;
        m_Source->ReadRange(&byteOrder, m_ReadOffset + byteOrderPosition, 1);
        metadataStart = byteOrderPosition + 1;
        metadataLength = metadataSize - 1;
        // Object starts in these layouts are taken from the beginning of the file, so the header's
        // offset is not added.
        dataOffset = 0;
        dataLimit = byteOrderPosition;
    }
    if (byteOrder > 1)
        return false;
    m_ByteOrder = byteOrder;

    dynamic_array<uint8_t> metadata(kMemSerialization);
    if (!metadata.resize(metadataLength))
        return false;
    if (metadataLength > 0)
        m_Source->ReadRange(metadata.data(), m_ReadOffset + metadataStart, metadataLength);
    // The byte order is chosen once for the whole block, as a template argument, instead of at
    // each field.
    const bool read =
        byteOrder == 1 ? ReadMetadataSwapped(version, dataOffset, metadata.data(), metadataLength, dataLimit)
                       : ReadMetadata(version, dataOffset, metadata.data(), metadataLength, dataLimit);
    if (!read)
    {
        ReportError(FormatString("Failed to read file '%s' because it is corrupted.",
                                 m_Source->GetSourceName().c_str()));
        // The parse can fail halfway through the table; emptying both lists keeps lookups from
        // finding entries of a rejected file.
        m_Objects.clear();
        m_Externals.Clear();
        return false;
    }
    return true;
}

bool SerializedFile::ReadMetadata(int32_t version, uint32_t dataOffset, const uint8_t* data, uint32_t length,
                                  uint32_t dataLimit)
{
    return ReadMetadataInOrder<false>(version, dataOffset, data, length, dataLimit);
}

bool SerializedFile::ReadMetadataSwapped(int32_t version, uint32_t dataOffset, const uint8_t* data,
                                         uint32_t length, uint32_t dataLimit)
{
    return ReadMetadataInOrder<true>(version, dataOffset, data, length, dataLimit);
}

bool SerializedFile::IsVersionAccepted(const std::string& engineVersion) const
{
    // With a line break, only the text behind the first one counts and must be exactly "1":
    // "4.5.3\n1" is accepted, "4.5.4p2\n2" is not. Without a break the whole string must equal the
    // expected version.
    const size_t lineBreak = engineVersion.find('\n');
    if (lineBreak != std::string::npos)
        return engineVersion.compare(lineBreak + 1, std::string::npos, "1") == 0;
    return engineVersion == kExpectedEngineVersion;
}

template <bool Swapped>
bool SerializedFile::ReadMetadataInOrder(int32_t version, uint32_t dataOffset, const uint8_t* data,
                                         uint32_t length, uint32_t dataLimit)
{
    // Fields follow each other without markers, so each one the version has must be consumed in
    // this order, even if its value is not used.
    MetadataCursor<Swapped> cursor(data, length);
    std::string engineVersion;
    if (version >= 7)
        cursor.ReadString(engineVersion);
    if (version >= 8)
    {
        if (!cursor.Read(m_TargetPlatform))
            return false;
        if (m_TargetPlatform != kTargetPlatform)
        {
            ReportError(FormatString(
                "The file can not be loaded because it was created for another build target that "
                "is not compatible with this platform.\nPlease make sure to build asset bundles "
                "using the build target platform that it is used by.\nFile's Build target is: %d\n",
                int(m_TargetPlatform)));
            return false;
        }
    }
    int32_t hasTypeTrees = 0;
    if (!cursor.Read(hasTypeTrees))
        return false;
    if (hasTypeTrees != 0)
        ReportError(
            "Serialized file contains typetrees but the target can't use them. Will ignore typetrees.");
    // Stays 0 before version 7, so the object tables of those files are read with 32-bit path IDs.
    int32_t longPathIDs = 0;
    if (version >= 7 && !cursor.Read(longPathIDs))
        return false;

    uint32_t objectCount = 0;
    if (!cursor.Read(objectCount))
        return false;
    // An entry is its path ID, 8 or 4 bytes, plus 16 bytes of other fields. Checking the count
    // against the bytes left comes before the reserve, so a damaged count cannot ask for a huge
    // table: 1000 short entries need 20000 bytes.
    const uint32_t entrySize = longPathIDs ? 24 : 20;
    if (uint64_t(objectCount) * entrySize > cursor.Remaining())
        return false;
    m_Objects.clear();
    if (!m_Objects.reserve(objectCount))
        return false;
    for (uint32_t i = 0; i < objectCount; ++i)
    {
        ObjectTableEntry entry;
        if (longPathIDs)
        {
            uint64_t pathID = 0;
            cursor.Read(pathID);
            // Only the low 32 bits are kept: 0x100000005 becomes 5. The ascending check below
            // works on the shortened IDs, so two that become equal fail the file.
            entry.pathID = int32_t(uint32_t(pathID));
        }
        else
        {
            cursor.Read(entry.pathID);
        }
        uint16_t classID = 0, destroyed = 0;
        cursor.Read(entry.byteStart);
        cursor.Read(entry.byteSize);
        cursor.Read(entry.typeID);
        cursor.Read(classID);
        // Checking the last read is enough, as the cursor stays failed after the first failure.
        if (!cursor.Read(destroyed))
            return false;
        // With a data offset of 4096, a stored start of 64 becomes 4160. The object's end may
        // touch dataLimit but not pass it.
        const uint64_t start = uint64_t(entry.byteStart) + dataOffset;
        if (start > uint64_t(INT32_MAX) || entry.byteSize > uint32_t(INT32_MAX) ||
            start + entry.byteSize > dataLimit)
            return false;
        // Lookups halve the table: the path IDs must ascend, as every writer writes them.
        if (!m_Objects.empty() && entry.pathID <= m_Objects.back().pathID)
            return false;
        // From here on the start counts from the beginning of the file, and ReadObject adds only
        // m_ReadOffset.
        entry.byteStart = uint32_t(start);
        // Class 1012 is replaced by 1011 in both ID fields, so later lookups never meet 1012.
        if (entry.typeID == 1012)
            entry.typeID = 1011;
        // IDs above 32767 turn negative in the signed field, 40000 into -25536, which is why the
        // messages cast back to uint16_t before printing.
        entry.classID = int16_t(classID == 1012 ? 1011 : classID);
        entry.destroyed = int16_t(destroyed);
        m_Objects.push_back(entry);
    }

    // Checked after the table because the object count matters: a file without objects is accepted
    // from any engine version, as are built-in resource files and files flagged as holding type
    // trees.
    if (!m_Objects.empty() && hasTypeTrees == 0 && !(m_Options & kBuiltinResourceFile) &&
        !IsVersionAccepted(engineVersion))
    {
        const std::string name = m_Source ? m_Source->GetSourceName() : std::string();
        ReportError(FormatString(
            "Invalid serialized file version. File: \"%s\". Expected version: 4.5.4p2. Actual version: %s.",
            name.c_str(), engineVersion.c_str()));
        return false;
    }

    uint32_t externalCount = 0;
    if (!cursor.Read(externalCount))
        return false;
    // Each reference holds at least its strings' zero bytes and, from version 5, 20 bytes.
    const uint64_t smallestExternal = (version >= 6 ? 1 : 0) + (version >= 5 ? 20 : 0) + 1;
    // A reference takes at least 22 bytes from version 6, 21 in version 5 and 1 before that; the
    // test precedes the Resize so that a damaged count allocates nothing.
    if (uint64_t(externalCount) * smallestExternal > cursor.Remaining())
        return false;
    if (!m_Externals.Resize(externalCount))
        return false;
    std::string unnamed;
    for (uint32_t i = 0; i < externalCount; ++i)
    {
        ExternalReference& reference = m_Externals[i];
        // Read only to move the cursor past it; the value is dropped.
        if (version >= 6)
            cursor.ReadString(unnamed);
        if (version >= 5)
        {
            for (uint32_t& word : reference.guid)
                cursor.Read(word);
            // This check also covers the guid words before it.
            if (!cursor.Read(reference.type))
                return false;
        }
        cursor.ReadString(reference.path);
    }
    if (version >= 5)
    {
        std::string userInformation;
        cursor.ReadString(userInformation);
    }
    ReportDestroyedEntries();
    return true;
}

void SerializedFile::ReportDestroyedEntries() const
{
    // No file the player reads is written with objects marked destroyed: a mark is damage (one
    // flipped byte drops an object the rest of the content needs), told once per file with the
    // first such object. The object stays out, as its mark says.
    const ObjectTableEntry* first = nullptr;
    size_t marked = 0;
    for (const ObjectTableEntry& entry : m_Objects)
        if (entry.destroyed != 0 && marked++ == 0)
            first = &entry;
    if (!first)
        return;
    const std::string more =
        marked > 1 ? FormatString(" (%d objects of the file are marked so)", int(marked)) : std::string();
    ReportError(
        FormatString("The file '%s' is damaged: its object table marks the object with path ID %d (class "
                     "ID %d) as destroyed (mark %d), so it is not loaded%s.",
                     m_Source ? m_Source->GetSourceName().c_str() : "", int(first->pathID),
                     int(uint16_t(first->classID)), int(uint16_t(first->destroyed)), more.c_str()));
}

// The index of the first entry whose path ID is not below the given one, which is also where a
// missing ID belongs. For the IDs 2, 5, 9: 5 gives 1, 6 gives 2, and 10 gives 3, the table's size.
size_t SerializedFile::LowerBound(int32_t pathID) const
{
    const ObjectTableEntry* found =
        std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID,
                         [](const ObjectTableEntry& entry, int32_t id) { return entry.pathID < id; });
    return size_t(found - m_Objects.begin());
}

// The pointer leads into the table itself, so it may not be kept across a DestroyObject call,
// which can insert an entry and move the others.
const ObjectTableEntry* SerializedFile::FindEntry(int32_t pathID) const
{
    const size_t index = LowerBound(pathID);
    if (index == m_Objects.size() || m_Objects[index].pathID != pathID)
        return nullptr;
    return &m_Objects[index];
}

bool SerializedFile::IsAvailable(int32_t pathID) const
{
    const ObjectTableEntry* entry = FindEntry(pathID);
    return entry && entry->destroyed == 0;
}

// A destroyed entry still answers with its class ID; -1 is returned for a path ID the table
// doesn't have.
int32_t SerializedFile::GetClassID(int32_t pathID) const
{
    const ObjectTableEntry* entry = FindEntry(pathID);
    return entry ? entry->classID : -1;
}

// Appends without clearing. When classIDs is given, both arrays receive one element per object, so
// indices match if they started at equal length.
void SerializedFile::GetAllPathIDs(dynamic_array<int32_t>& pathIDs, dynamic_array<int32_t>* classIDs) const
{
    // An object of a class this build lacks is left out, but never silently: whatever
    // depended on it (a game object's script) will be missing. Reported once per open file,
    // the first few objects by name.
    constexpr int kReportedObjects = 8;
    int unknown = 0;
    for (const ObjectTableEntry& entry : m_Objects)
    {
        if (entry.destroyed != 0)
            continue;
        const ClassRecord* record = Object::LookupClassInfo(entry.classID);
        // A class that is registered but has no factory counts as unknown too, since no object of
        // it can be made.
        if (record && record->factory)
        {
            pathIDs.push_back(entry.pathID);
            if (classIDs)
                classIDs->push_back(entry.classID);
            continue;
        }
        // After the first report nothing is counted any more, so the two blocks behind the loop
        // stay idle as well.
        if (m_ReportedUnknownClasses)
            continue;
        if (++unknown <= kReportedObjects)
            ReportError(FormatString("The file '%s' holds an object (path ID %d) of class ID %d, which this "
                                     "build cannot produce; it is not loaded.",
                                     m_Source ? m_Source->GetSourceName().c_str() : "", int(entry.pathID),
                                     int(uint16_t(entry.classID))));
    }
    // With 11 unknown objects, eight are named one by one and this line adds "3 more".
    if (unknown > kReportedObjects)
        ReportError(FormatString("The file '%s' holds %d more objects of classes this build cannot produce.",
                                 m_Source ? m_Source->GetSourceName().c_str() : "",
                                 unknown - kReportedObjects));
    if (unknown > 0)
        m_ReportedUnknownClasses = true;
}

int32_t SerializedFile::GetHighestPathID() const
{
    // The table ascends, so its last entry has the highest ID; destroyed entries count too.
    return m_Objects.empty() ? 0 : m_Objects.back().pathID;
}

// True when the table already had the path ID, false when it did not. The entry is marked, not
// erased, so it keeps its place, and IsAvailable and ReadObject treat the object as absent.
bool SerializedFile::DestroyObject(int32_t pathID)
{
    m_Dirty = true;
    const size_t index = LowerBound(pathID);
    if (index < m_Objects.size() && m_Objects[index].pathID == pathID)
    {
        m_Objects[index].destroyed = 1;
        return true;
    }
    // A destroyed entry at its sorted place.
    if (!m_Objects.push_back(ObjectTableEntry{pathID, 0, 0, 0, 0, 1}))
        return false;
    // Moves the appended entry to its place: adding 6 to 2, 5, 9 gives 2, 5, 9, 6 and then 2, 5,
    // 6, 9. Without this the binary search would miss entries. The index remains right even if
    // push_back moved the storage.
    std::rotate(m_Objects.begin() + index, m_Objects.end() - 1, m_Objects.end());
    return false;
}

int32_t SerializedFile::AddExternal(const ExternalReference& reference)
{
    const size_t count = m_Externals.size();
    if (!m_Externals.Resize(count + 1))
        return int32_t(count);
    m_Externals[count] = reference;
    // Counted from 1: the first reference of an empty list is stored at index 0 and answered as 1.
    return int32_t(count + 1);
}

void SerializedFile::ReadObject(int32_t pathID, int32_t instanceID, int32_t mode, bool persistent,
                                bool* typeTreeChanged, Object*& object)
{
    const ObjectTableEntry* found = FindEntry(pathID);
    // Returns without a message, leaving object as the caller passed it.
    if (!found || found->destroyed != 0 || !m_Source)
        return;
    // A copy, so the values used below don't depend on the table staying in place while the
    // object's own code runs.
    const ObjectTableEntry entry = *found;
    // Object data is little-endian and there is no byte-swapping reader: rather than creating
    // an object whose data was never read, nothing is produced.
    if (m_ByteOrder == 1)
    {
        ReportError(FormatString("Failed to read object %d of file '%s' because its data is big-endian.",
                                 int(pathID), m_Source->GetSourceName().c_str()));
        return;
    }
    // An object passed in is filled in place; only a null pointer makes a new one from the entry's
    // class.
    if (!object)
    {
        object = Object::Produce(entry.classID, instanceID, kMemBaseObject,
                                 mode == kReadOnLoadingThread ? kCreateObjectFromNonMainThread
                                                              : kCreateObjectDefault);
        if (!object)
        {
            ReportError(FormatString("Could not produce class with ID %d", int(uint16_t(entry.classID))));
            return;
        }
    }
    object->SetIsPersistent(persistent);

    uint32_t flags = m_Options | kReadWriteFromSerializedFile;
    if (mode == kReadOnLoadingThread)
        flags |= kThreadedLoad;
    BinaryReadTransfer transfer(flags);
    BlockReader& reader = transfer.GetReader();
    // The entry's start already includes the data offset; adding m_ReadOffset gives the position
    // in the source. An entry at 4160 in a file that begins at 1000 is read from 5160.
    const uint32_t start = m_ReadOffset + entry.byteStart;
    reader.Begin(*m_Source, start, entry.byteSize);
    reader.SetResourceImages(m_ResourceImages);
    object->TransferRead(transfer);
    // End() answers with a position in the source, so the start is taken off to get the bytes
    // consumed.
    const uint32_t bytesRead = reader.End() - start;
    // A different length is only reported: the object stays, with the fields as they were read.
    if (bytesRead != entry.byteSize)
    {
        if (entry.classID == kMonoBehaviourClassID)
            ReportError(
                FormatString("A script behaviour has a different serialization layout when loading. (Read %d "
                             "bytes but expected %d bytes)\nDid you #ifdef VANTU_EDITOR a section of your "
                             "serialized properties in any of your scripts?",
                             int(bytesRead), int(entry.byteSize)));
        else
            ReportError(FormatString(
                "Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected "
                "%d bytes)",
                Object::ClassIDToString(entry.classID), int(bytesRead), int(entry.byteSize)));
    }
    // No type trees are compared in this function, so the answer is false whenever the object was
    // read; the early returns leave the flag untouched.
    if (typeTreeChanged)
        *typeTreeChanged = false;
    // Done after the transfer, so the bits are added to the hide flags the object has once its
    // data is read.
    if (m_Options & kBuiltinResourceFile)
        object->SetHideFlags(object->GetHideFlags() | kAllHideFlags);
}
