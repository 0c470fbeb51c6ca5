#include "Runtime/Animation/AnimationManager.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Core/Input/TimeManager.h"

namespace
{
AnimationManager* g_Manager = nullptr;
}

AnimationManager::~AnimationManager()
{
    m_PerFrame.clear();
    m_Fixed.clear();
}

void AnimationManager::AddPerFrame(Animation& animation)
{
    m_PerFrame.push_back(animation.GetManagerNode());
}

void AnimationManager::AddFixed(Animation& animation)
{
    m_Fixed.push_back(animation.GetManagerNode());
}

void AnimationManager::Update()
{
    TimeManager* time = GetTimeManager();
    const bool fixed = time && time->IsInFixedStep();
    UpdateList(fixed ? m_Fixed : m_PerFrame, time ? time->GetCurTime() : 0.0);
}

void AnimationManager::UpdateList(AnimationList& list, double time)
{
    AnimationList pending;
    while (!list.empty())
        pending.push_back(list.front()->GetManagerNode());
    while (!pending.empty())
    {
        Animation* animation = pending.front();
        list.push_back(animation->GetManagerNode());
        animation->UpdateAnimation(time);
    }
}

AnimationManager* GetAnimationManagerPtr()
{
    return g_Manager;
}

void CreateAnimationManager()
{
    if (!g_Manager)
        g_Manager = new AnimationManager();
}

void DestroyAnimationManager()
{
    delete g_Manager;
    g_Manager = nullptr;
}
