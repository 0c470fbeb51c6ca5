/*
 * Checks the two kinds of object reference, PPtr and LazyObjectPtr, from ID lookup to
 * serialization and remapping. The fixture's persistent manager plays the part of the files:
 * AddFileObject hands out an instance ID for an object that is not in memory yet, and loadCalls
 * counts the loads asked for. Holder passes one reference of each kind through RecordingTransfer,
 * which writes or reads plain integers, lists type tree fields or calls an ID functor, depending
 * on its mode and flags.
 */
#include "ObjectTestSupport.h"

#include "Runtime/Core/Objects/LazyObjectPtr.h"
#include "Runtime/Core/Objects/NamedObject.h"

namespace
{
struct PPtrTests : ObjectFixture
{
};

// Replaces a single ID and returns others unchanged. It logs each ID with its meta flags, so a
// test can check the order of the calls as well as what was passed.
struct MapOneID : GenerateIDFunctor
{
    int32_t MapInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        seen.push_back({instanceID, metaFlags});
        return instanceID == from ? to : instanceID;
    }
    int32_t from = 0, to = 0;
    std::vector<std::pair<int32_t, uint32_t>> seen;
};

// A holder of one reference of each kind, transferred as a class does its fields.
struct Holder
{
    PPtr<NamedObject> pptr;
    LazyObjectPtr<NamedObject> lazy;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(pptr);
        // The explicit name and nonzero flags set this field apart from the one above, so a test
        // can tell whether both reach the type tree and the functor.
        transfer.Transfer(lazy, "m_Lazy", 0x10041);
    }
};
} // namespace

TEST_F(PPtrTests, ResolvingZeroAndUnknownRunTimeIDsNeverAsksTheFile)
{
    EXPECT_EQ(ResolveInstanceID(0), nullptr);
    EXPECT_EQ(ResolveInstanceID(-424242), nullptr);
    EXPECT_EQ(InstanceIDToObjectThreadSafe(-424242), nullptr);
    // The count matters as much as the nulls above: a load that was tried and failed could return
    // null too.
    EXPECT_EQ(persistentManager.loadCalls, 0);
}

TEST_F(PPtrTests, ResolvingLoadsFromTheFileOnDemandAndChecksTheClass)
{
    int32_t id = persistentManager.AddFileObject("self", 9, ClassID_Mesh);
    EXPECT_TRUE(IsObjectAvailable(id));
    EXPECT_FALSE(IsObjectAvailable(id + 1000));
    PPtr<NamedObject> reference(id);
    NamedObject* loaded = reference;
    ASSERT_NE(loaded, nullptr);
    created.push_back(id);
    EXPECT_EQ(loaded->GetInstanceID(), id);
    // One load covers everything so far, so neither of the availability queries may load the
    // object.
    EXPECT_EQ(persistentManager.loadCalls, 1);
    EXPECT_EQ(static_cast<NamedObject*>(reference), loaded); // found in the map now
    EXPECT_EQ(persistentManager.loadCalls, 1);

    // A reference to an object of another class reads as null.
    PPtr<NamedObject> wrongClass(Make(ClassID_Transform)->GetInstanceID());
    EXPECT_EQ(static_cast<NamedObject*>(wrongClass), nullptr);
    EXPECT_STREQ(PPtr<NamedObject>::GetTypeString(), "PPtr<NamedObject>");
}

TEST_F(PPtrTests, ReferenceTransfersFollowTheTransferFlags)
{
    int32_t inFile = persistentManager.AddFileObject("other", 7, ClassID_Mesh);
    Holder holder;
    holder.pptr.SetInstanceID(inFile);
    holder.lazy.SetUnresolvedInstanceID(inFile); // still unresolved: written without loading

    RecordingTransfer toFile(RecordingTransfer::kWrite, kReadWriteFromSerializedFile);
    holder.Transfer(toFile);
    // With this flag a reference is written as the pair m_FileID, m_PathID. The object has path ID
    // 7 in file 1, so the two fields give 1, 7 twice.
    EXPECT_EQ(toFile.ints, (std::vector<int32_t>{1, 7, 1, 7}));
    EXPECT_EQ(persistentManager.loadCalls, 0);

    RecordingTransfer copy(RecordingTransfer::kWrite, kNoTransferFlags);
    holder.Transfer(copy);
    // Without the flag the first integer is the instance ID itself and the second is 0.
    EXPECT_EQ(copy.ints, (std::vector<int32_t>{inFile, 0, inFile, 0}));

    Holder read;
    RecordingTransfer fromFile(RecordingTransfer::kRead, kReadWriteFromSerializedFile);
    fromFile.ints = {1, 7, 0, 0};
    read.Transfer(fromFile);
    EXPECT_EQ(read.pptr.GetInstanceID(), inFile);
    // A null reference read from a file is the tagged value 1 and reads as null.
    EXPECT_EQ(read.lazy.GetRawValue(), 1u);
    EXPECT_EQ(read.lazy.Get(), nullptr);

    Holder readCopy;
    RecordingTransfer fromCopy(RecordingTransfer::kRead, kNoTransferFlags);
    // The 99s must have no effect: outside a file the second integer does not take part in the ID.
    fromCopy.ints = {inFile, 99, inFile, 99};
    readCopy.Transfer(fromCopy);
    EXPECT_EQ(readCopy.pptr.GetInstanceID(), inFile);
    EXPECT_EQ(readCopy.lazy.GetInstanceID(), inFile);
    EXPECT_TRUE(readCopy.lazy.IsUnresolved());
}

TEST_F(PPtrTests, TypeTreeNamesTheReferenceAndItsTwoIntFields)
{
    Holder holder;
    RecordingTransfer typeTree(RecordingTransfer::kTypeTree, 0);
    holder.Transfer(typeTree);
    // Two references make three entries each: the reference at depth 0, then its two integers at
    // depth 1. Only the outer entry carries the flags given by the holder.
    ASSERT_EQ(typeTree.fields.size(), 6u);
    const char* expected[6][2] = {{"pptr", "PPtr<NamedObject>"},   {"m_FileID", "int"}, {"m_PathID", "int"},
                                  {"m_Lazy", "PPtr<NamedObject>"}, {"m_FileID", "int"}, {"m_PathID", "int"}};
    const uint32_t flags[6] = {0, 1, 1, 0x10041, 1, 1};
    const int depth[6] = {0, 1, 1, 0, 1, 1};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(typeTree.fields[i].name, expected[i][0]);
        EXPECT_EQ(typeTree.fields[i].type, expected[i][1]);
        EXPECT_EQ(typeTree.fields[i].metaFlags, flags[i]);
        EXPECT_EQ(typeTree.fields[i].depth, depth[i]);
    }
}

TEST_F(PPtrTests, RemapWritesBackATaggedIDThatResolvesToTheNewObject)
{
    NamedObject* original = static_cast<NamedObject*>(Object::Produce(ClassID_Mesh, 120, kMemBaseObject, 0));
    NamedObject* replacement =
        static_cast<NamedObject*>(Object::Produce(ClassID_Mesh, -40, kMemBaseObject, 0));
    created = {120, -40};
    Holder holder;
    holder.pptr.SetInstanceID(120);
    // Set stores the object's address, which is why the raw value can be compared with the pointer
    // further down.
    holder.lazy.Set(original);

    MapOneID functor;
    functor.from = 120;
    functor.to = -40;
    RecordingTransfer report(RecordingTransfer::kRemap, 0);
    report.SetRemap(&functor, false);
    holder.Transfer(report);
    EXPECT_EQ(holder.lazy.GetRawValue(), reinterpret_cast<uintptr_t>(original)); // only reported
    EXPECT_EQ(functor.seen, (std::vector<std::pair<int32_t, uint32_t>>{{120, 0}, {120, 0x10041}}));

    RecordingTransfer writeBack(RecordingTransfer::kRemap, 0);
    writeBack.SetRemap(&functor, true);
    holder.Transfer(writeBack);
    EXPECT_EQ(holder.pptr.GetInstanceID(), -40);
    // The slot holds the new ID with its lowest bit set as a tag: -40 | 1 is -39. This has to be
    // read before Get, which replaces the tagged ID with the pointer.
    EXPECT_EQ(int32_t(intptr_t(holder.lazy.GetRawValue())), -39);
    EXPECT_EQ(holder.lazy.Get(), replacement);
    EXPECT_FALSE(holder.lazy.IsUnresolved());
}

TEST_F(PPtrTests, SlotThatResolvedToNullStaysNull)
{
    LazyObjectPtr<NamedObject> slot;
    slot.SetUnresolvedInstanceID(5556);
    EXPECT_EQ(slot.Get(), nullptr);
    EXPECT_EQ(slot.GetRawValue(), 0u);
    // The object appears under the wanted ID only now. The first Get has already overwritten that
    // ID with 0, so the second has nothing left to look up.
    Object::Produce(ClassID_Mesh, 5556, kMemBaseObject, 0);
    created.push_back(5556);
    EXPECT_EQ(slot.Get(), nullptr);
    EXPECT_EQ(slot.GetInstanceID(), 0);
}
