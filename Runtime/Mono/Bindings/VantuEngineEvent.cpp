// Internal calls of VantuEngine.Event: the native input event record behind a managed Event,
// its fields, the event queue and the GUI's current event.
#include <cstring>

#include "Runtime/Core/Input/InputEvent.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
// The record pointer is the first field after the managed object's header, so it is written at
// that offset as raw bytes. A pointer already held there is overwritten, not deleted.
void SetRecord(MonoObject* handle, void* record)
{
    std::memcpy(reinterpret_cast<char*>(handle) + sizeof(MonoObject), &record, sizeof(record));
}

// The accessors below reach their fields through here. An Event whose record is gone raises
// instead of giving a null reference, so they use the result unchecked.
InputEvent& Record(MonoObject* self)
{
    return *static_cast<InputEvent*>(GetHandleRecordOrRaise(self, "GetRef"));
}

void Event_Init(MonoObject* self)
{
    // The handle owns this heap record until Event_Cleanup deletes it.
    SetRecord(self, new InputEvent());
}

void Event_Cleanup(MonoObject* self)
{
    // The field is cleared as well: a second call (the finalizer after an explicit one) would
    // free the record twice.
    if (InputEvent* record = static_cast<InputEvent*>(GetHandleRecord(self)))
    {
        delete record;
        SetRecord(self, nullptr);
    }
}

VANTU_BINDING void Event_InitCopy(MonoObject* self, MonoObject* other)
{
    // The source is resolved before anything is allocated: if other has no record, the raise
    // leaves self as it was and no new record is left behind.
    const InputEvent& source = Record(other);
    SetRecord(self, new InputEvent(source));
}

void Event_InitPtr(MonoObject* self, void* pointer)
{
    // The pointer is stored as it is. The managed Event and the caller then work on one record, so
    // a change through either is seen by both; InitCopy is the call that separates them.
    SetRecord(self, pointer);
}

VANTU_BINDING int32_t Event_get_rawType(MonoObject* self)
{
    return Record(self).type;
}
// Goes through the GUI state's filter, so the answer can differ from get_rawType, which reads the
// stored field. set_type writes that stored field.
VANTU_BINDING int32_t Event_get_type(MonoObject* self)
{
    return GetGUIState().GetFilteredEventType(Record(self));
}
VANTU_BINDING void Event_set_type(MonoObject* self, int32_t type)
{
    Record(self).type = type;
}

// Like get_type, but the GUI state also weighs the control ID, so two controls can see different
// types for one record.
VANTU_BINDING int32_t Event_GetTypeForControl(MonoObject* self, int32_t controlID)
{
    return GetGUIState().GetEventTypeForControl(Record(self), controlID);
}

VANTU_BINDING void Event_INTERNAL_CALL_Internal_SetMousePosition(MonoObject* self, const Vector2f* value)
{
    InputEvent& event = Record(self);
    event.mousePositionX = value->x;
    event.mousePositionY = value->y;
}

VANTU_BINDING void Event_Internal_GetMousePosition(MonoObject* self, Vector2f* out)
{
    const InputEvent& event = Record(self);
    *out = Vector2f(event.mousePositionX, event.mousePositionY);
}

VANTU_BINDING void Event_INTERNAL_CALL_Internal_SetMouseDelta(MonoObject* self, const Vector2f* value)
{
    InputEvent& event = Record(self);
    event.deltaX = value->x;
    event.deltaY = value->y;
}

VANTU_BINDING void Event_Internal_GetMouseDelta(MonoObject* self, Vector2f* out)
{
    const InputEvent& event = Record(self);
    *out = Vector2f(event.deltaX, event.deltaY);
}

VANTU_BINDING int32_t Event_get_button(MonoObject* self)
{
    return Record(self).button;
}
VANTU_BINDING void Event_set_button(MonoObject* self, int32_t v)
{
    Record(self).button = v;
}
VANTU_BINDING int32_t Event_get_modifiers(MonoObject* self)
{
    return Record(self).modifiers;
}
VANTU_BINDING void Event_set_modifiers(MonoObject* self, int32_t v)
{
    Record(self).modifiers = v;
}
VANTU_BINDING float Event_get_pressure(MonoObject* self)
{
    return Record(self).pressure;
}
VANTU_BINDING void Event_set_pressure(MonoObject* self, float v)
{
    Record(self).pressure = v;
}
VANTU_BINDING int32_t Event_get_clickCount(MonoObject* self)
{
    return Record(self).clickCount;
}
VANTU_BINDING void Event_set_clickCount(MonoObject* self, int32_t v)
{
    Record(self).clickCount = v;
}
// One 16-bit UTF-16 unit, as in a managed char; a code point above 0xFFFF does not fit in a single
// event.
VANTU_BINDING uint16_t Event_get_character(MonoObject* self)
{
    return Record(self).character;
}
VANTU_BINDING void Event_set_character(MonoObject* self, uint16_t v)
{
    Record(self).character = v;
}

VANTU_BINDING MonoString* Event_get_commandName(MonoObject* self)
{
    const char* name = Record(self).GetCommandName();
    // A record without a command name gives an empty string, so scripts cannot tell an unset name
    // from an empty one.
    return NewScriptingString(name ? name : "");
}

VANTU_BINDING void Event_set_commandName(MonoObject* self, MonoString* value)
{
    InputEvent& event = Record(self);
    // A null string is passed on as a null name and never reaches the UTF-8 conversion.
    if (!value)
    {
        event.SetCommandName(nullptr);
        return;
    }
    // Held in a local so that the bytes behind c_str() stay valid during SetCommandName; they are
    // gone once this function returns.
    const std::string text = ScriptingStringToUTF8(value);
    event.SetCommandName(text.c_str());
}

VANTU_BINDING int32_t Event_get_keyCode(MonoObject* self)
{
    return Record(self).keyCode;
}
VANTU_BINDING void Event_set_keyCode(MonoObject* self, int32_t v)
{
    // Keeps the low 16 bits: 0x10041 is stored as 0x0041, and -1 as 0xFFFF.
    Record(self).keyCode = uint16_t(uint32_t(v) & 0xFFFF);
}

// The record becomes the GUI's current event; nothing is copied.
void Event_Internal_SetNativeEvent(void* pointer)
{
    // Null is ignored, so the previous current event stays in place. The GUI clip calls
    // dereference that pointer without a check.
    if (pointer)
        GetGUIState().currentEvent = static_cast<InputEvent*>(pointer);
}

VANTU_BINDING void Event_Use(MonoObject* self)
{
    // Only the type changes; position, button, key and the other fields can still be read after
    // the event is used.
    Record(self).type = kInputEventUsed;
}

VANTU_BINDING MonoBoolean Event_PopEvent(MonoObject* event)
{
    // Resolved before the queue is touched, so an Event without a record raises and no queued
    // event is lost. Pop then fills this same record in place, and a missing queue answers false,
    // like a failed Pop.
    InputEvent& record = Record(event);
    InputEventQueue* queue = GetInputEventQueue();
    return ToBindingBool(queue && queue->Pop(record));
}
} // namespace

// Builds the symbol, the managed name and the function name from one word: EVENT_CALL(Use) binds
// "VantuEngine.Event::Use" to Event_Use. Renaming a function above therefore means changing the
// managed method as well.
#define EVENT_CALL(method)                                                                                   \
    VANTU_INTERNAL_CALL(VantuEngine_Event_##method, "VantuEngine.Event::" #method, Event_##method)
EVENT_CALL(Init)
EVENT_CALL(Cleanup)
EVENT_CALL(InitCopy)
EVENT_CALL(InitPtr)
EVENT_CALL(get_rawType)
EVENT_CALL(get_type)
EVENT_CALL(set_type)
EVENT_CALL(GetTypeForControl)
EVENT_CALL(INTERNAL_CALL_Internal_SetMousePosition)
EVENT_CALL(Internal_GetMousePosition)
EVENT_CALL(INTERNAL_CALL_Internal_SetMouseDelta)
EVENT_CALL(Internal_GetMouseDelta)
EVENT_CALL(get_button)
EVENT_CALL(set_button)
EVENT_CALL(get_modifiers)
EVENT_CALL(set_modifiers)
EVENT_CALL(get_pressure)
EVENT_CALL(set_pressure)
EVENT_CALL(get_clickCount)
EVENT_CALL(set_clickCount)
EVENT_CALL(get_character)
EVENT_CALL(set_character)
EVENT_CALL(get_commandName)
EVENT_CALL(set_commandName)
EVENT_CALL(get_keyCode)
EVENT_CALL(set_keyCode)
EVENT_CALL(Internal_SetNativeEvent)
EVENT_CALL(Use)
EVENT_CALL(PopEvent)
