// Internal calls of VantuEngine.AnimationCurve: a handle on a native float curve that the
// managed object owns from its constructor to its finalizer. Every call but Init and Cleanup
// needs the curve ("GetRef"); the index checks raise IndexOutOfRangeException named after the
// method, a negative index before the curve is looked at.
#include <algorithm>
#include <cstring>

#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/HandleReleaseQueue.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Player/Assets/AnimationCurve.h"

// Lets scripts build, edit and sample a native curve through the record kept in the managed
// object's handle. Init creates the curve and stores it there, later calls fetch it through Curve,
// or through CurveAtIndex when they take a key index, and Cleanup takes it out and frees it. No
// pointer is cached here, so a call works on whatever the handle holds at that moment. Keys cross
// between managed and native code as raw Keyframe memory, singly or as arrays, so both sides must
// agree on the struct's layout; the assertion pins its size, but not the order of its fields.
static_assert(sizeof(Keyframe) == 16, "the managed Keyframe is four floats");

namespace
{
AnimationCurve& Curve(MonoObject* self)
{
    return *static_cast<AnimationCurve*>(GetHandleRecordOrRaise(self, "GetRef"));
}

// Resolves the curve for calls that address an existing key. Valid indices run from 0 to the key
// count minus one: with 3 keys, 2 passes and 3 raises, and an empty curve refuses every index.
// Callers can use the index on the returned curve without testing it again.
VANTU_BINDING AnimationCurve& CurveAtIndex(MonoObject* self, int32_t index, const char* method)
{
    if (index < 0)
        RaiseIndexOutOfRangeException("%s", method);
    AnimationCurve& curve = Curve(self);
    if (index >= curve.GetKeyCount())
        RaiseIndexOutOfRangeException("%s", method);
    return curve;
}

// Replaces the key set and leaves it in ascending time, whatever order the script used: times 2,
// 0, 1 end up as 0, 1, 2. Keys with equal times all stay in the sorted array, but std::sort does
// not promise their relative order.
void AssignKeys(AnimationCurve& curve, MonoArray* keys)
{
    const uint32_t count = GetScriptingArrayLength(keys);
    // An empty array has no element 0 whose address could be taken, so the range becomes null to
    // null, which is a valid empty range.
    const Keyframe* first =
        count ? static_cast<const Keyframe*>(GetScriptingArrayElementAddress(keys, 0, sizeof(Keyframe)))
              : nullptr;
    curve.Assign(first, first + count);
    // The sort runs on a separate array and its result goes back through Assign, so the script's
    // own array keeps its order.
    dynamic_array<Keyframe> sorted = curve.GetKeys();
    std::sort(sorted.begin(), sorted.end(),
              [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    curve.Assign(sorted.begin(), sorted.end());
}

VANTU_BINDING void AnimationCurve_CUSTOM_Init(MonoObject* self, MonoArray* keys)
{
    AnimationCurve* curve = new AnimationCurve();
    // The handle gets the curve before any key is read, so from here on Cleanup can find it and
    // free it.
    SetHandleRecord(self, curve);
    // Null is accepted and leaves the curve as its constructor made it.
    if (keys)
        AssignKeys(*curve, keys);
}

VANTU_BINDING void AnimationCurve_CUSTOM_Cleanup(MonoObject* self)
{
    // Taking the record, not just reading it, passes ownership to this delete; a null result does
    // no harm, as delete ignores it.
    delete static_cast<AnimationCurve*>(TakeHandleRecord(self));
}

VANTU_BINDING float AnimationCurve_CUSTOM_Evaluate(MonoObject* self, float time)
{
    return Curve(self).Evaluate(time);
}

VANTU_BINDING int32_t AnimationCurve_CUSTOM_AddKey(MonoObject* self, float time, float value)
{
    return Curve(self).AddKeySmoothed(time, value);
}

// Takes a complete Keyframe from the script, where AddKey passes only a time and a value and goes
// through AddKeySmoothed.
VANTU_BINDING int32_t AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal(MonoObject* self,
                                                                          const Keyframe* key)
{
    return Curve(self).AddKey(*key);
}

VANTU_BINDING int32_t AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey(MonoObject* self, int32_t index,
                                                                  const Keyframe* key)
{
    return CurveAtIndex(self, index, "MoveKey").MoveKey(index, *key);
}

VANTU_BINDING void AnimationCurve_CUSTOM_RemoveKey(MonoObject* self, int32_t index)
{
    // The two arguments are the begin and end of a range holding one key: index 2 gives 2 to 3.
    // The check has put the index below the key count, so adding one cannot overflow.
    CurveAtIndex(self, index, "RemoveKey").RemoveKeys(index, index + 1);
}

VANTU_BINDING int32_t AnimationCurve_Get_Custom_PropLength(MonoObject* self)
{
    return Curve(self).GetKeyCount();
}

VANTU_BINDING void AnimationCurve_CUSTOM_SetKeys(MonoObject* self, MonoArray* keys)
{
    AssignKeys(Curve(self), keys);
}

VANTU_BINDING Keyframe AnimationCurve_CUSTOM_GetKey_Internal(MonoObject* self, int32_t index)
{
    return CurveAtIndex(self, index, "GetKey").GetKey(index);
}

// Gives the script a fresh managed array, so edits to it reach the curve only when it is passed
// back through SetKeys.
VANTU_BINDING MonoArray* AnimationCurve_CUSTOM_GetKeys(MonoObject* self)
{
    const AnimationCurve& curve = Curve(self);
    const uint32_t count = uint32_t(curve.GetKeyCount());
    MonoArray* array =
        mono_array_new(mono_domain_get(), GetMonoManager()->GetCommonClasses().keyframe, count);
    // The keys are copied as one block, 48 bytes for 3 keys, which relies on the 16-byte Keyframe.
    // With no keys the array has no element 0 to address, and the script gets an empty array, not
    // null.
    if (count)
        std::memcpy(GetScriptingArrayElementAddress(array, 0, sizeof(Keyframe)), curve.GetKeys().data(),
                    sizeof(Keyframe) * count);
    return array;
}

VANTU_BINDING void AnimationCurve_CUSTOM_SmoothTangents(MonoObject* self, int32_t index, float weight)
{
    CurveAtIndex(self, index, "SmoothTangents").SmoothTangents(index, weight);
}

VANTU_BINDING int32_t AnimationCurve_Get_Custom_PropPreWrapMode(MonoObject* self)
{
    return Curve(self).GetPreWrapMode();
}

// The mode goes to the curve as the script's plain number; no range test happens on this side.
VANTU_BINDING void AnimationCurve_Set_Custom_PropPreWrapMode(MonoObject* self, int32_t mode)
{
    Curve(self).SetPreWrapMode(mode);
}

VANTU_BINDING int32_t AnimationCurve_Get_Custom_PropPostWrapMode(MonoObject* self)
{
    return Curve(self).GetPostWrapMode();
}

VANTU_BINDING void AnimationCurve_Set_Custom_PropPostWrapMode(MonoObject* self, int32_t mode)
{
    Curve(self).SetPostWrapMode(mode);
}
} // namespace

// Builds both the registration symbol and the managed name from one token: Evaluate gives
// VantuEngine_AnimationCurve_Evaluate and "VantuEngine.AnimationCurve::Evaluate". The token must
// therefore match the managed method's name exactly, with get_ or set_ in front for a property.
#define ANIMATION_CURVE_CALL(name, function)                                                                 \
    VANTU_INTERNAL_CALL(VantuEngine_AnimationCurve_##name, "VantuEngine.AnimationCurve::" #name, function)
ANIMATION_CURVE_CALL(Cleanup, AnimationCurve_CUSTOM_Cleanup)
ANIMATION_CURVE_CALL(Evaluate, AnimationCurve_CUSTOM_Evaluate)
ANIMATION_CURVE_CALL(AddKey, AnimationCurve_CUSTOM_AddKey)
ANIMATION_CURVE_CALL(INTERNAL_CALL_AddKey_Internal, AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal)
ANIMATION_CURVE_CALL(INTERNAL_CALL_MoveKey, AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey)
ANIMATION_CURVE_CALL(RemoveKey, AnimationCurve_CUSTOM_RemoveKey)
ANIMATION_CURVE_CALL(get_length, AnimationCurve_Get_Custom_PropLength)
ANIMATION_CURVE_CALL(SetKeys, AnimationCurve_CUSTOM_SetKeys)
ANIMATION_CURVE_CALL(GetKey_Internal, AnimationCurve_CUSTOM_GetKey_Internal)
ANIMATION_CURVE_CALL(GetKeys, AnimationCurve_CUSTOM_GetKeys)
ANIMATION_CURVE_CALL(SmoothTangents, AnimationCurve_CUSTOM_SmoothTangents)
ANIMATION_CURVE_CALL(get_preWrapMode, AnimationCurve_Get_Custom_PropPreWrapMode)
ANIMATION_CURVE_CALL(set_preWrapMode, AnimationCurve_Set_Custom_PropPreWrapMode)
ANIMATION_CURVE_CALL(get_postWrapMode, AnimationCurve_Get_Custom_PropPostWrapMode)
ANIMATION_CURVE_CALL(set_postWrapMode, AnimationCurve_Set_Custom_PropPostWrapMode)
ANIMATION_CURVE_CALL(Init, AnimationCurve_CUSTOM_Init)
