// Internal calls of VantuEngine.Input: keys and mouse buttons from the input manager's key
// sets, the named axes, the emulated mouse, typed and composed text, and the touches and
// acceleration of the platform layer's touch table. None has a receiver.
#include <cstring>
#include <string>

#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/Bindings/TouchInputInterface.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
// The highest valid code, itself included: 569 is accepted and 570 is not.
constexpr int32_t kLastKeyCode = 569;
constexpr int32_t kFirstMouseButtonKeyCode = 323;

// Key 0 answers false; codes outside the table raise.
VANTU_BINDING bool CheckedKeyCode(int32_t key)
{
    // Raises for -1 or 570, for example. The test keeps the callers from asking the input manager
    // about a code outside the table.
    if (key < 0 || key > kLastKeyCode)
        RaiseVantuException("Invalid KeyCode enum.");
    return key != 0;
}

// The button's key code when it names one (buttons 0 to 246); the key sets are never read
// outside their range.
bool MouseButtonKeyCode(int32_t button, int32_t& code)
{
    // The limit is worked out on the constants, 569 - 323 = 246, because adding 323 to a huge
    // button number could overflow. Button 0 gives code 323 and button 246 gives 569; 247 is
    // refused and leaves code unchanged.
    if (button < 0 || button > kLastKeyCode - kFirstMouseButtonKeyCode)
        return false;
    code = kFirstMouseButtonKeyCode + button;
    return true;
}

VANTU_BINDING MonoBoolean Input_CUSTOM_GetKeyInt(int32_t key)
{
    InputManager* input = GetInputManager();
    // The code is checked before the manager is tested, so an invalid key raises even while there
    // is no input manager. Key 0 stops the chain and never reaches GetKey. The up and down
    // variants keep the same order.
    return ToBindingBool(CheckedKeyCode(key) && input && input->GetKey(key));
}

VANTU_BINDING MonoBoolean Input_CUSTOM_GetKeyUpInt(int32_t key)
{
    InputManager* input = GetInputManager();
    return ToBindingBool(CheckedKeyCode(key) && input && input->GetKeyUp(key));
}

VANTU_BINDING MonoBoolean Input_CUSTOM_GetKeyDownInt(int32_t key)
{
    InputManager* input = GetInputManager();
    return ToBindingBool(CheckedKeyCode(key) && input && input->GetKeyDown(key));
}

float Input_CUSTOM_GetAxis(MonoString* axisName)
{
    InputManager* input = GetInputManager();
    // Without an input manager the axis reads 0 and the name is not even converted.
    return input ? input->GetAxis(ScriptingStringToUTF8(axisName)) : 0.0f;
}

void Input_Set_Custom_PropCompensateSensors(MonoBoolean compensate)
{
    GetTouchInputInterface().SetCompensateSensors(BindingBool(compensate));
}

MonoBoolean Input_CUSTOM_GetMouseButton(int32_t button)
{
    InputManager* input = GetInputManager();
    int32_t code = 0;
    // Unlike an invalid key code, an unknown button does not raise but answers false. The order
    // matters: code is meaningful only after MouseButtonKeyCode has returned true.
    return ToBindingBool(input && MouseButtonKeyCode(button, code) && input->GetKey(code));
}

MonoBoolean Input_CUSTOM_GetMouseButtonDown(int32_t button)
{
    InputManager* input = GetInputManager();
    int32_t code = 0;
    return ToBindingBool(input && MouseButtonKeyCode(button, code) && input->GetKeyDown(code));
}

MonoBoolean Input_CUSTOM_GetMouseButtonUp(int32_t button)
{
    InputManager* input = GetInputManager();
    int32_t code = 0;
    return ToBindingBool(input && MouseButtonKeyCode(button, code) && input->GetKeyUp(code));
}

Vector3f Input_Get_Custom_PropMousePosition()
{
    InputManager* input = GetInputManager();
    // The position is two-dimensional, so z is 0 in either case.
    return input ? Vector3f(input->GetMousePositionX(), input->GetMousePositionY(), 0.0f) : Vector3f(0, 0, 0);
}

MonoString* Input_Get_Custom_PropInputString()
{
    InputManager* input = GetInputManager();
    // Each call creates a new managed string, from an empty text when there is no input manager.
    return NewScriptingString(input ? input->GetInputString() : std::string());
}

Vector3f Input_Get_Custom_PropAcceleration()
{
    // Not initialised here, so GetAcceleration has to fill all three values, in the order x, y, z.
    float acceleration[3];
    GetTouchInputInterface().GetAcceleration(acceleration);
    return Vector3f(acceleration[0], acceleration[1], acceleration[2]);
}

VANTU_BINDING ScriptTouch Input_CUSTOM_GetTouch(int32_t index)
{
    TouchInputInterface& touches = GetTouchInputInterface();
    // The last valid index is one below the count: with two touches, 0 and 1 pass and 2 raises.
    // With no touches every index raises.
    if (index < 0 || index >= touches.GetTouchCount())
        RaiseVantuException("Index out of bounds.");
    ScriptTouch touch;
    // Zeroing first means that a field GetTouch does not fill reaches the script as 0. This holds
    // only while ScriptTouch stays a plain struct that memset may overwrite.
    std::memset(&touch, 0, sizeof(touch));
    // Even an index within the count can be refused by the touch table; the script then gets an
    // exception, not a zeroed touch.
    if (!touches.GetTouch(index, touch))
        RaiseVantuException("Internal error.");
    return touch;
}

int32_t Input_Get_Custom_PropTouchCount()
{
    return GetTouchInputInterface().GetTouchCount();
}

void Input_Set_Custom_PropImeCompositionMode(int32_t mode)
{
    // The mode is passed on as a plain number without a range check, and is dropped when there is
    // no manager.
    if (InputManager* input = GetInputManager())
        input->SetIMECompositionMode(mode);
}

MonoString* Input_Get_Custom_PropCompositionString()
{
    InputManager* input = GetInputManager();
    return NewScriptingString(input ? input->GetCompositionString() : std::string());
}

// The script passes the position by address, which the reference parameter receives. Both
// coordinates are handed on unchanged.
void Input_CUSTOM_INTERNAL_set_compositionCursorPos(const Vector2f& position)
{
    if (InputManager* input = GetInputManager())
        input->SetCompositionCursorPos(position.x, position.y);
}
} // namespace

// INPUT_CALL(GetTouch, ...) registers its function under "VantuEngine.Input::GetTouch", so the
// name must equal the managed method's.
#define INPUT_CALL(name, function)                                                                           \
    VANTU_INTERNAL_CALL(VantuEngine_Input_##name, "VantuEngine.Input::" #name, function)
INPUT_CALL(GetKeyInt, Input_CUSTOM_GetKeyInt)
INPUT_CALL(GetKeyUpInt, Input_CUSTOM_GetKeyUpInt)
INPUT_CALL(GetKeyDownInt, Input_CUSTOM_GetKeyDownInt)
INPUT_CALL(GetAxis, Input_CUSTOM_GetAxis)
INPUT_CALL(set_compensateSensors, Input_Set_Custom_PropCompensateSensors)
INPUT_CALL(GetMouseButton, Input_CUSTOM_GetMouseButton)
INPUT_CALL(GetMouseButtonDown, Input_CUSTOM_GetMouseButtonDown)
INPUT_CALL(GetMouseButtonUp, Input_CUSTOM_GetMouseButtonUp)
INPUT_CALL(get_mousePosition, Input_Get_Custom_PropMousePosition)
INPUT_CALL(get_inputString, Input_Get_Custom_PropInputString)
INPUT_CALL(get_acceleration, Input_Get_Custom_PropAcceleration)
INPUT_CALL(GetTouch, Input_CUSTOM_GetTouch)
INPUT_CALL(get_touchCount, Input_Get_Custom_PropTouchCount)
INPUT_CALL(set_imeCompositionMode, Input_Set_Custom_PropImeCompositionMode)
INPUT_CALL(get_compositionString, Input_Get_Custom_PropCompositionString)
INPUT_CALL(INTERNAL_set_compositionCursorPos, Input_CUSTOM_INTERNAL_set_compositionCursorPos)
