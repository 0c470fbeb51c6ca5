#pragma once
// The list keeper of the animators the player loop evaluates: one list of animators evaluated
// once per frame (normal and unscaled-time update modes) and one of animators evaluated in every
// fixed time step. Each animator stores its index in both lists (-1 when absent); removing one
// moves the last animator of the list into the gap. The four passes are the player loop's
// animator hooks while the manager exists. Main thread only.
#include "Runtime/Core/Utilities/dynamic_array.h"

class Animator;

// Made and destroyed only by CreateAnimatorManager and DestroyAnimatorManager, never through a
// base: the destructor is not virtual, so the four passes are the only slots.
class AnimatorManager final
{
  public:
    AnimatorManager();
    ~AnimatorManager();

    virtual void FixedUpdateFirstPass();
    virtual void FixedUpdateSecondPass();
    virtual void UpdateFirstPass();
    virtual void UpdateSecondPass();

    // Only an enabled animator with a controller whose game object is active in the hierarchy
    // is added; the caller adds only animators that are in no list.
    void AddAnimator(Animator& animator);
    void RemoveAnimator(Animator& animator);

    const dynamic_array<Animator*>& GetNormalList() const { return m_Normal; }
    const dynamic_array<Animator*>& GetFixedList() const { return m_Fixed; }

  private:
    dynamic_array<Animator*> m_Normal;
    dynamic_array<Animator*> m_Fixed;
};

// Null outside the Animator class's initialisation and clean-up.
AnimatorManager* GetAnimatorManager();
// Creating stores the four hooks in the player loop's table; destroying clears them again.
void CreateAnimatorManager();
void DestroyAnimatorManager();
