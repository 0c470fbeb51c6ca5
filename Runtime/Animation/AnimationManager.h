#pragma once
// The AnimationManager: the two update lists of Animation components (per frame, and per fixed
// step for components that animate physics) and the pass that updates one of them. One per
// process, made by the Animation class's initialisation and destroyed by its cleanup.
#include "Runtime/Core/Utilities/LinkedList.h"

class Animation;

class AnimationManager
{
  public:
    typedef List<Animation> AnimationList;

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

// Null before the Animation class is initialised.
AnimationManager* GetAnimationManagerPtr();
void CreateAnimationManager();
void DestroyAnimationManager();
