#include "Runtime/Core/Behaviours/Behaviour.h"

#include "Runtime/Core/Behaviours/BehaviourManager.h"

void Behaviour::SetEnabled(bool enabled)
{
    if (GetEnabled() == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    RefreshListMembership(IsGameObjectActive());
}

bool Behaviour::IsGameObjectActive() const
{
    GameObject* gameObject = GetGameObject();
    return gameObject && gameObject->IsActiveInHierarchy();
}

// The flag changes before the hook runs, so that a hook that re-enters sees the new state.
void Behaviour::RefreshListMembership(bool active)
{
    if (active)
    {
        if ((m_InUpdateLists != 0) == (m_Enabled != 0))
            return;
        if (m_Enabled)
        {
            m_InUpdateLists = 1;
            JoinUpdateLists();
        }
        else
        {
            m_InUpdateLists = 0;
            LeaveUpdateLists();
        }
        return;
    }
    if (m_InUpdateLists)
    {
        m_InUpdateLists = 0;
        LeaveUpdateLists();
    }
}

void Behaviour::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    RefreshListMembership(IsGameObjectActive());
}

void Behaviour::Deactivate(int32_t deactivationMode)
{
    if (!m_InUpdateLists)
        return;
    m_InUpdateLists = 0;
    LeaveUpdateLists();
}

void RegisterClass_Behaviour()
{
    RegisterClassCallbacks(ClassID_Behaviour, &RegisterObjectClass<Behaviour>, &CreateBehaviourManagers,
                           nullptr, &DestroyBehaviourManagers);
}
