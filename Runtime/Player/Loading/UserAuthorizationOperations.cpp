// The operations that answer user-authorization requests, and the player's side of the core's
// asynchronous-operation seam that hands them out.
#include "Runtime/Core/Utilities/AsyncOperationInterface.h"
#include "Runtime/Core/Utilities/UserAuthorizationManager.h"
#include "Runtime/Player/Loading/AsyncOperation.h"

// Done once no request is pending any more.
class UserAuthorizationManager::UserAuthorizationManagerOperation : public AsyncOperation
{
  public:
    bool IsDone() override { return GetUserAuthorizationManager().GetUserAuthorizationRequestMode() == 0; }
    float GetProgress() override { return 0; }
};

// Answers a refused or needless request: done at once.
class UserAuthorizationManager::UserAuthorizationManagerErrorOperation : public AsyncOperation
{
  public:
    bool IsDone() override { return true; }
    float GetProgress() override { return 0; }
};

namespace
{
class PlayerAsyncOperations : public AsyncOperationInterface
{
  public:
    AsyncOperation* NewUserAuthorizationOperation() override
    {
        return new UserAuthorizationManager::UserAuthorizationManagerOperation();
    }
    AsyncOperation* NewUserAuthorizationErrorOperation() override
    {
        return new UserAuthorizationManager::UserAuthorizationManagerErrorOperation();
    }
    void Retain(AsyncOperation* operation) override { operation->Retain(); }
    void Release(AsyncOperation* operation) override { operation->Release(); }
    void InvokeCoroutine(AsyncOperation* operation) override { operation->InvokeCoroutine(); }
};

// Holds nothing but a virtual table: a plain static is safe before and after main.
PlayerAsyncOperations g_PlayerAsyncOperations;
} // namespace

void InstallAsyncOperations()
{
    SetAsyncOperationInterface(&g_PlayerAsyncOperations);
}
