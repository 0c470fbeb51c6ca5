// The registry is used from the main thread and the loading thread at once: creation,
// locked lookup, loading-thread registration and deletion must not lose or share IDs.
#include "ObjectTestSupport.h"

#include <algorithm>
#include <atomic>

#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
constexpr int kObjectsPerThread = 1500;

struct Worker
{
    bool loadingThread;
    int32_t firstGivenID;
    std::vector<int32_t> ids;
    int missed = 0;
};

void* WorkerMain(void* userData)
{
    Worker& worker = *static_cast<Worker*>(userData);
    for (int i = 0; i < kObjectsPerThread; ++i)
    {
        Object* object;
        if (worker.loadingThread)
        {
            // As the loading thread does: create unregistered, then register under the lock.
            object = Object::Produce(ClassID_Mesh, worker.firstGivenID + 2 * i, kMemBaseObject,
                                     kCreateObjectFromNonMainThread);
            Object::InsertInIDMapLocked(object);
        }
        else
        {
            object = Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kCreateObjectDefault);
        }
        int32_t id = object->GetInstanceID();
        worker.ids.push_back(id);
        if (Object::IDToPointer(id) != object || InstanceIDToObjectThreadSafe(id) != object)
            ++worker.missed;
        if (i % 3 == 0)
            Object::Delete(object);
    }
    return nullptr;
}
} // namespace

TEST_F(ObjectFixture, RegistryIsSafeFromSeveralThreads)
{
    Worker workers[4] = {{false, 0, {}, 0}, {false, 0, {}, 0}, {true, 800000, {}, 0}, {true, 900000, {}, 0}};
    Thread threads[4];
    for (int t = 0; t < 4; ++t)
        threads[t].Run(&WorkerMain, &workers[t]);
    // The main thread counts under the lock meanwhile.
    for (int i = 0; i < 50; ++i)
        Object::CollectObjectIDsOfClass(ClassID_Mesh, nullptr, false);
    for (Thread& thread : threads)
        thread.WaitForExit(false);

    std::vector<int32_t> all;
    for (Worker& worker : workers)
    {
        EXPECT_EQ(worker.missed, 0);
        for (size_t i = 0; i < worker.ids.size(); ++i)
            if (i % 3 != 0)
                created.push_back(worker.ids[i]);
        all.insert(all.end(), worker.ids.begin(), worker.ids.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "an instance ID was handed out twice";
    for (int32_t id : all)
        EXPECT_EQ(id % 2, 0);
}
