// Internal calls of VantuEngine.TouchScreenKeyboard and VantuEngine.iPhoneKeyboard: each script
// keyboard owns the platform's keyboard object it opened, and every call goes through that
// object while the script keyboard has it; after "Destroy" the queries answer "" or false.
#include <string>

#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/HandleReleaseQueue.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/Bindings/OnScreenKeyboardInterface.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
// The managed argument record, five 32-bit words.
struct KeyboardConstructorArguments
{
    // Passed on as a number, unlike the four words after it, which are flags where any non-zero
    // value means true. Order and width must match the managed record of 20 bytes.
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
};

// Takes a void pointer so that it can be handed to the release helper as a plain function. The
// cast restores the type, without which the right destructor would not run; null is accepted.
void DeleteKeyboardObject(void* keyboard)
{
    delete static_cast<ScriptKeyboardObject*>(keyboard);
}

// Destroying the object leaves the shown keyboard as it is.
void Keyboard_CUSTOM_Destroy(MonoObject* self)
{
    // The record is taken from the script object at once, so later queries find none, while the
    // deletion itself is left to the main thread. Destroy can therefore be called from elsewhere.
    ReleaseHandleRecordOnMainThread(DeleteKeyboardObject, TakeHandleRecord(self));
}

void TouchScreenKeyboard_CUSTOM_TouchScreenKeyboard_InternalConstructorHelper(
    MonoObject* self, const KeyboardConstructorArguments& arguments, MonoString* text,
    MonoString* placeholder)
{
    // Deletions still waiting from earlier Destroy calls are carried out first, so old keyboard
    // objects are gone before a new one is opened.
    ProcessDeferredHandleReleases();
    OnScreenKeyboardOptions options;
    // The type is not checked against a list here; the platform's keyboard receives whatever
    // number the script gave.
    options.keyboardType = int32_t(arguments.keyboardType);
    options.autocorrection = arguments.autocorrection != 0;
    options.multiline = arguments.multiline != 0;
    options.secure = arguments.secure != 0;
    options.alert = arguments.alert != 0;
    // A constructor called again on the same object gives back the object it made before.
    DeleteKeyboardObject(TakeHandleRecord(self));
    // The previous object has been deleted by now, so the script object never owns two. The opened
    // one belongs to it until Destroy or another constructor call takes it.
    SetHandleRecord(self, GetOnScreenKeyboardInterface().Open(ScriptingStringToUTF8(text),
                                                              ScriptingStringToUTF8(placeholder), options));
}

// Returns null when there is no record, in contrast to lookups that raise; each caller tests for
// it.
ScriptKeyboardObject* Keyboard(MonoObject* self)
{
    return static_cast<ScriptKeyboardObject*>(GetHandleRecord(self));
}

MonoString* TouchScreenKeyboard_Get_Custom_PropText(MonoObject* self)
{
    ScriptKeyboardObject* keyboard = Keyboard(self);
    // A script gets an empty string here, not a null one, when its keyboard is gone.
    return NewScriptingString(keyboard ? keyboard->GetText() : std::string());
}

void TouchScreenKeyboard_Set_Custom_PropText(MonoObject* self, MonoString* text)
{
    // Without a keyboard object the new text is dropped silently.
    if (ScriptKeyboardObject* keyboard = Keyboard(self))
        keyboard->SetText(ScriptingStringToUTF8(text));
}

// Has no receiver: the setting goes to the keyboard interface as a whole and works with no
// keyboard open.
void TouchScreenKeyboard_Set_Custom_PropHideInput(MonoBoolean hidden)
{
    GetOnScreenKeyboardInterface().SetInputHidden(BindingBool(hidden));
}

MonoBoolean TouchScreenKeyboard_Get_Custom_PropActive(MonoObject* self)
{
    ScriptKeyboardObject* keyboard = Keyboard(self);
    return ToBindingBool(keyboard && keyboard->IsActive());
}

void TouchScreenKeyboard_Set_Custom_PropActive(MonoObject* self, MonoBoolean active)
{
    if (ScriptKeyboardObject* keyboard = Keyboard(self))
        keyboard->SetActive(BindingBool(active));
}

MonoBoolean TouchScreenKeyboard_Get_Custom_PropDone(MonoObject* self)
{
    ScriptKeyboardObject* keyboard = Keyboard(self);
    // After Destroy this stays false, as does the cancelled query, so a script waiting for either
    // must stop waiting once it has destroyed its keyboard.
    return ToBindingBool(keyboard && keyboard->IsDone());
}

MonoBoolean TouchScreenKeyboard_Get_Custom_PropWasCanceled(MonoObject* self)
{
    ScriptKeyboardObject* keyboard = Keyboard(self);
    return ToBindingBool(keyboard && keyboard->WasCanceled());
}
} // namespace

#define KEYBOARD_CALL(name, function)                                                                        \
    VANTU_INTERNAL_CALL(VantuEngine_TouchScreenKeyboard_##name, "VantuEngine.TouchScreenKeyboard::" #name,   \
                        function)
// The same function is registered again below for iPhoneKeyboard, so both script classes must keep
// their handle in the way TakeHandleRecord expects.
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
