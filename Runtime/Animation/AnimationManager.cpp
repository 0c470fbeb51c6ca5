/*
 * Drives the legacy animation components from the player loop. Start-up creates the manager and
 * installs three hooks: the loop calls the manager's update, network code reads and writes states
 * through the provider, and a changed clip reaches its states through the clip callback. Each
 * update picks one of two intrusive lists and runs its components through a temporary list, so
 * that they can leave or join while the pass is running. Shutdown detaches the loop hook before it
 * destroys the manager.
 */
#include "Runtime/Animation/AnimationManager.h"

#include <new>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Player/Startup/PlayerLoopHooks.h"

namespace
{
AnimationManager* g_Manager = nullptr;

// Exposes the states to network synchronisation; it holds nothing of its own.
class AnimationStateNetworkProvider final : public IAnimationStateNetworkProvider
{
  public:
    int32_t GetStateCount(Object& animation) override
    {
        return static_cast<Animation&>(animation).GetStateCount();
    }
    void GetStates(Object& animation, AnimationStateNetworkRecord* records, int32_t count) override
    {
        Animation& component = static_cast<Animation&>(animation);
        // Built first so that the indices below refer to current states. The count must not exceed
        // the number of states, as each indexed state is dereferenced.
        component.BuildAnimationStates();
        for (int32_t i = 0; i < count; ++i)
        {
            const AnimationState& state = *component.GetStateAtIndex(i);
            records[i].enabled = state.IsEnabled() ? 1 : 0;
            records[i].weight = state.GetWeight();
            records[i].time = float(state.GetTime());
        }
    }
    void SetStates(Object& animation, const AnimationStateNetworkRecord* records, int32_t count) override
    {
        Animation& component = static_cast<Animation&>(animation);
        // Records are matched to states by index alone, so both ends need the same states in the
        // same order.
        component.BuildAnimationStates();
        for (int32_t i = 0; i < count; ++i)
        {
            AnimationState& state = *component.GetStateAtIndex(i);
            state.SetEnabled(records[i].enabled != 0);
            state.SetWeight(records[i].weight);
            state.SetTime(records[i].time);
        }
    }
};
AnimationStateNetworkProvider* g_NetworkProvider = nullptr;

// One slot serves the per-frame and the fixed-step update: the manager picks the list.
void UpdateAnimationsHook()
{
    if (g_Manager)
        g_Manager->Update();
}
} // namespace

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
    // Without a time manager the per-frame list is updated at time zero.
    const double now = time ? time->GetCurTime() : 0.0;
    UpdateList(time && time->IsInFixedStep() ? m_Fixed : m_PerFrame, now);
}

void AnimationManager::UpdateList(AnimationList& list, double time)
{
    // A node sits in one list at a time, so pushing it here takes it out of the source list, and
    // the loop ends when that is empty.
    AnimationList pending;
    while (!list.empty())
        pending.push_back(list.front()->GetManagerNode());
    while (!pending.empty())
    {
        Animation* animation = pending.front();
        // Moved back before its update, so the component can remove itself while updating. With A
        // and B pending, if A's update takes B off its list, pending is empty and B is not
        // updated.
        list.push_back(animation->GetManagerNode());
        animation->UpdateAnimation(time);
    }
}

AnimationManager* GetAnimationManager()
{
    return g_Manager;
}

void InitializeAnimationManager()
{
    // A repeated call keeps the existing manager. If the allocation fails the pointer stays null
    // and the loop hook does nothing.
    if (!g_Manager)
        if (void* memory = MemoryAllocate(sizeof(AnimationManager), 16, kMemAnimation, 0, __FILE__, __LINE__))
            g_Manager = new (memory) AnimationManager();
    GetPlayerLoopHooks().LegacyAnimationUpdate = &UpdateAnimationsHook;
    if (!g_NetworkProvider)
    {
        g_NetworkProvider = new AnimationStateNetworkProvider();
        SetAnimationStateNetworkProvider(g_NetworkProvider);
    }
    AnimationClip::SetDidModifyClipCallback(&AnimationStateClipChanged);
}

void CleanupAnimationManager()
{
    // Cleared only while it is still this module's hook, so a replacement installed by other code
    // survives.
    if (GetPlayerLoopHooks().LegacyAnimationUpdate == &UpdateAnimationsHook)
        GetPlayerLoopHooks().LegacyAnimationUpdate = nullptr;
    if (g_Manager)
    {
        // The manager was built with placement new in labelled memory, so it is destroyed by hand
        // and freed under the same label.
        g_Manager->~AnimationManager();
        MemoryFree(g_Manager, kMemAnimation);
    }
    g_Manager = nullptr;
    if (GetAnimationStateNetworkProvider() == g_NetworkProvider)
        SetAnimationStateNetworkProvider(nullptr);
    delete g_NetworkProvider;
    g_NetworkProvider = nullptr;
    AnimationClip::SetDidModifyClipCallback(nullptr);
}

void AnimationStateClipChanged(AnimationClip* clip, AnimationClip::StateList& states)
{
    for (auto* node = states.First(); node != states.End(); node = node->GetNext())
        node->GetOwner()->ClipChanged(clip);
    // Unlinking takes the front state off the list, which is what ends this loop.
    if (!clip)
        while (!states.empty())
            states.front()->UnlinkFromClip();
}
