// Internal calls of VantuEngine.Camera: projection settings (stored as given, no range checks),
// the viewport, matrices, the point conversions scripts use to map touches into the world, the
// main camera and the camera list.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Objects/GameObjectQueries.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"

namespace
{
// Every call below that has a self goes through here. The static ones, get_main,
// get_allCamerasCount and GetAllCameras, have nothing to resolve and check the thread themselves.
Camera& Receiver(MonoObject* self, const char* name)
{
    return GetReceiverOrRaise<Camera>(self, ClassID_Camera, name);
}

VANTU_BINDING float Camera_Get_Custom_PropFieldOfView(MonoObject* self)
{
    return Receiver(self, "get_fieldOfView").GetFieldOfView();
}

VANTU_BINDING void Camera_Set_Custom_PropFieldOfView(MonoObject* self, float value)
{
    Receiver(self, "set_fieldOfView").SetFieldOfView(value);
}

VANTU_BINDING float Camera_Get_Custom_PropNearClipPlane(MonoObject* self)
{
    return Receiver(self, "get_nearClipPlane").GetNear();
}

// The near plane is not compared with the far one here, so scripts may set the two in either
// order. Moving from 1 and 1000 to 2000 and 5000 with the near plane first leaves near at 2000 and
// far at 1000 until set_farClipPlane follows.
VANTU_BINDING void Camera_Set_Custom_PropNearClipPlane(MonoObject* self, float value)
{
    Receiver(self, "set_nearClipPlane").SetNear(value);
}

VANTU_BINDING float Camera_Get_Custom_PropFarClipPlane(MonoObject* self)
{
    return Receiver(self, "get_farClipPlane").GetFar();
}

// The counterpart of set_nearClipPlane, and just as independent of it. A check of one plane
// against the other added here would make the order of the two script calls matter.
VANTU_BINDING void Camera_Set_Custom_PropFarClipPlane(MonoObject* self, float value)
{
    Receiver(self, "set_farClipPlane").SetFar(value);
}

VANTU_BINDING float Camera_Get_Custom_PropOrthographicSize(MonoObject* self)
{
    return Receiver(self, "get_orthographicSize").GetOrthographicSize();
}

// A value of its own beside the field of view: setting it goes to a separate setter and does not
// touch the orthographic switch in this binding.
VANTU_BINDING void Camera_Set_Custom_PropOrthographicSize(MonoObject* self, float value)
{
    Receiver(self, "set_orthographicSize").SetOrthographicSize(value);
}

VANTU_BINDING MonoBoolean Camera_Get_Custom_PropOrthographic(MonoObject* self)
{
    return ToBindingBool(Receiver(self, "get_orthographic").GetOrthographic());
}

// Switches the projection only; the field of view and the orthographic size are left for their own
// setters.
VANTU_BINDING void Camera_Set_Custom_PropOrthographic(MonoObject* self, MonoBoolean value)
{
    Receiver(self, "set_orthographic").SetOrthographic(BindingBool(value));
}

// The mode crosses as a plain 32-bit integer in both directions, so the numbers on the managed
// side must agree with the engine's.
VANTU_BINDING int32_t Camera_Get_Custom_PropTransparencySortMode(MonoObject* self)
{
    return Receiver(self, "get_transparencySortMode").GetTransparencySortMode();
}

VANTU_BINDING void Camera_Set_Custom_PropTransparencySortMode(MonoObject* self, int32_t value)
{
    Receiver(self, "set_transparencySortMode").SetTransparencySortMode(value);
}

VANTU_BINDING float Camera_Get_Custom_PropDepth(MonoObject* self)
{
    return Receiver(self, "get_depth").GetDepth();
}

// An active, enabled camera takes its new place in the render order.
VANTU_BINDING void Camera_Set_Custom_PropDepth(MonoObject* self, float value)
{
    Receiver(self, "set_depth").SetDepth(value);
}

// The mask is a set of bits, but scripts see a signed integer. The cast keeps the bits: a mask
// with all 32 set reads as -1.
VANTU_BINDING int32_t Camera_Get_Custom_PropCullingMask(MonoObject* self)
{
    return int32_t(Receiver(self, "get_cullingMask").GetCullingMask());
}

// The reverse cast, again without changing a bit: -1 becomes 0xffffffff, and -2147483648 becomes
// 0x80000000, which is bit 31 alone. Reading the mask back gives the script the number it wrote.
VANTU_BINDING void Camera_Set_Custom_PropCullingMask(MonoObject* self, int32_t value)
{
    Receiver(self, "set_cullingMask").SetCullingMask(uint32_t(value));
}

// Same signed view of an unsigned mask as the culling mask, but a separate value in the camera.
VANTU_BINDING int32_t Camera_Get_Custom_PropEventMask(MonoObject* self)
{
    return int32_t(Receiver(self, "get_eventMask").GetEventMask());
}

// Changes the event mask alone; a script that wants both masks alike has to set both.
VANTU_BINDING void Camera_Set_Custom_PropEventMask(MonoObject* self, int32_t value)
{
    Receiver(self, "set_eventMask").SetEventMask(uint32_t(value));
}

// Structures come in by address. The pointer is read without a null test, so the managed side must
// pass the address of a real colour.
VANTU_BINDING void Camera_CUSTOM_INTERNAL_set_backgroundColor(MonoObject* self, const ColorRGBAf* value)
{
    Receiver(self, "INTERNAL_set_backgroundColor").SetBackgroundColor(*value);
}

VANTU_BINDING void Camera_CUSTOM_INTERNAL_get_rect(MonoObject* self, Rectf* value)
{
    *value = Receiver(self, "INTERNAL_get_rect").GetNormalizedViewportRect();
}

// The rectangle here is the normalized one, the same that INTERNAL_get_rect hands out. The pixel
// rectangle has no setter in this table, so a change in pixels has to be turned into normalized
// values first.
VANTU_BINDING void Camera_CUSTOM_INTERNAL_set_rect(MonoObject* self, const Rectf* value)
{
    Receiver(self, "INTERNAL_set_rect").SetNormalizedViewportRect(*value);
}

// The normalized rectangle scaled to the current render target.
VANTU_BINDING void Camera_CUSTOM_INTERNAL_get_pixelRect(MonoObject* self, Rectf* value)
{
    *value = Receiver(self, "INTERNAL_get_pixelRect").GetScreenViewportRect(true);
}

// Only reading is registered for the target texture; the table below has no setter for it.
VANTU_BINDING MonoObject* Camera_Get_Custom_PropTargetTexture(MonoObject* self)
{
    return GetScriptingWrapper(Receiver(self, "get_targetTexture").GetTargetTexture());
}

// The matrix is copied into the caller's storage, so a script that edits its copy does not change
// the camera. The write is the last step: when Receiver raises, the caller's matrix keeps its old
// content.
VANTU_BINDING void Camera_CUSTOM_INTERNAL_get_worldToCameraMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = Receiver(self, "INTERNAL_get_worldToCameraMatrix").GetWorldToCameraMatrix();
}

// Also a copy through the caller's pointer, with no setter beside it in the table.
VANTU_BINDING void Camera_CUSTOM_INTERNAL_get_projectionMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = Receiver(self, "INTERNAL_get_projectionMatrix").GetProjectionMatrix();
}

// The flags are shown to scripts as a signed number, while the setter hands the camera an unsigned
// one.
VANTU_BINDING int32_t Camera_Get_Custom_PropClearFlags(MonoObject* self)
{
    return int32_t(Receiver(self, "get_clearFlags").GetClearFlags());
}

// The number is passed on unchecked; what an unlisted value means is left to the camera.
VANTU_BINDING void Camera_Set_Custom_PropClearFlags(MonoObject* self, int32_t value)
{
    Receiver(self, "set_clearFlags").SetClearFlags(uint32_t(value));
}

// The point comes in by address and the result goes out by value, unlike the rectangles and
// matrices above, which are written through a pointer. Mono does not compare a managed declaration
// with the C++ signature, so a change of either form has to be made on both sides together.
VANTU_BINDING Vector3f Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint(MonoObject* self,
                                                                      const Vector3f* position)
{
    return Receiver(self, "WorldToScreenPoint").WorldToScreenPoint(*position);
}

// Has the same signature as the other point conversions. The compiler would accept any of them in
// the place of another, so the function and its table entry have to be matched by eye.
VANTU_BINDING Vector3f Camera_CUSTOM_INTERNAL_CALL_WorldToViewportPoint(MonoObject* self,
                                                                        const Vector3f* position)
{
    return Receiver(self, "WorldToViewportPoint").WorldToViewportPoint(*position);
}

// Takes a viewport point, not a screen point; both are a bare Vector3f, and nothing here can tell
// a caller that the wrong kind was passed.
VANTU_BINDING Vector3f Camera_CUSTOM_INTERNAL_CALL_ViewportToWorldPoint(MonoObject* self,
                                                                        const Vector3f* position)
{
    return Receiver(self, "ViewportToWorldPoint").ViewportToWorldPoint(*position);
}

// Takes a screen point. For a viewport point use the conversion above instead of scaling by hand.
VANTU_BINDING Vector3f Camera_CUSTOM_INTERNAL_CALL_ScreenToWorldPoint(MonoObject* self,
                                                                      const Vector3f* position)
{
    return Receiver(self, "ScreenToWorldPoint").ScreenToWorldPoint(*position);
}

// Turns one two-dimensional convention into the other, so a script can go from a touch to viewport
// values without passing through the world.
VANTU_BINDING Vector3f Camera_CUSTOM_INTERNAL_CALL_ScreenToViewportPoint(MonoObject* self,
                                                                         const Vector3f* position)
{
    return Receiver(self, "ScreenToViewportPoint").ScreenToViewportPoint(*position);
}

// From the near clip plane through the screen point; its z is not used.
VANTU_BINDING CameraRay Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay(MonoObject* self,
                                                                     const Vector3f* position)
{
    return Receiver(self, "ScreenPointToRay").ScreenPointToRay(*position);
}

// The first active object tagged as the main camera with an enabled camera of its own.
VANTU_BINDING MonoObject* Camera_Get_Custom_PropMain()
{
    // A static property: without a receiver, the thread check has to be made here, before the
    // search through the scene's objects.
    ThrowIfNotMainThread("get_main");
    // The search runs on every call and nothing is kept in this binding, so the answer follows
    // changes of tags and enabled cameras.
    return GetScriptingWrapper(FindMainCamera());
}

// Gives the size a script needs for the array it passes to GetAllCameras, which compares against
// this same count. Without a camera manager the answer is 0.
VANTU_BINDING int32_t Camera_Get_Custom_PropAllCamerasCount()
{
    ThrowIfNotMainThread("get_allCamerasCount");
    CameraManager* manager = GetCameraManagerPtr();
    return manager ? manager->GetCameraCount() : 0;
}

// Fills the array's first elements (on-screen cameras, then off-screen ones) and leaves the
// rest as they were.
int32_t FillCameras(MonoArray* cameras)
{
    // The manager is fetched again because GetAllCameras lets a missing one through; the answer is
    // then 0 and the array is not touched. The array's length is not tested here, so the caller
    // must have done it.
    CameraManager* manager = GetCameraManagerPtr();
    if (!manager)
        return 0;
    // Runs on across both lists and is not reset between them: with two on-screen cameras and one
    // off-screen, elements 0 and 1 hold the first two, element 2 the third, and the result is 3.
    uint32_t index = 0;
    // The braces hold pointers, so neither list is copied. The lists store instance ids, which are
    // turned into wrappers one at a time.
    for (const std::vector<int32_t>* list : {&manager->GetOnscreenCameras(), &manager->GetOffscreenCameras()})
        for (int32_t id : *list)
            SetScriptingArrayElement(cameras, index++, ScriptingWrapperForInstanceID(id));
    // The number of elements written, which tells the script where the valid part of a longer
    // array ends.
    return int32_t(index);
}

VANTU_BINDING int32_t Camera_CUSTOM_GetAllCameras(MonoArray* cameras)
{
    // The order of the steps matters: thread, then null, then length, and only then the first
    // write.
    ThrowIfNotMainThread("GetAllCameras");
    // The managed Camera's description calls this an argument-null error; the internal call's
    // own contract, which the binding implements, gives the exception and its text.
    if (!cameras)
        RaiseNullReferenceException("(null)");
    CameraManager* manager = GetCameraManagerPtr();
    // An array of exactly the right length is enough: for three cameras, length 3 passes and
    // length 2 raises. The test stands before the filling, so an array that is too short is left
    // unchanged. Without a manager there is nothing to store, and any length will do.
    if (manager && GetScriptingArrayLength(cameras) < uint32_t(manager->GetCameraCount()))
        RaiseArgumentException(
            "Passed in array to fill with cameras is to small to hold the number of cameras. "
            "Use Camera.allCamerasCount to get the needed size.");
    return FillCameras(cameras);
}
} // namespace

// The word given as name ends both the entry's identifier and its managed name, so it must be the
// managed method's exact name, with any INTERNAL_ prefix.
#define CAMERA_CALL(name, function)                                                                          \
    VANTU_INTERNAL_CALL(VantuEngine_Camera_##name, "VantuEngine.Camera::" #name, function)
// The conversions are listed with their INTERNAL_CALL_ prefix, although they pass the plain name,
// such as WorldToScreenPoint, to Receiver. The rectangles and matrices use the prefixed name in
// both places.
CAMERA_CALL(get_fieldOfView, Camera_Get_Custom_PropFieldOfView)
CAMERA_CALL(set_fieldOfView, Camera_Set_Custom_PropFieldOfView)
CAMERA_CALL(get_nearClipPlane, Camera_Get_Custom_PropNearClipPlane)
CAMERA_CALL(set_nearClipPlane, Camera_Set_Custom_PropNearClipPlane)
CAMERA_CALL(get_farClipPlane, Camera_Get_Custom_PropFarClipPlane)
CAMERA_CALL(set_farClipPlane, Camera_Set_Custom_PropFarClipPlane)
CAMERA_CALL(get_orthographicSize, Camera_Get_Custom_PropOrthographicSize)
CAMERA_CALL(set_orthographicSize, Camera_Set_Custom_PropOrthographicSize)
CAMERA_CALL(get_orthographic, Camera_Get_Custom_PropOrthographic)
CAMERA_CALL(set_orthographic, Camera_Set_Custom_PropOrthographic)
CAMERA_CALL(get_transparencySortMode, Camera_Get_Custom_PropTransparencySortMode)
CAMERA_CALL(set_transparencySortMode, Camera_Set_Custom_PropTransparencySortMode)
CAMERA_CALL(get_depth, Camera_Get_Custom_PropDepth)
CAMERA_CALL(set_depth, Camera_Set_Custom_PropDepth)
CAMERA_CALL(get_cullingMask, Camera_Get_Custom_PropCullingMask)
CAMERA_CALL(set_cullingMask, Camera_Set_Custom_PropCullingMask)
CAMERA_CALL(get_eventMask, Camera_Get_Custom_PropEventMask)
CAMERA_CALL(set_eventMask, Camera_Set_Custom_PropEventMask)
CAMERA_CALL(INTERNAL_set_backgroundColor, Camera_CUSTOM_INTERNAL_set_backgroundColor)
CAMERA_CALL(INTERNAL_get_rect, Camera_CUSTOM_INTERNAL_get_rect)
CAMERA_CALL(INTERNAL_set_rect, Camera_CUSTOM_INTERNAL_set_rect)
CAMERA_CALL(INTERNAL_get_pixelRect, Camera_CUSTOM_INTERNAL_get_pixelRect)
CAMERA_CALL(get_targetTexture, Camera_Get_Custom_PropTargetTexture)
CAMERA_CALL(INTERNAL_get_worldToCameraMatrix, Camera_CUSTOM_INTERNAL_get_worldToCameraMatrix)
CAMERA_CALL(INTERNAL_get_projectionMatrix, Camera_CUSTOM_INTERNAL_get_projectionMatrix)
CAMERA_CALL(get_clearFlags, Camera_Get_Custom_PropClearFlags)
CAMERA_CALL(set_clearFlags, Camera_Set_Custom_PropClearFlags)
CAMERA_CALL(INTERNAL_CALL_WorldToScreenPoint, Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint)
CAMERA_CALL(INTERNAL_CALL_WorldToViewportPoint, Camera_CUSTOM_INTERNAL_CALL_WorldToViewportPoint)
CAMERA_CALL(INTERNAL_CALL_ViewportToWorldPoint, Camera_CUSTOM_INTERNAL_CALL_ViewportToWorldPoint)
CAMERA_CALL(INTERNAL_CALL_ScreenToWorldPoint, Camera_CUSTOM_INTERNAL_CALL_ScreenToWorldPoint)
CAMERA_CALL(INTERNAL_CALL_ScreenToViewportPoint, Camera_CUSTOM_INTERNAL_CALL_ScreenToViewportPoint)
CAMERA_CALL(INTERNAL_CALL_ScreenPointToRay, Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay)
CAMERA_CALL(get_main, Camera_Get_Custom_PropMain)
CAMERA_CALL(get_allCamerasCount, Camera_Get_Custom_PropAllCamerasCount)
CAMERA_CALL(GetAllCameras, Camera_CUSTOM_GetAllCameras)
