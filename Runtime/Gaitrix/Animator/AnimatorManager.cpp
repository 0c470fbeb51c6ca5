/*
 * Keeps the animators to evaluate in two lists and hands one of them to UpdateAnimators when the
 * player loop calls one of four hooks. The hooks reach the manager through g_Manager, which
 * CreateAnimatorManager sets before it stores them and DestroyAnimatorManager resets after it has
 * taken them out. AddAnimator and RemoveAnimator keep an animator's stored index equal to its
 * position in the list, so removal needs no search. UpdateAnimators copies the array it is given
 * before it runs a pass, so scripts may change the lists meanwhile.
 */
#include "Runtime/Gaitrix/Animator/AnimatorManager.h"

#include <cmath>
#include <new>

#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Gaitrix/Animator/Animator.h"
#include "Runtime/Gaitrix/Animator/AnimatorUpdate.h"
#include "Runtime/Player/Startup/PlayerLoopHooks.h"

namespace
{
AnimatorManager* g_Manager = nullptr;

void FixedPass2Hook()
{
    if (g_Manager)
        g_Manager->FixedUpdateSecondPass();
}

void FramePass2Hook()
{
    if (g_Manager)
        g_Manager->UpdateSecondPass();
}

void FramePass1Hook()
{
    if (g_Manager)
        g_Manager->UpdateFirstPass();
}

void FixedPass1Hook()
{
    if (g_Manager)
        g_Manager->FixedUpdateFirstPass();
}

// Time advances in a frame when the delta is positive, or when time stands still (a time scale
// of about 0) while real time goes on, so that unscaled-time animators still move.
bool FrameTimeAdvances(const TimeManager& time)
{
    // With a time scale of 0, a delta of 0 and an unscaled delta of 0.016 the second half holds
    // and the frame is evaluated; with a time scale of 1 and a delta of 0 it is skipped.
    return time.GetDeltaTime() > 0 ||
           (std::fabs(time.GetTimeScale()) < 1e-6f && time.GetUnscaledDeltaTime() > 0);
}

// Swap and pop: removing B from [A, B, C] puts C into position 1, tells C its new index and leaves
// [A, C]. The order of a list therefore carries no meaning.
void RemoveFrom(dynamic_array<Animator*>& list, Animator& animator, bool fixed)
{
    const int32_t index = fixed ? animator.GetFixedListIndex() : animator.GetNormalListIndex();
    if (index == -1)
        return;
    // The slot must really hold this animator; an index that does not match is only reset and
    // removes nobody else.
    if (size_t(index) < list.size() && list[size_t(index)] == &animator)
    {
        Animator* last = list.back();
        list[size_t(index)] = last;
        fixed ? last->SetFixedListIndex(index) : last->SetNormalListIndex(index);
        list.pop_back();
    }
    // Must come after the swap: when the animator is itself the last one, the swap has just stored
    // its old index again.
    fixed ? animator.SetFixedListIndex(-1) : animator.SetNormalListIndex(-1);
}
} // namespace

AnimatorManager::AnimatorManager() : m_Normal(kMemDynamicArray), m_Fixed(kMemDynamicArray) {}

AnimatorManager::~AnimatorManager()
{
    // Animators that outlive the manager must not keep indices into lists that are gone.
    for (Animator* animator : m_Normal)
        animator->SetNormalListIndex(-1);
    for (Animator* animator : m_Fixed)
        animator->SetFixedListIndex(-1);
}

void AnimatorManager::AddAnimator(Animator& animator)
{
    Vantu::GameObject* gameObject = animator.GetGameObject();
    if (!animator.GetEnabled() || !gameObject || !gameObject->IsActiveInHierarchy() ||
        !animator.HasController())
        return;
    // The list is chosen from the mode at this moment. After a change of mode the animator has to
    // be removed and added again to move to the other list.
    if (animator.GetUpdateMode() == Animator::kUpdateAnimatePhysics)
    {
        // The size before the push is the position the animator is about to get.
        animator.SetFixedListIndex(int32_t(m_Fixed.size()));
        m_Fixed.push_back(&animator);
    }
    else
    {
        animator.SetNormalListIndex(int32_t(m_Normal.size()));
        m_Normal.push_back(&animator);
    }
}

void AnimatorManager::RemoveAnimator(Animator& animator)
{
    // Trying both lists makes removal independent of the current update mode; the list whose index
    // is -1 is left at once.
    RemoveFrom(m_Normal, animator, false);
    RemoveFrom(m_Fixed, animator, true);
}

void AnimatorManager::FixedUpdateFirstPass()
{
    const TimeManager* time = GetTimeManager();
    if (m_Fixed.empty() || !time || time->GetFixedDeltaTime() == 0)
        return;
    // The unscaled delta is 0 because animators enter this list in the physics mode, for which
    // DeltaTimeOf picks the scaled value.
    UpdateAnimators(m_Fixed.data(), int32_t(m_Fixed.size()), time->GetFixedDeltaTime(), true, false, 0);
}

void AnimatorManager::FixedUpdateSecondPass()
{
    const TimeManager* time = GetTimeManager();
    if (m_Fixed.empty() || !time || time->GetFixedDeltaTime() == 0)
        return;
    UpdateAnimators(m_Fixed.data(), int32_t(m_Fixed.size()), time->GetFixedDeltaTime(), false, true, 0);
}

void AnimatorManager::UpdateFirstPass()
{
    const TimeManager* time = GetTimeManager();
    if (m_Normal.empty() || !time || !FrameTimeAdvances(*time))
        return;
    // Both deltas go along, since this list mixes normal and unscaled-time animators and each
    // picks its own.
    UpdateAnimators(m_Normal.data(), int32_t(m_Normal.size()), time->GetDeltaTime(), true, false,
                    float(time->GetUnscaledDeltaTime()));
}

void AnimatorManager::UpdateSecondPass()
{
    const TimeManager* time = GetTimeManager();
    if (m_Normal.empty() || !time || !FrameTimeAdvances(*time))
        return;
    UpdateAnimators(m_Normal.data(), int32_t(m_Normal.size()), time->GetDeltaTime(), false, true,
                    float(time->GetUnscaledDeltaTime()));
}

AnimatorManager* GetAnimatorManager()
{
    return g_Manager;
}

void CreateAnimatorManager()
{
    if (g_Manager)
        return;
    // The memory comes from the memory manager, so the destroying side calls the destructor by
    // hand and frees with the same label instead of using delete.
    void* memory = MemoryAllocate(sizeof(AnimatorManager), 16, kMemAnimation, 0, __FILE__, __LINE__);
    if (!memory)
        return;
    g_Manager = new (memory) AnimatorManager();
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // The hook table's order: fixed pass 2, frame pass 2, frame pass 1, fixed pass 1.
    hooks.AnimatorFixedUpdateSecondPass = &FixedPass2Hook;
    hooks.AnimatorUpdateSecondPass = &FramePass2Hook;
    hooks.AnimatorUpdateFirstPass = &FramePass1Hook;
    hooks.AnimatorFixedUpdateFirstPass = &FixedPass1Hook;
}

void DestroyAnimatorManager()
{
    // A player loop pass after the clean-up must not call into a destroyed manager.
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // A hook is cleared only while it still points to the function of this file; one that other
    // code has put there stays.
    if (hooks.AnimatorFixedUpdateSecondPass == &FixedPass2Hook)
        hooks.AnimatorFixedUpdateSecondPass = nullptr;
    if (hooks.AnimatorUpdateSecondPass == &FramePass2Hook)
        hooks.AnimatorUpdateSecondPass = nullptr;
    if (hooks.AnimatorUpdateFirstPass == &FramePass1Hook)
        hooks.AnimatorUpdateFirstPass = nullptr;
    if (hooks.AnimatorFixedUpdateFirstPass == &FixedPass1Hook)
        hooks.AnimatorFixedUpdateFirstPass = nullptr;
    if (g_Manager)
    {
        g_Manager->~AnimatorManager();
        MemoryFree(g_Manager, kMemAnimation);
    }
    g_Manager = nullptr;
}
