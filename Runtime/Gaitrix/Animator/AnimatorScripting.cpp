/*
 * Passes script calls on a plain object on to the animator behind it, or to clip sampling on its
 * game object. AsAnimator checks the type first, so a call on another kind of object does nothing
 * or returns false. One shared instance answers the calls; it is made at the first install and
 * deleted on removal.
 */
#include "Runtime/Gaitrix/Animator/AnimatorScripting.h"

#include <cstring>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Gaitrix/Animator/Animator.h"
#include "Runtime/Gaitrix/Animator/GaitrixAnimation.h"
#include "Runtime/Mono/Bindings/AnimatorScriptInterface.h"

namespace
{
// GetCurrentStateInfo copies the record byte by byte, so the fields must also keep the same order
// in both types.
static_assert(sizeof(ScriptAnimatorStateInfo) == sizeof(AnimatorStateInfoRecord),
              "the managed state information record and the animator's agree");

Animator* AsAnimator(Object& object)
{
    return object.IsDerivedFrom(ClassID_Animator) ? static_cast<Animator*>(&object) : nullptr;
}

class AnimatorScriptImplementation : public AnimatorScriptInterface
{
  public:
    // On failure the caller's record keeps what it held, so the caller should fill it beforehand.
    void GetCurrentStateInfo(Object& object, int32_t layer, ScriptAnimatorStateInfo& info) override
    {
        Animator* animator = AsAnimator(object);
        if (!animator || !animator->IsBound())
            return;
        AnimatorStateInfoRecord record;
        std::memset(&record, 0, sizeof(record));
        if (animator->GetAnimatorStateInfo(layer, true, record))
            std::memcpy(&info, &record, sizeof(info));
    }
    void GotoState(Object& object, int32_t layer, int32_t stateHash, float normalizedTime) override
    {
        // The cast keeps the bits of the hash: -1 becomes 0xFFFFFFFF. Duration and transition time
        // of 0 ask for a plain jump.
        if (Animator* animator = AsAnimator(object))
            animator->GotoState(layer, uint32_t(stateHash), normalizedTime, 0, 0);
    }
    void Update(Object& object, float deltaTime) override
    {
        if (Animator* animator = AsAnimator(object))
            animator->Update(deltaTime);
    }
    bool SampleClip(Object& object, AnimationClip& clip, float time) override
    {
        Animator* animator = AsAnimator(object);
        Vantu::GameObject* gameObject = animator ? animator->GetGameObject() : nullptr;
        if (!gameObject)
            return false;
        SampleClipOnGameObject(*gameObject, clip, time, clip.m_WrapMode);
        // True means that there was a game object to sample on, not that the pose has changed.
        return true;
    }
};

AnimatorScriptImplementation* g_Implementation = nullptr;
} // namespace

void InstallAnimatorScriptInterface()
{
    if (!g_Implementation)
        g_Implementation = new AnimatorScriptImplementation();
    SetAnimatorScriptInterface(g_Implementation);
}

void RemoveAnimatorScriptInterface()
{
    // The registration is taken back before the instance is deleted, and only if it is still this
    // one.
    if (&GetAnimatorScriptInterface() == g_Implementation)
        SetAnimatorScriptInterface(nullptr);
    delete g_Implementation;
    g_Implementation = nullptr;
}
