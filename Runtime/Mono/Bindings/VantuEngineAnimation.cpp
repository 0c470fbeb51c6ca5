// Internal calls of VantuEngine.Animation: the legacy animation component's clips, states and
// playback. States reach scripts as VantuEngine.AnimationState handles, one managed object per
// native state, held by the state.
#include <limits>
#include <string>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/HandleReleaseQueue.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// Resolves the managed object to its native component or raises, so callers use the reference
// without a check of their own. Each caller passes the name of its managed member.
Animation& Receiver(MonoObject* self, const char* name)
{
    return GetReceiverOrRaise<Animation>(self, ClassID_Animation, name);
}

// The state's managed object, made on first request; null for no state.
MonoObject* StateObject(AnimationState* state)
{
    MonoManager* manager = GetMonoManager();
    // Without a manager there is no AnimationState class to make an object of, so both cases
    // answer null. Callers can therefore pass on a lookup's result without testing it.
    if (!state || !manager)
        return nullptr;
    // The handle slot lives in the state itself, so asking twice for one state yields the same
    // managed object, and scripts can compare the handles by reference.
    MonoObject* object =
        GetOrCreateHandleTarget(state->GetScriptHandleSlot(), manager->GetCommonClasses().animationState);
    // Written on each request, whether the object was found or has just been made, so the handle
    // leads back to this state.
    SetHandleRecord(object, state);
    return object;
}

VANTU_BINDING MonoObject* Animation_Get_Custom_PropClip(MonoObject* self)
{
    // Reading the reference as a pointer resolves it; one that is unset or no longer resolves
    // gives null, which the script receives as null.
    AnimationClip* clip = Receiver(self, "get_clip").m_Animation;
    return clip ? GetScriptingWrapper(clip) : nullptr;
}

VANTU_BINDING void Animation_Set_Custom_PropClip(MonoObject* self, MonoObject* clip)
{
    Animation& animation = Receiver(self, "set_clip");
    // Stores an instance ID, not a pointer. A null clip becomes ID 0, the empty reference, so
    // get_clip answers null afterwards. Only the field changes here: this call starts and stops
    // nothing.
    animation.m_Animation = PPtr<AnimationClip>(clip ? GetInstanceIDFromScriptingWrapper(clip) : 0);
}

VANTU_BINDING MonoBoolean Animation_Get_Custom_PropPlayAutomatically(MonoObject* self)
{
    return ToBindingBool(Receiver(self, "get_playAutomatically").GetPlayAutomatically());
}

VANTU_BINDING void Animation_Set_Custom_PropPlayAutomatically(MonoObject* self, MonoBoolean play)
{
    // Managed booleans cross the boundary as MonoBoolean, so each setter converts with BindingBool
    // and each getter with ToBindingBool.
    Receiver(self, "set_playAutomatically").SetPlayAutomatically(BindingBool(play));
}

VANTU_BINDING int32_t Animation_Get_Custom_PropWrapMode(MonoObject* self)
{
    return Receiver(self, "get_wrapMode").GetWrapMode();
}

VANTU_BINDING void Animation_Set_Custom_PropWrapMode(MonoObject* self, int32_t mode)
{
    // The managed enum travels as its integer in both directions; this layer neither maps nor
    // range-checks it.
    Receiver(self, "set_wrapMode").SetWrapMode(mode);
}

VANTU_BINDING void Animation_CUSTOM_INTERNAL_CALL_Stop(MonoObject* self)
{
    Receiver(self, "INTERNAL_CALL_Stop").Stop();
}

VANTU_BINDING void Animation_CUSTOM_Internal_StopByName(MonoObject* self, MonoString* name)
{
    // Resolving the receiver in a statement of its own fixes the order: an invalid component
    // raises before the name is converted. The other calls that take a name do the same, so keep
    // the two steps apart when editing them.
    Animation& animation = Receiver(self, "Internal_StopByName");
    animation.StopByName(ScriptingStringToUTF8(name));
}

VANTU_BINDING void Animation_CUSTOM_Internal_RewindByName(MonoObject* self, MonoString* name)
{
    Animation& animation = Receiver(self, "Internal_RewindByName");
    animation.RewindByName(ScriptingStringToUTF8(name));
}

VANTU_BINDING void Animation_CUSTOM_INTERNAL_CALL_Rewind(MonoObject* self)
{
    Receiver(self, "INTERNAL_CALL_Rewind").Rewind();
}

VANTU_BINDING void Animation_CUSTOM_INTERNAL_CALL_Sample(MonoObject* self)
{
    Receiver(self, "INTERNAL_CALL_Sample").Sample();
}

// Asks about the component as a whole, while IsPlaying below asks about one name.
VANTU_BINDING MonoBoolean Animation_Get_Custom_PropIsPlaying(MonoObject* self)
{
    return ToBindingBool(Receiver(self, "get_isPlaying").IsPlaying());
}

VANTU_BINDING MonoBoolean Animation_CUSTOM_IsPlaying(MonoObject* self, MonoString* name)
{
    Animation& animation = Receiver(self, "IsPlaying");
    return ToBindingBool(animation.IsPlayingByName(ScriptingStringToUTF8(name)));
}

VANTU_BINDING MonoBoolean Animation_CUSTOM_Play(MonoObject* self, MonoString* name, int32_t mode)
{
    Animation& animation = Receiver(self, "Play");
    // Returns the native answer unchanged. This binding raises nothing for a name that cannot be
    // played, so the script learns of it only through the result.
    return ToBindingBool(animation.Play(ScriptingStringToUTF8(name), mode));
}

VANTU_BINDING void Animation_CUSTOM_CrossFade(MonoObject* self, MonoString* name, float fadeLength,
                                              int32_t mode)
{
    Animation& animation = Receiver(self, "CrossFade");
    // The fade length and mode reach the native call as the script gave them; any limits on them
    // belong there.
    animation.CrossFade(ScriptingStringToUTF8(name), fadeLength, mode);
}

VANTU_BINDING void Animation_CUSTOM_Blend(MonoObject* self, MonoString* name, float targetWeight,
                                          float fadeLength)
{
    Animation& animation = Receiver(self, "Blend");
    animation.Blend(ScriptingStringToUTF8(name), targetWeight, fadeLength);
}

VANTU_BINDING MonoObject* Animation_CUSTOM_CrossFadeQueued(MonoObject* self, MonoString* name,
                                                           float fadeLength, int32_t queue, int32_t mode)
{
    Animation& animation = Receiver(self, "CrossFadeQueued");
    // Wraps the state that the queue call answers, so the script can go on to adjust it. A null
    // state comes back as a null reference and not as an exception.
    return StateObject(animation.QueueCrossFade(ScriptingStringToUTF8(name), fadeLength, queue, mode));
}

VANTU_BINDING MonoObject* Animation_CUSTOM_PlayQueued(MonoObject* self, MonoString* name, int32_t queue,
                                                      int32_t mode)
{
    Animation& animation = Receiver(self, "PlayQueued");
    // Queued playing is a queued cross-fade of length zero, so both calls share one native path:
    // PlayQueued("run", 0, 4) becomes QueueCrossFade("run", 0.0f, 0, 4). A change to
    // QueueCrossFade therefore affects both.
    return StateObject(animation.QueueCrossFade(ScriptingStringToUTF8(name), 0.0f, queue, mode));
}

VANTU_BINDING void Animation_CUSTOM_AddClip(MonoObject* self, MonoObject* clipWrapper, MonoString* newName,
                                            int32_t firstFrame, int32_t lastFrame, MonoBoolean addLoopFrame)
{
    Animation& animation = Receiver(self, "AddClip");
    // The clip goes through the same checked lookup as the component, so a bad clip raises before
    // AddClip runs. The component is resolved first: when both are bad, its error is the one the
    // script sees.
    AnimationClip& clip = GetReceiverOrRaise<AnimationClip>(clipWrapper, ClassID_AnimationClip, "AddClip");
    animation.AddClip(clip, ScriptingStringToUTF8(newName), firstFrame, lastFrame, BindingBool(addLoopFrame));
}

VANTU_BINDING void Animation_CUSTOM_RemoveClip(MonoObject* self, MonoObject* clipWrapper)
{
    Animation& animation = Receiver(self, "RemoveClip");
    // RemoveClip takes a reference, so the clip must resolve first; a failed lookup raises and
    // leaves the component's clips as they were.
    animation.RemoveClip(GetReceiverOrRaise<AnimationClip>(clipWrapper, ClassID_AnimationClip, "RemoveClip"));
}

VANTU_BINDING int32_t Animation_CUSTOM_GetClipCount(MonoObject* self)
{
    return Receiver(self, "GetClipCount").GetClipCount();
}

// Removal by name. The registered names carry no parameter list, so this variant needs a name of
// its own to stand beside RemoveClip in the table.
VANTU_BINDING void Animation_CUSTOM_RemoveClip2(MonoObject* self, MonoString* name)
{
    Animation& animation = Receiver(self, "RemoveClip2");
    animation.RemoveClipByName(ScriptingStringToUTF8(name));
}

VANTU_BINDING MonoBoolean Animation_CUSTOM_PlayDefaultAnimation(MonoObject* self, int32_t mode)
{
    // Takes no clip name: the native component chooses what to play, and its answer is returned.
    return ToBindingBool(Receiver(self, "PlayDefaultAnimation").PlayDefaultAnimation(mode));
}

VANTU_BINDING void Animation_CUSTOM_INTERNAL_CALL_SyncLayer(MonoObject* self, int32_t layer)
{
    Receiver(self, "INTERNAL_CALL_SyncLayer").SyncLayer(layer);
}

VANTU_BINDING MonoObject* Animation_CUSTOM_GetState(MonoObject* self, MonoString* name)
{
    Animation& animation = Receiver(self, "GetState");
    AnimationState* state = animation.GetState(ScriptingStringToUTF8(name));
    // A name without a state is no error here: StateObject turns the null into a null reference.
    // The index lookup below raises instead.
    return StateObject(state);
}

VANTU_BINDING MonoObject* Animation_CUSTOM_GetStateAtIndex(MonoObject* self, int32_t index)
{
    Animation& animation = Receiver(self, "GetStateAtIndex");
    AnimationState* state = animation.GetStateAtIndex(index);
    // Raising tells the script that its index is wrong, where StateObject alone would answer a
    // silent null. Scripts that walk the states should take their upper bound from GetStateCount.
    if (!state)
        RaiseVantuException("Animation State out of bounds!");
    return StateObject(state);
}

VANTU_BINDING int32_t Animation_CUSTOM_GetStateCount(MonoObject* self)
{
    return Receiver(self, "GetStateCount").GetStateCount();
}

VANTU_BINDING MonoBoolean Animation_Get_Custom_PropAnimatePhysics(MonoObject* self)
{
    return ToBindingBool(Receiver(self, "get_animatePhysics").GetAnimatePhysics());
}

VANTU_BINDING void Animation_Set_Custom_PropAnimatePhysics(MonoObject* self, MonoBoolean animatePhysics)
{
    Receiver(self, "set_animatePhysics").SetAnimatePhysics(BindingBool(animatePhysics));
}

VANTU_BINDING MonoBoolean Animation_Get_Custom_PropAnimateOnlyIfVisible(MonoObject* self)
{
    return ToBindingBool(Receiver(self, "get_animateOnlyIfVisible").GetAnimateOnlyIfVisible());
}

VANTU_BINDING void Animation_Set_Custom_PropAnimateOnlyIfVisible(MonoObject* self, MonoBoolean onlyIfVisible)
{
    Receiver(self, "set_animateOnlyIfVisible").SetAnimateOnlyIfVisible(BindingBool(onlyIfVisible));
}

// Like the wrap mode, the culling type is passed as a plain integer in both directions.
VANTU_BINDING int32_t Animation_Get_Custom_PropCullingType(MonoObject* self)
{
    return Receiver(self, "get_cullingType").GetCullingType();
}

VANTU_BINDING void Animation_Set_Custom_PropCullingType(MonoObject* self, int32_t type)
{
    Receiver(self, "set_cullingType").SetCullingType(type);
}

// The component keeps no bounds of its own: always the empty box.
VANTU_BINDING void Animation_CUSTOM_INTERNAL_get_localBounds(MonoObject* self, AABB* bounds)
{
    // Called for its check alone: an invalid component still raises, and does so before the
    // caller's box is written.
    Receiver(self, "INTERNAL_get_localBounds");
    *bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// The box is unnamed because nothing reads it. After a script sets a box with extents of 5, the
// getter above still answers the zero box.
VANTU_BINDING void Animation_CUSTOM_INTERNAL_set_localBounds(MonoObject* self, const AABB*)
{
    // Keeps the setter's failure behaviour the same as the getter's: an invalid component raises
    // even though there is nothing to store.
    Receiver(self, "INTERNAL_set_localBounds");
}
} // namespace

// Builds both names from one token: ANIMATION_CALL(Play, f) gives the identifier
// VantuEngine_Animation_Play and the string "VantuEngine.Animation::Play". The token must
// therefore be spelled exactly like the managed method.
#define ANIMATION_CALL(name, function)                                                                       \
    VANTU_INTERNAL_CALL(VantuEngine_Animation_##name, "VantuEngine.Animation::" #name, function)
// Property accessors are listed under the get_ and set_ names that the C# compiler gives them. A
// new binding needs its function above, an entry here and its stub in InternalCallList.h, from
// which the registration calls are generated.
ANIMATION_CALL(get_clip, Animation_Get_Custom_PropClip)
ANIMATION_CALL(set_clip, Animation_Set_Custom_PropClip)
ANIMATION_CALL(get_playAutomatically, Animation_Get_Custom_PropPlayAutomatically)
ANIMATION_CALL(set_playAutomatically, Animation_Set_Custom_PropPlayAutomatically)
ANIMATION_CALL(get_wrapMode, Animation_Get_Custom_PropWrapMode)
ANIMATION_CALL(set_wrapMode, Animation_Set_Custom_PropWrapMode)
ANIMATION_CALL(INTERNAL_CALL_Stop, Animation_CUSTOM_INTERNAL_CALL_Stop)
ANIMATION_CALL(Internal_StopByName, Animation_CUSTOM_Internal_StopByName)
ANIMATION_CALL(Internal_RewindByName, Animation_CUSTOM_Internal_RewindByName)
ANIMATION_CALL(INTERNAL_CALL_Rewind, Animation_CUSTOM_INTERNAL_CALL_Rewind)
ANIMATION_CALL(INTERNAL_CALL_Sample, Animation_CUSTOM_INTERNAL_CALL_Sample)
ANIMATION_CALL(get_isPlaying, Animation_Get_Custom_PropIsPlaying)
ANIMATION_CALL(IsPlaying, Animation_CUSTOM_IsPlaying)
ANIMATION_CALL(Play, Animation_CUSTOM_Play)
ANIMATION_CALL(CrossFade, Animation_CUSTOM_CrossFade)
ANIMATION_CALL(Blend, Animation_CUSTOM_Blend)
ANIMATION_CALL(CrossFadeQueued, Animation_CUSTOM_CrossFadeQueued)
ANIMATION_CALL(PlayQueued, Animation_CUSTOM_PlayQueued)
ANIMATION_CALL(AddClip, Animation_CUSTOM_AddClip)
ANIMATION_CALL(RemoveClip, Animation_CUSTOM_RemoveClip)
ANIMATION_CALL(GetClipCount, Animation_CUSTOM_GetClipCount)
ANIMATION_CALL(RemoveClip2, Animation_CUSTOM_RemoveClip2)
ANIMATION_CALL(PlayDefaultAnimation, Animation_CUSTOM_PlayDefaultAnimation)
ANIMATION_CALL(INTERNAL_CALL_SyncLayer, Animation_CUSTOM_INTERNAL_CALL_SyncLayer)
ANIMATION_CALL(GetState, Animation_CUSTOM_GetState)
ANIMATION_CALL(GetStateAtIndex, Animation_CUSTOM_GetStateAtIndex)
ANIMATION_CALL(GetStateCount, Animation_CUSTOM_GetStateCount)
ANIMATION_CALL(get_animatePhysics, Animation_Get_Custom_PropAnimatePhysics)
ANIMATION_CALL(set_animatePhysics, Animation_Set_Custom_PropAnimatePhysics)
ANIMATION_CALL(get_animateOnlyIfVisible, Animation_Get_Custom_PropAnimateOnlyIfVisible)
ANIMATION_CALL(set_animateOnlyIfVisible, Animation_Set_Custom_PropAnimateOnlyIfVisible)
ANIMATION_CALL(get_cullingType, Animation_Get_Custom_PropCullingType)
ANIMATION_CALL(set_cullingType, Animation_Set_Custom_PropCullingType)
ANIMATION_CALL(INTERNAL_get_localBounds, Animation_CUSTOM_INTERNAL_get_localBounds)
ANIMATION_CALL(INTERNAL_set_localBounds, Animation_CUSTOM_INTERNAL_set_localBounds)
