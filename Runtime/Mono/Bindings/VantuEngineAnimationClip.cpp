// Internal calls of VantuEngine.AnimationClip: clips made from code, their range, frame rate,
// wrap mode and bounds, and the curves and events scripts put on them.
#include <string>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/HandleReleaseQueue.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingClassQueries.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// The clip counterpart of the usual receiver lookup: it resolves the managed object to its native
// clip or raises, so the result needs no check.
AnimationClip& Receiver(MonoObject* self, const char* name)
{
    return GetReceiverOrRaise<AnimationClip>(self, ClassID_AnimationClip, name);
}

VANTU_BINDING void AnimationClip_CUSTOM_Internal_CreateAnimationClip(MonoObject* managed)
{
    // Comes before anything is made, so a call from another thread leaves no half-built clip
    // behind.
    ThrowIfNotMainThread("Internal_CreateAnimationClip");
    auto* clip = static_cast<AnimationClip*>(
        Object::Produce(ClassID_AnimationClip, 0, kMemAnimation, kCreateObjectDefault));
    // The managed object then stays without a native clip, and this call raises nothing itself.
    if (!clip)
        return;
    // The order matters: defaults first, then the link to the managed object, then the awake hook,
    // which so runs on a clip that is initialised and already has its wrapper.
    clip->Reset();
    if (managed)
        AttachScriptingWrapper(managed, clip);
    clip->AwakeAfterLoad(4);
}

VANTU_BINDING float AnimationClip_Get_Custom_PropLength(MonoObject* self)
{
    return Receiver(self, "get_length").GetLength();
}

VANTU_BINDING float AnimationClip_Get_Custom_PropStartTime(MonoObject* self)
{
    // Start and stop time are the two halves of one GetRange result: a range of (0.5, 2) gives a
    // startTime of 0.5 and a stopTime of 2.
    return Receiver(self, "get_startTime").GetRange().first;
}

VANTU_BINDING float AnimationClip_Get_Custom_PropStopTime(MonoObject* self)
{
    return Receiver(self, "get_stopTime").GetRange().second;
}

VANTU_BINDING float AnimationClip_Get_Custom_PropFrameRate(MonoObject* self)
{
    return Receiver(self, "get_frameRate").m_SampleRate;
}

VANTU_BINDING void AnimationClip_Set_Custom_PropFrameRate(MonoObject* self, float rate)
{
    // Writes the sample rate field and nothing more; existing curves are not resampled here.
    Receiver(self, "set_frameRate").m_SampleRate = rate;
}

VANTU_BINDING void AnimationClip_CUSTOM_SetCurve(MonoObject* self, MonoString* relativePath,
                                                 MonoReflectionType* type, MonoString* propertyName,
                                                 MonoObject* curve)
{
    // The type is checked before the clip is looked up, so a null type raises first, even when the
    // clip is invalid too.
    if (!type)
        RaiseNullReferenceException("(null)");
    MonoManager* manager = GetMonoManager();
    MonoClass* klass = manager ? manager->GetTypeRegistry().GetTypeFromReflectionType(type) : nullptr;
    const int32_t classID = GetClassIDForScriptingClass(klass);
    // Stays 0 for built-in component types, whose class ID says enough. All script classes share
    // the MonoBehaviour ID, so for them the script asset's instance ID tells which class the curve
    // animates.
    int32_t script = 0;
    if (classID == ClassID_MonoBehaviour)
    {
        MonoScript* asset = manager->FindRuntimeScript(klass);
        // A script class without an asset is logged, not raised: the calling script carries on and
        // the clip is left unchanged.
        if (!asset)
        {
            ErrorString("The script class couldn't be found");
            return;
        }
        script = asset->GetInstanceID();
    }
    AnimationClip& clip = Receiver(self, "SetCurve");
    // SetCurve takes a pointer, so a null record is passed on for it to interpret. AddEvent below
    // needs a reference and raises instead.
    const AnimationCurve* record = static_cast<const AnimationCurve*>(GetHandleRecord(curve));
    const std::string path = ScriptingStringToUTF8(relativePath);
    const std::string property = ScriptingStringToUTF8(propertyName);
    // The curve is identified by path, class ID, script ID and property together; the record
    // supplies its content.
    clip.SetCurve(path, classID, script, property, record);
}

VANTU_BINDING void AnimationClip_CUSTOM_INTERNAL_CALL_EnsureQuaternionContinuity(MonoObject* self)
{
    Receiver(self, "INTERNAL_CALL_EnsureQuaternionContinuity").EnsureQuaternionContinuity();
}

VANTU_BINDING void AnimationClip_CUSTOM_INTERNAL_CALL_ClearCurves(MonoObject* self)
{
    Receiver(self, "INTERNAL_CALL_ClearCurves").ClearCurves();
}

VANTU_BINDING int32_t AnimationClip_Get_Custom_PropWrapMode(MonoObject* self)
{
    return Receiver(self, "get_wrapMode").m_WrapMode;
}

// Sets the clip's own wrap mode, a plain field stored as given. The Animation component has a
// separate one behind its own accessors.
VANTU_BINDING void AnimationClip_Set_Custom_PropWrapMode(MonoObject* self, int32_t mode)
{
    Receiver(self, "set_wrapMode").m_WrapMode = mode;
}

VANTU_BINDING void AnimationClip_CUSTOM_AddEvent(MonoObject* self, MonoObject* event)
{
    const AnimationEvent* record = static_cast<const AnimationEvent*>(GetHandleRecord(event));
    // Must come before the dereference below. It also precedes the receiver lookup, so a missing
    // event is reported ahead of an invalid clip.
    if (!record)
        RaiseNullReferenceException("(null)");
    Receiver(self, "AddEvent").AddEvent(*record);
}

// The box is too large for a plain return value here, so it is written through the caller's
// pointer; an invalid clip raises before that write.
VANTU_BINDING void AnimationClip_CUSTOM_INTERNAL_get_localBounds(MonoObject* self, AABB* bounds)
{
    *bounds = Receiver(self, "INTERNAL_get_localBounds").m_Bounds;
}

VANTU_BINDING void AnimationClip_CUSTOM_INTERNAL_set_localBounds(MonoObject* self, const AABB* bounds)
{
    // Replaces the whole box without recomputing anything from the curves. Unlike the Animation
    // component's setter, this one stores the value, and the getter above reads the same field.
    Receiver(self, "INTERNAL_set_localBounds").m_Bounds = *bounds;
}
} // namespace

// ANIMATION_CLIP_CALL(AddEvent, f) gives the identifier VantuEngine_AnimationClip_AddEvent and the
// string "VantuEngine.AnimationClip::AddEvent".
#define ANIMATION_CLIP_CALL(name, function)                                                                  \
    VANTU_INTERNAL_CALL(VantuEngine_AnimationClip_##name, "VantuEngine.AnimationClip::" #name, function)
// The first argument must repeat the managed method's name exactly, since the lookup string is
// made from it.
ANIMATION_CLIP_CALL(Internal_CreateAnimationClip, AnimationClip_CUSTOM_Internal_CreateAnimationClip)
ANIMATION_CLIP_CALL(get_length, AnimationClip_Get_Custom_PropLength)
ANIMATION_CLIP_CALL(get_startTime, AnimationClip_Get_Custom_PropStartTime)
ANIMATION_CLIP_CALL(get_stopTime, AnimationClip_Get_Custom_PropStopTime)
ANIMATION_CLIP_CALL(get_frameRate, AnimationClip_Get_Custom_PropFrameRate)
ANIMATION_CLIP_CALL(set_frameRate, AnimationClip_Set_Custom_PropFrameRate)
ANIMATION_CLIP_CALL(SetCurve, AnimationClip_CUSTOM_SetCurve)
ANIMATION_CLIP_CALL(INTERNAL_CALL_EnsureQuaternionContinuity,
                    AnimationClip_CUSTOM_INTERNAL_CALL_EnsureQuaternionContinuity)
ANIMATION_CLIP_CALL(INTERNAL_CALL_ClearCurves, AnimationClip_CUSTOM_INTERNAL_CALL_ClearCurves)
ANIMATION_CLIP_CALL(get_wrapMode, AnimationClip_Get_Custom_PropWrapMode)
ANIMATION_CLIP_CALL(set_wrapMode, AnimationClip_Set_Custom_PropWrapMode)
ANIMATION_CLIP_CALL(AddEvent, AnimationClip_CUSTOM_AddEvent)
ANIMATION_CLIP_CALL(INTERNAL_get_localBounds, AnimationClip_CUSTOM_INTERNAL_get_localBounds)
ANIMATION_CLIP_CALL(INTERNAL_set_localBounds, AnimationClip_CUSTOM_INTERNAL_set_localBounds)
