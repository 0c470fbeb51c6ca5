/*
 * Exercises AsyncOperation through its reference count, its one coroutine callback and its release
 * from another thread, then does the same for the operations that user authorization requests
 * return. The tests drive an operation by hand and read the outcome from counters: the destructor
 * of CountedOperation raises the fixture's deletion count, and a Waiter passed as callback data
 * counts resumes and cleanups. Each test has to give back the references it holds, since the
 * fixture frees no operation.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Core/Objects/ObjectTestSupport.h"
#include "Runtime/Core/Utilities/AsyncOperationInterface.h"
#include "Runtime/Core/Utilities/UserAuthorizationManager.h"
#include "Runtime/Player/Loading/AsyncOperation.h"

namespace
{
// Counts its deletions, so that a test sees exactly when the last reference went.
class CountedOperation : public AsyncOperation
{
  public:
    explicit CountedOperation(int& deletions) : m_Deletions(deletions) {}
    ~CountedOperation() override { ++m_Deletions; }
    bool IsDone() override { return false; }
    float GetProgress() override { return 0.5f; }

  private:
    // Refers to the fixture's counter, so the operation must be deleted before the fixture goes.
    int& m_Deletions;
};

struct Waiter
{
    int resumed = 0;
    int cleaned = 0;
    Object* resumedWith = nullptr;
    static void Resume(Object* behaviour, void* self)
    {
        ++static_cast<Waiter*>(self)->resumed;
        static_cast<Waiter*>(self)->resumedWith = behaviour;
    }
    static void Cleanup(void* self) { ++static_cast<Waiter*>(self)->cleaned; }
};

struct AsyncOperationTests : ::testing::Test
{
    void SetUp() override { EnsureObjectModelForTests(); }
    int deletions = 0;
};
} // namespace

TEST_F(AsyncOperationTests, LastReleaseDeletesOnce)
{
    CountedOperation* operation = new CountedOperation(deletions);
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    operation->Retain();
    operation->Release();
    EXPECT_EQ(deletions, 0);
    // The count runs 1 on creation, 2 after Retain, 1 after the first Release and 0 here. The
    // operation deletes itself at that point, so the pointer must not be used afterwards.
    operation->Release();
    EXPECT_EQ(deletions, 1);
}

TEST_F(AsyncOperationTests, BaseQueriesIgnoreTheirSetters)
{
    CountedOperation* operation = new CountedOperation(deletions);
    operation->SetPriority(7);
    operation->SetAllowSceneActivation(false);
    // The base class drops both values: priority still reads 0 after being set to 7, and scene
    // activation still reads true after being set to false.
    EXPECT_EQ(operation->GetPriority(), 0);
    EXPECT_TRUE(operation->GetAllowSceneActivation());
    operation->Release();
}

TEST_F(AsyncOperationTests, InvokeResumesAnExistingBehaviourOnceAndAlwaysCleansUp)
{
    Object* behaviour = Object::Produce(ClassID_GameObject, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(behaviour, nullptr);
    CountedOperation* operation = new CountedOperation(deletions);
    Waiter waiter;
    operation->SetCoroutineCallback(&Waiter::Resume, behaviour, &waiter, &Waiter::Cleanup);
    operation->InvokeCoroutine();
    // The first call used up the callback, so this one finds none and both counts stay at 1.
    operation->InvokeCoroutine();
    EXPECT_EQ(waiter.resumed, 1);
    EXPECT_EQ(waiter.resumedWith, behaviour);
    EXPECT_EQ(waiter.cleaned, 1);

    // A waiter whose behaviour is gone is not resumed, but its reference is given back.
    Waiter gone;
    // An operation whose callback has run accepts a new one. The behaviour is still alive here and
    // is deleted only after registration.
    operation->SetCoroutineCallback(&Waiter::Resume, behaviour, &gone, &Waiter::Cleanup);
    Object::Delete(behaviour);
    operation->InvokeCoroutine();
    EXPECT_EQ(gone.resumed, 0);
    EXPECT_EQ(gone.cleaned, 1);
    operation->Release();
}

TEST_F(AsyncOperationTests, CleanupReleasesWithoutResumingAndDetachingDropsTheWaiter)
{
    CountedOperation* operation = new CountedOperation(deletions);
    operation->CleanupCoroutine(); // no waiter: nothing happens

    Waiter waiter;
    operation->SetCoroutineCallback(&Waiter::Resume, nullptr, &waiter, &Waiter::Cleanup);
    operation->CleanupCoroutine();
    // CleanupCoroutine already consumed the callback, so this neither resumes the waiter nor
    // cleans it up a second time.
    operation->InvokeCoroutine();
    EXPECT_EQ(waiter.resumed, 0);
    EXPECT_EQ(waiter.cleaned, 1);

    Waiter detached;
    operation->SetCoroutineCallback(&Waiter::Resume, nullptr, &detached, &Waiter::Cleanup);
    // Setting a null callback forgets the waiter without running its cleanup, as the count of 0
    // below shows. Code that detaches this way must give back the waiter's reference itself.
    operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(operation->HasCoroutineCallback());
    operation->InvokeCoroutine();
    EXPECT_EQ(detached.cleaned, 0);
    operation->Release();
}

TEST_F(AsyncOperationTests, UserAuthorizationRequestsAnswerWithRealOperations)
{
    InstallAsyncOperations();
    // The operation asks the process's manager whether a request is pending.
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    AsyncOperation* pending = manager.RequestUserAuthorization(0x10);
    ASSERT_NE(pending, nullptr);
    EXPECT_FALSE(pending->IsDone());
    EXPECT_EQ(pending->GetReferenceCount(), 2); // the caller's and the manager's

    Waiter waiter;
    pending->SetCoroutineCallback(&Waiter::Resume, nullptr, &waiter, &Waiter::Cleanup);
    // The reply drops the manager's reference, taking the count from 2 to 1, and runs the waiter's
    // cleanup once. The caller's reference keeps the operation readable until the Release below.
    manager.ReplyToUserAuthorizationRequest(true, false);
    EXPECT_EQ(pending->GetReferenceCount(), 1);
    EXPECT_EQ(waiter.cleaned, 1);
    EXPECT_TRUE(pending->IsDone());
    pending->Release();

    // After the reply the same request is no longer pending, so its operation is done from the
    // start, yet its progress still reads 0.
    AsyncOperation* granted = manager.RequestUserAuthorization(0x10);
    ASSERT_NE(granted, nullptr);
    EXPECT_TRUE(granted->IsDone());
    EXPECT_EQ(granted->GetProgress(), 0);
    granted->Release();
    SetAsyncOperationInterface(nullptr);
}

TEST_F(AsyncOperationTests, ReleaseOffTheMainThreadWaitsForTheMainThread)
{
    CountedOperation* operation = new CountedOperation(deletions);
    operation->Retain();
    std::thread finalizer([operation] { operation->ReleaseFromAnyThread(); });
    finalizer.join();
    // Still 2 after the thread has been joined: the release was only queued.
    // ProcessDeferredReleases applies it and brings the count to 1.
    EXPECT_EQ(operation->GetReferenceCount(), 2);
    AsyncOperation::ProcessDeferredReleases();
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    // On the main thread the release is at once.
    operation->ReleaseFromAnyThread();
    EXPECT_EQ(deletions, 1);
    // The release on the main thread must not have been queued as well, or this pass would touch
    // an operation that is already deleted.
    AsyncOperation::ProcessDeferredReleases();
    EXPECT_EQ(deletions, 1);
}
