#pragma once
// What the core needs of asynchronous operations, which belong to the player's loading code:
// the operations that answer user-authorization requests (one done once no request is
// pending, one done at once), their reference counts and their completion, through which a
// waiting coroutine resumes. The player implements it with its AsyncOperation classes; until
// then the default makes no operations, and every request still gets its answer.
class AsyncOperation;

class AsyncOperationInterface
{
  public:
    virtual ~AsyncOperationInterface() = default;
    // New operations with one reference, owned by the caller; null by default.
    virtual AsyncOperation* NewUserAuthorizationOperation() { return nullptr; }
    virtual AsyncOperation* NewUserAuthorizationErrorOperation() { return nullptr; }
    // Only ever called with an operation these made.
    virtual void Retain(AsyncOperation* operation) {}
    virtual void Release(AsyncOperation* operation) {}
    virtual void InvokeCoroutine(AsyncOperation* operation) {}
};

// Never null.
AsyncOperationInterface& GetAsyncOperationInterface();
// Null restores the default.
void SetAsyncOperationInterface(AsyncOperationInterface* operations);
