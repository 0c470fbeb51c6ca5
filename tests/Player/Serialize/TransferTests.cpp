/*
 * Runs small structs and a full test object through the transfer classes and checks what each
 * produces: a type tree, binary bytes, values read back, or a list of visited references. A type
 * describes its fields once in a templated Transfer, and the transfer object passed in decides
 * what happens to them. The binary tests call Begin on a reader or writer, transfer, then call
 * End, either directly or through WriteToBytes and ReadFromBytes. The last test covers the global
 * rename and alias tables, which it clears at both ends because they are shared state.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "SerializeTestSupport.h"
#include "Core/Files/TempFolder.h"
#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Player/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Player/Serialize/SerializationNameTables.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

namespace
{
// The Align between a one-byte and a four-byte field makes the padding visible: three bytes follow
// the flag in the binary form.
struct FlagThenInt
{
    bool flag = false;
    int32_t value = 0;
    static const char* GetTypeString() { return "FlagThenInt"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(flag, "flag");
        transfer.Align();
        transfer.Transfer(value, "value");
    }
};

struct TextAndRaw
{
    std::string text;
    std::vector<uint8_t> raw;
    static const char* GetTypeString() { return "TextAndRaw"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(text, "text");
        // The length goes first because a reader must know it before the payload. When writing, it
        // is the current size; when reading, it is overwritten and raw is resized to it, so the
        // payload call receives a buffer of the right size.
        uint32_t length = uint32_t(raw.size());
        transfer.TransferRawDataLength("raw", length);
        if (transfer.IsReading())
            raw.resize(length);
        transfer.TransferRawDataPayload(length, raw.empty() ? nullptr : raw.data());
    }
};

struct Holder
{
    // A pointer, so copies of the holder still read and write the caller's one reference; the
    // lambda in the content-file test takes holders by value.
    PPtr<Object>* pointer;
    template <class T> void Transfer(T& transfer) { transfer.Transfer(*pointer, "m_Ref"); }
};

// The same reference handed straight to the binary transfers' reference form.
struct DirectHolder
{
    PPtr<Object>* pointer;
    template <class T> void Transfer(T& transfer) { transfer.TransferPPtr(*pointer); }
};

struct Nested
{
    std::map<int32_t, PPtr<Object>> links;
    static const char* GetTypeString() { return "Nested"; }
    // The 0x10 on the map lets the remap test see a field's flag joined with the flag of the
    // struct around it.
    template <class T> void Transfer(T& transfer) { transfer.Transfer(links, "links", 0x10); }
};

struct Marked
{
    int32_t x = 0, y = 0;
    static const char* GetTypeString() { return "Marked"; }
    template <class T> void Transfer(T& transfer)
    {
        // The mark has an effect on indices when the transfer is created with
        // kSkipIndexOfMarkedNodes, and none otherwise.
        transfer.Transfer(x, "x", kTakesNoIndexMask);
        transfer.Transfer(y, "y");
    }
};

template <class T> TypeTree TreeOf(T& data)
{
    TypeTree tree;
    // The object's address and size are passed so that the tree can hold byte offsets of the
    // members.
    TypeTreeTransfer transfer(0, tree, &data, sizeof(T));
    transfer.Transfer(data, "Base");
    return tree;
}

const TypeTree& Child(const TypeTree& node, size_t index)
{
    TypeTree::Children::const_iterator it = node.m_Children.begin();
    // Steps through the child list one by one without a bound check, so tests assert the child
    // count first where it is in doubt.
    std::advance(it, index);
    return *it;
}

struct RecordingFunctor : GenerateIDFunctor
{
    int32_t MapInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        seen.push_back({instanceID, metaFlags});
        // Adding 100 makes a rewritten ID easy to recognise, and 0 stays 0 so that a null
        // reference remains null.
        return instanceID ? instanceID + 100 : 0;
    }
    std::vector<std::pair<int32_t, uint32_t>> seen;
};
} // namespace

TEST_F(SerializeFixture, BoolAlignIntTreeAndBinaryForm)
{
    FlagThenInt data{true, 0x01020304};
    TypeTree tree = TreeOf(data);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "FlagThenInt");
    // 1 + 4: the tree's size leaves out padding, whereas the binary form below takes 8 bytes.
    EXPECT_EQ(tree.m_ByteSize, 5);
    // Align marks the node before it, the bool, and the parent only notes that some child is
    // aligned.
    EXPECT_EQ(tree.m_MetaFlag, uint32_t(kAnyChildUsesAlignBytesFlag));
    ASSERT_EQ(tree.m_Children.size(), 2u);
    EXPECT_EQ(Child(tree, 0).m_Type, "bool");
    EXPECT_EQ(Child(tree, 0).m_ByteSize, 1);
    EXPECT_EQ(Child(tree, 0).m_MetaFlag, uint32_t(kAlignBytesFlag));
    EXPECT_EQ(Child(tree, 0).m_ByteOffset, 0);
    EXPECT_EQ(Child(tree, 1).m_Type, "int");
    EXPECT_EQ(Child(tree, 1).m_ByteSize, 4);
    // The offset is the member's place in the C++ struct, where the int starts at 4 after the
    // compiler's own padding.
    EXPECT_EQ(Child(tree, 1).m_ByteOffset, 4);
    // Nodes are numbered from the root: root 0, bool 1, int 2.
    EXPECT_EQ(Child(tree, 1).m_Index, 2);

    dynamic_array<uint8_t> bytes = WriteToBytes(data);
    // One flag byte, three bytes of padding, then 0x01020304 with its lowest byte first.
    const std::vector<uint8_t> expected = {1, 0, 0, 0, 4, 3, 2, 1};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
    FlagThenInt read;
    EXPECT_EQ(ReadFromBytes(read, bytes), 8u);
    EXPECT_TRUE(read.flag);
    EXPECT_EQ(read.value, 0x01020304);
}

TEST_F(SerializeFixture, TestObjectTreeShowsStringsArraysAndReferences)
{
    SerializeTestObject* object = MakeTestObject();
    TypeTree tree;
    BuildTypeTreeOfObject(*object, tree, 0);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "SerializeTestObject");
    EXPECT_EQ(tree.m_Version, 2);
    // -1 means no fixed size, as the object contains strings and arrays.
    EXPECT_EQ(tree.m_ByteSize, -1);
    EXPECT_NE(tree.m_MetaFlag & kAnyChildUsesAlignBytesFlag, 0u);

    const TypeTree* name = FindTypeTreeChildByPath(tree, "m_Name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->m_Type, "string");
    EXPECT_EQ(name->m_MetaFlag, 0x1u | kAnyChildUsesAlignBytesFlag);
    const TypeTree* nameArray = FindTypeTreeChildByPath(tree, "m_Name.Array");
    ASSERT_NE(nameArray, nullptr);
    EXPECT_EQ(nameArray->m_IsArray, 1);
    // In a string the align flag sits on the inner Array node, so the string node itself carries
    // just the any-child flag; m_Bytes below has the align flag on its own node.
    EXPECT_EQ(nameArray->m_MetaFlag, 0x1u | kAlignBytesFlag);
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_Name.Array.data")->m_Type, "char");
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_Name.Array.size")->m_ByteSize, 4);

    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_Position")->m_Type, "Vector3f");
    // Three floats of 4 bytes; the matrix below has sixteen, hence 64.
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_Position")->m_ByteSize, 12);
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_Matrix")->m_ByteSize, 64);
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_Matrix.e01")->m_Type, "float");
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_Scale")->m_Type, "double");
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_Big")->m_Type, "UInt64");

    const TypeTree* points = FindTypeTreeChildByPath(tree, "m_Points");
    EXPECT_EQ(points->m_Type, "vector");
    EXPECT_EQ(points->m_ByteSize, -1);
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_Points.Array.data")->m_Type, "Vector3f");
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_Bytes")->m_MetaFlag, uint32_t(kAlignBytesFlag));
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_Labels")->m_Type, "map");
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_Labels.Array.data")->m_Type, "pair");
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_Labels.Array.data.second")->m_Type, "int");
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_Tags")->m_Type, "set");

    const TypeTree* target = FindTypeTreeChildByPath(tree, "m_Target");
    EXPECT_EQ(target->m_Type, "PPtr<Object>");
    EXPECT_EQ(target->m_ByteSize, 8);
    EXPECT_EQ(target->m_MetaFlag, uint32_t(kStrongPPtrMask));
    const TypeTree* pathID = FindTypeTreeChildByPath(tree, "m_Target.m_PathID");
    EXPECT_EQ(pathID->m_Type, "int");
    // The reference's own flag is passed down to its children, where it joins their 0x1.
    EXPECT_EQ(pathID->m_MetaFlag, 0x1u | kStrongPPtrMask);
    // The expected offset is measured on the live object, so the test keeps holding when the
    // members are rearranged.
    EXPECT_EQ(target->m_ByteOffset,
              int32_t(reinterpret_cast<uint8_t*>(&object->m_Target) - reinterpret_cast<uint8_t*>(object)));
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_Target.m_Nothing"), nullptr);
    // An empty step between two dots matches no child, so the lookup gives null instead of
    // skipping it.
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_Points..data"), nullptr);

    // The tree of a stand-in named object is its registered name around "m_Name".
    Object* text = Make(ClassID_TextAsset);
    TypeTree textTree;
    BuildTypeTreeOfObject(*text, textTree, 0);
    EXPECT_EQ(textTree.m_Type, "TextAsset");
    ASSERT_EQ(textTree.m_Children.size(), 1u);
    EXPECT_EQ(Child(textTree, 0).m_Name, "m_Name");
}

TEST_F(SerializeFixture, ObjectRoundTripThroughTheVirtualTransfers)
{
    SerializeTestObject* source = MakeTestObject();
    source->SetName("crate");
    source->m_Flag = true;
    source->m_Count = -5;
    source->m_Scale = 2.5;
    source->m_Position = Vector3f(1, 2, 3);
    source->m_Rotation = Quaternionf(0, 0, 1, 0);
    source->m_Matrix.SetIdentity();
    source->m_Matrix.Get(0, 3) = 7;
    source->m_Points = {Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    // Three bytes, an odd length, so that padding is needed before the next field; an error there
    // would shift everything read later.
    const uint8_t raw[3] = {9, 8, 7};
    source->m_Bytes.assign(raw, raw + 3);
    source->m_Labels = {{"a", 1}, {"bb", 2}};
    source->m_Tags = {3, 1, 2};
    source->m_Target = PPtr<Object>(1234);
    source->m_Others = {PPtr<Object>(8), PPtr<Object>(0)};
    source->m_Big = 0x0102030405060708ull;

    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer write(0);
    write.GetWriter().Begin(sink);
    source->TransferWrite(write);
    // The writer must be ended before the bytes are examined or read, and End also reports whether
    // writing succeeded.
    ASSERT_TRUE(write.GetWriter().End());
    EXPECT_EQ(bytes.size() % 4, 0u);

    SerializeTestObject* copy = MakeTestObject();
    MemoryCacheReader reader(bytes);
    BinaryReadTransfer read(0);
    read.GetReader().Begin(reader, 0, reader.GetLength());
    copy->TransferRead(read);
    // The reader's End returns the position reached; equal to the size, it proves that reading and
    // writing walk the same fields.
    EXPECT_EQ(read.GetReader().End(), bytes.size());
    EXPECT_STREQ(copy->GetName(), "crate");
    EXPECT_TRUE(copy->m_Flag);
    EXPECT_EQ(copy->m_Count, -5);
    EXPECT_EQ(copy->m_Scale, 2.5);
    EXPECT_EQ(copy->m_Position, Vector3f(1, 2, 3));
    EXPECT_EQ(copy->m_Rotation.z, 1);
    EXPECT_EQ(copy->m_Matrix.Get(0, 3), 7);
    EXPECT_EQ(copy->m_Points, source->m_Points);
    EXPECT_EQ(std::vector<uint8_t>(copy->m_Bytes.begin(), copy->m_Bytes.end()),
              std::vector<uint8_t>({9, 8, 7}));
    EXPECT_EQ(copy->m_Labels, source->m_Labels);
    EXPECT_EQ(copy->m_Tags, source->m_Tags);
    // Outside content files a reference travels as its instance ID.
    EXPECT_EQ(copy->m_Target.GetInstanceID(), 1234);
    EXPECT_EQ(copy->m_Others[0].GetInstanceID(), 8);
    EXPECT_EQ(copy->m_Big, source->m_Big);
    EXPECT_TRUE(log.GetLines().empty());
}

TEST_F(SerializeFixture, ReferencesAreFileAndPathIDsOnlyInContentFiles)
{
    const int32_t inOther = persistentManager.AddFileObject("other", 5, ClassID_TextAsset);
    PPtr<Object> reference(inOther);
    // The generic parameter lets one body check both ways of transferring a reference. An ASSERT
    // that fails here leaves the lambda, not the test.
    auto check = [&](auto holder)
    {
        reference = PPtr<Object>(inOther);
        dynamic_array<uint8_t> plain = WriteToBytes(holder);
        int32_t words[2];
        ASSERT_EQ(plain.size(), 8u);
        memcpy(words, plain.data(), 8);
        EXPECT_EQ(words[0], inOther);
        // Outside content files the first word is the instance ID and the second is 0.
        EXPECT_EQ(words[1], 0);
        // Emptied before each read, so the ID found afterwards must come from the bytes.
        reference = PPtr<Object>();
        ReadFromBytes(holder, plain);
        EXPECT_EQ(reference.GetInstanceID(), inOther);

        dynamic_array<uint8_t> inFile = WriteToBytes(holder, kReadWriteFromSerializedFile);
        memcpy(words, inFile.data(), 8);
        // With the content-file flag the same reference becomes (file 1, path 5), and the reader
        // needs the same flag to turn it back.
        EXPECT_EQ(words[0], 1);
        EXPECT_EQ(words[1], 5);
        reference = PPtr<Object>();
        ReadFromBytes(holder, inFile, kReadWriteFromSerializedFile);
        EXPECT_EQ(reference.GetInstanceID(), inOther);
    };
    check(Holder{&reference});
    check(DirectHolder{&reference});
}

TEST_F(SerializeFixture, EmptyStringsAndEmptyRawDataAddNoPadding)
{
    TextAndRaw empty;
    dynamic_array<uint8_t> bytes = WriteToBytes(empty);
    // int32 0 for the string, int32 0 for the raw length: nothing else.
    EXPECT_EQ(bytes.size(), 8u);
    TextAndRaw read;
    // Old text must be replaced by the empty string, not left in place because there was nothing
    // to copy.
    read.text = "old";
    EXPECT_EQ(ReadFromBytes(read, bytes), 8u);
    EXPECT_EQ(read.text, "");

    TextAndRaw full{"abcde", {1, 2, 3, 4, 5, 6}};
    bytes = WriteToBytes(full);
    // A count of 4 and five characters padded to 8, then a length of 4 and six bytes padded to 8:
    // 24 in all.
    EXPECT_EQ(bytes.size(), 4u + 8 + 4 + 8);
    EXPECT_EQ(ReadFromBytes(read, bytes), bytes.size());
    EXPECT_EQ(read.text, "abcde");
    EXPECT_EQ(read.raw, full.raw);

    TypeTree tree = TreeOf(full);
    const TypeTree* raw = FindTypeTreeChildByPath(tree, "raw");
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->m_Type, "TypelessData");
    EXPECT_EQ(raw->m_IsArray, 1);
    EXPECT_EQ(raw->m_MetaFlag, uint32_t(kAlignBytesFlag));
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "raw.data")->m_Type, "UInt8");
}

TEST_F(SerializeFixture, HostileCountsAndBytesReadAsEmptyFieldsWithoutAllocating)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The counts are little-endian: the string asks for 0x7FFFFFFF characters. In the third case
    // 0x40000001 elements of 4 bytes would be 4 in 32-bit arithmetic, exactly what remains, so a
    // check that multiplies without care would accept it.
    const Case cases[] = {
        {"string longer than the data", {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 0, 0}},
        {"array count beyond the data", {0x00, 0x00, 0x00, 0x40, 1, 2, 3, 4}},
        {"count that wraps when multiplied", {0x01, 0x00, 0x00, 0x40, 1, 2, 3, 4}},
        {"raw length beyond the data", {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        log.Clear();
        dynamic_array<uint8_t> bytes = BytesOf(c.bytes);
        MemoryCacheReader source(bytes);
        BinaryReadTransfer read(0);
        read.GetReader().Begin(source, 0, source.GetLength());
        std::string text;
        std::vector<Vector3f> points;
        dynamic_array<uint32_t> words;
        uint32_t length = 0;
        // The first letter of the description picks the transfer: s for the string, a for the
        // points, c for the words, anything else for the raw length. Rewording a case can
        // therefore change what it tests.
        if (c.what[0] == 's')
            read.Transfer(text, "text");
        else if (c.what[0] == 'a')
            read.Transfer(points, "points");
        else if (c.what[0] == 'c')
            read.Transfer(words, "words");
        else
            read.TransferRawDataLength("raw", length);
        EXPECT_TRUE(text.empty() && points.empty() && words.empty() && length == 0);
        // Checked before End, while the reader is still in its reading session.
        EXPECT_TRUE(read.GetReader().IsOutOfBounds());
        EXPECT_TRUE(log.Saw("The file 'MemoryStream' is corrupted!"));
        read.GetReader().End();
    }

    // Any nonzero byte is a true bool.
    FlagThenInt data;
    dynamic_array<uint8_t> bytes = BytesOf({5, 0, 0, 0, 1, 0, 0, 0});
    ReadFromBytes(data, bytes);
    EXPECT_TRUE(data.flag);
}

TEST_F(SerializeFixture, ArraysOfPlainValuesComeFromTheActiveResourceImage)
{
    TempFolder temp;
    std::vector<uint32_t> payload = {10, 20, 30, 40};
    const std::string path = temp / "image.res";
    ASSERT_TRUE(WriteWholeFile(payload.data(), payload.size() * 4, path));
    ResourceImage image(path, false);

    // With an active image, an array of plain values is stored as a count and a byte offset into
    // the image instead of its elements. These bytes hold two such pairs: (3, 4) and (9, 0).
    dynamic_array<uint8_t> bytes = BytesOf({3, 0, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0});
    MemoryCacheReader source(bytes);
    BinaryReadTransfer read(0);
    read.GetReader().Begin(source, 0, source.GetLength());
    read.GetReader().SetActiveResourceImage(&image);
    dynamic_array<uint32_t> values;
    // Offset 4 skips the first uint32, so the values are 20, 30 and 40.
    read.Transfer(values, "values"); // 3 elements at offset 4
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], 20u);
    EXPECT_EQ(values[2], 40u);
    // Nine elements need 36 bytes and the image has 16, so the array is emptied, including the
    // values of the first read.
    read.Transfer(values, "values"); // 9 elements do not fit the image
    EXPECT_TRUE(values.empty());
    EXPECT_TRUE(log.Saw("Resource image for 'MemoryStream' couldn't be loaded!"));
    read.GetReader().SetActiveResourceImage(nullptr);
    // The refused array still consumed its count and offset, so the reader stays in step: 8 + 8
    // bytes.
    EXPECT_EQ(read.GetReader().End(), 16u);
}

TEST_F(SerializeFixture, RemapVisitsEveryReferenceWithTheFlagsInForce)
{
    SerializeTestObject* object = MakeTestObject();
    object->m_Target = PPtr<Object>(40);
    object->m_Others = {PPtr<Object>(42), PPtr<Object>(0)};
    RecordingFunctor functor;

    // With false the functor is asked about each reference but its answers are not stored, so
    // m_Target is still 40 afterwards.
    RemapPPtrTransfer report(0, false);
    report.SetGenerateIDFunctor(&functor);
    object->TransferRemap(report);
    // The target carries its strong flag, which is gone again by the time m_Others is visited. The
    // null reference is reported too.
    const std::vector<std::pair<int32_t, uint32_t>> expected = {{40, kStrongPPtrMask}, {42, 0}, {0, 0}};
    EXPECT_EQ(functor.seen, expected);
    EXPECT_EQ(object->m_Target.GetInstanceID(), 40);
    EXPECT_EQ(report.GetMetaFlags(), 0u);

    // The functor appends to its list, so it is emptied before the second pass is compared with
    // the same expectation.
    functor.seen.clear();
    RemapPPtrTransfer writeBack(0, true);
    writeBack.SetGenerateIDFunctor(&functor);
    object->TransferRemap(writeBack);
    EXPECT_EQ(functor.seen, expected);
    EXPECT_EQ(object->m_Target.GetInstanceID(), 140);
    EXPECT_EQ(object->m_Others[0].GetInstanceID(), 142);
    EXPECT_EQ(object->m_Others[1].GetInstanceID(), 0);

    // Without a functor every reference keeps its ID.
    RemapPPtrTransfer identity(0, true);
    object->TransferRemap(identity);
    EXPECT_EQ(object->m_Target.GetInstanceID(), 140);

    Nested nested;
    nested.links = {{1, PPtr<Object>(6)}};
    functor.seen.clear();
    writeBack.Transfer(nested, "nested", 0x800);
    // The flag given for the struct and the one on the map are joined: 0x800 | 0x10 = 0x810. The
    // map's integer key is not reported.
    EXPECT_EQ(functor.seen, (std::vector<std::pair<int32_t, uint32_t>>{{6, 0x810}}));
    EXPECT_EQ(nested.links[1].GetInstanceID(), 106);

    // The state's own push and pop: OR-ed with the current word; the bottom 0 stays.
    TransferState state;
    state.PushFlags(writeBack, 0x40);
    state.PushFlags(writeBack, 0x1);
    EXPECT_EQ(state.GetCurrent(), 0x41u);
    state.PopFlags(writeBack);
    EXPECT_EQ(state.GetCurrent(), 0x40u);
    state.PopFlags(writeBack);
    // One pop more than there were pushes: the bottom entry stays, so the current word remains 0.
    state.PopFlags(writeBack);
    EXPECT_EQ(state.GetCurrent(), 0u);
}

TEST_F(SerializeFixture, TreeComparisonCopyAndIndices)
{
    SerializeTestObject* object = MakeTestObject();
    TypeTree a, b;
    BuildTypeTreeOfObject(*object, a, 0);
    BuildTypeTreeOfObject(*object, b, kSkipIndexOfMarkedNodes);
    EXPECT_TRUE(TypeTreesEqual(a, b));
    TypeTree& first = a.m_Children.front();
    // Index and the 0x800 flag do not count in the comparison, while the align flag does, because
    // it changes the binary layout. This is also why a and b, built with different index options,
    // are equal.
    first.m_Index = 99;
    first.m_MetaFlag |= 0x800;
    EXPECT_TRUE(TypeTreesEqual(a, b));
    first.m_MetaFlag |= kAlignBytesFlag;
    EXPECT_FALSE(TypeTreesEqual(a, b));

    TypeTree* copy = new TypeTree(b);
    EXPECT_TRUE(TypeTreesEqual(*copy, b));
    // Copied children must point to the new parent; a link taken over from b would lead to the
    // wrong tree. Byte offsets are not carried over and read -1.
    EXPECT_EQ(copy->m_Children.front().m_Father, copy);
    EXPECT_EQ(copy->m_Children.front().m_ByteOffset, -1);
    delete copy;
    // Checked after the copy is deleted, so b must have kept its own nodes and parent links.
    EXPECT_EQ(FindTypeTreeChildByPath(b, "m_Name.Array.data")->m_Father,
              FindTypeTreeChildByPath(b, "m_Name.Array"));

    // Marked nodes take no index only when the transfer asks for it.
    Marked marked;
    TypeTree plain, skipping;
    // Without an object address the tree is built from the type alone, which is enough for
    // indices.
    TypeTreeTransfer(0, plain, nullptr, 0).Transfer(marked, "Base");
    TypeTreeTransfer(kSkipIndexOfMarkedNodes, skipping, nullptr, 0).Transfer(marked, "Base");
    EXPECT_EQ(Child(plain, 0).m_Index, 1);
    EXPECT_EQ(Child(skipping, 0).m_Index, -1);
    // y takes index 1 because the marked x used none; in the plain tree x itself has 1.
    EXPECT_EQ(Child(skipping, 1).m_Index, 1);
}

TEST(SerializationNameTables, RenamesAreSetsAndAliasesKeepDuplicatesInOrder)
{
    ClearTypeNameAliases();
    RegisterFieldRename("Camera", "is ortho graphic", "orthographic");
    // A repeated rename adds nothing: three registrations leave two old names for the field.
    RegisterFieldRename("Camera", "is ortho graphic", "orthographic");
    RegisterFieldRename("Camera", "ortho", "orthographic");
    const SerializationNameTables::NameSet* renames = FindFieldRenames("Camera", "orthographic");
    ASSERT_NE(renames, nullptr);
    EXPECT_EQ(renames->size(), 2u);
    // A separate std::string has its own storage, so the lookup cannot succeed by comparing
    // pointers to the same literal.
    const std::string key = "orthographic"; // looked up by bytes, not by pointer
    EXPECT_NE(FindFieldRenames("Camera", key.c_str()), nullptr);
    EXPECT_EQ(FindFieldRenames("Light", "orthographic"), nullptr);

    RegisterTypeNameAlias("PPtr<LodMesh>", "PPtr<Mesh>");
    // Adds the built-in aliases, among them Vector2f and Vector4f for Vector3f. The Vector2f
    // registered afterwards is kept as a third entry at the end, unlike a repeated rename.
    RegisterTypeNameAliases();
    RegisterTypeNameAlias("Vector3f", "Vector2f");
    std::vector<std::string> accepted;
    for (auto range = FindTypeNameAliases("Vector3f"); range.first != range.second; ++range.first)
        accepted.push_back(range.first->second);
    EXPECT_EQ(accepted, std::vector<std::string>({"Vector2f", "Vector4f", "Vector2f"}));
    size_t total = 0;
    for (auto range = FindTypeNameAliases("Generic Mono"); range.first != range.second; ++range.first)
        ++total;
    EXPECT_EQ(total, 3u);

    ClearTypeNameAliases();
    // Despite its name, ClearTypeNameAliases also empties the field renames. An alias lookup
    // without a match returns two equal iterators, which is an empty range.
    EXPECT_EQ(FindFieldRenames("Camera", "orthographic"), nullptr);
    EXPECT_EQ(FindTypeNameAliases("Vector3f").first, FindTypeNameAliases("Vector3f").second);
}
