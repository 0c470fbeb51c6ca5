#include <memory>
#include <vector>

#include "Core/Objects/FakeScriptingHost.h"
#include "Core/Objects/GameObjectTestSupport.h"
#include "LogCapture.h"
#include "Runtime/Core/Objects/ComponentAddition.h"
#include "Runtime/Core/Utilities/AsyncOperationInterface.h"
#include "Runtime/Core/Utilities/UserAuthorizationManager.h"

namespace
{
// Stands in for the player's operations (handed out as opaque AsyncOperation pointers): a
// reference count, whether it is the kind that is done at once, and how often its waiter was
// resumed.
struct FakeOperation
{
    explicit FakeOperation(bool doneAtOnce) : doneAtOnce(doneAtOnce) {}
    int references = 1;
    bool doneAtOnce;
    int resumed = 0;
};
FakeOperation* Fake(AsyncOperation* operation)
{
    return reinterpret_cast<FakeOperation*>(operation);
}

class FakeOperations : public AsyncOperationInterface
{
  public:
    FakeOperations() { SetAsyncOperationInterface(this); }
    ~FakeOperations() override { SetAsyncOperationInterface(nullptr); }
    AsyncOperation* NewUserAuthorizationOperation() override { return Keep(false); }
    AsyncOperation* NewUserAuthorizationErrorOperation() override { return Keep(true); }
    void Retain(AsyncOperation* operation) override { ++Fake(operation)->references; }
    void Release(AsyncOperation* operation) override { --Fake(operation)->references; }
    void InvokeCoroutine(AsyncOperation* operation) override { ++Fake(operation)->resumed; }

  private:
    AsyncOperation* Keep(bool doneAtOnce)
    {
        m_Operations.push_back(std::make_unique<FakeOperation>(doneAtOnce));
        return reinterpret_cast<AsyncOperation*>(m_Operations.back().get());
    }
    std::vector<std::unique_ptr<FakeOperation>> m_Operations;
};

struct UserAuthorizationManagerTests : GameObjectFixture
{
    FakeOperations operations;
    UserAuthorizationManager manager;
};

TEST_F(UserAuthorizationManagerTests, GrantedKindsAreAnsweredAtOnceWithoutADialog)
{
    for (uint32_t bits : {0x1u, 0x2u, 0x3u})
    {
        FakeOperation* operation = Fake(manager.RequestUserAuthorization(bits));
        ASSERT_NE(operation, nullptr);
        EXPECT_TRUE(operation->doneAtOnce);
        EXPECT_EQ(operation->references, 1);
        EXPECT_EQ(manager.GetUserAuthorizationRequestMode(), 0u);
        EXPECT_EQ(manager.GetAuthorizationDialog(), nullptr);
    }
    dynamic_array<Object*> gameObjects;
    EXPECT_EQ(Object::CollectObjectsOfClass(ClassID_GameObject, &gameObjects, false), 0);
}

TEST_F(UserAuthorizationManagerTests, ARequestStaysPendingUntilTheReplyCompletesIt)
{
    for (bool reply : {false, true})
    {
        FakeOperation* operation = Fake(manager.RequestUserAuthorization(0x4));
        ASSERT_NE(operation, nullptr);
        EXPECT_FALSE(operation->doneAtOnce);
        EXPECT_EQ(operation->references, 2); // the caller's and the manager's
        EXPECT_EQ(manager.GetUserAuthorizationRequestMode(), 0x4u);
        manager.ReplyToUserAuthorizationRequest(reply, true);
        EXPECT_EQ(manager.GetUserAuthorizationRequestMode(), 0u);
        EXPECT_EQ(operation->resumed, 1);
        EXPECT_EQ(operation->references, 1);
        EXPECT_EQ(manager.HasUserAuthorization(0x4), reply);
        EXPECT_TRUE(manager.HasUserAuthorization(0x3));
    }
    manager.ReplyToUserAuthorizationRequest(true, false); // nothing pending: nothing to complete
}

TEST_F(UserAuthorizationManagerTests, ASecondRequestIsReportedAndAnsweredDone)
{
    FakeOperation* first = Fake(manager.RequestUserAuthorization(0x4));
    LogCapture log;
    FakeOperation* second = Fake(manager.RequestUserAuthorization(0x4));
    EXPECT_TRUE(log.Saw("A RequestUserAuthorization is already pending."));
    EXPECT_TRUE(second->doneAtOnce);
    EXPECT_EQ(manager.GetUserAuthorizationRequestMode(), 0x4u);
    EXPECT_EQ(first->resumed, 0);
}

TEST_F(UserAuthorizationManagerTests, TheDialogLivesFromTheRequestUntilTheEventAfterTheReply)
{
    FakeScriptingHost host;
    FakeScriptClass* dialogClass = host.AddClass("UserAuthorizationDialog");
    dialogClass->script = Make(ClassID_MonoScript);
    manager.RequestUserAuthorization(0x8);
    Vantu::Component* dialog = manager.GetAuthorizationDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetClassIDFromFlags(), ClassID_MonoBehaviour);
    GameObject* dialogObject = dialog->GetGameObject();
    EXPECT_EQ(dialogObject->GetHideFlags(), 1u);
    EXPECT_STREQ(dialogObject->GetName(), "");
    EXPECT_EQ(manager.GetAuthorizationDialog(), dialog); // kept, not made again
    const int32_t dialogID = dialogObject->GetInstanceID();

    manager.ReplyToUserAuthorizationRequest(true, false);
    EXPECT_NE(Object::IDToPointer(dialogID), nullptr);
    EXPECT_EQ(manager.GetAuthorizationDialog(), nullptr);
    EXPECT_EQ(Object::IDToPointer(dialogID), nullptr);
}

TEST_F(UserAuthorizationManagerTests, WithoutTheDialogScriptTheRequestWaitsForItsReply)
{
    LogCapture log;
    manager.RequestUserAuthorization(0x8);
    EXPECT_EQ(manager.GetAuthorizationDialog(), nullptr);
    EXPECT_TRUE(log.Saw("Can't add component because class 'UserAuthorizationDialog' doesn't exist!"));
    EXPECT_EQ(manager.GetUserAuthorizationRequestMode(), 0x8u);
    manager.ReplyToUserAuthorizationRequest(false, false);
    EXPECT_EQ(manager.GetAuthorizationDialog(), nullptr);
}

TEST(UserAuthorizationManagerStatic, StartsWithTheFirstTwoKindsGrantedAndNothingPending)
{
    EXPECT_TRUE(GetUserAuthorizationManager().HasUserAuthorization(0x3));
    EXPECT_FALSE(GetUserAuthorizationManager().HasUserAuthorization(0x4));
    EXPECT_EQ(GetUserAuthorizationManager().GetUserAuthorizationRequestMode(), 0u);
    // With the default operations there are none, and a request still resolves.
    UserAuthorizationManager manager;
    EXPECT_EQ(manager.RequestUserAuthorization(0x4), nullptr);
    manager.ReplyToUserAuthorizationRequest(true, false);
    EXPECT_TRUE(manager.HasUserAuthorization(0x4));
}
} // namespace
