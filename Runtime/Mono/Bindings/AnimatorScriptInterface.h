#pragma once
// What scripts and GameObject.SampleAnimation ask of the state-machine animator (class 95).
// The animator is not part of this build; until one installs itself the default answers as an
// animator without a controller: a zeroed state record, no state change, no evaluation, and
// no sampling (the curve sampler poses the game object instead).
//
// Main thread only.
#include <cstdint>

class Object;
class AnimationClip;

// The managed AnimatorStateInfo, field for field.
struct ScriptAnimatorStateInfo
{
    int32_t nameHash;
    int32_t pathHash;
    float normalizedTime;
    float length;
    int32_t tagHash;
    int32_t loop;
};

class AnimatorScriptInterface
{
  public:
    virtual ~AnimatorScriptInterface() = default;
    // Fills the record for the current state of the layer; leaves it zero otherwise.
    virtual void GetCurrentStateInfo(Object& animator, int32_t layer, ScriptAnimatorStateInfo& info) {}
    // A layer of -1 means the layer that holds the state.
    virtual void GotoState(Object& animator, int32_t layer, int32_t stateHash, float normalizedTime) {}
    virtual void Update(Object& animator, float deltaTime) {}
    // True when the animator posed its game object with the clip.
    virtual bool SampleClip(Object& animator, AnimationClip& clip, float time) { return false; }
};

// Never null.
AnimatorScriptInterface& GetAnimatorScriptInterface();
// Null restores the default.
void SetAnimatorScriptInterface(AnimatorScriptInterface* implementation);
