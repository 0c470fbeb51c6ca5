/*
 * Exercises loading on a second thread and the hand-over of the results to the main thread.
 * Objects read by the loading thread sit in the manager's queue, where they can be found by
 * FindQueuedObject but not by Object::IDToPointer. Integration on the main thread then registers
 * and awakes them, either all at once, within a time limit per frame, or one at a time when an
 * object is resolved early. A loader in WaitForIntegration stays blocked until the queue is
 * emptied or moved away, so tests that use it must do one of these before they join the thread.
 */
#include "PersistentManagerTestSupport.h"

#include <chrono>

#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Objects/ObjectAwakeQueue.h"
#include "Runtime/Core/Utilities/LoadProgress.h"

namespace
{
struct PersistentManagerLoadingTests : PersistentManagerFixture
{
    std::vector<int32_t> IDsOf(const std::string& path, const std::vector<int32_t>& pathIDs)
    {
        std::vector<int32_t> instanceIDs;
        for (int32_t pathID : pathIDs)
            instanceIDs.push_back(manager->GetInstanceIDForPath(path.c_str(), pathID));
        return instanceIDs;
    }
    // Loaded on the loading thread and not integrated yet: not in the instance-ID map.
    PersistentTestObject* Queued(int32_t instanceID)
    {
        return AsTestObject(manager->FindQueuedObject(instanceID));
    }
};

// Polls until the condition holds; false after a few seconds.
template <class Condition> bool WaitUntil(Condition condition)
{
    // The limit is ten seconds on a clock that does not jump with the system time. It only matters
    // on failure, as the loop ends as soon as the condition holds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition runs at least once and then about once per millisecond. Some callers do work
    // in it, such as integrating a frame, so it may have side effects.
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        Thread::Sleep(0.001);
    }
    return true;
}
} // namespace

TEST_F(PersistentManagerLoadingTests, WholeFileWaitsInTheQueueUntilIntegrated)
{
    const std::string path = WriteFile("level.assets", {1, 2, 5});
    // Starts at a value that progress does not produce, so the check below proves that it was
    // written.
    float progressOutput = -1;
    LoadProgress progress(&progressOutput, 0.5f);
    int result = -1;
    RunOnLoadingThread(
        [&] { result = manager->LoadWholeFileThreaded(path, nullptr, nullptr, -1, false, &progress); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(progress.GetTotal(), 3);
    // The second argument of LoadProgress is the output at completion: three of three objects done
    // gives 0.5, not 1.
    EXPECT_FLOAT_EQ(progressOutput, 0.5f);

    const std::vector<int32_t> instanceIDs = IDsOf(path, {1, 2, 5});
    for (int32_t instanceID : instanceIDs)
    {
        PersistentTestObject* object = Queued(instanceID);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(Object::IDToPointer(instanceID), nullptr);
        // The loading thread has done its part of the awakening once, while the main thread's part
        // has not run, hence the empty list of modes.
        EXPECT_EQ(object->threadAwakeCount, 1);
        EXPECT_TRUE(object->awakeModes.empty());
        EXPECT_TRUE(object->IsPersistent());
        EXPECT_TRUE(manager->IsObjectLoadable(instanceID));
    }
    // WriteFile gives each object ten times its path ID as value, so path ID 5 reads back as 50.
    EXPECT_EQ(Queued(instanceIDs[2])->m_Value, 50);

    // Integration per frame happens only while the loading thread waits for it.
    manager->IntegrateQueuedObjects(1.0f);
    // The loading thread has already ended, so nobody waits and the per-frame call leaves the
    // queue as it is. IntegrateAllQueuedObjects does not depend on a waiting loader.
    EXPECT_TRUE(manager->HasQueuedObjects());
    manager->IntegrateAllQueuedObjects();
    EXPECT_FALSE(manager->HasQueuedObjects());
    for (int32_t instanceID : instanceIDs)
    {
        PersistentTestObject* object = AsTestObject(Object::IDToPointer(instanceID));
        ASSERT_NE(object, nullptr);
        // A single entry also shows that the object was not awakened twice.
        EXPECT_EQ(object->awakeModes, std::vector<int32_t>{3});
    }
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(PersistentManagerLoadingTests, PreallocatedIDsFollowThePathIDsAndLeaveNoLocation)
{
    const std::string path = WriteFile("level0", {1, 2, 5});
    manager->RaiseInstanceIDFloor();
    const int32_t pathIDs[] = {1, 2, 5};
    int32_t instanceIDs[3] = {};
    // Filled on the loading thread: not from a thread's temporary memory.
    ObjectAwakeQueue queue(kMemSerialization);
    RunOnLoadingThread(
        [&]
        {
            // Load and move share one lock, so the main thread cannot take objects out of the
            // manager's queue in between.
            manager->Lock();
            manager->LoadWholeFileThreaded(path, pathIDs, instanceIDs, 3, true, nullptr);
            manager->MoveQueueTo(queue);
            manager->Unlock();
        });
    // The IDs keep the spacing of the path IDs, two apart per step: 10002 + 2 * 1 = 10004, then
    // 10006 for 2 and 10012 for 5. Path IDs 3 and 4 are not in the file, so 10008 and 10010 stay
    // unused.
    EXPECT_EQ(std::vector<int32_t>(instanceIDs, instanceIDs + 3),
              (std::vector<int32_t>{10004, 10006, 10012}));
    EXPECT_EQ(manager->GetRemapper().GetHighestID(), 10012);
    ObjectLocation location;
    EXPECT_FALSE(manager->GetRemapper().Lookup(10006, location));
    EXPECT_FALSE(manager->HasQueuedObjects());
    // No location was recorded for the loaded objects, so asking for path ID 1 does not find 10004
    // but hands out the next ID after the highest one.
    EXPECT_EQ(manager->GetInstanceIDForPath(path.c_str(), 1), 10014);

    ASSERT_EQ(queue.Size(), 3u);
    // Registering comes first so that the objects can already be found by ID when they are
    // awakened.
    queue.RegisterObjects();
    manager->AwakeQueuedObjects(queue);
    PersistentTestObject* object = AsTestObject(Object::IDToPointer(10012));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_Value, 50);
    EXPECT_FALSE(object->IsPersistent());
    EXPECT_EQ(object->awakeModes, std::vector<int32_t>{3});
}

TEST_F(PersistentManagerLoadingTests, AMissingFileLoadsNothing)
{
    float output = -1;
    LoadProgress progress(&output, 1.0f);
    // Starts as 0, the result of a successful load, so the 1 below must come from the call.
    int result = 0;
    RunOnLoadingThread(
        [&] {
            result = manager->LoadWholeFileThreaded(folder / "none", nullptr, nullptr, -1, false, &progress);
        });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(progress.GetTotal(), 0);
    // Adding nothing to the total writes no progress.
    EXPECT_EQ(output, -1);
    // With nothing to do, progress is complete.
    progress.Advance(1);
    EXPECT_EQ(output, 1.0f);
}

TEST_F(PersistentManagerLoadingTests, AListSkipsWhatIsLoadedOrQueuedButCountsIt)
{
    const std::string path = WriteFile("shared.assets", {1, 2, 3});
    const std::vector<int32_t> instanceIDs = IDsOf(path, {1, 2, 3});
    ASSERT_NE(ResolveInstanceID(instanceIDs[0]), nullptr);                    // in memory
    RunOnLoadingThread([&] { manager->LoadObjectThreaded(instanceIDs[1]); }); // queued
    // Counted after the first two objects exist, so the difference below covers the list alone.
    const int constructed = PersistentTestObject::s_Constructed;

    // One entry of each kind: no object, in memory, queued, still to be loaded, and unknown. Only
    // the fourth constructs an object, but all five count as done.
    const int32_t list[] = {0, instanceIDs[0], instanceIDs[1], instanceIDs[2], 424242};
    float output = 0;
    LoadProgress progress(&output, 0.9f);
    // For a list the caller announces the total itself, whereas the whole-file load adds its own.
    progress.AddToTotal(5);
    RunOnLoadingThread([&] { manager->LoadObjectListThreaded(list, 5, &progress); });
    EXPECT_EQ(PersistentTestObject::s_Constructed - constructed, 1);
    EXPECT_EQ(progress.GetDone(), 5);
    EXPECT_FLOAT_EQ(output, 0.9f);
    ASSERT_NE(Queued(instanceIDs[2]), nullptr);
    EXPECT_EQ(Queued(instanceIDs[2])->m_Value, 30);
    EXPECT_FALSE(manager->IsQueuedOrLoading(424242));

    // The main thread takes a queued object out of the queue when it needs it.
    Object* taken = ResolveInstanceID(instanceIDs[1]);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(AsTestObject(taken)->awakeModes, std::vector<int32_t>{3});
    EXPECT_EQ(Object::IDToPointer(instanceIDs[1]), taken);
    EXPECT_EQ(manager->FindQueuedObject(instanceIDs[1]), nullptr);
    EXPECT_TRUE(manager->HasQueuedObjects());
}

TEST_F(PersistentManagerLoadingTests, ObjectsReferringToEachOtherAreReadOnce)
{
    // Each reference is a file ID and a path ID. File 0 is the file itself, so object 1 points to
    // 2 and 2 back to 1.
    const std::string path = WriteFile("cycle.assets", {1, 2}, {{1, {0, 2}}, {2, {0, 1}}});
    const std::vector<int32_t> instanceIDs = IDsOf(path, {1, 2});
    const int constructed = PersistentTestObject::s_Constructed;
    // Resolving the target while awakening on the loading thread makes the load of the first
    // object pull in the second, which then asks for the first again. It has to get the queued
    // object, not a second read.
    PersistentTestObject::s_ResolveTargetOnThreadAwake = true;
    Object* first = nullptr;
    RunOnLoadingThread([&] { first = manager->LoadObjectThreaded(instanceIDs[0]); });
    PersistentTestObject::s_ResolveTargetOnThreadAwake = false;

    EXPECT_EQ(PersistentTestObject::s_Constructed - constructed, 2);
    ASSERT_NE(first, nullptr);
    PersistentTestObject* second = Queued(instanceIDs[1]);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(AsTestObject(first)->threadResolvedTarget, second);
    EXPECT_EQ(second->threadResolvedTarget, first);
    EXPECT_EQ(second->threadAwakeCount, 1);
}

TEST_F(PersistentManagerLoadingTests, IntegrationWithinTheFrameBudgetWhileTheLoaderWaits)
{
    std::vector<int32_t> pathIDs;
    for (int32_t pathID = 1; pathID <= 40; ++pathID)
        pathIDs.push_back(pathID);
    const std::string path = WriteFile("level.assets", pathIDs);
    std::atomic<bool> loaded{false};
    LoadingThread thread(
        [&]
        {
            manager->LoadWholeFileThreaded(path, nullptr, nullptr, -1, false, nullptr);
            // Set before the wait, because WaitForIntegration does not return until the main
            // thread has dealt with the queue.
            loaded = true;
            manager->WaitForIntegration();
        });
    ASSERT_TRUE(WaitUntil([&] { return loaded.load(); }));
    // A limit of 0 integrates one object per frame.
    int frames = 0;
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            manager->IntegrateQueuedObjects(0.0f);
            ++frames;
            return !manager->HasQueuedObjects();
        }));
    thread.Join();
    // Frames that run before the loader has entered its wait integrate nothing but are counted, so
    // there is no exact number to expect.
    EXPECT_GE(frames, 2);
    for (int32_t instanceID : IDsOf(path, pathIDs))
    {
        PersistentTestObject* object = AsTestObject(Object::IDToPointer(instanceID));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->awakeModes, std::vector<int32_t>{3});
    }
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(PersistentManagerLoadingTests, AnUnfinishedEntryStallsIntegration)
{
    const int32_t instanceID = 4242;
    LoadingThread thread(
        [&]
        {
            manager->AddQueueEntry(instanceID); // never completed
            manager->WaitForIntegration();
        });
    // The entry may not have been added yet on the first tries, so integration is repeated until
    // the message appears.
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            manager->IntegrateQueuedObjects(1.0f);
            return log.Saw("Stalling Integration because ThreadAwake for object is not completed");
        }));
    log.Clear();
    // Resolving an entry that is not completed gives null and an error, and leaves the entry in
    // the queue.
    EXPECT_EQ(ResolveInstanceID(instanceID), nullptr);
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"Internal thread activation error. Activating object that has "
                                       "not been fully thread loaded."});
    EXPECT_TRUE(manager->IsQueuedOrLoading(instanceID));

    // Handing the queue to a level's awake queue lets the loader go on; the entry has no object.
    ObjectAwakeQueue queue(kMemTempAlloc);
    manager->Lock();
    manager->MoveQueueTo(queue);
    manager->Unlock();
    // Joining any earlier would hang, as the loader waits for a queue that cannot be integrated.
    thread.Join();
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_FALSE(manager->HasQueuedObjects());
}

TEST_F(PersistentManagerLoadingTests, ThreadedLoadsOfBadObjectsQueueNothing)
{
    TestFileWriter writer;
    writer.AddData(1, 12, {});
    writer.Write(folder / "unregistered.assets");
    const int32_t unregistered = manager->GetInstanceIDForPath((folder / "unregistered.assets").c_str(), 1);
    // An instance ID is given out for a path without checking that the file exists; only the load
    // finds out.
    const int32_t missing = manager->GetInstanceIDForPath((folder / "missing.assets").c_str(), 1);
    Object* results[2] = {};
    // Both results start as null, which is also what is expected, so this flag proves that the
    // calls were made.
    bool ran = false;
    RunOnLoadingThread(
        [&]
        {
            results[0] = manager->LoadObjectThreaded(unregistered);
            results[1] = manager->LoadObjectThreaded(missing);
            ran = true;
        });
    ASSERT_TRUE(ran);
    EXPECT_EQ(results[0], nullptr);
    EXPECT_EQ(results[1], nullptr);
    // The whole log is compared: the missing file adds no message of its own.
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Could not produce class with ID 12"});
    // The entry without object is completed and dropped at integration.
    EXPECT_TRUE(manager->HasQueuedObjects());
    manager->IntegrateAllQueuedObjects();
    EXPECT_FALSE(manager->HasQueuedObjects());
    EXPECT_EQ(Object::IDToPointer(unregistered), nullptr);
}
