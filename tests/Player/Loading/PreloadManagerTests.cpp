/*
 * Drives the preload manager through its public calls and checks how far queued operations get, in
 * which order they are performed and what the activation of a level does to the old scene. The
 * fixture takes a manager for each test and replaces its per-frame integration, so that progress
 * is measured in calls of Update. Small operations defined here record that they were performed or
 * call back into the manager, while recorders installed as module interfaces note what activation
 * asks for. Those recorders are locals of a test, so the interfaces have to be set back before it
 * ends. Operations are reference counted, and a test that queues one gives up its own reference at
 * the end.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "Player/Serialize/PersistentManagerTestSupport.h"
#include "Runtime/Core/Objects/ComponentAddition.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Utilities/GraphicsDeviceInterface.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/ParticleSystemInterface.h"
#include "Runtime/Core/Utilities/RenderPipelineInterface.h"
#include "Runtime/Core/Utilities/TextureSettingsInterface.h"
#include "Runtime/Core/Utilities/UnloadUnusedAssetsInterface.h"
#include "Runtime/Player/Loading/LevelActivation.h"
#include "Runtime/Player/Loading/PreloadData.h"
#include "Runtime/Player/Loading/PreloadLevelOperation.h"
#include "Runtime/Player/Loading/PreloadManager.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Startup/PlayerModuleHooks.h"

namespace
{
// Named before the object model is first built: the real class instead of a stand-in.
const bool g_PreloadDataIsReal = UseRealClassForTests(ClassID_PreloadData, &RegisterPreloadDataClass);

// What the per-frame integration was given; integrates one object per frame, so that a test
// counts frames instead of timing them.
std::vector<float> g_Budgets;
void IntegrateOnePerFrame(float seconds)
{
    g_Budgets.push_back(seconds);
    // Passes a budget of 0 in place of the seconds received, which are only recorded. The amount
    // integrated per frame then does not depend on the speed of the machine.
    GetPersistentManager().IntegrateQueuedObjects(0);
}

// Records the order in which the loading thread performs operations.
std::vector<int>* g_Performed = nullptr;
// Finishes within Perform and has no main-thread step, so its tag in the list is the only trace it
// leaves. The list is filled on the loading thread; tests read it only after a wait or after Stop.
class RecordingOperation : public PreloadManagerOperation
{
  public:
    explicit RecordingOperation(int tag, bool mustComplete = false) : m_Tag(tag), m_MustComplete(mustComplete)
    {
    }
    void Perform() override
    {
        g_Performed->push_back(m_Tag);
        MarkDone();
    }
    void IntegrateMainThread() override {}
    bool HasIntegrateMainThread() override { return false; }
    bool MustCompleteNextFrame() override { return m_MustComplete; }

  private:
    int m_Tag;
    bool m_MustComplete;
};

// Calls back into the manager from its main-thread step, as a script's Awake could.
class ReenteringOperation : public PreloadManagerOperation
{
  public:
    explicit ReenteringOperation(PreloadManager& manager) : m_Manager(manager) {}
    // Does not mark the operation done: that is left to the main-thread step, so a finished
    // operation proves that the step ran to its end.
    void Perform() override {}
    void IntegrateMainThread() override
    {
        // Both calls are made while this operation is itself unfinished, so a real wait here could
        // never end. MarkDone below is reached only because the manager returns from both at once.
        m_Manager.WaitForAllAsyncOperationsToComplete();
        m_Manager.Stop();
        m_Progress = 1.0f;
        MarkDone();
    }
    bool HasIntegrateMainThread() override { return true; }
    bool MustCompleteNextFrame() override { return false; }

  private:
    PreloadManager& m_Manager;
};

// Counts two things apart: a call that sets the master texture limit shows that quality settings
// were applied, and a call to upload shows that the queue of pending textures was drained.
struct CountingTextures : TextureSettingsInterface
{
    void SetAnisotropicFilteringMode(int) override {}
    void SetMasterTextureLimit(int, bool) override { ++applied; }
    void UploadPendingTextures() override { ++drains; }
    int applied = 0;
    int drains = 0;
};

// Receives the two callbacks of an operation. Its address travels as the user data pointer, so it
// has to outlive the operation's use of it; separate counters tell a resumed waiter from one that
// was only cleaned up.
struct PreloadManagerWaiter
{
    int resumed = 0;
    int cleaned = 0;
    static void Resume(Object*, void* self) { ++static_cast<PreloadManagerWaiter*>(self)->resumed; }
    static void Cleanup(void* self) { ++static_cast<PreloadManagerWaiter*>(self)->cleaned; }
};

int g_LevelLoadedCalls = 0;
void CountLevelLoaded()
{
    ++g_LevelLoadedCalls;
}

// The keyboard is hidden before anything of the old scene goes: the scene still exists then.
int g_KeyboardHides = 0;
bool g_SceneExistedAtHide = false;
int32_t g_PreviousSceneObject = 0;
void CountKeyboardHide()
{
    ++g_KeyboardHides;
    // Looks the object up by its ID, because a pointer kept from earlier could already be
    // dangling. A destroyed object gives null here.
    g_SceneExistedAtHide = Object::IDToPointer(g_PreviousSceneObject) != nullptr;
}

// What a level's activation asks of the audio module, the device, the particles and the renderers,
// in order; whether the old scene still existed when the audio module heard of the change.
struct ActivationRecorder : IAudio, GraphicsDeviceInterface, ParticleSystemInterface, RenderPipelineInterface
{
    // Shared by all four interfaces, so that calls to different modules land in one list and their
    // relative order can be compared.
    std::vector<std::string> calls;
    int32_t sceneObject = 0;
    bool sceneExistedAtLevelChange = false;

    void SetPause(bool) override {}
    void FixedUpdate() override {}
    void Update() override {}
    void StopVideoTextures() override {}
    void UpdateVideoTextures() override {}
    void PauseVideoTextures() override
    {
        // The pause of the video textures is the call by which the audio side learns of the level
        // change, hence the name in the list.
        calls.push_back("levelChanged");
        sceneExistedAtLevelChange = Object::IDToPointer(sceneObject) != nullptr;
    }
    void InvalidateState() override { calls.push_back("invalidateState"); }
    void BeginUpdateAll() override { calls.push_back("beginParticles"); }
    void EndUpdateAll() override { calls.push_back("endParticles"); }
    void UpdateLegacyEmitters() override { calls.push_back("legacyParticles"); }
    void SyncJobs() override { calls.push_back("syncParticles"); }
    void UpdateChangedRenderers() override { calls.push_back("changedRenderers"); }
    void FlushRendererUpdates() override { calls.push_back("flushRendererUpdates"); }
};
// The hook for generated texts is a plain function without user data, so it finds the recorder
// here. It does not check for null: set this before installing the hook and clear it only after
// removing the hook.
ActivationRecorder* g_Activation = nullptr;
void RecordFreeGeneratedTexts()
{
    g_Activation->calls.push_back("freeTexts");
}

struct PreloadManagerTests : PersistentManagerFixture
{
    void SetUp() override
    {
        PersistentManagerFixture::SetUp();
        g_Budgets.clear();
        g_Performed = &performed;
        g_LevelLoadedCalls = 0;
        // The level state is global and outlives a test. It is reset here and again in TearDown,
        // so that a level loaded by one test is not seen by the next.
        ResetLevelState(-1);
        preload = &GetLoadingOperationManager();
        // Set before anything is queued, so that no frame of a test runs with a different
        // integrator.
        preload->SetThreadedObjectIntegrator(&IntegrateOnePerFrame);
    }
    void TearDown() override
    {
        // The manager goes first, while everything its operations use still exists: a recording
        // operation writes through g_Performed, and loads read through the persistent manager of
        // the base fixture.
        DestroyLoadingOperationManager();
        ClearLevelCallbacks();
        ResetLevelState(-1);
        g_Performed = nullptr;
        PersistentManagerFixture::TearDown();
    }

    // Frames until the operation is done; -1 when it is not done within the limit.
    int FramesUntilDone(AsyncOperation& operation, int limit = 5000)
    {
        // Updates before it checks, so the count starts at 1 and an operation finished by the
        // first Update gives 1. The limit turns an operation that never finishes into a failed
        // check instead of a hanging test.
        for (int frame = 1; frame <= limit; ++frame)
        {
            preload->Update(false);
            if (operation.IsDone())
                return frame;
        }
        return -1;
    }

    // A shared-assets file whose preload list names its objects 2 and 3.
    std::string WriteSharedAssets()
    {
        TestFileWriter writer;
        PreloadData* data = static_cast<PreloadData*>(Make(ClassID_PreloadData));
        // The IDs -501 and -502 only tie the list to the Refer calls below, which have them
        // written as path IDs 2 and 3 of file 0, the file itself.
        data->m_Assets.push_back(PPtr<Object>(-501));
        data->m_Assets.push_back(PPtr<Object>(-502));
        writer.Refer(-501, 0, 2);
        writer.Refer(-502, 0, 3);
        writer.Add(1, *data);
        // Object 4 is written but not listed, so a test can tell loading the listed objects from
        // loading the whole file.
        for (int32_t pathID : {2, 3, 4})
            writer.Add(pathID, *NewTestObject(pathID * 10));
        const std::string path = folder / "sharedassets0.assets";
        EXPECT_TRUE(writer.Write(path));
        return path;
    }

    PreloadManager* preload = nullptr;
    std::vector<int> performed;
};
} // namespace

TEST_F(PreloadManagerTests, BudgetFollowsTheLoadingPriority)
{
    // Priorities 0, 1, 2 and 4 each have a budget. The values 3 and -1 lie between and outside
    // them and fall back to 4 ms, the budget of priority 1.
    const struct
    {
        int32_t priority;
        int milliseconds;
    } cases[] = {{0, 2}, {1, 4}, {2, 10}, {4, 50}, {3, 4}, {-1, 4}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(PreloadManager::IntegrationBudgetMilliseconds(c.priority), c.milliseconds);
        g_Budgets.clear();
        preload->SetThreadPriority(c.priority);
        EXPECT_EQ(preload->GetThreadPriority(), c.priority);
        preload->Update(false);
        // One Update calls the integrator exactly once even with an empty queue. It receives
        // seconds: for priority 2, 10 ms arrive as 0.01.
        ASSERT_EQ(g_Budgets.size(), 1u);
        EXPECT_FLOAT_EQ(g_Budgets[0], c.milliseconds / 1000.0f);
    }
    EXPECT_FALSE(preload->IsThreadRunning()); // nothing queued: no thread
}

TEST_F(PreloadManagerTests, PreloadOnlyIntegratesAcrossFramesAndResumesTheWaiter)
{
    const std::string shared = WriteSharedAssets();
    // Without a level path there is nothing to activate. The operation only preloads the shared
    // assets, and therefore reports no main-thread step.
    PreloadLevelOperation* operation = LoadLevelOperation("", shared, -1, 0, false);
    PreloadManagerWaiter waiter;
    operation->SetCoroutineCallback(&PreloadManagerWaiter::Resume, nullptr, &waiter,
                                    &PreloadManagerWaiter::Cleanup);
    EXPECT_FALSE(operation->HasIntegrateMainThread());
    // One reference belongs to the test and one to the manager, which drops its own once it has
    // finished with the operation.
    EXPECT_EQ(operation->GetReferenceCount(), 2);

    const int frames = FramesUntilDone(*operation);
    // One object a frame: the preload data and the two assets it lists.
    EXPECT_GE(frames, 3);
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    for (int32_t pathID : {2, 3})
    {
        PersistentTestObject* asset =
            AsTestObject(Object::IDToPointer(manager->GetInstanceIDForPath(shared.c_str(), pathID)));
        ASSERT_NE(asset, nullptr);
        // A single entry shows that the asset was awoken once, although it was read as part of a
        // list and integrated in a later frame.
        EXPECT_EQ(asset->awakeModes, std::vector<int32_t>{3});
    }
    EXPECT_EQ(Object::IDToPointer(manager->GetInstanceIDForPath(shared.c_str(), 4)), nullptr);

    // Released on the main thread after its waiter was resumed (a behaviour of 0 is not
    // resumed, but cleaned up).
    preload->Update(false);
    EXPECT_EQ(waiter.cleaned, 1);
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    // The loading thread lets go of its in-progress lock a moment after it handed the operation
    // back: taking the lock waits for that.
    preload->LockPreloading();
    preload->UnlockPreloading();
    EXPECT_FALSE(preload->IsLoading());
    operation->Release();
}

TEST_F(PreloadManagerTests, LevelReplacesTheSceneButKeepsWhatSurvivesTheLoad)
{
    // Objects 1 to 3 hold ten times their path ID as value, and object 1 refers to path ID 2 of
    // the same file. The search near the end of the test relies on both.
    const std::string level = WriteFile("level1", {1, 2, 3}, {{1, {0, 2}}});
    Vantu::GameObject* previous = CreateGameObject("previous", "Transform", nullptr);
    Vantu::GameObject* kept = CreateGameObject("kept", "Transform", nullptr);
    Vantu::GameObject* gone = CreateGameObject("gone", "Transform", nullptr);
    // The IDs are taken now because the load destroys the old scene, after which the pointer to
    // previous must not be used.
    const int32_t previousID = previous->GetInstanceID(), keptID = kept->GetInstanceID();
    DontDestroyOnLoad(*kept);
    DontDestroyOnLoad(*gone);
    // Deleting an object after it was registered as kept leaves an entry without an object. The
    // load has to drop it, which is why one kept object is expected below and not two.
    Object::Delete(gone);
    RegisterLevelLoadedCallback(&CountLevelLoaded);
    g_KeyboardHides = 0;
    g_PreviousSceneObject = previousID;
    GetPlayerModuleHooks().hideOnScreenKeyboard = CountKeyboardHide;

    PreloadLevelOperation* operation = LoadLevelOperation(level, "", 1, 0, false);
    EXPECT_TRUE(operation->HasIntegrateMainThread());
    const int frames = FramesUntilDone(*operation);
    // Removed ahead of the first ASSERT, since a failing ASSERT leaves the test at once and would
    // carry the hook into later tests.
    GetPlayerModuleHooks().hideOnScreenKeyboard = nullptr;
    ASSERT_GT(frames, 0);
    EXPECT_EQ(g_KeyboardHides, 1);
    EXPECT_TRUE(g_SceneExistedAtHide);

    EXPECT_EQ(Object::IDToPointer(previousID), nullptr);
    ASSERT_NE(Object::IDToPointer(keptID), nullptr);
    // Having survived the load must not leave bit 4 set in the object's hide flags.
    EXPECT_EQ(Object::IDToPointer(keptID)->GetHideFlags() & 4, 0u);
    EXPECT_EQ(GetKeptObjects().size(), 1u);
    EXPECT_EQ(GetLoadedLevel(), 1);
    EXPECT_EQ(g_LevelLoadedCalls, 1);

    // The level's objects: not persistent, awoken once, their references intact.
    dynamic_array<Object*> all, loaded;
    Object::CollectObjectsOfClass(PersistentTestObject::kClassID, &all, false);
    for (Object* object : all)
        if (object->GetInstanceID() > 0) // the writer's own objects are run-time objects
            loaded.push_back(object);
    ASSERT_EQ(loaded.size(), 3u);
    for (Object* object : loaded)
    {
        EXPECT_FALSE(object->IsPersistent());
        EXPECT_EQ(AsTestObject(object)->awakeModes, std::vector<int32_t>{3});
    }
    bool found = std::any_of(loaded.begin(), loaded.end(),
                             [](Object* object)
                             {
                                 // Value 10 identifies the object with path ID 1. Its target must
                                 // resolve to a living object with value 20, path ID 2, so a
                                 // reference lost while the level was made non-persistent would be
                                 // noticed.
                                 PersistentTestObject* test = static_cast<PersistentTestObject*>(object);
                                 Object* target = test->m_Target;
                                 return test->m_Value == 10 && target &&
                                        static_cast<PersistentTestObject*>(target)->m_Value == 20;
                             });
    EXPECT_TRUE(found);
    bool unloadTime = false;
    // rfind with position 0 matches only at the start of a line, so the words further inside
    // another message do not count.
    for (const std::string& line : log.Take())
        unloadTime = unloadTime || line.rfind("UnloadTime: ", 0) == 0;
    EXPECT_TRUE(unloadTime);
    // This object outlives level loads by design, so the test has to destroy it itself.
    Object::Delete(kept);
    operation->Release();
}

TEST_F(PreloadManagerTests, ActivationPausesVideoBeforeTheUnloadAndCleansUpInOrder)
{
    const std::string level = WriteFile("level7", {1});
    ActivationRecorder recorder;
    g_Activation = &recorder;
    Vantu::GameObject* previous = CreateGameObject("previous", "Transform", nullptr);
    recorder.sceneObject = previous->GetInstanceID();
    // The current interfaces are remembered because the recorder is a local object: left
    // installed, it would be called after its lifetime.
    IAudio* audio = GetAudioModule();
    GraphicsDeviceInterface& device = GetGraphicsDeviceInterface();
    ParticleSystemInterface& particles = GetParticleSystemInterface();
    RenderPipelineInterface& pipeline = GetRenderPipelineInterface();
    SetAudioModule(&recorder);
    SetGraphicsDeviceInterface(&recorder);
    SetParticleSystemInterface(&recorder);
    SetRenderPipelineInterface(&recorder);
    GetPlayerModuleHooks().freeGeneratedTexts = RecordFreeGeneratedTexts;

    PreloadLevelOperation* operation = LoadLevelOperation(level, "", 7, 0, false);
    const int frames = FramesUntilDone(*operation);

    // Everything is put back before the first ASSERT, so that a load that never finished cannot
    // leave the recorder installed either.
    GetPlayerModuleHooks().freeGeneratedTexts = nullptr;
    SetRenderPipelineInterface(&pipeline);
    SetParticleSystemInterface(&particles);
    SetGraphicsDeviceInterface(&device);
    SetAudioModule(audio);
    g_Activation = nullptr;
    ASSERT_GT(frames, 0);
    // Together these two checks place the audio call before the unload: the old object was there
    // when the call came and is gone once the operation is done.
    EXPECT_TRUE(recorder.sceneExistedAtLevelChange);
    EXPECT_EQ(Object::IDToPointer(recorder.sceneObject), nullptr);
    // Comparing the whole list makes an extra call fail just as a missing or misplaced one does.
    // In particular "changedRenderers" must not appear: activation flushes the renderer updates
    // and does not ask for the changed ones.
    const std::vector<std::string> expected{"levelChanged",        "freeTexts",    "invalidateState",
                                            "beginParticles",      "endParticles", "legacyParticles",
                                            "syncParticles",       "flushRendererUpdates"};
    EXPECT_EQ(recorder.calls, expected);
    operation->Release();
}

TEST_F(PreloadManagerTests, LevelWaitsAtNinetyPercentUntilActivationIsAllowed)
{
    const std::string level = WriteFile("level2", {1, 2});
    PreloadLevelOperation* operation = LoadLevelOperation(level, "", 2, 0, false);
    // Setting this after the operation was queued is early enough. Activation is a main-thread
    // step, and no Update has run yet, whatever the loading thread has already read.
    operation->SetAllowSceneActivation(false);
    EXPECT_FALSE(operation->GetAllowSceneActivation());
    // Not finishing is the expected result here, so the limit is lowered to 300 frames to keep the
    // test short.
    EXPECT_EQ(FramesUntilDone(*operation, 300), -1);
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    EXPECT_TRUE(preload->IsLoading());

    operation->SetAllowSceneActivation(true);
    // The level was fully read while it was held, so only the activation is left and the very next
    // frame completes it.
    EXPECT_EQ(FramesUntilDone(*operation), 1);
    EXPECT_EQ(GetLoadedLevel(), 2);
    operation->Release();
}

TEST_F(PreloadManagerTests, HigherPriorityOvertakesEqualPrioritiesKeepQueueOrder)
{
    RecordingOperation* first = new RecordingOperation(1);
    RecordingOperation* second = new RecordingOperation(2);
    RecordingOperation* urgent = new RecordingOperation(3);
    // The other two keep the default priority they share, so between them only the queue order
    // decides.
    urgent->SetPriority(5);
    for (RecordingOperation* operation : {first, second, urgent})
        preload->AddToQueue(operation);
    // The urgent operation was added last and must still come first. That requires that nothing is
    // performed before all three are queued; otherwise 1 could precede 3.
    preload->WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(performed, (std::vector<int>{3, 1, 2}));
    for (RecordingOperation* operation : {first, second, urgent})
        operation->Release();
}

TEST_F(PreloadManagerTests, MustCompleteNextFrameWaitsForEverything)
{
    const std::string level = WriteFile("level3", {1, 2, 3});
    PreloadLevelOperation* slow = LoadLevelOperation(level, "", 3, 0, false);
    RecordingOperation* urgent = new RecordingOperation(7, true);
    // Queued behind the level and with the same priority, this operation can complete within one
    // UpdatePreloading only if the level is read and activated in that call too.
    preload->AddToQueue(urgent);
    preload->UpdatePreloading();
    EXPECT_TRUE(slow->IsDone());
    EXPECT_TRUE(urgent->IsDone());
    EXPECT_FALSE(preload->IsLoading());
    slow->Release();
    urgent->Release();
}

TEST_F(PreloadManagerTests, StopReleasesQueuedOperationsWithoutResumingThem)
{
    RecordingOperation* operation = new RecordingOperation(1);
    preload->AddToQueue(operation);
    PreloadManagerWaiter waiter;
    operation->SetCoroutineCallback(&PreloadManagerWaiter::Resume, nullptr, &waiter,
                                    &PreloadManagerWaiter::Cleanup);
    // No Update has run since the operation was queued, so Stop finds it unperformed. The waiter
    // gets its cleanup without a resume, and only the test's reference remains.
    preload->Stop();
    EXPECT_EQ(waiter.resumed, 0);
    EXPECT_EQ(waiter.cleaned, 1);
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    EXPECT_TRUE(performed.empty());
    operation->Release();
}

TEST_F(PreloadManagerTests, UnloadUnusedAssetsRunsOnTheMainThreadInQueueOrder)
{
    struct CountingUnloader : UnloadUnusedAssetsInterface
    {
        void UnloadUnusedAssets() override { ++count; }
        int count = 0;
    } unloader;
    // Takes the place of a real collector, so the test sees only how often the operation asks for
    // an unload. It is a local object and is uninstalled before the test ends.
    SetUnloadUnusedAssetsInterface(&unloader);
    UnloadUnusedAssetsOperation* operation = CreateUnloadUnusedAssetsOperation();
    EXPECT_GT(FramesUntilDone(*operation), 0);
    EXPECT_EQ(unloader.count, 1);
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    SetUnloadUnusedAssetsInterface(nullptr);
    operation->Release();
}

TEST_F(PreloadManagerTests, MissingLevelFileStillCompletes)
{
    PreloadLevelOperation* operation = LoadLevelOperation(folder / "nothing-here", "", 4, 0, false);
    // A file that cannot be read must not block the queue: the operation still finishes and its
    // level number becomes the loaded one.
    EXPECT_GT(FramesUntilDone(*operation), 0);
    EXPECT_EQ(GetLoadedLevel(), 4);
    operation->Release();
    // Drops whatever the failed read logged, as the messages are not what this test checks.
    log.Take();
}

TEST_F(PreloadManagerTests, AWaitBehindALevelWithoutActivationEndsAndTheFrameGoesOn)
{
    const std::string level = WriteFile("level5", {1, 2});
    PreloadLevelOperation* held = LoadLevelOperation(level, "", 5, 0, false);
    held->SetAllowSceneActivation(false);
    // It asks to be completed in the next frame but is queued behind the held level on the same
    // loading thread, so a frame that honoured the request without exception would never return.
    RecordingOperation* urgent = new RecordingOperation(8, true);
    preload->AddToQueue(urgent);

    // Each frame's wait ends once the level holds the loading thread; reported once.
    for (int frame = 0; frame < 3; ++frame)
        preload->UpdatePreloading();
    // An explicit wait has to give up in the same way. With the three frames above, four waits
    // were cut short, yet a single message is expected.
    preload->WaitForAllAsyncOperationsToComplete();
    EXPECT_FALSE(held->IsDone());
    EXPECT_FALSE(urgent->IsDone());
    EXPECT_FLOAT_EQ(held->GetProgress(), 0.9f);
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"Not waiting for the loading operations to complete: a level "
                                       "waits for its activation, which is not allowed"});

    log.Clear();
    held->SetAllowSceneActivation(true);
    // One call now finishes both: the level is activated, which frees the loading thread for the
    // urgent operation, and that one makes the frame wait for it.
    preload->UpdatePreloading();
    EXPECT_TRUE(held->IsDone());
    EXPECT_TRUE(urgent->IsDone());
    EXPECT_EQ(GetLoadedLevel(), 5);
    held->Release();
    urgent->Release();
}

TEST_F(PreloadManagerTests, WaitsCalledFromTheIntegrationReturnAtOnce)
{
    ReenteringOperation* operation = new ReenteringOperation(*preload);
    preload->AddToQueue(operation);
    // This outer wait comes from outside the integration, so it does wait. It runs the operation's
    // main-thread step, from which the two inner calls are made.
    preload->WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FALSE(preload->IsLoading());
    // The messages appear in the order of the inner calls, one for the wait and one for Stop, and
    // the outer wait adds none.
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                  "WaitForAllAsyncOperationsToComplete was called while loaded objects are "
                                  "being integrated; it cannot wait there and returns at once",
                                  "PreloadManager::Stop was called while loaded objects are being "
                                  "integrated; it cannot wait there and returns at once"}));
    log.Clear();
    // Outside the integration both work as before.
    preload->Stop();
    EXPECT_FALSE(preload->IsThreadRunning());
    operation->Release();
}

TEST_F(PreloadManagerTests, LevelLoadsApplyQualitySettingsAgainAndUploadQueuedTextures)
{
    CountingTextures textures;
    SetTextureSettingsInterface(&textures);
    QualitySettings* quality = static_cast<QualitySettings*>(Make(ClassID_QualitySettings));
    // Fills the global slot so that there are quality settings for a level load to apply. The slot
    // is emptied again at the end of the test.
    GlobalManagerTable::SetSlot(kQualitySettingsSlot, quality);
    const std::string level = WriteFile("level6", {1});
    // The same file is loaded once per mode. The counters are reset each time because the expected
    // numbers are per load.
    for (int32_t mode : {PreloadLevelOperation::kLoadLevel, PreloadLevelOperation::kLoadFirstLevel,
                         PreloadLevelOperation::kLoadAdditiveLevel})
    {
        textures.applied = 0;
        textures.drains = 0;
        PreloadLevelOperation* operation = LoadLevelOperation(level, "", 6, mode, false);
        // The number of frames varies with the loading thread, so it is measured and the expected
        // uploads follow from it: 4 frames must give 5 drains, one for each Update and one from
        // the activation.
        const int frames = FramesUntilDone(*operation);
        ASSERT_GT(frames, 0);
        // An additive level keeps the current scene and its settings.
        EXPECT_EQ(textures.applied, mode == PreloadLevelOperation::kLoadAdditiveLevel ? 0 : 1) << mode;
        // The textures the loading thread read are uploaded every frame and once more at activation.
        EXPECT_EQ(textures.drains, frames + 1) << mode;
        operation->Release();
    }
    GlobalManagerTable::SetSlot(kQualitySettingsSlot, nullptr);
    SetTextureSettingsInterface(nullptr);
}
