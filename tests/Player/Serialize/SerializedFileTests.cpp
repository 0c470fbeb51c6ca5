/*
 * Builds serialized asset files with SerializedFileWriter, in many tests patches chosen bytes,
 * opens them with SerializedFile from disk or memory, and compares the table, objects and log
 * lines that result. WriteSample supplies the three-object file many tests start from, MemoryFile
 * holds the bytes while a SerializedFile uses them, and Read and ReadAll pull objects out. Header
 * fields are patched in big-endian order, object entries in little-endian order. The fixture's log
 * collects messages across opens, so tests that check several files empty it in between. A
 * MemoryFile is declared ahead of its SerializedFile, so it is destroyed after it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Core/Files/TempFolder.h"
#include "SerializeTestSupport.h"
#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Player/Serialize/FileCacherRead.h"
#include "Runtime/Player/Serialize/SerializedFile.h"
#include "Runtime/Player/Serialize/SerializedFileWriter.h"

namespace
{
// The reader calls a memory source 'none' here even though MemoryFile::Open passes "memory", so
// the expected text must not use that argument.
const char kCorruptedMemoryFile[] = "Failed to read file 'none' because it is corrupted.";

// Reads a header word: offset 0 is the metadata size, 4 the file size, 8 the format version, 12
// the data offset. Bytes are widened to uint32_t before the shift, because a byte of 0x80 or more
// shifted by 24 as a signed int would reach the sign bit. Callers keep offset + 3 inside the
// array.
uint32_t BigEndianAt(const dynamic_array<uint8_t>& bytes, size_t offset)
{
    return uint32_t(bytes[offset]) << 24 | uint32_t(bytes[offset + 1]) << 16 |
           uint32_t(bytes[offset + 2]) << 8 | uint32_t(bytes[offset + 3]);
}

void PutBigEndianAt(dynamic_array<uint8_t>& bytes, size_t offset, uint32_t value)
{
    // The shifts run 24, 16, 8, 0, so the most significant byte lands first: a value of 10 is
    // stored as 0, 0, 0, 10.
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = uint8_t(value >> (24 - 8 * i));
}

void PutLittleEndianAt(dynamic_array<uint8_t>& bytes, size_t offset, uint32_t value)
{
    // Copies the host's own byte order, so the result is little-endian on a little-endian machine,
    // which the entry patches in these tests rely on. memcpy also allows an offset that is not a
    // multiple of 4.
    memcpy(bytes.data() + offset, &value, 4);
}

// Version-9 metadata of the writer's defaults: "4.5.4p2\0", platform, type trees, long IDs and
// the object count come first, so the first entry starts at 20 + 24.
constexpr size_t kFirstEntry = 44;

// A file held in one memory block, as a downloaded file would be.
struct MemoryFile
{
    // The bytes are copied, so a temporary array may be passed. The content must fit in one block
    // of kMemoryBlockSize, since the copy below has no check against the block's size.
    explicit MemoryFile(const dynamic_array<uint8_t>& bytes, size_t length = SIZE_MAX)
        : block(SerializedFile::kMemoryBlockSize, 0)
    {
        // The default length of SIZE_MAX selects the whole array; a smaller length simulates a
        // file cut off at that point, with zeros following it in the block.
        const size_t count = std::min(length, bytes.size());
        std::copy(bytes.begin(), bytes.begin() + count, block.begin());
        // Points into this struct's own vector. A copied MemoryFile would still point at the
        // storage of the one it was copied from.
        blocks[0] = block.data();
        size = uint32_t(count);
    }
    bool Open(SerializedFile& file, uint32_t options = 0)
    {
        // The fourth argument is the read offset, 0 here because the content starts at the
        // beginning of the block.
        return file.OpenFromMemory("memory", blocks, size, 0, options);
    }
    std::vector<uint8_t> block;
    uint8_t* blocks[1];
    uint32_t size;
};

struct SerializedFileTest : SerializeFixture
{
    // Two test objects (path IDs 3 and 1, written out of order) and a named stand-in.
    dynamic_array<uint8_t>
    WriteSample(const SerializedFileWriteOptions& options = SerializedFileWriteOptions())
    {
        SerializedFileWriter writer(options);
        // The first external becomes file 1 in stored references, which is how the target set
        // below is written as (file 1, path 9).
        writer.AddExternal("library/other.assets");
        SerializeTestObject* first = MakeTestObject();
        first->SetName("first");
        first->m_Count = 11;
        first->m_Points = {Vector3f(1, 2, 3)};
        // The target is registered under "other" before writing, so that its instance ID can be
        // turned into a file and path ID and back again when the sample is read.
        first->m_Target = PPtr<Object>(persistentManager.AddFileObject("other", 9, ClassID_TextAsset));
        SerializeTestObject* second = MakeTestObject();
        second->SetName("second");
        second->m_Flag = true;
        Object* text = Make(ClassID_TextAsset);
        text->SetName("notes");
        // The order 3, 1, 2 is deliberate: tests that expect the table as 1, 2, 3 would prove
        // nothing about sorting if the objects were added in ascending order.
        EXPECT_TRUE(writer.AddObject(3, *second, kReadWriteFromSerializedFile));
        EXPECT_TRUE(writer.AddObject(1, *first, kReadWriteFromSerializedFile));
        EXPECT_TRUE(writer.AddObject(2, *text, kReadWriteFromSerializedFile));
        dynamic_array<uint8_t> bytes;
        EXPECT_TRUE(writer.WriteToBytes(bytes));
        return bytes;
    }

    // Reads one object under instance ID 0, so the caller does not choose its ID. Returns null
    // when the file does not produce the object, which several tests expect.
    Object* Read(SerializedFile& file, int32_t pathID)
    {
        Object* object = nullptr;
        bool changed = true;
        file.ReadObject(pathID, 0, SerializedFile::kReadOnMainThread, true, &changed, object);
        // The ID is recorded in the fixture's list, as the object stays alive after this call;
        // ReadAll instead deletes what it reads and records nothing.
        if (object)
            created.push_back(object->GetInstanceID());
        return object;
    }

    // Reads every object the file lists and destroys them again; the number read.
    int ReadAll(SerializedFile& file)
    {
        int count = 0;
        for (const ObjectTableEntry& entry : file.GetObjectTable())
        {
            // Reset for each entry, so a failed read cannot leave the pointer of an object that
            // was already deleted.
            Object* object = nullptr;
            file.ReadObject(entry.pathID, 0, SerializedFile::kReadOnMainThread, false, nullptr, object);
            if (object)
            {
                ++count;
                Object::Delete(object);
            }
        }
        return count;
    }
};
} // namespace

TEST_F(SerializedFileTest, WrittenFileReadsBackFromDisk)
{
    dynamic_array<uint8_t> bytes = WriteSample();
    // The writer's default format is 9, its data offset is a multiple of 16, and the file size in
    // the header counts the whole file, header included.
    EXPECT_EQ(BigEndianAt(bytes, 8), 9u);
    EXPECT_EQ(BigEndianAt(bytes, 12) % 16, 0u);
    EXPECT_EQ(BigEndianAt(bytes, 4), bytes.size());
    TempFolder temp;
    const std::string path = temp / "sharedassets0.assets";
    ASSERT_TRUE(WriteWholeFile(bytes.data(), bytes.size(), path));

    SerializedFile file;
    // Small blocks make the objects cross block boundaries.
    ASSERT_TRUE(file.OpenFromDisk(path, nullptr, 64, 2, 0, 0));
    // Options were passed as 0, so the flag seen here was added while the file was opened.
    EXPECT_EQ(file.GetOptions(), uint32_t(kSerializedFileData));
    EXPECT_EQ(file.GetTargetPlatform(), 9);
    const dynamic_array<ObjectTableEntry>& table = file.GetObjectTable();
    ASSERT_EQ(table.size(), 3u);
    for (size_t i = 0; i < table.size(); ++i)
    {
        // Index i holds path ID i + 1: the table is in ascending path-ID order although the sample
        // was written as 3, 1, 2.
        EXPECT_EQ(table[i].pathID, int32_t(i + 1));
        // Objects are aligned to 8 bytes relative to the start of the data area, so the data
        // offset is subtracted first.
        EXPECT_EQ((table[i].byteStart - BigEndianAt(bytes, 12)) % 8, 0u);
        EXPECT_EQ(table[i].typeID, table[i].classID);
    }
    ASSERT_EQ(file.GetExternalReferences().size(), 1u);
    const ExternalReference& external = file.GetExternalReferences()[0];
    EXPECT_EQ(external.path, "library/other.assets");
    EXPECT_EQ(external.type, 0);
    // OR-ing the four words gives 0 only if all of them are 0, so an external added by path alone
    // carries no GUID.
    EXPECT_EQ(external.guid[0] | external.guid[1] | external.guid[2] | external.guid[3], 0u);
    EXPECT_EQ(file.GetClassID(2), ClassID_TextAsset);
    EXPECT_EQ(file.GetHighestPathID(), 3);
    dynamic_array<int32_t> ids;
    file.GetAllPathIDs(ids);
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), std::vector<int32_t>({1, 2, 3}));

    // The ID is requested before the read and handed in, to show that the object is created under
    // exactly that ID instead of a fresh one.
    const int32_t instanceID = persistentManager.GetInstanceIDForPath("self", 1);
    Object* object = nullptr;
    // Starts as true so that the false expected below must have been written by ReadObject.
    bool changed = true;
    file.ReadObject(1, instanceID, SerializedFile::kReadOnMainThread, true, &changed, object);
    ASSERT_NE(object, nullptr);
    // ReadObject is called directly here, so the bookkeeping that Read would do has to be
    // repeated.
    created.push_back(instanceID);
    EXPECT_EQ(object->GetInstanceID(), instanceID);
    EXPECT_EQ(Object::IDToPointer(instanceID), object);
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_FALSE(changed);
    SerializeTestObject* first = static_cast<SerializeTestObject*>(object);
    EXPECT_STREQ(first->GetName(), "first");
    EXPECT_EQ(first->m_Count, 11);
    ASSERT_EQ(first->m_Points.size(), 1u);
    EXPECT_EQ(first->m_Points[0], Vector3f(1, 2, 3));
    // (file 1, path 9) resolves through the persistent manager to the object of "other".
    EXPECT_EQ(first->m_Target.GetInstanceID(), persistentManager.GetInstanceIDForPath("other", 9));
    EXPECT_TRUE(static_cast<SerializeTestObject*>(Read(file, 3))->m_Flag);
    EXPECT_STREQ(Read(file, 2)->GetName(), "notes");
    // Path ID 4 is not in the table. Asking for it gives null without a message, which the empty
    // log on the next line confirms.
    EXPECT_EQ(Read(file, 4), nullptr);
    EXPECT_TRUE(log.GetLines().empty());
}

TEST_F(SerializedFileTest, APathIDAddedAgainKeepsItsPlaceAndTheLastData)
{
    SerializedFileWriter writer;
    SerializeTestObject* object = MakeTestObject();
    // Two rounds add 5, 7, 6 with counts 1 and then 2, and 7 is added once more with count 3.
    // Seven calls must leave three objects: 5 and 6 with count 2, and 7 with count 3.
    for (int32_t count : {1, 2})
    {
        object->m_Count = count;
        // 7 comes before 6 so that the ascending list expected below differs from the order of
        // adding.
        for (int32_t pathID : {5, 7, 6})
            EXPECT_TRUE(writer.AddObject(pathID, *object, kReadWriteFromSerializedFile));
    }
    object->m_Count = 3;
    EXPECT_TRUE(writer.AddObject(7, *object, kReadWriteFromSerializedFile));
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToBytes(bytes));
    TempFolder temp;
    ASSERT_TRUE(WriteWholeFile(bytes.data(), bytes.size(), temp / "twice"));
    SerializedFile file;
    ASSERT_TRUE(file.OpenFromDisk(temp / "twice", nullptr, 64, 2, 0, 0));
    dynamic_array<int32_t> ids;
    file.GetAllPathIDs(ids);
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), std::vector<int32_t>({5, 6, 7}));
    const struct
    {
        int32_t pathID, count;
    } cases[] = {{5, 2}, {6, 2}, {7, 3}};
    for (const auto& c : cases)
    {
        SerializeTestObject* read = static_cast<SerializeTestObject*>(Read(file, c.pathID));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->m_Count, c.count) << c.pathID;
    }
}

TEST_F(SerializedFileTest, MemoryFileOpensFromItsBlocksAtAReadOffset)
{
    dynamic_array<uint8_t> bytes = WriteSample();
    // The 0xEE filler makes a read that ignores the offset find a meaningless header instead of
    // zeros.
    std::vector<uint8_t> block(SerializedFile::kMemoryBlockSize, 0xEE);
    std::copy(bytes.begin(), bytes.end(), block.begin() + 100);
    uint8_t* blocks[1] = {block.data()};
    SerializedFile file;
    // The size counts from the start of the block, not from the read offset, so it includes the
    // 100 bytes in front of the file.
    ASSERT_TRUE(file.OpenFromMemory("bundle/file", blocks, uint32_t(bytes.size() + 100), 100, 0));
    EXPECT_TRUE(file.IsFromMemory());
    EXPECT_STREQ(Read(file, 3)->GetName(), "second");
}

TEST_F(SerializedFileTest, HeaderFailuresAreSilent)
{
    const dynamic_array<uint8_t> good = WriteSample();
    struct Case
    {
        // Shown by SCOPED_TRACE when a case fails; it has no part in choosing the patch.
        const char* what;
        size_t offset;
        uint32_t value;
        // True for the byte-order field, which is one byte at offset 16; the other fields are
        // four-byte big-endian words.
        bool byte;
    };
    const uint32_t fileSize = BigEndianAt(good, 4);
    // The limits come from the sample's real size. A metadata size equal to the file size is
    // already too large, because the header takes 20 bytes more. With 0xFFFFFFFF, adding those 20
    // bytes in 32 bits would wrap to 19 and look small, so the check has to withstand overflow.
    const Case cases[] = {
        {"format version 1", 8, 1, false},
        {"format version 10", 8, 10, false},
        {"metadata size 0xFFFFFFFF", 0, 0xFFFFFFFFu, false},
        {"byte order 2", 16, 2, true},
        {"data offset past the file", 12, fileSize + 1, false},
        {"file size past the source", 4, fileSize + 1, false},
        {"metadata past the file", 0, fileSize, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts from the intact sample each time, so a case fails for its own field and not for
        // one patched earlier.
        dynamic_array<uint8_t> bytes = good;
        if (c.byte)
            bytes[c.offset] = uint8_t(c.value);
        else
            PutBigEndianAt(bytes, c.offset, c.value);
        MemoryFile memory(bytes);
        SerializedFile file;
        EXPECT_FALSE(memory.Open(file));
        EXPECT_TRUE(log.Take().empty());
    }
    // One byte less than the 20-byte header, so the header cannot be read in full.
    MemoryFile tooShort(good, 19);
    SerializedFile file;
    EXPECT_FALSE(tooShort.Open(file));
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(SerializedFileTest, EngineVersionCheck)
{
    struct Case
    {
        const char* version;
        bool accepted;
    };
    // Accepted are the exact expected version, or any text that ends in a newline and "1", even
    // with nothing in front. "4.5.4p2\n2" shows that a right version does not make up for a wrong
    // suffix, and "a\n1\n" that nothing may follow the 1.
    const Case cases[] = {
        {"4.5.4p2", true}, {"4.5.4p3", false},    {"4.5.4", false},  {"anything\n1", true},
        {"\n1", true},     {"4.5.4p2\n2", false}, {"a\n1\n", false}, {"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        SerializedFileWriteOptions options;
        options.engineVersion = c.version;
        MemoryFile memory(WriteSample(options));
        SerializedFile file;
        EXPECT_EQ(memory.Open(file), c.accepted);
        if (c.accepted)
        {
            EXPECT_TRUE(log.Take().empty());
            continue;
        }
        // A refused version logs two lines in this order: the specific reason, then the general
        // corruption message. The object table must be left empty as well.
        const std::vector<std::string> expected = {
            std::string("Invalid serialized file version. File: \"none\". Expected version: 4.5.4p2. Actual "
                        "version: ") +
                c.version + ".",
            kCorruptedMemoryFile};
        EXPECT_EQ(log.Messages(), expected);
        EXPECT_TRUE(file.GetObjectTable().empty());
        log.Clear();
    }

    // No objects: no check. Built-in resource files: no check, and hidden objects.
    SerializedFileWriteOptions options;
    options.engineVersion = "3.0.0";
    SerializedFileWriter empty(options);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(empty.WriteToBytes(bytes));
    MemoryFile emptyFile(bytes);
    SerializedFile file;
    EXPECT_TRUE(emptyFile.Open(file));

    // Uses the same 3.0.0 options with objects present, so the version would be refused without
    // kBuiltinResourceFile.
    MemoryFile builtin(WriteSample(options));
    SerializedFile builtinFile;
    ASSERT_TRUE(builtin.Open(builtinFile, kBuiltinResourceFile));
    Object* object = Read(builtinFile, 2);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetHideFlags(), 0xFu);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(SerializedFileTest, BuildTargetAndTypeTreeAnnouncements)
{
    SerializedFileWriteOptions options;
    // The writer's default platform is 9, which opens; 7 stands for a file built for another
    // target.
    options.targetPlatform = 7;
    MemoryFile other(WriteSample(options));
    SerializedFile file;
    EXPECT_FALSE(other.Open(file));
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>(
                  {"The file can not be loaded because it was created for another build target "
                   "that is not compatible with this platform.\nPlease make sure to build asset "
                   "bundles using the build target platform that it is used by.\nFile's Build "
                   "target is: 7\n",
                   kCorruptedMemoryFile}));
    log.Clear();

    // Reset to the defaults so that platform 7 does not carry over and hide the type-tree result.
    options = SerializedFileWriteOptions();
    options.hasTypeTrees = 1;
    MemoryFile withTrees(WriteSample(options));
    SerializedFile treeFile;
    // Type trees do not block loading: the file opens and logs one notice.
    EXPECT_TRUE(withTrees.Open(treeFile));
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>({"Serialized file contains typetrees but the target can't "
                                        "use them. Will ignore typetrees."}));
}

TEST_F(SerializedFileTest, EntriesMustEndInsideTheDataArea)
{
    SerializedFileWriter writer;
    const uint8_t data[8] = {};
    writer.AddObjectData(1, ClassID_TextAsset, data, 8);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToBytes(bytes));
    const uint32_t dataOffset = BigEndianAt(bytes, 12);
    // The data area is exactly the 8 bytes of the single object, so an entry is valid while start
    // + size is at most 8.
    ASSERT_EQ(bytes.size(), dataOffset + 8u);

    // In a 20-byte entry with 32-bit path IDs, the start is at +4 and the size at +8. Starts count
    // from the data offset.
    PutLittleEndianAt(bytes, kFirstEntry + 4, 4); // start 4: ends exactly at the data limit
    PutLittleEndianAt(bytes, kFirstEntry + 8, 4);
    MemoryFile exact(bytes);
    SerializedFile file;
    EXPECT_TRUE(exact.Open(file));

    // 4 + 5 = 9 passes the limit of 8 by a single byte.
    PutLittleEndianAt(bytes, kFirstEntry + 8, 5);
    MemoryFile over(bytes);
    SerializedFile overFile;
    EXPECT_FALSE(over.Open(overFile));
    EXPECT_EQ(log.Messages(), std::vector<std::string>({kCorruptedMemoryFile}));
    log.Clear();

    // As a signed 32-bit number this is -2147483648. Start plus size would then be far below 8, so
    // comparing the end alone would let it through.
    PutLittleEndianAt(bytes, kFirstEntry + 8, 0x80000000u); // negative size
    MemoryFile negative(bytes);
    SerializedFile negativeFile;
    EXPECT_FALSE(negative.Open(negativeFile));
}

TEST_F(SerializedFileTest, LongPathIDsKeepTheLow32BitsAnd1012ReadsAs1011)
{
    SerializedFileWriteOptions options;
    options.longPathIDs = true;
    SerializedFileWriter writer(options);
    writer.AddObjectData(5, 1012, nullptr, 0);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToBytes(bytes));
    // A long path ID is stored as 8 little-endian bytes, so byte 4 has the weight 2^32. Dropping
    // the upper half leaves 5 again.
    bytes[kFirstEntry + 4] = 1; // path ID 0x100000005
    MemoryFile memory(bytes);
    SerializedFile file;
    ASSERT_TRUE(memory.Open(file));
    ASSERT_EQ(file.GetObjectTable().size(), 1u);
    EXPECT_EQ(file.GetObjectTable()[0].pathID, 5);
    EXPECT_EQ(file.GetObjectTable()[0].typeID, 1011);
    EXPECT_EQ(file.GetClassID(5), 1011);
    dynamic_array<int32_t> ids;
    // GetAllPathIDs leaves the entry out although the table still lists it and GetClassID still
    // answers for it.
    file.GetAllPathIDs(ids); // no class 1011 is registered
    EXPECT_TRUE(ids.empty());
}

TEST_F(SerializedFileTest, DestroyingObjectsAndAddingExternals)
{
    MemoryFile memory(WriteSample());
    SerializedFile file;
    ASSERT_TRUE(memory.Open(file));
    EXPECT_TRUE(file.DestroyObject(2));
    EXPECT_TRUE(file.IsDirty());
    EXPECT_FALSE(file.IsAvailable(2));
    EXPECT_EQ(Read(file, 2), nullptr);
    // Neither 7 nor 0 is in the file, so both calls return false, yet both leave an entry behind:
    // the highest path ID becomes 7 and the first table entry becomes 0. IsAvailable and
    // GetAllPathIDs still treat them as absent.
    EXPECT_FALSE(file.DestroyObject(7));
    EXPECT_FALSE(file.DestroyObject(0));
    EXPECT_FALSE(file.IsAvailable(7));
    EXPECT_EQ(file.GetHighestPathID(), 7);
    EXPECT_EQ(file.GetObjectTable()[0].pathID, 0);
    dynamic_array<int32_t> ids;
    file.GetAllPathIDs(ids);
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), std::vector<int32_t>({1, 3}));
    ExternalReference reference;
    reference.path = "library/third.assets";
    // File numbers of externals start at 1, so the second external returns 2 while its position in
    // the list is 1.
    EXPECT_EQ(file.AddExternal(reference), 2);
    EXPECT_EQ(file.GetExternalReferences()[1].path, "library/third.assets");
}

// No file the player reads marks objects destroyed: a mark (a flipped byte of the table) is
// damage, told once per file with the file (a file in memory names its source "none") and the
// first such object, which stays out.
TEST_F(SerializedFileTest, ObjectsMarkedDestroyedAreReportedAsDamage)
{
    const dynamic_array<uint8_t> sample = WriteSample();
    const size_t kEntrySize = 20, kDestroyedField = 18; // 32-bit path IDs
    const struct
    {
        std::vector<int> marked; // table indexes, in path-ID order (1, 2, 3)
        std::vector<std::string> lines;
    } cases[] = {
        {{}, {}},
        {{1},
         {"The file 'none' is damaged: its object table marks the object with path ID 2 (class ID 49) as "
          "destroyed (mark 28), so it is not loaded."}},
        {{0, 2},
         {"The file 'none' is damaged: its object table marks the object with path ID 1 (class ID " +
          std::to_string(SerializeTestObject::kClassID) +
          ") as destroyed (mark 28), so it is not loaded (2 objects of the file are marked so)."}},
    };
    for (const auto& c : cases)
    {
        dynamic_array<uint8_t> bytes = sample;
        // Entry 1 has its mark at 44 + 20 + 18 = 82 and entry 2 at 44 + 40 + 18 = 102. The file
        // still opens; the marked objects are just missing from the ID list.
        for (int index : c.marked)
            bytes[kFirstEntry + kEntrySize * index + kDestroyedField] = 28;
        log.Clear();
        MemoryFile memory(bytes);
        SerializedFile file;
        ASSERT_TRUE(memory.Open(file));
        dynamic_array<int32_t> ids;
        file.GetAllPathIDs(ids);
        EXPECT_EQ(ids.size(), 3 - c.marked.size());
        EXPECT_EQ(log.Messages(), c.lines);
    }
}

TEST_F(SerializedFileTest, OlderFormats)
{
    // Format 4: metadata at the end, no engine version: only built-in files pass the check.
    SerializedFileWriteOptions options;
    options.formatVersion = 4;
    dynamic_array<uint8_t> old = WriteSample(options);
    MemoryFile plain(old);
    SerializedFile plainFile;
    EXPECT_FALSE(plain.Open(plainFile));
    EXPECT_TRUE(log.Saw("Invalid serialized file version."));
    log.Clear();
    MemoryFile builtin(old);
    SerializedFile file;
    ASSERT_TRUE(builtin.Open(file, kBuiltinResourceFile));
    // Format 4 with these options reports -2, not the writer's default platform of 9.
    EXPECT_EQ(file.GetTargetPlatform(), -2);
    ASSERT_EQ(file.GetExternalReferences().size(), 1u);
    EXPECT_EQ(file.GetExternalReferences()[0].path, "library/other.assets");
    EXPECT_STREQ(Read(file, 3)->GetName(), "second");

    for (int version : {5, 6, 7, 8})
    {
        SCOPED_TRACE(version);
        options.formatVersion = version;
        MemoryFile memory(WriteSample(options));
        SerializedFile versioned;
        // Without kBuiltinResourceFile, formats 5 and 6 are refused like format 4, while 7 and 8
        // open and give readable objects.
        EXPECT_EQ(memory.Open(versioned), version >= 7);
        if (version >= 7)
            EXPECT_STREQ(Read(versioned, 1)->GetName(), "first");
        log.Clear();
    }

    // Older layouts: a metadata size of 0 rejects the file.
    PutBigEndianAt(old, 0, 0);
    MemoryFile noMetadata(old);
    SerializedFile rejected;
    EXPECT_FALSE(noMetadata.Open(rejected, kBuiltinResourceFile));
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(SerializedFileTest, BigEndianMetadataOpensButItsObjectsAreNotProduced)
{
    SerializedFileWriteOptions options;
    options.bigEndian = true;
    MemoryFile memory(WriteSample(options));
    SerializedFile file;
    ASSERT_TRUE(memory.Open(file));
    EXPECT_EQ(file.GetByteOrder(), 1);
    // Table and externals are byte-swapped correctly, as the class ID and path show; object data
    // is not converted, so reading gives null and one message.
    ASSERT_EQ(file.GetObjectTable().size(), 3u);
    EXPECT_EQ(file.GetObjectTable()[1].classID, ClassID_TextAsset);
    EXPECT_EQ(file.GetExternalReferences()[0].path, "library/other.assets");
    EXPECT_EQ(Read(file, 1), nullptr);
    EXPECT_EQ(
        log.Messages(),
        std::vector<std::string>({"Failed to read object 1 of file 'none' because its data is big-endian."}));
}

TEST_F(SerializedFileTest, SizeMismatchesAndUnknownClassesAreReported)
{
    SerializedFileWriter writer;
    SerializeTestObject* object = MakeTestObject();
    dynamic_array<uint8_t> data = WriteToBytes(*object);
    // Taken before the padding is added: the object reads this many bytes while its entry promises
    // 8 more.
    const uint32_t size = uint32_t(data.size());
    for (int i = 0; i < 8; ++i)
        data.push_back(0);
    writer.AddObjectData(1, SerializeTestObject::kClassID, data.data(), data.size());
    // A script component's native part is its game-object reference and enabled flag (12 bytes):
    // four bytes more than that are its managed fields, which nothing reads yet.
    const uint8_t behaviourData[16] = {};
    writer.AddObjectData(2, ClassID_MonoBehaviour, behaviourData, sizeof(behaviourData));
    // The four bytes are mere filler, since class 8 cannot be produced and its data is not
    // interpreted.
    writer.AddObjectData(3, ClassID_Behaviour, data.data(), 4);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToBytes(bytes));
    MemoryFile memory(bytes);
    SerializedFile file;
    ASSERT_TRUE(memory.Open(file));

    EXPECT_NE(Read(file, 1), nullptr); // kept with what was read
    EXPECT_NE(Read(file, 2), nullptr);
    EXPECT_EQ(Read(file, 3), nullptr);
    char mismatch[200];
    snprintf(
        mismatch, sizeof(mismatch),
        "Mismatched serialization in the builtin class 'SerializeTestObject'. (Read %u bytes but expected %u "
        "bytes)",
        size, size + 8);
    const std::vector<std::string> expected = {
        mismatch,
        "A script behaviour has a different serialization layout when loading. (Read 12 bytes but expected 16 "
        "bytes)\nDid you #ifdef VANTU_EDITOR a section of your serialized properties in any of your scripts?",
        "Could not produce class with ID 8"};
    // Message order follows the order of the three reads above, so reordering the reads means
    // reordering this list.
    EXPECT_EQ(log.Messages(), expected);
}

TEST_F(SerializedFileTest, ObjectDataShorterThanItsFieldsReadsZerosWithinItsRange)
{
    SerializeTestObject* object = MakeTestObject();
    object->SetName("a long enough name");
    dynamic_array<uint8_t> data = WriteToBytes(*object);
    SerializedFileWriter writer;
    // The 12 bytes hold the name's count of 18 and its first 8 characters, so the count asks for
    // 10 more than the range has.
    writer.AddObjectData(1, SerializeTestObject::kClassID, data.data(), 12); // cut inside the name
    // The same bytes uncut, under a class that transfers just a name, so a read that ran past
    // object 1 or disturbed the reader's position would show here.
    writer.AddObjectData(2, ClassID_TextAsset, data.data(), data.size());
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToBytes(bytes));
    MemoryFile memory(bytes);
    SerializedFile file;
    ASSERT_TRUE(memory.Open(file));
    Object* cut = Read(file, 1);
    ASSERT_NE(cut, nullptr);
    EXPECT_STREQ(cut->GetName(), "");
    // The name's count cannot fit: reported, and the name stays empty. The fields after it
    // read what is left of the range, so the size matches and no mismatch is reported.
    EXPECT_TRUE(log.Saw("The file 'none' is corrupted! Remove it and launch vantu again!"));
    log.Clear();
    // The next object is read from its own range, unaffected.
    EXPECT_STREQ(Read(file, 2)->GetName(), "a long enough name");
}

TEST_F(SerializedFileTest, TruncatedFilesNeverReadBeyondWhatTheyHold)
{
    const dynamic_array<uint8_t> good = WriteSample();
    const uint32_t metadataSize = BigEndianAt(good, 0);
    for (size_t length = 0; length < good.size(); ++length)
    {
        // Runs over every length short of the full file, starting from an empty source.
        SCOPED_TRACE(length);
        // As cut: the header promises more than the source holds.
        MemoryFile cut(good, length);
        SerializedFile cutFile;
        EXPECT_FALSE(cut.Open(cutFile));
        EXPECT_TRUE(log.Take().empty());

        // Cut with a header rewritten to match: the metadata or the data area is short.
        if (length < SerializedFile::kHeaderSize)
            continue;
        // Now the header agrees with the cut, so the failure has to be found deeper. At length 50,
        // for example, the file size becomes 50 and the metadata size 30. Lengths under the header
        // size were skipped above, which keeps the subtraction from going below zero.
        dynamic_array<uint8_t> bytes = good;
        PutBigEndianAt(bytes, 4, uint32_t(length));
        PutBigEndianAt(bytes, 0,
                       std::min<uint32_t>(metadataSize, uint32_t(length) - SerializedFile::kHeaderSize));
        if (BigEndianAt(bytes, 12) > length)
            PutBigEndianAt(bytes, 12, uint32_t(length));
        MemoryFile rewritten(bytes, length);
        SerializedFile file;
        // A shortened metadata area must give the corruption message. When the metadata is whole
        // and just the data is short, either outcome is accepted, provided the messages match the
        // prefixes below.
        if (rewritten.Open(file))
            ReadAll(file);
        else if (BigEndianAt(bytes, 0) < metadataSize)
            EXPECT_EQ(log.Messages(), std::vector<std::string>({kCorruptedMemoryFile}));
        for (const std::string& message : log.Messages())
            EXPECT_TRUE(message.rfind("Failed to read file 'none'", 0) == 0 ||
                        message.rfind("The file 'none' is corrupted!", 0) == 0 ||
                        message.rfind("Mismatched serialization", 0) == 0)
                << message;
        log.Clear();
    }
}

TEST_F(SerializedFileTest, CorruptedBytesAnywhereGiveReportsNotCrashes)
{
    const dynamic_array<uint8_t> good = WriteSample();
    for (size_t position = 0; position < good.size(); ++position)
        for (uint8_t pattern : {uint8_t(0xFF), uint8_t(0x80), uint8_t(0x01)})
        {
            SCOPED_TRACE(position);
            dynamic_array<uint8_t> bytes = good;
            bytes[position] ^= pattern;
            MemoryFile memory(bytes);
            SerializedFile file;
            // No result is expected either way, as many flips leave a readable file. The test
            // passes if opening and reading return.
            if (memory.Open(file))
                ReadAll(file);
            log.Clear();
        }
}
