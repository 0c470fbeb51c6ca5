#include "Runtime/Core/Utilities/UserAuthorizationManager.h"

#include "Runtime/Core/Objects/ComponentAddition.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Utilities/AsyncOperationInterface.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
// A plain static: it holds only numbers and exists before main, as scripts may ask at once.
UserAuthorizationManager g_UserAuthorizationManager;

constexpr uint32_t kHideInHierarchy = 1;
} // namespace

UserAuthorizationManager& GetUserAuthorizationManager()
{
    return g_UserAuthorizationManager;
}

AsyncOperation* UserAuthorizationManager::RequestUserAuthorization(uint32_t bits)
{
    AsyncOperationInterface& operations = GetAsyncOperationInterface();
    if (m_Requested != 0 || m_PendingOperation)
    {
        ErrorStringObject("A RequestUserAuthorization is already pending.", 0);
        return operations.NewUserAuthorizationErrorOperation();
    }
    if (HasUserAuthorization(bits))
        return operations.NewUserAuthorizationErrorOperation();
    m_Requested = bits;
    m_PendingOperation = operations.NewUserAuthorizationOperation();
    if (m_PendingOperation)
        operations.Retain(m_PendingOperation);
    return m_PendingOperation;
}

void UserAuthorizationManager::ReplyToUserAuthorizationRequest(bool reply, bool remember)
{
    if (reply)
        m_Granted |= m_Requested;
    m_Requested = 0;
    AsyncOperation* operation = m_PendingOperation;
    if (!operation)
        return;
    m_PendingOperation = nullptr;
    AsyncOperationInterface& operations = GetAsyncOperationInterface();
    operations.InvokeCoroutine(operation);
    operations.Release(operation);
}

Vantu::Component* UserAuthorizationManager::GetAuthorizationDialog()
{
    Object* existing = m_DialogID ? Object::IDToPointer(m_DialogID) : nullptr;
    GameObject* dialog = existing && existing->IsDerivedFrom(ClassID_GameObject)
                             ? static_cast<GameObject*>(existing)
                             : nullptr;
    if (m_Requested == 0)
    {
        if (dialog)
            DestroyObjectChecked(dialog, false);
        // A refused destruction keeps the dialog for the next event to try again.
        if (!Object::IDToPointer(m_DialogID))
            m_DialogID = 0;
        return nullptr;
    }
    if (!dialog)
    {
        // The managed engine interface has no "UserAuthorizationDialog" class. Nothing says what
        // the dialog would show or how the player would answer it, and while it exists the GUI
        // routes every event to it alone: an empty dialog script would take every GUI event,
        // show nothing and give the player no way to answer, so the game's GUI would hang. No
        // request waits for one in practice, since the only kinds there are (UserAuthorization
        // WebCam 0x1 and Microphone 0x2) are granted from the start. A request for another bit
        // gets the component-adding code's report that the class does not exist and a dialog
        // object without the script, which takes no events; the request stays pending until a
        // script replies, as when the dialog cannot be made.
        dialog = CreateGameObject("", "Transform", "UserAuthorizationDialog", nullptr);
        m_DialogID = dialog ? dialog->GetInstanceID() : 0;
        if (!dialog)
            return nullptr;
        dialog->SetHideFlags(kHideInHierarchy);
    }
    return dialog->QueryComponentByExactClassID(ClassID_MonoBehaviour);
}
