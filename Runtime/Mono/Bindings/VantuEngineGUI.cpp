// Internal calls of VantuEngine.GUI, GUILayoutUtility, GUIUtility, GUIClip and GUISettings: the
// immediate-mode GUI state, its native controls and windows, and the clip stack, converting
// managed content and strings on the way.
#include <cstring>

#include "Runtime/Core/Files/CopyBuffer.h"
#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/IMGUI/GUIClipStack.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/Bindings/GUIContentConversion.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Fetched again on each use instead of being kept, so the calls below work on whichever state is
// current at that moment.
GUIState& State()
{
    return GetGUIState();
}

// Needs a current event: the pointer is dereferenced unchecked. Event's Internal_SetNativeEvent is
// one place that sets it, and it refuses null.
InputEvent& CurrentEvent()
{
    return *State().currentEvent;
}

// Pinning keeps the object alive and at a fixed address while native code holds the handle. Zero
// stands for no object. Nothing here frees the handle; it passes to whoever receives it.
uint32_t Pin(MonoObject* object)
{
    return object ? ScriptingGCHandleNewPinned(object) : 0;
}

// GUI ---------------------------------------------------------------------------------------

void GUI_INTERNAL_get_color(ColorRGBAf* out)
{
    *out = State().color;
}
// The colour is copied into the GUI state and stays in force for later controls until it is set
// again.
void GUI_INTERNAL_set_color(const ColorRGBAf* value)
{
    State().color = *value;
}
void GUI_INTERNAL_get_backgroundColor(ColorRGBAf* out)
{
    *out = State().backgroundColor;
}
void GUI_INTERNAL_set_backgroundColor(const ColorRGBAf* value)
{
    State().backgroundColor = *value;
}
void GUI_INTERNAL_get_contentColor(ColorRGBAf* out)
{
    *out = State().contentColor;
}
void GUI_INTERNAL_set_contentColor(const ColorRGBAf* value)
{
    State().contentColor = *value;
}
MonoBoolean GUI_get_changed()
{
    return ToBindingBool(State().changed != 0);
}
void GUI_set_changed(MonoBoolean value)
{
    // The flag is kept as an integer, so the managed boolean is reduced to exactly 0 or 1; the
    // getter treats any nonzero value as true.
    State().changed = BindingBool(value) ? 1 : 0;
}
MonoBoolean GUI_get_enabled()
{
    return ToBindingBool(State().enabled != 0);
}
void GUI_set_enabled(MonoBoolean value)
{
    State().enabled = BindingBool(value) ? 1 : 0;
}
MonoString* GUI_Internal_GetTooltip()
{
    // No tooltip comes back as a null string, not an empty one; the mouse tooltip below does the
    // same.
    const UTF16String* tooltip = State().GetTooltip();
    return tooltip ? reinterpret_cast<MonoString*>(tooltip->CreateScriptingString()) : nullptr;
}
void GUI_Internal_SetTooltip(MonoString* text)
{
    State().SetTooltip(UTF16FromScripting(text));
}
MonoString* GUI_Internal_GetMouseTooltip()
{
    const UTF16String* tooltip = State().GetMouseTooltip();
    return tooltip ? reinterpret_cast<MonoString*>(tooltip->CreateScriptingString()) : nullptr;
}
int32_t GUI_get_depth()
{
    return State().depth;
}
void GUI_set_depth(int32_t value)
{
    State().depth = value;
}

void GUI_INTERNAL_CALL_DoLabel(const Rectf* position, MonoObject* content, GUIStyle* style)
{
    // The converted content is a shared temporary that the next conversion overwrites. That is
    // enough here because DoLabel uses it at once; code that keeps content longer needs its own
    // copy, as DeclareWindow makes.
    IMGUI::DoLabel(State(), *position, GUIContent::FromScriptingTemp(content), *style);
}

void GUI_InitializeGUIClipTexture()
{
    InitializeGUIClipTexture();
}

MonoObject* GUI_get_blendMaterial()
{
    return GetScriptingWrapper(GetGUIBlendMaterial());
}

MonoObject* GUI_get_blitMaterial()
{
    return GetScriptingWrapper(GetGUIBlitMaterial());
}

MonoBoolean GUI_INTERNAL_CALL_DoButton(const Rectf* position, MonoObject* content, GUIStyle* style)
{
    return ToBindingBool(IMGUI::DoButton(State(), *position, GUIContent::FromScriptingTemp(content), *style));
}

void GUI_SetNextControlName(MonoString* name)
{
    // The UTF-8 text is a temporary that lives until the end of this statement, so the pointer is
    // good for the call and no longer.
    State().SetNextControlName(ScriptingStringToUTF8(name).c_str());
}

MonoString* GUI_GetNameOfFocusedControl()
{
    return NewScriptingString(State().GetNameOfFocusedControl());
}

void GUI_FocusControl(MonoString* name)
{
    // Null is passed on as a null pointer and so stays distinct from an empty name. The converted
    // string lives until the whole statement ends, not just the conditional, so its pointer is
    // valid during FocusControl.
    State().FocusControl(name ? ScriptingStringToUTF8(name).c_str() : nullptr);
}

// The script supplies the control ID and the current value here, whereas DoButton takes neither.
MonoBoolean GUI_INTERNAL_CALL_DoToggle(const Rectf* position, int32_t id, MonoBoolean value,
                                       MonoObject* content, GUIStyle* style)
{
    return ToBindingBool(IMGUI::DoToggle(State(), *position, id, BindingBool(value),
                                         GUIContent::FromScriptingTemp(content), *style));
}

MonoBoolean GUI_get_usePageScrollbars()
{
    return 1;
}
// Does nothing in the player, but stays registered so that the managed method has something to
// bind to.
void GUI_InternalRepaintEditorWindow() {}

// Uses the lookup that does not raise: a style without a record gives a null native style, and the
// window is still declared.
const GUIStyle* NativeStyle(MonoObject* style)
{
    return static_cast<const GUIStyle*>(GetHandleRecord(style));
}

// Shared path of the modal and the plain window call. It gathers the arguments into one
// declaration, pins the managed objects and returns the rectangle DoWindow answers with, which the
// script takes as the window's position.
Rectf DeclareWindow(int32_t id, const Rectf* clientRect, MonoObject* function, MonoObject* title,
                    MonoObject* style, MonoObject* skin, bool forceRect, bool modal)
{
    GUIWindowDeclaration declaration;
    declaration.id = id;
    declaration.clientRect = *clientRect;
    // A copy: the temporary content is overwritten by the next conversion.
    GUIContent content;
    GUIContent::FromScripting(title, content);
    // Points at the local copy above, which ends with this function; the pointer must not be used
    // after DoWindow returns.
    declaration.title = &content;
    declaration.nativeStyle = NativeStyle(style);
    // The function, skin and style each get their own pinned handle, because the window's script
    // code runs later than this call. The style thus travels twice: as the native record and as
    // the managed object.
    declaration.function = Pin(function);
    declaration.skin = Pin(skin);
    declaration.style = Pin(style);
    declaration.forceRect = forceRect;
    declaration.isModal = modal;
    return DoWindow(State(), declaration);
}

Rectf GUI_INTERNAL_CALL_DoModalWindow(int32_t id, const Rectf* clientRect, MonoObject* function,
                                      MonoObject* title, MonoObject* style, MonoObject* skin)
{
    // A modal window always forces its rectangle, so the script has no forceRect argument here.
    // DoWindow below passes the script's choice and is never modal.
    return DeclareWindow(id, clientRect, function, title, style, skin, true, true);
}

Rectf GUI_INTERNAL_CALL_DoWindow(int32_t id, const Rectf* clientRect, MonoObject* function, MonoObject* title,
                                 MonoObject* style, MonoObject* skin, MonoBoolean forceRect)
{
    return DeclareWindow(id, clientRect, function, title, style, skin, BindingBool(forceRect), false);
}

void GUI_INTERNAL_CALL_DragWindow(const Rectf* position)
{
    DragWindow(State(), *position);
}
void GUI_BringWindowToFront(int32_t id)
{
    BringWindowToFront(State(), id);
}
void GUI_BringWindowToBack(int32_t id)
{
    BringWindowToBack(State(), id);
}
void GUI_FocusWindow(int32_t id)
{
    FocusWindow(State(), id);
}
void GUI_UnfocusWindow()
{
    // Uses -1 as the ID that means no window, so giving up focus takes the same path as gaining
    // it.
    FocusWindow(State(), -1);
}
void GUI_Internal_BeginWindows()
{
    BeginWindows(State(), false, true);
}
void GUI_Internal_EndWindows()
{
    EndWindows(State(), true);
}

// GUILayoutUtility --------------------------------------------------------------------------

Rectf GUILayoutUtility_Internal_GetWindowRect(int32_t id)
{
    return GetWindowRect(State(), id);
}
void GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow(int32_t id, const Rectf* rect)
{
    MoveWindow(State(), id, *rect);
}

// GUIUtility --------------------------------------------------------------------------------

int32_t GUIUtility_GetControlID(int32_t hint, int32_t focus)
{
    // Without a rectangle, an empty one is passed with false to say that it carries no meaning.
    // The variant below passes the script's rectangle with true.
    return State().GetControlID(hint, focus, Rectf(), false);
}

int32_t GUIUtility_INTERNAL_CALL_Internal_GetNextControlID2(int32_t hint, int32_t focus, const Rectf* rect)
{
    return State().GetControlID(hint, focus, *rect, true);
}

int32_t GUIUtility_GetPermanentControlID()
{
    // Hands out the current number and then advances the counter: with 5 stored, this call returns
    // 5 and the next one 6. IDs therefore stay distinct between calls and do not depend on the
    // order of controls in a pass.
    return State().controlIDs.nextPermanentID++;
}
int32_t GUIUtility_Internal_GetHotControl()
{
    return State().controlIDs.hotControl;
}
void GUIUtility_Internal_SetHotControl(int32_t value)
{
    // Overwrites the hot control whoever holds it; the script must check ownership first. It is
    // kept with the control IDs, while the keyboard control is a member of the state itself.
    State().controlIDs.hotControl = value;
}
void GUIUtility_UpdateUndoName() {}
int32_t GUIUtility_get_keyboardControl()
{
    return State().keyboardControl;
}
void GUIUtility_set_keyboardControl(int32_t value)
{
    State().keyboardControl = value;
}

void GUIUtility_SetDidGUIWindowsEatLastEvent(MonoBoolean value)
{
    // Without a GUI manager the value is dropped silently.
    if (GUIManager* manager = GetGUIManagerPtr())
        manager->SetDidGUIWindowsEatLastEvent(BindingBool(value));
}

MonoString* GUIUtility_get_systemCopyBuffer()
{
    return NewScriptingString(GetCopyBuffer());
}
void GUIUtility_set_systemCopyBuffer(MonoString* text)
{
    SetCopyBuffer(ScriptingStringToUTF8(text));
}

MonoObject* GUIUtility_Internal_GetBuiltinSkin(int32_t index)
{
    // An ID of 0 means there is no skin for this index, and the script gets null without an object
    // lookup.
    const int32_t id = GetBuiltinSkin(index);
    return id ? GetScriptingWrapper(Object::IDToPointer(id)) : nullptr;
}

MonoObject* GUIUtility_Internal_GetDefaultSkin(int32_t)
{
    // The requested index is ignored: each request gets built-in skin 0.
    return GUIUtility_Internal_GetBuiltinSkin(0);
}

// Nothing native has to happen when the GUI exits; the entry only lets the managed call resolve.
void GUIUtility_Internal_ExitGUI() {}
int32_t GUIUtility_Internal_GetGUIDepth()
{
    return State().guiDepth;
}
MonoBoolean GUIUtility_get_mouseUsed()
{
    return ToBindingBool(State().mouseUsed != 0);
}
void GUIUtility_set_mouseUsed(MonoBoolean value)
{
    State().mouseUsed = BindingBool(value) ? 1 : 0;
}
MonoBoolean GUIUtility_get_hasModalWindow()
{
    // Asked of the state each time rather than read from a stored flag, so it follows windows as
    // they come and go.
    return ToBindingBool(State().HasModalWindow());
}

MonoBoolean GUIUtility_get_textFieldInput()
{
    InputManager* input = GetInputManager();
    // With no input manager the answer is false, and the setter below does nothing.
    return ToBindingBool(input && input->GetTextFieldInput());
}

void GUIUtility_set_textFieldInput(MonoBoolean value)
{
    if (InputManager* input = GetInputManager())
        input->SetTextFieldInput(BindingBool(value));
}

// GUIClip -----------------------------------------------------------------------------------

void GUIClip_INTERNAL_CALL_Push(const Rectf* screenRect, const Vector2f* scrollOffset,
                                const Vector2f* renderOffset, MonoBoolean resetOffset)
{
    // The clip stack is given the current event along with the rectangle, as in Pop and SetMatrix,
    // so these three calls need one to be set. Clip, Unclip and GetMatrix work without it.
    State().clipStack.Push(CurrentEvent(), *screenRect, *scrollOffset, *renderOffset,
                           BindingBool(resetOffset));
}

void GUIClip_Pop()
{
    // Removes what the latest Push added, so scripts must keep the two balanced.
    State().clipStack.Pop(CurrentEvent());
}
// The point is both input and output: it is read, converted and written back to the same place.
// Clip below does the same in the other direction.
void GUIClip_INTERNAL_CALL_Unclip_Vector2(Vector2f* point)
{
    *point = State().clipStack.Unclip(*point);
}
void GUIClip_INTERNAL_CALL_Clip_Vector2(Vector2f* point)
{
    *point = State().clipStack.Clip(*point);
}
Matrix4x4f GUIClip_GetMatrix()
{
    return State().clipStack.GetMatrix();
}
void GUIClip_INTERNAL_CALL_SetMatrix(const Matrix4x4f* matrix)
{
    // Takes the event by address, unlike Push and Pop, which take a reference.
    State().clipStack.SetMatrix(&CurrentEvent(), *matrix);
}

// GUISettings -------------------------------------------------------------------------------

float GUISettings_Internal_GetCursorFlashSpeed()
{
    // A fixed value; no setting is read, so it is the same on each device.
    return 2.0f;
}
} // namespace

// Joins class and method into the symbol, the managed name and the function: GUI_CALL(GUIClip,
// Pop) registers "VantuEngine.GUIClip::Pop" with GUIClip_Pop. A function whose name does not
// follow this pattern fails to compile here.
#define GUI_CALL(klass, method)                                                                              \
    VANTU_INTERNAL_CALL(VantuEngine_##klass##_##method, "VantuEngine." #klass "::" #method, klass##_##method)
GUI_CALL(GUI, INTERNAL_get_color)
GUI_CALL(GUI, INTERNAL_set_color)
GUI_CALL(GUI, INTERNAL_get_backgroundColor)
GUI_CALL(GUI, INTERNAL_set_backgroundColor)
GUI_CALL(GUI, INTERNAL_get_contentColor)
GUI_CALL(GUI, INTERNAL_set_contentColor)
GUI_CALL(GUI, get_changed)
GUI_CALL(GUI, set_changed)
GUI_CALL(GUI, get_enabled)
GUI_CALL(GUI, set_enabled)
GUI_CALL(GUI, Internal_GetTooltip)
GUI_CALL(GUI, Internal_SetTooltip)
GUI_CALL(GUI, Internal_GetMouseTooltip)
GUI_CALL(GUI, get_depth)
GUI_CALL(GUI, set_depth)
GUI_CALL(GUI, INTERNAL_CALL_DoLabel)
GUI_CALL(GUI, InitializeGUIClipTexture)
GUI_CALL(GUI, get_blendMaterial)
GUI_CALL(GUI, get_blitMaterial)
GUI_CALL(GUI, INTERNAL_CALL_DoButton)
GUI_CALL(GUI, SetNextControlName)
GUI_CALL(GUI, GetNameOfFocusedControl)
GUI_CALL(GUI, FocusControl)
GUI_CALL(GUI, INTERNAL_CALL_DoToggle)
GUI_CALL(GUI, get_usePageScrollbars)
GUI_CALL(GUI, InternalRepaintEditorWindow)
GUI_CALL(GUI, INTERNAL_CALL_DoModalWindow)
GUI_CALL(GUI, INTERNAL_CALL_DoWindow)
GUI_CALL(GUI, INTERNAL_CALL_DragWindow)
GUI_CALL(GUI, BringWindowToFront)
GUI_CALL(GUI, BringWindowToBack)
GUI_CALL(GUI, FocusWindow)
GUI_CALL(GUI, UnfocusWindow)
GUI_CALL(GUI, Internal_BeginWindows)
GUI_CALL(GUI, Internal_EndWindows)
GUI_CALL(GUILayoutUtility, Internal_GetWindowRect)
GUI_CALL(GUILayoutUtility, INTERNAL_CALL_Internal_MoveWindow)
GUI_CALL(GUIUtility, GetControlID)
GUI_CALL(GUIUtility, INTERNAL_CALL_Internal_GetNextControlID2)
GUI_CALL(GUIUtility, GetPermanentControlID)
GUI_CALL(GUIUtility, Internal_GetHotControl)
GUI_CALL(GUIUtility, Internal_SetHotControl)
GUI_CALL(GUIUtility, UpdateUndoName)
GUI_CALL(GUIUtility, get_keyboardControl)
GUI_CALL(GUIUtility, set_keyboardControl)
GUI_CALL(GUIUtility, SetDidGUIWindowsEatLastEvent)
GUI_CALL(GUIUtility, get_systemCopyBuffer)
GUI_CALL(GUIUtility, set_systemCopyBuffer)
GUI_CALL(GUIUtility, Internal_GetDefaultSkin)
GUI_CALL(GUIUtility, Internal_GetBuiltinSkin)
GUI_CALL(GUIUtility, Internal_ExitGUI)
GUI_CALL(GUIUtility, Internal_GetGUIDepth)
GUI_CALL(GUIUtility, get_mouseUsed)
GUI_CALL(GUIUtility, set_mouseUsed)
GUI_CALL(GUIUtility, get_hasModalWindow)
GUI_CALL(GUIUtility, get_textFieldInput)
GUI_CALL(GUIUtility, set_textFieldInput)
GUI_CALL(GUIClip, INTERNAL_CALL_Push)
GUI_CALL(GUIClip, Pop)
GUI_CALL(GUIClip, INTERNAL_CALL_Unclip_Vector2)
GUI_CALL(GUIClip, INTERNAL_CALL_Clip_Vector2)
GUI_CALL(GUIClip, GetMatrix)
GUI_CALL(GUIClip, INTERNAL_CALL_SetMatrix)
GUI_CALL(GUISettings, Internal_GetCursorFlashSpeed)
