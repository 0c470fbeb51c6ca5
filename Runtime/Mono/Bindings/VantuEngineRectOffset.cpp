// Internal calls of VantuEngine.RectOffset: the managed object's first field holds its native
// offset record (left, right, top, bottom), the record script-field serialization reads and
// writes. An owned record is made by Init and freed by Cleanup; a style's record is borrowed.
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Bindings/HandleReleaseQueue.h"
#include "Runtime/Mono/Bindings/InternalCallRegistry.h"
#include "Runtime/Mono/Serialization/GUIStyle.h"
#include "Runtime/Shaders/Textures/Rectf.h"

namespace
{
RectOffset& Record(MonoObject* self)
{
    return *static_cast<RectOffset*>(GetHandleRecordOrRaise(self, "GetRef"));
}

void RectOffset_CUSTOM_Init(MonoObject* self)
{
    SetHandleRecord(self, new RectOffset());
}

// Called by the finalizer of an owned offset only.
void RectOffset_CUSTOM_Cleanup(MonoObject* self)
{
    delete static_cast<RectOffset*>(TakeHandleRecord(self));
}

#define RECT_OFFSET_SIDE(side)                                                                               \
    VANTU_BINDING int32_t RectOffset_Get_Custom_Prop_##side(MonoObject* self)                                \
    {                                                                                                        \
        return Record(self).side;                                                                            \
    }                                                                                                        \
    VANTU_BINDING void RectOffset_Set_Custom_Prop_##side(MonoObject* self, int32_t value)                    \
    {                                                                                                        \
        Record(self).side = value;                                                                           \
    }
RECT_OFFSET_SIDE(left)
RECT_OFFSET_SIDE(right)
RECT_OFFSET_SIDE(top)
RECT_OFFSET_SIDE(bottom)
#undef RECT_OFFSET_SIDE

VANTU_BINDING int32_t RectOffset_Get_Custom_PropHorizontal(MonoObject* self)
{
    const RectOffset& offset = Record(self);
    return offset.left + offset.right;
}

VANTU_BINDING int32_t RectOffset_Get_Custom_PropVertical(MonoObject* self)
{
    const RectOffset& offset = Record(self);
    return offset.top + offset.bottom;
}

VANTU_BINDING Rectf RectOffset_CUSTOM_INTERNAL_CALL_Add(MonoObject* self, const Rectf* rect)
{
    const RectOffset& o = Record(self);
    return Rectf(rect->x - float(o.left), rect->y - float(o.top), rect->width + float(o.left + o.right),
                 rect->height + float(o.top + o.bottom));
}

VANTU_BINDING Rectf RectOffset_CUSTOM_INTERNAL_CALL_Remove(MonoObject* self, const Rectf* rect)
{
    const RectOffset& o = Record(self);
    return Rectf(rect->x + float(o.left), rect->y + float(o.top), rect->width - float(o.left + o.right),
                 rect->height - float(o.top + o.bottom));
}
} // namespace

#define RECT_OFFSET_CALL(name, function)                                                                     \
    VANTU_INTERNAL_CALL(VantuEngine_RectOffset_##name, "VantuEngine.RectOffset::" #name, function)
RECT_OFFSET_CALL(Init, RectOffset_CUSTOM_Init)
RECT_OFFSET_CALL(Cleanup, RectOffset_CUSTOM_Cleanup)
RECT_OFFSET_CALL(get_left, RectOffset_Get_Custom_Prop_left)
RECT_OFFSET_CALL(set_left, RectOffset_Set_Custom_Prop_left)
RECT_OFFSET_CALL(get_right, RectOffset_Get_Custom_Prop_right)
RECT_OFFSET_CALL(set_right, RectOffset_Set_Custom_Prop_right)
RECT_OFFSET_CALL(get_top, RectOffset_Get_Custom_Prop_top)
RECT_OFFSET_CALL(set_top, RectOffset_Set_Custom_Prop_top)
RECT_OFFSET_CALL(get_bottom, RectOffset_Get_Custom_Prop_bottom)
RECT_OFFSET_CALL(set_bottom, RectOffset_Set_Custom_Prop_bottom)
RECT_OFFSET_CALL(get_horizontal, RectOffset_Get_Custom_PropHorizontal)
RECT_OFFSET_CALL(get_vertical, RectOffset_Get_Custom_PropVertical)
RECT_OFFSET_CALL(INTERNAL_CALL_Add, RectOffset_CUSTOM_INTERNAL_CALL_Add)
RECT_OFFSET_CALL(INTERNAL_CALL_Remove, RectOffset_CUSTOM_INTERNAL_CALL_Remove)
