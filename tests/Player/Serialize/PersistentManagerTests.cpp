/*
 * Runs a real persistent manager against small content files in a temporary folder, from path and
 * ID bookkeeping to loading, failing, closing and reloading. The usual path is to write a file,
 * ask for the instance ID of a (path, path ID) location and resolve that ID, which opens the file
 * and reads the object. Asking for an ID changes state, since a new location takes the next free
 * one, so the exact IDs expected depend on the order of calls. Many tests end by comparing the
 * captured log, so an unexpected message fails them too.
 */
#include "PersistentManagerTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "Runtime/Core/Files/CurrentDirectory.h"
#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/GlobalManagerLoading.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Tools/ContentTool/ContentBuilder.h"

namespace
{
struct PersistentManagerTests : PersistentManagerFixture
{
    // Gives the location an instance ID if it has none, then resolves it. The result is null when
    // no object can be produced, and also when the object is of another class, because
    // AsTestObject is a dynamic_cast.
    PersistentTestObject* Load(const std::string& path, int32_t pathID)
    {
        return AsTestObject(ResolveInstanceID(manager->GetInstanceIDForPath(path.c_str(), pathID)));
    }
};

// The persistent manager as the object model sees it.
PersistentManagerInterface& Installed()
{
    return GetPersistentManagerInterface();
}
} // namespace

TEST_F(PersistentManagerTests, PathsMatchInAnyCaseAndKeepTheirFirstSpelling)
{
    const int32_t first = manager->FindOrAddPath("Assets/Level.assets", true);
    EXPECT_EQ(manager->FindOrAddPath("assets/LEVEL.assets", true), first);
    // With false the call just looks the path up: it finds the entry in any case, and it answers
    // -1 for an unknown path without adding it. That is why "other" still gets first + 1 when it
    // is added below.
    EXPECT_EQ(manager->FindOrAddPath("ASSETS/level.ASSETS", false), first);
    EXPECT_EQ(manager->GetPathName(first), "Assets/Level.assets");
    EXPECT_EQ(manager->FindOrAddPath("other", false), -1);
    EXPECT_EQ(manager->FindOrAddPath("other", true), first + 1);
    EXPECT_EQ(manager->GetExternalReference(first + 1).path, "other");
    EXPECT_EQ(&Installed(), manager);
}

TEST_F(PersistentManagerTests, InstanceIDsAreEvenAndStartAbove10000OnceRaised)
{
    // New locations take IDs in steps of 2 across all files: 2 and 4 for "a", then 6 for "B". "A"
    // is the same file as "a", so asking again returns 2 and uses up no ID.
    EXPECT_EQ(manager->GetInstanceIDForPath("a", 1), 2);
    EXPECT_EQ(manager->GetInstanceIDForPath("a", 2), 4);
    EXPECT_EQ(manager->GetInstanceIDForPath("B", 1), 6);
    EXPECT_EQ(manager->GetInstanceIDForPath("A", 1), 2);
    manager->RaiseInstanceIDFloor();
    EXPECT_EQ(manager->GetInstanceIDForPath("a", 3), 10002);
    // Raising the floor a second time changes nothing, because the highest ID is already 10002.
    // The next location gets 10004.
    manager->RaiseInstanceIDFloor();
    EXPECT_EQ(manager->GetInstanceIDForPath("a", 4), 10004);
    Object* runtime = Make(ClassID_Material);
    // Objects made at run time take IDs from the negative side, so they cannot meet the positive
    // IDs of persistent objects.
    EXPECT_LE(runtime->GetInstanceID(), -10000);
}

TEST_F(PersistentManagerTests, RedirectsAreMatchedInAnyCaseAndKeepTheirFirstTarget)
{
    manager->SetPathRedirect("Library/Vantu Default Resources", "/data/first");
    // The same name in another case is the same redirect, and the first target stays in force.
    manager->SetPathRedirect("library/vantu default resources", "/data/second");
    EXPECT_EQ(manager->ResolvePath("LIBRARY/vantu default resources"), "/data/first");
    manager->SetPathRedirect("LIBRARY/VANTU DEFAULT RESOURCES", "");
    EXPECT_EQ(manager->ResolvePath("/abs/file"), "/abs/file");
    manager->SetPathRedirect("library/vantu default resources", "/data/second");
    EXPECT_EQ(manager->ResolvePath("Library/Vantu Default Resources"), "/data/second");

    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow. A failing EXPECT does not leave the function, so the restoring call is still
    // reached.
    const std::string previous = GetCurrentDirectory();
    SetCurrentDirectory(folder.Path());
    EXPECT_EQ(manager->ResolvePath("level0"), folder / "level0");
    SetCurrentDirectory(previous);
    EXPECT_TRUE(IsBuiltinResourcePath("Library/Vantu_Web_Old"));
    // A further path component after the built-in name makes it an ordinary path.
    EXPECT_FALSE(IsBuiltinResourcePath("library/vantu default resources/x"));
}

TEST_F(PersistentManagerTests, RemapperRangeAnswersWithoutEntries)
{
    Remapper& remapper = manager->GetRemapper();
    EXPECT_EQ(remapper.GetOrAssign(ObjectLocation{0, 1}), 2);
    // Inside the range, IDs and path IDs of file 3 are converted by arithmetic: ID = 5000 + 2 ×
    // path ID. So 5010 gives path ID (5010 - 5000) / 2 = 5, and path ID 7 gives 5014.
    remapper.SetPreallocatedRange(5000, 5100, 3);
    ObjectLocation location;
    ASSERT_TRUE(remapper.Lookup(5010, location));
    EXPECT_EQ(location, (ObjectLocation{3, 5}));
    EXPECT_EQ(remapper.GetOrAssign(ObjectLocation{3, 7}), 5014);
    // The one stored location is {0, 1}; neither answer from the range added an entry.
    EXPECT_EQ(remapper.GetLocationCount(), 1u);
    remapper.ClearPreallocatedRange();
    EXPECT_FALSE(remapper.Lookup(5010, location));
    // A failed lookup overwrites the output with {-1, 0}, so the location from the earlier
    // successful lookup does not linger.
    EXPECT_EQ(location, (ObjectLocation{-1, 0}));
    // A negative file index is no location: it gets ID 0 and uses up none, as the 4 handed out
    // next shows.
    EXPECT_EQ(remapper.GetOrAssign(ObjectLocation{-1, 7}), 0);

    // Removed locations get new, higher IDs.
    EXPECT_EQ(remapper.GetOrAssign(ObjectLocation{0, 2}), 4);
    EXPECT_EQ(remapper.GetOrAssign(ObjectLocation{1, 1}), 6);
    dynamic_array<int32_t> removed;
    // Removing file 0 reports the IDs it held, 2 and 4, and leaves file 1's ID 6 alone. The freed
    // IDs are not handed out again: {0, 1} comes back as 8.
    remapper.RemoveFile(0, removed);
    EXPECT_EQ(std::vector<int32_t>(removed.begin(), removed.end()), (std::vector<int32_t>{2, 4}));
    EXPECT_FALSE(remapper.Lookup(4, location));
    EXPECT_EQ(remapper.GetOrAssign(ObjectLocation{0, 1}), 8);
    remapper.Remove(6);
    EXPECT_EQ(remapper.GetOrAssign(ObjectLocation{1, 1}), 10);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(PersistentManagerTests, RemapperRangeAnswersOnlyInsideItself)
{
    // As a whole-file load sets it: the highest ID moves to the range's end.
    Remapper& remapper = manager->GetRemapper();
    // Has to reach the range's end, or ordinary IDs handed out while the range is active could
    // fall inside it.
    remapper.SetHighestID(5100);
    remapper.SetPreallocatedRange(5002, 5100, 3);
    // The last path ID of the range: 5002 + 2 × 49 = 5100, so the end is inclusive.
    EXPECT_EQ(remapper.GetOrAssign(ObjectLocation{3, 49}), 5100);
    // Above the highest requested path ID, or below 0: an ordinary ID past the range.
    EXPECT_EQ(remapper.GetOrAssign(ObjectLocation{3, 50}), 5102);
    // The range formula would give 5002 - 2 = 5000, below its start, so the location takes the
    // next ordinary ID instead.
    EXPECT_EQ(remapper.GetOrAssign(ObjectLocation{3, -1}), 5104);
    // Large path IDs do not wrap around into the range.
    EXPECT_EQ(remapper.GetOrAssign(ObjectLocation{3, INT32_MAX}), 5106);
    remapper.ClearPreallocatedRange();
    EXPECT_EQ(remapper.GetOrAssign(ObjectLocation{4, 1}), 5108);
    ObjectLocation location;
    // Locations outside the range were stored as ordinary entries, so they outlive the clearing of
    // the range.
    ASSERT_TRUE(remapper.Lookup(5102, location));
    EXPECT_EQ(location, (ObjectLocation{3, 50}));

    // No IDs left: 0 and an error, never a wrapped ID.
    remapper.SetHighestID(INT32_MAX - 1);
    // The highest ID is now 2147483646, the largest even 32-bit value, and another step of 2 would
    // overflow.
    EXPECT_EQ(remapper.GetOrAssign(ObjectLocation{5, 1}), 0);
    EXPECT_TRUE(log.Saw("No instance IDs are left for persistent objects"));
    EXPECT_FALSE(remapper.Lookup(INT32_MAX + 0, location));
}

TEST_F(PersistentManagerTests, AMissingFileStaysClosedUntilItExists)
{
    const std::string path = folder / "late.assets";
    // The ID is given out although there is no file yet. It stays tied to the location, so the
    // same ID loads the object once the file has been written.
    const int32_t instanceID = manager->GetInstanceIDForPath(path.c_str(), 1);
    EXPECT_FALSE(manager->IsObjectLoadable(instanceID));
    EXPECT_EQ(ResolveInstanceID(instanceID), nullptr);
    EXPECT_FALSE(manager->IsFileOpen(path));

    WriteFile("late.assets", {1});
    // The earlier failure is not remembered: the file is looked for again, with no call to reset
    // anything.
    EXPECT_TRUE(IsObjectAvailable(instanceID));
    PersistentTestObject* object = AsTestObject(ResolveInstanceID(instanceID));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_Value, 10);
    EXPECT_STREQ(object->GetName(), "object 1");
    // One entry means that loading woke the object exactly once.
    EXPECT_EQ(object->awakeModes, std::vector<int32_t>{1});
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(object->GetInstanceID(), instanceID);
    EXPECT_TRUE(manager->IsFileOpen(path));
    EXPECT_EQ(manager->GetClassIDForPath(path.c_str(), 1), PersistentTestObject::kClassID);
    // Path ID 2 is not in the file, so there is no class to report.
    EXPECT_EQ(manager->GetClassIDForPath(path.c_str(), 2), -1);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(PersistentManagerTests, ReferencesResolveAcrossFilesOnDemand)
{
    const std::string other = folder / "other.assets";
    // 1 refers to the other file's 3, 2 to its own 1, 4 to a file ID the file does not list,
    // 5 has path ID 0.
    const std::string path =
        WriteFile("main.assets", {1, 2, 4, 5}, {{1, {1, 3}}, {2, {0, 1}}, {4, {7, 3}}, {5, {1, 0}}}, {other});
    WriteFile("other.assets", {3});

    // Reading object 1 turns its (1, 3) into an instance ID. File ID 1 is the first entry of the
    // externals list and 0 is the file itself. The other file is not opened for this, as the next
    // checks show.
    PersistentTestObject* first = Load(path, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(manager->IsFileOpen(other));
    const int32_t otherID = manager->GetInstanceIDForPath(other.c_str(), 3);
    EXPECT_EQ(first->m_Target.GetInstanceID(), otherID);
    // Converting the reference to a pointer is what loads the target, and this opens the other
    // file.
    PersistentTestObject* target = AsTestObject(first->m_Target);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->m_Value, 30);
    EXPECT_TRUE(manager->IsFileOpen(other));

    EXPECT_EQ(Load(path, 2)->m_Target.GetInstanceID(), first->GetInstanceID());
    // File ID 7 has no entry in the externals list, so the reference becomes null, with nothing
    // logged.
    EXPECT_EQ(Load(path, 4)->m_Target.GetInstanceID(), 0);
    EXPECT_EQ(Load(path, 5)->m_Target.GetInstanceID(), 0);

    std::set<int32_t> loaded;
    manager->CollectLoadedObjectsOfFile(path, loaded);
    // The objects 1, 2, 4 and 5. The loaded object 3 belongs to the other file and is not counted.
    EXPECT_EQ(loaded.size(), 4u);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(PersistentManagerTests, WritingAReferenceToAnotherFileAddsItToTheActiveFile)
{
    const std::string path = WriteFile("main.assets", {1});
    WriteFile("other.assets", {2});
    const std::string other = folder / "other.assets";
    // Makes the other file's path and location known to the manager without loading the object.
    const int32_t otherID = manager->GetInstanceIDForPath(other.c_str(), 2);
    std::vector<FileReference> seen;
    // Asked while the object is read, its file is the active one.
    PersistentTestObject::s_OnRead = [&](PersistentTestObject& object)
    {
        // The first request adds the other file to the active file's externals as file ID 1. The
        // second finds that entry again, so the list checked below holds one entry, not two.
        seen.push_back(InstanceIDToFileAndLocalID(otherID));
        seen.push_back(InstanceIDToFileAndLocalID(otherID));
        seen.push_back(InstanceIDToFileAndLocalID(object.GetInstanceID()));
        // An ID that no file holds is written as the null reference (0, 0).
        seen.push_back(InstanceIDToFileAndLocalID(-12345));
    };
    ASSERT_NE(Load(path, 1), nullptr);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].fileID, 1);
    EXPECT_EQ(seen[0].pathID, 2);
    EXPECT_EQ(seen[1].fileID, 1);
    EXPECT_EQ(seen[2].fileID, 0);
    EXPECT_EQ(seen[2].pathID, 1);
    EXPECT_EQ(seen[3].fileID, 0);
    EXPECT_EQ(seen[3].pathID, 0);
    // The manager stays locked while the pointer to its file is in use.
    manager->Lock();
    SerializedFile* file = manager->GetFileForPath(path);
    ASSERT_EQ(file->GetExternalReferences().size(), 1u);
    EXPECT_EQ(file->GetExternalReferences()[0].path, other);
    manager->Unlock();
}

TEST_F(PersistentManagerTests, BadFilesAndObjectsGiveNoObject)
{
    dynamic_array<uint8_t> valid;
    TestFileWriter good;
    good.Add(1, *NewTestObject(5));
    ASSERT_TRUE(good.WriteToBytes(valid));
    TestFileWriter unregistered;
    unregistered.AddData(1, 12, {});                  // no class with ID 12
    unregistered.AddData(2, ClassID_GameManager, {}); // abstract
    unregistered.Write(folder / "unregistered.assets");
    ASSERT_TRUE(WriteWholeFile("not a serialized file at all, just text", 39, folder / "text.assets"));
    // The header is whole here but the last 4 bytes are gone; the next file ends after 10 bytes.
    ASSERT_TRUE(WriteWholeFile(valid.data(), valid.size() - 4, folder / "truncated.assets"));
    ASSERT_TRUE(WriteWholeFile(valid.data(), 10, folder / "header.assets"));

    // The messages are the complete log expected for the case, in order, so an extra or repeated
    // message fails it.
    struct Case
    {
        const char* name;
        int32_t pathID;
        std::vector<std::string> messages;
    };
    // Files that are there but do not open are reported (once), missing ones are not.
    auto CouldNotOpen = [&](const char* name)
    {
        return "The file '" + (folder / name) + "' could not be opened: it is truncated, damaged or not a "
                                                 "serialized file.";
    };
    const Case cases[] = {
        {"missing.assets", 1, {}},
        {"text.assets", 1, {CouldNotOpen("text.assets")}},
        {"truncated.assets", 1, {CouldNotOpen("truncated.assets")}},
        {"header.assets", 1, {CouldNotOpen("header.assets")}},
        {"unregistered.assets", 1, {"Could not produce class with ID 12"}},
        {"unregistered.assets", 2, {"Could not produce class with ID 9"}},
    };
    for (const Case& c : cases)
    {
        const std::string path = folder / c.name;
        const int32_t instanceID = manager->GetInstanceIDForPath(path.c_str(), c.pathID);
        // This call and the next both need the file, yet the log must hold a single message for
        // one that cannot be opened.
        EXPECT_FALSE(manager->IsObjectLoadable(instanceID)) << c.name;
        EXPECT_EQ(ResolveInstanceID(instanceID), nullptr) << c.name;
        EXPECT_EQ(log.Messages(), c.messages) << c.name;
        // Each case is compared with its own messages alone.
        log.Clear();
    }
    EXPECT_FALSE(manager->IsFileOpen(folder / "text.assets"));
    // The class ID comes from the file's own listing, so it is known even for a class that cannot
    // be produced. The truncated file never opened and gives -1.
    EXPECT_EQ(manager->GetClassIDForPath((folder / "unregistered.assets").c_str(), 1), 12);
    EXPECT_EQ(manager->GetClassIDForPath((folder / "truncated.assets").c_str(), 1), -1);
}

TEST_F(PersistentManagerTests, DestroyedObjectsLeaveTheirFile)
{
    const std::string path = WriteFile("main.assets", {1, 2, 3});
    PersistentTestObject* first = Load(path, 1);
    ASSERT_NE(first, nullptr);
    const int32_t firstID = first->GetInstanceID();
    // The object is still persistent here, so deleting it also takes it out of its file. Clearing
    // the persistent flag first, as another test below does, leaves the file's entry in place.
    Object::Delete(first);
    EXPECT_FALSE(manager->IsObjectLoadable(firstID));
    EXPECT_EQ(manager->GetClassIDForPath(path.c_str(), 1), -1);
    // The whole-file listing leaves it out too, each class ID beside its path ID.
    dynamic_array<int32_t> pathIDs(kMemTempAlloc), classIDs(kMemTempAlloc);
    ASSERT_TRUE(manager->GetAllPathIDsWithClassIDs(path.c_str(), pathIDs, classIDs));
    ASSERT_EQ(pathIDs.size(), 2u);
    ASSERT_EQ(classIDs.size(), 2u);
    EXPECT_EQ(pathIDs[0], 2);
    EXPECT_EQ(pathIDs[1], 3);
    EXPECT_EQ(classIDs[0], PersistentTestObject::kClassID);
    EXPECT_EQ(classIDs[1], PersistentTestObject::kClassID);
    // A file that cannot be opened is reported by the return value, not by empty lists.
    EXPECT_FALSE(manager->GetAllPathIDsWithClassIDs((folder / "absent.assets").c_str(), pathIDs, classIDs));
    EXPECT_EQ(ResolveInstanceID(firstID), nullptr);
    // A location asked for again gets a new ID, and the file no longer produces it.
    const int32_t again = manager->GetInstanceIDForPath(path.c_str(), 1);
    EXPECT_GT(again, firstID);
    EXPECT_EQ(ResolveInstanceID(again), nullptr);

    // Detaching without destroying in the file keeps the object loadable under a new ID.
    PersistentTestObject* second = Load(path, 2);
    ASSERT_NE(second, nullptr);
    // The object lives on in memory but no longer belongs to the file. Loading the location again
    // therefore reads a second object, with a different address from the first.
    manager->DetachObjectFromFile(second->GetInstanceID(), false);
    EXPECT_FALSE(second->IsPersistent());
    EXPECT_NE(Load(path, 2), second);

    const int32_t thirdID = manager->GetInstanceIDForPath(path.c_str(), 3);
    // Drops the IDs tied to the file, including one that was handed out but never resolved. The
    // result is false for a path that has nothing to forget.
    EXPECT_TRUE(manager->ForgetFileObjects(path));
    EXPECT_FALSE(manager->IsObjectLoadable(thirdID));
    EXPECT_FALSE(manager->ForgetFileObjects(folder / "never.assets"));
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(PersistentManagerTests, ClosedFilesOpenAgainWithTheSameIDs)
{
    std::vector<std::string> paths;
    for (const char* name : {"a.assets", "b.assets", "c.assets"})
        paths.push_back(WriteFile(name, {1}));
    const std::string memoryPath = WriteFile("memory.assets", {1});
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(bytes, memoryPath));
    // The file's bytes go to the front of one block and zeros fill the rest. The length passed on
    // opening is the real byte count, so the padding is not taken for content.
    std::vector<uint8_t> block(SerializedFile::kMemoryBlockSize, 0);
    std::copy(bytes.begin(), bytes.end(), block.begin());
    uint8_t* blocks[1] = {block.data()};
    const std::string streamed = "archive:/stream/memory.assets";
    ASSERT_TRUE(manager->OpenFileFromMemory(streamed, blocks, 0, uint32_t(bytes.size())));
    EXPECT_TRUE(manager->IsMemoryFile(streamed));

    PersistentTestObject* first = Load(paths[0], 1);
    ASSERT_NE(first, nullptr);
    const int32_t firstID = first->GetInstanceID();
    Load(paths[1], 1);
    Load(paths[2], 1);
    PersistentTestObject* fromMemory = Load(streamed, 1);
    ASSERT_NE(fromMemory, nullptr);
    EXPECT_EQ(fromMemory->m_Value, 10);

    log.Clear();
    manager->CloseUnusedFiles();
    // The three files from the folder are closed and the one in memory stays open. memory.assets
    // on disk is not counted, as the manager was never asked to open it.
    EXPECT_EQ(log.Take(),
              std::vector<std::string>{"Unloading 3 Unused Serialized files (Serialized files now "
                                       "loaded: 1 / Dirty serialized files: 0)\n"});
    EXPECT_FALSE(manager->IsFileOpen(paths[0]));
    EXPECT_TRUE(manager->IsFileOpen(streamed));

    // Unloaded as unused assets are (without leaving the file), then needed again.
    first->SetIsPersistent(false);
    Object::Delete(first);
    // The old ID still leads to its location, so resolving it opens a.assets again and reads a new
    // object.
    PersistentTestObject* reloaded = AsTestObject(ResolveInstanceID(firstID));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->m_Value, 10);
    EXPECT_TRUE(manager->IsFileOpen(paths[0]));

    // Closing a memory file by name also ends its being a memory file, so the path no longer
    // counts as open.
    manager->CloseFile(streamed);
    EXPECT_FALSE(manager->IsMemoryFile(streamed));
    EXPECT_FALSE(manager->IsFileOpen(streamed));
    EXPECT_TRUE(log.Take().empty());

    // Bytes that are not a serialized file do not open.
    std::fill(block.begin(), block.end(), 0xEE);
    EXPECT_FALSE(manager->OpenFileFromMemory("archive:/stream/bad", blocks, 0, 4096));
    EXPECT_FALSE(manager->IsMemoryFile("archive:/stream/bad"));
    EXPECT_FALSE(manager->IsFileOpen("archive:/stream/bad"));
}

TEST_F(PersistentManagerTests, DestroyedObjectsStayDestroyedAcrossUnusedFileClosing)
{
    const std::string path = WriteFile("marks.assets", {1, 2});
    PersistentTestObject* first = Load(path, 1);
    ASSERT_NE(first, nullptr);
    // With true the object is also marked as destroyed in the file, which makes the file dirty.
    manager->DetachObjectFromFile(first->GetInstanceID(), true);
    Object::Delete(first);

    log.Clear();
    manager->CloseUnusedFiles();
    // The dirty file is kept open: the mark lives in the open file, and reading it afresh from
    // disk would bring object 1 back.
    EXPECT_EQ(log.Take(),
              std::vector<std::string>{"Unloading 0 Unused Serialized files (Serialized files now "
                                       "loaded: 1 / Dirty serialized files: 1)\n"});
    EXPECT_TRUE(manager->IsFileOpen(path));
    EXPECT_EQ(Load(path, 1), nullptr);
    // The mark concerns object 1 alone; its neighbour still loads.
    ASSERT_NE(Load(path, 2), nullptr);
}

TEST_F(PersistentManagerTests, ReloadReadsTheFileAgain)
{
    const std::string path = WriteFile("main.assets", {1});
    PersistentTestObject* object = Load(path, 1);
    ASSERT_NE(object, nullptr);
    object->m_Value = 99;
    // Reads into the existing object, so 99 becomes 10 again at the same address, and the object
    // is awakened a second time.
    EXPECT_TRUE(manager->ReloadObjectFromFile(*object));
    EXPECT_EQ(object->m_Value, 10);
    EXPECT_EQ(object->awakeModes, (std::vector<int32_t>{1, 1}));

    // An object made in code has no file to read from.
    EXPECT_FALSE(manager->ReloadObjectFromFile(*NewTestObject(1)));
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"Trying to reload asset from disk that is not stored on disk"});
    log.Clear();
    // The file has to be closed before it is removed, so that the reload must look for it on disk.
    // The unloading message is then cleared so that it does not mix with the one expected.
    manager->CloseUnusedFiles();
    log.Clear();
    ASSERT_EQ(remove(path.c_str()), 0);
    EXPECT_FALSE(manager->ReloadObjectFromFile(*object));
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"Trying to reload asset but can't find object on disk"});
}

TEST_F(PersistentManagerTests, GlobalManagersLoadFromMainData)
{
    // Every global manager's class, by slot.
    const int32_t managers[] = {129, 13, 78, 11, 94, 116, 30, 5, 98, 55, 141, 47, 147, 155, 126, 19};
    TestFileWriter writer;
    std::vector<Object*> sources;
    int32_t pathID = 1;
    for (int32_t classID : managers)
    {
        Object* source = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
        // Path IDs follow the order of the array, starting at 1: class 129 gets 1, class 13 gets
        // 2, and class 19 gets 16. The test object added after the loop gets 17.
        writer.Add(pathID++, *source);
        sources.push_back(source);
    }
    writer.Add(pathID++, *NewTestObject(7)); // not a manager
    const std::string mainData = folder / "mainData";
    ASSERT_TRUE(writer.Write(mainData));
    for (Object* source : sources)
        Object::Delete(source);

    ConsoleCapture console;
    EXPECT_EQ(PreloadGlobalManagers(mainData.c_str()), "");
    EXPECT_EQ(PlayerLoadGlobalManagers(mainData.c_str()), "");
    // The text after << is evaluated only when the check fails, so lines[0] is read only when
    // there is a line.
    EXPECT_TRUE(console.lines.empty()) << console.lines[0];
    for (int slot = 0; slot < kFirstLevelManagerSlot; ++slot)
    {
        const int32_t classID = GlobalManagerTable::GetSlotClassID(slot);
        GameManager* loaded = GlobalManagerTable::GetSlot(slot);
        // A slot without a class has nothing to load.
        if (classID == -1)
            continue;
        ASSERT_NE(loaded, nullptr) << slot;
        EXPECT_EQ(loaded->GetClassID(), classID);
        // Read from the file, under the ID of its path ID.
        EXPECT_TRUE(loaded->IsPersistent());
        // Recovers the path ID from the class's place in the array: class 78 is at index 2, so its
        // path ID is 3.
        const int32_t pathID =
            int32_t(std::find(std::begin(managers), std::end(managers), classID) - managers) + 1;
        EXPECT_EQ(loaded->GetInstanceID(), manager->GetInstanceIDForPath(mainData.c_str(), pathID));
    }
    // Loading the managers has raised the ID floor, so the first object of a level starts at 10002
    // instead of following the managers' IDs.
    EXPECT_EQ(manager->GetInstanceIDForPath((folder / "level0").c_str(), 1), 10002);
}

// Settings out of range in a file are repaired as the object loads, before anything reads them:
// a fixed step of 0 would make the frame's fixed-step loop endless.
TEST_F(PersistentManagerTests, LoadedObjectsAreRepairedBeforeTheyAreUsed)
{
    const std::string path = folder / "mainData";
    dynamic_array<uint8_t> bytes;
    std::vector<std::string> errors;
    // Both time settings are given as 0, and after loading both must read 0.0001.
    ASSERT_TRUE(BuildSerializedFileBytes(
        R"({"objects": [{"pathID": 1, "class": "TimeManager",
            "fields": {"Fixed Timestep": 0, "Maximum Allowed Timestep": 0}}]})",
        "time.json", bytes, errors));
    ASSERT_TRUE(WriteWholeFile(bytes.data(), bytes.size(), path));
    Object* object = ResolveInstanceID(manager->GetInstanceIDForPath(path.c_str(), 1));
    ASSERT_NE(object, nullptr);
    // Stops the test on a wrong class, because the casts below are unchecked.
    ASSERT_EQ(object->GetClassID(), ClassID_TimeManager);
    EXPECT_FLOAT_EQ(static_cast<TimeManager*>(object)->GetFixedDeltaTime(), 0.0001f);
    EXPECT_FLOAT_EQ(static_cast<TimeManager*>(object)->GetMaximumTimestep(), 0.0001f);
}
