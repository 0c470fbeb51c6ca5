/*
 * Drives the queue that links and regenerates procedural materials, with plain structs in place of
 * materials and textures. The queue reaches them through an interface that casts its pointers back
 * and records what was applied, animated and uploaded. Queued work goes through a generator pass,
 * which links materials and turns regenerations into results, and Update then uploads those
 * results. Load epochs tell the materials of the current load from earlier ones, and WaitForEpoch
 * waits for the current ones. Most tests run the generator pass on their own thread to fix the
 * order; the last ones use real threads.
 */
#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Core/Objects/ObjectTestSupport.h"
#include "LogCapture.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/LoadProgress.h"
#include "Runtime/Core/Utilities/ProceduralMaterialQueue.h"

namespace
{
struct FakeTexture;

// What the queue sees of a procedural material, and what it did to it.
struct FakeMaterial
{
    uint32_t flags = 0;
    // While this is false the material has no substance handle, which is how the queue sees that
    // it still needs linking.
    bool linked = false;
    // Materials linked together share a record; each has its own by default.
    int ownLinkedData = 0;
    // Points into the object itself, so a FakeMaterial must stay where it was built: a copy would
    // still refer to the first one's record.
    int* linkedData = &ownLinkedData;
    // The load this material belongs to. NewMaterial sets it to the queue's current epoch, so
    // advancing the queue afterwards makes it a material of an earlier load.
    int32_t epoch = 0;
    std::vector<FakeTexture*> textures;
    // (input name, first component) in the order applied.
    std::vector<std::pair<std::string, float>> applied;
    std::vector<float> animationTimes;
};

struct FakeTexture
{
    FakeMaterial* owner = nullptr;
    int number = 0;
};

ProceduralMaterial* AsMaterial(FakeMaterial& material)
{
    // There is no real material behind this pointer. It may only go to code that hands it back to
    // the interface, where Fake undoes the cast.
    return reinterpret_cast<ProceduralMaterial*>(&material);
}
FakeMaterial& Fake(ProceduralMaterial& material)
{
    return reinterpret_cast<FakeMaterial&>(material);
}
ProceduralTexture* AsTexture(FakeTexture& texture)
{
    return reinterpret_cast<ProceduralTexture*>(&texture);
}

SubstanceValue Value(float first)
{
    SubstanceValue value;
    // The fake records only the first component, so the tests set no other.
    value.scalar[0] = first;
    return value;
}

class FakeMaterials : public ProceduralMaterialInterface
{
  public:
    uint32_t GetFlags(ProceduralMaterial& material) override { return Fake(material).flags; }
    void MarkUnregistered(ProceduralMaterial& material) override
    {
        // The queue reads this back through GetFlags, which is what makes a second unregistering
        // of the same material do nothing.
        Fake(material).flags |= kProceduralMaterialUnregistered;
    }
    SubstanceLinkedData* GetSubstanceLinkedData(ProceduralMaterial& material) override
    {
        return reinterpret_cast<SubstanceLinkedData*>(Fake(material).linkedData);
    }
    void* GetSubstanceHandle(ProceduralMaterial& material) override
    {
        // The tests need a handle only to be null or not, so the fake's own address will do.
        return Fake(material).linked ? &Fake(material) : nullptr;
    }
    int32_t GetLoadEpoch(ProceduralMaterial& material) override
    {
        // A waiting loading thread checks epochs once per poll: note its progress then, from
        // the thread that writes it.
        if (watchedProgress && !CurrentThread::IsMainThread())
        {
            // The test thread reads the set while the waiting thread adds to it, so both sides
            // take this mutex.
            std::lock_guard<std::mutex> hold(mutex);
            progressSeen.insert(watchedProgress->GetDone());
        }
        return Fake(material).epoch;
    }
    void ApplyInputValue(ProceduralMaterial& material, const std::string& name,
                         const SubstanceValue& value) override
    {
        Fake(material).applied.push_back(std::make_pair(name, value.scalar[0]));
    }
    void UpdateAnimation(ProceduralMaterial& material, float time) override
    {
        Fake(material).animationTimes.push_back(time);
    }
    ProceduralMaterial* GetOwningMaterial(ProceduralTexture& texture) override
    {
        FakeMaterial* owner = reinterpret_cast<FakeTexture&>(texture).owner;
        return owner ? AsMaterial(*owner) : nullptr;
    }
    void UploadGeneratedImage(ProceduralTexture& texture, const GeneratedImage& image) override
    {
        EXPECT_NE(image.pixelData, nullptr);
        uploads.push_back(reinterpret_cast<FakeTexture&>(texture).number);
    }

    std::vector<int> uploads; // texture numbers
    // Read without the mutex, so it is set before the watching thread starts and cleared once that
    // thread has been joined.
    LoadProgress* watchedProgress = nullptr;
    std::mutex mutex;
    std::set<float> progressSeen;
};

// Does what a generator does, on the calling thread: links what waits, then generates every
// queued regeneration, each texture getting an image under the Substance label.
void RunGeneratorPass(ProceduralMaterialQueue& queue)
{
    {
        // Held from fetching the list until FinishLinking has taken these materials out of the
        // link queue, and given up before the regenerations start.
        MutexLock hold(queue.GetProcessingLock());
        dynamic_array<ProceduralMaterial*> materials;
        queue.GetMaterialsToLink(materials);
        for (ProceduralMaterial* material : materials)
            Fake(*material).linked = true;
        queue.FinishLinking(materials);
    }
    // Beginning a regeneration makes it the queue's current entry, so each one is finished before
    // the next is asked for. A null entry means that none is left.
    while (ProceduralQueueEntry* entry = queue.BeginNextRegeneration())
    {
        for (const auto& input : entry->queuedInputs)
            GetProceduralMaterialInterface().ApplyInputValue(*entry->material, input.first, input.second);
        for (FakeTexture* texture : Fake(*entry->material).textures)
        {
            GeneratedImage image;
            // The buffer passes to the queue with the entry's outputs. The queue frees it, also
            // when the material is destroyed before its upload, so nothing here does.
            image.pixelData = MemoryAllocate(64, 16, kMemSubstance, 0, __FILE__, __LINE__);
            image.width = image.height = 4;
            entry->outputs[AsTexture(*texture)] = image;
        }
        queue.FinishCurrentEntry();
    }
}

// Gives each test a new queue and fake interface on top of the object fixture. The interface is
// installed before the queue is built and removed after the queue is gone, so the queue has one
// for its whole life.
struct ProceduralMaterialQueueTests : ObjectFixture
{
    void SetUp() override
    {
        ObjectFixture::SetUp();
        SetProceduralMaterialInterface(&materials);
        queue = std::make_unique<ProceduralMaterialQueue>();
    }
    void TearDown() override
    {
        queue.reset();
        SetProceduralMaterialInterface(nullptr);
        ObjectFixture::TearDown();
    }

    FakeMaterial& NewMaterial(bool linked, uint32_t flags = 0, int textureCount = 0)
    {
        FakeMaterial& material = fakes.emplace_back();
        material.linked = linked;
        material.flags = flags;
        material.epoch = queue->GetLoadEpoch();
        for (int i = 0; i < textureCount; ++i)
        {
            FakeTexture& texture = textures.emplace_back();
            texture.owner = &material;
            // Numbers start at 1 and follow the order of creation across all materials of a test,
            // so the recorded uploads can be compared with plain numbers.
            texture.number = int(textures.size());
            material.textures.push_back(&texture);
        }
        return material;
    }

    FakeMaterials materials;
    std::unique_ptr<ProceduralMaterialQueue> queue;
    // Deques, because emplace_back leaves existing elements in place: the tests and the queue hold
    // pointers to them while more are added.
    std::deque<FakeMaterial> fakes;
    std::deque<FakeTexture> textures;
};
} // namespace

TEST_F(ProceduralMaterialQueueTests, TheEngineCreatesNoQueue)
{
    // The fixture's queue is its own and isn't registered anywhere, so the global one stays null
    // even while it exists.
    EXPECT_EQ(GetProceduralMaterialQueue(), nullptr);
}

TEST_F(ProceduralMaterialQueueTests, InputChangesCoalesceIntoOneRegenerationEntry)
{
    FakeMaterial& material = NewMaterial(true);
    ProceduralMaterial* m = AsMaterial(material);
    queue->QueueInputValue(m, "$randomseed", Value(1));
    queue->QueueInputValue(m, "$randomseed", Value(2));
    queue->QueueInputValue(m, "Brick_Size", Value(3));
    // Counts materials and not values: three changes to two inputs of one material make one entry.
    EXPECT_EQ(queue->GetPendingInputCount(), 1);

    queue->QueueRegeneration(m);
    queue->QueueRegeneration(m); // one request is enough
    // The pending values have moved into the regeneration entry, where the last value set for each
    // input wins.
    EXPECT_EQ(queue->GetPendingInputCount(), 0);
    ASSERT_EQ(queue->GetRegenerationCount(), 1);
    // Later changes join the queued regeneration.
    queue->QueueInputValue(m, "Brick_Size", Value(4));
    const ProceduralQueueEntry* entry = queue->FindRegeneration(m);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->queuedInputs.size(), 2u);
    EXPECT_EQ(entry->queuedInputs.at("$randomseed").scalar[0], 2.0f);
    EXPECT_EQ(entry->queuedInputs.at("Brick_Size").scalar[0], 4.0f);
    // Queueing applies nothing to a linked material; the values wait in the entry for the
    // generator.
    EXPECT_TRUE(material.applied.empty());
}

TEST_F(ProceduralMaterialQueueTests, AnInputChangeWithoutARebuildIsGoneAfterTheNextUpdate)
{
    FakeMaterial& material = NewMaterial(true);
    queue->QueueInputValue(AsMaterial(material), "Hue", Value(0.5f));
    queue->Update(false);
    EXPECT_EQ(queue->GetPendingInputCount(), 0);
    // The regeneration comes too late for the change: the update has already dropped the 0.5, and
    // the new entry starts without inputs.
    queue->QueueRegeneration(AsMaterial(material));
    ASSERT_NE(queue->FindRegeneration(AsMaterial(material)), nullptr);
    EXPECT_TRUE(queue->FindRegeneration(AsMaterial(material))->queuedInputs.empty());
    EXPECT_TRUE(material.applied.empty());
}

TEST_F(ProceduralMaterialQueueTests, MaterialsNotYetLinkedTakeInputValuesAtOnce)
{
    // Not linked at all; and linked by the generator while still in the link queue.
    for (bool linkedWhileQueued : {false, true})
    {
        SCOPED_TRACE(linkedWhileQueued);
        FakeMaterial& material = NewMaterial(false);
        queue->QueueLink(AsMaterial(material));
        material.linked = linkedWhileQueued;
        queue->QueueInputValue(AsMaterial(material), "Hue", Value(0.25f));
        EXPECT_EQ(material.applied, (std::vector<std::pair<std::string, float>>{{"Hue", 0.25f}}));
        EXPECT_EQ(queue->GetPendingInputCount(), 0);
        EXPECT_EQ(queue->GetRegenerationCount(), 0);
    }
}

TEST_F(ProceduralMaterialQueueTests, RegeneratingAnUnlinkedMaterialQueuesItsLinkOnceWithItsPendingInputs)
{
    FakeMaterial& material = NewMaterial(true);
    ProceduralMaterial* m = AsMaterial(material);
    queue->QueueInputValue(m, "b", Value(2));
    queue->QueueInputValue(m, "a", Value(1));
    material.linked = false; // prepared again: the handle is gone

    queue->QueueRegeneration(m);
    queue->QueueRegeneration(m);
    EXPECT_EQ(queue->GetLinkQueueCount(), 1);
    EXPECT_EQ(queue->GetPendingInputCount(), 0);
    EXPECT_EQ(queue->GetRegenerationCount(), 0);
    // The values go in by name and not in the order they were queued, and only once, since the
    // first call used them up.
    EXPECT_EQ(material.applied, (std::vector<std::pair<std::string, float>>{{"a", 1.0f}, {"b", 2.0f}}));

    // A linked material needs no link.
    FakeMaterial& linked = NewMaterial(true);
    queue->QueueLink(AsMaterial(linked));
    EXPECT_EQ(queue->GetLinkQueueCount(), 1);
}

TEST_F(ProceduralMaterialQueueTests, BrokenMaterialsAreNeverQueuedAndNullIsRefused)
{
    LogCapture log;
    for (bool linked : {false, true})
    {
        FakeMaterial& broken = NewMaterial(linked, kProceduralMaterialBroken | kProceduralMaterialAnimated);
        queue->QueueLink(AsMaterial(broken));
        queue->QueueRegeneration(AsMaterial(broken));
        queue->QueueInputValue(AsMaterial(broken), "Hue", Value(1));
        // An unlinked material would otherwise take the value at once, so this shows that the
        // broken flag is looked at first.
        EXPECT_TRUE(broken.applied.empty());
    }
    FakeMaterial& still = NewMaterial(false); // not animated: never in the animated list
    queue->RegisterAnimated(AsMaterial(still));
    EXPECT_EQ(queue->GetAnimatedCount(), 0);
    EXPECT_TRUE(queue->IsIdle());
    // Turning down a broken or unanimated material is silent; only a null pointer is reported.
    EXPECT_TRUE(log.Messages().empty());

    queue->QueueLink(nullptr);
    queue->QueueRegeneration(nullptr);
    queue->QueueInputValue(nullptr, "Hue", Value(1));
    queue->RegisterAnimated(nullptr);
    queue->UnregisterMaterial(nullptr);
    queue->UnregisterTexture(nullptr);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                  "ProceduralMaterialQueue::QueueLink: no material given",
                                  "ProceduralMaterialQueue::QueueRegeneration: no material given",
                                  "ProceduralMaterialQueue::QueueInputValue: no material given",
                                  "ProceduralMaterialQueue::RegisterAnimated: no material given",
                                  "ProceduralMaterialQueue::UnregisterMaterial: no material given",
                                  "ProceduralMaterialQueue::UnregisterTexture: no texture given",
                              }));
    EXPECT_TRUE(queue->IsIdle());
}

TEST_F(ProceduralMaterialQueueTests, OneUpdateIntegratesFortyOneResultsInListOrder)
{
    for (int i = 0; i < 50; ++i)
        queue->QueueRegeneration(AsMaterial(NewMaterial(true, 0, 1)));
    RunGeneratorPass(*queue);
    ASSERT_EQ(queue->GetResultsCount(), 50);

    queue->Update(false);
    // Each material has one texture, numbered 1 to 50 in queue order. One update takes the first
    // 41 results and leaves 9 for the next.
    std::vector<int> expected(41);
    for (int i = 0; i < 41; ++i)
        expected[size_t(i)] = i + 1;
    EXPECT_EQ(materials.uploads, expected);
    EXPECT_EQ(queue->GetResultsCount(), 9);

    queue->Update(false);
    EXPECT_EQ(materials.uploads.size(), 50u);
    EXPECT_EQ(materials.uploads.back(), 50);
    EXPECT_TRUE(queue->IsIdle());
}

TEST_F(ProceduralMaterialQueueTests, FlushIntegratesResultsThenDropsRegenerationsWithoutAnimating)
{
    double now = 1000.0;
    static double* s_Now = &now;
    SetTimeManagerClock([] { return *s_Now; });
    TimeManager* time = static_cast<TimeManager*>(Make(ClassID_TimeManager));
    GlobalManagerTable::SetSlot(kTimeManagerSlot, time);
    time->Update();
    time->Update();
    // Moves the time past zero, so that the animation time checked at the end can't pass by being
    // a default of 0.
    now += 1.5;
    time->Update();

    FakeMaterial& animated = NewMaterial(true, kProceduralMaterialAnimated, 1);
    queue->RegisterAnimated(AsMaterial(animated));
    queue->RegisterAnimated(AsMaterial(animated));
    EXPECT_EQ(queue->GetAnimatedCount(), 1);
    queue->QueueRegeneration(AsMaterial(animated));
    RunGeneratorPass(*queue);
    // These two stay regenerations, because no generator pass runs after they are queued. The
    // animated material already has its result by now.
    for (int i = 0; i < 2; ++i)
    {
        FakeMaterial& waiting = NewMaterial(true);
        queue->QueueInputValue(AsMaterial(waiting), "Hue", Value(1));
        queue->QueueRegeneration(AsMaterial(waiting));
    }

    // A flush still uploads the one finished result, but throws the two waiting regenerations away
    // and leaves animated materials alone.
    queue->Update(true);
    EXPECT_EQ(materials.uploads.size(), 1u);
    EXPECT_EQ(queue->GetRegenerationCount(), 0);
    EXPECT_TRUE(animated.animationTimes.empty());

    queue->Update(false);
    // The flush didn't take the material off the animated list, and having registered it twice
    // doesn't animate it twice.
    ASSERT_EQ(animated.animationTimes.size(), 1u);
    EXPECT_GT(time->GetCurTime(), 0.0);
    EXPECT_EQ(animated.animationTimes[0], float(time->GetCurTime()));
    // The slot and the clock are global and refer to objects of this test, so both are reset
    // before it ends.
    GlobalManagerTable::SetSlot(kTimeManagerSlot, nullptr);
    SetTimeManagerClock(nullptr);
}

TEST_F(ProceduralMaterialQueueTests, UpdateWakesTheGeneratorOnlyWhenThereIsWork)
{
    queue->Update(false);
    queue->QueueLink(AsMaterial(NewMaterial(false)));
    queue->Update(false);
    // Without a wake-up this would block, so a failure here shows as a test that hangs.
    queue->WaitForWake(); // returns: one wake-up was sent
    EXPECT_FALSE(queue->IsIdle());
}

TEST_F(ProceduralMaterialQueueTests, AMaterialOfTheCurrentEpochAnywhereInTheQueueHoldsTheEpoch)
{
    // The places in which the queue can hold a material. The epoch is done only when none of them
    // has a material of the current load.
    enum Place
    {
        kLinkQueue,
        kPendingInput,
        kRegeneration,
        kCurrent,
        kResults
    };
    for (Place place : {kLinkQueue, kPendingInput, kRegeneration, kCurrent, kResults})
    {
        SCOPED_TRACE(int(place));
        queue = std::make_unique<ProceduralMaterialQueue>();
        // An earlier load's material in every place does not count.
        FakeMaterial& old = NewMaterial(true, 0, 1);
        queue->QueueRegeneration(AsMaterial(old));
        // Moves the old material into the results, so that the next call can queue it for
        // regeneration as well.
        RunGeneratorPass(*queue);
        queue->QueueRegeneration(AsMaterial(old));
        queue->QueueLink(AsMaterial(NewMaterial(false)));
        queue->AdvanceLoadEpoch();
        EXPECT_TRUE(queue->IsEpochDone());

        // Created after the advance, so it carries the current epoch. It is unlinked only for the
        // link queue: QueueLink passes over a linked material, and the other places need one.
        FakeMaterial& fresh = NewMaterial(place != kLinkQueue, 0, 1);
        ProceduralMaterial* m = AsMaterial(fresh);
        switch (place)
        {
        case kLinkQueue:
            queue->QueueLink(m);
            break;
        case kPendingInput:
            queue->QueueInputValue(m, "Hue", Value(1));
            break;
        case kRegeneration:
            queue->QueueRegeneration(m);
            break;
        case kCurrent:
        case kResults:
            // Starts from an empty queue, since the old material's regeneration would otherwise be
            // begun first. One advance brings the new queue to the epoch that the fresh material
            // already carries.
            queue = std::make_unique<ProceduralMaterialQueue>();
            queue->AdvanceLoadEpoch();
            queue->QueueRegeneration(m);
            queue->BeginNextRegeneration();
            if (place == kResults)
                queue->FinishCurrentEntry();
            break;
        }
        EXPECT_FALSE(queue->IsEpochDone());
        if (place == kCurrent)
            queue->FinishCurrentEntry(); // a destroyed material would wait for it
        // Unregistering clears whichever place holds the material, so the same check serves all
        // five cases.
        queue->UnregisterMaterial(m);
        EXPECT_TRUE(queue->IsEpochDone());
    }
}

TEST_F(ProceduralMaterialQueueTests, WaitForEpochReturnsAtOnceWhenOnlyEarlierLoadsAreQueued)
{
    queue->QueueLink(AsMaterial(NewMaterial(false)));
    queue->QueueRegeneration(AsMaterial(NewMaterial(true)));
    queue->AdvanceLoadEpoch();
    // A marker that no real share can equal; it stays because no material leaves the link queue
    // during the wait and nothing is reported.
    float output = -1.0f;
    LoadProgress progress;
    progress.SetOutput(&output);
    queue->WaitForEpoch(&progress);
    EXPECT_EQ(progress.GetTotal(), 1.0f); // the link queue's material is counted in
    EXPECT_EQ(progress.GetDone(), 0.0f);
    EXPECT_EQ(output, -1.0f);
    EXPECT_FALSE(queue->IsWaiting());
    EXPECT_EQ(queue->GetRegenerationCount(), 1); // no Update ran
}

TEST(LoadProgress, AdvanceStopsAtTheTotalAndReportsTheScaledShare)
{
    float output = 0.0f;
    LoadProgress progress;
    progress.SetOutput(&output);
    progress.SetWeight(0.5f);
    progress.AddToTotal(4);
    progress.Advance(1);
    // The share done times the weight: 1 / 4 * 0.5.
    EXPECT_FLOAT_EQ(output, 0.125f);
    progress.Advance(10);
    // 1 + 10 is cut to the total of 4, which reports the full weight of 0.5. Going back by 2 then
    // leaves 2 / 4 * 0.5 = 0.25.
    EXPECT_EQ(progress.GetDone(), 4.0f);
    EXPECT_FLOAT_EQ(output, 0.5f);
    progress.Advance(-2);
    EXPECT_FLOAT_EQ(output, 0.25f);
    LoadProgress empty;
    empty.SetOutput(&output);
    empty.Advance(1);
    // With a total of 0 the work counts as complete, so no division by zero reaches the output.
    EXPECT_EQ(output, 1.0f);
}

TEST_F(ProceduralMaterialQueueTests, DestroyingAMaterialTakesItOutOfEverythingOnce)
{
    FakeMaterial& material = NewMaterial(true, kProceduralMaterialAnimated, 2);
    ProceduralMaterial* m = AsMaterial(material);
    queue->RegisterAnimated(m);
    queue->QueueRegeneration(m);
    // Puts the material among the results. Queueing it again and making it the worker's material
    // then gives the call below four places to clear, with the animated list.
    RunGeneratorPass(*queue);
    queue->QueueRegeneration(m);
    queue->SetWorkerMaterial(m);
    FakeMaterial& other = NewMaterial(true);
    queue->QueueInputValue(AsMaterial(other), "Hue", Value(1));
    queue->QueueRegeneration(AsMaterial(other));
    ASSERT_EQ(queue->GetResultsCount(), 1);
    ASSERT_EQ(queue->GetRegenerationCount(), 2);

    queue->UnregisterMaterial(m);
    EXPECT_EQ(queue->GetResultsCount(), 0);
    EXPECT_EQ(queue->GetRegenerationCount(), 1); // the other material's
    EXPECT_EQ(queue->GetAnimatedCount(), 0);
    EXPECT_EQ(queue->GetWorkerMaterial(), nullptr);
    EXPECT_NE(material.flags & kProceduralMaterialUnregistered, 0u);
    queue->Update(false);
    EXPECT_TRUE(materials.uploads.empty()); // freed without upload

    // Once only: a second call leaves whatever is queued now.
    queue->QueueRegeneration(m);
    queue->UnregisterMaterial(m);
    // The other material's entry and the one just queued. The flag set by the first call stops the
    // second before it removes anything.
    EXPECT_EQ(queue->GetRegenerationCount(), 2);
}

TEST_F(ProceduralMaterialQueueTests, ADestroyedMaterialLeavesNoPendingInputBehind)
{
    FakeMaterial& material = NewMaterial(true);
    queue->AdvanceLoadEpoch();
    // The material was made before the advance, so it is moved to the new epoch by hand; otherwise
    // the epoch would be done whatever the queue held.
    material.epoch = queue->GetLoadEpoch();
    queue->QueueInputValue(AsMaterial(material), "Hue", Value(1));
    queue->UnregisterMaterial(AsMaterial(material));
    EXPECT_EQ(queue->GetPendingInputCount(), 0);
    EXPECT_TRUE(queue->IsEpochDone());
}

TEST_F(ProceduralMaterialQueueTests, DestroyingOneTextureTakesTheWholeMaterialOut)
{
    FakeMaterial& material = NewMaterial(true, 0, 3);
    queue->QueueRegeneration(AsMaterial(material));
    // The queue finds the material through the texture's owner, so any one of the three textures
    // is enough.
    queue->UnregisterTexture(AsTexture(*material.textures[1]));
    EXPECT_EQ(queue->GetRegenerationCount(), 0);
    EXPECT_NE(material.flags & kProceduralMaterialUnregistered, 0u);

    FakeTexture orphan;
    queue->UnregisterTexture(AsTexture(orphan)); // no material: nothing
}

// ---- Threads --------------------------------------------------------------------------------

namespace
{
// A real generator thread for one test: it sleeps until woken, then does a whole pass. As a local
// of the test it is joined before TearDown destroys the queue it refers to.
struct GeneratorThread
{
    explicit GeneratorThread(ProceduralMaterialQueue& queue) : queue(queue)
    {
        thread.SetName("ProceduralGenerator");
        // Started in the constructor's body, when queue and quit are already set up for Entry to
        // use.
        thread.Run(&Entry, this);
    }
    ~GeneratorThread()
    {
        // Set before the wake-up. The other way round, the thread could wake, still read false and
        // go back to sleep, and the join below would never return.
        quit = true;
        queue.Wake();
        thread.WaitForExit(false);
    }
    static void* Entry(void* self)
    {
        GeneratorThread& generator = *static_cast<GeneratorThread*>(self);
        for (;;)
        {
            generator.queue.WaitForWake();
            if (generator.quit)
                return nullptr;
            RunGeneratorPass(generator.queue);
        }
    }

    ProceduralMaterialQueue& queue;
    std::atomic<bool> quit{false};
    Thread thread;
};
} // namespace

TEST_F(ProceduralMaterialQueueTests, AMainThreadWaitRunsUntilTheGeneratorHasProcessedTheLoad)
{
    GeneratorThread generator(*queue);
    // Comes before the materials are made, so that they belong to the epoch being waited for.
    queue->AdvanceLoadEpoch();
    std::vector<FakeMaterial*> loaded;
    for (int i = 0; i < 4; ++i)
    {
        loaded.push_back(&NewMaterial(false, 0, 2));
        queue->QueueLink(AsMaterial(*loaded.back()));
    }
    // Nothing in this test calls Update or Wake, so the wait on the main thread has to wake the
    // generator and upload the results itself.
    queue->WaitForEpoch(nullptr);
    for (FakeMaterial* material : loaded)
        EXPECT_TRUE(material->linked);

    // Awakened: each asks for its textures; two change an input first.
    queue->QueueInputValue(AsMaterial(*loaded[0]), "Hue", Value(7));
    queue->QueueInputValue(AsMaterial(*loaded[2]), "Hue", Value(9));
    for (FakeMaterial* material : loaded)
        queue->QueueRegeneration(AsMaterial(*material));
    queue->WaitForEpoch(nullptr);

    std::vector<int> uploads = materials.uploads;
    // Sorted because only the full set matters here: four materials with two textures each.
    std::sort(uploads.begin(), uploads.end());
    EXPECT_EQ(uploads, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(loaded[0]->applied, (std::vector<std::pair<std::string, float>>{{"Hue", 7.0f}}));
    EXPECT_EQ(loaded[2]->applied, (std::vector<std::pair<std::string, float>>{{"Hue", 9.0f}}));
    EXPECT_TRUE(loaded[1]->applied.empty());
    EXPECT_TRUE(queue->IsIdle());
}

namespace
{
// Runs WaitForEpoch on a thread of its own, as a loading thread would. The finished flag is set
// last, so it turns true only after the wait has returned.
struct WaitingLoad
{
    static void* Entry(void* self)
    {
        WaitingLoad& load = *static_cast<WaitingLoad*>(self);
        load.queue->WaitForEpoch(&load.progress);
        load.finished = true;
        return nullptr;
    }
    ProceduralMaterialQueue* queue = nullptr;
    float output = 0.0f;
    LoadProgress progress;
    std::atomic<bool> finished{false};
};

bool WaitUntil(const std::function<bool()>& condition)
{
    // 5000 tries with a sleep of 1 ms make about five seconds at least; after that the caller gets
    // false and the test fails without hanging.
    for (int i = 0; i < 5000; ++i)
    {
        if (condition())
            return true;
        Thread::Sleep(0.001);
    }
    return false;
}
} // namespace

TEST_F(ProceduralMaterialQueueTests, ALoadingThreadWaitCountsOffMaterialsAsTheyLeaveTheLinkQueue)
{
    queue->AdvanceLoadEpoch();
    std::vector<FakeMaterial*> loaded;
    for (int i = 0; i < 3; ++i)
    {
        loaded.push_back(&NewMaterial(false));
        queue->QueueLink(AsMaterial(*loaded.back()));
    }
    WaitingLoad load;
    load.queue = queue.get();
    load.progress.SetOutput(&load.output);
    materials.watchedProgress = &load.progress;
    Thread thread;
    thread.Run(&WaitingLoad::Entry, &load);
    // Looks at the values recorded under the mutex and not at the progress itself, which the
    // waiting thread writes while it runs.
    auto seen = [&](float done)
    {
        return WaitUntil(
            [&]
            {
                std::lock_guard<std::mutex> hold(materials.mutex);
                return materials.progressSeen.count(done) != 0;
            });
    };
    // Seeing 0 proves that the wait has counted all three materials into its total. One that left
    // earlier would be missing from it.
    ASSERT_TRUE(seen(0.0f)); // waiting

    for (int i = 0; i < 3; ++i)
    {
        // Leaving the link queue one at a time; the wait notes each in its next poll.
        queue->UnregisterMaterial(AsMaterial(*loaded[size_t(i)]));
        // After the third material the epoch is done and the wait may end without another poll, so
        // there is no further value to wait for.
        if (i < 2)
            EXPECT_TRUE(WaitUntil(
                [&]
                {
                    std::lock_guard<std::mutex> hold(materials.mutex);
                    return materials.progressSeen.count(float(i + 1)) != 0;
                }));
    }
    thread.WaitForExit(false);
    EXPECT_TRUE(load.finished);
    EXPECT_EQ(load.progress.GetTotal(), 3.0f);
    // The wait ends as soon as the epoch is done: a material that left after the last poll is
    // not counted (the level operation sets its own progress once the wait returns).
    EXPECT_GE(load.progress.GetDone(), 2.0f);
    EXPECT_LE(load.progress.GetDone(), 3.0f);
    // 3 never shows up: with the last material gone there is none left whose epoch could be asked
    // for, and that call is what records a value.
    EXPECT_EQ(materials.progressSeen, (std::set<float>{0.0f, 1.0f, 2.0f}));
    EXPECT_FALSE(queue->IsWaiting());
    materials.watchedProgress = nullptr;
}

namespace
{
// Runs UnregisterMaterial on a second thread, because the call is expected to block. The finished
// flag tells whether it has returned.
struct Unregistering
{
    static void* Entry(void* self)
    {
        Unregistering& job = *static_cast<Unregistering*>(self);
        job.queue->UnregisterMaterial(job.material);
        job.finished = true;
        return nullptr;
    }
    ProceduralMaterialQueue* queue = nullptr;
    ProceduralMaterial* material = nullptr;
    std::atomic<bool> finished{false};
};
} // namespace

TEST_F(ProceduralMaterialQueueTests, DestroyingAMaterialWaitsWhileTheGeneratorWorksOnItsLinkedData)
{
    FakeMaterial& generating = NewMaterial(true, 0, 1);
    FakeMaterial& sharing = NewMaterial(true, 0, 1);
    // Both now share one record, so the queue has to treat work on the first as work on this one
    // too.
    sharing.linkedData = generating.linkedData;
    FakeMaterial& unrelated = NewMaterial(true, 0, 1);
    queue->QueueRegeneration(AsMaterial(generating));
    // Makes the first material the current entry and leaves it there, as if a generator were in
    // the middle of it.
    ProceduralQueueEntry* entry = queue->BeginNextRegeneration();
    ASSERT_NE(entry, nullptr);

    // A material with other linked data does not wait.
    queue->UnregisterMaterial(AsMaterial(unrelated));

    Unregistering job;
    job.queue = queue.get();
    job.material = AsMaterial(sharing);
    Thread thread;
    thread.Run(&Unregistering::Entry, &job);
    // Gives the thread time to reach its wait. A slow start can't fail the check, since the flag
    // stays false until the call returns.
    Thread::Sleep(0.02);
    EXPECT_FALSE(job.finished);

    GeneratedImage image;
    image.pixelData = MemoryAllocate(64, 16, kMemSubstance, 0, __FILE__, __LINE__);
    entry->outputs[AsTexture(*generating.textures[0])] = image;
    // Ends the work on the shared record, which lets the blocked call go on. Only then can the
    // join below return.
    queue->FinishCurrentEntry();
    thread.WaitForExit(false);
    EXPECT_TRUE(job.finished);
    EXPECT_EQ(queue->GetResultsCount(), 1); // the generating material's own result stays
    queue->Update(false);
    // Texture 1 belongs to the generating material; textures 2 and 3 of the destroyed ones were
    // never generated.
    EXPECT_EQ(materials.uploads, (std::vector<int>{1}));
}
