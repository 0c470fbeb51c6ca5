#pragma once
// The kinds of access (the managed UserAuthorization flags) the user granted, and at most one
// pending request for more. A request is answered with an asynchronous operation a coroutine
// can wait on; while it is pending, a hidden game object with the "UserAuthorizationDialog"
// script stays alive and the immediate-mode GUI routes its events to that script. On this
// platform bits 0x1 and 0x2 are granted from the start. Main thread only; nothing locks.
#include <cstdint>

class AsyncOperation;
namespace Vantu
{
class Component;
}

class UserAuthorizationManager
{
  public:
    // The operations that answer requests; defined by the player's asynchronous operations.
    class UserAuthorizationManagerOperation;
    class UserAuthorizationManagerErrorOperation;

    UserAuthorizationManager() = default;

    // A new operation the caller owns with one reference. A second request while one is
    // pending is reported and answered with an operation that is done at once, as is a
    // request for bits that are all granted.
    AsyncOperation* RequestUserAuthorization(uint32_t bits);
    // The remember flag has no effect.
    void ReplyToUserAuthorizationRequest(bool reply, bool remember);
    bool HasUserAuthorization(uint32_t bits) const { return (bits & m_Granted) == bits; }
    uint32_t GetUserAuthorizationRequestMode() const { return m_Requested; }
    // Before each GUI event: the dialog's script component while a request is pending
    // (creating the dialog when needed), else null (destroying a dialog left over).
    Vantu::Component* GetAuthorizationDialog();

  private:
    uint32_t m_Granted = 3;
    uint32_t m_Requested = 0;
    AsyncOperation* m_PendingOperation = nullptr;
    int32_t m_DialogID = 0;
};

UserAuthorizationManager& GetUserAuthorizationManager();
