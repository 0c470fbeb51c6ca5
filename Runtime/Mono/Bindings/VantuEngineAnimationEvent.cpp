// Internal calls of VantuEngine.AnimationEvent: a handle on an event record. The record of an
// object the engine hands to an event method belongs to the clip, and its pointer is cleared
// when that call returns.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/HandleReleaseQueue.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"

namespace
{
VANTU_BINDING void AnimationEvent_CUSTOM_Destroy(MonoObject* self)
{
    delete static_cast<AnimationEvent*>(TakeHandleRecord(self));
}

VANTU_BINDING int32_t AnimationEvent_Get_Custom_PropIntParameter(MonoObject* self)
{
    return static_cast<AnimationEvent*>(GetHandleRecordOrRaise(self, "Animation Event is out of scope"))
        ->intParameter;
}
} // namespace

VANTU_INTERNAL_CALL(VantuEngine_AnimationEvent_Destroy, "VantuEngine.AnimationEvent::Destroy",
                    AnimationEvent_CUSTOM_Destroy)
VANTU_INTERNAL_CALL(VantuEngine_AnimationEvent_get_intParameter,
                    "VantuEngine.AnimationEvent::get_intParameter",
                    AnimationEvent_Get_Custom_PropIntParameter)
