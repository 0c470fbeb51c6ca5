// Internal calls of VantuEngine.AnimationEvent: a handle on an event record. The record of an
// object the engine hands to an event method belongs to the clip, and its pointer is cleared
// when that call returns.
#include <cstring>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/HandleReleaseQueue.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"

namespace
{
// The managed event's second field, right after its record pointer: whether it owns the record.
bool OwnsRecord(MonoObject* self)
{
    int32_t owns = 0;
    std::memcpy(&owns, reinterpret_cast<const char*>(self) + sizeof(MonoObject) + sizeof(void*),
                sizeof(owns));
    return owns != 0;
}

// Only a record the object owns is freed: the event handed to an event method links to the
// firing's own record, which the engine still uses when the method returns.
VANTU_BINDING void AnimationEvent_CUSTOM_Destroy(MonoObject* self)
{
    if (self && OwnsRecord(self))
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
