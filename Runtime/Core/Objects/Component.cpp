/*
 * Forwards a component's naming and messages to its game object, resolves that link after loading
 * and restores the object's side of it when missing.
 */
#include "Runtime/Core/Objects/Component.h"

#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"

namespace Vantu
{

void Component::AwakeAfterLoad(int32_t awakeMode)
{
    // The result is dropped: the call is made for its side effect, resolving the reference so that
    // PeekGameObject, which never resolves, can find the object.
    m_GameObject.Get();
}

void Component::CheckConsistency()
{
    GameObject* gameObject = GetGameObject();
    // An index of -1 means the object does not list this component; a detached component has
    // nothing to repair.
    if (!gameObject || gameObject->GetComponentIndex(this) != -1)
        return;
    ErrorStringObject(
        FormatString("CheckConsistency: GameObject does not reference component %s. Fixing.", GetClassName())
            .c_str(),
        gameObject->GetInstanceID());
    gameObject->AddComponentInternal(this);
}

const char* Component::GetName() const
{
    if (GameObject* gameObject = GetGameObject())
        return gameObject->GetName();
    return GetClassName();
}

void Component::SetName(const char* name)
{
    if (GameObject* gameObject = GetGameObject())
        gameObject->SetName(name);
}

void Component::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    if (GameObject* gameObject = GetGameObject())
        gameObject->SendMessageToComponents(message, data);
}

} // namespace Vantu

void RegisterClass_Component()
{
    RegisterClassCallbacks(ClassID_Component, &RegisterObjectClass<Vantu::Component>, nullptr, nullptr,
                           nullptr);
}
