#pragma once
// The AnimationManager: the two update lists of Animation components (per frame, and per fixed
// step for components that animate physics) and the safe pass that updates one of them, plus the
// legacy animation module's start-up and shutdown: the manager, the player-loop hook, the
// animation-state network provider and the clip-changed hook that keeps every state in step with
// its clip.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Core/Utilities/LinkedList.h"

class Animation;

class AnimationManager
{
  public:
    typedef List<Animation> AnimationList;

    // Clears the links of every node; the components are not touched.
    ~AnimationManager();

    void AddPerFrame(Animation& animation);
    void AddFixed(Animation& animation);
    // The fixed-step list while the time manager runs a fixed step, else the per-frame list.
    // A component that leaves the list during the pass is not updated any more in it; one that
    // joins is updated from the next pass on.
    void Update();
    void UpdateList(AnimationList& list, double time);

    AnimationList& GetPerFrameList() { return m_PerFrame; }
    AnimationList& GetFixedList() { return m_Fixed; }

  private:
    AnimationList m_PerFrame;
    AnimationList m_Fixed;
};

// Null while the module is not running.
AnimationManager* GetAnimationManager();
void InitializeAnimationManager();
void CleanupAnimationManager();

// The clip-changed hook: a changed clip gives each of its states its new range and events flag;
// a clip going away (null) leaves them without a clip and empties its list. Either way the states
// ask their owners to bind their curves again.
void AnimationStateClipChanged(AnimationClip* clip, AnimationClip::StateList& states);
