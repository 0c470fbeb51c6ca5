// Fuzz target of the camera's and the camera settings' readers: the first byte picks the class
// (camera, graphics settings, scene settings), the rest is its binary form, read with the
// class's own transfer, repaired as a load repairs it, then used as a frame uses it (matrices,
// viewport, the render test, point conversions) and written back. Whatever the bytes: never a
// crash, a NaN reaching a rendered camera's matrices, an overread or an unbounded allocation.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Classes/Registration/RegisterClasses.h"
#include "FuzzEngine.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

namespace
{
void InitializeOnce()
{
    if (StartFuzzEngineOnce())
        InitializeEngineClasses(RegisterAllClasses);
}

void UseCamera(Camera& camera)
{
    camera.CheckConsistency();
    camera.RefreshAspect();
    if (!camera.CanRender())
        return;
    const Matrix4x4f& clip = camera.GetWorldToClipMatrix();
    const Vector3f screen = camera.WorldToScreenPoint(Vector3f(1, 2, 3));
    camera.ScreenToWorldPoint(screen);
    camera.ScreenPointToRay(Vector3f(10, 10, 0));
    camera.ViewportToViewSpacePoint(Vector3f(0.5f, 0.5f, 1));
    for (int i = 0; i < 16; ++i)
        if (std::isnan(clip[i]))
            abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeOnce();
    if (size < 1)
        return 0;
    const int32_t classes[3] = {ClassID_Camera, ClassID_GraphicsSettings, ClassID_SceneSettings};
    const int32_t classID = classes[data[0] % 3];
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (!object)
        return 0;
    object->Reset();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    ReadObjectFromBuffer(*object, bytes, kReadWriteFromSerializedFile);
    if (classID == ClassID_Camera)
        UseCamera(*static_cast<Camera*>(object));
    WriteObjectToBuffer(*object, bytes, kReadWriteFromSerializedFile);
    Object::Delete(object);
    return 0;
}
