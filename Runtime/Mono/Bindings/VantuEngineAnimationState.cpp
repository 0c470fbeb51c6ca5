// Internal calls of VantuEngine.AnimationState: a handle on one state of an Animation
// component. A state that is gone leaves its handle without a record ("GetRef").
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// Gives scripts access to playback time, weight, speed, layer and the other settings of one
// animation state. Calls resolve the managed handle through State, which raises when the record is
// gone, and then read or change the native state directly, so nothing is cached between calls.
// This code neither creates nor frees a state; it only borrows the pointer for the length of a
// call. The two setters that move the playback time also mark the state dirty, while the remaining
// setters just pass their value on. Numbers from scripts are forwarded without a range test here.
AnimationState& State(MonoObject* self)
{
    return *static_cast<AnimationState*>(GetHandleRecordOrRaise(self, "GetRef"));
}

VANTU_BINDING MonoBoolean AnimationState_Get_Custom_PropEnabled(MonoObject* self)
{
    return ToBindingBool(State(self).IsEnabled());
}

VANTU_BINDING void AnimationState_Set_Custom_PropWeight(MonoObject* self, float weight)
{
    State(self).SetWeight(weight);
}

VANTU_BINDING int32_t AnimationState_Get_Custom_PropWrapMode(MonoObject* self)
{
    return State(self).GetWrapMode();
}

// The state's time is narrowed to float for the script, so a time read here and written back may
// lose precision if the state keeps a finer one.
VANTU_BINDING float AnimationState_Get_Custom_PropTime(MonoObject* self)
{
    return float(State(self).GetTime());
}

// A time set by a script also marks the state dirty, so the component binds its curves again
// (to objects made since) at its next sample; the component's own time changes do not.
VANTU_BINDING void AnimationState_Set_Custom_PropTime(MonoObject* self, float time)
{
    AnimationState& state = State(self);
    state.SetTime(time);
    state.MarkDirty();
}

// No guard for a clip without length: the quotient is what division gives.
VANTU_BINDING float AnimationState_Get_Custom_PropNormalizedTime(MonoObject* self)
{
    const AnimationState& state = State(self);
    // The result is not wrapped or clamped: a time of 3 in a clip of length 2 reads as 1.5, one
    // full pass and a half.
    return float(state.GetTime()) / state.GetLength();
}

// Converts a fraction of the clip into a time: 0.25 with a length of 2 sets 0.5, and 1.5 sets 3,
// as nothing is wrapped here. With a length of zero, every finite input sets time zero.
VANTU_BINDING void AnimationState_Set_Custom_PropNormalizedTime(MonoObject* self, float time)
{
    AnimationState& state = State(self);
    state.SetTime(time * state.GetLength());
    // Needed for the same reason as in the time setter: this is also a jump made by a script.
    state.MarkDirty();
}

VANTU_BINDING float AnimationState_Get_Custom_PropSpeed(MonoObject* self)
{
    return State(self).GetSpeed();
}

VANTU_BINDING void AnimationState_Set_Custom_PropSpeed(MonoObject* self, float speed)
{
    State(self).SetSpeed(speed);
}

VANTU_BINDING float AnimationState_Get_Custom_PropLength(MonoObject* self)
{
    return State(self).GetLength();
}

VANTU_BINDING int32_t AnimationState_Get_Custom_PropLayer(MonoObject* self)
{
    return State(self).GetLayer();
}

VANTU_BINDING void AnimationState_Set_Custom_PropLayer(MonoObject* self, int32_t layer)
{
    State(self).SetLayer(layer);
}

VANTU_BINDING MonoObject* AnimationState_Get_Custom_PropClip(MonoObject* self)
{
    AnimationClip* clip = State(self).GetClip();
    // A state without a clip reads as null in the script; only an existing clip is given a managed
    // wrapper.
    return clip ? GetScriptingWrapper(clip) : nullptr;
}

// Restricts or extends what the state animates through a transform that must be a live native
// object.
VANTU_BINDING void AnimationState_CUSTOM_AddMixingTransform(MonoObject* self, MonoObject* mix,
                                                            MonoBoolean recursive)
{
    AnimationState& state = State(self);
    // The state is resolved before the transform, so a lost state is reported first when both are
    // unusable. The state is changed only after both have been found.
    Transform& transform = GetReceiverOrRaise<Transform>(mix, ClassID_Transform, "AddMixingTransform");
    state.AddMixingTransform(transform, BindingBool(recursive));
}

// Builds a new managed string on each read, so a script that compares names often allocates each
// time.
VANTU_BINDING MonoString* AnimationState_Get_Custom_PropName(MonoObject* self)
{
    return NewScriptingString(State(self).GetName());
}

VANTU_BINDING void AnimationState_Set_Custom_PropBlendMode(MonoObject* self, int32_t mode)
{
    State(self).SetBlendMode(mode);
}
} // namespace

// Derives the symbol and the managed name from the same token, so get_time becomes
// "VantuEngine.AnimationState::get_time". A property needs one entry for each accessor offered,
// and a token that differs from the managed name would register a different call.
#define ANIMATION_STATE_CALL(name, function)                                                                 \
    VANTU_INTERNAL_CALL(VantuEngine_AnimationState_##name, "VantuEngine.AnimationState::" #name, function)
ANIMATION_STATE_CALL(get_enabled, AnimationState_Get_Custom_PropEnabled)
ANIMATION_STATE_CALL(set_weight, AnimationState_Set_Custom_PropWeight)
ANIMATION_STATE_CALL(get_wrapMode, AnimationState_Get_Custom_PropWrapMode)
ANIMATION_STATE_CALL(get_time, AnimationState_Get_Custom_PropTime)
ANIMATION_STATE_CALL(set_time, AnimationState_Set_Custom_PropTime)
ANIMATION_STATE_CALL(get_normalizedTime, AnimationState_Get_Custom_PropNormalizedTime)
ANIMATION_STATE_CALL(set_normalizedTime, AnimationState_Set_Custom_PropNormalizedTime)
ANIMATION_STATE_CALL(get_speed, AnimationState_Get_Custom_PropSpeed)
ANIMATION_STATE_CALL(set_speed, AnimationState_Set_Custom_PropSpeed)
ANIMATION_STATE_CALL(get_length, AnimationState_Get_Custom_PropLength)
ANIMATION_STATE_CALL(get_layer, AnimationState_Get_Custom_PropLayer)
ANIMATION_STATE_CALL(set_layer, AnimationState_Set_Custom_PropLayer)
ANIMATION_STATE_CALL(get_clip, AnimationState_Get_Custom_PropClip)
ANIMATION_STATE_CALL(AddMixingTransform, AnimationState_CUSTOM_AddMixingTransform)
ANIMATION_STATE_CALL(get_name, AnimationState_Get_Custom_PropName)
ANIMATION_STATE_CALL(set_blendMode, AnimationState_Set_Custom_PropBlendMode)
