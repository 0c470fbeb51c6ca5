// Internal calls of VantuEngine.TouchScreenKeyboard and VantuEngine.iPhoneKeyboard: a keyboard
// object keeps a record of how it opened the platform's one on-screen keyboard; the state
// queries read that keyboard while the object has its record, and answer "" or false after.
#include <string>

#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/HandleReleaseQueue.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/Bindings/OnScreenKeyboardInterface.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
struct KeyboardRecord
{
    OnScreenKeyboardOptions options;
    std::string placeholder;
};

// The managed argument record, five 32-bit words.
struct KeyboardConstructorArguments
{
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
};

void DeleteKeyboardRecord(void* record)
{
    delete static_cast<KeyboardRecord*>(record);
}

// Destroying the record leaves the shown keyboard as it is.
void Keyboard_CUSTOM_Destroy(MonoObject* self)
{
    ReleaseHandleRecordOnMainThread(DeleteKeyboardRecord, TakeHandleRecord(self));
}

void TouchScreenKeyboard_CUSTOM_TouchScreenKeyboard_InternalConstructorHelper(
    MonoObject* self, const KeyboardConstructorArguments& arguments, MonoString* text,
    MonoString* placeholder)
{
    ProcessDeferredHandleReleases();
    KeyboardRecord* record = new KeyboardRecord();
    record->options.keyboardType = int32_t(arguments.keyboardType);
    record->options.autocorrection = arguments.autocorrection != 0;
    record->options.multiline = arguments.multiline != 0;
    record->options.secure = arguments.secure != 0;
    record->options.alert = arguments.alert != 0;
    record->placeholder = ScriptingStringToUTF8(placeholder);
    SetHandleRecord(self, record);
    GetOnScreenKeyboardInterface().Show(ScriptingStringToUTF8(text), record->placeholder, record->options);
}

KeyboardRecord* Record(MonoObject* self)
{
    return static_cast<KeyboardRecord*>(GetHandleRecord(self));
}

MonoString* TouchScreenKeyboard_Get_Custom_PropText(MonoObject* self)
{
    return NewScriptingString(Record(self) ? GetOnScreenKeyboardInterface().GetText() : std::string());
}

void TouchScreenKeyboard_Set_Custom_PropText(MonoObject* self, MonoString* text)
{
    if (Record(self))
        GetOnScreenKeyboardInterface().SetText(ScriptingStringToUTF8(text));
}

void TouchScreenKeyboard_Set_Custom_PropHideInput(MonoBoolean hidden)
{
    GetOnScreenKeyboardInterface().SetInputHidden(BindingBool(hidden));
}

MonoBoolean TouchScreenKeyboard_Get_Custom_PropActive(MonoObject* self)
{
    return ToBindingBool(Record(self) && GetOnScreenKeyboardInterface().IsActive());
}

// Shown again as the record opened it, without the text it had.
void TouchScreenKeyboard_Set_Custom_PropActive(MonoObject* self, MonoBoolean active)
{
    KeyboardRecord* record = Record(self);
    if (!record)
        return;
    if (BindingBool(active))
        GetOnScreenKeyboardInterface().Show("", record->placeholder, record->options);
    else
        GetOnScreenKeyboardInterface().Hide();
}

MonoBoolean TouchScreenKeyboard_Get_Custom_PropDone(MonoObject* self)
{
    return ToBindingBool(Record(self) && GetOnScreenKeyboardInterface().IsDone());
}

MonoBoolean TouchScreenKeyboard_Get_Custom_PropWasCanceled(MonoObject* self)
{
    return ToBindingBool(Record(self) && GetOnScreenKeyboardInterface().WasCanceled());
}
} // namespace

#define KEYBOARD_CALL(name, function)                                                                        \
    VANTU_INTERNAL_CALL(VantuEngine_TouchScreenKeyboard_##name, "VantuEngine.TouchScreenKeyboard::" #name,   \
                        function)
KEYBOARD_CALL(Destroy, Keyboard_CUSTOM_Destroy)
KEYBOARD_CALL(TouchScreenKeyboard_InternalConstructorHelper,
              TouchScreenKeyboard_CUSTOM_TouchScreenKeyboard_InternalConstructorHelper)
KEYBOARD_CALL(get_text, TouchScreenKeyboard_Get_Custom_PropText)
KEYBOARD_CALL(set_text, TouchScreenKeyboard_Set_Custom_PropText)
KEYBOARD_CALL(set_hideInput, TouchScreenKeyboard_Set_Custom_PropHideInput)
KEYBOARD_CALL(get_active, TouchScreenKeyboard_Get_Custom_PropActive)
KEYBOARD_CALL(set_active, TouchScreenKeyboard_Set_Custom_PropActive)
KEYBOARD_CALL(get_done, TouchScreenKeyboard_Get_Custom_PropDone)
KEYBOARD_CALL(get_wasCanceled, TouchScreenKeyboard_Get_Custom_PropWasCanceled)
VANTU_INTERNAL_CALL(VantuEngine_iPhoneKeyboard_Destroy, "VantuEngine.iPhoneKeyboard::Destroy",
                    Keyboard_CUSTOM_Destroy)
